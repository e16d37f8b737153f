// Telling from the looks at the service's console port whether the service is gone or has come back, and the
// lamps' tooltip that says since when it is missing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "watch/ServiceWatch.h"

namespace {

using Verdict = ServiceWatch::Verdict;

constexpr std::optional<UdpPortState> kFree = UdpPortState{false, 0};
constexpr std::optional<UdpPortState> kUnreadable = std::nullopt;
constexpr std::optional<UdpPortState> HeldBy(unsigned long processId) { return UdpPortState{true, processId}; }
// Held by a socket whose owner the table does not name.
constexpr std::optional<UdpPortState> kUnnamed = UdpPortState{true, 0};

const char* Name(Verdict verdict) {
    switch (verdict) {
    case Verdict::Unchanged: return "Unchanged";
    case Verdict::Gone: return "Gone";
    case Verdict::Back: return "Back";
    }
    return "?";
}

struct Step {
    std::optional<UdpPortState> look;
    Verdict verdict;
};

TEST(ServiceWatch, TellsAServiceThatGoesOrStartsAnewFromTheLooksAtItsPort) {
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"the same service all along asks nothing",
         {{HeldBy(40), Verdict::Unchanged}, {HeldBy(40), Verdict::Unchanged}, {HeldBy(40), Verdict::Unchanged}}},
        {"a service that ends and starts again",
         {{HeldBy(40), Verdict::Unchanged}, {kFree, Verdict::Gone}, {kFree, Verdict::Unchanged},
          {HeldBy(52), Verdict::Back}, {HeldBy(52), Verdict::Unchanged}}},
        {"a restart between two looks, the table naming both",
         {{HeldBy(40), Verdict::Unchanged}, {HeldBy(52), Verdict::Back}, {HeldBy(52), Verdict::Unchanged}}},
        {"a restart between two looks, the new socket not named yet, then named at its first receive",
         {{HeldBy(40), Verdict::Unchanged}, {kUnnamed, Verdict::Back}, {HeldBy(52), Verdict::Unchanged},
          {HeldBy(52), Verdict::Unchanged}}},
        {"a socket named at its first receive is the same service",
         {{kUnnamed, Verdict::Unchanged}, {kUnnamed, Verdict::Unchanged}, {HeldBy(40), Verdict::Unchanged}}},
        {"a host program's socket, never named",
         {{kUnnamed, Verdict::Unchanged}, {kFree, Verdict::Gone}, {kUnnamed, Verdict::Back},
          {kUnnamed, Verdict::Unchanged}}},
        {"no service at the console's start, then one starts",
         {{kFree, Verdict::Gone}, {kFree, Verdict::Unchanged}, {HeldBy(40), Verdict::Back}}},
        {"a table that cannot be read changes nothing",
         {{HeldBy(40), Verdict::Unchanged}, {kUnreadable, Verdict::Unchanged}, {HeldBy(40), Verdict::Unchanged},
          {kFree, Verdict::Gone}, {kUnreadable, Verdict::Unchanged}, {HeldBy(52), Verdict::Back}}},
        {"nothing read at first, then the service",
         {{kUnreadable, Verdict::Unchanged}, {HeldBy(40), Verdict::Unchanged}}},
        {"gone twice, back twice",
         {{HeldBy(40), Verdict::Unchanged}, {kFree, Verdict::Gone}, {HeldBy(52), Verdict::Back},
          {kFree, Verdict::Gone}, {HeldBy(52), Verdict::Back}}},
    };
    for (const auto& c : cases) {
        ServiceWatch watch;
        int second = 0;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Verdict verdict = watch.Look(c.steps[i].look, ClockTime{10, 0, second++});
            EXPECT_EQ(Name(verdict), std::string(Name(c.steps[i].verdict))) << c.what << ", look " << i + 1;
        }
    }
}

TEST(ServiceWatch, KeepsTheTimeTheServiceWasFirstSeenMissingUntilItIsBack) {
    ServiceWatch watch;
    EXPECT_FALSE(watch.GoneSince()) << "before the first look";
    watch.Look(HeldBy(40), ClockTime{9, 0, 0});
    EXPECT_FALSE(watch.GoneSince());
    watch.Look(kFree, ClockTime{9, 0, 2});
    ASSERT_TRUE(watch.GoneSince());
    EXPECT_EQ(watch.GoneSince()->second, 2);
    // Later looks at the free port keep the first moment, and so does a table that cannot be read.
    watch.Look(kFree, ClockTime{9, 0, 4});
    watch.Look(kUnreadable, ClockTime{9, 0, 6});
    ASSERT_TRUE(watch.GoneSince());
    EXPECT_EQ(watch.GoneSince()->second, 2);
    watch.Look(kUnnamed, ClockTime{9, 0, 8});
    EXPECT_FALSE(watch.GoneSince());
    watch.Look(kFree, ClockTime{9, 1, 0});
    ASSERT_TRUE(watch.GoneSince());
    EXPECT_EQ(watch.GoneSince()->minute, 1);
}

TEST(ServiceWatch, KeepsWhetherThePortWasHeldBeforeTheLastLook) {
    ServiceWatch watch;
    EXPECT_EQ(watch.HeldBefore(), std::nullopt) << "before the first look";
    const struct {
        std::optional<UdpPortState> look;
        std::optional<bool> before, held;
    } steps[] = {
        {kUnreadable, std::nullopt, std::nullopt},
        {HeldBy(40), std::nullopt, true},
        {HeldBy(40), true, true},
        {kFree, true, false},
        {kUnreadable, false, false}, // a table that cannot be read changes nothing
        {kUnnamed, false, true},
    };
    int second = 0;
    for (const auto& step : steps) {
        watch.Look(step.look, ClockTime{10, 0, second++});
        EXPECT_EQ(watch.HeldBefore(), step.before) << "look " << second;
        EXPECT_EQ(watch.Held(), step.held) << "look " << second;
    }
}

} // namespace
