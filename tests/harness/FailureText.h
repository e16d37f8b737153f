#pragma once
// Texts for the message of a failed check: what a test names in it is shown so that the reader can tell it apart.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#ifdef _WIN32
#include "base/WideText.h"
#endif

namespace harness {

// As GoogleTest prints a UTF-16 string: quoted, every character that is not printable ASCII escaped.
inline std::string Show(std::u16string_view text) { return ::testing::PrintToString(std::u16string(text)); }

#ifdef _WIN32
// UTF-8, as the test log is read.
inline std::string Utf8(std::u16string_view text) { return TextToBytes(text, CP_UTF8); }
inline std::string Utf8(std::wstring_view text) { return Utf8(FromWide(text)); }

// Printable ASCII kept, everything else shown as "?".
inline std::string Printable(std::wstring_view text) {
    std::string out;
    for (wchar_t c : text) {
        out += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    }
    return out;
}
inline std::string Printable(std::u16string_view text) { return Printable(AsWide(text)); }
#endif

} // namespace harness
