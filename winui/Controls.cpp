// The layout engine: creates the rows' controls, aligns and anchors them, and keeps their fonts and brushes.
#include "winui/Controls.h"

#include "base/WideText.h"
#include "winui/ControlParts.h"
#include "winui/Dpi.h"
#include "winui/ReadOnlyMemo.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>
#include <stdexcept>

using control_parts::BevelWidth;
using control_parts::IsClass;
using control_parts::kImageBitmapProperty;
using control_parts::MoveIfElsewhere;

namespace {

const wchar_t* FaceName(FontFace face, UINT dpi) {
    switch (face) {
    case FontFace::MsSansSerif: return dpi == kDesignDpi ? L"MS Sans Serif" : L"Microsoft Sans Serif";
    case FontFace::Fixedsys: return L"Fixedsys";
    case FontFace::TimesNewRoman: return L"Times New Roman";
    case FontFace::Window:
    case FontFace::Tahoma: break;
    }
    return L"Tahoma";
}
COLORREF RowColor(const ControlRow* row) {
    return row && row->look.background != CLR_INVALID ? row->look.background : GetSysColor(COLOR_BTNFACE);
}

} // namespace

namespace control_parts {

bool IsClass(HWND window, std::wstring_view name) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    return name == className;
}

int BevelWidth(Bevel bevel) { return bevel == Bevel::None ? 0 : 1; }

bool MoveIfElsewhere(HWND window, HWND parent, LONG x, LONG y, LONG width, LONG height) {
    RECT own;
    GetWindowRect(window, &own);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&own), 2);
    if (own.left == x && own.top == y && own.right - own.left == width && own.bottom - own.top == height) return false;
    MoveWindow(window, x, y, width, height, TRUE);
    return true;
}

} // namespace control_parts

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

void ControlSet::Create(HWND form, std::span<const ControlRow> rows, HINSTANCE instance) {
    form_ = form;
    instance_ = instance;
    // An aligned control is made where the layout puts it, so that the first layout moves nothing.
    std::map<HWND, RECT> remaining;
    byRow_.assign(rows.size(), nullptr);
    for (const ControlRow& row : rows) {
        const HWND parent = row.parent ? Named(row.parent) : form;
        const std::wstring_view cls = row.className;
        // A sheet of a tab control is a page: its text is the caption of its tab, added before the sheet is placed.
        const bool page = cls == kTabSheetClass && IsClass(parent, WC_TABCONTROLW);
        if (page) {
            TCITEMW tab{};
            tab.mask = TCIF_TEXT;
            tab.pszText = const_cast<wchar_t*>(row.text);
            TabCtrl_InsertItem(parent, TabCtrl_GetItemCount(parent), &tab);
        }
        const RECT place = row.align == Align::None ? DesignedPlace(row) : AlignedPlace(row, parent, remaining);
        DWORD style = WS_CHILD | (row.hidden ? 0 : WS_VISIBLE) | row.style;
        DWORD exStyle = row.exStyle;
        if (cls == kPanelClass || cls == kTabSheetClass || cls == kImageClass || cls == WC_TABCONTROLW) {
            // Tab and the arrow keys move into the controls of a container, as in a dialog.
            exStyle |= WS_EX_CONTROLPARENT;
            style |= WS_CLIPCHILDREN;
        }
        const HWND window = CreateWindowExW(exStyle,
                                            row.className,
                                            page ? L"" : row.text,
                                            style,
                                            place.left,
                                            place.top,
                                            place.right - place.left,
                                            place.bottom - place.top,
                                            parent,
                                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)),
                                            instance,
                                            nullptr);
        if (!window) continue;
        byRow_[static_cast<std::size_t>(&row - rows.data())] = window;
        index_[window] = rows_.size();
        rows_.push_back(&row);
        windows_.push_back(window);
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(Font(row.font)), FALSE);
        UniqueGlobalAtom atom(GlobalAddAtomW(row.name));
        SetPropW(window, kDesignerNameProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(atom.Get())));
        atoms_.push_back(std::move(atom));
        FitToText(window, row);
        if (IsReadOnlyMemo(row)) MakeReadOnlyMemo(window);
    }
}

HWND ControlSet::ControlOfRow(std::size_t row) const {
    // A row that the layout does not hold is a mistake of the code, never to be passed on as a null window.
    if (row >= byRow_.size() || !byRow_[row])
        throw std::logic_error("no control for row " + std::to_string(row) + " of the window's layout");
    return byRow_[row];
}

int ControlSet::Scaled(int designed) const { return ScaleToDpi(designed, dpi_); }

RECT ControlSet::DesignedPlace(const ControlRow& row) const {
    return RECT{Scaled(row.x), Scaled(row.y), Scaled(row.x + row.width), Scaled(row.y + row.height)};
}

void ControlSet::Rescale(UINT dpi) {
    if (dpi == dpi_ || dpi == 0) return;
    const UINT old = std::exchange(dpi_, dpi);
    // The old fonts stay until no control holds them.
    const std::map<FontStyle, UniqueFont> oldFonts = std::exchange(fonts_, {});
    for (auto& [window, margin] : anchorMargins_)
        margin = SIZE{MulDiv(margin.cx, static_cast<int>(dpi), static_cast<int>(old)),
                      MulDiv(margin.cy, static_cast<int>(dpi), static_cast<int>(old))};
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const ControlRow& row = *rows_[i];
        SendMessageW(windows_[i], WM_SETFONT, reinterpret_cast<WPARAM>(Font(row.font)), TRUE);
        // An aligned row is placed by the layout, a row of no size (the toolbar) by its owner.
        if (row.align != Align::None || (row.width == 0 && row.height == 0)) continue;
        const RECT place = DesignedPlace(row);
        MoveWindow(windows_[i], place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
    }
    Layout();
}

HWND ControlSet::Named(std::wstring_view name) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (name == rows_[i]->name) return windows_[i];
    throw std::logic_error("no control named \"" + TextToBytes(FromWide(name), CP_UTF8) + "\" in the window's layout");
}

const ControlRow* ControlSet::RowOf(HWND control) const {
    const auto found = index_.find(control);
    return found == index_.end() ? nullptr : rows_[found->second];
}

RECT ControlSet::InnerRect(HWND container) const {
    RECT rect;
    GetClientRect(container, &rect);
    if (IsClass(container, WC_TABCONTROLW)) {
        TabCtrl_AdjustRect(container, FALSE, &rect);
        return rect;
    }
    if (const ControlRow* row = RowOf(container)) {
        const int inset = FrameWidth(*row);
        InflateRect(&rect, -inset, -inset);
    }
    return rect;
}

int ControlSet::FrameWidth(const ControlRow& row) const {
    // Each bevel is drawn a scaled pixel wide; the border takes what is left of the frame scaled as one measure
    // and rounded down, rather than being rounded on its own. The side picture is drawn to its 96-DPI room
    // scaled as one measure, and that room is the panel's scaled size less the frame: a bevel of 1.5 pixels and a
    // border of 7.5, each rounded up at 150 %, took a pixel a side from it and cut the picture. So framed, the
    // room is the picture's size at 100, 150 and 200 % and a pixel more at 125 %. At 96 DPI every measure is the
    // designed one, and a frame of bevels alone is as before.
    const int bevels = Scaled(1) * (BevelWidth(row.bevelOuter) + BevelWidth(row.bevelInner));
    const int designed = BevelWidth(row.bevelOuter) + row.borderWidth + BevelWidth(row.bevelInner);
    return std::max(bevels, designed * static_cast<int>(dpi_) / static_cast<int>(kDesignDpi));
}

RECT ControlSet::AlignedPlace(const ControlRow& row, HWND parent, std::map<HWND, RECT>& remaining) const {
    auto [slot, fresh] = remaining.try_emplace(parent, RECT{});
    if (fresh)
        slot->second = parent == form_ ? [&] { RECT r; GetClientRect(form_, &r); return r; }() : InnerRect(parent);
    RECT& free = slot->second;
    RECT place = free;
    switch (row.align) {
    case Align::Top:
        place.bottom = free.top + Scaled(row.height);
        free.top = place.bottom;
        break;
    case Align::Bottom:
        place.top = free.bottom - Scaled(row.height);
        free.bottom = place.top;
        break;
    case Align::Left:
        place.right = free.left + Scaled(row.width);
        free.left = place.right;
        break;
    case Align::Client:
    case Align::None: break;
    }
    place.right = std::max(place.left, place.right);
    place.bottom = std::max(place.top, place.bottom);
    return place;
}

void ControlSet::Layout() {
    std::map<HWND, RECT> remaining;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const ControlRow& row = *rows_[i];
        const HWND window = windows_[i];
        const HWND parent = GetParent(window);
        if (row.align != Align::None) {
            const RECT place = AlignedPlace(row, parent, remaining);
            MoveIfElsewhere(window, parent, place.left, place.top, place.right - place.left, place.bottom - place.top);
        } else if (row.anchorRight || row.anchorBottom) {
            RECT parentRect;
            GetClientRect(parent, &parentRect);
            RECT own;
            GetWindowRect(window, &own);
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&own), 2);
            const int w = own.right - own.left, h = own.bottom - own.top;
            auto [margin, fresh] = anchorMargins_.try_emplace(window, SIZE{});
            if (fresh) margin->second = SIZE{parentRect.right - own.right, parentRect.bottom - own.bottom};
            const int x = row.anchorRight ? parentRect.right - margin->second.cx - w : own.left;
            const int y = row.anchorBottom ? parentRect.bottom - margin->second.cy - h : own.top;
            if (x != own.left || y != own.top) MoveWindow(window, x, y, w, h, TRUE);
        }
    }
    // With their parents and neighbours in place, the labels take the room their texts need there.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        FitToText(windows_[i], *rows_[i]);
}

void ControlSet::SetText(HWND window, std::wstring_view text) {
    const std::wstring copy(text);
    SetWindowTextW(window, copy.c_str());
    if (const ControlRow* row = RowOf(window)) FitToText(window, *row);
}

void ControlSet::SetBackground(HWND container, COLORREF color) {
    auto [slot, fresh] = backgrounds_.try_emplace(container, color);
    if (!fresh && slot->second == color) return;
    slot->second = color;
    InvalidateRect(container, nullptr, TRUE);
}

COLORREF ControlSet::BackgroundOf(HWND container) const {
    if (const auto found = backgrounds_.find(container); found != backgrounds_.end()) return found->second;
    return RowColor(RowOf(container));
}

namespace {

HFONT MakeFont(const FontStyle& style, int height, int width, const wchar_t* face) {
    return CreateFontW(-height,
                       width,
                       0,
                       0,
                       style.bold ? FW_BOLD : FW_NORMAL,
                       style.italic,
                       FALSE,
                       FALSE,
                       style.turkish ? TURKISH_CHARSET : DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE,
                       face);
}

} // namespace

HFONT ControlSet::Font(const FontStyle& style) {
    auto& font = fonts_[style];
    if (!font) font.Reset(MakeFont(style, Scaled(style.pixels), 0, FaceName(style.face, dpi_)));
    return font.Get();
}

namespace {

LONG TextWidth(HDC dc, HFONT font, std::wstring_view text, LONG* average = nullptr) {
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics{};
    if (average && GetTextMetricsW(dc, &metrics)) *average = metrics.tmAveCharWidth;
    SelectObject(dc, old);
    return extent.cx;
}

} // namespace

HFONT ControlSet::LabelFont(const ControlRow& row, std::wstring_view text) {
    const HFONT font = Font(row.font);
    if (row.font.face != FontFace::MsSansSerif || dpi_ == kDesignDpi || text.empty()) return font;
    // The face that stands in for "MS Sans Serif", made to its metrics at the designed height, grows faster than
    // the scale in some texts (its hinting at the larger height): such a label's font is narrowed (a smaller
    // average character width) until its text takes no more than in that face at the designed height, scaled, so
    // that the label keeps the layout's room. The bitmap face itself is no measure: a system at another scale
    // has other sizes of it.
    auto& designed = designedFonts_[row.font];
    if (!designed) designed.Reset(MakeFont(row.font, row.font.pixels, 0, FaceName(row.font.face, dpi_)));
    HDC dc = GetDC(nullptr);
    const LONG room = Scaled(TextWidth(dc, designed.Get(), text));
    LONG average = 0;
    const LONG width = TextWidth(dc, font, text, &average);
    HFONT fitted = font;
    // The widest that fits: from the face's own average character width down.
    for (LONG narrow = average - 1; width > room && narrow > 0; --narrow) {
        auto& made = narrowFonts_[{row.font, narrow}];
        if (!made) made.Reset(MakeFont(row.font, Scaled(row.font.pixels), narrow, FaceName(row.font.face, dpi_)));
        fitted = made.Get();
        if (TextWidth(dc, fitted, text) <= room) break;
    }
    ReleaseDC(nullptr, dc);
    return fitted;
}

HBRUSH ControlSet::Brush(COLORREF color) {
    auto& brush = brushes_[color];
    if (!brush) brush.Reset(CreateSolidBrush(color));
    return brush.Get();
}

std::optional<LRESULT> ControlSet::ColorFor(HWND control, HDC dc) {
    const ControlRow* row = RowOf(control);
    if (!row) return std::nullopt;
    if (row->look.text != CLR_INVALID) SetTextColor(dc, row->look.text);
    const HWND parent = GetParent(control);
    if (row->look.transparent) {
        SetBkMode(dc, TRANSPARENT);
        // Over a picture the control shows the picture's pixels under it.
        if (HBITMAP bitmap = static_cast<HBITMAP>(GetPropW(parent, kImageBitmapProperty))) {
            RECT own;
            GetWindowRect(control, &own);
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&own), 2);
            auto& pattern = patterns_[bitmap];
            if (!pattern) pattern.Reset(CreatePatternBrush(bitmap));
            SetBrushOrgEx(dc, -own.left, -own.top, nullptr);
            return reinterpret_cast<LRESULT>(pattern.Get());
        }
    }
    COLORREF background = row->look.background;
    if (background == CLR_INVALID)
        background = std::wstring_view(row->className) == L"EDIT" ? GetSysColor(COLOR_WINDOW) : BackgroundOf(parent);
    SetBkColor(dc, background);
    return reinterpret_cast<LRESULT>(Brush(background));
}
