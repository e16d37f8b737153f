#include "link/PortOwner.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <tlhelp32.h>

#include "base/Handles.h"

namespace {

std::wstring ProgramOf(unsigned long processId) {
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return {};
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry))
        if (entry.th32ProcessID == processId) return entry.szExeFile;
    return {};
}

// The IPv4 UDP table with each socket's process; false when it cannot be read. The buffer keeps its size.
bool ReadUdpTable(std::vector<char>& buffer) {
    auto size = static_cast<DWORD>(buffer.size());
    DWORD result = ERROR_INSUFFICIENT_BUFFER;
    // The table may grow between two calls: ask again with the size it then needs.
    for (int attempt = 0; attempt < 4; ++attempt) {
        result = GetExtendedUdpTable(
            buffer.empty() ? nullptr : buffer.data(), &size, FALSE, AF_INET, UDP_TABLE_OWNER_PID, 0);
        if (result != ERROR_INSUFFICIENT_BUFFER) break;
        buffer.resize(size);
    }
    return result == NO_ERROR && buffer.size() >= sizeof(MIB_UDPTABLE_OWNER_PID);
}

// The rows bound to the port on 127.0.0.1 or on every address: a named owner is preferred to an unnamed one.
UdpPortState StateIn(const std::vector<char>& buffer, std::uint16_t port) {
    const auto& table = *reinterpret_cast<const MIB_UDPTABLE_OWNER_PID*>(buffer.data());
    UdpPortState state;
    for (DWORD i = 0; i < table.dwNumEntries; ++i) {
        const MIB_UDPROW_OWNER_PID& row = table.table[i];
        const bool ourAddress = row.dwLocalAddr == htonl(INADDR_LOOPBACK) || row.dwLocalAddr == htonl(INADDR_ANY);
        if (!ourAddress || ntohs(static_cast<u_short>(row.dwLocalPort)) != port) continue;
        state.held = true;
        if (row.dwOwningPid != 0) {
            state.processId = row.dwOwningPid;
            break;
        }
    }
    return state;
}

} // namespace

std::optional<PortOwner> FindUdpPortOwner(std::uint16_t port) {
    std::vector<char> buffer;
    if (!ReadUdpTable(buffer)) return std::nullopt;
    const UdpPortState state = StateIn(buffer, port);
    if (state.processId == 0) return std::nullopt;
    return PortOwner{ProgramOf(state.processId), state.processId};
}

std::wstring DescribePortOwner(const PortOwner& owner) {
    const std::wstring process = L"işlem " + std::to_wstring(owner.processId);
    return owner.program.empty() ? process : owner.program + L" (" + process + L")";
}

std::optional<UdpPortState> UdpPortWatch::Look() {
    if (!ReadUdpTable(buffer_)) return std::nullopt;
    return StateIn(buffer_, port_);
}
