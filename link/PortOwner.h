#pragma once
// Which program holds a UDP port of this machine, from the system's UDP table: for a message that tells the
// operator what to close, and for telling, without a word sent, whether the service holds its port.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PortOwner {
    std::wstring program; // the executable's file name, "PelorinConsole.exe"; empty when it cannot be read
    unsigned long processId = 0;
};

// The process bound to the UDP port on 127.0.0.1 or on every address, from the system's UDP table; empty when
// no process is bound there or the table cannot be read.
std::optional<PortOwner> FindUdpPortOwner(std::uint16_t port);

// "PelorinConsole.exe (process 1234)", or "process 1234" when the program's name cannot be read.
std::wstring DescribePortOwner(const PortOwner& owner);

// What one look at the table says of a port on 127.0.0.1 or on every address.
struct UdpPortState {
    bool held = false;
    // 0 when the table names no owner: a socket of a program outside Windows (under Wine, a host program's), or
    // under Wine a Windows program's socket before its first receive.
    unsigned long processId = 0;
};

// Looks at one port again and again; the table's buffer is kept from one look to the next, so that a look
// costs one call to the system while the table keeps its size.
class UdpPortWatch {
public:
    explicit UdpPortWatch(std::uint16_t port) : port_(port) {}
    // Empty when the table cannot be read.
    std::optional<UdpPortState> Look();

private:
    std::uint16_t port_;
    std::vector<char> buffer_;
};
