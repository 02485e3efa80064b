// The project's shuffle: the permutation a scripted draw sequence gives, the
// second draw of long lists, and the draws it takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "util/random.h"
#include "util/random_shuffle.h"

namespace {

struct ScriptedDraws {
    std::vector<int> values;
    std::size_t next = 0;
    int operator()() { return values[next++ % values.size()]; }
};

TEST(RandomShuffleTest, ScriptedDrawsGiveTheHandComputedPermutation) {
    std::vector<int> list = {0, 1, 2, 3, 4, 5};
    ScriptedDraws draws{{5, 1, 7, 2, 9}};
    // i = 1: 5 % 2 = 1; i = 2: 1 % 3 = 1; i = 3: 7 % 4 = 3; i = 4: 2 % 5 = 2; i = 5: 9 % 6 = 3.
    Tamb::random_shuffle15(list.begin(), list.end(), std::ref(draws));
    EXPECT_EQ(list, (std::vector<int>{0, 2, 4, 5, 1, 3}));
    EXPECT_EQ(draws.next, 5u);
}

TEST(RandomShuffleTest, ShortListsTakeNoDrawAndLongOnesTwoPerStep) {
    for (const std::size_t n : {0u, 1u}) {
        std::vector<int> list(n, 7);
        ScriptedDraws draws{{3}};
        Tamb::random_shuffle15(list.begin(), list.end(), std::ref(draws));
        EXPECT_EQ(draws.next, 0u);
    }
    // Steps i = 1 .. 32766 take one draw, i = 32767 .. 39999 two.
    std::vector<int> list(40000);
    std::iota(list.begin(), list.end(), 0);
    ScriptedDraws draws{{1}};
    Tamb::random_shuffle15(list.begin(), list.end(), std::ref(draws));
    EXPECT_EQ(draws.next, 32766u + 2u * 7233u);
    // With every draw 1, step i >= 32767 swaps with (1 << 15 | 1) mod (i + 1).
    std::vector<int> two(32769);
    std::iota(two.begin(), two.end(), 0);
    ScriptedDraws ones{{1}};
    Tamb::random_shuffle15(two.begin(), two.end(), std::ref(ones));
    // i = 32767: R = 32769, j = 32769 % 32768 = 1; i = 32768: j = 32769 % 32769 = 0.
    std::vector<int> expected(32769);
    std::iota(expected.begin(), expected.end(), 0);
    for (std::size_t i = 1; i < 32767; ++i) std::swap(expected[i], expected[1 % (i + 1)]);
    std::swap(expected[32767], expected[1]);
    std::swap(expected[32768], expected[0]);
    EXPECT_EQ(two, expected);
}

TEST(RandomShuffleTest, DefaultSourceIsTheProjectGeneratorAndKeepsTheElements) {
    std::vector<int> a(100), b(100);
    std::iota(a.begin(), a.end(), 0);
    b = a;
    Tamb::srand(42);
    Tamb::random_shuffle15(a.begin(), a.end());
    Tamb::srand(42);
    Tamb::random_shuffle15(b.begin(), b.end(), [] { return Tamb::rand(); });
    EXPECT_EQ(a, b);
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> identity(100);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(sorted, identity);
    EXPECT_NE(a, identity);
}

} // namespace
