#include "ProcessSockets.h"

namespace harness {

std::vector<SocketInProcess> BoundSocketsOf(HANDLE process) {
    std::vector<SocketInProcess> found;
    for (ULONG_PTR value = 4; value < 65536; value += 4) {
        const auto handle = reinterpret_cast<HANDLE>(value);
        HANDLE copy = nullptr;
        if (!DuplicateHandle(process, handle, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) continue;
        sockaddr_in bound{};
        int length = sizeof bound;
        const bool isSocket =
            getsockname(reinterpret_cast<SOCKET>(copy), reinterpret_cast<sockaddr*>(&bound), &length) == 0;
        // CloseHandle, not closesocket: under Wine closesocket refuses a socket that another process made.
        CloseHandle(copy);
        if (isSocket && bound.sin_family == AF_INET) found.push_back({handle, bound});
    }
    return found;
}

} // namespace harness
