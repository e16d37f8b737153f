#pragma once
// A top-level window object behind one static window procedure. Handlers say whether they handled a message;
// no exception leaves the window procedure: one that escapes a handler is shown in the standard error box and
// the window runs on.
#include <functional>
#include <optional>
#include <string_view>

#include <windows.h>

class Form {
public:
    Form() = default;
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    HWND Handle() const noexcept { return window_; }

    // Registers the class (once) and creates the window centred on the screen with the given client size.
    void CreateForm(HINSTANCE instance, const wchar_t* className, const wchar_t* caption, int clientWidth,
                    int clientHeight, HICON icon);

    // Dispatches messages until WM_QUIT, with dialog keyboard handling (Tab, accelerators, Esc) for this form.
    int RunMessageLoop();

protected:
    // Destroys the window without calling back into the form; a derived form calls it first in its
    // destructor, while its controls' data still exists.
    void DestroyForm() noexcept;

    virtual bool OnCommand(int /*id*/, int /*code*/, HWND /*control*/) { return false; }
    virtual bool OnTimer(UINT_PTR /*id*/) { return false; }
    virtual std::optional<LRESULT> OnNotify(const NMHDR& /*header*/) { return std::nullopt; }
    virtual void OnSize(int /*width*/, int /*height*/) {}
    // The default closes the window; a form may refuse by returning without destroying it.
    virtual void OnClose();
    virtual void OnDestroy() {}
    // Private messages and anything else a form wants to see first.
    virtual std::optional<LRESULT> OnMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
        return std::nullopt;
    }
    // Where an escaping failure ends up; the standard error box by default.
    virtual void ShowFailure(std::wstring_view message);
    // Runs an event handler the way the window procedure does: a failure that escapes it is shown by
    // ShowFailure. Returns false when the handler failed.
    bool RunHandler(const std::function<void()>& handler);

private:
    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
};
