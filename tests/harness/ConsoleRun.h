#pragma once
// The console as a test meets it once it runs: started as an operator starts it, its main window found and
// answering, its controls by their designer names and what they show, and its end.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <windows.h>

#include <gtest/gtest.h>

#include "AppProcess.h"
#include "Wait.h"

namespace harness {

// What a control is expected to show.
struct Expected {
    enum class How { Equal, StartsWith, Holds, HoldsNot };
    How how;
    std::wstring text;

    bool MatchedBy(const std::wstring& shown) const;
    // "be \"...\"", "start with \"...\"" and so on, for a failure message.
    std::string Described() const;
};
inline Expected Is(std::wstring text) { return {Expected::How::Equal, std::move(text)}; }
inline Expected StartsWith(std::wstring text) { return {Expected::How::StartsWith, std::move(text)}; }
inline Expected Holds(std::wstring text) { return {Expected::How::Holds, std::move(text)}; }
inline Expected HoldsNot(std::wstring text) { return {Expected::How::HoldsNot, std::move(text)}; }

class ConsoleRun {
public:
    // Starts exePath (in workingFolder, with arguments, as AppProcess::Launch does) and waits for its visible
    // main window, answering messages.
    ::testing::AssertionResult Start(const std::wstring& exePath, const std::wstring& workingFolder = {},
                                     const std::wstring& arguments = {});
    // The same for a console already started.
    ::testing::AssertionResult Start(AppProcess process);

    HWND Main() const noexcept { return main_; }
    AppProcess& Process() noexcept { return process_; }
    const AppProcess& Process() const noexcept { return process_; }
    DWORD Id() const noexcept { return process_.Id(); }

    // The main window's control with that designer name; nullptr when there is none.
    HWND Control(std::wstring_view designerName) const;
    // Its text; "<no control NAME>" when there is none.
    std::wstring Text(std::wstring_view designerName) const;
    bool WaitForText(std::wstring_view designerName, std::wstring_view expected,
                     std::chrono::milliseconds timeout = kPatience) const;
    // Waits until the control shows what is expected; on failure says what it showed last.
    ::testing::AssertionResult Shows(std::wstring_view designerName, const Expected& expected,
                                     std::chrono::milliseconds timeout = kPatience) const;
    ::testing::AssertionResult Shows(std::wstring_view designerName, std::wstring_view text,
                                     std::chrono::milliseconds timeout = kPatience) const {
        return Shows(designerName, Is(std::wstring(text)), timeout);
    }

    // Asks the window to close as the close box does and waits for the exit code; empty when it did not end.
    std::optional<DWORD> Close(std::chrono::milliseconds timeout = kPatience);
    // Ends the process at once (a console still running at destruction is killed as well).
    void Kill() { process_.Kill(); }
    // Closes a console that still runs as the operator does, and kills it if it has not ended within timeout.
    void End(std::chrono::milliseconds timeout = 10s);

private:
    AppProcess process_;
    HWND main_ = nullptr;
};

} // namespace harness
