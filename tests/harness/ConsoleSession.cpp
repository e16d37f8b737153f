#include "ConsoleSession.h"

#include "WinePath.h"
#include "base/WideText.h"

namespace console_test {

using namespace harness;

LinkSecret TestSecret() { return LinkSecret{u"48213", 0xDEADBEEFu}; }

std::string LinkSettingsText(std::optional<std::string_view> linkKey, std::optional<std::string_view> linkSeed) {
    std::string text = "[Link]\r\n";
    if (linkKey) {
        text += "LinkKey=" + std::string(*linkKey) + "\r\n";
    }
    if (linkSeed) {
        text += "LinkSeed=" + std::string(*linkSeed) + "\r\n";
    }
    return text;
}

std::string TestSettingsText() { return LinkSettingsText("48213", "0xDEADBEEF"); }

std::wstring BuiltConsoleExe() { return WinePathFromHost(PELORIN_CONSOLE_EXE); }

ConsoleSession::ConsoleSession(const std::string& settingsText, LinkSecret secret)
    : folder_(L"pelorin-console"), exe_(folder_.CopyIn(BuiltConsoleExe())), service_(std::move(secret)) {
    if (!settingsText.empty()) {
        folder_.WriteFile(L"PelorinConsole.ini", settingsText);
    }
}

ConsoleSession::~ConsoleSession() { run_.End(); }

bool ConsoleSession::Start() { return static_cast<bool>(run_.Start(exe_)); }

AppProcess ConsoleSession::Launch() const { return AppProcess::Launch(exe_); }

bool ConsoleSession::SyncThroughEdit1() {
    const std::u16string count = u"sync" + FromWide(std::to_wstring(++syncCount_));
    service_.Send(FieldMessage({u"MAIN", count}));
    return WaitForText(L"Edit1", AsWide(count));
}

bool ConsoleSession::SyncThroughMemoLog() {
    const std::u16string token = u"sync" + FromWide(std::to_wstring(++syncCount_));
    service_.Send(u"LOGMEMO:" + token + u":");
    return WaitForText(L"MemoLog", AsWide(token));
}

bool ConsoleSession::AnnounceCommandPort(std::uint16_t port) {
    const std::u16string portText = FromWide(std::to_wstring(port));
    service_.Send(
        FieldMessage({u"SERVER", u"srv", u"db", u"usr", u"pwd", u"", u"", u"", u"", u"", u"1.0", u"7", portText}));
    return WaitForText(L"LabelPort", L"[PL Port: " + AsWide(portText) + L"]");
}

std::optional<DWORD> ConsoleSession::Close() { return run_.Close(kPatience); }

} // namespace console_test
