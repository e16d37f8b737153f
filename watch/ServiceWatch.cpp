#include "watch/ServiceWatch.h"

ServiceWatch::Verdict ServiceWatch::Look(const std::optional<UdpPortState>& state, const ClockTime& now) {
    heldBefore_ = Held();
    // A table that cannot be read tells nothing: what was seen last stands.
    if (!state) return Verdict::Unchanged;
    if (!state->held) {
        if (seen_ == Seen::Free) return Verdict::Unchanged;
        seen_ = Seen::Free;
        holder_ = 0;
        goneSince_ = now;
        return Verdict::Gone;
    }
    const Seen before = seen_;
    const unsigned long holderBefore = holder_;
    seen_ = Seen::Held;
    holder_ = state->processId;
    goneSince_.reset();
    if (before == Seen::Free) return Verdict::Back;
    // The same socket is first seen without an owner and named later (under Wine at its first receive), so only
    // a named holder that gives way to another, or to an unnamed socket, is a service that started anew.
    if (before == Seen::Held && holderBefore != 0 && state->processId != holderBefore) return Verdict::Back;
    return Verdict::Unchanged;
}
