// The box about an invalid [Window] value of PelorinConsole.ini, readable whatever the value: the file, the key,
// the start of a long value with "…", and why it is invalid, all on the screen; the console runs on with the default.
#include <gtest/gtest.h>

#include <string>

#include "ConsoleSession.h"
#include "ModalBox.h"
#include "base/WideText.h"

namespace console_test {
namespace {

using namespace harness;

struct WindowValueCase {
    const char* name;
    std::wstring key;
    std::wstring value;
    std::wstring said; // after "<file>: [Window] "
};

// "W0001W0002...": a value whose start can be told from the rest of it.
std::wstring Numbered(std::size_t length) {
    std::wstring text;
    for (int i = 1; text.size() < length; ++i) {
        text += L'W';
        text += std::to_wstring(10000 + i).substr(1);
    }
    return text.substr(0, length);
}

const std::wstring kNoNumber = L" geçersiz; beklenen: bir tam sayı (0 kapalı, başka her sayı açık). Varsayılan ";
const std::wstring kTooLarge = L" geçersiz: 32 bitlik bir sayı için çok büyük. Varsayılan ";

const WindowValueCase kWindowValueCases[] = {
    {"Long", L"Notify", Numbered(100), L"Notify=\"" + Numbered(64) + L"…\"" + kNoNumber + L"1 geçerli."},
    {"Huge",
     L"MinimizeToTray",
     Numbered(3000),
     L"MinimizeToTray=\"" + Numbered(64) + L"…\"" + kNoNumber + L"0 geçerli."},
    {"TooLarge", L"Notify", L"99999999999", L"Notify=\"99999999999\"" + kTooLarge + L"1 geçerli."},
    {"TooLargeHex", L"MinimizeToTray", L"0x100000000", L"MinimizeToTray=\"0x100000000\"" + kTooLarge + L"0 geçerli."},
    {"TooSmall",
     L"Notify",
     L"-2147483649",
     L"Notify=\"-2147483649\" geçersiz: 32 bitlik bir sayı için çok küçük. Varsayılan 1 geçerli."},
    {"HugeNumber",
     L"Notify",
     std::wstring(3000, L'9'),
     L"Notify=\"" + std::wstring(64, L'9') + L"…\"" + kTooLarge + L"1 geçerli."},
};

class InvalidWindowValue : public ::testing::TestWithParam<WindowValueCase> {};

TEST_P(InvalidWindowValue, IsSaidInABoxInsideTheScreenAndTheConsoleRunsOn) {
    const WindowValueCase& c = GetParam();
    ConsoleSession session(TestSettingsText() + "[Window]\r\n" + TextToBytes(FromWide(c.key + L"=" + c.value), CP_ACP) +
                           "\r\n");
    AppProcess process = session.Launch();
    const HWND box = WaitForDialog(process.Id(), L"Tulvaro Pelorin Console");
    ASSERT_NE(box, nullptr) << "no box for the invalid value";
    EXPECT_TRUE(IsInsideWorkArea(box));
    EXPECT_EQ(DialogMessageOf(box), session.Folder().PathOf(L"PelorinConsole.ini") + L": [Window] " + c.said);
    ASSERT_TRUE(PressButton(box, L"TAMAM"));
    const HWND main = WaitForTopLevelWindow(process.Id(), L"TfrmMainConsole");
    ASSERT_NE(main, nullptr) << "no console window after the box";
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(process.WaitForExit(kPatience), 0u);
}

INSTANTIATE_TEST_SUITE_P(Values, InvalidWindowValue, ::testing::ValuesIn(kWindowValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace console_test
