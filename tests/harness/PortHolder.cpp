// A program that holds a UDP port of 127.0.0.1, as another program on the machine may: it binds the port (the
// console's, 44445, unless named), sets the event named on its command line once it holds the port, and
// receives until it is ended. Given an onward port, it passes every datagram on to it, as it came: a service's
// port held by a process of its own, while a test reads what reaches it.
//   port_holder.exe <event> [<port> [<onward port>]]
#include <winsock2.h>
#include <windows.h>

#include <cwchar>

namespace {

sockaddr_in Loopback(unsigned long port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const unsigned long port = argc > 2 ? std::wcstoul(argv[2], nullptr, 10) : 44445;
    const unsigned long onward = argc > 3 ? std::wcstoul(argv[3], nullptr, 10) : 0;
    if (port == 0 || port > 65535 || onward > 65535) return 2;
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 3;
    const SOCKET held = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    const sockaddr_in address = Loopback(port);
    if (held == INVALID_SOCKET || bind(held, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return 4;
    // Under Wine the socket reaches this process only with its first receive, and only from then on does the
    // system's UDP table name this process as its owner: try once before saying the port is held.
    u_long nonBlocking = 1;
    ioctlsocket(held, static_cast<long>(FIONBIO), &nonBlocking);
    char datagram[65536];
    recvfrom(held, datagram, sizeof datagram, 0, nullptr, nullptr);
    nonBlocking = 0;
    ioctlsocket(held, static_cast<long>(FIONBIO), &nonBlocking);
    const HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
    if (ready == nullptr || !SetEvent(ready)) return 5;
    const sockaddr_in to = Loopback(onward);
    for (;;) {
        const int received = recvfrom(held, datagram, sizeof datagram, 0, nullptr, nullptr);
        if (received == SOCKET_ERROR) {
            if (WSAGetLastError() == WSAEMSGSIZE) continue;
            return 0;
        }
        if (onward != 0) sendto(held, datagram, received, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
}
