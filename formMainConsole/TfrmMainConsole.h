#pragma once
// The console's main and only window: the service's state as it reports it, and the operator's commands.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Kripto/Kripto.h"
#include "formMainConsole/CompanionPrograms.h"
#include "formMainConsole/ServiceWatch.h"
#include "link/PortOwner.h"
#include "link/Udp.h"
#include "winui/Accessibility.h"
#include "winui/Controls.h"
#include "winui/Form.h"
#include "winui/PaneSchedule.h"
#include "winui/PaneText.h"
#include "base/Handles.h"
#include "db/Odbc.h"
#include "db/ProgramStatus.h"

class TfrmMainConsole final : public Form, private PaneSchedule::Window {
public:
    // Builds the window with its controls and opens the listener (a failure here propagates: the console
    // does not start), then runs FormCreate. The window is not shown yet.
    static std::unique_ptr<TfrmMainConsole> Create(HINSTANCE instance, LinkSecret secret);
    ~TfrmMainConsole() override;

    // Shows the first screen, then completes the companion tab and runs FormShow (settings read, the
    // service asked), before any message is handled.
    void Show(int showCommand);

    // Run-time state; every SERVER message replaces it.
    std::u16string SunucuAdi;
    std::u16string DatabaseAdi;
    std::u16string KullaniciAdi;
    std::u16string Sifre; // held in memory only, never shown
    std::u16string Uyarlama;
    std::u16string Build;
    std::uint16_t PLPort = 0;

    void GetConnectionSettings();
    void AyarlariOku();
    // Sets the flag ProgramAdi to Status in the service's database, adding its row if there is none.
    void SetProgramStatus(std::u16string_view ProgramAdi, std::int32_t Status);

protected:
    bool OnCommand(int id, int code, HWND control) override;
    bool OnTimer(UINT_PTR id) override;
    std::optional<LRESULT> OnNotify(const NMHDR& header) override;
    void OnSize(int width, int height) override;
    void OnClose() override;
    void OnDestroy() override;
    void OnObjectSignalled(HANDLE object) override;
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    TfrmMainConsole(HINSTANCE instance, LinkSecret secret);
    void BuildControls(HINSTANCE instance);

    void FormCreate();
    void FormShow();
    void FormClose();
    void Timer1Timer();
    void BitBtn1Click();
    void ToolButton7Click();
    void IdUDPServer1UDPRead(std::string_view bytes);

    // "Otomatik Başlatma": browse, save, run and close.
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void BitBtn2Click();
    void BitBtnHalvarRunClick();
    void BitBtnPennickRunClick();
    void BitBtnSorventRunClick();
    void BitBtnTamriskRunClick();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn6Click();
    void BitBtn5Click();

    void ShowServer(ServerFields fields);
    void ShowActiveConnections(std::u16string_view count);

    // A pane push keeps only the newest text of its pane; paneSchedule_ says when the panes are set.
    struct Pane {
        const wchar_t* memoName;
        PaneText text; // what the pane holds, kept by ReplacePaneText: a repeated push leaves it alone
    };
    enum PaneIndex { kMemo1, kMemo3, kMemoLog };
    void PushPane(Pane& pane, std::u16string payload);
    void StartPaneTimer(std::chrono::milliseconds wait) override;
    void StopPaneTimer() override;
    bool SetPaneText(std::size_t pane, const std::u16string& payload) override;
    void SelectTab(int index);

    void BuildCompanionTab(HINSTANCE instance);
    void BrowseForProgram(std::size_t row);
    void SendCompanionCommand(CompanionCommand command, std::size_t row);
    void ShowRunStates(const std::array<bool, kCompanionCount>& running);
    void ShowLampTooltips();
    // A look at who holds the service's console port; a service that has started anew is asked as at the start.
    void LookForService();
    CompanionSettings CompanionSettingsShown() const;
    void ShowCompanionSettings(const CompanionSettings& settings);
    // DM_GETDEFID: a focused push button takes Enter, else the save button while its tab is shown.
    LRESULT DefaultButtonId() const;
    bool SaveButtonTakesEnter() const;

    void SendLinkMessage(std::u16string_view message, std::uint16_t port);

    HINSTANCE instance_;
    LinkSecret secret_;
    ControlSet controls_;
    UniqueBitmap sidePicture_;
    UniqueImageList ImageList2;
    UniqueImageList closeGlyph_;
    UniqueImageList saveGlyph_, runGlyph_, stopGlyph_;
    HWND lampTips_ = nullptr; // owned by the window, destroyed with it
    std::optional<ClockTime> lastReport_;
    std::array<std::optional<bool>, kCompanionCount> shownRunStates_; // none: silver, not yet reported
    std::unique_ptr<UdpListener> IdUDPServer1;
    UdpSender IdUDPClient1;
    bool timer1Enabled_ = false;
    UdpPortWatch servicePort_;
    ServiceWatch serviceWatch_;
    // While it is open, the form waits on the service that holds the port and the port is not looked at.
    UniqueHandle serviceProcess_;
    unsigned long endedService_ = 0; // the process last seen to end: not waited on again
    // Closed until the first write; each write reconnects with the settings of the last SERVER message.
    OdbcConnection DbTulvaro;
    ProgramStatusQuery DsProgramStatus;
    std::array<Pane, PaneSchedule::kPanes> panes_{
        {{.memoName = L"Memo1", .text = {}}, {.memoName = L"Memo3", .text = {}}, {.memoName = L"MemoLog", .text = {}}}};
    PaneSchedule paneSchedule_{[] { return PaneSchedule::Clock::now(); }, *this};
};
