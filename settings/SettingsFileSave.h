#pragma once
// A settings file saved through the platform's profile functions one key per call, whole or nothing.
#include <functional>
#include <string>
#include <vector>

#include "base/HeldFile.h"
#include "protocol/TulPaths.h"

// How the operator knows a key of the file, for what a save says of it.
using SettingsKeyName = std::function<std::wstring(const SettingsEntry& entry)>;

// A save of a settings file that is whole or nothing. The profile functions rewrite the whole file at every key, so a
// save written in place and cut short (the console killed, the machine stopped) could leave a file without its
// other sections. The keys therefore go, one per call of the same functions, into a copy of the file beside it;
// the copy takes the file's place in one rename once it is on the disk and every key reads back as written. Until
// then the file stays as it was, and the service, which may read it at any moment, never meets it half written.
class SettingsFileSave {
public:
    // Takes the file as it is now (none is no error); throws PlatformError "Unable to write to <file>" when it is
    // there but cannot be read, and refuses a file that begins with the UTF-8 or the UTF-16 big-endian byte-order
    // mark, saying how to mend it.
    // A file that another program holds for a moment is waited out at every step, each pause passed by pause.
    // keyName: how the operator knows a key ("Halvar dosya yolu"), for what the save says of it.
    SettingsFileSave(std::wstring file, PauseBetweenAttempts pause, SettingsKeyName keyName);
    // Removes the copy unless it has taken the file's place.
    ~SettingsFileSave();
    SettingsFileSave(const SettingsFileSave&) = delete;
    SettingsFileSave& operator=(const SettingsFileSave&) = delete;

    // Throws PlatformError, naming the key's row and the character, when a value holds a character that the file
    // cannot hold: an ANSI file (a new one is ANSI) holds only what the system's ANSI code page holds, and the
    // profile functions would write another character in its place. A UTF-16 file holds every value.
    void RefuseWhatTheFileCannotHold(const std::vector<SettingsEntry>& entries) const;
    // Writes one key into the copy, making the copy at the first key; throws "Unable to write to <file>". A folder
    // that refuses the copy while the file itself takes writes (a site that lets its operators write the one
    // file) has the keys written into the file itself, as the profile functions write them: that save is not whole
    // or nothing.
    void Write(const SettingsEntry& entry);
    // Hands what was written to the disk and reads every key back from it; throws when it cannot or when a key
    // reads back otherwise than it was written.
    void Flush(const std::vector<SettingsEntry>& entries);
    // Puts the copy in the file's place in one step, with the file's attributes and access rights; throws
    // "Unable to write to <file>". Nothing to do for a save into the file itself.
    void Replace();

private:
    struct FileId {
        unsigned long volume = 0, high = 0, low = 0;
        bool operator==(const FileId&) const = default;
    };
    void MakeCopy();
    // Where the keys go: the copy, or the file itself.
    const std::wstring& Written() const { return inPlace_ ? target_ : copy_; }
    // Removes what stands under the copy's name, unless it is a link; true when nothing stands there now.
    bool RemoveCopy() const;
    bool CopyIsStillOurs() const;
    [[noreturn]] void ThrowCopyInTheWay() const;
    void CarryOverAttributesAndAccess() const;

    PauseBetweenAttempts pause_;
    SettingsKeyName keyName_;
    std::wstring file_;   // as the operator knows it, for what the save says
    std::wstring target_; // the file the save replaces: the file itself, or the one it links to
    std::wstring copy_;   // beside the target
    bool existed_ = false;
    unsigned long attributes_ = 0; // the file's, as the save found it
    bool unicode_ = false;         // UTF-16 behind its byte-order mark
    FileId copyId_;
    std::string before_;
    bool copyMade_ = false;
    bool replaced_ = false; // the copy is no longer this save's to remove
    bool inPlace_ = false;  // the folder refused the copy: the keys go into the file itself
};
