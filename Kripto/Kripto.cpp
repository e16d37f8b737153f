#include "Kripto/Kripto.h"

#include <chrono>
#include <mutex>
#include <random>

namespace {

constexpr char16_t kFirstPrintable = 32;
constexpr char16_t kLastPrintable = 126;
// The counter runs 1..20856 and then restarts at 0; the service counts the same way.
constexpr std::uint32_t kCounterLimit = 20857;

struct GeneratorState {
    std::uint32_t s;
    std::uint32_t c;
};

// One step of the stream. Code units outside the alphabet leave the state alone, so removing one from a
// text changes no other output character.
char16_t Step(char16_t x, GeneratorState& state) {
    if (x < kFirstPrintable || x > kLastPrintable) {
        return x;
    }
    // Bits 29..31 never survive; bit 29 flips bit 0. The folded state is below 2^29, which keeps the
    // update below 2^31 so a signed 32-bit implementation on the other end agrees with ours.
    state.s = (state.s & 0x1FFFFFFFu) ^ ((state.s >> 29) & 1u);
    const int k = static_cast<int>(state.s / 95u);
    const int p = ReduceTo95(k - (x - kFirstPrintable));
    const auto y = static_cast<char16_t>(p + kFirstPrintable);
    ++state.c;
    if (state.c >= kCounterLimit) {
        state.c = 0;
    }
    // Depends on x and y only through y XOR x, which is why descrambling retraces the same states.
    state.s = static_cast<std::uint32_t>(y ^ x) + 2u * state.s + state.c;
    return y;
}

std::mt19937_64 SeededGenerator() {
    std::random_device device;
    const auto clock = static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    // random_device may be deterministic on some platforms; the clock still makes every run differ.
    std::seed_seq seed{device(),
                       device(),
                       device(),
                       device(),
                       static_cast<std::uint32_t>(clock),
                       static_cast<std::uint32_t>(clock >> 32)};
    return std::mt19937_64(seed);
}

} // namespace

int ReduceTo95(int n) {
    const int r = n % 95;
    return r < 0 ? r + 95 : r;
}

std::u16string ScrambleText(std::u16string_view text, const LinkSecret& secret) {
    GeneratorState state{secret.linkSeed, 0};
    for (const char16_t x : secret.linkKey) {
        Step(x, state);
    }
    std::u16string result(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        result[i] = Step(text[i], state);
    }
    return result;
}

std::u16string SaltFromNumber(std::uint32_t n) {
    const std::string decimal = std::to_string(n);
    std::u16string salt(decimal.begin(), decimal.end());
    // Drawn numbers have at most nine digits; a larger argument keeps its leading nine so a salt is
    // always nine characters.
    salt.resize(kSaltLength, u'0');
    return salt;
}

std::u16string MakeSalt() {
    static std::mutex mutex;
    static std::mt19937_64 generator = SeededGenerator();
    std::uniform_int_distribution<std::uint32_t> draw(0, 999999998);
    const std::lock_guard lock(mutex);
    return SaltFromNumber(draw(generator));
}

std::u16string ScrambleMessage(std::u16string_view text, const LinkSecret& secret, bool addSalt) {
    if (addSalt) {
        std::u16string salted = MakeSalt();
        salted.append(text);
        return ScrambleText(salted, secret);
    }
    std::u16string plain = ScrambleText(text, secret);
    if (plain.size() <= kSaltLength) {
        return {};
    }
    return plain.substr(kSaltLength);
}
