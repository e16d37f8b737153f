#pragma once
// Where this machine keeps its programs, as its registry says.
#include <string>

// "ProgramFilesDir (x86)", else "ProgramFilesDir", of HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion,
// opened for reading only; empty when neither gives a text.
std::wstring GetProgramFilesDir();
