#include "base/HeldFile.h"

#include <windows.h>

namespace {

constexpr unsigned kStep = 10; // milliseconds

bool HeldByAnother(const std::wstring& path, DWORD error) {
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return true;
    if (error != ERROR_ACCESS_DENIED) return false;
    // Windows refuses a file that another program holds (or is deleting) with access denied as well; a read-only
    // file, a folder or a name that is not there refuse it for good.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

} // namespace

bool RetryWhileHeld(const std::wstring& path, const std::function<bool()>& attempt, const PauseBetweenAttempts& pause) {
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(kHeldFilePatience.count());
    for (;;) {
        if (attempt()) return true;
        const DWORD error = GetLastError();
        if (!HeldByAnother(path, error) || GetTickCount64() >= until) {
            SetLastError(error);
            return false;
        }
        pause(kStep);
    }
}

UniqueHandle OpenForSharedReading(const std::wstring& path) {
    return UniqueHandle(CreateFileW(path.c_str(),
                                    GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr,
                                    OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
}
