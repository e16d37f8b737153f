#pragma once
// Reading link messages: letter repair and the dispatch decision for a received text. The messages' fields and
// words are the protocol's (protocol/Messages.h).
#include <string>
#include <string_view>

#include "Kripto/Kripto.h"
#include "protocol/Messages.h"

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

// Pane text for a multi-line edit control: every line break (CR LF, a lone CR, a lone LF) becomes CR LF.
std::u16string ToPaneText(std::u16string_view payload);
