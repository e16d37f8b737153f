#pragma once
// A top-level window object behind one static window procedure. Handlers say whether they handled a message;
// no exception leaves the window procedure. One that escapes a handler (a click, a timer's work, a close) is
// shown in the standard error box where that handler ran, and the window runs on; one that comes while a modal
// box keeps the window disabled waits until the box has closed, so that boxes do not stack (the latest such
// failure is shown).
//
// The keyboard as the framework's form handles it: Tab and Shift+Tab move through the window's tab order (the
// controls with WS_TABSTOP that can take the focus, depth first through the containers in child order) unless
// the focused control asks for Tab itself; Ctrl+Tab and Ctrl+Shift+Tab switch the pages of the window's tab
// control; Esc presses the cancel button (the button with the id IDCANCEL) wherever the focus is; Enter, the
// arrows and the accelerators go through the dialog manager, or the modeless dialog's that has the focus. The control
// that has the focus when the window is left gets it back when the window is activated again, after a modal box as
// after another program.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include "base/HeldFile.h"
#include "winui/ObjectWait.h"

class Form;

// The owner of a form made on the heap: destroys its window first, while all of the derived form's data still
// exists, then the form.
struct FormDeleter {
    void operator()(Form* form) const noexcept;
};
template <typename DerivedForm>
using FormPtr = std::unique_ptr<DerivedForm, FormDeleter>;

// Restores a top-level window that is minimised or hidden and brings it to the front, or the box it has open (its
// last active popup): while a box is open the window is disabled, and the box holds the keyboard.
void BringWindowUp(HWND window);

class Form {
public:
    Form() = default;
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    HWND Handle() const noexcept { return window_; }

    // Registers the class (once) and creates the window centred on the screen with the given client size, in
    // pixels of a 96-DPI screen scaled by the window's DPI.
    void CreateForm(HINSTANCE instance, const wchar_t* className, const wchar_t* caption, int clientWidth,
                    int clientHeight, HICON icon);

    // Shows the window and paints it now, so that what the caller does next (work that the first screen does not
    // need) comes after the first frame.
    void ShowPainted(int showCommand);

    // Dispatches messages until WM_QUIT, with the form's keyboard handling (Tab, Ctrl+Tab, Esc) and the dialog
    // manager's (Enter, arrows, accelerators).
    int RunMessageLoop();

    // A kernel object (a process, an event) waited on beside the window's messages, by a thread that sleeps until
    // it is signalled: then OnObjectSignalled is called on the window's thread, as a posted message is handled
    // (by a modal box's loop too), and the object is no longer waited on. Null: none. Nothing of the program wakes
    // for it meanwhile, and the window's thread waits on nothing but its messages. False, and no wait, when the
    // waiting thread cannot be had.
    bool WaitForObject(HANDLE object) noexcept;

    // The DPI the window is drawn at (96 before it is made); its measures scale from 96-DPI ones by it.
    UINT Dpi() const noexcept { return dpi_; }

    // The smallest client area the operator can size the window to (by its frame or otherwise), in pixels of a
    // 96-DPI screen scaled by the window's DPI; none by default.
    void SetMinimumClientSize(int width, int height) noexcept { minimumClient_ = SIZE{width, height}; }

    // The control that takes the focus when the form is activated with no control of its own to give it back
    // to; the first control of the tab order when none is set.
    void SetActiveControl(HWND control);

    // A modeless dialog of the form's (the find dialog) whose keys go through the dialog manager; nullptr: none.
    void SetModelessDialog(HWND dialog) noexcept { modeless_ = dialog; }

    // Work of a handler that may have to wait on the window's thread for another program (a save waiting out a file
    // that one holds). Its pauses wait with the window answering: paints, timers, messages sent to it (a datagram,
    // a WM_NULL) and posted ones (the notification icon's) go on. From the first pause to the end of the work the
    // window takes no input, as under a modal box: it is disabled, and the keyboard's and the mouse's messages for
    // it and its own windows are dropped; a WM_CLOSE that comes meanwhile is handled once the work is over, and a
    // WM_QUIT is posted again then. At the end the window is enabled again and the focus given back where it was.
    class BusyWork {
    public:
        explicit BusyWork(Form& form) noexcept;
        ~BusyWork();
        BusyWork(const BusyWork&) = delete;
        BusyWork& operator=(const BusyWork&) = delete;

        // Waits for the given time with the window answering, never returning early.
        void Pause(unsigned milliseconds);
        // Pause, for RetryWhileHeld and what calls it.
        PauseBetweenAttempts Pauses() {
            return [this](unsigned milliseconds) { Pause(milliseconds); };
        }

    private:
        friend class Form;
        // Handles what is in the queue, but what the work keeps back; false once a WM_QUIT has been met.
        bool HandleQueue();

        Form& form_;
        BusyWork* outer_;       // a work that this one runs inside, which then takes over what comes back
        bool disabled_ = false; // this work disabled the window
        bool closeAsked_ = false;
        bool quitMet_ = false;
        int exitCode_ = 0;
    };
    // A BusyWork is under way: no handler of the operator's is to start another piece of work.
    bool Busy() const noexcept { return busy_ != nullptr; }

protected:
    virtual bool OnCommand(int /*id*/, int /*code*/, HWND /*control*/) { return false; }
    virtual bool OnTimer(UINT_PTR /*id*/) { return false; }
    virtual std::optional<LRESULT> OnNotify(const NMHDR& /*header*/) { return std::nullopt; }
    virtual void OnSize(int /*width*/, int /*height*/) {}
    // The window's DPI changed (WM_DPICHANGED: moved to a screen of another scale, or the scale changed): the
    // form makes its controls' fonts and places anew for it. Called with the window already in the rectangle
    // Windows suggests; the focus is given back after it.
    virtual void ScaleControls(UINT /*dpi*/) {}
    // After the controls are laid out anew for a new DPI.
    virtual void OnDpiChanged(UINT /*dpi*/) {}
    // The default closes the window; a form may refuse by returning without destroying it.
    virtual void OnClose();
    virtual void OnDestroy() {}
    virtual void OnObjectSignalled(HANDLE /*object*/) {}
    // A key message (WM_KEYDOWN, WM_SYSKEYDOWN and their ups) before the form's keys and the dialog managers see
    // it, for the form's own shortcuts; true when it was taken and is not to be dispatched. A failure is shown as
    // a handler's.
    virtual bool OnShortcutKey(const MSG& /*msg*/) { return false; }
    // Private messages and anything else a form wants to see first.
    virtual std::optional<LRESULT> OnMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
        return std::nullopt;
    }
    // Where an escaping failure ends up; the standard error box by default.
    virtual void ShowFailure(std::wstring_view message);
    // Runs an event handler: a failure that escapes it is shown by ShowFailure, or once a modal box over the
    // window has closed. Returns false when the handler failed. A template, so that no handler is copied to the
    // heap.
    template <typename Handler>
    bool RunHandler(Handler&& handler) {
        try {
            handler();
            return true;
        } catch (...) {
            ShowCurrentFailure();
            return false;
        }
    }

private:
    friend struct FormDeleter;
    // Destroys the window without calling back into the form.
    void DestroyForm() noexcept;
    // Within a catch block: the failure being handled, shown by ShowFailure now, or kept while a modal box
    // disables the window.
    void ShowCurrentFailure() noexcept;
    void ShowPendingFailure() noexcept;
    // Tab, Ctrl+Tab and Esc; true when the key was the form's and is not to be dispatched.
    bool HandleFormKey(const MSG& msg);
    // The next (or previous) control of the tab order after from, round again at the end; from may be none.
    HWND NextTabStop(HWND from, bool forward) const;
    std::vector<HWND> TabOrder() const;
    bool CanTakeFocus(HWND control) const;
    void MoveFocus(bool forward);
    bool SwitchPage(bool forward);
    bool PressCancelButton();
    void RememberFocus();
    bool RestoreFocus();

    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    HWND activeControl_ = nullptr;
    HWND focusToRestore_ = nullptr;
    HWND modeless_ = nullptr;
    std::wstring pendingFailure_; // the latest failure that came under a modal box
    BusyWork* busy_ = nullptr;    // the innermost work under way
    SIZE minimumClient_{};
    UINT dpi_ = 96;
    // The object of WaitForObject and its wait; a signal is taken only from the wait of its number.
    HANDLE waitedObject_ = nullptr;
    std::unique_ptr<ObjectWait> objectWait_;
    std::uint64_t waitNumber_ = 0;
};
