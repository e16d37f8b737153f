#include "companions/CompanionPrograms.h"

PathParts SplitPath(std::u16string_view path) {
    const std::size_t last = path.find_last_of(u"\\:");
    if (last == std::u16string_view::npos) return {{}, std::u16string(path)};
    return {std::u16string(path.substr(0, last + 1)), std::u16string(path.substr(last + 1))};
}

bool IsProgramsExecutable(std::size_t row, std::u16string_view chosenPath) {
    return row < kCompanionCount && SplitPath(chosenPath).name == kCompanionPrograms[row].exeName;
}

std::u16string_view LampCaption(bool running) { return running ? u"Çalışıyor" : u"Çalışmıyor"; }

std::u16string AccessibleNameOf(std::size_t row, std::u16string_view caption) {
    return std::u16string(kCompanionPrograms.at(row).name) + u": " + std::u16string(caption);
}

std::u16string LampAccessibleName(std::size_t row, LampLook look, bool serviceGone) {
    std::u16string_view state = u"henüz bildirilmedi";
    if (look == LampLook::Running) state = u"çalışıyor";
    if (look == LampLook::NotRunning) state = u"çalışmıyor";
    std::u16string name = AccessibleNameOf(row, state);
    if (serviceGone) name += u"; servis çalışmıyor";
    return name;
}
