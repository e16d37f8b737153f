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

// What a site writes after "Options=", and the attributes it means.
TEST(ParseConnectionOptions, ReadsEachAttributeByTheRulesOfAConnectionString) {
    const struct {
        std::u16string_view text;
        std::vector<ConnectionOption> expected;
    } cases[] = {
        {u"", {}},
        {u" ; ;", {}},
        {u"Encrypt=Optional", Options({{u"Encrypt", u"Optional"}})},
        {u"Encrypt=Optional;TrustServerCertificate=Yes",
         Options({{u"Encrypt", u"Optional"}, {u"TrustServerCertificate", u"Yes"}})},
        {u"Encrypt=Optional;TrustServerCertificate=Yes;",
         Options({{u"Encrypt", u"Optional"}, {u"TrustServerCertificate", u"Yes"}})},
        {u"  Encrypt =  Optional ; sslmode=disable", Options({{u"Encrypt", u"Optional"}, {u"sslmode", u"disable"}})},
        {u"HostNameInCertificate=db.example.local", Options({{u"HostNameInCertificate", u"db.example.local"}})},
        {u"Encrypt=", Options({{u"Encrypt", u""}})},
        {u"ConnSettings={SET a = 1; SET b = 2}", Options({{u"ConnSettings", u"SET a = 1; SET b = 2"}})},
        {u"ConnSettings={a}}b};x=1", Options({{u"ConnSettings", u"a}b"}, {u"x", u"1"}})},
        {u"k={ padded } ", Options({{u"k", u" padded "}})},
        {u"k={}", Options({{u"k", u""}})},
        {u"k=a}b", Options({{u"k", u"a}b"}})},
        {u"k=a=b", Options({{u"k", u"a=b"}})},
        {u"Application Name=Pelorin Konsol", Options({{u"Application Name", u"Pelorin Konsol"}})},
        {u"Açıklama=Şube ğüı", Options({{u"Açıklama", u"Şube ğüı"}})},
    };
    for (const auto& c : cases) {
        const ParsedConnectionOptions parsed = ParseConnectionOptions(c.text);
        EXPECT_FALSE(parsed.fault.has_value()) << Show(c.text) << " " << Show(parsed.fault.value_or(u""));
        EXPECT_EQ(parsed.options, c.expected) << Show(c.text);
    }
}

// A refused text gives no options at all and says what is wrong with the first entry that breaks the rules.
TEST(ParseConnectionOptions, RefusesWhatBreaksTheRulesAndKeysTheConsoleOwns) {
    const struct {
        std::u16string text;
        std::u16string fault;
    } cases[] = {
        {u"Encrypt", u"\"Encrypt\" anahtar=değer biçiminde değil"},
        {u"Encrypt=Optional;Yes", u"\"Yes\" anahtar=değer biçiminde değil"},
        {u"=Optional", u"\"=Optional\" anahtar=değer biçiminde değil"},
        {u"a(b)=1", u"\"a(b)\" anahtarında []{}(),;?*=!@ karakterleri bulunamaz"},
        {u"{Encrypt}=Yes", u"\"{Encrypt}\" anahtarında []{}(),;?*=!@ karakterleri bulunamaz"},
        {u"ConnSettings={SET a = 1", u"\"ConnSettings\" değerinin \"{\" ile açılan kısmı kapanmıyor"},
        {u"k={a}}", u"\"k\" değerinin \"{\" ile açılan kısmı kapanmıyor"},
        {u"k={a}b", u"\"k\" değerinde kapanan \"}\" ardından \";\" bekleniyor"},
        {u"Encrypt=Optional;encrypt=Mandatory", u"\"encrypt\" iki kez verilmiş"},
        {u"Encrypt=Optional;Server=10.0.0.9", u"\"Server\" konsolun kendi bağlantı ayarıdır"},
        {u" uid =sa", u"\"uid\" konsolun kendi bağlantı ayarıdır"},
        {u"PWD={x}", u"\"PWD\" konsolun kendi bağlantı ayarıdır"},
        // A long entry is quoted by its start.
        {u"k=" + std::u16string(200, u'x') + u";" + std::u16string(40, u'K'),
         u"\"" + std::u16string(32, u'K') + u"…\" anahtar=değer biçiminde değil"},
    };
    for (const auto& c : cases) {
        const ParsedConnectionOptions parsed = ParseConnectionOptions(c.text);
        ASSERT_TRUE(parsed.fault.has_value()) << Show(c.text);
        EXPECT_TRUE(parsed.fault->starts_with(c.fault)) << Show(c.text) << " gave " << Show(*parsed.fault);
        EXPECT_TRUE(parsed.options.empty()) << Show(c.text);
    }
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

// The options follow the console's own attributes, each read back exactly as meant, whatever their values hold.
TEST(BuildConnectionString, AddsTheOptionsAfterItsOwnAttributesBracedWhereNeeded) {
    const auto options = Options({{u"Encrypt", u"Optional"},
                                  {u"ConnSettings", u"SET a = 1;PWD=x"},
                                  {u"k", u"a}b"},
                                  {u"Application Name", u" padded "}});
    const std::u16string text =
        BuildConnectionString(kDefaultOdbcDriver, {u"db", u"Tulvaro", u"pelorin", u"gizli"}, options);
    EXPECT_EQ(text,
              u"DRIVER={SQL Server};SERVER=db;DATABASE=Tulvaro;UID=pelorin;PWD=gizli;Encrypt=Optional;"
              u"ConnSettings={SET a = 1;PWD=x};k={a}}b};Application Name={ padded }");
    const std::multimap<std::u16string, std::u16string> expected{
        {u"DRIVER", u"SQL Server"},
        {u"SERVER", u"db"},
        {u"DATABASE", u"Tulvaro"},
        {u"UID", u"pelorin"},
        {u"PWD", u"gizli"},
        {u"Encrypt", u"Optional"},
        {u"ConnSettings", u"SET a = 1;PWD=x"},
        {u"k", u"a}b"},
        {u"Application Name", u" padded "},
    };
    EXPECT_EQ(ReadBack(text), expected);

    // Read from a site's text, built, and read back: the same options.
    const ParsedConnectionOptions parsed = ParseConnectionOptions(u"Encrypt=Optional;TrustServerCertificate=Yes");
    EXPECT_EQ(BuildConnectionString(kDefaultOdbcDriver, {u"db", u"T", u"windowsdomainuser", u""}, parsed.options),
              u"DRIVER={SQL Server};SERVER=db;DATABASE=T;Trusted_Connection=Yes;Encrypt=Optional;"
              u"TrustServerCertificate=Yes");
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
