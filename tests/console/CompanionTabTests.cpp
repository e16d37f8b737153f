// The tab "Otomatik Başlatma" on the real console: TulPaths.ini beside the scratch copy of the .exe, loaded at
// start, written by "&Ayarları Kaydet" and followed by READSETTINGS: to the announced command port; browsing
// through the open dialog answered as a person would; the eight run and close buttons; the lamps that PRGSTAT:
// sets, read from the screen, and their tooltips.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ConsoleSession.h"
#include "HostShell.h"
#include "ModalBox.h"
#include "SettingsFileText.h"
#include "WinePath.h"
#include "base/Handles.h"
#include "base/HeldFile.h"
#include "base/WideText.h"

#include <commctrl.h>
#include <dlgs.h>

namespace console_test {
namespace {

using namespace harness;

constexpr std::uint16_t kCommandPort = 44471;
// What a command before the first SERVER says.
constexpr std::wstring_view kPortNotKnownYet =
    L"Servisin komut portu henüz bilinmiyor: servis kendini SERVER ile bildirmedi, servise hiçbir şey "
    L"gönderilmedi. Servis yanıt verince yeniden deneyin.";
const std::wstring kTitle = L"Tulvaro Pelorin Console";

const wchar_t* const kPrograms[] = {L"Halvar", L"Pennick", L"Sorvent", L"Tamrisk"};
const wchar_t* const kLamps[] = {
    L"PanelHalvarStatus", L"PanelPennickStatus", L"PanelSorventStatus", L"PanelTamriskStatus"};

std::wstring Field(const wchar_t* prefix, std::size_t row, const wchar_t* suffix) {
    return prefix + std::wstring(kPrograms[row]) + suffix;
}
std::wstring PathEdit(std::size_t row) { return Field(L"Edit", row, L"DosyaYolu"); }
std::wstring AutoRunBox(std::size_t row) { return Field(L"Chk", row, L"AutoRun"); }
std::wstring AutoRestartBox(std::size_t row) { return Field(L"Chk", row, L"AutoRestart"); }

std::wstring DefaultPath(std::size_t row) { return DefaultCompanionPath(kPrograms[row]); }

// A settings file as lines of sections and keys, in file order: (section, "") opens a section.
using IniLine = std::pair<std::wstring, std::wstring>;

// The fourteen keys as a first save writes them, for the given switches.
std::vector<std::wstring> FirstSaveLines(const std::vector<std::wstring>& paths, const bool (&autoRun)[4],
                                         const bool (&autoRestart)[4], bool kurGetir, bool mesajAl) {
    auto flag = [](bool on) { return std::wstring(on ? L"1" : L"0"); };
    std::vector<std::wstring> lines;
    for (std::size_t row = 0; row < 4; ++row) {
        lines.push_back(std::wstring(L"[") + kPrograms[row] + L"]");
        lines.push_back(L"DosyaYolu=" + paths[row]);
        lines.push_back(L"AutoRun=" + flag(autoRun[row]));
        lines.push_back(L"AutoRestart=" + flag(autoRestart[row]));
    }
    lines.push_back(L"[Kurlar]");
    lines.push_back(L"OtomatikKurGetir=" + flag(kurGetir));
    lines.push_back(L"[Mesaj]");
    lines.push_back(L"MesajAl=" + flag(mesajAl));
    return lines;
}

// What a modal box of the console said, answered with its one button.
struct AnsweredBox {
    std::wstring message;
    bool icon = false;
};

std::optional<AnsweredBox> AnswerBox(ConsoleSession& session, std::chrono::milliseconds timeout = kPatience) {
    const HWND box = WaitForDialog(session.Process().Id(), kTitle, timeout);
    if (box == nullptr) {
        return std::nullopt;
    }
    AnsweredBox seen{DialogMessageOf(box), HasIcon(box)};
    PressButton(box, L"TAMAM");
    WaitUntil([&] { return !IsWindow(box); });
    return seen;
}

// A console of its own with TulPaths.ini laid out beside it (none when tulPaths is empty), on its fourth tab.
class CompanionConsole {
public:
    explicit CompanionConsole(const std::string& tulPaths = {}) {
        if (!tulPaths.empty()) {
            session_.Folder().WriteFile(L"TulPaths.ini", tulPaths);
        }
        started_ = session_.Start() && SelectTabByKeys(session_.Control(L"PageControl1"), 3);
    }
    bool Started() const { return started_; }
    ConsoleSession& Session() { return session_; }
    std::wstring Text(std::wstring_view name) const { return session_.Text(name); }
    int Check(std::wstring_view name) const { return CheckStateOf(session_.Control(name)); }
    std::wstring TulPathsFile() const { return session_.Folder().PathOf(L"TulPaths.ini"); }
    std::string TulPaths() const { return session_.Folder().ReadFile(L"TulPaths.ini"); }

    // Gives the console the command port at which the test listens, and waits until it shows it.
    bool Announce() { return session_.AnnounceCommandPort(kCommandPort); }
    // Presses "&Ayarları Kaydet" and answers the box that follows.
    std::optional<AnsweredBox> Save() {
        Click(session_.Control(L"BitBtn2"));
        return AnswerBox(session_);
    }
    void Tick(std::wstring_view box) {
        const int before = Check(box);
        Click(session_.Control(box));
        WaitUntil([&] { return Check(box) != before; });
    }

private:
    ConsoleSession session_;
    bool started_ = false;
};

// A console with TulPaths.ini beside it, on its fourth tab, given the command port at which the test listens.
struct AnnouncedConsole {
    explicit AnnouncedConsole(const std::string& tulPaths) : console(tulPaths) {}
    bool Ready() { return console.Started() && console.Announce(); }

    CompanionConsole console;
    FakeService commands{TestSecret(), kCommandPort};
};

// ---------------------------------------------------------------------------------------------------------------
// Layout

struct RowPlace {
    int labelTop, editTop, autoRunTop, autoRestartTop, buttonTop;
};
constexpr RowPlace kRowPlaces[] = {
    {15, 9, 32, 47, 36}, {75, 70, 92, 108, 97}, {138, 131, 156, 172, 158}, {197, 190, 215, 231, 217}};
const wchar_t* const kLabels[] = {L"Label4", L"Label15", L"Label16", L"Label11"};
const wchar_t* const kBrowse[] = {L"Button1", L"Button2", L"Button3", L"Button4"};
const wchar_t* const kRun[] = {L"BitBtnHalvarRun", L"BitBtnPennickRun", L"BitBtnSorventRun", L"BitBtnTamriskRun"};
const wchar_t* const kClose[] = {L"BitBtn3", L"BitBtn4", L"BitBtn6", L"BitBtn5"};

struct TabPlace {
    std::wstring control;
    LONG left, top, width, height; // -1: follows the text, not checked here
    const wchar_t* text;
};

TEST(CompanionLayout, PlacesEveryControlOnPanel7AsDesignedWithItsTextAndTabOrder) {
    CompanionConsole console;
    ASSERT_TRUE(console.Started());
    HWND panel = console.Session().Control(L"Panel7");
    ASSERT_NE(panel, nullptr);
    std::vector<TabPlace> places;
    for (std::size_t row = 0; row < 4; ++row) {
        const RowPlace& p = kRowPlaces[row];
        const LONG dx = row == 1 ? 1 : 0; // row 2 stands one pixel further right
        places.push_back({kLabels[row], -1, p.labelTop, -1, 13, kPrograms[row]});
        places.push_back({PathEdit(row), 79, p.editTop, 310 + dx, 21, nullptr});
        places.push_back({kBrowse[row], 395 + dx, p.editTop, 25, 21, L". . ."});
        places.push_back({AutoRunBox(row), 16 + dx, p.autoRunTop, 97, 17, L"Otomatik çalıştır"});
        places.push_back({AutoRestartBox(row), 16 + dx, p.autoRestartTop, 97, 17, L"Otomatik tekrar"});
        places.push_back({kRun[row], 119 + dx, p.buttonTop, 145, 25, L"Çalıştır/Yeniden Başlat"});
        places.push_back({kClose[row], 268 + dx, p.buttonTop, 63, 25, L"Kapat"});
        places.push_back({kLamps[row], 335 + dx, p.buttonTop, 82, 25, L"Çalışmıyor"});
    }
    places.push_back({L"ChkTcmbKurGetir", 16, 251, 265, 17, L"TCMB Kurlarını otomatik olarak veritabanına getir"});
    places.push_back({L"ChkMesajAl", 16, 266, 313, 17, nullptr});
    places.push_back({L"BitBtn2", 16, 286, 113, 25, L"&Ayarları Kaydet"});
    // The note's top, width and height are the designed ones only where the platform's font fits its text there:
    // TextFitTests checks them.
    places.push_back({L"Label10", 135, -1, -1, -1, L"(Otomatik tekrar: Uygulama her yeni günde yeniden başlatılır)"});
    for (const auto& place : places) {
        const auto found = FindControls(console.Session().Main(), place.control);
        ASSERT_EQ(found.size(), 1u) << Printable(place.control);
        const RECT r = RectIn(found.front(), panel);
        EXPECT_EQ(GetParent(found.front()), panel) << Printable(place.control);
        if (place.top >= 0) {
            EXPECT_EQ(r.top, place.top) << Printable(place.control);
        }
        if (place.left >= 0) {
            EXPECT_EQ(r.left, place.left) << Printable(place.control);
        } else {
            EXPECT_EQ(r.right, 75) << Printable(place.control) << ": a label's right edge stays at 75";
        }
        if (place.width >= 0) {
            EXPECT_EQ(Width(r), place.width) << Printable(place.control);
        }
        if (place.height >= 0) {
            EXPECT_EQ(Height(r), place.height) << Printable(place.control);
        }
        if (place.text != nullptr) {
            EXPECT_EQ(TextOf(found.front()), place.text) << Printable(place.control);
        }
    }
    EXPECT_TRUE(
        TextOf(console.Session().Control(L"ChkMesajAl")).ends_with(L" sitesi üzerinden bildirim mesajları alınacak"));
    for (std::size_t row = 0; row < 4; ++row) {
        HWND edit = console.Session().Control(PathEdit(row));
        EXPECT_TRUE(HasStyle(edit, ES_READONLY)) << row;
        EXPECT_FALSE(HasStyle(edit, WS_TABSTOP | WS_BORDER)) << row;
        EXPECT_FALSE(HasExStyle(edit, WS_EX_CLIENTEDGE)) << row;
    }
    EXPECT_EQ(StyleOf(console.Session().Control(L"BitBtn2")) & BS_TYPEMASK, BS_DEFPUSHBUTTON);

    // Tab goes through each row in turn, then the two switches and the save button, and round again.
    std::vector<std::wstring> order;
    for (std::size_t row = 0; row < 4; ++row) {
        for (const std::wstring& name : {std::wstring(kBrowse[row]),
                                         AutoRunBox(row),
                                         AutoRestartBox(row),
                                         std::wstring(kRun[row]),
                                         std::wstring(kClose[row])}) {
            order.push_back(name);
        }
    }
    order.insert(order.end(), {L"ChkTcmbKurGetir", L"ChkMesajAl", L"BitBtn2"});
    HWND at = console.Session().Control(order.front());
    for (std::size_t i = 1; i < order.size(); ++i) {
        at = GetNextDlgTabItem(panel, at, FALSE);
        EXPECT_EQ(DesignerNameOf(at), order[i]) << "after " << Printable(order[i - 1]);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Loading

TEST(CompanionLoading, WithoutAFileShowsTheDefaultPathsAndOnlyMesajAlTickedAndWritesNothing) {
    CompanionConsole console;
    ASSERT_TRUE(console.Started());
    ASSERT_FALSE(ProgramFilesDir().empty());
    for (std::size_t row = 0; row < 4; ++row) {
        EXPECT_EQ(console.Text(PathEdit(row)), DefaultPath(row)) << row;
        EXPECT_EQ(console.Check(AutoRunBox(row)), BST_UNCHECKED) << row;
        EXPECT_EQ(console.Check(AutoRestartBox(row)), BST_UNCHECKED) << row;
    }
    EXPECT_EQ(console.Check(L"ChkTcmbKurGetir"), BST_UNCHECKED);
    EXPECT_EQ(console.Check(L"ChkMesajAl"), BST_CHECKED);
    EXPECT_FALSE(console.Session().Folder().Exists(L"TulPaths.ini"));
}

TEST(CompanionLoading, ReadsOddValuesAndNamesInAnyLetterCaseAndLeavesTheFileAsItWas) {
    const std::string file = "; kept by hand\r\n"
                             "[hALVAR]\r\ndosyaYOLU=D:\\Araclar\\Halvar.exe\r\nautorun=7\r\nAUTORESTART=0x1\r\n"
                             "[Pennick]\r\nDosyaYolu=\r\nAutoRun=$A\r\nAutoRestart=abc\r\n"
                             "[Sorvent]\r\nAutoRun=\r\nAutoRestart=0\r\n"
                             "[Tamrisk]\r\nAutoRun=0X0\r\nAutoRestart=-1\r\n"
                             "[kurlar]\r\nOtomatikKurGetir=$1F\r\n"
                             "[Mesaj]\r\nMesajAl=\r\n";
    CompanionConsole console(file);
    ASSERT_TRUE(console.Started());
    EXPECT_EQ(console.Text(PathEdit(0)), L"D:\\Araclar\\Halvar.exe");
    EXPECT_EQ(console.Check(AutoRunBox(0)), BST_CHECKED) << "7";
    EXPECT_EQ(console.Check(AutoRestartBox(0)), BST_CHECKED) << "0x1";
    EXPECT_EQ(console.Text(PathEdit(1)), L"") << "a present, empty DosyaYolu stays empty";
    EXPECT_EQ(console.Check(AutoRunBox(1)), BST_CHECKED) << "$A";
    EXPECT_EQ(console.Check(AutoRestartBox(1)), BST_UNCHECKED) << "abc";
    EXPECT_EQ(console.Text(PathEdit(2)), DefaultPath(2)) << "an absent DosyaYolu is the default";
    EXPECT_EQ(console.Check(AutoRunBox(2)), BST_UNCHECKED) << "empty";
    EXPECT_EQ(console.Check(AutoRestartBox(2)), BST_UNCHECKED) << "0";
    EXPECT_EQ(console.Check(AutoRunBox(3)), BST_UNCHECKED) << "0X0";
    EXPECT_EQ(console.Check(AutoRestartBox(3)), BST_CHECKED) << "-1";
    EXPECT_EQ(console.Check(L"ChkTcmbKurGetir"), BST_CHECKED) << "$1F";
    EXPECT_EQ(console.Check(L"ChkMesajAl"), BST_CHECKED) << "an empty MesajAl is its default";
    EXPECT_EQ(console.TulPaths(), file);
}

// A file that begins with a UTF-16 byte-order mark is read as such and stays UTF-16 when saved.
TEST(CompanionLoading, ReadsAUtf16FileAndKeepsItUtf16OnSave) {
    const std::wstring path = L"C:\\Programlar\\Çalışma İşleri\\Sorvent.exe";
    CompanionConsole console(Utf16File(L"[Sorvent]\r\nDosyaYolu=" + path + L"\r\nAutoRun=1\r\n"));
    ASSERT_TRUE(console.Started());
    EXPECT_EQ(console.Text(PathEdit(2)), path);
    EXPECT_EQ(console.Check(AutoRunBox(2)), BST_CHECKED);

    FakeService commands(TestSecret(), kCommandPort);
    ASSERT_TRUE(console.Announce());
    const auto box = console.Save();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->message, L"Ayarlar kaydedildi.");
    const std::string bytes = console.TulPaths();
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    const auto lines = Lines(bytes);
    EXPECT_NE(std::find(lines.begin(), lines.end(), L"DosyaYolu=" + path), lines.end()) << Shown(lines);
}

// A path longer than the profile functions' first answer holds is read whole, and saved whole.
struct LongPath {
    const char* name;
    bool utf16;
    wchar_t filler;
};

class CompanionLongPath : public ::testing::TestWithParam<LongPath> {};

TEST_P(CompanionLongPath, OfFortyThousandCharactersIsLoadedWholeAndSavedWhole) {
    const std::wstring tail = L"\\Halvar.exe";
    const std::wstring path = L"C:\\" + std::wstring(40000 - 3 - tail.size(), GetParam().filler) + tail;
    ASSERT_EQ(path.size(), 40000u);
    const std::wstring text = L"[Halvar]\r\nDosyaYolu=" + path + L"\r\nAutoRun=1\r\n[Pennick]\r\nAutoRestart=1\r\n";
    CompanionConsole console(GetParam().utf16 ? Utf16File(text) : TextToBytes(FromWide(text)));
    ASSERT_TRUE(console.Started());
    const std::wstring shown = console.Text(PathEdit(0));
    EXPECT_EQ(shown.size(), path.size());
    EXPECT_TRUE(shown == path) << "the path edit shows another path";
    // The keys after the long one are read as well.
    EXPECT_EQ(console.Check(AutoRunBox(0)), BST_CHECKED);
    EXPECT_EQ(console.Check(AutoRestartBox(1)), BST_CHECKED);

    FakeService commands(TestSecret(), kCommandPort);
    ASSERT_TRUE(console.Announce());
    const auto box = console.Save();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->message, L"Ayarlar kaydedildi.");
    const auto told = commands.WaitForNext();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->text, u"READSETTINGS:");
    const auto lines = Lines(console.TulPaths());
    const auto saved = std::find_if(
        lines.begin(), lines.end(), [](const std::wstring& line) { return line.starts_with(L"DosyaYolu="); });
    ASSERT_NE(saved, lines.end());
    EXPECT_EQ(saved->size(), std::wstring(L"DosyaYolu=").size() + path.size());
    EXPECT_TRUE(*saved == L"DosyaYolu=" + path) << "the file holds another path";
}

INSTANTIATE_TEST_SUITE_P(, CompanionLongPath,
                         ::testing::Values(LongPath{"Ansi", false, L'a'}, LongPath{"Utf16", true, L'\u015F'}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------------
// Saving

TEST(CompanionSaving, AFirstSaveWritesSixSectionsAndFourteenKeysThenTellsTheServiceThenConfirms) {
    CompanionConsole console;
    ASSERT_TRUE(console.Started());
    FakeService commands(TestSecret(), kCommandPort);
    ASSERT_TRUE(console.Announce());
    console.Tick(AutoRunBox(0));
    console.Tick(AutoRestartBox(2));
    console.Tick(L"ChkTcmbKurGetir");
    console.Tick(L"ChkMesajAl");

    Click(console.Session().Control(L"BitBtn2"));
    const auto told = commands.WaitForNext();
    ASSERT_TRUE(told) << "no READSETTINGS: reached the command port";
    EXPECT_EQ(told->text, u"READSETTINGS:") << Printable(told->text);
    // The service reads the file when told: every key is in it by then.
    const std::string atTelling = console.TulPaths();
    const auto box = AnswerBox(console.Session());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->message, L"Ayarlar kaydedildi.");

    std::vector<std::wstring> paths;
    for (std::size_t row = 0; row < 4; ++row) {
        paths.push_back(DefaultPath(row));
    }
    const auto expected = FirstSaveLines(paths, {true, false, false, false}, {false, false, true, false}, true, false);
    EXPECT_EQ(Lines(atTelling), expected) << Shown(Lines(atTelling));
    EXPECT_EQ(Lines(console.TulPaths()), expected);
    EXPECT_NE(atTelling.substr(0, 2), "\xFF\xFE") << "a file the console creates is ANSI";

    // A second save writes the same values again and tells the service again.
    Click(console.Session().Control(L"BitBtn2"));
    const auto again = commands.WaitForNext();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text, u"READSETTINGS:");
    EXPECT_NE(again->bytes, told->bytes) << "each datagram has its own salt";
    ASSERT_TRUE(AnswerBox(console.Session()));
    EXPECT_EQ(Lines(console.TulPaths()), expected);
}

TEST(CompanionSaving, LeavesForeignSectionsAndKeysAndTheOrderOfSectionsAsTheyWere) {
    const std::string foreign = "[Baska]\r\nAnahtar=deger\r\nIkinci=2\r\n";
    const std::string file = "[Mesaj]\r\nMesajAl=0\r\nHost=varnoska\r\n" + foreign +
                             "[Halvar]\r\nNot=elle\r\nDosyaYolu=C:\\H\\Halvar.exe\r\n";
    CompanionConsole console(file);
    ASSERT_TRUE(console.Started());
    FakeService commands(TestSecret(), kCommandPort);
    ASSERT_TRUE(console.Announce());
    Click(console.Session().Control(L"BitBtn2"));
    ASSERT_TRUE(AnswerBox(console.Session()));

    const std::string saved = console.TulPaths();
    EXPECT_NE(saved.find(foreign), std::string::npos) << saved;
    const auto lines = Lines(saved);
    auto at = [&](std::wstring_view line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    // The sections that were there keep their places, the new ones follow.
    EXPECT_LT(at(L"[Mesaj]"), at(L"[Baska]")) << Shown(lines);
    EXPECT_LT(at(L"[Baska]"), at(L"[Halvar]")) << Shown(lines);
    EXPECT_LT(at(L"[Halvar]"), at(L"[Pennick]")) << Shown(lines);
    EXPECT_LT(at(L"Host=varnoska"), at(L"[Baska]")) << Shown(lines);
    EXPECT_LT(at(L"Not=elle"), at(L"[Pennick]")) << Shown(lines);
    EXPECT_LT(at(L"MesajAl=0"), at(L"[Baska]")) << Shown(lines);
    EXPECT_LT(at(L"DosyaYolu=C:\\H\\Halvar.exe"), at(L"[Pennick]")) << Shown(lines);
}

// Under Wine as root no folder refuses a write; what the profile functions meet in a read-only folder they meet
// as well when the file is held open by another program without sharing, or when a folder stands in its place.
struct Unwritable {
    const char* name;
    bool holdOpen;
};

class CompanionSavingRefused : public ::testing::TestWithParam<Unwritable> {};

TEST_P(CompanionSavingRefused, ShowsUnableToWriteAndNeitherTellsTheServiceNorConfirms) {
    CompanionConsole console;
    ASSERT_TRUE(console.Started());
    FakeService commands(TestSecret(), kCommandPort);
    ASSERT_TRUE(console.Announce());
    const std::wstring file = console.TulPathsFile();
    // Closed at the end of the test, before the console and its folder go.
    UniqueHandle held;
    if (GetParam().holdOpen) {
        held.Reset(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        ASSERT_TRUE(held);
    } else {
        ASSERT_TRUE(CreateDirectoryW(file.c_str(), nullptr));
    }

    Click(console.Session().Control(L"BitBtn2"));
    const auto box = AnswerBox(console.Session());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->message, L"Unable to write to " + file);
    EXPECT_TRUE(box->icon);
    ASSERT_TRUE(commands.Flush());
    for (const auto& sent : commands.TakeAll()) {
        ADD_FAILURE() << "sent to the command port: " << Printable(sent.text);
    }
    EXPECT_FALSE(AnswerBox(console.Session(), 1s)) << "a second box followed the error";
    EXPECT_TRUE(IsWindow(console.Session().Main()));
}

INSTANTIATE_TEST_SUITE_P(, CompanionSavingRefused,
                         ::testing::Values(Unwritable{"FileHeldOpen", true}, Unwritable{"FolderInItsPlace", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Before any SERVER the command port is not known: the file is saved all the same, and the box says so, that the
// service was not told and when it will learn of the settings. Once the service has answered, a save tells it.
TEST(CompanionSaving, BeforeAnyServerWritesTheFileAndWarnsThatTheServiceWasNotToldThenAfterOneTellsIt) {
    CompanionConsole console;
    ASSERT_TRUE(console.Started());
    ConsoleSession& session = console.Session();
    FakeService commands(TestSecret(), kCommandPort);
    console.Tick(AutoRunBox(3));
    Click(session.Control(L"BitBtn2"));
    const HWND box = WaitForDialog(session.Process().Id(), L"Uyarı");
    ASSERT_NE(box, nullptr) << "no warning";
    EXPECT_EQ(DialogMessageOf(box),
              L"Ayarlar " + console.TulPathsFile() +
                  L" dosyasına kaydedildi, ama servise bildirilmedi: servis henüz yanıt vermediği için komut portu "
                  L"bilinmiyor.\nServis bu dosyayı kendi başlangıcında okur. Servis yanıt verdikten sonra yapılan "
                  L"her kayıt servise hemen bildirilir.");
    EXPECT_TRUE(HasIcon(box));
    EXPECT_EQ(ButtonTextsOf(box), std::vector<std::wstring>{L"TAMAM"});
    ASSERT_TRUE(PressButton(box, L"TAMAM"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
    // Handled after the save's handler has returned: a box it still had to show would be up by now.
    ASSERT_TRUE(session.SyncThroughEdit1());
    EXPECT_TRUE(DialogsOf(session.Process().Id()).empty()) << "another box followed the warning";

    std::vector<std::wstring> paths;
    for (std::size_t row = 0; row < 4; ++row) {
        paths.push_back(DefaultPath(row));
    }
    const auto expected = FirstSaveLines(paths, {false, false, false, true}, {false, false, false, false}, false, true);
    EXPECT_EQ(Lines(console.TulPaths()), expected) << Shown(Lines(console.TulPaths()));
    // Nothing went anywhere: not to the command port, and to the service's console port only its polls.
    ASSERT_TRUE(commands.Flush());
    for (const auto& sent : commands.TakeAll()) {
        ADD_FAILURE() << "sent to the command port: " << Printable(sent.text);
    }
    ASSERT_TRUE(session.Service().Flush());
    for (const auto& sent : session.Service().TakeAll()) {
        EXPECT_EQ(sent.text, u"SET:") << Printable(sent.text);
    }

    ASSERT_TRUE(console.Announce());
    Click(session.Control(L"BitBtn2"));
    const auto told = commands.WaitForNext();
    ASSERT_TRUE(told) << "no READSETTINGS: after the SERVER";
    EXPECT_EQ(told->text, u"READSETTINGS:") << Printable(told->text);
    const auto confirmed = AnswerBox(session);
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(confirmed->message, L"Ayarlar kaydedildi.");
    EXPECT_EQ(Lines(console.TulPaths()), expected);
}

// Enter presses the save button while its tab is shown and the focus is on no other button.
TEST(CompanionSaving, EnterSavesOnTheTabButNotOnAnotherTabNorOnAFocusedRunButton) {
    CompanionConsole console;
    ASSERT_TRUE(console.Started());
    FakeService commands(TestSecret(), kCommandPort);
    ASSERT_TRUE(console.Announce());
    ConsoleSession& session = console.Session();

    HWND box = session.Control(L"ChkMesajAl");
    ASSERT_TRUE(BringToForeground(session.Main()));
    // The focus moves as a click on the box moves it (and the click ticks it).
    PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(session.Main()) == box; }));
    PostKeyPress(box, VK_RETURN);
    const auto told = commands.WaitForNext();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->text, u"READSETTINGS:");
    ASSERT_TRUE(AnswerBox(session));

    // With the focus on a run button, Enter presses that button.
    HWND run = session.Control(L"BitBtnPennickRun");
    PostMessageW(run, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageW(run, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    ASSERT_TRUE(commands.WaitFor(u"CALISTIR:PENNICK:"));
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(session.Main()) == run; }));
    PostKeyPress(run, VK_RETURN);
    const auto pressed = commands.WaitForNext();
    ASSERT_TRUE(pressed);
    EXPECT_EQ(pressed->text, u"CALISTIR:PENNICK:");

    // On another tab Enter saves nothing.
    HWND tabs = session.Control(L"PageControl1");
    ASSERT_TRUE(SelectTabByKeys(tabs, 0));
    PostKeyPress(tabs, VK_RETURN);
    ASSERT_TRUE(session.SyncThroughEdit1());
    EXPECT_FALSE(AnswerBox(session, 1s));
    ASSERT_TRUE(commands.Flush());
    EXPECT_TRUE(commands.TakeAll().empty());
}

// ---------------------------------------------------------------------------------------------------------------
// Browsing

TEST(CompanionBrowsing, TakesTheRowsOwnExecutableAndIgnoresAnotherNameOrACancel) {
    const std::wstring start = L"C:\\Eski Yer\\Halvar.exe";
    CompanionConsole console("[Halvar]\r\nDosyaYolu=" + TextToBytes(FromWide(start)) + "\r\n");
    ASSERT_TRUE(console.Started());
    ConsoleSession& session = console.Session();
    const ScratchFolder& folder = session.Folder();
    CreateDirectoryW(folder.PathOf(L"yeni").c_str(), nullptr);
    CreateDirectoryW(folder.PathOf(L"kucuk").c_str(), nullptr);
    folder.WriteFile(L"yeni\\Halvar.exe", "MZ");
    folder.WriteFile(L"kucuk\\halvar.exe", "MZ");
    folder.WriteFile(L"yeni\\Pennick.exe", "MZ");
    const DWORD pid = session.Process().Id();

    // A matching file in any folder goes into the path edit.
    Click(session.Control(L"Button1"));
    HWND dialog = WaitForOpenDialog(pid);
    ASSERT_NE(dialog, nullptr) << "no open dialog";
    EXPECT_EQ(TextOf(FileNameFieldOf(dialog)), L"Halvar.exe") << "the dialog starts with the path's name part";
    ASSERT_TRUE(ChooseInFileDialog(dialog, folder.PathOf(L"yeni\\Halvar.exe")));
    EXPECT_TRUE(session.WaitForText(PathEdit(0), folder.PathOf(L"yeni\\Halvar.exe")))
        << Printable(console.Text(PathEdit(0)));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));

    // A file whose name differs only in letter case, and one of another program, change nothing.
    const std::wstring chosen = console.Text(PathEdit(0));
    for (const wchar_t* other : {L"kucuk\\halvar.exe", L"yeni\\Pennick.exe"}) {
        Click(session.Control(L"Button1"));
        dialog = WaitForOpenDialog(pid);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(ChooseInFileDialog(dialog, folder.PathOf(other)));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); })) << Printable(other);
        ASSERT_TRUE(session.SyncThroughEdit1());
        EXPECT_EQ(console.Text(PathEdit(0)), chosen) << Printable(other);
        EXPECT_TRUE(DialogsOf(pid).empty()) << Printable(other);
    }

    // Cancel changes nothing; the other rows' paths never moved; nothing was written.
    Click(session.Control(L"Button1"));
    dialog = WaitForOpenDialog(pid);
    ASSERT_NE(dialog, nullptr);
    Click(GetDlgItem(dialog, IDCANCEL));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
    EXPECT_EQ(console.Text(PathEdit(0)), chosen);
    EXPECT_EQ(console.Text(PathEdit(1)), DefaultPath(1));
    EXPECT_EQ(console.TulPaths(), "[Halvar]\r\nDosyaYolu=" + TextToBytes(FromWide(start)) + "\r\n");
}

// A path longer than the system's plain path calls take (259 characters), typed into the dialog: refused with the
// error box, the row's path as it was, and the console answering.
TEST(CompanionBrowsing, RefusesATypedPathTooLongForTheSystemWithTheErrorBox) {
    CompanionConsole console;
    ASSERT_TRUE(console.Started());
    ConsoleSession& session = console.Session();
    const std::wstring folder = session.Folder().PathOf(std::wstring(150, L'd'));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring start = folder + L"\\";
    const std::wstring typed = start + std::wstring(300 - start.size() - 11, L'k') + L"\\Halvar.exe";
    ASSERT_EQ(typed.size(), 300u);

    Click(session.Control(L"Button1"));
    const HWND dialog = WaitForOpenDialog(session.Process().Id());
    ASSERT_NE(dialog, nullptr) << "no open dialog";
    ASSERT_TRUE(ChooseInFileDialog(dialog, typed));
    const auto box = AnswerBox(session);
    ASSERT_TRUE(box) << "no error box";
    EXPECT_TRUE(box->message.starts_with(L"Dosya seçilemedi: " + typed + L"\n")) << Printable(box->message);
    EXPECT_GT(box->message.size(), (L"Dosya seçilemedi: " + typed + L"\n").size()) << "no reason";
    EXPECT_TRUE(box->icon);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(console.Text(PathEdit(0)), DefaultPath(0));
    EXPECT_TRUE(session.SyncThroughEdit1());
    EXPECT_TRUE(session.Process().IsRunning());
    EXPECT_TRUE(DialogsOf(session.Process().Id()).empty());
}

// ---------------------------------------------------------------------------------------------------------------
// A chosen path that the file cannot hold as it is: an ANSI file (a new one is ANSI) holds only what the system's
// code page holds (here 1252, Western), where the profile functions would write "O" for "Ω" and "S" for "Ş".

struct ChosenPathCase {
    const char* name;
    std::string file; // empty: no TulPaths.ini before the save
    std::size_t row;
    const wchar_t* folder;    // the chosen executable's folder, in the scratch folder
    const wchar_t* character; // the character the refusal names; null when the save goes through
    const wchar_t* codePoint;
};

class CompanionSavingAChosenPath : public ::testing::TestWithParam<ChosenPathCase> {};

TEST_P(CompanionSavingAChosenPath, ConfirmsOnlyAFileThatHoldsThePathAsShown) {
    const ChosenPathCase& c = GetParam();
    CompanionConsole console(c.file);
    ASSERT_TRUE(console.Started());
    ConsoleSession& session = console.Session();
    FakeService commands(TestSecret(), kCommandPort);
    ASSERT_TRUE(console.Announce());
    const std::wstring exeName = std::wstring(kPrograms[c.row]) + L".exe";
    ASSERT_TRUE(CreateDirectoryW(session.Folder().PathOf(c.folder).c_str(), nullptr));
    const std::wstring chosen = session.Folder().WriteFile(std::wstring(c.folder) + L"\\" + exeName, "MZ");
    Click(session.Control(kBrowse[c.row]));
    HWND dialog = WaitForOpenDialog(session.Process().Id());
    ASSERT_NE(dialog, nullptr) << "no open dialog";
    ASSERT_TRUE(ChooseInFileDialog(dialog, chosen));
    ASSERT_TRUE(session.WaitForText(PathEdit(c.row), chosen)) << Printable(console.Text(PathEdit(c.row)));

    Click(session.Control(L"BitBtn2"));
    const auto box = AnswerBox(session);
    ASSERT_TRUE(box);
    ASSERT_TRUE(commands.Flush());
    const auto sent = commands.TakeAll();
    if (c.character == nullptr) {
        EXPECT_EQ(box->message, L"Ayarlar kaydedildi.");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent.front().text, u"READSETTINGS:");
        const auto lines = Lines(console.TulPaths());
        EXPECT_NE(std::find(lines.begin(), lines.end(), L"DosyaYolu=" + chosen), lines.end()) << Shown(lines);
        // The file keeps its form: a byte-order mark stays, and with it the whole of what the file held.
        EXPECT_EQ(IsUtf16File(console.TulPaths()), IsUtf16File(c.file));
        EXPECT_NE(std::find(lines.begin(), lines.end(), L"Anahtar=deger"), lines.end()) << Shown(lines);
    } else {
        EXPECT_EQ(box->message,
                  L"Hiçbir şey kaydedilmedi: " + std::wstring(kPrograms[c.row]) + L" dosya yolu \"" + c.character +
                      L"\" (" + c.codePoint + L") karakterini içeriyor; " + console.TulPathsFile() +
                      L" bu karakteri bu sistemin kod sayfasında (" + std::to_wstring(GetACP()) + L") tutamaz.")
            << Printable(box->message);
        EXPECT_TRUE(box->icon);
        for (const auto& message : sent) {
            ADD_FAILURE() << "sent to the command port: " << Printable(message.text);
        }
        EXPECT_EQ(session.Folder().Exists(L"TulPaths.ini"), !c.file.empty());
        EXPECT_EQ(console.TulPaths(), c.file) << "the file changed";
        EXPECT_FALSE(AnswerBox(session, 1s)) << "a second box followed the refusal";
    }
    // Nothing but TulPaths.ini is left of the save.
    EXPECT_FALSE(session.Folder().Exists(L"TulPaths.ini.new"));
}

const std::string kAnsiTulPaths = "[Baska]\r\nAnahtar=deger\r\n[Halvar]\r\nAutoRun=1\r\n";

INSTANTIATE_TEST_SUITE_P(
    , CompanionSavingAChosenPath,
    ::testing::Values(
        ChosenPathCase{"AnAnsiFileRefusesOmega", kAnsiTulPaths, 0, L"\u03A9mega", L"\u03A9", L"U+03A9"},
        ChosenPathCase{"NoFileRefusesATurkishLetter", {}, 3, L"\u015Eirket", L"\u015E", L"U+015E"},
        ChosenPathCase{"AnAnsiFileRefusesACharacterBeyondTheBasicPlane",
                       kAnsiTulPaths,
                       1,
                       L"Not\U0001D11E",
                       L"\U0001D11E",
                       L"U+1D11E"},
        ChosenPathCase{
            "AUtf16FileHoldsOmega", Utf16File(L"[Baska]\r\nAnahtar=deger\r\n"), 0, L"\u03A9mega", nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------------
// Commands and lamps: each test on a console of its own as it starts, before any server and any report, so that
// what one test sends cannot be what another sees.

class CompanionControl : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(console_.Started()); }

    ConsoleSession& Session() { return console_.Session(); }
    HWND Control(std::wstring_view name) { return Session().Control(name); }

    CompanionConsole console_;
    FakeService commands_{TestSecret(), kCommandPort};
};

struct CommandButton {
    const wchar_t* button;
    const char16_t* message;
};

const wchar_t* const kCommandButtons[] = {L"BitBtnHalvarRun",
                                          L"BitBtnPennickRun",
                                          L"BitBtnSorventRun",
                                          L"BitBtnTamriskRun",
                                          L"BitBtn3",
                                          L"BitBtn4",
                                          L"BitBtn6",
                                          L"BitBtn5"};

// Windows would take a datagram to port 0 and report success: the console itself says that the command went
// nowhere.
TEST_F(CompanionControl, EveryCommandBeforeTheFirstServerSaysTheCommandPortIsNotKnownYet) {
    for (const wchar_t* name : kCommandButtons) {
        Click(Control(name));
        const auto box = AnswerBox(Session());
        ASSERT_TRUE(box) << Printable(name) << " showed no box";
        EXPECT_EQ(box->message, kPortNotKnownYet) << Printable(name);
        EXPECT_TRUE(box->icon) << Printable(name);
        EXPECT_FALSE(AnswerBox(Session(), 0ms)) << Printable(name) << " showed a second box";
    }
    // Nothing went to the service's console port but its polls.
    ASSERT_TRUE(Session().Service().Flush());
    for (const auto& sent : Session().Service().TakeAll())
        EXPECT_EQ(sent.text, u"SET:") << Printable(sent.text);
    // Once the service has named its port, the same button sends its command.
    ASSERT_TRUE(console_.Announce());
    Click(Control(L"BitBtn3"));
    const auto sent = commands_.WaitForNext();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->text, u"KAPAT:HALVAR:");
    EXPECT_TRUE(DialogsOf(Session().Process().Id()).empty());
}

TEST_F(CompanionControl, EachButtonSendsItsOwnMessageToTheAnnouncedPortAndNothingElse) {
    ASSERT_TRUE(console_.Announce());
    const CommandButton cases[] = {
        {L"BitBtnHalvarRun", u"CALISTIR:HALVAR:"},
        {L"BitBtnPennickRun", u"CALISTIR:PENNICK:"},
        {L"BitBtnSorventRun", u"CALISTIR:SORVENT:"},
        {L"BitBtnTamriskRun", u"CALISTIR:TAMRISK:"},
        {L"BitBtn3", u"KAPAT:HALVAR:"},
        {L"BitBtn4", u"KAPAT:PENNICK:"},
        {L"BitBtn6", u"KAPAT:SORVENT:"},
        {L"BitBtn5", u"KAPAT:TAMRISK:"},
    };
    for (const auto& c : cases) {
        HWND button = Control(c.button);
        ASSERT_NE(button, nullptr) << Printable(c.button);
        Click(button);
        const auto sent = commands_.WaitForNext();
        ASSERT_TRUE(sent) << Printable(c.button) << " sent nothing";
        EXPECT_EQ(sent->text, c.message) << Printable(c.button);
    }
    ASSERT_TRUE(Session().SyncThroughEdit1());
    ASSERT_TRUE(commands_.Flush());
    EXPECT_TRUE(commands_.TakeAll().empty());
    EXPECT_TRUE(DialogsOf(Session().Process().Id()).empty());
    // A command changes no lamp: only the service's report does.
    for (const wchar_t* lamp : kLamps) {
        EXPECT_EQ(Session().Text(lamp), L"Çalışmıyor");
    }
}

struct LampCase {
    const char16_t* message;
    bool running[4];
};

// A lamp's tooltip tells the time of the last report on its first line; the program's history follows.
std::wstring FirstLine(const std::wstring& tip) { return tip.substr(0, tip.find(L"\r\n")); }

bool LampShows(HWND lamp, COLORREF color) {
    // Inside the bevel, left of the centred caption.
    return ScreenColorAt(lamp, POINT{4, 4}) == color;
}

TEST_F(CompanionControl, PrgStatSetsEveryLampAndItsTooltipTellsTheTimeOfTheReport) {
    HWND main = Session().Main();
    ASSERT_TRUE(BringToForeground(main));
    // Silver with "Çalışmıyor" until the first report.
    for (const wchar_t* name : kLamps) {
        HWND lamp = Control(name);
        ASSERT_NE(lamp, nullptr);
        EXPECT_TRUE(WaitUntil([&] { return LampShows(lamp, RGB(192, 192, 192)); })) << Printable(name);
        EXPECT_EQ(TextOf(lamp), L"Çalışmıyor");
        EXPECT_EQ(FirstLine(ToolTextOf(main, lamp)), L"Henüz rapor yok");
    }

    const LampCase cases[] = {
        {u"PRGSTAT:KIRMIZI:KIRMIZI:KIRMIZI:KIRMIZI:", {false, false, false, false}},
        {u"PRGSTAT:YESIL:KIRMIZI:YESIL:KIRMIZI:", {true, false, true, false}},
        {u"PRGSTAT:kirmizi: KIRMIZI:KIRMIZI :KIRMIZI:", {true, true, true, false}},
        {u"PRGSTAT:KIRMIZI:", {false, true, true, true}},
        {u"PRGSTAT:KIRMIZI:KIRMIZI:KIRMIZI:KIRMIZI:", {false, false, false, false}},
        {u"PRGSTAT:", {true, true, true, true}},
        {u"PRGSTAT:YESIL:YESIL:YESIL:KIRMIZI:KIRMIZI:", {true, true, true, false}},
    };
    for (const auto& c : cases) {
        SYSTEMTIME before;
        GetLocalTime(&before);
        Session().Service().Send(c.message);
        for (std::size_t row = 0; row < 4; ++row) {
            HWND lamp = Control(kLamps[row]);
            const COLORREF color = c.running[row] ? RGB(0, 255, 0) : RGB(255, 0, 0);
            const wchar_t* caption = c.running[row] ? L"Çalışıyor" : L"Çalışmıyor";
            EXPECT_TRUE(WaitUntil([&] { return TextOf(lamp) == caption && LampShows(lamp, color); }))
                << Printable(c.message) << " row " << row << " shows " << Printable(TextOf(lamp)) << " in " << std::hex
                << ScreenColorAt(lamp, POINT{4, 4});
        }
        // The tooltip names the local time of the report that was just handled.
        const std::wstring tip = FirstLine(ToolTextOf(main, Control(kLamps[3])));
        ASSERT_EQ(tip.size(), std::wstring(L"Son rapor: 00:00:00").size()) << Printable(tip);
        ASSERT_TRUE(tip.starts_with(L"Son rapor: ")) << Printable(tip);
        const int shownSecond =
            std::stoi(tip.substr(11, 2)) * 3600 + std::stoi(tip.substr(14, 2)) * 60 + std::stoi(tip.substr(17, 2));
        const int sentSecond = before.wHour * 3600 + before.wMinute * 60 + before.wSecond;
        const int late = (shownSecond - sentSecond + 86400) % 86400;
        EXPECT_LE(late, 30) << Printable(tip);
        for (const wchar_t* name : kLamps) {
            EXPECT_EQ(FirstLine(ToolTextOf(main, Control(name))), tip);
        }
    }

    // A message that begins "PRGSTAT" without the colon changes no lamp.
    Session().Service().Send(u"PRGSTAT KIRMIZI:KIRMIZI:KIRMIZI:KIRMIZI:KIRMIZI:");
    Session().Service().Send(u"PRGSTATKIRMIZI:KIRMIZI:KIRMIZI:KIRMIZI:");
    ASSERT_TRUE(Session().SyncThroughEdit1());
    for (std::size_t row = 0; row < 3; ++row) {
        EXPECT_EQ(TextOf(Control(kLamps[row])), L"Çalışıyor") << row;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// A settings file that another program holds without sharing while the console starts: the tab is not taken
// for the file's settings, the operator is told, and no save goes over the file until it has been read.

const std::string kRealTulPaths =
    "[Halvar]\r\nDosyaYolu=C:\\Gercek\\Halvar.exe\r\nAutoRun=1\r\nAutoRestart=1\r\n[Kurlar]\r\nOtomatikKurGetir=1\r\n";

std::wstring UnreadableMessage(const std::wstring& file) { return L"Ayarlar dosyası okunamadı: " + file + L"\n"; }

struct ComingBack {
    const char* name;
    bool byTheTab; // else by pressing the save button again
};

class CompanionFileHeldAtStart : public ::testing::TestWithParam<ComingBack> {};

TEST_P(CompanionFileHeldAtStart, IsToldAndNeverSavedOverUntilReadThenSavedAsShown) {
    ConsoleSession session;
    session.Folder().WriteFile(L"TulPaths.ini", kRealTulPaths);
    const std::wstring file = session.Folder().PathOf(L"TulPaths.ini");
    UniqueHandle held(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    ASSERT_TRUE(session.Start());
    auto box = AnswerBox(session);
    ASSERT_TRUE(box) << "the start said nothing of the file it could not read";
    EXPECT_TRUE(box->message.starts_with(UnreadableMessage(file))) << Printable(box->message);
    EXPECT_TRUE(box->icon);

    // The tab, read again on coming to it while the file is still held, says so again and shows no defaults.
    ASSERT_TRUE(SelectTabByKeys(session.Control(L"PageControl1"), 3));
    box = AnswerBox(session);
    ASSERT_TRUE(box) << "coming to the tab did not read the file again";
    EXPECT_TRUE(box->message.starts_with(UnreadableMessage(file))) << Printable(box->message);
    EXPECT_NE(session.Text(PathEdit(0)), DefaultPath(0));
    EXPECT_NE(CheckStateOf(session.Control(L"ChkMesajAl")), BST_CHECKED) << "the default of MesajAl is shown";

    FakeService commands(TestSecret(), kCommandPort);
    ASSERT_TRUE(session.AnnounceCommandPort(kCommandPort));
    Click(session.Control(L"BitBtn2"));
    box = AnswerBox(session);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->message.starts_with(L"Hiçbir şey kaydedilmedi. " + UnreadableMessage(file)))
        << Printable(box->message);
    EXPECT_FALSE(AnswerBox(session, 1s)) << "a confirmation followed the refusal";

    held.Reset();
    if (GetParam().byTheTab) {
        ASSERT_TRUE(SelectTabByKeys(session.Control(L"PageControl1"), 0));
        ASSERT_TRUE(SelectTabByKeys(session.Control(L"PageControl1"), 3));
        EXPECT_FALSE(AnswerBox(session, 1s)) << "a readable file was reported";
    } else {
        Click(session.Control(L"BitBtn2"));
        box = AnswerBox(session);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->message,
                  L"Hiçbir şey kaydedilmedi: ayarlar dosyası " + file +
                      L" şimdi okundu ve sekmede gösteriliyor. Ayarları gözden geçirip yeniden kaydedin.");
    }
    EXPECT_EQ(session.Text(PathEdit(0)), L"C:\\Gercek\\Halvar.exe");
    EXPECT_EQ(CheckStateOf(session.Control(AutoRunBox(0))), BST_CHECKED);
    EXPECT_EQ(CheckStateOf(session.Control(L"ChkTcmbKurGetir")), BST_CHECKED);
    EXPECT_EQ(CheckStateOf(session.Control(L"ChkMesajAl")), BST_CHECKED);
    ASSERT_TRUE(commands.Flush());
    for (const auto& sent : commands.TakeAll()) {
        ADD_FAILURE() << "sent before the save: " << Printable(sent.text);
    }
    EXPECT_EQ(session.Folder().ReadFile(L"TulPaths.ini"), kRealTulPaths) << "the file changed before a save";

    Click(session.Control(L"BitBtn2"));
    box = AnswerBox(session);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->message, L"Ayarlar kaydedildi.");
    const auto lines = Lines(session.Folder().ReadFile(L"TulPaths.ini"));
    for (const wchar_t* line : {L"DosyaYolu=C:\\Gercek\\Halvar.exe", L"AutoRestart=1", L"OtomatikKurGetir=1"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << Printable(line) << "\n" << Shown(lines);
    }
    ASSERT_TRUE(commands.Flush());
    const auto sent = commands.TakeAll();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().text, u"READSETTINGS:");
}

INSTANTIATE_TEST_SUITE_P(, CompanionFileHeldAtStart,
                         ::testing::Values(ComingBack{"BackToTheTab", true}, ComingBack{"SavingAgain", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------------
// Links. Wine creates no symbolic link of its own (CreateSymbolicLinkW does nothing), so the host's ln makes them:
// Wine starts a host program like any other.

bool MakeSymbolicLink(const std::wstring& link, const std::wstring& target) {
    return RunHostShell(L"ln -s '" + AsWide(HostPathOf(target)) + L"' '" + AsWide(HostPathOf(link)) + L"'");
}

// The file the name resolves to, as the file system sees it: the target of a link.
std::wstring ResolvedPathOf(const std::wstring& path) {
    const UniqueHandle file(
        CreateFileW(path.c_str(), 0, 7, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    wchar_t resolved[2048] = {};
    if (!file || GetFinalPathNameByHandleW(file.Get(), resolved, 2048, 0) == 0) return {};
    return std::wstring(resolved).substr(4); // behind "\\?\"
}

// Something planted under the name of the save's copy, TulPaths.ini.new, before the save.
enum class Planted { HardLink, SymbolicLink, DanglingSymbolicLink, Folder };
struct PlantedCase {
    const char* name;
    Planted planted;
};

class CompanionSavingPastAPlantedCopy : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(CompanionSavingPastAPlantedCopy, NeverWritesIntoAnotherFile) {
    AnnouncedConsole announced(kAnsiTulPaths);
    ASSERT_TRUE(announced.Ready());
    auto& [console, commands] = announced;
    ConsoleSession& session = console.Session();
    const std::string otherBytes = "[Baska]\r\nBuDosya=baskasinin\r\n";
    const std::wstring other = session.Folder().WriteFile(L"Baska.ini", otherBytes);
    const std::wstring copy = session.Folder().PathOf(L"TulPaths.ini.new");
    const std::wstring nowhere = session.Folder().PathOf(L"Hicbir.ini");
    switch (GetParam().planted) {
    case Planted::HardLink: ASSERT_TRUE(CreateHardLinkW(copy.c_str(), other.c_str(), nullptr)); break;
    case Planted::SymbolicLink: ASSERT_TRUE(MakeSymbolicLink(copy, other)); break;
    case Planted::DanglingSymbolicLink: ASSERT_TRUE(MakeSymbolicLink(copy, nowhere)); break;
    case Planted::Folder: ASSERT_TRUE(CreateDirectoryW(copy.c_str(), nullptr)); break;
    }
    console.Tick(AutoRunBox(2));

    const auto box = console.Save();
    ASSERT_TRUE(box);
    ASSERT_TRUE(commands.Flush());
    const auto sent = commands.TakeAll();
    EXPECT_EQ(session.Folder().ReadFile(L"Baska.ini"), otherBytes) << "the other file changed";
    EXPECT_FALSE(session.Folder().Exists(L"Hicbir.ini")) << "the link's target was made";
    if (GetParam().planted == Planted::HardLink) {
        // A hard link is a name of the other file's: the name goes, the other file stays as it was.
        EXPECT_EQ(box->message, L"Ayarlar kaydedildi.");
        const auto lines = Lines(console.TulPaths());
        EXPECT_NE(std::find(lines.begin(), lines.end(), L"Anahtar=deger"), lines.end()) << Shown(lines);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), L"AutoRun=1"), 2) << Shown(lines);
        EXPECT_FALSE(session.Folder().Exists(L"TulPaths.ini.new"));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent.front().text, u"READSETTINGS:");
    } else {
        // What cannot be removed without reaching another file refuses the save, and the box names it.
        const std::wstring inTheWay =
            GetParam().planted == Planted::Folder
                ? L" dosyasına yazılır, ama bu adda bir klasör var. Klasörü kaldırın ya da başka bir yere taşıyın, "
                  L"sonra yeniden kaydedin."
                : L" dosyasına yazılır, ama bu adda kaldırılamayan bir şey var (başka bir dosyaya bağlantı ya da "
                  L"kullanımda olan bir dosya). Onu kaldırıp yeniden kaydedin.";
        EXPECT_EQ(box->message, L"Hiçbir şey kaydedilmedi: ayarlar önce yeni bir dosyaya, " + copy + inTheWay)
            << Printable(box->message);
        EXPECT_TRUE(box->icon);
        EXPECT_EQ(console.TulPaths(), kAnsiTulPaths) << "the file changed";
        for (const auto& message : sent) {
            ADD_FAILURE() << "sent to the command port: " << Printable(message.text);
        }
        EXPECT_FALSE(AnswerBox(session, 1s)) << "a second box followed the refusal";
    }
}

INSTANTIATE_TEST_SUITE_P(, CompanionSavingPastAPlantedCopy,
                         ::testing::Values(PlantedCase{"HardLinkToAnotherFile", Planted::HardLink},
                                           PlantedCase{"SymbolicLinkToAnotherFile", Planted::SymbolicLink},
                                           PlantedCase{"DanglingSymbolicLink", Planted::DanglingSymbolicLink},
                                           PlantedCase{"Folder", Planted::Folder}),
                         [](const auto& info) { return std::string(info.param.name); });

// A TulPaths.ini that links to a file elsewhere is saved where it points, as the profile functions would write
// it: the link stays a link.
TEST(CompanionSaving, ThroughALinkedFileWritesTheFileItPointsToAndKeepsTheLink) {
    ConsoleSession session;
    ASSERT_TRUE(CreateDirectoryW(session.Folder().PathOf(L"paylasilan").c_str(), nullptr));
    const std::wstring target = session.Folder().WriteFile(L"paylasilan\\TulPaths.ini", kRealTulPaths);
    const std::wstring file = session.Folder().PathOf(L"TulPaths.ini");
    ASSERT_TRUE(MakeSymbolicLink(file, target));
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(SelectTabByKeys(session.Control(L"PageControl1"), 3));
    EXPECT_EQ(session.Text(PathEdit(0)), L"C:\\Gercek\\Halvar.exe");
    FakeService commands(TestSecret(), kCommandPort);
    ASSERT_TRUE(session.AnnounceCommandPort(kCommandPort));
    Click(session.Control(AutoRunBox(1)));
    WaitUntil([&] { return CheckStateOf(session.Control(AutoRunBox(1))) == BST_CHECKED; });

    Click(session.Control(L"BitBtn2"));
    const auto box = AnswerBox(session);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->message, L"Ayarlar kaydedildi.");
    EXPECT_TRUE(ResolvedPathOf(file).ends_with(L"\\paylasilan\\TulPaths.ini")) << Printable(ResolvedPathOf(file));
    const auto lines = Lines(ReadWholeFile(target));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), L"AutoRun=1"), 2) << Shown(lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), L"DosyaYolu=C:\\Gercek\\Halvar.exe"), lines.end()) << Shown(lines);
    EXPECT_FALSE(session.Folder().Exists(L"paylasilan\\TulPaths.ini.new"));
}

// ---------------------------------------------------------------------------------------------------------------
// A file behind the UTF-8 byte-order mark. Windows's profile functions, through which the service reads the file,
// take only the UTF-16 mark for one: they read this file as ANSI, the mark three letters at the start of its first
// line. The console goes by the file's own first bytes, whatever the platform under it reads: it says so as it
// reads the file, and no save goes into it until the file is mended.

struct MarkedFile {
    const char* name;
    std::string file;          // behind the mark
    const wchar_t* unseen;     // what the first box says the service does not see
    bool mendAsUtf16;          // else mended as the same bytes without the mark
    const wchar_t* mendedLine; // a line of the mended file that the tab shows and the save keeps
};

// The console started with this TulPaths.ini beside it; the box it shows first, answered.
std::optional<AnsweredBox> StartAndAnswerTheFirstBox(ConsoleSession& session, const std::string& tulPaths) {
    session.Folder().WriteFile(L"TulPaths.ini", tulPaths);
    if (!session.Start()) return std::nullopt;
    return AnswerBox(session);
}

// Every save is refused, saying how to mend the file, and leaves it byte for byte: no copy beside it, nothing
// sent to the command port.
void ExpectEverySaveRefused(ConsoleSession& session, FakeService& commands, const std::string& marked,
                            const std::wstring& refusal) {
    for (int save = 0; save < 2; ++save) {
        Click(session.Control(L"BitBtn2"));
        const auto box = AnswerBox(session);
        ASSERT_TRUE(box) << save;
        EXPECT_EQ(box->message, refusal) << Printable(box->message);
        EXPECT_TRUE(box->icon);
        EXPECT_FALSE(AnswerBox(session, 1s)) << "a second box followed the refusal";
        EXPECT_TRUE(session.Folder().ReadFile(L"TulPaths.ini") == marked) << "the file changed";
        EXPECT_FALSE(session.Folder().Exists(L"TulPaths.ini.new"));
    }
    ASSERT_TRUE(commands.Flush());
    for (const auto& sent : commands.TakeAll()) {
        ADD_FAILURE() << "sent to the command port: " << Printable(sent.text);
    }
}

class CompanionFileBehindTheUtf8Mark : public ::testing::TestWithParam<MarkedFile> {};

TEST_P(CompanionFileBehindTheUtf8Mark, IsToldOnceAndNeverSavedIntoUntilMended) {
    const MarkedFile& c = GetParam();
    const std::string marked = "\xEF\xBB\xBF" + c.file;
    ConsoleSession session;
    const std::wstring file = session.Folder().PathOf(L"TulPaths.ini");
    auto box = StartAndAnswerTheFirstBox(session, marked);
    ASSERT_TRUE(box) << "the start said nothing of the mark";
    EXPECT_EQ(box->message,
              L"Ayarlar dosyası " + file +
                  L" UTF-8 bayt sırası işaretiyle (EF BB BF) başlıyor. Windows'un ayar dosyası işlevleri bu işareti "
                  L"tanımaz" +
                  c.unseen +
                  L" Dosya ANSI ya da UTF-16 olarak yeniden kaydedilene kadar bu sekmedeki ayarlar kaydedilmez.")
        << Printable(box->message);
    EXPECT_TRUE(box->icon);
    ASSERT_TRUE(SelectTabByKeys(session.Control(L"PageControl1"), 3));
    EXPECT_FALSE(AnswerBox(session, 1s)) << "coming to the tab said it again";

    FakeService commands(TestSecret(), kCommandPort);
    ASSERT_TRUE(session.AnnounceCommandPort(kCommandPort));
    Click(session.Control(AutoRestartBox(3)));
    ASSERT_TRUE(WaitUntil([&] { return CheckStateOf(session.Control(AutoRestartBox(3))) == BST_CHECKED; }));
    ExpectEverySaveRefused(
        session,
        commands,
        marked,
        L"Hiçbir şey kaydedilmedi: " + file +
            L" UTF-8 bayt sırası işaretiyle (EF BB BF) başlıyor ve Windows'un ayar dosyası işlevleri "
            L"bu işareti tanımaz. Dosyayı bir metin düzenleyicide ANSI ya da UTF-16 (Unicode) olarak "
            L"yeniden kaydedin, sonra ayarları yeniden kaydedin.");

    // Mended, the file is read again at the next save, which saves nothing: what the tab showed was this
    // platform's reading of the marked file, not the service's.
    const std::string mended = c.mendAsUtf16 ? Utf16File(AsWide(BytesToText(c.file, CP_UTF8))) : c.file;
    session.Folder().WriteFile(L"TulPaths.ini", mended);
    Click(session.Control(L"BitBtn2"));
    box = AnswerBox(session);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->message,
              L"Hiçbir şey kaydedilmedi: ayarlar dosyası " + file +
                  L" şimdi okundu ve sekmede gösteriliyor. Ayarları gözden geçirip yeniden kaydedin.")
        << Printable(box->message);
    EXPECT_FALSE(AnswerBox(session, 1s)) << "the mended file was reported";
    EXPECT_EQ(CheckStateOf(session.Control(AutoRestartBox(3))), BST_UNCHECKED) << "the tab was not read again";
    EXPECT_TRUE(session.Folder().ReadFile(L"TulPaths.ini") == mended) << "the file changed";

    Click(session.Control(L"BitBtn2"));
    box = AnswerBox(session);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->message, L"Ayarlar kaydedildi.");
    const std::string saved = session.Folder().ReadFile(L"TulPaths.ini");
    EXPECT_FALSE(IsUtf8File(saved));
    EXPECT_EQ(IsUtf16File(saved), c.mendAsUtf16);
    const auto lines = Lines(saved);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.mendedLine), lines.end()) << Shown(lines);
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::wstring& line) { return line.starts_with(L"["); }), 7)
        << Shown(lines);
    ASSERT_TRUE(commands.Flush());
    const auto sent = commands.TakeAll();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().text, u"READSETTINGS:");
}

INSTANTIATE_TEST_SUITE_P(
    , CompanionFileBehindTheUtf8Mark,
    ::testing::Values(
        MarkedFile{"ASectionOnTheFirstLine",
                   "[Halvar]\r\nDosyaYolu=C:\\Programlar\\\xC3\x87"
                   "al\xC4\xB1\xC5\x9F"
                   "ma\\Halvar.exe\r\n"
                   "[Baska]\r\nNot=\xC5\x9Fube\r\n",
                   L": ilk satırdaki [Halvar] bölümünü hizmet göremez, dosyadaki Türkçe harfleri de yanlış okur.",
                   true,
                   L"DosyaYolu=C:\\Programlar\\Çalışma\\Halvar.exe"},
        MarkedFile{"NoSectionOnTheFirstLine",
                   "; elle yazilmis not\r\n[Baska]\r\nAnahtar=deger\r\n[Halvar]\r\nDosyaYolu=C:\\H\\Halvar.exe\r\n",
                   L" ve dosyadaki Türkçe harfleri yanlış okur.",
                   false,
                   L"DosyaYolu=C:\\H\\Halvar.exe"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file behind the UTF-16 big-endian mark (FE FF). Windows's profile functions read it as ANSI text and find no
// key in it, so the service runs on the defaults whatever the file says: the tab shows those on every platform, the
// start says so once, and every save is refused with how to mend the file, which stays byte for byte.
TEST(CompanionFileBehindTheUtf16BigEndianMark, ShowsTheDefaultsIsToldOnceAndIsNeverSavedInto) {
    const std::string marked = Utf16BigEndianFile(L"[Halvar]\r\nDosyaYolu=C:\\Programlar\\Halvar.exe\r\nAutoRun=1\r\n"
                                                  L"AutoRestart=1\r\n[Kurlar]\r\nOtomatikKurGetir=1\r\n[Mesaj]\r\n"
                                                  L"MesajAl=0\r\n");
    ConsoleSession session;
    const std::wstring file = session.Folder().PathOf(L"TulPaths.ini");
    auto box = StartAndAnswerTheFirstBox(session, marked);
    ASSERT_TRUE(box) << "the start said nothing of the mark";
    EXPECT_EQ(box->message,
              L"Ayarlar dosyası " + file +
                  L" UTF-16 big-endian bayt sırası işaretiyle (FE FF) başlıyor. Windows'un ayar dosyası işlevleri bu "
                  L"işareti tanımaz ve dosyada hiçbir anahtar bulamaz: hizmet dosyadaki ayarların hiçbirini görmez, "
                  L"hepsinin varsayılanıyla çalışır. Sekme de varsayılanları gösteriyor. Dosya ANSI ya da UTF-16 LE "
                  L"(Unicode) olarak yeniden kaydedilene kadar bu sekmedeki ayarlar kaydedilmez.")
        << Printable(box->message);
    EXPECT_TRUE(box->icon);
    ASSERT_TRUE(SelectTabByKeys(session.Control(L"PageControl1"), 3));
    EXPECT_FALSE(AnswerBox(session, 1s)) << "coming to the tab said it again";
    for (std::size_t row = 0; row < 4; ++row) {
        EXPECT_EQ(session.Text(PathEdit(row)), DefaultPath(row)) << row;
        EXPECT_EQ(CheckStateOf(session.Control(AutoRunBox(row))), BST_UNCHECKED) << row;
        EXPECT_EQ(CheckStateOf(session.Control(AutoRestartBox(row))), BST_UNCHECKED) << row;
    }
    EXPECT_EQ(CheckStateOf(session.Control(L"ChkTcmbKurGetir")), BST_UNCHECKED);
    EXPECT_EQ(CheckStateOf(session.Control(L"ChkMesajAl")), BST_CHECKED);

    FakeService commands(TestSecret(), kCommandPort);
    ASSERT_TRUE(session.AnnounceCommandPort(kCommandPort));
    Click(session.Control(AutoRunBox(1)));
    ASSERT_TRUE(WaitUntil([&] { return CheckStateOf(session.Control(AutoRunBox(1))) == BST_CHECKED; }));
    ExpectEverySaveRefused(session,
                           commands,
                           marked,
                           L"Hiçbir şey kaydedilmedi: " + file +
                               L" UTF-16 big-endian bayt sırası işaretiyle (FE FF) başlıyor ve Windows'un ayar dosyası "
                               L"işlevleri bu işareti tanımaz. Dosyayı bir metin düzenleyicide ANSI ya da UTF-16 LE "
                               L"(Unicode) olarak yeniden kaydedin, sonra ayarları yeniden kaydedin.");
}

// ---------------------------------------------------------------------------------------------------------------
// A site that lets the operator write TulPaths.ini but make nothing in its folder (the right to write the one file
// under Program Files): the folder refuses the save's copy, and the keys go into the file itself. Made for real
// with the host's chattr +i, which no one, root included, gets past: no file can be made, renamed or removed in
// the folder, while a file in it can still be written.

TEST(CompanionSaving, IntoAFolderThatTakesNoNewFileWritesTheFileItselfAndReadsEveryKeyBack) {
    AnnouncedConsole announced(kRealTulPaths);
    ASSERT_TRUE(announced.Ready());
    auto& [console, commands] = announced;
    ConsoleSession& session = console.Session();
    console.Tick(AutoRunBox(2));
    console.Tick(L"ChkMesajAl");
    const std::wstring file = console.TulPathsFile();
    const UnwritableFolder locked(session.Folder().Path());
    {
        const UniqueHandle made(CreateFileW(
            session.Folder().PathOf(L"Deneme.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        ASSERT_FALSE(made) << "the folder takes a new file";
        const UniqueHandle written(
            CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(written) << "the file in the folder takes no writes";
    }

    const auto box = console.Save();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->message, L"Ayarlar kaydedildi.") << Printable(box->message);
    const std::pair<const wchar_t*, const wchar_t*> keys[] = {{L"Halvar", L"DosyaYolu"},
                                                              {L"Halvar", L"AutoRun"},
                                                              {L"Sorvent", L"AutoRun"},
                                                              {L"Sorvent", L"AutoRestart"},
                                                              {L"Kurlar", L"OtomatikKurGetir"},
                                                              {L"Mesaj", L"MesajAl"}};
    const wchar_t* const values[] = {L"C:\\Gercek\\Halvar.exe", L"1", L"1", L"0", L"1", L"0"};
    for (std::size_t at = 0; at < std::size(keys); ++at) {
        wchar_t value[256] = {};
        GetPrivateProfileStringW(keys[at].first, keys[at].second, L"<absent>", value, 256, file.c_str());
        EXPECT_EQ(std::wstring(value), values[at]) << Printable(keys[at].first) << " " << Printable(keys[at].second);
    }
    EXPECT_FALSE(session.Folder().Exists(L"TulPaths.ini.new"));
    ASSERT_TRUE(commands.Flush());
    const auto sent = commands.TakeAll();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().text, u"READSETTINGS:");
}

// ---------------------------------------------------------------------------------------------------------------
// A program that holds the file a moment after a write (an antivirus, an indexer): here the test itself, holding
// TulPaths.ini open for reading without letting it be written, renamed over or removed, from before the click.
// The save is past its first step once its copy is there; the hold goes on after that for a moment, or until the
// save has given up.

// The short hold: a quarter of the time a save waits for a held file, so that the save waits it out with time to
// spare, and its first attempts after the step the test saw meet the file held. Nothing outside the console tells
// that an attempt was refused, so the hold is a time.
constexpr std::chrono::milliseconds kShortHold = kHeldFilePatience / 4;

struct HoldCase {
    const char* name;
    bool untilTheBox; // else kShortHold after the copy is there
};

class CompanionSavingPastAHeldFile : public ::testing::TestWithParam<HoldCase> {};

TEST_P(CompanionSavingPastAHeldFile, WaitsOutAMomentAndRefusesLonger) {
    AnnouncedConsole announced(kRealTulPaths);
    ASSERT_TRUE(announced.Ready());
    auto& [console, commands] = announced;
    ConsoleSession& session = console.Session();
    console.Tick(AutoRunBox(1));
    const std::wstring file = console.TulPathsFile();
    UniqueHandle held(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);

    Click(session.Control(L"BitBtn2"));
    ASSERT_TRUE(WaitUntil([&] { return session.Folder().Exists(L"TulPaths.ini.new"); }, kPatience, 0ms))
        << "the save made no copy";
    std::optional<AnsweredBox> box;
    if (GetParam().untilTheBox) {
        box = AnswerBox(session);
        held.Reset();
    } else {
        Sleep(static_cast<DWORD>(kShortHold.count()));
        EXPECT_TRUE(DialogsOf(session.Process().Id()).empty()) << "the save ended while the file was held";
        held.Reset();
        box = AnswerBox(session);
    }
    ASSERT_TRUE(box);
    ASSERT_TRUE(commands.Flush());
    const auto sent = commands.TakeAll();
    EXPECT_FALSE(session.Folder().Exists(L"TulPaths.ini.new"));
    if (GetParam().untilTheBox) {
        EXPECT_EQ(box->message, L"Unable to write to " + file) << Printable(box->message);
        EXPECT_EQ(console.TulPaths(), kRealTulPaths) << "the file changed";
        for (const auto& message : sent) {
            ADD_FAILURE() << "sent to the command port: " << Printable(message.text);
        }
    } else {
        EXPECT_EQ(box->message, L"Ayarlar kaydedildi.") << Printable(box->message);
        const auto lines = Lines(console.TulPaths());
        EXPECT_EQ(std::count(lines.begin(), lines.end(), L"AutoRun=1"), 2) << Shown(lines);
        EXPECT_NE(std::find(lines.begin(), lines.end(), L"DosyaYolu=C:\\Gercek\\Halvar.exe"), lines.end())
            << Shown(lines);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent.front().text, u"READSETTINGS:");
    }
}

INSTANTIATE_TEST_SUITE_P(, CompanionSavingPastAHeldFile,
                         ::testing::Values(HoldCase{"HalfASecond", false}, HoldCase{"LongerThanTheSaveWaits", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A save under way that waits out TulPaths.ini, held by the test without sharing: the window disabled says that the
// wait has begun. What the tests see is an order of events, each waited for: the wait begun, what they send or post
// handled while the window is still disabled with no box (the save still waits), and only then the file let go. The
// save gives up 2 s after its wait began; the tests make only a few calls, each answered at once, before they let go.
class CompanionSavingWhileAFileIsHeld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(announced_.Ready());
        console_.Tick(AutoRunBox(1));
        const std::wstring file = console_.TulPathsFile();
        held_.Reset(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held_);
        Click(Session().Control(L"BitBtn2"));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowEnabled(main_); })) << "the save never began to wait";
    }

    ConsoleSession& Session() { return console_.Session(); }
    // True once what was posted to the window before has been handled: the selection posted last is set then.
    bool HandledWhatWasPosted() {
        const HWND pathEdit = Session().Control(PathEdit(2));
        PostMessageW(pathEdit, EM_SETSEL, 0, 3);
        return WaitUntil([&] { return SendMessageW(pathEdit, EM_GETSEL, 0, 0) == MAKELRESULT(0, 3); });
    }
    // The file as the save leaves it: the tab's values, the foreign key kept, no copy left.
    void ExpectTheTabsValuesSaved() {
        const auto lines = Lines(console_.TulPaths());
        EXPECT_EQ(std::count(lines.begin(), lines.end(), L"AutoRun=1"), 2) << Shown(lines);
        EXPECT_NE(std::find(lines.begin(), lines.end(), L"DosyaYolu=C:\\Gercek\\Halvar.exe"), lines.end())
            << Shown(lines);
        EXPECT_FALSE(Session().Folder().Exists(L"TulPaths.ini.new"));
    }

    AnnouncedConsole announced_{kRealTulPaths};
    CompanionConsole& console_ = announced_.console;
    FakeService& commands_ = announced_.commands;
    const HWND main_ = console_.Session().Main();
    const DWORD pid_ = console_.Session().Process().Id();
    UniqueHandle held_; // closed before the console and its folder go
};

// The window answers what is sent to it, and a click on the save button or on a command button, or a key, starts
// nothing, as under a modal box.
TEST_F(CompanionSavingWhileAFileIsHeld, AnswersTheWindowsMessagesAndStartsNothingElseUntilTheFileIsFree) {
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_NORMAL, 15000, &result), 0) << "WM_NULL was not answered";
    EXPECT_FALSE(IsWindowEnabled(main_)) << "the save ended while the file was held";
    EXPECT_TRUE(DialogsOf(pid_).empty()) << "a box came while the file was held";

    Click(Session().Control(L"BitBtn2"));
    Click(Session().Control(L"BitBtnHalvarRun"));
    PostKeyPress(Session().Control(L"BitBtn3"), VK_SPACE, false);
    ASSERT_TRUE(HandledWhatWasPosted()) << "what was posted meanwhile was never handled";
    EXPECT_FALSE(IsWindowEnabled(main_)) << "the save ended while the file was held";
    EXPECT_TRUE(DialogsOf(pid_).empty()) << "a box came while the file was held";
    held_.Reset();

    const auto box = AnswerBox(Session());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->message, L"Ayarlar kaydedildi.") << Printable(box->message);
    EXPECT_TRUE(IsWindowEnabled(main_));
    ASSERT_TRUE(Session().SyncThroughEdit1());
    EXPECT_TRUE(DialogsOf(pid_).empty()) << "a second save or a command showed a box";
    ASSERT_TRUE(commands_.Flush());
    const auto sent = commands_.TakeAll();
    ASSERT_FALSE(sent.empty()) << "no READSETTINGS: reached the command port";
    EXPECT_EQ(sent.front().text, u"READSETTINGS:");
    for (std::size_t i = 1; i < sent.size(); ++i) {
        ADD_FAILURE() << "a second save or a command was sent: " << Printable(sent[i].text);
    }
    ExpectTheTabsValuesSaved();
}

// The notification icon's "&Kapat" posts WM_CLOSE; one that comes while the save waits closes the console once the
// file is saved and the service told, not in the middle of the save.
TEST_F(CompanionSavingWhileAFileIsHeld, ClosesOnlyOnceTheSaveIsDoneWhenAskedToMeanwhile) {
    PostMessageW(main_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(HandledWhatWasPosted()) << "what was posted meanwhile was never handled";
    EXPECT_TRUE(IsWindow(main_)) << "the console closed in the middle of the save";
    EXPECT_FALSE(IsWindowEnabled(main_)) << "the save ended while the file was held";
    held_.Reset();

    const auto exitCode = Session().Process().WaitForExit(kPatience);
    ASSERT_TRUE(exitCode) << "the console did not close after the save";
    EXPECT_EQ(*exitCode, 0u);
    const auto told = commands_.WaitForNext();
    ASSERT_TRUE(told) << "the service was not told of the save";
    EXPECT_EQ(told->text, u"READSETTINGS:");
    ExpectTheTabsValuesSaved();
    ASSERT_TRUE(Session().Service().Flush());
    int goodbyes = 0;
    for (const auto& sent : Session().Service().TakeAll()) {
        goodbyes += sent.text == u"OUT:";
    }
    EXPECT_EQ(goodbyes, 1);
}

} // namespace
} // namespace console_test
