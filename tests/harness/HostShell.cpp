#include "HostShell.h"

#include <stdexcept>

#include <windows.h>

#include "Wait.h"
#include "WinePath.h"
#include "base/WideText.h"

namespace harness {

namespace {

std::wstring HostPath(const std::wstring& windowsPath) {
    std::wstring host = AsWide(HostPathOf(windowsPath));
    while (host.size() > 1 && host.back() == L'/')
        host.pop_back();
    return host;
}

} // namespace

bool StartHostProgram(std::wstring commandLine, const wchar_t* application) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(
            application, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return false;
    // A Windows program started by mistake has real handles.
    if (started.hProcess != nullptr) {
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
    }
    return true;
}

bool RunHostShell(const std::wstring& command) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    static unsigned counter = 0;
    const std::wstring mark = std::wstring(temp) + L"host-shell-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++counter) + L".done";
    if (!StartHostProgram(L"/bin/sh -c \"" + command + L" && : > '" + HostPath(mark) + L"'\"")) return false;
    return WaitUntil([&] { return DeleteFileW(mark.c_str()) != 0; }, 5s);
}

UnwritableFolder::UnwritableFolder(std::wstring folder) : hostPath_(HostPath(folder)) {
    if (!RunHostShell(L"chattr +i '" + hostPath_ + L"'"))
        throw std::runtime_error("chattr +i failed on the folder " + TextToBytes(FromWide(hostPath_), CP_UTF8));
}

UnwritableFolder::~UnwritableFolder() { RunHostShell(L"chattr -i '" + hostPath_ + L"'"); }

} // namespace harness
