#pragma once
// One move-only owner for every handle kind, each handle closed exactly once. A kind is a small traits type:
// its handle type, the value that means "none", what else a creating call may return for "none", and how
// to close it.
#include <utility>

#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

template <typename Kind>
class UniqueAny {
public:
    using Handle = typename Kind::Handle;

    UniqueAny() = default;
    explicit UniqueAny(Handle h) noexcept : handle_(Adopt(h)) {}
    ~UniqueAny() { Reset(); }
    UniqueAny(UniqueAny&& other) noexcept : handle_(other.Release()) {}
    UniqueAny& operator=(UniqueAny&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    UniqueAny(const UniqueAny&) = delete;
    UniqueAny& operator=(const UniqueAny&) = delete;

    Handle Get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != Kind::Empty(); }
    Handle Release() noexcept { return std::exchange(handle_, Kind::Empty()); }
    void Reset(Handle h = Kind::Empty()) noexcept {
        const Handle old = std::exchange(handle_, Adopt(h));
        if (old != Kind::Empty()) Kind::Close(old);
    }

private:
    static Handle Adopt(Handle h) noexcept { return Kind::IsValid(h) ? h : Kind::Empty(); }
    Handle handle_ = Kind::Empty();
};

// A kind whose only "none" is the zero value of its handle type.
template <typename H, auto CloseFunction>
struct ZeroIsNone {
    using Handle = H;
    static constexpr Handle Empty() noexcept { return Handle{}; }
    static bool IsValid(Handle h) noexcept { return h != Handle{}; }
    static void Close(Handle h) noexcept { CloseFunction(h); }
};

namespace handle_kind {
inline void DeleteGdiObject(HGDIOBJ h) noexcept { DeleteObject(h); }
inline void DestroyImageList(HIMAGELIST h) noexcept { ImageList_Destroy(h); }
inline void DeleteGlobalAtom(ATOM a) noexcept { GlobalDeleteAtom(a); }
inline void CloseRegistryKey(HKEY k) noexcept { RegCloseKey(k); }
inline void DestroyIconHandle(HICON i) noexcept { DestroyIcon(i); }
inline void ReleaseComObject(IUnknown* object) noexcept { object->Release(); }
inline void FreeTaskMemory(void* block) noexcept { CoTaskMemFree(block); }

// Kernel objects: some creating calls say "none" with null, others with INVALID_HANDLE_VALUE.
struct Kernel {
    using Handle = HANDLE;
    static Handle Empty() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Handle h) noexcept { CloseHandle(h); }
};

struct Socket {
    using Handle = SOCKET;
    static constexpr Handle Empty() noexcept { return INVALID_SOCKET; }
    static bool IsValid(Handle h) noexcept { return h != INVALID_SOCKET; }
    static void Close(Handle h) noexcept { closesocket(h); }
};
} // namespace handle_kind

using UniqueHandle = UniqueAny<handle_kind::Kernel>;
using UniqueSocket = UniqueAny<handle_kind::Socket>;
using UniqueFont = UniqueAny<ZeroIsNone<HFONT, handle_kind::DeleteGdiObject>>;
using UniqueBrush = UniqueAny<ZeroIsNone<HBRUSH, handle_kind::DeleteGdiObject>>;
using UniqueBitmap = UniqueAny<ZeroIsNone<HBITMAP, handle_kind::DeleteGdiObject>>;
using UniqueRegion = UniqueAny<ZeroIsNone<HRGN, handle_kind::DeleteGdiObject>>;
using UniqueImageList = UniqueAny<ZeroIsNone<HIMAGELIST, handle_kind::DestroyImageList>>;
using UniqueGlobalAtom = UniqueAny<ZeroIsNone<ATOM, handle_kind::DeleteGlobalAtom>>;
using UniqueRegistryKey = UniqueAny<ZeroIsNone<HKEY, handle_kind::CloseRegistryKey>>;
// An icon of its own (LoadIconMetric, CreateIcon...), not one shared from the resources (LR_SHARED).
using UniqueIcon = UniqueAny<ZeroIsNone<HICON, handle_kind::DestroyIconHandle>>;
// One reference to a COM object, released once; text that a COM call allocated for its caller, freed once.
template <typename Interface>
using UniqueCom = UniqueAny<ZeroIsNone<Interface*, handle_kind::ReleaseComObject>>;
using UniqueTaskText = UniqueAny<ZeroIsNone<PWSTR, handle_kind::FreeTaskMemory>>;
