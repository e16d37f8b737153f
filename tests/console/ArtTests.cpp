// The pictures as the window shows them: each drawn for the window's scale, not another's stretched or cut.
#include <gtest/gtest.h>

#include "ConsoleSession.h"
#include "SidePictureProbe.h"
#include "Wait.h"

namespace console_test {
namespace {

using namespace harness;

UINT DpiOf(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    const UINT dpi = getDpiForWindow != nullptr ? getDpiForWindow(window) : 0;
    return dpi != 0 ? dpi : 96;
}

TEST(ConsoleArt, TheSidePictureIsTheOneDrawnForTheWindowsScale) {
    ConsoleSession session;
    ASSERT_TRUE(session.Start());
    const HWND image = session.Control(L"Image1");
    ASSERT_TRUE(BringToForeground(session.Main()));
    const UINT dpi = ArtDpiFor(DpiOf(session.Main()));
    const std::vector<PicturePoint> drawn = SidePicturePoints(dpi);
    ASSERT_FALSE(drawn.empty()) << "the side picture could not be read from the console";
    EXPECT_TRUE(WaitUntil([&] { return ShowsSidePicture(image, drawn); })) << "not the picture drawn for " << dpi;
    for (const UINT other : kArtDpis) {
        if (other != dpi) {
            EXPECT_FALSE(ShowsSidePicture(image, SidePicturePoints(other))) << other << " DPI's shown";
        }
    }
}

} // namespace
} // namespace console_test
