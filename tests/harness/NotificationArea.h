#pragma once
// The notification area as Wine's explorer shows it without a window manager: a window of its own (class
// "__winex11_standalone_tray") holding one child window per icon ("__winex11_tray_icon"). An icon's tooltip is a
// tool of a tooltip window of explorer's, the icon window its id; a balloon is another tooltip window of
// explorer's, with TTS_BALLOON, shown a moment after it was asked for and for some seconds.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

namespace harness {

// Why a test of the notification area holds only under Wine 8 (WineVersion.h): other Wines show it otherwise.
inline constexpr char kReadsWine8NotificationArea[] =
    "it reads the notification area in Wine 8's own window __winex11_standalone_tray";

// The icon windows in the notification area, in child order; none when there is no such area yet.
std::vector<HWND> TrayIcons();
// The icon's tooltip text as the system keeps it; empty when none is found.
std::wstring TrayIconTip(HWND icon);
// A click on the icon with the left or the right mouse button, posted as the mouse sends it.
void ClickTrayIcon(HWND icon, bool right = false);

// A balloon's text. Its title cannot be read from outside under Wine 8: Wine's tooltip control has no
// TTM_GETTITLE.
struct BalloonSeen {
    HWND window;
    std::wstring text;
};

// Every balloon shown while it lives, each once, looked for every 50 ms on a thread of its own (a balloon stays
// for several seconds).
class BalloonRecorder {
public:
    BalloonRecorder();
    ~BalloonRecorder();
    BalloonRecorder(const BalloonRecorder&) = delete;
    BalloonRecorder& operator=(const BalloonRecorder&) = delete;

    std::vector<BalloonSeen> Seen() const;

private:
    void Look();

    mutable std::mutex mutex_;
    std::vector<BalloonSeen> seen_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace harness
