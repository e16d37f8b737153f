// Any repaired message text: SERVER's fields and the companion programs' run states in PRGSTAT: must be what a
// plain split at every colon gives, and the command port the low 16 bits of field 13 read as a signed 32-bit
// decimal number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Messages.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Field 1 first; a text behind the last colon is no field.
std::vector<std::u16string> Fields(std::u16string_view message) {
    std::vector<std::u16string> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] == u':') {
            fields.emplace_back(message.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

std::u16string FieldOf(const std::vector<std::u16string>& fields, std::size_t n) {
    return n >= 1 && n <= fields.size() ? fields[n - 1] : std::u16string();
}

std::optional<std::uint16_t> Port(std::u16string_view text) {
    const bool negative = text.starts_with(u"-");
    if (negative || text.starts_with(u"+")) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int64_t magnitude = 0;
    for (const char16_t unit : text) {
        if (unit < u'0' || unit > u'9') return std::nullopt;
        magnitude = magnitude * 10 + (unit - u'0');
        if (magnitude > 2147483648) return std::nullopt;
    }
    if (!negative && magnitude > 2147483647) return std::nullopt;
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xFFFFu);
}

// Bytes 0 to 5 stand for the characters and words the parsers look for; the others for themselves.
std::u16string Text(const std::uint8_t* data, std::size_t size) {
    constexpr std::u16string_view kWords[] = {u":", u"KIRMIZI", u"YESIL", u"-", u"SERVER:", u"PRGSTAT:"};
    std::u16string text;
    for (std::size_t i = 0; i < size; ++i)
        text += data[i] < 6 ? std::u16string(kWords[data[i]]) : std::u16string(1, static_cast<char16_t>(data[i]));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string message = Text(data, size);
    const std::vector<std::u16string> fields = Fields(message);

    const ServerFields server = ParseServer(message);
    Require(server.sunucuAdi == FieldOf(fields, 2));
    Require(server.databaseAdi == FieldOf(fields, 3));
    Require(server.kullaniciAdi == FieldOf(fields, 4));
    Require(server.sifre == FieldOf(fields, 5));
    Require(server.uyarlama == FieldOf(fields, 11));
    Require(server.build == FieldOf(fields, 12));
    Require(server.plPort == Port(FieldOf(fields, 13)));

    const auto running = RunStatesOf(message);
    for (std::size_t row = 0; row < running.size(); ++row)
        Require(running[row] == (FieldOf(fields, row + 2) != u"KIRMIZI"));
    return 0;
}
