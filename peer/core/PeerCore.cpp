#include "peer/core/PeerCore.h"

namespace {

constexpr std::u16string_view kCrLf = u"\r\n";

} // namespace

std::optional<std::uint16_t> ParsePort(std::u16string_view text) {
    const auto value = ParseDigits(text, 10, 65535);
    if (!value || *value == 0) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*value);
}

std::optional<std::uint32_t> ParseIntervalMs(std::u16string_view text) {
    const auto value = ParseDigits(text, 10, 3600000);
    if (!value || *value < 100) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

std::size_t PaneTextCapacity(std::u16string_view tag) { return kMaxDatagramBytes - kSaltLength - tag.size() - 1; }

LogRing::LogRing(std::size_t capacity) : capacity_(capacity) {}

void LogRing::Add(std::u16string line) {
    if (line.size() > capacity_) {
        line.resize(capacity_);
    }
    length_ += (lines_.empty() ? 0 : kCrLf.size()) + line.size();
    lines_.push_back(std::move(line));
    while (length_ > capacity_) {
        length_ -= lines_.front().size() + kCrLf.size();
        lines_.pop_front();
    }
}

std::u16string LogRing::Text() const {
    std::u16string text;
    text.reserve(length_);
    for (const auto& line : lines_) {
        if (&line != &lines_.front()) {
            text += kCrLf;
        }
        text += line;
    }
    return text;
}

std::u16string QuoteForLog(std::u16string_view text, std::size_t maxLength) {
    std::u16string quoted;
    const bool cut = text.size() > maxLength;
    for (const char16_t c : text.substr(0, cut ? maxLength : text.size())) {
        quoted += (c >= 32 && c <= 126) ? c : u'?';
    }
    if (cut) {
        quoted += u'\u2026';
    }
    return quoted;
}

bool DayWatch::IsNewDay(int year, int month, int day) {
    const std::int64_t today = (static_cast<std::int64_t>(year) * 100 + month) * 100 + day;
    const bool changed = last_.has_value() && *last_ != today;
    last_ = today;
    return changed;
}

std::u16string OneLine(std::wstring_view text) {
    std::u16string line;
    for (const wchar_t unit : text) {
        if (unit == L'\r' || unit == L'\n' || unit == L'\t') {
            if (!line.empty() && line.back() != u' ') line += u' ';
        } else {
            line += static_cast<char16_t>(unit);
        }
    }
    return line;
}
