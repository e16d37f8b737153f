#include "winui/ObjectWait.h"

#include <process.h>

#include "base/WinError.h"

ObjectWait::ObjectWait(HANDLE object, HWND window, UINT message, WPARAM wParam)
    : window_(window), message_(message), wParam_(wParam) {
    HANDLE own = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), object, GetCurrentProcess(), &own, SYNCHRONIZE, FALSE, 0))
        ThrowLastError(L"Wait on an object");
    object_ = UniqueHandle(own);
    cancel_ = UniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!cancel_) ThrowLastError(L"Wait on an object");
    const auto thread = _beginthreadex(nullptr, 0, &ObjectWait::ThreadMain, this, 0, nullptr);
    if (thread == 0) ThrowLastError(L"Wait on an object");
    thread_ = UniqueHandle(reinterpret_cast<HANDLE>(thread));
}

ObjectWait::~ObjectWait() {
    SetEvent(cancel_.Get());
    WaitForSingleObject(thread_.Get(), INFINITE);
}

unsigned __stdcall ObjectWait::ThreadMain(void* self) {
    const auto& wait = *static_cast<const ObjectWait*>(self);
    const HANDLE objects[] = {wait.cancel_.Get(), wait.object_.Get()};
    if (WaitForMultipleObjects(2, objects, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
        PostMessageW(wait.window_, wait.message_, wait.wParam_, 0);
    return 0;
}
