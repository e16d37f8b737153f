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

} // namespace db_test
