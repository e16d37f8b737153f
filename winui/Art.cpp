#include "winui/Art.h"

#include <stdexcept>

#include "base/Handles.h"
#include "base/WideText.h"

namespace {

constexpr std::array<ArtPicture, 6> kPictures{{
    {L"SIDEPICTURE", 149, 336},
    {L"TOOLBARIMAGES", 32, 32},
    {L"CLOSEGLYPH", 16, 16},
    {L"SAVEGLYPH", 16, 16},
    {L"RUNGLYPH", 16, 16},
    {L"STOPGLYPH", 16, 16},
}};

// A bitmap resource stored in run lengths (BI_RLE8: the side picture above 100 %) as a 24-bit DIB section, which
// SetDIBits fills from the run lengths; null for a resource stored otherwise, which LoadImageW reads as it is.
HBITMAP UnpackedBitmap(HINSTANCE instance, const wchar_t* resource) {
    const HRSRC found = FindResourceW(instance, resource, RT_BITMAP);
    const HGLOBAL loaded = found != nullptr ? LoadResource(instance, found) : nullptr;
    const auto* info = loaded != nullptr ? static_cast<const BITMAPINFO*>(LockResource(loaded)) : nullptr;
    if (info == nullptr || SizeofResource(instance, found) < sizeof(BITMAPINFOHEADER) ||
        info->bmiHeader.biCompression != BI_RLE8)
        return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const DWORD colours = header.biClrUsed != 0 ? header.biClrUsed : 256;
    const auto* runs = reinterpret_cast<const BYTE*>(info) + header.biSize + colours * sizeof(RGBQUAD);
    BITMAPINFO unpacked{};
    unpacked.bmiHeader = {sizeof(BITMAPINFOHEADER), header.biWidth, header.biHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* pixels = nullptr;
    const HDC screen = GetDC(nullptr);
    HBITMAP section = CreateDIBSection(screen, &unpacked, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (section != nullptr &&
        SetDIBits(screen, section, 0, static_cast<UINT>(header.biHeight), runs, info, DIB_RGB_COLORS) == 0) {
        DeleteObject(section);
        section = nullptr;
    }
    ReleaseDC(nullptr, screen);
    return section;
}

} // namespace

std::span<const ArtPicture> ArtPictures() noexcept { return kPictures; }

const ArtPicture& ArtPictureNamed(std::wstring_view name) {
    for (const ArtPicture& picture : kPictures)
        if (name == picture.name) return picture;
    throw std::logic_error("no picture named \"" + TextToBytes(FromWide(name), CP_UTF8) + "\" among the console's art");
}

UINT ArtDpiFor(UINT dpi) noexcept {
    for (const UINT artDpi : kArtDpis)
        if (artDpi >= dpi) return artDpi;
    return kArtDpis.back();
}

std::wstring ArtResourceName(const ArtPicture& picture, UINT artDpi) {
    return std::wstring(picture.name) + L"_" + std::to_wstring(artDpi);
}

SIZE ArtSize(const ArtPicture& picture, UINT artDpi) noexcept {
    const int dpi = static_cast<int>(artDpi);
    return SIZE{MulDiv(picture.width, dpi, USER_DEFAULT_SCREEN_DPI),
                MulDiv(picture.height, dpi, USER_DEFAULT_SCREEN_DPI)};
}

HBITMAP LoadArtBitmap(HINSTANCE instance, const wchar_t* name, UINT dpi) {
    const std::wstring resource = ArtResourceName(ArtPictureNamed(name), ArtDpiFor(dpi));
    if (const HBITMAP unpacked = UnpackedBitmap(instance, resource.c_str())) return unpacked;
    return static_cast<HBITMAP>(LoadImageW(instance, resource.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

HIMAGELIST LoadArtImageList(HINSTANCE instance, const wchar_t* name, UINT dpi) {
    const ArtPicture& picture = ArtPictureNamed(name);
    const UniqueBitmap bitmap(LoadArtBitmap(instance, name, dpi));
    if (!bitmap) return nullptr;
    const SIZE size = ArtSize(picture, ArtDpiFor(dpi));
    HIMAGELIST list = ImageList_Create(size.cx, size.cy, ILC_COLOR32, 1, 1);
    if (list != nullptr) ImageList_Add(list, bitmap.Get(), nullptr);
    return list;
}
