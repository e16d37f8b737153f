#pragma once
// A file that another program holds for a moment: an antivirus or an indexer opens a file just after it was
// written, and the service opens TulPaths.ini to read it. Every open and rename of a save waits that moment out,
// within a bound, and a file held for longer fails the save as before.
#include <chrono>
#include <functional>
#include <string>

#include "base/Handles.h"

// How the time between two attempts passes, in milliseconds. A thread without a window may sleep; a window's
// thread waits with its window answering (Form::BusyWork, winui/Form.h), or the window stops answering for as long.
using PauseBetweenAttempts = std::function<void(unsigned milliseconds)>;

// How long a save waits for a held file.
inline constexpr std::chrono::milliseconds kHeldFilePatience{2000};

// Makes the attempt (an open or a rename that sets the thread's last error when it fails) until it succeeds. An
// attempt that fails because path is held by another program (a sharing or lock violation, or access denied to a
// file that is there and is neither read-only nor a folder) is made again every 10 ms for up to kHeldFilePatience, each
// pause passed by pause; any other failure ends it at once. Returns whether the last attempt succeeded, its error left
// in GetLastError().
bool RetryWhileHeld(const std::wstring& path, const std::function<bool()>& attempt, const PauseBetweenAttempts& pause);

// An existing file opened for reading, keeping no one else out of it: other programs may read, write, rename and
// delete it meanwhile. An empty handle, the reason in GetLastError(), when it cannot be opened.
UniqueHandle OpenForSharedReading(const std::wstring& path);
