// The path a file dialog makes of what the operator types into its name field, and where that passes what the
// system's plain path calls take.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "winui/TypedPath.h"

namespace {

struct TypedCase {
    const char* what;
    std::u16string_view folder;
    std::u16string_view typed;
    std::u16string_view extension;
    std::u16string_view expected;
};

TEST(TypedPath, JoinsANameToTheFolderAndAddsTheDefaultExtension) {
    const TypedCase cases[] = {
        {"a name in the folder", u"C:\\Belgeler", u"Log.txt", u"txt", u"C:\\Belgeler\\Log.txt"},
        {"the extension added", u"C:\\Belgeler", u"Log", u"txt", u"C:\\Belgeler\\Log.txt"},
        {"the extension in another case kept", u"C:\\Belgeler", u"Log.TXT", u"txt", u"C:\\Belgeler\\Log.TXT"},
        {"another extension gets the default behind it",
         u"C:\\Belgeler",
         u"Log.log",
         u"txt",
         u"C:\\Belgeler\\Log.log.txt"},
        {"no default extension", u"C:\\Belgeler", u"Halvar", u"", u"C:\\Belgeler\\Halvar"},
        {"a drive's root", u"C:\\", u"Log.txt", u"txt", u"C:\\Log.txt"},
        {"a full path ignores the folder", u"C:\\Belgeler", u"D:\\Yedek\\Log.txt", u"txt", u"D:\\Yedek\\Log.txt"},
        {"a network path ignores the folder",
         u"C:\\Belgeler",
         u"\\\\sunucu\\pay\\Log.txt",
         u"txt",
         u"\\\\sunucu\\pay\\Log.txt"},
        {"a rooted name takes the folder's drive",
         u"C:\\Belgeler\\Eski",
         u"\\Yedek\\Log.txt",
         u"txt",
         u"C:\\Yedek\\Log.txt"},
        {"a relative folder in the name", u"C:\\Belgeler", u"Eski\\Log.txt", u"txt", u"C:\\Belgeler\\Eski\\Log.txt"},
        {"a folder of no file system", u"", u"Log.txt", u"txt", u"Log.txt"},
        {"Turkish letters", u"C:\\Kayıtlar", u"Günlük", u"txt", u"C:\\Kayıtlar\\Günlük.txt"},
    };
    for (const TypedCase& c : cases)
        EXPECT_EQ(TypedPath(c.folder, c.typed, c.extension), c.expected) << c.what;
}

TEST(TypedPath, TheLongestPlainPathIsMaxPathWithoutItsNul) {
    // "C:\" and a name: 259 characters in all fit, 260 do not.
    const std::u16string folder = u"C:\\";
    for (const std::size_t length : {std::size_t{258}, std::size_t{259}, std::size_t{260}, std::size_t{300}}) {
        const std::u16string name(length - folder.size() - 4, u'a');
        const std::u16string path = TypedPath(folder, name, u"txt");
        EXPECT_EQ(path.size(), length);
        EXPECT_EQ(path.size() <= kLongestPlainPath, length <= 259) << length;
    }
}

} // namespace
