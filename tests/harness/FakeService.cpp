#include "FakeService.h"

#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <stdexcept>

#include "Wait.h"
#include "base/WideText.h"

namespace harness {

namespace {

// The marker's first byte is a control character, which no scrambled message can hold.
constexpr std::string_view kMarkerPrefix = "\x01harness-flush-";

[[noreturn]] void FailSocket(const char* what) {
    throw std::runtime_error(std::string(what) + " failed with Winsock error " + std::to_string(WSAGetLastError()));
}

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Winsock stays started for the test process's life: sockets of several objects come and go.
void StartWinsock() {
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) {
        throw std::runtime_error("WSAStartup failed");
    }
}

SOCKET NewUdpSocket() {
    StartWinsock();
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) {
        FailSocket("socket");
    }
    return s;
}

SOCKET BindExclusive(std::uint16_t port) {
    const SOCKET s = NewUdpSocket();
    const BOOL on = TRUE;
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof(on));
    const sockaddr_in address = Loopback(port);
    if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == SOCKET_ERROR) {
        const int error = WSAGetLastError();
        closesocket(s);
        throw std::runtime_error("bind 127.0.0.1:" + std::to_string(port) + " failed with Winsock error " +
                                 std::to_string(error));
    }
    return s;
}

} // namespace

PortHolder::PortHolder(std::uint16_t port) : socket_(BindExclusive(port)) {}

PortHolder::~PortHolder() = default;

bool WaitUntilPortFree(std::uint16_t port) {
    return WaitUntil([port] {
        try {
            const PortHolder probe(port);
            return true;
        } catch (const std::runtime_error&) {
            return false;
        }
    });
}

FakeService::FakeService(LinkSecret secret, std::uint16_t listenPort, std::uint16_t consolePort)
    : secret_(std::move(secret)), listenPort_(listenPort), consolePort_(consolePort) {
    receiver_ = UniqueSocket(BindExclusive(listenPort_));
    sender_ = UniqueSocket(NewUdpSocket());
    thread_ = std::thread([this] { Receive(); });
}

FakeService::~FakeService() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    thread_.join();
}

void FakeService::Receive() {
    // Larger than any datagram the console may send, so that a too long one shows up whole in a test.
    std::string buffer(65536, '\0');
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(receiver_.Get(), &readable);
        timeval wait{0, 50000};
        if (select(0, &readable, nullptr, nullptr, &wait) <= 0) {
            continue;
        }
        const int size = recv(receiver_.Get(), buffer.data(), static_cast<int>(buffer.size()), 0);
        if (size < 0) {
            continue;
        }
        std::string bytes(buffer.data(), static_cast<std::size_t>(size));
        std::lock_guard lock(mutex_);
        if (bytes.starts_with(kMarkerPrefix)) {
            markersSeen_ = std::stoull(bytes.substr(kMarkerPrefix.size()));
        } else {
            std::u16string text = ScrambleMessage(BytesToText(bytes), secret_, false);
            queue_.push_back(LinkDatagram{std::move(bytes), std::move(text), Clock::now()});
        }
        arrived_.notify_all();
    }
}

std::optional<LinkDatagram> FakeService::WaitForNext(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, timeout, [this] { return !queue_.empty(); })) {
        return std::nullopt;
    }
    LinkDatagram next = std::move(queue_.front());
    queue_.pop_front();
    return next;
}

std::optional<LinkDatagram> FakeService::WaitFor(std::u16string_view text, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        auto next = WaitForNext(std::max(left, std::chrono::milliseconds{0}));
        if (!next) {
            return std::nullopt;
        }
        if (next->text == text) {
            return next;
        }
    }
}

bool FakeService::Flush(std::chrono::milliseconds timeout) {
    std::uint64_t marker = 0;
    {
        std::lock_guard lock(mutex_);
        marker = ++markersSent_;
    }
    SendTo(std::string(kMarkerPrefix) + std::to_string(marker), listenPort_);
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return markersSeen_ >= marker; });
}

std::vector<LinkDatagram> FakeService::TakeAll() {
    std::lock_guard lock(mutex_);
    std::vector<LinkDatagram> all(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
    return all;
}

void FakeService::Send(std::u16string_view message) const { SendBytes(Encode(message)); }

void FakeService::SendWith(std::u16string_view message, const LinkSecret& secret) const {
    SendBytes(TextToBytes(ScrambleMessage(message, secret, true)));
}

void FakeService::SendBytes(std::string_view bytes) const { SendTo(bytes, consolePort_); }

std::string FakeService::Encode(std::u16string_view message, unsigned codePage) const {
    return TextToBytes(ScrambleMessage(message, secret_, true), codePage);
}

void FakeService::SendBytesTo(std::string_view bytes, const std::string& ipv4Address) const {
    sockaddr_in address = Loopback(consolePort_);
    if (inet_pton(AF_INET, ipv4Address.c_str(), &address.sin_addr) != 1) {
        throw std::runtime_error("not an IPv4 address: " + ipv4Address);
    }
    SendTo(bytes, address);
}

void FakeService::SendTo(std::string_view bytes, std::uint16_t port) const { SendTo(bytes, Loopback(port)); }

void FakeService::SendTo(std::string_view bytes, const sockaddr_in& address) const {
    if (sendto(sender_.Get(),
               bytes.data(),
               static_cast<int>(bytes.size()),
               0,
               reinterpret_cast<const sockaddr*>(&address),
               sizeof(address)) == SOCKET_ERROR) {
        FailSocket("sendto");
    }
}

std::optional<std::string> NonLoopbackAddress() {
    StartWinsock();
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer(size);
    auto* adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    if (GetAdaptersAddresses(AF_INET,
                             GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                             nullptr,
                             adapters,
                             &size) != NO_ERROR) {
        return std::nullopt;
    }
    for (auto* adapter = adapters; adapter != nullptr; adapter = adapter->Next) {
        if (adapter->OperStatus != IfOperStatusUp) {
            continue;
        }
        for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr; unicast = unicast->Next) {
            const auto* address = reinterpret_cast<const sockaddr_in*>(unicast->Address.lpSockaddr);
            if (address->sin_family != AF_INET || (ntohl(address->sin_addr.s_addr) >> 24) == 127) {
                continue;
            }
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text));
            return std::string(text);
        }
    }
    return std::nullopt;
}

std::u16string FieldMessage(const std::vector<std::u16string>& fields) {
    std::u16string message;
    for (const auto& field : fields) {
        message += field;
        message += u':';
    }
    return message;
}

} // namespace harness
