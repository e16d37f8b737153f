// The message boxes the console shows the operator and the boundary that turns an escaping failure into the
// standard error box. Each box is answered from a second thread, as a person would: find it, read it, press.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "ModalBox.h"
#include "base/WinError.h"
#include "winui/Dialogs.h"
#include "winui/Form.h"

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

} // namespace
