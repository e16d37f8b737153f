#pragma once
// What bare_receiver.exe and the flood bench agree on: the counters it keeps in a named mapping, the class of
// its window and the two control datagrams.
#include <atomic>
#include <cstdint>

namespace bench {

inline constexpr wchar_t kReceiverCountersName[] = L"Local\\PelorinBenchBareReceiver";
inline constexpr wchar_t kReceiverWindowClass[] = L"PelorinBareReceiver";

// Control datagrams begin with a byte that a scrambled message never holds, since scrambled text is
// printable ASCII.
inline constexpr char kMarkerByte = '\x01';
inline constexpr char kQuitByte = '\x02';

struct ReceiverCounters {
    std::atomic<std::uint64_t> datagrams{0}; // every datagram but the control ones, once handled
    std::atomic<std::uint64_t> markers{0};
    std::atomic<std::uint32_t> ready{0}; // 1 once the port is bound and, in window mode, the window exists
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the counters are shared between processes");

} // namespace bench
