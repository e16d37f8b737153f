#pragma once
// Reading link messages: field extraction, letter repair and the dispatch decision for a received text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Kripto/Kripto.h"

// Field n (1-based) of a field-form message: the text between its (n-1)-th and n-th colon; empty when the
// message has fewer than n colons or n < 1.
std::u16string GetField(std::u16string_view message, int n);

// Six code units that a Western code page gives for Turkish bytes, mapped to the Turkish letters.
std::u16string KarakterDuzelt(std::u16string_view gelen);

enum class InboundKind { Ignored, Server, Main, MainMemo, PortMemo, LogMemo, PrgStat };

struct InboundMessage {
    InboundKind kind = InboundKind::Ignored;
    // Server, Main, PrgStat: the whole repaired message. The three panes: the pane's text, already cut out.
    // Ignored: empty.
    std::u16string text;
};

// The dispatch decision for a descrambled, repaired message.
InboundMessage ClassifyMessage(std::u16string_view repaired);

// The whole receive path after the bytes became text: descramble and unsalt, repair letters, classify.
InboundMessage ReadInbound(std::u16string_view datagramText, const LinkSecret& secret);

// A whole number in decimal text with an optional sign, within the signed 32-bit range; nothing else.
std::optional<std::int32_t> StrToInt32(std::u16string_view text);

struct ServerFields {
    std::u16string sunucuAdi, databaseAdi, kullaniciAdi, sifre, uyarlama, build;
    // Low 16 bits of field 13; empty when field 13 is not a whole number.
    std::optional<std::uint16_t> plPort;
};

ServerFields ParseServer(std::u16string_view message);

// Pane text for a multi-line edit control: every line break (CR LF, a lone CR, a lone LF) becomes CR LF.
std::u16string ToPaneText(std::u16string_view payload);
