// A program that holds the console's UDP port, as another listener on the machine may: it binds 127.0.0.1:44445,
// sets the event named on its command line once it holds the port, and receives until it is ended.
#include <winsock2.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 3;
    const SOCKET held = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(44445);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (held == INVALID_SOCKET || bind(held, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return 4;
    // Under Wine the socket reaches this process only with its first receive, and only from then on does the
    // system's UDP table name this process as its owner: try once before saying the port is held.
    u_long nonBlocking = 1;
    ioctlsocket(held, static_cast<long>(FIONBIO), &nonBlocking);
    char datagram[8192];
    recvfrom(held, datagram, sizeof datagram, 0, nullptr, nullptr);
    nonBlocking = 0;
    ioctlsocket(held, static_cast<long>(FIONBIO), &nonBlocking);
    const HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
    if (ready == nullptr || !SetEvent(ready)) return 5;
    while (recvfrom(held, datagram, sizeof datagram, 0, nullptr, nullptr) != SOCKET_ERROR ||
           WSAGetLastError() == WSAEMSGSIZE) {
    }
    return 0;
}
