#include "winui/NotifyIcon.h"

#include "winui/PopupMenu.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

// A function of a system module that older systems lack, looked up at run time; null where it is missing.
template <typename Function>
Function OptionalSystemFunction(const wchar_t* module, const char* name) {
    const HMODULE loaded = GetModuleHandleW(module);
    return loaded ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(loaded, name))) : nullptr;
}

// Set by the menu's filter hook while TrackIconMenu runs on this thread: whether the last key that the menu's loop
// took was Esc.
thread_local bool lastMenuKeyWasEsc = false;

LRESULT CALLBACK WatchMenuKeys(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_MENU) {
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) lastMenuKeyWasEsc = msg->wParam == VK_ESCAPE;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

template <std::size_t N>
void CopyText(wchar_t (&target)[N], std::wstring_view text) {
    const std::size_t length = std::min(text.size(), N - 1);
    std::wmemcpy(target, text.data(), length);
    target[length] = L'\0';
}

} // namespace

NotifyIcon::NotifyIcon(HWND owner, UINT id, UINT callbackMessage)
    : owner_(owner), id_(id), callbackMessage_(callbackMessage),
      taskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated")) {
    // A console started elevated would not hear "TaskbarCreated" from the shell, which runs with less: the message
    // is let through to the owner. The call is Windows 7's; without it there is no such filter to open.
    using ChangeFilter = BOOL(WINAPI*)(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT);
    const auto change = OptionalSystemFunction<ChangeFilter>(L"user32.dll", "ChangeWindowMessageFilterEx");
    if (change && taskbarCreated_ != 0) change(owner_, taskbarCreated_, MSGFLT_ALLOW, nullptr);
}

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

bool NotifyIcon::Shows(HICON icon, std::wstring_view tip) const {
    return shown_ && icon == icon_ && tip.substr(0, kTipLength) == tip_;
}

void NotifyIcon::Show(HICON icon, std::wstring_view tip) {
    if (Shows(icon, tip)) return;
    shown_ = true;
    icon_ = icon;
    tip_.assign(tip.substr(0, kTipLength));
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

void NotifyIcon::GiveFocusBack() const {
    if (!added_) return;
    NOTIFYICONDATAW data = Data(0);
    Shell_NotifyIconW(NIM_SETFOCUS, &data);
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
    case NIN_BALLOONUSERCLICK: return Event::BalloonClick;
    default: return Event::Other;
    }
}

UniqueIcon LoadNotifyIconPicture(HINSTANCE instance, const wchar_t* name) {
    using SetThreadAwareness = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
    const auto setAwareness = OptionalSystemFunction<SetThreadAwareness>(L"user32.dll", "SetThreadDpiAwarenessContext");
    // Only the thread, and only for the load: the process stays as its manifest leaves it.
    const DPI_AWARENESS_CONTEXT before = setAwareness ? setAwareness(DPI_AWARENESS_CONTEXT_SYSTEM_AWARE) : nullptr;
    HICON icon = nullptr;
    if (FAILED(LoadIconMetric(instance, name, LIM_SMALL, &icon))) icon = nullptr;
    if (before) setAwareness(before);
    return UniqueIcon(icon);
}

IconMenuResult TrackIconMenu(HWND owner, POINT at, const std::initializer_list<std::pair<int, const wchar_t*>>& items) {
    std::vector<MenuItem> rows;
    for (const auto& [id, caption] : items)
        rows.push_back(MenuItem{.id = id, .caption = caption, .isDefault = rows.empty()});
    SetForegroundWindow(owner);
    const UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    // The menu's loop passes each message it takes through the thread's message filter: that tells Esc from a
    // click elsewhere, which the menu's result does not.
    lastMenuKeyWasEsc = false;
    const HHOOK hook = SetWindowsHookExW(WH_MSGFILTER, &WatchMenuKeys, nullptr, GetCurrentThreadId());
    IconMenuResult result;
    result.chosen = TrackMenu(owner, at, rows, align | TPM_BOTTOMALIGN);
    if (hook) UnhookWindowsHookEx(hook);
    result.leftByEsc = result.chosen == 0 && lastMenuKeyWasEsc;
    return result;
}
