// How long the console's find takes on a full log pane, against the same search on a pane of one short line in the
// same run. It measures and prints; it judges nothing.
//
//   find_bench.exe [--presses N] [--block N] [--not-found N] [--pause-ms N] [PelorinConsole.exe]
//
// The bench plays the service: it fills MemoLog with LOGMEMO: datagrams, salted and scrambled as the service sends
// them. The console is started in a folder of its own with the log tab in front; a click puts the focus into the
// pane, Ctrl+F (real keys, SendInput) opens the system's find dialog, the word is typed into it and Enter finds it.
// The focus then stays in the dialog, where F3 finds the next match as it does in the pane. Three cases take
// turns, a block of presses at a time, so that a busy spell of the machine falls on all alike:
//   full      the largest text a datagram brings (an 8192-byte datagram: 8174 characters), log lines of 60 to 80
//             characters, the word only at its very end, so that a search scans the whole text; the pane is
//             scrolled to its top before each press, so that the match is scrolled into view as well
//   in-view   the same text with the caret at its end, where the view shows the match: the search wraps around
//             and scans the whole text to the match, which needs no scroll
//   baseline  one line of 64 characters ending in the word: the same path through the input queue, the dialog
//             and the pane with next to nothing to scan
// Before each press the bench puts the caret back at the start of the pane, or its end for "in-view" (EM_SETSEL,
// EM_SCROLLCARET), waits --pause-ms for the console to paint, then types F3 and times from the key sent until
// EM_GETSEL of the pane gives the match: every press scans the whole text.
// Then, on the full and the baseline text, a word that is not there: from F3 until the console's "not found"
// balloon (a tooltips_class32 window of its process) shows; a Shift press, which the console takes as "the next
// key", hides it between presses.
#include <algorithm>
#include <cmath>
#include <cwctype>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <winsock2.h>
#include <windows.h>

#include <commctrl.h>
#include <dlgs.h>

#include "BenchSupport.h"
#include "WindowProbe.h"
#include "base/WinError.h"

namespace {

using bench::Clock;
using bench::Format;
using bench::Print;

constexpr std::size_t kLargestDatagram = 8192;
constexpr std::size_t kSaltLength = 9;
constexpr std::u16string_view kTag = u"LOGMEMO:";
// The largest pane text: the datagram without its salt, its tag and its closing colon.
constexpr std::size_t kFullLength = kLargestDatagram - kSaltLength - kTag.size() - 1;
constexpr std::size_t kBaselineLength = 64;
constexpr int kLogTab = 2;
// Letters only, typed as they are; none of them spells it in the log lines.
constexpr std::wstring_view kWord = L"zamanasimi";
constexpr std::wstring_view kAbsentWord = L"kayipkelime";
constexpr double kAnswerTimeoutMs = 5000;

struct Options {
    int presses = 500;
    int block = 50;
    int notFound = 100;
    int pauseMs = 20;
    std::wstring consoleExe;
};

// Log lines of 60 to 80 characters (70 on average), CR LF between them: exactly length characters, the last of
// them the word.
std::wstring PaneText(std::size_t length) {
    const std::size_t body = length - kWord.size() - 1;
    std::wstring text;
    for (int line = 0; text.size() < body; ++line) {
        const std::string row = Format("12:%02d:%02d Halvar: istemci 10.0.%d.%d baglandi, oturum %05d",
                                       line / 60 % 60,
                                       line % 60,
                                       line / 7 % 250,
                                       line * 13 % 250,
                                       line);
        if (!text.empty()) {
            text += L"\r\n";
        }
        text.append(row.begin(), row.end());
        text.append(static_cast<std::size_t>(line * 8 % 21) + (row.size() < 60 ? 60 - row.size() : 0), L'.');
    }
    text.resize(body);
    // A cut between CR and LF would leave a lone CR.
    if (text.back() == L'\r') {
        text.back() = L'.';
    }
    text += L' ';
    text += kWord;
    return text;
}

bool HoldsIgnoringCase(std::wstring text, std::wstring_view word) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text.find(word) != std::wstring::npos;
}

struct PaneCase {
    const char* label;
    std::wstring text;
    // Before each press the caret goes to the start of the pane and the view to its top; otherwise to its end,
    // which the view shows with the match.
    bool fromTop;
    std::vector<double> found;
    std::vector<double> notFound;
    // Presses after which another line showed at the pane's top: the match scrolled into view.
    int scrolled = 0;
};

DWORD Selection(HWND pane) {
    const auto packed = harness::SendWithTimeout(pane, EM_GETSEL);
    if (!packed) {
        throw std::runtime_error("the log pane did not answer EM_GETSEL");
    }
    return static_cast<DWORD>(*packed);
}

DWORD Packed(std::size_t from, std::size_t to) { return static_cast<DWORD>(MAKELONG(from, to)); }

class FindBench {
public:
    FindBench(const Options& options, const bench::ConsoleCopy& copy)
        : options_(options), console_(copy.Exe()), pane_(console_.Control(L"MemoLog")), sender_(copy.ConsoleSecret()) {}

    // Fills the pane with the first text, opens the find dialog as an operator does and finds the word once.
    void OpenFind(const PaneCase& first) {
        if (!harness::SelectTabByKeys(console_.Control(L"PageControl1"), kLogTab) || !IsWindowVisible(pane_)) {
            throw std::runtime_error("the console's log tab could not be selected");
        }
        Show(first);
        if (!harness::BringToForeground(console_.Window())) {
            throw std::runtime_error("the console could not be brought to the front");
        }
        // A click into the pane, as the mouse sends it, gives it the focus: it is not in the Tab order.
        PostMessageW(pane_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        PostMessageW(pane_, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        if (!harness::WaitUntil([&] { return harness::FocusOf(console_.Window()) == pane_; })) {
            throw std::runtime_error("a click did not put the focus into the log pane");
        }
        harness::TypeKeys('F', {VK_CONTROL});
        if (!harness::WaitUntil([&] { return (dialog_ = FindDialog()) != nullptr; })) {
            throw std::runtime_error("Ctrl+F opened no find dialog");
        }
        findWhat_ = GetDlgItem(dialog_, edt1);
        if (findWhat_ == nullptr || !harness::WaitUntil([&] { return harness::FocusOf(dialog_) == findWhat_; })) {
            throw std::runtime_error("the find dialog's word field has no focus");
        }
        for (const wchar_t letter : kWord) {
            harness::TypeKey(static_cast<UINT>(std::towupper(letter)));
        }
        if (!harness::WaitUntil([&] { return harness::TextOf(findWhat_) == kWord; })) {
            throw std::runtime_error("the word typed does not show in the find dialog: " +
                                     bench::Narrow(harness::TextOf(findWhat_)));
        }
        harness::TypeKey(VK_RETURN);
        if (!harness::WaitUntil([&] { return Selection(pane_) == Match(first); })) {
            throw std::runtime_error("Enter in the find dialog did not select the word");
        }
    }

    // The pane shows text, whole: a long text may be set in steps.
    void Show(const PaneCase& paneCase) {
        std::u16string message(kTag);
        message.append(paneCase.text.begin(), paneCase.text.end());
        message += u':';
        if (sender_.Encode(message).size() > kLargestDatagram) {
            throw std::runtime_error("the pane message does not fit into one datagram");
        }
        sender_.Send(message, bench::kConsolePort);
        if (!harness::WaitUntil([&] { return bench::WholeTextOf(pane_) == paneCase.text; })) {
            throw std::runtime_error(Format("the log pane did not show the %s text", paneCase.label));
        }
    }

    // The time of each F3 from the key sent until the pane selects the match.
    void FindPresses(PaneCase& paneCase, int presses) {
        Show(paneCase);
        SetWord(kWord);
        for (int press = 0; press < presses; ++press) {
            const std::size_t caret = paneCase.fromTop ? 0 : paneCase.text.size();
            const int topLine = ToCaret(caret);
            if ((topLine == 0) != paneCase.fromTop) {
                throw std::runtime_error(Format("the pane did not scroll to its %s", paneCase.fromTop ? "top" : "end"));
            }
            const auto sent = Clock::now();
            harness::TypeKey(VK_F3);
            DWORD shown = Packed(caret, caret);
            while ((shown = Selection(pane_)) == Packed(caret, caret)) {
                if (bench::MillisecondsSince(sent) > kAnswerTimeoutMs) {
                    throw std::runtime_error("F3 selected nothing within 5 s");
                }
                bench::PauseMicroseconds(50);
            }
            const double took = bench::MillisecondsSince(sent);
            if (shown != Match(paneCase)) {
                throw std::runtime_error(Format("F3 selected %u..%u, not the word at %zu..%zu",
                                                LOWORD(shown),
                                                HIWORD(shown),
                                                paneCase.text.size() - kWord.size(),
                                                paneCase.text.size()));
            }
            paneCase.found.push_back(took);
            if (harness::FirstVisibleLineOf(pane_) != topLine) {
                ++paneCase.scrolled;
            }
        }
    }

    // The time of each F3 for a word that is not there, from the key sent until the balloon shows.
    void NotFoundPresses(PaneCase& paneCase, int presses) {
        Show(paneCase);
        SetWord(kAbsentWord);
        for (int press = 0; press < presses; ++press) {
            ToCaret(0);
            if (balloon_ != nullptr && IsWindowVisible(balloon_)) {
                harness::TypeKey(VK_SHIFT);
                if (!harness::WaitUntil([&] { return !IsWindowVisible(balloon_); },
                                        std::chrono::seconds(5),
                                        std::chrono::milliseconds(1))) {
                    throw std::runtime_error("a key did not hide the not-found balloon");
                }
                Sleep(static_cast<DWORD>(options_.pauseMs));
            }
            const auto sent = Clock::now();
            harness::TypeKey(VK_F3);
            while (balloon_ == nullptr || !IsWindowVisible(balloon_)) {
                if (balloon_ == nullptr) {
                    balloon_ = ShownBalloon();
                }
                if (bench::MillisecondsSince(sent) > kAnswerTimeoutMs) {
                    throw std::runtime_error("F3 for an absent word showed no balloon within 5 s");
                }
                bench::PauseMicroseconds(50);
            }
            const double took = bench::MillisecondsSince(sent);
            if (Selection(pane_) != Packed(0, 0)) {
                throw std::runtime_error("a search that found nothing moved the selection");
            }
            const std::wstring said = harness::TooltipTextOf(balloon_, console_.Window(), pane_);
            if (said != L"\"" + std::wstring(kAbsentWord) + L"\" bulunamad\u0131.") {
                throw std::runtime_error("the balloon says " + bench::Narrow(said));
            }
            paneCase.notFound.push_back(took);
        }
    }

private:
    HWND FindDialog() const {
        for (const HWND window : harness::TopLevelWindows(L"#32770", ProcessId(), true)) {
            if (GetWindow(window, GW_OWNER) == console_.Window()) {
                return window;
            }
        }
        return nullptr;
    }

    HWND ShownBalloon() const {
        for (const HWND window : harness::TopLevelWindows(TOOLTIPS_CLASSW, ProcessId(), true)) {
            if (harness::HasStyle(window, TTS_BALLOON)) {
                return window;
            }
        }
        return nullptr;
    }

    DWORD ProcessId() const { return GetProcessId(console_.Process()); }

    static DWORD Match(const PaneCase& paneCase) {
        return Packed(paneCase.text.size() - kWord.size(), paneCase.text.size());
    }

    // The word in the dialog's field, which F3 reads while the dialog is open; the focus stays in the dialog.
    void SetWord(std::wstring_view word) {
        if (harness::TextOf(findWhat_) == word) {
            return;
        }
        const std::wstring text(word);
        harness::SendWithTimeout(findWhat_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (harness::TextOf(findWhat_) != word) {
            throw std::runtime_error("the find dialog's word field did not take the word");
        }
        if (GetForegroundWindow() != dialog_ || harness::FocusOf(dialog_) != findWhat_) {
            throw std::runtime_error("the find dialog lost the focus");
        }
    }

    // The caret to that place and into view, and time for the console to paint; returns the first visible line.
    int ToCaret(std::size_t caret) {
        harness::SendWithTimeout(pane_, EM_SETSEL, caret, static_cast<LPARAM>(caret));
        harness::SendWithTimeout(pane_, EM_SCROLLCARET);
        if (Selection(pane_) != Packed(caret, caret)) {
            throw std::runtime_error("EM_SETSEL did not put the caret into place");
        }
        Sleep(static_cast<DWORD>(options_.pauseMs));
        return harness::FirstVisibleLineOf(pane_);
    }

    const Options& options_;
    bench::RunningConsole console_;
    HWND pane_;
    bench::LinkSender sender_;
    HWND dialog_ = nullptr;
    HWND findWhat_ = nullptr;
    HWND balloon_ = nullptr;
};

void PrintSpread(const char* what, const PaneCase& paneCase, const std::vector<double>& samples) {
    const bench::Spread spread = bench::SpreadOf(samples);
    Print("  %-8s %-6s (%4zu chars)  %s  p90 %8.3f\n",
          paneCase.label,
          what,
          paneCase.text.size(),
          bench::Describe(spread).c_str(),
          spread.p90);
}

std::optional<Options> ReadOptions(int argc, wchar_t** argv) {
    Options options;
    const bench::CountOption counts[] = {{L"--presses", &options.presses, 1},
                                         {L"--block", &options.block, 1},
                                         {L"--not-found", &options.notFound, 0},
                                         {L"--pause-ms", &options.pauseMs, 0}};
    const wchar_t* const defaults[] = {L"PelorinConsole.exe"};
    const auto line = bench::ReadCommandLine(
        argc,
        argv,
        counts,
        defaults,
        "find_bench [--presses N] [--block N] [--not-found N] [--pause-ms N] [PelorinConsole.exe]");
    if (!line) {
        return std::nullopt;
    }
    options.consoleExe = line->programs[0];
    return options;
}

int Run(const Options& options) {
    PaneCase full{"full", PaneText(kFullLength), true, {}, {}};
    PaneCase inView{"in-view", full.text, false, {}, {}};
    PaneCase baseline{"baseline", PaneText(kBaselineLength), true, {}, {}};
    for (const PaneCase* paneCase : {&full, &baseline}) {
        const std::wstring before = paneCase->text.substr(0, paneCase->text.size() - kWord.size());
        if (HoldsIgnoringCase(before, kWord) || HoldsIgnoringCase(paneCase->text, kAbsentWord)) {
            throw std::runtime_error("the pane's lines hold the word sought");
        }
    }
    const bench::FineTimer fineTimer;
    const WinsockSession winsock;
    const bench::ConsoleCopy copy(options.consoleExe, L"pelorin-find-bench");
    Print("find bench: F3 in the find dialog over the log pane, %d presses per case in blocks of %d, %d for an absent "
          "word; %d ms between presses\n  console: %s (run from %s)\n",
          options.presses,
          options.block,
          options.notFound,
          options.pauseMs,
          bench::Narrow(options.consoleExe).c_str(),
          bench::Narrow(copy.Folder()).c_str());

    FindBench bench(options, copy);
    bench.OpenFind(full);
    // The cases take turns, the first of each round moving on by one.
    int round = 0;
    const auto alternate = [&](std::vector<PaneCase*> cases, int total, auto measure) {
        for (int done = 0; done < total; ++round) {
            const int presses = std::min(options.block, total - done);
            std::rotate(cases.begin(), cases.begin() + round % static_cast<int>(cases.size()), cases.end());
            for (PaneCase* paneCase : cases) {
                measure(*paneCase, presses);
            }
            done += presses;
        }
    };
    alternate({&full, &inView, &baseline}, options.presses, [&](PaneCase& paneCase, int presses) {
        bench.FindPresses(paneCase, presses);
    });
    alternate({&full, &baseline}, options.notFound, [&](PaneCase& paneCase, int presses) {
        bench.NotFoundPresses(paneCase, presses);
    });

    Print("== from F3 typed until the pane selects the match (found) or the balloon shows (absent)\n");
    for (const PaneCase* paneCase : {&full, &inView, &baseline}) {
        PrintSpread("found", *paneCase, paneCase->found);
    }
    Print("  the match scrolled into view: full %d, in-view %d, baseline %d of %zu presses each\n",
          full.scrolled,
          inView.scrolled,
          baseline.scrolled,
          full.found.size());
    if (options.notFound > 0) {
        PrintSpread("absent", full, full.notFound);
        PrintSpread("absent", baseline, baseline.notFound);
    }
    const bench::Spread f = bench::SpreadOf(full.found);
    const bench::Spread v = bench::SpreadOf(inView.found);
    const bench::Spread b = bench::SpreadOf(baseline.found);
    const bench::Spread fa = bench::SpreadOf(full.notFound);
    const bench::Spread ba = bench::SpreadOf(baseline.notFound);
    for (const auto& [label, spread] : {std::pair{"full", f}, std::pair{"in-view", v}}) {
        Print("  %-7s / baseline: median %s, p90 %s, p99 %s; %+.3f ms at the median\n",
              label,
              bench::Ratio(spread.median, b.median).c_str(),
              bench::Ratio(spread.p90, b.p90).c_str(),
              bench::Ratio(spread.p99, b.p99).c_str(),
              spread.median - b.median);
    }
    if (options.notFound > 0) {
        Print("  absent, full / baseline: median %s\n", bench::Ratio(fa.median, ba.median).c_str());
    }

    const auto result = [](const std::string& what, const std::string& value, const char* target) {
        Print("  RESULT find | %s | %s | %s\n", what.c_str(), value.c_str(), target);
    };
    const auto milliseconds = [](double value) {
        return std::isfinite(value) ? Format("%.2f ms", value) : std::string("n/a");
    };
    Print("== against the targets\n");
    result(Format("F3 to the match selected, full pane (%zu chars), median", full.text.size()),
           milliseconds(f.median),
           "(for information)");
    result(Format("F3 to the match selected, full pane (%zu chars), p99", full.text.size()),
           milliseconds(f.p99),
           "< 100 ms");
    result(Format("F3 to the match selected, baseline pane (%zu chars), median", baseline.text.size()),
           milliseconds(b.median),
           "(for information)");
    result("F3 to the match selected, full / baseline, median", bench::Ratio(f.median, b.median), "(for information)");
    result("F3 to the match selected, in-view (full, no scroll) / baseline, median",
           bench::Ratio(v.median, b.median),
           "(for information)");
    if (options.notFound > 0) {
        result("F3 to the not-found balloon shown, full pane, median", milliseconds(fa.median), "(for information)");
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) { return bench::RunMain<Options>(argc, argv, &ReadOptions, &Run, "find_bench"); }
