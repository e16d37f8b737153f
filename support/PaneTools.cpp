#include "support/PaneTools.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <windowsx.h>

#include <cwchar>
#include <string_view>

#include "base/WholeFile.h"
#include "base/WideText.h"
#include "base/WinError.h"
#include "formMainConsole/MainConsoleIds.h"
#include "formMainConsole/MainConsoleLayout.h"
#include "winui/Clipboard.h"
#include "winui/FileDialog.h"
#include "winui/PaneFind.h"
#include "winui/PopupMenu.h"

namespace {

// The dialog's word buffer holds twice what the dialog is told, whether it reads the length as bytes or characters.
constexpr WORD kFindWhatBytes = 512 * sizeof(wchar_t) / 2;

// Both cases as one: the system's upper case, with the Turkish dotted capital I taken as I, so that "istanbul",
// "İSTANBUL" and "ISTANBUL" find one another.
std::wstring Folded(std::wstring text) {
    if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    for (wchar_t& unit : text)
        if (unit == L'\u0130') unit = L'I';
    return text;
}

TextSpan SelectionOf(HWND pane) {
    DWORD from = 0, to = 0;
    SendMessageW(pane, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    return TextSpan{from, to};
}

// Where a menu or a balloon opened by keyboard points: below the start of the selection when it is in view, else
// the pane's top left corner; in screen coordinates.
POINT CaretPoint(HWND pane) {
    RECT client;
    GetClientRect(pane, &client);
    POINT point{client.left + 2, client.top + 2};
    const LRESULT position = SendMessageW(pane, EM_POSFROMCHAR, static_cast<WPARAM>(SelectionOf(pane).from), 0);
    if (position != -1) {
        const POINT caret{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
        TEXTMETRICW metrics{};
        if (const HDC dc = GetDC(pane)) {
            const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(pane, WM_GETFONT, 0, 0)));
            GetTextMetricsW(dc, &metrics);
            SelectObject(dc, old);
            ReleaseDC(pane, dc);
        }
        const POINT below{caret.x, caret.y + metrics.tmHeight};
        if (PtInRect(&client, below)) point = below;
    }
    ClientToScreen(pane, &point);
    return point;
}

// "<name>-2026-12-17-1403.txt", in local time.
std::wstring StampedFileName(std::wstring_view name) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t stamp[32];
    std::swprintf(stamp, 32, L"-%04u-%02u-%02u-%02u%02u.txt", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute);
    return std::wstring(name) + stamp;
}

// A file of text as this system's tools read it: UTF-8 behind its byte-order mark, every line break CR LF.
std::string TextFileBytes(std::wstring_view text) {
    std::u16string lines;
    lines.reserve(text.size() + text.size() / 8);
    for (std::size_t at = 0; at < text.size(); ++at) {
        const wchar_t unit = text[at];
        if (unit == L'\r' || unit == L'\n') {
            lines += u"\r\n";
            if (unit == L'\r' && at + 1 < text.size() && text[at + 1] == L'\n') ++at;
            continue;
        }
        lines += static_cast<char16_t>(unit);
    }
    return "\xEF\xBB\xBF" + TextToBytes(lines, CP_UTF8);
}

// Ctrl+F, Ctrl+C, Ctrl+A, Ctrl+S, F3, Shift+F3, Shift+F10 and the App key.
bool IsPaneKey(UINT key, bool control, bool shift, bool alt) {
    if (alt) return false;
    if (key == VK_F3) return !control;
    if (key == VK_F10) return shift && !control;
    if (key == VK_APPS) return !control && !shift;
    return control && !shift && (key == 'F' || key == 'C' || key == 'A' || key == 'S');
}

TTTOOLINFOW TipTool(HWND form, HWND pane, const wchar_t* text) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = form;
    tool.uId = reinterpret_cast<UINT_PTR>(pane);
    tool.lpszText = const_cast<wchar_t*>(text);
    return tool;
}

} // namespace

PaneTools::PaneTools(Form& form, ControlSet& controls, std::function<std::wstring()> diagnostics)
    : form_(form), controls_(controls), diagnostics_(std::move(diagnostics)) {}

void PaneTools::Build(HINSTANCE instance) {
    instance_ = instance;
    for (const PaneTag& pane : kPaneTags)
        panes_[static_cast<std::size_t>(pane.pane)] = controls_[PaneMemo(pane.pane)];
    findMessage_ = RegisterWindowMessageW(FINDMSGSTRINGW);
    find_.lStructSize = sizeof find_;
    find_.Flags = FR_DOWN | FR_HIDEWHOLEWORD;

    constexpr DWORD style = WS_POPUP | TTS_NOPREFIX | TTS_BALLOON | TTS_ALWAYSTIP;
    notFoundTip_ = CreateWindowExW(
        WS_EX_TOPMOST, TOOLTIPS_CLASSW, L"", style, 0, 0, 0, 0, form_.Handle(), nullptr, instance, nullptr);
    if (!notFoundTip_) return;
    for (const HWND pane : panes_) {
        TTTOOLINFOW tool = TipTool(form_.Handle(), pane, L"");
        SendMessageW(notFoundTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

HWND PaneTools::ShownPane() const {
    for (const HWND pane : panes_)
        if (IsWindowVisible(pane)) return pane;
    return nullptr;
}

HWND PaneTools::PaneOf(HWND window) const {
    for (const HWND pane : panes_)
        if (window && window == pane) return pane;
    return nullptr;
}

bool PaneTools::InFindDialog(HWND window) const {
    return findDialog_ && window && (window == findDialog_ || IsChild(findDialog_, window));
}

bool PaneTools::OnKey(const MSG& msg) {
    const auto key = static_cast<UINT>(msg.wParam);
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) {
        // The menu key's release would otherwise open the menu bar's loop (F10) or a second menu.
        if (key == 0 || key != swallowKeyUp_) return false;
        swallowKeyUp_ = 0;
        return true;
    }
    swallowKeyUp_ = 0;
    const bool control = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0, alt = GetKeyState(VK_MENU) < 0;
    HWND pane = PaneOf(msg.hwnd);
    const bool inDialog = !pane && InFindDialog(msg.hwnd);
    // Two panes are out of the tab order: from the tabs, a pane's keys reach the pane of the tab shown, and the
    // focus goes into it.
    if (!pane && msg.hwnd == controls_[MainControl::PageControl1] && IsPaneKey(key, control, shift, alt)) {
        pane = ShownPane();
        if (pane) SetFocus(pane);
    }
    if (!pane && !inDialog) return false;
    HideNotFound();
    if (!IsPaneKey(key, control, shift, alt)) return false;
    if (key == VK_F3) {
        if (const HWND target = pane ? pane : findTarget_) FindAgain(target, shift);
        return true;
    }
    if (!pane) return false;
    switch (key) {
    case VK_F10:
    case VK_APPS:
        swallowKeyUp_ = key;
        ShowMenu(pane, std::nullopt);
        return true;
    case 'F': OpenFind(pane); return true;
    case 'C': Copy(pane); return true;
    case 'A': SelectAll(pane); return true;
    case 'S': SavePane(pane); return true;
    default: return false;
    }
}

std::optional<LRESULT> PaneTools::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == findMessage_ && findMessage_ != 0) {
        const auto& request = *reinterpret_cast<const FINDREPLACEW*>(lParam);
        if (request.Flags & FR_DIALOGTERM) {
            findDialog_ = nullptr;
            form_.SetModelessDialog(nullptr);
            HideNotFound();
        } else if ((request.Flags & FR_FINDNEXT) && findTarget_) {
            Find(findTarget_, (request.Flags & FR_DOWN) != 0);
        }
        return 0;
    }
    if (message != WM_CONTEXTMENU) return std::nullopt;
    const HWND pane = PaneOf(reinterpret_cast<HWND>(wParam));
    if (!pane) return std::nullopt;
    // By keyboard the point is (-1, -1).
    if (lParam == -1) {
        ShowMenu(pane, std::nullopt);
    } else {
        ShowMenu(pane, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    }
    return 0;
}

bool PaneTools::OnTimer(UINT_PTR id) {
    if (id != kNotFoundTimer) return false;
    HideNotFound();
    return true;
}

void PaneTools::OpenFind(HWND pane) {
    findTarget_ = pane;
    // A dialog that went without saying so is gone all the same.
    if (findDialog_ && !IsWindow(findDialog_)) {
        findDialog_ = nullptr;
        form_.SetModelessDialog(nullptr);
    }
    // A selection within one line is what the operator means to find; else a new dialog starts with the word last
    // searched, and an open one keeps what it holds.
    const TextSpan selected = SelectionOf(pane);
    std::optional<std::wstring> word;
    if (selected.to > selected.from && selected.to - selected.from < kFindWhatBytes / sizeof(wchar_t)) {
        word = WindowText(pane).substr(selected.from, selected.to - selected.from);
        if (word->find_first_of(L"\r\n") != std::wstring::npos) word.reset();
    }
    if (word || !findDialog_) {
        findWhat_.fill(L'\0');
        word.value_or(lastSearched_).copy(findWhat_.data(), findWhat_.size() - 1);
        if (findDialog_) SetDlgItemTextW(findDialog_, edt1, findWhat_.data());
    }
    if (findDialog_) {
        SetActiveWindow(findDialog_);
        const HWND edit = GetDlgItem(findDialog_, edt1);
        SetFocus(edit);
        Edit_SetSel(edit, 0, -1);
        return;
    }
    find_.hwndOwner = form_.Handle();
    find_.hInstance = instance_;
    find_.lpstrFindWhat = findWhat_.data();
    find_.wFindWhatLen = kFindWhatBytes;
    find_.Flags = (find_.Flags & (FR_DOWN | FR_MATCHCASE)) | FR_HIDEWHOLEWORD;
    findDialog_ = FindTextW(&find_);
    if (!findDialog_)
        throw PlatformError(L"Bul penceresi açılamadı (ortak iletişim kutusu hatası " +
                            std::to_wstring(CommDlgExtendedError()) + L")");
    form_.SetModelessDialog(findDialog_);
}

void PaneTools::FindAgain(HWND pane, bool reverse) {
    findTarget_ = pane;
    // While the dialog is open, what it shows now holds, pressed or not.
    if (findDialog_) {
        GetDlgItemTextW(findDialog_, edt1, findWhat_.data(), static_cast<int>(findWhat_.size()));
        find_.Flags &= ~static_cast<DWORD>(FR_MATCHCASE | FR_DOWN);
        if (IsDlgButtonChecked(findDialog_, chx2) == BST_CHECKED) find_.Flags |= FR_MATCHCASE;
        if (IsDlgButtonChecked(findDialog_, rad2) == BST_CHECKED) find_.Flags |= FR_DOWN;
    }
    if (findWhat_[0] == L'\0') {
        OpenFind(pane);
        return;
    }
    Find(pane, ((find_.Flags & FR_DOWN) != 0) != reverse);
}

void PaneTools::Find(HWND pane, bool down) {
    HideNotFound();
    const std::wstring word(findWhat_.data());
    if (word.empty()) return;
    lastSearched_ = word;
    const bool matchCase = (find_.Flags & FR_MATCHCASE) != 0;
    const std::wstring text = matchCase ? WindowText(pane) : Folded(WindowText(pane));
    const std::wstring sought = matchCase ? word : Folded(word);
    const auto match = FindMatch(Utf16View(text), Utf16View(sought), SelectionOf(pane), down);
    if (!match) {
        SayNotFound(pane, word);
        return;
    }
    SendMessageW(pane, EM_SETSEL, static_cast<WPARAM>(match->from), static_cast<LPARAM>(match->to));
    SendMessageW(pane, EM_SCROLLCARET, 0, 0);
}

void PaneTools::SayNotFound(HWND pane, const std::wstring& word) {
    MessageBeep(MB_ICONWARNING);
    if (!notFoundTip_) return;
    const std::wstring text = L"\"" + word + L"\" bulunamadı.";
    TTTOOLINFOW tool = TipTool(form_.Handle(), pane, text.c_str());
    SendMessageW(notFoundTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    const POINT at = CaretPoint(pane);
    SendMessageW(notFoundTip_, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
    SendMessageW(notFoundTip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    notFoundPane_ = pane;
    SetTimer(form_.Handle(), kNotFoundTimer, kNotFoundShown, nullptr);
}

void PaneTools::HideNotFound() {
    if (!notFoundPane_) return;
    TTTOOLINFOW tool = TipTool(form_.Handle(), notFoundPane_, nullptr);
    SendMessageW(notFoundTip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    KillTimer(form_.Handle(), kNotFoundTimer);
    notFoundPane_ = nullptr;
}

void PaneTools::ShowMenu(HWND pane, std::optional<POINT> at) {
    // A right click leaves the focus where it was; the menu's commands are the pane's all the same.
    SetFocus(pane);
    const TextSpan selected = SelectionOf(pane);
    const MenuItem items[] = {
        {kIdPaneFind, L"&Bul…\tCtrl+F"},
        {kIdPaneCopy, L"&Kopyala\tCtrl+C", selected.to > selected.from},
        {kIdPaneSelectAll, L"Tümünü &Seç\tCtrl+A"},
        {},
        {kIdPaneSave, L"&Farklı Kaydet…\tCtrl+S"},
        {},
        {kIdPaneCopyDiagnostics, L"&Tanılama bilgisini kopyala"},
        {kIdPaneSaveDiagnostics, L"Tanılama bilgisini kay&det…"},
    };
    const UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    switch (TrackMenu(form_.Handle(), at.value_or(CaretPoint(pane)), items, align | TPM_TOPALIGN)) {
    case kIdPaneFind: OpenFind(pane); break;
    case kIdPaneCopy: Copy(pane); break;
    case kIdPaneSelectAll: SelectAll(pane); break;
    case kIdPaneSave: SavePane(pane); break;
    case kIdPaneCopyDiagnostics: CopyDiagnostics(); break;
    case kIdPaneSaveDiagnostics: SaveDiagnostics(); break;
    default: break;
    }
}

void PaneTools::Copy(HWND pane) {
    const TextSpan selected = SelectionOf(pane);
    if (selected.to <= selected.from) return;
    PutTextOnClipboard(form_.Handle(), WindowText(pane).substr(selected.from, selected.to - selected.from));
}

void PaneTools::SelectAll(HWND pane) { SendMessageW(pane, EM_SETSEL, 0, -1); }

void PaneTools::SavePane(HWND pane) {
    // The pane's name is its tab's caption.
    std::wstring name = L"Pane";
    for (HWND window = GetParent(pane); window; window = GetParent(window))
        if (const ControlRow* row = controls_.RowOf(window);
            row && std::wstring_view(row->className) == kTabSheetClass) {
            name = row->text;
            break;
        }
    SaveText(StampedFileName(name), WindowText(pane));
}

void PaneTools::CopyDiagnostics() { PutTextOnClipboard(form_.Handle(), diagnostics_()); }

void PaneTools::SaveDiagnostics() { SaveText(StampedFileName(L"Tanılama"), diagnostics_()); }

void PaneTools::SaveText(const std::wstring& name, const std::wstring& text) {
    const SaveDialogSetup setup{name, L"Metin dosyaları (*.txt)", L"*.txt", L"txt"};
    const auto path = ChooseFileToSave(form_.Handle(), setup);
    if (!path) return;
    // A file that another program holds for a moment is waited out with the window answering.
    Form::BusyWork busy(form_);
    WriteWholeFile(*path, TextFileBytes(text), busy.Pauses());
}

void PaneTools::Stop() noexcept {
    HideNotFound();
    if (findDialog_) DestroyWindow(std::exchange(findDialog_, nullptr));
    form_.SetModelessDialog(nullptr);
}
