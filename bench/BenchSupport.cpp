/*
 * Measures programs from outside: it times window messages, reads texts, memory and socket queues,
 * and turns the samples into printed figures. Samples are gathered as plain doubles, SpreadOf
 * reduces them to order statistics, and Describe, Ratio and PrintComparison turn these into text
 * through Format. An unknown figure travels as NAN or an empty optional and ends as "n/a" or a
 * similar word, so a missing measurement does not stop a run. ConsoleCopy has to exist before a
 * RunningConsole is started from its Exe(), and its ConsoleSecret() supplies what a LinkSender
 * needs to address that console.
 */
#include "BenchSupport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include <psapi.h>
#include <timeapi.h>

#include "WindowProbe.h"
#include "link/LinkSettingsFile.h"
#include "base/WideText.h"

namespace bench {

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double MillisecondsSince(Clock::time_point from) { return MillisecondsBetween(from, Clock::now()); }

// Takes the samples by value because it sorts them; the caller's order stays as it was. Without
// samples count is 0 and the other figures keep their NAN.
Spread SpreadOf(std::vector<double> values) {
    Spread spread;
    spread.count = values.size();
    if (values.empty()) {
        return spread;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // An even count has no middle sample, so the two around the middle are averaged: 1, 2, 3, 10
    // gives middle = 2 and (2 + 3) / 2 = 2.5.
    spread.median = values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
    const auto nearestRank = [&](double fraction) {
        // Ranks count from 1, indexes from 0. With 25 samples p90 has rank ceil(22.5) = 23, so
        // index 22, and p99 has rank ceil(24.75) = 25, the largest sample. The max below keeps a
        // rank of 0 from wrapping the index.
        const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
        return values[std::max<std::size_t>(rank, 1) - 1];
    };
    spread.p90 = nearestRank(0.90);
    spread.p99 = nearestRank(0.99);
    spread.max = values.back();
    return spread;
}

std::string Describe(const Spread& spread, const char* unit) {
    if (spread.count == 0) {
        return "no samples";
    }
    return Format(
        "median %8.3f  p99 %8.3f  max %8.3f %s (%zu)", spread.median, spread.p99, spread.max, unit, spread.count);
}

// One output character for each wchar_t, so lengths agree; control characters and everything
// outside ASCII become '?', and a surrogate pair becomes two.
std::string Narrow(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    }
    return out;
}

// Text beyond 1023 characters is cut off, and a formatting error gives an empty string.
std::string Format(const char* format, ...) {
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length the whole text would have had, not what it stored. A text of
    // 1500 characters returns 1500, and without the min the string would be read past the end of
    // buffer.
    return length < 0 ? std::string{}
                      : std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof buffer - 1));
}

// Each word is tried as a program option, then as a count option, then as a program by position.
// Option values are written as they are met, so a failure further on leaves the earlier ones
// changed.
std::optional<CommandLine> ReadCommandLine(int argc, wchar_t** argv, std::span<const CountOption> options,
                                           std::span<const wchar_t* const> defaults, const char* usage,
                                           std::span<const ProgramOption> programOptions) {
    CommandLine line;
    std::vector<std::wstring> named;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view arg = argv[i];
        const auto option = std::find_if(
            options.begin(), options.end(), [&](const CountOption& candidate) { return arg == candidate.name; });
        const auto program = std::find_if(programOptions.begin(),
                                          programOptions.end(),
                                          [&](const ProgramOption& candidate) { return arg == candidate.name; });
        if (program != programOptions.end()) {
            // An empty path is refused like a missing one, since an empty value stands for an
            // option that was not given.
            if (i + 1 >= argc || argv[i + 1][0] == L'\0') {
                std::fprintf(stderr, "%s needs a program\n", Narrow(arg).c_str());
                return std::nullopt;
            }
            *program->value = argv[++i];
            named.push_back(*program->value);
        } else if (option != options.end()) {
            wchar_t* end = nullptr;
            // A missing value is read as empty text, which wcstol leaves unconsumed, so end ==
            // text rejects it below. "12x" fails because end stops at the x, and a number too
            // large for long comes back as LONG_MAX, above the upper limit.
            const wchar_t* text = i + 1 < argc ? argv[i + 1] : L"";
            const long value = std::wcstol(text, &end, 10);
            if (end == text || *end != L'\0' || value < option->minimum || value > 10000000) {
                std::fprintf(stderr, "%s needs a whole number from %d\n", Narrow(arg).c_str(), option->minimum);
                return std::nullopt;
            }
            *option->value = static_cast<int>(value);
            ++i;
        } else if (arg.starts_with(L"--") || line.programs.size() == defaults.size()) {
            // Reached by an unknown option or by one program more than there are defaults; with no
            // defaults, any program given by position ends here.
            std::fprintf(stderr, "usage: %s\n", usage);
            return std::nullopt;
        } else {
            line.programs.emplace_back(arg);
        }
    }
    const std::wstring here = ExecutableFolder();
    // Programs are matched to defaults by position, so only the tail can be filled in: with two
    // defaults and one program given, i starts at 1 and defaults[1] is added.
    for (std::size_t i = line.programs.size(); i < defaults.size(); ++i) {
        line.programs.push_back(here + defaults[i]);
    }
    // Puts the programs given by position ahead of those from options, so that one loop checks
    // them all and reports the first that is missing.
    named.insert(named.begin(), line.programs.begin(), line.programs.end());
    for (const std::wstring& program : named) {
        if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) {
            std::fprintf(stderr, "%s not found\n", Narrow(program).c_str());
            return std::nullopt;
        }
    }
    return line;
}

std::string Ratio(double a, double b) {
    return std::isfinite(a) && std::isfinite(b) && b != 0 ? Format("%.2f", a / b) : std::string("n/a");
}

void PrintComparison(const char* benchName, const std::string& figure, double mine, double other, const char* format,
                     bool higherIsBetter, double paired) {
    // Only NAN becomes "n/a" here; an infinite value, as LongestMs can return, goes through
    // format, while its ratio is "n/a". format must take exactly one double.
    const auto shown = [&](double value) { return std::isnan(value) ? std::string("n/a") : Format(format, value); };
    // The strings behind these c_str() pointers are temporaries that live until the whole call
    // ends; they must not be moved into pointer variables beforehand.
    Print("  COMPARE %s | %s | %s | %s | %s | %s | %s\n",
          benchName,
          figure.c_str(),
          shown(mine).c_str(),
          shown(other).c_str(),
          Ratio(mine, other).c_str(),
          std::isnan(paired) ? "-" : Format("%.2f", paired).c_str(),
          higherIsBetter ? "higher" : "lower");
}

void Print(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}

FineTimer::FineTimer() { timeBeginPeriod(1); }

// Each timeBeginPeriod needs a timeEndPeriod with the same value, which is why the class cannot be
// copied.
FineTimer::~FineTimer() { timeEndPeriod(1); }

// Works against a fixed deadline, so time lost to other threads counts towards the wait. The wait
// can run over, and 0 or less returns without yielding.
void PauseMicroseconds(int microseconds) {
    const auto until = Clock::now() + std::chrono::microseconds(microseconds);
    while (Clock::now() < until) {
        // Two cores serve the bench, the program under test and the wineserver: let them run meanwhile.
        SwitchToThread();
    }
}

// The flag true scrambles; false is the way back. The result can be kept and sent repeatedly with
// SendBytes, without paying for the scrambling each time.
std::string LinkSender::Encode(std::u16string_view message) const {
    return TextToBytes(ScrambleMessage(message, secret_, true));
}

void LinkSender::Send(std::u16string_view message, std::uint16_t port) { sender_.Send(Encode(message), port); }

void LinkSender::SendBytes(std::string_view bytes, std::uint16_t port) { sender_.Send(bytes, port); }

std::optional<std::wstring> TextPrefixOf(HWND window, std::size_t maxChars, UINT timeoutMs) {
    // WM_GETTEXT counts the terminating null in the size it is given but not in the length it
    // returns, hence one character more here and the resize below.
    std::wstring text(maxChars + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(
            window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL, timeoutMs, &copied)) {
        return std::nullopt;
    }
    text.resize(std::min<std::size_t>(static_cast<std::size_t>(copied), maxChars));
    return text;
}

// Sends two messages, each with its own timeout, so it can take up to twice timeoutMs. Text added
// between the two is cut off at the length read first.
std::optional<std::wstring> WholeTextOf(HWND window, UINT timeoutMs) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, timeoutMs, &length)) {
        return std::nullopt;
    }
    return TextPrefixOf(window, static_cast<std::size_t>(length), timeoutMs);
}

// WM_NULL asks for no work, so the time measured is mostly the wait until the window's thread
// takes messages.
std::optional<double> RoundTripMs(HWND window, UINT timeoutMs) {
    DWORD_PTR result = 0;
    const auto sent = Clock::now();
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result)) {
        return std::nullopt;
    }
    return MillisecondsSince(sent);
}

// The thread alone writes samples_ and timeouts_, without a lock; they may be read only once Stop
// has joined it. The 2 ms pause follows each answer, so a slow window is sampled less often.
RoundTripSampler::RoundTripSampler(HWND window) : hasWindow_(window != nullptr) {
    if (window != nullptr) {
        thread_ = std::thread([this, window] {
            while (!stop_.load()) {
                const auto took = RoundTripMs(window);
                if (took) {
                    samples_.push_back(*took);
                } else {
                    ++timeouts_;
                }
                Sleep(2);
            }
        });
    }
}

// Can be called again, as the destructor does after an explicit Stop: the second call finds
// nothing to join. It may wait for a round trip under way, up to that call's 5 s timeout.
void RoundTripSampler::Stop() {
    stop_.store(true);
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::string RoundTripSampler::Describe() const {
    if (!hasWindow_) {
        return "no window thread";
    }
    // The bench:: is needed, because the member Describe hides the free function of that name.
    return bench::Describe(SpreadOf(samples_)) + Format(", %d unanswered in 5 s", timeouts_);
}

double RoundTripSampler::LongestMs() const {
    if (!hasWindow_ || samples_.empty()) {
        return NAN;
    }
    return timeouts_ > 0 ? INFINITY : *std::max_element(samples_.begin(), samples_.end());
}

// Unanswered trips count as slow although they left no sample: with samples 1, 12 and 30, one
// timeout and ms = 10 the result is 2 + 1 = 3.
std::size_t RoundTripSampler::SlowerThan(double ms) const {
    return static_cast<std::size_t>(
               std::count_if(samples_.begin(), samples_.end(), [&](double took) { return took > ms; })) +
           static_cast<std::size_t>(timeouts_);
}

std::optional<MemoryFigures> MemoryOf(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters)) {
        return std::nullopt;
    }
    constexpr double kMiB = 1024.0 * 1024.0;
    // Both fields report the process's private commit; taking the larger keeps the figure when one
    // of them is left at 0.
    return MemoryFigures{static_cast<double>(counters.PeakWorkingSetSize) / kMiB,
                         static_cast<double>(counters.WorkingSetSize) / kMiB,
                         static_cast<double>(std::max(counters.PrivateUsage, counters.PagefileUsage)) / kMiB};
}

std::optional<std::uint64_t> HostUdpQueueDrops() {
    // Empty when there is no such file; a proc file reports no size, and is read until its end.
    const std::string content = harness::ReadWholeFile(L"Z:\\proc\\net\\snmp");

    // Two "Udp:" lines: the column names, then the values.
    std::istringstream lines(content);
    std::string line;
    std::vector<std::string> names;
    while (std::getline(lines, line)) {
        // The colon and space keep out lines of other protocols such as "UdpLite:". Cutting these
        // 5 characters from both lines keeps names and values at the same index.
        if (!line.starts_with("Udp: ")) {
            continue;
        }
        std::istringstream words(line.substr(5));
        std::vector<std::string> row;
        for (std::string word; words >> word;) {
            row.push_back(word);
        }
        if (names.empty()) {
            names = std::move(row);
            continue;
        }
        // The column is found by name because its position is not fixed: if RcvbufErrors is the
        // fifth name, index is 4 and row[4] is the count. A row shorter than the names gives an
        // empty result.
        const auto column = std::find(names.begin(), names.end(), "RcvbufErrors");
        const auto index = static_cast<std::size_t>(column - names.begin());
        if (column == names.end() || index >= row.size()) {
            return std::nullopt;
        }
        return std::strtoull(row[index].c_str(), nullptr, 10);
    }
    return std::nullopt;
}

std::optional<std::uint64_t> HostUdpQueuedBytes(std::uint16_t port) {
    const std::string content = harness::ReadWholeFile(L"Z:\\proc\\net\\udp");
    // "  sl  local_address rem_address   st tx_queue rx_queue ...", addresses as hexadecimal "0100007F:AD9D".
    const std::string local = Format("0100007F:%04X", static_cast<unsigned>(port));
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string slot, address, remote, state, queues;
        // The heading line drops out here too, since its second word is not an address. A socket
        // bound to all addresses does not match either.
        if (!(words >> slot >> address >> remote >> state >> queues) || address != local) {
            continue;
        }
        const auto colon = queues.find(':');
        if (colon == std::string::npos) {
            return std::nullopt;
        }
        // The field is "tx:rx", both hexadecimal: "00000000:00001A00" gives 6656 bytes waiting to
        // be received.
        return std::strtoull(queues.c_str() + colon + 1, nullptr, 16);
    }
    return std::nullopt;
}

std::string DropsBetween(std::optional<std::uint64_t> before, std::optional<std::uint64_t> after) {
    if (!before || !after) {
        return "n/a";
    }
    // The later count minus the earlier, so 120 and then 127 gives "7". The values are unsigned,
    // and the arguments must come in the order they were read.
    return std::to_string(*after - *before);
}

// folder_ is declared before exe_ and is therefore ready when the copy is made.
ConsoleCopy::ConsoleCopy(const std::wstring& consoleExe, std::wstring_view folderPrefix) : folder_(folderPrefix) {
    exe_ = folder_.CopyIn(consoleExe);
}

// Reads the file anew on each call, so settings changed in the folder show up in the next secret.
LinkSecret ConsoleCopy::ConsoleSecret() const { return ReadLinkSecret(folder_.PathOf(L"PelorinConsole.ini")); }

RunningConsole::RunningConsole(const std::wstring& exePath) {
    // A console left running would take this start over and end it at once.
    if (!harness::TopLevelWindows(L"TfrmMainConsole").empty()) {
        throw std::runtime_error("a console window is open already");
    }
    // started is an error code, so its negation means failure. When this constructor throws,
    // ~RunningConsole does not run, only the destructor of run_.
    if (const auto started = run_.Start(exePath); !started) {
        throw std::runtime_error(started.message());
    }
}

RunningConsole::~RunningConsole() { run_.End(); }

// Does not return null, so callers can send messages to the result without checking it.
HWND RunningConsole::Control(std::wstring_view designerName) const {
    const HWND control = run_.Control(designerName);
    if (control == nullptr) {
        throw std::runtime_error("the console has no control " + Narrow(designerName));
    }
    return control;
}

} // namespace bench
