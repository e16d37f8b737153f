// The link's messages as the service writes them and the console reads them: fields, SERVER, PRGSTAT:, the
// panes' text messages and the commands.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/LinkMessages.h"
#include "protocol/Messages.h"
#include "protocol/Numbers.h"
#include "FailureText.h"

namespace {

using harness::Show;

TEST(CommandMessage, IsTheTagTheRowsWordAndAClosingColon) {
    const char16_t* runs[] = {u"CALISTIR:HALVAR:", u"CALISTIR:PENNICK:", u"CALISTIR:SORVENT:", u"CALISTIR:TAMRISK:"};
    const char16_t* closes[] = {u"KAPAT:HALVAR:", u"KAPAT:PENNICK:", u"KAPAT:SORVENT:", u"KAPAT:TAMRISK:"};
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        EXPECT_EQ(CommandMessage(CompanionCommand::Run, row), runs[row]);
        EXPECT_EQ(CommandMessage(CompanionCommand::Close, row), closes[row]);
    }
}

TEST(CommandMessage, EveryCommandReadsBackAsItselfForEveryRow) {
    static_assert(kCompanionCommandCount > 0);
    for (std::size_t i = 0; i < kCompanionCommandCount; ++i) {
        const auto command = static_cast<CompanionCommand>(i);
        for (std::size_t row = 0; row < kCompanionCount; ++row) {
            const std::u16string message = CommandMessage(command, row);
            const Command read = ParseCommand(message);
            EXPECT_EQ(read.kind, CommandKind::Companion) << Show(message);
            EXPECT_EQ(read.command, command) << Show(message);
            EXPECT_EQ(read.program, row) << Show(message);
        }
    }
}

TEST(RunStatesOf, OnlyExactlyKirmiziIsNotRunning) {
    using States = std::array<bool, kCompanionCount>;
    const struct {
        std::u16string_view message;
        States running;
    } cases[] = {
        {u"PRGSTAT:KIRMIZI:KIRMIZI:KIRMIZI:KIRMIZI:", {false, false, false, false}},
        {u"PRGSTAT:YESIL:KIRMIZI:YESIL:KIRMIZI:", {true, false, true, false}},
        {u"PRGSTAT:kirmizi: KIRMIZI:KIRMIZI :Kirmizi:", {true, true, true, true}},
        {u"PRGSTAT:KIRMIZI:", {false, true, true, true}},
        {u"PRGSTAT:KIRMIZI:KIRMIZI:KIRMIZI:", {false, false, false, true}},
        {u"PRGSTAT:", {true, true, true, true}},
        {u"PRGSTAT::::KIRMIZI:", {true, true, true, false}},
        // Behind the last colon is no field; fields after the fifth are ignored.
        {u"PRGSTAT:KIRMIZI:KIRMIZI:KIRMIZI:KIRMIZI", {false, false, false, true}},
        {u"PRGSTAT:YESIL:YESIL:YESIL:YESIL:KIRMIZI:", {true, true, true, true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunStatesOf(c.message), c.running) << Show(c.message);
    }
}

TEST(GetField, TakesTheTextBetweenTheColons) {
    const struct {
        std::u16string_view message;
        int n;
        std::u16string_view expected;
    } cases[] = {
        {u"SERVER:srv:db:", 1, u"SERVER"},
        {u"SERVER:srv:db:", 2, u"srv"},
        {u"SERVER:srv:db:", 3, u"db"},
        {u"SERVER:srv:db:", 4, u""},
        {u"A::B:", 2, u""},
        {u"A::B:", 3, u"B"},
        {u":x:", 1, u""},
        {u":x:", 2, u"x"},
        {u"no colon at all", 1, u""},
        {u"MAIN:12", 1, u"MAIN"},
        {u"MAIN:12", 2, u""},
        {u"a:b:c", 3, u""},
        {u"A:B:", 0, u""},
        {u"A:B:", -1, u""},
        {u"A:B:", INT_MIN, u""},
        {u"A:B:", INT_MAX, u""},
        {u"", 1, u""},
        {u"TAG:two\r\nlines:", 2, u"two\r\nlines"},
        {u"TAG: padded :", 2, u" padded "},
        {u"PRGSTAT:KIRMIZI:a:b:c:extra:", 6, u"extra"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetField(c.message, c.n), c.expected) << Show(c.message) << " field " << c.n;
    }
}

TEST(StrToInt32, AcceptsOnlyAWholeSignedDecimal) {
    const struct {
        std::u16string_view text;
        std::optional<std::int32_t> expected;
    } cases[] = {
        {u"5000", 5000},
        {u"0", 0},
        {u"-1", -1},
        {u"+7", 7},
        {u"007", 7},
        {u"-0", 0},
        {u"2147483647", INT32_MAX},
        {u"-2147483648", INT32_MIN},
        {u"00000000000000000000042", 42},
        {u"2147483648", std::nullopt},
        {u"-2147483649", std::nullopt},
        {u"99999999999999999999", std::nullopt},
        {u"", std::nullopt},
        {u"+", std::nullopt},
        {u"-", std::nullopt},
        {u"abc", std::nullopt},
        {u"12a", std::nullopt},
        {u" 12", std::nullopt},
        {u"12 ", std::nullopt},
        {u"1 2", std::nullopt},
        {u"--1", std::nullopt},
        {u"+-1", std::nullopt},
        {u"0x10", std::nullopt},
        {u"$10", std::nullopt},
        {u"1.0", std::nullopt},
        {u"\uFF11\uFF12", std::nullopt}, // full-width digits
        {u"\u0663", std::nullopt},       // an Arabic-Indic digit
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrToInt32(c.text), c.expected) << Show(c.text);
    }
}

TEST(ParseServer, TakesTheSettingsVersionAndPort) {
    const ServerFields fields = ParseServer(u"SERVER:srv\\SQL: db :usr:p:w::6:7:8:9:10:4.2:118:5000:");
    // "p:w" cannot be one field: the colon closes it, and every later field moves up by one.
    EXPECT_EQ(fields.sunucuAdi, u"srv\\SQL");
    EXPECT_EQ(fields.databaseAdi, u" db ");
    EXPECT_EQ(fields.kullaniciAdi, u"usr");
    EXPECT_EQ(fields.sifre, u"p");
    EXPECT_EQ(fields.uyarlama, u"9");
    EXPECT_EQ(fields.build, u"10");
    EXPECT_EQ(fields.plPort, std::nullopt);

    const ServerFields full = ParseServer(u"SERVER:srv:db:usr:pwd:6:7:8:9:10:4.2:118:5000:");
    EXPECT_EQ(full.sunucuAdi, u"srv");
    EXPECT_EQ(full.databaseAdi, u"db");
    EXPECT_EQ(full.kullaniciAdi, u"usr");
    EXPECT_EQ(full.sifre, u"pwd");
    EXPECT_EQ(full.uyarlama, u"4.2");
    EXPECT_EQ(full.build, u"118");
    EXPECT_EQ(full.plPort, std::optional<std::uint16_t>(5000));
}

TEST(ParseServer, KeepsTheLowSixteenBitsOfThePort) {
    const struct {
        std::u16string_view port;
        std::optional<std::uint16_t> expected;
    } cases[] = {
        {u"5000", 5000},
        {u"0", 0},
        {u"65535", 65535},
        {u"65536", 0},
        {u"70000", 4464},
        {u"-1", 65535},
        {u"2147483647", 65535},
        {u"-2147483648", 0},
        {u"", std::nullopt},
        {u"abc", std::nullopt},
        {u"12a", std::nullopt},
        {u"99999999999", std::nullopt},
        {u" 5000", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::u16string message = u"SERVER:srv:db:usr:pwd::::::4.2:118:" + std::u16string(c.port) + u":";
        EXPECT_EQ(ParseServer(message).plPort, c.expected) << Show(c.port);
    }
}

TEST(ParseServer, MissingFieldsReadAsEmpty) {
    const ServerFields shortMessage = ParseServer(u"SERVER:srv:db:");
    EXPECT_EQ(shortMessage.sunucuAdi, u"srv");
    EXPECT_EQ(shortMessage.databaseAdi, u"db");
    EXPECT_EQ(shortMessage.kullaniciAdi, u"");
    EXPECT_EQ(shortMessage.sifre, u"");
    EXPECT_EQ(shortMessage.uyarlama, u"");
    EXPECT_EQ(shortMessage.build, u"");
    EXPECT_EQ(shortMessage.plPort, std::nullopt);
    // A port behind the last colon belongs to no field.
    EXPECT_EQ(ParseServer(u"SERVER:srv:db:usr:pwd::::::4.2:118:5000").plPort, std::nullopt);
}

struct CommandCase {
    std::u16string_view message;
    CommandKind kind;
    CompanionCommand command{}; // for a companion program's command
    std::size_t program = 0;
};

TEST(PeerCommands, ReadsExactlyTheConsolesCommands) {
    using enum CommandKind;
    using enum CompanionCommand;
    const CommandCase cases[] = {
        {u"READSETTINGS:", ReadSettings},
        {u"CALISTIR:HALVAR:", Companion, Run, 0},
        {u"CALISTIR:TAMRISK:", Companion, Run, 3},
        {u"KAPAT:PENNICK:", Companion, Close, 1},
        {u"KAPAT:SORVENT:", Companion, Close, 2},
        {u"CALISTIR:NOBODY:", UnknownProgram},
        {u"KAPAT:halvar:", UnknownProgram},
        {u"calistir:HALVAR:", Unknown},
        {u"CALISTIR:HALVAR", Unknown},
        {u"CALISTIR:HALVAR:x", Unknown},
        {u"CALISTIR:HALVAR::", Unknown},
        {u"CALISTIR::", Unknown},
        {u"CALISTIR:", Unknown},
        {u"KAPAT", Unknown},
        {u"READSETTINGS", Unknown},
        {u"READSETTINGS::", Unknown},
        {u" READSETTINGS:", Unknown},
        {u"SET:", Unknown},
        {u"", Unknown},
        {u"\u00DE\u0000:", Unknown},
    };
    for (const auto& c : cases) {
        const Command command = ParseCommand(c.message);
        EXPECT_EQ(command.kind, c.kind) << Show(c.message);
        if (c.kind == Companion) {
            EXPECT_EQ(command.command, c.command) << Show(c.message);
            EXPECT_EQ(command.program, c.program) << Show(c.message);
        }
    }
    EXPECT_EQ(ParseCommand(u"CALISTIR:NOBODY:").word, u"NOBODY");
}

TEST(PeerCommands, ConsolePortKnowsSetAndOutOnly) {
    EXPECT_EQ(ParseConsoleRequest(u"SET:"), ConsoleRequest::Set);
    EXPECT_EQ(ParseConsoleRequest(u"OUT:"), ConsoleRequest::Out);
    for (const std::u16string_view other : {u"set:", u"SET", u"SET::", u"OUT:x", u"", u"READSETTINGS:"}) {
        EXPECT_EQ(ParseConsoleRequest(other), ConsoleRequest::Unknown) << Show(other);
    }
}

TEST(PeerCommands, EveryCompanionIsFoundByItsWordOnly) {
    for (std::size_t i = 0; i < kCompanionPrograms.size(); ++i) {
        EXPECT_EQ(CompanionByWord(kCompanionPrograms[i].word), i);
        EXPECT_FALSE(CompanionByWord(kCompanionPrograms[i].name)) << Show(kCompanionPrograms[i].name);
    }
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

TEST(PeerMessages, TheConsoleReadsMainsCountAsSent) {
    for (const std::size_t clients : {std::size_t{0}, std::size_t{1}, std::size_t{12}, std::size_t{4294967296}}) {
        EXPECT_EQ(ReadMain(BuildMain(clients)), ToDecimal(clients));
    }
    // Shown as it came, whatever it is; a count behind the last colon is in no field.
    EXPECT_EQ(ReadMain(u"MAIN: 3 x:"), u" 3 x");
    EXPECT_EQ(ReadMain(u"MAIN:12"), u"");
    EXPECT_EQ(ReadMain(u"MAIN::"), u"");
}

TEST(PeerMessages, ColonsInServerFieldsAreFound) {
    ServerInfo info{u"sql01", u"/tmp/demo.db", u"sa", u"pw", u"4.2", u"118", 44450};
    EXPECT_FALSE(FirstFieldWithColon(info));
    info.password = u"a:b";
    EXPECT_EQ(FirstFieldWithColon(info), u"Password");
    info.database = u"Z:\\demo.db";
    EXPECT_EQ(FirstFieldWithColon(info), u"Database");
}

TEST(PeerMessages, EveryPanesMessageIsClassifiedAsThatPane) {
    static_assert(kPaneCount > 0);
    for (const PaneTag& pane : kPaneTags) {
        const std::u16string message = BuildTextMessage(pane.tag, u"a:b\r\nc");
        const InboundMessage read = ClassifyMessage(message);
        EXPECT_EQ(read.kind, InboundKind::Pane) << Show(message);
        EXPECT_EQ(read.pane, pane.pane) << Show(message);
        EXPECT_EQ(read.text, u"a:b\r\nc") << Show(message);
    }
}

TEST(PeerMessages, StatusAndPanes) {
    EXPECT_EQ(BuildPrgStat({true, false, false, true}), u"PRGSTAT:YESIL:KIRMIZI:KIRMIZI:YESIL:");
    EXPECT_EQ(ClassifyMessage(BuildPrgStat({false, false, false, false})).kind, InboundKind::PrgStat);
    EXPECT_EQ(ClassifyMessage(BuildMain(3)).kind, InboundKind::Main);
    const InboundMessage log = ClassifyMessage(BuildTextMessage(u"LOGMEMO:", u"a:b"));
    EXPECT_EQ(log.kind, InboundKind::Pane);
    EXPECT_EQ(log.pane, PaneName::LogMemo);
    EXPECT_EQ(log.text, u"a:b");
    EXPECT_EQ(BuildMain(0), u"MAIN:0:");
    EXPECT_EQ(BuildMain(12), u"MAIN:12:");
    EXPECT_EQ(BuildTextMessage(u"PORTMEMO:", u"a:b\r\nc"), u"PORTMEMO:a:b\r\nc:");
    EXPECT_EQ(BuildTextMessage(u"LOGMEMO:", u""), u"LOGMEMO::");
    EXPECT_EQ(ClockText(7, 4, 3), u"07:04:03");
    EXPECT_EQ(ClockText(23, 59, 59), u"23:59:59");
}

} // namespace
