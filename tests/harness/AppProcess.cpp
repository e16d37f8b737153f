#include "AppProcess.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

#include <tlhelp32.h>

#include "WinePath.h"
#include "link/Udp.h"
#include "base/WideText.h"

namespace harness {

namespace {

constexpr const char* kWineStartFault =
    " (ERROR_INTERNAL_ERROR: Wine's start-up of the new process failed before the program ran; a fault of Wine)";
constexpr int kStartAttempts = 3;

[[noreturn]] void FailToStart(const std::wstring& exePath, DWORD error) {
    std::string text =
        "CreateProcessW for " + TextToBytes(FromWide(exePath), CP_UTF8) + " failed with error " + std::to_string(error);
    if (error == ERROR_INTERNAL_ERROR) text += kWineStartFault;
    throw std::runtime_error(text);
}

} // namespace

bool StartAgainAfterWineStartFault(const std::wstring& exePath, int attempt) {
    const DWORD failure = GetLastError();
    if (failure != ERROR_INTERNAL_ERROR || attempt >= kStartAttempts) {
        SetLastError(failure);
        return false;
    }
    std::fprintf(stderr,
                 "harness: CreateProcessW for %s failed%s; starting it again\n",
                 TextToBytes(FromWide(exePath), CP_UTF8).c_str(),
                 kWineStartFault);
    return true;
}

AppProcess AppProcess::Launch(const std::wstring& exePath, const std::wstring& workingFolder,
                              const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + exePath + L"\"";
    if (!arguments.empty()) {
        commandLine += L" " + arguments;
    }
    const std::wstring folder = workingFolder.empty() ? FolderOf(exePath) : workingFolder;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!StartProcess(exePath, [&] {
            return CreateProcessW(exePath.c_str(),
                                  commandLine.data(),
                                  nullptr,
                                  nullptr,
                                  FALSE,
                                  0,
                                  nullptr,
                                  folder.empty() ? nullptr : folder.c_str(),
                                  &startup,
                                  &info);
        })) {
        FailToStart(exePath, GetLastError());
    }
    const UniqueHandle thread(info.hThread);
    AppProcess process;
    process.process_ = UniqueHandle(info.hProcess);
    process.processId_ = info.dwProcessId;
    return process;
}

AppProcess AppProcess::LaunchWithOutput(const std::wstring& exePath, const std::wstring& outputPath,
                                        const std::wstring& errorPath) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const auto create = [&](const std::wstring& path) {
        return CreateFileW(path.c_str(),
                           GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inheritable,
                           CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    };
    const UniqueHandle out(create(outputPath));
    const UniqueHandle err(create(errorPath));
    if (!out || !err) {
        throw std::runtime_error("CreateFileW for the output of a program failed with error " +
                                 std::to_string(GetLastError()));
    }
    // Ours are closed on return, whether or not the program started: it holds copies of its own.
    return LaunchWithOutput(exePath, out.Get(), err.Get());
}

AppProcess AppProcess::LaunchWithOutput(const std::wstring& exePath, HANDLE output, HANDLE error) {
    // Named once when it is one handle: CreateProcessW may refuse a list that names a handle twice.
    HANDLE handedDown[] = {output, error};
    const DWORD handedCount = output == error ? 1 : 2;
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributes(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) {
        throw std::runtime_error("InitializeProcThreadAttributeList failed with error " +
                                 std::to_string(GetLastError()));
    }
    if (!UpdateProcThreadAttribute(
            list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handedDown, handedCount * sizeof(HANDLE), nullptr, nullptr)) {
        const DWORD failure = GetLastError();
        DeleteProcThreadAttributeList(list);
        throw std::runtime_error("UpdateProcThreadAttribute failed with error " + std::to_string(failure));
    }
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdOutput = output;
    startup.StartupInfo.hStdError = error;
    startup.lpAttributeList = list;
    std::wstring commandLine = L"\"" + exePath + L"\"";
    PROCESS_INFORMATION info{};
    const std::wstring folder = FolderOf(exePath);
    const BOOL started = StartProcess(exePath, [&] {
        return CreateProcessW(exePath.c_str(),
                              commandLine.data(),
                              nullptr,
                              nullptr,
                              TRUE,
                              CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT,
                              nullptr,
                              folder.c_str(),
                              &startup.StartupInfo,
                              &info);
    });
    const DWORD failure = GetLastError();
    DeleteProcThreadAttributeList(list);
    if (!started) {
        FailToStart(exePath, failure);
    }
    const UniqueHandle thread(info.hThread);
    AppProcess process;
    process.process_ = UniqueHandle(info.hProcess);
    process.processId_ = info.dwProcessId;
    return process;
}

AppProcess::~AppProcess() { Kill(); }

AppProcess::AppProcess(AppProcess&& other) noexcept
    : process_(std::move(other.process_)), processId_(std::exchange(other.processId_, 0)) {}

AppProcess& AppProcess::operator=(AppProcess&& other) noexcept {
    if (this != &other) {
        Kill();
        process_ = std::move(other.process_);
        processId_ = std::exchange(other.processId_, 0);
    }
    return *this;
}

bool AppProcess::IsRunning() const { return process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }

std::optional<DWORD> AppProcess::WaitForExit(std::chrono::milliseconds timeout) const {
    if (!process_) {
        return std::nullopt;
    }
    if (WaitForSingleObject(process_.Get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(process_.Get(), &code)) {
        return std::nullopt;
    }
    return code;
}

void AppProcess::Kill(UINT exitCode) {
    if (IsRunning()) {
        TerminateProcess(process_.Get(), exitCode);
        WaitForSingleObject(process_.Get(), 10000);
    }
}

std::vector<DWORD> RunningProcessesOf(const std::wstring& exePath) {
    std::vector<DWORD> found;
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        return found;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
        const UniqueHandle process(
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, entry.th32ProcessID));
        if (!process) {
            continue;
        }
        wchar_t image[MAX_PATH * 2];
        DWORD length = MAX_PATH * 2;
        if (QueryFullProcessImageNameW(process.Get(), 0, image, &length) &&
            CompareStringOrdinal(
                image, static_cast<int>(length), exePath.c_str(), static_cast<int>(exePath.size()), TRUE) ==
                CSTR_EQUAL &&
            WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT) {
            found.push_back(entry.th32ProcessID);
        }
    }
    return found;
}

void KillProcessById(DWORD processId) {
    const UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
    if (process) {
        TerminateProcess(process.Get(), 99);
        WaitForSingleObject(process.Get(), 10000);
    }
}

} // namespace harness
