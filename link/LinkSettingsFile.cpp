/*
 * Starts from the default key and seed and lets each value found in the settings file replace its
 * default once it has passed its check. The key is checked before the seed, and the first invalid
 * value throws, so a caller never gets a partly read secret and hears of one bad value at a time.
 */
#include "link/LinkSettingsFile.h"

#include "link/LinkConfig.h"
#include "base/WideText.h"
#include "base/WinError.h"
#include "protocol/ProfileFile.h"
#include "protocol/SettingsText.h"

namespace {

// why: "; beklenen: ..." or ": 32 bitlik bir sayı için çok büyük".
[[noreturn]] void Invalid(const std::wstring& iniPath, const wchar_t* key, std::u16string_view value,
                          const std::wstring& why) {
    throw PlatformError(iniPath + L": [Link] " + key + L"=" + AsWide(QuotedSettingValue(value)) + L" geçersiz" + why +
                        L".");
}

} // namespace

LinkSecret ReadLinkSecret(const std::wstring& iniPath) {
    LinkSecret secret{std::u16string(kDefaultLinkKey), kDefaultLinkSeed};
    const KeyReader read = ProfileKeysAsWindowsReads(iniPath);
    if (const auto key = read(u"Link", u"LinkKey")) {
        if (!IsValidLinkKey(*key)) Invalid(iniPath, L"LinkKey", *key, L"; beklenen: beş ondalık rakam");
        secret.linkKey = *key;
    }
    if (const auto seed = read(u"Link", u"LinkSeed")) {
        const auto parsed = ParseLinkSeed(*seed);
        // Tests whether a number was parsed, not its value: a seed of 0 is accepted.
        if (!parsed) {
            const NumberFault fault = LinkSeedFault(*seed);
            Invalid(iniPath,
                    L"LinkSeed",
                    *seed,
                    fault == NumberFault::NotANumber
                        ? L"; beklenen: 32 bitlik işaretsiz bir sayı (ondalık ya da 0x ardından onaltılık)"
                        : L": " + AsWide(NumberFaultText(fault)));
        }
        secret.linkSeed = *parsed;
    }
    return secret;
}
