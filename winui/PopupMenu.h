#pragma once
// A context menu shown where the operator asked for it, and the item chosen.
#include <span>

#include <windows.h>

struct MenuItem {
    int id = 0;                   // 0: a separator
    const wchar_t* caption = L""; // with its accelerator ("&Kopyala\tCtrl+C")
    bool enabled = true;
    bool isDefault = false; // shown in bold, as what a double click does
};

// The menu at the point (screen coordinates), with its corner there as alignment says (TPM_* flags); the chosen
// item's id, or 0 when the menu was left. The menu's own loop runs meanwhile.
int TrackMenu(HWND owner, POINT at, std::span<const MenuItem> items, UINT alignment);
