#pragma once
// Seeded damage of valid files for the loaders' mutation tests: positions and
// values drawn from the project's 15-bit generator, so a failing case is
// reproduced by its seed.

#include <cstddef>
#include <cstring>
#include <string>

#include "util/random.h"

namespace Tamb::testing {

// A uniform index below n from two 15-bit draws (0 when n is 0).
inline std::size_t pick(std::size_t n) {
    const auto r = static_cast<std::size_t>(Tamb::rand()) * (Tamb::RandMax + 1u) + Tamb::rand();
    return n == 0 ? 0 : r % n;
}

// The bytes of value written over a random place of bytes; nothing when it does not fit.
template <class T> void overwrite(std::string& bytes, T value) {
    if (bytes.size() < sizeof(T))
        return;
    std::memcpy(bytes.data() + pick(bytes.size() - sizeof(T) + 1), &value, sizeof(T));
}

} // namespace Tamb::testing
