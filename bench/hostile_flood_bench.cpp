// A long flood of mixed and hostile datagrams into the running console, as any program on the machine could
// send them: scrambled messages of every kind the console acts on (SERVER changes, MAIN counts, the three panes
// with short lines, NULs and 8 KB one-paragraph texts, PRGSTAT: storms) among malformed ones (random bytes,
// datagrams too long for the receive buffer, plain text, the wrong link secret, cut-off messages, bare tags).
// It measures and prints: whether the console lives through it, WM_NULL round trips to its window all the
// while, its private bytes from the first 10 000 datagrams to the last, and whether the last message of each
// kind shows exactly as setting it alone would show it. It judges nothing.
//
//   hostile_flood_bench.exe [--datagrams N] [--rate N] [--seed N] [PelorinConsole.exe]
//     --datagrams N   datagrams in all (1 000 000)
//     --rate N        datagrams a second on average (1 300); the bench also waits while the console's socket
//                     queue holds more than a few large datagrams, so that the host drops nothing
//     --seed N        the pseudo-random sequence (1)
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <winsock2.h>
#include <windows.h>

#include "BenchSupport.h"
#include "WindowProbe.h"
#include "base/WideText.h"
#include "base/WinError.h"

namespace {

using namespace std::chrono_literals;
using bench::Clock;
using bench::Format;
using bench::Print;

struct Options {
    int datagrams = 1000000;
    int rate = 1300;
    int seed = 1;
    std::wstring consoleExe;
};

constexpr int kLogTab = 2;
constexpr int kFirstMemoryPoint = 10000;
constexpr int kMemoryEvery = 100000;
constexpr std::size_t kLongParagraph = 8000;
// Above this many bytes in the console's socket queue the bench waits (a large datagram costs about 17 KiB
// there); below the lower mark it goes on.
constexpr std::uint64_t kQueueHigh = 256 * 1024;
constexpr std::uint64_t kQueueLow = 64 * 1024;
constexpr double kAnswerLimitMs = 100.0;

// The kinds of message that the console shows, and what shows each.
enum Shown { kServer, kMain, kMainMemo, kPortMemo, kLogMemo, kPrgStat, kShownKinds };
constexpr const char* kShownLabels[kShownKinds] = {"SERVER", "MAIN", "MAINMEMO:", "PORTMEMO:", "LOGMEMO:", "PRGSTAT:"};
constexpr const wchar_t* kLamps[4] = {
    L"PanelHalvarStatus", L"PanelPennickStatus", L"PanelSorventStatus", L"PanelTamriskStatus"};
constexpr const wchar_t* kRunning = L"\u00C7al\u0131\u015F\u0131yor";
constexpr const wchar_t* kNotRunning = L"\u00C7al\u0131\u015Fm\u0131yor";

std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

class Scrambled {
public:
    explicit Scrambled(int seed) : random_(static_cast<std::uint64_t>(seed)) {}

    // The next message text; empty where a malformed datagram comes next (Malformed).
    std::u16string Message() {
        if (storm_ > 0) {
            --storm_;
            return PrgStat();
        }
        // Per thousand: 100 SERVER, 150 MAIN, 450 panes, 2 storms of 50 to 250 lamp reports back to back
        // (about a quarter of all datagrams), 98 lone lamp reports, 200 malformed.
        const int pick = Below(1000);
        if (pick < 100) return Server();
        if (pick < 250) return Ascii(Format("MAIN:%d:", Below(100000)));
        if (pick < 700) return Pane();
        if (pick < 702) {
            storm_ = 50 + Below(200);
            return PrgStat();
        }
        if (pick < 800) return PrgStat();
        return {};
    }

    // A malformed datagram's bytes, for the picks that Message leaves empty.
    std::string Malformed(const bench::LinkSender& sender, const bench::LinkSender& stranger) {
        switch (Below(7)) {
        case 0: return RandomBytes(static_cast<std::size_t>(Below(600)));
        case 1: return RandomBytes(8193 + static_cast<std::size_t>(Below(1000))); // longer than the buffer
        case 2: return bench::Narrow(AsWide(Pane()));                           // not scrambled at all
        case 3: return stranger.Encode(Pane());                                 // another link secret
        case 4: {
            std::string cut = sender.Encode(Server());
            cut.resize(static_cast<std::size_t>(Below(static_cast<int>(cut.size()))));
            return cut;
        }
        case 5: {
            const char* const bare[] = {"SERVER", "SERVER:", "MAIN", "LOGMEMO", "PRGSTAT", ":", "::::::::", ""};
            return sender.Encode(Ascii(bare[Below(8)]));
        }
        default: {
            std::string bytes = sender.Encode(Pane());
            for (int flips = 1 + Below(8); flips > 0; --flips)
                bytes[static_cast<std::size_t>(Below(static_cast<int>(bytes.size())))] =
                    static_cast<char>(Below(256));
            return bytes;
        }
        }
    }

private:
    int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(std::max(n, 1))); }

    std::string RandomBytes(std::size_t length) {
        std::string bytes(length, '\0');
        for (char& byte : bytes) byte = static_cast<char>(Below(256));
        return bytes;
    }

    std::u16string Server() {
        return Ascii(Format("SERVER:db%d:Pelorin%d:user%d:secret%d::::::%d.%d:%d:%d:",
                            Below(9),
                            Below(9),
                            Below(9),
                            Below(9),
                            Below(10),
                            Below(10),
                            Below(1000),
                            1024 + Below(60000)));
    }

    std::u16string PrgStat() {
        std::string message = "PRGSTAT:";
        for (int lamp = 0; lamp < 4; ++lamp) message += Below(2) == 0 ? "KIRMIZI:" : "YESIL:";
        return Ascii(message);
    }

    std::u16string Pane() {
        const char* const tags[] = {"MAINMEMO:", "PORTMEMO:", "LOGMEMO:"};
        std::u16string message = Ascii(tags[Below(3)]);
        const int shape = Below(40);
        if (shape == 0) {
            message += Paragraph(kLongParagraph);
        } else {
            const int lines = 1 + Below(12);
            for (int line = 0; line < lines; ++line) {
                if (line > 0) message += u"\r\n";
                message += Ascii(Format("%02d:%02d:%02d satir %d", Below(24), Below(60), Below(60), Below(100000)));
            }
            if (shape == 1) message.insert(message.size() / 2, 1, u'\0');
        }
        message += u':';
        return message;
    }

public:
    // Words of the letters a to z from first on: nothing that the ANSI code page or the link would change.
    static std::u16string Paragraph(std::size_t length, char first = 'a') {
        std::u16string text;
        text.reserve(length);
        for (std::size_t i = 0; i < length; ++i)
            text += i % 7 == 6 ? u' ' : static_cast<char16_t>(u'a' + (static_cast<std::size_t>(first - 'a') + i) % 26);
        return text;
    }

private:
    std::mt19937_64 random_;
    int storm_ = 0;
};

// The last message of each kind, sent at the end, and what the console must then show.
struct LastOfKind {
    std::u16string message;
    std::vector<std::pair<const wchar_t*, std::wstring>> shown; // control, text
};

std::vector<LastOfKind> LastMessages() {
    const std::u16string log = Scrambled::Paragraph(kLongParagraph, 'k');
    return {
        {u"SERVER:sunucu:Son:kisi:gizli::::::7.3:2048:45001:",
         {{L"txtVersion", L"Uyarlama: 7.3 Derleme: 2048"}, {L"LabelPort", L"[PL Port: 45001]"}}},
        {u"MAIN:4711:", {{L"Edit1", L"4711"}}},
        {u"MAINMEMO:istemci 1\r\nistemci 2\r\nson istemci:", {{L"Memo1", L"istemci 1\r\nistemci 2\r\nson istemci"}}},
        {u"PORTMEMO:44446 dinleniyor:", {{L"Memo3", L"44446 dinleniyor"}}},
        {u"LOGMEMO:" + log + u":", {{L"MemoLog", AsWide(log)}}},
        {u"PRGSTAT:KIRMIZI:YESIL:KIRMIZI:YESIL:",
         {{kLamps[0], kNotRunning}, {kLamps[1], kRunning}, {kLamps[2], kNotRunning}, {kLamps[3], kRunning}}},
    };
}

class HostileFlood {
public:
    HostileFlood(const Options& options, bench::ConsoleCopy& copy)
        : options_(options), console_(copy.Exe()), sender_(copy.ConsoleSecret()),
          stranger_(LinkSecret{u"97531", 0x5EED5EEDu}) {
        if (!harness::SelectTabByKeys(console_.Control(L"PageControl1"), kLogTab))
            throw std::runtime_error("the console's log tab could not be selected");
    }

    int Run() {
        Scrambled scrambled(options_.seed);
        const std::vector<LastOfKind> last = LastMessages();
        const int floodCount = std::max(0, options_.datagrams - static_cast<int>(last.size()));
        std::optional<double> firstPrivateMiB;
        double lastPrivateMiB = NAN;
        std::array<int, 2> counts{}; // acted on, malformed
        std::uint64_t bytesSent = 0;
        int waits = 0;
        const auto dropsBefore = bench::HostUdpQueueDrops();

        Print("== %d datagrams at about %d a second (seed %d)\n", options_.datagrams, options_.rate, options_.seed);
        bench::RoundTripSampler roundTrips(console_.Window());
        const auto started = Clock::now();
        for (int index = 0; index < options_.datagrams; ++index) {
            std::string datagram;
            if (index < floodCount) {
                const std::u16string message = scrambled.Message();
                const bool malformed = message.empty();
                datagram = malformed ? scrambled.Malformed(sender_, stranger_) : sender_.Encode(message);
                ++counts[malformed ? 1 : 0];
            } else {
                datagram = sender_.Encode(last[static_cast<std::size_t>(index - floodCount)].message);
                ++counts[0];
            }
            Send(datagram);
            bytesSent += datagram.size();

            const int sent = index + 1;
            if (sent % 256 == 0) {
                const int held = HoldWhileQueued();
                if (held < 0) {
                    Print("  the console took NOTHING from its socket queue for 60 s after %d datagrams; its window "
                          "%s\n",
                          sent,
                          bench::RoundTripMs(console_.Window()) ? "answers" : "does NOT answer");
                    return 1;
                }
                waits += held;
                Pace(started, sent);
                if (!console_.IsRunning()) {
                    Print("  the console ENDED after %d datagrams\n", sent);
                    return 1;
                }
            }
            if (sent == kFirstMemoryPoint || sent % kMemoryEvery == 0) {
                const auto memory = bench::MemoryOf(console_.Process());
                if (memory) {
                    if (!firstPrivateMiB) firstPrivateMiB = memory->privateMiB;
                    lastPrivateMiB = memory->privateMiB;
                }
                Print("  after %7d datagrams (%6.1f s): private %s MiB, working set %s MiB\n",
                      sent,
                      bench::MillisecondsSince(started) / 1000.0,
                      memory ? Format("%.2f", memory->privateMiB).c_str() : "n/a",
                      memory ? Format("%.2f", memory->workingSetMiB).c_str() : "n/a");
            }
        }
        const double sendSeconds = bench::MillisecondsSince(started) / 1000.0;

        // The console has taken every datagram once its socket queue is empty; its panes follow within a frame.
        harness::WaitUntil([] { return bench::HostUdpQueuedBytes(bench::kConsolePort).value_or(0) == 0; }, 60s);
        std::array<bool, kShownKinds> exact{};
        harness::WaitUntil(
            [&] {
                for (std::size_t kind = 0; kind < last.size(); ++kind) exact[kind] = ShowsExactly(last[kind]);
                return std::all_of(exact.begin(), exact.end(), [](bool shown) { return shown; });
            },
            30s,
            50ms);
        roundTrips.Stop();
        const auto dropsAfter = bench::HostUdpQueueDrops();
        const bool alive = console_.IsRunning();
        if (const auto memory = bench::MemoryOf(console_.Process())) lastPrivateMiB = memory->privateMiB;

        Print("  sent %d acted-on and %d malformed datagrams, %.1f MiB, in %.1f s (%.0f /s); waited for the "
              "console's queue %d times; host queue drops %s\n",
              counts[0],
              counts[1],
              static_cast<double>(bytesSent) / (1024.0 * 1024.0),
              sendSeconds,
              options_.datagrams / sendSeconds,
              waits,
              bench::DropsBetween(dropsBefore, dropsAfter).c_str());
        Print("  WM_NULL round trips throughout: %s; %zu over %.0f ms\n",
              roundTrips.Describe().c_str(),
              roundTrips.SlowerThan(kAnswerLimitMs),
              kAnswerLimitMs);
        for (std::size_t kind = 0; kind < last.size(); ++kind) {
            Print("  last %-9s shown exactly: %s\n", kShownLabels[kind], exact[kind] ? "yes" : "NO");
            if (!exact[kind]) ShowsExactly(last[kind], true);
        }

        const auto result = [](const std::string& what, const std::string& value, const char* target) {
            Print("  RESULT hostile | %s | %s | %s\n", what.c_str(), value.c_str(), target);
        };
        const double longest = roundTrips.LongestMs();
        const int shownExactly = static_cast<int>(std::count(exact.begin(), exact.end(), true));
        Print("== against the targets\n");
        result(Format("console alive after %d mixed datagrams", options_.datagrams), alive ? "yes" : "NO", "yes");
        result("longest WM_NULL round trip throughout",
               std::isfinite(longest) ? Format("%.1f ms", longest) : std::string("unanswered"),
               "< 100 ms");
        result(Format("private bytes, after %d datagrams to the end", kFirstMemoryPoint),
               firstPrivateMiB && *firstPrivateMiB > 0
                   ? Format("%+.2f %% (%.2f -> %.2f MiB)",
                            (lastPrivateMiB - *firstPrivateMiB) / *firstPrivateMiB * 100.0,
                            *firstPrivateMiB,
                            lastPrivateMiB)
                   : std::string("n/a"),
               "within +-1 %");
        result("last message of each kind shown exactly", Format("%d of %d", shownExactly, kShownKinds), "all");
        return 0;
    }

private:
    void Send(const std::string& datagram) {
        try {
            sender_.SendBytes(datagram, bench::kConsolePort);
        } catch (const PlatformError&) {
            // A datagram longer than the link allows may be refused by the sending side already; the console
            // then never sees it, which is no loss to the bench.
        }
    }

    // Waits while the console's socket queue is nearly full, so that the host drops nothing; returns 1 when it
    // waited, -1 when the queue did not go down within a minute.
    int HoldWhileQueued() {
        const auto queued = bench::HostUdpQueuedBytes(bench::kConsolePort);
        if (!queued || *queued < kQueueHigh) return 0;
        return harness::WaitUntil(
                   [] { return bench::HostUdpQueuedBytes(bench::kConsolePort).value_or(0) < kQueueLow; }, 60s, 1ms)
                   ? 1
                   : -1;
    }

    // Keeps the average rate: sleeps while the bench is ahead of it.
    void Pace(Clock::time_point started, int sent) const {
        const double dueMs = sent * 1000.0 / options_.rate;
        const double aheadMs = dueMs - bench::MillisecondsSince(started);
        if (aheadMs >= 1.0) Sleep(static_cast<DWORD>(aheadMs));
    }

    bool ShowsExactly(const LastOfKind& last, bool tell = false) const {
        for (const auto& [control, text] : last.shown) {
            const auto shown = bench::WholeTextOf(console_.Control(control));
            if (shown && *shown == text) continue;
            if (tell && !shown) Print("    %s did not answer\n", bench::Narrow(control).c_str());
            if (tell && shown) {
                const auto differs = std::mismatch(shown->begin(), shown->end(), text.begin(), text.end());
                const auto at = static_cast<std::size_t>(differs.first - shown->begin());
                Print("    %s shows %zu characters where %zu were sent, the first difference at %zu: \"%s\"\n",
                      bench::Narrow(control).c_str(),
                      shown->size(),
                      text.size(),
                      at,
                      bench::Narrow(shown->substr(at, 40)).c_str());
            }
            return false;
        }
        return true;
    }

    const Options& options_;
    bench::RunningConsole console_;
    bench::LinkSender sender_;
    bench::LinkSender stranger_;
};

std::optional<Options> ParseOptions(int argc, wchar_t** argv) {
    Options options;
    const bench::CountOption counts[] = {{L"--datagrams", &options.datagrams, 10}, {L"--rate", &options.rate, 1},
                                         {L"--seed", &options.seed, 0}};
    const wchar_t* const defaults[] = {L"PelorinConsole.exe"};
    const auto line = bench::ReadCommandLine(
        argc, argv, counts, defaults, "hostile_flood_bench [--datagrams N] [--rate N] [--seed N] [PelorinConsole.exe]");
    if (!line) return std::nullopt;
    options.consoleExe = line->programs[0];
    return options;
}

int Run(const Options& options) {
    const bench::FineTimer fineTimer;
    const WinsockSession winsock;
    bench::ConsoleCopy copy(options.consoleExe, L"pelorin-hostile");
    Print("hostile flood bench: console %s (run from %s)\n",
          bench::Narrow(options.consoleExe).c_str(),
          bench::Narrow(copy.Folder()).c_str());
    HostileFlood flood(options, copy);
    return flood.Run();
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    return bench::RunMain(argc, argv, ParseOptions, Run, "hostile flood bench");
}
