// The console at the screen scales Windows sites run (LogPixels of the prefix set before it starts, put back
// after): its client area and each control's place the 96-DPI run's scaled by the DPI, controls apart at 96 DPI
// apart at every scale, each inside its parent, each label's text whole in its scaled font; and under a Wine that
// honours awareness, the window per-monitor aware at the screen's DPI. One console start per scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ConsoleSession.h"
#include "ScreenScale.h"
#include "SidePictureProbe.h"
#include "Wait.h"
#include "WindowProbe.h"
#include "WinePath.h"
#include "WineVersion.h"
#include "base/Handles.h"

#include <commctrl.h>

namespace console_test {
namespace {

using namespace harness;

struct ControlShot {
    HWND window = nullptr;
    std::wstring parent; // its parent's designer name; empty: the window itself
    RECT place{};        // in its parent's client coordinates
    SIZE parentClient{};
    bool visible = false;
    bool parentIsTabs = false;
    bool parentIsRebar = false;
    bool label = false;
    bool cut = false; // ends its text with an ellipsis
};

struct WindowShot {
    SIZE client{};
    std::map<std::wstring, ControlShot> controls;
};

WindowShot Shoot(const ConsoleSession& session) {
    WindowShot shot;
    shot.client = ClientSizeOf(session.Main());
    for (HWND control : Descendants(session.Main())) {
        const std::wstring name = DesignerNameOf(control);
        if (name.empty()) {
            continue;
        }
        ControlShot& c = shot.controls[name];
        const HWND parent = GetParent(control);
        c.window = control;
        c.parent = parent == session.Main() ? L"" : DesignerNameOf(parent);
        c.place = RectIn(control, parent);
        c.parentClient = ClientSizeOf(parent);
        c.visible = IsWindowVisible(control) != FALSE;
        c.parentIsTabs = IsClass(parent, WC_TABCONTROLW);
        c.parentIsRebar = IsClass(parent, REBARCLASSNAMEW);
        c.label = IsClass(control, L"STATIC");
        c.cut = c.label && HasStyle(control, SS_ENDELLIPSIS);
    }
    return shot;
}

LONG Scale(LONG designed, UINT dpi) { return MulDiv(designed, static_cast<int>(dpi), 96); }

// A pixel or two of rounding: a sum of scaled measures is not the scaled sum.
constexpr LONG kRounding = 2;

bool Near(LONG actual, LONG designed, UINT dpi) { return std::abs(actual - Scale(designed, dpi)) <= kRounding; }

std::string Rect(const RECT& r) {
    std::string text = "(";
    for (const LONG value : {r.left, r.top, r.right, r.bottom}) {
        text.append(text.size() > 1 ? ", " : "").append(std::to_string(value));
    }
    return text.append(")");
}

// Within this of its parent's far edge at 96 DPI, a control may keep to that edge (aligned, anchored, or inside a
// bevel and border): then its distance from it scales, and its size follows the parent.
constexpr LONG kEdge = 8;

// Why a control at dpi is not its 96-DPI self scaled; empty when it is. A label's place follows its text in its
// font (checked by fit instead), and the cool bar's and the tabs' children follow the system's own measures of
// the band and of the tabs.
std::string PlaceFault(const ControlShot& base, const ControlShot& now, UINT dpi) {
    if (base.label || base.parentIsTabs || base.parentIsRebar) {
        return "";
    }
    const RECT& b = base.place;
    const RECT& n = now.place;
    bool same = Near(n.left, b.left, dpi) && Near(n.top, b.top, dpi);
    const LONG rightGap = base.parentClient.cx - b.right, bottomGap = base.parentClient.cy - b.bottom;
    same = same &&
           (Near(Width(n), Width(b), dpi) || (rightGap <= kEdge && Near(now.parentClient.cx - n.right, rightGap, dpi)));
    same = same && (Near(Height(n), Height(b), dpi) ||
                    (bottomGap <= kEdge && Near(now.parentClient.cy - n.bottom, bottomGap, dpi)));
    return same ? "" : Rect(n) + " for " + Rect(b) + " at 96 DPI";
}

bool Touch(const RECT& a, const RECT& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool Apart(const RECT& a, const RECT& b) {
    RECT both{};
    return IntersectRect(&both, &a, &b) == FALSE;
}

// A font of the layout's, at a DPI: "MS Sans Serif" has no scaled sizes, and Microsoft Sans Serif takes its place.
struct LabelFont {
    const wchar_t* name;
    const wchar_t* face;
    int pixels;
    bool bold;
    bool italic;
};
const LabelFont kLabelFonts[] = {
    {L"Label1", L"MS Sans Serif", 11, false, false},
    {L"Label13", L"MS Sans Serif", 11, true, false},
    {L"Label14", L"MS Sans Serif", 11, true, false},
    {L"Label12", L"Times New Roman", 21, true, true},
    {L"Label17", L"Times New Roman", 21, true, true},
    {L"Label18", L"Tahoma", 11, false, false},
    {L"txtVersion", L"MS Sans Serif", 11, true, false},
    {L"LabelPort", L"MS Sans Serif", 11, true, false},
};

// The label's font in that face at dpi, with that average character width (0: the face's own).
UniqueFont MadeFont(const LabelFont& font, const wchar_t* face, UINT dpi, int width) {
    return UniqueFont(CreateFontW(-Scale(font.pixels, dpi),
                                  width,
                                  0,
                                  0,
                                  font.bold ? FW_BOLD : FW_NORMAL,
                                  font.italic,
                                  FALSE,
                                  FALSE,
                                  DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS,
                                  DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE,
                                  face));
}

// The width of the text on one line in the label's font in that face at dpi, with an italic last letter's
// overhang.
LONG LineWidth(const LabelFont& font, const wchar_t* face, std::wstring_view text, UINT dpi, int width = 0,
               LONG* average = nullptr) {
    const UniqueFont made = MadeFont(font, face, dpi, width);
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, made.Get());
    std::wstring_view shown = text;
    while (!shown.empty() && shown.back() == L' ') {
        shown.remove_suffix(1);
    }
    SIZE extent{};
    GetTextExtentPoint32W(dc, shown.data(), static_cast<int>(shown.size()), &extent);
    ABC abc{};
    if (!shown.empty() && GetCharABCWidthsW(dc, shown.back(), shown.back(), &abc) != FALSE && abc.abcC < 0) {
        extent.cx -= abc.abcC;
    }
    TEXTMETRICW metrics{};
    if (average != nullptr && GetTextMetricsW(dc, &metrics) != FALSE) {
        *average = metrics.tmAveCharWidth;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return extent.cx;
}

// The face a label's font is made in at dpi: Microsoft Sans Serif stands in for "MS Sans Serif" at a scaled
// height.
const wchar_t* FaceAt(const LabelFont& font, UINT dpi) {
    return dpi != 96 && std::wstring_view(font.face) == L"MS Sans Serif" ? L"Microsoft Sans Serif" : font.face;
}

// The average character width the label's font is made with at dpi (0: the face's own): the stand-in for
// "MS Sans Serif" narrowed until the text takes no more than in that face at the designed height, scaled.
int NarrowedTo(const LabelFont& font, std::wstring_view text, UINT dpi) {
    if (FaceAt(font, dpi) == font.face) {
        return 0;
    }
    const LONG room = Scale(LineWidth(font, FaceAt(font, dpi), text, 96), dpi);
    LONG average = 0;
    LONG width = LineWidth(font, FaceAt(font, dpi), text, dpi, 0, &average);
    LONG narrow = average;
    while (width > room && narrow > 1) {
        --narrow;
        width = LineWidth(font, FaceAt(font, dpi), text, dpi, narrow);
    }
    return narrow == average ? 0 : narrow;
}

// The width the text of a label needs at dpi.
LONG NeededWidth(const LabelFont& font, std::wstring_view text, UINT dpi) {
    return LineWidth(font, FaceAt(font, dpi), text, dpi, NarrowedTo(font, text, dpi));
}

// Which columns of a picture hold ink: a pixel far from the background colour, the picture's commonest.
std::vector<bool> InkColumns(HDC dc, SIZE size) {
    std::map<COLORREF, int> counts;
    for (int x = 0; x < size.cx; ++x) {
        for (int y = 0; y < size.cy; ++y) {
            ++counts[GetPixel(dc, x, y)];
        }
    }
    COLORREF background = 0;
    int most = 0;
    for (const auto& [color, count] : counts) {
        if (count > most) {
            background = color;
            most = count;
        }
    }
    const auto isInk = [&](COLORREF c) {
        return std::abs(GetRValue(c) - GetRValue(background)) + std::abs(GetGValue(c) - GetGValue(background)) +
                   std::abs(GetBValue(c) - GetBValue(background)) >
               96;
    };
    std::vector<bool> ink(static_cast<std::size_t>(std::max<LONG>(size.cx, 0)), false);
    for (int x = 0; x < size.cx; ++x) {
        for (int y = 0; y < size.cy && !ink[static_cast<std::size_t>(x)]; ++y) {
            ink[static_cast<std::size_t>(x)] = isInk(GetPixel(dc, x, y));
        }
    }
    return ink;
}

// The widest run of blank columns between two of ink.
int WidestGap(const std::vector<bool>& ink) {
    int widest = 0, run = 0;
    bool inked = false;
    for (const bool column : ink) {
        if (column) {
            widest = inked ? std::max(widest, run) : widest;
            inked = true;
            run = 0;
        } else {
            ++run;
        }
    }
    return widest;
}

// A picture of size to draw in, 32 bits a pixel, selected into a memory DC of its own.
class Canvas {
public:
    explicit Canvas(SIZE size) : dc_(CreateCompatibleDC(nullptr)) {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof info.bmiHeader, size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    HDC Dc() const { return dc_; }

private:
    HDC dc_;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// Why the screen does not show a label's whole text, drawn in its font; empty when it does. The text drawn here
// in that font leaves gaps between its words no wider than a few blanks: a part of it left out of the label's
// picture (drawn while the label was narrower, say) leaves a wider one.
std::string ShownTextFault(HWND label, const LabelFont& font, UINT dpi) {
    const std::wstring text = TextOf(label);
    const SIZE size = ClientSizeOf(label);
    if (size.cx <= 0 || size.cy <= 0) {
        return "the label has no room";
    }
    const UniqueFont made = MadeFont(font, FaceAt(font, dpi), dpi, NarrowedTo(font, text, dpi));
    const Canvas drawn(size);
    RECT all{0, 0, size.cx, size.cy};
    FillRect(drawn.Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const HGDIOBJ old = SelectObject(drawn.Dc(), made.Get());
    SetTextColor(drawn.Dc(), RGB(0, 0, 128));
    SetBkMode(drawn.Dc(), TRANSPARENT);
    DrawTextW(drawn.Dc(), text.c_str(), -1, &all, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(drawn.Dc(), old);
    const int expected = WidestGap(InkColumns(drawn.Dc(), size));
    int shown = 0;
    const bool whole = WaitUntil([&] {
        const Canvas screen(size);
        POINT at{0, 0};
        ClientToScreen(label, &at);
        const HDC source = GetDC(nullptr);
        BitBlt(screen.Dc(), 0, 0, size.cx, size.cy, source, at.x, at.y, SRCCOPY);
        ReleaseDC(nullptr, source);
        shown = WidestGap(InkColumns(screen.Dc(), size));
        // A pixel or two of a narrower or wider letter.
        return shown <= expected + 2;
    });
    return whole ? ""
                 : "a gap of " + std::to_string(shown) + " columns in \"" + Printable(text) +
                       "\", which leaves none wider than " + std::to_string(expected);
}

const LabelFont& LabelFontOf(std::wstring_view name) {
    for (const LabelFont& font : kLabelFonts) {
        if (name == font.name) {
            return font;
        }
    }
    throw std::logic_error("no such label in the table");
}

// A SERVER message that names the version text and the command port; fields 6 to 10 are not the console's.
std::u16string ServerMessage(std::u16string_view version, std::u16string_view port) {
    std::vector<std::u16string> fields{u"SERVER", u"srv", u"db", u"usr", u"pwd"};
    fields.resize(10);
    fields.insert(fields.end(), {std::u16string(version), u"118", std::u16string(port)});
    return FieldMessage(fields);
}

template <typename Function>
Function User32(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// The DPI the window is drawn at, as another program reads it.
UINT DpiOf(HWND window) {
    const auto getDpi = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    return getDpi != nullptr ? getDpi(window) : 0;
}

// The screen's DPI for the session this test runs in.
UINT ScreenDpi() {
    const auto getDpi = User32<UINT(WINAPI*)()>("GetDpiForSystem");
    return getDpi != nullptr ? getDpi() : 0;
}

// The window's awareness, read as another program reads it: per-monitor where awareness is honoured. Windows 10
// (1703 and later) gives the manifest's first choice, per-monitor v2; Wine 10 gives per-monitor (docs/windows.md).
void ExpectPerMonitorAware(HWND window) {
    const auto getContext = User32<HANDLE(WINAPI*)(HWND)>("GetWindowDpiAwarenessContext");
    const auto equal = User32<BOOL(WINAPI*)(HANDLE, HANDLE)>("AreDpiAwarenessContextsEqual");
    ASSERT_TRUE(getContext != nullptr && equal != nullptr);
    const HANDLE context = getContext(window);
    const auto perMonitorV1 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3));
    const auto perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
    EXPECT_TRUE(equal(context, perMonitorV2) != FALSE || equal(context, perMonitorV1) != FALSE)
        << "the window is not per-monitor aware";
}

// Why the side picture drawn for a window of this DPI and the room the layout gives it disagree; empty when the
// room holds all of it with no more than a pixel of rounding bare.
std::string PictureRoomFault(const ConsoleSession& session, UINT dpi) {
    const SIZE room = ClientSizeOf(session.Control(L"Image1"));
    const SIZE picture = ArtSize(ArtPictureNamed(L"SIDEPICTURE"), ArtDpiFor(dpi));
    if (room.cx >= picture.cx && room.cy >= picture.cy && room.cx <= picture.cx + 1 && room.cy <= picture.cy + 1) {
        return "";
    }
    return "the picture " + std::to_string(picture.cx) + " x " + std::to_string(picture.cy) + " in " +
           std::to_string(room.cx) + " x " + std::to_string(room.cy) + " at " + std::to_string(dpi) + " DPI";
}

// One console at a scale: what it shows, and the DPI it was drawn at.
struct ScaleRun {
    WindowShot shot;
    UINT dpi = 0;
};

class ScreenScales : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ReadInRealPixels(); }

    static ScaleRun Run(UINT dpi) {
        // Wine 10 takes the scale once per session (docs/windows.md): a LogPixels set for one start would give the
        // console only the frame of that scale at the session's DPI, a state Windows never makes.
        std::optional<ScreenScale> scale;
        if (!UnderWineMajor(10)) scale.emplace(dpi);
        ConsoleSession session;
        if (!session.Start()) {
            ADD_FAILURE() << "no console at " << dpi << " DPI";
            return {};
        }
        // Wine 8 answers GetDpiForWindow for another program's window with the caller's DPI; every program it
        // starts takes LogPixels at its start.
        ScaleRun run{Shoot(session), UnderWineMajor(8) ? dpi : DpiOf(session.Main())};
        if (UnderWineMajor(10)) {
            // Awareness honoured as on Windows: the window per-monitor aware at the screen's DPI.
            ExpectPerMonitorAware(session.Main());
            EXPECT_EQ(run.dpi, ScreenDpi());
        }
        EXPECT_EQ(SidePictureFault(session, run.dpi), "") << run.dpi << " DPI";
        EXPECT_EQ(PictureRoomFault(session, run.dpi), "");
        // The version and the port a SERVER gives, set while the window is shown.
        session.Service().Send(ServerMessage(u"4.2", u"44450"));
        EXPECT_TRUE(session.WaitForText(L"txtVersion", L"Uyarlama: 4.2 Derleme: 118"))
            << Printable(session.Text(L"txtVersion"));
        EXPECT_TRUE(session.WaitForText(L"LabelPort", L"[PL Port: 44450]"));
        for (const LabelFont& font : kLabelFonts) {
            const HWND label = session.Control(font.name);
            EXPECT_LE(NeededWidth(font, TextOf(label), run.dpi), ClientSizeOf(label).cx)
                << Printable(font.name) << " at " << run.dpi << " DPI";
        }
        for (const wchar_t* name : {L"txtVersion", L"LabelPort"}) {
            EXPECT_EQ(ShownTextFault(session.Control(name), LabelFontOf(name), run.dpi), "")
                << Printable(name) << " at " << run.dpi << " DPI";
        }
        session.Close();
        return run;
    }
};

TEST_F(ScreenScales, EveryMeasureIsTheDesignedOneScaledAndNothingTouchesOrIsCut) {
    const ScaleRun designed = Run(96);
    const WindowShot& base = designed.shot;
    ASSERT_FALSE(base.controls.empty());
    // The test command's session started at another scale names it (PELORIN_SCREEN_DPI): the console there is at
    // that scale, or the session never took it and nothing of the scale would be checked.
    if (const char* session = std::getenv("PELORIN_SCREEN_DPI"); session != nullptr && UnderWineMajor(10)) {
        ASSERT_EQ(designed.dpi, static_cast<UINT>(std::strtoul(session, nullptr, 10)));
    }
    // Wine 8 reads LogPixels at each program's start; Wine 10 once, when the prefix's session starts, so that a
    // run under it stays at the session's scale (docs/windows.md).
    if (UnderWineMajor(10)) {
        // The session's console was checked above (awareness, DPI, texts, picture); there is no console at another
        // scale in the same session to compare it with. The test command runs this again in a session at 144 DPI.
        return;
    }
    for (const UINT dpi : {120U, 144U, 192U}) {
        SCOPED_TRACE(std::to_string(dpi) + " DPI");
        const ScaleRun run = Run(dpi);
        ASSERT_EQ(run.dpi, dpi);
        const WindowShot& now = run.shot;
        EXPECT_TRUE(Near(now.client.cx, base.client.cx, dpi) && Near(now.client.cy, base.client.cy, dpi))
            << now.client.cx << " x " << now.client.cy;
        for (const auto& [name, b] : base.controls) {
            const auto found = now.controls.find(name);
            ASSERT_NE(found, now.controls.end()) << Printable(name);
            const ControlShot& n = found->second;
            EXPECT_EQ(PlaceFault(b, n, dpi), "") << Printable(name);
            if (n.visible) {
                EXPECT_TRUE(n.place.left >= 0 && n.place.top >= 0 && n.place.right <= n.parentClient.cx &&
                            n.place.bottom <= n.parentClient.cy)
                    << Printable(name) << " " << Rect(n.place) << " outside its parent";
            }
            EXPECT_FALSE(n.cut && !b.cut) << Printable(name) << " ends its text with an ellipsis";
            for (const auto& [other, ob] : base.controls) {
                if (other <= name || ob.parent != b.parent || !b.visible || !ob.visible) {
                    continue;
                }
                const ControlShot& on = now.controls.at(other);
                if (!Apart(b.place, ob.place) || !n.visible || !on.visible) {
                    continue;
                }
                // Apart at 96 DPI: apart at every scale, by a pixel at least where they stood apart by one.
                const bool gap = !Touch(b.place, ob.place);
                EXPECT_TRUE(gap ? !Touch(n.place, on.place) : Apart(n.place, on.place))
                    << Printable(name) << " " << Rect(n.place) << " and " << Printable(other) << " " << Rect(on.place);
            }
        }
    }
}

// The tests' hook in the console's thread (DpiChangeHook.cpp), set while it lives.
class DpiChangeHook {
public:
    explicit DpiChangeHook(HWND window)
        : window_(window), module_(LoadLibraryW(WinePathFromHost(DPI_CHANGE_HOOK_DLL).c_str())) {
        const auto procedure =
            module_ != nullptr
                ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(module_, "DpiChangeHook")))
                : nullptr;
        if (procedure != nullptr) {
            hook_ = SetWindowsHookExW(WH_CALLWNDPROC, procedure, module_, ThreadIdOf(window));
        }
    }
    ~DpiChangeHook() {
        if (hook_ != nullptr) {
            UnhookWindowsHookEx(hook_);
        }
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }
    DpiChangeHook(const DpiChangeHook&) = delete;
    DpiChangeHook& operator=(const DpiChangeHook&) = delete;

    bool Set() const { return hook_ != nullptr; }
    // The window told that its DPI went from now to dpi; true once it has handled that.
    bool Change(UINT dpi, UINT now) const {
        static const UINT change = RegisterWindowMessageW(L"PelorinTestDpiChange");
        return SendWithTimeout(window_, change, dpi, static_cast<LPARAM>(now)).has_value();
    }

private:
    HWND window_;
    HMODULE module_;
    HHOOK hook_ = nullptr;
};

// What the operator has in the window, which a change of DPI keeps.
struct OperatorView {
    std::wstring edit1, memoLog;
    std::optional<Selection> selection;
    LRESULT topCharacter = 0;
    LRESULT tab = 0;
    HWND focus = nullptr;
};

OperatorView ViewOf(const ConsoleSession& session) {
    const HWND memo = session.Control(L"MemoLog");
    OperatorView view;
    view.edit1 = TextOf(session.Control(L"Edit1"));
    view.memoLog = TextOf(memo);
    view.selection = SelectionOf(memo);
    view.topCharacter = SendWithTimeout(memo, EM_LINEINDEX, static_cast<WPARAM>(FirstVisibleLineOf(memo))).value_or(-1);
    view.tab = SendWithTimeout(session.Control(L"PageControl1"), TCM_GETCURSEL).value_or(-1);
    view.focus = FocusOf(session.Main());
    return view;
}

// The line at the top of the log pane holds the character that was at the top before.
bool TopLineHolds(HWND memo, LRESULT character) {
    const auto line = SendWithTimeout(memo, EM_LINEFROMCHAR, static_cast<WPARAM>(character));
    return line && *line == FirstVisibleLineOf(memo);
}

TEST_F(ScreenScales, AChangeOfDpiTo192AndBackKeepsTextsSelectionScrollTabAndFocus) {
    ConsoleSession session;
    ASSERT_TRUE(session.Start());
    const WindowShot base = Shoot(session);
    const HWND memo = session.Control(L"MemoLog");
    const HWND tabs = session.Control(L"PageControl1");
    ASSERT_TRUE(SelectTabByKeys(tabs, 2));
    std::wstring log;
    for (int line = 1; line <= 200; ++line) {
        log +=
            L"Satır " + std::to_wstring(line) + L": servis günlüğünün bir satırı, sarılacak kadar uzun bir metin\r\n";
    }
    ASSERT_TRUE(SendWithTimeout(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(log.c_str())).has_value());
    ASSERT_TRUE(ClickWithMouse(memo));
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(session.Main()) == memo; }));
    SendWithTimeout(memo, EM_SETSEL, 1000, 1040);
    ScrollLines(memo, 60 - FirstVisibleLineOf(memo));
    const OperatorView before = ViewOf(session);
    ASSERT_GT(before.topCharacter, 0);

    const DpiChangeHook hook(session.Main());
    ASSERT_TRUE(hook.Set()) << "no hook in the console's thread";
    for (const UINT dpi : {192U, 96U}) {
        SCOPED_TRACE(std::to_string(dpi) + " DPI");
        ASSERT_TRUE(hook.Change(dpi, dpi == 192 ? 96 : 192));
        const WindowShot now = Shoot(session);
        EXPECT_TRUE(Near(now.client.cx, base.client.cx, dpi) && Near(now.client.cy, base.client.cy, dpi))
            << now.client.cx << " x " << now.client.cy;
        for (const auto& [name, b] : base.controls) {
            EXPECT_EQ(PlaceFault(b, now.controls.at(name), dpi), "") << Printable(name);
        }
        EXPECT_EQ(SidePictureFault(session, dpi), "");
        EXPECT_EQ(PictureRoomFault(session, dpi), "");
        const OperatorView after = ViewOf(session);
        EXPECT_TRUE(after.edit1 == before.edit1 && after.memoLog == before.memoLog) << "a text changed";
        EXPECT_EQ(after.selection, before.selection);
        EXPECT_TRUE(TopLineHolds(memo, before.topCharacter)) << "scrolled elsewhere";
        EXPECT_EQ(after.tab, before.tab);
        EXPECT_EQ(after.focus, before.focus);
    }
}

} // namespace
} // namespace console_test
