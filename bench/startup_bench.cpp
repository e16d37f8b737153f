// How long the console takes to put its window on the screen, against a bare Win32 window started the same
// way in the same run, and how much memory each holds by then. It measures and prints; it judges nothing.
//
//   startup_bench.exe [--runs N] [--warmup N] [--timeout-ms N] [PelorinConsole.exe [bare_window.exe]]
//
// The programs default to the ones beside this executable. Each run starts one program with CreateProcessW
// and polls FindWindowW every millisecond until a visible window of its class, owned by that process, is
// there; the time between is its start-up. The peak working set is read at that moment. The window is then
// closed with WM_CLOSE (TerminateProcess if it will not go) and the process waited for, so that the
// console's UDP port and single-instance marker are free before the next start. The two programs take
// turns, so that a slow spell of the machine falls on both.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <windows.h>
#include <psapi.h>
#include <timeapi.h>

#include "AppProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int runs = 15;
    int warmup = 1;
    DWORD timeoutMs = 20000;
    std::wstring consoleExe;
    std::wstring bareExe;
};

struct Target {
    const char* label;
    std::wstring exePath;
    const wchar_t* className;
    std::vector<double> startupMs;
    std::vector<double> peakMiB;
    int failures = 0;
    int terminated = 0;
};

struct RunResult {
    std::optional<double> startupMs;
    SIZE_T peakWorkingSet = 0;
    bool terminated = false;
    std::string failure;
};

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

std::wstring FolderOfThisProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// The visible top-level window of className that belongs to processId, if there is one yet.
HWND ShownWindowOf(const wchar_t* className, DWORD processId) {
    HWND window = FindWindowW(className, nullptr);
    if (window == nullptr || !IsWindowVisible(window)) {
        return nullptr;
    }
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    return owner == processId ? window : nullptr;
}

// A window of the class left from an earlier start would be found at once, and a console still running
// would make the next start hand over to it instead of opening a window.
bool WaitUntilNoWindow(const wchar_t* className, DWORD timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (FindWindowW(className, nullptr) != nullptr) {
        if (Clock::now() > deadline) {
            return false;
        }
        Sleep(10);
    }
    return true;
}

// Asks the program to close as an operator would, and makes sure it has ended before returning.
bool EndProcess(HANDLE process, HWND window) {
    if (window != nullptr) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process, 10000) == WAIT_OBJECT_0) {
            return false;
        }
    }
    TerminateProcess(process, 99);
    WaitForSingleObject(process, 10000);
    return true;
}

RunResult RunOnce(const Target& target, DWORD timeoutMs) {
    RunResult result;
    if (!WaitUntilNoWindow(target.className, 10000)) {
        result.failure = "a window of its class is still open from before";
        return result;
    }

    const auto started = Clock::now();
    harness::AppProcess process;
    try {
        process = harness::AppProcess::Launch(target.exePath);
    } catch (const std::runtime_error& error) {
        result.failure = error.what();
        return result;
    }

    HWND window = nullptr;
    for (;;) {
        window = ShownWindowOf(target.className, process.Id());
        if (window != nullptr) {
            const std::chrono::duration<double, std::milli> elapsed = Clock::now() - started;
            result.startupMs = elapsed.count();
            break;
        }
        if (WaitForSingleObject(process.Handle(), 0) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process.Handle(), &code);
            result.failure = "ended with exit code " + std::to_string(code) + " before showing a window";
            return result;
        }
        if (Clock::now() - started > std::chrono::milliseconds(timeoutMs)) {
            result.failure = "showed no window within " + std::to_string(timeoutMs) + " ms";
            break;
        }
        Sleep(1);
    }

    if (window != nullptr) {
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof(counters);
        if (GetProcessMemoryInfo(process.Handle(), &counters, sizeof(counters))) {
            result.peakWorkingSet = counters.PeakWorkingSetSize;
        }
    }
    result.terminated = EndProcess(process.Handle(), window);
    return result;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return NAN;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// Nearest rank: the smallest value that at least 90 % of the runs do not exceed.
double Percentile90(std::vector<double> values) {
    if (values.empty()) {
        return NAN;
    }
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<size_t>(std::ceil(0.9 * static_cast<double>(values.size())));
    return values[std::max<size_t>(rank, 1) - 1];
}

double Largest(const std::vector<double>& values) {
    return values.empty() ? NAN : *std::max_element(values.begin(), values.end());
}

std::optional<int> ParseCount(const wchar_t* text) {
    wchar_t* end = nullptr;
    const long value = std::wcstol(text, &end, 10);
    if (end == text || *end != L'\0' || value < 0 || value > 100000) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<Options> ParseOptions(int argc, wchar_t** argv) {
    Options options;
    std::vector<std::wstring> programs;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--runs" || arg == L"--warmup" || arg == L"--timeout-ms") {
            const auto value = i + 1 < argc ? ParseCount(argv[i + 1]) : std::nullopt;
            if (!value) {
                std::fprintf(stderr, "%s needs a whole number\n", Narrow(arg).c_str());
                return std::nullopt;
            }
            ++i;
            if (arg == L"--runs") {
                options.runs = std::max(*value, 1);
            } else if (arg == L"--warmup") {
                options.warmup = *value;
            } else {
                options.timeoutMs = static_cast<DWORD>(std::max(*value, 1));
            }
        } else if (arg.starts_with(L"--")) {
            std::fprintf(stderr,
                         "usage: startup_bench [--runs N] [--warmup N] [--timeout-ms N] "
                         "[PelorinConsole.exe [bare_window.exe]]\n");
            return std::nullopt;
        } else {
            programs.push_back(arg);
        }
    }
    if (programs.size() > 2) {
        std::fprintf(stderr, "at most two programs: the console and the bare window\n");
        return std::nullopt;
    }
    const std::wstring here = FolderOfThisProgram();
    options.consoleExe = programs.size() > 0 ? programs[0] : here + L"PelorinConsole.exe";
    options.bareExe = programs.size() > 1 ? programs[1] : here + L"bare_window.exe";
    return options;
}

void Report(const Target& target) {
    std::printf("%-8s startup ms: median %8.1f  p90 %8.1f  (%zu runs, %d failed, %d terminated)\n",
                target.label,
                Median(target.startupMs),
                Percentile90(target.startupMs),
                target.startupMs.size(),
                target.failures,
                target.terminated);
    std::printf("%-8s peak working set MiB: median %6.1f  largest %6.1f\n",
                target.label,
                Median(target.peakMiB),
                Largest(target.peakMiB));
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const auto options = ParseOptions(argc, argv);
    if (!options) {
        return 2;
    }
    Target console{"console", options->consoleExe, L"TfrmMainConsole", {}, {}};
    Target bare{"bare", options->bareExe, L"PelorinBareWindow", {}, {}};
    for (const Target* target : {&console, &bare}) {
        if (GetFileAttributesW(target->exePath.c_str()) == INVALID_FILE_ATTRIBUTES) {
            std::fprintf(stderr, "%s: %s not found\n", target->label, Narrow(target->exePath).c_str());
            return 2;
        }
    }

    // Without this a Sleep(1) on Windows lasts a whole scheduler tick, 15.6 ms.
    timeBeginPeriod(1);
    std::printf("startup bench: %d runs of each after %d warm-up, timeout %lu ms\n  console: %s\n  bare:    %s\n",
                options->runs,
                options->warmup,
                static_cast<unsigned long>(options->timeoutMs),
                Narrow(console.exePath).c_str(),
                Narrow(bare.exePath).c_str());
    std::fflush(stdout);

    // The first starts load the programs' DLLs into the cache; they are run and not counted.
    const int total = options->warmup + options->runs;
    for (int round = 0; round < total; ++round) {
        const bool counted = round >= options->warmup;
        // Alternate which goes first as well, so neither always follows the other's shutdown.
        Target* order[2] = {&console, &bare};
        if (round % 2 == 1) {
            std::swap(order[0], order[1]);
        }
        for (Target* target : order) {
            const RunResult result = RunOnce(*target, options->timeoutMs);
            if (!result.startupMs) {
                std::printf("  %s run %d: %s\n", target->label, round + 1, result.failure.c_str());
                if (counted) {
                    ++target->failures;
                }
                continue;
            }
            if (!counted) {
                continue;
            }
            target->startupMs.push_back(*result.startupMs);
            target->peakMiB.push_back(static_cast<double>(result.peakWorkingSet) / (1024.0 * 1024.0));
            target->terminated += result.terminated ? 1 : 0;
        }
    }
    timeEndPeriod(1);

    Report(console);
    Report(bare);
    std::printf("ratio console/bare: startup median %.2f, p90 %.2f; peak working set median %.2f\n",
                Median(console.startupMs) / Median(bare.startupMs),
                Percentile90(console.startupMs) / Percentile90(bare.startupMs),
                Median(console.peakMiB) / Median(bare.peakMiB));
    std::fflush(stdout);
    return console.startupMs.empty() || bare.startupMs.empty() ? 1 : 0;
}
