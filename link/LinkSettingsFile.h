#pragma once
// The link's key and seed, read from a program's own settings file (section [Link], keys LinkKey and
// LinkSeed) as Windows reads it on every platform (ProfileKeysAsWindowsReads): a section that the file's
// byte-order mark hides from Windows gives the defaults. An absent file or key gives the default; a present but
// invalid value throws PlatformError naming the file, the key and the value.
#include <string>

#include "Kripto/Kripto.h"

LinkSecret ReadLinkSecret(const std::wstring& iniPath);
