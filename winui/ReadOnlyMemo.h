#pragma once
// The read-only memos of the form: multi-line, read-only edit controls.
#include <windows.h>

#include "winui/Controls.h"

bool IsReadOnlyMemo(const ControlRow& row);
// Gives a read-only memo its keys and context menu (see ReadOnlyMemo.cpp).
void MakeReadOnlyMemo(HWND memo);
