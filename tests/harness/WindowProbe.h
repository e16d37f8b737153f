#pragma once
// Looking at another process's windows the way a test of its user interface needs: find them, read their texts,
// rectangles, styles and states, and poke them with the messages that an operator's mouse and keys produce.
#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include "Wait.h"

namespace harness {

// Messages to another process's window time out instead of hanging the test when that process is stuck.
inline constexpr std::chrono::milliseconds kMessageTimeout = 5s;

std::optional<LRESULT> SendWithTimeout(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                       std::chrono::milliseconds timeout = kMessageTimeout);

std::wstring ClassNameOf(HWND window);
// Window class names compare without regard to case ("Static", "STATIC").
bool IsClass(HWND window, std::wstring_view className);
// WM_GETTEXT through SendMessageTimeoutW; empty when the window does not answer in time.
std::wstring TextOf(HWND window);
// The window property "DesignerName" holds a global atom naming the control; empty when there is none.
std::wstring DesignerNameOf(HWND window);
DWORD ProcessIdOf(HWND window);
DWORD ThreadIdOf(HWND window);

// Top-level windows, in z-order from the top. className empty: any class; processId 0: any process.
std::vector<HWND> TopLevelWindows(std::wstring_view className = {}, DWORD processId = 0, bool visibleOnly = false);
// The first visible top-level window of that class in that process, once there is one.
HWND WaitForTopLevelWindow(DWORD processId, std::wstring_view className, std::chrono::milliseconds timeout = kPatience);

// True once the thread that owns window answers messages: a window can be visible before its message loop runs.
bool WaitUntilResponsive(HWND window, std::chrono::milliseconds timeout = kPatience);

// Every descendant of root (EnumChildWindows is recursive), in its order.
std::vector<HWND> Descendants(HWND root);
// The descendant of root whose designer name is name; nullptr when there is none.
HWND FindControl(HWND root, std::wstring_view designerName);
// All descendants with that designer name: a layout test wants exactly one.
std::vector<HWND> FindControls(HWND root, std::wstring_view designerName);

RECT WindowRectOf(HWND window);
// control's window rectangle in the client coordinates of parent.
RECT RectIn(HWND control, HWND parent);
SIZE ClientSizeOf(HWND window);
inline LONG Width(const RECT& r) { return r.right - r.left; }
inline LONG Height(const RECT& r) { return r.bottom - r.top; }

LONG_PTR StyleOf(HWND window);
LONG_PTR ExStyleOf(HWND window);
bool HasStyle(HWND window, LONG_PTR bits);
bool HasExStyle(HWND window, LONG_PTR bits);

// BM_GETCHECK: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE; -1 when the window does not answer.
int CheckStateOf(HWND button);
// BM_CLICK, posted so that a modal box opened by the click does not block the test.
void Click(HWND button);
// The keyboard focus of the GUI thread that owns window (nullptr when it has none).
HWND FocusOf(HWND window);
// A key press and release as the keyboard sends it to the focused control; withAlt gives WM_SYSKEYDOWN with the
// context bit, as Alt+key arrives.
void PostKeyPress(HWND target, UINT virtualKey, bool withAlt = false);

// Makes window the foreground window, as a click on it would; true once it is.
bool BringToForeground(HWND window);
// A left click of the mouse (SendInput) near the foot of control, in the middle: the window under that point takes
// it, as the operator's click, activating its top-level window. False when that point shows another program's
// window. Under Wine a foreground set from outside can race the X server's late focus-out of the window's own
// thread and leave no window in front; a click is handled by the window's thread itself.
bool ClickWithMouse(HWND control);
// A key press and release typed on the keyboard (SendInput): it goes to whatever window is in front. withAlt
// holds Alt down around it.
void TypeKey(UINT virtualKey, bool withAlt = false);
// The same with the modifier keys held, pressed in their order before it and released after it: Ctrl+F is
// TypeKeys('F', {VK_CONTROL}).
void TypeKeys(UINT virtualKey, std::initializer_list<UINT> held);
// Characters typed on the keyboard, one key press each (as an input method sends them, whatever the layout).
void TypeText(std::wstring_view text);

// An edit control's selection [start, end) as EM_GETSEL gives it, in characters of its WM_GETTEXT text (up to
// 65 535 characters).
struct Selection {
    DWORD start = 0;
    DWORD end = 0;
    bool operator==(const Selection&) const = default;
};
std::optional<Selection> SelectionOf(HWND edit);

// Multi-line edit: EM_GETFIRSTVISIBLELINE, EM_GETLINECOUNT, EM_LINESCROLL.
int FirstVisibleLineOf(HWND edit);
int LineCountOf(HWND edit);
void ScrollLines(HWND edit, int lines);

// Texts of common controls that answer only into a buffer: read through memory of the owning process.
std::wstring TabCaptionOf(HWND tabControl, int index);
std::wstring ToolbarButtonTextOf(HWND toolbar, int index);
// The text of the tooltip tool for tool (a TTF_IDISHWND tool registered by toolOwner), from tooltip.
std::wstring TooltipTextOf(HWND tooltip, HWND toolOwner, HWND tool);
// The texts of every tool of a tooltip window, in the order the window keeps them.
std::vector<std::wstring> ToolTextsOf(HWND tooltip);
// The same from whichever tooltip window of the tool owner's process holds the tool: a program may have several
// (the lamps', a balloon's); empty when none holds it.
std::wstring ToolTextOf(HWND toolOwner, HWND tool);
// The colour on the screen at a point of window's client area (the window must be in front, not covered).
COLORREF ScreenColorAt(HWND window, POINT clientPoint);
// A click of the left mouse button on a toolbar button, posted as the mouse sends it (down and up at the button's
// centre), so that a modal box opened by the click does not block the test. False when there is no such button.
bool ClickToolbarButton(HWND toolbar, int index);
// Selects a tab by the arrow keys, as an operator with the focus on the tabs does, so that the owner gets its
// change notifications; true when the tab control reports index selected.
bool SelectTabByKeys(HWND tabControl, int index);

} // namespace harness
