// Any datagram the listener can receive goes through the receive path, to the parsed message that the window is
// handed; these are the properties that must hold whatever the bytes are. A broken property aborts, which
// libFuzzer reports with the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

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

std::u16string_view PaneTag(PaneName pane) {
    switch (pane) {
    case PaneName::MainMemo: return u"MAINMEMO:";
    case PaneName::PortMemo: return u"PORTMEMO:";
    case PaneName::LogMemo: return u"LOGMEMO:";
    }
    return {};
}

// What the window is handed for a repaired message must look like, read off the message itself.
void CheckParse(std::u16string_view repaired, const ReceivedMessage& result) {
    const std::u16string tag = GetField(repaired, 1);
    if (std::holds_alternative<std::monostate>(result)) {
        Require(tag != u"SERVER" && tag != u"MAIN");
        for (const std::u16string_view prefix : {u"MAINMEMO:", u"PORTMEMO:", u"LOGMEMO:", u"PRGSTAT:"}) {
            Require(!repaired.starts_with(prefix));
        }
        return;
    }
    if (const auto* server = std::get_if<ServerFields>(&result)) {
        Require(tag == u"SERVER");
        Require(server->sunucuAdi == GetField(repaired, 2) && server->databaseAdi == GetField(repaired, 3));
        Require(server->kullaniciAdi == GetField(repaired, 4) && server->sifre == GetField(repaired, 5));
        Require(server->uyarlama == GetField(repaired, 11) && server->build == GetField(repaired, 12));
        Require(server->plPort.has_value() == StrToInt32(GetField(repaired, 13)).has_value());
        return;
    }
    if (const auto* count = std::get_if<ConnectionCount>(&result)) {
        Require(tag == u"MAIN");
        Require(count->text == GetField(repaired, 2));
        return;
    }
    if (const auto* pane = std::get_if<PaneUpdate>(&result)) {
        const std::u16string_view prefix = PaneTag(pane->pane);
        Require(!prefix.empty() && repaired.starts_with(prefix));
        const std::u16string_view expected = repaired.size() <= prefix.size() + 1
                                                 ? std::u16string_view()
                                                 : repaired.substr(prefix.size(), repaired.size() - prefix.size() - 1);
        Require(pane->text == expected);
        return;
    }
    const auto& states = std::get<RunStates>(result);
    Require(repaired.starts_with(u"PRGSTAT:"));
    for (std::size_t row = 0; row < states.running.size(); ++row) {
        Require(states.running[row] == (GetField(repaired, static_cast<int>(row) + 2) != u"KIRMIZI"));
    }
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

void CheckReceivedText(std::u16string_view repaired, const ReceivedMessage& result) {
    CheckParse(repaired, result);
    Require(ParseMessage(ClassifyMessage(repaired)) == result);
    CheckFields(repaired);
    // What the window does with a pane's text, and with any text besides.
    if (const auto* pane = std::get_if<PaneUpdate>(&result)) CheckPaneText(pane->text);
    CheckPaneText(repaired);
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
    const ReceivedMessage received = ReadInbound(text, kSecret);
    CheckReceivedText(repaired, received);

    // The bytes as the message the service meant: salted and scrambled as it sends them, then received.
    // Without this, the fuzzer would have to find inputs that descramble into a tag.
    const std::u16string datagram = ScrambleText(SaltFromNumber(static_cast<std::uint32_t>(size)) + text, kSecret);
    const ReceivedMessage sent = ReadInbound(datagram, kSecret);
    CheckReceivedText(KarakterDuzelt(text), sent);
    return 0;
}
