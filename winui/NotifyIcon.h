#pragma once
// The window's icon in the notification area (Shell_NotifyIconW, NOTIFYICON_VERSION_4): its picture and tooltip,
// its balloons, added again when the taskbar is made anew, and removed with the object. The shell tells the owner
// of clicks, of the context menu and of a click on a balloon (a toast on Windows 10 and 11) through the callback
// message; Parse says which.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <windows.h>
#include <shellapi.h>

#include "base/Handles.h"

class NotifyIcon {
public:
    // The icon is added at the first Show.
    NotifyIcon(HWND owner, UINT id, UINT callbackMessage);
    ~NotifyIcon();
    NotifyIcon(const NotifyIcon&) = delete;
    NotifyIcon& operator=(const NotifyIcon&) = delete;

    // The characters of a tooltip that the shell keeps: a longer one is cut to them.
    static constexpr std::size_t kTipLength = sizeof(NOTIFYICONDATAW::szTip) / sizeof(wchar_t) - 1;

    // Adds the icon, or changes its picture and tooltip (cut to kTipLength); asks the shell nothing when Shows.
    void Show(HICON icon, std::wstring_view tip);
    // The picture and the tooltip (cut as Show cuts it) are the ones last shown.
    bool Shows(HICON icon, std::wstring_view tip) const;
    // A balloon on the icon (once it is shown): a title and a text, with the warning or the information picture.
    void ShowBalloon(std::wstring_view title, std::wstring_view text, bool warning = true);
    // The registered message "TaskbarCreated": the shell's notification area was made anew and holds no icon of
    // ours; true when it was that message, after the icon was added again.
    bool OnTaskbarCreated(UINT message);
    // The icon's work with the operator is done without a choice (its menu left by Esc): the keyboard focus goes
    // back to the notification area, where the operator was.
    void GiveFocusBack() const;
    void Remove() noexcept;

    enum class Event {
        Other,
        Select,       // a click, or Enter or Space on the focused icon
        ContextMenu,  // a right click, or the App key or Shift+F10 on the focused icon
        BalloonClick, // a click on the icon's balloon or toast
    };
    // What a callback message tells; at is where the shell asks a menu to show (screen coordinates).
    static Event Parse(WPARAM wParam, LPARAM lParam, POINT& at);

private:
    NOTIFYICONDATAW Data(UINT flags) const;
    bool Add();

    HWND owner_;
    UINT id_;
    UINT callbackMessage_;
    UINT taskbarCreated_;
    bool shown_ = false; // Show has been called: icon_ and tip_ are what the icon is to show
    bool added_ = false;
    HICON icon_ = nullptr;
    std::wstring tip_;
};

// An icon of the resources at the size the notification area draws small icons on this screen. A process that
// the manifest leaves unaware of the screen's DPI is told 16 pixels at any scale, and the shell would blow that up:
// so the thread is made aware of the system's DPI for the load, where the system can (Windows 10 1607 and later).
// Null when the resource cannot be loaded.
UniqueIcon LoadNotifyIconPicture(HINSTANCE instance, const wchar_t* name);

// How the icon's context menu ended.
struct IconMenuResult {
    int chosen = 0;         // the chosen item's id; 0 when the menu was left
    bool leftByEsc = false; // left by the Esc key, rather than by a click elsewhere
};

// The icon's context menu at the point: the items' ids and captions, the first the default. The owner is brought
// to the front first, so that the menu closes when it loses the focus.
IconMenuResult TrackIconMenu(HWND owner, POINT at, const std::initializer_list<std::pair<int, const wchar_t*>>& items);
