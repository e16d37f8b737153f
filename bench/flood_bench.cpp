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
//
// Every message is "LOGMEMO:#<sequence number> <log lines>:", salted and scrambled as the service sends it,
// of one of two datagram sizes; its number is what the pane then starts with, so the first characters of
// MemoLog tell which message the console has handled last. The receivers:
//   console      PelorinConsole.exe, copied into a fresh folder; read through WM_GETTEXT of MemoLog
//   bare+window  a recvfrom thread handing each datagram to a window thread by SendMessageW, as the console's
//                listener does; read through WM_GETTEXT of that window, as the console is read
//   bare         a recvfrom loop alone; read from its counters in shared memory, which costs it nothing
// Phases, per receiver and size:
//   latency  one message, then WM_GETTEXT about every 0.2 ms until the receiver shows it; then a pause
//   paced    as fast as the receiver takes them, never more than a window of messages ahead of what it
//            shows, so that its queue cannot overflow: the handled rate with nothing dropped
//   flood    as fast as the bench can send, then a marker (resent until it shows): how long the receiver
//            takes to catch up. Drops are read from the host's UDP counters (see HostUdpQueueDrops), and
//            for the bare receivers also from their own counts; WM_NULL round trips to the window thread
//            are timed all the while
// The memory run sends paced small messages to a fresh console, with one large message in every hundred,
// and reads its working set at checkpoints.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <winsock2.h>
#include <windows.h>

#include "BareReceiver.h"
#include "BenchSupport.h"
#include "WindowProbe.h"
#include "link/WideText.h"
#include "link/WinError.h"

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
    std::wstring consoleExe;
    std::wstring receiverExe;
};

struct Size {
    const char* label;
    std::size_t datagramBytes;
    std::size_t pacedWindow; // messages in flight: well inside what a 1 MiB socket queue holds
};
constexpr Size kSmall{"small", 200, 64};
constexpr Size kLarge{"large", 8000, 6};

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
std::u16string Filler(std::size_t length)
{
    std::u16string text;
    for (int line = 0; text.size() < length; ++line) {
        const std::string row = Format("\r\n12:%02d:%02d flood line %05d: the quick brown fox jumps over the lazy dog",
                                       line / 60 % 60, line % 60, line);
        text.append(row.begin(), row.end());
        text.append(80 - std::min<std::size_t>(row.size(), 80), u'.');
    }
    text.resize(length);
    return text;
}

std::u16string Number(char16_t lead, std::uint64_t value)
{
    const std::string digits = Format("%09llu", static_cast<unsigned long long>(value % 1000000000ULL));
    std::u16string text(1, lead);
    text.append(digits.begin(), digits.end());
    return text;
}

// The pane shows the message from after the tag up to, not including, the closing colon.
std::u16string PaneMessage(std::uint64_t sequence, std::size_t datagramBytes, const std::u16string& filler)
{
    const std::size_t textLength = datagramBytes - kSaltLength - kTag.size() - 1;
    std::u16string message(kTag);
    message += Number(u'#', sequence);
    message += std::u16string_view(filler).substr(0, textLength - kNumberLength);
    message += u':';
    return message;
}

std::optional<std::uint64_t> ParseNumber(std::wstring_view text, wchar_t lead)
{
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
    ConsoleReceiver(const std::wstring& exe, LinkSecret secret, bool logShown)
        : console_(exe), memoLog_(console_.Control(L"MemoLog")), sender_(std::move(secret)), logShown_(logShown)
    {
        if (logShown && (!harness::SelectTabByKeys(console_.Control(L"PageControl1"), kLogTab) ||
                         !IsWindowVisible(memoLog_))) {
            throw std::runtime_error("the console's log tab could not be selected");
        }
    }
    const char* Label() const override { return logShown_ ? "console" : "console-bg"; }
    HWND Window() const override { return console_.Window(); }
    HANDLE Process() const { return console_.Process(); }
    void BeginPhase(std::uint64_t nextSequence) override { last_ = nextSequence - 1; }
    std::optional<std::uint64_t> Handled() override
    {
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
    std::string MarkerDatagram(std::uint64_t id) override
    {
        return sender_.Encode(std::u16string(kTag) + Number(u'@', id) + u":");
    }
    bool MarkerShown(std::uint64_t id) override
    {
        const auto shown = bench::TextPrefixOf(memoLog_, kNumberLength);
        return shown && ParseNumber(*shown, L'@') == id;
    }

private:
    bench::RunningConsole console_;
    HWND memoLog_;
    bench::LinkSender sender_;
    bool logShown_;
    std::uint64_t last_ = 0;
};

class BareReceiver final : public Receiver {
public:
    BareReceiver(const std::wstring& exe, bool withWindow) : withWindow_(withWindow)
    {
        process_ = bench::ChildProcess::Launch(exe, false, withWindow ? L"--window" : L"");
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
    ~BareReceiver() override
    {
        // Its socket must be free before the next receiver binds the port.
        try {
            bench::LinkSender(LinkSecret{}).SendBytes(std::string(1, bench::kQuitByte), bench::kConsolePort);
        } catch (const PlatformError&) {
        }
        process_.WaitForExit(5000);
        process_.Kill();
        if (view_ != nullptr) {
            UnmapViewOfFile(view_);
        }
        if (mapping_ != nullptr) {
            CloseHandle(mapping_);
        }
    }
    const char* Label() const override { return withWindow_ ? "bare+window" : "bare"; }
    HWND Window() const override { return window_; }
    void BeginPhase(std::uint64_t nextSequence) override
    {
        const auto counts = Read();
        baseSequence_ = nextSequence - 1;
        baseCount_ = counts ? counts->first : 0;
        baseMarkers_ = counts ? counts->second : 0;
    }
    std::optional<std::uint64_t> Handled() override
    {
        const auto counts = Read();
        if (!counts) {
            return std::nullopt;
        }
        // Nothing is dropped while it is read this way (one at a time, or paced), so the count is the number.
        return baseSequence_ + (counts->first - baseCount_);
    }
    std::string MarkerDatagram(std::uint64_t id) override
    {
        std::string datagram(1, bench::kMarkerByte);
        datagram += std::to_string(id);
        return datagram;
    }
    bool MarkerShown(std::uint64_t) override
    {
        const auto counts = Read();
        return counts && counts->second > baseMarkers_;
    }
    std::optional<OwnCount> CountSincePhase() override
    {
        return OwnCount{Counters().datagrams.load() - baseCount_, Counters().markers.load() - baseMarkers_};
    }

private:
    const bench::ReceiverCounters& Counters() const { return *static_cast<const bench::ReceiverCounters*>(view_); }

    // (datagrams, markers) as the receiver reports them: through its window when it has one, so that reading
    // costs its window thread what reading the console costs the console's.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> Read() const
    {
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

    bool withWindow_;
    bench::ChildProcess process_;
    HANDLE mapping_ = nullptr;
    void* view_ = nullptr;
    HWND window_ = nullptr;
    std::uint64_t baseSequence_ = 0;
    std::uint64_t baseCount_ = 0;
    std::uint64_t baseMarkers_ = 0;
};

// WM_NULL round trips to a window, timed on a thread of their own for as long as the object lives.
class RoundTripSampler {
public:
    explicit RoundTripSampler(HWND window) : hasWindow_(window != nullptr)
    {
        if (window != nullptr) {
            thread_ = std::thread([this, window] {
                while (!stop_.load()) {
                    const auto took = bench::RoundTripMs(window);
                    if (took) {
                        samples_.push_back(*took);
                    } else {
                        ++timeouts_;
                    }
                    Sleep(kRoundTripSpacingMs);
                }
            });
        }
    }
    ~RoundTripSampler() { Stop(); }
    RoundTripSampler(const RoundTripSampler&) = delete;
    RoundTripSampler& operator=(const RoundTripSampler&) = delete;

    void Stop()
    {
        stop_.store(true);
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    // After Stop.
    std::string Describe() const
    {
        if (!hasWindow_) {
            return "no window thread";
        }
        return bench::Describe(bench::SpreadOf(samples_)) + Format(", %d unanswered in 5 s", timeouts_);
    }

private:
    bool hasWindow_;
    std::atomic<bool> stop_{false};
    std::vector<double> samples_;
    int timeouts_ = 0;
    std::thread thread_;
};

struct Figures {
    double latencyMedian = NAN;
    double pacedRate = NAN;
    double floodRate = NAN;
};

class FloodBench {
public:
    FloodBench(const Options& options, LinkSecret secret) : options_(options), sender_(std::move(secret)) {}

    Figures Measure(Receiver& receiver, const Size& size)
    {
        Figures figures;
        const std::u16string filler = Filler(size.datagramBytes);
        const bool small = size.datagramBytes == kSmall.datagramBytes;
        figures.latencyMedian = Latency(receiver, size, filler);
        figures.pacedRate = Paced(receiver, size, filler, small ? options_.pacedSmall : options_.pacedLarge);
        figures.floodRate = Flood(receiver, size, filler, small ? options_.floodSmall : options_.floodLarge);
        return figures;
    }

    void Idle(Receiver& receiver)
    {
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
        Print("  %-11s idle WM_NULL round trip      %s\n", receiver.Label(),
              bench::Describe(bench::SpreadOf(samples)).c_str());
    }

    void Memory(ConsoleReceiver& console)
    {
        if (options_.memory <= 0) {
            return;
        }
        const std::u16string smallFiller = Filler(kSmall.datagramBytes);
        const std::u16string largeFiller = Filler(kLarge.datagramBytes);
        const int total = options_.memory;
        std::vector<int> checkpoints{0, 1000, 10000, total / 4, total / 2, total * 3 / 4, total};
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
                if (!SendPaced(console, datagrams, kLarge.pacedWindow * 4)) {
                    Print("  the console stopped showing messages after %d; memory run ended\n", sent);
                    return;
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
                  sent, bench::MillisecondsSince(started) / 1000.0, memory->peakWorkingSetMiB, memory->workingSetMiB,
                  memory->privateMiB);
        }
    }

private:
    double Latency(Receiver& receiver, const Size& size, const std::u16string& filler)
    {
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
        Print("  %-11s %s send to shown    %s%s\n", receiver.Label(), size.label, bench::Describe(spread).c_str(),
              lost > 0 ? Format(", %d not shown within 5 s", lost).c_str() : "");
        return spread.median;
    }

    // The datagrams of the next count messages, made before the clock starts: scrambling 8000 characters
    // takes longer than sending them.
    std::vector<std::string> EncodeAhead(int count, const Size& size, const std::u16string& filler) const
    {
        std::vector<std::string> datagrams;
        datagrams.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            datagrams.push_back(
                sender_.Encode(PaneMessage(next_ + static_cast<std::uint64_t>(i), size.datagramBytes, filler)));
        }
        return datagrams;
    }

    double Paced(Receiver& receiver, const Size& size, const std::u16string& filler, int count)
    {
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
              receiver.Label(), size.label, count, took, rate, size.pacedWindow,
              bench::DropsBetween(dropsBefore, dropsAfter).c_str(), complete ? "" : ", NOT all shown");
        return rate;
    }

    // Sends the datagrams, numbered from next_, never more than window ahead of what the receiver has handled,
    // and returns once it has handled the last; false when it stopped making progress for 10 s.
    bool SendPaced(Receiver& receiver, const std::vector<std::string>& datagrams, std::size_t window)
    {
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

    double Flood(Receiver& receiver, const Size& size, const std::u16string& filler, int count)
    {
        if (count <= 0) {
            return NAN;
        }
        const std::vector<std::string> datagrams = EncodeAhead(count, size, filler);
        receiver.BeginPhase(next_);
        const auto dropsBefore = bench::HostUdpQueueDrops();
        RoundTripSampler roundTrips(receiver.Window());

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

        const std::uint64_t marker = ++markers_;
        const std::string markerDatagram = receiver.MarkerDatagram(marker);
        int markersSent = 0;
        auto markerSent = Clock::now();
        bool shown = false;
        while (bench::MillisecondsSince(started) < sendMs + kCatchUpTimeoutMs) {
            if (markersSent == 0 || bench::MillisecondsSince(markerSent) >= kMarkerResendMs) {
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
        roundTrips.Stop();
        const auto dropsAfter = bench::HostUdpQueueDrops();

        Print("  %-11s %s flood             sent %zu in %.1f ms (%.0f /s), then a marker (sent %d times)\n",
              receiver.Label(), size.label, sent, sendMs, static_cast<double>(sent) / (sendMs / 1000.0),
              markersSent);
        if (!shown) {
            Print("  %-11s %s flood             marker NOT shown within %lu s\n", receiver.Label(), size.label,
                  static_cast<unsigned long>(kCatchUpTimeoutMs / 1000));
            return NAN;
        }
        // What reached the receiver: everything sent but what the host dropped, markers included; a bare
        // receiver also counts for itself what it handled.
        const auto own = receiver.CountSincePhase();
        std::optional<double> handled;
        std::string how;
        if (own) {
            handled = static_cast<double>(own->datagrams);
            const std::uint64_t lost = sent + static_cast<std::uint64_t>(markersSent) - own->datagrams - own->markers;
            how = Format("counted by the receiver, which lost %llu datagrams, markers included",
                         static_cast<unsigned long long>(lost));
        } else if (dropsBefore && dropsAfter) {
            const double reached = static_cast<double>(sent) + markersSent - static_cast<double>(*dropsAfter - *dropsBefore);
            handled = std::max(reached, 0.0);
            how = "sent minus host drops, give or take the markers";
        }
        Print("  %-11s %s flood             marker shown after %.1f ms (%.1f ms after the last send); host queue "
              "drops %s\n",
              receiver.Label(), size.label, totalMs, totalMs - sendMs,
              bench::DropsBetween(dropsBefore, dropsAfter).c_str());
        double rate = NAN;
        if (handled) {
            rate = *handled / (totalMs / 1000.0);
            Print("  %-11s %s flood             handled %.0f of %zu (%s): %.1f /s until the marker\n",
                  receiver.Label(), size.label, *handled, sent, how.c_str(), rate);
        } else {
            Print("  %-11s %s flood             handled count not known here (no host counters)\n",
                  receiver.Label(), size.label);
        }
        Print("  %-11s %s flood WM_NULL     %s\n", receiver.Label(), size.label, roundTrips.Describe().c_str());
        return rate;
    }

    void Send(const std::string& datagram) { sender_.SendBytes(datagram, bench::kConsolePort); }

    const Options& options_;
    bench::LinkSender sender_;
    std::uint64_t next_ = 1;
    std::uint64_t markers_ = 0;
};

std::optional<int> ParseCount(const wchar_t* text)
{
    wchar_t* end = nullptr;
    const long value = std::wcstol(text, &end, 10);
    if (end == text || *end != L'\0' || value < 0 || value > 10000000) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<Options> ParseOptions(int argc, wchar_t** argv)
{
    Options options;
    const struct {
        const wchar_t* name;
        int Options::*field;
    } counts[] = {{L"--latency", &Options::latency},         {L"--paced-small", &Options::pacedSmall},
                  {L"--paced-large", &Options::pacedLarge},   {L"--flood-small", &Options::floodSmall},
                  {L"--flood-large", &Options::floodLarge},   {L"--flood-seconds", &Options::floodSeconds},
                  {L"--memory", &Options::memory}};
    std::vector<std::wstring> programs;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        const auto count = std::find_if(std::begin(counts), std::end(counts), [&](const auto& c) { return arg == c.name; });
        if (count != std::end(counts)) {
            const auto value = i + 1 < argc ? ParseCount(argv[i + 1]) : std::nullopt;
            if (!value) {
                std::fprintf(stderr, "%s needs a whole number\n", bench::Narrow(arg).c_str());
                return std::nullopt;
            }
            options.*(count->field) = *value;
            ++i;
        } else if (arg.starts_with(L"--")) {
            std::fprintf(stderr, "usage: flood_bench [--latency N] [--paced-small N] [--paced-large N] "
                                 "[--flood-small N] [--flood-large N] [--flood-seconds N] [--memory N] "
                                 "[PelorinConsole.exe [bare_receiver.exe]]\n");
            return std::nullopt;
        } else {
            programs.push_back(arg);
        }
    }
    if (programs.size() > 2) {
        std::fprintf(stderr, "at most two programs: the console and the bare receiver\n");
        return std::nullopt;
    }
    const std::wstring here = ExecutableFolder();
    options.consoleExe = programs.size() > 0 ? programs[0] : here + L"PelorinConsole.exe";
    options.receiverExe = programs.size() > 1 ? programs[1] : here + L"bare_receiver.exe";
    return options;
}

std::string Ratio(double a, double b)
{
    return std::isfinite(a) && std::isfinite(b) && b != 0 ? Format("%.2f", a / b) : std::string("n/a");
}

int Run(const Options& options)
{
    for (const std::wstring* exe : {&options.consoleExe, &options.receiverExe}) {
        if (GetFileAttributesW(exe->c_str()) == INVALID_FILE_ATTRIBUTES) {
            std::fprintf(stderr, "%s not found\n", bench::Narrow(*exe).c_str());
            return 2;
        }
    }
    const bench::FineTimer fineTimer;
    const WinsockSession winsock;
    const bench::ConsoleCopy copy(options.consoleExe, L"pelorin-flood");
    FloodBench bench(options, copy.ConsoleSecret());
    Print("flood bench: datagrams of %zu and %zu bytes (LOGMEMO: of %zu and %zu pane characters)\n"
                      "  console: %s (run from %s)\n  bare:    %s\n",
                      kSmall.datagramBytes, kLarge.datagramBytes,
                      kSmall.datagramBytes - kSaltLength - kTag.size() - 1,
                      kLarge.datagramBytes - kSaltLength - kTag.size() - 1, bench::Narrow(options.consoleExe).c_str(),
                      bench::Narrow(copy.Folder()).c_str(), bench::Narrow(options.receiverExe).c_str());
    if (!bench::HostUdpQueueDrops()) {
        Print("  (no host UDP counters: drops of the console's queue cannot be counted here)\n");
    }

    struct Row {
        const char* label;
        Figures small;
        Figures large;
    };
    std::vector<Row> rows;
    const auto measure = [&](Receiver& receiver) {
        Print("== %s\n", receiver.Label());
        bench.Idle(receiver);
        Row row{receiver.Label(), {}, {}};
        row.small = bench.Measure(receiver, kSmall);
        row.large = bench.Measure(receiver, kLarge);
        rows.push_back(row);
    };
    {
        ConsoleReceiver console(copy.Exe(), copy.ConsoleSecret(), true);
        measure(console);
    }
    {
        ConsoleReceiver console(copy.Exe(), copy.ConsoleSecret(), false);
        measure(console);
    }
    {
        BareReceiver bareWindow(options.receiverExe, true);
        measure(bareWindow);
    }
    {
        BareReceiver bare(options.receiverExe, false);
        measure(bare);
    }
    if (options.memory > 0) {
        ConsoleReceiver console(copy.Exe(), copy.ConsoleSecret(), true);
        bench.Memory(console);
    }

    Print("== summary (per second; latency medians in ms)\n");
    Print("  %-11s %12s %12s %12s %12s %12s %12s\n", "", "small lat", "small paced", "small flood",
                      "large lat", "large paced", "large flood");
    for (const Row& row : rows) {
        Print("  %-11s %12.3f %12.1f %12.1f %12.3f %12.1f %12.1f\n", row.label, row.small.latencyMedian,
                          row.small.pacedRate, row.small.floodRate, row.large.latencyMedian, row.large.pacedRate,
                          row.large.floodRate);
    }
    for (std::size_t c = 0; c < 2 && c < rows.size(); ++c) {
        for (std::size_t i = 2; i < rows.size(); ++i) {
        const Row& console = rows[c];
        const Row& base = rows[i];
        Print("  %s/%-11s latency small %s large %s; paced rate small %s large %s; flood rate "
                          "small %s large %s\n",
                          console.label, base.label, Ratio(console.small.latencyMedian, base.small.latencyMedian).c_str(),
                          Ratio(console.large.latencyMedian, base.large.latencyMedian).c_str(),
                          Ratio(console.small.pacedRate, base.small.pacedRate).c_str(),
                          Ratio(console.large.pacedRate, base.large.pacedRate).c_str(),
                          Ratio(console.small.floodRate, base.small.floodRate).c_str(),
                          Ratio(console.large.floodRate, base.large.floodRate).c_str());
        }
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const auto options = ParseOptions(argc, argv);
    if (!options) {
        return 2;
    }
    try {
        return Run(*options);
    } catch (const PlatformError& error) {
        std::fprintf(stderr, "flood bench: %s\n", error.what());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "flood bench: %s\n", error.what());
    }
    return 1;
}
