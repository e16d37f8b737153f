#include "AppProcess.h"

#include <stdexcept>
#include <utility>

#include "WinePath.h"

namespace harness {

AppProcess AppProcess::Launch(const std::wstring& exePath, const std::wstring& workingFolder)
{
    std::wstring commandLine = L"\"" + exePath + L"\"";
    const std::wstring folder = workingFolder.empty() ? FolderOf(exePath) : workingFolder;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(exePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        throw std::runtime_error("CreateProcessW failed with error " + std::to_string(GetLastError()));
    }
    CloseHandle(info.hThread);
    AppProcess process;
    process.process_ = info.hProcess;
    process.processId_ = info.dwProcessId;
    return process;
}

AppProcess::~AppProcess()
{
    Kill();
    Close();
}

AppProcess::AppProcess(AppProcess&& other) noexcept
    : process_(std::exchange(other.process_, nullptr)), processId_(std::exchange(other.processId_, 0))
{
}

AppProcess& AppProcess::operator=(AppProcess&& other) noexcept
{
    if (this != &other) {
        Kill();
        Close();
        process_ = std::exchange(other.process_, nullptr);
        processId_ = std::exchange(other.processId_, 0);
    }
    return *this;
}

bool AppProcess::IsRunning() const
{
    return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> AppProcess::WaitForExit(std::chrono::milliseconds timeout) const
{
    if (process_ == nullptr) {
        return std::nullopt;
    }
    if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(process_, &code)) {
        return std::nullopt;
    }
    return code;
}

void AppProcess::Kill(UINT exitCode)
{
    if (IsRunning()) {
        TerminateProcess(process_, exitCode);
        WaitForSingleObject(process_, 10000);
    }
}

void AppProcess::Close() noexcept
{
    if (process_ != nullptr) {
        CloseHandle(process_);
        process_ = nullptr;
    }
}

} // namespace harness
