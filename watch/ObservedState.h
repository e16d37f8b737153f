#pragma once
// What the console has observed of the service, each fact held here alone: the last PRGSTAT: report with the time
// it came, the service's presence on its console port with the time it went, and the time of the last SERVER. The
// tab's lamps, the watch, the notification icon and the diagnostics read it; the window records into it.
#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "companions/CompanionPrograms.h"
#include "watch/ServiceWatch.h"

// A moment on both clocks: the steady one for the waits, the time of day for what the texts say.
struct WatchMoment {
    std::chrono::steady_clock::time_point at;
    ClockTime clock;
};

// One read of this machine's clocks.
struct ObservedTime {
    WatchMoment moment;
    std::u16string stamp; // the same moment with its date, "2026-12-17 14:03:12"
};

class ObservedState {
public:
    struct Report {
        std::array<bool, kCompanionCount> running;
        ObservedTime at;
    };

    // The last PRGSTAT: report; none before the first.
    const std::optional<Report>& LastReport() const noexcept { return lastReport_; }
    // Records a report as it comes and gives back the one it replaces.
    std::optional<Report> RecordReport(const std::array<bool, kCompanionCount>& running, ObservedTime at);

    // When the last SERVER came; none before the first.
    const std::optional<ObservedTime>& LastServer() const noexcept { return lastServer_; }
    void RecordServer(ObservedTime at) { lastServer_ = std::move(at); }

    // Whether the service holds its console port, and since when it has not; the looks record into it.
    ServiceWatch& Presence() noexcept { return presence_; }
    const ServiceWatch& Presence() const noexcept { return presence_; }

private:
    std::optional<Report> lastReport_;
    std::optional<ObservedTime> lastServer_;
    ServiceWatch presence_;
};
