#include "ServiceRun.h"

#include "ScratchFolder.h"
#include "WindowProbe.h"
#include "WinePath.h"

namespace harness {

ServiceRun::~ServiceRun() {
    Kill();
    if (exePath_.empty()) {
        return;
    }
    // Under Wine a killed program's files can stay open a moment after its end.
    for (const std::wstring& path : {outputPath_, errorPath_}) {
        WaitUntil([&] { return DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND; }, 5s);
    }
}

void ServiceRun::Kill() {
    process_.Kill();
    if (!exePath_.empty()) {
        for (const DWORD id : RunningProcessesOf(exePath_)) {
            KillProcessById(id);
        }
    }
}

void ServiceRun::Launch(const std::wstring& exePath) {
    exePath_ = exePath;
    outputPath_ = FolderOf(exePath) + L"service-out.txt";
    errorPath_ = FolderOf(exePath) + L"service-err.txt";
    process_ = AppProcess::LaunchWithOutput(exePath_, outputPath_, errorPath_);
}

::testing::AssertionResult ServiceRun::Start(const std::wstring& exePath, std::string_view startedLine) {
    Launch(exePath);
    const bool said = WaitUntil([&] { return Output().find(startedLine) != std::string::npos || !IsRunning(); }) &&
                      Output().find(startedLine) != std::string::npos;
    if (!IsRunning()) {
        return ::testing::AssertionFailure() << "the service ended: " << Output() << Errors();
    }
    if (!said) {
        return ::testing::AssertionFailure() << "the service never said \"" << startedLine << "\":\n"
                                             << Output() << Errors();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ServiceRun::Stop() {
    HWND window = nullptr;
    for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, L"PelorinPeerService", nullptr); w != nullptr;
         w = FindWindowExW(HWND_MESSAGE, w, L"PelorinPeerService", nullptr)) {
        if (ProcessIdOf(w) == process_.Id()) {
            window = w;
        }
    }
    if (window == nullptr) {
        return ::testing::AssertionFailure() << "the service's window was not found";
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
    const auto code = process_.WaitForExit(kPatience);
    if (!code) {
        return ::testing::AssertionFailure() << "the service did not end";
    }
    if (*code != 0) {
        return ::testing::AssertionFailure() << "the service ended with " << *code << ": " << Errors();
    }
    return ::testing::AssertionSuccess();
}

std::string ServiceRun::Output() const { return ReadWholeFile(outputPath_); }
std::string ServiceRun::Errors() const { return ReadWholeFile(errorPath_); }

} // namespace harness
