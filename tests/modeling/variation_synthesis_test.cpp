// Step 7's random variations: profile pyramids, the plain synthesis with its
// order of random draws, clockwise and degenerate profiles, wedge widths, the
// seam blend and the folded synthesis.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "modeling/modeler.h"
#include "modeling/profile_pyramid.h"
#include "synthesis_fixtures.h"
#include "tests/support/console_capture.h"
#include "util/random.h"
#include "util/random_shuffle.h"

namespace {

using namespace synthesis_fixtures;
using Tamb::Vec2d;

// Each point takes two draws from the seeded generator, x first, so the profile depends only on
// the seed set before the call; y is shifted down by 0.5 so it can take either sign.
std::vector<Vec2d> randomPoints(std::size_t n) {
    std::vector<Vec2d> points(n);
    for (Vec2d& p : points) p = {Tamb::rand() / 32767.0, Tamb::rand() / 32767.0 - 0.5};
    return points;
}

// Each coarser level is expected to hold half the previous count rounded up, down to a single
// point. There is one detail list fewer than there are levels, and detail list i has as many
// entries as level i.
TEST(ProfilePyramidTest, LevelSizesAndRecompositionWithoutShuffle) {
    struct Case {
        std::size_t n;
        std::vector<std::size_t> levels;
    };
    // Worked case: n = 7 halves to 4 (7/2 rounded up), then 2, then 1, giving four levels and
    // three detail lists of sizes 7, 4 and 2.
    const std::vector<Case> cases = {{1, {1}},          {2, {2, 1}},       {3, {3, 2, 1}},
                                     {5, {5, 3, 2, 1}}, {7, {7, 4, 2, 1}}, {8, {8, 4, 2, 1}}};
    // Fixes the random profiles so that a failure repeats; the pyramid itself is not expected to
    // draw here.
    Tamb::srand(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const std::vector<Vec2d> profile = randomPoints(c.n);
        ProfilePyramid pyramid;
        pyramid.build(profile);
        ASSERT_EQ(pyramid.levels.size(), c.levels.size());
        ASSERT_EQ(pyramid.details.size(), c.levels.size() - 1);
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            EXPECT_EQ(pyramid.levels[i].size(), c.levels[i]);
            if (i + 1 < c.levels.size()) {
                EXPECT_EQ(pyramid.details[i].size(), c.levels[i]);
            }
        }
        // Recomposing with the pyramid's own, unshuffled detail lists must give back the input to
        // rounding.
        const std::vector<Vec2d> back = pyramid.recompose(pyramid.details);
        ASSERT_EQ(back.size(), c.n);
        for (std::size_t i = 0; i < c.n; ++i) {
            EXPECT_NEAR(back[i][0], profile[i][0], 1e-12);
            EXPECT_NEAR(back[i][1], profile[i][1], 1e-12);
        }
    }
}

TEST(ProfilePyramidTest, FiltersOnASmallList) {
    const std::vector<Vec2d> p = {{0, 0}, {4, 8}, {8, 0}, {4, -8}, {2, 2}};
    // Five points keep the even positions 0, 2 and 4. Each kept point becomes 0.25·previous +
    // 0.5·itself + 0.25·next, with the ends wrapping round.
    const std::vector<Vec2d> down = downsample_closed(p);
    ASSERT_EQ(down.size(), 3u);
    // For down[0], P[0] = (0,0) contributes nothing, so x = 0.25·2 + 0.25·4 = 1.5 and y = 0.25·2 +
    // 0.25·8 = 2.5.
    EXPECT_EQ(down[0], Vec2d(0.25 * 2 + 0.25 * 4, 0.25 * 2 + 0.25 * 8)); // wraps to P[4]
    // For down[2], centred on P[4] = (2,2), x = 0.25·4 + 0.5·2 = 2 and y = 0.25·(-8) + 0.5·2 = -1.
    EXPECT_EQ(down[2], Vec2d(0.25 * 4 + 0.5 * 2 + 0.0, 0.25 * -8 + 0.5 * 2)); // wraps to P[0]
    // The flag picks the output length from 3 coarse points: true gives 2·3 - 1 = 5, false gives
    // 6. Odd slots are midpoints of neighbouring coarse points, and in the even case the last slot
    // wraps to pair down[2] with down[0].
    const std::vector<Vec2d> odd = upsample_closed(down, true);
    const std::vector<Vec2d> even = upsample_closed(down, false);
    ASSERT_EQ(odd.size(), 5u);
    ASSERT_EQ(even.size(), 6u);
    EXPECT_EQ(odd[1], 0.5 * down[1] + 0.5 * down[0]);
    EXPECT_EQ(even[5], 0.5 * down[0] + 0.5 * down[2]);
}

// The shuffles take their draws detail list by detail list, in index order;
// the pyramid itself is not changed.
TEST(ProfilePyramidTest, ReconstructShufflesEveryDetailListInIndexOrder) {
    Tamb::srand(11);
    ProfilePyramid pyramid;
    pyramid.build(randomPoints(13));
    // A copy taken now lets the test show that reconstruct shuffles copies of the detail lists,
    // leaving the pyramid as it was.
    const ProfilePyramid before = pyramid;
    Tamb::srand(5);
    const std::vector<Vec2d> result = pyramid.reconstruct();
    // The next draw marks where reconstruct left the generator. Getting the same value after the
    // manual replay shows that both consumed exactly the same number of draws.
    const int nextDraw = Tamb::rand();
    Tamb::srand(5);
    std::vector<std::vector<Vec2d>> shuffled = pyramid.details;
    // Each list is shuffled in turn, in index order, with the same 15-bit shuffle that reconstruct
    // is expected to use.
    for (auto& list : shuffled) Tamb::random_shuffle15(list.begin(), list.end());
    EXPECT_EQ(Tamb::rand(), nextDraw);
    EXPECT_EQ(result, pyramid.recompose(shuffled));
    EXPECT_EQ(pyramid.levels, before.levels);
    EXPECT_EQ(pyramid.details, before.details);
}

TEST(SynthesizeProfileTest, RegularPolygonIsReproducedFromAngleZero) {
    Layer layer;
    Tamb::Polyline2d polygon;
    polygon.closed = true;
    const int n = 8;
    // Starting at 5 rad and wrapping with fmod, the angles run past 2π back to small values. The
    // test still expects zero details, because every point has radius 2 and the same 2π/8 spacing.
    for (int i = 0; i < n; ++i) polygon.points.push_back({2.0, std::fmod(5.0 + 2.0 * Pi * i / n, 2.0 * Pi)});
    layer.polarProfiles = {polygon};
    layer.build_pyramid();
    for (const auto& detail : layer.pyramid.details)
        for (const Vec2d& d : detail) {
            EXPECT_NEAR(d[0], 0.0, 1e-12);
            EXPECT_NEAR(d[1], 0.0, 1e-12);
        }
    // With all detail lists zero, shuffling cannot change the result, so any seed gives the same
    // profile.
    Tamb::srand(9);
    layer.synthesize_profile();
    ASSERT_EQ(layer.sweepProfiles.size(), 1u);
    const auto& points = layer.sweepProfiles[0].points;
    ASSERT_EQ(points.size(), 8u);
    // The synthesized profile always starts at angle exactly 0, whatever angle the input started
    // from.
    EXPECT_EQ(points[0][1], 0.0);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(points[static_cast<std::size_t>(i)][0], 2.0, 1e-12);
        EXPECT_NEAR(points[static_cast<std::size_t>(i)][1], 2.0 * Pi * i / n, 1e-12);
    }
}

// A clockwise curve's steps add up to 0 under the plain rule; it must still
// give a finite profile turning once, the other way round, and a curve that
// does not go round the axis keeps its own profile.
TEST(SynthesizeProfileTest, ClockwiseAndNonWindingProfiles) {
    const Tamb::Polyline2d ccw = wavyCurve(24);
    Tamb::Polyline2d cw = ccw;
    // Reversing the point order makes the curve run clockwise while keeping the same points.
    std::reverse(cw.points.begin(), cw.points.end());
    Layer clockwise;
    clockwise.polarProfiles = {cw};
    {
        Tamb::testing::ConsoleCapture console;
        clockwise.build_pyramid();
        // A clockwise curve still goes round the axis, so build_pyramid must print no warning for
        // it.
        EXPECT_EQ(console.out(), "");
    }
    Tamb::srand(4);
    clockwise.synthesize_profile();
    const auto& points = clockwise.sweepProfiles[0].points;
    ASSERT_EQ(points.size(), 24u);
    EXPECT_EQ(points[0][1], 0.0);
    for (std::size_t i = 1; i < points.size(); ++i) {
        ASSERT_TRUE(std::isfinite(points[i][0]) && std::isfinite(points[i][1]));
        // Strictly falling angles that stay above -2π show one turn in the negative direction. The
        // finiteness check guards against scaling by a step total near zero.
        EXPECT_LT(points[i][1], points[i - 1][1]);
    }
    EXPECT_GT(points.back()[1], -2.0 * Pi);

    // Counter-clockwise: S_i * 2 pi / T of the recomposed steps, as ever.
    Layer plain;
    plain.polarProfiles = {ccw};
    plain.build_pyramid();
    Tamb::srand(4);
    // Replaying the same seed gives the steps synthesize_profile will use. Each step is a radius
    // and an angle increment.
    const std::vector<Vec2d> steps = plain.pyramid.reconstruct();
    double total = 0.0;
    for (const Vec2d& s : steps) total += s[1];
    Tamb::srand(4);
    plain.synthesize_profile();
    double angle = 0.0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Point i keeps step i's radius and takes the running sum of the earlier increments,
        // scaled so that all increments together make 2π. For example, a total of π doubles every
        // angle.
        EXPECT_EQ(plain.sweepProfiles[0].points[i], Vec2d(steps[i][0], angle * (2.0 * Pi / total)));
        angle += steps[i][1];
    }

    // A small circle beside the axis.
    Layer aside;
    Tamb::Polyline2d off;
    off.closed = true;
    for (int i = 0; i < 10; ++i) {
        const double a = 2.0 * Pi * i / 10;
        // A circle of radius 0.5 centred at (3, 1) never encloses the origin, so its polar angles
        // do not complete a turn.
        const double x = 3.0 + 0.5 * std::cos(a), y = 1.0 + 0.5 * std::sin(a);
        off.points.push_back({std::hypot(x, y), std::atan2(y, x)});
    }
    aside.polarProfiles = {off};
    {
        Tamb::testing::ConsoleCapture console;
        aside.build_pyramid();
        EXPECT_EQ(console.out(), "build_pyramid: the horizontal profile does not go round the axis; the "
                                 "layer keeps its own profile\n");
    }
    aside.synthesize_profile();
    // A profile that does not wind is copied unchanged into the sweep profile.
    EXPECT_EQ(aside.sweepProfiles[0].points, off.points);
}

// Plain synthesis: layer by layer, each layer's detail lists in index order.
TEST(SynthesizeTest, PlainVariationIsSeededAndKeepsTheSurfaceRecords) {
    Modeler modeler;
    modeler.layers = {plainLayer(wavyCurve(20), 1.0), plainLayer(wavyCurve(16, 1.0, 0.1), 0.5)};
    modeler.build_pyramids();
    std::vector<Mesh0> meshes;
    Tamb::srand(21);
    // Synthesis fills sweepProfiles on the modeler's own layers, which the replay below reads
    // back.
    modeler.synthesize(meshes);
    ASSERT_EQ(meshes.size(), 2u);

    Tamb::srand(21);
    // Layers are replayed in order with one shared generator, so any change in draw order between
    // layers breaks this check.
    for (const Layer& layer : modeler.layers) {
        std::vector<std::vector<Vec2d>> shuffled = layer.pyramid.details;
        for (auto& list : shuffled) Tamb::random_shuffle15(list.begin(), list.end());
        const std::vector<Vec2d> steps = layer.pyramid.recompose(shuffled);
        double total = 0.0;
        for (const Vec2d& s : steps) total += s[1];
        double angle = 0.0;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(layer.sweepProfiles[0].points[i], Vec2d(steps[i][0], angle * (2.0 * Pi / total)));
            angle += steps[i][1];
        }
    }

    for (std::size_t l = 0; l < 2; ++l) {
        SCOPED_TRACE(l);
        const Mesh0& own = modeler.layers[l].surface;
        const Mesh0& made = meshes[l];
        // The varied mesh keeps the template's vertex and face counts, so handles of the layer's
        // surface index it directly.
        ASSERT_EQ(made.n_vertices(), own.n_vertices());
        ASSERT_EQ(made.n_faces(), own.n_faces());
        bool moved = false;
        for (const auto v : own.vertices()) {
            EXPECT_EQ(made.data(v).frontColor, own.data(v).frontColor);
            EXPECT_EQ(made.data(v).backColor, own.data(v).backColor);
            EXPECT_EQ(made.data(v).blur, own.data(v).blur);
            moved = moved || made.point(v) != own.point(v);
        }
        // At least one moved vertex shows the variation reached the geometry, while colours and
        // blur are copied per vertex.
        EXPECT_TRUE(moved);
        EXPECT_TRUE(made.has_vertex_normals());
    }

    // The same seed gives the same variation, the generator running on another.
    std::vector<Mesh0> again;
    Tamb::srand(21);
    modeler.synthesize(again);
    std::vector<Mesh0> other;
    // No reseed here, so this call continues the generator from where the previous call left it
    // and is expected to give a different shape.
    modeler.synthesize(other);
    bool differs = false;
    for (const auto v : meshes[0].vertices()) {
        EXPECT_EQ(again[0].point(v), meshes[0].point(v));
        differs = differs || other[0].point(v) != meshes[0].point(v);
    }
    EXPECT_TRUE(differs);
}

TEST(FoldedSynthesisTest, RepeatAnglesAreDrawnFoldAnglesScaledToATurn) {
    Modeler modeler;
    modeler.foldAngles = {Pi, Pi / 2, Pi / 2};
    bool sawEqual = false, sawUnequal = false;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        Tamb::srand(seed);
        // Each of the two repeat angles draws rand() % 3 to index the fold angles. The picked
        // values are then scaled to sum to 2π.
        modeler.randomize_repeat_angles(2);
        Tamb::srand(seed);
        const double a = modeler.foldAngles[static_cast<std::size_t>(Tamb::rand() % 3)];
        const double b = modeler.foldAngles[static_cast<std::size_t>(Tamb::rand() % 3)];
        ASSERT_EQ(modeler.repeatAngles.size(), 2u);
        // Example: with a = π and b = π/2, the first angle is 2π·π/(1.5π) = 4π/3 and the second is
        // 2π/3.
        EXPECT_NEAR(modeler.repeatAngles[0], 2.0 * Pi * a / (a + b), 1e-12);
        EXPECT_NEAR(modeler.repeatAngles[0] + modeler.repeatAngles[1], 2.0 * Pi, 1e-12);
        (a == b ? sawEqual : sawUnequal) = true;
    }
    // Twelve seeds must hit both an equal and an unequal pair, so that both paths through the
    // scaling are exercised.
    EXPECT_TRUE(sawEqual && sawUnequal);
    modeler.foldAngles.clear();
    modeler.randomize_repeat_angles(3);
    // With no fold angles to pick from, no repeat angles are produced.
    EXPECT_TRUE(modeler.repeatAngles.empty());
}

// A PCA without components hands out its mean and takes no draw; the blend
// then mixes each wedge with its mirrored neighbours (n = 1: itself).
TEST(FoldedSynthesisTest, SeamBlendOfTheMeanProfile) {
    Modeler modeler;
    Layer layer;
    layer.type = FOLDED_REVOLUTION;
    layer.polarProfiles = {sweep_fixtures::polyline({{1, 0.0}, {2, 0.1}, {3, 0.5}, {4, 0.75}, {5, 1.0}})};
    Layer section = layer;
    section.type = CLOSED_SECTION;
    modeler.layers = {layer, section};
    // The mean lists each layer's profile as flattened (r, t) pairs, revolution first, then the
    // section, in the same layout as a PCA sample.
    for (int copy = 0; copy < 2; ++copy)
        for (const Vec2d& p : layer.polarProfiles[0].points) {
            modeler.pca.mean.push_back(p[0]);
            modeler.pca.mean.push_back(p[1]);
        }
    for (const int n : {1, 2}) {
        SCOPED_TRACE(n);
        Tamb::srand(2);
        modeler.sample_wedge_profiles(n);
        const int nextDraw = Tamb::rand();
        Tamb::srand(2);
        // Getting the same first draw after reseeding shows that sample_wedge_profiles took no
        // draw.
        EXPECT_EQ(Tamb::rand(), nextDraw);
        // Input radii are 1 to 5. The ends 1 and 5 both become 3. The point at t = 0.1 becomes
        // 0.7·2 + 0.3·4 = 2.6. The points at t = 0.5 and t = 0.75 keep 3 and 4.
        const std::vector<double> radii = {3.0, 0.7 * 2 + 0.3 * 4, 3.0, 4.0, 3.0};
        for (int w = 0; w < n; ++w) {
            const auto& blended = modeler.layers[0].sweepProfiles[static_cast<std::size_t>(w)].points;
            const auto& kept = modeler.layers[1].sweepProfiles[static_cast<std::size_t>(w)].points;
            ASSERT_EQ(blended.size(), 5u);
            for (std::size_t i = 0; i < 5; ++i) {
                EXPECT_NEAR(blended[i][0], radii[i], 1e-15);
                EXPECT_EQ(blended[i][1], layer.polarProfiles[0].points[i][1]);
                // The closed section is not blended and keeps its points exactly.
                EXPECT_EQ(kept[i], layer.polarProfiles[0].points[i]);
            }
        }
    }
}

TEST(FoldedSynthesisTest, TwoRevolutionsAndASectionGiveOneSurfaceEachPlusOnePerWedge) {
    Modeler modeler = foldedModel(3);
    modeler.build_pca();
    ASSERT_FALSE(modeler.pca.components.empty());
    std::vector<Mesh0> meshes;
    Tamb::srand(8);
    // With three wedges, each of the two revolutions is joined into one surface, and the section
    // gets one mesh per wedge: 2 + 3 = 5.
    modeler.synthesize_folded(meshes, 3);
    ASSERT_EQ(meshes.size(), 5u);
    EXPECT_EQ(modeler.repeatAngles.size(), 3u);
    // The joined revolution repeats the template's records once per wedge.
    const Mesh0& own = modeler.layers[0].surface;
    // The template has two apex vertices, and each of its two rings has one extra seam vertex.
    // Removing those four leaves R ring vertices per wedge; the joined surface then has 3R of them
    // plus the two shared apexes.
    const int R = static_cast<int>(own.n_vertices()) - 2 - 2; // both apexes, one second seam per ring
    EXPECT_EQ(meshes[0].n_vertices(), static_cast<std::size_t>(3 * R + 2));
    EXPECT_EQ(meshes[0].n_faces(), 3 * own.n_faces());
    for (const Mesh0& m : meshes) {
        for (const auto v : m.vertices())
            for (int c = 0; c < 3; ++c) ASSERT_TRUE(std::isfinite(m.point(v)[c]));
    }
    for (std::size_t k = 2; k < 5; ++k) {
        EXPECT_EQ(meshes[k].n_vertices(), modeler.layers[2].surface.n_vertices());
        // The section meshes copy the template's vertex records, checked on one vertex.
        EXPECT_EQ(meshes[k].data(Mesh0::VertexHandle(3)).frontColor,
                  modeler.layers[2].surface.data(Mesh0::VertexHandle(3)).frontColor);
    }
    // Same seed, same variation.
    std::vector<Mesh0> again;
    Tamb::srand(8);
    modeler.synthesize_folded(again, 3);
    ASSERT_EQ(again.size(), 5u);
    for (const auto v : meshes[0].vertices()) EXPECT_EQ(again[0].point(v), meshes[0].point(v));
}

// Folded draws: the n wedge widths first, then one PCA sample per wedge in
// wedge order (the closed section's profiles are its part of each sample).
TEST(FoldedSynthesisTest, WedgeWidthsAreDrawnBeforeOneSamplePerWedge) {
    Modeler modeler = foldedModel(3);
    modeler.foldAngles = {Pi, Pi / 2, Pi / 2};
    modeler.build_pca();
    std::vector<Mesh0> meshes;
    Tamb::srand(13);
    modeler.synthesize_folded(meshes, 3);
    Tamb::srand(13);
    std::vector<double> widths;
    double sum = 0.0;
    for (int w = 0; w < 3; ++w) {
        // Replays the three width draws that synthesize_folded takes first, each picking a fold
        // angle by rand() % 3.
        widths.push_back(modeler.foldAngles[static_cast<std::size_t>(Tamb::rand() % 3)]);
        sum += widths.back();
    }
    for (int w = 0; w < 3; ++w) {
        SCOPED_TRACE(w);
        EXPECT_EQ(modeler.repeatAngles[static_cast<std::size_t>(w)], widths[static_cast<std::size_t>(w)] * (2.0 * Pi / sum));
        // Drawn after the widths, in wedge order, this continues the same sequence as
        // synthesize_folded. Its arguments must match the ones synthesize_folded uses for the
        // samples to agree.
        const std::vector<double> x = modeler.pca.sample(0.2, 0.8);
        // The two revolutions have 5 and 7 points, two values each, so the section's values start
        // at index 24.
        const std::size_t offset = 2 * (5 + 7); // the two revolutions come first
        const auto& section = modeler.layers[2].sweepProfiles[static_cast<std::size_t>(w)].points;
        for (std::size_t i = 0; i < section.size(); ++i)
            EXPECT_EQ(section[i], Vec2d(x[offset + 2 * i], x[offset + 2 * i + 1]));
    }
}

// One fold angle: one sample, no component; the variation must come back.
TEST(FoldedSynthesisTest, OneFoldAngleAndNoWedges) {
    Modeler modeler;
    modeler.foldMode = 1;
    modeler.foldAngles = {2.0 * Pi};
    modeler.layers = {foldedLayer(1)};
    // A single fold angle yields one sample, so the PCA has no components to vary along.
    modeler.build_pca();
    EXPECT_TRUE(modeler.pca.components.empty());
    std::vector<Mesh0> meshes;
    for (const int n : {1, 2}) {
        SCOPED_TRACE(n);
        modeler.synthesize_folded(meshes, n);
        // The vector is reused, so a size of 1 on the second call shows that earlier contents are
        // replaced rather than appended to.
        ASSERT_EQ(meshes.size(), 1u);
        EXPECT_GT(meshes[0].n_faces(), 0u);
    }
    Tamb::testing::ConsoleCapture console;
    // Zero wedges clears the output and prints a notice instead of building a surface.
    modeler.synthesize_folded(meshes, 0);
    EXPECT_TRUE(meshes.empty());
    EXPECT_EQ(console.out(), "synthesize_folded: no wedges; no surface generated\n");
}

} // namespace
