#include "link/PortOwner.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <tlhelp32.h>

#include <vector>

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

} // namespace

std::optional<PortOwner> FindUdpPortOwner(std::uint16_t port) {
    std::vector<char> buffer;
    DWORD size = 0;
    DWORD result = ERROR_INSUFFICIENT_BUFFER;
    // The table may grow between the two calls: ask again with the size it then needs.
    for (int attempt = 0; attempt < 4 && result == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
        buffer.resize(size);
        result = GetExtendedUdpTable(
            buffer.empty() ? nullptr : buffer.data(), &size, FALSE, AF_INET, UDP_TABLE_OWNER_PID, 0);
    }
    if (result != NO_ERROR) return std::nullopt;
    const auto& table = *reinterpret_cast<const MIB_UDPTABLE_OWNER_PID*>(buffer.data());
    for (DWORD i = 0; i < table.dwNumEntries; ++i) {
        const MIB_UDPROW_OWNER_PID& row = table.table[i];
        const bool ourAddress = row.dwLocalAddr == htonl(INADDR_LOOPBACK) || row.dwLocalAddr == htonl(INADDR_ANY);
        if (ourAddress && ntohs(static_cast<u_short>(row.dwLocalPort)) == port && row.dwOwningPid != 0)
            return PortOwner{ProgramOf(row.dwOwningPid), row.dwOwningPid};
    }
    return std::nullopt;
}

std::wstring DescribePortOwner(const PortOwner& owner) {
    const std::wstring process = L"process " + std::to_wstring(owner.processId);
    return owner.program.empty() ? process : owner.program + L" (" + process + L")";
}
