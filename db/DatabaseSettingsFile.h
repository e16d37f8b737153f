#pragma once
// The console's database setting in its own PelorinConsole.ini: [Database] Driver, the ODBC driver that
// reaches the service's database.
#include <string>

// The driver's name; "SQL Server" when the file or the key is absent. An empty value throws PlatformError
// naming the file and the key.
std::u16string ReadDatabaseDriver(const std::wstring& iniPath);
