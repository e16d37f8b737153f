// The release as a site installs it: the real setup.exe, run silently as a deployment script runs it, into a
// folder that holds the Pelorin service and its TulPaths.ini. The console is started from the Start-menu entry's
// target and works against the real service; an upgrade from an older release replaces the program of a running
// console (closed through its window) and keeps both settings files byte for byte; the uninstaller leaves them
// and removes everything else it installed, its Apps & features entry and its shortcut.
// The Windows Installer package as a site deploys it by policy (the tests of Package): msiexec silently, per
// machine, into the service's folder; a major upgrade by a newer package that closes the running console and keeps
// both settings files; the older package refused; the removal; and the package and the setup refusing each other.
// Their exit codes are Windows Installer's own, read here from msiexec's process (a Windows program waits for it).
// The release is the build's own; PELORIN_RELEASE_SETUP, PELORIN_RELEASE_MSI and PELORIN_RELEASE_CONSOLE name
// another one (the signed release that release-tests.sh builds) and the console it installs.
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

#include <winver.h>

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
#include "WineVersion.h"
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
const char* const kReleaseMsi = EnvironmentOr("PELORIN_RELEASE_MSI", RELEASE_MSI);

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

    // After an install: the console that ran had ended, as the operator's close ends it, saying goodbye.
    ::testing::AssertionResult ConsoleWasClosed(FakeService& service) const {
        const auto code = console_.Process().WaitForExit(0ms);
        if (!code) {
            return ::testing::AssertionFailure() << "the install finished while the console still ran";
        }
        if (*code != 0) {
            return ::testing::AssertionFailure()
                   << "the console was not closed as the operator closes it: it ended with " << *code;
        }
        if (!service.WaitFor(u"OUT:")) {
            return ::testing::AssertionFailure() << "the console did not say goodbye";
        }
        return ::testing::AssertionSuccess();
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
    EXPECT_TRUE(ConsoleWasClosed(service));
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

// Windows Installer's exit codes (msiexec ends with them; a restart is never asked for).
constexpr DWORD kInstallFailed = ERROR_INSTALL_FAILURE;         // 1603
constexpr DWORD kOtherVersionInstalled = ERROR_PRODUCT_VERSION; // 1638
// The setup's error level when the package is installed.
constexpr DWORD kPackageInstalled = 7;
constexpr wchar_t kUninstallRoot[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr wchar_t kRememberedKey[] = L"Software\\Varnoska\\Tulvaro Pelorin Console";

// Wine's msi, which differs from Windows Installer in two exit codes (docs/windows.md).
bool UnderWine() { return !WineVersion().empty(); }

std::wstring Msiexec() {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    return std::wstring(system) + L"\\msiexec.exe";
}

::testing::AssertionResult Msiexec(const std::wstring& arguments, DWORD expectedCode = 0) {
    return RunsToEnd(Msiexec(), arguments, expectedCode);
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// The version record of a program, "major.minor.patch".
std::string FileVersionOf(const std::wstring& exe) {
    DWORD ignored = 0;
    std::vector<char> block(GetFileVersionInfoSizeW(exe.c_str(), &ignored));
    VS_FIXEDFILEINFO* info = nullptr;
    UINT size = 0;
    if (block.empty() || !GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(block.size()), block.data()) ||
        !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &size)) {
        return {};
    }
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(info->dwFileVersionLS));
}

// An entry of Apps & features, as the shell lists them: the machine's and the user's uninstall keys.
struct AppsEntry {
    std::wstring key;
    std::optional<std::wstring> Text(const wchar_t* name) const {
        wchar_t value[1024];
        DWORD size = sizeof(value);
        if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        return std::wstring(value);
    }
    std::optional<DWORD> Number(const wchar_t* name) const {
        DWORD value = 0;
        DWORD size = sizeof(value);
        if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        return value;
    }
    HKEY root;
};

// Every Apps & features entry that names the console.
std::vector<AppsEntry> ConsoleEntries() {
    std::vector<AppsEntry> entries;
    for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        HKEY uninstall = nullptr;
        if (RegOpenKeyExW(root, kUninstallRoot, 0, KEY_READ | KEY_WOW64_64KEY, &uninstall) != ERROR_SUCCESS) {
            continue;
        }
        wchar_t name[256];
        for (DWORD index = 0;; ++index) {
            DWORD length = 256;
            if (RegEnumKeyExW(uninstall, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
                break;
            }
            AppsEntry entry{std::wstring(kUninstallRoot) + L"\\" + name, root};
            if (entry.Text(L"DisplayName") == L"Tulvaro Pelorin Console") {
                entries.push_back(entry);
            }
        }
        RegCloseKey(uninstall);
    }
    return entries;
}

bool RememberedKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRememberedKey, 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// The package's Start-menu entry: the machine's Start menu on Windows (Wine's msi makes it in the user's).
std::wstring PackageShortcutPath() {
    for (const auto& folderId : {FOLDERID_CommonPrograms, FOLDERID_Programs}) {
        PWSTR programs = nullptr;
        if (SUCCEEDED(SHGetKnownFolderPath(folderId, 0, nullptr, &programs))) {
            std::wstring path = std::wstring(programs) + L"\\" + kShortcutName;
            CoTaskMemFree(programs);
            if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
                return path;
            }
        }
    }
    return {};
}

// A site's Pelorin folder for the package: its settings files, and a machine without the console at the end.
class Package : public SiteFolder {
protected:
    // UTF-16 with its byte-order mark, a comment and a section of the site's own: no rewrite keeps them.
    const std::wstring tulPathsText_ = L"\xFEFF; Pelorin service, site 12\r\n[Halvar]\r\nDosyaYolu=D:\\Halvar.exe\r\n"
                                       L"AutoRun = 1\r\n[SiteNotes]\r\nOwner=Güneş İşletme\r\n";
    const std::string tulPaths_{reinterpret_cast<const char*>(tulPathsText_.data()),
                                tulPathsText_.size() * sizeof(wchar_t)};

    Package() {
        EXPECT_TRUE(ConsoleEntries().empty()) << "an earlier test left the console installed";
        folder_.WriteFile(L"TulPaths.ini", tulPaths_);
        folder_.WriteFile(L"PelorinConsole.ini", kConsoleSettings);
    }

    ~Package() override {
        console_.Kill();
        // Whichever package is left is removed, by its product code as a site's script would.
        for (const auto& entry : ConsoleEntries()) {
            if (entry.root == HKEY_LOCAL_MACHINE) {
                Msiexec(L"/x " + FileNameOf(entry.key) + L" /qn");
            }
        }
    }

    ::testing::AssertionResult InstallPackage(const char* msi, const std::wstring& more, DWORD expectedCode = 0) {
        return Msiexec(L"/i " + Quoted(WinePathFromHost(msi)) + L" /qn" + more, expectedCode);
    }

    ::testing::AssertionResult SettingsAreTheSites() const {
        if (folder_.ReadFile(L"TulPaths.ini") != tulPaths_) {
            return ::testing::AssertionFailure() << "TulPaths.ini changed";
        }
        if (folder_.ReadFile(L"PelorinConsole.ini") != kConsoleSettings) {
            return ::testing::AssertionFailure() << "PelorinConsole.ini changed";
        }
        return ::testing::AssertionSuccess();
    }

    // The one entry of Apps & features, for this version and this folder.
    ::testing::AssertionResult OneEntryFor(const std::wstring& version) const {
        const auto entries = ConsoleEntries();
        if (entries.size() != 1) {
            return ::testing::AssertionFailure() << entries.size() << " entries in Apps & features";
        }
        const AppsEntry& entry = entries.front();
        if (entry.root != HKEY_LOCAL_MACHINE) {
            return ::testing::AssertionFailure() << "the entry is the user's, not the machine's";
        }
        const std::pair<const wchar_t*, std::wstring> texts[] = {
            {L"DisplayVersion", version}, {L"Publisher", L"Varnoska"}, {L"InstallLocation", folder_.Path()}};
        for (const auto& [name, expected] : texts) {
            if (entry.Text(name) != expected) {
                return ::testing::AssertionFailure() << Utf8(name) << " is " << Utf8(entry.Text(name).value_or(L"-"))
                                                     << ", expected " << Utf8(expected);
            }
        }
        if (entry.Number(L"NoModify") != 1u || entry.Number(L"NoRepair") != 1u) {
            return ::testing::AssertionFailure() << "Apps & features offers Modify or Repair";
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(Package, InstallsSilentlyUpgradesInPlaceClosingTheConsoleRefusesTheOlderAndIsRemovedLeavingTheSettings) {
    FakeService service(kSecret);
    ASSERT_TRUE(InstallPackage(kReleaseMsi, L" INSTALLDIR=" + Quoted(Folder())));
    EXPECT_TRUE(ProgramIs(kReleasedConsoleExe));
    EXPECT_EQ(FileVersionOf(InstalledExe()), RELEASE_VERSION);
    EXPECT_TRUE(folder_.Exists(L"PelorinConsole.txt"));
    EXPECT_TRUE(OneEntryFor(L"" RELEASE_VERSION));
    EXPECT_TRUE(SettingsAreTheSites());
    const auto shortcut = ReadShortcut(PackageShortcutPath());
    ASSERT_TRUE(shortcut) << "no Start-menu entry";
    EXPECT_EQ(shortcut->path, InstalledExe());
    EXPECT_EQ(shortcut->workingFolder, folder_.Path());

    // The console runs, talking to the service with the site's key and seed, when the newer package comes; it
    // finds the folder by itself.
    ASSERT_NO_FATAL_FAILURE(StartConsole(shortcut->path, shortcut->workingFolder, shortcut->arguments));
    ASSERT_TRUE(service.WaitFor(u"SET:")) << "the console did not read its PelorinConsole.ini";
    ASSERT_TRUE(InstallPackage(NEWER_MSI, L""));
    EXPECT_TRUE(ConsoleWasClosed(service));
    EXPECT_TRUE(ProgramIs(NEWER_CONSOLE_EXE));
    EXPECT_TRUE(OneEntryFor(L"" NEWER_VERSION));
    EXPECT_TRUE(SettingsAreTheSites());

    // The older package, the newer one again and one of the same version from another commit: none of them
    // changes anything. Windows refuses the last (its product code is installed from another package); Wine's msi
    // (8 and 10) takes it for the installed package and does nothing (docs/windows.md).
    const DWORD otherCommitCode = UnderWine() ? 0 : kOtherVersionInstalled;
    const struct {
        const char* msi;
        DWORD code;
    } others[] = {{kReleaseMsi, kInstallFailed}, {NEWER_MSI, 0}, {OTHER_COMMIT_MSI, otherCommitCode}};
    for (const auto& other : others) {
        SCOPED_TRACE(other.msi);
        const std::set<std::wstring> files = FilesIn(folder_.Path());
        EXPECT_TRUE(InstallPackage(other.msi, L" INSTALLDIR=" + Quoted(Folder()), other.code));
        EXPECT_EQ(FilesIn(folder_.Path()), files);
        EXPECT_TRUE(ProgramIs(NEWER_CONSOLE_EXE));
        EXPECT_TRUE(OneEntryFor(L"" NEWER_VERSION));
        EXPECT_TRUE(SettingsAreTheSites());
    }

    // Removed as a policy removes it, by the package.
    ASSERT_TRUE(Msiexec(L"/x " + Quoted(WinePathFromHost(NEWER_MSI)) + L" /qn"));
    EXPECT_EQ(FilesIn(folder_.Path()), (std::set<std::wstring>{L"TulPaths.ini", L"PelorinConsole.ini"}));
    EXPECT_TRUE(SettingsAreTheSites());
    EXPECT_TRUE(ConsoleEntries().empty());
    EXPECT_EQ(PackageShortcutPath(), L"") << "the Start-menu entry stayed";
    EXPECT_FALSE(RememberedKeyExists());
}

TEST_F(Package, AndTheSetupRefuseToInstallOverEachOtherAndChangeNothing) {
    // The setup's install of this user, and of another user (its uninstaller in the folder, no entry of this one).
    ASSERT_TRUE(InstallInto(kSetupExe, Folder()));
    const std::set<std::wstring> withSetup = FilesIn(folder_.Path());
    for (const bool ownEntry : {true, false}) {
        SCOPED_TRACE(ownEntry ? "the user's own setup" : "another user's setup");
        if (!ownEntry) {
            RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
        }
        EXPECT_TRUE(InstallPackage(kReleaseMsi, L" INSTALLDIR=" + Quoted(Folder()), kInstallFailed));
        EXPECT_EQ(FilesIn(folder_.Path()), withSetup);
        EXPECT_TRUE(ProgramIs(kReleasedConsoleExe));
        EXPECT_FALSE(RememberedKeyExists());
        EXPECT_EQ(ConsoleEntries().size(), ownEntry ? 1u : 0u);
    }
    ASSERT_TRUE(Uninstall());

    ASSERT_TRUE(InstallPackage(kReleaseMsi, L" INSTALLDIR=" + Quoted(Folder())));
    const std::set<std::wstring> withPackage = FilesIn(folder_.Path());
    EXPECT_TRUE(Install(kSetupExe, L"/S /D=" + Folder(), kPackageInstalled));
    EXPECT_EQ(FilesIn(folder_.Path()), withPackage);
    EXPECT_FALSE(UninstallEntryExists());
    EXPECT_TRUE(OneEntryFor(L"" RELEASE_VERSION));
    EXPECT_TRUE(SettingsAreTheSites());
}

TEST_F(Package, FailsAndChangesNothingWhileAConsoleRunsWhereItCannotBeClosed) {
    // What the package meets of a console in another user's session: a process of the folder's
    // PelorinConsole.exe with no window on this desktop (here a program that only holds a port until it is ended).
    folder_.CopyIn(WinePathFromHost(PORT_HOLDER_EXE), L"PelorinConsole.exe");
    const std::string placed = folder_.ReadFile(L"PelorinConsole.exe");
    const wchar_t kHolding[] = L"pelorin-package-stand-in";
    const HANDLE holding = CreateEventW(nullptr, TRUE, FALSE, kHolding);
    AppProcess standIn = AppProcess::Launch(InstalledExe(), {}, std::wstring(kHolding) + L" 44487");
    ASSERT_EQ(WaitForSingleObject(holding, static_cast<DWORD>(kPatience.count())), WAIT_OBJECT_0);
    CloseHandle(holding);

    // Windows ends a package whose custom action failed with 1603; Wine (8 and 10) with 1627 (docs/windows.md).
    const DWORD failed = UnderWine() ? ERROR_FUNCTION_FAILED : kInstallFailed;
    const std::set<std::wstring> files = FilesIn(folder_.Path());
    EXPECT_TRUE(InstallPackage(kReleaseMsi, L" INSTALLDIR=" + Quoted(Folder()), failed));
    EXPECT_TRUE(standIn.IsRunning()) << "the package ended the program";
    EXPECT_EQ(FilesIn(folder_.Path()), files);
    EXPECT_EQ(folder_.ReadFile(L"PelorinConsole.exe"), placed);
    EXPECT_TRUE(ConsoleEntries().empty());
    EXPECT_FALSE(RememberedKeyExists());
    EXPECT_TRUE(SettingsAreTheSites());

    // Once it has ended, the package installs.
    standIn.Kill();
    ASSERT_TRUE(InstallPackage(kReleaseMsi, L" INSTALLDIR=" + Quoted(Folder())));
    EXPECT_TRUE(ProgramIs(kReleasedConsoleExe));
}

} // namespace
