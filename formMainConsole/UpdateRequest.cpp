// The update request: the service runs its update once the flag row TulvaroDownload is raised in its database.
#include "formMainConsole/UpdateRequest.h"

#include "formMainConsole/TfrmMainConsole.h"

#include "base/WideText.h"
#include "db/ConnectionString.h"
#include "db/DatabaseSettingsFile.h"
#include "winui/Dialogs.h"
#include "winui/WaitCursor.h"

void TfrmMainConsole::ToolButton7Click() {
    // No command port yet means no SERVER message, and so no database to write to.
    if (PLPort == 0) return;
    if (!Confirm(Handle(), L"Güncelleme işleminin (Pelorin) üzerinde çalıştırılmasını istiyor musunuz?")) return;
    SetProgramStatus(u"TulvaroDownload", 1);
}

void TfrmMainConsole::SetProgramStatus(std::u16string_view ProgramAdi, std::int32_t Status) {
    // The call is synchronous: the window does not respond while the database is contacted.
    const WaitCursor wait;
    statusWriter_.Write({SunucuAdi, DatabaseAdi, KullaniciAdi, Sifre}, ProgramAdi, Status);
}

void ProgramStatusWriter::Write(const ConnectionSettings& database, std::u16string_view ProgramAdi,
                                std::int32_t Status) {
    DbTulvaro.Close();
    const DatabaseSettings site = ReadDatabaseSettings(ExecutableFolder() + L"PelorinConsole.ini");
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
