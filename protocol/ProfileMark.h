#pragma once
// What Windows's profile functions read of a settings file, decided from the file's own first bytes: they take only
// the UTF-16 little-endian byte-order mark (FF FE) for a Unicode file. Behind the UTF-16 big-endian mark (FE FF)
// they read the file as ANSI text and find no key in it; behind the UTF-8 mark (EF BB BF) they read it as ANSI text
// whose first line begins with those three bytes, so that a section opened on that line is never found while the
// sections after it are. The platform under the console may read such a file otherwise (Wine reads both marks as
// Unicode): every reader of a settings file goes by this, so that it reads the file as Windows does everywhere.
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
inline constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

enum class ProfileMark { None, Utf16LittleEndian, Utf16BigEndian, Utf8 };

struct ProfileFileStart {
    ProfileMark mark = ProfileMark::None;
    // Behind the UTF-8 mark: the name of the section that the first line opens (the file's bytes, UTF-8), which
    // Windows never finds; none when that line opens no section.
    std::optional<std::string> unreadSection;

    // True when Windows finds no key of this section in the file: every section behind FE FF, the first line's
    // behind EF BB BF. The name is taken as the profile functions take a section's name: blanks around it left
    // out, ASCII letters in either case.
    bool Hides(std::u16string_view section) const;
};

// So many of a file's first bytes are enough for ReadProfileFileStart: a first line longer than this is taken as
// cut here.
inline constexpr std::size_t kProfileStartBytes = 65536;

// The file's first bytes (all of them for a shorter file). A file shorter than a mark has none.
ProfileFileStart ReadProfileFileStart(std::string_view bytes);

// The name of the section that the first line of text opens, as the profile functions read a section's header:
// the line ends at the first CR or LF; blanks (tab to CR, ^Z, space) around it are not part of it; it opens a
// section when it then begins with "[" and holds a "]", the name being what lies between the "[" and the last "]",
// blanks around it left out. None when that line opens no section.
std::optional<std::string> FirstLineSection(std::string_view text);
