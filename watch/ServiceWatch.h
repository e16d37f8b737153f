#pragma once
// Whether the service runs, told without a word sent to it: who holds its console port in the system's UDP
// table, looked at every couple of seconds. The window asks a service that comes back for its settings as at
// its own start, so that the new service's SERVER brings its version, build, command port and database.
#include <optional>
#include <string>

#include "link/PortOwner.h"
#include "protocol/ClockTime.h"

class ServiceWatch {
public:
    enum class Verdict {
        Unchanged,
        Gone, // no program holds the port any more (or, at the first look, none holds it)
        Back, // the port is held again, or by another process than before: a service that has started anew
    };

    // One look: the port's state from the table (empty when the table could not be read), and the time of
    // day of the look, kept as the moment from which the service is missing.
    Verdict Look(const std::optional<UdpPortState>& state, const ClockTime& now);

    // Since when no program has held the port; empty while one holds it, and before the first look.
    const std::optional<ClockTime>& GoneSince() const noexcept { return goneSince_; }
    // Whether a program held the port at the last look that could read the table; none before such a look.
    std::optional<bool> Held() const noexcept {
        if (seen_ == Seen::Nothing) return std::nullopt;
        return seen_ == Seen::Held;
    }
    // Held as it was before the last look.
    std::optional<bool> HeldBefore() const noexcept { return heldBefore_; }
    // The process the table named as the holder at the last look that found the port held; 0 when none was named.
    unsigned long Holder() const noexcept { return holder_; }

private:
    enum class Seen { Nothing, Free, Held };
    Seen seen_ = Seen::Nothing;
    std::optional<bool> heldBefore_;
    unsigned long holder_ = 0; // the process last named as the holder; 0 while none was named
    std::optional<ClockTime> goneSince_;
};
