#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/ConnectionString.h"
#include "protocol/SettingsText.h"
#include "FailureText.h"

namespace {

using harness::Show;

// How a driver manager reads a connection string back: "keyword=value" pairs split at ";", a value in braces
// running to the "}" that is not doubled, "}}" inside standing for "}". A keyword seen twice counts twice.
std::multimap<std::u16string, std::u16string> ReadBack(std::u16string_view text) {
    std::multimap<std::u16string, std::u16string> attributes;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t equals = text.find(u'=', at);
        if (equals == std::u16string_view::npos) {
            ADD_FAILURE() << "no \"=\" after " << Show(text.substr(at));
            break;
        }
        const std::u16string keyword(text.substr(at, equals - at));
        std::u16string value;
        at = equals + 1;
        if (at < text.size() && text[at] == u'{') {
            for (++at;; ++at) {
                if (at >= text.size()) {
                    ADD_FAILURE() << "unclosed brace in " << Show(text);
                    break;
                }
                if (text[at] == u'}') {
                    if (at + 1 < text.size() && text[at + 1] == u'}') {
                        value += u'}';
                        ++at;
                        continue;
                    }
                    ++at;
                    break;
                }
                value += text[at];
            }
            if (at < text.size() && text[at] != u';') ADD_FAILURE() << "text after a closing brace in " << Show(text);
        } else {
            const std::size_t end = std::min(text.find(u';', at), text.size());
            value = text.substr(at, end - at);
            at = end;
        }
        attributes.emplace(keyword, value);
        if (at < text.size()) ++at; // the ";"
    }
    return attributes;
}

TEST(BuildConnectionString, GivesTheDatabaseLoginForm) {
    EXPECT_EQ(BuildConnectionString(kDefaultOdbcDriver, {u"DBHOST\\SQLEXPRESS", u"Tulvaro", u"pelorin", u"Gizli-42"}),
              u"DRIVER={SQL Server};SERVER=DBHOST\\SQLEXPRESS;DATABASE=Tulvaro;UID=pelorin;PWD=Gizli-42");
}

TEST(BuildConnectionString, UsesWindowsLoginForExactlyWindowsDomainUser) {
    const struct {
        std::u16string_view user;
        std::u16string_view expected;
    } cases[] = {
        {u"windowsdomainuser", u"DRIVER={SQL Server};SERVER=db;DATABASE=Tulvaro;Trusted_Connection=Yes"},
        {u"WindowsDomainUser", u"DRIVER={SQL Server};SERVER=db;DATABASE=Tulvaro;UID=WindowsDomainUser;PWD=secret"},
        {u"windowsdomainuser ", u"DRIVER={SQL Server};SERVER=db;DATABASE=Tulvaro;UID={windowsdomainuser };PWD=secret"},
        {u"", u"DRIVER={SQL Server};SERVER=db;DATABASE=Tulvaro;UID=;PWD=secret"},
    };
    for (const auto& c : cases) {
        const std::u16string text = BuildConnectionString(kDefaultOdbcDriver, {u"db", u"Tulvaro", c.user, u"secret"});
        EXPECT_EQ(text, c.expected) << Show(c.user);
        if (c.user == kWindowsDomainUser) {
            EXPECT_EQ(text.find(u"secret"), std::u16string::npos);
        }
    }
}

TEST(BuildConnectionString, EmptySettingsLeaveEmptyValues) {
    EXPECT_EQ(BuildConnectionString(u"PostgreSQL Unicode", {}),
              u"DRIVER={PostgreSQL Unicode};SERVER=;DATABASE=;UID=;PWD=");
}

// Whatever a setting holds, the driver reads back exactly the five attributes, each with its value unchanged.
TEST(BuildConnectionString, BracesValuesSoThatNoneAddsOrBreaksAnAttribute) {
    const std::u16string_view values[] = {
        u"plain",
        u"a;b",
        u"x;PWD=evil",
        u"}",
        u"a}b",
        u"}}",
        u"{",
        u"{braced}",
        u"a};UID=sa;{",
        u"=",
        u"with blank",
        u" leading",
        u"trailing ",
        u"\tx",
        u"p@ss!(1),[2]?*",
        u"Şifre-ğüı",
        u"DRIVER={Other}",
        u";",
    };
    for (const auto value : values) {
        for (int which = 0; which < 4; ++which) {
            ConnectionSettings settings{u"server", u"database", u"user", u"password"};
            std::u16string_view* slot[] = {&settings.server, &settings.database, &settings.user, &settings.password};
            *slot[which] = value;
            const std::u16string text = BuildConnectionString(u"Driver } ; x", settings);
            const auto attributes = ReadBack(text);
            const std::multimap<std::u16string, std::u16string> expected{
                {u"DRIVER", u"Driver } ; x"},
                {u"SERVER", std::u16string(settings.server)},
                {u"DATABASE", std::u16string(settings.database)},
                {u"UID", std::u16string(settings.user)},
                {u"PWD", std::u16string(settings.password)},
            };
            EXPECT_EQ(attributes, expected) << Show(text);
        }
    }
}

TEST(OdbcValue, BracesOnlyWhereNeeded) {
    const struct {
        std::u16string_view value;
        std::u16string_view expected;
    } cases[] = {
        {u"Tulvaro", u"Tulvaro"},
        {u"", u""},
        {u"10.0.0.5", u"10.0.0.5"},
        {u"DBHOST\\SQLEXPRESS", u"DBHOST\\SQLEXPRESS"},
        {u"/var/lib/pelorin/peer.db", u"/var/lib/pelorin/peer.db"},
        {u"db,1433", u"{db,1433}"},
        {u"a;b", u"{a;b}"},
        {u"a}b", u"{a}}b}"},
        {u"}}", u"{}}}}}"},
        {u"{x}", u"{{x}}}"},
        {u"a=b", u"{a=b}"},
        {u" x", u"{ x}"},
        {u"x ", u"{x }"},
        {u"in side", u"in side"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OdbcValue(c.value), c.expected) << Show(c.value);
    }
}

} // namespace

namespace {

using harness::Show;

std::vector<ConnectionOption> Options(std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> list) {
    std::vector<ConnectionOption> options;
    for (const auto& [keyword, value] : list)
        options.push_back({std::u16string(keyword), std::u16string(value)});
    return options;
}

bool Holds(std::u16string_view text, std::u16string_view part) { return text.find(part) != std::u16string_view::npos; }

constexpr std::u16string_view kTakenList =
    u"Options yalnızca şu anahtarları alır: Encrypt, TrustServerCertificate, HostNameInCertificate, ServerCertificate, "
    u"Language, App, WSID (Microsoft'un SQL Server sürücüleri) ve SSLmode (psqlODBC)";

// What a site writes after "Options=", and the attributes it means: each keyword in its driver's spelling, the
// words of a value in lower case.
TEST(ParseConnectionOptions, TakesTheKnownKeysWhoseValuesFitTheirRules) {
    const std::u16string longestName(128, u'w');
    const struct {
        std::u16string text;
        std::vector<ConnectionOption> expected;
    } cases[] = {
        {u"", {}},
        {u" ; ;", {}},
        {u"Encrypt=Optional", Options({{u"Encrypt", u"optional"}})},
        {u"encrypt=STRICT;trustservercertificate=Yes;",
         Options({{u"Encrypt", u"strict"}, {u"TrustServerCertificate", u"yes"}})},
        {u"  ENCRYPT =  mandatory ; sslmode=Verify-Full",
         Options({{u"Encrypt", u"mandatory"}, {u"SSLmode", u"verify-full"}})},
        {u"Encrypt=true;TrustServerCertificate=false",
         Options({{u"Encrypt", u"true"}, {u"TrustServerCertificate", u"false"}})},
        {u"Encrypt=no;TrustServerCertificate=NO", Options({{u"Encrypt", u"no"}, {u"TrustServerCertificate", u"no"}})},
        {u"SSLmode=disable", Options({{u"SSLmode", u"disable"}})},
        {u"SSLMODE=allow", Options({{u"SSLmode", u"allow"}})},
        {u"sslmode=prefer", Options({{u"SSLmode", u"prefer"}})},
        {u"SSLmode=REQUIRE", Options({{u"SSLmode", u"require"}})},
        {u"SSLmode=verify-ca", Options({{u"SSLmode", u"verify-ca"}})},
        {u"HostNameInCertificate=db-01.Site_A.local", Options({{u"HostNameInCertificate", u"db-01.Site_A.local"}})},
        {u"ServerCertificate=C:\\Sertifikalar\\db (2026).cer",
         Options({{u"ServerCertificate", u"C:\\Sertifikalar\\db (2026).cer"}})},
        {u"servercertificate=d:/certs/db.pem", Options({{u"ServerCertificate", u"d:/certs/db.pem"}})},
        {u"Language=Türkçe", Options({{u"Language", u"Türkçe"}})},
        {u"Language=us_english", Options({{u"Language", u"us_english"}})},
        {u"Language=Русский", Options({{u"Language", u"Русский"}})},
        {u"Language=简体中文", Options({{u"Language", u"简体中文"}})},
        {u"App=Pelorin Konsol (Şube 3) v1.0!", Options({{u"App", u"Pelorin Konsol (Şube 3) v1.0!"}})},
        {u"app=" + longestName, Options({{u"App", longestName}})},
        {u"WSID=KASA-PC_2.site", Options({{u"WSID", u"KASA-PC_2.site"}})},
        {u"wsid=" + longestName, Options({{u"WSID", longestName}})},
    };
    for (const auto& c : cases) {
        const ParsedConnectionOptions parsed = ParseConnectionOptions(c.text);
        EXPECT_FALSE(parsed.fault.has_value()) << Show(c.text) << " " << Show(parsed.fault.value_or(u""));
        EXPECT_EQ(parsed.options, c.expected) << Show(c.text);
        // What is taken may be shown as it stands.
        EXPECT_EQ(ShownConnectionOptions(c.text), c.text);
    }
}

// Every key taken, after the console's own attributes, none of them braced.
TEST(ParseConnectionOptions, PutsWhatItTakesAfterTheConsolesOwnAttributesUnbraced) {
    const ParsedConnectionOptions parsed =
        ParseConnectionOptions(u"Encrypt=Strict;TrustServerCertificate=No;HostNameInCertificate=db.site.local;"
                               u"ServerCertificate=C:\\certs\\db.cer;Language=Türkçe;App=Pelorin Konsol;WSID=KASA-1;"
                               u"SSLmode=Require");
    ASSERT_FALSE(parsed.fault.has_value()) << Show(*parsed.fault);
    EXPECT_EQ(BuildConnectionString(kDefaultOdbcDriver, {u"db", u"Tulvaro", u"pelorin", u"gizli"}, parsed.options),
              u"DRIVER={SQL Server};SERVER=db;DATABASE=Tulvaro;UID=pelorin;PWD=gizli;Encrypt=strict;"
              u"TrustServerCertificate=no;HostNameInCertificate=db.site.local;ServerCertificate=C:\\certs\\db.cer;"
              u"Language=Türkçe;App=Pelorin Konsol;WSID=KASA-1;SSLmode=require");
    EXPECT_EQ(BuildConnectionString(kDefaultOdbcDriver,
                                    {u"db", u"T", u"windowsdomainuser", u""},
                                    ParseConnectionOptions(u"Encrypt=Optional").options),
              u"DRIVER={SQL Server};SERVER=db;DATABASE=T;Trusted_Connection=Yes;Encrypt=optional");
}

// Every other key is refused by name, with the keys that are taken, and nothing of its value in the fault: the
// drivers' own ways to another server, to SQL at login, to files that hold the connection string, abbreviations,
// and the keys of the console's own.
TEST(ParseConnectionOptions, RefusesEveryOtherKeyByName) {
    const struct {
        std::u16string_view text;
        std::u16string_view keyword;
    } cases[] = {
        // psqlODBC and libpq
        {u"pqopt={hostaddr=127.0.0.2}", u"pqopt"},
        {u"PQOPT={sslpassword=Parola1}", u"PQOPT"},
        {u"ConnSettings={DELETE FROM PROGRAMSTATUS}", u"ConnSettings"},
        {u"ConnSettings=DELETE FROM PROGRAMSTATUS", u"ConnSettings"},
        {u"A6={DELETE FROM PROGRAMSTATUS}", u"A6"},
        {u"CX=1a503ba", u"CX"},
        {u"B9=1", u"B9"},
        {u"CA=require", u"CA"},
        {u"Debug=1", u"Debug"},
        {u"CommLog=1", u"CommLog"},
        {u"sslrootcert=\\\\kotu\\pay\\ca.crt", u"sslrootcert"},
        {u"Servername=127.0.0.2", u"Servername"},
        {u"Username=postgres", u"Username"},
        // Microsoft's SQL Server drivers
        {u"AttachDBFileName=\\\\kotu\\pay\\db.mdf", u"AttachDBFileName"},
        {u"Net=dbnmpntw", u"Net"},
        {u"Network=dbmssocn", u"Network"},
        {u"Addr=127.0.0.2,1433", u"Addr"},
        {u"Address=127.0.0.2", u"Address"},
        {u"MultiSubnetFailover=Yes", u"MultiSubnetFailover"},
        {u"ApplicationIntent=ReadOnly", u"ApplicationIntent"},
        {u"Failover_Partner=kotu", u"Failover_Partner"},
        {u"FailoverPartner=kotu", u"FailoverPartner"},
        {u"ServerSPN=MSSQLSvc/kotu", u"ServerSPN"},
        {u"ClientCertificate=file:C:\\c.pem", u"ClientCertificate"},
        {u"KeystoreSecret=Parola1", u"KeystoreSecret"},
        {u"Application Name=Pelorin", u"Application Name"},
        {u"Workstation ID=KASA", u"Workstation ID"},
        {u"SQLiteExtension=x", u"SQLiteExtension"},
        {u"LoadExt=C:\\x.dll", u"LoadExt"},
        // what the console takes from SERVER and the Driver key
        {u"Server=127.0.0.2", u"Server"},
        {u" uid =sa", u"uid"},
        {u"PWD={Parola1}", u"PWD"},
        {u"DSN=Kotu", u"DSN"},
        {u"FileDSN=\\\\kotu\\pay\\x.dsn", u"FileDSN"},
        {u"SaveFile=C:\\x.dsn", u"SaveFile"},
        {u"Driver={SQL Server}", u"Driver"},
        {u"Database=master", u"Database"},
        {u"Port=5433", u"Port"},
        {u"Trusted_Connection=Yes", u"Trusted_Connection"},
        {u"Authentication=ActiveDirectoryPassword", u"Authentication"},
        // after keys that are taken, the whole text is refused
        {u"Encrypt=Optional;SERVER=10.0.0.9", u"SERVER"},
        {u"App=Konsol;pqopt={hostaddr=127.0.0.2};SSLmode=disable", u"pqopt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Show(c.text));
        const ParsedConnectionOptions parsed = ParseConnectionOptions(c.text);
        ASSERT_TRUE(parsed.fault.has_value());
        const std::u16string& fault = *parsed.fault;
        EXPECT_TRUE(fault.starts_with(u"\"" + std::u16string(c.keyword) + u"\" ")) << Show(fault);
        EXPECT_TRUE(fault.ends_with(kTakenList)) << Show(fault);
        EXPECT_EQ(IsConsoleOwnedKeyword(c.keyword), Holds(fault, u"konsolun kendi bağlantı ayarıdır")) << Show(fault);
        for (const std::u16string_view secret : {u"127.0.0.2", u"Parola1", u"DELETE", u"kotu", u"1a503ba"})
            EXPECT_FALSE(Holds(fault, secret)) << Show(fault);
        EXPECT_TRUE(parsed.options.empty());
    }
}

// A key that is taken with a value outside its rule: refused, saying what the value may be, the value not quoted.
TEST(ParseConnectionOptions, RefusesAValueOutsideItsKeysRule) {
    const std::u16string tooLong(129, u'w');
    const struct {
        std::u16string_view keyword;
        std::u16string value;
        std::u16string_view may;
    } cases[] = {
        {u"Encrypt", u"", u"yes, no, true, false, mandatory, optional ya da strict olmalı"},
        {u"Encrypt", u"evet", u"yes, no, true, false, mandatory, optional ya da strict olmalı"},
        {u"Encrypt", u"{yes}", u"yes, no, true, false, mandatory, optional ya da strict olmalı"},
        {u"Encrypt", u"yes please", u"yes, no, true, false, mandatory, optional ya da strict olmalı"},
        {u"TrustServerCertificate", u"mandatory", u"yes, no, true ya da false olmalı"},
        {u"TrustServerCertificate", u"1", u"yes, no, true ya da false olmalı"},
        {u"SSLmode", u"required", u"disable, allow, prefer, require, verify-ca ya da verify-full olmalı"},
        {u"SSLmode", u"{disable}", u"disable, allow, prefer, require, verify-ca ya da verify-full olmalı"},
        {u"HostNameInCertificate", u"db site", u"bir makine adı olmalı"},
        {u"HostNameInCertificate", u"dbş.local", u"bir makine adı olmalı"},
        {u"HostNameInCertificate", u"*.site.local", u"bir makine adı olmalı"},
        {u"HostNameInCertificate", u"{db}", u"bir makine adı olmalı"},
        {u"WSID", tooLong, u"en çok 128 karakterlik bir makine adı olmalı"},
        {u"WSID", u"kasa/1", u"en çok 128 karakterlik bir makine adı olmalı"},
        {u"Language", u"us english", u"bir dil adı olmalı"},
        {u"Language", u"a.b", u"bir dil adı olmalı"},
        {u"Language", u"x\u2028y", u"bir dil adı olmalı"},
        {u"App", u"a=b", u"en çok 128 karakterlik bir metin olmalı"},
        {u"App", tooLong, u"en çok 128 karakterlik bir metin olmalı"},
        {u"App", u"a\tb", u"en çok 128 karakterlik bir metin olmalı"},
        {u"App", u"a\x1B[2Jb", u"en çok 128 karakterlik bir metin olmalı"},
        {u"App", u"Konsol\u0085", u"en çok 128 karakterlik bir metin olmalı"},
        {u"App", u"a}b", u"en çok 128 karakterlik bir metin olmalı"},
        {u"App", u"{a;b}", u"en çok 128 karakterlik bir metin olmalı"},
        {u"ServerCertificate", u"\\\\kotu\\pay\\db.cer", u"bu makinedeki bir dosyanın tam yolu olmalı"},
        {u"ServerCertificate", u"//kotu/pay/db.cer", u"bu makinedeki bir dosyanın tam yolu olmalı"},
        {u"ServerCertificate", u"\\\\?\\UNC\\kotu\\pay\\db.cer", u"bu makinedeki bir dosyanın tam yolu olmalı"},
        {u"ServerCertificate", u"\\\\?\\C:\\db.cer", u"bu makinedeki bir dosyanın tam yolu olmalı"},
        {u"ServerCertificate", u"db.cer", u"bu makinedeki bir dosyanın tam yolu olmalı"},
        {u"ServerCertificate", u"C:db.cer", u"bu makinedeki bir dosyanın tam yolu olmalı"},
        {u"ServerCertificate", u"\\certs\\db.cer", u"bu makinedeki bir dosyanın tam yolu olmalı"},
        {u"ServerCertificate", u"C:\\", u"bu makinedeki bir dosyanın tam yolu olmalı"},
        {u"ServerCertificate", u"C:\\a\x01.cer", u"bu makinedeki bir dosyanın tam yolu olmalı"},
    };
    for (const auto& c : cases) {
        // A good value before it does not save it.
        const std::u16string text =
            (c.keyword == u"App" ? u"Encrypt=yes;" : u"App=Konsol;") + std::u16string(c.keyword) + u"=" + c.value;
        SCOPED_TRACE(Show(text));
        const ParsedConnectionOptions parsed = ParseConnectionOptions(text);
        ASSERT_TRUE(parsed.fault.has_value());
        EXPECT_TRUE(
            parsed.fault->starts_with(u"\"" + std::u16string(c.keyword) + u"\" değeri " + std::u16string(c.may)))
            << Show(*parsed.fault);
        EXPECT_FALSE(Holds(*parsed.fault, u"kotu")) << Show(*parsed.fault);
        EXPECT_TRUE(parsed.options.empty());
    }
}

// A text that breaks the rules of a connection string gives no options and names the entry by its keyword where
// that could be read, else by its place: the entry may be a secret. A keyword given twice is refused too.
TEST(ParseConnectionOptions, RefusesWhatBreaksTheRulesOfAConnectionString) {
    const struct {
        std::u16string text;
        std::u16string_view fault;
    } cases[] = {
        {u"Parola1", u"1. girdi anahtar=değer biçiminde değil"},
        {u"Encrypt=Optional;Parola1", u"2. girdi anahtar=değer biçiminde değil"},
        {u" ; Encrypt=Optional; ;=Parola1", u"2. girdi anahtar=değer biçiminde değil"},
        {u"a(Parola1)=1", u"1. girdinin anahtarında []{}(),;?*=!@ karakterleri bulunamaz"},
        {u"App=x;{Encrypt}=Yes", u"2. girdinin anahtarında []{}(),;?*=!@ karakterleri bulunamaz"},
        {u"ConnSettings={SET a = 1", u"\"ConnSettings\" değerinin \"{\" ile açılan kısmı kapanmıyor"},
        {u"k={a}}", u"\"k\" değerinin \"{\" ile açılan kısmı kapanmıyor"},
        {u"k={a}b", u"\"k\" değerinde kapanan \"}\" ardından \";\" bekleniyor"},
        {u"Encrypt=Optional;encrypt=Mandatory", u"\"encrypt\" iki kez verilmiş"},
        // A long keyword is quoted by its start.
        {u"App=x;" + std::u16string(40, u'K') + u"=1", u"\"KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK…\" anahtarı alınmaz"},
    };
    for (const auto& c : cases) {
        const ParsedConnectionOptions parsed = ParseConnectionOptions(c.text);
        ASSERT_TRUE(parsed.fault.has_value()) << Show(c.text);
        EXPECT_TRUE(parsed.fault->starts_with(c.fault)) << Show(c.text) << " gave " << Show(*parsed.fault);
        EXPECT_FALSE(Holds(*parsed.fault, u"Parola1")) << Show(*parsed.fault);
        EXPECT_TRUE(parsed.options.empty()) << Show(c.text);
    }
}

// Options as a box and the support text show it: every value that is not taken hidden, what the text holds past
// the point where it breaks the rules hidden, and the rest as written.
TEST(ShownConnectionOptions, HidesWhatIsNotTakenAndNothingElse) {
    const struct {
        std::u16string_view text;
        std::u16string_view shown;
    } cases[] = {
        {u"", u""},
        {u" ; Encrypt = Yes ;TrustServerCertificate=no;", u" ; Encrypt = Yes ;TrustServerCertificate=no;"},
        {u"pqopt={hostaddr=127.0.0.2}", u"pqopt=(gizli)"},
        {u"pqopt={sslpassword=Gizli}};1};Encrypt=yes", u"pqopt=(gizli);Encrypt=yes"},
        {u"Server=db2; UID = sa ;PWD=Parola1;App=Konsol", u"Server=(gizli); UID = (gizli) ;PWD=(gizli);App=Konsol"},
        {u"Encrypt=evet;App=Konsol", u"Encrypt=(gizli);App=Konsol"},
        {u"Encrypt={yes}", u"Encrypt=(gizli)"},
        {u"Encrypt=", u"Encrypt=(gizli)"},
        {u"App=a=b;WSID=x", u"App=(gizli);WSID=x"},
        {u"Encrypt=yes;encrypt=no", u"Encrypt=yes;encrypt=no"},
        {u"Encrypt=yes;Parola1", u"Encrypt=yes;(gizli)"},
        {u"Encrypt=yes; Parola1;App=Konsol", u"Encrypt=yes; (gizli)"},
        {u"=Parola1;App=Konsol", u"(gizli)"},
        {u"App=Konsol;a(Parola1)=1;WSID=x", u"App=Konsol;(gizli)"},
        {u"App=Konsol;ConnSettings={SET a = 1;WSID=x", u"App=Konsol;ConnSettings=(gizli)"},
        {u"k={a}Parola1;App=Konsol", u"k=(gizli)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownConnectionOptions(c.text), c.shown) << Show(c.text);
}

// Every keyword by which a driver picks the server, the database or the login, in any case and with blanks around
// it; and nothing that merely looks like one.
TEST(IsConsoleOwnedKeyword, NamesWhereTheConsoleConnectsAndWhoLogsIn) {
    const std::u16string_view owned[] = {
        u"Driver",   u"DSN",        u"FileDSN",  u"SaveFile",           u"Server",         u"Address",
        u"Addr",     u"Servername", u"Port",     u"Failover_Partner",   u"Database",       u"UID",
        u"Username", u"PWD",        u"Password", u"Trusted_Connection", u"Authentication", u"  server ",
        u"dAtAbAsE",
    };
    for (const auto keyword : owned)
        EXPECT_TRUE(IsConsoleOwnedKeyword(keyword)) << Show(keyword);
    const std::u16string_view others[] = {
        u"Encrypt",
        u"TrustServerCertificate",
        u"HostNameInCertificate",
        u"sslmode",
        u"ConnSettings",
        u"APP",
        u"ServerSPN",
        u"Databases",
        u"UID2",
        u"",
    };
    for (const auto keyword : others)
        EXPECT_FALSE(IsConsoleOwnedKeyword(keyword)) << Show(keyword);
}

// Options given to the builder follow the console's own attributes, each read back exactly as meant, whatever their
// values hold.
TEST(BuildConnectionString, AddsTheOptionsAfterItsOwnAttributesBracedWhereNeeded) {
    const auto options = Options(
        {{u"Encrypt", u"optional"}, {u"App", u"SET a = 1;PWD=x"}, {u"k", u"a}b"}, {u"Application Name", u" padded "}});
    const std::u16string text =
        BuildConnectionString(kDefaultOdbcDriver, {u"db", u"Tulvaro", u"pelorin", u"gizli"}, options);
    EXPECT_EQ(text,
              u"DRIVER={SQL Server};SERVER=db;DATABASE=Tulvaro;UID=pelorin;PWD=gizli;Encrypt=optional;"
              u"App={SET a = 1;PWD=x};k={a}}b};Application Name={ padded }");
    const std::multimap<std::u16string, std::u16string> expected{
        {u"DRIVER", u"SQL Server"},
        {u"SERVER", u"db"},
        {u"DATABASE", u"Tulvaro"},
        {u"UID", u"pelorin"},
        {u"PWD", u"gizli"},
        {u"Encrypt", u"optional"},
        {u"App", u"SET a = 1;PWD=x"},
        {u"k", u"a}b"},
        {u"Application Name", u" padded "},
    };
    EXPECT_EQ(ReadBack(text), expected);
}

TEST(QuotedStart, CutsLongTextAndKeepsASurrogatePairWhole) {
    const struct {
        std::u16string_view text;
        std::size_t maxLength;
        std::u16string_view expected;
    } cases[] = {
        {u"", 4, u""},
        {u"abcd", 4, u"abcd"},
        {u"abcde", 4, u"abcd…"},
        {u"abc\U0001F600", 5, u"abc\U0001F600"},
        {u"abc\U0001F600", 4, u"abc…"},
        {u"ab\U0001F600d", 3, u"ab…"},
        {u"ab\U0001F600d", 4, u"ab\U0001F600…"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuotedStart(c.text, c.maxLength), c.expected) << Show(c.text) << " " << c.maxLength;
}

} // namespace
