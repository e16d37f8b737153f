// Every way the operator closes the console ends it with exit code 0 and one goodbye to the service; so does the end
// of the Windows session (logoff, restart, shutdown), which asks nothing and leaves no icon behind.
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <thread>

#include "ConsoleSession.h"
#include "ModalBox.h"
#include "NotificationArea.h"
#include "WineVersion.h"
#include "watch/WatchIds.h"

#include <shellapi.h>

namespace console_test {
namespace {

using namespace harness;

struct CloseWay {
    const char* name;
    void (*close)(ConsoleSession&);
};

// Keys go where the keyboard would send them: to the control that has the focus.
HWND KeyTarget(const ConsoleSession& session) {
    HWND focus = FocusOf(session.Main());
    return focus != nullptr ? focus : session.Main();
}

// The operator types on the keyboard with the console in front.
void TypeWithConsoleInFront(ConsoleSession& session, UINT virtualKey, bool withAlt) {
    ASSERT_TRUE(BringToForeground(session.Main())) << "the console could not be brought to the front";
    TypeKey(virtualKey, withAlt);
}

// The service goes on pushing while the window closes: a datagram must not reach a window being destroyed.
void CloseDuringFlood(ConsoleSession& session) {
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        for (unsigned i = 0; flooding; ++i) {
            session.Service().Send(u"LOGMEMO:flood " + std::u16string(200, u'x') + u":");
            if (i % 8 == 0) {
                std::this_thread::sleep_for(1ms);
            }
        }
    });
    // The close comes once the flood reaches the window: its log pane shows it.
    EXPECT_TRUE(WaitUntil([&] { return session.Text(L"MemoLog").find(L"flood ") != std::wstring::npos; }));
    PostMessageW(session.Main(), WM_CLOSE, 0, 0);
    session.Process().WaitForExit(kPatience);
    flooding = false;
    flood.join();
}

// What the service heard of the console's end: its polls, and one "OUT:".
void ExpectOneGoodbyeAmongPolls(FakeService& service) {
    ASSERT_TRUE(service.Flush());
    int outs = 0;
    for (const auto& message : service.TakeAll()) {
        if (message.text == u"OUT:") {
            ++outs;
        } else {
            EXPECT_EQ(message.text, u"SET:") << "unexpected message at the end: " << Printable(message.text);
        }
    }
    EXPECT_EQ(outs, 1);
}

const CloseWay kCloseWays[] = {
    {"KapatButton", [](ConsoleSession& s) { Click(s.Control(L"BitBtn1")); }},
    {"EscapeKey", [](ConsoleSession& s) { PostKeyPress(KeyTarget(s), VK_ESCAPE); }},
    {"CloseBox", [](ConsoleSession& s) { PostMessageW(s.Main(), WM_CLOSE, 0, 0); }},
    {"SystemMenuClose", [](ConsoleSession& s) { PostMessageW(s.Main(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
    {"AltF4", [](ConsoleSession& s) { PostKeyPress(KeyTarget(s), VK_F4, true); }},
    {"EscapeTyped", [](ConsoleSession& s) { TypeWithConsoleInFront(s, VK_ESCAPE, false); }},
    {"AltF4Typed", [](ConsoleSession& s) { TypeWithConsoleInFront(s, VK_F4, true); }},
    {"CloseBoxDuringFlood", CloseDuringFlood},
};

class Closing : public ::testing::TestWithParam<CloseWay> {};

TEST_P(Closing, EndsWithExitCodeZeroAndSendsOneOut) {
    ConsoleSession session;
    ASSERT_TRUE(session.Start());
    auto& service = session.Service();
    // Fully up: the window has been created and its first request has left.
    ASSERT_TRUE(service.WaitFor(u"SET:", 5s));
    ASSERT_NE(session.Control(L"BitBtn1"), nullptr);

    GetParam().close(session);
    const auto exitCode = session.Process().WaitForExit(kPatience);
    ASSERT_TRUE(exitCode) << "the console did not end";
    EXPECT_EQ(*exitCode, 0u);

    ExpectOneGoodbyeAmongPolls(service);
    EXPECT_TRUE(TopLevelWindows(L"TfrmMainConsole").empty());
    // Closing writes nothing: the companion settings file appears only through the save button.
    EXPECT_FALSE(session.Folder().Exists(L"TulPaths.ini"));
}

INSTANTIATE_TEST_SUITE_P(EveryWay, Closing, ::testing::ValuesIn(kCloseWays),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether the shell still holds the console's icon: it takes a change only for an icon it holds.
bool ShellHoldsIconOf(HWND console) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = console;
    data.uID = kNotifyIconId;
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// The session's end as the system brings it: WM_QUERYENDSESSION, then WM_ENDSESSION to every top-level window,
// never WM_CLOSE. Wine's wineboot sends both, as Windows does at logoff.
void EndTheSession() {
    AppProcess wineboot = AppProcess::Launch(L"C:\\windows\\system32\\wineboot.exe", {}, L"--end-session");
    ASSERT_TRUE(wineboot.WaitForExit(kPatience)) << "wineboot did not end";
}

TEST(SessionEnd, SaysGoodbyeOnceAsksNothingAndLeavesNoIcon) {
    ConsoleSession session;
    ASSERT_TRUE(session.Start());
    auto& service = session.Service();
    ASSERT_TRUE(service.WaitFor(u"SET:", 5s));
    const HWND main = session.Main();
    ASSERT_TRUE(WaitUntil([&] { return ShellHoldsIconOf(main); })) << "the console showed no icon";
    // The icons are counted in Wine 8's own tray window, which no other Wine makes; the shell's answer above and
    // below holds everywhere.
    const bool countsTrayWindow = harness::UnderWineMajor(8);
    const std::size_t iconsBefore = countsTrayWindow ? TrayIcons().size() : 0;
    if (countsTrayWindow) {
        ASSERT_GE(iconsBefore, 1u);
    } else {
        std::cout << "[   NOTE   ] the tray window's icons are counted only under Wine 8 ("
                  << kReadsWine8NotificationArea << "); this is " << harness::PlatformName() << "\n";
    }

    ASSERT_NO_FATAL_FAILURE(EndTheSession());
    const auto exitCode = session.Process().WaitForExit(kPatience);
    ASSERT_TRUE(exitCode) << "the console outlived the session";
    EXPECT_EQ(*exitCode, 0u);
    EXPECT_TRUE(DialogsOf(session.Process().Id()).empty());

    ExpectOneGoodbyeAmongPolls(service);
    EXPECT_FALSE(ShellHoldsIconOf(main)) << "the console's icon was left to the shell";
    if (countsTrayWindow) {
        EXPECT_EQ(TrayIcons().size(), iconsBefore - 1);
    }
}

} // namespace
} // namespace console_test
