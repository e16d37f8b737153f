/*
 * Runs SQL over ODBC and turns each failed call into an OdbcError that carries the driver's
 * diagnostic records. OdbcConnection::Open produces a logged-in handle, on which an OdbcStatement
 * is prepared, given its parameters, executed, and then fetched from or asked for its row count.
 * CheckOdbc sits between nearly every ODBC call and its caller; results that are no plain failure,
 * such as SQL_NO_DATA, are picked out before it is reached. The ODBC environment outlives Close
 * and serves later connects, while the connection handle is made anew on each Open.
 */
#include "db/Odbc.h"

#include <utility>

namespace {

struct Diagnosis {
    std::wstring text; // "\n[SQLSTATE] message" per record
    bool timedOut = false;
};

// Has to run before any other ODBC call on the same handle, since the next call discards the
// records of the failed one.
Diagnosis Diagnose(SQLSMALLINT handleType, SQLHANDLE handle) {
    Diagnosis diagnosis;
    // Records count from 1; the loop ends when SQLGetDiagRecW has none left or refuses the handle.
    // A message too long for the buffer comes back cut with SQL_SUCCESS_WITH_INFO, so it is still
    // used.
    for (SQLSMALLINT record = 1;; ++record) {
        // Five characters of SQLSTATE and the terminating null.
        SQLWCHAR state[6] = {};
        SQLINTEGER nativeError = 0;
        SQLWCHAR message[SQL_MAX_MESSAGE_LENGTH] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN result =
            SQLGetDiagRecW(handleType, handle, record, state, &nativeError, message, SQL_MAX_MESSAGE_LENGTH, &length);
        if (!SQL_SUCCEEDED(result)) break;
        const std::wstring stateText(reinterpret_cast<const wchar_t*>(state));
        // HYT00: the login or query time-out ran out; HYT01: the connection's own time-out did.
        if (stateText == L"HYT00" || stateText == L"HYT01") diagnosis.timedOut = true;
        std::wstring line = L"[" + stateText + L"] ";
        line += reinterpret_cast<const wchar_t*>(message);
        while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r' || line.back() == L' '))
            line.pop_back();
        diagnosis.text += L"\n" + line;
    }
    if (diagnosis.text.empty()) diagnosis.text = L"\nSürücü bir neden bildirmedi.";
    return diagnosis;
}

// "<what>", the line for a time-out when the driver reported one, then the driver's records.
std::wstring FailureMessage(std::wstring_view what, const Diagnosis& diagnosis, std::uint32_t boundSeconds) {
    std::wstring message(what);
    // The caller supplies the bound because the record does not carry it: a login that ends in
    // HYT00 reads "Sunucu 15 saniye içinde yanıt vermedi.", a statement 30.
    if (diagnosis.timedOut) message += L"\nSunucu " + std::to_wstring(boundSeconds) + L" saniye içinde yanıt vermedi.";
    return message + L"\n" + diagnosis.text;
}

} // namespace

// SQL_SUCCESS_WITH_INFO passes as success and its records are dropped. SQL_NO_DATA does not pass,
// so a caller for whom it is a normal outcome must test for it first, as Execute and Fetch do.
void CheckOdbc(SQLRETURN result, SQLSMALLINT handleType, SQLHANDLE handle, std::wstring_view what) {
    if (SQL_SUCCEEDED(result)) return;
    // After the login, only a statement runs against a bound of the console's own.
    throw OdbcError(FailureMessage(what, Diagnose(handleType, handle), kQueryTimeoutSeconds));
}

// IsOpen turns true only at the last line, so a throw on the way leaves the object closed, and
// Open may be called again.
void OdbcConnection::Open(std::u16string connectionString) {
    Close();
    if (!environment_) {
        SQLHENV handle = SQL_NULL_HENV;
        // Without an environment there is no handle to read records from, hence the fixed text.
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle)))
            throw OdbcError(L"ODBC sürücü yöneticisi yüklenemedi.");
        // Kept only once it is whole: an environment without its ODBC version refuses every connection handle
        // (HY010), so a refused version leaves none behind and the next connect starts afresh.
        UniqueOdbcEnvironment environment(handle);
        CheckOdbc(SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                  SQL_HANDLE_ENV,
                  handle,
                  L"ODBC hazırlanamadı.");
        environment_ = std::move(environment);
    }
    SQLHDBC connection = SQL_NULL_HDBC;
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_DBC, environment_.Get(), &connection),
              SQL_HANDLE_ENV,
              environment_.Get(),
              L"ODBC hazırlanamadı.");
    // Owned before the next call that can throw, so that a refused attribute does not leak the
    // handle. The login time-out in turn must be set before connecting to have any effect on it.
    connection_.Reset(connection);
    // ADO's bound on a login: without one, a server that takes the connection and never answers holds the window
    // for as long as the driver cares to wait.
    CheckOdbc(SQLSetConnectAttrW(connection,
                                 SQL_ATTR_LOGIN_TIMEOUT,
                                 reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(kLoginTimeoutSeconds)),
                                 0),
              SQL_HANDLE_DBC,
              connection,
              L"ODBC hazırlanamadı.");

    SQLSMALLINT outLength = 0;
    const SQLRETURN result = SQLDriverConnectW(connection,
                                               nullptr,
                                               reinterpret_cast<SQLWCHAR*>(connectionString.data()),
                                               static_cast<SQLSMALLINT>(connectionString.size()),
                                               nullptr,
                                               0,
                                               &outLength,
                                               SQL_DRIVER_NOPROMPT);
    // Wiped before the result is looked at, so a refused login clears the password as well as a
    // successful one.
    SecureZeroMemory(connectionString.data(), connectionString.size() * sizeof(char16_t));
    if (!SQL_SUCCEEDED(result)) {
        // The text is built before Reset, because the records go with the handle.
        const std::wstring message =
            FailureMessage(L"Veritabanına bağlanılamadı.", Diagnose(SQL_HANDLE_DBC, connection), kLoginTimeoutSeconds);
        connection_.Reset();
        throw OdbcError(message);
    }
    session_.Reset(connection);
}

// Disconnect first: ODBC refuses to free a connection handle that is still connected.
// SQLDisconnect also frees the statements on the connection, so each OdbcStatement must be gone
// before Close, or before an Open that replaces the connection.
void OdbcConnection::Close() noexcept {
    session_.Reset();
    connection_.Reset();
}

OdbcStatement::OdbcStatement(const OdbcConnection& connection, std::u16string_view sql) {
    if (!connection.IsOpen()) throw OdbcError(L"Veritabanı bağlantısı açık değil.");
    SQLHSTMT statement = SQL_NULL_HSTMT;
    // A failed allocation leaves its records on the parent, so the connection handle is the one
    // diagnosed.
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, connection.Handle(), &statement),
              SQL_HANDLE_DBC,
              connection.Handle(),
              L"Veritabanı komutu hazırlanamadı.");
    statement_.Reset(statement);
    // ADO's CommandTimeout: a statement that waits longer, for a lock the service holds or a server gone quiet,
    // fails rather than leave the window unanswering.
    CheckOdbc(SQLSetStmtAttrW(statement,
                              SQL_ATTR_QUERY_TIMEOUT,
                              reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(kQueryTimeoutSeconds)),
                              0),
              SQL_HANDLE_STMT,
              statement,
              L"Veritabanı komutu hazırlanamadı.");
    // SQLPrepareW takes a pointer to non-const text, which a view cannot give.
    std::u16string text(sql);
    CheckOdbc(SQLPrepareW(statement, reinterpret_cast<SQLWCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size())),
              SQL_HANDLE_STMT,
              statement,
              L"Veritabanı komutu hazırlanamadı.");
}

// The driver keeps the addresses and reads them at SQLExecute, not here. A deque leaves its
// elements in place when it grows at the end; a vector could move them and leave earlier bindings
// dangling. The length 0 only says "not NULL", as SQL_C_SLONG has a fixed size.
void OdbcStatement::BindInteger(SQLUSMALLINT number, std::int32_t value) {
    std::int32_t& kept = integers_.emplace_back(value);
    SQLLEN& length = lengths_.emplace_back(0);
    CheckOdbc(
        SQLBindParameter(statement_.Get(), number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &kept, 0, &length),
        SQL_HANDLE_STMT,
        statement_.Get(),
        L"Komut parametresi bağlanamadı.");
}

void OdbcStatement::BindAnsiText(SQLUSMALLINT number, std::string bytes, SQLULEN columnSize) {
    std::string& kept = texts_.emplace_back(std::move(bytes));
    // The explicit byte count makes the driver take exactly these bytes instead of looking for a
    // terminating null; "abc" is bound with 3, whatever columnSize says.
    SQLLEN& length = lengths_.emplace_back(static_cast<SQLLEN>(kept.size()));
    CheckOdbc(SQLBindParameter(statement_.Get(),
                               number,
                               SQL_PARAM_INPUT,
                               SQL_C_CHAR,
                               SQL_VARCHAR,
                               columnSize,
                               0,
                               kept.data(),
                               static_cast<SQLLEN>(kept.size()),
                               &length),
              SQL_HANDLE_STMT,
              statement_.Get(),
              L"Komut parametresi bağlanamadı.");
}

void OdbcStatement::Execute() {
    const SQLRETURN result = SQLExecute(statement_.Get());
    // An UPDATE that touched no row reports SQL_NO_DATA; RowCount tells the caller.
    if (result == SQL_NO_DATA) return;
    CheckOdbc(result, SQL_HANDLE_STMT, statement_.Get(), L"Veritabanı komutu çalıştırılamadı.");
}

// Moves the cursor one row on; Integer reads from that row, so it is valid only after a true
// result.
bool OdbcStatement::Fetch() {
    const SQLRETURN result = SQLFetch(statement_.Get());
    if (result == SQL_NO_DATA) return false;
    CheckOdbc(result, SQL_HANDLE_STMT, statement_.Get(), L"Satır okunamadı.");
    return true;
}

std::optional<std::int32_t> OdbcStatement::Integer(SQLUSMALLINT column) {
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    CheckOdbc(SQLGetData(statement_.Get(), column, SQL_C_SLONG, &value, sizeof value, &indicator),
              SQL_HANDLE_STMT,
              statement_.Get(),
              L"Sütun okunamadı.");
    // For NULL the driver sets only the indicator and leaves value untouched, so the 0 there must
    // not be taken for the column's content.
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Meaningful after Execute; a driver that cannot tell the count reports -1.
SQLLEN OdbcStatement::RowCount() {
    SQLLEN count = 0;
    CheckOdbc(SQLRowCount(statement_.Get(), &count), SQL_HANDLE_STMT, statement_.Get(), L"Satırlar sayılamadı.");
    return count;
}

// Needed before executing again a statement that returned rows, since an open cursor makes
// SQLExecute fail. SQL_CLOSE drops the unread rows but keeps the prepared text and the bindings,
// and is harmless when no cursor is open.
void OdbcStatement::CloseCursor() {
    CheckOdbc(SQLFreeStmt(statement_.Get(), SQL_CLOSE), SQL_HANDLE_STMT, statement_.Get(), L"Sonuç kapatılamadı.");
}
