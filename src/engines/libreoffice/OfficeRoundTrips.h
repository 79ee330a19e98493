#pragma once

#include <cstdint>

namespace zarododi::lo {

// How many calls this process made to its offices that waited for an answer (round trips over the offices'
// pipes), all engines and sessions together, since it started. For the benchmark and diagnostics.
std::uint64_t OfficeRoundTrips();

} // namespace zarododi::lo
