#pragma once
// The project's one random source: the classic 15-bit C runtime generator
// (state = state * 214013 + 2531011, result = (state >> 16) & 0x7FFF), so that
// formulas written against a RAND_MAX of 32767 keep their meaning on every
// platform and tests can seed it. Nothing in the project calls std::rand.

namespace Tamb {

inline constexpr int RandMax = 32767;

// Restarts the sequence; the runtime's initial seed is 1.
void srand(unsigned seed);

// Next value in 0 .. RandMax.
int rand();

} // namespace Tamb
