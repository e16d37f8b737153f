#pragma once
// The console's database settings in its own PelorinConsole.ini, section [Database]: Driver, the ODBC driver that
// reaches the service's database, and Options, attributes that the site adds to the connection string. Read as
// Windows reads the file on every platform (ProfileKeysAsWindowsReads): a section that the file's byte-order mark
// hides from Windows gives the defaults.
#include <string>
#include <vector>

#include "db/ConnectionString.h"

struct DatabaseSettings {
    std::u16string driver;
    std::vector<ConnectionOption> options;
};

// Driver is "SQL Server" when the file or the key is absent; an empty one throws PlatformError naming the file and
// the key. Options is read by ParseConnectionOptions; absent or empty, it adds nothing; one that breaks its rules
// throws PlatformError naming the file and the key, quoting the value as ShownConnectionOptions shows it by its
// start and saying what is wrong.
DatabaseSettings ReadDatabaseSettings(const std::wstring& iniPath);
