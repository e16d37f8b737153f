#pragma once
// The service's end of the link, played by a test: it receives what the console sends to the service's console
// port (descrambled into a queue) and sends scrambled messages to the console's listening port.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <winsock2.h>
#include <windows.h>

#include "Kripto/Kripto.h"
#include "base/Handles.h"
#include "protocol/Messages.h"
#include "Wait.h"

namespace harness {

// The link's ports are the product's own.
using ::kConsolePort;
using ::kServiceConsolePort;

struct LinkDatagram {
    std::string bytes;   // as it came off the wire
    std::u16string text; // descrambled, salt removed
    Clock::time_point receivedAt;
};

// Holds a UDP port on 127.0.0.1 exclusively (SO_EXCLUSIVEADDRUSE), so that nobody else can bind it.
class PortHolder {
public:
    explicit PortHolder(std::uint16_t port); // throws std::runtime_error when the port cannot be taken
    ~PortHolder();
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

private:
    UniqueSocket socket_;
};

// True once the UDP port of 127.0.0.1 can be bound again (within the test's patience). On Windows a process's
// sockets are closed before the process is signalled as ended; under Wine a killed console's socket can outlive
// that signal for a moment, and the next console would find its port taken.
bool WaitUntilPortFree(std::uint16_t port);

class FakeService {
public:
    // Binds 127.0.0.1:listenPort at once (throws std::runtime_error when it cannot), so that nothing the console
    // sends after construction is lost.
    explicit FakeService(LinkSecret secret, std::uint16_t listenPort = kServiceConsolePort,
                         std::uint16_t consolePort = kConsolePort);
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    const LinkSecret& Secret() const noexcept { return secret_; }

    // The oldest message not yet taken, waiting up to timeout for one.
    std::optional<LinkDatagram> WaitForNext(std::chrono::milliseconds timeout = kPatience);
    // Takes messages until one whose text equals text; the ones before it are discarded.
    std::optional<LinkDatagram> WaitFor(std::u16string_view text, std::chrono::milliseconds timeout = kPatience);
    // Returns once every datagram that reached the port before the call has been queued: a marker sent to the
    // port itself comes back behind them. False when the marker did not return within timeout.
    bool Flush(std::chrono::milliseconds timeout = kPatience);
    // Everything queued and not yet taken; call Flush first to include what is still on its way.
    std::vector<LinkDatagram> TakeAll();

    // Salts and scrambles message with the service's secret and sends it, in the system's ANSI code page, as one
    // datagram to the console's port.
    void Send(std::u16string_view message) const;
    // The same with another key and seed, as a foreign sender would.
    void SendWith(std::u16string_view message, const LinkSecret& secret) const;
    void SendBytes(std::string_view bytes) const;
    // The same to the console's port at another IPv4 address of this machine ("192.0.2.2").
    void SendBytesTo(std::string_view bytes, const std::string& ipv4Address) const;
    // The datagram that Send would send.
    std::string Encode(std::u16string_view message, unsigned codePage = CP_ACP) const;

private:
    void Receive();
    void SendTo(std::string_view bytes, std::uint16_t port) const;
    void SendTo(std::string_view bytes, const sockaddr_in& address) const;

    LinkSecret secret_;
    std::uint16_t listenPort_;
    std::uint16_t consolePort_;
    UniqueSocket receiver_;
    UniqueSocket sender_;

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<LinkDatagram> queue_;
    std::uint64_t markersSent_ = 0;
    std::uint64_t markersSeen_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

// An IPv4 address of one of this machine's network adapters other than the loopback, if it has one: what a
// datagram from another machine would be sent to.
std::optional<std::string> NonLoopbackAddress();

// Joins fields into a field-form message, each field closed by ":": {"MAIN", "12"} -> "MAIN:12:".
std::u16string FieldMessage(const std::vector<std::u16string>& fields);

} // namespace harness
