#pragma once
// The update request's database side: a flag row of the service's database set, each time over a connection made
// afresh with the settings of the last SERVER message.
#include <cstdint>
#include <string_view>

#include "db/ConnectionString.h"
#include "db/Odbc.h"
#include "db/ProgramStatus.h"

class ProgramStatusWriter {
public:
    // Sets the flag ProgramAdi to Status, adding its row if there is none. The connection stays open until the
    // next write or Close.
    void Write(const ConnectionSettings& database, std::u16string_view ProgramAdi, std::int32_t Status);
    void Close() noexcept;

private:
    // Closed until the first write.
    OdbcConnection DbTulvaro;
    ProgramStatusQuery DsProgramStatus;
};
