#pragma once
// A file written whole or not at all.
#include <string>
#include <string_view>

#include "base/HeldFile.h"

// Writes bytes to a fresh file beside path and renames it over path once all of it is on the disk: a reader sees
// the old file or the new one, never a part. On failure no file is left behind and an existing path is as it was;
// PlatformError says "Dosya kaydedilemedi: <path>" and the system's reason on a second line. A file that another
// program holds for a moment is waited out (RetryWhileHeld), each pause passed by pause.
void WriteWholeFile(const std::wstring& path, std::string_view bytes, const PauseBetweenAttempts& pause);
