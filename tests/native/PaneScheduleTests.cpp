// When the panes are set, driven by a clock of the test's own: a lone push at once, a burst at its end, the
// frames of a burst that goes on stretched by what setting the panes cost, the newest push of a pane shown, the
// panes set in the order of their pushes, and a pane that takes steps holding back the panes pushed after it.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "winui/PaneSchedule.h"

namespace {

using namespace std::chrono_literals;
using Clock = PaneSchedule::Clock;

// As many panes as the console has.
constexpr std::size_t kPanes = 3;

struct Set {
    std::size_t pane;
    std::u16string text;
    Clock::time_point at; // when the setting began
    bool operator==(const Set&) const = default;
};

void PrintTo(const Set& set, std::ostream* out) {
    *out << "pane " << set.pane << " " << testing::PrintToString(set.text) << " at "
         << std::chrono::duration_cast<std::chrono::milliseconds>(set.at.time_since_epoch()).count() << " ms";
}

// The window as the schedule meets it: a one-shot pane timer, and panes that take cost to set and, when told,
// some steps before they hold their text.
class FakeWindow final : public PaneSchedule::Window {
public:
    Clock::time_point now = Clock::time_point{} + 1h;
    Clock::duration cost{};
    std::array<int, kPanes> stepsLeft{};
    std::vector<Set> sets;
    PaneSchedule schedule{kPanes, [this] { return now; }, *this};

    // Time goes by; the timer goes off when it is due.
    void Pass(Clock::duration span) {
        const auto until = now + span;
        while (timer_ && *timer_ <= until) {
            now = std::max(now, *timer_);
            timer_.reset();
            schedule.OnTimer();
        }
        now = std::max(now, until);
    }
    // count pushes of the pane one millisecond apart, "<word> <n>"; the last is returned.
    std::u16string PushEveryMillisecond(std::size_t pane, const std::u16string& word, int count) {
        std::u16string text;
        for (int i = 1; i <= count; ++i) {
            text = word + u" " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
            schedule.Push(pane, text);
            Pass(1ms);
        }
        return text;
    }

private:
    void StartPaneTimer(std::chrono::milliseconds wait) override {
        EXPECT_GE(wait, 1ms);
        timer_ = now + wait;
    }
    void StopPaneTimer() override { timer_.reset(); }
    bool SetPaneText(std::size_t pane, const std::u16string& text) override {
        sets.push_back({pane, text, now});
        now += cost;
        if (stepsLeft.at(pane) == 0) return true;
        --stepsLeft[pane];
        return false;
    }

    std::optional<Clock::time_point> timer_;
};

TEST(PaneSchedule, ALonePushShowsAtOnceAndABurstAtItsEnd) {
    FakeWindow window;
    const auto start = window.now;
    window.schedule.Push(2, u"lone");
    window.schedule.OnLinkQuiet();
    EXPECT_EQ(window.sets, (std::vector<Set>{{2, u"lone", start}}));

    // A burst shorter than a frame: nothing until the listener's socket is empty, then its newest text, within a
    // frame of the one before.
    window.Pass(1s);
    window.sets.clear();
    const auto burstStart = window.now;
    const std::u16string last = window.PushEveryMillisecond(2, u"burst", 10);
    EXPECT_TRUE(window.sets.empty());
    window.schedule.OnLinkQuiet();
    EXPECT_EQ(window.sets, (std::vector<Set>{{2, last, burstStart + 10ms}}));

    // Should no quiet come, a push shows within a frame all the same.
    window.Pass(1s);
    window.sets.clear();
    window.schedule.Push(1, u"no quiet");
    window.Pass(PaneSchedule::kFrame);
    EXPECT_EQ(window.sets.size(), 1u);
}

TEST(PaneSchedule, ABurstThatGoesOnIsSetEveryBurstFrameOrLessOftenWhenSettingCostMore) {
    const struct {
        Clock::duration cost;
        Clock::duration gap; // between the frames of the burst
    } cases[] = {{0ms, PaneSchedule::kBurstFrame},
                 {2ms, PaneSchedule::kBurstFrame},
                 {20ms, PaneSchedule::kCostShare * 20ms},
                 {50ms, PaneSchedule::kCostShare * 50ms}};
    for (const auto& c : cases) {
        FakeWindow window;
        window.cost = c.cost;
        const auto start = window.now;
        window.PushEveryMillisecond(0, u"log", 3000);
        ASSERT_GE(window.sets.size(), 2u);
        // The first frame comes a frame after the burst began, the others a gap apart.
        EXPECT_EQ(window.sets[0].at, start + PaneSchedule::kFrame);
        for (std::size_t i = 1; i < window.sets.size(); ++i)
            EXPECT_EQ(window.sets[i].at - window.sets[i - 1].at, c.gap) << "cost " << c.cost.count() << ", frame " << i;
        // At the burst's end its newest text shows within a frame, whatever the cost.
        const auto frames = window.sets.size();
        window.schedule.Push(0, u"end");
        window.schedule.OnLinkQuiet();
        window.Pass(PaneSchedule::kFrame);
        ASSERT_EQ(window.sets.size(), frames + 1);
        EXPECT_EQ(window.sets.back().text, u"end");
    }
}

TEST(PaneSchedule, TheNewestPushOfEachPaneIsSetInTheOrderOfThePushes) {
    const struct {
        std::vector<std::pair<std::size_t, std::u16string>> pushes;
        std::vector<std::pair<std::size_t, std::u16string>> set;
    } cases[] = {
        {{{2, u"a"}, {0, u"b"}, {1, u"c"}}, {{2, u"a"}, {0, u"b"}, {1, u"c"}}},
        {{{1, u"a"}, {1, u"b"}, {1, u"c"}}, {{1, u"c"}}},
        {{{0, u"a"}, {1, u"b"}, {0, u"c"}}, {{1, u"b"}, {0, u"c"}}},
        {{{0, u"a"}, {1, u"b"}, {2, u"c"}, {1, u"d"}, {0, u"e"}}, {{2, u"c"}, {1, u"d"}, {0, u"e"}}},
    };
    for (const auto& c : cases) {
        FakeWindow window;
        for (const auto& [pane, text] : c.pushes)
            window.schedule.Push(pane, text);
        window.schedule.OnLinkQuiet();
        window.Pass(1s);
        std::vector<std::pair<std::size_t, std::u16string>> set;
        for (const Set& s : window.sets)
            set.emplace_back(s.pane, s.text);
        EXPECT_EQ(set, c.set);
    }
}

TEST(PaneSchedule, APaneSetInStepsTakesItsNewestTextAndHoldsBackThePanesPushedAfterIt) {
    FakeWindow window;
    window.cost = 12ms;
    window.stepsLeft[2] = 3;
    window.schedule.Push(2, u"paragraph");
    window.schedule.Push(0, u"after");
    window.schedule.OnLinkQuiet();
    EXPECT_EQ(window.sets.size(), 1u) << "the client pane waits for the log pane";
    // The next step comes once the window has had its messages; a newer push of the pane is its target from then
    // on, and it now comes after the client pane's push.
    window.schedule.Push(2, u"newer");
    window.schedule.Push(1, u"ports");
    window.Pass(1s);
    // The ports pane, pushed after the frame began, waits for the frame's end, and then as long as the frame's
    // whole cost asks (five steps of 12 ms).
    const auto t = window.sets.front().at;
    EXPECT_EQ(window.sets,
              (std::vector<Set>{{2, u"paragraph", t},
                                {0, u"after", t + 13ms},
                                {2, u"newer", t + 25ms},
                                {2, u"newer", t + 38ms},
                                {2, u"newer", t + 51ms},
                                {1, u"ports", t + PaneSchedule::kCostShare * 60ms}}));
}

} // namespace
