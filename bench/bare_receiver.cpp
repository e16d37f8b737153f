// The baseline of the flood bench: the least a program does to take datagrams off 127.0.0.1:44445, bound as
// the console binds it (exclusive, a 1 MiB queue, an 8192-byte receive buffer).
//
//   bare_receiver.exe           a blocking recvfrom loop that counts the datagrams
//   bare_receiver.exe --window  the same loop on a thread of its own, handing each datagram to a shown window on
//                               the main thread with SendMessageW and waiting, as the console's listener does;
//                               the window only counts
//   bare_receiver.exe --window --descramble
//                               the same, and the window also turns each datagram into text and descrambles it
//                               with the link's scrambler and its default key and seed, as the console must:
//                               the least a window of the link does with a datagram
//
// The counts are kept in a named mapping (see BareReceiver.h). In window mode the window also answers
// WM_GETTEXT with "<datagrams> <markers>", so that the bench can read it the way it reads the console's log
// pane. A datagram beginning with kQuitByte ends the program.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cwchar>
#include <new>

#include <winsock2.h>
#include <windows.h>

#include "BareReceiver.h"
#include "Kripto/Kripto.h"
#include "link/LinkConfig.h"

namespace {

constexpr UINT kDatagramMessage = WM_APP + 1;
constexpr u_short kPort = 44445;

bench::ReceiverCounters* g_counters = nullptr;
bool g_descramble = false;
// What the descrambled texts come to, so that the work cannot be left out.
std::size_t g_descrambledUnits = 0;

void Descramble(const char* data, int size) {
    static const LinkSecret secret{std::u16string(kDefaultLinkKey), kDefaultLinkSeed};
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, data, size, text.data(), size);
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    g_descrambledUnits += ScrambleMessage(std::u16string(text.begin(), text.end()), secret, false).size();
}

struct Received {
    const char* data;
    int size;
};

// True for the quit datagram.
bool Count(const Received& datagram) {
    if (datagram.size > 0 && datagram.data[0] == bench::kQuitByte) {
        return true;
    }
    if (datagram.size > 0 && datagram.data[0] == bench::kMarkerByte) {
        g_counters->markers.fetch_add(1);
    } else {
        g_counters->datagrams.fetch_add(1);
    }
    return false;
}

SOCKET BindLikeTheConsole() {
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) {
        return s;
    }
    const BOOL exclusive = TRUE;
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    const int queueBytes = 1 << 20;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&queueBytes), sizeof queueBytes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

// Calls handle for each datagram until it returns true or the socket fails.
template <typename Handle>
void ReceiveLoop(SOCKET s, Handle&& handle) {
    std::array<char, 8192> buffer;
    for (;;) {
        const int received = recvfrom(s, buffer.data(), static_cast<int>(buffer.size()), 0, nullptr, nullptr);
        if (received == SOCKET_ERROR) {
            const int code = WSAGetLastError();
            if (code == WSAEMSGSIZE || code == WSAECONNRESET || code == WSAENETRESET) {
                continue;
            }
            return;
        }
        if (handle(Received{buffer.data(), received})) {
            return;
        }
    }
}

LRESULT CALLBACK CounterWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kDatagramMessage: {
        const auto& datagram = *reinterpret_cast<const Received*>(lParam);
        if (g_descramble && datagram.size > 0 && datagram.data[0] != bench::kQuitByte &&
            datagram.data[0] != bench::kMarkerByte) {
            Descramble(datagram.data, datagram.size);
        }
        if (Count(datagram)) {
            PostQuitMessage(0);
        }
        return 0;
    }
    case WM_GETTEXT: {
        if (wParam == 0) {
            return 0;
        }
        const int length = std::swprintf(reinterpret_cast<wchar_t*>(lParam),
                                         static_cast<std::size_t>(wParam),
                                         L"%llu %llu",
                                         static_cast<unsigned long long>(g_counters->datagrams.load()),
                                         static_cast<unsigned long long>(g_counters->markers.load()));
        return length < 0 ? 0 : length;
    }
    case WM_GETTEXTLENGTH: return 48;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

struct ListenerStart {
    SOCKET socket;
    HWND window;
};

unsigned long __stdcall ListenerThread(void* parameter) {
    const auto start = *static_cast<const ListenerStart*>(parameter);
    ReceiveLoop(start.socket, [&](const Received& datagram) {
        SendMessageW(start.window, kDatagramMessage, 0, reinterpret_cast<LPARAM>(&datagram));
        return datagram.size > 0 && datagram.data[0] == bench::kQuitByte;
    });
    return 0;
}

int RunWithWindow(HINSTANCE instance, SOCKET s) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = CounterWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = bench::kReceiverWindowClass;
    if (RegisterClassExW(&windowClass) == 0) {
        return 1;
    }
    // A top-level window shown without taking the focus, as the console's is shown: under Wine the thread of a
    // shown window pays the X11 driver's part of every wait for a message, which an unshown one does not.
    const HWND window = CreateWindowExW(
        0, bench::kReceiverWindowClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    ShowWindow(window, SW_SHOWNOACTIVATE);
    ListenerStart start{s, window};
    const HANDLE thread = CreateThread(nullptr, 0, ListenerThread, &start, 0, nullptr);
    if (thread == nullptr) {
        return 1;
    }
    g_counters->ready.store(1);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    // The listener has returned from its last SendMessageW: the quit datagram was that one.
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    DestroyWindow(window);
    return 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    const bool withWindow = std::wcsstr(commandLine, L"--window") != nullptr;
    g_descramble = std::wcsstr(commandLine, L"--descramble") != nullptr;

    const HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE,
                                              nullptr,
                                              PAGE_READWRITE,
                                              0,
                                              sizeof(bench::ReceiverCounters),
                                              bench::kReceiverCountersName);
    if (mapping == nullptr) {
        return 1;
    }
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(bench::ReceiverCounters));
    if (view == nullptr) {
        return 1;
    }
    g_counters = new (view) bench::ReceiverCounters{};

    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        return 1;
    }
    const SOCKET s = BindLikeTheConsole();
    if (s == INVALID_SOCKET) {
        WSACleanup();
        return 1;
    }
    int code = 0;
    if (withWindow) {
        code = RunWithWindow(instance, s);
    } else {
        g_counters->ready.store(1);
        ReceiveLoop(s, Count);
    }
    closesocket(s);
    WSACleanup();
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    return code;
}
