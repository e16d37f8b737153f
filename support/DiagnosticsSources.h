#pragma once
// Where the console's state for a support request is read from on this machine: the executable's own version and
// the settings files as they stand.
#include <string>

#include "support/ConsoleDiagnostics.h"

struct FileVersion {
    std::u16string version; // "1.0.0"
    std::u16string build;   // "0"
};
// This executable's file version, from its version resource; empty texts without one.
FileVersion ExecutableFileVersion();

// The file's sections and keys as the console reads them for use, through ReadProfileSections, so the same
// reading and the same encoding, and without what the file's byte-order mark hides from Windows (said instead); "yok"
// for a file that is not there, "okunamadı: ..." for one that cannot be opened, "ayrıştırılamadı: ..." for one the
// profile functions cannot read whole.
SettingsFileFacts ReadSettingsFileFacts(const std::wstring& path);
