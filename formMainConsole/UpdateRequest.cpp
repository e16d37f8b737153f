// The update request: the service runs its update once the flag row TulvaroDownload is raised in its database.
#include "formMainConsole/UpdateRequest.h"

#include "base/WideText.h"
#include "db/ConnectionString.h"
#include "db/DatabaseSettingsFile.h"
#include "protocol/ConsolePaths.h"

void ProgramStatusWriter::Write(const ConnectionSettings& database, std::u16string_view ProgramAdi,
                                std::int32_t Status) {
    DbTulvaro.Close();
    const DatabaseSettings site = ReadDatabaseSettings(ConsoleSettingsPath());
    DbTulvaro.Open(BuildConnectionString(site.driver, database, site.options));
    DsProgramStatus.Close();
    DsProgramStatus.Open(DbTulvaro, ProgramAdi);
    if (DsProgramStatus.FirstRow()) {
        DsProgramStatus.UpdateFirst(Status);
    } else {
        DsProgramStatus.Append(Status);
    }
    DsProgramStatus.Close();
}

void ProgramStatusWriter::Close() noexcept {
    DsProgramStatus.Close();
    DbTulvaro.Close();
}
