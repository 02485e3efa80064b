/*
 * Holds one 32-bit linear congruential state in a function-local static. srand replaces the state;
 * rand advances it with unsigned wrap-around and returns bits 16 to 30.
 */
#include "util/random.h"

#include <cstdint>

namespace Tamb {
namespace {

std::uint32_t& generatorState() {
    static std::uint32_t state = 1;
    return state;
}

} // namespace

void srand(unsigned seed) {
    generatorState() = seed;
}

int rand() {
    std::uint32_t& state = generatorState();
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

} // namespace Tamb
