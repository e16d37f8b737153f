#include "ConsoleRun.h"

#include "FailureText.h"
#include "WindowProbe.h"

namespace harness {

bool Expected::MatchedBy(const std::wstring& shown) const {
    switch (how) {
    case How::Equal: return shown == text;
    case How::StartsWith: return shown.starts_with(text);
    case How::Holds: return shown.find(text) != std::wstring::npos;
    case How::HoldsNot: return shown.find(text) == std::wstring::npos;
    }
    return false;
}

std::string Expected::Described() const {
    const char* verbs[] = {"be", "start with", "hold", "not hold"};
    return std::string(verbs[static_cast<int>(how)]) + " \"" + Utf8(text) + "\"";
}

::testing::AssertionResult ConsoleRun::Start(const std::wstring& exePath, const std::wstring& workingFolder,
                                             const std::wstring& arguments) {
    return Start(AppProcess::Launch(exePath, workingFolder, arguments));
}

::testing::AssertionResult ConsoleRun::Start(AppProcess process) {
    process_ = std::move(process);
    main_ = WaitForTopLevelWindow(process_.Id(), L"TfrmMainConsole");
    if (main_ == nullptr) {
        return ::testing::AssertionFailure() << (process_.IsRunning() ? "the console showed no TfrmMainConsole window"
                                                                      : "the console ended before showing its window");
    }
    if (!WaitUntilResponsive(main_)) {
        return ::testing::AssertionFailure() << "the console's window does not answer";
    }
    return ::testing::AssertionSuccess();
}

HWND ConsoleRun::Control(std::wstring_view designerName) const { return FindControl(main_, designerName); }

std::wstring ConsoleRun::Text(std::wstring_view designerName) const {
    const HWND control = Control(designerName);
    return control == nullptr ? L"<no control " + std::wstring(designerName) + L">" : TextOf(control);
}

bool ConsoleRun::WaitForText(std::wstring_view designerName, std::wstring_view expected,
                             std::chrono::milliseconds timeout) const {
    const HWND control = Control(designerName);
    return control != nullptr && WaitUntil([&] { return TextOf(control) == expected; }, timeout);
}

::testing::AssertionResult ConsoleRun::Shows(std::wstring_view designerName, const Expected& expected,
                                             std::chrono::milliseconds timeout) const {
    const HWND control = Control(designerName);
    if (control == nullptr) {
        return ::testing::AssertionFailure() << "the console has no " << Utf8(designerName);
    }
    std::wstring shown;
    if (WaitUntil(
            [&] {
                shown = TextOf(control);
                return expected.MatchedBy(shown);
            },
            timeout)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << Utf8(designerName) << " shows \"" << Utf8(shown) << "\", expected to "
                                         << expected.Described();
}

std::optional<DWORD> ConsoleRun::Close(std::chrono::milliseconds timeout) {
    if (main_ != nullptr) {
        PostMessageW(main_, WM_CLOSE, 0, 0);
    }
    return process_.WaitForExit(timeout);
}

void ConsoleRun::End(std::chrono::milliseconds timeout) {
    if (process_.IsRunning() && main_ != nullptr && IsWindow(main_)) {
        Close(timeout);
    }
    Kill();
}

} // namespace harness
