// The console keeping watch, as an operator meets it: the real PelorinConsole.exe, the real PelorinPeer.exe and
// its real companion programs in one folder, the notification area and its balloons read in Wine's explorer. A
// companion killed from outside gives one balloon naming it, and its lamp's tooltip says when and that nobody asked;
// the same program closed by "Kapat" gives none; one killed and started again within the grace gives none but is
// counted; a storm of reports is told once, as a restart loop (the rule's every case is ProgramWatchTests', with a
// clock of their own); the service killed gives a balloon after the grace and one a minute later when a new service
// is taken up; the service's port let go and held every 16 s gives one balloon a minute, a going told with its return;
// the icon's tooltip in each state; a click on the icon brings up a minimised (or, with MinimizeToTray, hidden)
// console; the icon comes back after "TaskbarCreated"; the menu's "&Kapat" says goodbye and ends the console, leaving
// no icon; Notify=0 gives no balloon; an invalid value of [Window] is said in a box and its default holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cwchar>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "AppProcess.h"
#include "FailureText.h"
#include "FakeService.h"
#include "ModalBox.h"
#include "NotificationArea.h"
#include "ScratchFolder.h"
#include "ServiceRun.h"
#include "Wait.h"
#include "WindowProbe.h"
#include "WinePath.h"
#include "WineVersion.h"
#include "base/WideText.h"
#include "watch/ProgramWatch.h"
#include "watch/WatchIds.h"

#include <commctrl.h>
#include <shellapi.h>

namespace {

using namespace std::chrono_literals;
using namespace harness;

constexpr char kLink[] = "[Link]\r\nLinkKey=61842\r\nLinkSeed=0x5EA1AB1E\r\n";
const LinkSecret kSecret{u"61842", 0x5EA1AB1Eu};
constexpr std::uint16_t kCommandPort = 44483;
// The console's grace before a stop is told, and a margin for a balloon that Wine shows a moment after the call:
// a balloon due at a stop's grace is shown within kBalloonPatience of the console taking in the stop.
constexpr std::chrono::milliseconds kGrace = ProgramWatch::kGrace;
constexpr std::chrono::milliseconds kBalloonPatience = kGrace + 8s;
// At most one balloon a minute for each program and for the service.
constexpr std::chrono::milliseconds kBalloonGap = ProgramWatch::kBalloonGap;

const std::array<const char*, 4> kCompanionExes = {HALVAR_EXE, PENNICK_EXE, SORVENT_EXE, TAMRISK_EXE};
const std::array<const wchar_t*, 4> kNames = {L"Halvar", L"Pennick", L"Sorvent", L"Tamrisk"};
const std::array<const wchar_t*, 4> kLamps = {
    L"PanelHalvarStatus", L"PanelPennickStatus", L"PanelSorventStatus", L"PanelTamriskStatus"};
static_assert(kCompanionExes.size() == kCompanionCount && kNames.size() == kCompanionCount &&
              kLamps.size() == kCompanionCount);

constexpr std::wstring_view kAllWell = L"Pelorin Console: servis ve programlar çalışıyor";
constexpr std::u16string_view kAllRunning = u"PRGSTAT:YESIL:YESIL:YESIL:YESIL:";

std::string Described(const std::vector<BalloonSeen>& balloons) {
    std::string text;
    for (const BalloonSeen& balloon : balloons)
        text += std::string("[") + Utf8(balloon.text) + "] ";
    return balloons.empty() ? "no balloon" : text;
}

// The time of day by this machine's clock, which the console's texts tell too: "14:03:15".
std::wstring ClockNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t text[16];
    swprintf(text, 16, L"%02u:%02u:%02u", unsigned{now.wHour}, unsigned{now.wMinute}, unsigned{now.wSecond});
    return text;
}

int SecondOfDay(std::wstring_view clock) {
    if (clock.size() != 8) return -1;
    return std::stoi(std::wstring(clock.substr(0, 2))) * 3600 + std::stoi(std::wstring(clock.substr(3, 2))) * 60 +
           std::stoi(std::wstring(clock.substr(6, 2)));
}

// What the clock read just before something was done and once the console had taken it in: the console's own
// reading of the moment lies between.
struct Between {
    std::wstring from, to;
};

::testing::AssertionResult Within(std::wstring_view clock, const Between& span) {
    constexpr int kDay = 24 * 3600;
    const int at = SecondOfDay(clock), from = SecondOfDay(span.from), to = SecondOfDay(span.to);
    if (at >= 0 && (at - from + kDay) % kDay <= (to - from + kDay) % kDay) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Utf8(std::wstring(clock)) << " is not within " << Utf8(span.from) << " to "
                                         << Utf8(span.to);
}

// The programs' copies in the test's folder.
struct Programs {
    std::wstring console;
    std::wstring peer;
    std::vector<std::wstring> companions;
};

Programs CopyPrograms(const ScratchFolder& folder) {
    Programs programs{
        folder.CopyIn(WinePathFromHost(PELORIN_CONSOLE_EXE)), folder.CopyIn(WinePathFromHost(PELORIN_PEER_EXE)), {}};
    for (const char* exe : kCompanionExes)
        programs.companions.push_back(folder.CopyIn(WinePathFromHost(exe)));
    return programs;
}

// One folder with the console, the service and the four companions, every companion started by the service.
class ConsoleWatch : public ::testing::Test {
protected:
    ConsoleWatch() : folder_(L"pelorin-watch"), programs_(CopyPrograms(folder_)) {
        std::string tulPaths;
        for (std::size_t row = 0; row < kCompanionExes.size(); ++row) {
            tulPaths += std::string("[") + Utf8(kNames[row]) + "]\r\nDosyaYolu=" + Utf8(programs_.companions[row]) +
                        "\r\nAutoRun=1\r\nAutoRestart=0\r\n";
        }
        folder_.WriteFile(L"TulPaths.ini", tulPaths);
        folder_.WriteFile(L"PelorinPeer.ini",
                          std::string(kLink) + "[Service]\r\nCommandPort=" + std::to_string(kCommandPort) +
                              "\r\nVersion=2.1\r\nBuild=77\r\nPushIntervalMs=300\r\n[Database]\r\nServer=localhost\r\n"
                              "Database=PelorinWatch\r\nUser=operator\r\nPassword=Watch-Parola\r\n");
        WriteWindowSettings("");
    }

    void SetUp() override { PELORIN_SKIP_UNLESS_WINE8(kReadsWine8NotificationArea); }

    ~ConsoleWatch() override {
        console_.Kill();
        peer_.Kill();
        for (const auto& exe : programs_.companions)
            for (const DWORD id : RunningProcessesOf(exe))
                KillProcessById(id);
    }

    // windowLines: keys of [Window], each closed by CR LF; none: no such section.
    void WriteWindowSettings(std::string_view windowLines) {
        folder_.WriteFile(L"PelorinConsole.ini",
                          std::string(kLink) + (windowLines.empty()
                                                    ? std::string()
                                                    : std::string("[Window]\r\n") + std::string(windowLines)));
    }

    std::string PeerOutput() const { return peer_.Output(); }

    // Starts the service and waits until all four companions run.
    void StartPeer() {
        peer_.Launch(programs_.peer);
        ASSERT_TRUE(WaitUntil([&] {
            for (const auto& exe : programs_.companions)
                if (RunningProcessesOf(exe).empty()) return false;
            return true;
        })) << PeerOutput()
            << peer_.Errors();
    }

    void StartConsole() {
        console_ = AppProcess::Launch(programs_.console);
        main_ = WaitForTopLevelWindow(console_.Id(), L"TfrmMainConsole");
        ASSERT_NE(main_, nullptr) << "the console showed no window";
        ASSERT_TRUE(WaitUntilResponsive(main_));
    }

    // The console with the test playing the service: its SERVER, then every program running.
    void StartConsoleWith(FakeService& service) {
        ASSERT_NO_FATAL_FAILURE(StartConsole());
        ASSERT_TRUE(service.WaitFor(u"SET:"));
        service.Send(
            FieldMessage({u"SERVER", u"srv", u"db", u"usr", u"pwd", u"", u"", u"", u"", u"", u"2.1", u"77", u"44484"}));
        service.Send(kAllRunning);
        ASSERT_TRUE(IconTipBecomes(kAllWell));
    }

    // Both, and the icon telling that all is well.
    void StartBoth() {
        ASSERT_NO_FATAL_FAILURE(StartPeer());
        ASSERT_NO_FATAL_FAILURE(StartConsole());
        ASSERT_TRUE(IconTipBecomes(kAllWell));
    }

    // The console's icon: the only one in the notification area of this test's prefix.
    HWND Icon() const {
        const std::vector<HWND> icons = TrayIcons();
        return icons.size() == 1 ? icons.front() : nullptr;
    }

    ::testing::AssertionResult IconTipBecomes(std::wstring_view expected,
                                              std::chrono::milliseconds timeout = kPatience) {
        std::wstring tip;
        if (WaitUntil(
                [&] {
                    const HWND icon = Icon();
                    tip = icon == nullptr ? L"<no icon, or more than one>" : TrayIconTip(icon);
                    return tip == expected;
                },
                timeout,
                100ms))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the icon's tooltip reads \"" << Utf8(tip) << "\", expected \"" << Utf8(expected) << "\"";
    }

    std::wstring LampTip(std::size_t row) const { return ToolTextOf(main_, FindControl(main_, kLamps[row])); }

    ::testing::AssertionResult LampTipHolds(std::size_t row, std::wstring_view part) {
        std::wstring tip;
        if (WaitUntil([&] {
                tip = LampTip(row);
                return tip.find(part) != std::wstring::npos;
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the lamp's tooltip reads \"" << Utf8(tip) << "\", expected it to hold \"" << Utf8(part) << "\"";
    }

    void KillCompanion(std::size_t row) {
        const std::vector<DWORD> running = RunningProcessesOf(programs_.companions[row]);
        ASSERT_EQ(running.size(), 1u);
        KillProcessById(running.front());
    }

    ScratchFolder folder_;
    const Programs programs_;
    ServiceRun peer_;
    AppProcess console_;
    HWND main_ = nullptr;
};

TEST_F(ConsoleWatch, TellsAProgramKilledFromOutsideOnceAndNoStopThatWasAskedForOrCameBack) {
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    const BalloonRecorder balloons;

    // Killed from outside: one balloon naming it once the grace is over; the lamp says when and that nobody asked.
    ASSERT_NO_FATAL_FAILURE(KillCompanion(0));
    ASSERT_TRUE(IconTipBecomes(L"Pelorin Console: Halvar çalışmıyor"));
    ASSERT_TRUE(WaitUntil([&] { return !balloons.Seen().empty(); }, kBalloonPatience)) << "no balloon";
    std::vector<BalloonSeen> seen = balloons.Seen();
    EXPECT_TRUE(seen[0].text.starts_with(L"Halvar ") && seen[0].text.ends_with(L" saatinde istenmeden durdu."))
        << Utf8(seen[0].text);
    const std::wstring stopTime = seen[0].text.substr(7, 8);
    EXPECT_TRUE(LampTipHolds(0, L"Son duruş: " + stopTime + L", istenmeden"));
    EXPECT_TRUE(LampTipHolds(0, L"Konsol açıldığından beri istenmeden duruş: 1"));
    EXPECT_TRUE(LampTipHolds(1, L"Konsol açıldığından beri istenmeden duruş: 0"));

    // Started again by its button, then closed by "Kapat": no balloon, and the lamp says who closed it.
    ASSERT_TRUE(SelectTabByKeys(FindControl(main_, L"PageControl1"), 3));
    Click(FindControl(main_, L"BitBtnHalvarRun"));
    ASSERT_TRUE(IconTipBecomes(kAllWell));
    Click(FindControl(main_, L"BitBtn3"));
    ASSERT_TRUE(IconTipBecomes(L"Pelorin Console: Halvar çalışmıyor"));
    EXPECT_TRUE(LampTipHolds(0, L", operatör istedi (Kapat)"));

    // Pennick killed and started again from outside within the grace: the service finds it running again. The stop
    // is counted, but one quick return alone gives no balloon.
    ASSERT_NO_FATAL_FAILURE(KillCompanion(1));
    ASSERT_TRUE(IconTipBecomes(L"Pelorin Console: Halvar, Pennick çalışmıyor"));
    AppProcess pennick = AppProcess::Launch(programs_.companions[1]);
    ASSERT_TRUE(IconTipBecomes(L"Pelorin Console: Halvar çalışmıyor"));
    // Sorvent killed after Pennick's stop: its grace ends after Pennick's, and the watch tells the stops in the
    // order of their graces' ends, so whatever Pennick's stop could give is shown before Sorvent's balloon.
    ASSERT_NO_FATAL_FAILURE(KillCompanion(2));
    ASSERT_TRUE(IconTipBecomes(L"Pelorin Console: Halvar, Sorvent çalışmıyor"));
    ASSERT_TRUE(WaitUntil([&] { return balloons.Seen().size() >= 2; }, kBalloonPatience)) << Described(balloons.Seen());
    seen = balloons.Seen();
    ASSERT_EQ(seen.size(), 2u) << Described(seen);
    EXPECT_TRUE(seen[1].text.starts_with(L"Sorvent ") && seen[1].text.ends_with(L" saatinde istenmeden durdu."))
        << Utf8(seen[1].text);
    EXPECT_TRUE(LampTipHolds(1, L", istenmeden"));
    EXPECT_TRUE(LampTipHolds(1, L"Konsol açıldığından beri istenmeden duruş: 1"));
}

TEST_F(ConsoleWatch, TellsTheServiceGoingAfterTheGraceAndANewServiceTakenUp) {
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    const BalloonRecorder balloons;
    // The console finds the service gone no sooner than it is killed, and its grace runs from then: a balloon
    // seen less than a grace after the kill came too soon. The console's clock and the test's are the system's one.
    const Clock::time_point killed = Clock::now();
    peer_.Kill();
    ASSERT_TRUE(WaitUntil([&] { return TrayIconTip(Icon()).ends_with(L" saatinden beri çalışmıyor"); }))
        << Utf8(TrayIconTip(Icon()));
    const std::wstring tip = TrayIconTip(Icon());
    EXPECT_TRUE(tip.starts_with(L"Pelorin Console: servis ")) << Utf8(tip);
    ASSERT_TRUE(WaitUntil([&] { return !balloons.Seen().empty(); }, kBalloonPatience)) << "no balloon";
    EXPECT_GE(Clock::now() - killed, kGrace) << "a balloon before the grace was over";
    std::vector<BalloonSeen> seen = balloons.Seen();
    ASSERT_EQ(seen.size(), 1u) << Described(seen);
    EXPECT_EQ(seen[0].text, L"Servis " + tip.substr(24, 8) + L" saatinden beri çalışmıyor.");
    // The lamps name the same second as the icon and the balloon: one moment, found by one look.
    for (std::size_t row = 0; row < kLamps.size(); ++row)
        EXPECT_TRUE(LampTipHolds(row, L"; servis " + tip.substr(24, 8) + L" saatinden beri çalışmıyor")) << row;

    // The new service is told a minute after the going was: one balloon a minute.
    const std::wstring startedFrom = ClockNow();
    ASSERT_NO_FATAL_FAILURE(StartPeer());
    ASSERT_TRUE(IconTipBecomes(kAllWell));
    const Between back{startedFrom, ClockNow()};
    ASSERT_TRUE(WaitUntil([&] { return balloons.Seen().size() >= 2; }, kBalloonGap + kBalloonPatience))
        << Described(balloons.Seen());
    seen = balloons.Seen();
    ASSERT_EQ(seen.size(), 2u) << Described(seen);
    std::wsmatch told;
    ASSERT_TRUE(
        std::regex_match(seen[1].text, told, std::wregex(L"Servis (.{8}) saatinde yeniden çalışmaya başladı\\.")))
        << Utf8(seen[1].text);
    EXPECT_TRUE(Within(told[1].str(), back));
}

TEST_F(ConsoleWatch, TheIconBringsUpTheMinimisedConsoleComesBackWithTheTaskbarAndItsKapatEndsTheConsole) {
    ASSERT_NO_FATAL_FAILURE(StartBoth());

    PostMessageW(main_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(main_) != FALSE; }));
    EXPECT_TRUE(IsWindowVisible(main_)) << "without MinimizeToTray the minimised window stays on the taskbar";
    ClickTrayIcon(Icon());
    EXPECT_TRUE(WaitUntil([&] { return !IsIconic(main_) && GetForegroundWindow() == main_; }))
        << "the click did not bring the console up";

    // The notification area made anew holds none of the old icons: the console adds its own again.
    NOTIFYICONDATAW gone{};
    gone.cbSize = sizeof gone;
    gone.hWnd = main_;
    gone.uID = 1;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &gone));
    ASSERT_TRUE(WaitUntil([] { return TrayIcons().empty(); }));
    PostMessageW(main_, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(IconTipBecomes(kAllWell));

    // The menu's "&Kapat" is the ordinary close: the service hears the goodbye, and no icon is left.
    ClickTrayIcon(Icon(), true);
    HWND menu = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<HWND> menus = TopLevelWindows(L"#32768", console_.Id(), true);
        menu = menus.empty() ? nullptr : menus.front();
        return menu != nullptr;
    })) << "no context menu";
    PostMessageW(menu, WM_CHAR, L'k', 0);
    ASSERT_TRUE(console_.WaitForExit(kPatience)) << "the console did not end";
    EXPECT_TRUE(WaitUntil([&] { return PeerOutput().find("Konsol ayr\xC4\xB1ld\xC4\xB1.") != std::string::npos; }))
        << PeerOutput();
    EXPECT_TRUE(WaitUntil([] { return TrayIcons().empty(); })) << "an icon is left after the close";
}

// A click on a balloon, as the shell of Windows 10 and 11 tells it for a click on the toast: the icon's callback with
// NIN_BALLOONUSERCLICK, in NOTIFYICON_VERSION_4's form (the event in the low word of lParam, the icon's id in the
// high word, the anchor point in wParam). Wine's explorer shows no toasts, so the test is the shell here.
void ClickBalloonOf(HWND console) {
    PostMessageW(console, WM_APP_NOTIFY_ICON, MAKEWPARAM(10, 10), MAKELPARAM(NIN_BALLOONUSERCLICK, kNotifyIconId));
}

TEST_F(ConsoleWatch, AClickOnABalloonBringsUpTheMinimisedConsole) {
    ASSERT_NO_FATAL_FAILURE(StartConsole());
    PostMessageW(main_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(main_) != FALSE; }));
    ClickBalloonOf(main_);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(main_) && !IsIconic(main_) && GetForegroundWindow() == main_; }))
        << "iconic " << IsIconic(main_) << ", in front " << (GetForegroundWindow() == main_);
    EXPECT_TRUE(DialogsOf(console_.Id()).empty());
}

TEST_F(ConsoleWatch, WithMinimizeToTrayTheMinimisedConsoleLeavesTheTaskbarAndTheIconBringsItBack) {
    WriteWindowSettings("MinimizeToTray=1\r\n");
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    PostMessageW(main_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(main_); })) << "the minimised window is still shown";
    ClickTrayIcon(Icon());
    EXPECT_TRUE(
        WaitUntil([&] { return IsWindowVisible(main_) && !IsIconic(main_) && GetForegroundWindow() == main_; }));
}

TEST_F(ConsoleWatch, WithNotifyOffAStopGivesNoBalloonWhileTheIconAndTooltipsTellIt) {
    WriteWindowSettings("Notify=0\r\n");
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    const BalloonRecorder balloons;
    ASSERT_NO_FATAL_FAILURE(KillCompanion(2));
    ASSERT_TRUE(IconTipBecomes(L"Pelorin Console: Sorvent çalışmıyor"));
    EXPECT_TRUE(LampTipHolds(2, L"Konsol açıldığından beri istenmeden duruş: 1"));
    // With no balloon there is nothing that marks the grace's end: the whole patience that a balloon is given.
    EXPECT_FALSE(WaitUntil([&] { return !balloons.Seen().empty(); }, kBalloonPatience, 100ms))
        << Described(balloons.Seen());
}

TEST_F(ConsoleWatch, AnInvalidWindowSettingIsSaidInABoxAndItsDefaultHolds) {
    WriteWindowSettings("MinimizeToTray=evet\r\nNotify=1\r\n");
    ASSERT_NO_FATAL_FAILURE(StartPeer());
    console_ = AppProcess::Launch(programs_.console);
    const HWND box = WaitForDialog(console_.Id(), L"Tulvaro Pelorin Console");
    ASSERT_NE(box, nullptr) << "no box for the invalid value";
    const std::wstring message = DialogMessageOf(box);
    EXPECT_NE(message.find(folder_.PathOf(L"PelorinConsole.ini") + L": [Window] MinimizeToTray=\"evet\" geçersiz"),
              std::wstring::npos)
        << Utf8(message);
    EXPECT_NE(message.find(L"Varsayılan 0 geçerli."), std::wstring::npos) << Utf8(message);
    EXPECT_EQ(message.find(L"Notify"), std::wstring::npos) << "a valid key is not said: " << Utf8(message);
    ASSERT_TRUE(PressButton(box, L"TAMAM"));
    main_ = WaitForTopLevelWindow(console_.Id(), L"TfrmMainConsole");
    ASSERT_NE(main_, nullptr);
    ASSERT_TRUE(IconTipBecomes(kAllWell));
    // The default: the minimised window stays on the taskbar.
    PostMessageW(main_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(main_) != FALSE; }));
    // The console hides a window for the tray as it handles the minimise; a message sent once the window is iconic
    // is answered only when that handling is over.
    ASSERT_TRUE(WaitUntilResponsive(main_));
    EXPECT_TRUE(IsWindowVisible(main_));
    EXPECT_TRUE(DialogsOf(console_.Id()).empty()) << "said more than once";
}

TEST_F(ConsoleWatch, AStormOfReportsLeavesTheWindowAnsweringAndIsToldOnceAsARestartLoop) {
    // The test plays the service: Halvar's state flips with every report, thousands of times, and ends running.
    FakeService service(kSecret);
    ASSERT_NO_FATAL_FAILURE(StartConsoleWith(service));
    const std::u16string running(kAllRunning);
    const BalloonRecorder balloons;

    std::atomic<bool> storming{true};
    std::thread storm([&] {
        for (int i = 0; i < 20000; ++i) {
            service.Send(i % 2 == 0 ? u"PRGSTAT:KIRMIZI:YESIL:YESIL:YESIL:" : running);
            if (i % 50 == 49) std::this_thread::sleep_for(1ms);
        }
        service.Send(running);
        storming = false;
    });
    // How fast it answers is for the hostile flood bench (its PRGSTAT: storms) to measure; here, that it answers.
    while (storming) {
        EXPECT_TRUE(SendWithTimeout(main_, WM_NULL, 0, 0, 2s)) << "the window did not answer";
        std::this_thread::sleep_for(20ms);
    }
    storm.join();
    // A flood loses datagrams when the console's receive queue is full, the last report among them perhaps: the
    // running report goes again, well within the grace, until Halvar's lamp has shown it three times running, each
    // after a send into a queue that the one before found drained.
    const HWND halvar = FindControl(main_, kLamps[0]);
    int shown = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            service.Send(running);
            shown = TextOf(halvar) == L"Çalışıyor" ? shown + 1 : 0;
            return shown == 3;
        },
        5s,
        200ms));
    ASSERT_TRUE(IconTipBecomes(kAllWell));
    // Each stop came back at once, so it is told only as a restart loop: the third stop, with the two before it,
    // and the rest no sooner than a minute later. Every stop that reached the console is counted. Pennick stopped
    // after all of Halvar's stops: its grace ends after theirs, and the watch tells the stops in the order of their
    // graces' ends, so whatever Halvar's stops could give is shown before Pennick's balloon. The console may still
    // be taking in the storm (three looks at Halvar's lamp can each find it running while it flips): Pennick's
    // report, sent again until its lamp shows it, comes after all that the console still holds.
    const HWND pennick = FindControl(main_, kLamps[1]);
    ASSERT_TRUE(WaitUntil(
        [&] {
            service.Send(u"PRGSTAT:YESIL:KIRMIZI:YESIL:YESIL:");
            return TextOf(pennick) == L"Çalışmıyor";
        },
        kPatience,
        200ms))
        << "Pennick's lamp reads \"" << Utf8(TextOf(pennick)) << "\", the icon's tooltip \""
        << Utf8(TrayIconTip(Icon())) << "\"";
    ASSERT_TRUE(WaitUntil([&] { return balloons.Seen().size() >= 2; }, kBalloonPatience)) << Described(balloons.Seen());
    const std::vector<BalloonSeen> seen = balloons.Seen();
    ASSERT_EQ(seen.size(), 2u) << Described(seen);
    EXPECT_TRUE(seen[1].text.starts_with(L"Pennick ") && seen[1].text.ends_with(L" saatinde istenmeden durdu."))
        << Utf8(seen[1].text);
    EXPECT_TRUE(
        std::regex_match(seen[0].text, std::wregex(L"Halvar 3 kez istenmeden durdu; ilki .{8}, sonuncusu .{8}\\.")))
        << Utf8(seen[0].text);
    std::wsmatch counted;
    const std::wstring tip = LampTip(0);
    ASSERT_TRUE(std::regex_search(tip, counted, std::wregex(L"Konsol açıldığından beri istenmeden duruş: (\\d+)")))
        << Utf8(tip);
    EXPECT_GE(std::stoi(counted[1].str()), 3) << Utf8(tip);
}

TEST_F(ConsoleWatch, TellsAServiceComingAndGoingEvery16SecondsOnceAMinuteEachGoingWithItsReturn) {
    // The service's console port held by a process of its own, which ends to let it go, as a service does.
    const auto holdPort = [] {
        const std::wstring readyName = L"PelorinWatchPortHeld" + std::to_wstring(GetCurrentProcessId());
        const UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, readyName.c_str()));
        AppProcess holder = AppProcess::Launch(WinePathFromHost(PORT_HOLDER_EXE), {}, readyName + L" 44446");
        EXPECT_TRUE(ready && WaitForSingleObject(ready.Get(), 10000) == WAIT_OBJECT_0) << "the port was not taken";
        return holder;
    };
    constexpr std::wstring_view kHeld = L"Pelorin Console: servis çalışıyor; henüz program raporu yok";
    constexpr std::wstring_view kGone = L"Pelorin Console: servis ";
    AppProcess holder = holdPort();
    ASSERT_NO_FATAL_FAILURE(StartConsole());
    ASSERT_TRUE(IconTipBecomes(kHeld));
    const BalloonRecorder balloons;

    // Let go and held again every 16 s: each going since the time the icon's tooltip tells, each return between
    // the holder's start and the tooltip saying so.
    std::vector<std::wstring> goings;
    std::vector<Clock::time_point> goingsSeen;
    std::vector<Between> returns;
    auto next = Clock::now() + 16s;
    for (int i = 0; i < 5; ++i, next += 16s) {
        std::this_thread::sleep_until(next);
        if (i % 2 == 0) {
            holder.Kill();
            ASSERT_TRUE(WaitUntil([&] { return TrayIconTip(Icon()).ends_with(L" saatinden beri çalışmıyor"); }))
                << Utf8(TrayIconTip(Icon()));
            goings.push_back(TrayIconTip(Icon()).substr(kGone.size(), 8));
            goingsSeen.push_back(Clock::now());
        } else {
            const std::wstring from = ClockNow();
            holder = holdPort();
            ASSERT_TRUE(IconTipBecomes(kHeld));
            returns.push_back({from, ClockNow()});
        }
    }

    // The first going told after the grace; the return after it, the second going and its return a minute later in
    // one balloon; the third going, still within its grace then, not yet.
    ASSERT_TRUE(WaitUntil([&] { return balloons.Seen().size() >= 2; }, kBalloonGap)) << Described(balloons.Seen());
    // The third going's grace ends a few seconds after that balloon, and its news waits for the next minute: no
    // balloon within the patience that a balloon due at that grace's end would be given.
    EXPECT_FALSE(
        WaitUntil([&] { return balloons.Seen().size() > 2; },
                  std::chrono::ceil<std::chrono::milliseconds>(goingsSeen[2] + kBalloonPatience - Clock::now()),
                  100ms))
        << Described(balloons.Seen());
    const std::vector<BalloonSeen> seen = balloons.Seen();
    ASSERT_EQ(seen.size(), 2u) << Described(seen);
    EXPECT_EQ(seen[0].text, L"Servis " + goings[0] + L" saatinden beri çalışmıyor.");
    std::wsmatch parts;
    ASSERT_TRUE(
        std::regex_match(seen[1].text,
                         parts,
                         std::wregex(L"Servis (.{8}) saatinde durdu, (.{8}) saatinde yeniden çalışmaya başladı\\.")))
        << Utf8(seen[1].text);
    EXPECT_EQ(parts[1].str(), goings[1]);
    EXPECT_TRUE(Within(parts[2].str(), returns[1]));
}

} // namespace
