// A label's text shown whole, or cut with an ellipsis and shown whole in a tooltip.
#include "winui/ControlParts.h"
#include "winui/Controls.h"

#include <commctrl.h>

#include <algorithm>

using control_parts::MoveIfElsewhere;

HWND CreateTooltips(HWND owner, HINSTANCE instance) {
    constexpr DWORD style = WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX;
    return CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, L"", style, 0, 0, 0, 0, owner, nullptr, instance, nullptr);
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
                return next.left - Scaled(kLabelGap);
            }
    return InnerRect(parent).right;
}

void ControlSet::FitToText(HWND control, const ControlRow& row) {
    if (!IsLabel(row)) return;
    const std::wstring text = WindowText(control);
    const HWND parent = GetParent(control);
    const RECT inner = InnerRect(parent);
    const LONG end = RoomEnd(row, parent);
    const HFONT font = LabelFont(row, text);
    // Drawn once it is in its place (below): a label told to redraw now would draw its new text in its old room.
    const bool newFont = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)) != font;
    if (newFont) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    HDC dc = GetDC(control);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // The row's measures at the set's DPI.
    RECT place = DesignedPlace(row);
    const LONG x = place.left, y = place.top, rowWidth = place.right - place.left, rowHeight = place.bottom - place.top;
    const LONG rightEdge = row.rightEdge ? Scaled(row.rightEdge) : 0;
    bool whole = true;
    if (row.autoSize) {
        // A height of the row's own stays; only the width follows the text.
        const LONG width = LineWidth(dc, text);
        place.left = rightEdge ? rightEdge - width : x;
        place.bottom = y + (row.height > 0 ? rowHeight : metrics.tmHeight);
        // Bounded by its parent alone, a label moves left into the room its text needs.
        if (!rightEdge && !row.roomUntil && place.left + width > end) place.left = std::max(inner.left, end - width);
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
        if (width > rowWidth && x + width <= end) {
            place.right = x + width;
        } else if (width > rowWidth) {
            place.right = std::max<LONG>(place.right, end);
            RECT lines{0, 0, place.right - place.left, 0};
            DrawTextW(
                dc, shown.data(), static_cast<int>(shown.size()), &lines, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            // As many lines as the text needs about the designed middle, inside the parent.
            const LONG height = std::max<LONG>(lines.bottom, rowHeight);
            LONG top = std::min<LONG>(y + (rowHeight - height) / 2, inner.bottom - height);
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
    // A label in place and as it was is not drawn again: the form is laid out on every change of its size. One
    // that moved or took another font is drawn anew whole: the class of a label has no CS_HREDRAW, so that a
    // move invalidates only the part it newly covers, and the rest keeps what was drawn there before, such as
    // its new text wrapped at its old, narrower width when the text was set (a static control draws a new text
    // at once).
    const bool moved =
        MoveIfElsewhere(control, parent, place.left, place.top, place.right - place.left, place.bottom - place.top);
    if (moved || newFont) InvalidateRect(control, nullptr, TRUE);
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
