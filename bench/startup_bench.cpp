// How long the console takes to put its window on the screen, painted, against the same window built the
// plainest way (bare_window.exe) started the same way in the same run, and how much memory each holds by then.
// It measures and prints; it judges nothing.
//
//   startup_bench.exe [--runs N] [--warmup N] [--timeout-ms N] [--dpi N] [--compare OTHER.exe]
//                     [PelorinConsole.exe [bare_window.exe]]
//
// --dpi N measures at two screen scales in the same rounds, 96 DPI and N (144: 150 %), the prefix's LogPixels set
// before each start and put back at the end; each scale's console beside its bare window, and each program at N
// beside itself at 96. Without it the programs start at the scale the system has.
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
// single-instance marker are free before the next start. The programs take turns, in an order that moves on by
// one each round, so that a slow spell of the machine falls on each. With --compare another build of the console
// ("other") takes its turn as well, and the end gives each figure of both consoles and their ratio (COMPARE lines).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <winsock2.h>
#include <windows.h>
#include <psapi.h>

#include "AppProcess.h"
#include "BenchSupport.h"
#include "ScreenScale.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int runs = 15;
    int warmup = 1;
    int timeoutMs = 20000;
    int dpi = 0; // 0: the system's scale alone
    std::wstring consoleExe;
    std::wstring bareExe;
    std::wstring compareExe; // empty: no other console
};

enum Phase { kCreated, kControls, kShown, kPainted, kPhases };
constexpr const char* kPhaseNames[kPhases] = {"created", "controls", "shown", "painted"};

struct Target {
    std::string label;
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

// The scale a window of this DPI takes its pictures at, as the console chooses it: the nearest at or above.
UINT ArtDpiFor(UINT dpi) {
    for (const UINT drawn : {96u, 120u, 144u})
        if (drawn >= dpi) return drawn;
    return 192;
}

// dpi: the screen's, which the picture is chosen by.
PictureProbe ProbeOf(const std::wstring& exePath, UINT dpi) {
    PictureProbe probe;
    const UINT artDpi = ArtDpiFor(dpi);
    const std::wstring name = L"SIDEPICTURE_" + std::to_wstring(artDpi);
    const auto scaled = [&](POINT at) {
        return POINT{MulDiv(at.x, static_cast<int>(artDpi), 96), MulDiv(at.y, static_cast<int>(artDpi), 96)};
    };
    const HMODULE module =
        LoadLibraryExW(exePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        return probe;
    }
    const auto picture = static_cast<HBITMAP>(LoadImageW(module, name.c_str(), IMAGE_BITMAP, 0, 0, 0));
    if (picture != nullptr) {
        const HDC memory = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(memory, picture);
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        const auto distance = [](COLORREF a, COLORREF b) {
            return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
                   std::abs(GetBValue(a) - GetBValue(b));
        };
        for (const POINT designed : {POINT{40, 40}, POINT{100, 100}, POINT{30, 200}, POINT{120, 20}}) {
            const POINT candidate = scaled(designed);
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

BOOL CALLBACK FindImage(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring_view(name) != L"TImage") return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The control that draws the side picture from its top-left corner, at whatever place the layout gave it.
HWND ImageOf(HWND window) {
    HWND image = nullptr;
    EnumChildWindows(window, FindImage, reinterpret_cast<LPARAM>(&image));
    return image;
}

// True once the screen shows the picture's colour at the probe's point of the window's picture.
bool ShowsPicture(HWND image, const PictureProbe& probe) {
    POINT at = probe.at;
    ClientToScreen(image, &at);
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
    HWND image = nullptr;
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
            if (image == nullptr) image = ImageOf(window);
            if (image != nullptr && ShowsPicture(image, probe)) {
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

std::optional<Options> ParseOptions(int argc, wchar_t** argv) {
    Options options;
    const bench::CountOption counts[] = {{L"--runs", &options.runs, 1},
                                         {L"--warmup", &options.warmup, 0},
                                         {L"--timeout-ms", &options.timeoutMs, 1},
                                         {L"--dpi", &options.dpi, 0}};
    const bench::ProgramOption programs[] = {{L"--compare", &options.compareExe}};
    const wchar_t* const defaults[] = {L"PelorinConsole.exe", L"bare_window.exe"};
    const char* const usage = "startup_bench [--runs N] [--warmup N] [--timeout-ms N] [--dpi N] [--compare OTHER.exe] "
                              "[PelorinConsole.exe [bare_window.exe]]";
    const auto line = bench::ReadCommandLine(argc, argv, counts, defaults, usage, programs);
    if (!line) {
        return std::nullopt;
    }
    options.consoleExe = line->programs[0];
    options.bareExe = line->programs[1];
    return options;
}

void Report(const Target& target) {
    bench::Print("%-8s phases, median ms from the start (each phase's own share in brackets):", target.label.c_str());
    double before = 0;
    for (int phase = 0; phase < kPhases; ++phase) {
        const double at = bench::SpreadOf(target.phaseMs[phase]).median;
        bench::Print("  %s %.1f (%.1f)", kPhaseNames[phase], at, at - before);
        before = at;
    }
    const bench::Spread painted = bench::SpreadOf(target.phaseMs[kPainted]);
    const bench::Spread peak = bench::SpreadOf(target.peakMiB);
    bench::Print("\n%-8s first shown paint ms: median %8.1f  p90 %8.1f  (%zu runs, %d failed, %d terminated)\n",
                 target.label.c_str(),
                 painted.median,
                 painted.p90,
                 painted.count,
                 target.failures,
                 target.terminated);
    bench::Print(
        "%-8s peak working set MiB: median %6.1f  largest %6.1f\n", target.label.c_str(), peak.median, peak.max);
}

UINT ThisScreenDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// The programs measured at one screen scale.
struct Scale {
    UINT dpi; // 0: the system's, left as it is
    Target console;
    Target bare;
    Target other;
    PictureProbe probe;

    std::vector<Target*> Targets(bool compare) {
        std::vector<Target*> targets{&console, &bare};
        if (compare) targets.push_back(&other);
        return targets;
    }
};

int Run(const Options& options) {
    harness::ReadInRealPixels();
    const bool compare = !options.compareExe.empty();
    std::vector<Scale> scales;
    for (const UINT dpi :
         options.dpi > 0 ? std::vector<UINT>{96, static_cast<UINT>(options.dpi)} : std::vector<UINT>{0}) {
        const std::string at = dpi == 0 ? "" : "@" + std::to_string(dpi);
        scales.push_back(Scale{dpi,
                               {"console" + at, options.consoleExe, L"TfrmMainConsole", {}, {}},
                               {"bare" + at, options.bareExe, L"PelorinBareWindow", {}, {}},
                               {"other" + at, options.compareExe, L"TfrmMainConsole", {}, {}},
                               {}});
    }
    // Set only for a run at two scales: the prefix's scale is otherwise left alone.
    std::optional<harness::ScreenScale> screen;
    if (options.dpi > 0) screen.emplace(96);

    // Without this a Sleep(1) on Windows lasts a whole scheduler tick, 15.6 ms.
    const bench::FineTimer fineTimer;
    bench::Print("startup bench: %d runs of each after %d warm-up, timeout %d ms\n  console: %s\n  bare:    %s\n",
                 options.runs,
                 options.warmup,
                 options.timeoutMs,
                 bench::Narrow(options.consoleExe).c_str(),
                 bench::Narrow(options.bareExe).c_str());
    if (compare) {
        bench::Print("  other:   %s\n", bench::Narrow(options.compareExe).c_str());
    }
    if (options.dpi > 0) {
        bench::Print("  at 96 and %d DPI, the screen's scale set before each start\n", options.dpi);
    }

    for (Scale& scale : scales) {
        scale.probe = ProbeOf(options.consoleExe, scale.dpi == 0 ? ThisScreenDpi() : scale.dpi);
        if (scale.probe.color == CLR_INVALID) {
            bench::Print("  the side picture could not be read from the console: no paint phase\n");
        }
    }

    // The first starts load the programs' DLLs into the cache; they are run and not counted.
    const int total = options.warmup + options.runs;
    for (int round = 0; round < total; ++round) {
        const bool counted = round >= options.warmup;
        for (Scale& scale : scales) {
            if (screen) screen->Set(scale.dpi);
            const std::vector<Target*> targets = scale.Targets(compare);
            // Which goes first moves on each round, so that none always follows the same one's shutdown.
            for (std::size_t turn = 0; turn < targets.size(); ++turn) {
                Target& target = *targets[(turn + static_cast<std::size_t>(round)) % targets.size()];
                const RunResult result = RunOnce(target, scale.probe, static_cast<DWORD>(options.timeoutMs));
                if (!result.phaseMs[kShown] || (scale.probe.color != CLR_INVALID && !result.phaseMs[kPainted])) {
                    bench::Print("  %s run %d: %s\n", target.label.c_str(), round + 1, result.failure.c_str());
                    if (counted) {
                        ++target.failures;
                    }
                    continue;
                }
                if (!counted) {
                    continue;
                }
                for (int phase = 0; phase < kPhases; ++phase) {
                    if (result.phaseMs[phase]) {
                        target.phaseMs[phase].push_back(*result.phaseMs[phase]);
                    }
                }
                target.peakMiB.push_back(static_cast<double>(result.peakWorkingSet) / (1024.0 * 1024.0));
                target.terminated += result.terminated ? 1 : 0;
            }
        }
    }

    const bool painted =
        std::all_of(scales.begin(), scales.end(), [](const Scale& scale) { return scale.probe.color != CLR_INVALID; });
    const int last = painted ? kPainted : kShown;
    const char* const lastName = last == kPainted ? "first shown paint" : "window shown";
    const auto median = [&](const Target& target) { return bench::SpreadOf(target.phaseMs[last]).median; };
    const auto memory = [](const Target& target) { return bench::SpreadOf(target.peakMiB).median; };
    for (Scale& scale : scales) {
        for (const Target* target : scale.Targets(compare)) {
            Report(*target);
        }
        // "at 144 DPI" in the figures of a scale that was set; none where the system's was left.
        const std::string at = scale.dpi == 0 ? "" : " at " + std::to_string(scale.dpi) + " DPI";
        const auto startupOf = [&](const Target& target) { return median(target) / median(scale.bare); };
        const auto memoryOf = [&](const Target& target) { return memory(target) / memory(scale.bare); };
        bench::Print("ratio console/bare%s: to %s median %.2f, p90 %.2f; peak working set median %.2f\n",
                     at.c_str(),
                     lastName,
                     startupOf(scale.console),
                     bench::SpreadOf(scale.console.phaseMs[last]).p90 / bench::SpreadOf(scale.bare.phaseMs[last]).p90,
                     memoryOf(scale.console));
        bench::Print("  RESULT startup | to %s%s, console / bare window, median | %.2f | <= 1.10\n",
                     last == kPainted ? lastName : "window shown (no paint seen)",
                     at.c_str(),
                     startupOf(scale.console));
        bench::Print("  RESULT startup | peak working set%s, console / bare window, median | %.2f | <= 1.25\n",
                     at.c_str(),
                     memoryOf(scale.console));
        if (compare) {
            // Each figure of this console and of the other, started in turn in the same rounds.
            bench::Print("== this console against the other%s\n", at.c_str());
            const bench::Spread mine = bench::SpreadOf(scale.console.phaseMs[last]);
            const bench::Spread theirs = bench::SpreadOf(scale.other.phaseMs[last]);
            bench::PrintComparison("startup",
                                   bench::Format("to %s%s ms, median", lastName, at.c_str()),
                                   mine.median,
                                   theirs.median,
                                   "%.1f",
                                   false);
            bench::PrintComparison(
                "startup", bench::Format("to %s%s ms, p90", lastName, at.c_str()), mine.p90, theirs.p90, "%.1f", false);
            bench::PrintComparison("startup",
                                   bench::Format("to %s%s / bare window's, median", lastName, at.c_str()),
                                   startupOf(scale.console),
                                   startupOf(scale.other),
                                   "%.2f",
                                   false);
            bench::PrintComparison("startup",
                                   bench::Format("peak working set%s MiB, median", at.c_str()),
                                   memory(scale.console),
                                   memory(scale.other),
                                   "%.1f",
                                   false);
        }
    }
    if (scales.size() == 2) {
        // Each program at the larger scale beside itself at 96 DPI.
        const Scale& base = scales[0];
        const Scale& larger = scales[1];
        for (const auto& [name, target, baseTarget] : {std::tuple{"console", &larger.console, &base.console},
                                                       std::tuple{"bare window", &larger.bare, &base.bare}}) {
            bench::Print("  RESULT startup | to %s, %s at %u DPI / at 96 DPI, median | %.2f | for information\n",
                         lastName,
                         name,
                         larger.dpi,
                         median(*target) / median(*baseTarget));
        }
    }
    for (Scale& scale : scales) {
        for (const Target* target : scale.Targets(compare)) {
            if (target->phaseMs[last].empty()) {
                return 1;
            }
        }
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) { return bench::RunMain(argc, argv, ParseOptions, Run, "startup bench"); }
