// How the console bears a flood of log-pane messages: how fast it takes them, how long one takes to show,
// whether its memory grows and whether its window answers meanwhile, against bare receivers of the same
// datagrams in the same run (bare_receiver.exe, with and without a window thread). It measures and prints;
// it judges nothing.
//
//   flood_bench.exe [options] [PelorinConsole.exe [bare_receiver.exe]]
//     --latency N        messages sent one at a time, per receiver and size (300)
//     --paced-small N    --paced-large N     messages of the paced runs (5000, 200)
//     --flood-small N    --flood-large N     messages of the floods (20000, 2000)
//     --flood-seconds N  longest a flood sends (10)
//     --memory N         messages of the console's memory run, 0 for none (100000)
//     --rounds N         times each receiver is measured; the summary gives the medians (1)
//     --compare OTHER    another build of the console (its PelorinConsole.exe), measured as "other" in turn with
//                        the others in every round, with the log tab in front; the end gives each figure of
//                        both consoles and their ratio (COMPARE lines)
//
// Every message is "LOGMEMO:#<sequence number> <log lines>:", salted and scrambled as the service sends it,
// of one of two datagram sizes; its number is what the pane then starts with, so the first characters of
// MemoLog tell which message the console has handled last. The receivers:
//   console      PelorinConsole.exe, copied into a fresh folder, with the log tab in front as an operator
//                who watches the log has it; read through WM_GETTEXT of MemoLog
//   console-bg   the same with the log pane behind the first tab, as the console opens
//   other        with --compare: the other console, as "console", from a folder of its own
//   bare+window  a recvfrom thread handing each datagram to a window thread by SendMessageW, as the console's
//                listener does; read through WM_GETTEXT of that window, as the console is read
//   bare         a recvfrom loop alone; read from its counters in shared memory, which costs it nothing
// Phases, per receiver and size:
//   latency  one message, then WM_GETTEXT about every 0.2 ms until the receiver shows it; then a pause
//   paced    as fast as the receiver takes them, never more than a window of messages ahead of what it
//            shows, so that its queue cannot overflow: the handled rate with nothing dropped
//   flood    as fast as the bench can send, then a marker (resent while the host drops it): how long the
//            receiver takes to catch up. Drops are read from the host's UDP counters (see HostUdpQueueDrops),
//            and for the bare receivers also from their own counts, which shows that the host's can be
//            trusted; the handled rate is what was not dropped over the time until the marker showed.
//            WM_NULL round trips to the window thread are timed all the while
// The memory run sends paced small messages to a fresh console, with one large message in every hundred,
// and reads its working set at checkpoints.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <winsock2.h>
#include <windows.h>

#include "BareReceiver.h"
#include "BenchSupport.h"
#include "WindowProbe.h"
#include "base/WideText.h"
#include "base/WinError.h"

namespace {

using bench::Clock;
using bench::Format;
using bench::Print;

struct Options {
    int latency = 300;
    int pacedSmall = 5000;
    int pacedLarge = 200;
    int floodSmall = 20000;
    int floodLarge = 2000;
    int floodSeconds = 10;
    int memory = 100000;
    int rounds = 1;
    std::wstring consoleExe;
    std::wstring receiverExe;
    std::wstring compareExe; // empty: no other console
};

struct Size {
    const char* label;
    std::size_t datagramBytes;
    // Messages in flight when paced: enough that the bench's 1 ms polls never leave a bare receiver idle,
    // and well inside the receivers' 1 MiB socket queues (the host charges about 1.3 KiB for a small
    // datagram there, 17 KiB for a large one, and gives the space back in batches of a quarter).
    std::size_t pacedWindow;
};
constexpr Size kSmall{"small", 200, 256};
constexpr Size kLarge{"large", 8000, 32};

constexpr std::size_t kSaltLength = 9;
constexpr std::u16string_view kTag = u"LOGMEMO:";
constexpr std::size_t kNumberLength = 10; // "#" and nine digits
constexpr int kLatencyPauseMs = 5;
constexpr int kPollMicroseconds = 200;
constexpr int kMarkerResendMs = 50;
constexpr int kRoundTripSpacingMs = 2;
constexpr DWORD kCatchUpTimeoutMs = 120000;
constexpr int kLogTab = 2;

// Log-like lines of 80 characters with their CR LF; the pane wraps and breaks them as it does the service's.
std::u16string Filler(std::size_t length) {
    std::u16string text;
    for (int line = 0; text.size() < length; ++line) {
        const std::string row = Format("\r\n12:%02d:%02d flood line %05d: the quick brown fox jumps over the lazy dog",
                                       line / 60 % 60,
                                       line % 60,
                                       line);
        text.append(row.begin(), row.end());
        text.append(80 - std::min<std::size_t>(row.size(), 80), u'.');
    }
    text.resize(length);
    return text;
}

std::u16string Number(char16_t lead, std::uint64_t value) {
    const std::string digits = Format("%09llu", static_cast<unsigned long long>(value % 1000000000ULL));
    std::u16string text(1, lead);
    text.append(digits.begin(), digits.end());
    return text;
}

// The pane shows the message from after the tag up to, not including, the closing colon.
std::u16string PaneMessage(std::uint64_t sequence, std::size_t datagramBytes, const std::u16string& filler) {
    const std::size_t textLength = datagramBytes - kSaltLength - kTag.size() - 1;
    std::u16string message(kTag);
    message += Number(u'#', sequence);
    message += std::u16string_view(filler).substr(0, textLength - kNumberLength);
    message += u':';
    return message;
}

std::optional<std::uint64_t> ParseNumber(std::wstring_view text, wchar_t lead) {
    if (text.size() < kNumberLength || text[0] != lead) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 1; i < kNumberLength; ++i) {
        if (text[i] < L'0' || text[i] > L'9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(text[i] - L'0');
    }
    return value;
}

// One program that takes the bench's datagrams on port 44445, and how the bench sees what it has handled.
class Receiver {
public:
    virtual ~Receiver() = default;
    virtual const char* Label() const = 0;
    // The thread that handles the datagrams, for WM_NULL round trips; nullptr when it has no window.
    virtual HWND Window() const = 0;
    // Sequence numbers from nextSequence on are sent in order from now on.
    virtual void BeginPhase(std::uint64_t nextSequence) = 0;
    // The sequence number of the last message handled; empty when it cannot be read.
    virtual std::optional<std::uint64_t> Handled() = 0;
    virtual std::string MarkerDatagram(std::uint64_t id) = 0;
    virtual bool MarkerShown(std::uint64_t id) = 0;
    struct OwnCount {
        std::uint64_t datagrams;
        std::uint64_t markers;
    };
    // What it handled since BeginPhase, when the receiver counts for itself.
    virtual std::optional<OwnCount> CountSincePhase() { return std::nullopt; }
};

class ConsoleReceiver final : public Receiver {
public:
    // logShown: with the tab of the log pane selected, as an operator who watches the log has it; otherwise
    // the pane stays hidden behind the first tab, as the console opens.
    ConsoleReceiver(const std::wstring& exe, LinkSecret secret, bool logShown, const char* label)
        : console_(exe), memoLog_(console_.Control(L"MemoLog")), sender_(std::move(secret)), label_(label) {
        if (logShown &&
            (!harness::SelectTabByKeys(console_.Control(L"PageControl1"), kLogTab) || !IsWindowVisible(memoLog_))) {
            throw std::runtime_error("the console's log tab could not be selected");
        }
    }
    const char* Label() const override { return label_; }
    HWND Window() const override { return console_.Window(); }
    HANDLE Process() const { return console_.Process(); }
    void BeginPhase(std::uint64_t nextSequence) override { last_ = nextSequence - 1; }
    std::optional<std::uint64_t> Handled() override {
        const auto shown = bench::TextPrefixOf(memoLog_, kNumberLength);
        if (!shown) {
            return std::nullopt;
        }
        // A marker of the phase before still shows until the first message of this one is handled.
        if (const auto number = ParseNumber(*shown, L'#')) {
            last_ = std::max(last_, *number);
        }
        return last_;
    }
    std::string MarkerDatagram(std::uint64_t id) override {
        return sender_.Encode(std::u16string(kTag) + Number(u'@', id) + u":");
    }
    bool MarkerShown(std::uint64_t id) override {
        const auto shown = bench::TextPrefixOf(memoLog_, kNumberLength);
        return shown && ParseNumber(*shown, L'@') == id;
    }

private:
    bench::RunningConsole console_;
    HWND memoLog_;
    bench::LinkSender sender_;
    const char* label_;
    std::uint64_t last_ = 0;
};

class BareReceiver final : public Receiver {
public:
    enum class Mode { Plain, Window, Descramble };
    BareReceiver(const std::wstring& exe, Mode mode) : mode_(mode), withWindow_(mode != Mode::Plain) {
        const wchar_t* const arguments[] = {L"", L"--window", L"--window --descramble"};
        process_ = harness::AppProcess::Launch(exe, {}, arguments[static_cast<int>(mode)]);
        const bool up = harness::WaitUntil([&] {
            if (view_ == nullptr) {
                mapping_ = OpenFileMappingW(FILE_MAP_READ, FALSE, bench::kReceiverCountersName);
                if (mapping_ != nullptr) {
                    view_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, sizeof(bench::ReceiverCounters));
                }
            }
            return !process_.IsRunning() || (view_ != nullptr && Counters().ready.load() == 1);
        });
        if (!up || !process_.IsRunning()) {
            throw std::runtime_error("bare_receiver did not start (is port 44445 free?)");
        }
        if (withWindow_) {
            const auto windows = harness::TopLevelWindows(bench::kReceiverWindowClass, process_.Id());
            if (windows.empty()) {
                throw std::runtime_error("bare_receiver --window has no window");
            }
            window_ = windows.front();
        }
    }
    ~BareReceiver() override {
        // Its socket must be free before the next receiver binds the port.
        try {
            bench::LinkSender(LinkSecret{}).SendBytes(std::string(1, bench::kQuitByte), bench::kConsolePort);
        } catch (const PlatformError&) {
        }
        process_.WaitForExit(std::chrono::milliseconds(5000));
        process_.Kill();
        if (view_ != nullptr) {
            UnmapViewOfFile(view_);
        }
        if (mapping_ != nullptr) {
            CloseHandle(mapping_);
        }
    }
    const char* Label() const override {
        const char* const labels[] = {"bare", "bare+window", "bare+descr"};
        return labels[static_cast<int>(mode_)];
    }
    HWND Window() const override { return window_; }
    void BeginPhase(std::uint64_t nextSequence) override {
        const auto counts = Read();
        baseSequence_ = nextSequence - 1;
        baseCount_ = counts ? counts->first : 0;
        baseMarkers_ = counts ? counts->second : 0;
    }
    std::optional<std::uint64_t> Handled() override {
        const auto counts = Read();
        if (!counts) {
            return std::nullopt;
        }
        // Nothing is dropped while it is read this way (one at a time, or paced), so the count is the number.
        return baseSequence_ + (counts->first - baseCount_);
    }
    std::string MarkerDatagram(std::uint64_t id) override {
        std::string datagram(1, bench::kMarkerByte);
        datagram += std::to_string(id);
        return datagram;
    }
    bool MarkerShown(std::uint64_t) override {
        const auto counts = Read();
        return counts && counts->second > baseMarkers_;
    }
    std::optional<OwnCount> CountSincePhase() override {
        return OwnCount{Counters().datagrams.load() - baseCount_, Counters().markers.load() - baseMarkers_};
    }

private:
    const bench::ReceiverCounters& Counters() const { return *static_cast<const bench::ReceiverCounters*>(view_); }

    // (datagrams, markers) as the receiver reports them: through its window when it has one, so that reading
    // costs its window thread what reading the console costs the console's.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> Read() const {
        if (!withWindow_) {
            return std::pair{Counters().datagrams.load(), Counters().markers.load()};
        }
        const auto text = bench::TextPrefixOf(window_, 47);
        unsigned long long datagrams = 0;
        unsigned long long markers = 0;
        if (!text || std::swscanf(text->c_str(), L"%llu %llu", &datagrams, &markers) != 2) {
            return std::nullopt;
        }
        return std::pair{static_cast<std::uint64_t>(datagrams), static_cast<std::uint64_t>(markers)};
    }

    Mode mode_;
    bool withWindow_;
    harness::AppProcess process_;
    HANDLE mapping_ = nullptr;
    void* view_ = nullptr;
    HWND window_ = nullptr;
    std::uint64_t baseSequence_ = 0;
    std::uint64_t baseCount_ = 0;
    std::uint64_t baseMarkers_ = 0;
};

// Per size: the send-to-shown median, the paced rate, the flood rate and the time from the flood's last hand-off
// to the receiver until it showed the newest message.
constexpr std::size_t kColumns = 8;
constexpr std::size_t kColumnsPerSize = 4;
constexpr const char* kColumnNames[kColumns] = {"small shown",
                                                "small paced",
                                                "small flood",
                                                "small tail",
                                                "large shown",
                                                "large paced",
                                                "large flood",
                                                "large tail"};
enum Column { kShown, kPaced, kFlood, kTail };
using Figures = std::array<double, kColumns>;

class FloodBench {
public:
    FloodBench(const Options& options, LinkSecret secret) : options_(options), sender_(std::move(secret)) {}

    Figures Measure(Receiver& receiver) {
        Figures figures{};
        std::size_t column = 0;
        for (const Size* size : {&kSmall, &kLarge}) {
            const std::u16string filler = Filler(size->datagramBytes);
            const bool small = size == &kSmall;
            figures[column++] = Latency(receiver, *size, filler);
            figures[column++] = Paced(receiver, *size, filler, small ? options_.pacedSmall : options_.pacedLarge);
            const FloodFigures flood =
                Flood(receiver, *size, filler, small ? options_.floodSmall : options_.floodLarge);
            figures[column++] = flood.rate;
            figures[column++] = flood.tailMs;
        }
        return figures;
    }

    void Idle(Receiver& receiver) {
        if (receiver.Window() == nullptr) {
            return;
        }
        std::vector<double> samples;
        for (int i = 0; i < 100; ++i) {
            if (const auto took = bench::RoundTripMs(receiver.Window())) {
                samples.push_back(*took);
            }
            Sleep(kRoundTripSpacingMs);
        }
        Print("  %-11s idle WM_NULL round trip      %s\n",
              receiver.Label(),
              bench::Describe(bench::SpreadOf(samples)).c_str());
    }

    // The change of the console's private bytes from the first thousand messages to the end, as a fraction.
    std::optional<double> Memory(ConsoleReceiver& console) {
        if (options_.memory <= 0) {
            return std::nullopt;
        }
        std::optional<double> settledMiB;
        std::optional<double> lastMiB;
        const std::u16string smallFiller = Filler(kSmall.datagramBytes);
        const std::u16string largeFiller = Filler(kLarge.datagramBytes);
        const int total = options_.memory;
        std::vector<int> checkpoints{0, 1000, 10000, total / 4, total / 2, total * 3 / 4, total};
        // A long run also every 100 000 messages, so that its figures show whether the growth levels off.
        for (int checkpoint = 100000; checkpoint < total; checkpoint += 100000) {
            checkpoints.push_back(checkpoint);
        }
        std::erase_if(checkpoints, [&](int checkpoint) { return checkpoint > total; });
        std::sort(checkpoints.begin(), checkpoints.end());
        checkpoints.erase(std::unique(checkpoints.begin(), checkpoints.end()), checkpoints.end());
        Print("== console memory over %d paced messages (one in every hundred large)\n", total);
        int sent = 0;
        const auto started = Clock::now();
        for (int checkpoint : checkpoints) {
            const int block = checkpoint - sent;
            if (block > 0) {
                console.BeginPhase(next_);
                std::vector<std::string> datagrams;
                datagrams.reserve(static_cast<std::size_t>(block));
                for (int i = 0; i < block; ++i) {
                    const bool large = (sent + i) % 100 == 99;
                    datagrams.push_back(sender_.Encode(PaneMessage(next_ + static_cast<std::uint64_t>(i),
                                                                   large ? kLarge.datagramBytes : kSmall.datagramBytes,
                                                                   large ? largeFiller : smallFiller)));
                }
                if (!SendPaced(console, datagrams, kLarge.pacedWindow)) {
                    Print("  the console stopped showing messages after %d; memory run ended\n", sent);
                    return std::nullopt;
                }
                sent = checkpoint;
            }
            const auto memory = bench::MemoryOf(console.Process());
            if (!memory) {
                Print("  after %7d messages: memory figures not readable\n", sent);
                continue;
            }
            Print("  after %7d messages (%6.1f s): peak working set %7.1f MiB, working set %7.1f MiB, "
                  "private %7.1f MiB\n",
                  sent,
                  bench::MillisecondsSince(started) / 1000.0,
                  memory->peakWorkingSetMiB,
                  memory->workingSetMiB,
                  memory->privateMiB);
            if (sent >= std::min(1000, total) && !settledMiB) {
                settledMiB = memory->privateMiB;
            }
            lastMiB = memory->privateMiB;
        }
        if (!settledMiB || !lastMiB || *settledMiB <= 0) {
            return std::nullopt;
        }
        return (*lastMiB - *settledMiB) / *settledMiB;
    }

private:
    double Latency(Receiver& receiver, const Size& size, const std::u16string& filler) {
        std::vector<double> samples;
        int lost = 0;
        receiver.BeginPhase(next_);
        for (int i = 0; i < options_.latency; ++i) {
            const std::uint64_t sequence = next_++;
            const std::string datagram = sender_.Encode(PaneMessage(sequence, size.datagramBytes, filler));
            const auto sent = Clock::now();
            Send(datagram);
            bool shown = false;
            while (bench::MillisecondsSince(sent) < 5000) {
                const auto polled = Clock::now();
                const auto handled = receiver.Handled();
                if (handled && *handled >= sequence) {
                    shown = true;
                    break;
                }
                const int spent = static_cast<int>(bench::MillisecondsSince(polled) * 1000.0);
                if (spent < kPollMicroseconds) {
                    bench::PauseMicroseconds(kPollMicroseconds - spent);
                }
            }
            if (shown) {
                samples.push_back(bench::MillisecondsSince(sent));
            } else {
                ++lost;
                receiver.BeginPhase(next_);
            }
            Sleep(kLatencyPauseMs);
        }
        const bench::Spread spread = bench::SpreadOf(samples);
        Print("  %-11s %s send to shown    %s%s\n",
              receiver.Label(),
              size.label,
              bench::Describe(spread).c_str(),
              lost > 0 ? Format(", %d not shown within 5 s", lost).c_str() : "");
        return spread.median;
    }

    // The datagrams of the next count messages, made before the clock starts: scrambling 8000 characters
    // takes longer than sending them.
    std::vector<std::string> EncodeAhead(int count, const Size& size, const std::u16string& filler) const {
        std::vector<std::string> datagrams;
        datagrams.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            datagrams.push_back(
                sender_.Encode(PaneMessage(next_ + static_cast<std::uint64_t>(i), size.datagramBytes, filler)));
        }
        return datagrams;
    }

    double Paced(Receiver& receiver, const Size& size, const std::u16string& filler, int count) {
        if (count <= 0) {
            return NAN;
        }
        const std::vector<std::string> datagrams = EncodeAhead(count, size, filler);
        receiver.BeginPhase(next_);
        const auto dropsBefore = bench::HostUdpQueueDrops();
        const auto started = Clock::now();
        const bool complete = SendPaced(receiver, datagrams, size.pacedWindow);
        const double took = bench::MillisecondsSince(started);
        const auto dropsAfter = bench::HostUdpQueueDrops();
        const double rate = complete ? count / (took / 1000.0) : NAN;
        Print("  %-11s %s paced            %d in %9.1f ms: %8.1f /s (at most %zu ahead; host queue drops %s)%s\n",
              receiver.Label(),
              size.label,
              count,
              took,
              rate,
              size.pacedWindow,
              bench::DropsBetween(dropsBefore, dropsAfter).c_str(),
              complete ? "" : ", NOT all shown");
        return rate;
    }

    // Sends the datagrams, numbered from next_, never more than window ahead of what the receiver has handled,
    // and returns once it has handled the last; false when it stopped making progress for 10 s.
    bool SendPaced(Receiver& receiver, const std::vector<std::string>& datagrams, std::size_t window) {
        const std::uint64_t first = next_;
        const std::uint64_t last = first + datagrams.size() - 1;
        std::uint64_t handled = first - 1;
        auto progressed = Clock::now();
        while (handled < last) {
            while (next_ <= last && next_ - 1 - handled < window) {
                Send(datagrams[static_cast<std::size_t>(next_ - first)]);
                ++next_;
            }
            const auto now = receiver.Handled();
            if (now && *now > handled) {
                handled = *now;
                progressed = Clock::now();
                continue;
            }
            if (bench::MillisecondsSince(progressed) > 10000) {
                next_ = last + 1;
                return false;
            }
            Sleep(1);
        }
        return true;
    }

    struct FloodFigures {
        double rate = NAN;
        double tailMs = NAN;
    };
    FloodFigures Flood(Receiver& receiver, const Size& size, const std::u16string& filler, int count) {
        if (count <= 0) {
            return {};
        }
        const std::vector<std::string> datagrams = EncodeAhead(count, size, filler);
        receiver.BeginPhase(next_);
        const auto dropsBefore = bench::HostUdpQueueDrops();
        bench::RoundTripSampler roundTrips(receiver.Window());

        const auto started = Clock::now();
        const double limitMs = options_.floodSeconds * 1000.0;
        std::size_t sent = 0;
        for (const std::string& datagram : datagrams) {
            Send(datagram);
            ++sent;
            if ((sent & 63) == 0 && bench::MillisecondsSince(started) > limitMs) {
                break;
            }
        }
        next_ += datagrams.size();
        const double sendMs = bench::MillisecondsSince(started);
        // A loopback datagram is queued or dropped within sendto, so every flood drop has happened by now.
        const auto dropsAtEnd = bench::HostUdpQueueDrops();

        // The marker is sent again only when it may have been dropped: the host dropped something since it
        // was last sent (or, without host counters, after a while). Linux gives a socket's queue space back
        // in batches, so a receiver that drains slowly leaves its queue full, and drops markers, for a while.
        const std::uint64_t marker = ++markers_;
        const std::string markerDatagram = receiver.MarkerDatagram(marker);
        int markersSent = 0;
        auto markerSent = Clock::now();
        auto dropsAtMarker = dropsAtEnd;
        bool shown = false;
        // The last hand-off happened between the last look that found datagrams queued and the next one.
        auto lastQueued = Clock::now();
        bool queueSeen = false;
        while (bench::MillisecondsSince(started) < sendMs + kCatchUpTimeoutMs) {
            if (const auto queued = bench::HostUdpQueuedBytes(bench::kConsolePort)) {
                queueSeen = true;
                if (*queued > 0) {
                    lastQueued = Clock::now();
                }
            }
            const auto drops = bench::HostUdpQueueDrops();
            const bool mayBeLost = drops && dropsAtMarker ? *drops != *dropsAtMarker
                                                          : bench::MillisecondsSince(markerSent) >= kMarkerResendMs;
            if (markersSent == 0 || mayBeLost) {
                dropsAtMarker = bench::HostUdpQueueDrops();
                Send(markerDatagram);
                ++markersSent;
                markerSent = Clock::now();
            }
            if (receiver.MarkerShown(marker)) {
                shown = true;
                break;
            }
            Sleep(1);
        }
        const double totalMs = bench::MillisecondsSince(started);
        const double tailMs = queueSeen ? bench::MillisecondsSince(lastQueued) : NAN;
        roundTrips.Stop();
        if (std::isfinite(roundTrips.LongestMs()) || std::isinf(roundTrips.LongestMs())) {
            longestRoundTripMs_ = std::isfinite(longestRoundTripMs_)
                                      ? std::max(longestRoundTripMs_, roundTrips.LongestMs())
                                      : roundTrips.LongestMs();
        }

        Print("  %-11s %s flood             sent %zu in %.1f ms (%.0f /s), then a marker (sent %d times)\n",
              receiver.Label(),
              size.label,
              sent,
              sendMs,
              static_cast<double>(sent) / (sendMs / 1000.0),
              markersSent);
        if (!shown) {
            Print("  %-11s %s flood             marker NOT shown within %lu s\n",
                  receiver.Label(),
                  size.label,
                  static_cast<unsigned long>(kCatchUpTimeoutMs / 1000));
            return {};
        }
        const std::string hostDrops = bench::DropsBetween(dropsBefore, dropsAtEnd);
        Print("  %-11s %s flood             marker shown after %.1f ms (%.1f ms after the last send, %s after the "
              "last hand-off); host queue drops %s\n",
              receiver.Label(),
              size.label,
              totalMs,
              totalMs - sendMs,
              std::isfinite(tailMs) ? Format("%.1f ms", tailMs).c_str() : "n/a",
              hostDrops.c_str());
        // What the receiver handled: everything sent but what the host dropped; a bare receiver also counts
        // for itself, which shows whether the host's figure can be trusted for the console.
        std::optional<std::uint64_t> handled;
        std::string how;
        if (const auto own = receiver.CountSincePhase()) {
            handled = own->datagrams;
            how = Format("counted by the receiver: %llu lost", static_cast<unsigned long long>(sent - own->datagrams));
        } else if (dropsBefore && dropsAtEnd) {
            handled = sent - std::min<std::uint64_t>(*dropsAtEnd - *dropsBefore, sent);
            how = "sent minus host drops";
        }
        double rate = NAN;
        if (handled) {
            rate = static_cast<double>(*handled) / (totalMs / 1000.0);
            Print("  %-11s %s flood             handled %llu of %zu (%s): %.1f /s until the marker\n",
                  receiver.Label(),
                  size.label,
                  static_cast<unsigned long long>(*handled),
                  sent,
                  how.c_str(),
                  rate);
        } else {
            Print("  %-11s %s flood             handled count not known here (no host counters)\n",
                  receiver.Label(),
                  size.label);
        }
        Print("  %-11s %s flood WM_NULL     %s\n", receiver.Label(), size.label, roundTrips.Describe().c_str());
        return {rate, tailMs};
    }

    void Send(const std::string& datagram) { sender_.SendBytes(datagram, bench::kConsolePort); }

public:
    // The longest WM_NULL round trip of the floods since the last call; NAN when there was no window.
    double TakeLongestRoundTripMs() { return std::exchange(longestRoundTripMs_, NAN); }

private:
    double longestRoundTripMs_ = NAN;

    const Options& options_;
    bench::LinkSender sender_;
    std::uint64_t next_ = 1;
    std::uint64_t markers_ = 0;
};

std::optional<Options> ParseOptions(int argc, wchar_t** argv) {
    Options options;
    const bench::CountOption counts[] = {{L"--latency", &options.latency, 0},
                                         {L"--paced-small", &options.pacedSmall, 0},
                                         {L"--paced-large", &options.pacedLarge, 0},
                                         {L"--flood-small", &options.floodSmall, 0},
                                         {L"--flood-large", &options.floodLarge, 0},
                                         {L"--flood-seconds", &options.floodSeconds, 1},
                                         {L"--memory", &options.memory, 0},
                                         {L"--rounds", &options.rounds, 1}};
    const bench::ProgramOption programs[] = {{L"--compare", &options.compareExe}};
    const wchar_t* const defaults[] = {L"PelorinConsole.exe", L"bare_receiver.exe"};
    const auto line = bench::ReadCommandLine(argc,
                                             argv,
                                             counts,
                                             defaults,
                                             "flood_bench [--latency N] [--paced-small N] [--paced-large N] "
                                             "[--flood-small N] [--flood-large N] [--flood-seconds N] [--memory N] "
                                             "[--rounds N] [--compare OTHER.exe] [PelorinConsole.exe "
                                             "[bare_receiver.exe]]",
                                             programs);
    if (!line) {
        return std::nullopt;
    }
    options.consoleExe = line->programs[0];
    options.receiverExe = line->programs[1];
    return options;
}

int Run(const Options& options) {
    const bench::FineTimer fineTimer;
    const WinsockSession winsock;
    const bench::ConsoleCopy copy(options.consoleExe, L"pelorin-flood");
    const bool comparing = !options.compareExe.empty();
    std::optional<bench::ConsoleCopy> otherCopy;
    if (comparing) {
        otherCopy.emplace(options.compareExe, L"pelorin-flood-other");
    }
    FloodBench bench(options, copy.ConsoleSecret());
    Print("flood bench: datagrams of %zu and %zu bytes (LOGMEMO: of %zu and %zu pane characters)\n"
          "  console: %s (run from %s)\n  bare:    %s\n",
          kSmall.datagramBytes,
          kLarge.datagramBytes,
          kSmall.datagramBytes - kSaltLength - kTag.size() - 1,
          kLarge.datagramBytes - kSaltLength - kTag.size() - 1,
          bench::Narrow(options.consoleExe).c_str(),
          bench::Narrow(copy.Folder()).c_str(),
          bench::Narrow(options.receiverExe).c_str());
    if (comparing) {
        Print("  other:   %s (run from %s)\n",
              bench::Narrow(options.compareExe).c_str(),
              bench::Narrow(otherCopy->Folder()).c_str());
    }
    if (!bench::HostUdpQueueDrops()) {
        Print("  (no host UDP counters: drops of the console's queue cannot be counted here)\n");
    }

    // The receivers take turns, in an order that moves on by one each round, so that a busy spell of the
    // shared machine does not always fall on the same one.
    enum Kind { kConsole, kConsoleHidden, kBareWindow, kBareDescramble, kBare, kOther, kKinds };
    const char* const labels[kKinds] = {"console", "console-bg", "bare+window", "bare+descr", "bare", "other"};
    const int kinds = comparing ? kKinds : kOther;
    std::vector<Figures> figures[kKinds];
    double longestRoundTripMs[kKinds];
    std::fill(std::begin(longestRoundTripMs), std::end(longestRoundTripMs), NAN);
    for (int round = 0; round < options.rounds; ++round) {
        for (int turn = 0; turn < kinds; ++turn) {
            const int kind = (turn + round) % kinds;
            std::unique_ptr<Receiver> receiver;
            if (kind == kConsole || kind == kConsoleHidden) {
                receiver =
                    std::make_unique<ConsoleReceiver>(copy.Exe(), copy.ConsoleSecret(), kind == kConsole, labels[kind]);
            } else if (kind == kOther) {
                receiver =
                    std::make_unique<ConsoleReceiver>(otherCopy->Exe(), otherCopy->ConsoleSecret(), true, labels[kind]);
            } else {
                const auto mode = kind == kBare             ? BareReceiver::Mode::Plain
                                  : kind == kBareDescramble ? BareReceiver::Mode::Descramble
                                                            : BareReceiver::Mode::Window;
                receiver = std::make_unique<BareReceiver>(options.receiverExe, mode);
            }
            Print("== %s%s\n",
                  receiver->Label(),
                  options.rounds > 1 ? Format(", round %d of %d", round + 1, options.rounds).c_str() : "");
            bench.Idle(*receiver);
            figures[kind].push_back(bench.Measure(*receiver));
            const double longest = bench.TakeLongestRoundTripMs();
            if (!std::isnan(longest)) {
                longestRoundTripMs[kind] =
                    std::isnan(longestRoundTripMs[kind]) ? longest : std::max(longestRoundTripMs[kind], longest);
            }
        }
    }
    std::optional<double> memoryGrowth;
    std::optional<double> otherMemoryGrowth;
    if (options.memory > 0) {
        {
            ConsoleReceiver console(copy.Exe(), copy.ConsoleSecret(), true, labels[kConsole]);
            memoryGrowth = bench.Memory(console);
        }
        if (comparing) {
            ConsoleReceiver other(otherCopy->Exe(), otherCopy->ConsoleSecret(), true, labels[kOther]);
            otherMemoryGrowth = bench.Memory(other);
        }
    }

    Figures medians[kKinds];
    for (int kind = 0; kind < kKinds; ++kind) {
        for (std::size_t column = 0; column < kColumns; ++column) {
            std::vector<double> values;
            for (const Figures& round : figures[kind]) {
                if (std::isfinite(round[column])) {
                    values.push_back(round[column]);
                }
            }
            medians[kind][column] = bench::SpreadOf(values).median;
        }
    }
    Print("== summary: send to shown medians in ms, rates per second%s\n",
          options.rounds > 1 ? Format(" (medians of %d rounds)", options.rounds).c_str() : "");
    Print("  %-11s", "");
    for (const char* column : kColumnNames) {
        Print(" %12s", column);
    }
    Print("\n");
    for (int kind = 0; kind < kinds; ++kind) {
        Print("  %-11s", labels[kind]);
        for (std::size_t column = 0; column < kColumns; ++column) {
            const auto kindOfColumn = column % kColumnsPerSize;
            Print(kindOfColumn == kShown || kindOfColumn == kTail ? " %12.3f" : " %12.1f", medians[kind][column]);
        }
        Print("\n");
    }
    std::vector<std::pair<int, int>> ratioRows;
    for (int console : {kConsole, kConsoleHidden, kOther}) {
        for (int base : {kBareWindow, kBareDescramble, kBare}) {
            ratioRows.emplace_back(console, base);
        }
    }
    ratioRows.emplace_back(kConsole, kOther);
    for (const auto& [console, base] : ratioRows) {
        if (!comparing && (console == kOther || base == kOther)) {
            continue;
        }
        Print("  %-10s / %-11s", labels[console], labels[base]);
        for (std::size_t column = 0; column < kColumns; ++column) {
            Print(" %12s", bench::Ratio(medians[console][column], medians[base][column]).c_str());
        }
        Print("\n");
    }

    // The figures the console is held to, one per line, for the summary of scripts/bench.sh.
    const auto rate = [&](int kind, std::size_t size, Column column) {
        return medians[kind][size * kColumnsPerSize + column];
    };
    const auto result = [](const std::string& what, const std::string& value, const char* target) {
        Print("  RESULT flood | %s | %s | %s\n", what.c_str(), value.c_str(), target);
    };
    const auto milliseconds = [](double value) {
        return std::isfinite(value) ? Format("%.1f ms", value) : std::string(std::isinf(value) ? "unanswered" : "n/a");
    };
    const auto ratioOf = [&](int kind, std::size_t size, int base) {
        const double baseline = rate(base, size, kFlood);
        return std::isfinite(baseline) && baseline != 0 ? rate(kind, size, kFlood) / baseline : NAN;
    };
    Print("== against the targets\n");
    result("small flood handled/s, console / bare+window",
           bench::Ratio(rate(kConsole, 0, kFlood), rate(kBareWindow, 0, kFlood)),
           ">= 0.90");
    result("large flood handled/s, console / bare+descr",
           bench::Ratio(rate(kConsole, 1, kFlood), rate(kBareDescramble, 1, kFlood)),
           ">= 0.90");
    result("large flood handled/s, console / bare+window",
           bench::Ratio(rate(kConsole, 1, kFlood), rate(kBareWindow, 1, kFlood)),
           "(for information)");
    result("small flood, newest shown after the last hand-off, console",
           milliseconds(rate(kConsole, 0, kTail)),
           "<= 50 ms");
    result("large flood, newest shown after the last hand-off, console",
           milliseconds(rate(kConsole, 1, kTail)),
           "<= 50 ms");
    result("longest WM_NULL round trip in the floods, console", milliseconds(longestRoundTripMs[kConsole]), "< 100 ms");
    result("longest WM_NULL round trip in the floods, console-bg",
           milliseconds(longestRoundTripMs[kConsoleHidden]),
           "< 100 ms");
    result(Format("private bytes over %d messages, console", options.memory),
           memoryGrowth ? Format("%+.2f %%", *memoryGrowth * 100.0) : std::string("n/a"),
           "within +-1 %");
    if (!comparing) {
        return 0;
    }

    // Each figure of this console and of the other, measured in turn in the same rounds.
    Print("== this console against the other\n");
    for (std::size_t column = 0; column < kColumns; ++column) {
        const auto kindOfColumn = column % kColumnsPerSize;
        const bool time = kindOfColumn == kShown || kindOfColumn == kTail;
        std::vector<double> ratios;
        for (std::size_t round = 0; round < figures[kConsole].size() && round < figures[kOther].size(); ++round) {
            const double mine = figures[kConsole][round][column];
            const double theirs = figures[kOther][round][column];
            if (std::isfinite(mine) && std::isfinite(theirs) && theirs != 0) {
                ratios.push_back(mine / theirs);
            }
        }
        bench::PrintComparison("flood",
                               Format("%s %s", kColumnNames[column], time ? "ms (median)" : "handled/s (median)"),
                               medians[kConsole][column],
                               medians[kOther][column],
                               time ? "%.3f" : "%.1f",
                               !time,
                               bench::SpreadOf(ratios).median);
    }
    struct Against {
        const char* figure;
        double mine;
        double other;
        const char* format;
        bool higherIsBetter;
    };
    const Against against[] = {
        {"small flood handled/s / bare+window's",
         ratioOf(kConsole, 0, kBareWindow),
         ratioOf(kOther, 0, kBareWindow),
         "%.2f",
         true},
        {"large flood handled/s / bare+descr's",
         ratioOf(kConsole, 1, kBareDescramble),
         ratioOf(kOther, 1, kBareDescramble),
         "%.2f",
         true},
        {"longest WM_NULL round trip in the floods ms",
         longestRoundTripMs[kConsole],
         longestRoundTripMs[kOther],
         "%.1f",
         false},
    };
    for (const Against& row : against) {
        bench::PrintComparison("flood", row.figure, row.mine, row.other, row.format, row.higherIsBetter);
    }
    if (memoryGrowth || otherMemoryGrowth) {
        bench::PrintComparison("flood",
                               Format("private bytes' change over %d messages %%", options.memory),
                               memoryGrowth ? *memoryGrowth * 100.0 : NAN,
                               otherMemoryGrowth ? *otherMemoryGrowth * 100.0 : NAN,
                               "%+.2f",
                               false);
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) { return bench::RunMain(argc, argv, ParseOptions, Run, "flood bench"); }
