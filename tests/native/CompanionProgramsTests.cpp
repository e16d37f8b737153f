// What the console makes of the companion programs without a window: which chosen file a browse accepts and the
// texts that name a row.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "companions/CompanionPrograms.h"
#include "FailureText.h"

namespace {

using harness::Show;

TEST(SplitPath, CutsAtTheLastBackslashOrColon) {
    const struct {
        std::u16string_view path, directory, name;
    } cases[] = {
        {u"C:\\Program Files\\Varnoska\\Halvar\\Halvar.exe", u"C:\\Program Files\\Varnoska\\Halvar\\", u"Halvar.exe"},
        {u"C:Halvar.exe", u"C:", u"Halvar.exe"},
        {u"Halvar.exe", u"", u"Halvar.exe"},
        {u"", u"", u""},
        {u"C:\\Tools\\", u"C:\\Tools\\", u""},
        {u"\\\\server\\share\\Halvar.exe", u"\\\\server\\share\\", u"Halvar.exe"},
        {u"C:/Tools/Halvar.exe", u"C:", u"/Tools/Halvar.exe"},
    };
    for (const auto& c : cases) {
        const PathParts parts = SplitPath(c.path);
        EXPECT_EQ(parts.directory, c.directory) << Show(c.path);
        EXPECT_EQ(parts.name, c.name) << Show(c.path);
    }
}

TEST(IsProgramsExecutable, WantsTheRowsOwnNameInItsOwnLetterCase) {
    EXPECT_TRUE(IsProgramsExecutable(0, u"Z:\\anywhere\\Halvar.exe"));
    EXPECT_TRUE(IsProgramsExecutable(3, u"Tamrisk.exe"));
    EXPECT_FALSE(IsProgramsExecutable(0, u"Z:\\anywhere\\halvar.exe"));
    EXPECT_FALSE(IsProgramsExecutable(0, u"Z:\\anywhere\\HALVAR.EXE"));
    EXPECT_FALSE(IsProgramsExecutable(0, u"Z:\\anywhere\\Pennick.exe"));
    EXPECT_FALSE(IsProgramsExecutable(0, u"Z:\\Halvar.exe\\other.exe"));
    EXPECT_FALSE(IsProgramsExecutable(1, u"Z:\\Pennick.exe.bak"));
    EXPECT_FALSE(IsProgramsExecutable(4, u"Halvar.exe"));
}

TEST(RowTexts, NameTheProgram) {
    EXPECT_EQ(AccessibleNameOf(0, CommandRowOf(CompanionCommand::Run).caption), u"Halvar: Çalıştır/Yeniden Başlat");
    EXPECT_EQ(AccessibleNameOf(2, CommandRowOf(CompanionCommand::Close).caption), u"Sorvent: Kapat");
    EXPECT_EQ(AccessibleNameOf(3, LampCaption(true)), u"Tamrisk: Çalışıyor");
    EXPECT_EQ(AccessibleNameOf(1, LampCaption(false)), u"Pennick: Çalışmıyor");
    EXPECT_EQ(LampAccessibleName(0, LampLook::NotYetReported, false), u"Halvar: henüz bildirilmedi");
    EXPECT_EQ(LampAccessibleName(1, LampLook::Running, false), u"Pennick: çalışıyor");
    EXPECT_EQ(LampAccessibleName(2, LampLook::NotRunning, false), u"Sorvent: çalışmıyor");
    EXPECT_EQ(LampAccessibleName(3, LampLook::NotRunning, true), u"Tamrisk: çalışmıyor; servis çalışmıyor");
    EXPECT_EQ(LampAccessibleName(0, LampLook::NotYetReported, true), u"Halvar: henüz bildirilmedi; servis çalışmıyor");
}

} // namespace
