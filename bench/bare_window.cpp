// The baseline of the start-up bench: the console's window built the plainest way. The same resources (the
// manifest, the icon, the pictures for the screen's scale), the same controls of the same classes, sizes, texts
// and fonts, scaled by the screen's DPI, made by direct CreateWindowExW calls at positions worked out here once; none
// of our window layer, no listener, no settings (the rows' names come from the companion table). It shows the window
// centred and runs the message loop until the window is closed. What the console spends beyond this is its own.
//
// The three container classes have the console's class names and the least window procedure that draws them:
// the picture for TImage, the background for the others.
#include <windows.h>
#include <commctrl.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "protocol/Companions.h"

namespace {

constexpr wchar_t kClassName[] = L"PelorinBareWindow";
constexpr int kClientWidth = 598;
constexpr int kClientHeight = 451;
constexpr wchar_t kPictureProperty[] = L"Picture";

HFONT MakeFont(int pixels, bool bold, bool italic, bool turkish, const wchar_t* face) {
    return CreateFontW(-pixels,
                       0,
                       0,
                       0,
                       bold ? FW_BOLD : FW_NORMAL,
                       italic,
                       FALSE,
                       FALSE,
                       turkish ? TURKISH_CHARSET : DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE,
                       face);
}

LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        if (const auto picture = static_cast<HBITMAP>(GetPropW(window, kPictureProperty))) {
            const HDC memory = CreateCompatibleDC(dc);
            const HGDIOBJ old = SelectObject(memory, picture);
            BITMAP info{};
            GetObjectW(picture, sizeof info, &info);
            BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK BareWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The screen's DPI, which the pictures are chosen by as the console chooses them: the nearest scale they are drawn
// for at or above it, the largest above them all.
UINT ScreenDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

UINT ArtDpi() {
    const UINT dpi = ScreenDpi();
    for (const UINT drawn : {96u, 120u, 144u})
        if (drawn >= dpi) return drawn;
    return 192;
}

std::wstring ArtName(const wchar_t* name) { return std::wstring(name) + L"_" + std::to_wstring(ArtDpi()); }

// size: on a 96-DPI screen.
HIMAGELIST ImageStrip(HINSTANCE instance, const wchar_t* name, int size) {
    size = MulDiv(size, static_cast<int>(ArtDpi()), 96);
    const auto bitmap =
        static_cast<HBITMAP>(LoadImageW(instance, ArtName(name).c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32, 1, 1);
    ImageList_Add(list, bitmap, nullptr);
    DeleteObject(bitmap);
    return list;
}

// Every measure is given on a 96-DPI screen and scaled by the screen's DPI, as the console scales its layout.
struct Builder {
    HINSTANCE instance;
    int dpi;

    int S(int measure) const { return MulDiv(measure, dpi, 96); }

    HWND Make(const wchar_t* className, HWND parent, int x, int y, int width, int height, DWORD style,
              const wchar_t* text = L"", HFONT font = nullptr, DWORD exStyle = 0, int id = 0) const {
        return MakeInPixels(className, parent, S(x), S(y), S(width), S(height), style, text, font, exStyle, id);
    }

    // The same with measures that are the screen's pixels already.
    HWND MakeInPixels(const wchar_t* className, HWND parent, int x, int y, int width, int height, DWORD style,
                      const wchar_t* text = L"", HFONT font = nullptr, DWORD exStyle = 0, int id = 0) const {
        const HWND control = CreateWindowExW(exStyle,
                                             className,
                                             text,
                                             WS_CHILD | WS_VISIBLE | style,
                                             x,
                                             y,
                                             width,
                                             height,
                                             parent,
                                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                             instance,
                                             nullptr);
        if (font != nullptr) {
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
        return control;
    }

    // A label sized to its text.
    HWND Label(HWND parent, int x, int y, const wchar_t* text, HFONT font, DWORD style = 0) const {
        const HDC dc = GetDC(parent);
        const HGDIOBJ old = SelectObject(dc, font);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text, lstrlenW(text), &extent);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(parent, dc);
        return MakeInPixels(L"STATIC", parent, S(x), S(y), extent.cx, metrics.tmHeight, style, text, font);
    }
};

void BuildControls(HWND window, HINSTANCE instance) {
    const Builder make{instance, static_cast<int>(ScreenDpi())};
    const HFONT tahoma = MakeFont(make.S(11), false, false, false, L"Tahoma");
    const HFONT toolbarFont = MakeFont(make.S(11), false, false, true, L"Tahoma");
    const HFONT sansSerif = MakeFont(make.S(11), false, false, false, L"MS Sans Serif");
    const HFONT sansSerifBold = MakeFont(make.S(11), true, false, false, L"MS Sans Serif");
    const HFONT fixedsys = MakeFont(make.S(11), false, false, true, L"Fixedsys");
    const HFONT sideTitle = MakeFont(make.S(21), true, true, true, L"Times New Roman");
    constexpr DWORD container = WS_CLIPCHILDREN;
    constexpr DWORD pane = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
    const int pagesWidth = kClientWidth - 161;
    const int middleHeight = kClientHeight - 67 - 36;

    // Toolbar: a rebar with one band holding a toolbar of one large captioned button.
    const HWND coolBar = make.Make(REBARCLASSNAMEW,
                                   window,
                                   0,
                                   0,
                                   kClientWidth,
                                   67,
                                   CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER | WS_CLIPSIBLINGS,
                                   L"",
                                   tahoma);
    const HWND toolbar = make.Make(TOOLBARCLASSNAMEW,
                                   coolBar,
                                   0,
                                   0,
                                   0,
                                   0,
                                   TBSTYLE_FLAT | CCS_NORESIZE | CCS_NODIVIDER | CCS_NOPARENTALIGN,
                                   L"",
                                   toolbarFont);
    const HWND bottom = make.Make(L"TPanel", window, 0, kClientHeight - 36, kClientWidth, 36, container, L"", tahoma);
    const HWND left = make.Make(L"TPanel", window, 0, 67, 161, middleHeight, container, L"", tahoma);
    const HWND pages = make.Make(WC_TABCONTROLW,
                                 window,
                                 161,
                                 67,
                                 pagesWidth,
                                 middleHeight,
                                 WS_TABSTOP | WS_CLIPSIBLINGS | container,
                                 L"",
                                 tahoma);

    const HWND image = make.Make(L"TImage", left, 6, 6, 161 - 12, middleHeight - 12, container, L"", tahoma);
    const auto picture = static_cast<HBITMAP>(
        LoadImageW(instance, ArtName(L"SIDEPICTURE").c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    SetPropW(image, kPictureProperty, picture);
    make.Label(image, 5, 258, L"Pelorin", sideTitle);
    make.Label(image, 68, 288, L"Console", sideTitle);

    const wchar_t* const captions[] = {L"Bağlantılar", L"Dinleme Portları", L"Log", L"Otomatik Başlatma"};
    for (int i = 0; i < 4; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(captions[i]);
        SendMessageW(pages, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    RECT sheet{0, 0, make.S(pagesWidth), make.S(middleHeight)};
    SendMessageW(pages, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&sheet));
    const int sheetWidth = sheet.right - sheet.left;
    const int sheetHeight = sheet.bottom - sheet.top;
    HWND sheets[4];
    for (int i = 0; i < 4; ++i) {
        sheets[i] = make.MakeInPixels(
            L"TTabSheet", pages, sheet.left, sheet.top, sheetWidth, sheetHeight, container, L"", tahoma);
        if (i > 0) {
            ShowWindow(sheets[i], SW_HIDE);
        }
    }

    // "Bağlantılar"
    const HWND panel6 = make.MakeInPixels(L"TPanel", sheets[0], 0, 0, sheetWidth, sheetHeight, container, L"", tahoma);
    const HWND panel3 = make.Make(L"TPanel", panel6, 8, 4, 417, 33, container, L"", tahoma);
    make.Label(panel3, 8, 10, L"Aktif Bağlantı Sayısı:", sansSerif);
    make.Make(L"EDIT", panel3, 109, 6, 36, 20, ES_READONLY | ES_AUTOHSCROLL, L"", sansSerifBold);
    const HWND panel2 = make.Make(L"TPanel", panel6, 8, 79, 417, 211, container, L"", tahoma);
    make.Make(L"STATIC", panel2, 7, 5, 117, 13, SS_NOPREFIX, L" Kullanıcı IP            ", sansSerifBold);
    make.Make(L"STATIC", panel2, 130, 5, 141, 13, SS_NOPREFIX, L" Yenileme Zamanı          ", sansSerifBold);
    make.Make(L"EDIT", panel2, 8, 24, 401, 137, pane | WS_VSCROLL | WS_TABSTOP, L"", fixedsys, WS_EX_CLIENTEDGE);

    // "Dinleme Portları" and "Log": a panel with a strip along its top and the pane below.
    for (int i = 1; i <= 2; ++i) {
        const HWND panel =
            make.MakeInPixels(L"TPanel", sheets[i], 0, 0, sheetWidth, sheetHeight, container, L"", tahoma);
        const int one = make.S(1);
        const int strip = make.S(17);
        make.MakeInPixels(L"TPanel", panel, one, one, sheetWidth - 2 * one, strip, container, L"", tahoma);
        make.MakeInPixels(L"EDIT",
                          panel,
                          one,
                          one + strip,
                          sheetWidth - 2 * one,
                          sheetHeight - 2 * one - strip,
                          pane,
                          L"",
                          fixedsys,
                          WS_EX_CLIENTEDGE);
    }

    // "Otomatik Başlatma": four rows of one shape, then the two switches, the save button and its note.
    const HWND panel7 = make.MakeInPixels(L"TPanel", sheets[3], 0, 0, sheetWidth, sheetHeight, container, L"", tahoma);
    const HIMAGELIST runGlyph = ImageStrip(instance, L"RUNGLYPH", 16);
    const HIMAGELIST stopGlyph = ImageStrip(instance, L"STOPGLYPH", 16);
    const HWND tips = CreateWindowExW(WS_EX_TOPMOST,
                                      TOOLTIPS_CLASSW,
                                      nullptr,
                                      WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                      CW_USEDEFAULT,
                                      CW_USEDEFAULT,
                                      CW_USEDEFAULT,
                                      CW_USEDEFAULT,
                                      window,
                                      nullptr,
                                      instance,
                                      nullptr);
    struct Tops {
        int label, pathEdit, autoRun, autoRestart, buttons;
    };
    constexpr Tops tops[] = {
        {15, 9, 32, 47, 36}, {75, 70, 92, 108, 97}, {138, 131, 156, 172, 158}, {197, 190, 215, 231, 217}};
    for (int row = 0; row < 4; ++row) {
        const Tops& top = tops[row];
        const int dx = row == 1 ? 1 : 0;
        const std::u16string_view name = kCompanionPrograms[static_cast<std::size_t>(row)].name;
        const HWND label =
            make.Label(panel7, 0, top.label, std::wstring(name.begin(), name.end()).c_str(), sansSerif, SS_NOPREFIX);
        RECT labelRect{};
        GetWindowRect(label, &labelRect);
        SetWindowPos(label,
                     nullptr,
                     make.S(75) - (labelRect.right - labelRect.left),
                     make.S(top.label),
                     0,
                     0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        make.Make(L"EDIT", panel7, 79, top.pathEdit, 310 + dx, 21, ES_READONLY | ES_AUTOHSCROLL, L"", tahoma);
        make.Make(L"BUTTON", panel7, 395 + dx, top.pathEdit, 25, 21, BS_PUSHBUTTON | WS_TABSTOP, L". . .", tahoma);
        make.Make(L"BUTTON",
                  panel7,
                  16 + dx,
                  top.autoRun,
                  97,
                  17,
                  BS_AUTOCHECKBOX | WS_TABSTOP,
                  L"Otomatik çalıştır",
                  sansSerif);
        make.Make(L"BUTTON",
                  panel7,
                  16 + dx,
                  top.autoRestart,
                  97,
                  17,
                  BS_AUTOCHECKBOX | WS_TABSTOP,
                  L"Otomatik tekrar",
                  sansSerif);
        const HWND run = make.Make(L"BUTTON",
                                   panel7,
                                   119 + dx,
                                   top.buttons,
                                   145,
                                   25,
                                   BS_PUSHBUTTON | WS_TABSTOP,
                                   L"Çalıştır/Yeniden Başlat",
                                   tahoma);
        const HWND close =
            make.Make(L"BUTTON", panel7, 268 + dx, top.buttons, 63, 25, BS_PUSHBUTTON | WS_TABSTOP, L"Kapat", tahoma);
        const HWND lamp = make.Make(L"TPanel", panel7, 335 + dx, top.buttons, 82, 25, container, L"Çalışmıyor", tahoma);
        for (const auto& [button, glyph] : {std::pair{run, runGlyph}, std::pair{close, stopGlyph}}) {
            BUTTON_IMAGELIST images{glyph, {make.S(4), 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
            SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
        }
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window;
        tool.uId = reinterpret_cast<UINT_PTR>(lamp);
        tool.lpszText = const_cast<wchar_t*>(L"Henüz rapor yok");
        SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    make.Make(L"BUTTON",
              panel7,
              16,
              251,
              265,
              17,
              BS_AUTOCHECKBOX | WS_TABSTOP,
              L"TCMB Kurlarını otomatik olarak veritabanına getir",
              tahoma);
    make.Make(L"BUTTON",
              panel7,
              16,
              266,
              313,
              17,
              BS_AUTOCHECKBOX | WS_TABSTOP,
              L"varnoska.com.tr sitesi üzerinden bildirim mesajları alınacak",
              tahoma);
    const HWND save =
        make.Make(L"BUTTON", panel7, 16, 286, 113, 25, BS_DEFPUSHBUTTON | WS_TABSTOP, L"&Ayarları Kaydet", tahoma);
    BUTTON_IMAGELIST saveImages{
        ImageStrip(instance, L"SAVEGLYPH", 16), {make.S(4), 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
    SendMessageW(save, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&saveImages));
    make.Make(L"STATIC",
              panel7,
              135,
              296,
              284,
              13,
              SS_NOPREFIX,
              L"(Otomatik tekrar: Uygulama her yeni günde yeniden başlatılır)",
              sansSerif);

    // Bottom panel.
    make.Label(bottom, 11, 6, L"Uyarlama: ", sansSerifBold, SS_NOPREFIX);
    make.Label(bottom, 11, 22, L"V4", tahoma);
    make.Label(bottom, 244, 8, L"[]", sansSerifBold, SS_NOPREFIX);
    const HWND close =
        make.Make(L"BUTTON", bottom, 493, 6, 97, 24, BS_PUSHBUTTON | WS_TABSTOP, L"&Kapat", tahoma, 0, IDCANCEL);
    BUTTON_IMAGELIST glyph{ImageStrip(instance, L"CLOSEGLYPH", 16), {make.S(4), 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
    SendMessageW(close, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&glyph));

    // The toolbar's button and the band that holds the toolbar.
    const HIMAGELIST images = ImageStrip(instance, L"TOOLBARIMAGES", 32);
    SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    SendMessageW(toolbar, TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    int imageWidth = 0;
    int imageHeight = 0;
    ImageList_GetIconSize(images, &imageWidth, &imageHeight);
    SendMessageW(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(imageWidth, imageHeight));
    TBBUTTON update{};
    update.idCommand = 1007;
    update.fsState = TBSTATE_ENABLED;
    update.fsStyle = BTNS_BUTTON;
    update.iString = reinterpret_cast<INT_PTR>(L"GÜNCELLE");
    SendMessageW(toolbar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&update));
    SendMessageW(toolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(make.S(82), make.S(52)));
    SendMessageW(toolbar, TB_AUTOSIZE, 0, 0);
    RECT button{};
    SendMessageW(toolbar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&button));
    SetWindowPos(toolbar, nullptr, 0, 0, button.right, button.bottom, SWP_NOMOVE | SWP_NOZORDER);
    REBARBANDINFOW band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | RBBIM_SIZE;
    band.fStyle = RBBS_NOGRIPPER;
    band.hwndChild = toolbar;
    band.cxMinChild = static_cast<UINT>(button.right);
    band.cyMinChild = static_cast<UINT>(make.S(52));
    band.cx = static_cast<UINT>(make.S(kClientWidth));
    SendMessageW(coolBar, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX),
                                       ICC_BAR_CLASSES | ICC_COOL_CLASSES | ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = BareWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon =
        static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    windowClass.hIconSm = windowClass.hIcon;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = kClassName;
    if (RegisterClassExW(&windowClass) == 0) {
        return 1;
    }
    for (const wchar_t* name : {L"TPanel", L"TTabSheet", L"TImage"}) {
        WNDCLASSEXW containerClass = windowClass;
        containerClass.lpfnWndProc = ContainerProc;
        containerClass.hIcon = nullptr;
        containerClass.hIconSm = nullptr;
        containerClass.style = CS_HREDRAW | CS_VREDRAW;
        containerClass.lpszClassName = name;
        RegisterClassExW(&containerClass);
    }

    constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    constexpr DWORD exStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
    const int dpi = static_cast<int>(ScreenDpi());
    RECT frame{0, 0, MulDiv(kClientWidth, dpi, 96), MulDiv(kClientHeight, dpi, 96)};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;

    HWND window = CreateWindowExW(
        exStyle, kClassName, L"Pelorin Console", style, left, top, width, height, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    BuildControls(window, instance);
    ShowWindow(window, showCommand);
    UpdateWindow(window);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
