#pragma once
// The watch's own ids on the window it is given: its timers, the notification icon's callback message and id, and
// the icon menu's commands. The window that holds the watch checks that none of them meets one of its own
// (formMainConsole/MainConsoleIds.h).
#include <windows.h>

// Looks at who holds the service's console port: a look reads the system's UDP table and sends nothing. It stops
// while the console waits on the holding process's end.
inline constexpr UINT_PTR kServiceWatchTimer = 3;
inline constexpr UINT kServiceWatchInterval = 2000;
// The watch's grace, command and balloon waits; set only while one of them is pending.
inline constexpr UINT_PTR kProgramWatchTimer = 4;
// A change of the icon that comes too soon after the last one waits for this timer: a storm of reports does not
// become a storm of calls to the shell.
inline constexpr UINT_PTR kNotifyIconTimer = 5;

// The notification icon's callback message (NOTIFYICON_VERSION_4: the event in LOWORD(lParam)) and its id.
inline constexpr UINT WM_APP_NOTIFY_ICON = WM_APP + 4;
inline constexpr UINT kNotifyIconId = 1;
// The icon's context menu. "Tanılama bilgisini kopyala" is the window's to do: the watch sends it to the window as
// a menu sends its command to its owner (WM_COMMAND).
inline constexpr int kIdIconShow = 1201, kIdIconClose = 1202, kIdIconCopyDiagnostics = 1203;
