#pragma once
// One run of the console as the tests drive it: a private copy of PelorinConsole.exe in a folder of its own,
// with the test's own PelorinConsole.ini beside it, and the fake service listening before the console starts.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "AppProcess.h"
#include "ConsoleRun.h"
#include "FailureText.h"
#include "FakeService.h"
#include "ScratchFolder.h"
#include "WindowProbe.h"

#include <gtest/gtest.h>

namespace console_test {

using namespace std::chrono_literals;
using harness::Printable;

// Not the defaults, so that a console that ignored its settings file could not talk to the test at all.
LinkSecret TestSecret();
// The [Link] section of PelorinConsole.ini for the given texts; a key given as nullopt is left out.
std::string LinkSettingsText(std::optional<std::string_view> linkKey, std::optional<std::string_view> linkSeed);
std::string TestSettingsText();

// The console built by this tree, as a Windows path.
std::wstring BuiltConsoleExe();

class ConsoleSession {
public:
    // settingsText empty: no PelorinConsole.ini at all. The fake service binds the service's console port here.
    explicit ConsoleSession(const std::string& settingsText = TestSettingsText(), LinkSecret secret = TestSecret());
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    // Starts the console and waits for its visible main window; false when none came.
    bool Start();
    // Another start of the same copy, for the single-instance rule and start-up failures.
    harness::AppProcess Launch() const;

    HWND Main() const noexcept { return run_.Main(); }
    HWND Control(std::wstring_view designerName) const { return run_.Control(designerName); }
    std::wstring Text(std::wstring_view designerName) const { return run_.Text(designerName); }
    bool WaitForText(std::wstring_view designerName, std::wstring_view expected,
                     std::chrono::milliseconds timeout = harness::kPatience) const {
        return run_.WaitForText(designerName, expected, timeout);
    }

    harness::FakeService& Service() noexcept { return service_; }
    harness::AppProcess& Process() noexcept { return run_.Process(); }
    const harness::ScratchFolder& Folder() const noexcept { return folder_; }
    const std::wstring& Exe() const noexcept { return exe_; }

    // Every datagram sent to the console before the call has been handled once this returns true: the console
    // handles datagrams one at a time in order, so a MAIN message with a fresh count shown in Edit1 comes last.
    bool SyncThroughEdit1();
    // The same through the log pane, for checks that look at Edit1.
    bool SyncThroughMemoLog();

    // Sends a SERVER message that names port as the command port and waits until the window shows it.
    bool AnnounceCommandPort(std::uint16_t port);

    // Asks the window to close as the close box does and waits for the exit code.
    std::optional<DWORD> Close();

private:
    harness::ScratchFolder folder_;
    std::wstring exe_;
    harness::FakeService service_;
    harness::ConsoleRun run_;
    unsigned syncCount_ = 0;
};

// One console for a whole suite of tests that read or drive it without ending it: a start under Wine costs
// about a second. Each suite has its own session; a test that finds none started fails at once.
template <typename Suite>
class SharedConsoleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        session_ = new ConsoleSession();
        started_ = session_->Start();
    }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(started_) << "the console showed no TfrmMainConsole window"; }

    static ConsoleSession& Session() { return *session_; }
    static harness::FakeService& Service() { return session_->Service(); }
    static HWND Main() { return session_->Main(); }
    static HWND Control(std::wstring_view name) { return session_->Control(name); }

private:
    static inline ConsoleSession* session_ = nullptr;
    static inline bool started_ = false;
};

} // namespace console_test
