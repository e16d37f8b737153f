#pragma once
// What the console has observed of the service, each fact held here alone: the fields of the last SERVER with the
// time it came, MAIN's count, the text each pane was last given, the last PRGSTAT: report with the time it came, and
// the service's presence on its console port with the time it went. The tab's lamps, the watch, the notification
// icon and the support text read it; the window records into it, and nothing of it is read back from a control.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/ClockTime.h"
#include "protocol/Companions.h"
#include "protocol/Messages.h"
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

// The run-time settings the service gave in its last SERVER.
struct ServerSettings {
    std::u16string SunucuAdi;
    std::u16string DatabaseAdi;
    std::u16string KullaniciAdi;
    std::u16string Sifre; // held in memory only, never shown
    std::u16string Uyarlama;
    std::u16string Build;
    std::uint16_t PLPort = 0; // 0 until a SERVER names the command port
    friend bool operator==(const ServerSettings&, const ServerSettings&) = default;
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

    // The fields of the last SERVER; empty, and port 0, before the first.
    const ServerSettings& Server() const noexcept { return server_; }
    // When the last SERVER came; none before the first.
    const std::optional<ObservedTime>& LastServer() const noexcept { return lastServer_; }
    // Every SERVER replaces the fields, but one whose port is no whole number leaves the port as it was.
    void RecordServer(ServerFields fields, ObservedTime at);

    // MAIN's count as the service wrote it; empty before the first.
    const std::u16string& Connections() const noexcept { return connections_; }
    void RecordConnections(std::u16string_view count) { connections_.assign(count); }

    // The text the pane was last given, as it holds it (lines by CR LF); empty before the first.
    const std::u16string& PaneText(PaneName pane) const { return panes_.at(static_cast<std::size_t>(pane)); }
    void RecordPaneText(PaneName pane, std::u16string_view text) {
        panes_.at(static_cast<std::size_t>(pane)).assign(text);
    }

    // Whether the service holds its console port, and since when it has not; the looks record into it.
    ServiceWatch& Presence() noexcept { return presence_; }
    const ServiceWatch& Presence() const noexcept { return presence_; }

private:
    std::optional<Report> lastReport_;
    ServerSettings server_;
    std::optional<ObservedTime> lastServer_;
    std::u16string connections_;
    std::array<std::u16string, kPaneCount> panes_{};
    ServiceWatch presence_;
};
