// The console's state for a support request: the secrets of the console's settings file never in it, the log cut to
// its last lines, and a file that could not be read said as such.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FailureText.h"
#include "support/ConsoleDiagnostics.h"

namespace {

using harness::Show;

bool Holds(const std::u16string& text, std::u16string_view part) { return text.find(part) != std::u16string::npos; }

std::u16string Number(std::size_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

DiagnosticsFacts SomeFacts() {
    DiagnosticsFacts facts;
    facts.now = u"2026-12-17 14:03:12";
    facts.port = 5000;
    facts.link = {u"61047", 0x1A2B3C4Du};
    return facts;
}

TEST(DiagnosticsText, ShowsTheFilesAsReadWithTheLinksSecretsAsHidden) {
    DiagnosticsFacts facts = SomeFacts();
    facts.files.push_back(
        {u"C:\\P\\PelorinConsole.ini",
         std::vector<ProfileSection>{
             {u"Link",
              {{u"LinkKey", u"61047"}, {u"linkseed", u"0x1A2B3C4D"}, {u"NotLinkKey", u"7"}, {u"Bare", std::nullopt}}},
             {u"Window", {{u"Notify", u"0"}}},
         },
         {}});
    const std::u16string text = DiagnosticsText(facts);
    EXPECT_TRUE(Holds(text,
                      u"Ayarlar dosyası: C:\\P\\PelorinConsole.ini\r\n  [Link]\r\n  LinkKey=(gizli)\r\n  "
                      u"linkseed=(gizli)\r\n  NotLinkKey=7\r\n  Bare\r\n  [Window]\r\n  Notify=0\r\n"))
        << Show(text);
    EXPECT_FALSE(Holds(text, u"61047"));
    EXPECT_FALSE(Holds(text, u"1A2B3C4D"));
}

TEST(DiagnosticsText, SaysAFileThatCouldNotBeReadOrHoldsNothingTheConsoleReads) {
    DiagnosticsFacts facts = SomeFacts();
    facts.files.push_back({u"C:\\P\\TulPaths.ini", std::nullopt, u"yok"});
    facts.files.push_back({u"C:\\P\\PelorinConsole.ini", std::nullopt, u"okunamadı: erişim engellendi"});
    facts.files.push_back({u"C:\\Q\\TulPaths.ini", std::vector<ProfileSection>{}, {}});
    const std::u16string text = DiagnosticsText(facts);
    EXPECT_TRUE(Holds(text, u"Ayarlar dosyası: C:\\P\\TulPaths.ini\r\n  (yok)\r\n"));
    EXPECT_TRUE(Holds(text, u"Ayarlar dosyası: C:\\P\\PelorinConsole.ini\r\n  (okunamadı: erişim engellendi)\r\n"));
    EXPECT_TRUE(Holds(text, u"Ayarlar dosyası: C:\\Q\\TulPaths.ini\r\n  (konsolun okuyabildiği bir bölüm yok)\r\n"));
}

// A section that the file's byte-order mark hides from Windows is not listed, the note says why, and a key and seed
// standing there are masked wherever else they stand (here in the log), as the listed ones are.
TEST(DiagnosticsText, SaysWhatTheMarkHidesAndMasksTheSecretsStandingThere) {
    DiagnosticsFacts facts = SomeFacts();
    SettingsFileFacts file{
        u"C:\\P\\PelorinConsole.ini", std::vector<ProfileSection>{{u"Window", {{u"Notify", u"0"}}}}, {}};
    file.unreadMark = u"UTF-8 bayt sırası işareti (EF BB BF): Windows ilk satırdaki [Link] bölümünü bulamaz";
    file.unread = {{u"Link", {{u"LinkKey", u"83927"}, {u"LinkSeed", u"0x5E6F7A8B"}}}};
    facts.files.push_back(file);
    facts.log = u"anahtar 83927, tohum 5E6F7A8B";
    const std::u16string text = DiagnosticsText(facts);
    EXPECT_TRUE(Holds(text,
                      u"Ayarlar dosyası: C:\\P\\PelorinConsole.ini\r\n  (UTF-8 bayt sırası işareti (EF BB BF): Windows "
                      u"ilk satırdaki [Link] bölümünü bulamaz)\r\n  [Window]\r\n  Notify=0\r\nLog"))
        << Show(text);
    EXPECT_FALSE(Holds(text, u"83927")) << Show(text);
    EXPECT_FALSE(Holds(text, u"5E6F7A8B")) << Show(text);
}

TEST(DiagnosticsText, KeepsTheLastLinesOfTheLog) {
    struct Case {
        std::size_t lines;
        const char16_t* end; // after the last line
    };
    for (const Case c : {Case{250, u"\r\n"}, Case{250, u""}, Case{200, u"\r\n"}, Case{3, u""}, Case{0, u""}}) {
        DiagnosticsFacts facts = SomeFacts();
        for (std::size_t i = 1; i <= c.lines; ++i)
            facts.log += u"satır " + Number(i) + (i == c.lines ? c.end : u"\r\n");
        const std::u16string text = DiagnosticsText(facts);
        const std::size_t from = c.lines > kDiagnosticsLogLines ? c.lines - kDiagnosticsLogLines + 1 : 1;
        const std::u16string tail = text.substr(text.find(u"Log (son 200 satır):\r\n"));
        std::u16string expected = u"Log (son 200 satır):\r\n";
        for (std::size_t i = from; i <= c.lines; ++i)
            expected += u"  satır " + Number(i) + u"\r\n";
        EXPECT_EQ(tail, expected) << c.lines << " lines";
    }
}

TEST(DiagnosticsText, TellsWhatHasNotComeYet) {
    DiagnosticsFacts facts = SomeFacts();
    facts.port = 0;
    facts.running[1] = true;
    facts.running[2] = false;
    facts.history[1] = u"14:00:00 raporundan beri çalışıyor\r\nKonsol açıldığından beri istenmeden duruş: yok";
    const std::u16string text = DiagnosticsText(facts);
    EXPECT_TRUE(Holds(text, u", PL Port bilinmiyor\r\n"));
    EXPECT_TRUE(Holds(text, u"Son SERVER: hiç gelmedi\r\nSon PRGSTAT: hiç gelmedi\r\n"));
    EXPECT_TRUE(Holds(text, u"  Halvar: bilinmiyor\r\n"));
    EXPECT_TRUE(Holds(text,
                      u"  Pennick: çalışıyor; 14:00:00 raporundan beri çalışıyor; Konsol açıldığından beri istenmeden "
                      u"duruş: yok\r\n"));
    EXPECT_TRUE(Holds(text, u"  Sorvent: çalışmıyor\r\n"));
}

TEST(VisibleControls, WritesEveryControlCharacterAsAnAsciiEscape) {
    const struct {
        std::u16string_view text;
        std::u16string_view shown;
    } cases[] = {
        {u"plain C:\\Pelorin\\x.ini ğüşıöç İ", u"plain C:\\Pelorin\\x.ini ğüşıöç İ"},
        {u"a\r\nb", u"a\\r\\nb"},
        {u"lone\rcr lone\nlf", u"lone\\rcr lone\\nlf"},
        {u"tab\there", u"tab\\there"},
        {u"bell\a esc\x1B[31m", u"bell\\x07 esc\\x1B[31m"},
        {std::u16string_view(u"nul\0end", 7), u"nul\\x00end"},
        {u"\x1F\x7F\x80\x85\x9F\xA0", u"\\x1F\\x7F\\x80\\x85\\x9F\xA0"},
        {u"line\u2028paragraph\u2029", u"line\\u2028paragraph\\u2029"},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VisibleControls(c.text), c.shown) << Show(c.text);
}

struct MaskCase {
    const char* what;
    std::u16string password;
    std::u16string key;
    std::optional<std::uint32_t> seed;
    std::u16string text;
    std::u16string masked;
};

TEST(SecretMask, MasksEverySpellingOfEachSecretAndNoMore) {
    const MaskCase cases[] = {
        {"the password in a connection string of the service's log",
         u"Zq7!pass-Ünlü",
         u"",
         {},
         u"hata: Password=Zq7!pass-Ünlü;User ID=operator",
         u"hata: Password=(gizli);User ID=operator"},
        {"every occurrence, letter case aside",
         u"Gizemli9",
         u"",
         {},
         u"gizemli9 GIZEMLI9 xGizemli9x",
         u"(gizli) (gizli) x(gizli)x"},
        {"the Turkish letters of either case", u"şİfre", u"", {}, u"ŞİFRE şifre ŞIFRE", u"(gizli) (gizli) (gizli)"},
        {"in braces with } doubled, and quoted with quotes doubled",
         u"a}b\"c'd",
         u"",
         {},
         u"PWD={a}}b\"c'd};Password=\"a}b\"\"c'd\";Password='a}b\"c''d'",
         u"PWD={(gizli)};Password=\"(gizli)\";Password='(gizli)'"},
        {"an empty password masks nothing", u"", u"", {}, u"Password=;User ID=sa", u"Password=;User ID=sa"},
        {"a short password only where it stands alone",
         u"ab",
         u"",
         {},
         u"Password=ab;User ID=sa, about abacus tab ab",
         u"Password=(gizli);User ID=sa, about abacus tab (gizli)"},
        {"a one-letter password beside Turkish letters", u"a", u"", {}, u"a şa aş (a)", u"(gizli) şa aş ((gizli))"},
        {"the key anywhere", u"", u"90417", {}, u"key 90417, 1904170", u"key (gizli), 1(gizli)0"},
        {"the seed in decimal, 0x hexadecimal of either case and bare hexadecimal, anywhere",
         u"",
         u"",
         0x5C0FFEE5u,
         u"1544552165 0x5C0FFEE5 0X5c0ffee5 5C0ffEE5 x15445521650",
         u"(gizli) (gizli) (gizli) (gizli) x(gizli)0"},
        {"the seed with leading zeros, the word whole",
         u"",
         u"",
         0x5C0FFEE5u,
         u"0001544552165 0x5C0FFEE5 0x05C0FFEE5 0x005C0FFEE5",
         // Nine digits or ten are no seed to the console, but its digits stand in them.
         u"(gizli) (gizli) 0x0(gizli) 0x00(gizli)"},
        {"a small seed only where it stands alone, in each spelling",
         u"",
         u"",
         26u,
         u"26 0x1a 0X001A 1A 0026 126 a26 2.6 26:",
         u"(gizli) (gizli) (gizli) (gizli) (gizli) 126 a26 2.6 (gizli):"},
        {"overlapping secrets are one mask",
         u"pass90417word",
         u"90417",
         {},
         u"[pass90417word] [90417]",
         u"[(gizli)] [(gizli)]"},
        {"a password with a control character, as it is shown",
         u"p\x1Bss-w0rd",
         u"",
         {},
         u"Password=p\\x1Bss-w0rd;",
         u"Password=(gizli);"},
        {"nothing to mask", u"Zq7!pass", u"90417", 0x5C0FFEE5u, u"hiçbir sır yok", u"hiçbir sır yok"},
    };
    for (const MaskCase& c : cases) {
        SecretMask mask;
        mask.AddText(c.password);
        mask.AddText(c.key);
        if (c.seed) mask.AddSeed(*c.seed);
        EXPECT_EQ(mask.Apply(c.text), c.masked) << c.what;
    }
}

// The whole text, as the service and the files feed it: no part of a secret anywhere, and no text from outside
// that starts a line of its own.
TEST(DiagnosticsText, GivesNoSecretAwayAndShowsControlCharactersFromOutsideAsEscapes) {
    const std::u16string password = u"Zq7!pass-Ünlü";
    DiagnosticsFacts facts = SomeFacts();
    facts.password = password;
    facts.link = {u"90417", 0x5C0FFEE5u};
    facts.serviceVersion = u"3.4\r\nSon SERVER: sahte";
    facts.serviceBuild = u"512\a";
    facts.connections = u"7\x1B[2J";
    facts.databaseServer = u"db\nVeritabanı: sahte";
    facts.databaseName = u"Pelorin" + password;
    facts.files.push_back(
        {u"C:\\P\\PelorinConsole.ini",
         std::vector<ProfileSection>{{u"Link", {{u"LinkKey", u"90417"}, {u"LinkSeed", u"1544552165"}}},
                                     {u"Database", {{u"Driver", u"SQL\tServer"}}}},
         {}});
    facts.log = u"10:00 bağlandı\r\n10:01 hata: Provider=SQLOLEDB.1;Password=" + password +
                u";User ID=sa;Data Source=db\r\n10:02 anahtar 90417 tohum 0x5c0ffee5\r\n10:03 yarım\rsatır\n" +
                u"Log (son 200 satır):\r\n";
    const std::u16string text = DiagnosticsText(facts);
    SCOPED_TRACE(Show(text));

    for (const std::u16string& secret : {password,
                                         std::u16string(u"90417"),
                                         std::u16string(u"5C0FFEE5"),
                                         std::u16string(u"5c0ffee5"),
                                         std::u16string(u"1544552165")})
        for (std::size_t at = 0; at + 4 <= secret.size(); ++at)
            for (std::size_t length = 4; at + length <= secret.size(); ++length)
                EXPECT_FALSE(Holds(text, secret.substr(at, length))) << Show(secret.substr(at, length));

    EXPECT_TRUE(Holds(text, u"\r\nServis: Uyarlama 3.4\\r\\nSon SERVER: sahte Derleme 512\\x07, PL Port 5000\r\n"));
    EXPECT_TRUE(Holds(text, u"\r\nAktif bağlantı sayısı: 7\\x1B[2J\r\n"));
    EXPECT_TRUE(Holds(text, u"\r\nVeritabanı: sunucu db\\nVeritabanı: sahte, veritabanı Pelorin(gizli)\r\n"));
    EXPECT_TRUE(Holds(text, u"\r\n  [Link]\r\n  LinkKey=(gizli)\r\n  LinkSeed=(gizli)\r\n"));
    EXPECT_TRUE(Holds(text, u"\r\n  Driver=SQL\\tServer\r\n"));
    EXPECT_TRUE(Holds(text,
                      u"Log (son 200 satır):\r\n  10:00 bağlandı\r\n  10:01 hata: Provider=SQLOLEDB.1;Password=(gizli);"
                      u"User ID=sa;Data Source=db\r\n  10:02 anahtar (gizli) tohum (gizli)\r\n  10:03 "
                      u"yarım\\rsatır\\nLog (son 200 satır):\r\n"));
    // Every line is the console's own: none begins with a heading that came from outside.
    for (const std::u16string_view heading : {u"\r\nSon SERVER: sahte", u"\r\nVeritabanı: sahte"})
        EXPECT_FALSE(Holds(text, heading)) << Show(heading);
    EXPECT_EQ(text.find(u"Log (son 200 satır):"), text.rfind(u"\r\nLog (son 200 satır):") + 2);
}

} // namespace
