// The console window as the operator first sees it: class, caption, size, place, tabs, texts and layout, and how
// the layout follows a resize.
#include <gtest/gtest.h>

#include "ConsoleSession.h"

#include <commctrl.h>

namespace console_test {
namespace {

using namespace harness;

// The tests read one window between them, so a test that changes its size or selected tab has to
// undo that: one test expects tab 0 selected, another the 598 x 451 layout.
class ConsoleWindow : public SharedConsoleTest<ConsoleWindow> {};

TEST_F(ConsoleWindow, IsOneUnownedResizableTopLevelWindowWithItsCaption) {
    EXPECT_EQ(ClassNameOf(Main()), L"TfrmMainConsole");
    EXPECT_EQ(TextOf(Main()), L"Pelorin Console");
    // The client area is checked, not the outer frame, whose borders and caption vary with the
    // system's theme and metrics.
    const SIZE client = ClientSizeOf(Main());
    EXPECT_EQ(client.cx, 598);
    EXPECT_EQ(client.cy, 451);
    EXPECT_EQ(GetWindow(Main(), GW_OWNER), nullptr);
    // WS_THICKFRAME is what lets the operator drag the borders. A tool window, ruled out on the
    // next line, would get no task-bar button.
    EXPECT_TRUE(HasStyle(Main(), WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_FALSE(HasExStyle(Main(), WS_EX_TOOLWINDOW));
    // One task-bar button: no other visible top-level window of the process, such as a hidden owner shown.
    const auto visible = TopLevelWindows({}, Session().Process().Id(), true);
    // This must stop the test on a mismatch, since front() on an empty list is undefined.
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible.front(), Main());
}

TEST_F(ConsoleWindow, OpensCentredOnTheScreen) {
    const RECT frame = WindowRectOf(Main());
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // SM_CXSCREEN and SM_CYSCREEN give the whole primary screen, so a task bar does not shift the
    // expected place. The tolerance of 1 allows for the halving of an odd difference: 419 px left
    // over gives 209 here, while 210 is as good a centre.
    EXPECT_NEAR(frame.left, (screenWidth - Width(frame)) / 2, 1);
    EXPECT_NEAR(frame.top, (screenHeight - Height(frame)) / 2, 1);
}

TEST_F(ConsoleWindow, OpensOnTheConnectionsTab) {
    HWND tabs = Control(L"PageControl1");
    ASSERT_NE(tabs, nullptr);
    // The index counts from 0, and -1 would mean that no tab is selected. The result is an
    // optional, and an empty one is unequal to 0, so it cannot pass for the first tab.
    EXPECT_EQ(SendWithTimeout(tabs, TCM_GETCURSEL), 0);
    ASSERT_EQ(SendWithTimeout(tabs, TCM_GETITEMCOUNT), 4);
    const wchar_t* captions[] = {L"Bağlantılar", L"Dinleme Portları", L"Log", L"Otomatik Başlatma"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(TabCaptionOf(tabs, i), captions[i]) << "tab " << i;
    }
    const wchar_t* sheets[] = {L"TabSheet1", L"TabSheet2", L"TabSheet3", L"TabSheet4"};
    for (int i = 0; i < 4; ++i) {
        HWND sheet = Control(sheets[i]);
        ASSERT_NE(sheet, nullptr) << Printable(sheets[i]);
        // Exactly the sheet at index 0 may be visible. IsWindowVisible also looks at the
        // ancestors, so this needs the main window itself to be shown.
        EXPECT_EQ(IsWindowVisible(sheet) != FALSE, i == 0) << Printable(sheets[i]);
    }
}

struct InitialText {
    // The designer name that Control looks up; the text beside it is compared exactly, blanks
    // included.
    const wchar_t* control;
    const wchar_t* text;
};

TEST_F(ConsoleWindow, ShowsItsInitialTexts) {
    // These are the texts before any SERVER message: the version label holds just its prefix and
    // the port label an empty pair of brackets. The trailing blanks of Label13 and Label14 belong
    // to the expected text, and the "&" in the button's caption marks its access key.
    const InitialText cases[] = {
        {L"txtVersion", L"Uyarlama: "},
        {L"LabelPort", L"[]"},
        {L"Label18", L"V4"},
        {L"BitBtn1", L"&Kapat"},
        {L"Label1", L"Aktif Bağlantı Sayısı:"},
        {L"Label13", L" Kullanıcı IP            "},
        {L"Label14", L" Yenileme Zamanı          "},
        {L"Label12", L"Pelorin"},
        {L"Label17", L"Console"},
        {L"Edit1", L""},
        {L"Memo1", L""},
        {L"Memo3", L""},
        {L"MemoLog", L""},
    };
    for (const auto& c : cases) {
        HWND control = Control(c.control);
        ASSERT_NE(control, nullptr) << Printable(c.control);
        EXPECT_EQ(TextOf(control), c.text) << Printable(c.control);
    }
}

struct ControlKind {
    const wchar_t* control;
    const wchar_t* windowClass;
};

TEST_F(ConsoleWindow, EveryControlIsOneWindowOfItsKind) {
    const ControlKind cases[] = {
        {L"Edit1", L"Edit"},
        {L"Memo1", L"Edit"},
        {L"Memo3", L"Edit"},
        {L"MemoLog", L"Edit"},
        {L"txtVersion", L"Static"},
        {L"LabelPort", L"Static"},
        {L"Label18", L"Static"},
        {L"Label1", L"Static"},
        {L"Label12", L"Static"},
        {L"Label13", L"Static"},
        {L"Label14", L"Static"},
        {L"Label17", L"Static"},
        {L"BitBtn1", L"Button"},
        {L"PageControl1", L"SysTabControl32"},
        {L"CoolBar1", L"ReBarWindow32"},
        {L"ToolBar1", L"ToolbarWindow32"},
        {L"TabSheet1", L"TTabSheet"},
        {L"TabSheet2", L"TTabSheet"},
        {L"TabSheet3", L"TTabSheet"},
        {L"TabSheet4", L"TTabSheet"},
        {L"Image1", L"TImage"},
        {L"Panel2", L"TPanel"},
        {L"Panel3", L"TPanel"},
        {L"Panel4", L"TPanel"},
        {L"Panel5", L"TPanel"},
        {L"Panel6", L"TPanel"},
        {L"Panel7", L"TPanel"},
        {L"Panel8", L"TPanel"},
        {L"Panel9", L"TPanel"},
        {L"Panel10", L"TPanel"},
        {L"Panel11", L"TPanel"},
    };
    for (const auto& c : cases) {
        // FindControls gives a list, so two windows under one name fail here, where a lookup of a
        // single control would not show the second.
        const auto found = FindControls(Main(), c.control);
        ASSERT_EQ(found.size(), 1u) << Printable(c.control);
        EXPECT_TRUE(IsClass(found.front(), c.windowClass))
            << Printable(c.control) << " is a " << Printable(ClassNameOf(found.front()));
    }
}

// A width or height of -1: sized to its text, not checked.
struct Placement {
    const wchar_t* control;
    const wchar_t* parent; // nullptr: the window's client area
    // Pixels from the top left of the parent's client area. The check looks at width alone to
    // decide whether the size counts, so a row must give both sizes or -1 for both.
    LONG left, top, width, height;
};

TEST_F(ConsoleWindow, PlacesControlsAsDesigned) {
    // The four outer parts tile the 598 x 451 client area: 67 + 348 = 415, where Panel5 starts,
    // and 415 + 36 = 451; across, 161 + 437 = 598. Changing one of these numbers means changing
    // its neighbours too.
    const Placement cases[] = {
        {L"CoolBar1", nullptr, 0, 0, 598, 67},
        {L"Panel5", nullptr, 0, 415, 598, 36},
        {L"Panel4", nullptr, 0, 67, 161, 348},
        {L"PageControl1", nullptr, 161, 67, 437, 348},
        {L"Image1", L"Panel4", 6, 6, 149, 336},
        {L"Label12", L"Panel4", 11, 264, -1, -1},
        {L"Label17", L"Panel4", 74, 294, -1, -1},
        {L"Panel3", L"Panel6", 8, 4, 417, 33},
        {L"Label1", L"Panel3", 8, 10, -1, -1},
        {L"Edit1", L"Panel3", 109, 6, 36, 20},
        {L"Panel2", L"Panel6", 8, 79, 417, 211},
        {L"Label13", L"Panel2", 7, 5, 117, 13},
        {L"Label14", L"Panel2", 130, 5, 141, 13},
        {L"Memo1", L"Panel2", 8, 24, 401, 137},
        {L"txtVersion", L"Panel5", 11, 6, -1, -1},
        {L"Label18", L"Panel5", 11, 22, -1, -1},
        {L"LabelPort", L"Panel5", 244, 8, -1, -1},
        {L"BitBtn1", L"Panel5", 493, 6, 97, 24},
    };
    for (const auto& c : cases) {
        HWND control = Control(c.control);
        HWND parent = c.parent == nullptr ? Main() : Control(c.parent);
        ASSERT_NE(control, nullptr) << Printable(c.control);
        ASSERT_NE(parent, nullptr) << Printable(c.parent);
        const RECT r = RectIn(control, parent);
        EXPECT_EQ(r.left, c.left) << Printable(c.control);
        EXPECT_EQ(r.top, c.top) << Printable(c.control);
        // A label sized to its text varies with the fonts of the machine, so for Label1, say, just
        // the corner at 8, 10 is compared.
        if (c.width >= 0) {
            EXPECT_EQ(Width(r), c.width) << Printable(c.control);
            EXPECT_EQ(Height(r), c.height) << Printable(c.control);
        }
    }
}

// A panel that fills its parent covers the parent's whole client area.
struct Filling {
    // The strips further down reuse this pair to name a strip and the panel it lies in; there the
    // strip does not cover its parent.
    const wchar_t* control;
    const wchar_t* parent;
};

TEST_F(ConsoleWindow, SheetPanelsFillTheirTabsAndPanesFillTheirPanels) {
    const Filling fills[] = {
        {L"Panel6", L"TabSheet1"}, {L"Panel8", L"TabSheet2"}, {L"Panel10", L"TabSheet3"}, {L"Panel7", L"TabSheet4"}};
    for (const auto& f : fills) {
        HWND control = Control(f.control);
        HWND parent = Control(f.parent);
        ASSERT_NE(control, nullptr) << Printable(f.control);
        ASSERT_NE(parent, nullptr) << Printable(f.parent);
        // The rectangle is relative to the parent's client area, so filling it means starting at
        // 0, 0 with exactly the client size.
        const RECT r = RectIn(control, parent);
        const SIZE inside = ClientSizeOf(parent);
        EXPECT_EQ(r.left, 0) << Printable(f.control);
        EXPECT_EQ(r.top, 0) << Printable(f.control);
        EXPECT_EQ(Width(r), inside.cx) << Printable(f.control);
        EXPECT_EQ(Height(r), inside.cy) << Printable(f.control);
    }
    // On the ports and log tabs a 17 px strip runs along the top and the pane takes all below it.
    const Filling strips[] = {{L"Panel9", L"Panel8"}, {L"Panel11", L"Panel10"}};
    // Matched to strips by index: Memo3 lies under Panel9 in Panel8, MemoLog under Panel11 in
    // Panel10. Keep both arrays in the same order.
    const wchar_t* panes[] = {L"Memo3", L"MemoLog"};
    for (int i = 0; i < 2; ++i) {
        HWND strip = Control(strips[i].control);
        HWND panel = Control(strips[i].parent);
        HWND pane = Control(panes[i]);
        ASSERT_NE(strip, nullptr);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(pane, nullptr);
        // Both rectangles are taken relative to the same panel, so their edges can be compared
        // directly. The sheets need not be selected for this, as a hidden window still has a
        // rectangle.
        const RECT s = RectIn(strip, panel);
        const RECT p = RectIn(pane, panel);
        EXPECT_EQ(Height(s), 17) << Printable(strips[i].control);
        EXPECT_EQ(p.top, s.bottom) << Printable(panes[i]);
        EXPECT_EQ(p.left, s.left) << Printable(panes[i]);
        EXPECT_EQ(Width(p), Width(s)) << Printable(panes[i]);
        // The bevel is the same width on every side.
        EXPECT_EQ(ClientSizeOf(panel).cy - p.bottom, s.top) << Printable(panes[i]);
    }
}

TEST_F(ConsoleWindow, PanesAndBoxesAreReadOnlyWithTheirScrollingAndTabOrder) {
    HWND edit1 = Control(L"Edit1");
    ASSERT_NE(edit1, nullptr);
    EXPECT_TRUE(HasStyle(edit1, ES_READONLY));
    // Without WS_TABSTOP the Tab key passes over the box.
    EXPECT_FALSE(HasStyle(edit1, WS_TABSTOP));
    EXPECT_FALSE(HasStyle(edit1, ES_MULTILINE));

    HWND memo1 = Control(L"Memo1");
    ASSERT_NE(memo1, nullptr);
    EXPECT_TRUE(HasStyle(memo1, ES_MULTILINE | ES_READONLY | WS_VSCROLL));
    EXPECT_FALSE(HasStyle(memo1, WS_HSCROLL));
    // A multi-line edit control wraps its lines only while it has neither ES_AUTOHSCROLL nor a
    // horizontal scroll bar, so both styles are checked.
    EXPECT_FALSE(HasStyle(memo1, ES_AUTOHSCROLL)) << "lines are wrapped at the box's width";

    for (const wchar_t* name : {L"Memo3", L"MemoLog"}) {
        HWND pane = Control(name);
        ASSERT_NE(pane, nullptr) << Printable(name);
        EXPECT_TRUE(HasStyle(pane, ES_MULTILINE | ES_READONLY)) << Printable(name);
        EXPECT_FALSE(HasStyle(pane, WS_VSCROLL)) << Printable(name);
        EXPECT_FALSE(HasStyle(pane, WS_HSCROLL)) << Printable(name);
        EXPECT_FALSE(HasStyle(pane, ES_AUTOHSCROLL)) << Printable(name);
        EXPECT_FALSE(HasStyle(pane, WS_TABSTOP)) << Printable(name);
    }
}

TEST_F(ConsoleWindow, ToolbarHoldsTheUpdateButton) {
    HWND coolBar = Control(L"CoolBar1");
    HWND toolBar = Control(L"ToolBar1");
    ASSERT_NE(coolBar, nullptr);
    ASSERT_NE(toolBar, nullptr);
    // The toolbar sits in the rebar's single band, as a child window of the rebar and not of the
    // main window.
    EXPECT_EQ(GetParent(toolBar), coolBar);
    EXPECT_EQ(SendWithTimeout(coolBar, RB_GETBANDCOUNT), 1);
    ASSERT_EQ(SendWithTimeout(toolBar, TB_BUTTONCOUNT), 1);
    // The answer packs the width into the low word and the height into the high one: 82 x 52
    // arrives as 52 * 65536 + 82 = 3407954. No answer becomes 0 and fails both checks below.
    const auto size = SendWithTimeout(toolBar, TB_GETBUTTONSIZE).value_or(0);
    EXPECT_EQ(LOWORD(size), 82);
    EXPECT_EQ(HIWORD(size), 52);
    EXPECT_EQ(ToolbarButtonTextOf(toolBar, 0), L"GÜNCELLE");
}

// Sizes of the parts that a resize must and must not change, at one window size.
struct LayoutSnapshot {
    // Screen rectangles, except bitBtn1InPanel5, which is relative to Panel5's client area so that
    // it can be set against panel5Client. The screen ones stay comparable because the test never
    // moves the window.
    RECT pageControl, memo1, memo3, memoLog, coolBar, panel5, panel4, bitBtn1InPanel5;
    SIZE panel5Client;
};

// It resizes the window and puts it back, so that the suite's other tests find the window as it opened, in any order.
TEST_F(ConsoleWindow, ResizingGrowsTheTabsAndKeepsTheRest) {
    HWND tabs = Control(L"PageControl1");
    ASSERT_NE(tabs, nullptr);
    auto snapshot = [&] {
        // The panes of hidden tabs are measured with their tab selected, as the operator sees them.
        LayoutSnapshot s{};
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns nothing
        // and this lambda returns the snapshot.
        EXPECT_TRUE(SelectTabByKeys(tabs, 1));
        s.memo3 = WindowRectOf(Control(L"Memo3"));
        EXPECT_TRUE(SelectTabByKeys(tabs, 2));
        s.memoLog = WindowRectOf(Control(L"MemoLog"));
        // Tab 0 comes last: Memo1 is then measured on its visible tab, and each snapshot leaves
        // the window on the tab it opened with.
        EXPECT_TRUE(SelectTabByKeys(tabs, 0));
        s.pageControl = WindowRectOf(tabs);
        s.memo1 = WindowRectOf(Control(L"Memo1"));
        s.coolBar = WindowRectOf(Control(L"CoolBar1"));
        s.panel5 = WindowRectOf(Control(L"Panel5"));
        s.panel4 = WindowRectOf(Control(L"Panel4"));
        s.bitBtn1InPanel5 = RectIn(Control(L"BitBtn1"), Control(L"Panel5"));
        s.panel5Client = ClientSizeOf(Control(L"Panel5"));
        return s;
    };
    const RECT frame = WindowRectOf(Main());
    const LayoutSnapshot before = snapshot();

    // The two amounts differ so that a part growing by the wrong axis's amount is caught.
    constexpr LONG kGrowX = 200;
    constexpr LONG kGrowY = 150;
    SetWindowPos(Main(),
                 nullptr,
                 0,
                 0,
                 Width(frame) + kGrowX,
                 Height(frame) + kGrowY,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The window belongs to another process, so the test polls before it measures. SetWindowPos
    // takes the outer size, but the frame keeps its thickness, so the client area grows by the
    // same amounts, to 798 x 601.
    ASSERT_TRUE(WaitUntil([&] { return ClientSizeOf(Main()).cx == 598 + kGrowX; }, 5s));
    ASSERT_EQ(ClientSizeOf(Main()).cy, 451 + kGrowY);
    const LayoutSnapshot after = snapshot();

    // From here to the restoring call the checks are EXPECTs, so a wrong size is recorded and the
    // window is still put back.
    EXPECT_EQ(Width(after.pageControl), Width(before.pageControl) + kGrowX);
    EXPECT_EQ(Height(after.pageControl), Height(before.pageControl) + kGrowY);
    EXPECT_EQ(Width(after.memo3), Width(before.memo3) + kGrowX);
    EXPECT_EQ(Height(after.memo3), Height(before.memo3) + kGrowY);
    EXPECT_EQ(Width(after.memoLog), Width(before.memoLog) + kGrowX);
    EXPECT_EQ(Height(after.memoLog), Height(before.memoLog) + kGrowY);
    // Memo1 keeps its designed size although the tab around it grows.
    EXPECT_EQ(Width(after.memo1), 401);
    EXPECT_EQ(Height(after.memo1), 137);
    EXPECT_EQ(Height(after.coolBar), Height(before.coolBar));
    EXPECT_EQ(Width(after.coolBar), Width(before.coolBar) + kGrowX);
    EXPECT_EQ(Height(after.panel5), Height(before.panel5));
    EXPECT_EQ(Width(after.panel5), Width(before.panel5) + kGrowX);
    // Panel4 grows in height alone, while the cool bar and the bottom panel grow in width alone.
    EXPECT_EQ(Width(after.panel4), Width(before.panel4));
    EXPECT_EQ(Height(after.panel4), Height(before.panel4) + kGrowY);
    // The close button keeps its distance from the bottom panel's right and bottom edges, and its size.
    EXPECT_EQ(after.panel5Client.cx - after.bitBtn1InPanel5.right,
              before.panel5Client.cx - before.bitBtn1InPanel5.right);
    EXPECT_EQ(after.panel5Client.cy - after.bitBtn1InPanel5.bottom,
              before.panel5Client.cy - before.bitBtn1InPanel5.bottom);
    EXPECT_EQ(Width(after.bitBtn1InPanel5), 97);
    EXPECT_EQ(Height(after.bitBtn1InPanel5), 24);

    // The outer size saved at the start is given back, not the client size, since SetWindowPos
    // expects the outer one.
    SetWindowPos(Main(), nullptr, 0, 0, Width(frame), Height(frame), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] { return ClientSizeOf(Main()).cx == 598; }, 5s));
    const LayoutSnapshot back = snapshot();
    // EqualRect compares all four edges in screen coordinates, so this also shows that the tabs
    // came back to the same place.
    EXPECT_TRUE(EqualRect(&back.pageControl, &before.pageControl));
    EXPECT_TRUE(EqualRect(&back.bitBtn1InPanel5, &before.bitBtn1InPanel5));
}

} // namespace
} // namespace console_test
