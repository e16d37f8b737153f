#pragma once
// Polling for a condition that another process brings about: windows appear, texts change, processes end.
#include <chrono>
#include <thread>

namespace harness {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Generous by design: Wine on a shared, loaded machine can take seconds to start a program or paint a window.
inline constexpr std::chrono::milliseconds kPatience = 15s;

// Calls condition until it returns true or timeout has passed; returns its last result.
template <typename Condition>
bool WaitUntil(Condition&& condition, std::chrono::milliseconds timeout = kPatience,
               std::chrono::milliseconds interval = 20ms) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(interval);
    }
}

} // namespace harness
