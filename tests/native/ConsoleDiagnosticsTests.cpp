// The console's state for a support request: the secrets of the console's settings file never in it, the log cut to
// its last lines, and a file that could not be read said as such.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FailureText.h"
#include "support/ConsoleDiagnostics.h"

namespace {

using harness::Show;

// Finds the first match anywhere, so a true result says nothing about where or how often the part
// stands. Tests that care about position compare substr or find results instead.
bool Holds(const std::u16string& text, std::u16string_view part) { return text.find(part) != std::u16string::npos; }

// Widening byte by byte is right here because std::to_string of an unsigned value gives ASCII
// digits and nothing else.
std::u16string Number(std::size_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The common starting point: a known port and a key and seed long enough to be searched for. What
// is left at its default (files, log, passwords, running, history) counts as not yet known, and
// each test fills in just what it is about.
DiagnosticsFacts SomeFacts() {
    DiagnosticsFacts facts;
    facts.now = u"2026-12-17 14:03:12";
    facts.port = 5000;
    facts.link = {u"61047", 0x1A2B3C4Du};
    return facts;
}

TEST(DiagnosticsText, ShowsTheFilesAsReadWithTheLinksSecretsAsHidden) {
    DiagnosticsFacts facts = SomeFacts();
    // Names are compared whole and without regard to letter case: linkseed is hidden like LinkKey,
    // while NotLinkKey, which merely ends in a secret's name, keeps its 7. An entry whose value is
    // nullopt is a line without "=" and is shown as the bare name.
    facts.files.push_back(
        {u"C:\\P\\PelorinConsole.ini",
         std::vector<ProfileSection>{
             {u"Link",
              {{u"LinkKey", u"61047"}, {u"linkseed", u"0x1A2B3C4D"}, {u"NotLinkKey", u"7"}, {u"Bare", std::nullopt}}},
             {u"Window", {{u"Notify", u"0"}}},
         },
         {}});
    const std::u16string text = DiagnosticsText(facts);
    // One unbroken expected string checks the order of sections and entries and the two-space
    // indent together, which separate searches would not.
    EXPECT_TRUE(Holds(text,
                      u"Ayarlar dosyası: C:\\P\\PelorinConsole.ini\r\n  [Link]\r\n  LinkKey=(gizli)\r\n  "
                      u"linkseed=(gizli)\r\n  NotLinkKey=7\r\n  Bare\r\n  [Window]\r\n  Notify=0\r\n"))
        << Show(text);
    // These search the whole text, not just the file's part, so a key or seed shown under another
    // heading would fail here too. The hexadecimal digits are sought without 0x, which catches
    // either way of writing them.
    EXPECT_FALSE(Holds(text, u"61047"));
    EXPECT_FALSE(Holds(text, u"1A2B3C4D"));
}

// [Database] Options as the box about it shows it: the value of every entry that the console does not take
// hidden, and an Options key of another section as it stands.
TEST(DiagnosticsText, ShowsTheDatabaseOptionsWithWhatIsNotTakenHidden) {
    DiagnosticsFacts facts = SomeFacts();
    // The section and key are spelled in other letter case than usual, on purpose, and must still
    // be recognised. Of the four entries, pqopt keeps its name and loses its value, braces
    // included. The last one has no "=", so nothing tells a name from a value and the whole entry
    // becomes (gizli).
    facts.files.push_back({u"C:\\P\\PelorinConsole.ini",
                           std::vector<ProfileSection>{
                               {u"database",
                                {{u"Driver", u"PostgreSQL Unicode"},
                                 {u"OPTIONS", u"Encrypt=yes;pqopt={sslpassword=Gizli-77};App=Konsol;Sunucu-Parolasi"}}},
                               {u"Window", {{u"Options", u"pqopt=x"}}},
                           },
                           {}});
    const std::u16string text = DiagnosticsText(facts);
    EXPECT_TRUE(Holds(text,
                      u"  [database]\r\n  Driver=PostgreSQL Unicode\r\n  OPTIONS=Encrypt=yes;pqopt=(gizli);App=Konsol;"
                      u"(gizli)\r\n  [Window]\r\n  Options=pqopt=x\r\n"))
        << Show(text);
    // Part of each hidden entry is sought instead of the whole, so a mask that covered just the
    // beginning would still fail.
    EXPECT_FALSE(Holds(text, u"Gizli-77"));
    EXPECT_FALSE(Holds(text, u"Parolasi"));
}

// Three outcomes are kept apart. Sections of nullopt mean that the file was not read, and the
// third member gives the reason, shown in brackets. An empty vector means that it was read but
// holds no section the console can use. Folding the two together would send support looking for
// the wrong cause.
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
    // This file is both readable and partly hidden: Window is what was found, and the hidden Link
    // section is added separately below.
    SettingsFileFacts file{
        u"C:\\P\\PelorinConsole.ini", std::vector<ProfileSection>{{u"Window", {{u"Notify", u"0"}}}}, {}};
    // Printed in brackets directly under the file's name, ahead of the sections that could be
    // read.
    file.unreadMark = u"UTF-8 bayt sırası işareti (EF BB BF): Windows ilk satırdaki [Link] bölümünü bulamaz";
    // Sections put here feed the mask but are not listed. The key and seed differ from those in
    // facts.link, so nothing but this entry can cause them to be hidden in the log.
    file.unread = {{u"Link", {{u"LinkKey", u"83927"}, {u"LinkSeed", u"0x5E6F7A8B"}}}};
    facts.files.push_back(file);
    // The seed stands here without its 0x, so the mask has to know the bare hexadecimal form as
    // well as the one written in the file.
    facts.log = u"anahtar 83927, tohum 5E6F7A8B";
    const std::u16string text = DiagnosticsText(facts);
    // The expected text runs on into "Log", which proves that nothing, such as a listing of the
    // hidden Link section, stands between Notify and the log's heading.
    EXPECT_TRUE(Holds(text,
                      u"Ayarlar dosyası: C:\\P\\PelorinConsole.ini\r\n  (UTF-8 bayt sırası işareti (EF BB BF): Windows "
                      u"ilk satırdaki [Link] bölümünü bulamaz)\r\n  [Window]\r\n  Notify=0\r\nLog"))
        << Show(text);
    EXPECT_FALSE(Holds(text, u"83927")) << Show(text);
    EXPECT_FALSE(Holds(text, u"5E6F7A8B")) << Show(text);
}

// Covers both sides of the limit and both ways for a log to end. A line break after the last line
// must not count as one more, empty line, or the oldest line kept would be lost; an empty log
// leaves the heading alone.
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
        // The number of the first line kept, counted from 1. With a limit of 200, a log of 250
        // lines starts at 250 - 200 + 1 = 51, and one of exactly 200 lines still starts at 1.
        const std::size_t from = c.lines > kDiagnosticsLogLines ? c.lines - kDiagnosticsLogLines + 1 : 1;
        // Takes everything from the heading to the end, so the comparison also requires the log to
        // be the last part of the text. If the heading is absent, find gives npos and substr
        // throws, which fails the test.
        const std::u16string tail = text.substr(text.find(u"Log (son 200 satır):\r\n"));
        std::u16string expected = u"Log (son 200 satır):\r\n";
        for (std::size_t i = from; i <= c.lines; ++i)
            expected += u"  satır " + Number(i) + u"\r\n";
        EXPECT_EQ(tail, expected) << c.lines << " lines";
    }
}

// A port of 0 stands for one not yet known. Each running entry has three states: unset reads as
// bilinmiyor, true as çalışıyor and false as çalışmıyor. Index 0 is left unset here to show the
// first of them.
TEST(DiagnosticsText, TellsWhatHasNotComeYet) {
    DiagnosticsFacts facts = SomeFacts();
    facts.port = 0;
    facts.running[1] = true;
    facts.running[2] = false;
    // The history comes as two lines but is shown on the program's own single line, so its line
    // break must turn into "; ".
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
    // The text with a null character gives its length, 7, explicitly: a view made from the pointer
    // alone would end at the null and test just "nul".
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

// One run of the mask. An empty password or key stands for a secret that is not there; the seed is
// optional instead, because 0 is itself a seed.
struct MaskCase {
    const char* what;
    std::u16string password;
    std::u16string key;
    std::optional<std::uint32_t> seed;
    std::u16string text;
    std::u16string masked;
};

// A secret is masked where it stands as a word: if its edge is a letter or digit, the neighbouring
// character must not be one. For numbers, a "." or "," with a digit beyond it also joins, so with
// the key 30727 the text "30727." is masked and "30727.5" is not. Loosening this would damage
// times, versions and paths; tightening it would let secrets through.
TEST(SecretMask, MasksEverySpellingOfEachSecretAsAWordOfItsOwnAndNoMore) {
    // Two derived values are worth following. The seed 0x811C9DC5 is 2166136261, and read as a
    // signed 32-bit number it is 2166136261 - 4294967296 = -2128831035, so both spellings are
    // masked but 2128831035 without its minus sign is not. The seed 0xFFFF is searched for as
    // 65535, with five digits, but not as FFFF, since each spelling must reach five digits on its
    // own.
    const MaskCase cases[] = {
        {"the password in a connection string of the service's log",
         u"Zq7!pass-Ünlü",
         u"",
         {},
         u"hata: Password=Zq7!pass-Ünlü;User ID=operator",
         u"hata: Password=(gizli);User ID=operator"},
        {"every occurrence as a word, letter case aside, none inside a longer word",
         u"Gizemli9",
         u"",
         {},
         u"gizemli9 GIZEMLI9 xGizemli9x Gizemli9ş",
         u"(gizli) (gizli) xGizemli9x Gizemli9ş"},
        {"the Turkish letters of either case", u"şİfre", u"", {}, u"ŞİFRE şifre ŞIFRE", u"(gizli) (gizli) (gizli)"},
        {"in braces with } doubled, and quoted with quotes doubled",
         u"a}b\"c'd",
         u"",
         {},
         u"PWD={a}}b\"c'd};Password=\"a}b\"\"c'd\";Password='a}b\"c''d'",
         u"PWD={(gizli)};Password=\"(gizli)\";Password='(gizli)'"},
        {"a punctuation mark at the secret's edge asks nothing of its neighbour",
         u"#Zq7!",
         u"",
         {},
         u"a#Zq7!b #Zq7 Zq7!",
         u"a(gizli)b #Zq7 Zq7!"},
        {"an empty password masks nothing", u"", u"", {}, u"Password=;User ID=sa", u"Password=;User ID=sa"},
        {"a password of fewer than four characters is not searched for",
         u"abc",
         u"",
         {},
         u"Password=abc;User ID=sa, abc abacus",
         u"Password=abc;User ID=sa, abc abacus"},
        {"a one-letter password spoils no word", u"a", u"", {}, u"a şa aş (a) AutoRun=1", u"a şa aş (a) AutoRun=1"},
        {"the key as a word, a number's \".\" or \",\" joining it to a longer one",
         u"",
         u"30727",
         {},
         u"key 30727; (30727) 30727. 1307270 30727.5 1.30727 30727,5 x30727 30727-31",
         u"key (gizli); ((gizli)) (gizli). 1307270 30727.5 1.30727 30727,5 x30727 (gizli)-31"},
        {"the seed in decimal, 0x hexadecimal of either case and bare hexadecimal",
         u"",
         u"",
         0x5C0FFEE5u,
         u"1544552165 0x5C0FFEE5 0X5c0ffee5 5C0ffEE5 x15445521650 1544552165.0",
         u"(gizli) (gizli) (gizli) (gizli) x15445521650 1544552165.0"},
        {"the seed with leading zeros",
         u"",
         u"",
         0x5C0FFEE5u,
         u"0001544552165 0x05C0FFEE5 005c0ffee5",
         u"(gizli) (gizli) (gizli)"},
        {"the default seed as a signed number too",
         u"",
         u"",
         0x811C9DC5u,
         u"tohum -2128831035, LinkSeed=-2128831035 2166136261 0x811C9DC5 811c9dc5 2128831035 -2166136261",
         u"tohum (gizli), LinkSeed=(gizli) (gizli) (gizli) (gizli) 2128831035 -(gizli)"},
        {"a seed of one digit is not searched for",
         u"",
         u"",
         1u,
         u"4.1.7 14:01:07 2026-01-01 C:\\P1\\1.ini AutoRun=1 0x1 1",
         u"4.1.7 14:01:07 2026-01-01 C:\\P1\\1.ini AutoRun=1 0x1 1"},
        {"nor a seed of four digits", u"", u"", 2026u, u"2026-12-17 0x7EA 7EA", u"2026-12-17 0x7EA 7EA"},
        {"a seed of five decimal digits in decimal only, its four hexadecimal ones being ordinary text",
         u"",
         u"",
         0xFFFFu,
         u"65535 0xFFFF FFFF",
         u"(gizli) 0xFFFF FFFF"},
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
        // A new mask for each case, because secrets added to one stay in it and would hide text in
        // the cases that follow.
        SecretMask mask;
        // Password and key are added even when empty. The mask itself must pass over an empty
        // secret, which would otherwise match at every position.
        mask.AddText(c.password, SecretMask::Secret::Password);
        mask.AddText(c.key, SecretMask::Secret::LinkKey);
        if (c.seed) mask.AddSeed(*c.seed);
        // In the control-character case the password holds the single character U+001B, while the
        // text holds its visible escape. Apply must match that form, since the text shown has its
        // control characters written out.
        EXPECT_EQ(mask.Apply(c.text), c.masked) << c.what;
    }
}

// A short secret leaves the service's numbers, times, versions and paths whole, and the text says that it could not
// be searched for, naming it, on its second line and nowhere else; a long one is not named.
TEST(DiagnosticsText, SaysWhichSecretsWereTooShortToBeSearchedFor) {
    // The wording of each notice, with the limit it speaks of: under four characters for a
    // password, under five digits for a seed.
    constexpr std::u16string_view kPassword = u"veritabanı parolası (dört karakterden kısa)";
    constexpr std::u16string_view kSeed = u"LinkSeed (beş basamaktan kısa)";
    constexpr std::u16string_view kEnd = u"; servisin gönderdiklerinde açık durabilir.";
    // A seed is named as soon as one of its spellings is too short. 0xFFFF is 65535, long enough
    // in decimal but four digits in hexadecimal, so it is named; 0x10000 has five digits in both
    // and is not. Secrets from the file and earlier passwords count like the current ones, and in
    // the last case two short seeds are still named once.
    const struct {
        const char* what;
        std::vector<std::u16string> passwords;
        std::uint32_t seed;
        std::u16string fileSeed; // the settings file's LinkSeed; empty: none
        std::u16string line;     // the second line; empty: none of its kind
    } cases[] = {
        {"long secrets", {u"Zq7!pass"}, 0x5C0FFEE5u, u"", u""},
        {"no password yet", {}, 0x5C0FFEE5u, u"", u""},
        {"a one-letter password", {u"a"}, 0x5C0FFEE5u, u"", u"Aranamayan sır: " + std::u16string(kPassword)},
        {"an earlier short password",
         {u"abc", u"Zq7!pass"},
         0x5C0FFEE5u,
         u"",
         u"Aranamayan sır: " + std::u16string(kPassword)},
        {"a seed of one digit", {u"Zq7!pass"}, 1u, u"", u"Aranamayan sır: " + std::u16string(kSeed)},
        {"a seed of four hexadecimal digits", {u"Zq7!pass"}, 0xFFFFu, u"", u"Aranamayan sır: " + std::u16string(kSeed)},
        {"a seed of five hexadecimal digits", {u"Zq7!pass"}, 0x10000u, u"", u""},
        {"the file's own short seed", {u"Zq7!pass"}, 0x5C0FFEE5u, u"26", u"Aranamayan sır: " + std::u16string(kSeed)},
        {"both", {u"a"}, 1u, u"1", u"Aranamayan sırlar: " + std::u16string(kPassword) + u", " + std::u16string(kSeed)},
    };
    for (const auto& c : cases) {
        DiagnosticsFacts facts = SomeFacts();
        facts.passwords = c.passwords;
        // Just the seed is replaced. The key from SomeFacts stays and is long enough not to add a
        // notice of its own.
        facts.link.linkSeed = c.seed;
        if (!c.fileSeed.empty())
            facts.files.push_back({u"C:\\P\\PelorinConsole.ini",
                                   std::vector<ProfileSection>{{u"Link", {{u"LinkSeed", c.fileSeed}}}},
                                   {}});
        // Holds the short secrets of the cases above (a, 1 and 26) as ordinary words and numbers,
        // so any attempt to mask them would change this line.
        facts.log = u"14:03:07 Pennick 4.1.7 a 1 (26) 2026-01-17 C:\\P\\a1.ini AutoRun=1";
        const std::u16string text = DiagnosticsText(facts);
        SCOPED_TRACE(Show(text));
        // The position just after the first line break, where a notice has to begin.
        const std::size_t second = text.find(u"\r\n") + 2;
        const std::u16string expected = c.line.empty() ? u"" : c.line + std::u16string(kEnd) + u"\r\n";
        // Compares everything between the first line and the "Konsol: " line. With no notice the
        // two positions coincide and the piece is empty, so a stray line here fails as well.
        EXPECT_EQ(text.substr(second, text.find(u"Konsol: ") - second), expected) << c.what;
        // Requires the first mention to be the one on the second line, or no mention at all when
        // every secret could be searched for.
        EXPECT_EQ(text.find(u"Aranamayan"), c.line.empty() ? std::u16string::npos : second) << c.what;
        EXPECT_TRUE(Holds(text, u"\r\n  14:03:07 Pennick 4.1.7 a 1 (26) 2026-01-17 C:\\P\\a1.ini AutoRun=1\r\n"))
            << c.what;
    }
}

// The list runs from oldest to newest. After the loop it holds parola1 up to parola kKept; seeing
// parola1 again moves it to the end, and one further password then pushes out parola2. Had the
// repeat not counted as new, parola1 would have been dropped instead. The expected list needs
// kKept to be at least 2.
TEST(PasswordMemory, KeepsTheNewestDistinctPasswordsASeenOneCountingAsNew) {
    PasswordMemory memory;
    std::vector<std::u16string> expected;
    // An empty password must not take a place. It is seen first, so if it were kept it would shift
    // what is pushed out later.
    memory.Saw(u"");
    for (std::size_t i = 1; i <= PasswordMemory::kKept; ++i) {
        memory.Saw(u"parola" + Number(i));
        // Seen twice in a row on purpose: a repeat must not use up a second place.
        memory.Saw(u"parola" + Number(i));
    }
    memory.Saw(u"parola1");
    memory.Saw(u"parola" + Number(PasswordMemory::kKept + 1));
    // parola2 was the oldest.
    for (std::size_t i = 3; i <= PasswordMemory::kKept; ++i)
        expected.push_back(u"parola" + Number(i));
    expected.push_back(u"parola1");
    expected.push_back(u"parola" + Number(PasswordMemory::kKept + 1));
    EXPECT_EQ(memory.Passwords(), expected);
}

// The whole text, as the service and the files feed it: no part of a secret anywhere, and no text from outside
// that starts a line of its own.
TEST(DiagnosticsText, GivesNoSecretAwayAndShowsControlCharactersFromOutsideAsEscapes) {
    const std::u16string password = u"Zq7!pass-Ünlü";
    DiagnosticsFacts facts = SomeFacts();
    // An earlier SERVER's password, which the log still names.
    const std::u16string earlier = u"Wv5+Onceki.7";
    // Every password in the list is masked, not just the last, because the log can reach back to
    // before a change.
    facts.passwords = {earlier, password};
    facts.link = {u"90417", 0x5C0FFEE5u};
    // The values from here to databaseServer carry control characters, and two of them imitate the
    // start of one of the console's own lines.
    facts.serviceVersion = u"3.4\r\nSon SERVER: sahte";
    facts.serviceBuild = u"512\a";
    facts.connections = u"7\x1B[2J";
    facts.databaseServer = u"db\nVeritabanı: sahte";
    // The password arrives in a field that is not secret by its name, so masking must work on the
    // values shown and not just on known keys and the log.
    facts.databaseName = password;
    facts.files.push_back(
        {u"C:\\P\\PelorinConsole.ini",
         std::vector<ProfileSection>{{u"Link", {{u"LinkKey", u"90417"}, {u"LinkSeed", u"1544552165"}}},
                                     {u"Database", {{u"Driver", u"SQL\tServer"}}}},
         {}});
    // Lone CR and LF do not end a log line here, just CRLF does. The last entry thus carries both
    // as escapes and ends with an imitation of the log's heading, which must stay inside that
    // entry.
    facts.log = u"10:00 bağlandı\r\n10:01 hata: Provider=SQLOLEDB.1;Password=" + password +
                u";User ID=sa;Data Source=db\r\n10:02 anahtar 90417 tohum 0x5c0ffee5 eski parola " + earlier +
                u",\r\n10:03 yarım\rsatır\n" + u"Log (son 200 satır):\r\n";
    const std::u16string text = DiagnosticsText(facts);
    SCOPED_TRACE(Show(text));

    // Looks for each piece of four or more characters of each secret; 90417 gives 9041, 90417 and
    // 0417. A mask that left part of a secret standing would be caught this way. The seed is
    // listed in both letter cases because Holds tells them apart.
    for (const std::u16string& secret : {password,
                                         earlier,
                                         std::u16string(u"90417"),
                                         std::u16string(u"5C0FFEE5"),
                                         std::u16string(u"5c0ffee5"),
                                         std::u16string(u"1544552165")})
        for (std::size_t at = 0; at + 4 <= secret.size(); ++at)
            for (std::size_t length = 4; at + length <= secret.size(); ++length)
                EXPECT_FALSE(Holds(text, secret.substr(at, length))) << Show(secret.substr(at, length));

    // The line break within the version is written out, so the false "Son SERVER" stays in the
    // middle of the Servis line.
    EXPECT_TRUE(Holds(text, u"\r\nServis: Uyarlama 3.4\\r\\nSon SERVER: sahte Derleme 512\\x07, PL Port 5000\r\n"));
    EXPECT_TRUE(Holds(text, u"\r\nAktif bağlantı sayısı: 7\\x1B[2J\r\n"));
    EXPECT_TRUE(Holds(text, u"\r\nVeritabanı: sunucu db\\nVeritabanı: sahte, veritabanı (gizli)\r\n"));
    EXPECT_TRUE(Holds(text, u"\r\n  [Link]\r\n  LinkKey=(gizli)\r\n  LinkSeed=(gizli)\r\n"));
    EXPECT_TRUE(Holds(text, u"\r\n  Driver=SQL\\tServer\r\n"));
    EXPECT_TRUE(
        Holds(text,
              u"Log (son 200 satır):\r\n  10:00 bağlandı\r\n  10:01 hata: Provider=SQLOLEDB.1;Password=(gizli);"
              u"User ID=sa;Data Source=db\r\n  10:02 anahtar (gizli) tohum (gizli) eski parola (gizli),\r\n  10:03 "
              u"yarım\\rsatır\\nLog (son 200 satır):\r\n"));
    // Every line is the console's own: none begins with a heading that came from outside.
    for (const std::u16string_view heading : {u"\r\nSon SERVER: sahte", u"\r\nVeritabanı: sahte"})
        EXPECT_FALSE(Holds(text, heading)) << Show(heading);
    // The first heading in the text must also be the last one that follows a real line break. The
    // imitation in the log comes after a written-out \n, so rfind passes over it; adding 2 skips
    // the CRLF in front. If the heading were absent, the two sides would differ and the test would
    // fail.
    EXPECT_EQ(text.find(u"Log (son 200 satır):"), text.rfind(u"\r\nLog (son 200 satır):") + 2);
}

} // namespace
