#pragma once
// The path that a file dialog makes of the name typed into its name field, worked out without a window: the name
// as it stands when it is a full path, else joined to the folder the dialog shows, with the default extension
// added when the name ends in another one or in none.
#include <cstddef>
#include <string>
#include <string_view>

// The longest path that the system's plain file calls and the dialogs' own path handling take: MAX_PATH (260)
// with its terminating NUL.
inline constexpr std::size_t kLongestPlainPath = 259;

// folder: the dialog's folder as a file-system path ("C:\Belgeler", "C:\", "\\sunucu\pay"), empty when the
// dialog shows no file-system folder. extension: without its dot ("txt"); empty for none.
std::u16string TypedPath(std::u16string_view folder, std::u16string_view typed, std::u16string_view extension);
