/*
 * Opens an administrator's ODBC connection to the local PostgreSQL server and runs the SQL that
 * lays out the test data. PrepareServer creates the login and both databases;
 * RecreateProgramStatus then works inside one of them and grants rights to that login, so it has
 * to come second.
 */
#include "TestDatabase.h"

#include <windows.h>

#include "base/WideText.h"
#include "db/ConnectionString.h"

namespace db_test {

std::u16string AdminPassword() {
    wchar_t value[256] = {};
    const DWORD length = GetEnvironmentVariableW(L"PELORIN_TEST_PG_ADMIN_PASSWORD", value, 256);
    // On success the length excludes the terminator, and for a short buffer it is the size needed;
    // a value over 255 characters thus counts as unset.
    return length == 0 || length >= 256 ? std::u16string() : FromWide(std::wstring_view(value, length));
}

TestDatabase::TestDatabase(std::u16string_view database) {
    const std::u16string password = AdminPassword();
    connection_.Open(BuildConnectionString(kDefaultOdbcDriver, {u"127.0.0.1", database, u"pelorin_admin", password}));
}

void TestDatabase::Execute(std::u16string_view sql) {
    OdbcStatement statement(connection_, sql);
    statement.Execute();
}

std::int32_t TestDatabase::Integer(std::u16string_view sql) {
    OdbcStatement statement(connection_, sql);
    statement.Execute();
    if (!statement.Fetch()) return -1;
    return statement.Integer(1).value_or(-1);
}

void TestDatabase::SetAutoCommit(bool on) {
    // ODBC takes this attribute's value in the pointer argument itself, hence the cast.
    CheckOdbc(SQLSetConnectAttrW(
                  connection_.Handle(),
                  SQL_ATTR_AUTOCOMMIT,
                  reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                  0),
              SQL_HANDLE_DBC,
              connection_.Handle(),
              L"Setting autocommit failed.");
}

void TestDatabase::Commit() {
    CheckOdbc(SQLEndTran(SQL_HANDLE_DBC, connection_.Handle(), SQL_COMMIT),
              SQL_HANDLE_DBC,
              connection_.Handle(),
              L"Commit failed.");
}

void PrepareServer() {
    // PostgreSQL cannot drop the database a session is connected to, so this connects to another
    // one.
    TestDatabase server(u"postgres");
    for (const char16_t* database : {u"pelorin_a", u"pelorin_b"}) {
        server.Execute(u"DROP DATABASE IF EXISTS " + std::u16string(database) + u" WITH (FORCE)");
    }
    // The role goes after the databases, because grants on their tables would block dropping it.
    server.Execute(u"DROP ROLE IF EXISTS pelorin_console");
    server.Execute(u"CREATE ROLE pelorin_console LOGIN PASSWORD '" + std::u16string(kConsolePassword) + u"'");
    for (const char16_t* database : {u"pelorin_a", u"pelorin_b"}) {
        server.Execute(u"CREATE DATABASE " + std::u16string(database));
    }
}

void RecreateProgramStatus(std::u16string_view database) {
    TestDatabase admin(database);
    admin.Execute(u"DROP TABLE IF EXISTS PROGRAMSTATUS");
    admin.Execute(u"CREATE TABLE PROGRAMSTATUS (PROGRAMSTATUSID SERIAL PRIMARY KEY, NAME VARCHAR(40), "
                  u"STATUS INTEGER, NOTE VARCHAR(40))");
    admin.Execute(u"GRANT SELECT, INSERT, UPDATE ON PROGRAMSTATUS TO pelorin_console");
    // The SERIAL key draws on this sequence, so INSERT alone would not suffice.
    admin.Execute(u"GRANT USAGE ON SEQUENCE programstatus_programstatusid_seq TO pelorin_console");
}

} // namespace db_test
