#pragma once
// A wait on one kernel object (a process, an event) on a thread of its own, which sleeps until the object is
// signalled and then posts a message to a window: the window's thread hears of it without waking meanwhile, and
// without waiting on anything but its messages.
#include <windows.h>

#include "base/Handles.h"

class ObjectWait {
public:
    // Waits on a handle of its own to object, so that the caller may close its handle at any time. Once the object
    // is signalled it posts message (wParam as given, lParam 0) to window, once. Throws PlatformError when the handle
    // or the thread cannot be had.
    ObjectWait(HANDLE object, HWND window, UINT message, WPARAM wParam);
    // Ends the wait, if it goes on, and joins the thread; a message already posted stays in the window's queue.
    ~ObjectWait();
    ObjectWait(const ObjectWait&) = delete;
    ObjectWait& operator=(const ObjectWait&) = delete;

private:
    static unsigned __stdcall ThreadMain(void* self);

    UniqueHandle object_;
    UniqueHandle cancel_;
    HWND window_;
    UINT message_;
    WPARAM wParam_;
    UniqueHandle thread_;
};
