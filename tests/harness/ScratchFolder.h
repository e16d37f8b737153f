#pragma once
// A private folder under the temporary directory for one run of a program: a copy of its executable and the
// settings files that the test wants beside it. Removed with everything in it at destruction.
#include <string>
#include <string_view>

namespace harness {

class ScratchFolder {
public:
    // Creates a new, empty folder whose name starts with prefix. Throws std::runtime_error on failure.
    explicit ScratchFolder(std::wstring_view prefix = L"pelorin");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, with its closing "\".
    const std::wstring& Path() const noexcept { return path_; }
    std::wstring PathOf(std::wstring_view fileName) const { return path_ + std::wstring(fileName); }

    // Copies sourcePath into the folder under its own name (or asName); returns the copy's path.
    std::wstring CopyIn(const std::wstring& sourcePath, std::wstring_view asName = {}) const;
    // Writes bytes as the whole content of fileName, replacing what was there.
    std::wstring WriteFile(std::wstring_view fileName, std::string_view bytes) const;
    // The whole content of fileName as it is now, also while a program under test still writes it; empty when
    // there is no such file.
    std::string ReadFile(std::wstring_view fileName) const;
    bool Exists(std::wstring_view fileName) const;
    void Remove(std::wstring_view fileName) const;

private:
    std::wstring path_;
};

// The whole content of a file as it is now, also while another program still writes it; empty when there is no
// such file.
std::string ReadWholeFile(const std::wstring& path);

} // namespace harness
