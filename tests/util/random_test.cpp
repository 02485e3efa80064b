/*
 * Checks that Tamb::srand and Tamb::rand reproduce the first outputs of the classic runtime
 * generator for several seeds. It also checks that reseeding replays the same sequence.
 */
#include <gtest/gtest.h>

#include <vector>

#include "util/random.h"

namespace {

// The first values of the classic runtime generator, seed by seed.
TEST(Random, MatchesClassicRuntimeSequence) {
    const struct {
        unsigned seed;
        std::vector<int> first;
    } cases[] = {
        {1, {41, 18467, 6334, 26500, 19169}},
        {0, {38, 7719, 21238, 2437, 8855}},
        {42, {175, 400, 17869, 30056, 16083}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        Tamb::srand(c.seed);
        for (int expected : c.first)
            EXPECT_EQ(Tamb::rand(), expected);
    }
}

TEST(Random, ReseedingRepeatsAndStaysInRange) {
    Tamb::srand(20261215);
    std::vector<int> first;
    // Every value must lie in [0, RandMax]. ASSERT stops at the first value out of range or out of
    // order, instead of flooding the log.
    for (int i = 0; i < 1000; ++i) {
        const int r = Tamb::rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, Tamb::RandMax);
        first.push_back(r);
    }
    Tamb::srand(20261215);
    for (int expected : first)
        ASSERT_EQ(Tamb::rand(), expected);
}

} // namespace
