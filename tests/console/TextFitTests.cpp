// Texts whole on the screen: every label shows all of its text in its own font (or ends it with an ellipsis and
// gives the whole in a tooltip), inside its parent and over no other control; a window made very small keeps
// the controls of its bottom panel apart; a long version text ends before the port label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleSession.h"
#include "base/Handles.h"
#include "base/WideText.h"

#include <commctrl.h>

namespace console_test {
namespace {

using namespace harness;

// A font as the layout gives it: face, pixels, bold, italic.
struct FontCase {
    const wchar_t* face;
    int pixels;
    bool bold;
    bool italic;
};

constexpr FontCase kSansSerif{L"MS Sans Serif", 11, false, false};
constexpr FontCase kSansSerifBold{L"MS Sans Serif", 11, true, false};
constexpr FontCase kSideTitle{L"Times New Roman", 21, true, true};
constexpr FontCase kWindowFont{L"Tahoma", 11, false, false};

// A label: its designer name and its font.
struct LabelCase {
    const wchar_t* name;
    FontCase font;
};

const LabelCase kLabels[] = {
    {L"Label10", kSansSerif},
    {L"Label12", kSideTitle},
    {L"Label17", kSideTitle},
    {L"txtVersion", kSansSerifBold},
    {L"LabelPort", kSansSerifBold},
    {L"Label18", kWindowFont},
    {L"Label1", kSansSerif},
    {L"Label13", kSansSerifBold},
    {L"Label14", kSansSerifBold},
    {L"Label4", kSansSerif},
    {L"Label15", kSansSerif},
    {L"Label16", kSansSerif},
    {L"Label11", kSansSerif},
};

const LabelCase& LabelNamed(std::wstring_view name) {
    for (const LabelCase& label : kLabels) {
        if (name == label.name) {
            return label;
        }
    }
    throw std::logic_error("no such label in the table");
}

// What a label's text needs in its font: one line, and its lines wrapped at a given width.
class TextMeasure {
public:
    explicit TextMeasure(const LabelCase& label)
        : font_(CreateFontW(
              -label.font.pixels, 0, 0, 0, label.font.bold ? FW_BOLD : FW_NORMAL, label.font.italic, FALSE, FALSE,
              std::wstring_view(label.font.face) == L"Times New Roman" ? TURKISH_CHARSET : DEFAULT_CHARSET,
              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, label.font.face)),
          dc_(CreateCompatibleDC(nullptr)), old_(SelectObject(dc_, font_.Get())) {}
    ~TextMeasure() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    // The width of the text on one line, with the overhang of an italic last letter, and the line's height.
    SIZE Line(std::wstring_view text) const {
        SIZE extent{};
        GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &extent);
        ABC abc{};
        if (!text.empty() && GetCharABCWidthsW(dc_, text.back(), text.back(), &abc) && abc.abcC < 0) {
            extent.cx -= abc.abcC;
        }
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc_, &metrics);
        extent.cy = metrics.tmHeight;
        return extent;
    }
    // The text broken into lines at words, as a label wraps it: the widest line's width and the lines' height.
    SIZE Wrapped(std::wstring_view text, LONG width) const {
        RECT r{0, 0, width, 0};
        DrawTextW(dc_, text.data(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        return SIZE{r.right, r.bottom};
    }

private:
    UniqueFont font_;
    HDC dc_;
    HGDIOBJ old_;
};

std::wstring WithoutTrailingBlanks(std::wstring text) {
    while (!text.empty() && text.back() == L' ') {
        text.pop_back();
    }
    return text;
}

// The text of the tool that a tooltip window of the console holds for control; empty when none holds one.
std::wstring WholeTextTip(ConsoleSession& session, HWND control) { return ToolTextOf(session.Main(), control); }

// Why a label does not show its whole text; empty when it does: on one line, on lines wrapped at words, or
// ended by an ellipsis with the whole text in its tooltip. It must also lie inside its parent.
std::string WholeTextFault(ConsoleSession& session, const LabelCase& label) {
    const HWND control = session.Control(label.name);
    if (control == nullptr) {
        return "no such control";
    }
    const std::wstring text = WithoutTrailingBlanks(TextOf(control));
    const SIZE room = ClientSizeOf(control);
    const TextMeasure measure(label);
    const SIZE line = measure.Line(text);
    const SIZE lines = measure.Wrapped(text, room.cx);
    const bool oneLine = line.cx <= room.cx && line.cy <= room.cy;
    const bool wrapped = !HasStyle(control, SS_ENDELLIPSIS) && lines.cx <= room.cx && lines.cy <= room.cy;
    const bool ellipsis = HasStyle(control, SS_ENDELLIPSIS) && WholeTextTip(session, control) == TextOf(control);
    std::string fault;
    if (!oneLine && !wrapped && !ellipsis) {
        fault = "text " + std::to_string(line.cx) + " x " + std::to_string(line.cy) + " (wrapped " +
                std::to_string(lines.cx) + " x " + std::to_string(lines.cy) + ") in " + std::to_string(room.cx) +
                " x " + std::to_string(room.cy);
    }
    const HWND parent = GetParent(control);
    const RECT place = RectIn(control, parent);
    const SIZE inside = ClientSizeOf(parent);
    if (place.left < 0 || place.top < 0 || place.right > inside.cx || place.bottom > inside.cy) {
        fault += " cut by its parent: (" + std::to_string(place.left) + ", " + std::to_string(place.top) + ", " +
                 std::to_string(place.right) + ", " + std::to_string(place.bottom) + ") in " +
                 std::to_string(inside.cx) + " x " + std::to_string(inside.cy);
    }
    return fault;
}

// Pairs of visible children of parent that overlap, named.
std::vector<std::string> Overlaps(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child) != FALSE) {
            children.push_back(child);
        }
    }
    std::vector<std::string> found;
    for (std::size_t i = 0; i < children.size(); ++i) {
        for (std::size_t j = i + 1; j < children.size(); ++j) {
            const RECT a = WindowRectOf(children[i]), b = WindowRectOf(children[j]);
            RECT both{};
            if (IntersectRect(&both, &a, &b) != FALSE) {
                found.push_back(Printable(DesignerNameOf(children[i])) + " on " +
                                Printable(DesignerNameOf(children[j])));
            }
        }
    }
    return found;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string all;
    for (const auto& part : parts) {
        all += part + "; ";
    }
    return all;
}

// A SERVER message that names the version text and the command port; fields 6 to 10 are not the console's.
std::u16string ServerMessage(std::u16string_view version, std::u16string_view port) {
    std::vector<std::u16string> fields{u"SERVER", u"srv", u"db", u"usr", u"pwd"};
    fields.resize(10);
    fields.insert(fields.end(), {std::u16string(version), u"118", std::u16string(port)});
    return FieldMessage(fields);
}

class TextFit : public SharedConsoleTest<TextFit> {};

TEST_F(TextFit, EveryLabelShowsItsWholeTextInItsFontInsideItsParent) {
    for (const LabelCase& label : kLabels) {
        EXPECT_EQ(WholeTextFault(Session(), label), "") << Printable(label.name);
    }
}

// The note stands at its designed place where its text fits there; where the font is wider, it keeps its left
// edge beside the save button and takes the room it needs, over no other control of the tab.
TEST_F(TextFit, TheNoteBesideTheSaveButtonIsWholeAndOverNoOtherControl) {
    const HWND note = Control(L"Label10");
    const HWND panel = Control(L"Panel7");
    const RECT place = RectIn(note, panel);
    const TextMeasure measure(LabelNamed(L"Label10"));
    const SIZE line = measure.Line(TextOf(note));
    EXPECT_EQ(place.left, 135);
    if (line.cx <= 284) {
        EXPECT_EQ(place.top, 296);
        EXPECT_EQ(Width(place), 284);
        EXPECT_EQ(Height(place), 13);
    } else {
        // Its middle stays at the designed one, beside the button's.
        EXPECT_LE(std::abs((place.top + place.bottom) - (296 + 296 + 13)), 1)
            << place.top << " to " << place.bottom << " for a text of " << line.cx;
    }
    EXPECT_EQ(WholeTextFault(Session(), LabelNamed(L"Label10")), "");
    EXPECT_EQ(Joined(Overlaps(panel)), "");
}

TEST_F(TextFit, AWindowSizedTo120By90KeepsTheControlsOfItsBottomPanelApartAndWhole) {
    const HWND main = Main();
    const RECT before = WindowRectOf(main);
    ASSERT_TRUE(SetWindowPos(main, nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    ASSERT_TRUE(WaitUntilResponsive(main));
    const HWND bottom = Control(L"Panel5");
    EXPECT_EQ(Joined(Overlaps(bottom)), "")
        << "at " << Width(WindowRectOf(main)) << " x " << Height(WindowRectOf(main));
    const SIZE panel = ClientSizeOf(bottom);
    for (const wchar_t* name : {L"txtVersion", L"Label18", L"LabelPort", L"BitBtn1"}) {
        const RECT r = RectIn(Control(name), bottom);
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= panel.cx && r.bottom <= panel.cy)
            << Printable(name) << " lies outside the bottom panel: " << r.left << ", " << r.top << ", " << r.right
            << ", " << r.bottom << " in " << panel.cx << " x " << panel.cy;
    }
    for (const LabelCase& label : kLabels) {
        EXPECT_EQ(WholeTextFault(Session(), label), "") << Printable(label.name);
    }
    EXPECT_EQ(Joined(Overlaps(Control(L"Panel7"))), "");
    ASSERT_TRUE(
        SetWindowPos(main, nullptr, 0, 0, Width(before), Height(before), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
}

// A version text longer than the room before the port label ends with an ellipsis and is whole in its tooltip;
// a short one after it is shown whole again, without either.
TEST_F(TextFit, ALongVersionTextEndsBeforeThePortLabelAndIsWholeInItsTooltip) {
    const std::u16string longVersion = u"4.2.118-release-candidate-built-from-the-long-branch-feature-2026-12-17";
    Service().Send(ServerMessage(longVersion, u"5000"));
    const std::wstring shown = L"Uyarlama: " + AsWide(longVersion) + L" Derleme: 118";
    ASSERT_TRUE(Session().WaitForText(L"txtVersion", shown)) << Printable(Session().Text(L"txtVersion"));
    ASSERT_TRUE(Session().WaitForText(L"LabelPort", L"[PL Port: 5000]"));
    const HWND version = Control(L"txtVersion");
    const HWND bottom = Control(L"Panel5");
    EXPECT_EQ(Joined(Overlaps(bottom)), "");
    EXPECT_EQ(WholeTextFault(Session(), LabelNamed(L"txtVersion")), "");
    EXPECT_EQ(WholeTextFault(Session(), LabelNamed(L"LabelPort")), "");
    EXPECT_TRUE(HasStyle(version, SS_ENDELLIPSIS)) << "so long a text does not fit before the port label";
    EXPECT_EQ(WholeTextTip(Session(), version), shown);

    Service().Send(ServerMessage(u"4.3", u"5001"));
    ASSERT_TRUE(Session().WaitForText(L"LabelPort", L"[PL Port: 5001]"));
    EXPECT_EQ(Session().Text(L"txtVersion"), L"Uyarlama: 4.3 Derleme: 118");
    EXPECT_FALSE(HasStyle(version, SS_ENDELLIPSIS));
    EXPECT_EQ(WholeTextTip(Session(), version), L"");
    EXPECT_EQ(WholeTextFault(Session(), LabelNamed(L"txtVersion")), "");
    EXPECT_EQ(Joined(Overlaps(bottom)), "");
}

} // namespace
} // namespace console_test
