// The reference service's window-free logic: commands, switch values, the log pane and the pushed messages.
#include <gtest/gtest.h>

#include <string>

#include "link/LinkMessages.h"
#include "peer/core/PeerCore.h"

namespace {

std::string Narrow(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) {
        out += c < 128 ? static_cast<char>(c) : '#';
    }
    return out;
}

struct CommandCase {
    std::u16string_view message;
    CommandKind kind;
    std::size_t program;
};

TEST(PeerCommands, ReadsExactlyTheConsolesCommands) {
    const CommandCase cases[] = {
        {u"READSETTINGS:", CommandKind::ReadSettings, 0},
        {u"CALISTIR:HALVAR:", CommandKind::Run, 0},
        {u"CALISTIR:TAMRISK:", CommandKind::Run, 3},
        {u"KAPAT:PENNICK:", CommandKind::Close, 1},
        {u"KAPAT:SORVENT:", CommandKind::Close, 2},
        {u"CALISTIR:NOBODY:", CommandKind::UnknownProgram, 0},
        {u"KAPAT:halvar:", CommandKind::UnknownProgram, 0},
        {u"calistir:HALVAR:", CommandKind::Unknown, 0},
        {u"CALISTIR:HALVAR", CommandKind::Unknown, 0},
        {u"CALISTIR:HALVAR:x", CommandKind::Unknown, 0},
        {u"CALISTIR:HALVAR::", CommandKind::Unknown, 0},
        {u"CALISTIR::", CommandKind::Unknown, 0},
        {u"CALISTIR:", CommandKind::Unknown, 0},
        {u"KAPAT", CommandKind::Unknown, 0},
        {u"READSETTINGS", CommandKind::Unknown, 0},
        {u"READSETTINGS::", CommandKind::Unknown, 0},
        {u" READSETTINGS:", CommandKind::Unknown, 0},
        {u"SET:", CommandKind::Unknown, 0},
        {u"", CommandKind::Unknown, 0},
        {u"\u00DE\u0000:", CommandKind::Unknown, 0},
    };
    for (const auto& c : cases) {
        const Command command = ParseCommand(c.message);
        EXPECT_EQ(command.kind, c.kind) << Narrow(c.message);
        if (c.kind == CommandKind::Run || c.kind == CommandKind::Close) {
            EXPECT_EQ(command.program, c.program) << Narrow(c.message);
        }
    }
    EXPECT_EQ(ParseCommand(u"CALISTIR:NOBODY:").word, u"NOBODY");
}

TEST(PeerCommands, ConsolePortKnowsSetAndOutOnly) {
    EXPECT_EQ(ParseConsoleRequest(u"SET:"), ConsoleRequest::Set);
    EXPECT_EQ(ParseConsoleRequest(u"OUT:"), ConsoleRequest::Out);
    for (const std::u16string_view other : {u"set:", u"SET", u"SET::", u"OUT:x", u"", u"READSETTINGS:"}) {
        EXPECT_EQ(ParseConsoleRequest(other), ConsoleRequest::Unknown) << Narrow(other);
    }
}

TEST(PeerCommands, EveryCompanionIsFoundByItsWordOnly) {
    for (std::size_t i = 0; i < kCompanions.size(); ++i) {
        EXPECT_EQ(CompanionByWord(kCompanions[i].word), i);
        EXPECT_FALSE(CompanionByWord(kCompanions[i].name)) << Narrow(kCompanions[i].name);
    }
}

struct SwitchCase {
    std::u16string_view value;
    bool defaultValue;
    bool expected;
};

TEST(TulPathsSwitches, WholeNumbersNonZeroOnElseDefault) {
    const SwitchCase cases[] = {
        {u"1", false, true},
        {u"0", true, false},
        {u"7", false, true},
        {u"-1", false, true},
        {u"-0", true, false},
        {u"+3", false, true},
        {u"0x1", false, true},
        {u"0X10", false, true},
        {u"0x0", true, false},
        {u"$1", false, true},
        {u"$ff", false, true},
        {u"$0", true, false},
        {u"0xFFFFFFFF", false, true},
        {u"2147483647", false, true},
        {u"-2147483648", false, true},
        {u"2147483648", false, false},
        {u"2147483648", true, true},
        {u"0x100000000", false, false},
        {u"", false, false},
        {u"", true, true},
        {u"abc", false, false},
        {u"abc", true, true},
        {u"1a", false, false},
        {u"0x", false, false},
        {u"$", true, true},
        {u"-", false, false},
        {u" 1", false, false},
        {u"1 ", false, false},
        {u"\u0661", false, false},
        {u"00", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadSwitch(c.value, c.defaultValue), c.expected)
            << "'" << Narrow(c.value) << "' default " << c.defaultValue;
    }
}

TEST(PeerSettings, PortsAndIntervalsAreCheckedDecimalNumbers) {
    EXPECT_EQ(ParsePort(u"44450"), 44450);
    EXPECT_EQ(ParsePort(u"65535"), 65535);
    for (const std::u16string_view bad : {u"0", u"65536", u"-1", u"0x10", u"", u"4445a", u" 1"}) {
        EXPECT_FALSE(ParsePort(bad)) << Narrow(bad);
    }
    EXPECT_EQ(ParseIntervalMs(u"2000"), 2000u);
    EXPECT_EQ(ParseIntervalMs(u"100"), 100u);
    for (const std::u16string_view bad : {u"99", u"0", u"3600001", u"", u"1e3"}) {
        EXPECT_FALSE(ParseIntervalMs(bad)) << Narrow(bad);
    }
}

TEST(LogPane, KeepsTheNewestLinesThatFit) {
    LogRing ring(20);
    ring.Add(u"aaaa");   // 4
    ring.Add(u"bbbbbb"); // 4+2+6 = 12
    ring.Add(u"cccccc"); // 12+2+6 = 20: still fits exactly
    EXPECT_EQ(ring.Text(), u"aaaa\r\nbbbbbb\r\ncccccc");
    ring.Add(u"d"); // 23 -> drop "aaaa": 23-6 = 17
    EXPECT_EQ(ring.Text(), u"bbbbbb\r\ncccccc\r\nd");
    ring.Add(u"eeeeeeeeeeeeeeeeee"); // 18 alone; everything older goes
    EXPECT_EQ(ring.Text(), u"eeeeeeeeeeeeeeeeee");
    ring.Add(std::u16string(30, u'f'));
    EXPECT_EQ(ring.Text(), std::u16string(20, u'f'));
    EXPECT_EQ(ring.LineCount(), 1u);
}

TEST(LogPane, AFullPaneStillFitsOneDatagram) {
    const std::u16string_view tag = u"LOGMEMO:";
    LogRing ring(PaneTextCapacity(tag));
    std::u16string newest;
    for (int i = 0; i < 2000; ++i) {
        newest = ClockText(23, 59, i % 60) + u" Bilinmeyen komut yok say\u0131ld\u0131: " +
                 ToDecimal(static_cast<unsigned>(i));
        ring.Add(newest);
        const std::u16string message = BuildTextMessage(tag, ring.Text());
        ASSERT_LE(message.size() + kSaltLength, kMaxDatagramBytes);
    }
    const std::u16string text = ring.Text();
    EXPECT_EQ(text.substr(text.size() - newest.size()), newest);
    // Full means full: one more line of this length would not fit.
    EXPECT_GT(text.size() + 2 + newest.size(), PaneTextCapacity(tag));
}

TEST(PeerMessages, ServerCarriesItsFieldsInTheirPlaces) {
    const ServerInfo info{u"sql01", u"PELORIN", u"sa", u"gizli", u"4.2", u"118", 44450};
    EXPECT_EQ(BuildServerMessage(info), u"SERVER:sql01:PELORIN:sa:gizli::::::4.2:118:44450:");
}

TEST(PeerMessages, TheConsoleReadsServerAsSent) {
    const ServerInfo infos[] = {
        {u"sql01", u"/tmp/pelorin demo.db", u"sa", u"p\\w", u"4.2", u"118", 44450},
        {u"", u"", u"", u"", u"", u"", 1},
        {u"(local)", u"PELORIN", u"\u0130lker", u"\u015Fifre", u"10.0.1", u"9999", 65535},
    };
    for (const auto& info : infos) {
        const std::u16string message = BuildServerMessage(info);
        EXPECT_EQ(ClassifyMessage(message).kind, InboundKind::Server);
        const ServerFields fields = ParseServer(message);
        EXPECT_EQ(fields.sunucuAdi, info.server);
        EXPECT_EQ(fields.databaseAdi, info.database);
        EXPECT_EQ(fields.kullaniciAdi, info.user);
        EXPECT_EQ(fields.sifre, info.password);
        EXPECT_EQ(fields.uyarlama, info.version);
        EXPECT_EQ(fields.build, info.build);
        EXPECT_EQ(fields.plPort, info.commandPort);
        for (int n = 6; n <= 10; ++n) {
            EXPECT_EQ(GetField(message, n), u"") << n;
        }
    }
}

TEST(PeerMessages, ColonsInServerFieldsAreFound) {
    ServerInfo info{u"sql01", u"/tmp/demo.db", u"sa", u"pw", u"4.2", u"118", 44450};
    EXPECT_FALSE(FirstFieldWithColon(info));
    info.password = u"a:b";
    EXPECT_EQ(FirstFieldWithColon(info), u"Password");
    info.database = u"Z:\\demo.db";
    EXPECT_EQ(FirstFieldWithColon(info), u"Database");
}

TEST(PeerMessages, StatusAndPanes) {
    EXPECT_EQ(BuildPrgStat({true, false, false, true}), u"PRGSTAT:YESIL:KIRMIZI:KIRMIZI:YESIL:");
    EXPECT_EQ(ClassifyMessage(BuildPrgStat({false, false, false, false})).kind, InboundKind::PrgStat);
    EXPECT_EQ(ClassifyMessage(BuildMain(3)).kind, InboundKind::Main);
    const InboundMessage log = ClassifyMessage(BuildTextMessage(u"LOGMEMO:", u"a:b"));
    EXPECT_EQ(log.kind, InboundKind::LogMemo);
    EXPECT_EQ(log.text, u"a:b");
    EXPECT_EQ(BuildMain(0), u"MAIN:0:");
    EXPECT_EQ(BuildMain(12), u"MAIN:12:");
    EXPECT_EQ(BuildTextMessage(u"PORTMEMO:", u"a:b\r\nc"), u"PORTMEMO:a:b\r\nc:");
    EXPECT_EQ(BuildTextMessage(u"LOGMEMO:", u""), u"LOGMEMO::");
    EXPECT_EQ(ClockText(7, 4, 3), u"07:04:03");
    EXPECT_EQ(ClockText(23, 59, 59), u"23:59:59");
}

TEST(PeerMessages, ReceivedTextIsQuotedPrintableAndShort) {
    EXPECT_EQ(QuoteForLog(u"CALISTIR:NOBODY:", 40), u"CALISTIR:NOBODY:");
    EXPECT_EQ(QuoteForLog(std::u16string_view(u"a\r\n\u011F\u0000b", 6), 40), u"a????b");
    EXPECT_EQ(QuoteForLog(u"abcdef", 3), u"abc\u2026");
}

TEST(DayChange, OnlyAChangedDateIsANewDay) {
    DayWatch watch;
    EXPECT_FALSE(watch.IsNewDay(2026, 12, 31));
    EXPECT_FALSE(watch.IsNewDay(2026, 12, 31));
    EXPECT_TRUE(watch.IsNewDay(2027, 1, 1));
    EXPECT_FALSE(watch.IsNewDay(2027, 1, 1));
    EXPECT_TRUE(watch.IsNewDay(2026, 12, 31)); // the clock set back is a new day too
}

} // namespace
