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

// One attribute that the site adds to the connection string ([Database] Options): its keyword as the driver's
// documentation spells it, and its value as it goes to the driver.
struct ConnectionOption {
    std::u16string keyword;
    std::u16string value;
    bool operator==(const ConnectionOption&) const = default;
};

// [Database] Options read by the rules of a connection string: "key=value" entries separated by ";", a value in
// braces running to the "}" that is not doubled ("}}" inside standing for "}"), blanks at the ends of keywords
// and unbraced values dropped, empty entries skipped. Either the options, or what is wrong with the first entry
// that breaks the rules, in Turkish; it names the entry's keyword or its place, never its value.
//
// Taken, in any letter case, are only the keywords known to change neither where the console logs in, nor as whom,
// nor what runs at login: Encrypt, TrustServerCertificate, HostNameInCertificate, ServerCertificate, Language,
// App and WSID of Microsoft's SQL Server drivers, and SSLmode of psqlODBC. Every other keyword is refused: a
// driver's own (psqlODBC's pqopt or ConnSettings, SQL Server's AttachDBFileName or Network, abbreviations) can
// send the login elsewhere or run SQL at login, and those that say where the console connects or who logs in
// (IsConsoleOwnedKeyword) come from the service's SERVER message and the Driver key alone. Each value must be
// unbraced and hold no brace, ";" or control character, and fit its keyword's rule:
// - Encrypt: yes, no, true, false, mandatory, optional or strict; TrustServerCertificate: yes, no, true or
//   false; SSLmode: disable, allow, prefer, require, verify-ca or verify-full; any letter case, passed on in
//   lower case (libpq takes SSLmode's words in lower case only);
// - HostNameInCertificate and WSID: a host name of ASCII letters, digits, ".", "-" and "_", WSID of at most 128;
// - Language: letters (those beyond ASCII too), digits, "_" and "-";
// - App: at most 128 printable characters, none of "{};=";
// - ServerCertificate: an absolute path on this machine, "X:\..." or "X:/...": no path that names another
//   machine, which the driver would reach to read it.
// Refused as well: an entry without "=" or keyword, a keyword holding one of []{}(),;?*=!@, an unclosed brace or
// text after a closing one, a keyword given twice.
struct ParsedConnectionOptions {
    std::vector<ConnectionOption> options;
    std::optional<std::u16string> fault;
};
ParsedConnectionOptions ParseConnectionOptions(std::u16string_view text);

// Options as a box or the support text may show it: the text as written, but the value of each entry "(gizli)"
// unless its keyword is taken and the value fits its rule; from where the text breaks the rules of a connection
// string (the entry whose keyword cannot be read, or the value whose braces do not close), the rest "(gizli)".
std::u16string ShownConnectionOptions(std::u16string_view text);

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
