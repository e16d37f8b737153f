#include "winui/Controls.h"

#include "base/WideText.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr wchar_t kControlSetProperty[] = L"PelorinControlSet";
constexpr wchar_t kImageBitmapProperty[] = L"PelorinImageBitmap";
constexpr wchar_t kFontProperty[] = L"PelorinFont";

const wchar_t* FaceName(FontFace face) {
    switch (face) {
    case FontFace::MsSansSerif: return L"MS Sans Serif";
    case FontFace::Fixedsys: return L"Fixedsys";
    case FontFace::TimesNewRoman: return L"Times New Roman";
    case FontFace::Window:
    case FontFace::Tahoma: break;
    }
    return L"Tahoma";
}

bool IsClass(HWND window, std::wstring_view name) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    return name == className;
}

ControlSet* ControlSetOf(HWND window) {
    return static_cast<ControlSet*>(GetPropW(GetAncestor(window, GA_ROOT), kControlSetProperty));
}

int BevelWidth(Bevel bevel) { return bevel == Bevel::None ? 0 : 1; }

void DrawBevel(HDC dc, RECT& rect, Bevel bevel) {
    if (bevel == Bevel::None) return;
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF dark = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF topLeft = bevel == Bevel::Raised ? light : dark;
    const COLORREF bottomRight = bevel == Bevel::Raised ? dark : light;
    auto line = [dc](int x, int y, int w, int h, COLORREF color) {
        const RECT r{x, y, x + w, y + h};
        SetBkColor(dc, color);
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    };
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    line(rect.left, rect.top, w, 1, topLeft);
    line(rect.left, rect.top, 1, h, topLeft);
    line(rect.left, rect.bottom - 1, w, 1, bottomRight);
    line(rect.right - 1, rect.top, 1, h, bottomRight);
    InflateRect(&rect, -1, -1);
}

COLORREF RowColor(const ControlRow* row) {
    return row && row->look.background != CLR_INVALID ? row->look.background : GetSysColor(COLOR_BTNFACE);
}

COLORREF ContainerColor(HWND container) {
    const ControlSet* controls = ControlSetOf(container);
    return controls ? controls->BackgroundOf(container) : GetSysColor(COLOR_BTNFACE);
}

void PaintContainer(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    ControlSet* controls = ControlSetOf(window);
    const ControlRow* row = controls ? controls->RowOf(window) : nullptr;
    RECT rect;
    GetClientRect(window, &rect);
    if (row) {
        DrawBevel(dc, rect, row->bevelOuter);
        InflateRect(&rect, -row->borderWidth, -row->borderWidth);
        DrawBevel(dc, rect, row->bevelInner);
    }
    if (HBITMAP bitmap = static_cast<HBITMAP>(GetPropW(window, kImageBitmapProperty))) {
        HDC memory = CreateCompatibleDC(dc);
        const HGDIOBJ old = SelectObject(memory, bitmap);
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    if (const std::wstring caption = WindowText(window); !caption.empty()) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, row && row->look.text != CLR_INVALID ? row->look.text : GetSysColor(COLOR_BTNTEXT));
        const HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
        DrawTextW(dc, caption.c_str(), -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, oldFont);
    }
    EndPaint(window, &paint);
}

// The edit class's own window procedure, which a read-only memo's hands every message on to: the same for every
// memo, as they are all of that class.
WNDPROC editProcedure = nullptr;

// A read-only memo of the framework wants neither Tab nor the keys a dialog gives to the control that takes them
// all: Tab moves on through the window's tab order, Enter and Esc reach its default and cancel buttons. The
// arrows and the page keys still scroll it, and its text can still be selected and copied. Its context menu is
// the form's: the edit control's own offers commands a read-only text has no use for.
// It replaces the memo's window procedure rather than taking comctl32's SetWindowSubclass: under Wine that one
// looks a window property up, a call into the server, for every message the memo gets, and the panes get one for
// every read of their text and every step of a replacement.
LRESULT CALLBACK ReadOnlyMemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CONTEXTMENU)
        return SendMessageW(GetAncestor(window, GA_ROOT), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), lParam);
    const LRESULT result = CallWindowProcW(editProcedure, window, message, wParam, lParam);
    return message == WM_GETDLGCODE ? result & ~LRESULT{DLGC_WANTTAB | DLGC_WANTALLKEYS} : result;
}

void MakeReadOnlyMemo(HWND memo) {
    editProcedure =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(memo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ReadOnlyMemoProc)));
}

bool IsReadOnlyMemo(const ControlRow& row) {
    constexpr DWORD kMemo = ES_MULTILINE | ES_READONLY;
    return std::wstring_view(row.className) == L"EDIT" && (row.style & kMemo) == kMemo;
}

LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // A panel is never closed on its own: a multi-line edit that took Esc posts WM_CLOSE to its parent, as if
    // that were a dialog box, and DefWindowProcW would destroy the panel.
    case WM_CLOSE: return 0;
    case WM_ERASEBKGND: {
        // Also serves a transparent child (a flat toolbar) that asks its parent to paint under it.
        RECT rect;
        GetClientRect(window, &rect);
        const UniqueBrush fill(CreateSolidBrush(ContainerColor(window)));
        FillRect(reinterpret_cast<HDC>(wParam), &rect, fill.Get());
        return 1;
    }
    case WM_PAINT: PaintContainer(window); return 0;
    // A panel's caption is drawn in the font it was given, as a control's text is.
    case WM_SETFONT:
        SetPropW(window, kFontProperty, reinterpret_cast<HANDLE>(wParam));
        if (LOWORD(lParam)) InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(GetPropW(window, kFontProperty));
    case WM_SETTEXT: {
        const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        InvalidateRect(window, nullptr, TRUE);
        return result;
    }
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
        // The form's handlers live on the form, whatever container holds the control.
        return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, lParam);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        if (ControlSet* controls = ControlSetOf(window))
            if (auto brush = controls->ColorFor(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)))
                return *brush;
        break;
    case WM_NCDESTROY:
        RemovePropW(window, kImageBitmapProperty);
        RemovePropW(window, kFontProperty);
        break;
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

void RegisterContainerClasses(HINSTANCE instance) {
    for (const wchar_t* name : {kPanelClass, kTabSheetClass, kImageClass}) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = ContainerProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = name;
        WNDCLASSEXW existing{};
        existing.cbSize = sizeof existing;
        if (!GetClassInfoExW(instance, name, &existing)) RegisterClassExW(&wc);
    }
}

HIMAGELIST LoadImageStrip(HINSTANCE instance, const wchar_t* name, int size) {
    const UniqueBitmap bitmap(
        static_cast<HBITMAP>(LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    if (!bitmap) return nullptr;
    HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32, 1, 1);
    ImageList_Add(list, bitmap.Get(), nullptr);
    return list;
}

void SetButtonGlyph(HWND button, HIMAGELIST glyph) {
    if (!button || !glyph) return;
    BUTTON_IMAGELIST images{glyph, {4, 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
    SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
}

void AttachControlSet(HWND form, ControlSet* controls) { SetPropW(form, kControlSetProperty, controls); }

HWND CreateTooltips(HWND owner, HINSTANCE instance) {
    constexpr DWORD style = WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX;
    return CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, L"", style, 0, 0, 0, 0, owner, nullptr, instance, nullptr);
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

void SetImageBitmap(HWND image, HBITMAP bitmap) {
    SetPropW(image, kImageBitmapProperty, bitmap);
    InvalidateRect(image, nullptr, TRUE);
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
        const RECT place = row.align == Align::None ? RECT{row.x, row.y, row.x + row.width, row.y + row.height}
                                                    : AlignedPlace(row, parent, remaining);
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
        const int inset = BevelWidth(row->bevelOuter) + row->borderWidth + BevelWidth(row->bevelInner);
        InflateRect(&rect, -inset, -inset);
    }
    return rect;
}

namespace {

// A move costs the control a repaint and, under Wine, the server a round trip: a control already in place
// stays as it is (most of them, each time the form is laid out).
void MoveIfElsewhere(HWND window, HWND parent, LONG x, LONG y, LONG width, LONG height) {
    RECT own;
    GetWindowRect(window, &own);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&own), 2);
    if (own.left == x && own.top == y && own.right - own.left == width && own.bottom - own.top == height) return;
    MoveWindow(window, x, y, width, height, TRUE);
}

} // namespace

RECT ControlSet::AlignedPlace(const ControlRow& row, HWND parent, std::map<HWND, RECT>& remaining) const {
    auto [slot, fresh] = remaining.try_emplace(parent, RECT{});
    if (fresh)
        slot->second = parent == form_ ? [&] { RECT r; GetClientRect(form_, &r); return r; }() : InnerRect(parent);
    RECT& free = slot->second;
    RECT place = free;
    switch (row.align) {
    case Align::Top:
        place.bottom = free.top + row.height;
        free.top = place.bottom;
        break;
    case Align::Bottom:
        place.top = free.bottom - row.height;
        free.bottom = place.top;
        break;
    case Align::Left:
        place.right = free.left + row.width;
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

namespace {

// Between a label's room and the control that ends it.
constexpr LONG kLabelGap = 6;

bool IsLabel(const ControlRow& row) {
    return std::wstring_view(row.className) == L"STATIC" && (row.autoSize || row.width > 0);
}

// The width of the text on one line in the DC's font, with the overhang of an italic last letter, which the
// advance widths leave out.
LONG LineWidth(HDC dc, std::wstring_view text) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &extent);
    ABC abc{};
    if (!text.empty() && GetCharABCWidthsW(dc, text.back(), text.back(), &abc) && abc.abcC < 0) extent.cx -= abc.abcC;
    return extent.cx;
}

} // namespace

LONG ControlSet::RoomEnd(const ControlRow& row, HWND parent) const {
    if (row.roomUntil)
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (std::wstring_view(rows_[i]->name) == row.roomUntil) {
                RECT next;
                GetWindowRect(windows_[i], &next);
                MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&next), 2);
                return next.left - kLabelGap;
            }
    return InnerRect(parent).right;
}

void ControlSet::FitToText(HWND control, const ControlRow& row) {
    if (!IsLabel(row)) return;
    const std::wstring text = WindowText(control);
    const HWND parent = GetParent(control);
    const RECT inner = InnerRect(parent);
    const LONG end = RoomEnd(row, parent);
    HDC dc = GetDC(control);
    const HGDIOBJ old = SelectObject(dc, Font(row.font));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT place{row.x, row.y, row.x + row.width, row.y + row.height};
    bool whole = true;
    if (row.autoSize) {
        // A height of the row's own stays; only the width follows the text.
        const LONG width = LineWidth(dc, text);
        place.left = row.rightEdge ? row.rightEdge - width : row.x;
        place.bottom = row.y + (row.height > 0 ? row.height : metrics.tmHeight);
        // Bounded by its parent alone, a label moves left into the room its text needs.
        if (!row.rightEdge && !row.roomUntil && place.left + width > end)
            place.left = std::max(inner.left, end - width);
        place.right = place.left + width;
        if (place.right > end) {
            place.right = std::max(place.left, end);
            whole = false;
        }
    } else {
        // Blanks at the end of a caption (a column header's) are no text to be read.
        std::wstring_view shown = text;
        while (!shown.empty() && shown.back() == L' ')
            shown.remove_suffix(1);
        const LONG width = LineWidth(dc, shown);
        if (width > row.width && row.x + width <= end) {
            place.right = row.x + width;
        } else if (width > row.width) {
            place.right = std::max<LONG>(place.right, end);
            RECT lines{0, 0, place.right - place.left, 0};
            DrawTextW(
                dc, shown.data(), static_cast<int>(shown.size()), &lines, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            // As many lines as the text needs about the designed middle, inside the parent.
            const LONG height = std::max<LONG>(lines.bottom, row.height);
            LONG top = std::min<LONG>(row.y + (row.height - height) / 2, inner.bottom - height);
            top = std::max(top, inner.top);
            if (lines.right <= place.right - place.left && top + height <= inner.bottom) {
                place.top = top;
                place.bottom = top + height;
            } else {
                whole = false;
            }
        }
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    // A label in place and as it was is not drawn again: the form is laid out on every change of its size.
    MoveIfElsewhere(control, parent, place.left, place.top, place.right - place.left, place.bottom - place.top);
    ShowWholeTextTip(control, row, whole ? nullptr : &text);
}

void ControlSet::ShowWholeTextTip(HWND control, const ControlRow& row, const std::wstring* text) {
    // SS_NOTIFY: a label takes the mouse only with it, and the tooltip learns of the mouse from the label.
    constexpr LONG_PTR kCutStyle = SS_ENDELLIPSIS | SS_NOTIFY;
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    const bool wasCut = cutLabels_.contains(control);
    if (!text && !wasCut) return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = form_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    if (!text) {
        cutLabels_.erase(control);
        SetWindowLongPtrW(control, GWL_STYLE, (style & ~kCutStyle) | (static_cast<LONG_PTR>(row.style) & kCutStyle));
        SendMessageW(wholeTextTips_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        InvalidateRect(control, nullptr, TRUE);
        return;
    }
    if (!wasCut) {
        SetWindowLongPtrW(control, GWL_STYLE, style | kCutStyle);
        InvalidateRect(control, nullptr, TRUE);
    }
    if (!wholeTextTips_) wholeTextTips_ = CreateTooltips(form_, instance_);
    tool.lpszText = const_cast<wchar_t*>(text->c_str());
    SendMessageW(wholeTextTips_, wasCut ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    cutLabels_.insert(control);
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

HFONT ControlSet::Font(const FontStyle& style) {
    auto& font = fonts_[style];
    if (!font) {
        font.Reset(CreateFontW(-style.pixels,
                               0,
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
                               FaceName(style.face)));
    }
    return font.Get();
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
