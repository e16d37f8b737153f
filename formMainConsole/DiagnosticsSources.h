#pragma once
// Where the console's state for a support request is read from on this machine: the clock, the executable's own
// version and the settings files as they stand.
#include <string>

#include "formMainConsole/ConsoleDiagnostics.h"

// "2026-12-17 14:03:12" by this machine's clock.
std::u16string LocalStampText();

struct FileVersion {
    std::u16string version; // "1.0.0"
    std::u16string build;   // "0"
};
// This executable's file version, from its version resource; empty texts without one.
FileVersion ExecutableFileVersion();

// The file's text, in UTF-8 or UTF-16 behind a byte-order mark, else in the ANSI code page; read without keeping
// anyone else from it.
SettingsFileFacts ReadSettingsFileFacts(const std::wstring& path);
