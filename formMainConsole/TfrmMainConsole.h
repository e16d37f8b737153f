#pragma once
// The console's main and only window: the service's state as it reports it, and the operator's commands.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Kripto/Kripto.h"
#include "formMainConsole/CompanionTab.h"
#include "formMainConsole/ConsolePanes.h"
#include "watch/ConsoleWatch.h"
#include "watch/ObservedState.h"
#include "support/ConsoleDiagnostics.h"
#include "support/PaneTools.h"
#include "watch/ServicePresence.h"
#include "formMainConsole/UpdateRequest.h"
#include "link/LinkMessages.h"
#include "link/Udp.h"
#include "winui/Controls.h"
#include "winui/Form.h"
#include "base/Handles.h"

// The window holds its parts and its own life: the rebar, the link to the service, the tabs and the default button.
// Each concern is a part that owns its state and its controls' behaviour; what the console has observed of the
// service (the last SERVER's fields among it) is held once, in observed_, which the parts read.
class TfrmMainConsole final : public Form {
public:
    // Builds the window with its controls and opens the listener (a failure here propagates: the console
    // does not start), then runs FormCreate. The window is not shown yet.
    static FormPtr<TfrmMainConsole> Create(HINSTANCE instance, LinkSecret secret);

    // Shows the first screen, then completes the companion tab and runs FormShow (settings read, the
    // service asked), before any message is handled.
    void Show(int showCommand);

protected:
    bool OnCommand(int id, int code, HWND control) override;
    bool OnTimer(UINT_PTR id) override;
    std::optional<LRESULT> OnNotify(const NMHDR& header) override;
    void OnSize(int width, int height) override;
    void ScaleControls(UINT dpi) override;
    void OnClose() override;
    void OnDestroy() override;
    void OnObjectSignalled(HANDLE object) override;
    bool OnShortcutKey(const MSG& msg) override;
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDpiChanged(UINT dpi) override;

private:
    TfrmMainConsole(HINSTANCE instance, LinkSecret secret);
    void BuildControls(HINSTANCE instance);
    // The side picture, the toolbar's image and the close glyph drawn for a window of this DPI.
    void ShowPictures(UINT dpi);
    // The toolbar's button and the cool bar's band at the window's DPI.
    void SizeToolbar();

    void FormCreate();
    void FormShow();
    void FormClose();
    // The session ends (logoff, restart, shutdown): the close without the operator.
    void EndSession();
    void Timer1Timer();
    void BitBtn1Click();
    void ToolButton7Click();
    void IdUDPServer1UDPRead(std::string_view bytes);
    // "Otomatik Başlatma"'s save.
    void BitBtn2Click();

    // Asks the service for its settings: sends "SET:", which the service answers with SERVER.
    void GetConnectionSettings();
    void AyarlariOku();
    // Sets the flag ProgramAdi to Status in the service's database, adding its row if there is none.
    void SetProgramStatus(std::u16string_view ProgramAdi, std::int32_t Status);

    void ShowServer(ServerFields fields);
    void ShowActiveConnections(std::u16string_view count);
    // A PRGSTAT: report: recorded, the watch's rules told, then shown.
    void ShowRunStates(const RunStates& states);
    // A look at the service's port: the watch's rules told, what changed shown, and a service that has started anew
    // asked as at the start.
    void ShowServicePresence(ServiceWatch::Verdict verdict);
    // What the watch says now: the lamps' tooltips with each row's history, and the notification icon.
    void ShowWatch();
    // A row's command: sent to the service's command port, then told to the watch.
    void SendCompanionCommand(CompanionCommand command, std::size_t row);
    void SelectTab(int index);
    // When the tab's last read of TulPaths.ini failed, reads it again.
    void ReadCompanionSettingsAgain();
    [[noreturn]] void RefuseSaveOverUnreadFile();
    // DM_GETDEFID: a focused push button takes Enter, else the save button while its tab is shown.
    LRESULT DefaultButtonId() const;

    void SendLinkMessage(std::u16string_view message, std::uint16_t port);
    // The console's state for a support request.
    std::wstring Diagnostics() const;

    HINSTANCE instance_;
    LinkSecret secret_;
    // Every password of this run's SERVER messages, for the support text's mask only.
    PasswordMemory passwords_;
    ControlSet controls_;
    UniqueBitmap sidePicture_;
    UniqueImageList ImageList2;
    UniqueImageList closeGlyph_;
    // What the console has observed: the last SERVER with its time, MAIN's count, the panes' texts, the last report,
    // the service's presence.
    ObservedState observed_;
    // The parts, each given what it reads and whom it tells.
    ConsolePanes panes_{*this, controls_, observed_};
    PaneTools paneTools_{*this, [this] { return Diagnostics(); }};
    ServicePresence servicePresence_{*this, observed_.Presence()};
    ConsoleWatch watch_{*this, observed_};
    CompanionTab companionTab_{*this, controls_, observed_, watch_, [this](CompanionCommand command, std::size_t row) {
                                   SendCompanionCommand(command, row);
                               }};
    ProgramStatusWriter statusWriter_;
    // Declared after the controls it feeds, so that it goes before them.
    std::unique_ptr<UdpListener> IdUDPServer1;
    UdpSender IdUDPClient1;
    bool timer1Enabled_ = false;
};
