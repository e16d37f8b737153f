#pragma once
// The names by which the console, the service and the console's installer find the console's files and its window,
// written once for all of them.

// The companion programs' settings, shared with the service: in the console's folder.
inline constexpr wchar_t kTulPathsFileName[] = L"TulPaths.ini";
// The console's own settings ([Link], [Window], [Database]), beside its executable.
inline constexpr wchar_t kConsoleSettingsFileName[] = L"PelorinConsole.ini";
// The console window's class: a second start and the installer find the running console by it.
inline constexpr wchar_t kConsoleWindowClass[] = L"TfrmMainConsole";
