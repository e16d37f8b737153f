#include "watch/ObservedState.h"

#include <utility>

std::optional<ObservedState::Report> ObservedState::RecordReport(const std::array<bool, kCompanionCount>& running,
                                                                 ObservedTime at) {
    return std::exchange(lastReport_, Report{running, std::move(at)});
}
