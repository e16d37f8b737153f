// "GÜNCELLE" against a real PostgreSQL server: the real PelorinConsole.exe, the test playing the service that
// names the database in SERVER, and the test looking at the server from its own administrator's connection.
// The console logs in as pelorin_console, so pg_stat_activity shows exactly the console's connections.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <string>
#include <string_view>

#include "ConsoleSession.h"
#include "ModalBox.h"
#include "ScratchFolder.h"
#include "TestDatabase.h"
#include "Wait.h"
#include "WindowProbe.h"
#include "WinePath.h"
#include "base/WideText.h"
#include "db/ConnectionString.h"

namespace {

using namespace std::chrono_literals;
using namespace harness;
using namespace console_test;
using namespace db_test;

constexpr wchar_t kQuestion[] = L"Güncelleme işleminin (Pelorin) üzerinde çalıştırılmasını istiyor musunuz?";
constexpr wchar_t kErrorCaption[] = L"Tulvaro Pelorin Console";

struct Login {
    std::u16string server = u"127.0.0.1";
    std::u16string database = u"pelorin_a";
    std::u16string user = std::u16string(kConsoleUser);
    std::u16string password = std::u16string(kConsolePassword);
};

class UpdateRequest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (AdminPassword().empty()) return;
        PrepareServer();
    }

    void SetUp() override {
        ASSERT_FALSE(AdminPassword().empty())
            << "no test database server: run the tests through scripts/test.sh, which starts one";
        RecreateProgramStatus(u"pelorin_a");
        RecreateProgramStatus(u"pelorin_b");
        a_ = std::make_unique<TestDatabase>(u"pelorin_a");
        // The server ends the connection of the last test's console on its own time.
        ASSERT_TRUE(WaitUntil([&] { return ConsoleConnections() == 0; })) << "a console's connection stayed";
        session_ = std::make_unique<ConsoleSession>();
        ASSERT_TRUE(session_->Start()) << "the console showed no window";
    }

    void TearDown() override {
        // Whatever a test left open, the console goes now, and with it its connection.
        if (session_) {
            for (HWND box : DialogsOf(session_->Process().Id()))
                PostMessageW(box, WM_CLOSE, 0, 0);
            session_.reset();
        }
    }

    int ConsoleConnections(std::u16string_view database = {}) {
        std::u16string sql = u"SELECT count(*) FROM pg_stat_activity WHERE usename = 'pelorin_console'";
        if (!database.empty()) sql += u" AND datname = '" + std::u16string(database) + u"'";
        return a_->Integer(sql);
    }

    void SendServer(const Login& login, std::u16string_view port = u"44450") {
        session_->Service().Send(FieldMessage({u"SERVER",
                                               login.server,
                                               login.database,
                                               login.user,
                                               login.password,
                                               u"",
                                               u"",
                                               u"",
                                               u"",
                                               u"",
                                               u"4.2",
                                               u"118",
                                               std::u16string(port)}));
        ASSERT_TRUE(session_->SyncThroughEdit1());
    }

    void ClickUpdate() { ASSERT_TRUE(ClickToolbarButton(session_->Control(L"ToolBar1"), 0)); }

    // Returns once the console has handled every message posted to it before: a key posted to the tab control
    // behind them changes the tab. A box opened by what came before is open by then.
    void Handled() {
        const HWND tabs = session_->Control(L"PageControl1");
        ASSERT_TRUE(SelectTabByKeys(tabs, nextTab_)) << "the console did not handle its messages";
        nextTab_ = 1 - nextTab_;
    }

    HWND WaitForQuestion() {
        const HWND box = WaitForDialog(session_->Process().Id(), L"Onay");
        EXPECT_NE(box, nullptr) << "no \"Onay\" box";
        return box;
    }

    // Presses the button and waits until the console has done what the answer asks.
    void Answer(HWND box, std::wstring_view button) {
        ASSERT_TRUE(PressButton(box, button));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); })) << "the box stayed open";
        Handled();
    }

    void ConfirmUpdate() {
        ClickUpdate();
        const HWND box = WaitForQuestion();
        ASSERT_NE(box, nullptr);
        Answer(box, L"&Evet");
    }

    // The standard error box that a failed write leaves open, or nullptr.
    HWND ErrorBox() {
        for (HWND box : DialogsOf(session_->Process().Id())) {
            if (TextOf(box) == kErrorCaption) return box;
        }
        return nullptr;
    }

    void ExpectNoBox() {
        const auto boxes = DialogsOf(session_->Process().Id());
        EXPECT_TRUE(boxes.empty()) << "a box is open: " << (boxes.empty() ? "" : Utf8(DialogMessageOf(boxes[0])));
    }

    // Confirms and expects the write to fail with the error box; returns its message and closes it.
    std::wstring ConfirmUpdateExpectingError(std::chrono::milliseconds patience = kPatience) {
        ClickUpdate();
        const HWND question = WaitForQuestion();
        if (question == nullptr) return {};
        PressButton(question, L"&Evet");
        const HWND box = WaitUntil([&] { return ErrorBox() != nullptr; }, patience) ? ErrorBox() : nullptr;
        EXPECT_NE(box, nullptr) << "no error box";
        if (box == nullptr) return {};
        EXPECT_TRUE(HasIcon(box));
        const std::wstring message = DialogMessageOf(box);
        EXPECT_TRUE(PressButton(box, L"TAMAM"));
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
        Handled();
        return message;
    }

    // The test takes the row's lock in a transaction of its own (the connection returned) and confirms; returns
    // once the console has read the row and its update waits for the lock, or nullptr when it did not come so far.
    std::unique_ptr<TestDatabase> ConfirmWhileTheRowIsLocked() {
        auto holder = std::make_unique<TestDatabase>(u"pelorin_a");
        holder->SetAutoCommit(false);
        holder->Integer(u"SELECT STATUS FROM PROGRAMSTATUS WHERE NAME = 'TulvaroDownload' FOR UPDATE");
        ClickUpdate();
        const HWND question = WaitForQuestion();
        if (question == nullptr) return nullptr;
        PressButton(question, L"&Evet");
        const bool waits = WaitUntil([&] {
            return a_->Integer(u"SELECT count(*) FROM pg_stat_activity WHERE usename = 'pelorin_console' AND "
                               u"wait_event_type = 'Lock'") == 1;
        });
        EXPECT_TRUE(waits) << "the console's update did not wait for the row";
        return waits ? std::move(holder) : nullptr;
    }

    // The real server's settings and a confirmed click: no box, and the flag raised.
    void ExpectALaterClickToWrite() {
        SendServer(Login{});
        ConfirmUpdate();
        ExpectNoBox();
        EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS WHERE NAME = 'TulvaroDownload' AND STATUS = 1"), 1);
    }

    // The console's own PelorinConsole.ini, written anew: the console reads it at each write.
    void WriteConsoleSettings(const std::string& databaseSection) {
        session_->Folder().WriteFile(L"PelorinConsole.ini", TestSettingsText() + "[Database]\r\n" + databaseSection);
    }

    std::unique_ptr<TestDatabase> a_;
    std::unique_ptr<ConsoleSession> session_;
    int nextTab_ = 1;
};

// Longer than the console's bounds on a login and a statement, so that a box that comes comes within it.
constexpr auto kPastTheBound = 90s;

// A database server that takes every connection and never says a word: a TCP listener that accepts, holds each
// connection open and sends nothing, until it goes.
class SilentServer {
public:
    SilentServer(const char* address, std::uint16_t port) {
        WSADATA data{};
        WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        inet_pton(AF_INET, address, &where.sin_addr);
        listening_ = listener_ != INVALID_SOCKET &&
                     bind(listener_, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0 &&
                     listen(listener_, 8) == 0;
        if (listening_) {
            acceptor_ = std::thread([this] {
                for (;;) {
                    const SOCKET connection = accept(listener_, nullptr, nullptr);
                    if (connection == INVALID_SOCKET) return;
                    const std::lock_guard lock(mutex_);
                    accepted_.push_back(connection);
                }
            });
        }
    }
    ~SilentServer() {
        // Closing the listener ends the acceptor's accept.
        closesocket(listener_);
        if (acceptor_.joinable()) acceptor_.join();
        for (const SOCKET connection : accepted_)
            closesocket(connection);
        WSACleanup();
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    bool Listening() const noexcept { return listening_; }
    std::size_t Accepted() {
        const std::lock_guard lock(mutex_);
        return accepted_.size();
    }

private:
    SOCKET listener_ = INVALID_SOCKET;
    bool listening_ = false;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<SOCKET> accepted_;
};

// The test server's port, which libpq takes from PGPORT since the console names the server only.
std::uint16_t ServerPort() {
    wchar_t text[16] = {};
    const DWORD length = GetEnvironmentVariableW(L"PGPORT", text, 16);
    return length == 0 || length >= 16 ? 0 : static_cast<std::uint16_t>(std::wcstoul(text, nullptr, 10));
}

TEST_F(UpdateRequest, DoesNothingBeforeAnyServerMessage) {
    ClickUpdate();
    Handled();
    ExpectNoBox();
    EXPECT_EQ(ConsoleConnections(), 0);

    // A SERVER message whose port is no number leaves the command port at 0, settings or not.
    SendServer(Login{}, u"x");
    ClickUpdate();
    Handled();
    ExpectNoBox();
    EXPECT_EQ(ConsoleConnections(), 0);
    EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS"), 0);

    // The same click once the service has answered asks.
    SendServer(Login{});
    ClickUpdate();
    const HWND box = WaitForQuestion();
    ASSERT_NE(box, nullptr);
    Answer(box, L"&Hayır");
}

TEST_F(UpdateRequest, HayirWritesNothingAndOpensNoConnection) {
    SendServer(Login{});
    ClickUpdate();
    const HWND box = WaitForQuestion();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(DialogMessageOf(box), kQuestion);
    EXPECT_EQ(ButtonTextsOf(box), (std::vector<std::wstring>{L"&Evet", L"&Hayır"}));
    Answer(box, L"&Hayır");
    ExpectNoBox();
    EXPECT_EQ(ConsoleConnections(), 0);
    EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS"), 0);

    // Leaving the box by its close box is no "&Evet" either.
    ClickUpdate();
    const HWND again = WaitForQuestion();
    ASSERT_NE(again, nullptr);
    PostMessageW(again, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(again); }));
    Handled();
    EXPECT_EQ(ConsoleConnections(), 0);
    EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS"), 0);
}

TEST_F(UpdateRequest, InsertsTheRowOnceThenUpdatesItAndClosesWithTheWindow) {
    SendServer(Login{});
    ConfirmUpdate();
    ExpectNoBox();
    EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS"), 1);
    EXPECT_EQ(a_->Integer(u"SELECT STATUS FROM PROGRAMSTATUS WHERE NAME = 'TulvaroDownload'"), 1);
    EXPECT_EQ(a_->Integer(u"SELECT PROGRAMSTATUSID FROM PROGRAMSTATUS"), 1) << "the key comes from the server";
    // The connection stays open after the write.
    EXPECT_EQ(ConsoleConnections(u"pelorin_a"), 1);

    // The service lowers the flag; the next request raises the same row again.
    a_->Execute(u"UPDATE PROGRAMSTATUS SET STATUS = 0");
    ConfirmUpdate();
    ExpectNoBox();
    EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS"), 1);
    EXPECT_EQ(a_->Integer(u"SELECT STATUS FROM PROGRAMSTATUS WHERE PROGRAMSTATUSID = 1"), 1);
    // Each write reconnects: still one connection.
    EXPECT_TRUE(WaitUntil([&] { return ConsoleConnections() == 1; }));

    // The connection closes with the window.
    ASSERT_EQ(session_->Close(), std::optional<DWORD>(0));
    EXPECT_TRUE(WaitUntil([&] { return ConsoleConnections() == 0; }));
}

TEST_F(UpdateRequest, SetsAnExistingRowAndChangesNothingElse) {
    a_->Execute(u"INSERT INTO PROGRAMSTATUS (NAME, STATUS, NOTE) VALUES ('HalvarDownload', 0, 'other'), "
                u"('TulvaroDownload', 0, 'kept'), ('tulvarodownload', 0, 'case')");
    SendServer(Login{});
    ConfirmUpdate();
    ExpectNoBox();
    EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS"), 3);
    EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS WHERE PROGRAMSTATUSID = 2 AND "
                          u"NAME = 'TulvaroDownload' AND STATUS = 1 AND NOTE = 'kept'"),
              1);
    EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS WHERE STATUS = 0"), 2) << "another row was changed";
}

TEST_F(UpdateRequest, SetsExactlyOneOfSeveralRowsOfTheName) {
    a_->Execute(u"INSERT INTO PROGRAMSTATUS (NAME, STATUS) VALUES ('TulvaroDownload', 0), ('TulvaroDownload', 0), "
                u"('TulvaroDownload', 0)");
    SendServer(Login{});
    ConfirmUpdate();
    ExpectNoBox();
    EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS"), 3);
    EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS WHERE STATUS = 1"), 1);
    // A NULL flag is a value too: read as NULL, it is updated as NULL.
    a_->Execute(u"UPDATE PROGRAMSTATUS SET STATUS = NULL");
    ConfirmUpdate();
    ExpectNoBox();
    EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS WHERE STATUS = 1"), 1);
    EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS WHERE STATUS IS NULL"), 2);
}

TEST_F(UpdateRequest, NewSettingsTakeEffectAtTheNextWrite) {
    SendServer(Login{});
    ConfirmUpdate();
    EXPECT_EQ(ConsoleConnections(u"pelorin_a"), 1);

    Login other;
    other.database = u"pelorin_b";
    SendServer(other);
    // Nothing happens before the next write.
    EXPECT_EQ(ConsoleConnections(u"pelorin_a"), 1);
    EXPECT_EQ(ConsoleConnections(u"pelorin_b"), 0);

    a_->Execute(u"UPDATE PROGRAMSTATUS SET STATUS = 0");
    ConfirmUpdate();
    ExpectNoBox();
    TestDatabase b(u"pelorin_b");
    EXPECT_EQ(b.Integer(u"SELECT count(*) FROM PROGRAMSTATUS WHERE NAME = 'TulvaroDownload' AND STATUS = 1"), 1);
    EXPECT_EQ(a_->Integer(u"SELECT STATUS FROM PROGRAMSTATUS"), 0) << "the old database was written";
    EXPECT_TRUE(WaitUntil([&] { return ConsoleConnections(u"pelorin_a") == 0; })) << "the old connection stayed";
    EXPECT_EQ(ConsoleConnections(u"pelorin_b"), 1);
}

// A refused login and a server that cannot be reached: the driver's reason in the standard error box, no
// password in it, nothing written, and a later click with good settings succeeds.
TEST_F(UpdateRequest, FailedConnectionsShowTheDriversReasonAndALaterClickSucceeds) {
    const struct {
        const char* what;
        Login login;
        std::wstring_view reason;
    } cases[] = {
        {"refused login", {.password = u"Yanlis;Parola}=2"}, L"password authentication failed"},
        {"unknown user", {.user = u"nobody", .password = u"Gizli}Parola"}, L"password authentication failed"},
        {"unreachable server", {.server = u"127.0.0.2"}, L"127.0.0.2"},
        {"missing database", {.database = u"pelorin_none"}, L"pelorin_none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SendServer(c.login);
        const std::wstring message = ConfirmUpdateExpectingError();
        EXPECT_NE(message.find(c.reason), std::wstring::npos) << Utf8(message);
        // An SQLSTATE in brackets, as the driver gave it.
        EXPECT_NE(message.find(L"[08"), std::wstring::npos) << Utf8(message);
        EXPECT_EQ(message.find(AsWide(c.login.password)), std::wstring::npos) << "the password is shown";
        EXPECT_EQ(message.find(L"Parola"), std::wstring::npos) << Utf8(message);
        EXPECT_EQ(ConsoleConnections(), 0);
    }
    EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS"), 0);

    ExpectALaterClickToWrite();
}

TEST_F(UpdateRequest, AMissingTableIsReportedAndNothingWritten) {
    TestDatabase b(u"pelorin_b");
    b.Execute(u"DROP TABLE PROGRAMSTATUS");
    Login other;
    other.database = u"pelorin_b";
    SendServer(other);
    const std::wstring message = ConfirmUpdateExpectingError();
    EXPECT_NE(message.find(L"[42P01]"), std::wstring::npos) << Utf8(message);
}

// The service changes or removes the row between the console's read and its post. The test holds the row's
// lock in a transaction of its own, so the console reads the old STATUS and its update waits; then the test
// changes the row and commits. The console's post must fail and write nothing.
TEST_F(UpdateRequest, AChangeBetweenReadAndPostFailsClearlyAndLosesNothing) {
    const struct {
        const char* what;
        std::u16string_view change;
        std::u16string_view check;
    } cases[] = {
        {"changed",
         u"UPDATE PROGRAMSTATUS SET STATUS = 7 WHERE NAME = 'TulvaroDownload'",
         u"SELECT count(*) FROM PROGRAMSTATUS WHERE NAME = 'TulvaroDownload' AND STATUS = 7"},
        {"removed",
         u"DELETE FROM PROGRAMSTATUS WHERE NAME = 'TulvaroDownload'",
         u"SELECT count(*) + 1 FROM PROGRAMSTATUS"},
    };
    SendServer(Login{});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        a_->Execute(u"DELETE FROM PROGRAMSTATUS");
        a_->Execute(u"INSERT INTO PROGRAMSTATUS (NAME, STATUS) VALUES ('TulvaroDownload', 0)");
        const auto service = ConfirmWhileTheRowIsLocked();
        ASSERT_NE(service, nullptr);
        service->Execute(c.change);
        service->Commit();

        ASSERT_TRUE(WaitUntil([&] { return ErrorBox() != nullptr; })) << "no error box";
        const HWND box = ErrorBox();
        const std::wstring message = DialogMessageOf(box);
        EXPECT_NE(message.find(L"başkası tarafından değiştirildi ya da silindi"), std::wstring::npos) << Utf8(message);
        EXPECT_NE(message.find(L"Hiçbir şey yazılmadı"), std::wstring::npos) << Utf8(message);
        PressButton(box, L"TAMAM");
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
        Handled();
        // What the service wrote stands.
        EXPECT_EQ(a_->Integer(c.check), 1);
        EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS WHERE STATUS = 1"), 0);
    }

    // The next click writes afresh.
    ConfirmUpdate();
    ExpectNoBox();
    EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS WHERE NAME = 'TulvaroDownload' AND STATUS = 1"), 1);
}

// The database server stopped for real (pg_ctl, fast: the console's session ends with it) between two clicks,
// and while the console's update waits for a row lock that the test holds. Each time: the standard error box
// with the driver's reason, the row as it was, and the next click after the server is back writes.
TEST_F(UpdateRequest, AStoppedServerFailsClearlyAndTheNextClickAfterItsReturnWrites) {
    SendServer(Login{});
    ConfirmUpdate();
    ExpectNoBox();
    a_->Execute(u"UPDATE PROGRAMSTATUS SET STATUS = 0");

    {
        SCOPED_TRACE("stopped between two clicks");
        a_.reset();
        StoppedServer stopped;
        ASSERT_TRUE(stopped.Stopped()) << "pg_ctl stop failed";
        const std::wstring message = ConfirmUpdateExpectingError();
        EXPECT_NE(message.find(L"Veritabanına bağlanılamadı."), std::wstring::npos) << Utf8(message);
        EXPECT_NE(message.find(L"[08"), std::wstring::npos) << Utf8(message);
        ASSERT_TRUE(stopped.Restart()) << "pg_ctl start failed";
        a_ = std::make_unique<TestDatabase>(u"pelorin_a");
        EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS WHERE STATUS = 0"), 1);
        ConfirmUpdate();
        ExpectNoBox();
        EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS WHERE STATUS = 1"), 1);
    }
    {
        SCOPED_TRACE("stopped while the update waits for a row lock");
        a_->Execute(u"UPDATE PROGRAMSTATUS SET STATUS = 0");
        auto service = ConfirmWhileTheRowIsLocked();
        ASSERT_NE(service, nullptr);
        // The test's transaction keeps the lock until the server ends it: a disconnect first would let the
        // update through.
        a_.reset();
        StoppedServer stopped;
        ASSERT_TRUE(stopped.Stopped()) << "pg_ctl stop failed";
        ASSERT_TRUE(WaitUntil([&] { return ErrorBox() != nullptr; })) << "no error box";
        const HWND box = ErrorBox();
        EXPECT_TRUE(HasIcon(box));
        const std::wstring message = DialogMessageOf(box);
        EXPECT_NE(message.find(L"\n["), std::wstring::npos) << "no SQLSTATE: " << Utf8(message);
        // The update never came to its row count: nothing may claim that another writer was first.
        EXPECT_EQ(message.find(L"başkası tarafından"), std::wstring::npos) << Utf8(message);
        PressButton(box, L"TAMAM");
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
        Handled();
        service.reset();

        ASSERT_TRUE(stopped.Restart()) << "pg_ctl start failed";
        a_ = std::make_unique<TestDatabase>(u"pelorin_a");
        EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS"), 1);
        EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS WHERE STATUS = 0"), 1) << "a half-written row";
        ConfirmUpdate();
        ExpectNoBox();
        EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS WHERE NAME = 'TulvaroDownload' AND STATUS = 1"), 1);
    }
}

// A server that takes the connection and never answers: the login gives up at its bound, the box says why, nothing
// is written, and the next click with the real server's settings writes.
TEST_F(UpdateRequest, ALoginThatGetsNoAnswerEndsAtItsBound) {
    SilentServer silent("127.0.0.3", ServerPort());
    ASSERT_TRUE(silent.Listening()) << "no listener on 127.0.0.3:" << ServerPort();
    Login quiet;
    quiet.server = u"127.0.0.3";
    SendServer(quiet);
    const std::wstring message = ConfirmUpdateExpectingError(kPastTheBound);
    EXPECT_EQ(silent.Accepted(), 1u) << "the console did not reach the silent server";
    EXPECT_TRUE(message.starts_with(L"Veritabanına bağlanılamadı.\n")) << Utf8(message);
    // psqlODBC passes the bound to libpq as connect_timeout, and says so in libpq's words.
    EXPECT_NE(message.find(L"timeout expired"), std::wstring::npos) << Utf8(message);
    EXPECT_EQ(message.find(AsWide(kConsolePassword)), std::wstring::npos) << "the password is shown";
    EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS"), 0);

    ExpectALaterClickToWrite();
}

// A driver that reports the time-out as HYT00, as Microsoft's SQL Server drivers do: FreeTDS, named by the
// console's Driver key, before the same kind of silent server at SQL Server's port. The box then says in Turkish
// that the server did not answer within the bound.
TEST_F(UpdateRequest, ATimeOutThatTheDriverReportsAsSuchIsSaidInTurkish) {
    SilentServer silent("127.0.0.3", 1433);
    ASSERT_TRUE(silent.Listening()) << "no listener on 127.0.0.3:1433";
    WriteConsoleSettings("Driver=FreeTDS\r\n");
    Login quiet;
    quiet.server = u"127.0.0.3";
    SendServer(quiet);
    const std::wstring message = ConfirmUpdateExpectingError(kPastTheBound);
    EXPECT_GE(silent.Accepted(), 1u) << "the console did not reach the silent server";
    EXPECT_TRUE(message.starts_with(L"Veritabanına bağlanılamadı.\nSunucu 15 saniye içinde yanıt vermedi.\n"))
        << Utf8(message);
    EXPECT_NE(message.find(L"[HYT00]"), std::wstring::npos) << Utf8(message);
    EXPECT_EQ(message.find(AsWide(kConsolePassword)), std::wstring::npos) << "the password is shown";

    WriteConsoleSettings("");
    ExpectALaterClickToWrite();
}

// The service holds the row's lock for longer than a statement may wait: the update gives up at its bound, the box
// says why, the row stays as the service left it, and once the lock has gone the next click writes.
TEST_F(UpdateRequest, AnUpdateThatWaitsForALockEndsAtItsBound) {
    a_->Execute(u"INSERT INTO PROGRAMSTATUS (NAME, STATUS) VALUES ('TulvaroDownload', 0)");
    SendServer(Login{});
    const auto service = ConfirmWhileTheRowIsLocked();
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ErrorBox() != nullptr; }, kPastTheBound)) << "no error box";
    const HWND box = ErrorBox();
    const std::wstring message = DialogMessageOf(box);
    EXPECT_TRUE(message.starts_with(L"Veritabanı komutu çalıştırılamadı.\n")) << Utf8(message);
    // psqlODBC passes the bound to the server as statement_timeout, which cancels the statement.
    EXPECT_NE(message.find(L"statement timeout"), std::wstring::npos) << Utf8(message);
    EXPECT_EQ(message.find(L"başkası tarafından"), std::wstring::npos) << Utf8(message);
    PressButton(box, L"TAMAM");
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
    Handled();
    service->Commit();
    EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS WHERE STATUS = 0"), 1);

    ExpectALaterClickToWrite();
}

constexpr wchar_t kTakenKeys[] =
    L"Options yalnızca şu anahtarları alır: Encrypt, TrustServerCertificate, HostNameInCertificate, ServerCertificate, "
    L"Language, App, WSID (Microsoft'un SQL Server sürücüleri) ve SSLmode (psqlODBC).";

// [Database] Options, read at each write, takes only keys known to change neither where the console logs in, nor as
// whom, nor what runs at login. Refused, each with the standard error box that names the file, the key, the entry
// and what is taken, and shows no value it does not take: psqlODBC's ways round that (pqopt naming another host,
// ConnSettings running SQL at login, and its abbreviation A6, its log files), the console's own keys, a value
// outside its key's rule, a text that breaks the rules. Nothing reaches a listener on 127.0.0.2 at the server's
// port, the real server sees no connection of the console, and the row the service keeps stays as it was.
TEST_F(UpdateRequest, OptionsThatCouldLeadTheLoginElsewhereOrRunSqlAreRefusedBeforeAnyConnection) {
    SilentServer elsewhere("127.0.0.2", ServerPort());
    ASSERT_TRUE(elsewhere.Listening()) << "no listener on 127.0.0.2:" << ServerPort();
    a_->Execute(u"INSERT INTO PROGRAMSTATUS (NAME, STATUS, NOTE) VALUES ('TulvaroDownload', 0, 'kept')");
    const struct {
        const char* what;
        std::string options;
        std::wstring_view shown;
        std::wstring_view reason;
        bool namesTheTakenKeys;
    } refused[] = {
        {"another host", "pqopt={hostaddr=127.0.0.2}", L"pqopt=(gizli)", L"\"pqopt\" anahtarı alınmaz", true},
        {"SQL at login",
         "ConnSettings={DELETE FROM PROGRAMSTATUS}",
         L"ConnSettings=(gizli)",
         L"\"ConnSettings\" anahtarı alınmaz",
         true},
        {"SQL at login, abbreviated",
         "Encrypt=yes;A6={DELETE FROM PROGRAMSTATUS}",
         L"Encrypt=yes;A6=(gizli)",
         L"\"A6\" anahtarı alınmaz",
         true},
        {"a secret for libpq",
         "App=Konsol;pqopt={sslpassword=Gizli-Parola-9}",
         L"App=Konsol;pqopt=(gizli)",
         L"\"pqopt\" anahtarı alınmaz",
         true},
        {"log files", "Debug=1;CommLog=1", L"Debug=(gizli);CommLog=(gizli)", L"\"Debug\" anahtarı alınmaz", true},
        {"a server of the console's own",
         "SSLmode=disable;Servername=127.0.0.2",
         L"SSLmode=disable;Servername=(gizli)",
         L"\"Servername\" konsolun kendi bağlantı ayarıdır",
         true},
        {"a login of the console's own",
         "UID=postgres;PWD=Gizli-Parola-9",
         L"UID=(gizli);PWD=(gizli)",
         L"\"UID\" konsolun kendi bağlantı ayarıdır",
         true},
        {"a value outside its rule",
         "Encrypt=Gizli-Parola-9",
         L"Encrypt=(gizli)",
         L"\"Encrypt\" değeri yes, no, true, false, mandatory, optional ya da strict olmalı.",
         false},
        {"a text that breaks the rules",
         "Encrypt=yes;Gizli-Parola-9",
         L"Encrypt=yes;(gizli)",
         L"2. girdi anahtar=değer biçiminde değil.",
         false},
    };
    SendServer(Login{});
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        WriteConsoleSettings("Options=" + c.options + "\r\n");
        const std::wstring message = ConfirmUpdateExpectingError();
        EXPECT_NE(message.find(L"\\PelorinConsole.ini: [Database] Options=\"" + std::wstring(c.shown) +
                               L"\" geçersiz; " + std::wstring(c.reason)),
                  std::wstring::npos)
            << Utf8(message);
        if (c.namesTheTakenKeys) {
            EXPECT_NE(message.find(kTakenKeys), std::wstring::npos) << Utf8(message);
        }
        for (const std::wstring_view secret : {L"127.0.0.2", L"DELETE", L"Gizli-Parola-9", L"postgres"})
            EXPECT_EQ(message.find(secret), std::wstring::npos) << Utf8(message);
        EXPECT_EQ(elsewhere.Accepted(), 0u) << "the console went to 127.0.0.2";
        EXPECT_EQ(ConsoleConnections(), 0);
        EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS"), 1);
        EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS WHERE NAME = 'TulvaroDownload' AND STATUS = 0 AND "
                              u"NOTE = 'kept'"),
                  1);
    }

    WriteConsoleSettings("");
    ExpectALaterClickToWrite();
}

// The keys that are taken reach the driver: psqlODBC passes over those of Microsoft's drivers (the flag is written)
// and takes SSLmode, which against this server, which has no SSL, writes with "disable" and is refused by the
// driver itself with "require".
TEST_F(UpdateRequest, OptionsThatAreTakenReachTheDriver) {
    const struct {
        const char* what;
        std::string options;
        std::wstring_view refusal; // the driver's words; empty: the flag is written
    } cases[] = {
        {"the keys of SQL Server's drivers",
         "Encrypt=Strict; TrustServerCertificate=yes;HostNameInCertificate=db.site.local;"
         "ServerCertificate=C:\\certs\\db.cer;Language=us_english;App=Pelorin Konsol;WSID=KASA-1",
         L""},
        {"no SSL", "sslmode=Disable", L""},
        {"SSL required", "SSLmode=require", L"server does not support SSL"},
    };
    SendServer(Login{});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        a_->Execute(u"DELETE FROM PROGRAMSTATUS");
        WriteConsoleSettings("Options=" + c.options + "\r\n");
        if (c.refusal.empty()) {
            ConfirmUpdate();
            ExpectNoBox();
            EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS WHERE NAME = 'TulvaroDownload' AND STATUS = 1"),
                      1);
        } else {
            const std::wstring message = ConfirmUpdateExpectingError();
            EXPECT_TRUE(message.starts_with(L"Veritabanına bağlanılamadı.\n")) << Utf8(message);
            EXPECT_NE(message.find(c.refusal), std::wstring::npos) << Utf8(message);
            EXPECT_EQ(message.find(AsWide(kConsolePassword)), std::wstring::npos) << "the password is shown";
            EXPECT_EQ(a_->Integer(u"SELECT count(*) FROM PROGRAMSTATUS"), 0);
        }
    }
}

// PROGRAMSTATUS as a view whose trigger writes the row and counts none of it, as a driver that reports the count
// as unknown or a trigger under SQL Server's NOCOUNT leaves the console without a count of one; the table comes
// back for the next test whatever happens here.
class UncountedWrites {
public:
    explicit UncountedWrites(TestDatabase& db) : db_(db) {
        db_.Execute(u"ALTER TABLE PROGRAMSTATUS RENAME TO PROGRAMSTATUS_ROWS");
        db_.Execute(u"CREATE VIEW PROGRAMSTATUS AS SELECT * FROM PROGRAMSTATUS_ROWS");
        db_.Execute(u"GRANT SELECT, INSERT, UPDATE ON PROGRAMSTATUS TO pelorin_console");
        db_.Execute(u"CREATE OR REPLACE FUNCTION write_uncounted() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                    u"UPDATE PROGRAMSTATUS_ROWS SET STATUS = NEW.STATUS WHERE PROGRAMSTATUSID = OLD.PROGRAMSTATUSID; "
                    u"RETURN NULL; END $$");
        db_.Execute(u"CREATE TRIGGER uncounted INSTEAD OF UPDATE ON PROGRAMSTATUS FOR EACH ROW "
                    u"EXECUTE FUNCTION write_uncounted()");
    }
    ~UncountedWrites() {
        db_.Execute(u"DROP VIEW PROGRAMSTATUS");
        db_.Execute(u"ALTER TABLE PROGRAMSTATUS_ROWS RENAME TO PROGRAMSTATUS");
    }
    UncountedWrites(const UncountedWrites&) = delete;
    UncountedWrites& operator=(const UncountedWrites&) = delete;

private:
    TestDatabase& db_;
};

TEST_F(UpdateRequest, ARowWrittenButNotCountedIsReadBackAndReportedAsWritten) {
    a_->Execute(u"INSERT INTO PROGRAMSTATUS (NAME, STATUS) VALUES ('TulvaroDownload', 0)");
    const UncountedWrites uncounted(*a_);
    SendServer(Login{});
    ConfirmUpdate();
    ExpectNoBox();
    EXPECT_EQ(a_->Integer(u"SELECT STATUS FROM PROGRAMSTATUS_ROWS WHERE NAME = 'TulvaroDownload'"), 1);

    // Not written and not counted: the row read back still holds what was there, so it is a conflict.
    a_->Execute(u"CREATE OR REPLACE FUNCTION write_uncounted() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                u"RETURN NULL; END $$");
    a_->Execute(u"UPDATE PROGRAMSTATUS_ROWS SET STATUS = 0");
    const std::wstring message = ConfirmUpdateExpectingError();
    EXPECT_NE(message.find(L"başkası tarafından değiştirildi ya da silindi"), std::wstring::npos) << Utf8(message);
    EXPECT_EQ(a_->Integer(u"SELECT STATUS FROM PROGRAMSTATUS_ROWS WHERE NAME = 'TulvaroDownload'"), 0);
}

} // namespace

namespace {

// [Database] Driver in PelorinConsole.ini names the driver: here SQLite's, the demo's, with a database file
// of the test's own. An empty setting is refused with the file and the key named, and nothing is written.
TEST(DriverSetting, NamesTheDriverThatTheConsoleConnectsWith) {
    ScratchFolder data(L"pelorin-sqlite");
    const std::u16string file = HostPathOf(data.PathOf(L"flags.db"));
    ASSERT_FALSE(file.empty());
    {
        OdbcConnection database;
        database.Open(BuildConnectionString(u"SQLite3", {u"", file, u"", u""}));
        OdbcStatement create(database,
                             u"CREATE TABLE PROGRAMSTATUS (PROGRAMSTATUSID INTEGER PRIMARY KEY AUTOINCREMENT, "
                             u"NAME VARCHAR(40), STATUS INTEGER)");
        create.Execute();
    }
    const auto countRaised = [&] {
        OdbcConnection database;
        database.Open(BuildConnectionString(u"SQLite3", {u"", file, u"", u""}));
        OdbcStatement count(database,
                            u"SELECT count(*) FROM PROGRAMSTATUS WHERE NAME = 'TulvaroDownload' AND STATUS = 1");
        count.Execute();
        return count.Fetch() ? count.Integer(1).value_or(-1) : -1;
    };

    const struct {
        const char* what;
        std::string driverLine;
        int raised;
    } cases[] = {
        {"empty driver", "Driver=\r\n", 0},
        {"SQLite", "Driver=SQLite3\r\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConsoleSession session(TestSettingsText() + "[Database]\r\n" + c.driverLine);
        ASSERT_TRUE(session.Start());
        session.Service().Send(
            FieldMessage({u"SERVER", u"localhost", file, u"", u"", u"", u"", u"", u"", u"", u"4.2", u"118", u"44450"}));
        ASSERT_TRUE(session.SyncThroughEdit1());
        ASSERT_TRUE(ClickToolbarButton(session.Control(L"ToolBar1"), 0));
        const HWND question = WaitForDialog(session.Process().Id(), L"Onay");
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(PressButton(question, L"&Evet"));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question); }));
        ASSERT_TRUE(SelectTabByKeys(session.Control(L"PageControl1"), 1));
        const auto boxes = DialogsOf(session.Process().Id());
        if (c.raised == 0) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(TextOf(boxes[0]), kErrorCaption);
            const std::wstring message = DialogMessageOf(boxes[0]);
            EXPECT_NE(message.find(L"PelorinConsole.ini: [Database] Driver"), std::wstring::npos) << Utf8(message);
            PressButton(boxes[0], L"TAMAM");
        } else {
            EXPECT_TRUE(boxes.empty()) << Utf8(DialogMessageOf(boxes[0]));
        }
        EXPECT_EQ(countRaised(), c.raised);
    }
}

} // namespace
