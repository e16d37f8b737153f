#include "peer/core/PeerCore.h"

#include <algorithm>

namespace {

constexpr std::u16string_view kCrLf = u"\r\n";

// "<tag>:<word>:" with a word free of colons; the word, or none when the message has another shape.
std::optional<std::u16string_view> WordBehind(std::u16string_view message, std::u16string_view tag) {
    if (message.size() < tag.size() + 1 || message.substr(0, tag.size()) != tag || message.back() != u':') {
        return std::nullopt;
    }
    const std::u16string_view word = message.substr(tag.size(), message.size() - tag.size() - 1);
    if (word.find(u':') != std::u16string_view::npos) {
        return std::nullopt;
    }
    return word;
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

std::optional<std::uint64_t> ParseDigits(std::u16string_view digits, unsigned base, std::uint64_t limit) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char16_t c : digits) {
        const int d = HexDigit(c);
        if (d < 0 || static_cast<unsigned>(d) >= base) {
            return std::nullopt;
        }
        value = value * base + static_cast<unsigned>(d);
        if (value > limit) {
            return std::nullopt;
        }
    }
    return value;
}

std::u16string TwoDigits(int value) {
    std::u16string text(2, u'0');
    text[0] = static_cast<char16_t>(u'0' + (value / 10) % 10);
    text[1] = static_cast<char16_t>(u'0' + value % 10);
    return text;
}

} // namespace

std::optional<std::size_t> CompanionByWord(std::u16string_view word) {
    for (std::size_t i = 0; i < kCompanions.size(); ++i) {
        if (kCompanions[i].word == word) {
            return i;
        }
    }
    return std::nullopt;
}

ConsoleRequest ParseConsoleRequest(std::u16string_view message) {
    if (message == u"SET:") return ConsoleRequest::Set;
    if (message == u"OUT:") return ConsoleRequest::Out;
    return ConsoleRequest::Unknown;
}

Command ParseCommand(std::u16string_view message) {
    if (message == u"READSETTINGS:") {
        return {CommandKind::ReadSettings, 0, {}};
    }
    struct Tag {
        std::u16string_view text;
        CommandKind kind;
    };
    for (const Tag tag : {Tag{u"CALISTIR:", CommandKind::Run}, Tag{u"KAPAT:", CommandKind::Close}}) {
        if (const auto word = WordBehind(message, tag.text)) {
            if (const auto row = CompanionByWord(*word)) {
                return {tag.kind, *row, {}};
            }
            if (!word->empty()) {
                return {CommandKind::UnknownProgram, 0, std::u16string(*word)};
            }
        }
    }
    return {};
}

std::optional<std::int64_t> ParseWholeNumber(std::u16string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    std::optional<std::uint64_t> magnitude;
    if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        magnitude = ParseDigits(text.substr(2), 16, 0xFFFFFFFFu);
    } else if (!text.empty() && text[0] == u'$') {
        magnitude = ParseDigits(text.substr(1), 16, 0xFFFFFFFFu);
    } else {
        magnitude = ParseDigits(text, 10, negative ? 2147483648u : 2147483647u);
    }
    if (!magnitude) {
        return std::nullopt;
    }
    const auto value = static_cast<std::int64_t>(*magnitude);
    return negative ? -value : value;
}

bool ReadSwitch(std::u16string_view value, bool defaultValue) {
    const auto number = ParseWholeNumber(value);
    return number ? *number != 0 : defaultValue;
}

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

std::u16string ClockText(int hour, int minute, int second) {
    return TwoDigits(hour) + u':' + TwoDigits(minute) + u':' + TwoDigits(second);
}

std::u16string ToDecimal(std::uint64_t value) {
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return digits;
}

std::u16string BuildServerMessage(const ServerInfo& info) {
    std::u16string message = u"SERVER:";
    for (const std::u16string* field : {&info.server, &info.database, &info.user, &info.password}) {
        message += *field;
        message += u':';
    }
    message += u":::::"; // fields 6 to 10: nothing the console reads
    message += info.version + u':' + info.build + u':' + ToDecimal(info.commandPort) + u':';
    return message;
}

std::optional<std::u16string_view> FirstFieldWithColon(const ServerInfo& info) {
    struct Named {
        std::u16string_view name;
        const std::u16string* value;
    };
    for (const Named field : {Named{u"Server", &info.server},
                              Named{u"Database", &info.database},
                              Named{u"User", &info.user},
                              Named{u"Password", &info.password},
                              Named{u"Version", &info.version},
                              Named{u"Build", &info.build}}) {
        if (field.value->find(u':') != std::u16string::npos) {
            return field.name;
        }
    }
    return std::nullopt;
}

std::u16string BuildPrgStat(const std::array<bool, kCompanionCount>& running) {
    std::u16string message = u"PRGSTAT:";
    for (const bool on : running) {
        message += on ? kRunning : kNotRunning;
        message += u':';
    }
    return message;
}

std::u16string BuildMain(std::size_t clients) { return u"MAIN:" + ToDecimal(clients) + u':'; }

std::u16string BuildTextMessage(std::u16string_view tag, std::u16string_view text) {
    std::u16string message(tag);
    message += text;
    message += u':';
    return message;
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
