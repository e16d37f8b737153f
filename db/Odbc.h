#pragma once
// ODBC in a few owners and two classes: a connection opened by a connection string, and a statement with bound
// parameters. Every failure throws OdbcError with the driver's own diagnostics (SQLSTATE and message).
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include <windows.h>
#include <sql.h>
#include <sqlext.h>

#include "base/Handles.h"
#include "base/WinError.h"

namespace handle_kind {
inline void FreeOdbcEnvironment(SQLHENV h) noexcept { SQLFreeHandle(SQL_HANDLE_ENV, h); }
inline void FreeOdbcConnection(SQLHDBC h) noexcept { SQLFreeHandle(SQL_HANDLE_DBC, h); }
inline void FreeOdbcStatement(SQLHSTMT h) noexcept { SQLFreeHandle(SQL_HANDLE_STMT, h); }
// A connected connection handle: "closing" it is the disconnect, before the handle itself is freed.
inline void DisconnectOdbc(SQLHDBC h) noexcept { SQLDisconnect(h); }
} // namespace handle_kind

using UniqueOdbcEnvironment = UniqueAny<ZeroIsNone<SQLHENV, handle_kind::FreeOdbcEnvironment>>;
using UniqueOdbcConnection = UniqueAny<ZeroIsNone<SQLHDBC, handle_kind::FreeOdbcConnection>>;
using UniqueOdbcSession = UniqueAny<ZeroIsNone<SQLHDBC, handle_kind::DisconnectOdbc>>;
using UniqueOdbcStatement = UniqueAny<ZeroIsNone<SQLHSTMT, handle_kind::FreeOdbcStatement>>;

// The bounds that ADO's components set by default, and so the console's: a login (ConnectionTimeout) and each
// statement (CommandTimeout).
inline constexpr std::uint32_t kLoginTimeoutSeconds = 15;
inline constexpr std::uint32_t kQueryTimeoutSeconds = 30;

// "<what>" and, one per line, "[SQLSTATE] message" of each diagnostic record the driver left; after "<what>", when
// a record says HYT00 or HYT01, a line that the server did not answer within the bound.
class OdbcError : public PlatformError {
public:
    using PlatformError::PlatformError;
};

// Throws OdbcError for a failed call on handle unless result is a success.
void CheckOdbc(SQLRETURN result, SQLSMALLINT handleType, SQLHANDLE handle, std::wstring_view what);

class OdbcConnection {
public:
    OdbcConnection() = default;
    ~OdbcConnection() { Close(); }
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    bool IsOpen() const noexcept { return static_cast<bool>(session_); }
    // Connects without any prompt, the login bounded by kLoginTimeoutSeconds; each statement on the connection is
    // bounded by kQueryTimeoutSeconds. The connection string (which may hold a password) is wiped once the driver
    // has it, and no error text repeats it.
    void Open(std::u16string connectionString);
    void Close() noexcept;
    SQLHDBC Handle() const noexcept { return connection_.Get(); }

private:
    UniqueOdbcEnvironment environment_;
    UniqueOdbcConnection connection_;
    UniqueOdbcSession session_;
};

class OdbcStatement {
public:
    // Prepares sql (with "?" for its parameters) on an open connection.
    OdbcStatement(const OdbcConnection& connection, std::u16string_view sql);

    // Parameters by number from 1, bound before Execute; the values are kept here until the statement goes.
    void BindInteger(SQLUSMALLINT number, std::int32_t value);
    // Bytes in the system's ANSI code page, for a non-Unicode column of columnSize characters.
    void BindAnsiText(SQLUSMALLINT number, std::string bytes, SQLULEN columnSize);

    void Execute();
    // The next row of the result; false after the last one.
    bool Fetch();
    // Column by number from 1 of the fetched row; empty for NULL.
    std::optional<std::int32_t> Integer(SQLUSMALLINT column);
    // Rows an UPDATE, INSERT or DELETE touched.
    SQLLEN RowCount();
    void CloseCursor();

private:
    UniqueOdbcStatement statement_;
    std::deque<std::int32_t> integers_;
    std::deque<std::string> texts_;
    std::deque<SQLLEN> lengths_;
};
