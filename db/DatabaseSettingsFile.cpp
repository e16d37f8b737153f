#include "db/DatabaseSettingsFile.h"

#include "base/WideText.h"
#include "base/WinError.h"
#include "protocol/ProfileFile.h"
#include "protocol/SettingsText.h"

namespace {

// How much of an Options value a box quotes: it may be long. What it quotes is the value as it may be shown, each
// value that is not taken as "(gizli)": a refused entry may hold a secret.
constexpr std::size_t kQuotedOptions = 60;

} // namespace

DatabaseSettings ReadDatabaseSettings(const std::wstring& iniPath) {
    DatabaseSettings settings{std::u16string(kDefaultOdbcDriver), {}};
    const KeyReader read = ProfileKeysAsWindowsReads(iniPath);
    if (const auto driver = read(u"Database", u"Driver")) {
        if (driver->empty())
            throw PlatformError(iniPath + L": [Database] Driver boş; bir ODBC sürücüsünün adı bekleniyor.");
        settings.driver = *driver;
    }
    if (const auto options = read(u"Database", u"Options")) {
        ParsedConnectionOptions parsed = ParseConnectionOptions(*options);
        if (parsed.fault)
            throw PlatformError(iniPath + L": [Database] Options=\"" +
                                AsWide(QuotedStart(ShownConnectionOptions(*options), kQuotedOptions)) +
                                L"\" geçersiz; " + AsWide(*parsed.fault) + L".");
        settings.options = std::move(parsed.options);
    }
    return settings;
}
