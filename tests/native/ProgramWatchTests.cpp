// The watch over the companion programs and the service, driven by a clock of the test's own: which stops are told
// by a balloon and when, what the notification icon and the lamps' tooltips say, and that its timer runs only
// while something is pending.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "watch/ProgramWatch.h"

// Found by argument-dependent lookup, so outside the unnamed namespace.
static void PrintTo(const ProgramWatch::Balloon& balloon, std::ostream* out) {
    std::string text;
    for (const char16_t c : balloon.title + u" | " + balloon.text)
        text += c < 0x80 ? static_cast<char>(c) : '?';
    *out << text << (balloon.kind == ProgramWatch::Balloon::Kind::Information ? " (information)" : " (warning)");
}

namespace {

using namespace std::chrono_literals;
using Clock = ProgramWatch::Clock;
using Balloon = ProgramWatch::Balloon;
using Look = ProgramWatch::Look;

// The test's time starts at 14:00:00; ClockAt(75) is 14:01:15.
ClockTime ClockAt(int seconds) { return ClockTime{14 + seconds / 3600, (seconds / 60) % 60, seconds % 60}; }

struct Shown {
    int at; // whole seconds after the start
    Balloon balloon;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out) {
    *out << "at " << shown.at << " s: ";
    PrintTo(shown.balloon, out);
}

class FakeWindow final : public ProgramWatch::Window {
public:
    Clock::time_point start = Clock::time_point{} + 10h;
    Clock::time_point now = start;
    std::vector<Shown> shown;
    // What the console observed, recorded as the window records it before it tells the watch.
    ObservedState observed;
    ProgramWatch watch{[this] { return Moment(); }, observed, *this};

    ProgramWatch::Moment Moment() const {
        const auto seconds = static_cast<int>(std::chrono::floor<std::chrono::seconds>(now - start).count());
        return {now, ClockAt(seconds)};
    }
    // Time goes by until the moment; the timer goes off when it is due.
    void PassTo(Clock::duration sinceStart) {
        const auto until = start + sinceStart;
        while (timer_ && *timer_ <= until) {
            now = std::max(now, *timer_);
            timer_.reset();
            watch.OnTimer();
        }
        now = std::max(now, until);
    }
    bool TimerSet() const { return timer_.has_value(); }

private:
    void StartWatchTimer(std::chrono::milliseconds wait) override {
        EXPECT_GE(wait, 1ms);
        timer_ = now + wait;
    }
    void StopWatchTimer() override { timer_.reset(); }
    void ShowBalloon(const Balloon& balloon) override {
        shown.push_back({static_cast<int>(std::chrono::floor<std::chrono::seconds>(now - start).count()), balloon});
    }

    std::optional<Clock::time_point> timer_;
};

// What happens at a step: a report ("1" running, "0" not, one character per row), a command, or a look at the
// service's port.
enum class What { Report, Close, Run, ServiceHeld, ServiceFree };

struct Step {
    std::chrono::milliseconds at;
    What what;
    const char* states = "";
    std::size_t row = 0;
};

std::array<bool, kCompanionCount> States(const char* text) {
    std::array<bool, kCompanionCount> running{};
    for (std::size_t row = 0; row < kCompanionCount; ++row)
        running[row] = text[row] == '1';
    return running;
}

void Play(FakeWindow& window, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        window.PassTo(step.at);
        switch (step.what) {
        case What::Report:
            window.watch.OnReport(window.observed.RecordReport(States(step.states), {window.Moment(), u""}));
            break;
        case What::Close: window.watch.OnCommand(CompanionCommand::Close, step.row); break;
        case What::Run: window.watch.OnCommand(CompanionCommand::Run, step.row); break;
        case What::ServiceHeld:
        case What::ServiceFree:
            window.observed.Presence().Look(UdpPortState{step.what == What::ServiceHeld, 0}, window.Moment().clock);
            window.watch.OnServiceLook();
            break;
        }
    }
}

Step Report(std::chrono::milliseconds at, const char* states) { return {at, What::Report, states}; }
Step Command(std::chrono::milliseconds at, What what, std::size_t row) { return {at, what, "", row}; }
Step Service(std::chrono::milliseconds at, bool held) { return {at, held ? What::ServiceHeld : What::ServiceFree}; }

// Halvar reported running at the start, then down for down and up for up, times over from the moment from.
std::vector<Step> Flapping(std::chrono::milliseconds from, std::chrono::milliseconds down, std::chrono::milliseconds up,
                           int times) {
    std::vector<Step> steps{Report(0s, "1111")};
    for (int i = 0; i < times; ++i, from += down + up) {
        steps.push_back(Report(from, "0111"));
        steps.push_back(Report(from + down, "1111"));
    }
    return steps;
}

std::vector<Step> Then(std::vector<Step> steps, const std::vector<Step>& more) {
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

TEST(ProgramWatch, TellsAnUnaskedStopOnceItsGraceHasPassedAndNoOtherStop) {
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::vector<Shown> shown; // by 5 minutes after the start
    } cases[] = {
        {"a program that stops unasked and stays stopped, told when the grace is over",
         {Report(0s, "1111"), Report(5s, "1011"), Report(7s, "1011")},
         {{15, UnaskedStopBalloon(1, ClockAt(5))}}},
        {"two programs stopping, each told",
         {Report(0s, "1111"), Report(5s, "0111"), Report(8s, "0110")},
         {{15, UnaskedStopBalloon(0, ClockAt(5))}, {18, UnaskedStopBalloon(3, ClockAt(8))}}},
        {"closed by Kapat", {Report(0s, "1111"), Command(3s, What::Close, 0), Report(5s, "0111")}, {}},
        {"stopped by a restart the operator asked for, and slow to come back",
         {Report(0s, "1111"), Command(3s, What::Run, 2), Report(20s, "1101"), Report(45s, "1111")},
         {}},
        {"a command for another program asks nothing for this one",
         {Report(0s, "1111"), Command(3s, What::Close, 1), Report(5s, "0111")},
         {{15, UnaskedStopBalloon(0, ClockAt(5))}}},
        {"a command more than 30 seconds before the stop",
         {Report(0s, "1111"), Command(1s, What::Close, 0), Report(32s, "0111")},
         {{42, UnaskedStopBalloon(0, ClockAt(32))}}},
        {"a command exactly 30 seconds before still asks for the stop",
         {Report(0s, "1111"), Command(1s, What::Close, 0), Report(31s, "0111")},
         {}},
        {"a daily restart back within the grace",
         {Report(0s, "1111"), Report(5s, "0111"), Report(14900ms, "1111")},
         {}},
        {"back a moment after the grace: told all the same",
         {Report(0s, "1111"), Report(5s, "0111"), Report(15100ms, "1111")},
         {{15, UnaskedStopBalloon(0, ClockAt(5))}}},
        {"not running at the first report, then started and stopped by hand",
         {Report(0s, "0000"), Report(20s, "1000"), Command(30s, What::Close, 0), Report(31s, "0000")},
         {}},
        {"not running at the first report and staying so", {Report(0s, "0101"), Report(30s, "0101")}, {}},
        {"flapping, down 12 s and up 8 s four times: at most one balloon a minute, the gathered one saying how many",
         Flapping(10s, 12s, 8s, 4),
         {{20, UnaskedStopBalloon(0, ClockAt(10))}, {80, GatheredStopsBalloon(0, 3, ClockAt(30), ClockAt(70))}}},
        {"a second stop within the minute told alone at its end",
         {Report(0s, "1111"), Report(10s, "0111"), Report(22s, "1111"), Report(30s, "0111")},
         {{20, UnaskedStopBalloon(0, ClockAt(10))}, {80, UnaskedStopBalloon(0, ClockAt(30))}}},
        {"stops more than a minute apart each told at once",
         {Report(0s, "1111"), Report(10s, "0111"), Report(30s, "1111"), Report(80s, "0111")},
         {{
              20,
              UnaskedStopBalloon(0, ClockAt(10)),
          },
          {90, UnaskedStopBalloon(0, ClockAt(80))}}},
        {"the minute is each program's own",
         {Report(0s, "1111"), Report(10s, "0111"), Report(30s, "0011")},
         {{20, UnaskedStopBalloon(0, ClockAt(10))}, {40, UnaskedStopBalloon(1, ClockAt(30))}}},
        {"the service going, told after the grace, and its coming back a minute after that",
         {Service(0s, true), Service(10s, false), Service(40s, true)},
         {{20, ServiceGoneBalloon(ClockAt(10))}, {80, ServiceBackBalloon(ClockAt(40))}}},
        {"the service's own restart within the grace",
         {Service(0s, true), Service(10s, false), Service(18s, true)},
         {}},
        {"no service at the start, then one taken up",
         {Service(0s, false), Service(30s, true), Service(60s, true)},
         {}},
        {"looks that find what was found before tell nothing",
         {Service(0s, true), Service(2s, true), Service(10s, false), Service(12s, false), Service(14s, false)},
         {{20, ServiceGoneBalloon(ClockAt(10))}}},
    };
    for (const auto& c : cases) {
        FakeWindow window;
        Play(window, c.steps);
        window.PassTo(5min);
        EXPECT_EQ(window.shown, c.shown) << c.what;
        EXPECT_FALSE(window.TimerSet()) << c.what << ": the timer still runs with nothing pending";
    }
}

// Halvar's line "Son duruş: …" in its history, or none, and its count of unasked stops.
std::u16string LastStopLine(const ProgramWatch& watch) {
    const std::u16string history = watch.History(0);
    const auto from = history.find(u"Son duruş: ");
    if (from == std::u16string::npos) return u"";
    return history.substr(from, history.find(u"\r\n", from) - from);
}

int UnaskedCount(const ProgramWatch& watch) {
    const std::u16string history = watch.History(0);
    const std::u16string_view label = u"istenmeden duruş: ";
    const auto from = history.find(label);
    if (from == std::u16string::npos) return -1;
    int count = 0;
    for (auto at = from + label.size(); at < history.size() && history[at] >= u'0' && history[at] <= u'9'; ++at)
        count = count * 10 + (history[at] - u'0');
    return count;
}

TEST(ProgramWatch, CountsEveryUnaskedStopAndTellsARestartLoopOnce) {
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::vector<Shown> shown; // by 10 minutes after the start
        std::u16string lastStop;  // Halvar's "Son duruş" line
        int unasked;              // Halvar's unasked stops
    } cases[] = {
        {"a restart loop, down 5 s and up 2 s for 90 s: the third stop told with the first two, the next ones a "
         "minute after",
         Flapping(10s, 5s, 2s, 13),
         {{29, GatheredStopsBalloon(0, 3, ClockAt(10), ClockAt(24))},
          {89, GatheredStopsBalloon(0, 8, ClockAt(31), ClockAt(80))}},
         u"Son duruş: 14:01:34, istenmeden",
         13},
        {"one quick restart alone: counted, not told",
         Flapping(10s, 3s, 100s, 1),
         {},
         u"Son duruş: 14:00:10, istenmeden",
         1},
        {"two quick restarts within the window: counted, not told",
         Flapping(10s, 3s, 90s, 2),
         {},
         u"Son duruş: 14:01:43, istenmeden",
         2},
        {"three quick restarts within five minutes: told at the third return",
         {Report(0s, "1111"),
          Report(10s, "0111"),
          Report(13s, "1111"),
          Report(150s, "0111"),
          Report(153s, "1111"),
          Report(290s, "0111"),
          Report(293s, "1111")},
         {{293, GatheredStopsBalloon(0, 3, ClockAt(10), ClockAt(290))}},
         u"Son duruş: 14:04:50, istenmeden",
         3},
        {"three quick restarts further apart than the window: never told",
         {Report(0s, "1111"),
          Report(10s, "0111"),
          Report(13s, "1111"),
          Report(200s, "0111"),
          Report(203s, "1111"),
          Report(400s, "0111"),
          Report(403s, "1111")},
         {},
         u"Son duruş: 14:06:40, istenmeden",
         3},
        {"a quick restart, then a stop that lasts: told together",
         {Report(0s, "1111"), Report(10s, "0111"), Report(13s, "1111"), Report(30s, "0111")},
         {{40, GatheredStopsBalloon(0, 2, ClockAt(10), ClockAt(30))}},
         u"Son duruş: 14:00:30, istenmeden",
         2},
        {"a quick restart long before a stop that lasts is not told with it",
         {Report(0s, "1111"), Report(10s, "0111"), Report(13s, "1111"), Report(400s, "0111")},
         {{410, UnaskedStopBalloon(0, ClockAt(400))}},
         u"Son duruş: 14:06:40, istenmeden",
         2},
        {"a restart loop right after a balloon waits out the minute",
         {Report(0s, "1111"),
          Report(10s, "0111"),
          Report(25s, "1111"),
          Report(30s, "0111"),
          Report(33s, "1111"),
          Report(40s, "0111"),
          Report(43s, "1111"),
          Report(50s, "0111"),
          Report(53s, "1111")},
         {{20, UnaskedStopBalloon(0, ClockAt(10))}, {80, GatheredStopsBalloon(0, 3, ClockAt(30), ClockAt(50))}},
         u"Son duruş: 14:00:50, istenmeden",
         4},
        {"a storm of reports flipping a program every 100 ms: a restart loop",
         Then(Flapping(1000ms, 100ms, 100ms, 3), {Report(9s, "0111"), Report(10s, "1111")}),
         {{1, GatheredStopsBalloon(0, 3, ClockAt(1), ClockAt(1))}},
         u"Son duruş: 14:00:09, istenmeden",
         4},
        {"Kapat carried out, then the program started again by the service and crashing",
         {Report(0s, "1111"), Command(3s, What::Close, 0), Report(5s, "0111"), Report(8s, "1111"), Report(12s, "0111")},
         {{22, UnaskedStopBalloon(0, ClockAt(12))}},
         u"Son duruş: 14:00:12, istenmeden",
         1},
        {"Kapat carried out, then Çalıştır starting it again, and a crash",
         {Report(0s, "1111"),
          Command(3s, What::Close, 0),
          Report(5s, "0111"),
          Command(10s, What::Run, 0),
          Report(11s, "1111"),
          Report(15s, "0111")},
         {{25, UnaskedStopBalloon(0, ClockAt(15))}},
         u"Son duruş: 14:00:15, istenmeden",
         1},
        {"a restart by Çalıştır/Yeniden Başlat carried out, then a crash",
         {Report(0s, "1111"), Command(3s, What::Run, 0), Report(4s, "0111"), Report(6s, "1111"), Report(10s, "0111")},
         {{20, UnaskedStopBalloon(0, ClockAt(10))}},
         u"Son duruş: 14:00:10, istenmeden",
         1},
        {"each Kapat asks for its own stop",
         {Report(0s, "1111"),
          Command(3s, What::Close, 0),
          Report(5s, "0111"),
          Report(8s, "1111"),
          Command(10s, What::Close, 0),
          Report(11s, "0111")},
         {},
         u"Son duruş: 14:00:11, operatör istedi (Kapat)",
         0},
    };
    for (const auto& c : cases) {
        FakeWindow window;
        Play(window, c.steps);
        window.PassTo(10min);
        EXPECT_EQ(window.shown, c.shown) << c.what;
        EXPECT_EQ(LastStopLine(window.watch), c.lastStop) << c.what;
        EXPECT_EQ(UnaskedCount(window.watch), c.unasked) << c.what;
        EXPECT_FALSE(window.TimerSet()) << c.what << ": the timer still runs with nothing pending";
    }
}

// The service's port held from the start, then free and held again at each moment in turn.
std::vector<Step> ServiceFlips(const std::vector<std::chrono::milliseconds>& flips) {
    std::vector<Step> steps{Service(0s, true)};
    bool held = true;
    for (const auto at : flips)
        steps.push_back(Service(at, held = !held));
    return steps;
}

TEST(ProgramWatch, TellsTheServiceByTheSameRulesAsAProgram) {
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::vector<Shown> shown; // by 10 minutes after the start
    } cases[] = {
        {"going and coming back every 16 s for 104 s: one balloon a minute, each going told with its return",
         ServiceFlips({16s, 32s, 48s, 64s, 80s, 96s}),
         {{26, ServiceGoneBalloon(ClockAt(16))},
          {86, ServiceGoneAndBackBalloon(ClockAt(48), ClockAt(64))},
          {146, ServiceGoneAndBackBalloon(ClockAt(80), ClockAt(96))}}},
        {"a return after the told going waits out the minute",
         ServiceFlips({10s, 30s}),
         {{20, ServiceGoneBalloon(ClockAt(10))}, {80, ServiceBackBalloon(ClockAt(30))}}},
        {"a return a minute after the told going is told at once",
         ServiceFlips({10s, 100s}),
         {{20, ServiceGoneBalloon(ClockAt(10))}, {100, ServiceBackBalloon(ClockAt(100))}}},
        {"gone again after its return within the minute: told as gone since then",
         ServiceFlips({10s, 25s, 30s}),
         {{20, ServiceGoneBalloon(ClockAt(10))}, {80, ServiceGoneBalloon(ClockAt(30))}}},
        {"two goings within the minute, the service still gone",
         ServiceFlips({10s, 25s, 30s, 45s, 50s}),
         {{20, ServiceGoneBalloon(ClockAt(10))}, {80, GatheredServiceBalloon(2, ClockAt(30), ClockAt(50), {})}}},
        {"two goings within the minute, the service back",
         ServiceFlips({10s, 25s, 30s, 45s, 50s, 70s}),
         {{20, ServiceGoneBalloon(ClockAt(10))},
          {80, GatheredServiceBalloon(2, ClockAt(30), ClockAt(50), ClockAt(70))}}},
        {"its own restarts within the grace between: not told", ServiceFlips({10s, 15s, 30s, 35s}), {}},
        {"a restart within the grace after the told going leaves its return as it was",
         ServiceFlips({10s, 30s, 40s, 45s}),
         {{20, ServiceGoneBalloon(ClockAt(10))}, {80, ServiceBackBalloon(ClockAt(30))}}},
    };
    for (const auto& c : cases) {
        FakeWindow window;
        Play(window, c.steps);
        window.PassTo(10min);
        EXPECT_EQ(window.shown, c.shown) << c.what;
        EXPECT_FALSE(window.TimerSet()) << c.what << ": the timer still runs with nothing pending";
    }
}

TEST(ProgramWatch, RunsItsTimerOnlyWhileSomethingIsPending) {
    FakeWindow window;
    Play(window, {Service(0s, true), Report(0s, "1111"), Report(1s, "1111")});
    EXPECT_FALSE(window.TimerSet()) << "settled";
    Play(window, {Report(2s, "0111")});
    EXPECT_TRUE(window.TimerSet()) << "a stop in its grace";
    Play(window, {Report(3s, "1111")});
    EXPECT_FALSE(window.TimerSet()) << "back within the grace";
    Play(window, {Command(4s, What::Close, 2)});
    EXPECT_TRUE(window.TimerSet()) << "a command not yet shown done";
    Play(window, {Report(5s, "1101")});
    EXPECT_FALSE(window.TimerSet()) << "the command done";
}

TEST(ProgramWatch, TellsTheIconsLookAndTooltip) {
    FakeWindow window;
    EXPECT_EQ(window.watch.IconLook(), Look::NoService);
    EXPECT_EQ(window.watch.IconTip(), u"Pelorin Console: servis aranıyor");
    Play(window, {Service(0s, true)});
    EXPECT_EQ(window.watch.IconLook(), Look::Well);
    EXPECT_EQ(window.watch.IconTip(), u"Pelorin Console: servis çalışıyor; henüz program raporu yok");
    Play(window, {Report(1s, "1111")});
    EXPECT_EQ(window.watch.IconLook(), Look::Well);
    EXPECT_EQ(window.watch.IconTip(), u"Pelorin Console: servis ve programlar çalışıyor");
    Play(window, {Command(2s, What::Close, 2), Report(3s, "1101")});
    EXPECT_EQ(window.watch.IconLook(), Look::Stopped) << "a stop the operator asked for shows all the same";
    EXPECT_EQ(window.watch.IconTip(), u"Pelorin Console: Sorvent çalışmıyor");
    Play(window, {Report(4s, "0000")});
    EXPECT_EQ(window.watch.IconTip(), u"Pelorin Console: Halvar, Pennick, Sorvent, Tamrisk çalışmıyor");
    Play(window, {Service(65s, false)});
    EXPECT_EQ(window.watch.IconLook(), Look::NoService) << "before the grace is over too";
    EXPECT_EQ(window.watch.IconTip(), u"Pelorin Console: servis 14:01:05 saatinden beri çalışmıyor");
    Play(window, {Service(70s, true), Report(71s, "1111")});
    EXPECT_EQ(window.watch.IconLook(), Look::Well);
}

TEST(ProgramWatch, GivesEachProgramsHistoryForItsLamp) {
    FakeWindow window;
    EXPECT_EQ(window.watch.History(0), u"") << "before the first report";
    Play(window, {Report(5s, "1111")});
    EXPECT_EQ(window.watch.History(0),
              u"14:00:05 raporundan beri çalışıyor\r\nKonsol açıldığından beri istenmeden duruş: 0");

    Play(window, {Command(10s, What::Close, 0)});
    EXPECT_EQ(window.watch.History(0),
              u"14:00:05 raporundan beri çalışıyor\r\nKonsol açıldığından beri istenmeden duruş: 0\r\n"
              u"Kapat istendi 14:00:10");
    Play(window, {Report(12s, "0111")});
    EXPECT_EQ(window.watch.History(0),
              u"14:00:12 raporundan beri çalışmıyor\r\nSon duruş: 14:00:12, operatör istedi (Kapat)\r\n"
              u"Konsol açıldığından beri istenmeden duruş: 0");

    Play(window, {Command(20s, What::Run, 0)});
    window.PassTo(49s);
    EXPECT_EQ(window.watch.History(0),
              u"14:00:12 raporundan beri çalışmıyor\r\nSon duruş: 14:00:12, operatör istedi (Kapat)\r\n"
              u"Konsol açıldığından beri istenmeden duruş: 0\r\nÇalıştır/Yeniden Başlat istendi 14:00:20");
    window.PassTo(50s);
    EXPECT_EQ(window.watch.History(0),
              u"14:00:12 raporundan beri çalışmıyor\r\nSon duruş: 14:00:12, operatör istedi (Kapat)\r\n"
              u"Konsol açıldığından beri istenmeden duruş: 0\r\n"
              u"Çalıştır/Yeniden Başlat istendi 14:00:20; 30 saniyede olmadı");
    EXPECT_FALSE(window.TimerSet()) << "an overdue command waits for nothing more";

    Play(window, {Report(60s, "1111"), Report(100s, "0111")});
    EXPECT_EQ(window.watch.History(0),
              u"14:01:40 raporundan beri çalışmıyor\r\nSon duruş: 14:01:40, istenmeden\r\n"
              u"Konsol açıldığından beri istenmeden duruş: 1")
        << "a stop in its grace is counted at once";
    window.PassTo(110s);
    EXPECT_EQ(window.watch.History(0),
              u"14:01:40 raporundan beri çalışmıyor\r\nSon duruş: 14:01:40, istenmeden\r\n"
              u"Konsol açıldığından beri istenmeden duruş: 1");
    EXPECT_EQ(window.watch.History(1),
              u"14:00:05 raporundan beri çalışıyor\r\nKonsol açıldığından beri istenmeden duruş: 0");
}

TEST(ProgramWatch, GivesEachLampsWholeTooltip) {
    EXPECT_EQ(LastReportText(std::nullopt), u"Henüz rapor yok");
    EXPECT_EQ(LastReportText(ClockTime{14, 3, 22}), u"Son rapor: 14:03:22");
    EXPECT_EQ(LastReportText(ClockTime{0, 0, 5}), u"Son rapor: 00:00:05");

    FakeWindow window;
    EXPECT_EQ(window.watch.LampTooltip(0), u"Henüz rapor yok") << "nothing known yet";
    Play(window, {Service(0s, true), Service(2s, false)});
    EXPECT_EQ(window.watch.LampTooltip(3), u"Henüz rapor yok; servis 14:00:02 saatinden beri çalışmıyor");
    Play(window, {Service(4s, true), Report(5s, "1111")});
    EXPECT_EQ(window.watch.LampTooltip(1),
              u"Son rapor: 14:00:05\r\n14:00:05 raporundan beri çalışıyor\r\n"
              u"Konsol açıldığından beri istenmeden duruş: 0");
    Play(window, {Command(8s, What::Close, 2), Service(9s, false)});
    EXPECT_EQ(window.watch.LampTooltip(2),
              u"Son rapor: 14:00:05; servis 14:00:09 saatinden beri çalışmıyor\r\n"
              u"14:00:05 raporundan beri çalışıyor\r\nKonsol açıldığından beri istenmeden duruş: 0\r\n"
              u"Kapat istendi 14:00:08")
        << "the service's going on the report's line, the row's own history below";
    EXPECT_EQ(window.watch.LampTooltip(0),
              u"Son rapor: 14:00:05; servis 14:00:09 saatinden beri çalışmıyor\r\n"
              u"14:00:05 raporundan beri çalışıyor\r\nKonsol açıldığından beri istenmeden duruş: 0");
}

TEST(ProgramWatch, BalloonTextsAndPictures) {
    using enum Balloon::Kind;
    const struct {
        Balloon balloon;
        Balloon expected;
    } cases[] = {
        {UnaskedStopBalloon(0, ClockTime{14, 3, 15}),
         {u"Halvar durdu", u"Halvar 14:03:15 saatinde istenmeden durdu.", Warning}},
        {GatheredStopsBalloon(3, 4, ClockTime{9, 0, 5}, ClockTime{9, 0, 59}),
         {u"Tamrisk durdu", u"Tamrisk 4 kez istenmeden durdu; ilki 09:00:05, sonuncusu 09:00:59.", Warning}},
        {ServiceGoneBalloon(ClockTime{23, 59, 59}),
         {u"Servis durdu", u"Servis 23:59:59 saatinden beri çalışmıyor.", Warning}},
        {ServiceBackBalloon(ClockTime{0, 0, 1}),
         {u"Servis çalışıyor", u"Servis 00:00:01 saatinde yeniden çalışmaya başladı.", Information}},
        {ServiceGoneAndBackBalloon(ClockTime{14, 0, 48}, ClockTime{14, 1, 4}),
         {u"Servis durdu ve yeniden başladı",
          u"Servis 14:00:48 saatinde durdu, 14:01:04 saatinde yeniden çalışmaya başladı.",
          Warning}},
        {GatheredServiceBalloon(2, ClockTime{14, 0, 30}, ClockTime{14, 0, 50}, {}),
         {u"Servis durdu", u"Servis 2 kez durdu; ilki 14:00:30, sonuncusu 14:00:50.", Warning}},
        {GatheredServiceBalloon(3, ClockTime{14, 0, 30}, ClockTime{14, 0, 50}, ClockTime{14, 1, 10}),
         {u"Servis durdu ve yeniden başladı",
          u"Servis 3 kez durdu; ilki 14:00:30, sonuncusu 14:00:50; 14:01:10 saatinde yeniden çalışmaya başladı.",
          Warning}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.balloon, c.expected);
}

} // namespace

// The watch tells what the console observed at the time it was observed: the report's own moment and the look's own
// "gone since", not a second read of the clock, so that the lamps' tooltips, the icon and the balloons name the same
// seconds.
TEST(ProgramWatch, TellsTheTimesTheConsoleObserved) {
    FakeWindow window;
    window.observed.Presence().Look(UdpPortState{true, 0}, ClockAt(0));
    window.watch.OnServiceLook();
    const ProgramWatch::Moment reportAt{window.now, ClockTime{9, 30, 5}};
    window.watch.OnReport(window.observed.RecordReport(States("1111"), {reportAt, u""}));
    window.PassTo(20s);
    EXPECT_EQ(window.watch.History(0),
              u"09:30:05 raporundan beri çalışıyor\r\nKonsol açıldığından beri istenmeden duruş: 0");

    window.observed.Presence().Look(UdpPortState{false, 0}, ClockTime{9, 31, 7});
    window.watch.OnServiceLook();
    EXPECT_EQ(window.watch.IconTip(), u"Pelorin Console: servis 09:31:07 saatinden beri çalışmıyor");
    window.PassTo(5min);
    EXPECT_EQ(window.shown, (std::vector<Shown>{{30, ServiceGoneBalloon(ClockTime{9, 31, 7})}}));
}

// Every SERVER replaces the fields the console keeps of it, with its time; a port that is no whole number leaves the
// port of the SERVER before.
TEST(ObservedState, RecordsTheLastServerAndKeepsTheLastPortGiven) {
    ObservedState observed;
    EXPECT_EQ(observed.Server().PLPort, 0);
    EXPECT_FALSE(observed.LastServer().has_value());
    const WatchMoment moment{ProgramWatch::Clock::time_point{}, ClockTime{9, 0, 1}};
    observed.RecordServer({u"db1", u"Pelorin", u"sa", u"gizli1", u"2.4", u"17", std::uint16_t{7000}},
                          {moment, u"2026-12-17 09:00:01"});
    observed.RecordServer({u"db2", u"", u"op", u"gizli2", u"2.5", u"18", std::nullopt},
                          {moment, u"2026-12-17 09:00:09"});
    EXPECT_EQ(observed.Server(), (ServerSettings{u"db2", u"", u"op", u"gizli2", u"2.5", u"18", 7000}))
        << "the port of the SERVER before";
    ASSERT_TRUE(observed.LastServer().has_value());
    EXPECT_EQ(observed.LastServer()->stamp, u"2026-12-17 09:00:09");
}
