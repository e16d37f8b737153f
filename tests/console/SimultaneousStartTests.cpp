// Two consoles started at the same instant, many times over: each time exactly one window opens and the other
// start ends with exit code 0.
#include <gtest/gtest.h>

#include <array>

#include "ConsoleSession.h"
#include "base/Handles.h"

namespace console_test {
namespace {

using namespace harness;

// A start of the console held before its first instruction, so that two of them can be let go together.
class HeldStart {
public:
    explicit HeldStart(const std::wstring& exe) {
        std::wstring commandLine = L"\"" + exe + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\') + 1);
        // Held, a start runs nothing of the console: one that Wine's own start-up lost is made again.
        if (StartProcess(exe, [&] {
                return CreateProcessW(exe.c_str(),
                                      commandLine.data(),
                                      nullptr,
                                      nullptr,
                                      FALSE,
                                      CREATE_SUSPENDED,
                                      nullptr,
                                      folder.c_str(),
                                      &startup,
                                      &info);
            })) {
            process_.Reset(info.hProcess);
            thread_.Reset(info.hThread);
            id_ = info.dwProcessId;
        } else {
            failure_ = GetLastError();
        }
    }
    // A start still running at the end of a test is killed: no console outlives its test.
    ~HeldStart() {
        if (process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.Get(), 99);
            WaitForSingleObject(process_.Get(), INFINITE);
        }
    }
    HeldStart(const HeldStart&) = delete;
    HeldStart& operator=(const HeldStart&) = delete;

    bool Created() const { return static_cast<bool>(process_); }
    DWORD Failure() const { return failure_; }
    DWORD Id() const { return id_; }
    bool Release() const { return ResumeThread(thread_.Get()) != static_cast<DWORD>(-1); }
    bool Ended() const { return WaitForSingleObject(process_.Get(), 0) == WAIT_OBJECT_0; }
    std::optional<DWORD> ExitCode(std::chrono::milliseconds timeout) const {
        if (WaitForSingleObject(process_.Get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
            return std::nullopt;
        }
        DWORD code = 0;
        GetExitCodeProcess(process_.Get(), &code);
        return code;
    }

private:
    UniqueHandle process_;
    UniqueHandle thread_;
    DWORD id_ = 0;
    DWORD failure_ = 0;
};

TEST(SimultaneousStarts, OfTwoConsolesStartedAtOnceOneOpensItsWindowAndTheOtherEndsWithZeroFiftyTimes) {
    constexpr int kPairs = 50;
    ConsoleSession session;
    int firstLaunchedRan = 0;
    for (int pair = 0; pair < kPairs; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        std::array<HeldStart, 2> starts{HeldStart(session.Exe()), HeldStart(session.Exe())};
        for (const HeldStart& start : starts) {
            ASSERT_TRUE(start.Created()) << "CreateProcessW failed with error " << start.Failure();
        }
        ASSERT_TRUE(starts[0].Release() && starts[1].Release());

        // Settled once one start has ended and the other shows its window, or both have ended.
        HWND main = nullptr;
        const HeldStart* running = nullptr;
        WaitUntil([&] {
            const bool ended[] = {starts[0].Ended(), starts[1].Ended()};
            if (ended[0] && ended[1]) {
                return true;
            }
            if (ended[0] == ended[1]) {
                return false;
            }
            running = ended[0] ? &starts[1] : &starts[0];
            const auto windows = TopLevelWindows(L"TfrmMainConsole", running->Id(), true);
            main = windows.empty() ? nullptr : windows.front();
            return main != nullptr;
        });
        ASSERT_NE(main, nullptr) << "ended: " << starts[0].Ended() << ", " << starts[1].Ended()
                                 << "; console windows: " << TopLevelWindows(L"TfrmMainConsole").size();
        const HeldStart& ended = running == &starts[0] ? starts[1] : starts[0];
        EXPECT_EQ(ended.ExitCode(0ms), 0u);
        EXPECT_EQ(TopLevelWindows(L"TfrmMainConsole").size(), 1u);
        firstLaunchedRan += running == &starts[0] ? 1 : 0;

        ASSERT_TRUE(WaitUntilResponsive(main));
        PostMessageW(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(running->ExitCode(kPatience), 0u);
    }
    std::printf("%d pairs: the first launched of the two ran %d times, the second %d times\n",
                kPairs,
                firstLaunchedRan,
                kPairs - firstLaunchedRan);
}

} // namespace
} // namespace console_test
