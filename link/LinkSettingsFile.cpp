#include "link/LinkSettingsFile.h"

#include <windows.h>

#include "link/LinkConfig.h"
#include "base/WideText.h"
#include "base/WinError.h"

namespace {

// A default that no real value can be, so an absent key and an empty one can be told apart.
constexpr wchar_t kAbsent[] = L"\x1F<absent>";

std::optional<std::wstring> ReadValue(const std::wstring& iniPath, const wchar_t* key) {
    std::wstring value(512, L'\0');
    const DWORD length = GetPrivateProfileStringW(
        L"Link", key, kAbsent, value.data(), static_cast<DWORD>(value.size()), iniPath.c_str());
    value.resize(length);
    if (value == kAbsent) return std::nullopt;
    return value;
}

[[noreturn]] void Invalid(const std::wstring& iniPath, const wchar_t* key, const std::wstring& value,
                          const wchar_t* expected) {
    throw PlatformError(iniPath + L": [Link] " + key + L"=\"" + value + L"\" is not valid; expected " + expected +
                        L".");
}

} // namespace

LinkSecret ReadLinkSecret(const std::wstring& iniPath) {
    LinkSecret secret{std::u16string(kDefaultLinkKey), kDefaultLinkSeed};
    if (const auto key = ReadValue(iniPath, L"LinkKey")) {
        if (!IsValidLinkKey(FromWide(*key))) Invalid(iniPath, L"LinkKey", *key, L"five decimal digits");
        secret.linkKey = FromWide(*key);
    }
    if (const auto seed = ReadValue(iniPath, L"LinkSeed")) {
        const auto parsed = ParseLinkSeed(FromWide(*seed));
        if (!parsed)
            Invalid(iniPath, L"LinkSeed", *seed, L"a 32-bit unsigned number (decimal, or hexadecimal behind 0x)");
        secret.linkSeed = *parsed;
    }
    return secret;
}
