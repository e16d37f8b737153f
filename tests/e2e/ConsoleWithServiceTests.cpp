// The console and the service together, as an operator runs them: the real PelorinConsole.exe and the real
// PelorinPeer.exe copied into one folder (so they share TulPaths.ini), both set to a key and seed of their own,
// talking over 127.0.0.1 while the test reads the console's window. The bed covers the typical exchange (labels
// from the service's settings, panes from its pushes, Turkish letters of its log repaired on the Western code
// page, the goodbye the service hears), a service started after the console, a service restarted on another
// command port and taken up again by the console's own request, one killed while the console sends it commands,
// one that restarts for its update, nothing sent to a service while it runs, a service killed under a running
// console, a companion program started by a save with AutoRun and closed by its "Kapat", its lamp following,
// and the database password in nothing that either shows, writes or prints.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "AppProcess.h"
#include "ConsoleRun.h"
#include "FailureText.h"
#include "FakeService.h"
#include "ModalBox.h"
#include "ScratchFolder.h"
#include "ServiceRun.h"
#include "TestDatabase.h"
#include "Wait.h"
#include "WindowProbe.h"
#include "WinePath.h"
#include "base/WideText.h"
#include "formMainConsole/MainConsoleIds.h"
#include "watch/WatchIds.h"

#include <commctrl.h>

namespace {

using namespace std::chrono_literals;
using namespace harness;

// Not the link's defaults: a program that ignored its [Link] section could not talk to the other at all.
constexpr char kLinkSection[] = "[Link]\r\nLinkKey=72519\r\nLinkSeed=0x7E57BED5\r\n";
const LinkSecret kSecret{u"72519", 0x7E57BED5u};

constexpr std::uint16_t kCommandPort = 44481;
constexpr std::uint16_t kNewCommandPort = 44482;
constexpr std::chrono::milliseconds kPushInterval = 500ms;
// The console asks again every 10 seconds while no service has named its database.
constexpr std::chrono::milliseconds kPollInterval{kTimer1Interval};

const std::wstring kVersionLabel = L"Uyarlama: 7.3 Derleme: 5150";

const std::array<const char*, 4> kCompanionExes = {HALVAR_EXE, PENNICK_EXE, SORVENT_EXE, TAMRISK_EXE};

std::wstring PortLabel(std::uint16_t port) { return L"[PL Port: " + std::to_wstring(port) + L"]"; }

std::wstring PortsPane(std::uint16_t commandPort) {
    return L"UDP 127.0.0.1:44446 konsol istekleri\r\nUDP 127.0.0.1:" + std::to_wstring(commandPort) + L" komutlar";
}

std::wstring StartedLine(std::uint16_t commandPort, std::wstring_view version = L"7.3") {
    return L"Pelorin servisi başladı: sürüm " + std::wstring(version) + L", derleme 5150, komut portu " +
           std::to_wstring(commandPort) + L".";
}

// A service that starts without a word to the console: only the console's own "SET:" brings its SERVER.
constexpr char kSilentStart[] = "AnnounceAtStart=0\r\n";
// The lamps' tooltip while no service holds the console port.
constexpr std::wstring_view kServiceGone = L" saatinden beri çalışmıyor";
// The console looks at who holds the service's port every couple of seconds.
constexpr std::chrono::milliseconds kLookInterval{kServiceWatchInterval};
// Where the test reads what reaches the service's console port, when a program of its own holds that port.
constexpr std::uint16_t kRelayedPort = 44491;

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// One folder holding both programs and the companions, with their settings files; the console and the service
// are started and stopped by the tests.
class ConsoleWithService : public ::testing::Test {
protected:
    // The folder's name holds all six letters that the console repairs: the service names TulPaths.ini with its
    // full path in its log.
    ConsoleWithService() : folder_(L"pelorin-e2e-İŞĞışğ") {
        consoleExe_ = folder_.CopyIn(WinePathFromHost(PELORIN_CONSOLE_EXE));
        peerExe_ = folder_.CopyIn(WinePathFromHost(PELORIN_PEER_EXE));
        for (const char* exe : kCompanionExes) {
            companionExes_.push_back(folder_.CopyIn(WinePathFromHost(exe)));
        }
        folder_.WriteFile(L"PelorinConsole.ini", kLinkSection);
        WritePeerSettings(kCommandPort);
        WriteTulPaths();
    }

    ~ConsoleWithService() override {
        console_.Kill();
        peer_.Kill();
        // Nothing is set to start them, but a service that started one anyway must not leave it behind.
        for (const auto& exe : companionExes_) {
            for (const DWORD id : RunningProcessesOf(exe)) {
                KillProcessById(id);
            }
        }
    }

    static constexpr char kOwnDatabase[] = "Server=localhost\r\nDatabase=PelorinE2E\r\n"
                                           "User=operator\r\nPassword=E2e-Parola\r\n";

    // serviceLines: more keys of [Service], each closed by CR LF.
    void WritePeerSettings(std::uint16_t commandPort, std::string_view version = "7.3",
                           std::string_view database = kOwnDatabase, std::string_view serviceLines = "") {
        folder_.WriteFile(L"PelorinPeer.ini",
                          std::string(kLinkSection) + "[Service]\r\nCommandPort=" + std::to_string(commandPort) +
                              "\r\nVersion=" + std::string(version) +
                              "\r\nBuild=5150\r\nPushIntervalMs=" + std::to_string(kPushInterval.count()) + "\r\n" +
                              std::string(serviceLines) + "[Database]\r\n" + std::string(database));
    }

    // Every program on the companion copies here, none started by the service. UTF-16 with its byte-order mark,
    // so that the paths keep the folder's Turkish letters on a Western code page.
    void WriteTulPaths() {
        const wchar_t* names[] = {L"Halvar", L"Pennick", L"Sorvent", L"Tamrisk"};
        std::wstring text = L"\xFEFF";
        for (std::size_t row = 0; row < companionExes_.size(); ++row) {
            text += std::wstring(L"[") + names[row] + L"]\r\nDosyaYolu=" + companionExes_[row] +
                    L"\r\nAutoRun=0\r\nAutoRestart=0\r\n";
        }
        text += L"[Kurlar]\r\nOtomatikKurGetir=0\r\n[Mesaj]\r\nMesajAl=0\r\n";
        folder_.WriteFile(L"TulPaths.ini",
                          std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));
    }

    std::wstring FolderName() const {
        const std::wstring& path = folder_.Path();
        return FileNameOf(path.substr(0, path.size() - 1));
    }

    std::string PeerOutput() const { return peer_.Output(); }
    std::string PeerErrors() const { return peer_.Errors(); }

    // Starts the service and waits until it has said that it runs.
    void StartPeer(std::uint16_t commandPort, std::wstring_view version = L"7.3") {
        ASSERT_TRUE(peer_.Start(peerExe_, Utf8(StartedLine(commandPort, version))));
    }

    // A program of its own holding the service's console port and passing on to kRelayedPort what reaches it;
    // empty when it did not take the port.
    static AppProcess HoldServicePort() {
        const std::wstring readyName = L"PelorinServicePortHeld" + std::to_wstring(GetCurrentProcessId());
        const UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, readyName.c_str()));
        AppProcess holder = AppProcess::Launch(
            WinePathFromHost(PORT_HOLDER_EXE), {}, readyName + L" 44446 " + std::to_wstring(kRelayedPort));
        if (!ready || WaitForSingleObject(ready.Get(), 10000) != WAIT_OBJECT_0) return {};
        return holder;
    }

    void StartConsole() { ASSERT_TRUE(console_.Start(consoleExe_)); }

    std::wstring Text(std::wstring_view designerName) const { return console_.Text(designerName); }
    ::testing::AssertionResult Shows(std::wstring_view designerName, const Expected& expected,
                                     std::chrono::milliseconds timeout = kPatience) const {
        return console_.Shows(designerName, expected, timeout);
    }

    // The tooltip of the lamp of Halvar, as the operator reads it with the mouse over the lamp.
    std::wstring LampTooltip() const { return ToolTextOf(console_.Main(), console_.Control(L"PanelHalvarStatus")); }

    // Waits until the lamps' tooltip says that no service runs (gone) or no longer says so.
    ::testing::AssertionResult TooltipTellsServiceGone(bool gone) const {
        std::wstring tip;
        if (WaitUntil([&] {
                tip = LampTooltip();
                return (tip.find(kServiceGone) != std::wstring::npos) == gone;
            })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the lamp's tooltip reads \"" << Utf8(tip) << "\"";
    }

    // The test command's PostgreSQL server with a fresh PROGRAMSTATUS in pelorin_a.
    static void PrepareDatabase() {
        ASSERT_FALSE(db_test::AdminPassword().empty())
            << "no test database server: run the tests through scripts/test.sh, which starts one";
        db_test::PrepareServer();
        db_test::RecreateProgramStatus(u"pelorin_a");
    }

    // The service's settings lines that name pelorin_a with the console's login.
    static std::string ConsoleLogin() {
        return "Server=127.0.0.1\r\nDatabase=pelorin_a\r\nUser=" + Utf8(AsWide(db_test::kConsoleUser)) +
               "\r\nPassword=" + Utf8(AsWide(db_test::kConsolePassword)) + "\r\n";
    }

    void ShowCompanionTab() {
        ASSERT_TRUE(SelectTabByKeys(console_.Control(L"PageControl1"), 3));
        ASSERT_TRUE(BringToForeground(console_.Main()));
    }

    // "Çalıştır/Yeniden Başlat" of Halvar reaches the service at the command port it announced: it starts
    // Halvar and reports it.
    void RunHalvarThroughTheService() {
        ASSERT_TRUE(RunningProcessesOf(companionExes_[0]).empty());
        Click(console_.Control(L"BitBtnHalvarRun"));
        EXPECT_TRUE(WaitUntil([&] { return !RunningProcessesOf(companionExes_[0]).empty(); })) << PeerOutput();
        EXPECT_TRUE(WaitUntil([&] {
            return PeerOutput().find("Halvar ba\xC5\x9Flat\xC4\xB1ld\xC4\xB1.") != std::string::npos;
        })) << PeerOutput();
    }

    // What the operator reads on the console: both labels, the connection count and the three panes.
    std::array<std::wstring, 6> Screen() const {
        return {
            Text(L"txtVersion"), Text(L"LabelPort"), Text(L"Edit1"), Text(L"Memo1"), Text(L"Memo3"), Text(L"MemoLog")};
    }

    ScratchFolder folder_;
    std::wstring consoleExe_;
    std::wstring peerExe_;
    std::vector<std::wstring> companionExes_;
    ServiceRun peer_;
    ConsoleRun console_;
};

TEST_F(ConsoleWithService, ShowsWhatTheRunningServiceReportsAndSaysGoodbyeOnClose) {
    ASSERT_NO_FATAL_FAILURE(StartPeer(kCommandPort));
    ASSERT_NO_FATAL_FAILURE(StartConsole());

    // Nothing else can come if the two do not understand each other.
    ASSERT_TRUE(Shows(L"txtVersion", Is(kVersionLabel)));
    EXPECT_TRUE(Shows(L"LabelPort", Is(PortLabel(kCommandPort))));
    // The service counts the console once the console's SET: has reached it.
    EXPECT_TRUE(Shows(L"Edit1", Is(L"1")));
    EXPECT_TRUE(Shows(L"Memo1", StartsWith(L"127.0.0.1 Pelorin Console, bağlandı ")));
    EXPECT_TRUE(Shows(L"Memo3", Is(PortsPane(kCommandPort))));

    // The service writes its log in the Turkish code page; the console reads bytes in the Western one and repairs
    // the six letters that the two pages place differently.
    EXPECT_EQ(GetACP(), 1252u) << "on another code page the log below does not need the console's repair";
    ASSERT_TRUE(Shows(L"MemoLog", Holds(L"Konsol bağlandı; sunucu bilgileri gönderildi.")));
    EXPECT_TRUE(Shows(L"MemoLog", Holds(StartedLine(kCommandPort))));
    EXPECT_TRUE(Shows(L"MemoLog", Holds(L"Ayarlar okundu: ")));
    EXPECT_TRUE(Shows(L"MemoLog", Holds(L"\\" + FolderName() + L"\\TulPaths.ini")));
    // Read from the TulPaths.ini laid out here: notifications are on when the file does not say otherwise.
    EXPECT_TRUE(Shows(L"MemoLog", Holds(L"Bildirim mesajlarını alma: kapalı.")));
    for (const wchar_t western : std::wstring_view(L"\u00D0\u00DD\u00DE\u00F0\u00FD\u00FE")) {
        EXPECT_TRUE(Shows(L"MemoLog", HoldsNot(std::wstring(1, western)), 0ms));
    }
    EXPECT_TRUE(DialogsOf(console_.Id()).empty());

    Click(console_.Control(L"BitBtn1"));
    const auto code = console_.Process().WaitForExit(kPatience);
    ASSERT_TRUE(code) << "the console did not end";
    EXPECT_EQ(*code, 0u);
    // Its OUT: reached the service, scrambled with the same key and seed.
    EXPECT_TRUE(WaitUntil([&] { return PeerOutput().find("Konsol ayr\xC4\xB1ld\xC4\xB1.") != std::string::npos; }))
        << PeerOutput();
    EXPECT_TRUE(peer_.IsRunning());
}

// The lamp's colour as the screen shows it, and its caption, once they agree with the running state.
::testing::AssertionResult LampFollows(HWND lamp, bool running) {
    const COLORREF color = running ? RGB(0, 255, 0) : RGB(255, 0, 0);
    const std::wstring caption = running ? L"Çalışıyor" : L"Çalışmıyor";
    if (WaitUntil([&] { return TextOf(lamp) == caption && ScreenColorAt(lamp, POINT{4, 4}) == color; })) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the lamp shows \"" << Utf8(TextOf(lamp)) << "\" in colour " << std::hex
                                         << ScreenColorAt(lamp, POINT{4, 4});
}

TEST_F(ConsoleWithService, SavingWithAutoRunStartsTheProgramAndKapatClosesItWhileItsLampFollows) {
    ASSERT_NO_FATAL_FAILURE(StartPeer(kCommandPort));
    ASSERT_NO_FATAL_FAILURE(StartConsole());
    ASSERT_TRUE(Shows(L"LabelPort", Is(PortLabel(kCommandPort))));
    ASSERT_TRUE(SelectTabByKeys(console_.Control(L"PageControl1"), 3));
    ASSERT_TRUE(BringToForeground(console_.Main()));
    const HWND lamp = console_.Control(L"PanelHalvarStatus");
    ASSERT_NE(lamp, nullptr);
    // Nothing is set to start: the service reports Halvar as not running.
    EXPECT_TRUE(LampFollows(lamp, false));
    EXPECT_TRUE(RunningProcessesOf(companionExes_[0]).empty());

    const HWND autoRun = console_.Control(L"ChkHalvarAutoRun");
    Click(autoRun);
    ASSERT_TRUE(WaitUntil([&] { return CheckStateOf(autoRun) == BST_CHECKED; }));
    Click(console_.Control(L"BitBtn2"));
    const HWND box = WaitForDialog(console_.Id(), L"Tulvaro Pelorin Console");
    ASSERT_NE(box, nullptr) << "no confirmation";
    EXPECT_EQ(DialogMessageOf(box), L"Ayarlar kaydedildi.");
    PressButton(box, L"TAMAM");

    // On READSETTINGS: the service starts the program from the path in the file, and reports it.
    EXPECT_TRUE(WaitUntil([&] { return !RunningProcessesOf(companionExes_[0]).empty(); })) << PeerOutput();
    EXPECT_TRUE(LampFollows(lamp, true));
    EXPECT_TRUE(RunningProcessesOf(companionExes_[1]).empty()) << "only Halvar was set to start";

    Click(console_.Control(L"BitBtn3"));
    EXPECT_TRUE(WaitUntil([&] { return RunningProcessesOf(companionExes_[0]).empty(); })) << PeerOutput();
    EXPECT_TRUE(LampFollows(lamp, false));
    EXPECT_TRUE(DialogsOf(console_.Id()).empty());
}

TEST_F(ConsoleWithService, FillsItsLabelsOnceAServiceStartsAfterIt) {
    ASSERT_NO_FATAL_FAILURE(StartConsole());
    EXPECT_EQ(Text(L"txtVersion"), L"Uyarlama: ");
    EXPECT_EQ(Text(L"LabelPort"), L"[]");
    EXPECT_EQ(Text(L"MemoLog"), L"");

    ASSERT_NO_FATAL_FAILURE(StartPeer(kCommandPort));
    // From the service's SERVER when it starts, or else from the console's next SET:.
    ASSERT_TRUE(Shows(L"txtVersion", Is(kVersionLabel), kPollInterval + kPatience));
    EXPECT_TRUE(Shows(L"LabelPort", Is(PortLabel(kCommandPort)), kPollInterval + kPatience));
    EXPECT_TRUE(Shows(L"Memo3", Is(PortsPane(kCommandPort))));
    EXPECT_TRUE(Shows(L"MemoLog", Holds(StartedLine(kCommandPort))));
    // Its vain requests before the service came raised no error.
    EXPECT_TRUE(DialogsOf(console_.Id()).empty());
    EXPECT_TRUE(WaitUntilResponsive(console_.Main()));
}

TEST_F(ConsoleWithService, AsksAServiceThatStartedAgainAndFollowsItToItsNewCommandPort) {
    ASSERT_NO_FATAL_FAILURE(StartPeer(kCommandPort));
    ASSERT_NO_FATAL_FAILURE(StartConsole());
    ASSERT_TRUE(Shows(L"LabelPort", Is(PortLabel(kCommandPort))));
    ASSERT_NO_FATAL_FAILURE(ShowCompanionTab());
    EXPECT_TRUE(TooltipTellsServiceGone(false));

    ASSERT_TRUE(peer_.Stop());
    EXPECT_TRUE(Shows(L"MemoLog", Holds(L"Pelorin servisi durduruldu.")));
    // The lamps keep the look of the last report; their tooltip says since when no service runs.
    EXPECT_TRUE(TooltipTellsServiceGone(true));
    EXPECT_TRUE(LampTooltip().starts_with(L"Son rapor: ")) << Utf8(LampTooltip());

    // The new service says nothing at its start: only the console's own "SET:" brings its SERVER.
    WritePeerSettings(kNewCommandPort, "7.4", kOwnDatabase, kSilentStart);
    ASSERT_NO_FATAL_FAILURE(StartPeer(kNewCommandPort, L"7.4"));
    EXPECT_TRUE(WaitUntil([&] {
        return PeerOutput().find("Konsol ba\xC4\x9Fland\xC4\xB1; sunucu bilgileri g\xC3\xB6nderildi.") !=
               std::string::npos;
    })) << PeerOutput();
    EXPECT_TRUE(Shows(L"LabelPort", Is(PortLabel(kNewCommandPort))));
    EXPECT_TRUE(Shows(L"txtVersion", Is(L"Uyarlama: 7.4 Derleme: 5150")));
    EXPECT_TRUE(Shows(L"Memo3", Is(PortsPane(kNewCommandPort))));
    // The log pane is the new service's whole log, nothing of the old one kept.
    EXPECT_TRUE(Shows(L"MemoLog", Holds(StartedLine(kNewCommandPort, L"7.4"))));
    EXPECT_TRUE(Shows(L"MemoLog", HoldsNot(StartedLine(kCommandPort))));
    EXPECT_TRUE(TooltipTellsServiceGone(false));

    ASSERT_NO_FATAL_FAILURE(RunHalvarThroughTheService());
    EXPECT_TRUE(DialogsOf(console_.Id()).empty());
}

TEST_F(ConsoleWithService, TakesUpAServiceStartedAfterOneKilledWhileItWasSentCommands) {
    ASSERT_NO_FATAL_FAILURE(StartPeer(kCommandPort));
    ASSERT_NO_FATAL_FAILURE(StartConsole());
    ASSERT_TRUE(Shows(L"LabelPort", Is(PortLabel(kCommandPort))));
    ASSERT_NO_FATAL_FAILURE(ShowCompanionTab());
    WritePeerSettings(kNewCommandPort, "7.4", kOwnDatabase, kSilentStart);

    // "Kapat" of Halvar again and again, the service ended by TerminateProcess in the middle; the commands after
    // it are lost without a word, as any command sent where nothing listens.
    const HWND close = console_.Control(L"BitBtn3");
    for (int i = 0; i < 10; ++i) {
        Click(close);
        if (i == 4) {
            peer_.Kill();
        }
    }
    ASSERT_TRUE(WaitUntilResponsive(console_.Main()));
    EXPECT_TRUE(TooltipTellsServiceGone(true));
    ASSERT_NO_FATAL_FAILURE(StartPeer(kNewCommandPort, L"7.4"));

    EXPECT_TRUE(Shows(L"LabelPort", Is(PortLabel(kNewCommandPort))));
    EXPECT_TRUE(Shows(L"txtVersion", Is(L"Uyarlama: 7.4 Derleme: 5150")));
    EXPECT_TRUE(Shows(L"Memo3", Is(PortsPane(kNewCommandPort))));
    EXPECT_TRUE(Shows(L"MemoLog", HoldsNot(StartedLine(kCommandPort))));
    ASSERT_NO_FATAL_FAILURE(RunHalvarThroughTheService());
    EXPECT_TRUE(LampFollows(console_.Control(L"PanelHalvarStatus"), true));
    EXPECT_TRUE(TooltipTellsServiceGone(false));
    EXPECT_TRUE(DialogsOf(console_.Id()).empty());
}

TEST_F(ConsoleWithService, SendsNothingToARunningServiceAndAsksOneThatComesBackUntilItNamesADatabase) {
    // The service's console port is held by a process of its own, as a service holds it, which passes on to the
    // test whatever reaches it; the test counts it.
    std::optional<FakeService> service(std::in_place, kSecret, kRelayedPort);
    AppProcess holder = HoldServicePort();
    ASSERT_TRUE(holder);
    ASSERT_NO_FATAL_FAILURE(StartConsole());
    ASSERT_TRUE(service->WaitFor(u"SET:"));
    const std::u16string server = FieldMessage(
        {u"SERVER", u"localhost", u"PelorinE2E", u"operator", u"", u"", u"", u"", u"", u"", u"7.3", u"5150", u"44481"});
    service->Send(server);
    ASSERT_TRUE(Shows(L"LabelPort", Is(PortLabel(kCommandPort))));

    // Several of the console's looks at the port go by. A look reads the system's table and sends nothing, so no
    // event tells that one was made: three of the console's intervals between them.
    std::this_thread::sleep_for(3 * kLookInterval);
    ASSERT_TRUE(service->Flush());
    const auto sent = service->TakeAll();
    EXPECT_TRUE(sent.empty()) << sent.size() << " datagram(s) reached the running service, the first "
                              << Utf8(AsWide(sent.front().text));

    holder.Kill();
    ASSERT_TRUE(TooltipTellsServiceGone(true));
    holder = HoldServicePort();
    ASSERT_TRUE(holder);
    // Asked at once and again every 10 seconds, as at the console's start, until a SERVER names a database.
    ASSERT_TRUE(service->WaitFor(u"SET:"));
    ASSERT_TRUE(service->WaitFor(u"SET:", kPollInterval + kPatience));
    EXPECT_TRUE(TooltipTellsServiceGone(false));
    service->Send(server);
    EXPECT_TRUE(DialogsOf(console_.Id()).empty());
}

TEST_F(ConsoleWithService, KeepsItsLastTextsAndRunsOnWhenTheServiceIsKilled) {
    ASSERT_NO_FATAL_FAILURE(StartPeer(kCommandPort));
    ASSERT_NO_FATAL_FAILURE(StartConsole());
    ASSERT_TRUE(Shows(L"LabelPort", Is(PortLabel(kCommandPort))));
    ASSERT_TRUE(Shows(L"Edit1", Is(L"1")));
    ASSERT_TRUE(Shows(L"Memo1", StartsWith(L"127.0.0.1 Pelorin Console")));
    ASSERT_TRUE(Shows(L"Memo3", Is(PortsPane(kCommandPort))));
    ASSERT_TRUE(Shows(L"MemoLog", Holds(L"Konsol bağlandı")));
    const auto before = Screen();

    peer_.Kill();
    // The console learns of the service's end from the port (it pushes nothing more): once the lamps' tooltip
    // tells it, whatever the going changes has been changed.
    EXPECT_TRUE(TooltipTellsServiceGone(true));
    EXPECT_EQ(Screen(), before);
    EXPECT_TRUE(WaitUntilResponsive(console_.Main(), 2s));
    EXPECT_TRUE(DialogsOf(console_.Id()).empty());

    // In the dead service's place, to hear the goodbye.
    std::optional<FakeService> listener;
    ASSERT_TRUE(WaitUntil([&] {
        try {
            listener.emplace(kSecret);
            return true;
        } catch (const std::runtime_error&) {
            return false;
        }
    })) << "port 44446 stayed taken after the service was killed";
    PostMessageW(console_.Main(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(listener->WaitFor(u"OUT:"));
    const auto code = console_.Process().WaitForExit(kPatience);
    ASSERT_TRUE(code) << "the console did not end";
    EXPECT_EQ(*code, 0u);
}

} // namespace

namespace {

// The whole request: the operator's "&Evet" raises the flag in the database that the service named, the service
// notices it, runs its update (it takes on the version its settings file now names and announces it) and lowers
// the flag. The database is the test command's PostgreSQL server, which both programs reach over ODBC.
TEST_F(ConsoleWithService, EvetMakesTheServiceRunItsUpdateAndLowerTheFlag) {
    ASSERT_NO_FATAL_FAILURE(PrepareDatabase());
    db_test::TestDatabase database(u"pelorin_a");
    const std::string login = ConsoleLogin();
    WritePeerSettings(kCommandPort, "7.3", login);
    ASSERT_NO_FATAL_FAILURE(StartPeer(kCommandPort));
    ASSERT_NO_FATAL_FAILURE(StartConsole());
    ASSERT_TRUE(Shows(L"txtVersion", Is(kVersionLabel)));
    ASSERT_TRUE(Shows(L"MemoLog", Holds(L"Veritabanına bağlanıldı: pelorin_a")));

    // The update that the service will run.
    WritePeerSettings(kCommandPort, "7.4", login);
    ASSERT_TRUE(ClickToolbarButton(console_.Control(L"ToolBar1"), 0));
    const HWND box = WaitForDialog(console_.Id(), L"Onay");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(PressButton(box, L"&Evet"));

    EXPECT_TRUE(Shows(L"MemoLog", Holds(L"Güncelleme isteği alındı (TulvaroDownload).")));
    EXPECT_TRUE(Shows(L"MemoLog", Holds(L"Güncelleme tamamlandı: sürüm 7.4, derleme 5150.")));
    EXPECT_TRUE(Shows(L"txtVersion", Is(L"Uyarlama: 7.4 Derleme: 5150")));
    EXPECT_TRUE(Shows(L"MemoLog", Holds(L"Güncelleme bayrağı indirildi.")));
    EXPECT_EQ(database.Integer(u"SELECT count(*) FROM PROGRAMSTATUS"), 1);
    EXPECT_EQ(database.Integer(u"SELECT STATUS FROM PROGRAMSTATUS WHERE NAME = 'TulvaroDownload'"), 0);
    EXPECT_TRUE(DialogsOf(console_.Id()).empty());
    EXPECT_TRUE(Shows(L"MemoLog", HoldsNot(L"Veritabanı hatası"), 0ms));
}

} // namespace

namespace {

// The update as a real service runs it: it ends and starts anew, and the new service tells the console the
// version it now runs.
TEST_F(ConsoleWithService, GuncelleMakesTheServiceRestartForItsUpdateAndTheConsoleShowsTheNewVersion) {
    ASSERT_NO_FATAL_FAILURE(PrepareDatabase());
    db_test::TestDatabase database(u"pelorin_a");
    const std::string login = ConsoleLogin();
    constexpr char kRestartingUpdate[] = "RestartOnUpdate=1\r\n";
    WritePeerSettings(kCommandPort, "7.3", login, kRestartingUpdate);
    ASSERT_NO_FATAL_FAILURE(StartPeer(kCommandPort));
    ASSERT_NO_FATAL_FAILURE(StartConsole());
    ASSERT_TRUE(Shows(L"txtVersion", Is(kVersionLabel)));
    ASSERT_TRUE(Shows(L"MemoLog", Holds(L"Veritabanına bağlanıldı: pelorin_a")));

    // The version that the restarted service will run.
    WritePeerSettings(kCommandPort, "7.4", login, kRestartingUpdate);
    ASSERT_TRUE(ClickToolbarButton(console_.Control(L"ToolBar1"), 0));
    const HWND box = WaitForDialog(console_.Id(), L"Onay");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(PressButton(box, L"&Evet"));

    // The old service lowers the flag, ends, and a new process of it takes its ports.
    const auto code = peer_.Process().WaitForExit(kPatience);
    ASSERT_TRUE(code) << "the service did not end for its update: " << PeerOutput();
    EXPECT_EQ(*code, 0u) << PeerErrors();
    EXPECT_NE(PeerOutput().find(Utf8(L"Servis güncelleme için yeniden başlatılıyor.")), std::string::npos)
        << PeerOutput();
    EXPECT_TRUE(WaitUntil([&] {
        return PeerOutput().find(Utf8(StartedLine(kCommandPort, L"7.4"))) != std::string::npos;
    })) << PeerOutput()
        << PeerErrors();
    EXPECT_EQ(RunningProcessesOf(peerExe_).size(), 1u);

    EXPECT_TRUE(Shows(L"txtVersion", Is(L"Uyarlama: 7.4 Derleme: 5150")));
    EXPECT_TRUE(Shows(L"MemoLog", Holds(StartedLine(kCommandPort, L"7.4"))));
    EXPECT_TRUE(Shows(L"MemoLog", Holds(L"Veritabanına bağlanıldı: pelorin_a")));
    // The flag went down before the restart, so the new service does not update again.
    EXPECT_EQ(database.Integer(u"SELECT STATUS FROM PROGRAMSTATUS WHERE NAME = 'TulvaroDownload'"), 0);
    EXPECT_EQ(CountOf(PeerOutput(), Utf8(L"Güncelleme isteği alındı (TulvaroDownload).")), 1u) << PeerOutput();
    EXPECT_TRUE(DialogsOf(console_.Id()).empty());
}

} // namespace

namespace {

// A password that nothing else in the bed holds, in plain ASCII so that its bytes are the same in every code
// page and UTF-8, and easy to find in UTF-16 as well.
constexpr char kDistinctPassword[] = "Zq7Vx2GizliKw9";

bool HoldsPassword(std::string_view bytes) {
    const std::string_view ascii(kDistinctPassword);
    std::string utf16;
    for (const char c : ascii) {
        utf16 += c;
        utf16 += '\0';
    }
    return bytes.find(ascii) != std::string_view::npos || bytes.find(utf16) != std::string_view::npos;
}

// Every file under folder, by its path.
std::vector<std::wstring> FilesUnder(const std::wstring& folder) {
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return files;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            for (auto& file : FilesUnder(folder + name + L"\\"))
                files.push_back(std::move(file));
        } else {
            files.push_back(folder + name);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return files;
}

// The service names the database with a password of its own; every way the console's update can fail and the
// save's refusal and success leave that password in no window of the console (its boxes read while they are
// open), in no file that either program writes into their folder, and in nothing that either prints.
TEST_F(ConsoleWithService, ThePasswordIsInNoWindowFileOrOutputWhateverFails) {
    ASSERT_NO_FATAL_FAILURE(PrepareDatabase());
    const std::u16string password = BytesToText(kDistinctPassword, CP_UTF8);
    auto admin = std::make_unique<db_test::TestDatabase>(u"pelorin_a");
    admin->Execute(u"DROP ROLE IF EXISTS pelorin_gizli");
    admin->Execute(u"CREATE ROLE pelorin_gizli LOGIN PASSWORD '" + password + u"'");
    admin->Execute(u"GRANT SELECT, INSERT, UPDATE ON PROGRAMSTATUS TO pelorin_gizli");
    admin->Execute(u"GRANT USAGE ON SEQUENCE programstatus_programstatusid_seq TO pelorin_gizli");
    admin->Execute(u"INSERT INTO PROGRAMSTATUS (NAME, STATUS) VALUES ('TulvaroDownload', 0)");
    WritePeerSettings(kCommandPort,
                      "7.3",
                      std::string("Server=127.0.0.1\r\nDatabase=pelorin_a\r\nUser=pelorin_gizli\r\nPassword=") +
                          kDistinctPassword + "\r\n");
    ASSERT_NO_FATAL_FAILURE(StartPeer(kCommandPort));
    ASSERT_TRUE(console_.Start(AppProcess::LaunchWithOutput(
        consoleExe_, folder_.PathOf(L"console-out.txt"), folder_.PathOf(L"console-err.txt"))));
    ASSERT_TRUE(Shows(L"txtVersion", Is(kVersionLabel)));
    ASSERT_TRUE(Shows(L"MemoLog", Holds(L"Veritabanına bağlanıldı: pelorin_a")));

    const std::wstring secret = AsWide(password);
    const auto expectNoPasswordOnScreen = [&](const char* when) {
        for (const HWND top : TopLevelWindows({}, console_.Id())) {
            std::vector<HWND> windows = Descendants(top);
            windows.insert(windows.begin(), top);
            for (const HWND window : windows) {
                EXPECT_EQ(TextOf(window).find(secret), std::wstring::npos)
                    << when << ": a window of the console shows the password: " << Utf8(TextOf(window));
            }
        }
    };
    // Answers the box that names the failure, after reading every window while it is open.
    const auto answerErrorBox = [&](const char* when) {
        HWND box = nullptr;
        EXPECT_TRUE(WaitUntil([&] {
            for (const HWND dialog : DialogsOf(console_.Id()))
                if (TextOf(dialog) == L"Tulvaro Pelorin Console") box = dialog;
            return box != nullptr;
        })) << when
            << ": no box";
        if (box == nullptr) return std::wstring();
        expectNoPasswordOnScreen(when);
        const std::wstring message = DialogMessageOf(box);
        EXPECT_TRUE(PressButton(box, L"TAMAM")) << when;
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); })) << when;
        return message;
    };
    const auto confirmUpdate = [&] {
        ASSERT_TRUE(ClickToolbarButton(console_.Control(L"ToolBar1"), 0));
        const HWND question = WaitForDialog(console_.Id(), L"Onay");
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(PressButton(question, L"&Evet"));
    };
    expectNoPasswordOnScreen("after SERVER");

    const struct {
        const char* what;
        std::u16string breaks, mends;
        std::wstring_view reason;
    } failures[] = {
        {"refused login",
         u"ALTER ROLE pelorin_gizli PASSWORD 'Baska-Parola-1'",
         u"ALTER ROLE pelorin_gizli PASSWORD '" + password + u"'",
         L"password authentication failed"},
        {"missing table",
         u"ALTER TABLE PROGRAMSTATUS RENAME TO PROGRAMSTATUS_YEDEK",
         u"ALTER TABLE PROGRAMSTATUS_YEDEK RENAME TO PROGRAMSTATUS",
         L"[42P01]"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.what);
        admin->Execute(failure.breaks);
        ASSERT_NO_FATAL_FAILURE(confirmUpdate());
        const std::wstring message = answerErrorBox(failure.what);
        EXPECT_NE(message.find(failure.reason), std::wstring::npos) << Utf8(message);
        admin->Execute(failure.mends);
    }
    {
        SCOPED_TRACE("server away");
        admin.reset();
        db_test::StoppedServer stopped;
        ASSERT_TRUE(stopped.Stopped()) << "pg_ctl stop failed";
        ASSERT_NO_FATAL_FAILURE(confirmUpdate());
        const std::wstring message = answerErrorBox("server away");
        EXPECT_NE(message.find(L"Veritabanına bağlanılamadı."), std::wstring::npos) << Utf8(message);
        // The service finds its database away too, and says so.
        EXPECT_TRUE(Shows(L"MemoLog", Holds(L"Veritabanı hatası")));
        expectNoPasswordOnScreen("the service's report of the database away");
        ASSERT_TRUE(stopped.Restart()) << "pg_ctl start failed";
        admin = std::make_unique<db_test::TestDatabase>(u"pelorin_a");
    }
    {
        SCOPED_TRACE("conflict");
        db_test::TestDatabase holder(u"pelorin_a");
        holder.SetAutoCommit(false);
        holder.Integer(u"SELECT STATUS FROM PROGRAMSTATUS WHERE NAME = 'TulvaroDownload' FOR UPDATE");
        ASSERT_NO_FATAL_FAILURE(confirmUpdate());
        ASSERT_TRUE(WaitUntil([&] {
            return admin->Integer(u"SELECT count(*) FROM pg_stat_activity WHERE usename = 'pelorin_gizli' AND "
                                  u"wait_event_type = 'Lock'") == 1;
        })) << "the console's update did not wait for the row";
        holder.Execute(u"UPDATE PROGRAMSTATUS SET STATUS = 7");
        holder.Commit();
        const std::wstring message = answerErrorBox("conflict");
        EXPECT_NE(message.find(L"başkası tarafından"), std::wstring::npos) << Utf8(message);
    }
    {
        SCOPED_TRACE("save refused, then saved");
        const std::wstring file = folder_.PathOf(L"TulPaths.ini");
        UniqueHandle held(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        Click(console_.Control(L"BitBtn2"));
        EXPECT_NE(answerErrorBox("save refused").find(L"Unable to write to"), std::wstring::npos);
        held.Reset();
        Click(console_.Control(L"BitBtn2"));
        EXPECT_EQ(answerErrorBox("saved"), L"Ayarlar kaydedildi.");
        EXPECT_TRUE(Shows(L"MemoLog", Holds(L"Ayarlar okundu: ")));
    }
    expectNoPasswordOnScreen("at the end");

    // Both end as they do for an operator, so that all they write is written.
    PostMessageW(console_.Main(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(console_.Process().WaitForExit(kPatience)) << "the console did not end";
    ASSERT_TRUE(peer_.Stop());
    for (const std::wstring& path : FilesUnder(folder_.Path())) {
        // The service's settings, which the test wrote, are where the password belongs.
        if (FileNameOf(path) == L"PelorinPeer.ini") continue;
        EXPECT_FALSE(HoldsPassword(ReadWholeFile(path))) << "the password is in " << Utf8(path);
    }
    for (const wchar_t* written : {L"console-out.txt", L"console-err.txt", L"service-out.txt", L"TulPaths.ini"})
        EXPECT_TRUE(folder_.Exists(written)) << Utf8(written);
    EXPECT_NE(PeerOutput().find("Veritaban"), std::string::npos) << "the service printed nothing of its database";
    for (const wchar_t* name : {L"console-out.txt", L"console-err.txt"}) {
        const std::wstring path = folder_.PathOf(name);
        WaitUntil([&] { return DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND; }, 5s);
    }
}

} // namespace
