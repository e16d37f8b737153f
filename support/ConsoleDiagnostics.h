#pragma once
// The console's state as plain text for a support request, worked out without a window: what the service last
// said, the lamps with their history, both settings files as the console reads them and the end of the log. The
// text gives no secret away: the values of LinkKey and LinkSeed stand as "(gizli)", and every occurrence of the
// database password, the link's key and its seed, wherever it stands, is "(gizli)" too. Control characters that
// come from outside are shown as escapes, so that no text can start a line that looks like the console's own.
#include <array>
#include <cstddef>
#include <cstdint>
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
    // Never shown; every occurrence is masked.
    std::u16string password;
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

// Where secrets stand in a text, to be masked as "(gizli)". A spelling of four characters or more is masked
// wherever it occurs, letter case aside; a shorter one only where it stands alone, neither letter nor digit
// (nor any letter beyond ASCII) touching it, so that a short password does not mask every word that holds its
// letters; an empty one masks nothing.
class SecretMask {
public:
    // A text secret (the password, a key): as it stands; with "}" doubled as in an ODBC connection string's braces;
    // with quotes doubled as in a quoted value of an OLE DB one. Each as VisibleControls writes it, since Apply is
    // given text that has been through it.
    void AddText(std::u16string_view secret);
    // The seed in every spelling ParseLinkSeed accepts (decimal or "0x" hexadecimal, leading zeros, either case)
    // and in bare hexadecimal digits.
    void AddSeed(std::uint32_t seed);
    std::u16string Apply(std::u16string_view text) const;

private:
    std::vector<std::u16string> spellings_;
    std::vector<std::uint32_t> seeds_;
};
