#pragma once
// One move-only owner per handle kind, each closed exactly once.
#include <utility>

#include <windows.h>
#include <commctrl.h>

template <typename Handle, auto Close>
class UniqueAny {
public:
    UniqueAny() = default;
    explicit UniqueAny(Handle h) noexcept : handle_(h) {}
    ~UniqueAny() { Reset(); }
    UniqueAny(UniqueAny&& other) noexcept : handle_(std::exchange(other.handle_, Handle{})) {}
    UniqueAny& operator=(UniqueAny&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, Handle{});
        }
        return *this;
    }
    UniqueAny(const UniqueAny&) = delete;
    UniqueAny& operator=(const UniqueAny&) = delete;

    Handle Get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != Handle{}; }
    void Reset(Handle h = Handle{}) noexcept {
        if (handle_ != Handle{}) Close(handle_);
        handle_ = h;
    }

private:
    Handle handle_{};
};

namespace handle_close {
inline void Gdi(HGDIOBJ h) noexcept { DeleteObject(h); }
inline void ImageList(HIMAGELIST h) noexcept { ImageList_Destroy(h); }
inline void Atom(ATOM a) noexcept { GlobalDeleteAtom(a); }
} // namespace handle_close

using UniqueFont = UniqueAny<HFONT, handle_close::Gdi>;
using UniqueBrush = UniqueAny<HBRUSH, handle_close::Gdi>;
using UniqueBitmap = UniqueAny<HBITMAP, handle_close::Gdi>;
using UniqueImageList = UniqueAny<HIMAGELIST, handle_close::ImageList>;
using UniqueGlobalAtom = UniqueAny<ATOM, handle_close::Atom>;
