// Any datagram the listener can receive goes through the receive path; these are the properties that must
// hold whatever the bytes are. A broken property aborts, which libFuzzer reports with the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Kripto/Kripto.h"
#include "link/LinkConfig.h"
#include "link/LinkMessages.h"

namespace {

const LinkSecret kSecret{std::u16string(kDefaultLinkKey), kDefaultLinkSeed};

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool Same(const InboundMessage& a, const InboundMessage& b) { return a.kind == b.kind && a.text == b.text; }

std::u16string_view PaneTag(InboundKind kind) {
    switch (kind) {
    case InboundKind::MainMemo: return u"MAINMEMO:";
    case InboundKind::PortMemo: return u"PORTMEMO:";
    case InboundKind::LogMemo: return u"LOGMEMO:";
    default: return {};
    }
}

// What the classification of a repaired message must look like, read off the message itself.
void CheckClassification(std::u16string_view repaired, const InboundMessage& result) {
    const std::u16string tag = GetField(repaired, 1);
    switch (result.kind) {
    case InboundKind::Ignored:
        Require(result.text.empty());
        Require(tag != u"SERVER" && tag != u"MAIN");
        for (const std::u16string_view prefix : {u"MAINMEMO:", u"PORTMEMO:", u"LOGMEMO:", u"PRGSTAT:"}) {
            Require(!repaired.starts_with(prefix));
        }
        return;
    case InboundKind::Server:
    case InboundKind::Main:
    case InboundKind::PrgStat:
        Require(result.text == repaired);
        Require(result.kind != InboundKind::Server || tag == u"SERVER");
        Require(result.kind != InboundKind::Main || tag == u"MAIN");
        Require(result.kind != InboundKind::PrgStat || repaired.starts_with(u"PRGSTAT:"));
        return;
    case InboundKind::MainMemo:
    case InboundKind::PortMemo:
    case InboundKind::LogMemo: {
        const std::u16string_view prefix = PaneTag(result.kind);
        Require(repaired.starts_with(prefix));
        const std::u16string_view expected = repaired.size() <= prefix.size() + 1
                                                 ? std::u16string_view()
                                                 : repaired.substr(prefix.size(), repaired.size() - prefix.size() - 1);
        Require(result.text == expected);
        return;
    }
    }
    Require(false);
}

// Field n against a plain split at every colon.
void CheckFields(std::u16string_view message) {
    std::size_t start = 0;
    int n = 1;
    for (std::size_t i = 0; i < message.size() && n <= 16; ++i) {
        if (message[i] == u':') {
            Require(GetField(message, n) == message.substr(start, i - start));
            start = i + 1;
            ++n;
        }
    }
    if (n <= 16) {
        Require(GetField(message, n).empty());
    }
    Require(GetField(message, 0).empty());
    const ServerFields server = ParseServer(message);
    Require(server.plPort.has_value() == StrToInt32(GetField(message, 13)).has_value());
}

std::u16string WithoutLineBreaks(std::u16string_view text) {
    std::u16string kept;
    for (const char16_t unit : text) {
        if (unit != u'\r' && unit != u'\n') {
            kept += unit;
        }
    }
    return kept;
}

// The pane text keeps everything but the line-break style, and every break comes out as CR LF.
void CheckPaneText(std::u16string_view payload) {
    const std::u16string pane = ToPaneText(payload);
    Require(WithoutLineBreaks(pane) == WithoutLineBreaks(payload));
    for (std::size_t i = 0; i < pane.size(); ++i) {
        if (pane[i] == u'\r') {
            Require(i + 1 < pane.size() && pane[i + 1] == u'\n');
        }
        if (pane[i] == u'\n') {
            Require(i > 0 && pane[i - 1] == u'\r');
        }
    }
}

void CheckReceivedText(std::u16string_view repaired, const InboundMessage& result) {
    CheckClassification(repaired, result);
    Require(Same(ClassifyMessage(repaired), result));
    CheckFields(repaired);
    CheckPaneText(result.text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each byte widened to one code unit: Latin-1 stands in for the system's ANSI code page here. It differs
    // from Windows-1252 only at 0x80..0x9F, which scramble like any other unit outside the alphabet.
    const std::u16string text(data, data + size);

    const std::u16string scrambled = ScrambleText(text, kSecret);
    Require(scrambled.size() == text.size());
    Require(ScrambleText(scrambled, kSecret) == text);

    // The bytes as a datagram off the wire.
    const std::u16string message = ScrambleMessage(text, kSecret, false);
    Require(message.size() == (text.size() > 9 ? text.size() - 9 : 0));
    const std::u16string repaired = KarakterDuzelt(message);
    Require(repaired.size() == message.size());
    const InboundMessage received = ReadInbound(text, kSecret);
    CheckReceivedText(repaired, received);

    // The bytes as the message the service meant: salted and scrambled as it sends them, then received.
    // Without this, the fuzzer would have to find inputs that descramble into a tag.
    const std::u16string datagram = ScrambleText(SaltFromNumber(static_cast<std::uint32_t>(size)) + text, kSecret);
    const InboundMessage sent = ReadInbound(datagram, kSecret);
    CheckReceivedText(KarakterDuzelt(text), sent);
    return 0;
}
