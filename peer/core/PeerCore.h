#pragma once
// The reference service's logic that needs no window: the numbers of its own settings file, the log pane that
// fits one datagram, and the texts of its log. The companion programs, TulPaths.ini's rules and the messages it
// reads and pushes are the protocol's, shared with the console.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/Companions.h"
#include "protocol/Messages.h"
#include "protocol/Numbers.h"
#include "protocol/TulPaths.h"

// Settings of our own settings file that are numbers. Empty text means the key is absent.
std::optional<std::uint16_t> ParsePort(std::u16string_view text);       // 1..65535, decimal
std::optional<std::uint32_t> ParseIntervalMs(std::u16string_view text); // 100..3600000, decimal

// The longest pane text that still fits one datagram behind the given text-form tag and its closing colon.
std::size_t PaneTextCapacity(std::u16string_view tag);

// The log pane: the newest lines whose text, joined by CR LF, fits the capacity. A single line longer than
// the capacity keeps its beginning.
class LogRing {
public:
    explicit LogRing(std::size_t capacity);
    void Add(std::u16string line);
    std::u16string Text() const;
    std::size_t LineCount() const noexcept { return lines_.size(); }

private:
    std::size_t capacity_;
    std::size_t length_ = 0; // Text().size()
    std::deque<std::u16string> lines_;
};

// A piece of received text fit to quote in one log line: code units outside printable ASCII become "?",
// and text longer than maxLength is cut and ends in "…".
std::u16string QuoteForLog(std::u16string_view text, std::size_t maxLength);

// A failure's text on one log line: each run of line breaks and tabs becomes one space.
std::u16string OneLine(std::wstring_view text);

// Tells when the calendar day has changed since the last look; the first look only sets the day.
class DayWatch {
public:
    bool IsNewDay(int year, int month, int day);

private:
    std::optional<std::int64_t> last_;
};
