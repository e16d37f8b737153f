#pragma once
// The tests' own way into the PostgreSQL server that scripts/test.sh started: an administrator's connection
// through the same ODBC layer, for laying out tables and looking at what the console did.
#include <cstdint>
#include <string>
#include <string_view>

#include "db/Odbc.h"

namespace db_test {

// The console's login on the test server; a password with ";", "}" and "=" shows that bracing reaches the
// driver intact.
inline constexpr std::u16string_view kConsoleUser = u"pelorin_console";
inline constexpr std::u16string_view kConsolePassword = u"Konsol;Parola}=1";

// The administrator's password of this run (PELORIN_TEST_PG_ADMIN_PASSWORD); empty when the tests were not
// started by scripts/test.sh.
std::u16string AdminPassword();

class TestDatabase {
public:
    // An administrator's connection to database on 127.0.0.1 (the port comes from PGPORT).
    explicit TestDatabase(std::u16string_view database);

    void Execute(std::u16string_view sql);
    // The first column of the first row, which must be an integer; -1 for NULL or no row.
    std::int32_t Integer(std::u16string_view sql);
    // Turns this connection's automatic commit off or on; with it off, Commit ends the transaction.
    void SetAutoCommit(bool on);
    void Commit();

    OdbcConnection& Connection() noexcept { return connection_; }

private:
    OdbcConnection connection_;
};

// Fresh databases pelorin_a and pelorin_b and the console's login, once per run.
void PrepareServer();
// PROGRAMSTATUS laid out anew in database, with a fourth column NOTE that the console knows nothing of.
void RecreateProgramStatus(std::u16string_view database);

// Stops the whole server (pg_ctl stop, fast: every session ends, open transactions roll back) or starts it
// again on the same port, through the script that scripts/test.sh names in PELORIN_TEST_PG_CONTROL; true once
// pg_ctl is done and succeeded.
bool StopServer();
bool StartServer();

// A server stopped by a test runs again when the test ends, however it ends: the later tests need it.
class StoppedServer {
public:
    StoppedServer() : stopped_(StopServer()) {}
    ~StoppedServer() { Restart(); }
    StoppedServer(const StoppedServer&) = delete;
    StoppedServer& operator=(const StoppedServer&) = delete;

    bool Stopped() const noexcept { return stopped_; }
    // Starts the server again now; true when it runs.
    bool Restart() {
        if (stopped_) stopped_ = !StartServer();
        return !stopped_;
    }

private:
    bool stopped_;
};

} // namespace db_test
