// The window's life, the service's state as it reports it, the handlers of the window's buttons, and the keyboard's
// defaults; the parts (the companion tab, the panes, the watch, the service's presence, the update request's
// database side) have files of their own.
#include "formMainConsole/TfrmMainConsole.h"

#include <commctrl.h>
#include <windowsx.h>

#include "base/WideText.h"
#include "base/WinError.h"
#include "support/ConsoleDiagnostics.h"
#include "formMainConsole/CompanionSettingsFile.h"
#include "support/DiagnosticsSources.h"
#include "formMainConsole/MainConsoleIds.h"
#include "formMainConsole/MainConsoleLayout.h"
#include "protocol/ConsoleNames.h"
#include "protocol/ConsolePaths.h"
#include "settings/SettingsFileSave.h"
#include "link/LinkMessages.h"
#include "watch/LocalClock.h"
#include "winui/Art.h"
#include "winui/Dialogs.h"
#include "winui/PaneSpan.h"
#include "winui/WaitCursor.h"

namespace {

constexpr int kClientWidth = 598;
constexpr int kClientHeight = 451;

// The cool bar is opaque in the button-face colour, below its band too, with an edge line along its top.
LRESULT CALLBACK PaintCoolBarBackground(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_ERASEBKGND) {
        const auto dc = reinterpret_cast<HDC>(wParam);
        RECT rect;
        GetClientRect(window, &rect);
        FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &rect, EDGE_ETCHED, BF_TOP);
        return 1;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(window, &PaintCoolBarBackground, 0);
    return DefSubclassProc(window, message, wParam, lParam);
}

// A save before the service has named its command port.
std::wstring SavedButNotTold(const std::wstring& file) {
    return L"Ayarlar " + file +
           L" dosyasına kaydedildi, ama servise bildirilmedi: servis henüz yanıt vermediği için komut portu "
           L"bilinmiyor.\nServis bu dosyayı kendi başlangıcında okur. Servis yanıt verdikten sonra yapılan her kayıt "
           L"servise hemen bildirilir.";
}

} // namespace

TfrmMainConsole::TfrmMainConsole(HINSTANCE instance, LinkSecret secret)
    : instance_(instance), secret_(std::move(secret)) {}

FormPtr<TfrmMainConsole> TfrmMainConsole::Create(HINSTANCE instance, LinkSecret secret) {
    FormPtr<TfrmMainConsole> form(new TfrmMainConsole(instance, std::move(secret)));
    const auto icon =
        static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    form->CreateForm(instance, kConsoleWindowClass, L"Pelorin Console", kClientWidth, kClientHeight, icon);
    // The controls of the tabs stand at fixed places that fill the designed size: smaller, they would be cut or
    // lie on one another.
    form->SetMinimumClientSize(kClientWidth, kClientHeight);
    form->BuildControls(instance);
    // The window opens with the focus on its tabs, where Enter presses nothing and the arrows choose a tab.
    form->SetActiveControl(form->controls_[MainControl::PageControl1]);
    form->IdUDPServer1 = std::make_unique<UdpListener>(
        kConsolePort, form->Handle(), WM_APP_DATAGRAM, WM_APP_LINK_QUIET, WM_APP_LINK_LOST);
    SetTimer(form->Handle(), kTimer1, kTimer1Interval, nullptr);
    form->timer1Enabled_ = true;
    form->servicePresence_.Start();
    form->FormCreate();
    return form;
}

void TfrmMainConsole::BuildControls(HINSTANCE instance) {
    RegisterContainerClasses(instance);
    AttachControlSet(Handle(), &controls_);
    controls_.SetDpi(Dpi());
    controls_.Create(Handle(), MainConsoleControls(), instance);

    const HWND toolbar = controls_[MainControl::ToolBar1];
    SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ShowPictures(WindowDpi(Handle()));
    TBBUTTON update{};
    update.iBitmap = 0;
    update.idCommand = kIdToolButton7;
    update.fsState = TBSTATE_ENABLED;
    update.fsStyle = BTNS_BUTTON;
    update.iString = reinterpret_cast<INT_PTR>(L"GÜNCELLE");
    SendMessageW(toolbar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&update));
    SetWindowSubclass(controls_[MainControl::CoolBar1], &PaintCoolBarBackground, 0, 0);
    SizeToolbar();

    panes_.Build();
    // The pane tools are handed the tabs and the panes, each pane named by its tab's caption.
    PaneWindows paneWindows{.tabs = controls_[MainControl::PageControl1]};
    for (const PaneTag& pane : kPaneTags) {
        const auto index = static_cast<std::size_t>(pane.pane);
        paneWindows.panes[index] = controls_[PaneMemo(pane.pane)];
        paneWindows.names[index] = controls_.RowOf(controls_[kTabSheets[index]])->text;
    }
    paneTools_.Build(instance, std::move(paneWindows));

    controls_.Layout();
}

void TfrmMainConsole::ShowPictures(UINT dpi) {
    // Each new picture is given to its control before the one it replaces is destroyed.
    UniqueImageList toolbarImages(LoadArtImageList(instance_, L"TOOLBARIMAGES", dpi));
    const HWND toolbar = controls_[MainControl::ToolBar1];
    int width = 0;
    int height = 0;
    ImageList_GetIconSize(toolbarImages.Get(), &width, &height);
    SendMessageW(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(toolbarImages.Get()));
    SendMessageW(toolbar, TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(toolbarImages.Get()));
    SendMessageW(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(width, height));
    ImageList2 = std::move(toolbarImages);

    UniqueBitmap side(LoadArtBitmap(instance_, L"SIDEPICTURE", dpi));
    SetImageBitmap(controls_[MainControl::Image1], side.Get());
    sidePicture_ = std::move(side);

    UniqueImageList close(LoadArtImageList(instance_, L"CLOSEGLYPH", dpi));
    SetButtonGlyph(controls_[MainControl::BitBtn1], close.Get());
    closeGlyph_ = std::move(close);
}

void TfrmMainConsole::OnDpiChanged(UINT dpi) {
    ShowPictures(dpi);
    // The toolbar's button again around its new image.
    SizeToolbar();
    companionTab_.ShowForDpi(instance_, dpi);
}

void TfrmMainConsole::SizeToolbar() {
    const HWND toolbar = controls_[MainControl::ToolBar1];
    SendMessageW(toolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(controls_.Scaled(82), controls_.Scaled(52)));
    SendMessageW(toolbar, TB_AUTOSIZE, 0, 0);

    RECT button{};
    SendMessageW(toolbar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&button));
    SetWindowPos(toolbar, nullptr, 0, 0, button.right, button.bottom, SWP_NOMOVE | SWP_NOZORDER);

    // The cool bar's one band holds the toolbar: inserted the first time, sized again on a change of DPI.
    const HWND coolBar = controls_[MainControl::CoolBar1];
    REBARBANDINFOW band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | RBBIM_SIZE;
    band.fStyle = RBBS_NOGRIPPER;
    band.hwndChild = toolbar;
    band.cxMinChild = static_cast<UINT>(button.right);
    band.cyMinChild = static_cast<UINT>(controls_.Scaled(52));
    band.cx = static_cast<UINT>(controls_.Scaled(kClientWidth));
    if (SendMessageW(coolBar, RB_GETBANDCOUNT, 0, 0) == 0)
        SendMessageW(coolBar, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
    else
        SendMessageW(coolBar, RB_SETBANDINFOW, 0, reinterpret_cast<LPARAM>(&band));
}

void TfrmMainConsole::ScaleControls(UINT dpi) {
    controls_.Rescale(dpi);
    SizeToolbar();
    controls_.Layout();
    watch_.OnSize();
}

void TfrmMainConsole::Show(int showCommand) {
    ShowPainted(showCommand);
    // The first screen shows none of what follows; nothing else is handled until it is done.
    companionTab_.Build(instance_);
    FormShow();
    RunHandler([this] { watch_.Start(instance_, ConsoleSettingsPath()); });
}

void TfrmMainConsole::FormCreate() { SelectTab(0); }

void TfrmMainConsole::FormShow() {
    // A failing step is reported and skips the steps after it; the window stays open all the same, and the
    // timer sends the first request if this one was skipped.
    RunHandler([this] {
        AyarlariOku();
        GetConnectionSettings();
    });
}

void TfrmMainConsole::OnObjectSignalled(HANDLE object) {
    if (const auto verdict = servicePresence_.OnObjectSignalled(object)) ShowServicePresence(*verdict);
}

void TfrmMainConsole::ShowServicePresence(ServiceWatch::Verdict verdict) {
    watch_.OnServiceLook();
    // Only a going or a coming back changes what the lamps' tooltips and names say.
    if (verdict != ServiceWatch::Verdict::Unchanged) {
        companionTab_.ShowLampTooltips();
        companionTab_.ShowServicePresence();
    }
    watch_.ShowIcon();
    if (verdict != ServiceWatch::Verdict::Back) return;
    // As at the window's start: "SET:" at once and every 10 seconds until a SERVER names a database. The poll runs
    // again even if this first request fails.
    SetTimer(Handle(), kTimer1, kTimer1Interval, nullptr);
    timer1Enabled_ = true;
    GetConnectionSettings();
}

void TfrmMainConsole::ShowRunStates(const RunStates& states) {
    const std::optional<ObservedState::Report> before = observed_.RecordReport(states.running, ReadClocks());
    watch_.OnReport(before);
    companionTab_.ShowLamps(before);
    ShowWatch();
}

void TfrmMainConsole::ShowWatch() {
    companionTab_.ShowLampTooltips();
    watch_.ShowIcon();
}

void TfrmMainConsole::SendCompanionCommand(CompanionCommand command, std::size_t row) {
    SendLinkMessage(CommandMessage(command, row), observed_.Server().PLPort);
    watch_.OnCommand(command, row);
}

void TfrmMainConsole::GetConnectionSettings() { SendLinkMessage(u"SET:", kServiceConsolePort); }

void TfrmMainConsole::Timer1Timer() { GetConnectionSettings(); }

void TfrmMainConsole::BitBtn1Click() { SendMessageW(Handle(), WM_CLOSE, 0, 0); }

void TfrmMainConsole::FormClose() { SendLinkMessage(u"OUT:", kServiceConsolePort); }

void TfrmMainConsole::OnClose() {
    // A failed goodbye cancels the close (the error box has been shown); the next close tries again.
    FormClose();
    DestroyWindow(Handle());
}

void TfrmMainConsole::EndSession() {
    // Windows ends the process once it has told of the session's end, and sends no WM_CLOSE: the goodbye goes as at
    // an ordinary close, and the window is destroyed now, so that the icon leaves the notification area and the
    // listener stops before the process goes. Nothing is asked and nothing shown: a goodbye that fails is dropped,
    // since nobody is left to read a box and the session's end cannot be refused.
    try {
        FormClose();
    } catch (...) {
    }
    DestroyWindow(Handle());
}

void TfrmMainConsole::OnDestroy() {
    // No datagram is handled once the window is going away.
    if (IdUDPServer1) IdUDPServer1->Stop();
    KillTimer(Handle(), kTimer1);
    servicePresence_.Stop();
    watch_.Stop();
    statusWriter_.Close();
    panes_.Stop();
    paneTools_.Stop();
    PostQuitMessage(0);
}

void TfrmMainConsole::SendLinkMessage(std::u16string_view message, std::uint16_t port) {
    // Port 0 is the command port before any SERVER has named it. Windows would take the datagram, send nothing
    // and report success, so the operator would never learn that the command went nowhere: it is refused here,
    // on every system alike.
    if (port == 0)
        throw PlatformError(L"Servisin komut portu henüz bilinmiyor: servis kendini SERVER ile bildirmedi, servise "
                            L"hiçbir şey gönderilmedi. Servis yanıt verince yeniden deneyin.");
    IdUDPClient1.Send(TextToBytes(ScrambleMessage(message, secret_, true)), port);
}

void TfrmMainConsole::IdUDPServer1UDPRead(std::string_view bytes) {
    // The message comes parsed: each kind goes to what shows it.
    struct Dispatch {
        TfrmMainConsole& form;
        void operator()(std::monostate) const {}
        void operator()(ServerFields& server) const { form.ShowServer(std::move(server)); }
        void operator()(const ConnectionCount& count) const { form.ShowActiveConnections(count.text); }
        void operator()(PaneUpdate& update) const { form.panes_.Push(update.pane, std::move(update.text)); }
        void operator()(const RunStates& states) const { form.ShowRunStates(states); }
    };
    ReceivedMessage message = ReadInbound(BytesToText(bytes), secret_);
    std::visit(Dispatch{*this}, message);
}

void TfrmMainConsole::ShowServer(ServerFields fields) {
    passwords_.Saw(fields.sifre);
    const bool portGiven = fields.plPort.has_value();
    observed_.RecordServer(std::move(fields), ReadClocks());
    // A port that is no whole number ends the update here: labels, port and poll stay as they were.
    if (!portGiven) return;
    const ServerSettings& server = observed_.Server();
    controls_.SetText(MainControl::txtVersion, AsWide(u"Uyarlama: " + server.Uyarlama + u" Derleme: " + server.Build));
    controls_.SetText(MainControl::LabelPort, L"[PL Port: " + std::to_wstring(server.PLPort) + L"]");
    if (!server.DatabaseAdi.empty() && timer1Enabled_) {
        KillTimer(Handle(), kTimer1);
        timer1Enabled_ = false;
    }
}

void TfrmMainConsole::ShowActiveConnections(std::u16string_view count) {
    // Recorded as the box holds it: the window functions take text up to its first NUL.
    observed_.RecordConnections(MemoText(count));
    controls_.SetText(MainControl::Edit1, AsWide(observed_.Connections()));
}

void TfrmMainConsole::AyarlariOku() {
    // Loading never creates or changes the file; a missing file or key gives the defaults. The service reads
    // the file through the same function. Until a read succeeds the tab is not the file's picture, and no save
    // goes over the file.
    companionTab_.MarkFileUnread();
    const TulPathsRead read = ReadTulPaths(TulPathsPath());
    companionTab_.Show(read.settings, !read.unreadMark.empty());
    // Said once, as the file is read; every save says it again by refusing.
    if (!read.unreadMark.empty()) ShowStandardError(Handle(), read.unreadMark);
}

void TfrmMainConsole::ReadCompanionSettingsAgain() {
    if (!companionTab_.FileRead()) AyarlariOku();
}

void TfrmMainConsole::BitBtn2Click() {
    if (!companionTab_.FileRead()) RefuseSaveOverUnreadFile();
    const std::vector<SettingsEntry> entries = SettingsEntries(companionTab_.Shown());
    {
        // A file that another program holds for a moment is waited out with the window answering but taking no
        // input: no second save and no command starts meanwhile, and a close waits until the file is saved.
        BusyWork busy(*this);
        SettingsFileSave save(TulPathsPath(), busy.Pauses(), &TulPathsKeyName);
        // The file had a mark that Windows does not take when the tab read it and has been mended since: the tab
        // is read again first.
        if (companionTab_.ReadBehindUnreadMark()) RefuseSaveOverUnreadFile();
        // No confirmation for a file that would hold something other than the tab shows.
        save.RefuseWhatTheFileCannotHold(entries);
        // A key that cannot be written ends the save there, the file as it was: nothing is sent, nothing confirmed.
        for (const SettingsEntry& entry : entries)
            save.Write(entry);
        save.Flush(entries);
        save.Replace();
    }
    // Before the first SERVER there is no command port to tell: the file is saved all the same, and the operator
    // learns when the service will see it rather than a refusal that reads as if nothing was saved.
    const std::uint16_t port = observed_.Server().PLPort;
    if (port == 0) {
        ShowWarning(Handle(), SavedButNotTold(TulPathsPath()));
        return;
    }
    // The service reads the file only once every key is in it.
    SendLinkMessage(u"READSETTINGS:", port);
    ShowInformation(Handle(), L"Ayarlar kaydedildi.");
}

// What the tab shows was never read from the file: it is read now, and nothing is saved either way, since the
// operator has not seen the file's own settings.
void TfrmMainConsole::RefuseSaveOverUnreadFile() {
    try {
        AyarlariOku();
    } catch (const PlatformError& failure) {
        throw PlatformError(L"Hiçbir şey kaydedilmedi. " + failure.Message());
    }
    throw PlatformError(L"Hiçbir şey kaydedilmedi: ayarlar dosyası " + TulPathsPath() +
                        L" şimdi okundu ve sekmede gösteriliyor. Ayarları gözden geçirip yeniden kaydedin.");
}

void TfrmMainConsole::ToolButton7Click() {
    // No command port yet means no SERVER message, and so no database to write to.
    if (observed_.Server().PLPort == 0) return;
    if (!Confirm(Handle(), L"Güncelleme işleminin (Pelorin) üzerinde çalıştırılmasını istiyor musunuz?")) return;
    SetProgramStatus(u"TulvaroDownload", 1);
}

void TfrmMainConsole::SetProgramStatus(std::u16string_view ProgramAdi, std::int32_t Status) {
    // The call is synchronous: the window does not respond while the database is contacted.
    const WaitCursor wait;
    const ServerSettings& server = observed_.Server();
    statusWriter_.Write({server.SunucuAdi, server.DatabaseAdi, server.KullaniciAdi, server.Sifre}, ProgramAdi, Status);
}

void TfrmMainConsole::SelectTab(int index) {
    const HWND tabs = controls_[MainControl::PageControl1];
    TabCtrl_SetCurSel(tabs, index);
    // The focus does not stay on a control of a sheet going out of sight, where Enter would still press it.
    const HWND focus = GetFocus();
    for (std::size_t i = 0; i < kTabSheets.size(); ++i) {
        const HWND sheet = controls_[kTabSheets[i]];
        const bool chosen = i == static_cast<std::size_t>(index);
        if (!chosen && focus && IsChild(sheet, focus)) SetFocus(tabs);
        ShowWindow(sheet, chosen ? SW_SHOW : SW_HIDE);
    }
}

bool TfrmMainConsole::OnCommand(int id, int code, HWND control) {
    if (code != BN_CLICKED) return false;
    // The icon menu's choice, sent by the watch.
    if (id == kIdIconCopyDiagnostics && !control) {
        paneTools_.CopyDiagnostics();
        return true;
    }
    // While a save waits out a held file no click starts anything: not a second save, not a command.
    if (Busy()) return true;
    switch (id) {
    case kIdBitBtn1: BitBtn1Click(); return true;
    case kIdToolButton7: ToolButton7Click(); return true;
    case kIdBitBtn2:
        // Enter on another tab comes as IDOK from no button: the save button takes it only while it is shown.
        if (control == controls_[MainControl::BitBtn2] || companionTab_.SaveButtonTakesEnter()) BitBtn2Click();
        return true;
    default: return companionTab_.OnClick(id);
    }
}

LRESULT TfrmMainConsole::DefaultButtonId() const {
    const HWND focus = GetFocus();
    if (focus && IsChild(Handle(), focus) && (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
        return MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
    if (companionTab_.SaveButtonTakesEnter()) return MAKELRESULT(kIdBitBtn2, DC_HASDEFID);
    return 0;
}

bool TfrmMainConsole::OnTimer(UINT_PTR id) {
    if (panes_.OnTimer(id)) return true;
    if (paneTools_.OnTimer(id)) return true;
    if (watch_.OnIconTimer(id)) return true;
    if (watch_.OnWatchTimer(id)) {
        ShowWatch();
        return true;
    }
    if (const auto verdict = servicePresence_.OnTimer(id)) {
        ShowServicePresence(*verdict);
        return true;
    }
    if (id != kTimer1) return false;
    Timer1Timer();
    return true;
}

std::optional<LRESULT> TfrmMainConsole::OnNotify(const NMHDR& header) {
    if (header.idFrom == static_cast<UINT_PTR>(kIdPageControl1) && header.code == TCN_SELCHANGE) {
        const int tab = TabCtrl_GetCurSel(header.hwndFrom);
        SelectTab(tab);
        // The operator coming back to the companion tab finds the file read again if it could not be before.
        if (tab == static_cast<int>(kCompanionTabIndex)) ReadCompanionSettingsAgain();
        return 0;
    }
    return std::nullopt;
}

void TfrmMainConsole::OnSize(int /*width*/, int /*height*/) {
    controls_.Layout();
    watch_.OnSize();
}

bool TfrmMainConsole::OnShortcutKey(const MSG& msg) { return paneTools_.OnKey(msg); }

std::optional<LRESULT> TfrmMainConsole::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == DM_GETDEFID) return DefaultButtonId();
    // Logoff, restart or shutdown: the console never stands in the way.
    if (message == WM_QUERYENDSESSION) return TRUE;
    if (message == WM_ENDSESSION) {
        if (wParam) EndSession();
        return 0;
    }
    if (const auto handled = paneTools_.OnMessage(message, wParam, lParam)) return handled;
    if (const auto handled = watch_.OnMessage(message, wParam, lParam)) return handled;
    if (message == WM_APP_LINK_QUIET) {
        panes_.OnLinkQuiet();
        return 0;
    }
    if (message == WM_APP_LINK_LOST) {
        // The console must not go deaf without a word: the operator is told while the listener keeps trying.
        if (IdUDPServer1 && !IdUDPServer1->IsStopping())
            ShowStandardError(Handle(),
                              IdUDPServer1->LostPortFailure() +
                                  L"\nKonsol portunu yeniden bağlayana kadar servisten hiçbir mesaj alamaz; denemeyi "
                                  L"sürdürüyor.");
        return 0;
    }
    if (message != WM_APP_DATAGRAM) return std::nullopt;
    if (!IdUDPServer1 || IdUDPServer1->IsStopping()) return 0;
    const auto& datagram = *reinterpret_cast<const Datagram*>(lParam);
    // A failure while a message is handled ends the handling of that one message, unseen.
    try {
        IdUDPServer1UDPRead(std::string_view(datagram.data, datagram.size));
    } catch (...) {
    }
    return 0;
}

std::wstring TfrmMainConsole::Diagnostics() const {
    DiagnosticsFacts facts;
    facts.now = ReadClocks().stamp;
    const FileVersion console = ExecutableFileVersion();
    facts.consoleVersion = console.version;
    facts.consoleBuild = console.build;
    const ServerSettings& server = observed_.Server();
    facts.serviceVersion = server.Uyarlama;
    facts.serviceBuild = server.Build;
    facts.port = server.PLPort;
    if (const std::optional<ObservedTime>& server = observed_.LastServer()) facts.lastServer = server->stamp;
    const std::optional<ObservedState::Report>& report = observed_.LastReport();
    if (report) facts.lastRunStates = report->at.stamp;
    facts.connections = observed_.Connections();
    // The user stays out of it, and the password is masked.
    facts.databaseServer = server.SunucuAdi;
    facts.databaseName = server.DatabaseAdi;
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        if (report) facts.running[row] = report->running[row];
        facts.history[row] = watch_.History(row);
    }
    facts.files.push_back(ReadSettingsFileFacts(TulPathsPath()));
    facts.files.push_back(ReadSettingsFileFacts(ConsoleSettingsPath()));
    facts.log = observed_.PaneText(PaneName::LogMemo);
    // Only so that the text can mask them wherever they stand: every one this run was given, since the log may
    // still hold an earlier one.
    facts.passwords = passwords_.Passwords();
    facts.link = secret_;
    return AsWide(DiagnosticsText(facts));
}
