#include "link/Udp.h"

#include <process.h>
#include <ws2tcpip.h>
#include <mswsock.h>

#include <array>
#include <string>
#include <utility>

#include "base/WideText.h"
#include "base/WinError.h"
#include "link/PortBindFailure.h"
#include "link/PortOwner.h"

namespace {

sockaddr_in LoopbackAddress(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

std::wstring Endpoint(std::uint16_t port) { return L"127.0.0.1:" + std::to_wstring(port); }

constexpr DWORD kReopenPause = 1000; // milliseconds
constexpr int kAttemptsBeforeReport = 5;
constexpr DWORD kHealthCheckPause = 30000; // milliseconds: each look wakes the thread, so it looks seldom

// Windows reports the "port unreachable" that a datagram to a port where nothing listens brings back as
// WSAECONNRESET on the socket's next sendto or recvfrom: the poll's "SET:" to a service that is down would turn
// into an error box, or into a listener that drops a datagram for nothing. Datagrams are fire-and-forget here, so
// the socket is told to keep such reports to itself. A system without the control reports nothing anyway.
void IgnorePortUnreachable(SOCKET socket) noexcept {
    BOOL report = FALSE;
    DWORD returned = 0;
    WSAIoctl(socket, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
}

} // namespace

WinsockSession::WinsockSession() {
    WSADATA data;
    if (const int code = WSAStartup(MAKEWORD(2, 2), &data); code != 0)
        ThrowSystemError(L"Winsock", static_cast<unsigned long>(code));
}

WinsockSession::~WinsockSession() { WSACleanup(); }

UdpListener::UdpListener(std::uint16_t port, HWND target, UINT message, UINT quietMessage, UINT lostMessage)
    : port_(port), target_(target), message_(message), quietMessage_(quietMessage), lostMessage_(lostMessage) {
    stopEvent_ = UniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!stopEvent_) ThrowLastError(L"UDP dinleyici olayı");
    Open();
    const auto thread = _beginthreadex(nullptr, 0, &UdpListener::ThreadMain, this, 0, nullptr);
    if (thread == 0) ThrowLastError(L"UDP dinleyici iş parçacığı");
    thread_ = UniqueHandle(reinterpret_cast<HANDLE>(thread));
}

bool UdpListener::HoldsPort() const noexcept {
    sockaddr_in bound{};
    int length = sizeof bound;
    return getsockname(socket_.Get(), reinterpret_cast<sockaddr*>(&bound), &length) != SOCKET_ERROR &&
           bound.sin_family == AF_INET && ntohs(bound.sin_port) == port_;
}

void UdpListener::Close() noexcept {
    // A handle that another program has closed in this process is let go, not closed: its value may belong to
    // another object of the process by now.
    if (socket_ && !HoldsPort()) socket_.Release();
    if (readable_ && WaitForSingleObject(readable_.Get(), 0) == WAIT_FAILED) readable_.Release();
    socket_.Reset();
    readable_.Reset();
}

void UdpListener::Open() {
    Close();
    // Kept only once whole, so that a failed attempt leaves nothing open.
    UniqueSocket opened(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    if (!opened) ThrowLastSocketError(L"UDP soketi");
    IgnorePortUnreachable(opened.Get());

    // No other program may share the port or take it over while the listener holds it.
    const BOOL exclusive = TRUE;
    if (setsockopt(opened.Get(),
                   SOL_SOCKET,
                   SO_EXCLUSIVEADDRUSE,
                   reinterpret_cast<const char*>(&exclusive),
                   sizeof exclusive) == SOCKET_ERROR)
        ThrowLastSocketError(L"UDP portu " + Endpoint(port_));
    // A deeper queue lets a burst wait while the window is busy instead of being dropped by the system.
    const int queueBytes = 1 << 20;
    setsockopt(opened.Get(), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&queueBytes), sizeof queueBytes);

    const sockaddr_in address = LoopbackAddress(port_);
    if (bind(opened.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR) {
        const int code = WSAGetLastError();
        std::optional<std::u16string> holder;
        if (code == WSAEADDRINUSE)
            if (const auto owner = FindUdpPortOwner(port_)) holder = FromWide(DescribePortOwner(*owner));
        throw PlatformError(
            SystemErrorMessage(L"UDP portu " + Endpoint(port_) + L" bağlanamadı", static_cast<unsigned long>(code)) +
            AsWide(PortBindHint(code, port_, holder)));
    }

    UniqueHandle readable(WSACreateEvent());
    if (!readable) ThrowLastError(L"UDP dinleyici olayı");
    // Also makes the socket non-blocking, so the thread drains the queue and then waits on both events.
    if (WSAEventSelect(opened.Get(), readable.Get(), FD_READ) == SOCKET_ERROR)
        ThrowLastSocketError(Endpoint(port_) + L" üzerindeki UDP dinleyici");
    socket_ = std::move(opened);
    readable_ = std::move(readable);
}

std::wstring UdpListener::LostPortFailure() const {
    const std::lock_guard<std::mutex> lock(failureLock_);
    return failure_;
}

UdpListener::~UdpListener() { Stop(); }

void UdpListener::Stop() {
    if (!thread_) return;
    stopping_.store(true);
    SetEvent(stopEvent_.Get());
    // The thread may be waiting inside SendMessageW for this very thread: keep taking sent messages (the window
    // drops them, since IsStopping() is true) until the thread has ended.
    HANDLE thread = thread_.Get();
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    thread_.Reset();
    Close();
}

unsigned __stdcall UdpListener::ThreadMain(void* self) {
    static_cast<UdpListener*>(self)->Run();
    return 0;
}

void UdpListener::Run() {
    std::array<char, kReceiveBufferSize> buffer;
    while (!stopping_.load()) {
        // A wait or a receive that fails for any reason but a datagram of its own means the socket or its event
        // is no longer whole: the listener opens its port again rather than go deaf, trying each second for as
        // long as that fails (another program may hold the port meanwhile).
        // Once that has failed for some seconds the window is told, once, so that the console is never deaf
        // without a word; the attempts go on.
        if (!ReceiveUntilFailure(buffer.data(), buffer.size()) && !stopping_.load()) {
            for (int attempt = 1;; ++attempt) {
                try {
                    Open();
                    break;
                } catch (const std::exception& error) {
                    {
                        const std::lock_guard<std::mutex> lock(failureLock_);
                        failure_ = FailureText(error);
                    }
                    if (attempt == kAttemptsBeforeReport && lostMessage_ != 0) PostMessageW(target_, lostMessage_, 0, 0);
                    if (WaitForSingleObject(stopEvent_.Get(), kReopenPause) != WAIT_TIMEOUT) return;
                }
            }
        }
    }
}

bool UdpListener::ReceiveUntilFailure(char* buffer, std::size_t size) {
    const HANDLE events[] = {stopEvent_.Get(), readable_.Get()};
    while (!stopping_.load()) {
        const DWORD woke = WaitForMultipleObjects(2, events, FALSE, kHealthCheckPause);
        if (woke == WAIT_OBJECT_0) return true;
        // A socket closed under the listener signals nothing: while nothing comes, the listener looks now and
        // then whether it still holds its port.
        if (woke == WAIT_TIMEOUT) {
            if (!HoldsPort()) return false;
            continue;
        }
        if (woke != WAIT_OBJECT_0 + 1) return false;
        WSANETWORKEVENTS happened;
        if (WSAEnumNetworkEvents(socket_.Get(), readable_.Get(), &happened) == SOCKET_ERROR) return false;
        bool handedOver = false;
        for (;;) {
            if (stopping_.load()) return true;
            const int received = recvfrom(socket_.Get(), buffer, static_cast<int>(size), 0, nullptr, nullptr);
            if (received == SOCKET_ERROR) {
                const int code = WSAGetLastError();
                // Longer than the buffer, or an error report from the network: that datagram is dropped.
                if (code == WSAEMSGSIZE || code == WSAECONNRESET || code == WSAENETRESET) continue;
                if (code != WSAEWOULDBLOCK) return false;
                break;
            }
            Datagram datagram{buffer, static_cast<std::size_t>(received), port_};
            SendMessageW(target_, message_, 0, reinterpret_cast<LPARAM>(&datagram));
            handedOver = true;
        }
        if (handedOver && quietMessage_ != 0) PostMessageW(target_, quietMessage_, 0, 0);
    }
    return true;
}

void UdpSender::Open() {
    UniqueSocket opened(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    if (!opened) ThrowLastSocketError(L"UDP soketi");
    IgnorePortUnreachable(opened.Get());
    // Bound to the loopback address before the first send, so that the socket never holds a port on every address
    // (which the system would otherwise choose at the first sendto) and a firewall has nothing to ask about.
    const sockaddr_in address = LoopbackAddress(0);
    if (bind(opened.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR)
        ThrowLastSocketError(L"UDP gönderici soketi " + Endpoint(0));
    socket_ = std::move(opened);
}

void UdpSender::Send(std::string_view bytes, std::uint16_t port) {
    if (!socket_) Open();
    const sockaddr_in address = LoopbackAddress(port);
    if (sendto(socket_.Get(),
               bytes.data(),
               static_cast<int>(bytes.size()),
               0,
               reinterpret_cast<const sockaddr*>(&address),
               sizeof address) == SOCKET_ERROR)
        ThrowLastSocketError(Endpoint(port) + L" adresine gönderim");
}
