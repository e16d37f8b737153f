#pragma once
// The reference service's logic that needs no window: the companion table, reading commands, reading
// TulPaths.ini switch values, the log pane that fits one datagram, and the messages the service pushes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t kCompanionCount = 4;

struct CompanionInfo {
    std::u16string_view name;        // shown in the log, and the TulPaths.ini section
    std::u16string_view word;        // the command word of CALISTIR: and KAPAT:
    std::u16string_view exeName;     // "Halvar.exe"
    std::u16string_view defaultPath; // appended to the Program Files directory
};

inline constexpr std::array<CompanionInfo, kCompanionCount> kCompanions{{
    {u"Halvar", u"HALVAR", u"Halvar.exe", u"\\Varnoska\\Halvar\\Halvar.exe"},
    {u"Pennick", u"PENNICK", u"Pennick.exe", u"\\Varnoska\\Pennick\\Pennick.exe"},
    {u"Sorvent", u"SORVENT", u"Sorvent.exe", u"\\Varnoska\\Sorvent\\Sorvent.exe"},
    {u"Tamrisk", u"TAMRISK", u"Tamrisk.exe", u"\\Varnoska\\Tamrisk\\Tamrisk.exe"},
}};

// The row of a command word; the words are matched exactly, letter case included, as the console sends them.
std::optional<std::size_t> CompanionByWord(std::u16string_view word);

// What arrives on the fixed console port 44446.
enum class ConsoleRequest { Set, Out, Unknown };
ConsoleRequest ParseConsoleRequest(std::u16string_view message);

// What arrives on the command port. The console sends these exact texts; anything else is not a command.
enum class CommandKind {
    ReadSettings,   // "READSETTINGS:"
    Run,            // "CALISTIR:<word>:"
    Close,          // "KAPAT:<word>:"
    UnknownProgram, // "CALISTIR:" or "KAPAT:" with a word that names no companion program
    Unknown,
};

struct Command {
    CommandKind kind = CommandKind::Unknown;
    std::size_t program = 0; // Run and Close: the row in kCompanions
    std::u16string word;     // UnknownProgram: the word as it came
};

Command ParseCommand(std::u16string_view message);

// A whole number as TulPaths.ini holds switches: an optional sign, then decimal digits, or hexadecimal digits
// behind "0x", "0X" or "$", within the 32-bit range (hexadecimal up to FFFFFFFF). Nothing else, no blanks.
std::optional<std::int64_t> ParseWholeNumber(std::u16string_view text);

// A switch value: a number other than zero is on, zero is off; empty text or text that is no number gives
// the default.
bool ReadSwitch(std::u16string_view value, bool defaultValue);

struct ProgramSettings {
    std::u16string path; // DosyaYolu
    bool autoRun = false;
    bool autoRestart = false;
};

struct CompanionSettings {
    std::array<ProgramSettings, kCompanionCount> programs;
    bool kurGetir = false; // [Kurlar] OtomatikKurGetir
    bool mesajAl = true;   // [Mesaj] MesajAl
};

// Settings of our own settings file that are numbers. Empty text means the key is absent.
std::optional<std::uint16_t> ParsePort(std::u16string_view text);       // 1..65535, decimal
std::optional<std::uint32_t> ParseIntervalMs(std::u16string_view text); // 100..3600000, decimal

// Sizes on the wire: a pushed datagram holds the nine-character salt and the message, one byte per code unit
// in the single-byte code page the service sends in, and the console receives at most 8192 bytes.
inline constexpr std::size_t kMaxDatagramBytes = 8192;
inline constexpr std::size_t kSaltLength = 9;

// The longest pane text that still fits one datagram behind the given text-form tag and its closing colon.
std::size_t PaneTextCapacity(std::u16string_view tag);

// The log pane: the newest lines whose text, joined by CR LF, fits the capacity. A single line longer than
// the capacity keeps its beginning.
class LogRing {
public:
    explicit LogRing(std::size_t capacity);
    void Add(std::u16string line);
    std::u16string Text() const;
    std::size_t LineCount() const noexcept { return lines_.size(); }

private:
    std::size_t capacity_;
    std::size_t length_ = 0; // Text().size()
    std::deque<std::u16string> lines_;
};

// A piece of received text fit to quote in one log line: code units outside printable ASCII become "?",
// and text longer than maxLength is cut and ends in "…".
std::u16string QuoteForLog(std::u16string_view text, std::size_t maxLength);

// A failure's text on one log line: each run of line breaks and tabs becomes one space.
std::u16string OneLine(std::wstring_view text);

// "20:14:03"
std::u16string ClockText(int hour, int minute, int second);

// Fields 2 to 5 and 11 to 13 of SERVER; fields 6 to 10 stay empty.
struct ServerInfo {
    std::u16string server, database, user, password, version, build;
    std::uint16_t commandPort = 0;
};

std::u16string BuildServerMessage(const ServerInfo& info);

// The first of the SERVER texts that the link cannot carry (a colon would shift every later field), or none.
std::optional<std::u16string_view> FirstFieldWithColon(const ServerInfo& info);

inline constexpr std::u16string_view kNotRunning = u"KIRMIZI";
inline constexpr std::u16string_view kRunning = u"YESIL";

std::u16string BuildPrgStat(const std::array<bool, kCompanionCount>& running);
std::u16string BuildMain(std::size_t clients);
// A text-form message: the tag with its colon, the text, and the closing colon.
std::u16string BuildTextMessage(std::u16string_view tag, std::u16string_view text);

// Tells when the calendar day has changed since the last look; the first look only sets the day.
class DayWatch {
public:
    bool IsNewDay(int year, int month, int day);

private:
    std::optional<std::int64_t> last_;
};

std::u16string ToDecimal(std::uint64_t value);
