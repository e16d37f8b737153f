// The console as a screen reader hears it: the win events that the real console raises, hooked from this process
// out of context as a screen reader hooks them, and the accessible names of its controls. The service's console
// port is held by a program of its own that passes on what reaches it, so that the service's going can be caused
// by ending that program.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>
#include <oleacc.h>

#include "ConsoleSession.h"
#include "WinePath.h"
#include "base/Handles.h"

namespace console_test {
namespace {

using namespace harness;

// EVENT_OBJECT_LIVEREGIONCHANGED, in the headers only for programs for Windows 8 and later.
constexpr DWORD kLiveRegionChanged = 0x8019;

// Where the program holding the service's console port passes on what reaches it.
constexpr std::uint16_t kRelayedPort = 44479;

const wchar_t* const kPrograms[] = {L"Halvar", L"Pennick", L"Sorvent", L"Tamrisk"};
const wchar_t* const kLamps[] = {
    L"PanelHalvarStatus", L"PanelPennickStatus", L"PanelSorventStatus", L"PanelTamriskStatus"};

// The accessible name of (window, object, child), as a client asks for it; "<none>" when no object answers.
std::wstring NameOf(HWND window, LONG object, LONG child) {
    IAccessible* accessible = nullptr;
    VARIANT which{};
    if (FAILED(AccessibleObjectFromEvent(
            window, static_cast<DWORD>(object), static_cast<DWORD>(child), &accessible, &which)) ||
        accessible == nullptr)
        return L"<none>";
    std::wstring text = L"<no name>";
    BSTR name = nullptr;
    if (SUCCEEDED(accessible->get_accName(which, &name)) && name) {
        text = name;
        SysFreeString(name);
    }
    VariantClear(&which);
    accessible->Release();
    return text;
}

std::wstring NameOf(HWND control) { return NameOf(control, OBJID_CLIENT, CHILDID_SELF); }

struct HeardEvent {
    HWND window;
    std::wstring name; // the object's name as a client read it right after the event
};

// One kind of win event from one process, as a screen reader hears it: hooked out of context on a thread of its
// own (every process hooked, then filtered by process id), each event's object asked for its name once the
// callback has returned, since asking inside it would re-enter.
class HeardEvents {
public:
    HeardEvents(DWORD processId, DWORD event) : processId_(processId), event_(event) {
        std::promise<bool> hooked;
        std::future<bool> ready = hooked.get_future();
        thread_ = std::thread([this, &hooked] { Run(hooked); });
        hooked_ = ready.get();
    }
    ~HeardEvents() {
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
    HeardEvents(const HeardEvents&) = delete;
    HeardEvents& operator=(const HeardEvents&) = delete;

    bool Hooked() const { return hooked_; }

    // The oldest event not yet taken, waiting up to timeout for one.
    std::optional<HeardEvent> Next(std::chrono::milliseconds timeout = kPatience) {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, timeout, [this] { return !heard_.empty(); })) return std::nullopt;
        HeardEvent next = std::move(heard_.front());
        heard_.pop_front();
        return next;
    }

private:
    struct Raised {
        HWND window;
        LONG object, child;
    };
    static constexpr UINT kResolve = WM_APP + 1;
    static inline thread_local HeardEvents* listening_ = nullptr;

    static void CALLBACK OnEvent(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
        HeardEvents* self = listening_;
        DWORD process = 0;
        if (!self || window == nullptr) return;
        GetWindowThreadProcessId(window, &process);
        if (process != self->processId_) return;
        self->raised_.push_back({window, object, child});
        PostThreadMessageW(self->threadId_, kResolve, 0, 0);
    }

    void Run(std::promise<bool>& hooked) {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue, for the posts
        threadId_ = GetCurrentThreadId();
        listening_ = this;
        const HWINEVENTHOOK hook =
            SetWinEventHook(event_, event_, nullptr, &OnEvent, 0, 0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
        hooked.set_value(hook != nullptr);
        while (hook && GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (message.message == kResolve) {
                std::vector<Raised> raised;
                raised.swap(raised_);
                for (const Raised& one : raised) {
                    HeardEvent heard{one.window, NameOf(one.window, one.object, one.child)};
                    std::lock_guard lock(mutex_);
                    heard_.push_back(std::move(heard));
                    arrived_.notify_all();
                }
            }
            DispatchMessageW(&message);
        }
        if (hook) UnhookWinEvent(hook);
        listening_ = nullptr;
        if (SUCCEEDED(com)) CoUninitialize();
    }

    const DWORD processId_;
    const DWORD event_;
    DWORD threadId_ = 0;
    bool hooked_ = false;
    std::vector<Raised> raised_; // the hook thread's own
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<HeardEvent> heard_;
    std::thread thread_;
};

// A console whose service's console port another program of this test holds, passing on to the played service
// what reaches it; the live-region events of the console heard from the start.
class HeardConsole : public ::testing::Test {
protected:
    void SetUp() override {
        com_ = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        folder_.WriteFile(L"PelorinConsole.ini", TestSettingsText());
        ASSERT_TRUE(HoldServicePort());
        ASSERT_TRUE(console_.Start(exe_));
        live_.emplace(console_.Id(), kLiveRegionChanged);
        ASSERT_TRUE(live_->Hooked());
    }

    void TearDown() override {
        live_.reset();
        console_.End();
        if (SUCCEEDED(com_)) CoUninitialize();
    }

    ::testing::AssertionResult HoldServicePort() {
        const std::wstring readyName = L"PelorinHeardPortHeld" + std::to_wstring(GetCurrentProcessId());
        const UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, readyName.c_str()));
        holder_ = AppProcess::Launch(
            WinePathFromHost(PORT_HOLDER_EXE), {}, readyName + L" 44446 " + std::to_wstring(kRelayedPort));
        if (!ready || WaitForSingleObject(ready.Get(), 10000) != WAIT_OBJECT_0)
            return ::testing::AssertionFailure() << "the service's console port was not taken";
        return ::testing::AssertionSuccess();
    }

    HWND Lamp(std::size_t row) const { return console_.Control(kLamps[row]); }

    // The next live-region event is the lamp's, under that name.
    ::testing::AssertionResult Heard(std::size_t row, const std::wstring& name) {
        const std::optional<HeardEvent> heard = live_->Next();
        if (!heard)
            return ::testing::AssertionFailure() << "no live-region event where " << Printable(name) << " was due";
        if (heard->window != Lamp(row) || heard->name != name) {
            wchar_t which[64] = L"";
            for (std::size_t other = 0; other < std::size(kLamps); ++other)
                if (heard->window == Lamp(other)) wcscpy_s(which, kLamps[other]);
            return ::testing::AssertionFailure() << "heard " << Printable(heard->name) << " on " << Printable(which)
                                                 << " where " << Printable(name) << " was due";
        }
        return ::testing::AssertionSuccess();
    }

    // Every lamp heard once, in row order: the program's name followed by its state and then by suffix.
    ::testing::AssertionResult HeardEveryLamp(const wchar_t* const (&states)[4], const std::wstring& suffix = {}) {
        for (std::size_t row = 0; row < std::size(kLamps); ++row) {
            const std::wstring name = kPrograms[row] + std::wstring(L": ") + states[row] + suffix;
            if (auto heard = Heard(row, name); !heard) return heard << " (row " << row << ")";
        }
        return ::testing::AssertionSuccess();
    }

    HRESULT com_ = E_FAIL;
    ScratchFolder folder_{L"pelorin-console"};
    std::wstring exe_ = folder_.CopyIn(BuiltConsoleExe());
    FakeService service_{TestSecret(), kRelayedPort};
    AppProcess holder_;
    ConsoleRun console_;
    std::optional<HeardEvents> live_;
};

constexpr wchar_t kRunning[] = L"çalışıyor";
constexpr wchar_t kNotRunning[] = L"çalışmıyor";
constexpr wchar_t kNotYet[] = L"henüz bildirilmedi";

TEST_F(HeardConsole, EachLampChangeIsHeardOnceOnItsLampByProgramAndStateAndAnUnchangedLampNotAtAll) {
    // Before any report the silver lamps say "Çalışmıyor", and their names say that nothing is known yet.
    for (std::size_t row = 0; row < std::size(kLamps); ++row) {
        EXPECT_EQ(console_.Text(kLamps[row]), L"Çalışmıyor");
        EXPECT_EQ(NameOf(Lamp(row)), kPrograms[row] + std::wstring(L": ") + kNotYet);
    }
    // The first report changes every lamp, silver to red under the same caption included.
    service_.Send(u"PRGSTAT:KIRMIZI:YESIL:YESIL:YESIL:");
    ASSERT_TRUE(HeardEveryLamp({kNotRunning, kRunning, kRunning, kRunning}));
    service_.Send(u"PRGSTAT:YESIL:YESIL:YESIL:YESIL:");
    ASSERT_TRUE(Heard(0, L"Halvar: çalışıyor"));
    // Halvar stops: one event on its lamp. The same report again, then one that stops Pennick: Pennick's event
    // comes next, with none of Halvar's before it.
    service_.Send(u"PRGSTAT:KIRMIZI:YESIL:YESIL:YESIL:");
    ASSERT_TRUE(Heard(0, L"Halvar: çalışmıyor"));
    EXPECT_EQ(console_.Text(kLamps[0]), L"Çalışmıyor");
    service_.Send(u"PRGSTAT:KIRMIZI:YESIL:YESIL:YESIL:");
    service_.Send(u"PRGSTAT:KIRMIZI:KIRMIZI:YESIL:YESIL:");
    EXPECT_TRUE(Heard(1, L"Pennick: çalışmıyor"));
    EXPECT_EQ(NameOf(Lamp(0)), L"Halvar: çalışmıyor");
}

TEST_F(HeardConsole, TheServiceGoingAndComingBackIsHeardOnEveryLampItMakesStale) {
    service_.Send(u"PRGSTAT:KIRMIZI:YESIL:YESIL:KIRMIZI:");
    ASSERT_TRUE(HeardEveryLamp({kNotRunning, kRunning, kRunning, kNotRunning}));
    // The service ends: each lamp now tells the last report of a service that is gone.
    holder_.Kill();
    ASSERT_TRUE(HeardEveryLamp({kNotRunning, kRunning, kRunning, kNotRunning}, L"; servis çalışmıyor"));
    // A report that comes while the service is seen gone (a datagram late on its way) changes Halvar alone, and
    // its name still says that the service is gone.
    service_.Send(u"PRGSTAT:YESIL:YESIL:YESIL:KIRMIZI:");
    ASSERT_TRUE(Heard(0, L"Halvar: çalışıyor; servis çalışmıyor"));
    // A service holds the port again.
    ASSERT_TRUE(HoldServicePort());
    ASSERT_TRUE(HeardEveryLamp({kRunning, kRunning, kRunning, kNotRunning}));
}

TEST_F(HeardConsole, BeforeAnyReportTheServiceGoingIsHeardWithNothingYetReported) {
    holder_.Kill();
    ASSERT_TRUE(HeardEveryLamp({kNotYet, kNotYet, kNotYet, kNotYet}, L"; servis çalışmıyor"));
}

// Every control an operator reaches says what it is for; on the companion rows it names its program.
TEST_F(HeardConsole, EveryReachableControlIsNamedForWhatItDoes) {
    struct Named {
        std::wstring control;
        std::wstring name;
    };
    std::vector<Named> cases = {
        {L"Memo1", L"Bağlantılar"},
        {L"Memo3", L"Dinleme Portları"},
        {L"MemoLog", L"Log"},
        {L"Edit1", L"Aktif Bağlantı Sayısı"},
        {L"BitBtn2", L"Ayarları Kaydet"},
        {L"BitBtn1", L"Kapat"},
        {L"ChkTcmbKurGetir", L"TCMB Kurlarını otomatik olarak veritabanına getir"},
    };
    const wchar_t* const browse[] = {L"Button1", L"Button2", L"Button3", L"Button4"};
    const wchar_t* const run[] = {L"BitBtnHalvarRun", L"BitBtnPennickRun", L"BitBtnSorventRun", L"BitBtnTamriskRun"};
    const wchar_t* const close[] = {L"BitBtn3", L"BitBtn4", L"BitBtn6", L"BitBtn5"};
    for (std::size_t row = 0; row < std::size(kPrograms); ++row) {
        const std::wstring program = kPrograms[row];
        cases.push_back({L"Edit" + program + L"DosyaYolu", program + L": Dosya yolu"});
        cases.push_back({browse[row], program + L": Dosya seç"});
        cases.push_back({L"Chk" + program + L"AutoRun", program + L": Otomatik çalıştır"});
        cases.push_back({L"Chk" + program + L"AutoRestart", program + L": Otomatik tekrar"});
        cases.push_back({run[row], program + L": Çalıştır/Yeniden Başlat"});
        cases.push_back({close[row], program + L": Kapat"});
    }
    for (const Named& c : cases) {
        const HWND control = console_.Control(c.control);
        ASSERT_NE(control, nullptr) << Printable(c.control);
        EXPECT_EQ(NameOf(control), c.name) << Printable(c.control);
    }
}

} // namespace
} // namespace console_test
