#pragma once
// Values of the link's settings: the scrambler's key and seed, as both ends keep them in their settings files.
#include <cstdint>
#include <optional>
#include <string_view>

#include "protocol/Numbers.h"

inline constexpr std::u16string_view kDefaultLinkKey = u"30727";
inline constexpr std::uint32_t kDefaultLinkSeed = 2166136261u;

// Exactly five characters "0".."9".
bool IsValidLinkKey(std::u16string_view text);

// A 32-bit unsigned number: decimal (0..4294967295) or hexadecimal behind "0x"/"0X" (one to eight digits).
// No sign, no blanks, nothing else.
std::optional<std::uint32_t> ParseLinkSeed(std::u16string_view text);
// Why ParseLinkSeed refused text: a number too large for 32 bits, or none at all.
NumberFault LinkSeedFault(std::u16string_view text);
