#pragma once
// The service, PelorinPeer.exe, run from its folder as a site runs it, with its output and errors written to
// files beside it, where the test reads what it says.
#include <chrono>
#include <string>
#include <string_view>

#include <windows.h>

#include <gtest/gtest.h>

#include "AppProcess.h"
#include "Wait.h"

namespace harness {

class ServiceRun {
public:
    // Kills it (see Kill), then removes its output files. Not copied: its process is its own.
    ~ServiceRun();

    // Starts exePath in its own folder, its output going to service-out.txt and its errors to service-err.txt
    // there (replaced). Throws std::runtime_error when it cannot be started.
    void Launch(const std::wstring& exePath);
    // Starts it and waits until its output holds startedLine (UTF-8): the service says that it runs once it
    // listens on both ports. On failure says whether it ended and what it wrote.
    ::testing::AssertionResult Start(const std::wstring& exePath, std::string_view startedLine);
    // Stops it as its own stop does: a close message to its window, on which it says goodbye and ends with 0.
    ::testing::AssertionResult Stop();
    // Kills it and every other process of its executable: a service that restarted itself runs as a process of
    // its own.
    void Kill();

    bool IsRunning() const { return process_.IsRunning(); }
    AppProcess& Process() noexcept { return process_; }
    // What it has written so far to its standard output and error.
    std::string Output() const;
    std::string Errors() const;

private:
    std::wstring exePath_;
    std::wstring outputPath_;
    std::wstring errorPath_;
    AppProcess process_;
};

} // namespace harness
