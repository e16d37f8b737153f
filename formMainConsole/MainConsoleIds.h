#pragma once
// The console window's private messages, control ids and timer ids, in one place.
#include <windows.h>

// lParam: const Datagram* from the listener's thread, valid while the SendMessageW call lasts.
inline constexpr UINT WM_APP_DATAGRAM = WM_APP + 1;

inline constexpr int kIdBitBtn1 = IDCANCEL; // the cancel button: Esc presses it
inline constexpr int kIdToolButton7 = 1007;
inline constexpr int kIdPageControl1 = 1010;

inline constexpr UINT_PTR kTimer1 = 1;
inline constexpr UINT kTimer1Interval = 10000;

inline constexpr unsigned short kConsolePort = 44445;
inline constexpr unsigned short kServiceConsolePort = 44446;
