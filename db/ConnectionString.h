#pragma once
// The ODBC connection string for the service's database, built from the connection settings of the last
// SERVER message and the console's driver setting. Needs no Windows, so it is tested natively.
#include <string>
#include <string_view>

// The driver every Windows has; PelorinConsole.ini [Database] Driver names another one.
inline constexpr std::u16string_view kDefaultOdbcDriver = u"SQL Server";

// The user name that asks for the operator's Windows login instead of a database login.
inline constexpr std::u16string_view kWindowsDomainUser = u"windowsdomainuser";

// Views of the settings where they are held, so that the password is not copied about.
struct ConnectionSettings {
    std::u16string_view server;   // SunucuAdi
    std::u16string_view database; // DatabaseAdi
    std::u16string_view user;     // KullaniciAdi
    std::u16string_view password; // Sifre
};

// An attribute value as ODBC reads it back unchanged: as it is when that is safe, else in braces with every
// "}" doubled, so that no ";", "=" or brace inside it can end the value or start another attribute.
std::u16string OdbcValue(std::u16string_view value);

// "DRIVER={driver};SERVER=...;DATABASE=...;UID=...;PWD=...", or, when the user is exactly
// "windowsdomainuser", "DRIVER={driver};SERVER=...;DATABASE=...;Trusted_Connection=Yes" without user and
// password. An empty setting gives an empty value. The result holds the password: it goes to the driver only.
std::u16string BuildConnectionString(std::u16string_view driver, const ConnectionSettings& settings);
