#pragma once
// The console's pictures, each drawn by scripts/make-art.py for every scale a window is shown at (100, 125, 150
// and 200 %) so that none is stretched, and the choice of one for a window's DPI: the nearest scale at or above
// it, the largest above them all. The resource of one scale is "<name>_<dpi>" (SAVEGLYPH_144), its size the
// 96-DPI one scaled by dpi / 96 as MulDiv rounds it; app/PelorinConsole.rc names each one, and a test loads every
// picture of this table at every scale from the built program.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include <windows.h>

#include <commctrl.h>

#include "winui/Dpi.h" // WindowDpi, which the window's pictures are chosen by

struct ArtPicture {
    const wchar_t* name; // the resource's name without its scale
    int width;           // on a 96-DPI screen
    int height;
};

// The DPIs the pictures are drawn for, smallest first.
inline constexpr std::array<UINT, 4> kArtDpis{96, 120, 144, 192};

// Every picture of the resources: the side picture, the toolbar's image and the buttons' glyphs.
std::span<const ArtPicture> ArtPictures() noexcept;
// The table's picture of that name. A name it does not hold is a mistake of the code, which must not pass as a
// picture quietly left out: it throws std::logic_error.
const ArtPicture& ArtPictureNamed(std::wstring_view name);

// The scale a picture is taken at for a window of this DPI.
UINT ArtDpiFor(UINT dpi) noexcept;
// A picture's resource name and size at one of kArtDpis.
std::wstring ArtResourceName(const ArtPicture& picture, UINT artDpi);
SIZE ArtSize(const ArtPicture& picture, UINT artDpi) noexcept;

// The named picture for a window of this DPI as a DIB section, or as an image list of that one picture (a
// button's or a toolbar's glyph, 32-bit with its alpha); null when the resources lack it.
HBITMAP LoadArtBitmap(HINSTANCE instance, const wchar_t* name, UINT dpi);
HIMAGELIST LoadArtImageList(HINSTANCE instance, const wchar_t* name, UINT dpi);
