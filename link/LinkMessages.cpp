/*
 * Turns a received datagram's text into one typed value. ReadInbound descrambles it, repairs its
 * letters, has ClassifyMessage choose the kind and ParseMessage read what that kind carries. No
 * state is kept between messages, and a text of no known kind ends as std::monostate.
 */
#include "link/LinkMessages.h"

#include <array>
#include <utility>

namespace {

// Windows-1252 reads the service's Turkish bytes as these Western letters.
constexpr std::array<std::pair<char16_t, char16_t>, 6> kTurkishRepairs{{
    {u'\u00D0', u'\u011E'}, // Ğ
    {u'\u00DD', u'\u0130'}, // İ
    {u'\u00DE', u'\u015E'}, // Ş
    {u'\u00F0', u'\u011F'}, // ğ
    {u'\u00FD', u'\u0131'}, // ı
    {u'\u00FE', u'\u015F'}, // ş
}};

} // namespace

// Swaps one code unit for one, so the length and every position in the text stay as they were.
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
    if (tag == kServerWord) {
        return {InboundKind::Server, std::u16string(repaired)};
    }
    if (tag == kMainWord) {
        return {InboundKind::Main, std::u16string(repaired)};
    }
    // A pane's text is cut out here, while the matching tag is at hand; the other kinds carry the
    // whole message on to ParseMessage.
    for (const PaneTag& pane : kPaneTags) {
        if (repaired.starts_with(pane.tag)) return {InboundKind::Pane, ReadTextMessage(repaired, pane.tag), pane.pane};
    }
    if (repaired.starts_with(kPrgStatTag)) {
        return {InboundKind::PrgStat, std::u16string(repaired)};
    }
    return {};
}

// Taken by value so that a pane's text can be moved into the result instead of copied.
ReceivedMessage ParseMessage(InboundMessage classified) {
    switch (classified.kind) {
    case InboundKind::Ignored: return {};
    case InboundKind::Server: return ParseServer(classified.text);
    case InboundKind::Main: return ConnectionCount{ReadMain(classified.text)};
    case InboundKind::Pane: return PaneUpdate{classified.pane, std::move(classified.text)};
    case InboundKind::PrgStat: return RunStates{RunStatesOf(classified.text)};
    }
    return {};
}

ReceivedMessage ReadInbound(std::u16string_view datagramText, const LinkSecret& secret) {
    const std::u16string message = DescrambleMessage(datagramText, secret);
    return ParseMessage(ClassifyMessage(KarakterDuzelt(message)));
}

std::u16string ToPaneText(std::u16string_view payload) {
    std::u16string result;
    result.reserve(payload.size());
    for (std::size_t i = 0; i < payload.size(); ++i) {
        const char16_t unit = payload[i];
        if (unit == u'\r') {
            result += u"\r\n";
            // The LF of a CR LF pair is skipped, since its break is already written: CR LF LF
            // gives two breaks, not three.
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
