#include "ForeignWindow.h"

#include <stdexcept>

#include "Wait.h"
#include "WindowProbe.h"

namespace harness {

namespace {

constexpr wchar_t kClassName[] = L"PelorinHarnessForeignWindow";
constexpr UINT kBringToFront = WM_APP + 1;

LRESULT CALLBACK ForeignWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kBringToFront:
        SetForegroundWindow(window);
        SetActiveWindow(window);
        SetFocus(window);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

void RegisterOnce() {
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ForeignWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = kClassName;
        return RegisterClassW(&windowClass) != 0;
    }();
    if (!registered) {
        throw std::runtime_error("RegisterClassW failed");
    }
}

} // namespace

ForeignWindow::ForeignWindow(const std::wstring& caption, RECT rect) {
    RegisterOnce();
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, caption, rect, ready] { Run(caption, rect, ready); });
    WaitForSingleObject(ready, 10000);
    CloseHandle(ready);
    if (window_ == nullptr) {
        thread_.join();
        throw std::runtime_error("the foreign window was not created");
    }
}

ForeignWindow::~ForeignWindow() {
    if (window_ != nullptr) {
        PostMessageW(window_, WM_CLOSE, 0, 0);
    }
    thread_.join();
}

void ForeignWindow::Run(const std::wstring& caption, RECT rect, HANDLE ready) {
    threadId_ = GetCurrentThreadId();
    window_ = CreateWindowExW(0,
                              kClassName,
                              caption.c_str(),
                              WS_OVERLAPPEDWINDOW,
                              rect.left,
                              rect.top,
                              rect.right - rect.left,
                              rect.bottom - rect.top,
                              nullptr,
                              nullptr,
                              GetModuleHandleW(nullptr),
                              nullptr);
    if (window_ != nullptr) {
        ShowWindow(window_, SW_SHOWNORMAL);
        UpdateWindow(window_);
    }
    SetEvent(ready);
    if (window_ == nullptr) {
        return;
    }
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool ForeignWindow::BringToFront() const {
    PostMessageW(window_, kBringToFront, 0, 0);
    return WaitUntil([this] { return GetForegroundWindow() == window_; }, 5s);
}

} // namespace harness
