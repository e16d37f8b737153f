#pragma once
// TulPaths.ini as the companion tab reads it, as the service reads it (protocol/ProfileFile.h), and how the tab's
// save (settings/SettingsFileSave.h) names its keys.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/ProfileFile.h"
#include "protocol/TulPaths.h"

struct TulPathsRead {
    CompanionSettings settings;
    // The file begins with a byte-order mark that Windows's profile functions do not take for one. Behind the UTF-8
    // mark Windows reads the mark as three letters of the first line and the text as ANSI: this says so, and which
    // section the service cannot see (the settings are this platform's reading). Behind the UTF-16 big-endian mark
    // Windows finds no key: this says so, and the settings are the defaults the service runs on. Empty for any
    // other file.
    std::wstring unreadMark;
};

// The file as the companion tab shows it, read as the service reads it. A file that is not there gives the
// defaults; one that is there but cannot be read (held by another program without sharing, say) throws
// PlatformError saying so, since its defaults would say nothing of what it holds.
TulPathsRead ReadTulPaths(const std::wstring& file);

// "Halvar dosya yolu", "Halvar AutoRun": a key of the file as the operator knows it.
std::wstring TulPathsKeyName(const SettingsEntry& entry);
