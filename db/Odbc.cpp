#include "db/Odbc.h"

#include <utility>

namespace {

std::wstring Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::wstring text;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER nativeError = 0;
        SQLWCHAR message[SQL_MAX_MESSAGE_LENGTH] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN result =
            SQLGetDiagRecW(handleType, handle, record, state, &nativeError, message, SQL_MAX_MESSAGE_LENGTH, &length);
        if (!SQL_SUCCEEDED(result)) break;
        std::wstring line = L"[" + std::wstring(reinterpret_cast<const wchar_t*>(state)) + L"] ";
        line += reinterpret_cast<const wchar_t*>(message);
        while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r' || line.back() == L' '))
            line.pop_back();
        text += L"\n" + line;
    }
    return text.empty() ? L"\nSürücü bir neden bildirmedi." : text;
}

} // namespace

void CheckOdbc(SQLRETURN result, SQLSMALLINT handleType, SQLHANDLE handle, std::wstring_view what) {
    if (SQL_SUCCEEDED(result)) return;
    throw OdbcError(std::wstring(what) + L"\n" + Diagnostics(handleType, handle));
}

void OdbcConnection::Open(std::u16string connectionString) {
    Close();
    if (!environment_) {
        SQLHENV handle = SQL_NULL_HENV;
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
    connection_.Reset(connection);

    SQLSMALLINT outLength = 0;
    const SQLRETURN result = SQLDriverConnectW(connection,
                                               nullptr,
                                               reinterpret_cast<SQLWCHAR*>(connectionString.data()),
                                               static_cast<SQLSMALLINT>(connectionString.size()),
                                               nullptr,
                                               0,
                                               &outLength,
                                               SQL_DRIVER_NOPROMPT);
    SecureZeroMemory(connectionString.data(), connectionString.size() * sizeof(char16_t));
    if (!SQL_SUCCEEDED(result)) {
        const std::wstring reason = Diagnostics(SQL_HANDLE_DBC, connection);
        connection_.Reset();
        throw OdbcError(L"Veritabanına bağlanılamadı.\n" + reason);
    }
    session_.Reset(connection);
}

void OdbcConnection::Close() noexcept {
    session_.Reset();
    connection_.Reset();
}

OdbcStatement::OdbcStatement(const OdbcConnection& connection, std::u16string_view sql) {
    if (!connection.IsOpen()) throw OdbcError(L"Veritabanı bağlantısı açık değil.");
    SQLHSTMT statement = SQL_NULL_HSTMT;
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, connection.Handle(), &statement),
              SQL_HANDLE_DBC,
              connection.Handle(),
              L"Veritabanı komutu hazırlanamadı.");
    statement_.Reset(statement);
    std::u16string text(sql);
    CheckOdbc(SQLPrepareW(statement, reinterpret_cast<SQLWCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size())),
              SQL_HANDLE_STMT,
              statement,
              L"Veritabanı komutu hazırlanamadı.");
}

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
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

SQLLEN OdbcStatement::RowCount() {
    SQLLEN count = 0;
    CheckOdbc(SQLRowCount(statement_.Get(), &count), SQL_HANDLE_STMT, statement_.Get(), L"Satırlar sayılamadı.");
    return count;
}

void OdbcStatement::CloseCursor() {
    CheckOdbc(SQLFreeStmt(statement_.Get(), SQL_CLOSE), SQL_HANDLE_STMT, statement_.Get(), L"Sonuç kapatılamadı.");
}
