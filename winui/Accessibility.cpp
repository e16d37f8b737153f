#include <initguid.h>

#include "winui/Accessibility.h"

#include <commctrl.h>
#include <oleacc.h>

#include <string>

#include "winui/ComOnDemand.h"

namespace {

// The standard accessible object of a control, with one thing changed: its own name. Every interface it hands
// out is its own, so that each of them answers IUnknown with the same object, as COM's identity rule asks;
// what else the standard object offers (IOleWindow, IEnumVARIANT) is passed on through this object.
class NamedAccessible final : public IAccessible, public IOleWindow, public IEnumVARIANT {
public:
    NamedAccessible(IAccessible* standard, std::wstring name) : inner_(standard), name_(std::move(name)) {
        inner_->AddRef();
        inner_->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&innerWindow_));
        inner_->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&innerChildren_));
    }
    NamedAccessible(const NamedAccessible&) = delete;
    NamedAccessible& operator=(const NamedAccessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
            *out = static_cast<IAccessible*>(this);
        } else if (iid == IID_IOleWindow && innerWindow_) {
            *out = static_cast<IOleWindow*>(this);
        } else if (iid == IID_IEnumVARIANT && innerChildren_) {
            *out = static_cast<IEnumVARIANT*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override { return innerWindow_->GetWindow(window); }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override {
        return innerWindow_->ContextSensitiveHelp(enter);
    }

    // IEnumVARIANT
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* children, ULONG* fetched) override {
        return innerChildren_->Next(count, children, fetched);
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override { return innerChildren_->Skip(count); }
    HRESULT STDMETHODCALLTYPE Reset() override { return innerChildren_->Reset(); }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override { return innerChildren_->Clone(copy); }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return inner_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return inner_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return inner_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argError) override {
        return inner_->Invoke(id, iid, locale, flags, params, result, exception, argError);
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!name) return E_POINTER;
        if (child.vt == VT_I4 && child.lVal == CHILDID_SELF) {
            *name = SysAllocString(name_.c_str());
            return *name ? S_OK : E_OUTOFMEMORY;
        }
        return inner_->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return inner_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return inner_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        return inner_->get_accChild(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return inner_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return inner_->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return inner_->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return inner_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return inner_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return inner_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return inner_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return inner_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return inner_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return inner_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override { return inner_->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
        return inner_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return inner_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override {
        return inner_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return inner_->accDoDefaultAction(child); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return inner_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return inner_->put_accValue(child, value);
    }

private:
    ~NamedAccessible() {
        if (innerChildren_) innerChildren_->Release();
        if (innerWindow_) innerWindow_->Release();
        inner_->Release();
    }

    LONG refs_ = 1;
    IAccessible* inner_;
    IOleWindow* innerWindow_ = nullptr;
    IEnumVARIANT* innerChildren_ = nullptr;
    std::wstring name_;
};

constexpr UINT_PTR kNameSubclass = 0x4E41; // "NA"
// The name that a control answers WM_GETOBJECT with: a std::wstring of its own, freed with the control.
constexpr wchar_t kNameProperty[] = L"PelorinAccessibleName";

std::wstring* OwnNameOf(HWND window) { return static_cast<std::wstring*>(GetPropW(window, kNameProperty)); }

LRESULT CALLBACK AnswerWithName(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    std::wstring* name = OwnNameOf(window);
    if (name && message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
        NeedComOnThisThread();
        IAccessible* standard = nullptr;
        if (SUCCEEDED(CreateStdAccessibleObject(
                window, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&standard)))) {
            auto* named = new NamedAccessible(standard, *name);
            standard->Release();
            const LRESULT result = LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(named));
            named->Release();
            return result;
        }
    }
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, &AnswerWithName, kNameSubclass);
        RemovePropW(window, kNameProperty);
        delete name;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

} // namespace

void SetAccessibleName(HWND control, std::wstring_view name) {
    if (std::wstring* own = OwnNameOf(control)) {
        own->assign(name);
    } else {
        auto* stored = new std::wstring(name);
        if (SetPropW(control, kNameProperty, stored) && SetWindowSubclass(control, &AnswerWithName, kNameSubclass, 0))
            stored = nullptr;
        if (stored) {
            RemovePropW(control, kNameProperty);
            delete stored;
        }
    }
    // A control not on the screen yet has no client that could have heard its old name.
    if (IsWindowVisible(control)) NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}
