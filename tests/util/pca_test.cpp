/*
 * Tests Pca::build, which fills mean, variances (with divisor n - 1) and orthonormal components
 * ordered largest first; components with variance below 1e-10 are dropped, and ragged examples
 * throw. It also tests Pca::sample, which draws points around the mean whose weight exp(-|x|^2 /
 * 2) falls inside a given window. The sample tests reseed Tamb::srand so draws repeat, and they
 * count how many values a sample takes from the shared random sequence.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "tests/util/thrown_message.h"
#include "util/pca.h"
#include "util/random.h"

using Tamb::Pca;

namespace {

using Vectors = std::vector<std::vector<double>>;

double dotOf(const std::vector<double>& a, const std::vector<double>& b) {
    return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

// Every pair of components must have a dot product of 1 with itself and 0 with any other, within
// 1e-12.
void expectOrthonormal(const Vectors& v) {
    for (std::size_t i = 0; i < v.size(); ++i)
        for (std::size_t j = 0; j < v.size(); ++j)
            EXPECT_NEAR(dotOf(v[i], v[j]), i == j ? 1.0 : 0.0, 1e-12) << i << ", " << j;
}

TEST(PcaBuild, SquareCorners) {
    Pca pca;
    pca.build({{0, 0}, {2, 0}, {0, 2}, {2, 2}});
    // Each axis has deviations of ±1 four times, a sum of 4, so each variance is 4 / 3.
    EXPECT_EQ(pca.mean, (std::vector<double>{1, 1}));
    ASSERT_EQ(pca.variances.size(), 2u);
    // Divisor n - 1 = 3.
    for (double v : pca.variances) EXPECT_NEAR(v, 4.0 / 3.0, 1e-12);
    ASSERT_EQ(pca.components.size(), 2u);
    expectOrthonormal(pca.components);
}

TEST(PcaBuild, ComponentsAreEigenvectorsLargestFirst) {
    // Spread 3 along (1, 1, 0) / sqrt 2, 1 along z, none along (1, -1, 0).
    Vectors examples;
    // Four examples with a = ±3 and b = ±1, shifted by 5 in x and y, leave no spread along (1, -1,
    // 0), so only two components survive.
    for (double a : {-3.0, 3.0})
        for (double b : {-1.0, 1.0}) examples.push_back({a / std::sqrt(2.0) + 5, a / std::sqrt(2.0) + 5, b});
    Pca pca;
    pca.build(examples);
    ASSERT_EQ(pca.components.size(), 2u);
    EXPECT_NEAR(pca.variances[0], 4 * 9.0 / 3.0, 1e-12);
    EXPECT_NEAR(pca.variances[1], 4 * 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(std::abs(pca.components[0][0]), 1 / std::sqrt(2.0), 1e-12);
    // An eigenvector's sign is arbitrary, so the check compares magnitudes and the equality of its
    // first two coordinates.
    EXPECT_NEAR(pca.components[0][0], pca.components[0][1], 1e-12);
    EXPECT_NEAR(std::abs(pca.components[1][2]), 1.0, 1e-12);
    expectOrthonormal(pca.components);
}

TEST(PcaBuild, DegenerateInputs) {
    struct Case {
        std::string name;
        Vectors examples;
        std::vector<double> mean;
    };
    const std::vector<Case> cases = {
        {"identical examples", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, {1, 2, 3}},
        {"one example", {{4, -5}}, {4, -5}},
        {"no examples", {}, {}},
        {"empty examples", {{}, {}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pca pca;
        // Placeholder contents show that build clears old components and variances instead of
        // keeping them.
        pca.components = {{9}};
        pca.variances = {9};
        pca.build(c.examples);
        EXPECT_EQ(pca.mean, c.mean);
        EXPECT_TRUE(pca.components.empty());
        EXPECT_TRUE(pca.variances.empty());
    }
}

TEST(PcaBuild, ExamplesOfDifferentLengthsThrow) {
    Pca pca;
    EXPECT_EQ(thrownMessage([&] { pca.build({{1, 2}, {1, 2, 3}}); }), "Incompatible size.");
    EXPECT_EQ(thrownMessage([&] { pca.build({{1, 2}, {3, 4}, {5}}); }), "Incompatible size.");
}

TEST(PcaBuild, EigenvalueThresholdIsInclusive) {
    // Two examples 0 and x give the variance x^2 / 2; this x makes it exactly 1e-10.
    const double exact = 1.4142135623730951e-05;
    struct Case {
        double x;
        std::size_t components;
    };
    // Scaling x by sqrt(0.99) gives a variance of 0.99e-10, below the threshold; 1e-3 is far above
    // it.
    const std::vector<Case> cases = {{exact, 1}, {exact * std::sqrt(0.99), 0}, {1e-3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        Pca pca;
        pca.build({{0.0}, {c.x}});
        ASSERT_EQ(pca.components.size(), c.components);
        if (c.x == exact) {
            EXPECT_EQ(pca.variances[0], 1e-10);
        }
    }
}

// The draw x behind a sample, recovered through the orthonormal components.
std::vector<double> drawOf(const Pca& pca, const std::vector<double>& sample) {
    // Because the components are orthonormal, dotting the offset with component i gives x_i times
    // variance i.
    std::vector<double> offset(sample.size());
    for (std::size_t j = 0; j < sample.size(); ++j) offset[j] = sample[j] - pca.mean[j];
    std::vector<double> x;
    for (std::size_t i = 0; i < pca.components.size(); ++i)
        x.push_back(dotOf(offset, pca.components[i]) / pca.variances[i]);
    return x;
}

// k unit components along the first k of k + 1 axes, with every mean coordinate 0.5, so samples
// never move along the last axis.
Pca axisPca(std::size_t k, std::vector<double> variances) {
    Pca pca;
    pca.mean.assign(k + 1, 0.5);
    for (std::size_t i = 0; i < k; ++i) {
        std::vector<double> c(k + 1, 0.0);
        c[i] = 1.0;
        pca.components.push_back(c);
    }
    pca.variances = std::move(variances);
    return pca;
}

TEST(PcaSample, DrawsStayInsideTheWindow) {
    struct Case {
        std::string name;
        std::size_t k;
        int samples;
    };
    // 24 components: the rejection loop gives up and the shell is drawn directly.
    const std::vector<Case> cases = {{"1 component", 1, 500}, {"4 components", 4, 500},
                                     {"12 components", 12, 20}, {"24 components", 24, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tamb::srand(3);
        std::vector<double> variances(c.k, 1.0);
        variances[0] = 4.0;
        const Pca pca = axisPca(c.k, variances);
        double largest = 0.0;
        for (int i = 0; i < c.samples; ++i) {
            const std::vector<double> s = pca.sample(0.2, 0.8);
            ASSERT_EQ(s.size(), c.k + 1);
            EXPECT_EQ(s.back(), 0.5); // no component along the last axis
            const std::vector<double> x = drawOf(pca, s);
            // b lies in (0.2, 0.8) exactly when |x|^2 lies in about (0.446, 3.219).
            const double b = std::exp(-0.5 * dotOf(x, x));
            EXPECT_GT(b, 0.2);
            EXPECT_LT(b, 0.8);
            for (double xi : x) EXPECT_LE(std::abs(xi), 2.0 + 1e-12);
            largest = std::max(largest, std::abs(s[0] - 0.5));
        }
        // The variance itself scales the draw: up to 8 units along it.
        EXPECT_LE(largest, 8.0 + 1e-12);
        if (c.k == 1) {
            // With one component, |x0| falls in about (0.67, 1.79), so s[0] - 0.5 can reach about
            // 7.2; exceeding 4 means some of the 500 draws used x0 > 1.
            EXPECT_GT(largest, 4.0);
        }
    }
}

// How many draws a sample took: the position of the four values that follow it
// in the seeded sequence.
long drawsTaken(const Pca& pca, unsigned seed) {
    // Replays the seed and looks for the four values drawn right after the sample; their position
    // is the number of values the sample used, or -1 if they are not found within 20 million.
    Tamb::srand(seed);
    pca.sample(0.2, 0.8);
    const std::array<int, 4> after = {Tamb::rand(), Tamb::rand(), Tamb::rand(), Tamb::rand()};
    Tamb::srand(seed);
    std::vector<int> sequence;
    for (long n = 0; n < 20000000; ++n) {
        sequence.push_back(Tamb::rand());
        if (sequence.size() >= 4 &&
            std::equal(after.begin(), after.end(), sequence.end() - 4))
            return static_cast<long>(sequence.size()) - 4;
    }
    return -1;
}

// Where a draw of the cube rarely lands in the window (from 12
// components), the shell is sampled directly at once instead of after the
// rejection loop's million tries: k normals of four draws each and two more.
TEST(PcaSample, ManyComponentsDrawTheShellAtOnce) {
    for (const std::size_t k : {12u, 24u}) {
        SCOPED_TRACE(k);
        const Pca pca = axisPca(k, std::vector<double>(k, 1.0));
        // For k = 12 that is 50 draws.
        EXPECT_EQ(drawsTaken(pca, 5), static_cast<long>(4 * k + 2));
    }
    // Few components keep the rejection loop: k draws per try.
    const Pca few = axisPca(4, std::vector<double>(4, 1.0));
    const long draws = drawsTaken(few, 5);
    EXPECT_GT(draws, 0);
    // Each rejection try takes 4 draws, so any whole number of tries gives a multiple of 4.
    EXPECT_EQ(draws % 4, 0);
}

TEST(PcaSample, SeededDrawsRepeat) {
    const Pca pca = axisPca(3, {1, 2, 3});
    Tamb::srand(42);
    const auto a = pca.sample(0.2, 0.8);
    Tamb::srand(42);
    EXPECT_EQ(pca.sample(0.2, 0.8), a);
}

TEST(PcaSample, NothingToDrawGivesTheMean) {
    Pca none;
    none.mean = {1, 2};
    // Without components there is nothing to draw. A window of (0.8, 0.2) is empty, and (1.0, 2.0)
    // cannot be reached because b never exceeds 1.
    EXPECT_EQ(none.sample(0.2, 0.8), none.mean);
    const Pca pca = axisPca(2, {1, 1});
    EXPECT_EQ(pca.sample(0.8, 0.2), pca.mean);
    EXPECT_EQ(pca.sample(1.0, 2.0), pca.mean);
}

TEST(PcaSample, ComponentOfWrongLengthThrows) {
    Pca pca = axisPca(2, {1, 1});
    // A component shorter than the mean must make sample throw instead of reading past it.
    pca.components[1].pop_back();
    EXPECT_EQ(thrownMessage([&] { pca.sample(0.2, 0.8); }), "Incompatible size.");
}

} // namespace
