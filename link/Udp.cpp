#include "link/Udp.h"

#include <process.h>
#include <ws2tcpip.h>

#include <array>
#include <string>

#include "base/WinError.h"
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

} // namespace

WinsockSession::WinsockSession() {
    WSADATA data;
    if (const int code = WSAStartup(MAKEWORD(2, 2), &data); code != 0)
        ThrowSystemError(L"Winsock", static_cast<unsigned long>(code));
}

WinsockSession::~WinsockSession() { WSACleanup(); }

UdpListener::UdpListener(std::uint16_t port, HWND target, UINT message, UINT quietMessage)
    : port_(port), target_(target), message_(message), quietMessage_(quietMessage) {
    socket_ = UniqueSocket(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    if (!socket_) ThrowLastSocketError(L"UDP socket");

    // No other program may share the port or take it over while the listener holds it.
    const BOOL exclusive = TRUE;
    if (setsockopt(socket_.Get(),
                   SOL_SOCKET,
                   SO_EXCLUSIVEADDRUSE,
                   reinterpret_cast<const char*>(&exclusive),
                   sizeof exclusive) == SOCKET_ERROR)
        ThrowLastSocketError(L"UDP port " + Endpoint(port));
    // A deeper queue lets a burst wait while the window is busy instead of being dropped by the system.
    const int queueBytes = 1 << 20;
    setsockopt(socket_.Get(), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&queueBytes), sizeof queueBytes);

    const sockaddr_in address = LoopbackAddress(port);
    if (bind(socket_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR) {
        const int code = WSAGetLastError();
        std::wstring what = L"Could not bind UDP port " + Endpoint(port);
        // Say which program holds the port, so the operator knows what to close.
        if (code == WSAEADDRINUSE)
            if (const auto owner = FindUdpPortOwner(port))
                throw PlatformError(SystemErrorMessage(what, static_cast<unsigned long>(code)) +
                                    L".\nThe port is in use by " + DescribePortOwner(*owner) + L".");
        ThrowSystemError(what, static_cast<unsigned long>(code));
    }

    readable_ = UniqueHandle(WSACreateEvent());
    stopEvent_ = UniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!readable_ || !stopEvent_) ThrowLastError(L"UDP listener event");
    // Also makes the socket non-blocking, so the thread drains the queue and then waits on both events.
    if (WSAEventSelect(socket_.Get(), readable_.Get(), FD_READ) == SOCKET_ERROR)
        ThrowLastSocketError(L"UDP listener on " + Endpoint(port));

    const auto thread = _beginthreadex(nullptr, 0, &UdpListener::ThreadMain, this, 0, nullptr);
    if (thread == 0) ThrowLastError(L"UDP listener thread");
    thread_ = UniqueHandle(reinterpret_cast<HANDLE>(thread));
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
    socket_.Reset();
}

unsigned __stdcall UdpListener::ThreadMain(void* self) {
    static_cast<UdpListener*>(self)->Run();
    return 0;
}

void UdpListener::Run() {
    std::array<char, kReceiveBufferSize> buffer;
    const HANDLE events[] = {stopEvent_.Get(), readable_.Get()};
    while (!stopping_.load()) {
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return;
        WSANETWORKEVENTS happened;
        WSAEnumNetworkEvents(socket_.Get(), readable_.Get(), &happened);
        bool handedOver = false;
        for (;;) {
            if (stopping_.load()) return;
            const int received =
                recvfrom(socket_.Get(), buffer.data(), static_cast<int>(buffer.size()), 0, nullptr, nullptr);
            if (received == SOCKET_ERROR) {
                const int code = WSAGetLastError();
                // Longer than the buffer, or an error report from the network: that datagram is dropped.
                if (code == WSAEMSGSIZE || code == WSAECONNRESET || code == WSAENETRESET) continue;
                break;
            }
            Datagram datagram{buffer.data(), static_cast<std::size_t>(received), port_};
            SendMessageW(target_, message_, 0, reinterpret_cast<LPARAM>(&datagram));
            handedOver = true;
        }
        if (handedOver && quietMessage_ != 0) PostMessageW(target_, quietMessage_, 0, 0);
    }
}

void UdpSender::Send(std::string_view bytes, std::uint16_t port) {
    if (!socket_) {
        socket_ = UniqueSocket(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
        if (!socket_) ThrowLastSocketError(L"UDP socket");
    }
    const sockaddr_in address = LoopbackAddress(port);
    if (sendto(socket_.Get(),
               bytes.data(),
               static_cast<int>(bytes.size()),
               0,
               reinterpret_cast<const sockaddr*>(&address),
               sizeof address) == SOCKET_ERROR)
        ThrowLastSocketError(L"Sending to " + Endpoint(port));
}
