// The console by keyboard alone, with real key presses through the input queue (SendInput to the window in
// front): Tab and Shift+Tab through each tab's controls and round again, out of the panes too; Ctrl+Tab and
// Ctrl+Shift+Tab through the tabs; Esc that presses "&Kapat" wherever the focus is, but not while a box is
// open; the focus given back to its control after every kind of box and after another program was in front.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleSession.h"
#include "ForeignWindow.h"
#include "ModalBox.h"
#include "base/WideText.h"

#include <commctrl.h>

namespace console_test {
namespace {

using namespace harness;

constexpr std::uint16_t kCommandPort = 44472;
const std::wstring kTitle = L"Tulvaro Pelorin Console";

// A key pressed and released with the modifiers held around it, as the keyboard sends them.
void Type(UINT key, std::initializer_list<UINT> held = {}) { TypeKeys(key, held); }

// The designer name of the control that has the console's focus; "<none>" when no control has it.
std::wstring FocusName(HWND main) {
    const HWND focus = FocusOf(main);
    if (focus == nullptr || focus == main) {
        return L"<none>";
    }
    const std::wstring name = DesignerNameOf(focus);
    return name.empty() ? L"<unnamed " + ClassNameOf(focus) + L">" : name;
}

bool WaitForFocus(HWND main, std::wstring_view name) {
    return WaitUntil([&] { return FocusName(main) == name; });
}

// Tab until the focus is on that control: every press moves the focus on, so a press that moves nothing fails.
bool TabTo(HWND main, std::wstring_view name) {
    for (int press = 0; press < 40 && FocusName(main) != name; ++press) {
        const HWND before = FocusOf(main);
        Type(VK_TAB);
        if (!WaitUntil([&] { return FocusOf(main) != before; })) {
            return false;
        }
    }
    return FocusName(main) == name;
}

// The focus onto a control: by Tab when it is in the tab order, else by a click, as an operator gets there.
void FocusOn(const ConsoleSession& session, std::wstring_view name, bool byClick);

int SelectedTab(const ConsoleSession& session) {
    return static_cast<int>(SendWithTimeout(session.Control(L"PageControl1"), TCM_GETCURSEL).value_or(-1));
}

// The selected tab and the one sheet shown.
bool ShowsTab(const ConsoleSession& session, int index) {
    const wchar_t* const sheets[] = {L"TabSheet1", L"TabSheet2", L"TabSheet3", L"TabSheet4"};
    if (SelectedTab(session) != index) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if ((IsWindowVisible(session.Control(sheets[i])) != FALSE) != (i == index)) {
            return false;
        }
    }
    return true;
}

// A click of the left mouse button on a control, posted as the mouse sends it: the control takes the focus.
void ClickInto(HWND control) {
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

void FocusOn(const ConsoleSession& session, std::wstring_view name, bool byClick) {
    if (byClick) {
        ClickInto(session.Control(name));
        ASSERT_TRUE(WaitForFocus(session.Main(), name)) << Printable(FocusName(session.Main()));
    } else {
        ASSERT_TRUE(TabTo(session.Main(), name))
            << Printable(name) << ": the focus is on " << Printable(FocusName(session.Main()));
    }
}

// Who has the keyboard, for a failure: the window in front and the console thread's active and focused windows.
std::string KeyboardHolders(HWND main) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(ThreadIdOf(main), &info);
    auto name = [&](HWND window) {
        if (window == nullptr) return std::string("none");
        return window == main ? std::string("the console") : Printable(ClassNameOf(window) + L" " + TextOf(window));
    };
    std::ostringstream text;
    text << "in front: " << name(GetForegroundWindow()) << "; the console's active window: " << name(info.hwndActive)
         << ", focus: " << Printable(FocusName(main));
    return text.str();
}

// Ctrl+Tab from the first tab to the given one.
void SwitchToTab(const ConsoleSession& session, int tab) {
    for (int i = 0; i < tab; ++i) {
        Type(VK_TAB, {VK_CONTROL});
        ASSERT_TRUE(WaitUntil([&, i] { return ShowsTab(session, i + 1); }))
            << "tab " << SelectedTab(session) << " shown; " << KeyboardHolders(session.Main());
    }
}

std::u16string ServerMessage() {
    return FieldMessage({u"SERVER",
                         u"srv",
                         u"db",
                         u"usr",
                         u"pwd",
                         u"",
                         u"",
                         u"",
                         u"",
                         u"",
                         u"1.0",
                         u"7",
                         FromWide(std::to_wstring(kCommandPort))});
}

// ---------------------------------------------------------------------------------------------------------------
// Tab order

struct OffTheOrder {
    const wchar_t* control;  // a control out of the tab order, clicked into
    const wchar_t* next;     // where Tab goes from it
    const wchar_t* previous; // where Shift+Tab goes from it
};

struct TabOrderCase {
    int tab;
    std::vector<std::wstring> order; // from the tab control round to the control before it
    std::vector<OffTheOrder> offTheOrder;
};

std::vector<std::wstring> CompanionTabOrder() {
    const wchar_t* const programs[] = {L"Halvar", L"Pennick", L"Sorvent", L"Tamrisk"};
    const wchar_t* const browse[] = {L"Button1", L"Button2", L"Button3", L"Button4"};
    const wchar_t* const close[] = {L"BitBtn3", L"BitBtn4", L"BitBtn6", L"BitBtn5"};
    std::vector<std::wstring> order{L"PageControl1"};
    for (std::size_t row = 0; row < 4; ++row) {
        order.insert(order.end(),
                     {browse[row],
                      std::wstring(L"Chk") + programs[row] + L"AutoRun",
                      std::wstring(L"Chk") + programs[row] + L"AutoRestart",
                      std::wstring(L"BitBtn") + programs[row] + L"Run",
                      close[row]});
    }
    order.insert(order.end(), {L"ChkTcmbKurGetir", L"ChkMesajAl", L"BitBtn2", L"BitBtn1"});
    return order;
}

const std::vector<TabOrderCase>& TabOrderCases() {
    static const std::vector<TabOrderCase> cases{
        {0, {L"PageControl1", L"Memo1", L"BitBtn1"}, {{L"Edit1", L"Memo1", L"PageControl1"}}},
        {1, {L"PageControl1", L"BitBtn1"}, {{L"Memo3", L"BitBtn1", L"PageControl1"}}},
        {2, {L"PageControl1", L"BitBtn1"}, {{L"MemoLog", L"BitBtn1", L"PageControl1"}}},
        {3,
         CompanionTabOrder(),
         {{L"EditHalvarDosyaYolu", L"Button1", L"PageControl1"}, {L"EditTamriskDosyaYolu", L"Button4", L"BitBtn6"}}},
    };
    return cases;
}

TEST(Keyboard, TabAndShiftTabGoRoundEachTabsOrderAndOutOfThePanesAndCtrlTabSwitchesTabs) {
    ConsoleSession session;
    ASSERT_TRUE(session.Start());
    const HWND main = session.Main();
    ASSERT_TRUE(BringToForeground(main));
    // The window opens with the focus on its tabs.
    ASSERT_TRUE(WaitForFocus(main, L"PageControl1")) << Printable(FocusName(main));

    for (const TabOrderCase& c : TabOrderCases()) {
        SCOPED_TRACE("tab " + std::to_string(c.tab));
        ASSERT_TRUE(BringToForeground(main));
        ASSERT_TRUE(WaitUntil([&] { return ShowsTab(session, c.tab); })) << SelectedTab(session);
        ASSERT_TRUE(TabTo(main, L"PageControl1")) << Printable(FocusName(main));

        // Each control once, in order, and back to the tabs; then the same backwards.
        for (std::size_t step = 1; step <= c.order.size(); ++step) {
            const std::wstring& expected = c.order[step % c.order.size()];
            Type(VK_TAB);
            ASSERT_TRUE(WaitForFocus(main, expected))
                << "Tab after " << Printable(c.order[step - 1]) << " went to " << Printable(FocusName(main));
        }
        for (std::size_t step = c.order.size(); step >= 1; --step) {
            const std::wstring& expected = c.order[step - 1];
            Type(VK_TAB, {VK_SHIFT});
            ASSERT_TRUE(WaitForFocus(main, expected))
                << "Shift+Tab before " << Printable(c.order[step % c.order.size()]) << " went to "
                << Printable(FocusName(main));
        }

        // A pane or path out of the tab order lets Tab and Shift+Tab move on from where it stands.
        for (const OffTheOrder& off : c.offTheOrder) {
            for (const bool backwards : {false, true}) {
                ClickInto(session.Control(off.control));
                ASSERT_TRUE(WaitForFocus(main, off.control)) << Printable(off.control);
                backwards ? Type(VK_TAB, {VK_SHIFT}) : Type(VK_TAB);
                const wchar_t* expected = backwards ? off.previous : off.next;
                EXPECT_TRUE(WaitForFocus(main, expected))
                    << (backwards ? "Shift+Tab" : "Tab") << " from " << Printable(off.control) << " went to "
                    << Printable(FocusName(main));
            }
        }

        // Ctrl+Tab shows the next tab; the focus leaves a sheet going out of sight for the tabs.
        ASSERT_TRUE(TabTo(main, c.order[1]));
        Type(VK_TAB, {VK_CONTROL});
        const int next = (c.tab + 1) % 4;
        ASSERT_TRUE(WaitUntil([&] { return ShowsTab(session, next); })) << "Ctrl+Tab showed " << SelectedTab(session);
        const std::wstring stays = c.order[1] == L"BitBtn1" ? L"BitBtn1" : L"PageControl1";
        EXPECT_TRUE(WaitForFocus(main, stays)) << Printable(FocusName(main));
        // Ctrl+Shift+Tab back and Ctrl+Tab on again for the next case.
        Type(VK_TAB, {VK_CONTROL, VK_SHIFT});
        ASSERT_TRUE(WaitUntil([&] { return ShowsTab(session, c.tab); }))
            << "Ctrl+Shift+Tab showed " << SelectedTab(session);
        Type(VK_TAB, {VK_CONTROL});
    }
    // Round again from the last tab to the first.
    EXPECT_TRUE(WaitUntil([&] { return ShowsTab(session, 0); })) << SelectedTab(session);
    EXPECT_TRUE(DialogsOf(session.Process().Id()).empty());
    EXPECT_TRUE(session.Process().IsRunning());
}

// ---------------------------------------------------------------------------------------------------------------
// Esc

struct EscapeCase {
    const char* name;
    int tab;
    const wchar_t* focus;
    bool byClick; // out of the tab order: clicked into
};

class KeyboardEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(KeyboardEscape, PressesKapatWhereverTheFocusIsSendingOneOutAndEndingTheProgram) {
    const EscapeCase& c = GetParam();
    ConsoleSession session;
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.Service().WaitFor(u"SET:", 5s));
    const HWND main = session.Main();
    ASSERT_TRUE(BringToForeground(main));
    ASSERT_TRUE(WaitForFocus(main, L"PageControl1"));
    SwitchToTab(session, c.tab);
    FocusOn(session, c.focus, c.byClick);

    Type(VK_ESCAPE);
    const auto exitCode = session.Process().WaitForExit(kPatience);
    ASSERT_TRUE(exitCode) << "Esc with the focus on " << c.name << " left the console running";
    EXPECT_EQ(*exitCode, 0u);
    ASSERT_TRUE(session.Service().Flush());
    int outs = 0;
    for (const auto& message : session.Service().TakeAll()) {
        if (message.text == u"OUT:") {
            ++outs;
        } else {
            EXPECT_EQ(message.text, u"SET:") << Printable(message.text);
        }
    }
    EXPECT_EQ(outs, 1);
    // Esc pressed no other button: the save button on its tab wrote nothing.
    EXPECT_FALSE(session.Folder().Exists(L"TulPaths.ini"));
}

INSTANTIATE_TEST_SUITE_P(, KeyboardEscape,
                         ::testing::Values(EscapeCase{"Tabs", 0, L"PageControl1", false},
                                           EscapeCase{"ClientPane", 0, L"Memo1", false},
                                           EscapeCase{"LogPane", 2, L"MemoLog", true},
                                           EscapeCase{"ActiveConnections", 0, L"Edit1", true},
                                           EscapeCase{"SaveButton", 3, L"BitBtn2", false},
                                           EscapeCase{"RunButton", 3, L"BitBtnSorventRun", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------------
// The focus after a box

struct BoxCase {
    const char* name;
    int tab;
    const wchar_t* focus; // the control that has the focus when the box opens
    bool byClick;
    const wchar_t* next; // where Tab goes from it
    bool announce;       // a SERVER with a command port first
    void (*open)(ConsoleSession&);
    void (*answer)(ConsoleSession&); // closes the box as a person does
};

void AnswerBox(ConsoleSession& session, std::wstring_view caption, std::wstring_view message,
               std::wstring_view button) {
    const HWND box = WaitForDialog(session.Process().Id(), caption);
    ASSERT_NE(box, nullptr) << "no box " << Printable(caption);
    if (!message.empty()) {
        EXPECT_TRUE(DialogMessageOf(box).starts_with(message)) << Printable(DialogMessageOf(box));
    }
    ASSERT_TRUE(PressButton(box, button));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
}

// The other program that a case puts in front of the console. It stays open until the test has checked the focus, as
// an operator's other program does: closed at once, while the X server may still give it the input focus, it would
// take the console's activation with it.
std::optional<ForeignWindow>& OtherProgram() {
    static std::optional<ForeignWindow> other;
    return other;
}

const BoxCase kBoxCases[] = {
    // Enter on a check box presses the save button; the box that confirms is closed by Esc, which then is the
    // box's and not the window's.
    {"Information",
     3,
     L"ChkMesajAl",
     false,
     L"BitBtn2",
     true,
     [](ConsoleSession&) { Type(VK_RETURN); },
     [](ConsoleSession& s) {
         const HWND box = WaitForDialog(s.Process().Id(), kTitle);
         ASSERT_NE(box, nullptr);
         EXPECT_EQ(DialogMessageOf(box), L"Ayarlar kaydedildi.");
         ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == box; }));
         Type(VK_ESCAPE);
         ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
     }},
    // Before any SERVER a run button's command is refused: the command port is not known yet.
    {"Error",
     3,
     L"BitBtnHalvarRun",
     false,
     L"BitBtn3",
     false,
     [](ConsoleSession&) { Type(VK_RETURN); },
     [](ConsoleSession& s) { AnswerBox(s, kTitle, L"Servisin komut portu henüz bilinmiyor", L"TAMAM"); }},
    {"Confirmation",
     0,
     L"Memo1",
     false,
     L"BitBtn1",
     true,
     [](ConsoleSession& s) { ASSERT_TRUE(ClickToolbarButton(s.Control(L"ToolBar1"), 0)); },
     [](ConsoleSession& s) { AnswerBox(s, L"Onay", L"", L"&Hayır"); }},
    {"FileDialog",
     3,
     L"Button2",
     false,
     L"ChkPennickAutoRun",
     false,
     [](ConsoleSession&) { Type(VK_RETURN); },
     [](ConsoleSession& s) {
         const HWND dialog = WaitForOpenDialog(s.Process().Id());
         ASSERT_NE(dialog, nullptr) << "no open dialog";
         Click(GetDlgItem(dialog, IDCANCEL));
         ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
     }},
    // Another program in front, then the console again.
    {"AnotherWindow",
     2,
     L"MemoLog",
     true,
     L"BitBtn1",
     false,
     [](ConsoleSession&) {},
     [](ConsoleSession& s) {
         const ForeignWindow& other = OtherProgram().emplace(L"Harness other program", RECT{0, 0, 300, 200});
         ASSERT_TRUE(other.BringToFront());
         ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == other.Handle(); }));
         // The operator clicks the side picture, which takes no focus of its own.
         ASSERT_TRUE(ClickWithMouse(s.Control(L"Image1")));
     }},
};

class FocusAfterABox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(FocusAfterABox, IsGivenBackToTheControlThatHadItAndTabGoesOnFromThere) {
    const BoxCase& c = GetParam();
    ConsoleSession session;
    ASSERT_TRUE(session.Start());
    const HWND main = session.Main();
    FakeService commands(TestSecret(), kCommandPort);
    if (c.announce) {
        session.Service().Send(ServerMessage());
        ASSERT_TRUE(session.WaitForText(L"LabelPort", L"[PL Port: " + std::to_wstring(kCommandPort) + L"]"));
    }
    ASSERT_TRUE(BringToForeground(main));
    ASSERT_TRUE(WaitForFocus(main, L"PageControl1"));
    SwitchToTab(session, c.tab);
    FocusOn(session, c.focus, c.byClick);

    c.open(session);
    c.answer(session);
    EXPECT_TRUE(WaitForFocus(main, c.focus)) << KeyboardHolders(main);
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == main; })) << KeyboardHolders(main);
    // The next Tab goes on from that control, not from the start of the order.
    Type(VK_TAB);
    EXPECT_TRUE(WaitForFocus(main, c.next)) << Printable(FocusName(main));
    EXPECT_TRUE(session.Process().IsRunning());
    ASSERT_TRUE(session.Service().Flush());
    for (const auto& message : session.Service().TakeAll()) {
        EXPECT_NE(message.text, u"OUT:") << "the console said goodbye";
    }
    OtherProgram().reset();
}

INSTANTIATE_TEST_SUITE_P(, FocusAfterABox, ::testing::ValuesIn(kBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------------
// A second start while a box is open

// The operator saves, goes to another program while the confirmation is open, and starts the console again from
// its shortcut: the box comes up in front, and Enter typed on the keyboard answers it.
TEST(KeyboardHandOver, SecondStartWhileABoxIsOpenBringsUpTheBoxAndEnterClosesIt) {
    ConsoleSession session;
    ASSERT_TRUE(session.Start());
    FakeService commands(TestSecret(), kCommandPort);
    session.Service().Send(ServerMessage());
    ASSERT_TRUE(session.WaitForText(L"LabelPort", L"[PL Port: " + std::to_wstring(kCommandPort) + L"]"));
    ASSERT_TRUE(SelectTabByKeys(session.Control(L"PageControl1"), 3));
    Click(session.Control(L"BitBtn2"));
    const HWND box = WaitForDialog(session.Process().Id(), kTitle);
    ASSERT_NE(box, nullptr) << "no confirmation of the save";
    ASSERT_EQ(DialogMessageOf(box), L"Ayarlar kaydedildi.");

    const ForeignWindow other(L"Harness other program", RECT{0, 0, 300, 200});
    ASSERT_TRUE(other.BringToFront());
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == other.Handle(); }));
    AppProcess second = session.Launch();
    const auto exitCode = second.WaitForExit(kPatience);
    ASSERT_TRUE(exitCode) << "the second start did not end";
    EXPECT_EQ(*exitCode, 0u);

    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == box; }))
        << "in front: " << Printable(ClassNameOf(GetForegroundWindow())) << " "
        << Printable(TextOf(GetForegroundWindow()));
    Type(VK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); })) << "Enter did not reach the box";
    EXPECT_TRUE(session.Process().IsRunning());
    EXPECT_EQ(session.Close(), 0u);
}

} // namespace
} // namespace console_test
