#pragma once
// Failures of the platform, carrying the platform's own text.
#include <exception>
#include <string>
#include <string_view>

class PlatformError : public std::exception {
public:
    explicit PlatformError(std::wstring message);
    const std::wstring& Message() const noexcept { return message_; }
    // UTF-8 form of Message().
    const char* what() const noexcept override { return narrow_.c_str(); }

private:
    std::wstring message_;
    std::string narrow_;
};

// What a failure says, for a message box: a PlatformError's own text, any other exception's what() read as
// UTF-8.
std::wstring FailureText(const std::exception& failure);

// The system's text for a Win32 or Winsock error code ("Only one usage of each socket address ...").
std::wstring SystemErrorText(unsigned long code);

// "<what>: <system text> (<code>)".
std::wstring SystemErrorMessage(std::wstring_view what, unsigned long code);

// Throws PlatformError with SystemErrorMessage(what, code).
[[noreturn]] void ThrowSystemError(std::wstring_view what, unsigned long code);
[[noreturn]] void ThrowLastError(std::wstring_view what);       // GetLastError()
[[noreturn]] void ThrowLastSocketError(std::wstring_view what); // WSAGetLastError()
