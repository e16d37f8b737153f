#include "db/DatabaseSettingsFile.h"

#include "base/WinError.h"
#include "db/ConnectionString.h"
#include "protocol/ProfileFile.h"

std::u16string ReadDatabaseDriver(const std::wstring& iniPath) {
    const auto value = ReadProfileKey(iniPath, u"Database", u"Driver");
    if (!value) return std::u16string(kDefaultOdbcDriver);
    if (value->empty()) throw PlatformError(iniPath + L": [Database] Driver boş; bir ODBC sürücüsünün adı bekleniyor.");
    return *value;
}
