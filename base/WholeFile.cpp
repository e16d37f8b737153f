#include "base/WholeFile.h"

#include <windows.h>

#include <algorithm>

#include "base/Handles.h"
#include "base/HeldFile.h"
#include "base/WinError.h"

namespace {

[[noreturn]] void Fail(const std::wstring& path, DWORD code) {
    throw PlatformError(L"Dosya kaydedilemedi: " + path + L"\n" + SystemErrorText(code));
}

// The same path in the form that the file functions take beyond MAX_PATH: a fresh name beside a path of 259
// characters is longer than that, and Windows refuses it in the plain form.
std::wstring ExtendedLength(const std::wstring& path) {
    if (path.starts_with(L"\\\\?\\")) return path;
    if (path.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + path.substr(2);
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return L"\\\\?\\" + path;
    return path;
}

// A new file of this process's beside path ("Log.txt.1234-0.tmp"), opened for writing; another name if one is taken.
UniqueHandle CreateFresh(const std::wstring& path, std::wstring& fresh, const PauseBetweenAttempts& pause) {
    for (unsigned attempt = 0;; ++attempt) {
        fresh = ExtendedLength(path) + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt) +
                L".tmp";
        UniqueHandle file;
        if (RetryWhileHeld(
                fresh,
                [&] {
                    file.Reset(CreateFileW(
                        fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
                    return static_cast<bool>(file);
                },
                pause))
            return file;
        const DWORD code = GetLastError();
        if ((code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) || attempt == 99) Fail(path, code);
    }
}

} // namespace

void WriteWholeFile(const std::wstring& path, std::string_view bytes, const PauseBetweenAttempts& pause) {
    std::wstring fresh;
    UniqueHandle file = CreateFresh(path, fresh, pause);
    DWORD code = ERROR_SUCCESS;
    for (std::size_t at = 0; at < bytes.size() && code == ERROR_SUCCESS;) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1 << 20));
        DWORD written = 0;
        if (!WriteFile(file.Get(), bytes.data() + at, chunk, &written, nullptr) || written == 0)
            code = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_WRITE_FAULT;
        at += written;
    }
    if (code == ERROR_SUCCESS && !FlushFileBuffers(file.Get())) code = GetLastError();
    file.Reset();
    if (code == ERROR_SUCCESS && !RetryWhileHeld(
                                     path,
                                     [&] {
                                         return MoveFileExW(fresh.c_str(),
                                                            path.c_str(),
                                                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
                                     },
                                     pause))
        code = GetLastError();
    if (code == ERROR_SUCCESS) return;
    DeleteFileW(fresh.c_str());
    Fail(path, code);
}
