// PelorinPeer.exe as the console meets it: the real program in a folder of its own with its settings files,
// the test in the console's place on 127.0.0.1:44445, real companion programs started and closed.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "FailureText.h"
#include "FakeService.h"
#include "ScratchFolder.h"
#include "ServiceRun.h"
#include "Wait.h"
#include "WinePath.h"
#include "link/LinkMessages.h"
#include "link/Udp.h"
#include "base/WideText.h"
#include "db/ConnectionString.h"
#include "db/Odbc.h"

namespace {

using namespace std::chrono_literals;
using harness::KillProcessById;
using harness::kPatience;
using harness::RunningProcessesOf;
using harness::Utf8;

constexpr std::uint16_t kCommandPort = 44471;
constexpr char kPassword[] = "S3cret-Parola";
// A driver that no driver list holds: the database is out of reach at once, whatever the machine has.
constexpr char kNoDriver[] = "Pelorin No Such Driver";
const std::array<std::wstring, 4> kPrograms = {L"Halvar", L"Pennick", L"Sorvent", L"Tamrisk"};

std::wstring BinFolder() { return harness::WinePathFromHost(PEER_BIN_DIR "/"); }

bool Contains(std::u16string_view text, std::u16string_view part) {
    return text.find(part) != std::u16string_view::npos;
}

std::size_t CountOf(std::u16string_view text, std::u16string_view part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::u16string_view::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

bool HasWindowTitled(DWORD processId, const std::wstring& title) {
    struct Search {
        DWORD id;
        const std::wstring* title;
        bool found;
    } search{processId, &title, false};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t text[64] = {};
            GetWindowTextW(window, text, 64);
            if (owner == s->id && *s->title == text) {
                s->found = true;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct Pushed {
    InboundMessage message; // as the console's receive path reads it
    std::u16string repaired;
    std::size_t bytes = 0;
};

// A PelorinPeer.exe of its own in a scratch folder, with copies of the four companion programs, and the
// console's end of the link.
class PeerFixture : public ::testing::Test {
protected:
    PeerFixture() : folder_(L"pelorin-peer"), console_(secret_, harness::kConsolePort, harness::kServiceConsolePort) {
        peerExe_ = folder_.CopyIn(BinFolder() + L"PelorinPeer.exe");
        for (const auto& name : kPrograms) {
            folder_.CopyIn(BinFolder() + name + L".exe");
        }
        WritePeerSettings(
            "[Link]\r\nLinkKey=54321\r\nLinkSeed=0x1A2B3C4D\r\n"
            "[Service]\r\nCommandPort=44471\r\nVersion=9.7\r\nBuild=4242\r\nPushIntervalMs=300\r\n"
            "[Database]\r\nServer=sql-test\r\nDatabase=/tmp/pelorin-peer-test.db\r\nUser=operator\r\nPassword=" +
            std::string(kPassword) + "\r\nDriver=" + kNoDriver + "\r\n");
    }

    ~PeerFixture() override { KillAllStarted(); }

    std::wstring ExeOf(std::size_t row) const { return folder_.PathOf(kPrograms[row] + L".exe"); }

    void WritePeerSettings(const std::string& text) { folder_.WriteFile(L"PelorinPeer.ini", text); }
    void WriteTulPaths(const std::string& text) { folder_.WriteFile(L"TulPaths.ini", text); }

    // A TulPaths.ini section as the console writes it, with the program's copy in the scratch folder.
    std::string Section(std::size_t row, std::string_view autoRun, std::string_view autoRestart = "0",
                        std::optional<std::wstring> path = std::nullopt) const {
        std::string text = "[";
        text += Utf8(kPrograms[row]);
        text += "]\r\nDosyaYolu=";
        text += Utf8(path.value_or(ExeOf(row)));
        text += "\r\nAutoRun=";
        text += autoRun;
        text += "\r\nAutoRestart=";
        text += autoRestart;
        text += "\r\n";
        return text;
    }

    // Starts the peer and waits until it answers SET:, as the console polls for it, and has told in its log how
    // its database stands.
    void StartPeer() {
        ASSERT_NO_THROW(peer_.Launch(peerExe_));
        std::optional<Pushed> server;
        for (int attempt = 0; attempt < 30 && !server; ++attempt) {
            console_.Send(u"SET:");
            server = WaitForPush([](const Pushed& p) { return p.message.kind == InboundKind::Server; }, 1s);
        }
        // What the peer said and whether it still runs, so that a start that went wrong can be told apart.
        ASSERT_TRUE(server) << "the peer never answered SET: (still running: " << (PeerRuns() ? "yes" : "no")
                            << ")\nits output:\n"
                            << peer_.Output() << "\nits errors:\n"
                            << peer_.Errors();
        // The service's database is watched on a thread of its own, whose first report reaches the log when it
        // comes: a test that reads the log line by line begins after it.
        ASSERT_TRUE(WaitForLog(u"Veritaban")) << "the peer never told how its database stands";
    }

    // The program's output goes to <outputName>.txt and its errors to <outputName>-err.txt in the folder;
    // nullptr when it does not start.
    HANDLE Launch(const std::wstring& exe, const std::wstring& outputName) {
        try {
            started_.push_back(harness::AppProcess::LaunchWithOutput(
                exe, folder_.PathOf(outputName + L".txt"), folder_.PathOf(outputName + L"-err.txt")));
        } catch (const std::runtime_error&) {
            return nullptr;
        }
        return started_.back().Handle();
    }

    // The exit code of a program that is expected to end by itself; none if it does not.
    std::optional<DWORD> RunToEnd(const std::wstring& exe, const std::wstring& outputName) {
        const HANDLE process = Launch(exe, outputName);
        DWORD code = 0;
        if (process == nullptr || WaitForSingleObject(process, 30000) != WAIT_OBJECT_0 ||
            !GetExitCodeProcess(process, &code)) {
            return std::nullopt;
        }
        return code;
    }

    bool PeerRuns() const { return peer_.IsRunning(); }

    void Command(std::u16string_view message) { sender_.Send(console_.Encode(message), kCommandPort); }
    void CommandBytes(std::string_view bytes) { sender_.Send(bytes, kCommandPort); }

    std::optional<Pushed> WaitForPush(const std::function<bool(const Pushed&)>& wanted,
                                      std::chrono::milliseconds timeout = kPatience) {
        const auto deadline = harness::Clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - harness::Clock::now());
            if (left <= 0ms) {
                return std::nullopt;
            }
            auto datagram = console_.WaitForNext(left);
            if (!datagram) {
                return std::nullopt;
            }
            Pushed pushed;
            pushed.repaired = KarakterDuzelt(datagram->text);
            pushed.message = ClassifyMessage(pushed.repaired);
            pushed.bytes = datagram->bytes.size();
            if (wanted(pushed)) {
                return pushed;
            }
        }
    }

    // The first log pane that holds the fragment.
    std::optional<Pushed> WaitForLog(std::u16string_view fragment) {
        return WaitForPush([&](const Pushed& p) {
            return p.message.kind == InboundKind::Pane && p.message.pane == PaneName::LogMemo &&
                   Contains(p.message.text, fragment);
        });
    }

    // The first PRGSTAT: that shows the four programs so; "KIRMIZI" means not running.
    bool WaitForStatus(const std::array<bool, 4>& running) {
        return WaitForPush([&](const Pushed& p) {
                   if (p.message.kind != InboundKind::PrgStat) {
                       return false;
                   }
                   for (int row = 0; row < 4; ++row) {
                       if ((GetField(p.message.text, row + 2) != u"KIRMIZI") !=
                           running[static_cast<std::size_t>(row)]) {
                           return false;
                       }
                   }
                   return true;
               })
            .has_value();
    }

    void KillAllStarted() {
        peer_.Kill();
        // Each one kills its program as it goes.
        started_.clear();
        for (std::size_t row = 0; row < kPrograms.size(); ++row) {
            for (const DWORD id : RunningProcessesOf(ExeOf(row))) {
                KillProcessById(id);
            }
        }
    }

    WinsockSession winsock_;
    harness::ScratchFolder folder_;
    LinkSecret secret_{u"54321", 0x1A2B3C4Du};
    harness::FakeService console_;
    UdpSender sender_;
    std::wstring peerExe_;
    harness::ServiceRun peer_;
    std::vector<harness::AppProcess> started_;
};

TEST_F(PeerFixture, SetIsAnsweredWithTheSettingsOfItsFile) {
    StartPeer();
    console_.Send(u"SET:");
    const auto server = WaitForPush([](const Pushed& p) { return p.message.kind == InboundKind::Server; });
    ASSERT_TRUE(server);
    const ServerFields fields = ParseServer(server->message.text);
    EXPECT_EQ(fields.sunucuAdi, u"sql-test");
    EXPECT_EQ(fields.databaseAdi, u"/tmp/pelorin-peer-test.db");
    EXPECT_EQ(fields.kullaniciAdi, u"operator");
    EXPECT_EQ(Utf8(fields.sifre), kPassword);
    EXPECT_EQ(fields.uyarlama, u"9.7");
    EXPECT_EQ(fields.build, u"4242");
    EXPECT_EQ(fields.plPort, kCommandPort);
    for (int n = 6; n <= 10; ++n) {
        EXPECT_EQ(GetField(server->message.text, n), u"") << "field " << n;
    }

    // Turkish letters arrive as the bytes that the console's letter repair turns back into Turkish.
    const auto connected = WaitForLog(u"Konsol ba\u011Fland\u0131");
    ASSERT_TRUE(connected);
    EXPECT_TRUE(WaitForPush(
        [](const Pushed& p) { return p.message.kind == InboundKind::Main && GetField(p.message.text, 2) == u"1"; }));
    EXPECT_TRUE(WaitForPush([](const Pushed& p) {
        return p.message.kind == InboundKind::Pane && p.message.pane == PaneName::PortMemo &&
               Contains(p.message.text, u"127.0.0.1:44446") && Contains(p.message.text, u"127.0.0.1:44471");
    }));

    console_.Send(u"OUT:");
    const auto left = WaitForLog(u"Konsol ayr\u0131ld\u0131.");
    ASSERT_TRUE(left);
    EXPECT_TRUE(WaitForPush(
        [](const Pushed& p) { return p.message.kind == InboundKind::Main && GetField(p.message.text, 2) == u"0"; }));

    EXPECT_FALSE(Contains(left->message.text, FromWide(L"S3cret-Parola")));
    const std::string printed = peer_.Output() + peer_.Errors();
    EXPECT_NE(printed.find("Konsol ayr\xC4\xB1ld\xC4\xB1."), std::string::npos) << printed;
    EXPECT_EQ(printed.find(kPassword), std::string::npos);
}

TEST_F(PeerFixture, ReadSettingsStartsAutoRunProgramsAndKapatClosesThem) {
    WriteTulPaths(Section(0, "0") + Section(1, "0"));
    StartPeer();
    ASSERT_TRUE(WaitForStatus({false, false, false, false}));

    WriteTulPaths(Section(0, "1") + Section(1, "0"));
    Command(u"READSETTINGS:");
    ASSERT_TRUE(WaitForStatus({true, false, false, false}));
    ASSERT_TRUE(WaitForLog(u"Halvar ba\u015Flat\u0131ld\u0131."));
    const auto halvar = RunningProcessesOf(ExeOf(0));
    ASSERT_EQ(halvar.size(), 1u);
    EXPECT_TRUE(RunningProcessesOf(ExeOf(1)).empty());
    EXPECT_TRUE(harness::WaitUntil([&] { return HasWindowTitled(halvar[0], L"Halvar"); }));

    // Read again while it runs: AutoRun starts only what does not run.
    Command(u"READSETTINGS:");
    // Read at start, at the first READSETTINGS: and now at the second.
    const auto again = WaitForPush([](const Pushed& p) {
        return p.message.kind == InboundKind::Pane && p.message.pane == PaneName::LogMemo &&
               CountOf(p.message.text, u"Ayarlar okundu") == 3;
    });
    ASSERT_TRUE(again);
    EXPECT_EQ(CountOf(again->message.text, u"Halvar ba\u015Flat\u0131ld\u0131."), 1u);
    EXPECT_EQ(RunningProcessesOf(ExeOf(0)), halvar);

    const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, halvar[0]);
    ASSERT_NE(process, nullptr);
    Command(u"KAPAT:HALVAR:");
    EXPECT_TRUE(WaitForStatus({false, false, false, false}));
    // Closed through its window, not terminated.
    const auto log = WaitForLog(u"Halvar kapat\u0131ld\u0131.");
    EXPECT_TRUE(log);
    EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    DWORD exitCode = 99;
    GetExitCodeProcess(process, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    CloseHandle(process);
    EXPECT_TRUE(RunningProcessesOf(ExeOf(0)).empty());
    EXPECT_TRUE(PeerRuns());
}

TEST_F(PeerFixture, CalistirStartsRestartsAndNoticesAnEnd) {
    WriteTulPaths(Section(2, "0"));
    StartPeer();

    Command(u"CALISTIR:SORVENT:");
    ASSERT_TRUE(WaitForStatus({false, false, true, false}));
    const auto first = RunningProcessesOf(ExeOf(2));
    ASSERT_EQ(first.size(), 1u);

    Command(u"CALISTIR:SORVENT:");
    ASSERT_TRUE(WaitForLog(u"Sorvent yeniden ba\u015Flat\u0131ld\u0131."));
    ASSERT_TRUE(WaitForStatus({false, false, true, false}));
    const auto second = RunningProcessesOf(ExeOf(2));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second[0], first[0]);

    // Ended behind the service's back: the next reports show it as not running.
    KillProcessById(second[0]);
    EXPECT_TRUE(WaitForStatus({false, false, false, false}));
    EXPECT_TRUE(WaitForLog(u"Sorvent kendili\u011Finden kapand\u0131"));

    Command(u"KAPAT:SORVENT:");
    EXPECT_TRUE(WaitForLog(u"Sorvent zaten \u00E7al\u0131\u015Fm\u0131yor."));

    // A program started by someone else from the configured path is found, not started twice.
    const HANDLE outside = Launch(ExeOf(2), L"sorvent");
    ASSERT_NE(outside, nullptr);
    EXPECT_TRUE(WaitForStatus({false, false, true, false}));
    Command(u"KAPAT:SORVENT:");
    EXPECT_EQ(WaitForSingleObject(outside, 15000), WAIT_OBJECT_0);
    EXPECT_TRUE(WaitForStatus({false, false, false, false}));
}

TEST_F(PeerFixture, SwitchesAreReadAsTheConsoleWritesAndReadsThem) {
    WriteTulPaths(Section(0, "$1", "0x1") + Section(1, "abc", "abc") + Section(2, "0x0", "") +
                  Section(3, "0X10", "-2") + "[Kurlar]\r\nOtomatikKurGetir=7\r\n[Mesaj]\r\nMesajAl=\r\n");
    StartPeer(); // reads TulPaths.ini at start as on READSETTINGS:
    EXPECT_TRUE(WaitForStatus({true, false, false, true}));
    EXPECT_TRUE(WaitForLog(u"Her yeni g\u00FCnde yeniden ba\u015Flat\u0131lacak: Halvar, Tamrisk."));
    EXPECT_TRUE(WaitForLog(u"TCMB kurlar\u0131n\u0131 veritaban\u0131na otomatik getirme: a\u00E7\u0131k."));
    EXPECT_TRUE(WaitForLog(u"Bildirim mesajlar\u0131n\u0131 alma: a\u00E7\u0131k."));

    WriteTulPaths(Section(0, "0") + "[Kurlar]\r\nOtomatikKurGetir=0\r\n[Mesaj]\r\nMesajAl=0\r\n");
    Command(u"READSETTINGS:");
    EXPECT_TRUE(WaitForLog(u"Bildirim mesajlar\u0131n\u0131 alma: kapal\u0131."));
    EXPECT_TRUE(WaitForLog(u"TCMB kurlar\u0131n\u0131 veritaban\u0131na otomatik getirme: kapal\u0131."));
    EXPECT_TRUE(WaitForLog(u"Her yeni g\u00FCnde yeniden ba\u015Flat\u0131lacak program yok."));
    // Switching AutoRun off closes nothing.
    EXPECT_EQ(RunningProcessesOf(ExeOf(0)).size(), 1u);
    EXPECT_EQ(RunningProcessesOf(ExeOf(3)).size(), 1u);
}

// Texts that the console shows as a switch left at its default, since they are no whole number, start nothing
// here either: a sign before a prefix, a ninth hexadecimal digit.
TEST_F(PeerFixture, SwitchesThatAreNoNumberForTheConsoleStartNothing) {
    WriteTulPaths(Section(0, "-$1", "-0x1") + Section(1, "0x000000001", "$-1") + Section(2, "-1", "+0X1") +
                  "[Mesaj]\r\nMesajAl=-$0\r\n");
    StartPeer();
    // Sorvent's "-1" is a number other than zero: started at the same reading that leaves the others alone.
    EXPECT_TRUE(WaitForStatus({false, false, true, false}));
    EXPECT_TRUE(WaitForLog(u"Her yeni g\u00FCnde yeniden ba\u015Flat\u0131lacak program yok."));
    EXPECT_TRUE(WaitForLog(u"Bildirim mesajlar\u0131n\u0131 alma: a\u00E7\u0131k."));
    EXPECT_TRUE(RunningProcessesOf(ExeOf(0)).empty());
    EXPECT_TRUE(RunningProcessesOf(ExeOf(1)).empty());
}

TEST_F(PeerFixture, BadInputIsLoggedAndIgnored) {
    WriteTulPaths(Section(0, "0") + Section(1, "0", "0", folder_.PathOf(L"missing\\Pennick.exe")) + Section(2, "0") +
                  Section(3, "0"));
    StartPeer();
    const LinkSecret otherKey{u"11111", 0x1A2B3C4Du};
    const LinkSecret otherSeed{u"54321", 7u};
    enum class Port { Command, Console };
    struct Case {
        const char* what;
        Port port;
        std::string datagram;
        std::u16string_view logged; // the log line it leaves; empty: dropped without a word
    };
    const auto encode = [&](std::u16string_view message) { return console_.Encode(message); };
    const Case cases[] = {
        {"garbage bytes",
         Port::Command,
         std::string("\x01\xFF\x80\x00garbage\r\n", 13),
         u"Bilinmeyen komut yok say\u0131ld\u0131: \""},
        {"another key",
         Port::Command,
         TextToBytes(ScrambleMessage(u"CALISTIR:HALVAR:", otherKey, true)),
         u"Bilinmeyen komut yok say\u0131ld\u0131: \""},
        {"another seed",
         Port::Command,
         TextToBytes(ScrambleMessage(u"CALISTIR:TAMRISK:", otherSeed, true)),
         u"Bilinmeyen komut yok say\u0131ld\u0131: \""},
        {"unknown program",
         Port::Command,
         encode(u"CALISTIR:NOBODY:"),
         u"Bilinmeyen program yok say\u0131ld\u0131: \"CALISTIR:NOBODY:\""},
        {"lower case",
         Port::Command,
         encode(u"calistir:halvar:"),
         u"Bilinmeyen komut yok say\u0131ld\u0131: \"calistir:halvar:\""},
        {"lower-case word",
         Port::Command,
         encode(u"KAPAT:sorvent:"),
         u"Bilinmeyen program yok say\u0131ld\u0131: \"KAPAT:sorvent:\""},
        {"no word", Port::Command, encode(u"CALISTIR::"), u"Bilinmeyen komut yok say\u0131ld\u0131: \"CALISTIR::\""},
        {"no closing colon",
         Port::Command,
         encode(u"CALISTIR:HALVAR"),
         u"Bilinmeyen komut yok say\u0131ld\u0131: \"CALISTIR:HALVAR\""},
        {"salt only", Port::Command, encode(u""), u"Bilinmeyen komut yok say\u0131ld\u0131: \"\""},
        {"empty datagram", Port::Command, "", u"Bilinmeyen komut yok say\u0131ld\u0131: \"\""},
        {"longer than a datagram may be", Port::Command, encode(u"CALISTIR:HALVAR:" + std::u16string(9000, u'x')), u""},
        {"command on the console port",
         Port::Console,
         encode(u"CALISTIR:TAMRISK:"),
         u"Bilinmeyen komut yok say\u0131ld\u0131: \"CALISTIR:TAMRISK:\""},
        {"request on the command port",
         Port::Command,
         encode(u"SET:"),
         u"Bilinmeyen komut yok say\u0131ld\u0131: \"SET:\""},
        {"a path that does not exist",
         Port::Command,
         encode(u"CALISTIR:PENNICK:"),
         u"Pennick ba\u015Flat\u0131lamad\u0131, dosya bulunamad\u0131: "},
    };
    int index = 0;
    std::u16string previousMarker = u"Ayarlar okundu";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A marker behind each case, through the same port and so the same queue: the line before the marker's
        // line is what the case left.
        const std::u16string marker = u"MARKER-" + FromWide(std::to_wstring(++index)) + u":";
        if (c.port == Port::Command) {
            CommandBytes(c.datagram);
            Command(u"KAPAT:" + marker);
        } else {
            console_.SendBytes(c.datagram);
            console_.Send(marker);
        }
        const auto log = WaitForLog(marker);
        ASSERT_TRUE(log);
        const std::u16string& pane = log->message.text;
        const std::size_t markerLine = pane.rfind(u"\r\n", pane.find(marker));
        ASSERT_NE(markerLine, std::u16string::npos);
        const std::size_t caseLine = pane.rfind(u"\r\n", markerLine - 1);
        const std::u16string line = pane.substr(caseLine == std::u16string::npos ? 0 : caseLine + 2,
                                                markerLine - (caseLine == std::u16string::npos ? 0 : caseLine + 2));
        EXPECT_TRUE(Contains(line, c.logged.empty() ? std::u16string_view(previousMarker) : c.logged)) << Utf8(line);
        previousMarker = marker;
        ASSERT_TRUE(PeerRuns());
        console_.Send(u"SET:");
        EXPECT_TRUE(WaitForPush([](const Pushed& p) { return p.message.kind == InboundKind::Server; }));
    }
    EXPECT_TRUE(WaitForStatus({false, false, false, false}));
    for (std::size_t row = 0; row < kPrograms.size(); ++row) {
        EXPECT_TRUE(RunningProcessesOf(ExeOf(row)).empty()) << Utf8(kPrograms[row]);
    }
    EXPECT_TRUE(PeerRuns());
}

TEST_F(PeerFixture, TheLogPaneKeepsItsNewestLinesInOneDatagram) {
    StartPeer();
    const auto word = [](int i) { return u"NOBODY-" + FromWide(std::to_wstring(1000 + i)) + std::u16string(40, u'x'); };
    constexpr int kLines = 120; // far more than one datagram holds
    for (int i = 0; i < kLines; ++i) {
        Command(u"CALISTIR:" + word(i) + u":");
    }
    const auto full = WaitForLog(word(kLines - 1).substr(0, 60));
    ASSERT_TRUE(full);
    EXPECT_LE(full->bytes, 8192u);
    EXPECT_GT(full->bytes, 8192u - 200u) << "a full pane should use the datagram";
    EXPECT_FALSE(Contains(full->message.text, word(0).substr(0, 60)));
    EXPECT_FALSE(Contains(full->message.text, u"Pelorin servisi ba\u015Flad\u0131"));
    // Whole lines only: the pane begins with a time stamp.
    ASSERT_GE(full->message.text.size(), 9u);
    EXPECT_EQ(full->message.text[2], u':');
    EXPECT_EQ(full->message.text[5], u':');
    EXPECT_TRUE(PeerRuns());
}

TEST_F(PeerFixture, UnusableSettingsEndTheStartWithAClearError) {
    struct Case {
        const char* what;
        std::string ini;
        std::string named; // what the error message must name
    };
    const Case cases[] = {
        {"command port not a number", "[Service]\r\nCommandPort=44x\r\n", "CommandPort"},
        {"command port taken by the console", "[Service]\r\nCommandPort=44445\r\n", "CommandPort"},
        {"push interval out of range", "[Service]\r\nPushIntervalMs=5\r\n", "PushIntervalMs"},
        {"link key not five digits", "[Link]\r\nLinkKey=1234\r\n", "LinkKey"},
        {"a colon in a SERVER field",
         "[Database]\r\nDatabase=C:\\demo.db\r\nPassword=" + std::string(kPassword) + "\r\n",
         "Database"},
        {"a SERVER message longer than a datagram",
         "[Database]\r\nServer=" + std::string(8200, 's') + "\r\n",
         "SERVER"},
        {"a colon in the password", "[Database]\r\nPassword=" + std::string(kPassword) + ":x\r\n", "Password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WritePeerSettings(c.ini);
        EXPECT_EQ(RunToEnd(peerExe_, L"bad"), 1u);
        const std::string error = folder_.ReadFile(L"bad-err.txt");
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_EQ(error.find(kPassword), std::string::npos) << error;
    }
}

TEST_F(PeerFixture, ASecondPeerOnTheSamePortsEndsAndTheFirstRunsOn) {
    StartPeer();
    harness::ScratchFolder other(L"pelorin-peer2");
    const std::wstring secondExe = other.CopyIn(peerExe_);
    other.CopyIn(folder_.PathOf(L"PelorinPeer.ini"));
    EXPECT_EQ(RunToEnd(secondExe, L"second"), 1u);
    const std::string error = folder_.ReadFile(L"second-err.txt");
    EXPECT_NE(error.find("44446"), std::string::npos) << error;
    console_.Send(u"SET:");
    EXPECT_TRUE(WaitForPush([](const Pushed& p) { return p.message.kind == InboundKind::Server; }));
    EXPECT_TRUE(PeerRuns());
}

} // namespace

namespace {

constexpr char kServiceSection[] = "[Link]\r\nLinkKey=54321\r\nLinkSeed=0x1A2B3C4D\r\n"
                                   "[Service]\r\nCommandPort=44471\r\nPushIntervalMs=300\r\n";

std::int32_t QueryInteger(OdbcConnection& database, std::u16string_view sql) {
    OdbcStatement statement(database, sql);
    statement.Execute();
    return statement.Fetch() ? statement.Integer(1).value_or(-1) : -1;
}

void Execute(OdbcConnection& database, std::u16string_view sql) {
    OdbcStatement statement(database, sql);
    statement.Execute();
}

// Started bare, the service keeps its own SQLite database beside it, names it in SERVER, and runs its update
// when the console's flag is up: it takes on the version of its settings file, announces it, lowers the flag.
TEST_F(PeerFixture, StartedBareItKeepsItsOwnDatabaseAndRunsTheUpdateOnTheFlag) {
    WritePeerSettings(std::string(kServiceSection) + "Version=9.7\r\nBuild=4242\r\n");
    StartPeer();
    console_.Send(u"SET:");
    const auto server = WaitForPush([](const Pushed& p) { return p.message.kind == InboundKind::Server; });
    ASSERT_TRUE(server);
    const ServerFields fields = ParseServer(server->message.text);
    EXPECT_EQ(fields.sunucuAdi, u"localhost");
    EXPECT_EQ(fields.databaseAdi, harness::HostPathOf(folder_.PathOf(L"PelorinPeer.db")));
    EXPECT_EQ(fields.kullaniciAdi, u"");
    ASSERT_TRUE(WaitForLog(u"Veritaban\u0131na ba\u011Flan\u0131ld\u0131: " + fields.databaseAdi));
    ASSERT_TRUE(folder_.Exists(L"PelorinPeer.db"));

    // The console's way in: its connection string with the SQLite driver.
    OdbcConnection database;
    database.Open(BuildConnectionString(u"SQLite3", {fields.sunucuAdi, fields.databaseAdi, u"", u""}));
    EXPECT_EQ(QueryInteger(database, u"SELECT count(*) FROM PROGRAMSTATUS"), 0);

    WritePeerSettings(std::string(kServiceSection) + "Version=9.8\r\nBuild=4343\r\n");
    Execute(database, u"INSERT INTO PROGRAMSTATUS (NAME, STATUS) VALUES ('OtherFlag', 1), ('TulvaroDownload', 1)");
    // The new SERVER leaves at once, the log lines with the next push.
    EXPECT_TRUE(WaitForPush([](const Pushed& p) {
        return p.message.kind == InboundKind::Server && ParseServer(p.message.text).uyarlama == u"9.8";
    }));
    const auto updated = WaitForLog(u"G\u00FCncelleme tamamland\u0131: s\u00FCr\u00FCm 9.8, derleme 4343.");
    ASSERT_TRUE(updated);
    EXPECT_TRUE(Contains(updated->message.text, u"G\u00FCncelleme iste\u011Fi al\u0131nd\u0131 (TulvaroDownload)."));
    const auto lowered = WaitForLog(u"G\u00FCncelleme bayra\u011F\u0131 indirildi.");
    ASSERT_TRUE(lowered);
    EXPECT_EQ(QueryInteger(database, u"SELECT STATUS FROM PROGRAMSTATUS WHERE NAME = 'TulvaroDownload'"), 0);
    EXPECT_EQ(QueryInteger(database, u"SELECT STATUS FROM PROGRAMSTATUS WHERE NAME = 'OtherFlag'"), 1);
    // Once: the flag is down.
    EXPECT_TRUE(WaitForPush([](const Pushed& p) { return p.message.kind == InboundKind::PrgStat; }));
    const auto later = WaitForLog(u"indirildi.");
    ASSERT_TRUE(later);
    EXPECT_EQ(CountOf(later->message.text, u"G\u00FCncelleme tamamland\u0131"), 1u);

    // A second start finds its table and data as they were.
    database.Close();
    KillAllStarted();
    console_.Flush();
    console_.TakeAll();
    StartPeer();
    ASSERT_TRUE(WaitForLog(u"Veritaban\u0131na ba\u011Flan\u0131ld\u0131"));
    database.Open(BuildConnectionString(u"SQLite3", {u"localhost", fields.databaseAdi, u"", u""}));
    EXPECT_EQ(QueryInteger(database, u"SELECT count(*) FROM PROGRAMSTATUS"), 2);
}

// A database out of reach is told once in the log and tried again at every tick; the service runs on, and
// works once the database is there.
TEST_F(PeerFixture, ADatabaseOutOfReachIsLoggedOnceAndRetried) {
    const std::u16string folder = harness::HostPathOf(folder_.Path());
    ASSERT_FALSE(folder.empty());
    const std::u16string file = folder + u"later/flags.db";
    WritePeerSettings(std::string(kServiceSection) + "[Database]\r\nDriver=SQLite3\r\nDatabase=" + Utf8(file) +
                      "\r\nPassword=" + kPassword + "\r\n");
    StartPeer();
    const auto told = WaitForLog(u"Veritaban\u0131 hatas\u0131, yeniden denenecek: ");
    ASSERT_TRUE(told);
    EXPECT_FALSE(Contains(told->message.text, FromWide(L"S3cret-Parola")));
    // Several ticks later it is still told once.
    for (int tick = 0; tick < 4; ++tick) {
        ASSERT_TRUE(WaitForPush([](const Pushed& p) { return p.message.kind == InboundKind::PrgStat; }));
    }
    const auto still = WaitForLog(u"yeniden denenecek");
    ASSERT_TRUE(still);
    EXPECT_EQ(CountOf(still->message.text, u"yeniden denenecek"), 1u);
    EXPECT_TRUE(PeerRuns());

    // The database comes into being, with its table and a raised flag.
    ASSERT_TRUE(CreateDirectoryW(folder_.PathOf(L"later").c_str(), nullptr));
    {
        OdbcConnection database;
        database.Open(BuildConnectionString(u"SQLite3", {u"", file, u"", u""}));
        Execute(database,
                u"CREATE TABLE PROGRAMSTATUS (PROGRAMSTATUSID INTEGER PRIMARY KEY AUTOINCREMENT, "
                u"NAME VARCHAR(40), STATUS INTEGER)");
        Execute(database, u"INSERT INTO PROGRAMSTATUS (NAME, STATUS) VALUES ('TulvaroDownload', 1)");
    }
    EXPECT_TRUE(WaitForLog(u"Veritaban\u0131na yeniden eri\u015Filiyor."));
    EXPECT_TRUE(WaitForLog(u"G\u00FCncelleme bayra\u011F\u0131 indirildi."));
    EXPECT_TRUE(PeerRuns());
}

// Another program holds the service's database locked: its reads wait (the SQLite driver waits up to 100 s for
// a lock), and the service answers the console and carries out its commands all the same.
TEST_F(PeerFixture, ALockedDatabaseKeepsNoAnswerWaiting) {
    WritePeerSettings(std::string(kServiceSection) + "Version=9.7\r\nBuild=4242\r\n");
    StartPeer();
    console_.Send(u"SET:");
    const auto server = WaitForPush([](const Pushed& p) { return p.message.kind == InboundKind::Server; });
    ASSERT_TRUE(server);
    const std::u16string file = ParseServer(server->message.text).databaseAdi;
    ASSERT_TRUE(WaitForLog(u"Veritaban\u0131na ba\u011Flan\u0131ld\u0131"));

    OdbcConnection holder;
    holder.Open(BuildConnectionString(u"SQLite3", {u"localhost", file, u"", u""}));
    Execute(holder, u"BEGIN EXCLUSIVE");
    Execute(holder, u"INSERT INTO PROGRAMSTATUS (NAME, STATUS) VALUES ('TulvaroDownload', 1)");
    // Two ticks: the service's next read of the flag now waits for the lock.
    for (int tick = 0; tick < 2; ++tick) {
        ASSERT_TRUE(WaitForPush([](const Pushed& p) { return p.message.kind == InboundKind::PrgStat; }));
    }
    for (int round = 0; round < 3; ++round) {
        console_.Send(u"SET:");
        EXPECT_TRUE(WaitForPush([](const Pushed& p) { return p.message.kind == InboundKind::Server; })) << round;
        const std::u16string word = u"KILITLI-" + FromWide(std::to_wstring(round));
        Command(u"CALISTIR:" + word + u":");
        EXPECT_TRUE(WaitForLog(word)) << round;
    }
    // Once the lock is gone the raised flag is seen and lowered.
    Execute(holder, u"COMMIT");
    holder.Close();
    EXPECT_TRUE(WaitForLog(u"G\u00FCncelleme bayra\u011F\u0131 indirildi."));
    EXPECT_TRUE(PeerRuns());
}

} // namespace
