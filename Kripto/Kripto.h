#pragma once
// The link's keyed scrambler: a stream substitution over the 95 printable ASCII characters.
// Every message to and from the service passes through ScrambleMessage; both ends must agree to the bit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// LinkKey (five decimal digits) and LinkSeed (the generator's starting state) must equal the service's.
struct LinkSecret {
    std::u16string linkKey;
    std::uint32_t linkSeed = 0;
};

// n reduced into 0..94, never negative.
int ReduceTo95(int n);

// Same length as text; applied twice with the same secret it gives text back.
std::u16string ScrambleText(std::u16string_view text, const LinkSecret& secret);

// The salt in front of every message on the link: nine characters "0".."9".
inline constexpr std::size_t kSaltLength = 9;

// Nine characters "0".."9": the drawn number's digits first, then "0" up to nine characters.
std::u16string SaltFromNumber(std::uint32_t n);

// A fresh salt from the process's generator, seeded once per run and drawn uniformly from 0..999999998.
std::u16string MakeSalt();

// addSalt true: ScrambleText(fresh salt + text). addSalt false: ScrambleText(text) without its first nine
// characters (empty when there are nine or fewer).
std::u16string ScrambleMessage(std::u16string_view text, const LinkSecret& secret, bool addSalt);

// A received datagram's text back to the message: ScrambleMessage with addSalt false, which descrambles.
inline std::u16string DescrambleMessage(std::u16string_view datagramText, const LinkSecret& secret) {
    return ScrambleMessage(datagramText, secret, false);
}
