#include "winui/NotifyIcon.h"

#include "winui/PopupMenu.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <vector>

namespace {

template <std::size_t N>
void CopyText(wchar_t (&target)[N], std::wstring_view text) {
    const std::size_t length = std::min(text.size(), N - 1);
    std::wmemcpy(target, text.data(), length);
    target[length] = L'\0';
}

} // namespace

NotifyIcon::NotifyIcon(HWND owner, UINT id, UINT callbackMessage)
    : owner_(owner), id_(id), callbackMessage_(callbackMessage),
      taskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated")) {}

NotifyIcon::~NotifyIcon() { Remove(); }

NOTIFYICONDATAW NotifyIcon::Data(UINT flags) const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner_;
    data.uID = id_;
    data.uFlags = flags;
    return data;
}

bool NotifyIcon::Add() {
    // NIF_SHOWTIP: with version 4 the shell shows the standard tooltip only when asked to.
    NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
    data.uCallbackMessage = callbackMessage_;
    data.hIcon = icon_;
    CopyText(data.szTip, tip_);
    // Without a notification area (a shell still starting), the icon comes with its "TaskbarCreated".
    if (!Shell_NotifyIconW(NIM_ADD, &data)) return false;
    data.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &data);
    return true;
}

void NotifyIcon::Show(HICON icon, std::wstring_view tip) {
    tip = tip.substr(0, std::size(NOTIFYICONDATAW{}.szTip) - 1);
    if (added_ && icon == icon_ && tip == tip_) return;
    icon_ = icon;
    tip_.assign(tip);
    if (!added_) {
        added_ = Add();
        return;
    }
    NOTIFYICONDATAW data = Data(NIF_ICON | NIF_TIP | NIF_SHOWTIP);
    data.hIcon = icon_;
    CopyText(data.szTip, tip_);
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

void NotifyIcon::ShowBalloon(std::wstring_view title, std::wstring_view text, bool warning) {
    if (!added_) return;
    NOTIFYICONDATAW data = Data(NIF_INFO);
    CopyText(data.szInfoTitle, title);
    CopyText(data.szInfo, text);
    data.dwInfoFlags = warning ? NIIF_WARNING : NIIF_INFO;
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

bool NotifyIcon::OnTaskbarCreated(UINT message) {
    if (message != taskbarCreated_ || taskbarCreated_ == 0) return false;
    // The new notification area holds none of the icons added to the old one.
    if (icon_) added_ = Add();
    return true;
}

void NotifyIcon::Remove() noexcept {
    if (!added_) return;
    NOTIFYICONDATAW data = Data(0);
    Shell_NotifyIconW(NIM_DELETE, &data);
    added_ = false;
}

NotifyIcon::Event NotifyIcon::Parse(WPARAM wParam, LPARAM lParam, POINT& at) {
    // NOTIFYICON_VERSION_4: the event in the low word of lParam, the anchor point in wParam.
    at = POINT{static_cast<short>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam))};
    switch (LOWORD(lParam)) {
    case NIN_SELECT:
    case NIN_KEYSELECT: return Event::Select;
    case WM_CONTEXTMENU: return Event::ContextMenu;
    default: return Event::Other;
    }
}

int TrackIconMenu(HWND owner, POINT at, const std::initializer_list<std::pair<int, const wchar_t*>>& items) {
    std::vector<MenuItem> rows;
    for (const auto& [id, caption] : items)
        rows.push_back(MenuItem{.id = id, .caption = caption, .isDefault = rows.empty()});
    SetForegroundWindow(owner);
    const UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    return TrackMenu(owner, at, rows, align | TPM_BOTTOMALIGN);
}
