#pragma once
// Host programs started from a test under Wine (Wine starts a Linux program like any other): what Windows cannot
// do here, such as making a folder that nobody may write (the host's chattr +i, as root on ext4).
#include <string>

namespace harness {

// Starts a host program and returns whether it started. Wine gives back no process handle for a Linux program
// and leaves the rest of PROCESS_INFORMATION unset or stray (a thread "handle" that may be any number, the
// handle of another object of the caller among them), so nothing of it is used or closed.
bool StartHostProgram(std::wstring commandLine, const wchar_t* application = nullptr);

// Runs command through the host's /bin/sh -c and returns whether it succeeded. A host program's exit code does
// not come back through Wine, so the shell leaves a mark in the temporary folder once the command has succeeded.
// The command must not hold a double quote.
bool RunHostShell(const std::wstring& command);

// A folder that nobody may write while the object lives: no file can be made, renamed or removed in it, and no
// file in it written. The flag is taken off again at destruction, so that the folder can be removed.
class UnwritableFolder {
public:
    explicit UnwritableFolder(std::wstring folder); // throws std::runtime_error when chattr fails
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

private:
    std::wstring hostPath_;
};

} // namespace harness
