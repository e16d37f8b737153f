// Saving a pane as the operator does it: Ctrl+S (or "&Farklı Kaydet…" in the pane's menu) opens the system's save
// dialog with a name made of the pane and the minute, and the file written is the pane's text byte for byte in
// UTF-8 behind its byte-order mark with CR LF line ends; an existing file is replaced only after the system's
// question; a folder that nobody may write gives the error box and leaves no file, not even a temporary one;
// a cancelled dialog writes nothing; a typed path longer than the system takes gets the error box, and the console
// goes on.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>
#include <vector>

#include "ConsoleSession.h"
#include "HostShell.h"
#include "ModalBox.h"
#include "PaneDriving.h"
#include "ScratchFolder.h"
#include "WinePath.h"
#include "base/Handles.h"
#include "base/HeldFile.h"

#include <dlgs.h>

namespace console_test {
namespace {

using namespace harness;

const std::wstring kTitle = L"Tulvaro Pelorin Console";

// Bytes as a failure message shows them: printable ASCII kept, the rest in hex.
std::string Hex(const std::string& bytes) {
    std::string out;
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u >= 32 && u < 127) {
            out += b;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        }
    }
    return out;
}

struct SaveCase {
    const PaneKind& kind;
    std::u16string payload; // as the service sends it: Turkish letters in the Western code page, bare LFs
    std::wstring shown;
    std::string bytes; // the file, written out here byte by byte
};

const std::vector<SaveCase>& SaveCases() {
    static const std::vector<SaveCase> cases{
        {kClients,
         u"\u00DDstemci 10.0.0.7 ba\u00F0l\u00FD\r\n\u00DDstemci 10.0.0.9 \u00FEube \u00D0",
         L"İstemci 10.0.0.7 bağlı\r\nİstemci 10.0.0.9 şube Ğ",
         "\xEF\xBB\xBF"
         "\xC4\xB0stemci 10.0.0.7 ba\xC4\x9Fl\xC4\xB1\r\n"
         "\xC4\xB0stemci 10.0.0.9 \xC5\x9F"
         "ube \xC4\x9E"},
        {kPorts,
         u"TCP 0.0.0.0:8080 dinleniyor\nUDP 127.0.0.1:44445 \u00DE",
         L"TCP 0.0.0.0:8080 dinleniyor\r\nUDP 127.0.0.1:44445 Ş",
         "\xEF\xBB\xBF"
         "TCP 0.0.0.0:8080 dinleniyor\r\nUDP 127.0.0.1:44445 \xC5\x9E"},
        {kLog,
         u"Ba\u00F0lant\u00FD kuruldu\nSunucu \u00DDzmir \u00FEube \u00FC\n",
         L"Bağlantı kuruldu\r\nSunucu İzmir şube ü\r\n",
         "\xEF\xBB\xBF"
         "Ba\xC4\x9Flant\xC4\xB1 kuruldu\r\nSunucu \xC4\xB0zmir \xC5\x9F"
         "ube \xC3\xBC\r\n"},
    };
    return cases;
}

class PaneSave : public SharedConsoleTest<PaneSave> {
protected:
    void TearDown() override {
        for (const HWND box : DialogsOf(Pid()))
            Click(GetDlgItem(box, IDCANCEL));
        EXPECT_TRUE(WaitUntil([] { return DialogsOf(Pid()).empty(); }));
        EXPECT_TRUE(SelectTabByKeys(Control(L"PageControl1"), 0));
    }

    static DWORD Pid() { return Session().Process().Id(); }

    // Ctrl+S in the focused pane; the save dialog, having checked what it proposes.
    static HWND SaveDialogByCtrlS(const PaneKind& kind) {
        std::vector<std::wstring> stamps{MinuteStamp()};
        TypeKeys('S', {VK_CONTROL});
        const HWND dialog = WaitForSaveDialog(Session());
        EXPECT_NE(dialog, nullptr) << "Ctrl+S opened no save dialog";
        if (dialog == nullptr) return nullptr;
        stamps.push_back(MinuteStamp());
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), Main());
        EXPECT_TRUE(IsStampedName(ProposedName(dialog), kind.caption, stamps)) << Utf8(ProposedName(dialog));
        EXPECT_EQ(TextOf(GetDlgItem(dialog, cmb1)), L"Metin dosyaları (*.txt)");
        return dialog;
    }

    // The standard error box of a save refused: "Dosya kaydedilemedi: <path>" and the reason on a second line, shown
    // once the save dialog has gone; answered by its button.
    static void AnswerRefusal(HWND dialog, const std::wstring& path) {
        const HWND box = WaitForDialog(Pid(), kTitle);
        ASSERT_NE(box, nullptr) << "no error box";
        const std::wstring message = DialogMessageOf(box);
        const std::size_t lineEnd = message.find(L'\n');
        EXPECT_EQ(message.substr(0, lineEnd), L"Dosya kaydedilemedi: " + path) << Utf8(message);
        EXPECT_TRUE(lineEnd != std::wstring::npos && lineEnd + 1 < message.size()) << "no reason: " << Utf8(message);
        EXPECT_TRUE(HasIcon(box));
        EXPECT_EQ(ButtonTextsOf(box), std::vector<std::wstring>{L"TAMAM"});
        EXPECT_FALSE(IsWindow(dialog)) << "the save dialog is still open under the box";
        ASSERT_TRUE(PressButton(box, L"TAMAM"));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
    }

    // The system's question whether to replace a file: a box of the console's process with a Yes button.
    static HWND ReplaceQuestion() {
        HWND found = nullptr;
        WaitUntil([&] {
            for (const HWND box : DialogsOf(Pid()))
                if (GetDlgItem(box, IDYES) != nullptr && GetDlgItem(box, IDNO) != nullptr) found = box;
            return found != nullptr;
        });
        return found;
    }
};

TEST_F(PaneSave, CtrlSInEachPaneProposesItsNameAndWritesThePaneByteForByte) {
    const ScratchFolder target(L"pelorin-saved");
    for (const SaveCase& c : SaveCases()) {
        SCOPED_TRACE(c.kind.name);
        ASSERT_TRUE(PushPayload(Session(), c.kind, c.payload, c.shown)) << Printable(Session().Text(c.kind.pane));
        ASSERT_TRUE(FocusPane(Session(), c.kind, Selection{2, 5}));
        const HWND dialog = SaveDialogByCtrlS(c.kind);
        ASSERT_NE(dialog, nullptr);
        const std::wstring path = target.PathOf(std::wstring(c.kind.caption) + L" kaydı.txt");
        ASSERT_TRUE(SaveAs(dialog, path));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
        ASSERT_TRUE(WaitUntil([&] { return !ReadWholeFile(path).empty(); })) << "no file " << Utf8(path);
        EXPECT_EQ(Hex(ReadWholeFile(path)), Hex(c.bytes));
        EXPECT_EQ(NamesIn(target.Path()), std::vector<std::wstring>{FileNameOf(path)})
            << "a file besides the saved one";
        EXPECT_TRUE(DialogsOf(Pid()).empty()) << "a box after the save";
        // The pane and its selection as they were.
        EXPECT_EQ(Session().Text(c.kind.pane), c.shown);
        EXPECT_EQ(SelectionOf(Control(c.kind.pane)), (Selection{2, 5}));
        target.Remove(FileNameOf(path));
    }
}

TEST_F(PaneSave, TheMenusItemSavesTooAndReplacesAFileOnlyAfterTheSystemsQuestion) {
    const SaveCase& c = SaveCases()[2];
    const ScratchFolder target(L"pelorin-saved");
    const std::string old = "eski içerik\r\n";
    const std::wstring path = target.WriteFile(L"Log.txt", old);
    ASSERT_TRUE(PushPayload(Session(), c.kind, c.payload, c.shown));
    ASSERT_TRUE(FocusPane(Session(), c.kind, Selection{0, 0}));

    // No: back in the dialog, which is cancelled then; the file is as it was.
    ASSERT_NE(OpenContextMenu(Session(), c.kind, MenuKey::ShiftF10), nullptr);
    ASSERT_TRUE(ChooseByLetter(Session(), L'F'));
    HWND dialog = WaitForSaveDialog(Session());
    ASSERT_NE(dialog, nullptr) << "\"&Farklı Kaydet…\" opened no save dialog";
    ASSERT_TRUE(SaveAs(dialog, path));
    HWND question = ReplaceQuestion();
    ASSERT_NE(question, nullptr) << "no question before replacing " << Utf8(path);
    Click(GetDlgItem(question, IDNO));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question); }));
    ASSERT_TRUE(IsWindow(dialog));
    Click(GetDlgItem(dialog, IDCANCEL));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
    EXPECT_EQ(ReadWholeFile(path), old);

    // Yes: replaced by the pane.
    ASSERT_TRUE(BackToPane(Session(), c.kind));
    ASSERT_NE(OpenContextMenu(Session(), c.kind, MenuKey::ShiftF10), nullptr);
    ASSERT_TRUE(ChooseByLetter(Session(), L'F'));
    dialog = WaitForSaveDialog(Session());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(SaveAs(dialog, path));
    question = ReplaceQuestion();
    ASSERT_NE(question, nullptr);
    Click(GetDlgItem(question, IDYES));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(path) == c.bytes; })) << Hex(ReadWholeFile(path));
    EXPECT_EQ(NamesIn(target.Path()), std::vector<std::wstring>{L"Log.txt"});
    EXPECT_TRUE(DialogsOf(Pid()).empty());
}

struct LockedCase {
    const char* name;
    bool existing; // a file of that name is there before
};

class PaneSaveIntoALockedFolder : public PaneSave, public ::testing::WithParamInterface<LockedCase> {};

TEST_P(PaneSaveIntoALockedFolder, SaysSoInTheErrorBoxAndLeavesNoFile) {
    const LockedCase& c = GetParam();
    const SaveCase& save = SaveCases()[2];
    const ScratchFolder target(L"pelorin-locked");
    const std::string old = "eski günlük\r\n";
    if (c.existing) target.WriteFile(L"Log.txt", old);
    const std::wstring path = target.PathOf(L"Log.txt");
    const std::vector<std::wstring> before = NamesIn(target.Path());
    const UnwritableFolder locked(target.Path());

    ASSERT_TRUE(PushPayload(Session(), save.kind, save.payload, save.shown));
    ASSERT_TRUE(FocusPane(Session(), save.kind, Selection{0, 0}));
    const HWND dialog = SaveDialogByCtrlS(save.kind);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(SaveAs(dialog, path));
    if (c.existing) {
        const HWND question = ReplaceQuestion();
        ASSERT_NE(question, nullptr);
        Click(GetDlgItem(question, IDYES));
    }
    ASSERT_NO_FATAL_FAILURE(AnswerRefusal(dialog, path));

    EXPECT_EQ(NamesIn(target.Path()), before) << "a file was left in the folder";
    if (c.existing) {
        EXPECT_EQ(ReadWholeFile(path), old);
    }
    EXPECT_TRUE(DialogsOf(Pid()).empty());
    EXPECT_TRUE(Session().Process().IsRunning());
    EXPECT_EQ(Session().Text(save.kind.pane), save.shown);
}

INSTANTIATE_TEST_SUITE_P(, PaneSaveIntoALockedFolder,
                         ::testing::Values(LockedCase{"NewFile", false}, LockedCase{"ExistingFile", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file held by another program (an antivirus, an indexer) as the save replaces it: here the test, holding it open
// for reading without letting it be written, renamed over or removed, from before the save. The save is past its
// first steps once its fresh file is in the folder; the hold goes on after that for a moment, or until the save
// has given up.
//
// The short hold: a quarter of the time a save waits for a held file, so that the save waits it out with time to
// spare, and its first attempts after the step the test saw meet the file held. Nothing outside the console tells
// that an attempt was refused, so the hold is a time.
constexpr std::chrono::milliseconds kShortHold = kHeldFilePatience / 4;

struct HeldCase {
    const char* name;
    bool untilTheBox; // else kShortHold after the fresh file is there
};

class PaneSaveOverAHeldFile : public PaneSave, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(PaneSaveOverAHeldFile, WaitsOutAMomentAndRefusesLonger) {
    const SaveCase& save = SaveCases()[2];
    const ScratchFolder target(L"pelorin-held");
    const std::string old = "eski günlük\r\n";
    const std::wstring path = target.WriteFile(L"Log.txt", old);
    UniqueHandle held(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);

    ASSERT_TRUE(PushPayload(Session(), save.kind, save.payload, save.shown));
    ASSERT_TRUE(FocusPane(Session(), save.kind, Selection{0, 0}));
    const HWND dialog = SaveDialogByCtrlS(save.kind);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(SaveAs(dialog, path));
    const HWND question = ReplaceQuestion();
    ASSERT_NE(question, nullptr);
    Click(GetDlgItem(question, IDYES));
    ASSERT_TRUE(WaitUntil([&] { return NamesIn(target.Path()).size() > 1; }, kPatience, 0ms))
        << "the save made no fresh file";
    HWND box = nullptr;
    if (GetParam().untilTheBox) {
        box = WaitForDialog(Pid(), kTitle);
        held.Reset();
        ASSERT_NE(box, nullptr) << "no error box";
        const std::wstring message = DialogMessageOf(box);
        EXPECT_EQ(message.substr(0, message.find(L'\n')), L"Dosya kaydedilemedi: " + path) << Utf8(message);
        ASSERT_TRUE(PressButton(box, L"TAMAM"));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
        EXPECT_EQ(ReadWholeFile(path), old);
    } else {
        Sleep(static_cast<DWORD>(kShortHold.count()));
        EXPECT_TRUE(DialogsOf(Pid()).empty()) << "the save ended while the file was held";
        held.Reset();
        EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(path) == save.bytes; })) << Hex(ReadWholeFile(path));
        ASSERT_TRUE(Session().SyncThroughEdit1());
        EXPECT_TRUE(DialogsOf(Pid()).empty()) << "a box after the save";
    }
    EXPECT_EQ(NamesIn(target.Path()), std::vector<std::wstring>{L"Log.txt"}) << "a file was left in the folder";
}

INSTANTIATE_TEST_SUITE_P(, PaneSaveOverAHeldFile,
                         ::testing::Values(HeldCase{"HalfASecond", false}, HeldCase{"LongerThanTheSaveWaits", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A path typed whole into the save dialog, of a given length: a folder of 150 letters in the scratch folder, and a
// file name that makes up the rest. The system's plain path calls take 259 characters (MAX_PATH with its NUL);
// a longer path gets the error box with the path and the system's reason, and the console goes on.
struct LongPathCase {
    const char* name;
    std::size_t length;
    bool saves;
};

class PaneSaveALongPath : public PaneSave, public ::testing::WithParamInterface<LongPathCase> {};

TEST_P(PaneSaveALongPath, SavesWhatTheSystemTakesAndRefusesTheRestWithTheErrorBox) {
    const LongPathCase& c = GetParam();
    const SaveCase& save = SaveCases()[2];
    const ScratchFolder target(L"pelorin-long");
    const std::wstring folder = target.PathOf(std::wstring(150, L'd'));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring start = folder + L"\\Log ";
    ASSERT_LT(start.size() + 4, c.length);
    const std::wstring path = start + std::wstring(c.length - start.size() - 4, L'k') + L".txt";
    ASSERT_EQ(path.size(), c.length);

    ASSERT_TRUE(PushPayload(Session(), save.kind, save.payload, save.shown));
    ASSERT_TRUE(FocusPane(Session(), save.kind, Selection{0, 0}));
    const HWND dialog = SaveDialogByCtrlS(save.kind);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(SaveAs(dialog, path));
    if (c.saves) {
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
        EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(path) == save.bytes; })) << Hex(ReadWholeFile(path));
        EXPECT_EQ(NamesIn(folder + L"\\"), std::vector<std::wstring>{FileNameOf(path)});
    } else {
        ASSERT_NO_FATAL_FAILURE(AnswerRefusal(dialog, path));
        EXPECT_TRUE(NamesIn(folder + L"\\").empty()) << "a file was written";
    }
    // The console answers: a message round trip through its window, and a datagram handled.
    EXPECT_TRUE(SendWithTimeout(Main(), WM_NULL).has_value());
    EXPECT_TRUE(Session().SyncThroughEdit1());
    EXPECT_TRUE(Session().Process().IsRunning());
    EXPECT_TRUE(DialogsOf(Pid()).empty());
    EXPECT_EQ(Session().Text(save.kind.pane), save.shown);
}

INSTANTIATE_TEST_SUITE_P(, PaneSaveALongPath,
                         ::testing::Values(LongPathCase{"Of259Characters", 259, true},
                                           LongPathCase{"Of260Characters", 260, false},
                                           LongPathCase{"Of300Characters", 300, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Files whose name begins as a proposed one, in a folder.
std::vector<std::wstring> ProposedLike(const std::wstring& folder, std::wstring_view prefix) {
    std::vector<std::wstring> found;
    for (const std::wstring& name : NamesIn(folder))
        if (name.starts_with(std::wstring(prefix) + L"-")) found.push_back(name);
    return found;
}

TEST_F(PaneSave, ACancelledDialogWritesNothing) {
    wchar_t documents[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents);
    const std::vector<std::wstring> folders{Session().Folder().Path(), std::wstring(documents) + L"\\"};
    for (const PaneKind& kind : kPaneKinds) {
        SCOPED_TRACE(kind.name);
        std::vector<std::vector<std::wstring>> before;
        for (const auto& folder : folders)
            before.push_back(NamesIn(folder));
        ASSERT_TRUE(Push(Session(), kind, L"iptal edilecek\r\nkayıt"));
        ASSERT_TRUE(FocusPane(Session(), kind, Selection{0, 0}));
        const HWND dialog = SaveDialogByCtrlS(kind);
        ASSERT_NE(dialog, nullptr);
        Click(GetDlgItem(dialog, IDCANCEL));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
        ASSERT_TRUE(Session().SyncThroughEdit1());
        EXPECT_TRUE(DialogsOf(Pid()).empty()) << "a box after the cancel";
        for (std::size_t i = 0; i < folders.size(); ++i) {
            EXPECT_EQ(NamesIn(folders[i]), before[i]) << Utf8(folders[i]);
            EXPECT_TRUE(ProposedLike(folders[i], kind.caption).empty()) << Utf8(folders[i]);
        }
    }
}

} // namespace
} // namespace console_test
