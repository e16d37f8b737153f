#pragma once
// Accessible names for controls whose caption alone does not say what they act on (eight buttons "Kapat"), as
// a screen reader or an automation tool reads them. Needs COM on the calling thread.
//
// The names are set through the platform's accessibility annotation (IAccPropServices). Where the platform
// does not carry the annotation out (Wine answers E_NOTIMPL), the control answers WM_GETOBJECT itself with
// its standard accessible object under the given name.
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

struct IAccPropServices;

class AccessibleNames {
public:
    AccessibleNames();
    ~AccessibleNames();
    AccessibleNames(const AccessibleNames&) = delete;
    AccessibleNames& operator=(const AccessibleNames&) = delete;

    // Gives control its name, or a new one; tells listening clients when the name changed.
    void Set(HWND control, std::wstring_view name);
    // Takes the annotations off the controls while they still exist (from the owner's WM_DESTROY).
    void Clear() noexcept;

private:
    IAccPropServices* services_ = nullptr;
    std::vector<HWND> annotated_;
};
