// One console per logon: a second start hands over to the running one and ends.
#include <gtest/gtest.h>

#include "ConsoleSession.h"
#include "ForeignWindow.h"

namespace console_test {
namespace {

using namespace harness;

// True when upper lies above lower in the z-order of top-level windows.
bool IsAbove(HWND upper, HWND lower) {
    for (HWND w = GetWindow(upper, GW_HWNDNEXT); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == lower) {
            return true;
        }
    }
    return false;
}

// A second start of the same console hands over and ends with exit code 0. The service is flushed first so that
// ExpectOnlyPolls sees what came during the hand-over.
void ExpectHandOver(ConsoleSession& session) {
    ASSERT_TRUE(session.Service().Flush());
    session.Service().TakeAll();
    AppProcess second = session.Launch();
    const auto exitCode = second.WaitForExit(kPatience);
    ASSERT_TRUE(exitCode) << "the second start did not end";
    EXPECT_EQ(*exitCode, 0u);
}

// Nothing but SET: polls of the running console reached the service since the last flush.
void ExpectOnlyPolls(FakeService& service) {
    ASSERT_TRUE(service.Flush());
    for (const auto& message : service.TakeAll()) {
        EXPECT_EQ(message.text, u"SET:");
    }
}

TEST(SingleInstance, SecondStartRestoresTheMinimisedConsoleAndEnds) {
    ConsoleSession session;
    ASSERT_TRUE(session.Start());
    HWND main = session.Main();
    ShowWindow(main, SW_MINIMIZE);
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(main) != FALSE; }));
    ExpectHandOver(session);

    EXPECT_TRUE(WaitUntil([&] { return !IsIconic(main) && GetForegroundWindow() == main; }))
        << "iconic " << IsIconic(main) << ", foreground is the console: " << (GetForegroundWindow() == main);
    EXPECT_EQ(TopLevelWindows(L"TfrmMainConsole").size(), 1u);
    EXPECT_TRUE(session.Process().IsRunning());
    ExpectOnlyPolls(session.Service());
    EXPECT_EQ(session.Close(), 0u);
}

TEST(SingleInstance, SecondStartBringsTheConsoleFromBehindAnotherWindowUnmoved) {
    ConsoleSession session;
    ASSERT_TRUE(session.Start());
    HWND main = session.Main();
    const RECT before = WindowRectOf(main);

    ForeignWindow cover(L"Harness cover", before);
    ASSERT_TRUE(cover.BringToFront()) << "could not put a window in front of the console";
    ASSERT_TRUE(IsAbove(cover.Handle(), main));
    ExpectHandOver(session);

    // Activation and the z-order change reach the window manager one after the other.
    WaitUntil([&] { return GetForegroundWindow() == main && IsAbove(main, cover.Handle()); });
    EXPECT_EQ(GetForegroundWindow(), main) << "the console did not become the foreground window";
    EXPECT_TRUE(IsAbove(main, cover.Handle())) << "the console still lies behind the other window";
    const RECT after = WindowRectOf(main);
    EXPECT_TRUE(EqualRect(&before, &after))
        << "moved or resized: (" << after.left << ", " << after.top << ") " << Width(after) << " x " << Height(after);
    EXPECT_EQ(TopLevelWindows(L"TfrmMainConsole").size(), 1u);
    ExpectOnlyPolls(session.Service());
    EXPECT_EQ(session.Close(), 0u);
}

TEST(SingleInstance, AfterTheConsoleIsKilledTheNextStartRunsAsAFirstConsole) {
    ConsoleSession session;
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.Service().WaitFor(u"SET:", 5s));
    session.Process().Kill();
    ASSERT_FALSE(session.Process().IsRunning());

    ASSERT_TRUE(session.Start()) << "the start after the kill showed no window";
    EXPECT_TRUE(session.Service().WaitFor(u"SET:", 5s));
    EXPECT_EQ(TopLevelWindows(L"TfrmMainConsole").size(), 1u);
    EXPECT_EQ(session.Close(), 0u);
}

} // namespace
} // namespace console_test
