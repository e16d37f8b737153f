#pragma once
// Reading link messages: letter repair, the dispatch decision and the parse of a received text, once. The
// messages' fields and words are the protocol's (protocol/Messages.h).
#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "Kripto/Kripto.h"
#include "protocol/Messages.h"

// Six code units that a Western code page gives for Turkish bytes, mapped to the Turkish letters.
std::u16string KarakterDuzelt(std::u16string_view gelen);

enum class InboundKind { Ignored, Server, Main, Pane, PrgStat };

// The dispatch decision with the text it was made on.
struct InboundMessage {
    InboundKind kind = InboundKind::Ignored;
    // Server, Main, PrgStat: the whole repaired message. Pane: the pane's text, already cut out. Ignored: empty.
    std::u16string text;
    PaneName pane{}; // Pane: the pane whose tag the message has
};

// The dispatch decision for a descrambled, repaired message.
InboundMessage ClassifyMessage(std::u16string_view repaired);

// What the console shows of each kind of message, read off it once.
struct ConnectionCount {
    std::u16string text; // MAIN's count as the service wrote it
    friend bool operator==(const ConnectionCount&, const ConnectionCount&) = default;
};

struct PaneUpdate {
    PaneName pane;
    std::u16string text; // between the tag and the closing character, line breaks as they came
    friend bool operator==(const PaneUpdate&, const PaneUpdate&) = default;
};

struct RunStates {
    std::array<bool, kCompanionCount> running; // PRGSTAT:'s, in table order
    friend bool operator==(const RunStates&, const RunStates&) = default;
};

// A received message, parsed: SERVER's fields, MAIN's count, a pane's text, PRGSTAT:'s run states; nothing for
// a text that is none of them.
using ReceivedMessage = std::variant<std::monostate, ServerFields, ConnectionCount, PaneUpdate, RunStates>;

// Reads what the classified message carries for its kind.
ReceivedMessage ParseMessage(InboundMessage classified);

// The whole receive path after the bytes became text: descramble and unsalt, repair letters, classify, parse.
// What the window shows is this and nothing else.
ReceivedMessage ReadInbound(std::u16string_view datagramText, const LinkSecret& secret);

// Pane text for a multi-line edit control: every line break (CR LF, a lone CR, a lone LF) becomes CR LF.
std::u16string ToPaneText(std::u16string_view payload);
