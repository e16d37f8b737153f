#include "watch/WindowSettings.h"

#include "protocol/Numbers.h"
#include "protocol/SettingsText.h"

WindowSettingsRead LoadWindowSettings(const KeyReader& read) {
    WindowSettingsRead result;
    auto readSwitch = [&](std::u16string_view key, bool defaultValue) {
        const std::optional<std::u16string> value = read(kWindowSection, key);
        if (value && !value->empty() && !ParseWholeNumber(*value))
            result.invalid.push_back({std::u16string(key), *value, defaultValue, WholeNumberFault(*value)});
        return ReadSwitch(value, defaultValue);
    };
    result.settings.minimizeToTray = readSwitch(u"MinimizeToTray", false);
    result.settings.notify = readSwitch(u"Notify", true);
    return result;
}

std::u16string InvalidSettingsText(std::u16string_view file, const std::vector<InvalidSetting>& invalid) {
    std::u16string text;
    for (const InvalidSetting& setting : invalid) {
        if (!text.empty()) text += u"\n";
        const std::u16string why = setting.fault == NumberFault::NotANumber
                                       ? std::u16string(u"; beklenen: bir tam sayı (0 kapalı, başka her sayı açık)")
                                       : u": " + std::u16string(NumberFaultText(setting.fault));
        text += std::u16string(file) + u": [" + std::u16string(kWindowSection) + u"] " + setting.key + u"=" +
                QuotedSettingValue(setting.value) + u" geçersiz" + why + u". Varsayılan " +
                (setting.defaultValue ? u"1" : u"0") + u" geçerli.";
    }
    return text;
}
