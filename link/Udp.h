#pragma once
// UDP on the loopback address: an exclusive listener whose thread hands each datagram to a window's thread,
// and a sender of single datagrams.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "base/Handles.h"
#include "protocol/Messages.h"

// Winsock started for the life of the object.
class WinsockSession {
public:
    WinsockSession();
    ~WinsockSession();
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
};

// What the listener's thread hands over: lParam of the window message points at it for the duration of the
// SendMessage call.
struct Datagram {
    const char* data;
    std::size_t size;
    std::uint16_t localPort; // the listener's own port, so one window can own several listeners
};

inline constexpr std::size_t kReceiveBufferSize = kMaxDatagramBytes;

// Binds 127.0.0.1:port exclusively at construction (throws PlatformError when it cannot). Its thread receives
// into a buffer of kReceiveBufferSize bytes, drops longer datagrams and network error reports, binds the port again
// whenever its socket or the wait for it fails or the socket no longer holds the port (looked at every 30 seconds while
// nothing comes; again each second until it can), and for each datagram calls
// SendMessageW(target, message, 0, (LPARAM)&datagram), waiting until the window has handled it. With a
// quietMessage, it posts that (wParam and lParam 0) whenever the socket holds nothing more after it has handed
// datagrams over: a burst has ended, for now. With a lostMessage, it posts that (wParam and lParam 0) once when
// the port could not be bound again for some seconds after its socket was lost; LostPortFailure() then says why.
class UdpListener {
public:
    UdpListener(std::uint16_t port, HWND target, UINT message, UINT quietMessage = 0, UINT lostMessage = 0);
    // Stops the thread, closes the socket and joins. Call on the target window's thread; while it waits it
    // lets a datagram already on its way through to the window, which must then drop it (see IsStopping()).
    ~UdpListener();
    UdpListener(const UdpListener&) = delete;
    UdpListener& operator=(const UdpListener&) = delete;

    void Stop();
    bool IsStopping() const noexcept { return stopping_.load(); }
    // Why the port could not be bound again, as the last attempt failed; empty before any such failure.
    std::wstring LostPortFailure() const;

private:
    static unsigned __stdcall ThreadMain(void* self);
    // Binds the port afresh: a new socket and its event.
    void Open();
    void Close() noexcept;
    // True while the socket is whole and bound to the port.
    bool HoldsPort() const noexcept;
    void Run();
    // Hands datagrams over until the listener stops (true) or the socket or its wait fails (false).
    bool ReceiveUntilFailure(char* buffer, std::size_t size);

    std::uint16_t port_;
    HWND target_;
    UINT message_;
    UINT quietMessage_;
    UINT lostMessage_;
    mutable std::mutex failureLock_;
    std::wstring failure_; // under failureLock_
    UniqueSocket socket_;
    UniqueHandle readable_;
    UniqueHandle stopEvent_;
    std::atomic<bool> stopping_{false};
    UniqueHandle thread_;
};

// Sends single datagrams to 127.0.0.1; its socket opens at the first send, bound to 127.0.0.1 on a port the system
// chooses. A datagram to a port where nothing listens is lost without a word, then and at later sends.
class UdpSender {
public:
    // Throws PlatformError when the socket layer refuses the datagram or the destination. Windows takes a
    // datagram to port 0 and sends nothing: a caller that must not send there refuses it itself.
    void Send(std::string_view bytes, std::uint16_t port);

private:
    void Open();

    UniqueSocket socket_;
};
