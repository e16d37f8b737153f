#pragma once
// Controls described as data, as a form designer lays them out: each row names the control, its parent, its
// place, look and alignment. The form creates the rows in order and lays them out again on every resize.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <windows.h>

#include "base/Handles.h"

// Our own window classes in the framework's place.
inline constexpr wchar_t kPanelClass[] = L"TPanel";
inline constexpr wchar_t kTabSheetClass[] = L"TTabSheet";
inline constexpr wchar_t kImageClass[] = L"TImage";

// Each control carries its designer name in this window property, as a global atom, so that tests and
// accessibility tools find "Edit1" or "Memo1" in the running program.
inline constexpr wchar_t kDesignerNameProperty[] = L"DesignerName";

enum class Align : std::uint8_t { None, Top, Bottom, Left, Client };
enum class Bevel : std::uint8_t { None, Raised, Lowered };

enum class FontFace : std::uint8_t { Window, MsSansSerif, Tahoma, Fixedsys, TimesNewRoman };

struct FontStyle {
    FontFace face = FontFace::Window;
    int pixels = 11;
    bool bold = false;
    bool italic = false;
    bool turkish = false;
    auto operator<=>(const FontStyle&) const = default;
};

// CLR_INVALID leaves the system's colour.
struct Look {
    COLORREF text = CLR_INVALID;
    COLORREF background = CLR_INVALID;
    bool transparent = false;
};

struct ControlRow {
    const wchar_t* name;
    const wchar_t* className;
    const wchar_t* parent; // nullptr: the form itself
    int x = 0, y = 0, width = 0, height = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    const wchar_t* text = L""; // of a sheet of a tab control: its tab's caption
    FontStyle font{};
    Look look{};
    Align align = Align::None;
    bool anchorRight = false;
    bool anchorBottom = false;
    bool autoSize = false; // a label sized to its text
    int rightEdge = 0;     // with autoSize: where the label's right edge stays (0: its left edge stays at x)
    bool hidden = false;
    Bevel bevelOuter = Bevel::None;
    Bevel bevelInner = Bevel::None;
    int borderWidth = 0;
    int id = 0;
    // A label's text has room up to its parent's inner right edge, or up to a little before this control.
    const wchar_t* roomUntil = nullptr;
};

// A layout's names for its rows: an enumeration whose values are the places of the rows in the table that the form
// creates, so that a control is reached through a name the compiler checks. A layout says which enumeration names
// its rows by specialising this for it.
template <typename Name>
inline constexpr bool kNamesControlRows = false;
template <typename Name>
concept ControlRowName = std::is_enum_v<Name> && kNamesControlRows<Name>;

// The created controls of one form, found by the layout's names for its rows; owns fonts, brushes and name atoms.
//
// The rows' places, sizes, font heights, bevels and borders are pixels of a 96-DPI screen: every one is scaled by
// the DPI the set is given, so that at 96 DPI the controls are exactly the rows'. "MS Sans Serif", a bitmap face
// with no size for a scaled height, is drawn at another DPI in "Microsoft Sans Serif", the face that Windows puts
// in its place for scaled text.
//
// A label's text is shown whole in the label's own font, whatever that font measures on the platform: a label
// sized to its text is as wide as the text with the overhang of an italic last letter, moved left when its parent
// would cut it; a label of a fixed size that is too small for its text takes the room the text needs to its right,
// else as many lines as the text needs about its designed middle. Where its room cannot hold the text, the label
// ends the text with an ellipsis and shows the whole in a tooltip.
class ControlSet {
public:
    ControlSet() = default;
    ControlSet(const ControlSet&) = delete;
    ControlSet& operator=(const ControlSet&) = delete;

    // The DPI the controls are made for; 96 until set.
    void SetDpi(UINT dpi) noexcept { dpi_ = dpi; }
    UINT Dpi() const noexcept { return dpi_; }
    // A measure of the 96-DPI layout at the set's DPI.
    int Scaled(int designed) const;
    void Create(HWND form, std::span<const ControlRow> rows, HINSTANCE instance);
    template <ControlRowName Name>
    HWND operator[](Name name) const {
        return ControlOfRow(static_cast<std::size_t>(name));
    }
    // Fonts and places made anew for another DPI; every control keeps its text.
    void Rescale(UINT dpi);
    // Re-aligns every control after the form or a container changed size.
    void Layout();
    // Sets a label's text and, when it sizes itself, its size.
    void SetText(HWND control, std::wstring_view text);
    template <ControlRowName Name>
    void SetText(Name name, std::wstring_view text) {
        SetText((*this)[name], text);
    }
    // WM_CTLCOLOR* for a child of any of our containers: the brush to return, with the DC prepared.
    std::optional<LRESULT> ColorFor(HWND control, HDC dc);
    // A container's colour from now on, in place of its row's (a state lamp); repaints it.
    void SetBackground(HWND container, COLORREF color);
    COLORREF BackgroundOf(HWND container) const;
    const ControlRow* RowOf(HWND control) const;
    // The width of a container's frame at the set's DPI: its bevels and border, each side.
    int FrameWidth(const ControlRow& row) const;
    // The inside of a container, after its bevels and border.
    RECT InnerRect(HWND container) const;

private:
    HWND ControlOfRow(std::size_t row) const;
    // The control of an earlier row with that designer name, a row's parent.
    HWND Named(std::wstring_view name) const;
    HFONT Font(const FontStyle& style);
    // A label's font for its text: the row's, narrowed where the face standing in for a bitmap face is wider
    // than the designed text scaled.
    HFONT LabelFont(const ControlRow& row, std::wstring_view text);
    // The row's own place, at the set's DPI (for an aligned row, its size).
    RECT DesignedPlace(const ControlRow& row) const;
    HBRUSH Brush(COLORREF color);
    // Places a label so that its text is whole (see above); nothing for another control.
    void FitToText(HWND control, const ControlRow& row);
    // Where the room for a label's text ends in its parent's client coordinates.
    LONG RoomEnd(const ControlRow& row, HWND parent) const;
    // An ellipsis and the whole text in a tooltip for a label that cannot show it (text), or neither (nullptr).
    void ShowWholeTextTip(HWND control, const ControlRow& row, const std::wstring* text);
    // Where an aligned row goes in its parent, given what the rows before it in that parent took.
    RECT AlignedPlace(const ControlRow& row, HWND parent, std::map<HWND, RECT>& remaining) const;

    HWND form_ = nullptr;
    std::vector<const ControlRow*> rows_;
    std::vector<HWND> windows_;
    std::map<HWND, std::size_t> index_;
    std::vector<HWND> byRow_; // in the order of the rows given to Create; null where a control could not be made
    std::map<FontStyle, UniqueFont> fonts_;
    std::map<FontStyle, UniqueFont> designedFonts_;                // at the designed height, to measure against
    std::map<std::pair<FontStyle, LONG>, UniqueFont> narrowFonts_; // by their average character width
    std::map<COLORREF, UniqueBrush> brushes_;
    std::map<HBITMAP, UniqueBrush> patterns_;
    std::vector<UniqueGlobalAtom> atoms_;
    // Distance of right- or bottom-anchored controls from their parent's far edges, from the first layout.
    std::map<HWND, SIZE> anchorMargins_;
    std::map<HWND, COLORREF> backgrounds_;
    HINSTANCE instance_ = nullptr;
    UINT dpi_ = 96;
    HWND wholeTextTips_ = nullptr; // made when a label first needs it; owned by the form, destroyed with it
    std::set<HWND> cutLabels_;     // labels that show an ellipsis and have their whole text as a tool
};

// Registers TPanel, TTabSheet and TImage once per process. A container forwards the commands and
// notifications of its children to the top-level window and asks its ControlSet for their colours.
void RegisterContainerClasses(HINSTANCE instance);

// The ControlSet that a container asks; set by the form before its controls are created.
void AttachControlSet(HWND form, ControlSet* controls);

// The window's text, whole.
std::wstring WindowText(HWND window);
// A tooltip window of the owner's (destroyed with it), shown whichever window is active; null when it cannot be
// made.
HWND CreateTooltips(HWND owner, HINSTANCE instance);

// For a TImage: the bitmap it draws unscaled from its top-left corner (the image does not own it).
void SetImageBitmap(HWND image, HBITMAP bitmap);
// An image list of one picture from a bitmap resource of size × size pixels; null when the resource is missing.
HIMAGELIST LoadImageStrip(HINSTANCE instance, const wchar_t* name, int size);
// A push button's picture left of its caption; nothing for a null button or list.
void SetButtonGlyph(HWND button, HIMAGELIST glyph);
