// The console's side of the link as the service meets it: the SET: poll, and what SERVER, MAIN and the pane
// messages show; datagrams that must change nothing.
#include <cstdio>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "ConsoleSession.h"
#include "ModalBox.h"
#include "ProcessSockets.h"
#include "WinePath.h"
#include "base/WideText.h"
#include "formMainConsole/MainConsoleIds.h"
#include "link/PortOwner.h"

namespace console_test {
namespace {

using namespace harness;

std::u16string ServerMessageTagged(std::u16string_view tag, std::u16string_view database, std::u16string_view version,
                                   std::u16string_view build, std::u16string_view port, std::u16string_view password) {
    return FieldMessage({std::u16string(tag),
                         u"srv",
                         std::u16string(database),
                         u"usr",
                         std::u16string(password),
                         u"",
                         u"",
                         u"",
                         u"",
                         u"",
                         std::u16string(version),
                         std::u16string(build),
                         std::u16string(port)});
}

std::u16string ServerMessage(std::u16string_view database, std::u16string_view version, std::u16string_view build,
                             std::u16string_view port, std::u16string_view password = u"pwd") {
    return ServerMessageTagged(u"SERVER", database, version, build, port, password);
}

// ---------------------------------------------------------------------------------------------------------------
// The poll: its own console, since it depends on the console's start and on time.

// The console's poll, and a fifth of it for the timer's message to reach the test on a loaded machine.
constexpr std::chrono::milliseconds kPollInterval{kTimer1Interval};
constexpr std::chrono::milliseconds kPollSlack = kPollInterval / 5;

TEST(LinkPoll, AsksForSettingsAtCreationThenEveryTenSecondsUntilADatabaseIsNamed) {
    ConsoleSession session;
    ASSERT_TRUE(session.Start());
    auto& service = session.Service();

    // The first request leaves while the window is created, long before the first tick.
    const auto first = service.WaitForNext(5s);
    ASSERT_TRUE(first) << "no datagram within 5 s of the window appearing";
    EXPECT_EQ(first->text, u"SET:") << Printable(first->text);

    const auto second = service.WaitForNext(2 * kPollInterval);
    ASSERT_TRUE(second) << "no second SET: from the timer";
    EXPECT_EQ(second->text, u"SET:") << Printable(second->text);
    EXPECT_GE(second->receivedAt - first->receivedAt, kPollInterval - kPollSlack)
        << "the second SET: is not the timer's";

    // An answer without a database name updates the labels and leaves the poll running.
    service.Send(ServerMessage(u"", u"1.0", u"7", u"6000"));
    EXPECT_TRUE(session.WaitForText(L"txtVersion", L"Uyarlama: 1.0 Derleme: 7"))
        << Printable(session.Text(L"txtVersion"));
    EXPECT_TRUE(session.WaitForText(L"LabelPort", L"[PL Port: 6000]"));
    const auto third = service.WaitForNext(2 * kPollInterval);
    ASSERT_TRUE(third) << "the poll stopped on a SERVER message without a database name";
    EXPECT_EQ(third->text, u"SET:");

    // Once a database is named the poll ends for good, even if a later answer names none.
    service.Send(ServerMessage(u"PELORIN", u"2.0", u"8", u"6001"));
    EXPECT_TRUE(session.WaitForText(L"LabelPort", L"[PL Port: 6001]"));
    service.Send(ServerMessage(u"", u"2.1", u"9", u"6002"));
    EXPECT_TRUE(session.WaitForText(L"LabelPort", L"[PL Port: 6002]"));
    EXPECT_EQ(session.Text(L"txtVersion"), L"Uyarlama: 2.1 Derleme: 9");
    ASSERT_TRUE(service.Flush());
    service.TakeAll();
    const auto late = service.WaitForNext(kPollInterval + kPollSlack);
    EXPECT_FALSE(late) << "sent after the database was named: " << Printable(late ? late->text : u"");

    EXPECT_EQ(session.Close(), 0u);
    ASSERT_TRUE(service.Flush());
    const auto rest = service.TakeAll();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest.front().text, u"OUT:");
}

// ---------------------------------------------------------------------------------------------------------------
// The listener's socket closed inside the console, as a program that hooks into the process might close it: the
// console's own handle, closed from outside through DuplicateHandle.

// Closes the console's socket bound to 127.0.0.1:port; false when no handle of the process is that socket.
bool CloseSocketInside(HANDLE process, std::uint16_t port) {
    for (const SocketInProcess& socket : BoundSocketsOf(process)) {
        if (ntohs(socket.bound.sin_port) != port || socket.bound.sin_addr.s_addr != htonl(INADDR_LOOPBACK)) continue;
        // Taken out of the console into this process, and closed here.
        HANDLE copy = nullptr;
        if (!DuplicateHandle(process,
                             socket.handle,
                             GetCurrentProcess(),
                             &copy,
                             0,
                             FALSE,
                             DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE))
            return false;
        CloseHandle(copy);
        return true;
    }
    return false;
}

// Sends MAIN:<marker>: every half second until Edit1 shows it or a box of the console shows; true once shown.
bool ShownWhileSent(ConsoleSession& session, std::u16string_view marker, std::chrono::seconds patience,
                    HWND* box = nullptr) {
    const auto until = Clock::now() + patience;
    while (Clock::now() < until) {
        session.Service().Send(FieldMessage({u"MAIN", std::u16string(marker)}));
        if (session.WaitForText(L"Edit1", AsWide(marker), 500ms)) return true;
        if (box != nullptr && (*box = WaitForDialog(session.Process().Id(), L"Tulvaro Pelorin Console", 0ms)))
            return false;
    }
    return false;
}

TEST(LinkListener, BindsItsPortAgainWhenItsSocketIsClosedUnderIt) {
    ConsoleSession session;
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.SyncThroughEdit1());
    ASSERT_TRUE(CloseSocketInside(session.Process().Handle(), kConsolePort))
        << "no socket of the console holds 127.0.0.1:" << kConsolePort;

    // Nothing tells the listener: it finds out at its next look at its socket and binds the port again.
    EXPECT_TRUE(ShownWhileSent(session, u"after-the-close", 50s))
        << "the console went deaf: Edit1 shows " << Printable(session.Text(L"Edit1"));
    const auto owner = FindUdpPortOwner(kConsolePort);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->processId, session.Process().Id());
    EXPECT_TRUE(DialogsOf(session.Process().Id()).empty());
    EXPECT_EQ(session.Close(), 0u);
}

TEST(LinkListener, SaysSoWhenAnotherProgramTakesItsPortMeanwhileAndListensOnceItIsFree) {
    ConsoleSession session;
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.SyncThroughEdit1());
    ASSERT_TRUE(CloseSocketInside(session.Process().Handle(), kConsolePort));
    const std::wstring readyName = L"PelorinPortTakenMeanwhile" + std::to_wstring(GetCurrentProcessId());
    const UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, readyName.c_str()));
    ASSERT_TRUE(ready);
    AppProcess holder = AppProcess::Launch(WinePathFromHost(PORT_HOLDER_EXE), {}, readyName);
    ASSERT_EQ(WaitForSingleObject(ready.Get(), 10000), WAIT_OBJECT_0) << "the holder did not take the port";

    // The console cannot bind its port again: it says so once, naming the holder, and goes on trying.
    HWND box = nullptr;
    EXPECT_FALSE(ShownWhileSent(session, u"while-taken", 60s, &box));
    ASSERT_NE(box, nullptr) << "the console went deaf without a word";
    const std::wstring message = DialogMessageOf(box);
    EXPECT_NE(message.find(L"UDP portu 127.0.0.1:44445 bağlanamadı"), std::wstring::npos) << Printable(message);
    EXPECT_NE(message.find(L"port_holder.exe (işlem " + std::to_wstring(holder.Id()) + L")"), std::wstring::npos)
        << Printable(message);
    EXPECT_NE(message.find(L"denemeyi sürdürüyor"), std::wstring::npos) << Printable(message);
    EXPECT_TRUE(PressButton(box, L"TAMAM"));
    EXPECT_TRUE(WaitUntil([&] { return DialogsOf(session.Process().Id()).empty(); }));

    holder.Kill();
    EXPECT_TRUE(ShownWhileSent(session, u"once-free", 20s))
        << "the console did not listen again: Edit1 shows " << Printable(session.Text(L"Edit1"));
    EXPECT_TRUE(DialogsOf(session.Process().Id()).empty()) << "told more than once";
    EXPECT_EQ(session.Close(), 0u);
}

// Every socket of the console is bound to the loopback address: the listener and the sender alike, so nothing of the
// console holds a port on every address, where another machine could reach it and a firewall would ask.
TEST(LinkSockets, TheListenerAndTheSenderAreBoundToTheLoopbackAddressOnly) {
    ConsoleSession session;
    ASSERT_TRUE(session.Start());
    // The sender's socket opens with the first request.
    ASSERT_TRUE(session.Service().WaitFor(u"SET:", 5s));
    const std::vector<SocketInProcess> sockets = BoundSocketsOf(session.Process().Handle());
    bool listener = false, sender = false;
    for (const SocketInProcess& socket : sockets) {
        const std::uint16_t port = ntohs(socket.bound.sin_port);
        EXPECT_EQ(socket.bound.sin_addr.s_addr, htonl(INADDR_LOOPBACK)) << "the socket on port " << port;
        (port == kConsolePort ? listener : sender) = true;
    }
    EXPECT_TRUE(listener) << "no socket holds " << kConsolePort;
    EXPECT_TRUE(sender) << "no socket besides the listener's";
    EXPECT_EQ(sockets.size(), 2u);
    EXPECT_EQ(session.Close(), 0u);
}

// ---------------------------------------------------------------------------------------------------------------
// The display: one console for the whole suite; every test leaves the console running.

class LinkDisplay : public SharedConsoleTest<LinkDisplay> {};

struct ServerCase {
    const char16_t* port;
    const wchar_t* portLabel;
};

TEST_F(LinkDisplay, ServerMessageShowsVersionBuildAndThePortAsA16BitNumber) {
    const ServerCase cases[] = {
        {u"5000", L"[PL Port: 5000]"},
        {u"65536", L"[PL Port: 0]"},
        {u"-1", L"[PL Port: 65535]"},
        {u"65535", L"[PL Port: 65535]"},
        {u"0", L"[PL Port: 0]"},
        {u"131077", L"[PL Port: 5]"},
    };
    int row = 0;
    for (const auto& c : cases) {
        const std::u16string version = u"4." + FromWide(std::to_wstring(++row));
        Service().Send(ServerMessage(u"db", version, u"118", c.port));
        const std::wstring expected = L"Uyarlama: " + AsWide(version) + L" Derleme: 118";
        EXPECT_TRUE(Session().WaitForText(L"txtVersion", expected)) << Printable(c.port);
        EXPECT_TRUE(Session().WaitForText(L"LabelPort", c.portLabel))
            << Printable(c.port) << " shows " << Printable(Session().Text(L"LabelPort"));
    }
    Service().Send(ServerMessage(u"db", u"4.2", u"118", u"5000"));
    EXPECT_TRUE(Session().WaitForText(L"txtVersion", L"Uyarlama: 4.2 Derleme: 118"));
    EXPECT_TRUE(Session().WaitForText(L"LabelPort", L"[PL Port: 5000]"));
}

TEST_F(LinkDisplay, ServerMessageWithoutAWholeNumberPortLeavesBothLabels) {
    Service().Send(ServerMessage(u"db", u"4.2", u"118", u"5000"));
    ASSERT_TRUE(Session().WaitForText(L"LabelPort", L"[PL Port: 5000]"));
    ASSERT_TRUE(Session().WaitForText(L"txtVersion", L"Uyarlama: 4.2 Derleme: 118"));
    const std::u16string cases[] = {
        ServerMessage(u"db", u"9.9", u"999", u"abc"),
        ServerMessage(u"db", u"9.9", u"999", u""),
        ServerMessage(u"db", u"9.9", u"999", u"12x"),
        ServerMessage(u"db", u"9.9", u"999", u"99999999999"),
        // Twelve fields: the port field is missing.
        FieldMessage({u"SERVER", u"srv", u"db", u"usr", u"pwd", u"", u"", u"", u"", u"", u"9.9", u"999"}),
        // The port is written behind the last colon, so field 13 is empty.
        ServerMessage(u"db", u"9.9", u"999", u"") + u"7000",
    };
    for (const auto& message : cases) {
        Service().Send(message);
        ASSERT_TRUE(Session().SyncThroughEdit1());
        EXPECT_EQ(Session().Text(L"LabelPort"), L"[PL Port: 5000]") << Printable(message);
        EXPECT_EQ(Session().Text(L"txtVersion"), L"Uyarlama: 4.2 Derleme: 118") << Printable(message);
    }
}

struct MainCase {
    const char16_t* message;
    const wchar_t* shown;
};

TEST_F(LinkDisplay, MainMessageShowsItsSecondFieldUnchanged) {
    const MainCase cases[] = {
        {u"MAIN:12:", L"12"},
        {u"MAIN:abc:", L"abc"},
        {u"MAIN: 7 :", L" 7 "},
        {u"MAIN:12:extra:", L"12"},
        {u"MAIN:", L""},
        {u"MAIN:5", L""},
    };
    for (const auto& c : cases) {
        Service().Send(u"MAIN:before:");
        ASSERT_TRUE(Session().WaitForText(L"Edit1", L"before"));
        Service().Send(c.message);
        EXPECT_TRUE(Session().WaitForText(L"Edit1", c.shown))
            << Printable(c.message) << " shows " << Printable(Session().Text(L"Edit1"));
    }
}

struct PaneCase {
    const char16_t* message;
    const wchar_t* pane;
    const wchar_t* shown;
};

TEST_F(LinkDisplay, PaneMessagesReplaceThePaneWithTheTextBetweenTagAndLastCharacter) {
    const PaneCase cases[] = {
        {u"MAINMEMO:abc:", L"Memo1", L"abc"},
        {u"MAINMEMO:abc", L"Memo1", L"ab"},
        {u"MAINMEMO:", L"Memo1", L""},
        {u"MAINMEMO:x", L"Memo1", L""},
        {u"MAINMEMO:10.0.0.5:1433  12:00:01\r\n10.0.0.6:1433  12:00:02:",
         L"Memo1",
         L"10.0.0.5:1433  12:00:01\r\n10.0.0.6:1433  12:00:02"},
        {u"PORTMEMO:a:b:c\r\nd::", L"Memo3", L"a:b:c\r\nd:"},
        {u"PORTMEMO:", L"Memo3", L""},
        {u"LOGMEMO:line one\r\nline two:", L"MemoLog", L"line one\r\nline two"},
        {u"LOGMEMO:first\nsecond:", L"MemoLog", L"first\r\nsecond"},
        {u"LOGMEMO:", L"MemoLog", L""},
        {u"LOGMEMO:y", L"MemoLog", L""},
    };
    for (const auto& c : cases) {
        const std::u16string message = c.message;
        const std::u16string tag = message.substr(0, message.find(u':') + 1);
        Service().Send(tag + u"before:");
        ASSERT_TRUE(Session().WaitForText(c.pane, L"before")) << Printable(message);
        Service().Send(message);
        EXPECT_TRUE(Session().WaitForText(c.pane, c.shown))
            << Printable(message) << " shows " << Printable(Session().Text(c.pane));
    }
}

TEST_F(LinkDisplay, PanesShowTheSixTurkishLettersThatWesternBytesCarry) {
    // The service writes Ğ İ Ş ğ ı ş in the Turkish code page; read as Western they are Ð Ý Þ ð ý þ.
    const std::u16string text = u"Ba\u00F0lant\u00FD: \u00D0\u00DD\u00DE \u00F0\u00FD\u00FE";
    const std::string datagram = Service().Encode(u"LOGMEMO:" + text + u":", 1252);
    for (const char byte : {'\xD0', '\xDD', '\xDE', '\xF0', '\xFD', '\xFE'}) {
        ASSERT_NE(datagram.find(byte), std::string::npos);
    }
    Service().SendBytes(datagram);
    EXPECT_TRUE(Session().WaitForText(L"MemoLog", L"Bağlantı: ĞİŞ ğış")) << Printable(Session().Text(L"MemoLog"));

    Service().SendBytes(Service().Encode(u"MAIN:\u00D0\u00FE:", 1252));
    EXPECT_TRUE(Session().WaitForText(L"Edit1", L"Ğş"));
}

// What a datagram that must be ignored is made of, given the service that sends it.
struct IgnoredCase {
    const char* name;
    std::function<std::string(const FakeService&)> datagram;
};

std::string Scrambled(const FakeService& service, std::u16string_view message) { return service.Encode(message); }

// A pane message for the client pane of exactly size bytes on the wire.
std::string MemoDatagramOfSize(const FakeService& service, std::size_t size) {
    const std::size_t overhead = 9 + 9 + 1; // salt, "MAINMEMO:", closing colon
    return service.Encode(u"MAINMEMO:" + std::u16string(size - overhead, u'x') + u":");
}

TEST_F(LinkDisplay, DatagramsThatNoTestMatchesChangeNothing) {
    const LinkSecret otherKey{u"11111", TestSecret().linkSeed};
    const LinkSecret otherSeed{TestSecret().linkKey, 12345u};
    const IgnoredCase cases[] = {
        {"lower-case SERVER",
         [](auto& s) { return Scrambled(s, ServerMessageTagged(u"server", u"x", u"9.9", u"999", u"7000", u"pwd")); }},
        {"blank before SERVER",
         [](auto& s) { return Scrambled(s, ServerMessageTagged(u" SERVER", u"x", u"9.9", u"999", u"7000", u"pwd")); }},
        {"SERVER without colon", [](auto& s) { return Scrambled(s, u"SERVER"); }},
        {"MAIN without colon", [](auto& s) { return Scrambled(s, u"MAIN"); }},
        {"lower-case MAIN", [](auto& s) { return Scrambled(s, u"main:55:"); }},
        {"blank before MAIN", [](auto& s) { return Scrambled(s, u" MAIN:55:"); }},
        {"lower-case MAINMEMO", [](auto& s) { return Scrambled(s, u"mainmemo:zzz:"); }},
        {"blank before MAINMEMO", [](auto& s) { return Scrambled(s, u" MAINMEMO:zzz:"); }},
        {"MAINMEMO without its colon", [](auto& s) { return Scrambled(s, u"MAINMEMO zzz:"); }},
        {"mixed-case PORTMEMO", [](auto& s) { return Scrambled(s, u"PortMemo:zzz:"); }},
        {"mixed-case LOGMEMO", [](auto& s) { return Scrambled(s, u"LogMemo:zzz:"); }},
        {"unknown tag", [](auto& s) { return Scrambled(s, u"MEMO:zzz:"); }},
        {"another key", [otherKey](auto&) { return TextToBytes(ScrambleMessage(u"MAIN:77:", otherKey, true)); }},
        {"another key, pane",
         [otherKey](auto&) { return TextToBytes(ScrambleMessage(u"MAINMEMO:zzz:", otherKey, true)); }},
        {"another seed", [otherSeed](auto&) { return TextToBytes(ScrambleMessage(u"LOGMEMO:zzz:", otherSeed, true)); }},
        {"salt only", [](auto& s) { return Scrambled(s, u""); }},
        {"empty datagram", [](auto&) { return std::string(); }},
        {"plain text, not scrambled", [](auto&) { return std::string("123456789MAIN:55:"); }},
        {"9000 bytes", [](auto& s) { return MemoDatagramOfSize(s, 9000); }},
        {"8193 bytes", [](auto& s) { return MemoDatagramOfSize(s, 8193); }},
    };
    const wchar_t* watched[] = {L"txtVersion", L"LabelPort", L"Edit1", L"Memo1", L"Memo3", L"MemoLog"};
    for (const auto& c : cases) {
        // Twice: each sync overwrites one control, so each run watches the controls the other run cannot.
        for (bool syncThroughLog : {true, false}) {
            auto sync = [&] { return syncThroughLog ? Session().SyncThroughMemoLog() : Session().SyncThroughEdit1(); };
            const std::wstring_view overwritten = syncThroughLog ? L"MemoLog" : L"Edit1";
            ASSERT_TRUE(sync());
            std::vector<std::wstring> before;
            for (const wchar_t* name : watched) {
                before.push_back(Session().Text(name));
            }
            Service().SendBytes(c.datagram(Service()));
            ASSERT_TRUE(sync()) << c.name;
            for (std::size_t i = 0; i < std::size(watched); ++i) {
                if (watched[i] != overwritten) {
                    EXPECT_EQ(Session().Text(watched[i]), before[i]) << c.name << " changed the control";
                }
            }
        }
    }
}

TEST_F(LinkDisplay, DatagramsToAnotherAddressOfThisMachineNeverArrive) {
    const auto address = NonLoopbackAddress();
    if (!address) {
        GTEST_SKIP() << "this machine has no network address but the loopback";
    }
    ASSERT_TRUE(Session().SyncThroughEdit1());
    const std::wstring before = Session().Text(L"Memo1");
    Service().SendBytesTo(Service().Encode(u"MAINMEMO:from afar:"), *address);
    ASSERT_TRUE(Session().SyncThroughEdit1());
    EXPECT_EQ(Session().Text(L"Memo1"), before) << "a datagram sent to " << *address << " was shown";
}

TEST_F(LinkDisplay, TheLargestDatagramIsShown) {
    const std::string datagram = MemoDatagramOfSize(Service(), 8192);
    ASSERT_EQ(datagram.size(), 8192u);
    Service().SendBytes(datagram);
    EXPECT_TRUE(Session().WaitForText(L"Memo1", std::wstring(8192 - 19, L'x')))
        << "shows " << Session().Text(L"Memo1").size() << " characters";
}

TEST_F(LinkDisplay, ThePasswordIsNeverShown) {
    const std::u16string password = u"Gizli-Parola-314";
    Service().Send(ServerMessage(u"PELORIN", u"4.3", u"119", u"5001", password));
    ASSERT_TRUE(Session().WaitForText(L"LabelPort", L"[PL Port: 5001]"));
    const std::wstring secret = AsWide(password);
    EXPECT_EQ(TextOf(Session().Main()).find(secret), std::wstring::npos);
    for (HWND control : Descendants(Session().Main())) {
        EXPECT_EQ(TextOf(control).find(secret), std::wstring::npos)
            << Printable(DesignerNameOf(control)) << " shows the password";
    }
}

struct ScrollCase {
    const wchar_t* pane;
    int tab;
    const char16_t* tag;
};

TEST_F(LinkDisplay, ANewPaneTextKeepsTheScrollPosition) {
    auto lines = [](std::u16string_view word) {
        std::u16string text;
        for (int i = 1; i <= 200; ++i) {
            text += std::u16string(word) + u" " + FromWide(std::to_wstring(i));
            if (i < 200) {
                text += u"\r\n";
            }
        }
        return text;
    };
    HWND tabs = Session().Control(L"PageControl1");
    ASSERT_NE(tabs, nullptr);
    const ScrollCase cases[] = {{L"Memo1", 0, u"MAINMEMO:"}, {L"Memo3", 1, u"PORTMEMO:"}, {L"MemoLog", 2, u"LOGMEMO:"}};
    for (const auto& c : cases) {
        // The operator scrolls the pane on its own tab.
        ASSERT_TRUE(SelectTabByKeys(tabs, c.tab));
        HWND pane = Session().Control(c.pane);
        ASSERT_NE(pane, nullptr);
        const std::u16string first = lines(u"client");
        Service().Send(c.tag + first + u":");
        ASSERT_TRUE(Session().WaitForText(c.pane, AsWide(first)));
        ScrollLines(pane, 50 - FirstVisibleLineOf(pane));
        ASSERT_EQ(FirstVisibleLineOf(pane), 50) << Printable(c.tag);

        const std::u16string second = lines(u"connection");
        Service().Send(c.tag + second + u":");
        ASSERT_TRUE(Session().WaitForText(c.pane, AsWide(second)));
        EXPECT_NEAR(FirstVisibleLineOf(pane), 50, 2) << Printable(c.tag);
    }
    EXPECT_TRUE(SelectTabByKeys(tabs, 0));
}

} // namespace
} // namespace console_test
