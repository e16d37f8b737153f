#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "db/ConnectionString.h"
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
