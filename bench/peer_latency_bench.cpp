// How long the console takes to show what the real service pushes, against a bare socket on the console's
// port in the same run. It measures and prints; it judges nothing.
//
//   peer_latency_bench.exe [--runs N] [--logs N] [PelorinConsole.exe [PelorinPeer.exe]]
//
// Both programs are copied into one fresh folder (the service finds TulPaths.ini beside the console there)
// and run with no settings files, so both use the link's default key and seed. Each run starts the pair
// anew, twice:
//   bare     the bench itself holds port 44445; the service is started and its first SERVER datagram is
//            received, then --logs times a command the service does not know goes to its command port, and
//            the time until the LOGMEMO: that reports it arrives is taken
//   console  the console is started first, with its log tab selected, then the service; the time until
//            LabelPort reads "[PL Port: ...]" is taken, then the same commands, each until MemoLog shows its
//            line (WM_GETTEXT about every 0.2 ms)
// The service pushes SERVER as it starts, right after it has written its start-up lines to its output; the
// bench takes the last growth of that output file before the SERVER showed (or arrived) as the moment of the
// push. The bare runs tell how far that moment lies from the datagram itself. A LOGMEMO: push follows a
// command the bench sent itself, so it is timed from the send.
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <winsock2.h>
#include <windows.h>

#include "BenchSupport.h"
#include "WindowProbe.h"
#include "link/LinkMessages.h"
#include "link/LinkSettingsFile.h"
#include "base/WideText.h"
#include "base/WinError.h"

namespace {

using bench::Clock;
using bench::Format;
using bench::Print;

constexpr int kPollMicroseconds = 200;
constexpr double kPatienceMs = 20000;
constexpr int kAfterLogMs = 30; // the rest of the push (PRGSTAT:) goes by before the next command
constexpr wchar_t kServiceWindowClass[] = L"PelorinPeerService";
constexpr std::wstring_view kPortLabelStart = L"[PL Port: ";
constexpr int kLogTab = 2;

struct Options {
    int runs = 10;
    int logs = 20;
    std::wstring consoleExe;
    std::wstring peerExe;
};

// The console's port held by the bench: exclusive, non-blocking, with the console's deep queue, and not
// inheritable, so that the service started next does not keep it open.
class BarePort {
public:
    BarePort() {
        socket_ = UniqueSocket(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
        if (!socket_) {
            ThrowLastSocketError(L"UDP socket");
        }
        SetHandleInformation(reinterpret_cast<HANDLE>(socket_.Get()), HANDLE_FLAG_INHERIT, 0);
        const BOOL exclusive = TRUE;
        setsockopt(socket_.Get(),
                   SOL_SOCKET,
                   SO_EXCLUSIVEADDRUSE,
                   reinterpret_cast<const char*>(&exclusive),
                   sizeof exclusive);
        const int queueBytes = 1 << 20;
        setsockopt(socket_.Get(), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&queueBytes), sizeof queueBytes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(bench::kConsolePort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(socket_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR) {
            ThrowLastSocketError(L"Could not bind UDP port 127.0.0.1:44445");
        }
        u_long nonBlocking = 1;
        ioctlsocket(socket_.Get(), static_cast<long>(FIONBIO), &nonBlocking);
    }

    // The next datagram waiting, if there is one.
    std::optional<std::string> Take() {
        char buffer[8192];
        const int received = recv(socket_.Get(), buffer, sizeof buffer, 0);
        if (received == SOCKET_ERROR) {
            return std::nullopt;
        }
        return std::string(buffer, static_cast<std::size_t>(received));
    }

    void Drain() {
        while (Take()) {
        }
    }

private:
    UniqueSocket socket_;
};

// The service's output file, and when it last grew: the service writes each log line as it logs it.
class OutputClock {
public:
    explicit OutputClock(const std::wstring& path) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        writer_ = UniqueHandle(CreateFileW(path.c_str(),
                                           GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           &inherit,
                                           CREATE_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL,
                                           nullptr));
        reader_ = UniqueHandle(CreateFileW(path.c_str(),
                                           GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr,
                                           OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL,
                                           nullptr));
        if (!writer_ || !reader_) {
            ThrowLastError(L"Output file " + path);
        }
    }
    // For the service's standard output and error.
    HANDLE WriterForChild() const noexcept { return writer_.Get(); }

    void Poll() {
        LARGE_INTEGER size{};
        if (GetFileSizeEx(reader_.Get(), &size) && size.QuadPart != size_) {
            size_ = size.QuadPart;
            grew_.push_back(Clock::now());
        }
    }
    bool HasOutput() const noexcept { return size_ > 0; }
    // The last growth at or before moment.
    std::optional<Clock::time_point> LastGrowthBy(Clock::time_point moment) const {
        std::optional<Clock::time_point> last;
        for (const auto grew : grew_) {
            if (grew <= moment) {
                last = grew;
            }
        }
        return last;
    }

private:
    UniqueHandle writer_;
    UniqueHandle reader_;
    LONGLONG size_ = 0;
    std::vector<Clock::time_point> grew_;
};

// The service, closed as its own window is closed, killed if it will not go.
class RunningService {
public:
    RunningService(const std::wstring& exe, const OutputClock& output)
        : process_(harness::AppProcess::LaunchWithOutput(exe, output.WriterForChild(), output.WriterForChild())) {}
    ~RunningService() {
        for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, kServiceWindowClass, nullptr); window != nullptr;
             window = FindWindowExW(HWND_MESSAGE, window, kServiceWindowClass, nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == process_.Id()) {
                PostMessageW(window, WM_CLOSE, 0, 0);
            }
        }
        process_.WaitForExit(std::chrono::milliseconds(5000));
        process_.Kill();
    }
    RunningService(const RunningService&) = delete;
    RunningService& operator=(const RunningService&) = delete;

    bool IsRunning() const { return process_.IsRunning(); }

private:
    harness::AppProcess process_;
};

// Waits about kPollMicroseconds from start, or a millisecond while nothing has happened yet, so that the
// bench does not spin while the service starts up.
void PollPause(Clock::time_point start, bool fast) {
    if (!fast) {
        Sleep(1);
        return;
    }
    const int spent = static_cast<int>(bench::MillisecondsSince(start) * 1000.0);
    if (spent < kPollMicroseconds) {
        bench::PauseMicroseconds(kPollMicroseconds - spent);
    }
}

std::u16string Token(int run, int index) {
    const std::string text = Format("BENCH-%02d-%03d", run, index);
    return std::u16string(text.begin(), text.end());
}

struct Samples {
    std::vector<double> serverBare;    // output growth -> SERVER datagram at the bare port
    std::vector<double> serverConsole; // output growth -> LabelPort shows the port
    std::vector<double> logBare;       // command sent -> LOGMEMO: with its line at the bare port
    std::vector<double> logConsole;    // command sent -> MemoLog shows the line
    std::size_t longestLog = 0;        // characters in MemoLog
    int failures = 0;
};

class PeerBench {
public:
    PeerBench(const Options& options, const bench::ConsoleCopy& folder, std::wstring peerExe, LinkSecret secret)
        : options_(options), folder_(folder), peerExe_(std::move(peerExe)), secret_(secret), sender_(secret) {}

    void Run(int run) {
        try {
            BareRun(run);
        } catch (const std::exception& error) {
            Print("  run %d, bare: %s\n", run, error.what());
            ++samples_.failures;
        }
        try {
            ConsoleRun(run);
        } catch (const std::exception& error) {
            Print("  run %d, console: %s\n", run, error.what());
            ++samples_.failures;
        }
    }

    const Samples& Results() const noexcept { return samples_; }

private:
    void BareRun(int run) {
        BarePort port;
        OutputClock output(folder_.PathOf(L"peer-bare-" + std::to_wstring(run) + L".txt"));
        const RunningService service(peerExe_, output);

        std::optional<ServerFields> server;
        Clock::time_point arrived;
        const auto started = Clock::now();
        while (!server && bench::MillisecondsSince(started) < kPatienceMs) {
            const auto polled = Clock::now();
            output.Poll();
            while (const auto datagram = port.Take()) {
                ReceivedMessage inbound = ReadInbound(BytesToText(*datagram), secret_);
                if (auto* fields = std::get_if<ServerFields>(&inbound)) {
                    arrived = Clock::now();
                    server = std::move(*fields);
                    break;
                }
            }
            PollPause(polled, output.HasOutput());
        }
        if (!server || !server->plPort) {
            throw std::runtime_error(service.IsRunning() ? "no SERVER from the service within 20 s"
                                                         : "the service ended at start-up");
        }
        if (const auto pushed = output.LastGrowthBy(arrived)) {
            samples_.serverBare.push_back(bench::MillisecondsBetween(*pushed, arrived));
        }

        for (int i = 0; i < options_.logs; ++i) {
            Sleep(kAfterLogMs);
            port.Drain();
            const std::u16string token = Token(run, i);
            const auto sent = Clock::now();
            sender_.Send(token + u":", *server->plPort);
            bool shown = false;
            while (!shown && bench::MillisecondsSince(sent) < kPatienceMs) {
                const auto polled = Clock::now();
                while (const auto datagram = port.Take()) {
                    const ReceivedMessage inbound = ReadInbound(BytesToText(*datagram), secret_);
                    const auto* pane = std::get_if<PaneUpdate>(&inbound);
                    if (pane && pane->pane == PaneName::LogMemo && pane->text.find(token) != std::u16string::npos) {
                        samples_.logBare.push_back(bench::MillisecondsSince(sent));
                        shown = true;
                        break;
                    }
                }
                PollPause(polled, true);
            }
            if (!shown) {
                throw std::runtime_error("no LOGMEMO: with " + bench::Narrow(AsWide(token)) + " within 20 s");
            }
        }
    }

    void ConsoleRun(int run) {
        const bench::RunningConsole console(folder_.Exe());
        const HWND label = console.Control(L"LabelPort");
        const HWND memoLog = console.Control(L"MemoLog");
        // The operator who watches the log has its tab in front; the port label shows on every tab.
        if (!harness::SelectTabByKeys(console.Control(L"PageControl1"), kLogTab) || !IsWindowVisible(memoLog)) {
            throw std::runtime_error("the console's log tab could not be selected");
        }
        const auto before = bench::TextPrefixOf(label, 40);
        if (!before || before->starts_with(kPortLabelStart)) {
            throw std::runtime_error("LabelPort shows a port before the service runs");
        }

        OutputClock output(folder_.PathOf(L"peer-console-" + std::to_wstring(run) + L".txt"));
        const RunningService service(peerExe_, output);
        std::optional<std::wstring> shown;
        Clock::time_point shownAt;
        const auto started = Clock::now();
        while (bench::MillisecondsSince(started) < kPatienceMs) {
            const auto polled = Clock::now();
            output.Poll();
            const auto text = bench::TextPrefixOf(label, 40);
            if (text && text->starts_with(kPortLabelStart)) {
                shownAt = Clock::now();
                shown = text;
                break;
            }
            PollPause(polled, output.HasOutput());
        }
        if (!shown) {
            throw std::runtime_error(service.IsRunning() ? "LabelPort showed no port within 20 s"
                                                         : "the service ended at start-up");
        }
        if (const auto pushed = output.LastGrowthBy(shownAt)) {
            samples_.serverConsole.push_back(bench::MillisecondsBetween(*pushed, shownAt));
        }
        const auto port =
            StrToInt32(FromWide(shown->substr(kPortLabelStart.size(), shown->find(L']') - kPortLabelStart.size())));
        if (!port) {
            throw std::runtime_error("LabelPort reads " + bench::Narrow(*shown));
        }

        for (int i = 0; i < options_.logs; ++i) {
            Sleep(kAfterLogMs);
            const std::wstring token = AsWide(Token(run, i));
            const auto sent = Clock::now();
            sender_.Send(Token(run, i) + u":", static_cast<std::uint16_t>(*port));
            bool found = false;
            while (!found && bench::MillisecondsSince(sent) < kPatienceMs) {
                const auto polled = Clock::now();
                const auto text = bench::WholeTextOf(memoLog);
                if (text && text->find(token) != std::wstring::npos) {
                    samples_.logConsole.push_back(bench::MillisecondsSince(sent));
                    samples_.longestLog = std::max(samples_.longestLog, text->size());
                    found = true;
                    break;
                }
                PollPause(polled, true);
            }
            if (!found) {
                throw std::runtime_error("MemoLog did not show " + bench::Narrow(token) + " within 20 s");
            }
        }
    }

    const Options& options_;
    const bench::ConsoleCopy& folder_;
    std::wstring peerExe_;
    LinkSecret secret_;
    bench::LinkSender sender_;
    Samples samples_;
};

std::optional<Options> ParseOptions(int argc, wchar_t** argv) {
    Options options;
    const bench::CountOption counts[] = {{L"--runs", &options.runs, 1}, {L"--logs", &options.logs, 1}};
    const wchar_t* const defaults[] = {L"PelorinConsole.exe", L"PelorinPeer.exe"};
    const auto line = bench::ReadCommandLine(argc,
                                             argv,
                                             counts,
                                             defaults,
                                             "peer_latency_bench [--runs N] [--logs N] "
                                             "[PelorinConsole.exe [PelorinPeer.exe]]");
    if (!line) {
        return std::nullopt;
    }
    options.consoleExe = line->programs[0];
    options.peerExe = line->programs[1];
    return options;
}

std::string Difference(const bench::Spread& a, const bench::Spread& b) {
    return a.count > 0 && b.count > 0 ? Format("%.3f ms", a.median - b.median) : std::string("n/a");
}

int Run(const Options& options) {
    const bench::FineTimer fineTimer;
    const WinsockSession winsock;
    const bench::ConsoleCopy folder(options.consoleExe, L"pelorin-peer-bench");
    const std::wstring peerExe = folder.CopyIn(options.peerExe);
    const LinkSecret secret = ReadLinkSecret(folder.PathOf(L"PelorinPeer.ini"));
    const LinkSecret consoleSecret = folder.ConsoleSecret();
    if (secret.linkKey != consoleSecret.linkKey || secret.linkSeed != consoleSecret.linkSeed) {
        std::fprintf(stderr, "the console and the service do not share the link's key and seed\n");
        return 2;
    }
    Print("peer latency bench: %d runs, %d log lines each\n  console: %s\n  service: %s\n  (both run from %s)\n",
          options.runs,
          options.logs,
          bench::Narrow(options.consoleExe).c_str(),
          bench::Narrow(options.peerExe).c_str(),
          bench::Narrow(folder.Folder()).c_str());

    PeerBench bench(options, folder, peerExe, secret);
    for (int run = 1; run <= options.runs; ++run) {
        bench.Run(run);
    }

    const Samples& samples = bench.Results();
    const bench::Spread serverBare = bench::SpreadOf(samples.serverBare);
    const bench::Spread serverConsole = bench::SpreadOf(samples.serverConsole);
    const bench::Spread logBare = bench::SpreadOf(samples.logBare);
    const bench::Spread logConsole = bench::SpreadOf(samples.logConsole);
    Print("first SERVER push (from the service's last start-up output):\n");
    Print("  bare port  datagram arrived   %s\n", bench::Describe(serverBare).c_str());
    Print("  console    LabelPort shows it %s\n", bench::Describe(serverConsole).c_str());
    Print("  console's share (difference of medians): %s\n", Difference(serverConsole, serverBare).c_str());
    Print("LOGMEMO: pushed after an unknown command (from the command's send; MemoLog up to %zu characters):\n",
          samples.longestLog);
    Print("  bare port  datagram arrived   %s\n", bench::Describe(logBare).c_str());
    Print("  console    MemoLog shows it   %s\n", bench::Describe(logConsole).c_str());
    Print("  console's share (difference of medians): %s\n", Difference(logConsole, logBare).c_str());
    Print("  RESULT peer | first SERVER shown, console's share over a bare port (medians) | %s | (for information)\n",
          Difference(serverConsole, serverBare).c_str());
    Print("  RESULT peer | LOGMEMO: shown, console's share over a bare port (medians) | %s | (for information)\n",
          Difference(logConsole, logBare).c_str());
    if (samples.failures > 0) {
        Print("%d of %d half-runs failed (see above)\n", samples.failures, 2 * options.runs);
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) { return bench::RunMain(argc, argv, ParseOptions, Run, "peer latency bench"); }
