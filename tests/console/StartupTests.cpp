// Start-up: the link settings in PelorinConsole.ini, and the starts that must fail with the "Application Error"
// box and exit code 1.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "ConsoleSession.h"
#include "ModalBox.h"
#include "ScratchFolder.h"
#include "SettingsFileText.h"
#include "WinePath.h"
#include "base/Handles.h"
#include "link/LinkConfig.h"
#include "protocol/ProfileMark.h"
#include "base/WideText.h"
#include "base/WinError.h"

namespace console_test {
namespace {

using namespace harness;

struct SettingsCase {
    const char* name;
    std::string settings; // empty: no file
    LinkSecret secret;    // what the console must then scramble with
};

// The console scrambles with the key and seed that the played service holds: its first request reads as "SET:",
// and a message scrambled with them is read. Then it closes.
void ExpectTalksWithTheServicesSecret(ConsoleSession& session) {
    const auto first = session.Service().WaitForNext(5s);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, u"SET:") << "the request is not scrambled with the expected key and seed";
    session.Service().Send(u"MAIN:31:");
    EXPECT_TRUE(session.WaitForText(L"Edit1", L"31")) << "a message with the expected key and seed was not read";
    EXPECT_EQ(session.Close(), 0u);
}

class LinkSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(LinkSettings, ConsoleTalksWithTheKeyAndSeedOfItsSettingsFile) {
    ConsoleSession session(GetParam().settings, GetParam().secret);
    ASSERT_TRUE(session.Start());
    ExpectTalksWithTheServicesSecret(session);
}

const SettingsCase kSettingsCases[] = {
    {"NoFile", "", LinkSecret{std::u16string(kDefaultLinkKey), kDefaultLinkSeed}},
    {"NoLinkSection", "[Other]\r\nLinkKey=11111\r\n", LinkSecret{std::u16string(kDefaultLinkKey), kDefaultLinkSeed}},
    {"KeyOnly", LinkSettingsText("55555", std::nullopt), LinkSecret{u"55555", kDefaultLinkSeed}},
    {"SeedOnlyDecimal",
     LinkSettingsText(std::nullopt, "305441741"),
     LinkSecret{std::u16string(kDefaultLinkKey), 305441741u}},
    {"BothHex", LinkSettingsText("00042", "0x0000ABCD"), LinkSecret{u"00042", 0xABCDu}},
    {"LargestSeed", LinkSettingsText("99999", "4294967295"), LinkSecret{u"99999", 4294967295u}},
};

INSTANTIATE_TEST_SUITE_P(Files, LinkSettings, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// PelorinConsole.ini behind a byte-order mark that Windows's profile functions do not take for one. The console
// reads it as Windows does, on every platform (Wine reads both marks as Unicode): behind FE FF no key, behind
// EF BB BF every section but the one that the first line opens. It says so once as it starts, and runs on.
struct MarkedSettingsCase {
    const char* name;
    std::string settings;
    LinkSecret secret;                     // what the console must then scramble with
    std::wstring said;                     // what the box says after "Ayarlar dosyası <file> "
    std::optional<std::wstring> windowBox; // the box about [Window] that follows, after the file's name
};

class MarkedSettingsFile : public ::testing::TestWithParam<MarkedSettingsCase> {};

TEST_P(MarkedSettingsFile, IsReadAsWindowsReadsItAndSaidOnceAtTheStart) {
    const MarkedSettingsCase& c = GetParam();
    ConsoleSession session(c.settings, c.secret);
    ASSERT_TRUE(session.Start());
    const std::wstring file = session.Folder().PathOf(L"PelorinConsole.ini");
    const DWORD console = session.Process().Id();
    HWND box = WaitForDialog(console, L"Tulvaro Pelorin Console");
    ASSERT_NE(box, nullptr) << "the start said nothing of the mark";
    EXPECT_TRUE(IsInsideWorkArea(box));
    EXPECT_EQ(DialogMessageOf(box), L"Ayarlar dosyası " + file + L" " + c.said) << Printable(DialogMessageOf(box));
    EXPECT_TRUE(HasIcon(box));
    ASSERT_TRUE(PressButton(box, L"TAMAM"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
    if (c.windowBox) {
        box = WaitForDialog(console, L"Tulvaro Pelorin Console");
        ASSERT_NE(box, nullptr) << "the [Window] section after the first line was not read";
        EXPECT_EQ(DialogMessageOf(box), file + *c.windowBox) << Printable(DialogMessageOf(box));
        ASSERT_TRUE(PressButton(box, L"TAMAM"));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
    }
    EXPECT_EQ(WaitForDialog(console, L"Tulvaro Pelorin Console", 1s), nullptr) << "a box after the start's";

    // With the key and seed that Windows reads.
    ExpectTalksWithTheServicesSecret(session);
}

const LinkSecret kDefaultSecret{std::u16string(kDefaultLinkKey), kDefaultLinkSeed};
const std::wstring kMend =
    L" Dosyayı bir metin düzenleyicide ANSI ya da UTF-16 LE (Unicode) olarak yeniden kaydedin, sonra konsolu yeniden "
    L"başlatın.";

const MarkedSettingsCase kMarkedSettingsCases[] = {
    {"Utf16BigEndian",
     Utf16BigEndianFile(L"[Link]\r\nLinkKey=48213\r\nLinkSeed=0xDEADBEEF\r\n[Window]\r\nNotify=evet\r\n"),
     kDefaultSecret,
     L"UTF-16 big-endian bayt sırası işaretiyle (FE FF) başlıyor. Windows'un ayar dosyası işlevleri bu işareti "
     L"tanımaz ve dosyada hiçbir anahtar bulamaz: konsol dosyadaki ayarların hiçbirini okumuyor, hepsinin varsayılanı "
     L"geçerli." +
         kMend,
     std::nullopt},
    {"Utf8WithLinkFirst",
     "\xEF\xBB\xBF" + TestSettingsText() + "[Window]\r\nNotify=evet\r\n",
     kDefaultSecret,
     L"UTF-8 bayt sırası işaretiyle (EF BB BF) başlıyor. Windows'un ayar dosyası işlevleri bu işareti tanımaz, "
     L"dosyadaki Türkçe harfleri de yanlış okur: konsol ilk satırdaki [Link] bölümünü okumuyor, o bölümdeki "
     L"ayarların varsayılanı geçerli." +
         kMend,
     L": [Window] Notify=\"evet\" geçersiz; beklenen: bir tam sayı (0 kapalı, başka her sayı açık). Varsayılan 1 "
     L"geçerli."},
};

INSTANTIATE_TEST_SUITE_P(Marks, MarkedSettingsFile, ::testing::ValuesIn(kMarkedSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Which section the first line opens is read as the profile functions read a section's header: asked of the
// platform's own functions for the same line in a file without a mark, which they read alike.
TEST(MarkedSettingsFile, TheFirstLinesSectionIsTheOneTheProfileFunctionsFindThere) {
    const char* const firstLines[] = {"[Link]",
                                      "  \t[ Link ]  ; not",
                                      "\v\x1A[Link]\x1A",
                                      "[Li]nk]",
                                      "[Link]LinkKey=1",
                                      "[Link]\r[Window]",
                                      "[Link",
                                      "x[Link]",
                                      "; [Link]"};
    const ScratchFolder probe(L"pelorin-probe");
    const std::wstring path = probe.PathOf(L"probe.ini");
    for (const char* first : firstLines) {
        SCOPED_TRACE(first);
        probe.WriteFile(L"probe.ini", std::string(first) + "\r\nLinkKey=12345\r\n[Sonraki]\r\nA=1\r\n");
        // The profile functions keep a cached copy of the file last used, as WritePrivateProfileString's page says:
        // it is flushed, so that the file is read from the disk.
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());
        wchar_t names[256] = {};
        GetPrivateProfileSectionNamesW(names, 256, path.c_str());
        const std::wstring platform = names;
        const std::optional<std::string> ours = FirstLineSection(first);
        EXPECT_EQ(ours ? AsWide(BytesToText(*ours, CP_ACP)) : L"Sonraki", platform);
    }
}

// The start failed as it must: the box is up, no console window came, and pressing OK ends with exit code 1.
void ExpectApplicationErrorBox(ConsoleSession& session, AppProcess& process, const std::vector<std::wstring>& named) {
    HWND box = WaitForDialog(process.Id(), L"Application Error");
    ASSERT_NE(box, nullptr) << "no \"Application Error\" box";
    EXPECT_TRUE(TopLevelWindows(L"TfrmMainConsole", process.Id(), true).empty()) << "a console window is shown";
    EXPECT_TRUE(IsInsideWorkArea(box));
    const std::wstring message = DialogMessageOf(box);
    for (const auto& word : named) {
        EXPECT_NE(message.find(word), std::wstring::npos)
            << "the box does not name " << Printable(word) << ": " << Printable(message);
    }
    EXPECT_TRUE(HasIcon(box));
    ASSERT_TRUE(PressButton(box, L"OK")) << "no OK button";
    const auto exitCode = process.WaitForExit(kPatience);
    ASSERT_TRUE(exitCode) << "the console did not end after OK";
    EXPECT_EQ(*exitCode, 1u);
    ASSERT_TRUE(session.Service().Flush());
    EXPECT_TRUE(session.Service().TakeAll().empty()) << "a failed start sent something to the service";
}

TEST(StartupFailure, PortTakenShowsApplicationErrorAndExitsWithOne) {
    ConsoleSession session;
    PortHolder holder(kConsolePort);
    AppProcess process = session.Launch();
    // The console's own wording frames the socket layer's text for the refused bind, in words.
    ExpectApplicationErrorBox(session, process, {SystemErrorText(WSAEADDRINUSE), L"(10048)"});
}

TEST(StartupFailure, PortTakenByAnotherProgramNamesThatProgram) {
    ConsoleSession session;
    const std::wstring readyName = L"PelorinPortHolderReady" + std::to_wstring(GetCurrentProcessId());
    const UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, readyName.c_str()));
    ASSERT_TRUE(ready);
    AppProcess holder = AppProcess::Launch(WinePathFromHost(PORT_HOLDER_EXE), {}, readyName);
    ASSERT_EQ(WaitForSingleObject(ready.Get(), 10000), WAIT_OBJECT_0) << "the holder did not take the port";

    AppProcess process = session.Launch();
    ExpectApplicationErrorBox(session,
                              process,
                              {L"Only one usage of each socket address",
                               L"Portu kullanan: port_holder.exe (işlem " + std::to_wstring(holder.Id()) + L")"});
}

struct InvalidCase {
    const char* name;
    std::string settings;
    std::wstring said; // what the box says of the key and its value, after the file's name
};

class InvalidLinkSettings : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidLinkSettings, StopTheStartNamingFileKeyAndValue) {
    ConsoleSession session(GetParam().settings);
    AppProcess process = session.Launch();
    ExpectApplicationErrorBox(session, process, {session.Folder().PathOf(L"PelorinConsole.ini") + GetParam().said});
}

// "L0001L0002...": a value whose start can be told from the rest of it.
std::string Numbered(std::size_t length) {
    std::string text;
    for (int i = 1; text.size() < length; ++i) {
        text += 'L';
        text += std::to_string(10000 + i).substr(1);
    }
    return text.substr(0, length);
}
std::wstring Wide(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

const std::wstring kExpectedKey = L" geçersiz; beklenen: beş ondalık rakam.";
const std::wstring kExpectedSeed =
    L" geçersiz; beklenen: 32 bitlik işaretsiz bir sayı (ondalık ya da 0x ardından onaltılık).";
const std::wstring kSeedTooLarge = L" geçersiz: 32 bitlik bir sayı için çok büyük.";

const InvalidCase kInvalidCases[] = {
    {"KeyWithLetters", LinkSettingsText("12ab", "0xDEADBEEF"), L": [Link] LinkKey=\"12ab\"" + kExpectedKey},
    {"KeyTooShort", LinkSettingsText("1234", "0xDEADBEEF"), L": [Link] LinkKey=\"1234\"" + kExpectedKey},
    {"KeyTooLong", LinkSettingsText("123456", "0xDEADBEEF"), L": [Link] LinkKey=\"123456\"" + kExpectedKey},
    {"KeyHuge",
     LinkSettingsText(Numbered(3000), "0xDEADBEEF"),
     L": [Link] LinkKey=\"" + Wide(Numbered(64)) + L"…\"" + kExpectedKey},
    {"SeedNotHex", LinkSettingsText("48213", "0x12G4"), L": [Link] LinkSeed=\"0x12G4\"" + kExpectedSeed},
    {"SeedNegative", LinkSettingsText("48213", "-5"), L": [Link] LinkSeed=\"-5\"" + kExpectedSeed},
    {"SeedTooLarge", LinkSettingsText("48213", "4294967296"), L": [Link] LinkSeed=\"4294967296\"" + kSeedTooLarge},
    {"SeedTooLargeHex", LinkSettingsText("48213", "0x123456789"), L": [Link] LinkSeed=\"0x123456789\"" + kSeedTooLarge},
    {"SeedHugeNumber",
     LinkSettingsText("48213", std::string(3000, '7')),
     L": [Link] LinkSeed=\"" + std::wstring(64, L'7') + L"…\"" + kSeedTooLarge},
};

INSTANTIATE_TEST_SUITE_P(Values, InvalidLinkSettings, ::testing::ValuesIn(kInvalidCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The console's own words around the failure are Turkish, read from the box: the start that failed, then what
// failed. The caption "Application Error" is the framework's.
TEST(StartupFailure, TheBoxSaysInTurkishWhyTheConsoleDidNotStart) {
    {
        SCOPED_TRACE("port taken");
        ConsoleSession session;
        PortHolder holder(kConsolePort);
        AppProcess process = session.Launch();
        ExpectApplicationErrorBox(
            session, process, {L"Konsol başlatılamadı.\n\nUDP portu 127.0.0.1:44445 bağlanamadı: "});
    }
    {
        SCOPED_TRACE("link key not valid");
        ConsoleSession session(LinkSettingsText("12ab", "0xDEADBEEF"));
        AppProcess process = session.Launch();
        ExpectApplicationErrorBox(
            session,
            process,
            {L"Konsol başlatılamadı.\n\n",
             L"PelorinConsole.ini: [Link] LinkKey=\"12ab\" geçersiz; beklenen: beş ondalık rakam."});
    }
}

} // namespace
} // namespace console_test
