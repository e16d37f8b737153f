#pragma once
// What the benches share: order statistics, their command lines, scrambled datagrams to 127.0.0.1, cheap reads of
// another process's control texts, its memory figures, the host's count of datagrams dropped for a full
// socket queue, and the console started in a folder of its own.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <winsock2.h>
#include <windows.h>

#include "AppProcess.h"
#include "ConsoleRun.h"
#include "Kripto/Kripto.h"
#include "ScratchFolder.h"
#include "link/Udp.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline constexpr std::uint16_t kConsolePort = 44445;
inline constexpr std::uint16_t kServiceConsolePort = 44446;

double MillisecondsBetween(Clock::time_point from, Clock::time_point to);
double MillisecondsSince(Clock::time_point from);

struct Spread {
    std::size_t count = 0;
    double median = NAN;
    // Nearest rank: the smallest value that at least 90 % (99 %) of the samples do not exceed.
    double p90 = NAN;
    double p99 = NAN;
    double max = NAN;
};
Spread SpreadOf(std::vector<double> values);
// "median 1.234  p99 5.678  max 9.012 ms (300)"
std::string Describe(const Spread& spread, const char* unit = "ms");

std::string Narrow(std::wstring_view text);
std::string Format(const char* format, ...);
// printf, flushed at once, so that the figures of a run that is stopped half-way are not lost.
void Print(const char* format, ...);

// A "--name N" option of a bench's command line, a whole number from minimum to 10 000 000.
struct CountOption {
    const wchar_t* name;
    int* value;
    int minimum;
};
// A "--name PATH" option: another program to measure (as "--compare OTHER.exe", a second build of the console);
// left empty when the option is not given.
struct ProgramOption {
    const wchar_t* name;
    std::wstring* value;
};
// The programs a bench measures, named on its command line or else found beside the bench.
struct CommandLine {
    std::vector<std::wstring> programs;
};
// Reads the options into their values and the other words as programs, then gives each program not named the
// path of defaults[i] beside this executable; every program must exist. Prints usage to stderr and returns empty
// on anything else.
std::optional<CommandLine> ReadCommandLine(int argc, wchar_t** argv, std::span<const CountOption> options,
                                           std::span<const wchar_t* const> defaults, const char* usage,
                                           std::span<const ProgramOption> programOptions = {});

// "a / b" to two places, or "n/a" when either is not a finite number or b is 0.
std::string Ratio(double a, double b);

// One figure of this build and of the build it is compared with, for the comparison table of scripts/bench.sh:
//   "  COMPARE <bench> | <figure> | <this> | <other> | <this / other> | <paired> | <which is better>"
// higherIsBetter says which way a ratio above 1 points (a rate, against a time). paired: the median of the ratios
// of the two measured in the same round, which a busy spell of the machine moves less; "-" when NAN.
void PrintComparison(const char* benchName, const std::string& figure, double mine, double other, const char* format,
                     bool higherIsBetter, double paired = NAN);

// Sleep(1) lasts about a millisecond instead of a scheduler tick while this object lives.
class FineTimer {
public:
    FineTimer();
    ~FineTimer();
    FineTimer(const FineTimer&) = delete;
    FineTimer& operator=(const FineTimer&) = delete;
};

// Waits about microseconds without giving up the thread's turn for long: Sleep cannot wait less than 1 ms.
void PauseMicroseconds(int microseconds);

// Datagrams to 127.0.0.1 as the service sends them: salted, scrambled, in the system's ANSI code page.
class LinkSender {
public:
    explicit LinkSender(LinkSecret secret) : secret_(std::move(secret)) {}

    std::string Encode(std::u16string_view message) const;
    // Both throw PlatformError when the socket layer refuses the datagram.
    void Send(std::u16string_view message, std::uint16_t port);
    void SendBytes(std::string_view bytes, std::uint16_t port);

private:
    LinkSecret secret_;
    UdpSender sender_;
};

// The first maxChars characters of a window's text. A short buffer keeps the copy, and so the work of the
// window's thread, small. Empty when the window did not answer within timeoutMs.
std::optional<std::wstring> TextPrefixOf(HWND window, std::size_t maxChars, UINT timeoutMs = 5000);
// The whole text; empty when the window did not answer within timeoutMs.
std::optional<std::wstring> WholeTextOf(HWND window, UINT timeoutMs = 5000);

// Time of one WM_NULL round trip to the window's thread; empty when it did not answer within timeoutMs.
std::optional<double> RoundTripMs(HWND window, UINT timeoutMs = 5000);

// WM_NULL round trips to a window, timed on a thread of their own (one every 2 ms) for as long as the object
// lives.
class RoundTripSampler {
public:
    // No thread for a receiver without a window (nullptr).
    explicit RoundTripSampler(HWND window);
    ~RoundTripSampler() { Stop(); }
    RoundTripSampler(const RoundTripSampler&) = delete;
    RoundTripSampler& operator=(const RoundTripSampler&) = delete;

    void Stop();
    // After Stop: the spread and the number unanswered in 5 s.
    std::string Describe() const;
    // After Stop: the longest round trip, infinite when one went unanswered; NAN without a window.
    double LongestMs() const;
    // After Stop: how many took longer than ms.
    std::size_t SlowerThan(double ms) const;

private:
    bool hasWindow_;
    std::atomic<bool> stop_{false};
    std::vector<double> samples_;
    int timeouts_ = 0;
    std::thread thread_;
};

struct MemoryFigures {
    double peakWorkingSetMiB = 0;
    double workingSetMiB = 0;
    double privateMiB = 0;
};
std::optional<MemoryFigures> MemoryOf(HANDLE process);

// Datagrams that the host dropped because a receiving socket's queue was full: RcvbufErrors in the Udp
// lines of Linux's /proc/net/snmp, which Wine shows as Z:\proc\net\snmp. The count is the whole machine's,
// so only a difference over a short span in which nothing else floods UDP means anything. Empty when the
// file is not there (on Windows itself).
std::optional<std::uint64_t> HostUdpQueueDrops();

// Bytes waiting in the receive queue of the UDP socket bound to 127.0.0.1:port, from the rx_queue column of
// Linux's /proc/net/udp (Z:\proc\net\udp under Wine): 0 once the receiver has taken its last datagram. Empty
// when the file is not there or no socket is bound to that port.
std::optional<std::uint64_t> HostUdpQueuedBytes(std::uint16_t port);

// "a - b", or "n/a" when either is unknown.
std::string DropsBetween(std::optional<std::uint64_t> before, std::optional<std::uint64_t> after);

// A fresh folder under the temporary directory with a copy of the console, so that no settings file of
// another run lies beside it; removed with everything in it at the end.
class ConsoleCopy {
public:
    // Throws std::runtime_error when the folder or the copy cannot be made.
    ConsoleCopy(const std::wstring& consoleExe, std::wstring_view folderPrefix);

    const std::wstring& Folder() const noexcept { return folder_.Path(); }
    const std::wstring& Exe() const noexcept { return exe_; }
    std::wstring PathOf(std::wstring_view fileName) const { return folder_.PathOf(fileName); }
    // Copies another program into the same folder; returns the copy's path.
    std::wstring CopyIn(const std::wstring& exePath) const { return folder_.CopyIn(exePath); }
    // The key and seed as the console reads them from PelorinConsole.ini beside it (the defaults without one).
    LinkSecret ConsoleSecret() const;

private:
    harness::ScratchFolder folder_;
    std::wstring exe_;
};

// A started console whose main window answers messages.
class RunningConsole {
public:
    // Starts exePath and waits until its window is shown and answers; throws std::runtime_error when it does
    // not.
    explicit RunningConsole(const std::wstring& exePath);
    // Closes it as the operator does, and kills it if it does not end.
    ~RunningConsole();
    RunningConsole(const RunningConsole&) = delete;
    RunningConsole& operator=(const RunningConsole&) = delete;

    HWND Window() const noexcept { return run_.Main(); }
    // A control by its designer name; throws std::runtime_error when there is none.
    HWND Control(std::wstring_view designerName) const;
    HANDLE Process() const noexcept { return run_.Process().Handle(); }
    bool IsRunning() const { return run_.Process().IsRunning(); }

private:
    harness::ConsoleRun run_;
};

// A bench's wmain: reads its options (exit code 2 when they are not usable) and runs it; a failure that escapes
// the run is written to stderr as "<name>: <what>" (exit code 1).
template <typename Options>
int RunMain(int argc, wchar_t** argv, std::optional<Options> (*readOptions)(int, wchar_t**), int (*run)(const Options&),
            const char* name) {
    const auto options = readOptions(argc, argv);
    if (!options) {
        return 2;
    }
    try {
        return run(*options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
    }
    return 1;
}

} // namespace bench
