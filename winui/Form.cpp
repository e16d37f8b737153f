#include "winui/Form.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <utility>

#include "base/WinError.h"
#include "winui/Dialogs.h"
#include "winui/Dpi.h"

namespace {

#ifndef WM_DPICHANGED
constexpr UINT WM_DPICHANGED = 0x02E0;
#endif

// Posted when a modal box over the window has closed and a failure waits to be shown.
constexpr UINT WM_FORM_PENDING_FAILURE = WM_USER + 0x100;

} // namespace

void FormDeleter::operator()(Form* form) const noexcept {
    if (!form) return;
    form->DestroyForm();
    delete form;
}

void BringWindowUp(HWND window) {
    if (IsIconic(window) || !IsWindowVisible(window)) ShowWindow(window, SW_RESTORE);
    // A refusal by the window system changes nothing for the caller. Without a box, GetLastActivePopup gives the
    // window itself.
    SetForegroundWindow(GetLastActivePopup(window));
}

Form::~Form() { DestroyForm(); }

void Form::DestroyForm() noexcept {
    if (!window_) return;
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(std::exchange(window_, nullptr));
}

void Form::CreateForm(HINSTANCE instance, const wchar_t* className, const wchar_t* caption, int clientWidth,
                      int clientHeight, HICON icon) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Form::StaticWindowProc;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hIconSm = icon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) ThrowLastError(L"RegisterClass");

    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
    // The window's DPI is known once it exists: it is made, then sized for its DPI and centred.
    if (!CreateWindowExW(
            exStyle, className, caption, style, 0, 0, clientWidth, clientHeight, nullptr, nullptr, instance, this))
        ThrowLastError(L"CreateWindow");
    dpi_ = WindowDpi(window_);
    RECT frame{0, 0, ScaleToDpi(clientWidth, dpi_), ScaleToDpi(clientHeight, dpi_)};
    AdjustFrameForDpi(frame, style, exStyle, dpi_);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    SetWindowPos(window_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::ShowPainted(int showCommand) {
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
    // The thread's last drawing calls may still wait in its GDI batch.
    GdiFlush();
}

int Form::RunMessageLoop() {
    // A plain GetMessageW loop: under Wine a loop that peeks and then waits beside its messages costs the window's
    // thread more calls into the server for every message sent to it, and every datagram is one.
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        const UINT kind = msg.message;
        if (window_ && (kind == WM_KEYDOWN || kind == WM_KEYUP || kind == WM_SYSKEYDOWN || kind == WM_SYSKEYUP)) {
            bool taken = false;
            RunHandler([&] { taken = OnShortcutKey(msg); });
            if (taken) continue;
        }
        if (modeless_ && IsWindow(modeless_) && IsDialogMessageW(modeless_, &msg)) continue;
        if (window_ && HandleFormKey(msg)) continue;
        if (window_ && IsDialogMessageW(window_, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

namespace {

UINT ObjectSignalledMessage() {
    static const UINT message = RegisterWindowMessageW(L"PelorinFormObjectSignalled");
    return message;
}

} // namespace

bool Form::WaitForObject(HANDLE object) noexcept {
    objectWait_.reset();
    waitedObject_ = nullptr;
    ++waitNumber_;
    if (!object) return true;
    try {
        objectWait_ = std::make_unique<ObjectWait>(object, window_, ObjectSignalledMessage(), waitNumber_);
    } catch (...) {
        return false;
    }
    waitedObject_ = object;
    return true;
}

namespace {

bool IsKeyboardOrMouse(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) || message == WM_MOUSEHOVER ||
           message == WM_MOUSELEAVE || message == WM_NCMOUSEHOVER || message == WM_NCMOUSELEAVE;
}

} // namespace

Form::BusyWork::BusyWork(Form& form) noexcept : form_(form), outer_(std::exchange(form.busy_, this)) {}

Form::BusyWork::~BusyWork() {
    form_.busy_ = outer_;
    const HWND window = form_.window_;
    if (window && disabled_) {
        EnableWindow(window, TRUE);
        // Disabling the window took the focus from its control; activation gives it back when the window is not
        // the active one now.
        if (GetActiveWindow() == window) form_.RestoreFocus();
    }
    if (outer_) {
        outer_->closeAsked_ |= closeAsked_;
        if (quitMet_ && !outer_->quitMet_) {
            outer_->quitMet_ = true;
            outer_->exitCode_ = exitCode_;
        }
        return;
    }
    if (window && closeAsked_) PostMessageW(window, WM_CLOSE, 0, 0);
    if (quitMet_) PostQuitMessage(exitCode_);
}

void Form::BusyWork::Pause(unsigned milliseconds) {
    const HWND window = form_.window_;
    if (!disabled_ && window && IsWindowEnabled(window)) {
        form_.RememberFocus();
        EnableWindow(window, FALSE);
        disabled_ = true;
    }
    const ULONGLONG until = GetTickCount64() + milliseconds;
    for (;;) {
        const bool handling = HandleQueue();
        const ULONGLONG now = GetTickCount64();
        if (now >= until) return;
        const auto left = static_cast<DWORD>(until - now);
        // After a WM_QUIT nothing more is handled: the program is ending, and the loop that ends it meets the quit
        // again once the work is over.
        if (!handling) {
            Sleep(left);
            return;
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, left, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

bool Form::BusyWork::HandleQueue() {
    if (quitMet_) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quitMet_ = true;
            exitCode_ = static_cast<int>(msg.wParam);
            return false;
        }
        const HWND window = form_.window_;
        if (window && msg.hwnd && IsKeyboardOrMouse(msg.message) && GetAncestor(msg.hwnd, GA_ROOTOWNER) == window)
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

void Form::SetActiveControl(HWND control) {
    activeControl_ = control;
    if (window_ && GetActiveWindow() == window_) SetFocus(control);
}

namespace {

// What a multi-line edit shows, kept over a change of its font and size: the selection, and the character at the
// start of its top line (a wrapped text has its lines elsewhere after the change).
struct EditView {
    HWND edit = nullptr;
    DWORD start = 0, end = 0;
    LRESULT topCharacter = 0;
};

std::vector<EditView> MultiLineEditViews(HWND window) {
    std::vector<EditView> views;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM list) {
            wchar_t className[16] = {};
            GetClassNameW(child, className, 16);
            if (CompareStringOrdinal(className, -1, L"Edit", -1, TRUE) == CSTR_EQUAL &&
                (GetWindowLongPtrW(child, GWL_STYLE) & ES_MULTILINE)) {
                EditView view{child};
                SendMessageW(
                    child, EM_GETSEL, reinterpret_cast<WPARAM>(&view.start), reinterpret_cast<LPARAM>(&view.end));
                view.topCharacter = SendMessageW(
                    child, EM_LINEINDEX, static_cast<WPARAM>(SendMessageW(child, EM_GETFIRSTVISIBLELINE, 0, 0)), 0);
                reinterpret_cast<std::vector<EditView>*>(list)->push_back(view);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&views));
    return views;
}

void ShowViews(const std::vector<EditView>& views) {
    for (const EditView& view : views) {
        SendMessageW(view.edit, EM_SETSEL, view.start, static_cast<LPARAM>(view.end));
        const LRESULT line = SendMessageW(view.edit, EM_LINEFROMCHAR, static_cast<WPARAM>(view.topCharacter), 0);
        const LRESULT top = SendMessageW(view.edit, EM_GETFIRSTVISIBLELINE, 0, 0);
        if (line != top) SendMessageW(view.edit, EM_LINESCROLL, 0, line - top);
    }
}

bool IsKeyDown(int virtualKey) { return GetKeyState(virtualKey) < 0; }

bool IsTabControl(HWND window) {
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    return std::wstring_view(className) == WC_TABCONTROLW;
}

void CollectTabOrder(HWND parent, std::vector<HWND>& order) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        order.push_back(child);
        // As in a dialog, only a control parent's children take part; another control's own children do not.
        if (GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) CollectTabOrder(child, order);
    }
}

} // namespace

std::vector<HWND> Form::TabOrder() const {
    std::vector<HWND> order;
    CollectTabOrder(window_, order);
    return order;
}

bool Form::CanTakeFocus(HWND control) const {
    if (!control || !IsChild(window_, control) || !IsWindowVisible(control)) return false;
    for (HWND window = control; window && window != window_; window = GetParent(window))
        if (!IsWindowEnabled(window)) return false;
    return true;
}

HWND Form::NextTabStop(HWND from, bool forward) const {
    const std::vector<HWND> order = TabOrder();
    const std::size_t count = order.size();
    // A control out of the tab order (a pane clicked into) or inside another control counts at its place.
    std::size_t at = count;
    for (HWND window = from; window && window != window_ && at == count; window = GetParent(window))
        at = static_cast<std::size_t>(std::find(order.begin(), order.end(), window) - order.begin());
    // Once round the order from beside that place; from the start or the end when from has none.
    for (std::size_t step = 1; step <= count; ++step) {
        const std::size_t i =
            at == count ? (forward ? step - 1 : count - step) : (forward ? at + step : at + count - step) % count;
        if ((GetWindowLongPtrW(order[i], GWL_STYLE) & WS_TABSTOP) && CanTakeFocus(order[i])) return order[i];
    }
    return nullptr;
}

bool Form::HandleFormKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_TAB && msg.wParam != VK_ESCAPE)) return false;
    if (msg.hwnd != window_ && !IsChild(window_, msg.hwnd)) return false;
    const bool control = IsKeyDown(VK_CONTROL), shift = IsKeyDown(VK_SHIFT);
    // A control that asks for the key (an editable memo that takes Tab) keeps it.
    auto wanted = [&](LRESULT codes) {
        return msg.hwnd != window_ &&
               (SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)) & codes) != 0;
    };
    if (msg.wParam == VK_TAB) {
        if (control) return SwitchPage(!shift);
        if (wanted(DLGC_WANTTAB | DLGC_WANTMESSAGE)) return false;
        MoveFocus(!shift);
        return true;
    }
    // Ctrl+Esc and Shift+Esc are not the cancel button's.
    if (control || shift || wanted(DLGC_WANTMESSAGE)) return false;
    return PressCancelButton();
}

void Form::MoveFocus(bool forward) {
    const HWND next = NextTabStop(GetFocus(), forward);
    if (!next) return;
    SetFocus(next);
    // Moving by keyboard shows where the focus is.
    SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

bool Form::SwitchPage(bool forward) {
    // The tab control that holds the focus, else the window's first one that is shown.
    HWND tabs = nullptr;
    for (HWND window = GetFocus(); window && window != window_ && !tabs; window = GetParent(window))
        if (IsTabControl(window)) tabs = window;
    if (!tabs)
        for (HWND window : TabOrder())
            if (!tabs && IsTabControl(window) && CanTakeFocus(window)) tabs = window;
    if (!tabs) return false;
    const auto count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    if (count < 2) return true;
    const auto current = std::max(0, static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0)));
    const int next = (current + (forward ? 1 : count - 1)) % count;
    // The owner hears of the change as of a click on the tab, and may refuse it.
    const HWND owner = GetParent(tabs);
    NMHDR header{tabs, static_cast<UINT_PTR>(GetDlgCtrlID(tabs)), TCN_SELCHANGING};
    if (SendMessageW(owner, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header))) return true;
    SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(next), 0);
    header.code = TCN_SELCHANGE;
    SendMessageW(owner, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    return true;
}

bool Form::PressCancelButton() {
    for (HWND window : TabOrder()) {
        if (GetDlgCtrlID(window) != IDCANCEL) continue;
        if (!CanTakeFocus(window)) return false;
        SendMessageW(window_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(window));
        return true;
    }
    return false;
}

void Form::RememberFocus() {
    const HWND focus = GetFocus();
    if (focus && IsChild(window_, focus)) focusToRestore_ = focus;
}

bool Form::RestoreFocus() {
    HWND target = focusToRestore_;
    if (!CanTakeFocus(target)) target = activeControl_;
    if (!CanTakeFocus(target)) target = NextTabStop(nullptr, true);
    if (!target) return false;
    SetFocus(target);
    return true;
}

void Form::OnClose() { DestroyWindow(window_); }

void Form::ShowFailure(std::wstring_view message) { ShowStandardError(window_, message); }

LRESULT CALLBACK Form::StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) return DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = form->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        form->window_ = nullptr;
    }
    return result;
}

void Form::ShowCurrentFailure() noexcept {
    // Showing the failure may fail in its turn (no memory for the text): that one is dropped.
    try {
        std::wstring text;
        try {
            throw;
        } catch (const std::exception& failure) {
            text = FailureText(failure);
        } catch (...) {
            text = L"Bilinmeyen hata";
        }
        // Under a modal box (a timer's work while the operator reads a message) the failure waits for the box.
        if (window_ && !IsWindowEnabled(window_)) {
            pendingFailure_ = std::move(text);
            return;
        }
        ShowFailure(text);
    } catch (...) {
    }
}

void Form::ShowPendingFailure() noexcept {
    if (pendingFailure_.empty() || !IsWindowEnabled(window_)) return;
    try {
        ShowFailure(std::exchange(pendingFailure_, {}));
    } catch (...) {
    }
}

LRESULT Form::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The handlers catch their own failures; this is the last resort for anything else that fails.
    LRESULT result = 0;
    RunHandler([&] { result = Dispatch(message, wParam, lParam); });
    return result;
}

LRESULT Form::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == ObjectSignalledMessage() && message != 0) {
        // A wait ended or replaced since may have posted before it ended.
        if (!waitedObject_ || wParam != waitNumber_) return 0;
        objectWait_.reset();
        RunHandler([this] { OnObjectSignalled(std::exchange(waitedObject_, nullptr)); });
        return 0;
    }
    if (auto handled = OnMessage(message, wParam, lParam)) return *handled;
    switch (message) {
    case WM_COMMAND: {
        bool handled = false;
        if (!RunHandler([&] { handled = OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)); }) ||
            handled)
            return 0;
        break;
    }
    case WM_TIMER: {
        bool handled = false;
        if (!RunHandler([&] { handled = OnTimer(wParam); }) || handled) return 0;
        break;
    }
    case WM_NOTIFY: {
        std::optional<LRESULT> result;
        if (!RunHandler([&] { result = OnNotify(*reinterpret_cast<const NMHDR*>(lParam)); })) return 0;
        if (result) return *result;
        break;
    }
    case WM_ENABLE:
        // A modal box over the window has closed: a failure that came under it is shown now, outside the box.
        if (wParam && !pendingFailure_.empty()) PostMessageW(window_, WM_FORM_PENDING_FAILURE, 0, 0);
        break;
    case WM_FORM_PENDING_FAILURE: ShowPendingFailure(); return 0;
    case WM_ACTIVATE:
        // Left for a modal box or another program: the focused control is kept, and gets the focus back when
        // the window is activated again (not while it is minimised).
        if (LOWORD(wParam) == WA_INACTIVE) {
            RememberFocus();
        } else if (!HIWORD(wParam) && RestoreFocus()) {
            return 0;
        }
        break;
    case WM_SETFOCUS:
        // The window itself takes no keys: the focus goes on to its control.
        if (RestoreFocus()) return 0;
        break;
    case WM_SIZE: OnSize(LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_GETMINMAXINFO: {
        // The frame as the window has it now, else as it is at the window's DPI (a window minimised has no client).
        RECT frame{0, 0, ScaleToDpi(minimumClient_.cx, dpi_), ScaleToDpi(minimumClient_.cy, dpi_)};
        RECT window{}, client{};
        if (!IsIconic(window_) && GetWindowRect(window_, &window) && GetClientRect(window_, &client) &&
            client.right > 0) {
            frame.right += (window.right - window.left) - client.right;
            frame.bottom += (window.bottom - window.top) - client.bottom;
        } else {
            AdjustFrameForDpi(frame,
                              static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)),
                              static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)),
                              dpi_);
        }
        auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
        limits.ptMinTrackSize.x = std::max(limits.ptMinTrackSize.x, frame.right - frame.left);
        limits.ptMinTrackSize.y = std::max(limits.ptMinTrackSize.y, frame.bottom - frame.top);
        return 0;
    }
    case WM_DPICHANGED: {
        // The rectangle Windows suggests keeps the window where the operator had it on the new screen; the
        // controls keep their texts, selections and scroll positions, the tab stays, and the focus is given back.
        const HWND focus = GetFocus();
        const std::vector<EditView> views = MultiLineEditViews(window_);
        dpi_ = HIWORD(wParam);
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_,
                     nullptr,
                     suggested.left,
                     suggested.top,
                     suggested.right - suggested.left,
                     suggested.bottom - suggested.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        const UINT dpi = dpi_;
        RunHandler([&] {
            ScaleControls(dpi);
            OnDpiChanged(dpi);
        });
        ShowViews(views);
        if (focus && IsChild(window_, focus) && GetFocus() != focus) SetFocus(focus);
        return 0;
    }
    case WM_CLOSE:
        // Not in the middle of a piece of work: once it is over.
        if (busy_) {
            busy_->closeAsked_ = true;
            return 0;
        }
        RunHandler([this] { OnClose(); });
        return 0;
    case WM_DESTROY: RunHandler([this] { OnDestroy(); }); return 0;
    default: break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}
