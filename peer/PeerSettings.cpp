#include "peer/PeerSettings.h"

#include <windows.h>

#include <optional>

#include "db/ConnectionString.h"
#include "link/LinkSettingsFile.h"
#include "base/WideText.h"
#include "base/WinError.h"
#include "protocol/ProfileFile.h"

namespace {

std::optional<std::wstring> ReadValue(const std::wstring& iniPath, const wchar_t* section, const wchar_t* key) {
    const auto value = ReadProfileKey(iniPath, FromWide(section), FromWide(key));
    if (!value) {
        return std::nullopt;
    }
    return AsWide(*value);
}

std::u16string ReadText(const std::wstring& iniPath, const wchar_t* section, const wchar_t* key,
                        std::u16string_view defaultValue) {
    const auto value = ReadValue(iniPath, section, key);
    return value ? FromWide(*value) : std::u16string(defaultValue);
}

[[noreturn]] void Invalid(const std::wstring& iniPath, const wchar_t* section, const wchar_t* key,
                          const std::wstring& value, const wchar_t* expected) {
    throw PlatformError(iniPath + L": [" + section + L"] " + key + L"=\"" + value + L"\" is not valid; expected " +
                        expected + L".");
}

bool IsAbsolute(const std::wstring& path) {
    return (path.size() >= 2 && path[1] == L':') || (!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
}

std::wstring FullPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        ThrowLastError(L"GetFullPathName " + path);
    }
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    full.resize(length);
    return full;
}

// The own database's file as its driver opens it. Under Wine the SQLite driver runs on the host and wants the
// host's path, which has no colon for the SERVER message to trip on once drive C:'s link is resolved; on Windows the
// path without its drive is the one that SERVER can carry.
std::u16string OwnDatabasePath(const std::wstring& ownFolder) {
    const std::wstring file = FullPath(ownFolder + L"PelorinPeer.db");
    using UnixFileName = char*(CDECL*)(const wchar_t*);
    const auto toUnix = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (toUnix != nullptr) {
        if (char* unixName = toUnix(file.c_str())) {
            std::u16string path = BytesToText(unixName, CP_UTF8);
            HeapFree(GetProcessHeap(), 0, unixName);
            // Drive C: comes back through the prefix's link "dosdevices/c:", which points at "drive_c".
            constexpr std::u16string_view kDriveLink = u"/dosdevices/c:/";
            if (const auto at = path.find(kDriveLink); at != std::u16string::npos)
                path.replace(at, kDriveLink.size(), u"/drive_c/");
            return path;
        }
    }
    return FromWide(file.size() > 2 && file[1] == L':' ? file.substr(2) : file);
}

} // namespace

PeerSettings ReadPeerSettings(const std::wstring& iniPath, const std::wstring& ownFolder) {
    PeerSettings settings;
    settings.secret = ReadLinkSecret(iniPath);

    settings.settingsFile = iniPath;
    settings.ownFolder = ownFolder;

    ServerInfo& server = settings.server;
    const auto database = ReadValue(iniPath, L"Database", L"Database");
    settings.ownDatabase = !database.has_value();
    server.server = ReadText(iniPath, L"Database", L"Server", settings.ownDatabase ? u"localhost" : u"");
    server.database = database ? FromWide(*database) : OwnDatabasePath(ownFolder);
    settings.databaseDriver =
        ReadText(iniPath, L"Database", L"Driver", settings.ownDatabase ? u"SQLite3" : kDefaultOdbcDriver);
    server.user = ReadText(iniPath, L"Database", L"User", u"");
    server.password = ReadText(iniPath, L"Database", L"Password", u"");
    server.version = ReadText(iniPath, L"Service", L"Version", u"4.2");
    server.build = ReadText(iniPath, L"Service", L"Build", u"118");
    if (const auto field = FirstFieldWithColon(server)) {
        // The SERVER message has no escaping: a colon would move the command port out of its field.
        throw PlatformError(iniPath + L": the value of " + AsWide(*field) +
                            L" contains \":\", which the SERVER message cannot carry.");
    }

    if (BuildServerMessage(server).size() + kSaltLength > kMaxDatagramBytes) {
        throw PlatformError(iniPath + L": the [Database] and [Service] texts are too long for one SERVER datagram.");
    }

    server.commandPort = 44450;
    if (const auto text = ReadValue(iniPath, L"Service", L"CommandPort")) {
        const auto port = ParsePort(FromWide(*text));
        if (!port || *port == kConsolePort || *port == kServiceConsolePort) {
            Invalid(iniPath, L"Service", L"CommandPort", *text, L"a port number 1..65535 other than 44445 and 44446");
        }
        server.commandPort = *port;
    }
    if (const auto text = ReadValue(iniPath, L"Service", L"PushIntervalMs")) {
        const auto interval = ParseIntervalMs(FromWide(*text));
        if (!interval) {
            Invalid(iniPath, L"Service", L"PushIntervalMs", *text, L"milliseconds, 100..3600000");
        }
        settings.pushIntervalMs = *interval;
    }

    settings.announceAtStart = ReadSwitch(ReadProfileKey(iniPath, u"Service", u"AnnounceAtStart"), true);
    settings.restartOnUpdate = ReadSwitch(ReadProfileKey(iniPath, u"Service", u"RestartOnUpdate"), false);

    std::wstring dir = ownFolder;
    if (const auto text = ReadValue(iniPath, L"Service", L"ConsoleDir"); text && !text->empty()) {
        dir = IsAbsolute(*text) ? *text : ownFolder + *text;
    }
    dir = FullPath(dir);
    if (dir.back() != L'\\') {
        dir += L'\\';
    }
    settings.consoleDir = dir;
    return settings;
}

bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
