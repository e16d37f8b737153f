// The console's state for a support request: the secrets of the console's settings file never in it, the log cut to
// its last lines, and a file that could not be read said as such.
#include <gtest/gtest.h>

#include <string>

#include "formMainConsole/ConsoleDiagnostics.h"

namespace {

bool Holds(const std::u16string& text, std::u16string_view part) { return text.find(part) != std::u16string::npos; }

std::u16string Number(std::size_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

DiagnosticsFacts SomeFacts() {
    DiagnosticsFacts facts;
    facts.now = u"2026-12-17 14:03:12";
    facts.port = 5000;
    return facts;
}

TEST(DiagnosticsText, ShowsTheLinksSecretsAsHidden) {
    DiagnosticsFacts facts = SomeFacts();
    facts.files.push_back(
        {u"C:\\P\\PelorinConsole.ini",
         u"[Link]\r\nLinkKey=61047\r\n  linkseed = 0x1A2B3C4D\nNotLinkKey=7\r\n[Window]\r\nNotify=0\r\n",
         {}});
    const std::u16string text = DiagnosticsText(facts);
    EXPECT_FALSE(Holds(text, u"61047"));
    EXPECT_FALSE(Holds(text, u"1A2B3C4D"));
    EXPECT_TRUE(Holds(text, u"\r\n  LinkKey=(gizli)\r\n"));
    EXPECT_TRUE(Holds(text, u"\r\n    linkseed =(gizli)\r\n"));
    // Only those keys: a key that merely ends alike, and the other sections, stand as they are.
    EXPECT_TRUE(Holds(text, u"\r\n  NotLinkKey=7\r\n"));
    EXPECT_TRUE(Holds(text, u"\r\n  Notify=0\r\n"));
    EXPECT_TRUE(Holds(text, u"Ayarlar dosyası: C:\\P\\PelorinConsole.ini\r\n"));
}

TEST(DiagnosticsText, SaysAFileThatCouldNotBeRead) {
    DiagnosticsFacts facts = SomeFacts();
    facts.files.push_back({u"C:\\P\\TulPaths.ini", std::nullopt, u"yok"});
    facts.files.push_back({u"C:\\P\\PelorinConsole.ini", std::nullopt, u"okunamadı: erişim engellendi"});
    const std::u16string text = DiagnosticsText(facts);
    EXPECT_TRUE(Holds(text, u"Ayarlar dosyası: C:\\P\\TulPaths.ini\r\n  (yok)\r\n"));
    EXPECT_TRUE(Holds(text, u"Ayarlar dosyası: C:\\P\\PelorinConsole.ini\r\n  (okunamadı: erişim engellendi)\r\n"));
}

TEST(DiagnosticsText, KeepsTheLastLinesOfTheLog) {
    struct Case {
        std::size_t lines;
        const char16_t* end; // after the last line
    };
    for (const Case c : {Case{250, u"\r\n"}, Case{250, u""}, Case{200, u"\n"}, Case{3, u""}, Case{0, u""}}) {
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

} // namespace
