#include "formMainConsole/MainConsoleLayout.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "formMainConsole/MainConsoleIds.h"
#include "base/WideText.h"

namespace {

constexpr COLORREF clSilver = RGB(192, 192, 192);
constexpr COLORREF clNavy = RGB(0, 0, 128);
constexpr COLORREF clGray = RGB(128, 128, 128);
constexpr COLORREF clWhite = RGB(255, 255, 255);
constexpr COLORREF clYellow = RGB(255, 255, 0);
constexpr COLORREF clBlack = RGB(0, 0, 0);
constexpr COLORREF clRed = RGB(255, 0, 0);
constexpr COLORREF clGreen = RGB(0, 128, 0);
constexpr COLORREF clBlue = RGB(0, 0, 255);

constexpr FontStyle kSansSerif{.face = FontFace::MsSansSerif};
constexpr FontStyle kSansSerifBold{.face = FontFace::MsSansSerif, .bold = true};
constexpr FontStyle kFixedsys{.face = FontFace::Fixedsys, .turkish = true};
constexpr FontStyle kToolbarFont{.face = FontFace::Tahoma, .turkish = true};
constexpr FontStyle kSideTitle{
    .face = FontFace::TimesNewRoman, .pixels = 21, .bold = true, .italic = true, .turkish = true};

// Wrapped at the box's width, no scroll bars; ES_AUTOVSCROLL lets a replacement make more lines than it shows. A
// match found stays shown as selected while the find dialog has the focus.
constexpr DWORD kReadOnlyPane = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_NOHIDESEL;

// The table reads like the designer's layout, a control or two a row: kept as written.
// clang-format off
const ControlRow kTopRows[] = {
    // Areas: toolbar, bottom panel, left panel, tabs.
    // The cool bar's one band holds the toolbar, which sizes itself to its buttons.
    {.name = L"CoolBar1", .className = REBARCLASSNAMEW, .parent = nullptr, .height = 67,
     .style = CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER | WS_CLIPSIBLINGS, .align = Align::Top},
    {.name = L"ToolBar1", .className = TOOLBARCLASSNAMEW, .parent = L"CoolBar1",
     .style = TBSTYLE_FLAT | CCS_NORESIZE | CCS_NODIVIDER | CCS_NOPARENTALIGN, .font = kToolbarFont},
    {.name = L"Panel5", .className = kPanelClass, .parent = nullptr, .height = 36, .align = Align::Bottom},
    {.name = L"Panel4", .className = kPanelClass, .parent = nullptr, .width = 161, .align = Align::Left,
     .bevelInner = Bevel::Lowered, .borderWidth = 5},
    {.name = L"PageControl1", .className = WC_TABCONTROLW, .parent = nullptr,
     .style = WS_TABSTOP | WS_CLIPSIBLINGS, .align = Align::Client, .id = kIdPageControl1},

    // Left panel: the picture with the product name over its lower part.
    {.name = L"Image1", .className = kImageClass, .parent = L"Panel4", .align = Align::Client},
    {.name = L"Label12", .className = L"STATIC", .parent = L"Image1", .x = 11 - 6, .y = 264 - 6,
     .text = L"Pelorin", .font = kSideTitle, .look = {.transparent = true}, .autoSize = true},
    {.name = L"Label17", .className = L"STATIC", .parent = L"Image1", .x = 74 - 6, .y = 294 - 6,
     .text = L"Console", .font = kSideTitle, .look = {.text = clYellow, .transparent = true}, .autoSize = true},

    // The four tab sheets, their texts the tabs' captions; the first is shown, the others when their tab is chosen.
    {.name = L"TabSheet1", .className = kTabSheetClass, .parent = L"PageControl1", .text = L"Bağlantılar",
     .align = Align::Client},
    {.name = L"TabSheet2", .className = kTabSheetClass, .parent = L"PageControl1", .text = L"Dinleme Portları",
     .align = Align::Client, .hidden = true},
    {.name = L"TabSheet3", .className = kTabSheetClass, .parent = L"PageControl1", .text = L"Log",
     .align = Align::Client, .hidden = true},
    {.name = L"TabSheet4", .className = kTabSheetClass, .parent = L"PageControl1", .text = L"Otomatik Başlatma",
     .align = Align::Client, .hidden = true},

    // "Bağlantılar"
    {.name = L"Panel6", .className = kPanelClass, .parent = L"TabSheet1", .align = Align::Client},
    {.name = L"Panel3", .className = kPanelClass, .parent = L"Panel6", .x = 8, .y = 4, .width = 417,
     .height = 33, .bevelOuter = Bevel::Lowered, .bevelInner = Bevel::Raised},
    {.name = L"Label1", .className = L"STATIC", .parent = L"Panel3", .x = 8, .y = 10,
     .text = L"Aktif Bağlantı Sayısı:", .font = kSansSerif, .autoSize = true},
    {.name = L"Edit1", .className = L"EDIT", .parent = L"Panel3", .x = 109, .y = 6, .width = 36, .height = 20,
     .style = ES_READONLY | ES_AUTOHSCROLL, .font = kSansSerifBold, .look = {.text = clNavy, .background = clSilver}},
    {.name = L"Panel2", .className = kPanelClass, .parent = L"Panel6", .x = 8, .y = 79, .width = 417,
     .height = 211, .bevelOuter = Bevel::Lowered, .bevelInner = Bevel::Raised},
    {.name = L"Label13", .className = L"STATIC", .parent = L"Panel2", .x = 7, .y = 5, .width = 117, .height = 13,
     .style = SS_NOPREFIX, .text = L" Kullanıcı IP            ", .font = kSansSerifBold,
     .look = {.text = clWhite, .background = clGray}},
    {.name = L"Label14", .className = L"STATIC", .parent = L"Panel2", .x = 130, .y = 5, .width = 141,
     .height = 13, .style = SS_NOPREFIX, .text = L" Yenileme Zamanı          ", .font = kSansSerifBold,
     .look = {.text = clWhite, .background = clGray}},
    {.name = L"Memo1", .className = L"EDIT", .parent = L"Panel2", .x = 8, .y = 24, .width = 401, .height = 137,
     .style = kReadOnlyPane | WS_VSCROLL | WS_TABSTOP, .exStyle = WS_EX_CLIENTEDGE, .font = kFixedsys,
     .look = {.text = clBlack}},

    // "Dinleme Portları"
    {.name = L"Panel8", .className = kPanelClass, .parent = L"TabSheet2", .align = Align::Client,
     .bevelOuter = Bevel::Lowered},
    {.name = L"Panel9", .className = kPanelClass, .parent = L"Panel8", .height = 17, .align = Align::Top,
     .bevelOuter = Bevel::Raised},
    {.name = L"Memo3", .className = L"EDIT", .parent = L"Panel8", .style = kReadOnlyPane,
     .exStyle = WS_EX_CLIENTEDGE, .font = kFixedsys, .align = Align::Client},

    // "Log"
    {.name = L"Panel10", .className = kPanelClass, .parent = L"TabSheet3", .align = Align::Client,
     .bevelOuter = Bevel::Lowered},
    {.name = L"Panel11", .className = kPanelClass, .parent = L"Panel10", .height = 17, .align = Align::Top,
     .bevelOuter = Bevel::Raised},
    {.name = L"MemoLog", .className = L"EDIT", .parent = L"Panel10", .style = kReadOnlyPane,
     .exStyle = WS_EX_CLIENTEDGE, .font = kFixedsys, .align = Align::Client},

    // "Otomatik Başlatma": the companion programs' rows stand on this panel, then the rest of the tab.
    {.name = L"Panel7", .className = kPanelClass, .parent = L"TabSheet4", .align = Align::Client,
     .bevelOuter = Bevel::Lowered, .bevelInner = Bevel::Raised},
};

const ControlRow kLaterRows[] = {
    {.name = L"ChkTcmbKurGetir", .className = L"BUTTON", .parent = L"Panel7", .x = 16, .y = 251, .width = 265,
     .height = 17, .style = BS_AUTOCHECKBOX | WS_TABSTOP, .text = L"TCMB Kurlarını otomatik olarak veritabanına getir"},
    {.name = L"ChkMesajAl", .className = L"BUTTON", .parent = L"Panel7", .x = 16, .y = 266, .width = 313,
     .height = 17, .style = BS_AUTOCHECKBOX | WS_TABSTOP,
     .text = L"varnoska.com.tr sitesi üzerinden bildirim mesajları alınacak"},
    {.name = L"BitBtn2", .className = L"BUTTON", .parent = L"Panel7", .x = 16, .y = 286, .width = 113, .height = 25,
     .style = BS_DEFPUSHBUTTON | WS_TABSTOP, .text = L"&Ayarları Kaydet", .id = kIdBitBtn2},
    {.name = L"Label10", .className = L"STATIC", .parent = L"Panel7", .x = 135, .y = 296, .width = 284, .height = 13,
     .style = SS_NOPREFIX, .text = L"(Otomatik tekrar: Uygulama her yeni günde yeniden başlatılır)",
     .font = kSansSerif, .look = {.text = clGray}},

    // Bottom panel.
    {.name = L"txtVersion", .className = L"STATIC", .parent = L"Panel5", .x = 11, .y = 6, .style = SS_NOPREFIX,
     .text = L"Uyarlama: ", .font = kSansSerifBold, .look = {.text = clNavy}, .autoSize = true,
     .roomUntil = L"LabelPort"},
    {.name = L"Label18", .className = L"STATIC", .parent = L"Panel5", .x = 11, .y = 22, .text = L"V4",
     .autoSize = true},
    {.name = L"LabelPort", .className = L"STATIC", .parent = L"Panel5", .x = 244, .y = 8, .style = SS_NOPREFIX,
     .text = L"[]", .font = kSansSerifBold, .autoSize = true, .roomUntil = L"BitBtn1"},
    {.name = L"BitBtn1", .className = L"BUTTON", .parent = L"Panel5", .x = 493, .y = 6, .width = 97,
     .height = 24, .style = BS_PUSHBUTTON | WS_TABSTOP, .text = L"&Kapat", .anchorRight = true,
     .anchorBottom = true, .id = kIdBitBtn1},
};
// clang-format on

// The buttons right of each row's boxes, one column each: what a click sends for the row's program, and where the
// button stands.
struct CommandColumn {
    CompanionCommand command;
    const wchar_t* glyph;
    int x, width;
};
constexpr CommandColumn kCommandColumns[] = {
    {CompanionCommand::Run, L"RUNGLYPH", 119, 145},
    {CompanionCommand::Close, L"STOPGLYPH", 268, 63},
};
constexpr std::size_t kCommandCount = std::size(kCommandColumns);
// The operator sends every command by its button.
static_assert(kCommandCount == kCompanionCommandCount, "a command column for each companion command");

struct RowNames {
    const wchar_t *label, *pathEdit, *browseButton, *autoRunBox, *autoRestartBox, *lamp;
    // In the order of kCommandColumns. The close buttons' names do not follow the rows: row 3 has BitBtn6, row 4
    // BitBtn5.
    std::array<const wchar_t*, kCommandCount> commands;
};
constexpr RowNames kRowNames[kCompanionCount] = {
    {L"Label4",
     L"EditHalvarDosyaYolu",
     L"Button1",
     L"ChkHalvarAutoRun",
     L"ChkHalvarAutoRestart",
     L"PanelHalvarStatus",
     {L"BitBtnHalvarRun", L"BitBtn3"}},
    {L"Label15",
     L"EditPennickDosyaYolu",
     L"Button2",
     L"ChkPennickAutoRun",
     L"ChkPennickAutoRestart",
     L"PanelPennickStatus",
     {L"BitBtnPennickRun", L"BitBtn4"}},
    {L"Label16",
     L"EditSorventDosyaYolu",
     L"Button3",
     L"ChkSorventAutoRun",
     L"ChkSorventAutoRestart",
     L"PanelSorventStatus",
     {L"BitBtnSorventRun", L"BitBtn6"}},
    {L"Label11",
     L"EditTamriskDosyaYolu",
     L"Button4",
     L"ChkTamriskAutoRun",
     L"ChkTamriskAutoRestart",
     L"PanelTamriskStatus",
     {L"BitBtnTamriskRun", L"BitBtn5"}},
};
// A command column added without its buttons' names would leave them null.
constexpr bool NamesEveryButton(const RowNames& row) {
    return std::ranges::find(row.commands, nullptr) == row.commands.end();
}
static_assert(std::ranges::all_of(kRowNames, NamesEveryButton), "a designer name for each command button of each row");

struct CompanionRowTable {
    std::array<std::array<CompanionCommandButton, kCommandCount>, kCompanionCount> commands;
    std::array<CompanionRowControls, kCompanionCount> rows;
};

const CompanionRowTable& CompanionRowsTable() {
    static const CompanionRowTable table = [] {
        CompanionRowTable built{};
        for (std::size_t row = 0; row < kCompanionCount; ++row) {
            const RowNames& names = kRowNames[row];
            for (std::size_t column = 0; column < kCommandCount; ++column) {
                const CommandColumn& command = kCommandColumns[column];
                built.commands[row][column] = {names.commands[column],
                                               CommandButtonId(row, column),
                                               command.command,
                                               CommandRowOf(command.command).caption,
                                               command.glyph};
            }
            built.rows[row] = {names.label,
                               names.pathEdit,
                               names.browseButton,
                               names.autoRunBox,
                               names.autoRestartBox,
                               names.lamp,
                               BrowseButtonId(row),
                               built.commands[row]};
        }
        return built;
    }();
    return table;
}

// Where each row stands on Panel7: every row has the same shape, only its tops differ.
struct RowTops {
    int label, pathEdit, autoRun, autoRestart, buttons;
};
constexpr RowTops kRowTops[kCompanionCount] = {
    {15, 9, 32, 47, 36}, {75, 70, 92, 108, 97}, {138, 131, 156, 172, 158}, {197, 190, 215, 231, 217}};

// One program's row, in the tab order of its controls: browse, the two boxes, the command buttons.
void AddCompanionRow(std::vector<ControlRow>& rows, std::size_t row, const wchar_t* caption) {
    const CompanionRowControls& names = CompanionRowsTable().rows[row];
    const RowTops& top = kRowTops[row];
    // Row 2 stands one pixel further right, but for its label and its path edit, which is one pixel wider.
    const int dx = row == 1 ? 1 : 0;
    const FontStyle sansSerif{.face = FontFace::MsSansSerif};
    // clang-format off
    rows.push_back({.name = names.label, .className = L"STATIC", .parent = L"Panel7", .y = top.label,
                    .height = 13, .style = SS_NOPREFIX, .text = caption, .font = sansSerif, .look = {.text = clRed},
                    .autoSize = true, .rightEdge = 75});
    rows.push_back({.name = names.pathEdit, .className = L"EDIT", .parent = L"Panel7", .x = 79, .y = top.pathEdit,
                    .width = 310 + dx, .height = 21, .style = ES_READONLY | ES_AUTOHSCROLL,
                    .look = {.background = GetSysColor(COLOR_INFOBK)}});
    rows.push_back({.name = names.browseButton, .className = L"BUTTON", .parent = L"Panel7", .x = 395 + dx,
                    .y = top.pathEdit, .width = 25, .height = 21, .style = BS_PUSHBUTTON | WS_TABSTOP,
                    .text = L". . .", .id = names.browseId});
    rows.push_back({.name = names.autoRunBox, .className = L"BUTTON", .parent = L"Panel7", .x = 16 + dx,
                    .y = top.autoRun, .width = 97, .height = 17, .style = BS_AUTOCHECKBOX | WS_TABSTOP,
                    .text = L"Otomatik çalıştır", .font = sansSerif, .look = {.text = clGreen}});
    rows.push_back({.name = names.autoRestartBox, .className = L"BUTTON", .parent = L"Panel7", .x = 16 + dx,
                    .y = top.autoRestart, .width = 97, .height = 17, .style = BS_AUTOCHECKBOX | WS_TABSTOP,
                    .text = L"Otomatik tekrar", .font = sansSerif, .look = {.text = clBlue}});
    // clang-format on
    // The captions live as long as the rows that point at them.
    static const std::array<std::wstring, kCommandCount> captions = [] {
        std::array<std::wstring, kCommandCount> texts;
        for (std::size_t column = 0; column < kCommandCount; ++column)
            texts[column] = AsWide(CommandRowOf(kCommandColumns[column].command).caption);
        return texts;
    }();
    for (std::size_t column = 0; column < kCommandCount; ++column) {
        const CompanionCommandButton& button = names.commands[column];
        rows.push_back({.name = button.name,
                        .className = L"BUTTON",
                        .parent = L"Panel7",
                        .x = kCommandColumns[column].x + dx,
                        .y = top.buttons,
                        .width = kCommandColumns[column].width,
                        .height = 25,
                        .style = BS_PUSHBUTTON | WS_TABSTOP,
                        .text = captions[column].c_str(),
                        .id = button.id});
    }
    // clang-format off
    rows.push_back({.name = names.lamp, .className = kPanelClass, .parent = L"Panel7", .x = 335 + dx,
                    .y = top.buttons, .width = 82, .height = 25, .text = L"Çalışmıyor", .look = {.background = clSilver},
                    .bevelOuter = Bevel::Raised});
    // clang-format on
}

} // namespace

std::span<const ControlRow> MainConsoleControls() {
    // The captions live as long as the rows that point at them.
    static const std::array<std::wstring, kCompanionCount> captions = [] {
        std::array<std::wstring, kCompanionCount> texts;
        for (std::size_t row = 0; row < kCompanionCount; ++row)
            texts[row] = AsWide(kCompanionPrograms[row].name);
        return texts;
    }();
    static const std::vector<ControlRow> rows = [] {
        std::vector<ControlRow> all(std::begin(kTopRows), std::end(kTopRows));
        for (std::size_t row = 0; row < kCompanionCount; ++row)
            AddCompanionRow(all, row, captions[row].c_str());
        all.insert(all.end(), std::begin(kLaterRows), std::end(kLaterRows));
        return all;
    }();
    return rows;
}

std::span<const wchar_t* const> TabSheets() {
    static constexpr auto kSheets =
        std::to_array<const wchar_t*>({L"TabSheet1", L"TabSheet2", L"TabSheet3", L"TabSheet4"});
    static_assert(kSheets.size() == kCompanionTabIndex + 1, "a sheet for each pane, then the companion tab's");
    return kSheets;
}

const wchar_t* PaneMemoName(PaneName pane) {
    static constexpr auto kMemos = std::to_array<const wchar_t*>({L"Memo1", L"Memo3", L"MemoLog"});
    static_assert(kMemos.size() == kPaneCount, "a memo for each pane");
    return kMemos.at(static_cast<std::size_t>(pane));
}

const std::array<CompanionRowControls, kCompanionCount>& CompanionRows() { return CompanionRowsTable().rows; }
