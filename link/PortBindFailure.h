#pragma once
// What the operator reads, beside the system's own words, when a port of the link cannot be bound: which program
// holds it, or where to look when Windows keeps it back for others.
#include <cstdint>
#include <optional>
#include <string>

inline constexpr int kSocketAccessDenied = 10013; // WSAEACCES
inline constexpr int kSocketAddressInUse = 10048; // WSAEADDRINUSE

// What follows the system's message for a failed bind of port ("" when there is nothing to add). holder: the
// program that holds the port ("port_holder.exe (işlem 1234)"), when the system's table names one.
std::u16string PortBindHint(int socketError, std::uint16_t port, const std::optional<std::u16string>& holder);
