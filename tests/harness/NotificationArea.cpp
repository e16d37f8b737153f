#include "NotificationArea.h"

#include <commctrl.h>

#include <chrono>

#include "WindowProbe.h"

namespace harness {

namespace {

constexpr wchar_t kTrayClass[] = L"__winex11_standalone_tray";
constexpr wchar_t kIconClass[] = L"__winex11_tray_icon";

// Explorer's tooltip windows, balloons or not.
std::vector<HWND> ExplorerTooltips(bool balloons) {
    std::vector<HWND> found;
    const HWND tray = FindWindowW(kTrayClass, nullptr);
    if (tray == nullptr) return found;
    for (const HWND tip : TopLevelWindows(TOOLTIPS_CLASSW, ProcessIdOf(tray)))
        if (HasStyle(tip, TTS_BALLOON) == balloons) found.push_back(tip);
    return found;
}

} // namespace

std::vector<HWND> TrayIcons() {
    std::vector<HWND> icons;
    const HWND tray = FindWindowW(kTrayClass, nullptr);
    if (tray == nullptr) return icons;
    for (HWND icon = FindWindowExW(tray, nullptr, kIconClass, nullptr); icon != nullptr;
         icon = FindWindowExW(tray, icon, kIconClass, nullptr))
        icons.push_back(icon);
    return icons;
}

std::wstring TrayIconTip(HWND icon) {
    for (const HWND tip : ExplorerTooltips(false)) {
        std::wstring text = TooltipTextOf(tip, icon, icon);
        if (!text.empty()) return text;
    }
    return {};
}

void ClickTrayIcon(HWND icon, bool right) {
    RECT rect{};
    GetClientRect(icon, &rect);
    const LPARAM centre = MAKELPARAM(rect.right / 2, rect.bottom / 2);
    PostMessageW(icon, WM_MOUSEMOVE, 0, centre);
    PostMessageW(icon, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, centre);
    PostMessageW(icon, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, centre);
}

BalloonRecorder::BalloonRecorder() : thread_([this] { Look(); }) {}

BalloonRecorder::~BalloonRecorder() {
    stop_ = true;
    thread_.join();
}

std::vector<BalloonSeen> BalloonRecorder::Seen() const {
    const std::lock_guard lock(mutex_);
    return seen_;
}

void BalloonRecorder::Look() {
    while (!stop_) {
        for (const HWND balloon : ExplorerTooltips(true)) {
            if (!IsWindowVisible(balloon)) continue;
            // The balloon's one tool is the icon window.
            std::wstring text;
            for (const HWND icon : TrayIcons()) {
                text = TooltipTextOf(balloon, icon, icon);
                if (!text.empty()) break;
            }
            if (text.empty()) continue;
            const std::lock_guard lock(mutex_);
            bool known = false;
            for (const BalloonSeen& seen : seen_)
                known = known || (seen.window == balloon && seen.text == text);
            if (!known) seen_.push_back({balloon, text});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace harness
