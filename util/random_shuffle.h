#pragma once
// The project's one shuffle, on the 15-bit random source (util/random.h), so
// that seeded runs give the same permutations on every platform (std::shuffle
// and the removed std::random_shuffle differ between libraries).
//
// Fisher-Yates from the front: for i = 1 .. n - 1, element i is exchanged with
// element R mod (i + 1). R is one draw; while i + 1 exceeds the span of the
// draws taken for this step (32767 after one), another 15-bit draw is appended
// below the previous ones. Lists of fewer than 2 elements take no draw.

#include <cstdint>
#include <iterator>
#include <utility>

#include "util/random.h"

namespace Tamb {

// draw returns values in 0 .. RandMax; tests pass a scripted one.
template <class RandomIt, class Draw = int (*)()>
void random_shuffle15(RandomIt first, RandomIt last, Draw draw = &Tamb::rand) {
    const auto n = static_cast<std::int64_t>(std::distance(first, last));
    for (std::int64_t i = 1; i < n; ++i) {
        std::uint64_t r = static_cast<std::uint64_t>(draw());
        std::uint64_t span = static_cast<std::uint64_t>(RandMax);
        while (span < static_cast<std::uint64_t>(i + 1)) {
            r = (r << 15) | static_cast<std::uint64_t>(draw());
            span = (span << 15) | 0x7FFFu;
        }
        const auto j = static_cast<std::int64_t>(r % static_cast<std::uint64_t>(i + 1));
        using std::swap;
        swap(first[i], first[j]);
    }
}

} // namespace Tamb
