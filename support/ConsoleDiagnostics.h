#pragma once
// The console's state as plain text for a support request, worked out without a window: what the service last
// said, the lamps with their history, both settings files as the console reads them and the end of the log. The
// text gives no secret away: the values of LinkKey and LinkSeed stand as "(gizli)", and every occurrence of the
// database passwords, the link's key and its seed as a word of its own is "(gizli)" too; a secret too short to be
// told from ordinary text is said to be one the text could not be searched for. Control characters that come from
// outside are shown as escapes, so that no text can start a line that looks like the console's own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Kripto/Kripto.h"
#include "protocol/Companions.h"
#include "protocol/ProfileSections.h"

struct SettingsFileFacts {
    std::u16string path;
    std::optional<std::vector<ProfileSection>> sections; // as the console reads them; none: they could not be
    std::u16string failure;                              // why not: "yok" for a file that is not there
    std::u16string unreadMark{}; // what a byte-order mark hides from Windows, said before the sections; empty: nothing
    std::vector<ProfileSection> unread{}; // what this platform reads and Windows does not: never shown, only masked
};

struct DiagnosticsFacts {
    std::u16string now; // "2026-12-17 14:03:12"
    std::u16string consoleVersion;
    std::u16string consoleBuild;
    std::u16string serviceVersion;
    std::u16string serviceBuild;
    std::uint16_t port = 0;       // 0: not known yet
    std::u16string lastServer;    // when the last SERVER came; empty: none came
    std::u16string lastRunStates; // when the last PRGSTAT: came; empty: none came
    std::u16string connections;
    std::u16string databaseServer;
    std::u16string databaseName;
    std::array<std::optional<bool>, kCompanionCount> running{}; // none: no report yet
    std::array<std::u16string, kCompanionCount> history{};      // each lamp's tooltip history, lines by CR LF
    std::vector<SettingsFileFacts> files;
    std::u16string log; // the log pane's text, lines by CR LF
    // Never shown; every occurrence is masked. Every password a SERVER of this run has carried, since the service's
    // earlier messages stay in the log.
    std::vector<std::u16string> passwords;
    LinkSecret link;
};

// So many lines of the log go with the state.
inline constexpr std::size_t kDiagnosticsLogLines = 200;

// Lines ended by CR LF.
std::u16string DiagnosticsText(const DiagnosticsFacts& facts);

// The text with every control character (U+0000..U+001F, U+007F..U+009F) and the line and paragraph separators
// U+2028 and U+2029 written as an escape in plain ASCII: "\r", "\n", "\t", else "\x1B" or "\u2028". Plain ASCII
// so that the escape survives whatever code page or font the text is pasted into; a backslash of the text itself
// stays as it is, because paths are full of them.
std::u16string VisibleControls(std::u16string_view text);

// Where secrets stand in a text, to be masked as "(gizli)": each spelling only as a whole word, letter case aside.
// At an end where a spelling has a letter or digit (or any unit beyond ASCII), the text's unit beside it must be
// none, and a "." or "," between two digits joins them into one number: the key 30727 stands in "key 30727;" and
// "30727." but not in "1307270", "30727.5" or "1.30727". At an end where the spelling has a punctuation mark
// nothing is asked of the text. A spelling short enough to be ordinary text (a text of fewer than four characters,
// a number of fewer than five digits) is not searched for at all, and the secret is named in Unsearched.
class SecretMask {
public:
    enum class Secret { Password, LinkKey, LinkSeed };
    // A text secret (a password, a key): as it stands; with "}" doubled as in an ODBC connection string's braces;
    // with quotes doubled as in a quoted value of an OLE DB one. Each as VisibleControls writes it, since Apply is
    // given text that has been through it. An empty one masks nothing.
    void AddText(std::u16string_view secret, Secret which);
    // The seed as a word that reads as its value: in decimal, as a signed 32-bit decimal ("-2128831035" for
    // 0x811C9DC5), in "0x" hexadecimal or in bare hexadecimal digits, with leading zeros, in either case.
    void AddSeed(std::uint32_t seed);
    std::u16string Apply(std::u16string_view text) const;
    // The secrets of which some spelling was too short to be searched for, each once, in the enum's order.
    std::vector<Secret> Unsearched() const;

private:
    std::vector<std::u16string> spellings_;
    std::vector<std::uint32_t> seeds_;
    std::array<bool, 3> unsearched_{};
};

// The passwords the SERVER messages of this run have carried, in memory only: each once, the newest last, at most
// kKept of them; one seen again is the newest again, as the service repeats its own at every SERVER.
class PasswordMemory {
public:
    static constexpr std::size_t kKept = 64;
    void Saw(std::u16string_view password);
    std::vector<std::u16string> Passwords() const { return {seen_.begin(), seen_.end()}; }

private:
    std::deque<std::u16string> seen_;
};
