#include "TestDatabase.h"

#include <windows.h>

#include "HostShell.h"
#include "ScratchFolder.h"
#include "Wait.h"
#include "WinePath.h"
#include "base/WideText.h"
#include "db/ConnectionString.h"

namespace db_test {

namespace {

using namespace std::chrono_literals;

std::wstring Environment(const wchar_t* name) {
    wchar_t value[1024] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, 1024);
    return length == 0 || length >= 1024 ? std::wstring() : std::wstring(value, length);
}

// Runs the server's control script with action. Wine starts a host program without handing back a process
// handle, so the script tells its end by the result file it writes whole.
bool ControlServer(const wchar_t* action) {
    const std::wstring script = Environment(L"PELORIN_TEST_PG_CONTROL");
    if (script.empty()) return false;
    const harness::ScratchFolder folder(L"pelorin-pgctl");
    const std::wstring result = folder.PathOf(L"result");
    const std::wstring shell = harness::WinePathFromHost("/bin/sh");
    if (!harness::StartHostProgram(
            L"/bin/sh \"" + script + L"\" " + action + L" \"" + AsWide(harness::HostPathOf(result)) + L"\"",
            shell.c_str()))
        return false;
    // pg_ctl itself gives up after 60 s.
    if (!harness::WaitUntil([&] { return folder.Exists(L"result"); }, std::chrono::seconds(90), 50ms)) return false;
    return folder.ReadFile(L"result").starts_with("0");
}

} // namespace

std::u16string AdminPassword() { return FromWide(Environment(L"PELORIN_TEST_PG_ADMIN_PASSWORD")); }

bool StopServer() { return ControlServer(L"stop"); }
bool StartServer() { return ControlServer(L"start"); }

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
    TestDatabase server(u"postgres");
    for (const char16_t* database : {u"pelorin_a", u"pelorin_b"}) {
        server.Execute(u"DROP DATABASE IF EXISTS " + std::u16string(database) + u" WITH (FORCE)");
    }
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
    admin.Execute(u"GRANT USAGE ON SEQUENCE programstatus_programstatusid_seq TO pelorin_console");
}

} // namespace db_test
