#pragma once
// The console window's private messages, control ids and timer ids, in one place.
#include <cstddef>

#include <windows.h>

// lParam: const Datagram* from the listener's thread, valid while the SendMessageW call lasts.
inline constexpr UINT WM_APP_DATAGRAM = WM_APP + 1;
// Posted by the listener's thread when the socket holds nothing more: a burst of datagrams has ended.
inline constexpr UINT WM_APP_LINK_QUIET = WM_APP + 2;
// Posted by the listener's thread when it has lost its socket and could not bind the console's port again for
// some seconds; it goes on trying.
inline constexpr UINT WM_APP_LINK_LOST = WM_APP + 3;

inline constexpr int kIdBitBtn1 = IDCANCEL; // the cancel button: Esc presses it
inline constexpr int kIdToolButton7 = 1007;
inline constexpr int kIdPageControl1 = 1010;

// "Otomatik Başlatma": the save button is the window's default button, so Enter presses it.
inline constexpr int kIdBitBtn2 = IDOK;
// A companion row's buttons: its browse button, and one button for each command column.
constexpr int BrowseButtonId(std::size_t row) { return 1101 + static_cast<int>(row); }
constexpr int CommandButtonId(std::size_t row, std::size_t column) {
    return 1111 + 10 * static_cast<int>(column) + static_cast<int>(row);
}

inline constexpr UINT_PTR kTimer1 = 1;
inline constexpr UINT kTimer1Interval = 10000;
// Shows the panes' newest texts at the end of a display frame.
inline constexpr UINT_PTR kPaneFrameTimer = 2;
// Looks at who holds the service's console port: a look reads the system's UDP table and sends nothing. It stops
// while the console waits on the holding process's end.
inline constexpr UINT_PTR kServiceWatchTimer = 3;
inline constexpr UINT kServiceWatchInterval = 2000;

// The notification icon's callback message (NOTIFYICON_VERSION_4: the event in LOWORD(lParam)) and its id.
inline constexpr UINT WM_APP_NOTIFY_ICON = WM_APP + 4;
inline constexpr UINT kNotifyIconId = 1;
// The icon's context menu.
inline constexpr int kIdIconShow = 1201, kIdIconClose = 1202, kIdIconCopyDiagnostics = 1203;
// The watch's grace, command and balloon waits; set only while one of them is pending.
inline constexpr UINT_PTR kProgramWatchTimer = 4;
// A change of the icon that comes too soon after the last one waits for this timer: a storm of reports does not
// become a storm of calls to the shell.
inline constexpr UINT_PTR kNotifyIconTimer = 5;
// The "not found" balloon of the panes' find goes when this timer goes off.
inline constexpr UINT_PTR kNotFoundTimer = 6;
inline constexpr UINT kNotFoundShown = 5000;
// A pane's context menu.
inline constexpr int kIdPaneFind = 1301, kIdPaneCopy = 1302, kIdPaneSelectAll = 1303, kIdPaneSave = 1304,
                     kIdPaneCopyDiagnostics = 1305, kIdPaneSaveDiagnostics = 1306;
