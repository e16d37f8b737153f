#include "protocol/Messages.h"

#include "protocol/Numbers.h"

namespace {

constexpr char16_t kFieldEnd = u':';

// Where SERVER keeps what it carries.
constexpr int kServerNameField = 2;
constexpr int kDatabaseField = 3;
constexpr int kUserField = 4;
constexpr int kPasswordField = 5;
constexpr int kVersionField = 11;
constexpr int kBuildField = 12;
constexpr int kCommandPortField = 13;

// MAIN's count of the console's connections.
constexpr int kClientsField = 2;

// The first companion program's run state in PRGSTAT:; the others follow in table order.
constexpr int kFirstRunStateField = 2;

constexpr std::u16string_view kReadSettings = u"READSETTINGS:";
constexpr std::u16string_view kSetRequest = u"SET:";
constexpr std::u16string_view kOutRequest = u"OUT:";

// "<tag>:<word>:" with a word free of colons; the word, or none when the message has another shape.
std::optional<std::u16string_view> WordBehind(std::u16string_view message, std::u16string_view tag) {
    if (message.size() < tag.size() + 1 || !message.starts_with(tag) || message.back() != kFieldEnd)
        return std::nullopt;
    const std::u16string_view word = message.substr(tag.size(), message.size() - tag.size() - 1);
    if (word.find(kFieldEnd) != std::u16string_view::npos) return std::nullopt;
    return word;
}

} // namespace

std::u16string GetField(std::u16string_view message, int n) {
    if (n < 1) return {};
    const auto wanted = static_cast<std::size_t>(n);
    std::size_t colons = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] != kFieldEnd) continue;
        ++colons;
        if (colons == wanted) return std::u16string(message.substr(start, i - start));
        start = i + 1;
    }
    // Text behind the last colon belongs to no field.
    return {};
}

std::u16string BuildServerMessage(const ServerInfo& info) {
    std::array<std::u16string, kCommandPortField> fields;
    fields[0] = kServerWord;
    fields[kServerNameField - 1] = info.server;
    fields[kDatabaseField - 1] = info.database;
    fields[kUserField - 1] = info.user;
    fields[kPasswordField - 1] = info.password;
    fields[kVersionField - 1] = info.version;
    fields[kBuildField - 1] = info.build;
    fields[kCommandPortField - 1] = ToDecimal(info.commandPort);
    std::u16string message;
    for (const std::u16string& field : fields) {
        message += field;
        message += kFieldEnd;
    }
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
        if (field.value->find(kFieldEnd) != std::u16string::npos) return field.name;
    }
    return std::nullopt;
}

ServerFields ParseServer(std::u16string_view message) {
    ServerFields fields;
    fields.sunucuAdi = GetField(message, kServerNameField);
    fields.databaseAdi = GetField(message, kDatabaseField);
    fields.kullaniciAdi = GetField(message, kUserField);
    fields.sifre = GetField(message, kPasswordField);
    fields.uyarlama = GetField(message, kVersionField);
    fields.build = GetField(message, kBuildField);
    if (const auto port = StrToInt32(GetField(message, kCommandPortField))) {
        // The port is a 16-bit field: a value outside 0..65535 is kept modulo 65536.
        fields.plPort = static_cast<std::uint16_t>(static_cast<std::uint32_t>(*port) & 0xFFFFu);
    }
    return fields;
}

std::u16string BuildMain(std::size_t clients) {
    return std::u16string(kMainWord) + kFieldEnd + ToDecimal(clients) + kFieldEnd;
}

std::u16string ReadMain(std::u16string_view message) { return GetField(message, kClientsField); }

std::u16string BuildTextMessage(std::u16string_view tag, std::u16string_view text) {
    std::u16string message(tag);
    message += text;
    message += kFieldEnd;
    return message;
}

std::u16string ReadTextMessage(std::u16string_view message, std::u16string_view tag) {
    if (message.size() <= tag.size() + 1) return {};
    return std::u16string(message.substr(tag.size(), message.size() - tag.size() - 1));
}

std::u16string BuildPrgStat(const std::array<bool, kCompanionCount>& running) {
    std::u16string message(kPrgStatTag);
    for (const bool on : running) {
        message += on ? kRunning : kNotRunning;
        message += kFieldEnd;
    }
    return message;
}

std::array<bool, kCompanionCount> RunStatesOf(std::u16string_view prgStat) {
    std::array<bool, kCompanionCount> running{};
    for (std::size_t row = 0; row < kCompanionCount; ++row)
        running[row] = GetField(prgStat, kFirstRunStateField + static_cast<int>(row)) != kNotRunning;
    return running;
}

ConsoleRequest ParseConsoleRequest(std::u16string_view message) {
    if (message == kSetRequest) return ConsoleRequest::Set;
    if (message == kOutRequest) return ConsoleRequest::Out;
    return ConsoleRequest::Unknown;
}

std::u16string CommandMessage(CompanionCommand command, std::size_t row) {
    return std::u16string(CommandRowOf(command).tag) + std::u16string(kCompanionPrograms.at(row).word) + kFieldEnd;
}

Command ParseCommand(std::u16string_view message) {
    if (message == kReadSettings) return {CommandKind::ReadSettings, {}, 0, {}};
    for (std::size_t i = 0; i < kCompanionCommandCount; ++i) {
        const auto command = static_cast<CompanionCommand>(i);
        if (const auto word = WordBehind(message, CommandRowOf(command).tag)) {
            if (const auto row = CompanionByWord(*word)) return {CommandKind::Companion, command, *row, {}};
            if (!word->empty()) return {CommandKind::UnknownProgram, {}, 0, std::u16string(*word)};
        }
    }
    return {};
}
