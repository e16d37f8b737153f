// PelorinPeer: our reference Pelorin service. It answers the console's SET: with SERVER, carries out the
// console's commands on the four companion programs, and pushes its state to the console's port 44445.
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Kripto/Kripto.h"
#include "link/Udp.h"
#include "base/WideText.h"
#include "base/WinError.h"
#include "db/ConnectionString.h"
#include "peer/CompanionProcess.h"
#include "peer/PeerSettings.h"
#include "peer/UpdateFlagWatcher.h"
#include "peer/core/PeerCore.h"
#include "protocol/ConsoleNames.h"
#include "protocol/ProfileFile.h"

namespace {

constexpr UINT kDatagramMessage = WM_APP + 1;
constexpr UINT kPushMessage = WM_APP + 2;
constexpr UINT kFlagNewsMessage = WM_APP + 3;
constexpr UINT_PTR kPushTimer = 1;
constexpr wchar_t kWindowClass[] = L"PelorinPeerService";
// The service writes Turkish: on a console with the Western code page its letters arrive as the bytes that
// the console's letter repair turns back into Ğ, İ, Ş, ğ, ı, ş.
constexpr UINT kServiceCodePage = 1254;
constexpr DWORD kCloseGraceMs = 5000;
constexpr std::size_t kQuotedLength = 60;

// The console control handler runs on a thread of its own.
std::atomic<HWND> g_serviceWindow = nullptr;
HANDLE g_stopped = nullptr;

BOOL WINAPI OnConsoleControl(DWORD event) {
    PostMessageW(g_serviceWindow.load(), WM_CLOSE, 0, 0);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The system ends the process when this returns: give the message loop time to stop the listeners.
        WaitForSingleObject(g_stopped, 4000);
    }
    return TRUE;
}

void Print(DWORD stdHandle, std::u16string_view line) {
    const HANDLE out = GetStdHandle(stdHandle);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) {
        return;
    }
    std::u16string text(line);
    text += u"\r\n";
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(out, &mode)) {
        WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    } else {
        const std::string bytes = TextToBytes(text, CP_UTF8);
        WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
}

// Received text as the log quotes it: in double quotes, so that an empty or blank message shows too.
std::u16string Quoted(std::u16string_view message) { return u'"' + QuoteForLog(message, kQuotedLength) + u'"'; }

std::u16string Now() {
    SYSTEMTIME time;
    GetLocalTime(&time);
    return ClockText(time.wHour, time.wMinute, time.wSecond);
}

void StartOwnCopy(const std::wstring& folder) {
    const std::wstring exe = ExecutablePath();
    std::vector<HANDLE> handedDown;
    for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE handle = GetStdHandle(which);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
            std::find(handedDown.begin(), handedDown.end(), handle) == handedDown.end() &&
            SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
            handedDown.push_back(handle);
        }
    }
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributes(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) {
        ThrowLastError(L"InitializeProcThreadAttributeList");
    }
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.StartupInfo.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const bool handing = !handedDown.empty() &&
                         UpdateProcThreadAttribute(list,
                                                   0,
                                                   PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                   handedDown.data(),
                                                   handedDown.size() * sizeof(HANDLE),
                                                   nullptr,
                                                   nullptr);
    startup.lpAttributeList = handing ? list : nullptr;
    std::wstring commandLine = L"\"" + exe + L"\"";
    PROCESS_INFORMATION info{};
    const BOOL started = CreateProcessW(exe.c_str(),
                                        commandLine.data(),
                                        nullptr,
                                        nullptr,
                                        handing ? TRUE : FALSE,
                                        CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT,
                                        nullptr,
                                        folder.c_str(),
                                        &startup.StartupInfo,
                                        &info);
    const DWORD failure = GetLastError();
    DeleteProcThreadAttributeList(list);
    if (!started) {
        SetLastError(failure);
        ThrowLastError(L"CreateProcess " + exe);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

class ServiceWindow {
public:
    ServiceWindow(void* owner, WNDPROC procedure) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        if (!RegisterClassExW(&windowClass)) {
            ThrowLastError(L"RegisterClassEx");
        }
        // Message-only: it has no screen presence and only receives what the listeners hand it.
        handle_ = CreateWindowExW(
            0, kWindowClass, L"PelorinPeer", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, owner);
        if (handle_ == nullptr) {
            ThrowLastError(L"CreateWindowEx");
        }
    }
    ~ServiceWindow() { DestroyWindow(handle_); }
    ServiceWindow(const ServiceWindow&) = delete;
    ServiceWindow& operator=(const ServiceWindow&) = delete;
    HWND Get() const noexcept { return handle_; }

private:
    HWND handle_ = nullptr;
};

class PeerService {
public:
    explicit PeerService(PeerSettings settings);
    ~PeerService();
    PeerService(const PeerService&) = delete;
    PeerService& operator=(const PeerService&) = delete;

    int Run();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void OnDatagram(const Datagram& datagram);
    void OnConsoleRequest(std::u16string_view message);
    void OnCommand(std::u16string_view message);
    void OnTimer();

    void ReadSettings();
    void RunProgram(std::size_t row);
    void StartProgram(std::size_t row, std::u16string_view done);
    void CloseProgram(std::size_t row);
    std::u16string CloseForRestart(std::size_t row);
    bool FindRunning(std::size_t row);
    void WatchPrograms();
    void OnFlagNews();
    void RunUpdate();
    void RestartAnew();

    void Log(std::u16string_view text);
    void SchedulePush();
    void Push();
    // What the pane shows now. The switch has no default, so a pane added to the protocol is named here by the
    // compiler until the service pushes it.
    std::u16string PaneText(PaneName pane) const;
    void Send(std::u16string_view message);

    PeerSettings settings_;
    std::wstring tulPathsFile_;
    CompanionSettings companions_;
    std::array<CompanionProcess, kCompanionCount> processes_;
    LogRing log_{PaneTextCapacity(kLogMemoTag)};
    DayWatch day_;
    bool consoleConnected_ = false;
    std::u16string consoleSince_;
    bool pushPending_ = false;
    bool closing_ = false;
    bool restartPending_ = false; // the update restarts the service once its flag is down
    UdpSender sender_;
    // Declared after the window: the listeners, whose threads send to it, go first.
    ServiceWindow window_;
    std::unique_ptr<UdpListener> consoleListener_;
    std::unique_ptr<UdpListener> commandListener_;
    // Declared last: its thread posts to the window and goes first.
    std::unique_ptr<UpdateFlagWatcher> flagWatcher_;
};

PeerService::PeerService(PeerSettings settings)
    : settings_(std::move(settings)), tulPathsFile_(settings_.consoleDir + kTulPathsFileName),
      window_(this, &PeerService::WindowProc) {
    consoleListener_ = std::make_unique<UdpListener>(kServiceConsolePort, window_.Get(), kDatagramMessage);
    commandListener_ = std::make_unique<UdpListener>(settings_.server.commandPort, window_.Get(), kDatagramMessage);
    if (!SetTimer(window_.Get(), kPushTimer, settings_.pushIntervalMs, nullptr)) {
        ThrowLastError(L"SetTimer");
    }
    g_serviceWindow = window_.Get();
    const ServerInfo& server = settings_.server;
    Log(u"Pelorin servisi ba\u015Flad\u0131: s\u00FCr\u00FCm " + server.version + u", derleme " + server.build +
        u", komut portu " + ToDecimal(server.commandPort) + u".");
    SYSTEMTIME today;
    GetLocalTime(&today);
    day_.IsNewDay(today.wYear, today.wMonth, today.wDay);
    // A service that starts reads its settings as it does on READSETTINGS:, so AutoRun holds from boot on.
    ReadSettings();
    // The database is watched on a thread of its own; the service's own database and its table come into
    // being at its first check.
    const ServerInfo& database = settings_.server;
    flagWatcher_ = std::make_unique<UpdateFlagWatcher>(
        UpdateFlagSetup{BuildConnectionString(settings_.databaseDriver,
                                              {database.server, database.database, database.user, database.password}),
                        database.database,
                        settings_.ownDatabase,
                        settings_.pushIntervalMs},
        window_.Get(),
        kFlagNewsMessage);
    // A console that already runs has stopped asking once it had a database name: tell it where this
    // service now takes its commands.
    if (settings_.announceAtStart) {
        Send(BuildServerMessage(settings_.server));
    }
}

PeerService::~PeerService() {
    closing_ = true;
    flagWatcher_.reset();
    consoleListener_.reset();
    commandListener_.reset();
    g_serviceWindow = nullptr;
}

int PeerService::Run() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

LRESULT CALLBACK PeerService::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<PeerService*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || message == WM_NCCREATE) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // The boundary: nothing a message does may end the service.
    try {
        return self->HandleMessage(window, message, wParam, lParam);
    } catch (const PlatformError& error) {
        try {
            self->Log(u"Hata: " + FromWide(error.Message()));
        } catch (...) {
        }
    } catch (...) {
        try {
            self->Log(u"Hata: beklenmeyen bir durum olu\u015Ftu; i\u015Flem yar\u0131da kald\u0131.");
        } catch (...) {
        }
    }
    return 0;
}

LRESULT PeerService::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kDatagramMessage:
        if (!closing_) {
            OnDatagram(*reinterpret_cast<const Datagram*>(lParam));
        }
        return 0;
    case kPushMessage: Push(); return 0;
    case kFlagNewsMessage: OnFlagNews(); return 0;
    case WM_TIMER:
        if (wParam == kPushTimer) {
            OnTimer();
        }
        return 0;
    case WM_CLOSE:
        closing_ = true;
        // The companion programs run on: a service that comes back finds them by their path.
        Log(u"Pelorin servisi durduruldu.");
        Push();
        PostQuitMessage(0);
        return 0;
    default:
        // Also reached while the window is still being created, before window_ holds its handle.
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void PeerService::OnDatagram(const Datagram& datagram) {
    const std::u16string text = BytesToText(std::string_view(datagram.data, datagram.size), CP_ACP);
    const std::u16string message = DescrambleMessage(text, settings_.secret);
    if (datagram.localPort == kServiceConsolePort) {
        OnConsoleRequest(message);
    } else {
        OnCommand(message);
    }
    SchedulePush();
}

void PeerService::OnConsoleRequest(std::u16string_view message) {
    switch (ParseConsoleRequest(message)) {
    case ConsoleRequest::Set:
        Send(BuildServerMessage(settings_.server));
        // The console repeats SET: until it has a database name: only the first one of a visit is news.
        if (!consoleConnected_) {
            consoleConnected_ = true;
            consoleSince_ = Now();
            Log(u"Konsol ba\u011Fland\u0131; sunucu bilgileri g\u00F6nderildi.");
        }
        return;
    case ConsoleRequest::Out:
        consoleConnected_ = false;
        Log(u"Konsol ayr\u0131ld\u0131.");
        return;
    case ConsoleRequest::Unknown: Log(u"Bilinmeyen komut yok say\u0131ld\u0131: " + Quoted(message)); return;
    }
}

void PeerService::OnCommand(std::u16string_view message) {
    // A program that ended by itself is told before whatever the command does to it.
    WatchPrograms();
    const Command command = ParseCommand(message);
    switch (command.kind) {
    case CommandKind::ReadSettings: ReadSettings(); return;
    case CommandKind::Companion:
        switch (command.command) {
        case CompanionCommand::Run: RunProgram(command.program); return;
        case CompanionCommand::Close: CloseProgram(command.program); return;
        }
        return;
    case CommandKind::UnknownProgram: Log(u"Bilinmeyen program yok say\u0131ld\u0131: " + Quoted(message)); return;
    case CommandKind::Unknown: Log(u"Bilinmeyen komut yok say\u0131ld\u0131: " + Quoted(message)); return;
    }
}

void PeerService::OnTimer() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    if (day_.IsNewDay(now.wYear, now.wMonth, now.wDay)) {
        for (std::size_t row = 0; row < kCompanionPrograms.size(); ++row) {
            if (companions_.programs[row].autoRestart) {
                Log(u"Yeni g\u00FCn: " + std::u16string(kCompanionPrograms[row].name) +
                    u" otomatik olarak yeniden ba\u015Flat\u0131l\u0131yor.");
                RunProgram(row);
            }
        }
    }
    WatchPrograms();
    // A program that someone else started from the configured path counts as running too.
    for (std::size_t row = 0; row < kCompanionPrograms.size(); ++row) {
        if (!processes_[row].IsRunning()) {
            FindRunning(row);
        }
    }
    Push();
}

void PeerService::ReadSettings() {
    const bool exists = FileExists(tulPathsFile_);
    companions_ = ReadCompanionSettings(tulPathsFile_);
    Log((exists ? u"Ayarlar okundu: " : u"Ayar dosyas\u0131 yok, varsay\u0131lanlar ge\u00E7erli: ") +
        FromWide(tulPathsFile_));
    std::u16string restarting;
    for (std::size_t row = 0; row < kCompanionPrograms.size(); ++row) {
        const ProgramSettings& program = companions_.programs[row];
        if (program.autoRun && !processes_[row].IsRunning() && !FindRunning(row)) {
            StartProgram(row, u" ba\u015Flat\u0131ld\u0131.");
        }
        if (program.autoRestart) {
            restarting += (restarting.empty() ? u"" : u", ") + std::u16string(kCompanionPrograms[row].name);
        }
    }
    Log(restarting.empty() ? u"Her yeni g\u00FCnde yeniden ba\u015Flat\u0131lacak program yok."
                           : u"Her yeni g\u00FCnde yeniden ba\u015Flat\u0131lacak: " + restarting + u".");
    Log(std::u16string(u"TCMB kurlar\u0131n\u0131 veritaban\u0131na otomatik getirme: ") +
        (companions_.kurGetir ? u"a\u00E7\u0131k." : u"kapal\u0131."));
    Log(std::u16string(u"Bildirim mesajlar\u0131n\u0131 alma: ") +
        (companions_.mesajAl ? u"a\u00E7\u0131k." : u"kapal\u0131."));
}

void PeerService::RunProgram(std::size_t row) {
    if (processes_[row].IsRunning() || FindRunning(row)) {
        const std::u16string closing = CloseForRestart(row);
        StartProgram(row, closing + u" yeniden ba\u015Flat\u0131ld\u0131.");
    } else {
        StartProgram(row, u" ba\u015Flat\u0131ld\u0131.");
    }
}

std::u16string PeerService::CloseForRestart(std::size_t row) {
    return processes_[row].Close(kCloseGraceMs) == CompanionProcess::CloseResult::Terminated
               ? u" kapanmad\u0131, sonland\u0131r\u0131ld\u0131 ve"
               : u"";
}

void PeerService::StartProgram(std::size_t row, std::u16string_view done) {
    const std::u16string name(kCompanionPrograms[row].name);
    const std::u16string& path = companions_.programs[row].path;
    if (path.empty()) {
        Log(name + u" ba\u015Flat\u0131lamad\u0131: dosya yolu bo\u015F.");
        return;
    }
    if (!FileExists(AsWide(path))) {
        Log(name + u" ba\u015Flat\u0131lamad\u0131, dosya bulunamad\u0131: " + path);
        return;
    }
    try {
        processes_[row].Start(AsWide(path));
    } catch (const PlatformError& error) {
        Log(name + u" ba\u015Flat\u0131lamad\u0131: " + FromWide(error.Message()));
        return;
    }
    Log(name + std::u16string(done));
}

void PeerService::CloseProgram(std::size_t row) {
    const std::u16string name(kCompanionPrograms[row].name);
    if (!processes_[row].IsRunning() && !FindRunning(row)) {
        Log(name + u" zaten \u00E7al\u0131\u015Fm\u0131yor.");
        return;
    }
    switch (processes_[row].Close(kCloseGraceMs)) {
    case CompanionProcess::CloseResult::Terminated:
        Log(name + u" kapanmad\u0131, sonland\u0131r\u0131ld\u0131.");
        return;
    case CompanionProcess::CloseResult::Closed:
    case CompanionProcess::CloseResult::NotRunning: Log(name + u" kapat\u0131ld\u0131."); return;
    }
}

bool PeerService::FindRunning(std::size_t row) {
    const std::u16string& path = companions_.programs[row].path;
    if (path.empty() || !FileExists(AsWide(path))) {
        return false;
    }
    const auto id = processes_[row].Adopt(AsWide(path));
    if (id) {
        Log(std::u16string(kCompanionPrograms[row].name) + u" zaten \u00E7al\u0131\u015F\u0131yor (i\u015Flem " +
            ToDecimal(*id) + u"); izleniyor.");
    }
    return id.has_value();
}

void PeerService::WatchPrograms() {
    for (std::size_t row = 0; row < kCompanionPrograms.size(); ++row) {
        if (!processes_[row].IsRunning()) {
            if (const auto code = processes_[row].TakeExitCode()) {
                Log(std::u16string(kCompanionPrograms[row].name) +
                    u" kendili\u011Finden kapand\u0131 (\u00E7\u0131k\u0131\u015F kodu " + ToDecimal(*code) + u").");
            }
        }
    }
}

void PeerService::OnFlagNews() {
    UpdateFlagNews news = flagWatcher_->TakeNews();
    for (const std::u16string& line : news.logLines) {
        Log(line);
    }
    if (news.flagLowered && restartPending_) {
        RestartAnew();
        return;
    }
    if (news.updateRequested) {
        // The flag goes down whether the update came through or not: a failed one is in the log.
        try {
            RunUpdate();
        } catch (...) {
            flagWatcher_->UpdateDone();
            throw;
        }
        flagWatcher_->UpdateDone();
    }
}

void PeerService::RunUpdate() {
    if (settings_.restartOnUpdate) {
        // The flag must be down first, or the new service would find it up and update again.
        Log(u"G\u00FCncelleme: servis bayrak indirilince yeniden ba\u015Flat\u0131lacak.");
        restartPending_ = true;
        return;
    }
    // The reference service's update: it takes on the version and build that its settings file names now and
    // announces them.
    try {
        const PeerSettings fresh = ReadPeerSettings(settings_.settingsFile, settings_.ownFolder);
        settings_.server.version = fresh.server.version;
        settings_.server.build = fresh.server.build;
    } catch (const PlatformError& error) {
        Log(u"G\u00FCncelleme ba\u015Far\u0131s\u0131z: " + OneLine(error.Message()));
        return;
    }
    Log(u"G\u00FCncelleme tamamland\u0131: s\u00FCr\u00FCm " + settings_.server.version + u", derleme " +
        settings_.server.build + u".");
    Send(BuildServerMessage(settings_.server));
}

// Starts this program anew with the same standard output and error, and ends this one: the new service reads
// its settings file as at any start. Only those two handles are handed down; the ports are let go first, since
// the new service binds the same ones.
void PeerService::RestartAnew() {
    restartPending_ = false;
    Log(u"Servis g\u00FCncelleme i\u00E7in yeniden ba\u015Flat\u0131l\u0131yor.");
    Push();
    consoleListener_.reset();
    commandListener_.reset();
    try {
        StartOwnCopy(settings_.ownFolder);
    } catch (const PlatformError& error) {
        consoleListener_ = std::make_unique<UdpListener>(kServiceConsolePort, window_.Get(), kDatagramMessage);
        commandListener_ =
            std::make_unique<UdpListener>(settings_.server.commandPort, window_.Get(), kDatagramMessage);
        Log(u"Yeniden ba\u015Flatma ba\u015Far\u0131s\u0131z: " + OneLine(error.Message()));
        return;
    }
    closing_ = true;
    PostQuitMessage(0);
}

void PeerService::Log(std::u16string_view text) {
    std::u16string line = Now() + u' ';
    line += text;
    Print(STD_OUTPUT_HANDLE, line);
    log_.Add(std::move(line));
    SchedulePush();
}

void PeerService::SchedulePush() {
    // Datagrams are sent messages and are taken before this posted one, so a burst of commands ends in one push.
    if (!pushPending_ && PostMessageW(window_.Get(), kPushMessage, 0, 0)) {
        pushPending_ = true;
    }
}

void PeerService::Push() {
    pushPending_ = false;
    WatchPrograms();
    std::array<bool, kCompanionCount> running{};
    for (std::size_t row = 0; row < kCompanionPrograms.size(); ++row) {
        running[row] = processes_[row].IsRunning();
    }
    Send(BuildMain(consoleConnected_ ? 1 : 0));
    for (const PaneTag& pane : kPaneTags)
        Send(BuildTextMessage(pane.tag, PaneText(pane.pane)));
    Send(BuildPrgStat(running));
}

std::u16string PeerService::PaneText(PaneName pane) const {
    switch (pane) {
    case PaneName::MainMemo:
        return consoleConnected_ ? u"127.0.0.1 Pelorin Console, ba\u011Fland\u0131 " + consoleSince_
                                 : u"Ba\u011Fl\u0131 konsol yok.";
    case PaneName::PortMemo:
        return u"UDP 127.0.0.1:" + ToDecimal(kServiceConsolePort) + u" konsol istekleri\r\nUDP 127.0.0.1:" +
               ToDecimal(settings_.server.commandPort) + u" komutlar";
    case PaneName::LogMemo: return log_.Text();
    }
    return {};
}

void PeerService::Send(std::u16string_view message) {
    try {
        sender_.Send(TextToBytes(ScrambleMessage(message, settings_.secret, true), kServiceCodePage), kConsolePort);
    } catch (const PlatformError&) {
        // No console, or the socket layer refused: the next push tells the same again.
    }
}

} // namespace

int wmain() {
    UniqueHandle stopped(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    g_stopped = stopped.Get();
    int code = 1;
    try {
        WinsockSession winsock;
        const std::wstring folder = ExecutableFolder();
        PeerService service(ReadPeerSettings(folder + L"PelorinPeer.ini", folder));
        SetConsoleCtrlHandler(&OnConsoleControl, TRUE);
        code = service.Run();
    } catch (const PlatformError& error) {
        Print(STD_ERROR_HANDLE, u"PelorinPeer: " + FromWide(error.Message()));
    } catch (const std::exception& error) {
        Print(STD_ERROR_HANDLE, u"PelorinPeer: " + BytesToText(error.what(), CP_UTF8));
    }
    SetEvent(g_stopped);
    return code;
}
