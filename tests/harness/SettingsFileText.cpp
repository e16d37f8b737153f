#include "SettingsFileText.h"

#include <windows.h>

#include "FailureText.h"
#include "base/WideText.h"

namespace console_test {

std::string Utf16File(std::wstring_view text) {
    const std::wstring withMark = L"\xFEFF" + std::wstring(text);
    return std::string(reinterpret_cast<const char*>(withMark.data()), withMark.size() * sizeof(wchar_t));
}

std::string Utf16BigEndianFile(std::wstring_view text) {
    std::string bytes = "\xFE\xFF";
    for (const wchar_t unit : text) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

bool IsUtf16File(const std::string& bytes) { return bytes.starts_with("\xFF\xFE"); }
bool IsUtf8File(const std::string& bytes) { return bytes.starts_with("\xEF\xBB\xBF"); }

std::wstring Utf8ToWide(std::string_view bytes) {
    if (bytes.empty()) return {};
    const int length = static_cast<int>(bytes.size());
    std::wstring text(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, text.data(), static_cast<int>(text.size()));
    return text;
}

std::vector<std::wstring> Lines(const std::string& bytes) {
    std::wstring text;
    if (IsUtf16File(bytes)) {
        text.assign(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / sizeof(wchar_t));
    } else if (IsUtf8File(bytes)) {
        text = Utf8ToWide(std::string_view(bytes).substr(3));
    } else {
        text = AsWide(BytesToText(bytes));
    }
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) {
            end = text.size();
        }
        if (end > start) {
            lines.push_back(text.substr(start, end - start));
        }
        start = end + 2;
    }
    return lines;
}

std::string Shown(const std::vector<std::wstring>& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += harness::Printable(line) + "\n";
    }
    return out;
}

std::wstring ProgramFilesDir() {
    wchar_t dir[MAX_PATH] = {};
    DWORD bytes = sizeof dir;
    if (RegGetValueW(HKEY_LOCAL_MACHINE,
                     L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                     L"ProgramFilesDir (x86)",
                     RRF_RT_REG_SZ,
                     nullptr,
                     dir,
                     &bytes) != ERROR_SUCCESS) {
        return {};
    }
    return dir;
}

std::wstring DefaultCompanionPath(std::wstring_view program) {
    const std::wstring name(program);
    return ProgramFilesDir() + L"\\Varnoska\\" + name + L"\\" + name + L".exe";
}

} // namespace console_test
