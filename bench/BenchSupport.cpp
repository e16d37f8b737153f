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
#include "link/WideText.h"

namespace bench {

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double MillisecondsSince(Clock::time_point from) { return MillisecondsBetween(from, Clock::now()); }

Spread SpreadOf(std::vector<double> values) {
    Spread spread;
    spread.count = values.size();
    if (values.empty()) {
        return spread;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    spread.median = values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(values.size())));
    spread.p99 = values[std::max<std::size_t>(rank, 1) - 1];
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

std::string Narrow(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    }
    return out;
}

std::string Format(const char* format, ...) {
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return length < 0 ? std::string{}
                      : std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof buffer - 1));
}

std::optional<CommandLine> ReadCommandLine(int argc, wchar_t** argv, std::span<const CountOption> options,
                                           std::span<const wchar_t* const> defaults, const char* usage) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view arg = argv[i];
        const auto option = std::find_if(
            options.begin(), options.end(), [&](const CountOption& candidate) { return arg == candidate.name; });
        if (option != options.end()) {
            wchar_t* end = nullptr;
            const wchar_t* text = i + 1 < argc ? argv[i + 1] : L"";
            const long value = std::wcstol(text, &end, 10);
            if (end == text || *end != L'\0' || value < option->minimum || value > 10000000) {
                std::fprintf(stderr, "%s needs a whole number from %d\n", Narrow(arg).c_str(), option->minimum);
                return std::nullopt;
            }
            *option->value = static_cast<int>(value);
            ++i;
        } else if (arg.starts_with(L"--") || line.programs.size() == defaults.size()) {
            std::fprintf(stderr, "usage: %s\n", usage);
            return std::nullopt;
        } else {
            line.programs.emplace_back(arg);
        }
    }
    const std::wstring here = ExecutableFolder();
    for (std::size_t i = line.programs.size(); i < defaults.size(); ++i) {
        line.programs.push_back(here + defaults[i]);
    }
    for (const std::wstring& program : line.programs) {
        if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) {
            std::fprintf(stderr, "%s not found\n", Narrow(program).c_str());
            return std::nullopt;
        }
    }
    return line;
}

void Print(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}

FineTimer::FineTimer() { timeBeginPeriod(1); }

FineTimer::~FineTimer() { timeEndPeriod(1); }

void PauseMicroseconds(int microseconds) {
    const auto until = Clock::now() + std::chrono::microseconds(microseconds);
    while (Clock::now() < until) {
        // Two cores serve the bench, the program under test and the wineserver: let them run meanwhile.
        SwitchToThread();
    }
}

std::string LinkSender::Encode(std::u16string_view message) const {
    return TextToBytes(ScrambleMessage(message, secret_, true));
}

void LinkSender::Send(std::u16string_view message, std::uint16_t port) { sender_.Send(Encode(message), port); }

void LinkSender::SendBytes(std::string_view bytes, std::uint16_t port) { sender_.Send(bytes, port); }

std::optional<std::wstring> TextPrefixOf(HWND window, std::size_t maxChars, UINT timeoutMs) {
    std::wstring text(maxChars + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(
            window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL, timeoutMs, &copied)) {
        return std::nullopt;
    }
    text.resize(std::min<std::size_t>(static_cast<std::size_t>(copied), maxChars));
    return text;
}

std::optional<std::wstring> WholeTextOf(HWND window, UINT timeoutMs) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, timeoutMs, &length)) {
        return std::nullopt;
    }
    return TextPrefixOf(window, static_cast<std::size_t>(length), timeoutMs);
}

std::optional<double> RoundTripMs(HWND window, UINT timeoutMs) {
    DWORD_PTR result = 0;
    const auto sent = Clock::now();
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result)) {
        return std::nullopt;
    }
    return MillisecondsSince(sent);
}

std::optional<MemoryFigures> MemoryOf(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters)) {
        return std::nullopt;
    }
    constexpr double kMiB = 1024.0 * 1024.0;
    return MemoryFigures{static_cast<double>(counters.PeakWorkingSetSize) / kMiB,
                         static_cast<double>(counters.WorkingSetSize) / kMiB,
                         static_cast<double>(std::max(counters.PrivateUsage, counters.PagefileUsage)) / kMiB};
}

std::optional<std::uint64_t> HostUdpQueueDrops() {
    const HANDLE file = CreateFileW(L"Z:\\proc\\net\\snmp",
                                    GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr,
                                    OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    // A proc file reports no size: read until the end.
    std::string content;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        content.append(chunk, got);
    }
    CloseHandle(file);

    // Two "Udp:" lines: the column names, then the values.
    std::istringstream lines(content);
    std::string line;
    std::vector<std::string> names;
    while (std::getline(lines, line)) {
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
        const auto column = std::find(names.begin(), names.end(), "RcvbufErrors");
        const auto index = static_cast<std::size_t>(column - names.begin());
        if (column == names.end() || index >= row.size()) {
            return std::nullopt;
        }
        return std::strtoull(row[index].c_str(), nullptr, 10);
    }
    return std::nullopt;
}

std::string DropsBetween(std::optional<std::uint64_t> before, std::optional<std::uint64_t> after) {
    if (!before || !after) {
        return "n/a";
    }
    return std::to_string(*after - *before);
}

ChildProcess ChildProcess::Launch(const std::wstring& exePath, bool detached, const std::wstring& arguments,
                                  HANDLE output) {
    std::wstring commandLine = L"\"" + exePath + L"\"";
    if (!arguments.empty()) {
        commandLine += L" " + arguments;
    }
    const std::wstring folder = exePath.substr(0, exePath.find_last_of(L"\\/") + 1);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    DWORD flags = 0;
    BOOL inherit = FALSE;
    std::vector<char> attributes;
    HANDLE handed[] = {output};
    if (detached) {
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdOutput = output;
        startup.StartupInfo.hStdError = output;
        flags = CREATE_NO_WINDOW;
    }
    if (detached && output != nullptr) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attributes.resize(size);
        startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
        if (!InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size) ||
            !UpdateProcThreadAttribute(startup.lpAttributeList,
                                       0,
                                       PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                       handed,
                                       sizeof handed,
                                       nullptr,
                                       nullptr)) {
            throw std::runtime_error("the handle list for " + Narrow(exePath) + " failed with error " +
                                     std::to_string(GetLastError()));
        }
        flags |= EXTENDED_STARTUPINFO_PRESENT;
        inherit = TRUE;
    }
    PROCESS_INFORMATION info{};
    const BOOL started = CreateProcessW(exePath.c_str(),
                                        commandLine.data(),
                                        nullptr,
                                        nullptr,
                                        inherit,
                                        flags,
                                        nullptr,
                                        folder.empty() ? nullptr : folder.c_str(),
                                        &startup.StartupInfo,
                                        &info);
    const DWORD error = GetLastError();
    if (startup.lpAttributeList != nullptr) {
        DeleteProcThreadAttributeList(startup.lpAttributeList);
    }
    if (!started) {
        throw std::runtime_error("starting " + Narrow(exePath) + " failed with error " + std::to_string(error));
    }
    CloseHandle(info.hThread);
    ChildProcess child;
    child.process_ = info.hProcess;
    child.processId_ = info.dwProcessId;
    return child;
}

ChildProcess::~ChildProcess() {
    Kill();
    if (process_ != nullptr) {
        CloseHandle(process_);
    }
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : process_(std::exchange(other.process_, nullptr)), processId_(std::exchange(other.processId_, 0)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        Kill();
        if (process_ != nullptr) {
            CloseHandle(process_);
        }
        process_ = std::exchange(other.process_, nullptr);
        processId_ = std::exchange(other.processId_, 0);
    }
    return *this;
}

bool ChildProcess::IsRunning() const { return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

bool ChildProcess::WaitForExit(DWORD timeoutMs) const {
    return process_ == nullptr || WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0;
}

void ChildProcess::Kill() {
    if (IsRunning()) {
        TerminateProcess(process_, 99);
        WaitForSingleObject(process_, 10000);
    }
}

ConsoleCopy::ConsoleCopy(const std::wstring& consoleExe, std::wstring_view folderPrefix) : folder_(folderPrefix) {
    exe_ = folder_.CopyIn(consoleExe);
}

LinkSecret ConsoleCopy::ConsoleSecret() const { return ReadLinkSecret(folder_.PathOf(L"PelorinConsole.ini")); }

RunningConsole::RunningConsole(const std::wstring& exePath) {
    // A console left running would take this start over and end it at once.
    if (!harness::TopLevelWindows(L"TfrmMainConsole").empty()) {
        throw std::runtime_error("a console window is open already");
    }
    process_ = ChildProcess::Launch(exePath, false);
    window_ = harness::WaitForTopLevelWindow(process_.Id(), L"TfrmMainConsole");
    if (window_ == nullptr) {
        throw std::runtime_error(process_.IsRunning() ? "the console showed no window"
                                                      : "the console ended before showing its window");
    }
    if (!harness::WaitUntilResponsive(window_)) {
        throw std::runtime_error("the console's window does not answer");
    }
}

RunningConsole::~RunningConsole() {
    if (window_ != nullptr && process_.IsRunning()) {
        PostMessageW(window_, WM_CLOSE, 0, 0);
        process_.WaitForExit(10000);
    }
    process_.Kill();
}

HWND RunningConsole::Control(std::wstring_view designerName) const {
    const HWND control = harness::FindControl(window_, designerName);
    if (control == nullptr) {
        throw std::runtime_error("the console has no control " + Narrow(designerName));
    }
    return control;
}

} // namespace bench
