#pragma once
// A settings file as the profile functions read it, section by section.
#include <optional>
#include <string>
#include <vector>

struct ProfileKey {
    std::u16string name;
    std::optional<std::u16string> value; // none: listed, but a read of it gives no value (a line without "=")
};

struct ProfileSection {
    std::u16string name;
    std::vector<ProfileKey> keys; // in the file's order
};
