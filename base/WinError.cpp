#include "base/WinError.h"

#include <winsock2.h>
#include <windows.h>

namespace {

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(const char* text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (size <= 1) return {};
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), size);
    out.resize(static_cast<std::size_t>(size) - 1);
    return out;
}

// Windows' own texts for the Winsock codes, for a system that has none of its own (Wine has none).
struct SocketErrorText {
    unsigned long code;
    const wchar_t* text;
};

constexpr SocketErrorText kSocketErrorTexts[] = {
    {10004, L"A blocking operation was interrupted by a call to WSACancelBlockingCall"},
    {10009, L"The file handle supplied is not valid"},
    {10013, L"An attempt was made to access a socket in a way forbidden by its access permissions"},
    {10014, L"The system detected an invalid pointer address in attempting to use a pointer argument in a call"},
    {10022, L"An invalid argument was supplied"},
    {10024, L"Too many open sockets"},
    {10035, L"A non-blocking socket operation could not be completed immediately"},
    {10036, L"A blocking operation is currently executing"},
    {10037, L"An operation was attempted on a non-blocking socket that already had an operation in progress"},
    {10038, L"An operation was attempted on something that is not a socket"},
    {10039, L"A required address was omitted from an operation on a socket"},
    {10040,
     L"A message sent on a datagram socket was larger than the internal message buffer or some other "
     L"network limit, or the buffer used to receive a datagram into was smaller than the datagram itself"},
    {10041,
     L"A protocol was specified in the socket function call that does not support the semantics of the "
     L"socket type requested"},
    {10042, L"An unknown, invalid, or unsupported option or level was specified in a getsockopt or setsockopt call"},
    {10043, L"The requested protocol has not been configured into the system, or no implementation for it exists"},
    {10044, L"The support for the specified socket type does not exist in this address family"},
    {10045, L"The attempted operation is not supported for the type of object referenced"},
    {10047, L"An address incompatible with the requested protocol was used"},
    {10048, L"Only one usage of each socket address (protocol/network address/port) is normally permitted"},
    {10049, L"The requested address is not valid in its context"},
    {10050, L"A socket operation encountered a dead network"},
    {10051, L"A socket operation was attempted to an unreachable network"},
    {10052,
     L"The connection has been broken due to keep-alive activity detecting a failure while the operation "
     L"was in progress"},
    {10053, L"An established connection was aborted by the software in your host machine"},
    {10054, L"An existing connection was forcibly closed by the remote host"},
    {10055,
     L"An operation on a socket could not be performed because the system lacked sufficient buffer space "
     L"or because a queue was full"},
    {10057,
     L"A request to send or receive data was disallowed because the socket is not connected and (when "
     L"sending on a datagram socket using a sendto call) no address was supplied"},
    {10058,
     L"A request to send or receive data was disallowed because the socket had already been shut down in "
     L"that direction with a previous shutdown call"},
    {10060,
     L"A connection attempt failed because the connected party did not properly respond after a period "
     L"of time, or established connection failed because connected host has failed to respond"},
    {10061, L"No connection could be made because the target machine actively refused it"},
    {10065, L"A socket operation was attempted to an unreachable host"},
    {10091,
     L"WSAStartup cannot function at this time because the underlying system it uses to provide network "
     L"services is currently unavailable"},
    {10092, L"The Windows Sockets version requested is not supported"},
    {10093, L"Either the application has not called WSAStartup, or WSAStartup failed"},
};

} // namespace

std::wstring FailureText(const std::exception& failure) {
    if (const auto* platform = dynamic_cast<const PlatformError*>(&failure)) return platform->Message();
    std::wstring text = FromUtf8(failure.what());
    return text.empty() ? L"Bilinmeyen hata" : text;
}

PlatformError::PlatformError(std::wstring message) : message_(std::move(message)), narrow_(ToUtf8(message_)) {}

std::wstring SystemErrorText(unsigned long code) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr,
                       code,
                       0,
                       reinterpret_cast<wchar_t*>(&buffer),
                       0,
                       nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    while (!text.empty() &&
           (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    if (text.empty()) {
        for (const auto& known : kSocketErrorTexts)
            if (known.code == code) return known.text;
        text = L"Sistem hatası";
    }
    return text;
}

std::wstring SystemErrorMessage(std::wstring_view what, unsigned long code) {
    std::wstring message(what);
    message += L": ";
    message += SystemErrorText(code);
    message += L" (" + std::to_wstring(code) + L")";
    return message;
}

void ThrowSystemError(std::wstring_view what, unsigned long code) {
    throw PlatformError(SystemErrorMessage(what, code));
}

void ThrowLastError(std::wstring_view what) { ThrowSystemError(what, GetLastError()); }

void ThrowLastSocketError(std::wstring_view what) {
    ThrowSystemError(what, static_cast<unsigned long>(WSAGetLastError()));
}
