#pragma once
// The console's state as plain text for a support request, worked out without a window: what the service last
// said, the lamps with their history, both settings files and the end of the log. The database's password is never
// part of it, and the link's key and seed are shown as "(gizli)" where the console's settings file holds them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/Companions.h"

struct SettingsFileFacts {
    std::u16string path;
    std::optional<std::u16string> text; // none: it could not be read
    std::u16string failure;             // why not: "yok" for a file that is not there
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
    std::u16string log;
};

// So many lines of the log go with the state.
inline constexpr std::size_t kDiagnosticsLogLines = 200;

// Lines ended by CR LF.
std::u16string DiagnosticsText(const DiagnosticsFacts& facts);
