// Our own container classes (TPanel, TTabSheet, TImage) and their painting.
#include "winui/ControlParts.h"
#include "winui/Controls.h"

#include "base/Handles.h"

using control_parts::BevelWidth;
using control_parts::kImageBitmapProperty;

namespace {

constexpr wchar_t kControlSetProperty[] = L"PelorinControlSet";
constexpr wchar_t kFontProperty[] = L"PelorinFont";

ControlSet* ControlSetOf(HWND window) {
    return static_cast<ControlSet*>(GetPropW(GetAncestor(window, GA_ROOT), kControlSetProperty));
}

// A bevel of the given width, in the light and shadow colours.
void DrawBevel(HDC dc, RECT& rect, Bevel bevel, int width) {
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
    line(rect.left, rect.top, w, width, topLeft);
    line(rect.left, rect.top, width, h, topLeft);
    line(rect.left, rect.bottom - width, w, width, bottomRight);
    line(rect.right - width, rect.top, width, h, bottomRight);
    InflateRect(&rect, -width, -width);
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
        // The border is what the frame leaves after its bevels, so that the inner bevel ends where the
        // container's inside begins.
        const int bevel = controls->Scaled(1);
        const int border =
            controls->FrameWidth(*row) - bevel * (BevelWidth(row->bevelOuter) + BevelWidth(row->bevelInner));
        DrawBevel(dc, rect, row->bevelOuter, bevel);
        InflateRect(&rect, -border, -border);
        DrawBevel(dc, rect, row->bevelInner, bevel);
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

void AttachControlSet(HWND form, ControlSet* controls) { SetPropW(form, kControlSetProperty, controls); }

void SetImageBitmap(HWND image, HBITMAP bitmap) {
    SetPropW(image, kImageBitmapProperty, bitmap);
    InvalidateRect(image, nullptr, TRUE);
}
