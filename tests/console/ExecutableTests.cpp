// What PelorinConsole.exe carries besides its code: the version record, the manifest, the icons and the pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ConsoleSession.h"
#include "winui/Art.h"

namespace console_test {
namespace {

// The built executable opened as data: its resources are read without running it.
class ConsoleResources : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryExW(
            BuiltConsoleExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << "cannot open " << Printable(BuiltConsoleExe());
    }
    void TearDown() override {
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }

    std::string Resource(LPCWSTR name, LPCWSTR type) const {
        HRSRC found = FindResourceW(module_, name, type);
        if (found == nullptr) {
            return {};
        }
        HGLOBAL loaded = LoadResource(module_, found);
        const auto* data = static_cast<const char*>(LockResource(loaded));
        return data == nullptr ? std::string() : std::string(data, SizeofResource(module_, found));
    }

    HMODULE module_ = nullptr;
};

std::wstring VersionString(const std::vector<char>& block, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
    if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr) {
        return {};
    }
    return std::wstring(value, length > 0 ? length - 1 : 0);
}

TEST(ConsoleExecutable, CarriesItsVersionRecord) {
    const std::wstring exe = BuiltConsoleExe();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version record";
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);

    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    UINT translationLength = 0;
    ASSERT_TRUE(VerQueryValueW(
        block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &translationLength));
    ASSERT_GE(translationLength, sizeof(Translation));
    EXPECT_EQ(translations[0].language, 0x0409) << "US English";
    EXPECT_EQ(translations[0].codePage, 1252);

    EXPECT_EQ(VersionString(block, L"FileDescription"), L"PelorinConsole");
    EXPECT_EQ(VersionString(block, L"ProductName"), L"PelorinConsole");
    EXPECT_EQ(VersionString(block, L"FileVersion").substr(0, 7), L"1.0.0.0");
    EXPECT_EQ(VersionString(block, L"ProductVersion").substr(0, 7), L"1.0.0.0");
}

TEST_F(ConsoleResources, ManifestAsksForCommonControlsSixTheUsersRightsAndPerMonitorAwareness) {
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_FALSE(manifest.empty()) << "no application manifest";
    const char* required[] = {
        "Microsoft.Windows.Common-Controls",
        "6.0.0.0",
        "asInvoker",
        "uiAccess=\"false\"",
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}", // Vista
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", // 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", // 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", // 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", // 10
        // Per-monitor v2 where Windows knows it, else per-monitor; true/pm for the systems that read only dpiAware.
        // One text, written in two pieces.
        ("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2, "
         "PerMonitor</dpiAwareness>"),
        "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>",
    };
    for (const char* text : required) {
        EXPECT_NE(manifest.find(text), std::string::npos) << "the manifest lacks " << text;
    }
}

#pragma pack(push, 2)
struct IconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colorCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInResource;
    WORD id;
};
#pragma pack(pop)

// Each icon holds every size it is shown at on a screen of 100, 125, 150 or 200 % (the notification area's 16 to
// 32, a caption's, the task bar's and Alt+Tab's up to 64), the program's own the Explorer's large ones too.
TEST_F(ConsoleResources, IconsHoldEverySizeTheyAreShownAtInThirtyTwoBits) {
    const std::multiset<int> shown{16, 20, 24, 32, 40, 48, 64};
    std::multiset<int> program = shown;
    program.insert({128, 256});
    const struct {
        const wchar_t* name;
        std::multiset<int> sizes;
    } icons[] = {{L"MAINICON", program}, {L"TRAYWELL", shown}, {L"TRAYSTOPPED", shown}, {L"TRAYNOSERVICE", shown}};
    for (const auto& icon : icons) {
        const std::string group = Resource(icon.name, MAKEINTRESOURCEW(14));
        ASSERT_GE(group.size(), 6u) << "no icon group " << Printable(icon.name);
        WORD count = 0;
        std::memcpy(&count, group.data() + 4, sizeof(count));
        ASSERT_EQ(group.size(), 6 + count * sizeof(IconGroupEntry));
        std::multiset<int> sizes;
        for (WORD i = 0; i < count; ++i) {
            IconGroupEntry entry{};
            std::memcpy(&entry, group.data() + 6 + i * sizeof(IconGroupEntry), sizeof(entry));
            const int width = entry.width == 0 ? 256 : entry.width;
            const int height = entry.height == 0 ? 256 : entry.height;
            EXPECT_EQ(width, height) << Printable(icon.name);
            EXPECT_EQ(entry.bitCount, 32) << Printable(icon.name) << ": " << width << " px image";
            sizes.insert(width);
        }
        EXPECT_EQ(sizes, icon.sizes) << Printable(icon.name);
    }
}

// Every picture the window loads, at every scale it is drawn for, in the size the window takes it at: a picture
// left out of the resource script, or drawn at a size of its own, fails here, not as a bare button at 150 %.
TEST_F(ConsoleResources, CarryEveryPictureAtEveryScaleInItsSize) {
    for (const ArtPicture& picture : ArtPictures()) {
        for (const UINT dpi : kArtDpis) {
            const std::wstring name = ArtResourceName(picture, dpi);
            const std::string bitmap = Resource(name.c_str(), RT_BITMAP);
            ASSERT_GE(bitmap.size(), sizeof(BITMAPINFOHEADER)) << "no bitmap " << Printable(name);
            BITMAPINFOHEADER header{};
            std::memcpy(&header, bitmap.data(), sizeof(header));
            const SIZE size = ArtSize(picture, dpi);
            EXPECT_EQ(header.biWidth, size.cx) << Printable(name);
            EXPECT_EQ(header.biHeight, size.cy) << Printable(name) << " (bottom-up)";
            // The glyphs carry their alpha; the side picture is opaque, above 100 % in 256 colours and run lengths.
            const bool packed = std::wstring_view(picture.name) == L"SIDEPICTURE" && dpi != 96;
            EXPECT_EQ(header.biBitCount,
                      std::wstring_view(picture.name) != L"SIDEPICTURE" ? 32
                      : packed                                          ? 8
                                                                        : 24)
                << Printable(name);
            EXPECT_EQ(header.biCompression, packed ? DWORD{BI_RLE8} : DWORD{BI_RGB}) << Printable(name);
        }
    }
}

} // namespace
} // namespace console_test
