#include "winui/PopupMenu.h"

int TrackMenu(HWND owner, POINT at, std::span<const MenuItem> items, UINT alignment) {
    const HMENU menu = CreatePopupMenu();
    if (!menu) return 0;
    for (const MenuItem& item : items) {
        if (item.id == 0) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        AppendMenuW(menu, MF_STRING | (item.enabled ? 0u : MF_GRAYED), static_cast<UINT_PTR>(item.id), item.caption);
        if (item.isDefault) SetMenuDefaultItem(menu, static_cast<UINT>(item.id), FALSE);
    }
    const int chosen = TrackPopupMenuEx(menu, alignment | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, owner, nullptr);
    // The menu's loop ends for good only once the owner has a message after it.
    PostMessageW(owner, WM_NULL, 0, 0);
    DestroyMenu(menu);
    return chosen;
}
