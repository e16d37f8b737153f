// The console killed at any moment while "&Ayarları Kaydet" writes TulPaths.ini, a few hundred times: whatever the
// moment, the file reads, keeps every section and key that are not the console's, and holds the fourteen keys
// either all as they were or all as the save writes them; both outcomes come about, so the kills span the save.
// An ANSI file, a UTF-16 file and no file at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ConsoleSession.h"
#include "ModalBox.h"
#include "SettingsFileText.h"
#include "base/WideText.h"

namespace console_test {
namespace {

using namespace harness;

constexpr std::uint16_t kCommandPort = 44473;
const std::wstring kTitle = L"Tulvaro Pelorin Console";

// Every switch of the tab: a save after ticking them all writes each one the other way round.
const wchar_t* const kBoxes[] = {L"ChkHalvarAutoRun",
                                 L"ChkHalvarAutoRestart",
                                 L"ChkPennickAutoRun",
                                 L"ChkPennickAutoRestart",
                                 L"ChkSorventAutoRun",
                                 L"ChkSorventAutoRestart",
                                 L"ChkTamriskAutoRun",
                                 L"ChkTamriskAutoRestart",
                                 L"ChkTcmbKurGetir",
                                 L"ChkMesajAl"};

// One of the fourteen keys: its text in the file before the save, and its value once the save has written it.
struct Key {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* line; // as the file holds it before
    const wchar_t* saved;
    const wchar_t* savedFromNothing; // what a first save writes after the same ticks; null: the default path
};

// The paths are quoted, which the profile functions read without the quotes and a save writes without them; the
// switches are in forms that read as on or off and are written as "1" or "0", the other way round.
const Key kKeys[] = {
    {L"Halvar", L"DosyaYolu", L"DosyaYolu=\"C:\\Eski Yer\\Halvar.exe\"", L"C:\\Eski Yer\\Halvar.exe", nullptr},
    {L"Halvar", L"AutoRun", L"AutoRun=0", L"1", L"1"},
    {L"Halvar", L"AutoRestart", L"AutoRestart=0x1", L"0", L"1"},
    {L"Pennick", L"DosyaYolu", L"DosyaYolu=\"C:\\Eski Yer\\Pennick.exe\"", L"C:\\Eski Yer\\Pennick.exe", nullptr},
    {L"Pennick", L"AutoRun", L"AutoRun=$1F", L"0", L"1"},
    {L"Pennick", L"AutoRestart", L"AutoRestart=", L"1", L"1"},
    {L"Sorvent", L"DosyaYolu", L"DosyaYolu=\"D:\\Sorvent.exe\"", L"D:\\Sorvent.exe", nullptr},
    {L"Sorvent", L"AutoRun", L"AutoRun=abc", L"1", L"1"},
    {L"Sorvent", L"AutoRestart", L"AutoRestart=-1", L"0", L"1"},
    {L"Tamrisk", L"DosyaYolu", L"DosyaYolu=\"D:\\Tamrisk.exe\"", L"D:\\Tamrisk.exe", nullptr},
    {L"Tamrisk", L"AutoRun", L"AutoRun=0X0", L"1", L"1"},
    {L"Tamrisk", L"AutoRestart", L"AutoRestart=7", L"0", L"1"},
    {L"Kurlar", L"OtomatikKurGetir", L"OtomatikKurGetir=0", L"1", L"1"},
    {L"Mesaj", L"MesajAl", L"MesajAl=1", L"0", L"0"},
};

// The lines that are not the console's, each in the section it stands in ("" before the first section).
struct ForeignLine {
    const wchar_t* section;
    const wchar_t* line;
};

// The file before the save: the fourteen keys among foreign ones, the sections in an order of their own.
std::wstring FileBefore(const std::vector<ForeignLine>& foreign) {
    const wchar_t* const sectionOrder[] = {
        L"", L"Baska", L"Mesaj", L"Halvar", L"Kurlar", L"Pennick", L"Sorvent", L"Tamrisk", L"Son"};
    std::wstring text;
    for (const wchar_t* section : sectionOrder) {
        if (*section != L'\0') {
            text += L"[" + std::wstring(section) + L"]\r\n";
        }
        for (const ForeignLine& line : foreign) {
            if (std::wstring_view(line.section) == section) {
                text += std::wstring(line.line) + L"\r\n";
            }
        }
        for (const Key& key : kKeys) {
            if (std::wstring_view(key.section) == section) {
                text += std::wstring(key.line) + L"\r\n";
            }
        }
    }
    return text;
}

const std::vector<ForeignLine> kAnsiForeign = {{L"", L"; elle yazilmis not"},
                                               {L"Baska", L"Anahtar=deger"},
                                               {L"Baska", L"Ikinci=2"},
                                               {L"Mesaj", L"Host=varnoska"},
                                               {L"Halvar", L"Not=elle"},
                                               {L"Son", L"Bitis=evet"}};
// A UTF-16 file may hold what no ANSI code page holds.
const std::vector<ForeignLine> kUtf16Foreign = {{L"", L"; elle yazılmış not"},
                                                {L"Baska", L"Anahtar=Çalışma İşleri"},
                                                {L"Baska", L"Ωmega=Ω"},
                                                {L"Mesaj", L"Host=varnoska"},
                                                {L"Halvar", L"Not=ğüşıöç"},
                                                {L"Son", L"Bitis=evet"}};

struct Variant {
    const char* name;
    std::string before; // empty: there is no file before the save
    std::vector<ForeignLine> foreign;
};

std::vector<Variant> Variants() {
    return {{"ANSI file", TextToBytes(FromWide(FileBefore(kAnsiForeign))), kAnsiForeign},
            {"UTF-16 file", Utf16File(FileBefore(kUtf16Foreign)), kUtf16Foreign},
            {"no file", {}, {}}};
}

// The key's value once a whole save has written it.
std::wstring Saved(const Variant& variant, const Key& key) {
    if (!variant.before.empty()) {
        return key.saved;
    }
    if (key.savedFromNothing != nullptr) {
        return key.savedFromNothing;
    }
    return DefaultCompanionPath(key.section);
}

std::wstring ProfileValue(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    std::wstring value(4096, L'\0');
    const DWORD length = GetPrivateProfileStringW(
        section, key, L"<absent>", value.data(), static_cast<DWORD>(value.size()), file.c_str());
    value.resize(length);
    return value;
}

// What a whole save must have made of the file: every key read back as saved, every foreign line kept, the
// sections that were there in their order, the encoding kept (a new file is ANSI).
void ExpectWholeSave(const Variant& variant, const std::wstring& path, const std::string& saved) {
    for (const Key& key : kKeys) {
        EXPECT_EQ(ProfileValue(path, key.section, key.key), Saved(variant, key))
            << key.section << " " << Printable(key.key);
    }
    const auto lines = Lines(saved);
    auto at = [&](const std::wstring& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    for (const ForeignLine& line : variant.foreign) {
        EXPECT_LT(at(line.line), std::ssize(lines)) << Printable(line.line) << " is gone:\n" << Shown(Lines(saved));
    }
    if (!variant.before.empty()) {
        EXPECT_LT(at(L"[Baska]"), at(L"[Mesaj]")) << Shown(Lines(saved));
        EXPECT_LT(at(L"[Mesaj]"), at(L"[Halvar]")) << Shown(Lines(saved));
        EXPECT_LT(at(L"[Tamrisk]"), at(L"[Son]")) << Shown(Lines(saved));
    }
    EXPECT_EQ(IsUtf16File(saved), IsUtf16File(variant.before));
}

class SaveKilled {
public:
    SaveKilled() : commands_(TestSecret(), kCommandPort) {}

    // Starts the console on the file as the variant has it, gives it a command port and ticks every switch. A
    // failure says which step failed and what the console's open box, if any, says.
    ::testing::AssertionResult StartBefore(const Variant& variant) {
        const ScratchFolder& folder = session_.Folder();
        if (variant.before.empty()) {
            folder.Remove(L"TulPaths.ini");
        } else {
            folder.WriteFile(L"TulPaths.ini", variant.before);
        }
        if (!session_.Start()) return Failed("the console showed no window");
        if (!SelectTabByKeys(session_.Control(L"PageControl1"), 3)) return Failed("its fourth tab was not selected");
        if (!session_.AnnounceCommandPort(kCommandPort)) return Failed("it did not show the command port");
        std::vector<std::pair<HWND, int>> boxes;
        for (const wchar_t* name : kBoxes) {
            HWND box = session_.Control(name);
            boxes.emplace_back(box, CheckStateOf(box));
            Click(box);
        }
        if (!WaitUntil([&] {
                return std::all_of(
                    boxes.begin(), boxes.end(), [](const auto& box) { return CheckStateOf(box.first) != box.second; });
            }))
            return Failed("its switches did not all change");
        return ::testing::AssertionSuccess();
    }

    // Presses the save button and lets the save run to its end: the time from the press until the file last
    // changed before the box that ends the save showed, empty when no box came.
    std::optional<Clock::duration> SaveToTheEnd() {
        std::string seen = File();
        const auto pressed = Clock::now();
        Click(session_.Control(L"BitBtn2"));
        auto changed = pressed;
        HWND box = nullptr;
        WaitUntil(
            [&] {
                std::string now = File();
                if (now != seen) {
                    seen = std::move(now);
                    changed = Clock::now();
                }
                const auto boxes = DialogsOf(session_.Process().Id());
                box = boxes.empty() ? nullptr : boxes.front();
                return box != nullptr;
            },
            kPatience,
            0ms);
        if (box == nullptr) {
            return std::nullopt;
        }
        confirmation_ = DialogMessageOf(box);
        PressButton(box, L"TAMAM");
        return changed - pressed;
    }

    // Presses the save button and kills the console after the delay, measured from the press.
    void KillDuringSave(Clock::duration delay) {
        Click(session_.Control(L"BitBtn2"));
        const auto until = Clock::now() + delay;
        while (Clock::now() < until) {
            // A sleep would wake a millisecond or more late; the kill's moment is the point of the test.
        }
        session_.Process().Kill();
        ASSERT_TRUE(WaitUntilPortFree(kConsolePort)) << "the killed console's port stayed taken";
    }

    void Close() {
        session_.Close();
        session_.Process().Kill();
        ASSERT_TRUE(WaitUntilPortFree(kConsolePort)) << "the closed console's port stayed taken";
    }

    const std::wstring& Confirmation() const { return confirmation_; }

private:
    ::testing::AssertionResult Failed(const char* step) {
        auto failure = ::testing::AssertionFailure() << step;
        for (HWND box : DialogsOf(session_.Process().Id()))
            failure << "; a box says: " << Printable(DialogMessageOf(box));
        return failure;
    }

public:
    std::wstring FilePath() const { return session_.Folder().PathOf(L"TulPaths.ini"); }
    std::string File() const { return session_.Folder().ReadFile(L"TulPaths.ini"); }
    bool FileExists() const { return session_.Folder().Exists(L"TulPaths.ini"); }

private:
    ConsoleSession session_;
    FakeService commands_;
    std::wstring confirmation_;
};

TEST(SaveKilled, AtAnyMomentLeavesTheFileAsItWasOrAsTheSaveWroteItWhole) {
    constexpr int kKillsPerVariant = 70;
    SaveKilled console;
    auto variants = Variants();

    // A save run to its end, on each kind of file: what a whole save writes, and how long it takes here.
    std::vector<std::string> afterSave;
    Clock::duration longest{};
    for (const Variant& variant : variants) {
        ASSERT_TRUE(console.StartBefore(variant)) << variant.name;
        const auto took = console.SaveToTheEnd();
        ASSERT_TRUE(took) << variant.name << ": the save ended in no box";
        EXPECT_EQ(console.Confirmation(), L"Ayarlar kaydedildi.") << variant.name;
        afterSave.push_back(console.File());
        console.Close();
        ExpectWholeSave(variant, console.FilePath(), afterSave.back());
        longest = std::max(longest, *took);
    }
    ASSERT_FALSE(::testing::Test::HasFailure());

    // The kills spread evenly from the press of the button to half as long again as the file took to change.
    const auto span = longest + longest / 2;
    struct Outcome {
        int asItWas = 0, asSaved = 0;
    };
    std::vector<Outcome> outcomes(variants.size());
    for (int kill = 0; kill < kKillsPerVariant; ++kill) {
        const auto delay = span * kill / (kKillsPerVariant - 1);
        for (std::size_t v = 0; v < variants.size(); ++v) {
            const Variant& variant = variants[v];
            ASSERT_TRUE(console.StartBefore(variant)) << variant.name << ", kill " << kill;
            console.KillDuringSave(delay);
            const std::string now = console.File();
            const bool exists = console.FileExists();
            if (exists ? now == variant.before : variant.before.empty()) {
                ++outcomes[v].asItWas;
            } else if (exists && now == afterSave[v]) {
                ++outcomes[v].asSaved;
            } else {
                ADD_FAILURE() << variant.name << ", killed "
                              << std::chrono::duration_cast<std::chrono::microseconds>(delay).count()
                              << " us after the press: the file is neither as it was nor as a save writes it"
                              << (exists ? ":\n" + Shown(Lines(now)) : std::string(": it is gone"));
            }
        }
    }
    for (std::size_t v = 0; v < variants.size(); ++v) {
        std::printf("%s: %d kills within %lld ms of the press, the file left as it was %d times, as saved %d times\n",
                    variants[v].name,
                    kKillsPerVariant,
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(span).count()),
                    outcomes[v].asItWas,
                    outcomes[v].asSaved);
        // Kills that all came before the save, or all after it, would say nothing of a kill during it.
        EXPECT_GT(outcomes[v].asItWas, 0) << variants[v].name << ": no kill left the file as it was";
        EXPECT_GT(outcomes[v].asSaved, 0) << variants[v].name << ": no kill left the file saved whole";
    }
}

} // namespace
} // namespace console_test
