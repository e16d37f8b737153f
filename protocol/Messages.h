#pragma once
// The link's messages as both ends write and read them: the ports, the tags, the fields of SERVER and
// PRGSTAT:, the panes' text messages and the commands. Each message's writer stands beside its reader, on the
// same field numbers and words.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Kripto/Kripto.h"
#include "protocol/Companions.h"
#include "protocol/Numbers.h"

// ---- Ports and sizes -------------------------------------------------------------------------------------------

inline constexpr std::uint16_t kConsolePort = 44445;        // the console's: every push goes here
inline constexpr std::uint16_t kServiceConsolePort = 44446; // the service's: SET: and OUT:

// A datagram holds the nine-character salt and the message, one byte per code unit in the single-byte code page
// the service sends in, and the console receives at most 8192 bytes.
inline constexpr std::size_t kMaxDatagramBytes = 8192;

// ---- Fields ----------------------------------------------------------------------------------------------------

// Field n (1-based) of a field-form message: the text between its (n-1)-th and n-th colon; empty when the
// message has fewer than n colons or n < 1.
std::u16string GetField(std::u16string_view message, int n);

// ---- What the service pushes to the console --------------------------------------------------------------------

// Field 1 of the field-form messages.
inline constexpr std::u16string_view kServerWord = u"SERVER";
inline constexpr std::u16string_view kMainWord = u"MAIN";
// The text-form messages: the tag, the text, a closing character.
inline constexpr std::u16string_view kMainMemoTag = u"MAINMEMO:";
inline constexpr std::u16string_view kPortMemoTag = u"PORTMEMO:";
inline constexpr std::u16string_view kLogMemoTag = u"LOGMEMO:";
inline constexpr std::u16string_view kPrgStatTag = u"PRGSTAT:";

// The console's panes, each set by the text-form message of its tag.
enum class PaneName : std::uint8_t { MainMemo, PortMemo, LogMemo };

// The tag of the pane's message. The switch has no default, so -Wswitch (an error in this build) names it when a
// pane is added; every other list of the panes follows from it.
constexpr std::u16string_view PaneTagOf(PaneName pane) {
    switch (pane) {
    case PaneName::MainMemo: return kMainMemoTag;
    case PaneName::PortMemo: return kPortMemoTag;
    case PaneName::LogMemo: return kLogMemoTag;
    }
    return {};
}

// The panes are the values of PaneName from 0 up that have a tag.
inline constexpr std::size_t kPaneCount = [] {
    std::size_t count = 0;
    while (!PaneTagOf(static_cast<PaneName>(count)).empty())
        ++count;
    return count;
}();

struct PaneTag {
    PaneName pane;
    std::u16string_view tag;
};
// In the order of PaneName, which is the order the console tests a message's tag in.
inline constexpr std::array<PaneTag, kPaneCount> kPaneTags = [] {
    std::array<PaneTag, kPaneCount> rows{};
    for (std::size_t i = 0; i < kPaneCount; ++i)
        rows[i] = {static_cast<PaneName>(i), PaneTagOf(static_cast<PaneName>(i))};
    return rows;
}();

// What the service sends in SERVER: fields 2 to 5 and 11 to 13; fields 6 to 10 stay empty.
struct ServerInfo {
    std::u16string server, database, user, password, version, build;
    std::uint16_t commandPort = 0;
};

std::u16string BuildServerMessage(const ServerInfo& info);

// The first of the SERVER texts that the link cannot carry (a colon would shift every later field), or none.
std::optional<std::u16string_view> FirstFieldWithColon(const ServerInfo& info);

// What the console reads of SERVER.
struct ServerFields {
    std::u16string sunucuAdi, databaseAdi, kullaniciAdi, sifre, uyarlama, build;
    // Low 16 bits of field 13; empty when field 13 is not a whole number.
    std::optional<std::uint16_t> plPort;

    friend bool operator==(const ServerFields&, const ServerFields&) = default;
};

ServerFields ParseServer(std::u16string_view message);

// "MAIN:<clients>:"
std::u16string BuildMain(std::size_t clients);

// The clients' count of MAIN as written (field 2): shown, not counted.
std::u16string ReadMain(std::u16string_view message);

// A text-form message: the tag with its colon, the text, and the closing colon.
std::u16string BuildTextMessage(std::u16string_view tag, std::u16string_view text);

// The text of a text-form message that begins with the tag: everything behind the tag but the closing
// character, which is dropped unread; empty when there is nothing between them.
std::u16string ReadTextMessage(std::u16string_view message, std::u16string_view tag);

// The run states of PRGSTAT:, fields 2 to 5 in table order.
inline constexpr std::u16string_view kRunning = u"YESIL";
inline constexpr std::u16string_view kNotRunning = u"KIRMIZI";

std::u16string BuildPrgStat(const std::array<bool, kCompanionCount>& running);

// The run state of each row in a PRGSTAT: message: exactly "KIRMIZI" is not running, anything else (a missing
// field included) is running.
std::array<bool, kCompanionCount> RunStatesOf(std::u16string_view prgStat);

// ---- What the console sends to the service ---------------------------------------------------------------------

// To the service's console port.
enum class ConsoleRequest { Set, Out, Unknown };
ConsoleRequest ParseConsoleRequest(std::u16string_view message);

// To the command port: "CALISTIR:<word>:" and "KAPAT:<word>:" with a companion program's word, and
// "READSETTINGS:".
enum class CompanionCommand : std::uint8_t { Run, Close };

// What a command for a companion program is, beside its name.
struct CommandRow {
    std::u16string_view tag;     // of its message, the colon included
    std::u16string_view caption; // of the buttons that send it, and in the lamps' tooltips
    bool runsWhenDone = false;   // the run state that a report shows once the command has happened
};

// The switch has no default, so -Wswitch (an error in this build) names it when a command is added; every list
// of the commands follows from it.
constexpr CommandRow CommandRowOf(CompanionCommand command) {
    switch (command) {
    case CompanionCommand::Run: return {u"CALISTIR:", u"Çalıştır/Yeniden Başlat", true};
    case CompanionCommand::Close: return {u"KAPAT:", u"Kapat", false};
    }
    return {};
}

// The commands are the values of CompanionCommand from 0 up that have a tag.
inline constexpr std::size_t kCompanionCommandCount = [] {
    std::size_t count = 0;
    while (!CommandRowOf(static_cast<CompanionCommand>(count)).tag.empty())
        ++count;
    return count;
}();

// "CALISTIR:HALVAR:", "KAPAT:TAMRISK:"
std::u16string CommandMessage(CompanionCommand command, std::size_t row);

enum class CommandKind {
    ReadSettings,   // "READSETTINGS:"
    Companion,      // a companion program's command: "CALISTIR:<word>:", "KAPAT:<word>:"
    UnknownProgram, // a companion program's command with a word that names no companion program
    Unknown,
};

struct Command {
    CommandKind kind = CommandKind::Unknown;
    CompanionCommand command{}; // Companion: which
    std::size_t program = 0;    // Companion: the row in kCompanionPrograms
    std::u16string word;        // UnknownProgram: the word as it came
};

// The console sends these exact texts; anything else is not a command.
Command ParseCommand(std::u16string_view message);
