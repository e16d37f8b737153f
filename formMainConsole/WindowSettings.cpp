#include "formMainConsole/WindowSettings.h"

#include "protocol/Numbers.h"

WindowSettingsRead LoadWindowSettings(const KeyReader& read) {
    WindowSettingsRead result;
    auto readSwitch = [&](std::u16string_view key, bool defaultValue) {
        const std::optional<std::u16string> value = read(kWindowSection, key);
        if (value && !value->empty() && !ParseWholeNumber(*value))
            result.invalid.push_back({std::u16string(key), *value, defaultValue});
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
        text += std::u16string(file) + u": [" + std::u16string(kWindowSection) + u"] " + setting.key + u"=\"" +
                setting.value + u"\" geçersiz; beklenen: bir tam sayı (0 kapalı, başka her sayı açık). Varsayılan " +
                (setting.defaultValue ? u"1" : u"0") + u" geçerli.";
    }
    return text;
}
