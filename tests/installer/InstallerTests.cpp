// The release as a site installs it: the real setup.exe, run silently as a deployment script runs it, into a
// folder that holds the Pelorin service and its TulPaths.ini. The console is started from the Start-menu entry's
// target and works against the real service; an upgrade from an older release replaces the program of a running
// console (closed through its window) and keeps both settings files byte for byte; the uninstaller leaves them
// and removes everything else it installed, its Apps & features entry and its shortcut.
// The release is the build's own; PELORIN_RELEASE_SETUP and PELORIN_RELEASE_CONSOLE name another one (the signed
// release that release-tests.sh builds) and the console it installs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include "AppProcess.h"
#include "ConsoleRun.h"
#include "FailureText.h"
#include "FakeService.h"
#include "ModalBox.h"
#include "ScratchFolder.h"
#include "ServiceRun.h"
#include "Wait.h"
#include "WindowProbe.h"
#include "WinePath.h"
#include "base/WideText.h"

namespace {

using namespace std::chrono_literals;
using namespace harness;

constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TulvaroPelorinConsole";
constexpr wchar_t kShortcutName[] = L"Tulvaro Pelorin Console.lnk";
constexpr wchar_t kUninstaller[] = L"PelorinConsole-uninstall.exe";
// What the installer puts into the service's folder, besides nothing else.
const std::set<std::wstring> kInstalledFiles = {
    L"PelorinConsole.exe", L"PelorinConsole.txt", L"PelorinConsole-NOTICES.txt", kUninstaller};
// The installer's error level when a newer version is installed and the run is silent.
constexpr DWORD kNewerInstalled = 5;
constexpr DWORD kNotWritable = 3;
// Unpacking and writing a few megabytes under Wine on a loaded machine.
constexpr std::chrono::milliseconds kSetupPatience = 120s;
const std::wstring kSetupCaption = L"Tulvaro Pelorin Console " RELEASE_VERSION L" Setup";

const char* EnvironmentOr(const char* name, const char* builtIn) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : builtIn;
}
const char* const kSetupExe = EnvironmentOr("PELORIN_RELEASE_SETUP", SETUP_EXE);
const char* const kReleasedConsoleExe = EnvironmentOr("PELORIN_RELEASE_CONSOLE", RELEASED_CONSOLE_EXE);

std::wstring WithoutClosingSlash(const std::wstring& folder) { return folder.substr(0, folder.size() - 1); }

std::set<std::wstring> FilesIn(const std::wstring& folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.insert(name);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

std::string Joined(const std::set<std::wstring>& names) {
    std::string text;
    for (const auto& name : names) {
        text += Utf8(name) + " ";
    }
    return text;
}

std::optional<std::wstring> UninstallValue(const wchar_t* name) {
    wchar_t value[1024];
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(value);
}

bool UninstallEntryExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

std::wstring ShortcutPath() {
    PWSTR programs = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_Programs, 0, nullptr, &programs))) {
        return {};
    }
    std::wstring path = std::wstring(programs) + L"\\" + kShortcutName;
    CoTaskMemFree(programs);
    return path;
}

struct ShortcutTarget {
    std::wstring path;
    std::wstring workingFolder;
    std::wstring arguments;
};

// What the shell starts from a .lnk, read as the shell reads it.
std::optional<ShortcutTarget> ReadShortcut(const std::wstring& linkPath) {
    const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<ShortcutTarget> target;
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(
            CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            wchar_t text[MAX_PATH * 2];
            if (SUCCEEDED(file->Load(linkPath.c_str(), STGM_READ))) {
                ShortcutTarget read;
                if (SUCCEEDED(link->GetPath(text, MAX_PATH * 2, nullptr, SLGP_RAWPATH))) read.path = text;
                if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH * 2))) read.workingFolder = text;
                if (SUCCEEDED(link->GetArguments(text, MAX_PATH * 2))) read.arguments = text;
                target = read;
            }
            file->Release();
        }
        link->Release();
    }
    if (SUCCEEDED(started)) {
        CoUninitialize();
    }
    return target;
}

// The copies of itself that an NSIS uninstaller starts (NSIS 3.08 runs it as "Un.exe" from the temporary folder).
// Wine's own programs that a setup or uninstaller starts as well are not waited for: winemenubuilder.exe for each
// shortcut made, and the desktop's explorer.exe when it is the prefix's first window, which lasts as long as the
// prefix's server.
std::vector<DWORD> NsisCopiesStartedBy(DWORD parentId) {
    std::vector<DWORD> children;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return children;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID == parentId && _wcsicmp(entry.szExeFile, L"Un.exe") == 0) {
            children.push_back(entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);
    return children;
}

// Runs a setup or uninstaller to its end and gives its error level. An NSIS uninstaller started from the folder
// copies itself to the temporary folder and runs that copy, so the copies it started are waited for too.
::testing::AssertionResult RunsToEnd(const std::wstring& exe, const std::wstring& arguments, DWORD expectedCode) {
    AppProcess run = AppProcess::Launch(exe, {}, arguments);
    const auto code = run.WaitForExit(kSetupPatience);
    if (!code) {
        return ::testing::AssertionFailure() << Utf8(exe) << " did not end";
    }
    FILETIME runStart{}, unused{};
    GetProcessTimes(run.Handle(), &runStart, &unused, &unused, &unused);
    for (const DWORD child : NsisCopiesStartedBy(run.Id())) {
        const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, child);
        if (process == nullptr) {
            continue; // ended already
        }
        // Wine gives an ended process's id to new ones soon: a process made before this run (explorer's desktop,
        // started by an earlier program of that id) names it as its parent without being its child.
        FILETIME childStart{};
        if (GetProcessTimes(process, &childStart, &unused, &unused, &unused) &&
            CompareFileTime(&childStart, &runStart) < 0) {
            CloseHandle(process);
            continue;
        }
        const DWORD waited = WaitForSingleObject(process, static_cast<DWORD>(kSetupPatience.count()));
        CloseHandle(process);
        if (waited != WAIT_OBJECT_0) {
            return ::testing::AssertionFailure() << "the copy that " << Utf8(exe) << " started did not end";
        }
    }
    if (*code != expectedCode) {
        return ::testing::AssertionFailure()
               << Utf8(exe) << " " << Utf8(arguments) << " ended with " << *code << ", expected " << expectedCode;
    }
    return ::testing::AssertionSuccess();
}

std::string WholeFile(const char* hostPath) { return ReadWholeFile(WinePathFromHost(hostPath)); }

// Not the link's defaults, so that the console can talk to the test's service only after reading its
// PelorinConsole.ini; a comment, odd spacing and no closing line end, which any rewrite would change.
constexpr char kConsoleSettings[] = "; site settings, kept by upgrades\r\n[Link]\r\nLinkKey=61047\r\n"
                                    "LinkSeed = 0x5EEDF00D\r\n\r\n[Database]\r\nDriver=SQL Server";
const LinkSecret kSecret{u"61047", 0x5EEDF00Du};

// A folder set up as a site's Pelorin folder: the service with its settings, and a TulPaths.ini of the site's.
class SiteFolder : public ::testing::Test {
protected:
    SiteFolder() : folder_(L"pelorin-site") {
        EXPECT_FALSE(UninstallEntryExists()) << "an earlier test left the console installed";
    }

    ~SiteFolder() override {
        console_.Kill();
        peer_.Kill();
        // The next test starts from a machine without the console.
        RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
        DeleteFileW(ShortcutPath().c_str());
        const std::wstring database = folder_.PathOf(L"PelorinPeer.db");
        WaitUntil([&] { return DeleteFileW(database.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND; }, 5s);
    }

    std::wstring Folder() const { return WithoutClosingSlash(folder_.Path()); }
    std::wstring InstalledExe() const { return folder_.PathOf(L"PelorinConsole.exe"); }

    ::testing::AssertionResult Install(const char* setupExe, const std::wstring& arguments, DWORD expectedCode = 0) {
        return RunsToEnd(WinePathFromHost(setupExe), arguments, expectedCode);
    }
    ::testing::AssertionResult InstallInto(const char* setupExe, const std::wstring& folder) {
        // /D= comes last and unquoted, as NSIS reads it.
        return Install(setupExe, L"/S /D=" + folder);
    }
    ::testing::AssertionResult Uninstall() { return RunsToEnd(folder_.PathOf(kUninstaller), L"/S", 0); }

    ::testing::AssertionResult ProgramIs(const char* hostExe) const {
        if (folder_.ReadFile(L"PelorinConsole.exe") == WholeFile(hostExe)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the installed PelorinConsole.exe is not " << hostExe;
    }

    void StartPeer() {
        folder_.CopyIn(WinePathFromHost(PELORIN_PEER_EXE));
        folder_.WriteFile(L"PelorinPeer.ini",
                          "[Service]\r\nCommandPort=44484\r\nVersion=7.3\r\nBuild=5150\r\nPushIntervalMs=500\r\n");
        ASSERT_TRUE(peer_.Start(folder_.PathOf(L"PelorinPeer.exe"), "komut portu 44484"));
    }

    void StartConsole(const std::wstring& exe, const std::wstring& workingFolder = {},
                      const std::wstring& arguments = {}) {
        ASSERT_TRUE(console_.Start(exe, workingFolder, arguments));
    }

    ::testing::AssertionResult Shows(std::wstring_view designerName, const std::wstring& expected) const {
        return console_.Shows(designerName, expected);
    }

    ScratchFolder folder_;
    ServiceRun peer_;
    ConsoleRun console_;
};

TEST_F(SiteFolder, InstallsSilentlyBesideTheServiceStartsFromTheStartMenuAndUninstallsLeavingTheSettings) {
    // The site's own file, in the Western code page as the console writes a new one.
    folder_.WriteFile(L"TulPaths.ini", "[Halvar]\r\nDosyaYolu=C:\\Varnoska\\Halvar\\Halvar.exe\r\nAutoRun=0\r\n");
    ASSERT_NO_FATAL_FAILURE(StartPeer());

    ASSERT_TRUE(InstallInto(kSetupExe, Folder()));
    EXPECT_TRUE(ProgramIs(kReleasedConsoleExe));
    for (const auto& name : kInstalledFiles) {
        EXPECT_TRUE(folder_.Exists(name)) << Utf8(name) << " was not installed";
    }
    EXPECT_EQ(UninstallValue(L"DisplayName"), L"Tulvaro Pelorin Console");
    EXPECT_EQ(UninstallValue(L"DisplayVersion"), L"" RELEASE_VERSION);
    EXPECT_EQ(UninstallValue(L"Publisher"), L"Varnoska");
    EXPECT_EQ(UninstallValue(L"InstallLocation"), Folder());
    EXPECT_EQ(UninstallValue(L"QuietUninstallString"), L"\"" + folder_.PathOf(kUninstaller) + L"\" /S");

    const auto shortcut = ReadShortcut(ShortcutPath());
    ASSERT_TRUE(shortcut) << "no Start-menu entry at " << Utf8(ShortcutPath());
    EXPECT_EQ(shortcut->path, InstalledExe());
    EXPECT_EQ(shortcut->workingFolder, Folder());

    // Started as the shell starts the entry: its target, in its working folder, with its arguments.
    ASSERT_NO_FATAL_FAILURE(StartConsole(shortcut->path, shortcut->workingFolder, shortcut->arguments));
    ASSERT_TRUE(Shows(L"txtVersion", L"Uyarlama: 7.3 Derleme: 5150"));
    EXPECT_TRUE(Shows(L"LabelPort", L"[PL Port: 44484]"));
    // The tab shows the site's path and saves into the site's file.
    ASSERT_TRUE(SelectTabByKeys(console_.Control(L"PageControl1"), 3));
    EXPECT_TRUE(Shows(L"EditHalvarDosyaYolu", L"C:\\Varnoska\\Halvar\\Halvar.exe"));
    Click(console_.Control(L"BitBtn2"));
    const HWND box = WaitForDialog(console_.Id(), L"Tulvaro Pelorin Console");
    ASSERT_NE(box, nullptr) << "no confirmation of the save";
    EXPECT_EQ(DialogMessageOf(box), L"Ayarlar kaydedildi.");
    PressButton(box, L"TAMAM");
    EXPECT_NE(folder_.ReadFile(L"TulPaths.ini").find("MesajAl=1"), std::string::npos)
        << "the save did not reach the service's TulPaths.ini";

    Click(console_.Control(L"BitBtn1"));
    ASSERT_TRUE(console_.Process().WaitForExit(kPatience)) << "the console did not end";
    peer_.Kill();

    const std::set<std::wstring> before = FilesIn(folder_.Path());
    const std::string tulPaths = folder_.ReadFile(L"TulPaths.ini");
    ASSERT_TRUE(Uninstall());
    std::set<std::wstring> expected;
    std::ranges::set_difference(before, kInstalledFiles, std::inserter(expected, expected.end()));
    EXPECT_EQ(FilesIn(folder_.Path()), expected) << "before the uninstall: " << Joined(before);
    EXPECT_EQ(folder_.ReadFile(L"TulPaths.ini"), tulPaths);
    EXPECT_FALSE(UninstallEntryExists());
    EXPECT_EQ(GetFileAttributesW(ShortcutPath().c_str()), INVALID_FILE_ATTRIBUTES) << "the Start-menu entry stayed";
}

TEST_F(SiteFolder, UpgradeClosesTheRunningConsoleReplacesItAndKeepsBothSettingsFilesByteForByte) {
    // UTF-16 with its byte-order mark, a comment and a section of the site's own, none of which a rewrite keeps.
    const std::wstring tulPathsText = L"\xFEFF; Pelorin service, site 7\r\n[Halvar]\r\nDosyaYolu=D:\\Halvar.exe\r\n"
                                      L"AutoRun = 0\r\n[SiteNotes]\r\nOwner=İşletme\r\n";
    const std::string tulPaths(reinterpret_cast<const char*>(tulPathsText.data()),
                               tulPathsText.size() * sizeof(wchar_t));
    folder_.WriteFile(L"TulPaths.ini", tulPaths);
    folder_.WriteFile(L"PelorinConsole.ini", kConsoleSettings);
    FakeService service(kSecret);

    ASSERT_TRUE(InstallInto(OLDER_SETUP_EXE, Folder()));
    ASSERT_EQ(UninstallValue(L"DisplayVersion"), L"0.9.0");
    ASSERT_TRUE(ProgramIs(OLDER_CONSOLE_EXE));

    // The older console runs, talking to the service with the site's key and seed.
    ASSERT_NO_FATAL_FAILURE(StartConsole(InstalledExe()));
    ASSERT_TRUE(service.WaitFor(u"SET:")) << "the console did not read its PelorinConsole.ini";

    // No folder on the command line: the upgrade goes where the older version is.
    ASSERT_TRUE(Install(kSetupExe, L"/S"));
    const auto code = console_.Process().WaitForExit(0ms);
    ASSERT_TRUE(code) << "the installer finished while the console still ran";
    EXPECT_EQ(*code, 0u) << "the console was not closed as the operator closes it";
    EXPECT_TRUE(service.WaitFor(u"OUT:")) << "the console did not say goodbye";
    EXPECT_TRUE(ProgramIs(kReleasedConsoleExe));
    EXPECT_EQ(UninstallValue(L"DisplayVersion"), L"" RELEASE_VERSION);
    EXPECT_EQ(UninstallValue(L"InstallLocation"), Folder());
    EXPECT_EQ(folder_.ReadFile(L"TulPaths.ini"), tulPaths);
    EXPECT_EQ(folder_.ReadFile(L"PelorinConsole.ini"), kConsoleSettings);
    EXPECT_FALSE(folder_.Exists(L"PelorinConsole.exe.new"));

    // The older release does not silently replace the newer one.
    EXPECT_TRUE(Install(OLDER_SETUP_EXE, L"/S /D=" + Folder(), kNewerInstalled));
    EXPECT_TRUE(ProgramIs(kReleasedConsoleExe));
    EXPECT_EQ(UninstallValue(L"DisplayVersion"), L"" RELEASE_VERSION);

    ASSERT_TRUE(Uninstall());
    EXPECT_EQ(FilesIn(folder_.Path()), (std::set<std::wstring>{L"TulPaths.ini", L"PelorinConsole.ini"}));
    EXPECT_EQ(folder_.ReadFile(L"TulPaths.ini"), tulPaths);
    EXPECT_EQ(folder_.ReadFile(L"PelorinConsole.ini"), kConsoleSettings);
    EXPECT_FALSE(UninstallEntryExists());
}

TEST_F(SiteFolder, RefusesASilentInstallIntoAFolderThatCannotBeMadeAndCopiesNothing) {
    // A file stands where a folder of the path must be made: nothing can be written there.
    folder_.WriteFile(L"blocked", "a file, not a folder");
    ASSERT_TRUE(Install(kSetupExe, L"/S /D=" + folder_.PathOf(L"blocked\\Pelorin"), kNotWritable));
    EXPECT_EQ(FilesIn(folder_.Path()), (std::set<std::wstring>{L"blocked"}));
    EXPECT_FALSE(UninstallEntryExists());
    EXPECT_EQ(GetFileAttributesW(ShortcutPath().c_str()), INVALID_FILE_ATTRIBUTES);
}

// The installer's window as the operator meets it: the folder typed into the directory page, "Install" pressed.
class SetupWindow {
public:
    SetupWindow() : setup_(AppProcess::Launch(WinePathFromHost(kSetupExe))) {
        // Its one window until it asks something; its caption carries the page's subtitle.
        WaitUntil([&] {
            const auto dialogs = DialogsOf(setup_.Id());
            main_ = dialogs.empty() ? nullptr : dialogs.front();
            return main_ != nullptr && TextOf(main_).starts_with(kSetupCaption);
        });
    }

    explicit operator bool() const { return main_ != nullptr; }
    // What the installer shows instead, for a failure's message.
    std::string Windows() const {
        std::string seen;
        for (HWND window : TopLevelWindows({}, setup_.Id())) {
            seen += Utf8(ClassNameOf(window)) + " \"" + Utf8(TextOf(window)) + "\"" +
                    (IsWindowVisible(window) ? "" : " (hidden)") + "; ";
        }
        return seen;
    }
    const AppProcess& Process() const { return setup_; }

    // The page's one edit: the folder.
    HWND FolderEdit() const {
        for (HWND child : Descendants(main_)) {
            if (IsClass(child, L"Edit") && IsWindowVisible(child)) {
                return child;
            }
        }
        return nullptr;
    }

    void TypeFolder(const std::wstring& folder) const {
        if (const HWND edit = FolderEdit()) {
            SendMessageTimeoutW(
                edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()), SMTO_ABORTIFHUNG, 5000, nullptr);
        }
    }

    bool InstallEnabled() const {
        const HWND install = FindButton(main_, L"&Install");
        return install != nullptr && IsWindowEnabled(install);
    }

    // Types the folder and presses "Install"; the box that answers, if one comes before the copying starts.
    HWND ChooseFolder(const std::wstring& folder) {
        TypeFolder(folder);
        if (!WaitUntil([&] { return InstallEnabled(); })) {
            return nullptr;
        }
        PressButton(main_, L"&Install");
        HWND box = nullptr;
        WaitUntil([&] {
            for (HWND dialog : DialogsOf(setup_.Id())) {
                if (dialog != main_) {
                    box = dialog;
                    return true;
                }
            }
            // The copying has begun or is over: the directory page has gone.
            return FindButton(main_, L"&Install") == nullptr;
        });
        return box;
    }

    // On the last page: leaves "Run" unticked, so that no console starts, and presses "Finish".
    ::testing::AssertionResult Finish() {
        HWND run = nullptr;
        if (!WaitUntil(
                [&] {
                    for (HWND child : Descendants(main_)) {
                        if (IsClass(child, L"Button") && IsWindowVisible(child) && TextOf(child).starts_with(L"&Run")) {
                            run = child;
                        }
                    }
                    return run != nullptr;
                },
                kSetupPatience)) {
            return ::testing::AssertionFailure() << "the installer reached no last page";
        }
        if (CheckStateOf(run) == BST_CHECKED) {
            Click(run);
            WaitUntil([&] { return CheckStateOf(run) == BST_UNCHECKED; });
        }
        PressButton(main_, L"&Finish");
        const auto code = setup_.WaitForExit(kSetupPatience);
        if (!code || *code != 0) {
            return ::testing::AssertionFailure() << "the installer did not end with 0";
        }
        return ::testing::AssertionSuccess();
    }

private:
    AppProcess setup_;
    HWND main_ = nullptr;
};

// The directory page lets the operator go on only into a folder that can be made and that holds TulPaths.ini,
// or after a yes; nothing is copied before. (A folder that exists but refuses writes cannot be made here: the
// tests run as root, whom Wine's files never refuse.)
TEST_F(SiteFolder, WarnsOnTheFolderPageBeforeCopyingIntoAFolderItCannotUseAndStaysThere) {
    ScratchFolder empty(L"pelorin-empty");
    struct Refused {
        std::wstring folder;
        std::wstring saysAtStart;
        std::wstring answer;
    };
    const Refused refused[] = {
        {WithoutClosingSlash(empty.Path()), WithoutClosingSlash(empty.Path()) + L" holds no TulPaths.ini", L"&No"},
    };
    SetupWindow setup;
    ASSERT_TRUE(setup) << "the installer showed no window: " << setup.Windows();
    // A file where a folder of the path should be: the page itself lets nobody go on.
    folder_.WriteFile(L"blocked", "a file, not a folder");
    setup.TypeFolder(folder_.PathOf(L"blocked\\Pelorin"));
    EXPECT_TRUE(WaitUntil([&] { return !setup.InstallEnabled(); })) << "Install stays enabled";
    for (const auto& folder : refused) {
        SCOPED_TRACE(Utf8(folder.folder));
        const HWND box = setup.ChooseFolder(folder.folder);
        ASSERT_NE(box, nullptr) << "no warning";
        EXPECT_TRUE(DialogMessageOf(box).starts_with(folder.saysAtStart)) << Utf8(DialogMessageOf(box));
        ASSERT_TRUE(PressButton(box, folder.answer));
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
        EXPECT_NE(setup.FolderEdit(), nullptr) << "the installer left the folder page";
    }
    EXPECT_EQ(FilesIn(empty.Path()), std::set<std::wstring>{});
    EXPECT_EQ(FilesIn(folder_.Path()), (std::set<std::wstring>{L"blocked"}));
    EXPECT_FALSE(UninstallEntryExists());

    // The service's folder is taken without a word.
    folder_.WriteFile(L"TulPaths.ini", "[Mesaj]\r\nMesajAl=0\r\n");
    EXPECT_EQ(setup.ChooseFolder(Folder()), nullptr) << "a warning on the service's own folder";
    ASSERT_TRUE(setup.Finish());
    EXPECT_TRUE(ProgramIs(kReleasedConsoleExe));
    EXPECT_EQ(UninstallValue(L"InstallLocation"), Folder());
}

} // namespace
