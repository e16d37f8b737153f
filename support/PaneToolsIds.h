#pragma once
// The pane tools' own ids on the window they are given: the not-found balloon's timer and the pane menu's commands.
// The window that holds the tools checks that none of them meets one of its own (formMainConsole/MainConsoleIds.h).
#include <windows.h>

// The "not found" balloon of the panes' find goes when this timer goes off.
inline constexpr UINT_PTR kNotFoundTimer = 6;
inline constexpr UINT kNotFoundShown = 5000;
// A pane's context menu.
inline constexpr int kIdPaneFind = 1301, kIdPaneCopy = 1302, kIdPaneSelectAll = 1303, kIdPaneSave = 1304,
                     kIdPaneCopyDiagnostics = 1305, kIdPaneSaveDiagnostics = 1306;
