#include "link/LinkSettingsFile.h"

#include "link/LinkConfig.h"
#include "base/WideText.h"
#include "base/WinError.h"
#include "protocol/ProfileFile.h"

namespace {

[[noreturn]] void Invalid(const std::wstring& iniPath, const wchar_t* key, std::u16string_view value,
                          const wchar_t* expected) {
    throw PlatformError(iniPath + L": [Link] " + key + L"=\"" + AsWide(value) + L"\" geçersiz; beklenen: " + expected +
                        L".");
}

} // namespace

LinkSecret ReadLinkSecret(const std::wstring& iniPath) {
    LinkSecret secret{std::u16string(kDefaultLinkKey), kDefaultLinkSeed};
    if (const auto key = ReadProfileKey(iniPath, u"Link", u"LinkKey")) {
        if (!IsValidLinkKey(*key)) Invalid(iniPath, L"LinkKey", *key, L"beş ondalık rakam");
        secret.linkKey = *key;
    }
    if (const auto seed = ReadProfileKey(iniPath, u"Link", u"LinkSeed")) {
        const auto parsed = ParseLinkSeed(*seed);
        if (!parsed)
            Invalid(iniPath, L"LinkSeed", *seed, L"32 bitlik işaretsiz bir sayı (ondalık ya da 0x ardından onaltılık)");
        secret.linkSeed = *parsed;
    }
    return secret;
}
