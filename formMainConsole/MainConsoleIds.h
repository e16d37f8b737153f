#pragma once
// The console window's own private messages, control ids and timer ids. The watch and the pane tools own theirs
// (watch/WatchIds.h, support/PaneToolsIds.h); all of them reach this one window, so here, where they meet, the
// compiler checks that no two are the same.
#include <algorithm>
#include <array>
#include <cstddef>

#include <windows.h>

#include "protocol/Companions.h"
#include "protocol/Messages.h"
#include "support/PaneToolsIds.h"
#include "watch/WatchIds.h"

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

namespace main_console_ids {

template <typename Id, std::size_t N>
constexpr bool AllDistinct(std::array<Id, N> ids) {
    std::ranges::sort(ids);
    return std::ranges::adjacent_find(ids) == ids.end();
}

// Every command id that comes to the window in WM_COMMAND or from a menu: its controls' and the parts' menus'.
// Sized exactly: one more leaves two zeros, which the check refuses; one fewer does not compile.
constexpr auto CommandIds() {
    constexpr std::size_t kRowIds = 1 + kCompanionCommandCount; // a browse button and a button for each command
    std::array<int, 4 + kCompanionCount * kRowIds + 3 + 6> ids{};
    std::size_t at = 0;
    for (const int id : {kIdBitBtn1, kIdBitBtn2, kIdToolButton7, kIdPageControl1})
        ids[at++] = id;
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        ids[at++] = BrowseButtonId(row);
        for (std::size_t column = 0; column < kCompanionCommandCount; ++column)
            ids[at++] = CommandButtonId(row, column);
    }
    for (const int id : {kIdIconShow, kIdIconClose, kIdIconCopyDiagnostics})
        ids[at++] = id;
    for (const int id :
         {kIdPaneFind, kIdPaneCopy, kIdPaneSelectAll, kIdPaneSave, kIdPaneCopyDiagnostics, kIdPaneSaveDiagnostics})
        ids[at++] = id;
    return ids;
}

} // namespace main_console_ids

static_assert(
    main_console_ids::AllDistinct(std::to_array<UINT_PTR>(
        {kTimer1, kPaneFrameTimer, kServiceWatchTimer, kProgramWatchTimer, kNotifyIconTimer, kNotFoundTimer})),
    "the window's, the watch's and the pane tools' timers are told apart by their ids");
static_assert(main_console_ids::AllDistinct(
                  std::to_array<UINT>({WM_APP_DATAGRAM, WM_APP_LINK_QUIET, WM_APP_LINK_LOST, WM_APP_NOTIFY_ICON})),
              "the window's and the watch's private messages are told apart");
static_assert(main_console_ids::AllDistinct(main_console_ids::CommandIds()),
              "the window's controls and the watch's and the pane tools' menus are told apart by their ids");
