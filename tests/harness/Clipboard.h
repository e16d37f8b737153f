#pragma once
// The clipboard as the operator's next program meets it: plain Unicode text put there by the program under test,
// read from the test's own process.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "Wait.h"

namespace harness {

// CF_UNICODETEXT as it stands now, up to its terminating NUL; empty when there is none or the clipboard stays
// taken by another program for longer than timeout.
std::optional<std::wstring> ClipboardText(std::chrono::milliseconds timeout = 2s);
// Replaces what the clipboard holds with text (as CF_UNICODETEXT), so that a test can tell a copy by its change.
bool PutClipboardText(std::wstring_view text, std::chrono::milliseconds timeout = 2s);
// Waits until the clipboard holds a text other than before; returns it, or empty after timeout.
std::optional<std::wstring> WaitForClipboardChange(std::wstring_view before,
                                                   std::chrono::milliseconds timeout = kPatience);

} // namespace harness
