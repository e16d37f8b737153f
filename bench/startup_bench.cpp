// How long the console takes to put its window on the screen, painted, against the same window built the
// plainest way (bare_window.exe) started the same way in the same run, and how much memory each holds by then.
// It measures and prints; it judges nothing.
//
//   startup_bench.exe [--runs N] [--warmup N] [--timeout-ms N] [PelorinConsole.exe [bare_window.exe]]
//
// The programs default to the ones beside this executable. Each run starts one program with CreateProcessW
// and watches it from outside about every millisecond, so that each program is seen the same way; the phases:
//   created   CreateProcessW until its top-level window of its class exists (loading, run-time start-up,
//             the window class and the window itself)
//   controls  until the window holds all its controls (the count that it ends with)
//   shown     until the window is visible
//   painted   until the screen shows the side picture at a point of it: the first shown paint
// The peak working set is read once the window is painted. The window is then closed with WM_CLOSE
// (TerminateProcess if it will not go) and the process waited for, so that the console's UDP port and
// single-instance marker are free before the next start. The two programs take turns, so that a slow spell of
// the machine falls on both.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>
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

enum Phase { kCreated, kControls, kShown, kPainted, kPhases };
constexpr const char* kPhaseNames[kPhases] = {"created", "controls", "shown", "painted"};

// Where the side picture shows in the window's client area: inside the left panel's bevel and border, below
// the toolbar.
constexpr POINT kPictureOrigin{6, 67 + 6};

struct Target {
    const char* label;
    std::wstring exePath;
    const wchar_t* className;
    std::vector<double> phaseMs[kPhases]; // from the start of the process
    std::vector<double> peakMiB;
    int failures = 0;
    int terminated = 0;
};

struct RunResult {
    std::optional<double> phaseMs[kPhases];
    SIZE_T peakWorkingSet = 0;
    bool terminated = false;
    std::string failure;
};

// A point of the side picture and its colour, from the console's own resources, chosen where the colour
// differs clearly from the window's background.
struct PictureProbe {
    POINT at{};
    COLORREF color = CLR_INVALID;
};

PictureProbe ProbeOf(const std::wstring& exePath) {
    PictureProbe probe;
    const HMODULE module =
        LoadLibraryExW(exePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        return probe;
    }
    const auto picture = static_cast<HBITMAP>(LoadImageW(module, L"SIDEPICTURE", IMAGE_BITMAP, 0, 0, 0));
    if (picture != nullptr) {
        const HDC memory = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(memory, picture);
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        const auto distance = [](COLORREF a, COLORREF b) {
            return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
                   std::abs(GetBValue(a) - GetBValue(b));
        };
        for (const POINT candidate : {POINT{40, 40}, POINT{100, 100}, POINT{30, 200}, POINT{120, 20}}) {
            const COLORREF color = GetPixel(memory, candidate.x, candidate.y);
            if (color != CLR_INVALID && distance(color, face) > 60) {
                probe = {candidate, color};
                break;
            }
        }
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(picture);
    }
    FreeLibrary(module);
    return probe;
}

// True once the screen shows the picture's colour at the probe's point of the window.
bool ShowsPicture(HWND window, const PictureProbe& probe) {
    POINT at{kPictureOrigin.x + probe.at.x, kPictureOrigin.y + probe.at.y};
    ClientToScreen(window, &at);
    const HDC screen = GetDC(nullptr);
    const COLORREF shown = GetPixel(screen, at.x, at.y);
    ReleaseDC(nullptr, screen);
    return shown == probe.color;
}

BOOL CALLBACK CountOne(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

int DescendantCount(HWND window) {
    int count = 0;
    EnumChildWindows(window, CountOne, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Any top-level window of className that belongs to processId, shown or not.
HWND WindowOf(const wchar_t* className, DWORD processId) {
    for (HWND window = FindWindowExW(nullptr, nullptr, className, nullptr); window != nullptr;
         window = FindWindowExW(nullptr, window, className, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId) {
            return window;
        }
    }
    return nullptr;
}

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

RunResult RunOnce(const Target& target, const PictureProbe& probe, DWORD timeoutMs) {
    RunResult result;
    if (!WaitUntilNoWindow(target.className, 10000)) {
        result.failure = "a window of its class is still open from before";
        return result;
    }

    const auto started = Clock::now();
    const auto since = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - started).count(); };
    harness::AppProcess process;
    try {
        process = harness::AppProcess::Launch(target.exePath);
    } catch (const std::runtime_error& error) {
        result.failure = error.what();
        return result;
    }

    HWND window = nullptr;
    // The count of controls over time; the phase ends at the first sample with the count the window ends with.
    std::vector<std::pair<double, int>> counts;
    for (;;) {
        if (window == nullptr) {
            window = WindowOf(target.className, process.Id());
            if (window != nullptr) {
                result.phaseMs[kCreated] = since();
            }
        }
        if (window != nullptr && !result.phaseMs[kShown]) {
            counts.emplace_back(since(), DescendantCount(window));
            if (IsWindowVisible(window)) {
                result.phaseMs[kShown] = since();
            }
        }
        if (result.phaseMs[kShown]) {
            if (probe.color == CLR_INVALID) {
                break;
            }
            if (ShowsPicture(window, probe)) {
                result.phaseMs[kPainted] = since();
                break;
            }
        }
        if (WaitForSingleObject(process.Handle(), 0) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process.Handle(), &code);
            result.failure = "ended with exit code " + std::to_string(code) + " before showing its window";
            return result;
        }
        if (Clock::now() - started > std::chrono::milliseconds(timeoutMs)) {
            result.failure = "showed no painted window within " + std::to_string(timeoutMs) + " ms";
            break;
        }
        Sleep(1);
    }
    if (window != nullptr) {
        counts.emplace_back(since(), DescendantCount(window));
        const int final = counts.back().second;
        for (const auto& [at, count] : counts) {
            if (count == final) {
                result.phaseMs[kControls] = at;
                break;
            }
        }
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
    std::printf("%-8s phases, median ms from the start (each phase's own share in brackets):", target.label);
    double before = 0;
    for (int phase = 0; phase < kPhases; ++phase) {
        const double at = Median(target.phaseMs[phase]);
        std::printf("  %s %.1f (%.1f)", kPhaseNames[phase], at, at - before);
        before = at;
    }
    std::printf("\n%-8s first shown paint ms: median %8.1f  p90 %8.1f  (%zu runs, %d failed, %d terminated)\n",
                target.label,
                Median(target.phaseMs[kPainted]),
                Percentile90(target.phaseMs[kPainted]),
                target.phaseMs[kPainted].size(),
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

    const PictureProbe probe = ProbeOf(console.exePath);
    if (probe.color == CLR_INVALID) {
        std::printf("  the side picture could not be read from the console: no paint phase\n");
    }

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
            const RunResult result = RunOnce(*target, probe, options->timeoutMs);
            if (!result.phaseMs[kShown] || (probe.color != CLR_INVALID && !result.phaseMs[kPainted])) {
                std::printf("  %s run %d: %s\n", target->label, round + 1, result.failure.c_str());
                if (counted) {
                    ++target->failures;
                }
                continue;
            }
            if (!counted) {
                continue;
            }
            for (int phase = 0; phase < kPhases; ++phase) {
                if (result.phaseMs[phase]) {
                    target->phaseMs[phase].push_back(*result.phaseMs[phase]);
                }
            }
            target->peakMiB.push_back(static_cast<double>(result.peakWorkingSet) / (1024.0 * 1024.0));
            target->terminated += result.terminated ? 1 : 0;
        }
    }
    timeEndPeriod(1);

    Report(console);
    Report(bare);
    const int last = probe.color == CLR_INVALID ? kShown : kPainted;
    const double startup = Median(console.phaseMs[last]) / Median(bare.phaseMs[last]);
    const double memory = Median(console.peakMiB) / Median(bare.peakMiB);
    std::printf("ratio console/bare: to %s median %.2f, p90 %.2f; peak working set median %.2f\n",
                last == kPainted ? "first shown paint" : "window shown",
                startup,
                Percentile90(console.phaseMs[last]) / Percentile90(bare.phaseMs[last]),
                memory);
    std::printf("  RESULT startup | to %s, console / bare window, median | %.2f | <= 1.10\n",
                last == kPainted ? "first shown paint" : "window shown (no paint seen)",
                startup);
    std::printf("  RESULT startup | peak working set, console / bare window, median | %.2f | <= 1.25\n", memory);
    std::fflush(stdout);
    return console.phaseMs[last].empty() || bare.phaseMs[last].empty() ? 1 : 0;
}
