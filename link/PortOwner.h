#pragma once
// Which program holds a UDP port of this machine, for a message that tells the operator what to close.
#include <cstdint>
#include <optional>
#include <string>

struct PortOwner {
    std::wstring program; // the executable's file name, "PelorinConsole.exe"; empty when it cannot be read
    unsigned long processId = 0;
};

// The process bound to the UDP port on 127.0.0.1 or on every address, from the system's UDP table; empty when
// no process is bound there or the table cannot be read.
std::optional<PortOwner> FindUdpPortOwner(std::uint16_t port);

// "PelorinConsole.exe (process 1234)", or "process 1234" when the program's name cannot be read.
std::wstring DescribePortOwner(const PortOwner& owner);
