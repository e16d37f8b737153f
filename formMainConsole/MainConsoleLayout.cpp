#include "formMainConsole/MainConsoleLayout.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <string_view>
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
constexpr COLORREF clLime = RGB(0, 255, 0);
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
constexpr ControlRow kTopRows[] = {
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

constexpr ControlRow kLaterRows[] = {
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

constexpr std::size_t kCommandCount = kCommandColumns.size();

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

// The designer name of a control of a companion program's row.
constexpr const wchar_t* DesignerName(std::size_t row, CompanionPart part) {
    const RowNames& names = kRowNames[row];
    switch (part) {
    case CompanionPart::Label: return names.label;
    case CompanionPart::PathEdit: return names.pathEdit;
    case CompanionPart::BrowseButton: return names.browseButton;
    case CompanionPart::AutoRunBox: return names.autoRunBox;
    case CompanionPart::AutoRestartBox: return names.autoRestartBox;
    case CompanionPart::Lamp: return names.lamp;
    case CompanionPart::FirstCommand: break; // and the command columns after it
    }
    return names.commands.at(CommandColumnOf(part));
}

// The button's row and part from its id, as MainConsoleIds.h gives them.
constexpr std::optional<CompanionButton> ButtonOf(int id) {
    const int browse = id - BrowseButtonId(0);
    if (browse >= 0 && browse < static_cast<int>(kCompanionCount))
        return CompanionButton{static_cast<std::size_t>(browse), CompanionPart::BrowseButton};
    const int command = id - CommandButtonId(0, 0);
    if (command < 0) return std::nullopt;
    const int perColumn = CommandButtonId(0, 1) - CommandButtonId(0, 0);
    const auto row = static_cast<std::size_t>(command % perColumn);
    const auto column = static_cast<std::size_t>(command / perColumn);
    if (row >= kCompanionCount || column >= kCommandCount) return std::nullopt;
    return CompanionButton{row, CommandPart(column)};
}

// Each typed name is the place of the row that holds its designer name.
constexpr std::size_t kFirstCompanionRow = static_cast<std::size_t>(MainControl::FirstCompanionRow);
constexpr std::size_t kFirstLaterRow = static_cast<std::size_t>(MainControl::ChkTcmbKurGetir);
static_assert(std::size(kTopRows) == kFirstCompanionRow, "a name for each row before the companion programs' rows");
static_assert(kFirstLaterRow + std::size(kLaterRows) == kMainControlCount, "a name for each row after them");

constexpr std::wstring_view NameAt(MainControl control) {
    const auto place = static_cast<std::size_t>(control);
    if (place < kFirstCompanionRow) return kTopRows[place].name;
    if (place >= kFirstLaterRow) return kLaterRows[place - kFirstLaterRow].name;
    const std::size_t companion = place - kFirstCompanionRow;
    return DesignerName(companion / kCompanionPartCount, static_cast<CompanionPart>(companion % kCompanionPartCount));
}

struct Place {
    MainControl control;
    std::wstring_view name;
};
// Every name outside the companion programs' rows, in order; those rows are made in the order of CompanionPart.
constexpr Place kPlaces[] = {
    {MainControl::CoolBar1, L"CoolBar1"},
    {MainControl::ToolBar1, L"ToolBar1"},
    {MainControl::Panel5, L"Panel5"},
    {MainControl::Panel4, L"Panel4"},
    {MainControl::PageControl1, L"PageControl1"},
    {MainControl::Image1, L"Image1"},
    {MainControl::Label12, L"Label12"},
    {MainControl::Label17, L"Label17"},
    {MainControl::TabSheet1, L"TabSheet1"},
    {MainControl::TabSheet2, L"TabSheet2"},
    {MainControl::TabSheet3, L"TabSheet3"},
    {MainControl::TabSheet4, L"TabSheet4"},
    {MainControl::Panel6, L"Panel6"},
    {MainControl::Panel3, L"Panel3"},
    {MainControl::Label1, L"Label1"},
    {MainControl::Edit1, L"Edit1"},
    {MainControl::Panel2, L"Panel2"},
    {MainControl::Label13, L"Label13"},
    {MainControl::Label14, L"Label14"},
    {MainControl::Memo1, L"Memo1"},
    {MainControl::Panel8, L"Panel8"},
    {MainControl::Panel9, L"Panel9"},
    {MainControl::Memo3, L"Memo3"},
    {MainControl::Panel10, L"Panel10"},
    {MainControl::Panel11, L"Panel11"},
    {MainControl::MemoLog, L"MemoLog"},
    {MainControl::Panel7, L"Panel7"},
    {MainControl::ChkTcmbKurGetir, L"ChkTcmbKurGetir"},
    {MainControl::ChkMesajAl, L"ChkMesajAl"},
    {MainControl::BitBtn2, L"BitBtn2"},
    {MainControl::Label10, L"Label10"},
    {MainControl::txtVersion, L"txtVersion"},
    {MainControl::Label18, L"Label18"},
    {MainControl::LabelPort, L"LabelPort"},
    {MainControl::BitBtn1, L"BitBtn1"},
};
static_assert(
    [] {
        std::size_t next = 0;
        for (const Place& place : kPlaces) {
            if (next == kFirstCompanionRow) next = kFirstLaterRow;
            if (static_cast<std::size_t>(place.control) != next++ || NameAt(place.control) != place.name) return false;
        }
        return next == kMainControlCount;
    }(),
    "each row where its name says");

// The companion programs' rows stand on this panel.
constexpr const wchar_t* kCompanionParent = L"Panel7";

// A row's parent is a row before it, and the control that a label's room ends before is a row of the layout: a
// name that the layout does not hold fails here, not when the window opens.
constexpr bool Named(std::wstring_view name, std::size_t before) {
    for (std::size_t place = 0; place < before; ++place)
        if (NameAt(static_cast<MainControl>(place)) == name) return true;
    return false;
}
constexpr const ControlRow* RowAt(std::size_t place) {
    if (place < kFirstCompanionRow) return &kTopRows[place];
    if (place >= kFirstLaterRow) return &kLaterRows[place - kFirstLaterRow];
    return nullptr; // made by CompanionRow, on kCompanionParent
}
static_assert(
    [] {
        if (!Named(kCompanionParent, kFirstCompanionRow)) return false;
        for (std::size_t place = 0; place < kMainControlCount; ++place) {
            const ControlRow* row = RowAt(place);
            if (!row) continue;
            if (row->parent && !Named(row->parent, place)) return false;
            if (row->roomUntil && !Named(row->roomUntil, kMainControlCount)) return false;
        }
        return true;
    }(),
    "each parent a row before its children, each control a label's room ends before a row of the layout");

// The tabs follow the sheets' rows, which stand in the order of kTabSheets.
static_assert(
    [] {
        std::size_t tab = 0;
        for (std::size_t place = 0; place < std::size(kTopRows); ++place) {
            const ControlRow& row = kTopRows[place];
            if (row.parent == nullptr || std::wstring_view(row.parent) != L"PageControl1") continue;
            if (tab == kTabSheets.size() || static_cast<std::size_t>(kTabSheets[tab++]) != place) return false;
        }
        return tab == kTabSheets.size();
    }(),
    "a tab for each sheet, in the order of kTabSheets");

// Every companion button's id leads back to its row and part.
static_assert(
    [] {
        for (std::size_t row = 0; row < kCompanionCount; ++row) {
            const auto browse = ButtonOf(BrowseButtonId(row));
            if (!browse || browse->row != row || browse->part != CompanionPart::BrowseButton) return false;
            for (std::size_t column = 0; column < kCommandCount; ++column) {
                const auto command = ButtonOf(CommandButtonId(row, column));
                if (!command || command->row != row || command->part != CommandPart(column)) return false;
            }
        }
        return !ButtonOf(BrowseButtonId(kCompanionCount)) && !ButtonOf(CommandButtonId(kCompanionCount, 0)) &&
               !ButtonOf(CommandButtonId(0, kCommandCount)) && !ButtonOf(kIdBitBtn2) && !ButtonOf(kIdPageControl1);
    }(),
    "an id for each companion button and its row and part from it");

// Where each row stands on Panel7: every row has the same shape, only its tops differ.
struct RowTops {
    int label, pathEdit, autoRun, autoRestart, buttons;
};
constexpr RowTops kRowTops[kCompanionCount] = {
    {15, 9, 32, 47, 36}, {75, 70, 92, 108, 97}, {138, 131, 156, 172, 158}, {197, 190, 215, 231, 217}};

// The strings that the rows point at, made once.
struct RowTexts {
    std::array<std::wstring, kCompanionCount> captions; // the programs' names, the rows' labels
    std::array<std::wstring, kCommandCount> commands;   // the command buttons' captions
    std::wstring lamp;                                  // a lamp before the first report
};
const RowTexts& CompanionRowTexts() {
    static const RowTexts texts = [] {
        RowTexts made;
        for (std::size_t row = 0; row < kCompanionCount; ++row)
            made.captions[row] = AsWide(kCompanionPrograms[row].name);
        for (std::size_t column = 0; column < kCommandCount; ++column)
            made.commands[column] = AsWide(CommandRowOf(kCommandColumns[column].command).caption);
        made.lamp = AsWide(LampCaption(false));
        return made;
    }();
    return texts;
}

// One control of a program's row.
ControlRow CompanionRow(std::size_t row, CompanionPart part) {
    const RowTexts& texts = CompanionRowTexts();
    const RowTops& top = kRowTops[row];
    const wchar_t* const name = DesignerName(row, part);
    // Row 2 stands one pixel further right, but for its label and its path edit, which is one pixel wider.
    const int dx = row == 1 ? 1 : 0;
    // clang-format off
    switch (part) {
    case CompanionPart::Label:
        return {.name = name, .className = L"STATIC", .parent = kCompanionParent, .y = top.label, .height = 13,
                .style = SS_NOPREFIX, .text = texts.captions[row].c_str(), .font = kSansSerif, .look = {.text = clRed},
                .autoSize = true, .rightEdge = 75};
    case CompanionPart::PathEdit:
        return {.name = name, .className = L"EDIT", .parent = kCompanionParent, .x = 79, .y = top.pathEdit,
                .width = 310 + dx, .height = 21, .style = ES_READONLY | ES_AUTOHSCROLL,
                .look = {.background = GetSysColor(COLOR_INFOBK)}};
    case CompanionPart::BrowseButton:
        return {.name = name, .className = L"BUTTON", .parent = kCompanionParent, .x = 395 + dx, .y = top.pathEdit,
                .width = 25, .height = 21, .style = BS_PUSHBUTTON | WS_TABSTOP, .text = L". . .",
                .id = BrowseButtonId(row)};
    case CompanionPart::AutoRunBox:
        return {.name = name, .className = L"BUTTON", .parent = kCompanionParent, .x = 16 + dx, .y = top.autoRun,
                .width = 97, .height = 17, .style = BS_AUTOCHECKBOX | WS_TABSTOP, .text = L"Otomatik çalıştır",
                .font = kSansSerif, .look = {.text = clGreen}};
    case CompanionPart::AutoRestartBox:
        return {.name = name, .className = L"BUTTON", .parent = kCompanionParent, .x = 16 + dx, .y = top.autoRestart,
                .width = 97, .height = 17, .style = BS_AUTOCHECKBOX | WS_TABSTOP, .text = L"Otomatik tekrar",
                .font = kSansSerif, .look = {.text = clBlue}};
    case CompanionPart::FirstCommand: break; // and the command columns after it
    case CompanionPart::Lamp:
        return {.name = name, .className = kPanelClass, .parent = kCompanionParent, .x = 335 + dx, .y = top.buttons,
                .width = 82, .height = 25, .text = texts.lamp.c_str(),
                .look = {.background = LampColor(LampLook::NotYetReported)}, .bevelOuter = Bevel::Raised};
    }
    const std::size_t column = CommandColumnOf(part);
    const CommandColumn& command = kCommandColumns.at(column);
    return {.name = name, .className = L"BUTTON", .parent = kCompanionParent, .x = command.x + dx, .y = top.buttons,
            .width = command.width, .height = 25, .style = BS_PUSHBUTTON | WS_TABSTOP,
            .text = texts.commands[column].c_str(), .id = CommandButtonId(row, column)};
    // clang-format on
}

} // namespace

std::span<const ControlRow> MainConsoleControls() {
    static const std::vector<ControlRow> rows = [] {
        std::vector<ControlRow> all(std::begin(kTopRows), std::end(kTopRows));
        for (std::size_t row = 0; row < kCompanionCount; ++row)
            for (std::size_t part = 0; part < kCompanionPartCount; ++part)
                all.push_back(CompanionRow(row, static_cast<CompanionPart>(part)));
        all.insert(all.end(), std::begin(kLaterRows), std::end(kLaterRows));
        return all;
    }();
    return rows;
}

std::optional<CompanionButton> CompanionButtonOf(int id) { return ButtonOf(id); }

COLORREF LampColor(LampLook look) {
    switch (look) {
    case LampLook::NotYetReported: return clSilver;
    case LampLook::Running: return clLime;
    case LampLook::NotRunning: return clRed;
    }
    return clSilver;
}
