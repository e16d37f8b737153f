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
#include "base/Handles.h"
#include "base/ProcessEnd.h"
#include "db/Odbc.h"
#include "db/ProgramStatus.h"

class TfrmMainConsole final : public Form {
public:
    // Builds the window with its controls and opens the listener (a failure here propagates: the console
    // does not start), then runs FormCreate. The window is not shown yet.
    static std::unique_ptr<TfrmMainConsole> Create(HINSTANCE instance, LinkSecret secret);
    ~TfrmMainConsole() override;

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
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    explicit TfrmMainConsole(LinkSecret secret);
    void BuildControls(HINSTANCE instance);

    void FormCreate();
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

    // A pane push keeps only the newest text of its pane; the panes are set at most once per display frame.
    struct Pane {
        const wchar_t* memoName;
        std::wstring shown;     // what the pane holds, kept by ReplacePaneText: a repeated push leaves it alone
        std::u16string pending; // the newest text not shown yet
        bool isPending = false;
        std::uint64_t pushNumber = 0; // of the newest push, so that the panes are set in the order of their pushes
    };
    using PaneClock = std::chrono::steady_clock;
    enum PaneIndex { kMemo1, kMemo3, kMemoLog };
    void PushPane(Pane& pane, std::u16string payload);
    // The listener found its socket empty: what a burst left pending shows within a frame.
    void OnLinkQuiet();
    // Sets the pane timer to due, unless it is set to go off sooner.
    void ShowPanesAt(PaneClock::time_point due);
    void ShowPendingPanes();
    void ShowPane(Pane& pane);
    void SelectTab(int index);

    void BuildCompanionTab(HINSTANCE instance);
    void BrowseForProgram(std::size_t row);
    void SendCompanionCommand(CompanionCommand command, std::size_t row);
    void ShowRunStates(const std::array<bool, kCompanionCount>& running);
    void ShowLampTooltips();
    // A look at who holds the service's console port; a service that has started anew is asked as at the start.
    void LookForService();
    void OnServiceEnded(unsigned long processId);
    CompanionSettings CompanionSettingsShown() const;
    void ShowCompanionSettings(const CompanionSettings& settings);
    // DM_GETDEFID: a focused push button takes Enter, else the save button while its tab is shown.
    LRESULT DefaultButtonId() const;
    bool SaveButtonTakesEnter() const;

    void SendLinkMessage(std::u16string_view message, std::uint16_t port);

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
    // While it is set, the service that holds the port is waited on and its port is not looked at.
    std::unique_ptr<ProcessEndNotice> serviceEnd_;
    unsigned long endedService_ = 0; // the process last seen to end: not waited on again
    // Closed until the first write; each write reconnects with the settings of the last SERVER message.
    OdbcConnection DbTulvaro;
    ProgramStatusQuery DsProgramStatus;
    std::array<Pane, 3> panes_{{{.memoName = L"Memo1", .shown = {}, .pending = {}},
                                {.memoName = L"Memo3", .shown = {}, .pending = {}},
                                {.memoName = L"MemoLog", .shown = {}, .pending = {}}}};
    std::uint64_t panePushes_ = 0;
    PaneClock::time_point lastPaneFrame_{};
    PaneClock::duration lastPaneCost_{};
    bool paneTimerSet_ = false;
    PaneClock::time_point paneTimerDue_{};
};
