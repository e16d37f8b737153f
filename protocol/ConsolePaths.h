#pragma once
// Where the console finds its settings files: beside its executable.
#include <string>

// The executable's folder followed by "TulPaths.ini".
std::wstring TulPathsPath();
// The executable's folder followed by "PelorinConsole.ini": [Link], [Window] and [Database].
std::wstring ConsoleSettingsPath();
