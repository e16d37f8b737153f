#include "peer/CompanionProcess.h"

#include <tlhelp32.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/WinError.h"

namespace {

struct WindowsOf {
    DWORD processId;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowsOf*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId) {
        search->windows.push_back(window);
    }
    return TRUE;
}

std::vector<HWND> TopLevelWindows(DWORD processId) {
    WindowsOf search{processId, {}};
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::wstring FullPath(const std::wstring& path) {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(std::size(buffer)), buffer, nullptr);
    if (length == 0 || length >= std::size(buffer)) {
        return path;
    }
    return std::wstring(buffer, length);
}

std::wstring ImagePath(HANDLE process) {
    wchar_t buffer[MAX_PATH * 4];
    DWORD length = static_cast<DWORD>(std::size(buffer));
    if (!QueryFullProcessImageNameW(process, 0, buffer, &length)) {
        return {};
    }
    return std::wstring(buffer, length);
}

} // namespace

bool CompanionProcess::IsRunning() {
    if (!process_) {
        return false;
    }
    if (WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
        return true;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.Get(), &code);
    exitCode_ = code;
    process_.Reset();
    id_ = 0;
    return false;
}

std::optional<DWORD> CompanionProcess::TakeExitCode() { return std::exchange(exitCode_, std::nullopt); }

void CompanionProcess::Start(const std::wstring& path) {
    const std::wstring full = FullPath(path);
    const std::wstring folder = full.substr(0, full.find_last_of(L'\\') + 1);
    std::wstring commandLine = L"\"" + full + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(full.c_str(),
                        commandLine.data(),
                        nullptr,
                        nullptr,
                        FALSE,
                        0,
                        nullptr,
                        folder.empty() ? nullptr : folder.c_str(),
                        &startup,
                        &info)) {
        ThrowLastError(L"CreateProcess " + full);
    }
    const UniqueHandle thread(info.hThread);
    process_ = UniqueHandle(info.hProcess);
    id_ = info.dwProcessId;
    exitCode_.reset();
}

std::optional<DWORD> CompanionProcess::Adopt(const std::wstring& path) {
    const std::wstring full = FullPath(path);
    const std::wstring exeName = full.substr(full.find_last_of(L'\\') + 1);
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        return std::nullopt;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
        if (!SamePath(entry.szExeFile, exeName)) {
            continue;
        }
        UniqueHandle candidate(OpenProcess(
            PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE | PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
        if (candidate && SamePath(ImagePath(candidate.Get()), full) &&
            WaitForSingleObject(candidate.Get(), 0) == WAIT_TIMEOUT) {
            process_ = std::move(candidate);
            id_ = entry.th32ProcessID;
            exitCode_.reset();
            return id_;
        }
    }
    return std::nullopt;
}

CompanionProcess::CloseResult CompanionProcess::Close(DWORD graceMs) {
    if (!IsRunning()) {
        exitCode_.reset();
        return CloseResult::NotRunning;
    }
    // A program that was just started may not have made its window yet: keep looking until the grace ends.
    std::vector<HWND> told;
    const ULONGLONG deadline = GetTickCount64() + graceMs;
    bool ended = false;
    while (!ended && GetTickCount64() < deadline) {
        for (const HWND window : TopLevelWindows(id_)) {
            if (std::find(told.begin(), told.end(), window) == told.end()) {
                PostMessageW(window, WM_CLOSE, 0, 0);
                told.push_back(window);
            }
        }
        ended = WaitForSingleObject(process_.Get(), 100) == WAIT_OBJECT_0;
    }
    CloseResult result = CloseResult::Closed;
    if (!ended) {
        TerminateProcess(process_.Get(), 1);
        WaitForSingleObject(process_.Get(), 5000);
        result = CloseResult::Terminated;
    }
    process_.Reset();
    id_ = 0;
    exitCode_.reset();
    return result;
}
