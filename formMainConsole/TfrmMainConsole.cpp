// The window's life, the service's state as it reports it, the panes and the keyboard's defaults; the companion
// tab and the update request have files of their own.
#include "formMainConsole/TfrmMainConsole.h"

#include <commctrl.h>
#include <windowsx.h>

#include "base/WideText.h"
#include "formMainConsole/MainConsoleIds.h"
#include "formMainConsole/MainConsoleLayout.h"
#include "link/LinkMessages.h"
#include "winui/Dialogs.h"
#include "winui/PaneText.h"

namespace {

constexpr int kClientWidth = 598;
constexpr int kClientHeight = 451;

// A pane's long replacement goes on in steps of about this long, the window handling its messages between them.
constexpr std::chrono::milliseconds kPaneStep{12};

const wchar_t* const kTabSheets[] = {L"TabSheet1", L"TabSheet2", L"TabSheet3", L"TabSheet4"};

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

} // namespace

TfrmMainConsole::TfrmMainConsole(HINSTANCE instance, LinkSecret secret)
    : instance_(instance), secret_(std::move(secret)), servicePort_(kServiceConsolePort) {}

TfrmMainConsole::~TfrmMainConsole() {
    // The listener goes before the controls it feeds, and the window before the data its controls use.
    IdUDPServer1.reset();
    DestroyForm();
}

std::unique_ptr<TfrmMainConsole> TfrmMainConsole::Create(HINSTANCE instance, LinkSecret secret) {
    std::unique_ptr<TfrmMainConsole> form(new TfrmMainConsole(instance, std::move(secret)));
    const auto icon =
        static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    form->CreateForm(instance, L"TfrmMainConsole", L"Pelorin Console", kClientWidth, kClientHeight, icon);
    form->BuildControls(instance);
    // The window opens with the focus on its tabs, where Enter presses nothing and the arrows choose a tab.
    form->SetActiveControl(form->controls_[L"PageControl1"]);
    form->IdUDPServer1 = std::make_unique<UdpListener>(
        kConsolePort, form->Handle(), WM_APP_DATAGRAM, WM_APP_LINK_QUIET, WM_APP_LINK_LOST);
    SetTimer(form->Handle(), kTimer1, kTimer1Interval, nullptr);
    form->timer1Enabled_ = true;
    SetTimer(form->Handle(), kServiceWatchTimer, kServiceWatchInterval, nullptr);
    form->FormCreate();
    return form;
}

void TfrmMainConsole::BuildControls(HINSTANCE instance) {
    RegisterContainerClasses(instance);
    AttachControlSet(Handle(), &controls_);
    controls_.Create(Handle(), MainConsoleControls(), instance);

    const HWND toolbar = controls_[L"ToolBar1"];
    SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ImageList2.Reset(LoadImageStrip(instance, L"TOOLBARIMAGES", 32));
    SendMessageW(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(ImageList2.Get()));
    SendMessageW(toolbar, TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(ImageList2.Get()));
    SendMessageW(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(32, 32));
    TBBUTTON update{};
    update.iBitmap = 0;
    update.idCommand = kIdToolButton7;
    update.fsState = TBSTATE_ENABLED;
    update.fsStyle = BTNS_BUTTON;
    update.iString = reinterpret_cast<INT_PTR>(L"GÜNCELLE");
    SendMessageW(toolbar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&update));
    SendMessageW(toolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(82, 52));
    SendMessageW(toolbar, TB_AUTOSIZE, 0, 0);

    RECT button{};
    SendMessageW(toolbar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&button));
    SetWindowPos(toolbar, nullptr, 0, 0, button.right, button.bottom, SWP_NOMOVE | SWP_NOZORDER);

    const HWND coolBar = controls_[L"CoolBar1"];
    SetWindowSubclass(coolBar, &PaintCoolBarBackground, 0, 0);
    REBARBANDINFOW band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | RBBIM_SIZE;
    band.fStyle = RBBS_NOGRIPPER;
    band.hwndChild = toolbar;
    band.cxMinChild = static_cast<UINT>(button.right);
    band.cyMinChild = 52;
    band.cx = static_cast<UINT>(kClientWidth);
    SendMessageW(coolBar, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));

    sidePicture_.Reset(
        static_cast<HBITMAP>(LoadImageW(instance, L"SIDEPICTURE", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    SetImageBitmap(controls_[L"Image1"], sidePicture_.Get());

    closeGlyph_.Reset(LoadImageStrip(instance, L"CLOSEGLYPH", 16));
    SetButtonGlyph(controls_[L"BitBtn1"], closeGlyph_.Get());

    // Texts of up to twice the largest datagram (line breaks made CR LF) go in whole through EM_REPLACESEL.
    for (const Pane& pane : panes_)
        SendMessageW(controls_[pane.memoName], EM_SETLIMITTEXT, 0, 0);

    controls_.Layout();
}

void TfrmMainConsole::Show(int showCommand) {
    ShowPainted(showCommand);
    // The first screen shows none of what follows; nothing else is handled until it is done.
    BuildCompanionTab(instance_);
    FormShow();
}

void TfrmMainConsole::FormCreate() {
    SunucuAdi.clear();
    DatabaseAdi.clear();
    KullaniciAdi.clear();
    Sifre.clear();
    Uyarlama.clear();
    Build.clear();
    SelectTab(0);
}

void TfrmMainConsole::FormShow() {
    // A failing step is reported and skips the steps after it; the window stays open all the same, and the
    // timer sends the first request if this one was skipped.
    RunHandler([this] {
        AyarlariOku();
        GetConnectionSettings();
    });
}

void TfrmMainConsole::LookForService() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const ServiceWatch::Verdict verdict =
        serviceWatch_.Look(servicePort_.Look(), ClockTime{now.wHour, now.wMinute, now.wSecond});
    // A holder that the table names is waited on instead of looked for: nothing of the console wakes while it
    // runs. Where it cannot be waited on (another user's service), the looks go on.
    const unsigned long holder = serviceWatch_.Holder();
    if (holder != 0 && holder != endedService_ && !serviceProcess_) {
        serviceProcess_ = UniqueHandle(OpenProcess(SYNCHRONIZE, FALSE, holder));
        if (serviceProcess_ && WaitForObject(serviceProcess_.Get())) {
            KillTimer(Handle(), kServiceWatchTimer);
        } else {
            serviceProcess_.Reset();
        }
    }
    switch (verdict) {
    case ServiceWatch::Verdict::Unchanged: return;
    case ServiceWatch::Verdict::Gone: ShowLampTooltips(); return;
    case ServiceWatch::Verdict::Back:
        ShowLampTooltips();
        // As at the window's start: "SET:" at once and every 10 seconds until a SERVER names a database. The
        // poll runs again even if this first request fails.
        SetTimer(Handle(), kTimer1, kTimer1Interval, nullptr);
        timer1Enabled_ = true;
        GetConnectionSettings();
        return;
    }
}

void TfrmMainConsole::OnObjectSignalled(HANDLE object) {
    if (object != serviceProcess_.Get()) return;
    // The service has ended: the table is read at once, and every couple of seconds until a service holds the
    // port again. No look at the table came between, so the watch still names the process that ended.
    serviceProcess_.Reset();
    endedService_ = serviceWatch_.Holder();
    SetTimer(Handle(), kServiceWatchTimer, kServiceWatchInterval, nullptr);
    LookForService();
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

void TfrmMainConsole::OnDestroy() {
    // No datagram is handled once the window is going away.
    if (IdUDPServer1) IdUDPServer1->Stop();
    KillTimer(Handle(), kTimer1);
    KillTimer(Handle(), kServiceWatchTimer);
    WaitForObject(nullptr);
    serviceProcess_.Reset();
    DsProgramStatus.Close();
    DbTulvaro.Close();
    KillTimer(Handle(), kPaneFrameTimer);
    PostQuitMessage(0);
}

void TfrmMainConsole::SendLinkMessage(std::u16string_view message, std::uint16_t port) {
    IdUDPClient1.Send(TextToBytes(ScrambleMessage(message, secret_, true)), port);
}

void TfrmMainConsole::IdUDPServer1UDPRead(std::string_view bytes) {
    // The message comes parsed: each kind goes to what shows it.
    struct Dispatch {
        TfrmMainConsole& form;
        void operator()(std::monostate) const {}
        void operator()(ServerFields& server) const { form.ShowServer(std::move(server)); }
        void operator()(const ConnectionCount& count) const { form.ShowActiveConnections(count.text); }
        void operator()(PaneUpdate& update) const {
            const PaneIndex pane = update.pane == PaneName::MainMemo   ? kMemo1
                                   : update.pane == PaneName::PortMemo ? kMemo3
                                                                       : kMemoLog;
            form.PushPane(form.panes_[pane], std::move(update.text));
        }
        void operator()(const RunStates& states) const { form.ShowRunStates(states.running); }
    };
    ReceivedMessage message = ReadInbound(BytesToText(bytes), secret_);
    std::visit(Dispatch{*this}, message);
}

void TfrmMainConsole::ShowServer(ServerFields fields) {
    SunucuAdi = std::move(fields.sunucuAdi);
    DatabaseAdi = std::move(fields.databaseAdi);
    KullaniciAdi = std::move(fields.kullaniciAdi);
    Sifre = std::move(fields.sifre);
    Uyarlama = std::move(fields.uyarlama);
    Build = std::move(fields.build);
    // A port that is no whole number ends the update here: labels, port and poll stay as they were.
    if (!fields.plPort) return;
    PLPort = *fields.plPort;
    controls_.SetText(L"txtVersion", AsWide(u"Uyarlama: " + Uyarlama + u" Derleme: " + Build));
    controls_.SetText(L"LabelPort", L"[PL Port: " + std::to_wstring(PLPort) + L"]");
    if (!DatabaseAdi.empty() && timer1Enabled_) {
        KillTimer(Handle(), kTimer1);
        timer1Enabled_ = false;
    }
}

void TfrmMainConsole::ShowActiveConnections(std::u16string_view count) { controls_.SetText(L"Edit1", AsWide(count)); }

void TfrmMainConsole::PushPane(Pane& pane, std::u16string payload) {
    paneSchedule_.Push(static_cast<std::size_t>(&pane - panes_.data()), std::move(payload));
}

void TfrmMainConsole::StartPaneTimer(std::chrono::milliseconds wait) {
    SetTimer(Handle(), kPaneFrameTimer, static_cast<UINT>(wait.count()), nullptr);
}

void TfrmMainConsole::StopPaneTimer() { KillTimer(Handle(), kPaneFrameTimer); }

bool TfrmMainConsole::SetPaneText(std::size_t index, const std::u16string& payload) {
    Pane& pane = panes_.at(index);
    // Where the operator had scrolled to stays in view.
    return ReplacePaneText(controls_[pane.memoName], pane.text, AsWide(ToPaneText(payload)), kPaneStep);
}

void TfrmMainConsole::SelectTab(int index) {
    const HWND tabs = controls_[L"PageControl1"];
    TabCtrl_SetCurSel(tabs, index);
    // The focus does not stay on a control of a sheet going out of sight, where Enter would still press it.
    const HWND focus = GetFocus();
    for (int i = 0; i < 4; ++i) {
        const HWND sheet = controls_[kTabSheets[i]];
        if (i != index && focus && IsChild(sheet, focus)) SetFocus(tabs);
        ShowWindow(sheet, i == index ? SW_SHOW : SW_HIDE);
    }
}

bool TfrmMainConsole::OnCommand(int id, int code, HWND control) {
    struct Click {
        int id;
        void (TfrmMainConsole::*handler)();
    };
    static constexpr Click kClicks[] = {
        {kIdBitBtn1, &TfrmMainConsole::BitBtn1Click},
        {kIdToolButton7, &TfrmMainConsole::ToolButton7Click},
        {kIdBitBtn2, &TfrmMainConsole::BitBtn2Click},
        {kIdButton1, &TfrmMainConsole::Button1Click},
        {kIdButton2, &TfrmMainConsole::Button2Click},
        {kIdButton3, &TfrmMainConsole::Button3Click},
        {kIdButton4, &TfrmMainConsole::Button4Click},
        {kIdBitBtnHalvarRun, &TfrmMainConsole::BitBtnHalvarRunClick},
        {kIdBitBtnPennickRun, &TfrmMainConsole::BitBtnPennickRunClick},
        {kIdBitBtnSorventRun, &TfrmMainConsole::BitBtnSorventRunClick},
        {kIdBitBtnTamriskRun, &TfrmMainConsole::BitBtnTamriskRunClick},
        {kIdBitBtn3, &TfrmMainConsole::BitBtn3Click},
        {kIdBitBtn4, &TfrmMainConsole::BitBtn4Click},
        {kIdBitBtn6, &TfrmMainConsole::BitBtn6Click},
        {kIdBitBtn5, &TfrmMainConsole::BitBtn5Click},
    };
    if (code != BN_CLICKED) return false;
    // Enter on another tab comes as IDOK from no button: the save button takes it only while it is shown.
    if (id == kIdBitBtn2 && control != controls_[L"BitBtn2"] && !SaveButtonTakesEnter()) return true;
    for (const Click& click : kClicks) {
        if (click.id == id) {
            (this->*click.handler)();
            return true;
        }
    }
    return false;
}

bool TfrmMainConsole::SaveButtonTakesEnter() const {
    const HWND save = controls_[L"BitBtn2"];
    return IsWindowVisible(save) && IsWindowEnabled(save);
}

LRESULT TfrmMainConsole::DefaultButtonId() const {
    const HWND focus = GetFocus();
    if (focus && IsChild(Handle(), focus) && (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
        return MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
    if (SaveButtonTakesEnter()) return MAKELRESULT(kIdBitBtn2, DC_HASDEFID);
    return 0;
}

bool TfrmMainConsole::OnTimer(UINT_PTR id) {
    if (id == kPaneFrameTimer) {
        paneSchedule_.OnTimer();
        return true;
    }
    if (id == kServiceWatchTimer) {
        LookForService();
        return true;
    }
    if (id != kTimer1) return false;
    Timer1Timer();
    return true;
}

std::optional<LRESULT> TfrmMainConsole::OnNotify(const NMHDR& header) {
    if (header.idFrom == static_cast<UINT_PTR>(kIdPageControl1) && header.code == TCN_SELCHANGE) {
        SelectTab(TabCtrl_GetCurSel(header.hwndFrom));
        return 0;
    }
    return std::nullopt;
}

void TfrmMainConsole::OnSize(int /*width*/, int /*height*/) { controls_.Layout(); }

std::optional<LRESULT> TfrmMainConsole::OnMessage(UINT message, WPARAM /*wParam*/, LPARAM lParam) {
    if (message == DM_GETDEFID) return DefaultButtonId();
    if (message == WM_APP_LINK_QUIET) {
        paneSchedule_.OnLinkQuiet();
        return 0;
    }
    if (message == WM_APP_LINK_LOST) {
        // The console must not go deaf without a word: the operator is told while the listener keeps trying.
        if (IdUDPServer1 && !IdUDPServer1->IsStopping())
            ShowStandardError(Handle(),
                              IdUDPServer1->LostPortFailure() +
                                  L"\nThe console hears nothing from the service until it can bind its port again; it "
                                  L"keeps trying.");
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
