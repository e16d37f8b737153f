#include "ScratchFolder.h"

#include <atomic>
#include <stdexcept>

#include <windows.h>

#include "WinePath.h"

namespace harness {

namespace {

[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string(what) + " failed with error " + std::to_string(GetLastError()));
}

void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring path = folder + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path + L"\\");
            } else {
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

} // namespace

ScratchFolder::ScratchFolder(std::wstring_view prefix) {
    static std::atomic<unsigned> counter{0};
    wchar_t temp[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH, temp) == 0) {
        Fail("GetTempPathW");
    }
    for (;;) {
        const std::wstring candidate = std::wstring(temp) + std::wstring(prefix) + L"-" +
                                       std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++) +
                                       L"\\";
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            Fail("CreateDirectoryW");
        }
    }
}

ScratchFolder::~ScratchFolder() { RemoveTree(path_); }

std::wstring ScratchFolder::CopyIn(const std::wstring& sourcePath, std::wstring_view asName) const {
    const std::wstring target = PathOf(asName.empty() ? FileNameOf(sourcePath) : std::wstring(asName));
    if (!CopyFileW(sourcePath.c_str(), target.c_str(), FALSE)) {
        Fail("CopyFileW");
    }
    return target;
}

std::wstring ScratchFolder::WriteFile(std::wstring_view fileName, std::string_view bytes) const {
    const std::wstring target = PathOf(fileName);
    HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Fail("CreateFileW");
    }
    DWORD written = 0;
    const BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != bytes.size()) {
        Fail("WriteFile");
    }
    return target;
}

std::string ReadWholeFile(const std::wstring& path) {
    std::string bytes;
    // Shared for deleting too: a program that renames a new file over this one while the test reads it (a save)
    // is then not refused because of the test.
    const HANDLE file = CreateFileW(path.c_str(),
                                    GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr,
                                    OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return bytes;
    }
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        bytes.append(buffer, got);
    }
    CloseHandle(file);
    return bytes;
}

std::string ScratchFolder::ReadFile(std::wstring_view fileName) const { return ReadWholeFile(PathOf(fileName)); }

bool ScratchFolder::Exists(std::wstring_view fileName) const {
    return GetFileAttributesW(PathOf(fileName).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void ScratchFolder::Remove(std::wstring_view fileName) const { DeleteFileW(PathOf(fileName).c_str()); }

} // namespace harness
