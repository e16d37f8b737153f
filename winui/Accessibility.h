#pragma once
// Accessible names for controls whose caption alone does not say what they act on (eight buttons "Kapat", a
// lamp's colour), as a screen reader or an automation tool reads them, and live regions: controls whose changes
// a screen reader announces by itself.
//
// The control answers WM_GETOBJECT itself with its standard accessible object under the given name; COM and
// the accessibility DLLs are loaded only when a client asks, never at start.
#include <string_view>

#include <windows.h>

// Who tells listening clients that a control's name changed (EVENT_OBJECT_NAMECHANGE).
enum class NameTold {
    ByThisCall,   // the window's text stays as it was: the call raises the event when the name changed
    ByWindowText, // the caller sets a new window text with it, for which Windows raises the event itself
};

// Gives control its name, or a new one. The name goes with the control when it is destroyed.
void SetAccessibleName(HWND control, std::wstring_view name, NameTold told = NameTold::ByThisCall);

// Marks control as a polite live region: a screen reader speaks its name, when it is told of a change, without
// breaking into what it is saying. The mark is set through the system's property service when the first client
// asks for the control's object; where the system has no such service the control is a live region by its
// events alone.
void MarkLiveRegion(HWND control);

// Tells listening clients that the live region's content has changed (EVENT_OBJECT_LIVEREGIONCHANGED): once after
// each change, when its name is already the new one.
void TellLiveRegionChanged(HWND control);
