#include "link/LinkMessages.h"

#include <array>
#include <limits>
#include <utility>

namespace {

constexpr char16_t kFieldEnd = u':';

constexpr std::u16string_view kMainMemoTag = u"MAINMEMO:";
constexpr std::u16string_view kPortMemoTag = u"PORTMEMO:";
constexpr std::u16string_view kLogMemoTag = u"LOGMEMO:";
constexpr std::u16string_view kPrgStatTag = u"PRGSTAT:";

// Windows-1252 reads the service's Turkish bytes as these Western letters.
constexpr std::array<std::pair<char16_t, char16_t>, 6> kTurkishRepairs{{
    {u'\u00D0', u'\u011E'}, // Ğ
    {u'\u00DD', u'\u0130'}, // İ
    {u'\u00DE', u'\u015E'}, // Ş
    {u'\u00F0', u'\u011F'}, // ğ
    {u'\u00FD', u'\u0131'}, // ı
    {u'\u00FE', u'\u015F'}, // ş
}};

// Everything behind the tag but the closing character, which is dropped unread.
std::u16string PaneText(std::u16string_view message, std::size_t tagLength) {
    if (message.size() <= tagLength + 1) {
        return {};
    }
    return std::u16string(message.substr(tagLength, message.size() - tagLength - 1));
}

} // namespace

std::u16string GetField(std::u16string_view message, int n) {
    if (n < 1) {
        return {};
    }
    const auto wanted = static_cast<std::size_t>(n);
    std::size_t colons = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] != kFieldEnd) {
            continue;
        }
        ++colons;
        if (colons == wanted) {
            return std::u16string(message.substr(start, i - start));
        }
        start = i + 1;
    }
    // Text behind the last colon belongs to no field.
    return {};
}

std::u16string KarakterDuzelt(std::u16string_view gelen) {
    std::u16string result(gelen);
    for (char16_t& unit : result) {
        for (const auto& [western, turkish] : kTurkishRepairs) {
            if (unit == western) {
                unit = turkish;
                break;
            }
        }
    }
    return result;
}

InboundMessage ClassifyMessage(std::u16string_view repaired) {
    // Field 1 of a pane message is its tag without the colon, so no message passes two of these tests;
    // they keep the service's order all the same.
    const std::u16string tag = GetField(repaired, 1);
    if (tag == u"SERVER") {
        return {InboundKind::Server, std::u16string(repaired)};
    }
    if (tag == u"MAIN") {
        return {InboundKind::Main, std::u16string(repaired)};
    }
    if (repaired.starts_with(kMainMemoTag)) {
        return {InboundKind::MainMemo, PaneText(repaired, kMainMemoTag.size())};
    }
    if (repaired.starts_with(kPortMemoTag)) {
        return {InboundKind::PortMemo, PaneText(repaired, kPortMemoTag.size())};
    }
    if (repaired.starts_with(kLogMemoTag)) {
        return {InboundKind::LogMemo, PaneText(repaired, kLogMemoTag.size())};
    }
    if (repaired.starts_with(kPrgStatTag)) {
        return {InboundKind::PrgStat, std::u16string(repaired)};
    }
    return {};
}

InboundMessage ReadInbound(std::u16string_view datagramText, const LinkSecret& secret) {
    const std::u16string message = ScrambleMessage(datagramText, secret, false);
    return ClassifyMessage(KarakterDuzelt(message));
}

std::optional<std::int32_t> StrToInt32(std::u16string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // The magnitude of INT32_MIN is one more than INT32_MAX.
    const std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0);
    std::int64_t magnitude = 0;
    for (const char16_t unit : text) {
        if (unit < u'0' || unit > u'9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (unit - u'0');
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

ServerFields ParseServer(std::u16string_view message) {
    ServerFields fields;
    fields.sunucuAdi = GetField(message, 2);
    fields.databaseAdi = GetField(message, 3);
    fields.kullaniciAdi = GetField(message, 4);
    fields.sifre = GetField(message, 5);
    fields.uyarlama = GetField(message, 11);
    fields.build = GetField(message, 12);
    if (const auto port = StrToInt32(GetField(message, 13))) {
        // The port is a 16-bit field: a value outside 0..65535 is kept modulo 65536.
        fields.plPort = static_cast<std::uint16_t>(static_cast<std::uint32_t>(*port) & 0xFFFFu);
    }
    return fields;
}

std::u16string ToPaneText(std::u16string_view payload) {
    std::u16string result;
    result.reserve(payload.size());
    for (std::size_t i = 0; i < payload.size(); ++i) {
        const char16_t unit = payload[i];
        if (unit == u'\r') {
            result += u"\r\n";
            if (i + 1 < payload.size() && payload[i + 1] == u'\n') {
                ++i;
            }
        } else if (unit == u'\n') {
            result += u"\r\n";
        } else {
            result += unit;
        }
    }
    return result;
}
