// The update request: the service runs its update once the flag row TulvaroDownload is raised in its database.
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
    DbTulvaro.Close();
    DbTulvaro.Open(BuildConnectionString(ReadDatabaseDriver(ExecutableFolder() + L"PelorinConsole.ini"),
                                         {SunucuAdi, DatabaseAdi, KullaniciAdi, Sifre}));
    DsProgramStatus.Close();
    DsProgramStatus.Open(DbTulvaro, ProgramAdi);
    if (DsProgramStatus.FirstRow()) {
        DsProgramStatus.UpdateFirst(Status);
    } else {
        DsProgramStatus.Append(Status);
    }
    // The connection stays open until the next write or the window's end.
    DsProgramStatus.Close();
}
