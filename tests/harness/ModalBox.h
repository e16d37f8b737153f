#pragma once
// Modal message boxes (#32770 dialogs) of a program under test: find one by its caption, read what it says and
// answer it by pressing one of its buttons, as the operator would.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "Wait.h"

namespace harness {

// Visible #32770 windows of the process (any process when processId is 0), topmost first.
std::vector<HWND> DialogsOf(DWORD processId);
// The visible dialog of the process with exactly this caption, once there is one; nullptr after timeout.
HWND WaitForDialog(DWORD processId, std::wstring_view caption, std::chrono::milliseconds timeout = kPatience);

// The process's file dialog (the system's Common Item Dialog for opening or saving: a #32770 box with a file name
// field), once there is one; nullptr after timeout. The find dialog, whose "find what" field has the same id, is not
// one. Under Wine 8 the dialog holds the name field as an Edit edt1 (1152), the file types as a ComboBox cmb1
// (1136), and its Save or Open and Cancel buttons as IDOK and IDCANCEL; a name field that is a combo box cmb13 (1148)
// is taken as well.
HWND WaitForOpenDialog(DWORD processId, std::chrono::milliseconds timeout = kPatience);
// The file name field of such a dialog.
HWND FileNameFieldOf(HWND dialog);
// Types a path into the dialog's name field as the operator does (the dialog in front, the field clicked, what it
// held selected and typed over) and presses its Save or Open button. False, pressing nothing, when the dialog
// cannot be brought to the front or its field does not read the path after the typing.
bool ChooseInFileDialog(HWND dialog, std::wstring_view path);

// The system's find dialog (FindTextW): the "find what" field edt1, "match case" chx2, "up" rad1 and "down" rad2.
bool IsFindDialog(HWND box);
// The process's find dialog, once one is shown; nullptr after timeout.
HWND WaitForFindDialog(DWORD processId, std::chrono::milliseconds timeout = kPatience);

// The box's message: the texts of its STATIC controls that are not icons, joined by "\n".
std::wstring DialogMessageOf(HWND box);
// Texts of its buttons, in child order.
std::vector<std::wstring> ButtonTextsOf(HWND box);
// True when the window's rectangle (GetWindowRect) lies wholly inside the work area of the primary screen, so that
// every word of it can be read; otherwise the two rectangles are said in failure.
::testing::AssertionResult IsInsideWorkArea(HWND window);
// True when the box shows an icon (a STATIC control with SS_ICON holding one).
bool HasIcon(HWND box);

HWND FindButton(HWND box, std::wstring_view text);
// Presses the button with that text: WM_COMMAND with its id, posted to the box as the button itself would send
// it. False when the box has no such button.
bool PressButton(HWND box, std::wstring_view text);

} // namespace harness
