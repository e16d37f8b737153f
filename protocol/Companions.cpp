#include "protocol/Companions.h"

std::optional<std::size_t> CompanionByWord(std::u16string_view word) {
    for (std::size_t row = 0; row < kCompanionPrograms.size(); ++row) {
        if (kCompanionPrograms[row].word == word) return row;
    }
    return std::nullopt;
}
