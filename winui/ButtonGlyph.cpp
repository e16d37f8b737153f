// A push button's picture.
#include "winui/Controls.h"

#include "base/Handles.h"

#include <commctrl.h>

HIMAGELIST LoadImageStrip(HINSTANCE instance, const wchar_t* name, int size) {
    const UniqueBitmap bitmap(
        static_cast<HBITMAP>(LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    if (!bitmap) return nullptr;
    HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32, 1, 1);
    ImageList_Add(list, bitmap.Get(), nullptr);
    return list;
}

void SetButtonGlyph(HWND button, HIMAGELIST glyph) {
    if (!button || !glyph) return;
    BUTTON_IMAGELIST images{glyph, {4, 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
    SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
}
