// The message boxes the console shows the operator and the boundary that turns an escaping failure into the
// standard error box. Each box is answered from a second thread, as a person would: find it, read it, press.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include <oleacc.h>

#include "AppProcess.h"
#include "ModalBox.h"
#include "NotificationArea.h"
#include "Wait.h"
#include "WineVersion.h"
#include "base/WinError.h"
#include "winui/Accessibility.h"
#include "winui/Art.h"
#include "winui/Controls.h"
#include "winui/Dialogs.h"
#include "winui/Form.h"
#include "winui/NotifyIcon.h"

namespace {

struct SeenBox {
    bool found = false;
    std::wstring message;
    std::vector<std::wstring> buttons;
    bool icon = false;
    std::wstring defaultButton; // the button drawn as the default one
};

// Waits on another thread for this process's box with the caption, records it and presses `answer`.
std::future<SeenBox> Answer(std::wstring caption, std::wstring answer) {
    return std::async(std::launch::async, [caption = std::move(caption), answer = std::move(answer)] {
        SeenBox seen;
        const HWND box = harness::WaitForDialog(GetCurrentProcessId(), caption);
        if (!box) return seen;
        seen.found = true;
        seen.message = harness::DialogMessageOf(box);
        seen.buttons = harness::ButtonTextsOf(box);
        seen.icon = harness::HasIcon(box);
        for (const std::wstring& text : seen.buttons)
            if (const HWND button = harness::FindButton(box, text);
                (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                seen.defaultButton = text;
        harness::PressButton(box, answer);
        return seen;
    });
}

TEST(MessageBoxes, StandardErrorBoxCarriesTheTitleAnErrorIconAndTamam) {
    auto answer = Answer(std::wstring(kApplicationTitle), L"TAMAM");
    ShowStandardError(nullptr, L"Sending to 127.0.0.1:0: refused");
    const SeenBox seen = answer.get();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.message, L"Sending to 127.0.0.1:0: refused");
    EXPECT_EQ(seen.buttons, std::vector<std::wstring>{L"TAMAM"});
    EXPECT_TRUE(seen.icon);
}

TEST(MessageBoxes, InformationBoxCarriesTheTitleAndTamam) {
    auto answer = Answer(std::wstring(kApplicationTitle), L"TAMAM");
    ShowInformation(nullptr, L"Ayarlar kaydedildi.");
    const SeenBox seen = answer.get();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.message, L"Ayarlar kaydedildi.");
    EXPECT_EQ(seen.buttons, std::vector<std::wstring>{L"TAMAM"});
}

TEST(MessageBoxes, ConfirmationIsYesOnlyForEvet) {
    struct Case {
        const wchar_t* press;
        bool expected;
    };
    for (const Case& c : {Case{L"&Evet", true}, Case{L"&Hayır", false}}) {
        auto answer = Answer(L"Onay", c.press);
        const bool result =
            Confirm(nullptr, L"Güncelleme işleminin (Pelorin) üzerinde çalıştırılmasını istiyor musunuz?");
        const SeenBox seen = answer.get();
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(seen.buttons, (std::vector<std::wstring>{L"&Evet", L"&Hayır"}));
        EXPECT_EQ(seen.defaultButton, L"&Evet");
    }
}

// This process's visible box whose message is message, once there is one.
HWND WaitForBoxSaying(std::wstring_view message) {
    HWND found = nullptr;
    harness::WaitUntil([&] {
        for (const HWND box : harness::DialogsOf(GetCurrentProcessId()))
            if (harness::DialogMessageOf(box) == message) found = box;
        return found != nullptr;
    });
    return found;
}

// What the thread's timer opens while the first box is open, as the console's poll timer does under a box.
thread_local bool (*t_secondBox)() = nullptr;
thread_local bool t_secondAnswer = false;

void CALLBACK OpenSecondBox(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    t_secondAnswer = t_secondBox();
}

TEST(MessageBoxes, ASecondBoxOpenedUnderTheFirstHasTurkishButtonsAndEachIsAnsweredByItsOwn) {
    const struct {
        const char* what;
        bool (*open)();
        const wchar_t* message;
        std::vector<std::wstring> buttons;
        const wchar_t* press;
        bool answer;
    } cases[] = {
        {"a second failure",
         [] {
             ShowStandardError(nullptr, L"second failure");
             return true;
         },
         L"second failure",
         {L"TAMAM"},
         L"TAMAM",
         true},
        {"a confirmation",
         [] { return Confirm(nullptr, L"second question?"); },
         L"second question?",
         {L"&Evet", L"&Hayır"},
         L"&Hayır",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto person = std::async(std::launch::async, [&c] {
            std::vector<std::vector<std::wstring>> seen;
            const HWND first = WaitForBoxSaying(L"first failure");
            const HWND second = WaitForBoxSaying(c.message);
            if (first == nullptr || second == nullptr) return seen;
            seen.push_back(harness::ButtonTextsOf(second));
            harness::PressButton(second, c.press);
            harness::WaitUntil([&] { return !IsWindow(second); });
            // Back in the first box, which must still be whole.
            seen.push_back(harness::ButtonTextsOf(first));
            harness::PressButton(first, L"TAMAM");
            return seen;
        });
        t_secondBox = c.open;
        t_secondAnswer = !c.answer;
        SetTimer(nullptr, 0, 50, &OpenSecondBox);
        ShowStandardError(nullptr, L"first failure");
        const auto seen = person.get();
        ASSERT_EQ(seen.size(), 2u) << "a box did not show";
        EXPECT_EQ(seen[0], c.buttons);
        EXPECT_EQ(seen[1], std::vector<std::wstring>{L"TAMAM"});
        EXPECT_EQ(t_secondAnswer, c.answer);
    }
    // Both hooks are gone and the next box is Turkish again.
    auto answer = Answer(L"Onay", L"&Evet");
    EXPECT_TRUE(Confirm(nullptr, L"third question?"));
    EXPECT_EQ(answer.get().buttons, (std::vector<std::wstring>{L"&Evet", L"&Hayır"}));
}

// A form whose handlers fail the way platform calls fail.
class FailingForm final : public Form {
public:
    int closes = 0;
    bool refuseClose = true;

protected:
    bool OnCommand(int id, int, HWND) override {
        if (id == 42) throw PlatformError(L"The socket layer refused the datagram (10022)");
        return false;
    }
    void OnClose() override {
        ++closes;
        if (refuseClose) throw PlatformError(L"OUT: could not be sent");
        DestroyWindow(Handle());
    }
    void OnDestroy() override { PostQuitMessage(0); }
};

TEST(FailureBoundary, AFailingHandlerShowsTheStandardErrorBoxAndTheWindowRunsOn) {
    FailingForm form;
    form.CreateForm(GetModuleHandleW(nullptr), L"PelorinBoundaryTest", L"Boundary", 200, 100, nullptr);

    auto answer = Answer(std::wstring(kApplicationTitle), L"TAMAM");
    SendMessageW(form.Handle(), WM_COMMAND, 42, 0);
    const SeenBox seen = answer.get();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.message, L"The socket layer refused the datagram (10022)");
    EXPECT_TRUE(IsWindow(form.Handle()));

    // A close whose handler fails is cancelled; the next close goes through.
    auto refused = Answer(std::wstring(kApplicationTitle), L"TAMAM");
    SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(refused.get().found);
    EXPECT_TRUE(IsWindow(form.Handle()));
    form.refuseClose = false;
    PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(form.RunMessageLoop(), 0);
    EXPECT_EQ(form.closes, 2);
    EXPECT_EQ(form.Handle(), nullptr);
}

// A form whose click fails and whose timer, set by the click, fails three times while the click's box is open.
class FailingTimerForm final : public Form {
public:
    std::atomic<int> timerFailures{0};

protected:
    bool OnCommand(int id, int, HWND) override {
        if (id != 42) return false;
        SetTimer(Handle(), 7, 20, nullptr);
        throw PlatformError(L"The click failed");
    }
    bool OnTimer(UINT_PTR id) override {
        if (id != 7) return false;
        const int failure = ++timerFailures;
        if (failure == 3) KillTimer(Handle(), 7);
        throw PlatformError(L"Timer failure " + std::to_wstring(failure));
    }
};

TEST(FailureBoundary, FailuresUnderAnOpenBoxWaitForItAndDoNotStackBoxes) {
    FailingTimerForm form;
    form.CreateForm(GetModuleHandleW(nullptr), L"PelorinStackedBoxTest", L"Boxes", 200, 100, nullptr);
    const DWORD self = GetCurrentProcessId();
    struct Seen {
        std::vector<std::wstring> messages;
        std::size_t mostBoxesAtOnce = 0;
        bool thirdBox = false;
    };
    auto answers = std::async(std::launch::async, [&] {
        Seen seen;
        for (int box = 0; box < 2; ++box) {
            const HWND shown = harness::WaitForDialog(self, kApplicationTitle);
            if (!shown) return seen;
            // The timer fails under the first box as the operator reads it.
            if (box == 0) harness::WaitUntil([&] { return form.timerFailures.load() == 3; });
            seen.mostBoxesAtOnce = std::max(seen.mostBoxesAtOnce, harness::DialogsOf(self).size());
            seen.messages.push_back(harness::DialogMessageOf(shown));
            harness::PressButton(shown, L"TAMAM");
            harness::WaitUntil([&] { return !IsWindow(shown); }, std::chrono::seconds(2));
        }
        seen.thirdBox = harness::WaitForDialog(self, kApplicationTitle, std::chrono::milliseconds(500)) != nullptr;
        // Boxes stacked by a faulty boundary are answered too, so that such a run fails instead of hanging.
        while (const HWND left = harness::WaitForDialog(self, kApplicationTitle, std::chrono::milliseconds(500)))
            harness::PressButton(left, L"TAMAM");
        return seen;
    });
    SendMessageW(form.Handle(), WM_COMMAND, 42, 0);
    // The failure kept under the box is shown once the box has gone, from the window's own messages.
    while (answers.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    const Seen seen = answers.get();
    EXPECT_EQ(seen.messages, (std::vector<std::wstring>{L"The click failed", L"Timer failure 3"}));
    EXPECT_EQ(seen.mostBoxesAtOnce, 1u);
    EXPECT_FALSE(seen.thirdBox);
    EXPECT_EQ(form.timerFailures.load(), 3);
}

// A form that waits on objects and notes each signal it hears of.
class WaitingForm final : public Form {
public:
    std::vector<HANDLE> heard;

protected:
    void OnObjectSignalled(HANDLE object) override { heard.push_back(object); }
};

// Handles this thread's messages, as a message loop does, until done() or for at most ms.
template <typename Done>
void HandleMessagesUntil(Done done, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < until) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Waits, handling nothing, until the message by which the form hears of a signalled object is in this thread's
// queue for the form's window; false when none comes within ms.
bool SignalQueued(const Form& form, int ms) {
    const UINT signalled = RegisterWindowMessageW(L"PelorinFormObjectSignalled");
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    MSG msg;
    while (!PeekMessageW(&msg, form.Handle(), signalled, signalled, PM_NOREMOVE)) {
        if (std::chrono::steady_clock::now() >= until) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
    }
    return true;
}

std::wstring CommandProcessor() {
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\cmd.exe";
}

TEST(ObjectWait, TheEndOfAProcessIsHeardOnceOnTheWindowsThread) {
    WaitingForm form;
    form.CreateForm(GetModuleHandleW(nullptr), L"PelorinObjectWaitTest", L"Wait", 200, 100, nullptr);
    // A real process that ends by itself.
    harness::AppProcess child = harness::AppProcess::Launch(CommandProcessor(), {}, L"/c exit 0");
    ASSERT_TRUE(form.WaitForObject(child.Handle()));
    ASSERT_TRUE(child.WaitForExit(std::chrono::milliseconds(20000)));
    HandleMessagesUntil([&] { return !form.heard.empty(); }, 5000);
    HandleMessagesUntil([] { return false; }, 200);
    EXPECT_EQ(form.heard, std::vector<HANDLE>{child.Handle()});
}

TEST(ObjectWait, AWaitReplacedOrEndedHearsNothingOfItsObject) {
    WaitingForm form;
    form.CreateForm(GetModuleHandleW(nullptr), L"PelorinObjectWaitTest", L"Wait", 200, 100, nullptr);
    UniqueHandle replaced(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    UniqueHandle current(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    UniqueHandle ended(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(replaced && current && ended);

    // Signalled just before it is replaced, its message already in the queue: that message is not taken.
    ASSERT_TRUE(form.WaitForObject(replaced.Get()));
    SetEvent(replaced.Get());
    ASSERT_TRUE(SignalQueued(form, 5000)) << "the signalled object's message never came";
    ASSERT_TRUE(form.WaitForObject(current.Get()));
    HandleMessagesUntil([] { return false; }, 200);
    EXPECT_TRUE(form.heard.empty());
    SetEvent(current.Get());
    HandleMessagesUntil([&] { return !form.heard.empty(); }, 5000);
    EXPECT_EQ(form.heard, std::vector<HANDLE>{current.Get()});

    // Ended before its object is signalled; the caller's handle may be closed at once.
    ASSERT_TRUE(form.WaitForObject(ended.Get()));
    ASSERT_TRUE(form.WaitForObject(nullptr));
    SetEvent(ended.Get());
    ended.Reset();
    HandleMessagesUntil([] { return false; }, 200);
    EXPECT_EQ(form.heard, std::vector<HANDLE>{current.Get()});
}

// What an accessibility client reads of a control: AccessibleObjectFromWindow, as a screen reader asks. Under
// Wine this works only inside the process that owns the window, so the controls are built here.
struct Heard {
    HRESULT found = E_FAIL;
    std::wstring name;
    LONG role = 0;
};

Heard HearControl(HWND control) {
    Heard heard;
    IAccessible* accessible = nullptr;
    heard.found = AccessibleObjectFromWindow(
        control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&accessible));
    if (FAILED(heard.found) || accessible == nullptr) return heard;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    if (SUCCEEDED(accessible->get_accName(self, &name)) && name) {
        heard.name = name;
        SysFreeString(name);
    }
    VARIANT role{};
    if (SUCCEEDED(accessible->get_accRole(self, &role)) && role.vt == VT_I4) heard.role = role.lVal;
    accessible->Release();
    return heard;
}

class PlainForm final : public Form {};

const ControlRow kNamedRows[] = {
    {.name = L"BitBtn3",
     .className = L"BUTTON",
     .parent = nullptr,
     .x = 8,
     .y = 8,
     .width = 63,
     .height = 25,
     .style = BS_PUSHBUTTON | WS_TABSTOP,
     .text = L"Kapat"},
    {.name = L"BitBtn4",
     .className = L"BUTTON",
     .parent = nullptr,
     .x = 8,
     .y = 40,
     .width = 63,
     .height = 25,
     .style = BS_PUSHBUTTON | WS_TABSTOP,
     .text = L"Kapat"},
    {.name = L"PanelHalvarStatus",
     .className = kPanelClass,
     .parent = nullptr,
     .x = 80,
     .y = 8,
     .width = 82,
     .height = 25,
     .text = L"Çalışmıyor"},
};

// The rows' names, in their order.
enum class NamedRow { BitBtn3, BitBtn4, PanelHalvarStatus };

} // namespace

template <>
inline constexpr bool kNamesControlRows<NamedRow> = true;

namespace {

// A form holding the rows above, on this thread.
struct NamedRowsForm {
    explicit NamedRowsForm(const wchar_t* windowClass) {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        form.CreateForm(instance, windowClass, L"Names", 200, 80, nullptr);
        RegisterContainerClasses(instance);
        AttachControlSet(form.Handle(), &controls);
        controls.Create(form.Handle(), kNamedRows, instance);
    }
    PlainForm form;
    ControlSet controls;
};

// A name is its row's place: it finds the control made from that row. A row that the layout does not hold is a
// mistake of the code: it must not pass as a null window, which every call would take quietly.
TEST(ControlNames, ANameFindsItsRowsControlAndARowTheLayoutDoesNotHoldFailsLoudly) {
    NamedRowsForm named(L"PelorinControlNamesTest");
    for (const NamedRow name : {NamedRow::BitBtn3, NamedRow::BitBtn4, NamedRow::PanelHalvarStatus}) {
        const ControlRow* row = named.controls.RowOf(named.controls[name]);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row, &kNamedRows[static_cast<std::size_t>(name)]);
    }
    try {
        (void)named.controls[static_cast<NamedRow>(std::size(kNamedRows))];
        ADD_FAILURE() << "a row beyond the layout gave a window";
    } catch (const std::logic_error& failure) {
        EXPECT_NE(std::string(failure.what()).find("row 3"), std::string::npos) << failure.what();
    }
    const ControlSet before;
    EXPECT_THROW((void)before[NamedRow::BitBtn3], std::logic_error);
}

// A window takes each picture at the nearest scale it is drawn for at or above its DPI, the largest above them all;
// a picture the art does not hold is a mistake of the code.
TEST(Art, APictureIsTakenAtTheNearestScaleAtOrAboveTheWindowsDpi) {
    const struct {
        UINT dpi;
        UINT taken;
    } cases[] = {{72, 96}, {96, 96}, {97, 120}, {120, 120}, {121, 144}, {144, 144}, {168, 192}, {192, 192}, {288, 192}};
    for (const auto& c : cases)
        EXPECT_EQ(ArtDpiFor(c.dpi), c.taken) << c.dpi << " DPI";
    const ArtPicture& side = ArtPictureNamed(L"SIDEPICTURE");
    EXPECT_EQ(ArtResourceName(side, 144), L"SIDEPICTURE_144");
    const SIZE at150 = ArtSize(side, 144);
    EXPECT_EQ(at150.cx, 224) << "149 × 1.5 rounds half away from zero, as MulDiv does";
    EXPECT_EQ(at150.cy, 504);
    EXPECT_THROW((void)ArtPictureNamed(L"SAVEGLYPHS"), std::logic_error);
    EXPECT_THROW((void)LoadArtImageList(GetModuleHandleW(nullptr), L"RUNGLYPH_144", 144), std::logic_error);
}

// The client asks from a thread of its own with COM of its own, as a screen reader's calls arrive from outside
// the window's thread; the window's thread has not started COM and answers while it pumps its messages.
Heard HearFromAnotherThread(HWND control) {
    auto heard = std::async(std::launch::async, [control] {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        Heard result = HearControl(control);
        if (SUCCEEDED(com)) CoUninitialize();
        return result;
    });
    HandleMessagesUntil([&] { return heard.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; },
                        120000);
    return heard.get();
}

TEST(AccessibleNames, SayWhichProgramAButtonOrALampActsOnAndFollowARename) {
    {
        NamedRowsForm named(L"PelorinAccessibleNamesTest");
        ControlSet& controls = named.controls;
        const HWND close = controls[NamedRow::BitBtn3];
        const HWND other = controls[NamedRow::BitBtn4];
        const HWND lamp = controls[NamedRow::PanelHalvarStatus];

        SetAccessibleName(close, L"Halvar: Kapat");
        SetAccessibleName(lamp, L"Halvar: Çalışmıyor");

        const Heard button = HearFromAnotherThread(close);
        ASSERT_EQ(button.found, S_OK);
        EXPECT_EQ(button.name, L"Halvar: Kapat");
        EXPECT_EQ(HearFromAnotherThread(lamp).name, L"Halvar: Çalışmıyor");
        // A control that was given no name is heard by its caption; apart from the name, a named one is heard as
        // the same kind of control.
        const Heard unnamed = HearFromAnotherThread(other);
        EXPECT_EQ(unnamed.name, L"Kapat");
        EXPECT_EQ(button.role, unnamed.role);

        SetAccessibleName(lamp, L"Halvar: Çalışıyor");
        EXPECT_EQ(HearFromAnotherThread(lamp).name, L"Halvar: Çalışıyor");
        // Controls destroyed with their names take the names with them.
        DestroyWindow(lamp);
        EXPECT_FALSE(IsWindow(lamp));
    }
}

// A name change as a screen reader hears it: EVENT_OBJECT_NAMECHANGE on the control's client object, hooked out of
// context as a screen reader hooks it (every process, the control picked out by its window).
std::vector<HWND> toldNames;
HWND toldNamesOf = nullptr;

void CALLBACK HearNameChange(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (window == toldNamesOf && object == OBJID_CLIENT && child == CHILDID_SELF) toldNames.push_back(window);
}

// Windows tells of a new window text by itself: a name given with a new text is not told a second time, and a
// name given again unchanged is not told at all. That nothing was told shows by the one told after it coming first.
TEST(AccessibleNames, TellANewNameOnceAndNeverBesideTheWindowTextsOwnTelling) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        NamedRowsForm named(L"PelorinAccessibleNameEventsTest");
        ShowWindow(named.form.Handle(), SW_SHOWNOACTIVATE);
        const HWND lamp = named.controls[NamedRow::PanelHalvarStatus];
        SetAccessibleName(lamp, L"Halvar: henüz bildirilmedi");
        toldNames.clear();
        toldNamesOf = lamp;
        const HWINEVENTHOOK hook = SetWinEventHook(
            EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, &HearNameChange, 0, 0, WINEVENT_OUTOFCONTEXT);
        ASSERT_NE(hook, nullptr);

        SetAccessibleName(lamp, L"Halvar: henüz bildirilmedi");
        SetAccessibleName(lamp, L"Halvar: çalışıyor", NameTold::ByWindowText);
        SetAccessibleName(lamp, L"Halvar: çalışıyor; servis çalışmıyor");
        HandleMessagesUntil([] { return !toldNames.empty(); }, 5000);
        EXPECT_EQ(toldNames, std::vector<HWND>{lamp});
        // The name told is the last one given.
        EXPECT_EQ(HearFromAnotherThread(lamp).name, L"Halvar: çalışıyor; servis çalışmıyor");
        UnhookWinEvent(hook);
        toldNamesOf = nullptr;
    }
    if (SUCCEEDED(com)) CoUninitialize();
}

// A client that holds two interfaces of one accessible object must be able to tell that they are one object:
// each answers IUnknown with the same pointer, and the window interface leads back to the named object.
TEST(AccessibleNames, KeepOneObjectBehindEveryInterface) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        NamedRowsForm named(L"PelorinAccessibleIdentityTest");
        const HWND close = named.controls[NamedRow::BitBtn3];
        SetAccessibleName(close, L"Halvar: Kapat");

        IAccessible* accessible = nullptr;
        ASSERT_EQ(AccessibleObjectFromWindow(
                      close, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&accessible)),
                  S_OK);
        IUnknown* identity = nullptr;
        ASSERT_EQ(accessible->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);

        IOleWindow* window = nullptr;
        ASSERT_EQ(accessible->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)), S_OK);
        HWND reported = nullptr;
        EXPECT_EQ(window->GetWindow(&reported), S_OK);
        EXPECT_EQ(reported, close);
        IUnknown* windowIdentity = nullptr;
        ASSERT_EQ(window->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&windowIdentity)), S_OK);
        EXPECT_EQ(windowIdentity, identity);

        IAccessible* back = nullptr;
        ASSERT_EQ(window->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&back)), S_OK);
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        ASSERT_EQ(back->get_accName(self, &name), S_OK);
        EXPECT_STREQ(name, L"Halvar: Kapat");
        SysFreeString(name);

        back->Release();
        windowIdentity->Release();
        window->Release();
        identity->Release();
        accessible->Release();
    }
    if (SUCCEEDED(com)) CoUninitialize();
}

// The icon's owner: a window of its own that no test shows.
class IconOwner {
public:
    IconOwner()
        : window_(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr)) {}
    ~IconOwner() { DestroyWindow(window_); }
    IconOwner(const IconOwner&) = delete;
    IconOwner& operator=(const IconOwner&) = delete;
    HWND Get() const { return window_; }

private:
    HWND window_;
};

// Longer than the shell keeps.
const std::wstring kLongTip = L"Pelorin Console: " + std::wstring(150, L'\x15F');

// The tooltip is cut once, where it is shown, to the characters the shell keeps; what is shown is known by what it
// was given, cut or not.
TEST(NotifyIcon, CutsATooltipToWhatTheShellKeepsAndKnowsWhatItShows) {
    static_assert(NotifyIcon::kTipLength == 127, "NOTIFYICONDATAW's szTip holds 128 characters with the NUL");
    const IconOwner owner;
    ASSERT_NE(owner.Get(), nullptr);
    const HICON picture = LoadIconW(nullptr, IDI_APPLICATION);
    const HICON other = LoadIconW(nullptr, IDI_WARNING);
    NotifyIcon icon(owner.Get(), 1, WM_APP + 1);
    EXPECT_FALSE(icon.Shows(picture, kLongTip)) << "nothing shown yet";
    icon.Show(picture, kLongTip);
    EXPECT_TRUE(icon.Shows(picture, kLongTip));
    EXPECT_TRUE(icon.Shows(picture, kLongTip.substr(0, NotifyIcon::kTipLength))) << "the same once cut";
    EXPECT_FALSE(icon.Shows(picture, kLongTip.substr(0, NotifyIcon::kTipLength - 1)));
    EXPECT_FALSE(icon.Shows(other, kLongTip));
    icon.Show(other, L"Pelorin Console: servis aranıyor");
    EXPECT_TRUE(icon.Shows(other, L"Pelorin Console: servis aranıyor"));
    EXPECT_FALSE(icon.Shows(picture, kLongTip));
}

TEST(NotifyIcon, GivesTheShellTheTooltipCutToWhatItKeeps) {
    PELORIN_SKIP_UNLESS_WINE8(harness::kReadsWine8NotificationArea);
    const IconOwner owner;
    ASSERT_NE(owner.Get(), nullptr);
    NotifyIcon icon(owner.Get(), 1, WM_APP + 1);
    icon.Show(LoadIconW(nullptr, IDI_APPLICATION), kLongTip);
    const std::wstring cut = kLongTip.substr(0, NotifyIcon::kTipLength);
    std::size_t seen = 0;
    EXPECT_TRUE(harness::WaitUntil([&] {
        for (const HWND shown : harness::TrayIcons()) {
            const std::wstring tip = harness::TrayIconTip(shown);
            if (tip.starts_with(L"Pelorin Console: ")) seen = tip.size();
            if (tip == cut) return true;
        }
        return false;
    })) << "the tooltip seen had "
        << seen << " characters";
}

} // namespace
