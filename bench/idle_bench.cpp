// What the console costs while nothing happens: its processor time over a quiet span, against a bare window's
// in the same run. It measures and prints; it judges nothing.
//
//   idle_bench.exe [--seconds N] [--rounds N] [PelorinConsole.exe [bare_window.exe]]
//
// Each round measures, one after the other, each program for --seconds (after a settling span of a few
// seconds that is not counted):
//   bare      bare_window.exe, shown and left alone
//   settled   the console, after the bench (holding the service's console port 44446) has answered its first
//             "SET:" with a SERVER that names a database; nothing is sent to it after that
//   no-svc    the console with nothing on port 44446: it asks with "SET:" every 10 seconds
// The figure is the host's count of the time the process's threads spent on a processor (under Wine), beside
// GetProcessTimes, which Wine fills far more coarsely; in milliseconds of processor time per second of the span. No window text is read while a span runs, so the bench itself wakes nothing.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <winsock2.h>
#include <windows.h>

#include "BenchSupport.h"
#include "FakeService.h"
#include "WindowProbe.h"
#include "link/LinkSettingsFile.h"
#include "base/WinError.h"

namespace {

using bench::Clock;
using bench::Format;
using bench::Print;

constexpr DWORD kSettleMs = 3000;
constexpr double kPatienceMs = 20000;

struct Options {
    int seconds = 30;
    int rounds = 3;
    std::wstring consoleExe;
    std::wstring bareExe;
};

double ProcessorMs(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        ThrowLastError(L"GetProcessTimes");
    }
    const auto ticks = [](const FILETIME& time) {
        return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    };
    return (ticks(kernel) + ticks(user)) / 10000.0;
}

std::string ReadHostFile(const std::wstring& path) {
    const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) {
        return {};
    }
    std::string text(4096, '\0');
    DWORD read = 0;
    if (!ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr)) {
        return {};
    }
    text.resize(read);
    return text;
}

// Under Wine the kernel's own count is finer than GetProcessTimes: the nanoseconds on a processor of every thread
// of the host process whose command line names the program (/proc/<pid>/task/<tid>/schedstat, first field).
// Empty on Windows itself, or when no such process is found.
std::optional<double> HostProcessorMs(const std::wstring& programPath) {
    const std::wstring name = programPath.substr(programPath.find_last_of(L"\\") + 1);
    const std::wstring folder = programPath.substr(0, programPath.find_last_of(L"\\"));
    const std::wstring folderName = folder.substr(folder.find_last_of(L"\\") + 1);
    WIN32_FIND_DATAW entry;
    HANDLE found = FindFirstFileW(L"Z:\\proc\\*", &entry);
    if (found == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::optional<double> total;
    do {
        if (entry.cFileName[0] < L'0' || entry.cFileName[0] > L'9') {
            continue;
        }
        const std::wstring process = std::wstring(L"Z:\\proc\\") + entry.cFileName;
        std::string line = ReadHostFile(process + L"\\cmdline");
        const std::string wantedName = bench::Narrow(name);
        const std::string wantedFolder = bench::Narrow(folderName);
        if (line.find(wantedName) == std::string::npos || line.find(wantedFolder) == std::string::npos) {
            continue;
        }
        WIN32_FIND_DATAW task;
        HANDLE tasks = FindFirstFileW((process + L"\\task\\*").c_str(), &task);
        if (tasks == INVALID_HANDLE_VALUE) {
            continue;
        }
        double ns = 0;
        do {
            if (task.cFileName[0] >= L'0' && task.cFileName[0] <= L'9') {
                ns += std::strtod(ReadHostFile(process + L"\\task\\" + task.cFileName + L"\\schedstat").c_str(),
                                  nullptr);
            }
        } while (FindNextFileW(tasks, &task));
        FindClose(tasks);
        total = total.value_or(0) + ns / 1e6;
    } while (FindNextFileW(found, &entry));
    FindClose(found);
    return total;
}

struct Cost {
    double processTimes = 0; // GetProcessTimes, ms per second
    double host = NAN;       // the host's count, ms per second
};

// Processor milliseconds per second that the process spends over the span, after the settling time. Threads that
// end during the span are missing from the host's count; the programs measured here start none.
Cost IdleCost(HANDLE process, const std::wstring& programPath, int seconds) {
    Sleep(kSettleMs);
    const double before = ProcessorMs(process);
    const auto hostBefore = HostProcessorMs(programPath);
    const auto started = Clock::now();
    Sleep(static_cast<DWORD>(seconds) * 1000);
    const double after = ProcessorMs(process);
    const auto hostAfter = HostProcessorMs(programPath);
    const double span = bench::MillisecondsSince(started) / 1000.0;
    Cost cost;
    cost.processTimes = (after - before) / span;
    if (hostBefore && hostAfter) {
        cost.host = (*hostAfter - *hostBefore) / span;
    }
    return cost;
}

Cost BareRound(const Options& options) {
    harness::AppProcess bare = harness::AppProcess::Launch(options.bareExe);
    if (harness::WaitForTopLevelWindow(bare.Id(), L"PelorinBareWindow") == nullptr) {
        throw std::runtime_error("the bare window did not show");
    }
    const Cost cost = IdleCost(bare.Handle(), options.bareExe, options.seconds);
    bare.Kill();
    return cost;
}

Cost SettledRound(const Options& options, const bench::ConsoleCopy& folder) {
    harness::FakeService service(folder.ConsoleSecret());
    const bench::RunningConsole console(folder.Exe());
    if (!service.WaitFor(u"SET:")) {
        throw std::runtime_error("the console sent no SET:");
    }
    service.Send(harness::FieldMessage({u"SERVER", u"localhost", u"PelorinIdle", u"operator", u"parola", u"", u"",
                                        u"", u"", u"", u"4.2", u"118", u"44481"}));
    const HWND label = console.Control(L"LabelPort");
    const auto asked = Clock::now();
    while (true) {
        const auto text = bench::TextPrefixOf(label, 40);
        if (text && *text == L"[PL Port: 44481]") {
            break;
        }
        if (bench::MillisecondsSince(asked) > kPatienceMs) {
            throw std::runtime_error("the console did not show the SERVER");
        }
        Sleep(20);
    }
    const Cost cost = IdleCost(console.Process(), folder.Exe(), options.seconds);
    service.Flush();
    const std::size_t sent = service.TakeAll().size();
    if (sent != 0) {
        Print("  (settled console sent %zu datagram(s) to port 44446 during the span)\n", sent);
    }
    return cost;
}

Cost UnansweredRound(const Options& options, const bench::ConsoleCopy& folder) {
    const bench::RunningConsole console(folder.Exe());
    return IdleCost(console.Process(), folder.Exe(), options.seconds);
}

std::optional<Options> ReadOptions(int argc, wchar_t** argv) {
    Options options;
    const bench::CountOption counts[] = {{L"--seconds", &options.seconds, 1}, {L"--rounds", &options.rounds, 1}};
    const wchar_t* const defaults[] = {L"PelorinConsole.exe", L"bare_window.exe"};
    const auto line = bench::ReadCommandLine(
        argc, argv, counts, defaults, "idle_bench [--seconds N] [--rounds N] [PelorinConsole.exe [bare_window.exe]]");
    if (!line) {
        return std::nullopt;
    }
    options.consoleExe = line->programs[0];
    options.bareExe = line->programs[1];
    return options;
}

int Run(const Options& options) {
    const WinsockSession winsock;
    const bench::ConsoleCopy folder(options.consoleExe, L"pelorin-idle-bench");
    Print("idle: processor time per second over %d s spans, %d round(s)\n", options.seconds, options.rounds);
    std::vector<double> bare, settled, unanswered;
    for (int round = 1; round <= options.rounds; ++round) {
        const Cost b = BareRound(options);
        const Cost s = SettledRound(options, folder);
        const Cost u = UnansweredRound(options, folder);
        bare.push_back(b.host);
        settled.push_back(s.host);
        unanswered.push_back(u.host);
        Print("round %d (host count, GetProcessTimes): bare %.4f, %.4f  settled %.4f, %.4f  no-svc %.4f, %.4f ms/s\n",
              round,
              b.host,
              b.processTimes,
              s.host,
              s.processTimes,
              u.host,
              u.processTimes);
    }
    const auto b = bench::SpreadOf(bare);
    const auto s = bench::SpreadOf(settled);
    const auto u = bench::SpreadOf(unanswered);
    Print("idle: bare window median %.4f ms/s\n", b.median);
    Print("idle: console settled median %.4f ms/s (max %.4f), over the bare window %+.4f ms/s\n",
          s.median,
          s.max,
          s.median - b.median);
    Print("idle: console with no service median %.4f ms/s (max %.4f)\n", u.median, u.max);
    Print("  RESULT idle | processor time, console settled after SERVER, median (bare window %.4f) | %.4f ms/s | "
          "< 0.1 ms/s\n",
          b.median,
          s.median);
    Print("  RESULT idle | processor time, console with no service, median | %.4f ms/s | (for information)\n",
          u.median);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) { return bench::RunMain<Options>(argc, argv, &ReadOptions, &Run, "idle_bench"); }
