#pragma once
// A plain top-level window of the test's own, on a thread with its own message loop: something for the program
// under test to lie behind.
#include <string>
#include <thread>

#include <windows.h>

namespace harness {

class ForeignWindow {
public:
    // Creates and shows the window at rect (screen coordinates) and waits until it exists.
    ForeignWindow(const std::wstring& caption, RECT rect);
    // Destroys the window and ends its thread.
    ~ForeignWindow();
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    HWND Handle() const noexcept { return window_; }
    // Brings the window to the front and gives it the focus, from its own thread.
    bool BringToFront() const;

private:
    void Run(const std::wstring& caption, RECT rect, HANDLE ready);

    HWND window_ = nullptr;
    DWORD threadId_ = 0;
    std::thread thread_;
};

} // namespace harness
