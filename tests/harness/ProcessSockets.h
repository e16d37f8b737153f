#pragma once
// The sockets that another process of the prefix holds, found by their handle values in it: where each is bound,
// as the process itself would read it with getsockname.
#include <vector>

#include <winsock2.h>
#include <windows.h>

namespace harness {

struct SocketInProcess {
    HANDLE handle; // the handle's value in the other process
    sockaddr_in bound;
};

// The process's IPv4 sockets that are bound, in the order of their handle values.
std::vector<SocketInProcess> BoundSocketsOf(HANDLE process);

} // namespace harness
