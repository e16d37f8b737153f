#pragma once
// The reference service's own settings file, PelorinPeer.ini. TulPaths.ini, which it shares with the console, it
// reads as the console does (protocol/ProfileFile.h).
#include <cstdint>
#include <string>

#include "Kripto/Kripto.h"
#include "peer/core/PeerCore.h"

struct PeerSettings {
    LinkSecret secret;
    ServerInfo server; // [Database] and the version texts and command port of [Service]
    std::uint32_t pushIntervalMs = 2000;
    std::wstring consoleDir; // with its closing "\"
    // The ODBC driver of the database that SERVER names ([Database] Driver).
    std::u16string databaseDriver;
    // No [Database] Database: the service keeps its own SQLite database, PelorinPeer.db beside it, and creates
    // its table.
    bool ownDatabase = false;
    // [Service] AnnounceAtStart: a service that starts sends its SERVER unasked (the default); off, it answers
    // only a console's "SET:", as a service that knows nothing of a console already running.
    bool announceAtStart = true;
    // [Service] RestartOnUpdate: the update ends the service, once its flag is down, and starts it anew, which
    // then reads its settings file as at any start.
    bool restartOnUpdate = false;
    std::wstring settingsFile;
    std::wstring ownFolder;
};

// Reads PelorinPeer.ini; absent keys give the defaults. A value that is present but unusable throws
// PlatformError naming the file, the key and the value (the password's value is never named). Without
// [Database] Database the database is the service's own: PelorinPeer.db beside it through the "SQLite3" driver,
// named by the path the driver opens (under Wine the host's path, since the driver runs on the host).
PeerSettings ReadPeerSettings(const std::wstring& iniPath, const std::wstring& ownFolder);

bool FileExists(const std::wstring& path);
