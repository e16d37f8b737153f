#include "db/DatabaseSettingsFile.h"

#include <windows.h>

#include "base/WideText.h"
#include "base/WinError.h"
#include "db/ConnectionString.h"

std::u16string ReadDatabaseDriver(const std::wstring& iniPath) {
    // A default that no driver name can be, so an absent key and an empty one can be told apart.
    constexpr wchar_t kAbsent[] = L"\x1F<absent>";
    std::wstring value(512, L'\0');
    const DWORD length = GetPrivateProfileStringW(
        L"Database", L"Driver", kAbsent, value.data(), static_cast<DWORD>(value.size()), iniPath.c_str());
    value.resize(length);
    if (value == kAbsent) return std::u16string(kDefaultOdbcDriver);
    if (value.empty())
        throw PlatformError(iniPath + L": [Database] Driver is empty; expected the name of an ODBC driver.");
    return FromWide(value);
}
