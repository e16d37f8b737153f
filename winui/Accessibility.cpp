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
// IAccIdentity is passed on as well: it is how the system's property service finds the properties set for the
// control (its live setting) behind the object.
class NamedAccessible final : public IAccessible, public IOleWindow, public IEnumVARIANT, public IAccIdentity {
public:
    NamedAccessible(IAccessible* standard, std::wstring name) : inner_(standard), name_(std::move(name)) {
        inner_->AddRef();
        inner_->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&innerWindow_));
        inner_->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&innerChildren_));
        inner_->QueryInterface(IID_IAccIdentity, reinterpret_cast<void**>(&innerIdentity_));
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
        } else if (iid == IID_IAccIdentity && innerIdentity_) {
            *out = static_cast<IAccIdentity*>(this);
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

    // IAccIdentity
    HRESULT STDMETHODCALLTYPE GetIdentityString(DWORD child, BYTE** identity, DWORD* length) override {
        return innerIdentity_->GetIdentityString(child, identity, length);
    }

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
        if (innerIdentity_) innerIdentity_->Release();
        if (innerChildren_) innerChildren_->Release();
        if (innerWindow_) innerWindow_->Release();
        inner_->Release();
    }

    LONG refs_ = 1;
    IAccessible* inner_;
    IOleWindow* innerWindow_ = nullptr;
    IEnumVARIANT* innerChildren_ = nullptr;
    IAccIdentity* innerIdentity_ = nullptr;
    std::wstring name_;
};

constexpr UINT_PTR kNameSubclass = 0x4E41; // "NA"
// The name that a control answers WM_GETOBJECT with: a std::wstring of its own, freed with the control.
constexpr wchar_t kNameProperty[] = L"PelorinAccessibleName";
// A live region's mark: kLiveAsked until the first client asks, kLiveSet once the property service has it.
constexpr wchar_t kLiveProperty[] = L"PelorinLiveRegion";
constexpr UINT_PTR kLiveAsked = 1;
constexpr UINT_PTR kLiveSet = 2;

// UI Automation's LiveSetting property, as the property service takes it, and its value Polite.
constexpr GUID kLiveSettingProperty = {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG kPolite = 1;
// EVENT_OBJECT_LIVEREGIONCHANGED, which the headers give only to programs for Windows 8 and later; a client of
// an older system takes it for an event it does not know and drops it.
constexpr DWORD kLiveRegionChanged = 0x8019;

std::wstring* OwnNameOf(HWND window) { return static_cast<std::wstring*>(GetPropW(window, kNameProperty)); }
UINT_PTR LiveMarkOf(HWND window) { return reinterpret_cast<UINT_PTR>(GetPropW(window, kLiveProperty)); }

IAccPropServices* PropertyService() {
    NeedComOnThisThread();
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices,
                                nullptr,
                                CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices,
                                reinterpret_cast<void**>(&services))))
        return nullptr;
    return services;
}

// Sets the control's live setting to polite. A system without the service, or one that answers E_NOTIMPL, leaves
// the control a live region by its events alone; nothing is shown.
void SetPolite(HWND window) {
    IAccPropServices* services = PropertyService();
    if (!services) return;
    VARIANT polite{};
    polite.vt = VT_I4;
    polite.lVal = kPolite;
    if (SUCCEEDED(services->SetHwndProp(
            window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, kLiveSettingProperty, polite)))
        SetPropW(window, kLiveProperty, reinterpret_cast<HANDLE>(kLiveSet));
    services->Release();
}

// What the property service holds for a window that is going away is cleared with it.
void ClearPolite(HWND window) {
    IAccPropServices* services = PropertyService();
    if (!services) return;
    MSAAPROPID property = kLiveSettingProperty;
    services->ClearHwndProps(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &property, 1);
    services->Release();
}

LRESULT CALLBACK AnswerWithName(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_GETOBJECT && LiveMarkOf(window) == kLiveAsked) {
        // Asked once only, whatever the service answers.
        RemovePropW(window, kLiveProperty);
        SetPolite(window);
    }
    // The name is looked up only for the two messages that need it: a control's every other message (a pane's
    // EM_REPLACESEL, its paints) passes straight on.
    if (message != WM_GETOBJECT && message != WM_NCDESTROY) return DefSubclassProc(window, message, wParam, lParam);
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
        if (LiveMarkOf(window) == kLiveSet) ClearPolite(window);
        RemovePropW(window, kLiveProperty);
        RemoveWindowSubclass(window, &AnswerWithName, kNameSubclass);
        RemovePropW(window, kNameProperty);
        delete name;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

bool Subclass(HWND control) { return SetWindowSubclass(control, &AnswerWithName, kNameSubclass, 0) != FALSE; }

} // namespace

void SetAccessibleName(HWND control, std::wstring_view name, NameTold told) {
    bool changed = true;
    if (std::wstring* own = OwnNameOf(control)) {
        changed = *own != name;
        own->assign(name);
    } else {
        auto* stored = new std::wstring(name);
        if (SetPropW(control, kNameProperty, stored) && Subclass(control)) stored = nullptr;
        if (stored) {
            RemovePropW(control, kNameProperty);
            delete stored;
        }
    }
    // A control not on the screen yet has no client that could have heard its old name. Windows tells of a new
    // window text itself: told twice, a screen reader would say the name twice.
    if (changed && told == NameTold::ByThisCall && IsWindowVisible(control))
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

void MarkLiveRegion(HWND control) {
    if (LiveMarkOf(control) != 0) return;
    if (SetPropW(control, kLiveProperty, reinterpret_cast<HANDLE>(kLiveAsked)) && !Subclass(control))
        RemovePropW(control, kLiveProperty);
}

void TellLiveRegionChanged(HWND control) { NotifyWinEvent(kLiveRegionChanged, control, OBJID_CLIENT, CHILDID_SELF); }
