#pragma once
// The framework's modal boxes, in Turkish: the standard error box, the information box, the warning and the
// confirmation.
#include <string_view>

#include <windows.h>

inline constexpr std::wstring_view kApplicationTitle = L"Tulvaro Pelorin Console";

// The failure's message, the application title as caption, an error icon and a "TAMAM" button.
void ShowStandardError(HWND owner, std::wstring_view message);

// A plain information box with the application title and a "TAMAM" button.
void ShowInformation(HWND owner, std::wstring_view message);

// "Uyarı" with a warning icon and a "TAMAM" button: what was done, and what the operator should know of it.
void ShowWarning(HWND owner, std::wstring_view message);

// "Onay" with "&Evet" (the default) and "&Hayır"; true only for "&Evet".
bool Confirm(HWND owner, std::wstring_view question);

// The last-resort box for a failure while the program starts: task-modal, caption "Application Error".
void ShowApplicationError(std::wstring_view message);
