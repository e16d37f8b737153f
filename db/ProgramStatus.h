#pragma once
// The service's named status flags: table PROGRAMSTATUS (PROGRAMSTATUSID, the key the server assigns; NAME,
// non-Unicode text of at most 40 characters; STATUS, a 32-bit integer), read and written with bound parameters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/Odbc.h"

inline constexpr SQLULEN kProgramStatusNameSize = 40;

struct ProgramStatusRow {
    std::int32_t id = 0;
    std::optional<std::int32_t> status; // empty for NULL
};

// The rows of one flag, as a write goes through them: open reads the rows with that NAME and keeps the first
// the server returns; that row is then updated in place, or, when there was none, a row is appended. Each
// write stands alone: no explicit transaction.
class ProgramStatusQuery {
public:
    void Close() noexcept;
    void Open(const OdbcConnection& connection, std::u16string_view name);
    const std::optional<ProgramStatusRow>& FirstRow() const noexcept { return first_; }

    // Optimistic locking: the update names the row's key and the STATUS that was read. A row that has gone or
    // changed since fails with a clear error and nothing is written. When the driver counts other than one row,
    // the row is read back: holding status, it was written.
    void UpdateFirst(std::int32_t status);
    // A new row with the name, in the system's ANSI code page; the server assigns its key.
    void Append(std::int32_t status);

private:
    const OdbcConnection& Connection() const;
    // STATUS of the first row as the server holds it now; empty for NULL or a row that has gone.
    std::optional<std::int32_t> StatusNow() const;

    const OdbcConnection* connection_ = nullptr;
    std::u16string name_;
    std::optional<ProgramStatusRow> first_;
};
