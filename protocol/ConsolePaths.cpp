#include "protocol/ConsolePaths.h"

#include "base/WideText.h"
#include "protocol/ConsoleNames.h"

std::wstring TulPathsPath() { return ExecutableFolder() + kTulPathsFileName; }

std::wstring ConsoleSettingsPath() { return ExecutableFolder() + kConsoleSettingsFileName; }
