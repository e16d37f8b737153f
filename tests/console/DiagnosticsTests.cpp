// The console's state for a support request, as the operator hands it on: "&Tanılama bilgisini kopyala" in a
// pane's menu or the notification icon's puts a plain text on the clipboard with the console's and the service's
// versions, when the service last spoke, the lamps, the connection count, both settings files and the last 200
// lines of the log, every value the one the service and the files gave; never the database password, nor the
// link's key or seed. "Tanılama bilgisini kay&det…" writes the same text into a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Clipboard.h"
#include "ConsoleSession.h"
#include "ModalBox.h"
#include "NotificationArea.h"
#include "PaneDriving.h"
#include "ScratchFolder.h"
#include "SettingsFileText.h"
#include "WineVersion.h"
#include "base/WideText.h"
#include "link/LinkConfig.h"

#include <commctrl.h>

namespace console_test {
namespace {

using namespace harness;

// Not the other tests' secret, so that a leak could not be mistaken for a coincidence.
const LinkSecret kSecret{u"90417", 0x5C0FFEE5u};
constexpr std::uint16_t kCommandPort = 44491;
const std::wstring kPassword = L"Zq7!pass-Ünlü";

const std::string kConsoleSettings =
    "[Link]\r\nLinkKey=90417\r\nLinkSeed=0x5C0FFEE5\r\n[Window]\r\nMinimizeToTray=0\r\nNotify=1\r\n";
const std::vector<std::wstring> kConsoleSettingsShown = {
    L"[Link]", L"LinkKey=(gizli)", L"LinkSeed=(gizli)", L"[Window]", L"MinimizeToTray=0", L"Notify=1"};
const std::string kTulPaths = "[Halvar]\r\nDosyaYolu=C:\\Programlar\\Halvar\\Halvar.exe\r\nAutoRun=1\r\n"
                              "AutoRestart=0\r\n[Mesaj]\r\nMesajAl=1\r\n";
const std::vector<std::wstring> kTulPathsShown = {L"[Halvar]",
                                                  L"DosyaYolu=C:\\Programlar\\Halvar\\Halvar.exe",
                                                  L"AutoRun=1",
                                                  L"AutoRestart=0",
                                                  L"[Mesaj]",
                                                  L"MesajAl=1"};

const wchar_t* const kPrograms[] = {L"Halvar", L"Pennick", L"Sorvent", L"Tamrisk"};
const wchar_t* const kLamps[] = {
    L"PanelHalvarStatus", L"PanelPennickStatus", L"PanelSorventStatus", L"PanelTamriskStatus"};

// The service's SERVER: the database's server and name, its password, the service's version and build and its
// command port.
struct ServerMessage {
    std::u16string server = u"db";
    std::u16string database = u"Pelorin";
    std::wstring password;
    std::u16string version = u"3.4.1";
    std::u16string build = u"512";
    std::uint16_t port = kCommandPort;
};

std::u16string ServerText(const ServerMessage& message) {
    return FieldMessage({u"SERVER",
                         message.server,
                         message.database,
                         u"operator",
                         FromWide(message.password),
                         u"",
                         u"",
                         u"",
                         u"",
                         u"",
                         message.version,
                         message.build,
                         FromWide(std::to_wstring(message.port))});
}

// The service sends its SERVER; whether the console has taken it, which it has once the port label names the port.
bool SendServer(ConsoleSession& session, const ServerMessage& message) {
    session.Service().Send(ServerText(message));
    return session.WaitForText(L"LabelPort", L"[PL Port: " + std::to_wstring(message.port) + L"]");
}

std::vector<std::wstring> SplitLines(std::wstring_view text, std::wstring_view separator = L"\r\n") {
    std::vector<std::wstring> lines;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        if (at == std::wstring_view::npos) {
            lines.emplace_back(text.substr(from));
            return lines;
        }
        lines.emplace_back(text.substr(from, at - from));
        from = at + separator.size();
    }
}

// A time of day with its date as seconds since an epoch of its own; -1 when it is not one.
long long SecondsOf(const SYSTEMTIME& time) {
    FILETIME file{};
    if (!SystemTimeToFileTime(&time, &file)) return -1;
    return static_cast<long long>((ULARGE_INTEGER{{file.dwLowDateTime, file.dwHighDateTime}}.QuadPart) / 10000000ULL);
}

// A local time "YYYY-MM-DD HH:MM:SS" as the same seconds; -1 when it is not one.
long long SecondsOf(std::wstring_view text) {
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    wchar_t rest = 0;
    if (text.size() != 19 ||
        std::swscanf(std::wstring(text).c_str(), L"%4u-%2u-%2u %2u:%2u:%2u%lc", &y, &mo, &d, &h, &mi, &s, &rest) != 6)
        return -1;
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(y);
    time.wMonth = static_cast<WORD>(mo);
    time.wDay = static_cast<WORD>(d);
    time.wHour = static_cast<WORD>(h);
    time.wMinute = static_cast<WORD>(mi);
    time.wSecond = static_cast<WORD>(s);
    return SecondsOf(time);
}

// This machine's local time now, to the second, read from the clock itself rather than from any text.
long long LocalNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return SecondsOf(now);
}

// The time at the end of line behind prefix lies within [from, to].
::testing::AssertionResult TimeBetween(const std::wstring& line, std::wstring_view prefix, long long from,
                                       long long to) {
    if (!line.starts_with(prefix)) return ::testing::AssertionFailure() << "\"" << Utf8(line) << "\"";
    const long long at = SecondsOf(std::wstring_view(line).substr(prefix.size()));
    if (at < 0) return ::testing::AssertionFailure() << "no time in \"" << Utf8(line) << "\"";
    if (at < from || at > to)
        return ::testing::AssertionFailure()
               << "\"" << Utf8(line) << "\" is " << at - from << " s from the start of " << to - from << " s";
    return ::testing::AssertionSuccess();
}

// The console's version as its file's version record gives it: "1.2.3" and the fourth number.
std::pair<std::wstring, std::wstring> ConsoleVersion(const std::wstring& exe) {
    DWORD ignored = 0;
    std::vector<char> block(GetFileVersionInfoSizeW(exe.c_str(), &ignored));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (block.empty() || !GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(block.size()), block.data()) ||
        !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length))
        return {L"<no version record>", L""};
    return {std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(fixed->dwFileVersionMS)) +
                L"." + std::to_wstring(HIWORD(fixed->dwFileVersionLS)),
            std::to_wstring(LOWORD(fixed->dwFileVersionLS))};
}

// The log the service pushes: more lines than the text keeps, a Turkish letter among the last ones.
std::wstring LogOf(int lines) {
    std::wstring text;
    for (int i = 1; i <= lines; ++i) {
        wchar_t line[64] = {};
        std::swprintf(line, 64, L"%02d:%02d kayit %03d olay", 8 + i / 60, i % 60, i);
        text += line;
        if (i == lines - 3) text += L" bağlantı kesildi";
        if (i < lines) text += L"\r\n";
    }
    return text;
}

// The index of the line equal to text, from from on; lines.size() when there is none.
std::size_t IndexOf(const std::vector<std::wstring>& lines, std::wstring_view text, std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i] == text) return i;
    return lines.size();
}

std::string Shown(const std::vector<std::wstring>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += Utf8(line) + "\n";
    return text;
}

class Diagnostics : public ::testing::Test {
protected:
    Diagnostics(const std::string& settings = kConsoleSettings, const LinkSecret& secret = kSecret)
        : session_(settings, secret) {
        session_.Folder().WriteFile(L"TulPaths.ini", kTulPaths);
    }

    // The pane's menu in the log pane, "&Tanılama bilgisini kopyala"; the clipboard's text then.
    std::wstring CopiedFromThePane() {
        static int count = 0;
        const std::wstring sentinel = L"<before the diagnostics " + std::to_wstring(++count) + L">";
        EXPECT_TRUE(PutClipboardText(sentinel));
        EXPECT_TRUE(FocusPane(session_, kLog, Selection{0, 0}));
        EXPECT_NE(OpenContextMenu(session_, kLog, MenuKey::ShiftF10), nullptr);
        EXPECT_TRUE(ChooseByLetter(session_, L'T'));
        return WaitForClipboardChange(sentinel).value_or(L"<nothing copied>");
    }

    // The log pane's menu, "Tanılama bilgisini kay&det…": the save dialog it opens; nullptr for none.
    HWND OpenTheSaveDialog() {
        if (!BackToPane(session_, kLog) || !OpenContextMenu(session_, kLog, MenuKey::AppKey) ||
            !ChooseByLetter(session_, L'D'))
            return nullptr;
        return WaitForSaveDialog(session_);
    }

    // The dialog answered with a new file's path: the text written there, read behind its UTF-8 byte-order mark.
    std::wstring SavedThrough(HWND dialog) {
        const std::wstring path = target_.PathOf(L"destek" + std::to_wstring(++saves_) + L".txt");
        if (!SaveAs(dialog, path)) return L"<not typed into the dialog>";
        if (!WaitUntil([&] { return !ReadWholeFile(path).empty(); })) return L"<no file>";
        const std::string bytes = ReadWholeFile(path);
        if (!bytes.starts_with("\xEF\xBB\xBF")) return L"<no byte-order mark>";
        return AsWide(BytesToText(std::string_view(bytes).substr(3), CP_UTF8));
    }

    // Each line in the text's order; text separated by CR LF and nothing else.
    static ::testing::AssertionResult EndsLinesWithCrLfOnly(const std::wstring& text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const bool crlf = text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n';
            if (crlf) {
                ++i;
            } else if (text[i] == L'\r' || text[i] == L'\n') {
                return ::testing::AssertionFailure() << "a lone " << (text[i] == L'\r' ? "CR" : "LF") << " at " << i;
            }
        }
        return ::testing::AssertionSuccess();
    }

    // No trace of the secrets: the password, any run of as many mask characters as it has letters, the link's key
    // and its seed in any form.
    static void ExpectNoSecret(const std::wstring& text) {
        EXPECT_EQ(text.find(kPassword), std::wstring::npos) << "the database password";
        std::wstring upper = text;
        CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
        for (const wchar_t* part : {L"ZQ7", L"PASS-", L"ÜNLÜ"})
            EXPECT_EQ(upper.find(part), std::wstring::npos) << "a part of the password: " << Utf8(part);
        for (const wchar_t mask : {L'*', L'•', L'●', L'x', L'X', L'#'})
            EXPECT_EQ(text.find(std::wstring(kPassword.size(), mask)), std::wstring::npos)
                << "a mask as long as the password";
        for (const std::wstring& secret :
             {std::wstring(L"90417"), std::wstring(L"5C0FFEE5"), std::to_wstring(kSecret.linkSeed)})
            EXPECT_EQ(upper.find(secret), std::wstring::npos) << "the link's key or seed: " << Utf8(secret);
    }

    ConsoleSession session_;
    const ScratchFolder target_{L"pelorin-diagnostics"};
    int saves_ = 0;
};

TEST_F(Diagnostics, HoldEveryItemWithTheValuesTheServiceAndTheFilesGaveAndNoSecret) {
    ASSERT_TRUE(session_.Start());
    const std::wstring folder = session_.Folder().Path();
    const auto [version, build] = ConsoleVersion(session_.Exe());

    // Before the service has said anything.
    {
        const std::wstring text = CopiedFromThePane();
        const auto lines = SplitLines(text);
        SCOPED_TRACE(Shown(lines));
        EXPECT_NE(IndexOf(lines, L"Son SERVER: hiç gelmedi"), lines.size());
        EXPECT_NE(IndexOf(lines, L"Son PRGSTAT: hiç gelmedi"), lines.size());
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::wstring& line) {
            return line.starts_with(L"Servis: Uyarlama ") && line.ends_with(L", PL Port bilinmiyor");
        }));
        for (const wchar_t* program : kPrograms)
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::wstring& line) {
                return line.starts_with(L"  " + std::wstring(program) + L": bilinmiyor");
            })) << Utf8(program);
    }

    // The service speaks: SERVER, the count, the lamps, a log longer than 200 lines.
    const long long serverFrom = LocalNow();
    FakeService& service = session_.Service();
    service.SendBytes(service.Encode(
        ServerText({.server = u"pelorin-db.yerel", .database = AsServiceSends(L"PelorinCanlı"), .password = kPassword}),
        1252));
    ASSERT_TRUE(session_.WaitForText(L"LabelPort", L"[PL Port: " + std::to_wstring(kCommandPort) + L"]"));
    const long long serverTo = LocalNow();
    service.Send(u"PRGSTAT:Y:KIRMIZI:Y:KIRMIZI:");
    ASSERT_TRUE(session_.WaitForText(L"PanelTamriskStatus", L"Çalışmıyor"));
    ASSERT_TRUE(session_.WaitForText(L"PanelSorventStatus", L"Çalışıyor"));
    const long long prgstatTo = LocalNow();
    service.Send(u"MAIN:37:");
    ASSERT_TRUE(session_.WaitForText(L"Edit1", L"37"));
    const std::wstring log = LogOf(260);
    ASSERT_TRUE(Push(session_, kLog, log));
    const auto logLines = SplitLines(log);

    const long long copyFrom = LocalNow();
    const std::wstring text = CopiedFromThePane();
    const long long copyTo = LocalNow();
    EXPECT_TRUE(EndsLinesWithCrLfOnly(text));
    auto lines = SplitLines(text);
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    SCOPED_TRACE(Shown(lines));
    ASSERT_GE(lines.size(), 12u);

    EXPECT_TRUE(TimeBetween(lines[0], L"Pelorin Console tanılama bilgisi, ", copyFrom, copyTo));
    EXPECT_EQ(lines[1], L"Konsol: Uyarlama " + version + L" Derleme " + build);
    EXPECT_EQ(lines[2], L"Servis: Uyarlama 3.4.1 Derleme 512, PL Port " + std::to_wstring(kCommandPort));
    EXPECT_TRUE(TimeBetween(lines[3], L"Son SERVER: ", serverFrom, serverTo));
    EXPECT_TRUE(TimeBetween(lines[4], L"Son PRGSTAT: ", serverTo, prgstatTo));
    EXPECT_EQ(lines[5], L"Aktif bağlantı sayısı: 37");
    EXPECT_EQ(lines[6], L"Veritabanı: sunucu pelorin-db.yerel, veritabanı PelorinCanlı");
    EXPECT_EQ(lines[7], L"Programlar:");
    const wchar_t* const states[] = {L"çalışıyor", L"çalışmıyor", L"çalışıyor", L"çalışmıyor"};
    for (std::size_t row = 0; row < 4 && 8 + row < lines.size(); ++row) {
        const std::wstring& line = lines[8 + row];
        const std::wstring start = L"  " + std::wstring(kPrograms[row]) + L": " + states[row] + L"; ";
        EXPECT_TRUE(line.starts_with(start)) << Utf8(line);
        // The history that the lamp's tooltip tells below the time of the last report, every line of it, in
        // its order.
        const auto tip = SplitLines(ToolTextOf(session_.Main(), session_.Control(kLamps[row])));
        EXPECT_GE(tip.size(), 2u) << "the lamp's tooltip tells no history: " << Utf8(tip.front());
        std::size_t at = 0;
        for (const std::wstring& part : std::vector<std::wstring>(tip.begin() + 1, tip.end())) {
            if (part.empty()) continue;
            at = line.find(part, at);
            EXPECT_NE(at, std::wstring::npos) << "the lamp's tooltip says \"" << Utf8(part) << "\"";
            if (at == std::wstring::npos) break;
        }
    }

    // Both settings files, each line as it stands, the link's key and seed hidden.
    const std::size_t tulPaths = IndexOf(lines, L"Ayarlar dosyası: " + folder + L"TulPaths.ini");
    ASSERT_EQ(tulPaths, 12u);
    for (std::size_t i = 0; i < kTulPathsShown.size(); ++i)
        EXPECT_EQ(lines.at(tulPaths + 1 + i), L"  " + kTulPathsShown[i]);
    const std::size_t consoleSettings = tulPaths + 1 + kTulPathsShown.size();
    EXPECT_EQ(lines.at(consoleSettings), L"Ayarlar dosyası: " + folder + L"PelorinConsole.ini");
    for (std::size_t i = 0; i < kConsoleSettingsShown.size(); ++i)
        EXPECT_EQ(lines.at(consoleSettings + 1 + i), L"  " + kConsoleSettingsShown[i]);

    // The last 200 lines of the log, and nothing of the 60 before them.
    const std::size_t logAt = consoleSettings + 1 + kConsoleSettingsShown.size();
    EXPECT_EQ(lines.at(logAt), L"Log (son 200 satır):");
    const std::vector<std::wstring> tail(lines.begin() + static_cast<std::ptrdiff_t>(logAt + 1), lines.end());
    std::vector<std::wstring> expected;
    for (std::size_t i = logLines.size() - 200; i < logLines.size(); ++i)
        expected.push_back(L"  " + logLines[i]);
    EXPECT_EQ(tail, expected) << "the log's part:\n" << Shown(tail);
    for (std::size_t i = 0; i + 200 < logLines.size(); ++i)
        EXPECT_EQ(text.find(logLines[i]), std::wstring::npos) << "line " << i + 1 << " of the log is there";

    ExpectNoSecret(text);

    // "Tanılama bilgisini kay&det…": the same text in a file, behind the UTF-8 byte-order mark.
    std::vector<std::wstring> stamps{MinuteStamp()};
    const HWND dialog = OpenTheSaveDialog();
    ASSERT_NE(dialog, nullptr) << "no save dialog";
    stamps.push_back(MinuteStamp());
    EXPECT_TRUE(IsStampedName(ProposedName(dialog), L"Tanılama", stamps)) << Utf8(ProposedName(dialog));
    const std::wstring saved = SavedThrough(dialog);
    EXPECT_TRUE(EndsLinesWithCrLfOnly(saved));
    auto savedLines = SplitLines(saved);
    if (!savedLines.empty() && savedLines.back().empty()) savedLines.pop_back();
    ASSERT_EQ(savedLines.size(), lines.size()) << Shown(savedLines);
    EXPECT_TRUE(savedLines[0].starts_with(L"Pelorin Console tanılama bilgisi, "));
    EXPECT_TRUE(std::equal(lines.begin() + 1, lines.end(), savedLines.begin() + 1)) << Shown(savedLines);
    ExpectNoSecret(saved);
    EXPECT_EQ(session_.Close(), 0u);
}

// A seed above 0x7FFFFFFF, whose signed spelling is not its unsigned one, and a key and passwords of no other test.
const LinkSecret kSignedSecret{u"82603", 0xC3A5E817u};
const std::string kSignedSettings =
    "[Link]\r\nLinkKey=82603\r\nLinkSeed=0xC3A5E817\r\n[Window]\r\nMinimizeToTray=0\r\nNotify=1\r\n";
const std::wstring kFirstPassword = L"Wv5+Önceki.7";
const std::wstring kSecondPassword = L"Hj4=Sonraki!";

class DiagnosticsOfASignedSeed : public Diagnostics {
protected:
    DiagnosticsOfASignedSeed() : Diagnostics(kSignedSettings, kSignedSecret) {}
};

// The log still names the first SERVER's password after a second one has named another, and the seed in its
// signed spelling: neither stands in the text, nor any other spelling of a secret.
TEST_F(DiagnosticsOfASignedSeed, MaskEveryPasswordOfTheRunAndTheSeedSigned) {
    ASSERT_TRUE(session_.Start());
    ASSERT_TRUE(SendServer(session_, {.password = kFirstPassword}));
    ASSERT_TRUE(
        SendServer(session_, {.password = kSecondPassword, .port = static_cast<std::uint16_t>(kCommandPort + 1)}));
    const std::wstring signedSeed = std::to_wstring(static_cast<std::int32_t>(kSignedSecret.linkSeed));
    ASSERT_TRUE(Push(session_,
                     kLog,
                     L"10:00 hata: Password=" + kFirstPassword + L";User ID=operator\r\n10:01 hata: Password=" +
                         kSecondPassword + L";\r\n10:02 anahtar 82603, tohum " + signedSeed + L" (" +
                         std::to_wstring(kSignedSecret.linkSeed) + L", 0xc3a5e817)"));

    const std::wstring text = CopiedFromThePane();
    const auto lines = SplitLines(text);
    SCOPED_TRACE(Shown(lines));
    std::wstring upper = text;
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    for (std::wstring password : {kFirstPassword, kSecondPassword}) {
        CharUpperBuffW(password.data(), static_cast<DWORD>(password.size()));
        for (std::size_t at = 0; at + 4 <= password.size(); ++at)
            EXPECT_EQ(upper.find(password.substr(at, 4)), std::wstring::npos) << Utf8(password.substr(at, 4));
    }
    for (const std::wstring& number : {AsWide(kSignedSecret.linkKey),
                                       signedSeed.substr(1),
                                       std::to_wstring(kSignedSecret.linkSeed),
                                       std::wstring(L"C3A5E817")})
        EXPECT_EQ(upper.find(number), std::wstring::npos) << Utf8(number);
    const std::size_t log = IndexOf(lines, L"Log (son 200 satır):");
    ASSERT_LT(log + 3, lines.size());
    EXPECT_EQ(lines[log + 1], L"  10:00 hata: Password=(gizli);User ID=operator");
    EXPECT_EQ(lines[log + 2], L"  10:01 hata: Password=(gizli);");
    EXPECT_EQ(lines[log + 3], L"  10:02 anahtar (gizli), tohum (gizli) ((gizli), (gizli))");
    EXPECT_EQ(text.find(L"Aranamayan"), std::wstring::npos);
    EXPECT_EQ(session_.Close(), 0u);
}

class DiagnosticsOfShortSecrets : public Diagnostics {
protected:
    DiagnosticsOfShortSecrets()
        : Diagnostics("[Link]\r\nLinkKey=82603\r\nLinkSeed=1\r\n[Window]\r\nMinimizeToTray=0\r\n",
                      LinkSecret{u"82603", 1u}) {}
};

// A seed of one digit and a password of one letter are no words to search for: the service's numbers, times and
// words stand whole, and the text says, below its first line, that these two could not be searched for.
TEST_F(DiagnosticsOfShortSecrets, LeaveNumbersAndWordsWholeAndSaySo) {
    ASSERT_TRUE(session_.Start());
    ASSERT_TRUE(SendServer(session_, {.password = L"a"}));
    const std::wstring logLine = L"14:01:07 Halvar 4.1.7 a 1 AutoRun=1 C:\\Programlar\\a1\\Halvar.exe";
    ASSERT_TRUE(Push(session_, kLog, logLine));

    const std::wstring text = CopiedFromThePane();
    const auto lines = SplitLines(text);
    SCOPED_TRACE(Shown(lines));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1],
              L"Aranamayan sırlar: veritabanı parolası (dört karakterden kısa), LinkSeed (beş basamaktan kısa); "
              L"servisin gönderdiklerinde açık durabilir.");
    const auto [version, build] = ConsoleVersion(session_.Exe());
    EXPECT_EQ(lines[2], L"Konsol: Uyarlama " + version + L" Derleme " + build);
    EXPECT_EQ(lines[3], L"Servis: Uyarlama 3.4.1 Derleme 512, PL Port " + std::to_wstring(kCommandPort));
    const std::size_t tulPaths = IndexOf(lines, L"Ayarlar dosyası: " + session_.Folder().PathOf(L"TulPaths.ini"));
    ASSERT_LT(tulPaths + kTulPathsShown.size(), lines.size());
    for (std::size_t i = 0; i < kTulPathsShown.size(); ++i)
        EXPECT_EQ(lines[tulPaths + 1 + i], L"  " + kTulPathsShown[i]);
    EXPECT_NE(IndexOf(lines, L"  LinkSeed=(gizli)"), lines.size());
    EXPECT_NE(IndexOf(lines, L"  MinimizeToTray=0"), lines.size());
    EXPECT_EQ(lines.at(IndexOf(lines, L"Log (son 200 satır):") + 1), L"  " + logLine);
    EXPECT_EQ(session_.Close(), 0u);
}

// A settings file in each encoding the console may meet, a service that names the database password in its log and
// sends control characters in its fields: the copied and the saved text hold no part of any secret, the file as
// the console reads it (as Windows does: nothing behind the UTF-16 big-endian mark), and the control characters as
// escapes.
struct EncodingCase {
    const char* name;
    std::string (*bytes)(std::wstring_view text);
    bool readByWindows;             // else the console takes the defaults, and says so in a box at its start
    std::vector<std::wstring> said; // the lines after the file's name
};

std::string LittleEndianUtf16(std::wstring_view text) { return Utf16File(text); }
std::string Ansi(std::wstring_view text) { return TextToBytes(FromWide(text), CP_ACP); }

// Chosen so that no run of four characters or more of them can stand in the text by chance: neither in the date,
// the port or the versions, nor in the scratch folder's process id (a multiple of 4, which no run of the seed's or
// the key's digits is).
const LinkSecret kFileSecret{u"73519", 0x3E8D1C27u};
const std::wstring kFilePassword = L"Kx9#vQ-Ölçü";
const std::wstring kEncodedSettings = L"[Link]\r\nLinkKey=73519\r\nLinkSeed=0x3e8d1c27\r\n[Window]\r\nNotify=1\r\n";

class DiagnosticsOfAnEncoding : public Diagnostics, public ::testing::WithParamInterface<EncodingCase> {
protected:
    DiagnosticsOfAnEncoding()
        : Diagnostics(GetParam().bytes(kEncodedSettings),
                      GetParam().readByWindows ? kFileSecret
                                               : LinkSecret{std::u16string(kDefaultLinkKey), kDefaultLinkSeed}) {}

    // No run of four characters or more of any secret, in any letter case.
    static ::testing::AssertionResult HoldsNoPartOfASecret(std::wstring text) {
        CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
        wchar_t hex[16] = {};
        std::swprintf(hex, 16, L"%X", kFileSecret.linkSeed);
        for (std::wstring secret :
             {kFilePassword, AsWide(kFileSecret.linkKey), std::to_wstring(kFileSecret.linkSeed), std::wstring(hex)}) {
            CharUpperBuffW(secret.data(), static_cast<DWORD>(secret.size()));
            for (std::size_t at = 0; at + 4 <= secret.size(); ++at)
                if (text.find(secret.substr(at, 4)) != std::wstring::npos)
                    return ::testing::AssertionFailure() << "\"" << Utf8(secret.substr(at, 4)) << "\" of a secret";
        }
        return ::testing::AssertionSuccess();
    }

    void ExpectTheItems(const std::wstring& text) {
        EXPECT_TRUE(EndsLinesWithCrLfOnly(text));
        EXPECT_TRUE(HoldsNoPartOfASecret(text));
        auto lines = SplitLines(text);
        SCOPED_TRACE(Shown(lines));
        EXPECT_NE(IndexOf(lines,
                          L"Servis: Uyarlama 3.4\\r\\nKonsol\\x07\\x1B[2J Derleme 5\\x1B12, PL Port " +
                              std::to_wstring(kCommandPort)),
                  lines.size());
        const std::size_t file = IndexOf(lines, L"Ayarlar dosyası: " + session_.Folder().PathOf(L"PelorinConsole.ini"));
        ASSERT_LT(file, lines.size());
        const std::vector<std::wstring>& said = GetParam().said;
        EXPECT_EQ(std::vector<std::wstring>(
                      lines.begin() + static_cast<std::ptrdiff_t>(file + 1),
                      lines.begin() + static_cast<std::ptrdiff_t>(std::min(file + 1 + said.size(), lines.size()))),
                  said);
        const std::size_t log = IndexOf(lines, L"Log (son 200 satır):");
        ASSERT_LT(log + 3, lines.size());
        EXPECT_EQ(lines[log + 1], L"  10:00 bağlandı");
        EXPECT_EQ(lines[log + 2], L"  10:01 hata: Login failed; Password=(gizli);User ID=operator;Data Source=db");
        EXPECT_EQ(lines[log + 3], L"  10:02 zil\\x07 kaçış\\x1B[31m kırmızı\\x1B[0m");
    }
};

TEST_P(DiagnosticsOfAnEncoding, GiveNoPartOfASecretAwayAndShowControlCharactersAsEscapes) {
    ASSERT_TRUE(session_.Start());
    if (!GetParam().readByWindows) {
        const HWND box = WaitForDialog(session_.Process().Id(), L"Tulvaro Pelorin Console");
        ASSERT_NE(box, nullptr) << "the start said nothing of the mark";
        ASSERT_TRUE(PressButton(box, L"TAMAM"));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
    }
    ASSERT_TRUE(SendServer(session_,
                           {.password = kFilePassword,
                            .version = u"3.4\r\nKonsol\a\x1B[2J",
                            .build = u"5\x1B"
                                     u"12"}));
    ASSERT_TRUE(Push(session_,
                     kLog,
                     L"10:00 bağlandı\r\n10:01 hata: Login failed; Password=" + kFilePassword +
                         L";User ID=operator;Data Source=db\r\n10:02 zil\a kaçış\x1B[31m kırmızı\x1B[0m"));

    ExpectTheItems(CopiedFromThePane());
    const HWND dialog = OpenTheSaveDialog();
    ASSERT_NE(dialog, nullptr) << "no save dialog";
    ExpectTheItems(SavedThrough(dialog));
    EXPECT_EQ(session_.Close(), 0u);
}

const std::vector<std::wstring> kReadWhole = {
    L"  [Link]", L"  LinkKey=(gizli)", L"  LinkSeed=(gizli)", L"  [Window]", L"  Notify=1", L"Log (son 200 satır):"};

const EncodingCase kEncodingCases[] = {
    {"BigEndianUtf16",
     &Utf16BigEndianFile,
     false,
     {L"  (UTF-16 big-endian bayt sırası işareti (FE FF): Windows dosyada hiçbir anahtar bulamaz, varsayılanlar "
      L"geçerli)",
      L"  (konsolun okuyabildiği bir bölüm yok)",
      L"Log (son 200 satır):"}},
    {"LittleEndianUtf16", &LittleEndianUtf16, true, kReadWhole},
    {"Ansi", &Ansi, true, kReadWhole},
};

INSTANTIATE_TEST_SUITE_P(SettingsFiles, DiagnosticsOfAnEncoding, ::testing::ValuesIn(kEncodingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The notification icon's menu holds the same item, after "&Göster".
TEST_F(Diagnostics, TheNotificationIconsMenuCopiesThemToo) {
    PELORIN_SKIP_UNLESS_WINE8(kReadsWine8NotificationArea);
    // The icon of a console closed a moment ago may still stand in the notification area.
    ASSERT_TRUE(WaitUntil([] { return TrayIcons().empty(); })) << "icons of other programs in the notification area";
    ASSERT_TRUE(session_.Start());
    HWND icon = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        const auto icons = TrayIcons();
        icon = icons.size() == 1 ? icons.front() : nullptr;
        return icon != nullptr && TrayIconTip(icon).starts_with(L"Pelorin Console");
    })) << "no icon of the console in the notification area";
    session_.Service().Send(u"MAIN:5:");
    ASSERT_TRUE(session_.WaitForText(L"Edit1", L"5"));
    const std::wstring sentinel = L"<before the icon's menu>";
    ASSERT_TRUE(PutClipboardText(sentinel));

    ClickTrayIcon(icon, true);
    HWND menu = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        const auto menus = TopLevelWindows(L"#32768", session_.Process().Id(), true);
        menu = menus.empty() ? nullptr : menus.front();
        return menu != nullptr;
    })) << "a right click on the icon opened no menu";
    PostMessageW(menu, WM_CHAR, L't', 0);
    const auto copied = WaitForClipboardChange(sentinel);
    ASSERT_TRUE(copied) << "\"&Tanılama bilgisini kopyala\" of the icon put nothing on the clipboard";
    const auto lines = SplitLines(*copied);
    EXPECT_TRUE(lines.at(0).starts_with(L"Pelorin Console tanılama bilgisi, ")) << Utf8(lines[0]);
    EXPECT_NE(IndexOf(lines, L"Aktif bağlantı sayısı: 5"), lines.size()) << Shown(lines);
    EXPECT_TRUE(NoMenuOpen(session_.Process().Id()));
    EXPECT_TRUE(session_.Process().IsRunning()) << "the letter ended the console";
    ExpectNoSecret(*copied);
    EXPECT_EQ(session_.Close(), 0u);
}

} // namespace
} // namespace console_test
