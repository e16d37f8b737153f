#pragma once
// The ODBC connection string for the service's database, built from the connection settings of the last
// SERVER message and the console's driver setting. Needs no Windows, so it is tested natively.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// One attribute that the site adds to the connection string ([Database] Options): its keyword as written, blanks
// at its ends dropped, and its value as meant, braces undone.
struct ConnectionOption {
    std::u16string keyword;
    std::u16string value;
    bool operator==(const ConnectionOption&) const = default;
};

// [Database] Options read by the rules of a connection string: "key=value" entries separated by ";", a value in
// braces running to the "}" that is not doubled ("}}" inside standing for "}"), blanks at the ends of keywords
// and unbraced values dropped, empty entries skipped. Either the options, or what is wrong with the first entry
// that breaks the rules, in Turkish, the entry quoted by its start. Refused: an entry without "=" or keyword, a
// keyword holding one of []{}(),;?*=!@, an unclosed brace or text after a closing one, a keyword given twice, and
// every keyword that says where the console connects or who logs in (IsConsoleOwnedKeyword): those come from the
// service's SERVER message and the Driver key alone.
struct ParsedConnectionOptions {
    std::vector<ConnectionOption> options;
    std::optional<std::u16string> fault;
};
ParsedConnectionOptions ParseConnectionOptions(std::u16string_view text);

// Driver, DSN, FileDSN, SaveFile, Server, Address, Addr, Servername, Port, Failover_Partner, Database, UID,
// Username, PWD, Password, Trusted_Connection and Authentication, in any letter case: the keywords by which the
// drivers the console meets (Microsoft's SQL Server drivers, psqlODBC, FreeTDS, SQLite's) choose the server, the
// database or the login.
bool IsConsoleOwnedKeyword(std::u16string_view keyword);

// "DRIVER={driver};SERVER=...;DATABASE=...;UID=...;PWD=...", or, when the user is exactly
// "windowsdomainuser", "DRIVER={driver};SERVER=...;DATABASE=...;Trusted_Connection=Yes" without user and
// password; then each option as "keyword=value", the value braced where it needs to be. An empty setting gives an
// empty value. The result holds the password: it goes to the driver only.
std::u16string BuildConnectionString(std::u16string_view driver, const ConnectionSettings& settings,
                                     const std::vector<ConnectionOption>& options = {});
