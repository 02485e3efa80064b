// Grain placement: the Poisson-disk sampler's invariants on an open cylinder,
// its draw accounting with scripted draws, the refused spacings, the placement
// frame and Layer::distribute_grains on marked faces.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "modeling/grain_budget.h"
#include "modeling/grain_placement.h"
#include "modeling/layer.h"
#include "modeling/poisson_disk_sample.h"
#include "tests/modeling/mesh_fixtures.h"
#include "tests/support/console_capture.h"
#include "tests/support/test_meshes.h"
#include "util/random.h"

namespace {

using Tamb::Vec3d;
using Tamb::testing::ConsoleCapture;

// Quiet NaN and infinity feed the refusal cases as spacings and as a normal for grain_frame;
// infinity also starts each nearest-distance minimum below.
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

// Radius 1 around the y axis, y from 0 to 2, 40 segments by 30 rings, open,
// with outward (horizontal) vertex normals; area 4 pi. With a lid, a flat
// disc fan of radius 0.9 at y = 2, apart from the side, whose vertices have
// the normal (0, 1, 0).
Mesh0 cylinder(bool lid = false) {
    // The side vertices come first, rings * segments = 1200 of them, so every vertex appended for
    // the lid has an index of 1200 or more; the normal loop below relies on this.
    constexpr int segments = 40;
    constexpr int rings = 30;
    Mesh0 mesh = test_meshes::build<Mesh0>(test_meshes::open_cylinder_shape(segments, rings));
    // Normals are requested before update_normals and set_normal, which need the normal storage to
    // exist.
    mesh.request_face_normals();
    mesh.request_vertex_normals();
    if (lid) {
        // The lid centre takes the next free index, 1200, and rim vertex j becomes centre + 1 + j.
        const int centre = static_cast<int>(mesh.n_vertices());
        mesh.add_vertex(MeshPoint(0.0, 2.0, 0.0));
        for (int j = 0; j < segments; ++j) {
            const double a = 2.0 * std::numbers::pi * j / segments;
            mesh.add_vertex(MeshPoint(0.9 * std::cos(a), 2.0, 0.9 * std::sin(a)));
        }
        // Each fan triangle is centre, rim j + 1, rim j. With rim points at angles a and a + d,
        // the cross product of their offsets from the centre is (0, 0.81 sin d, 0), so lid faces
        // point along +y. The modulo closes the fan at j = 39 back to rim vertex 0.
        for (int j = 0; j < segments; ++j)
            fixtures::addFaces(mesh, {{centre, centre + 1 + (j + 1) % segments, centre + 1 + j}});
    }
    // This fills the face normals. The vertex normals it computes are then overwritten with exact
    // ones: radial on the side, (0, 1, 0) on the lid.
    mesh.update_normals();
    for (const auto v : mesh.vertices()) {
        const MeshPoint p = mesh.point(v);
        const bool onLid = lid && v.idx() >= rings * segments;
        mesh.set_normal(v,
                        onLid ? MeshPoint(0.0, 1.0, 0.0) : MeshPoint(p[0], 0.0, p[2]).normalized());
    }
    return mesh;
}

// Walks the face's halfedge loop and takes each halfedge's end vertex, so the corners keep the
// face's winding order. P[0] is the end of the face's stored halfedge, not necessarily the first
// vertex given to addFaces.
std::array<Vec3d, 3> corners(const Mesh0& mesh, int face) {
    std::array<Vec3d, 3> P;
    auto h = mesh.halfedge_handle(Mesh0::FaceHandle(face));
    for (Vec3d& p : P) {
        p = toVec3d(mesh.point(mesh.to_vertex_handle(h)));
        h = mesh.next_halfedge_handle(h);
    }
    return P;
}

// Turns each (face, barycentric) sample into a point by weighting the corners in the order
// corners() returns them. bary must have at least as many entries as faces.
std::vector<Vec3d> sample_points(const Mesh0& mesh, const std::vector<int>& faces,
                                 const std::vector<Vec3d>& bary) {
    std::vector<Vec3d> points;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const auto P = corners(mesh, faces[i]);
        points.push_back(bary[i][0] * P[0] + bary[i][1] * P[1] + bary[i][2] * P[2]);
    }
    return points;
}

// Counts the draws it hands out from the project's generator.
struct CountingDraw {
    long long count = 0;
    // The lambda captures this, so the CountingDraw has to outlive the std::function handed to the
    // sampler.
    std::function<int()> draw() {
        return [this] {
            ++count;
            return Tamb::rand();
        };
    }
};

// Hands out the scripted values in order, then fails the test.
std::function<int()> scripted(std::vector<int> values) {
    // The lambda is not mutable, so its captured copies are const. The position therefore lives
    // behind a shared pointer, which every copy of the std::function shares and can advance.
    auto next = std::make_shared<std::size_t>(0);
    return [values, next]() {
        // Running past the script records a non-fatal failure and returns 0, so the sampler can
        // still finish.
        if (*next >= values.size()) {
            ADD_FAILURE() << "more draws than scripted";
            return 0;
        }
        return values[(*next)++];
    };
}

TEST(PoissonDiskSample, SamplesAreSpacedAndCoverEveryFace) {
    const Mesh0 mesh = cylinder();
    for (const double s : {0.4, 0.25, 0.15}) {
        SCOPED_TRACE("spacing " + std::to_string(s));
        // Seeding fixes the default draw stream, so each spacing gives the same samples on every
        // run.
        Tamb::srand(7);
        // The outputs start out holding junk. A leftover entry would show up as an extra sample,
        // and a bary of (9, 9, 9) would also fail the sum check, so this tests that the sampler
        // replaces its outputs rather than appending to them.
        std::vector<int> faces{99};
        std::vector<Vec3d> bary{{9.0, 9.0, 9.0}};
        ASSERT_TRUE(poisson_disk_sample(mesh, s, faces, bary));
        ASSERT_EQ(faces.size(), bary.size());
        ASSERT_GT(faces.size(), 1u);
        // A barycentric triple that sums to 1 and has no component below -1e-12 puts the sample
        // inside or on its triangle.
        for (std::size_t i = 0; i < faces.size(); ++i) {
            ASSERT_GE(faces[i], 0);
            ASSERT_LT(faces[i], static_cast<int>(mesh.n_faces()));
            EXPECT_NEAR(bary[i][0] + bary[i][1] + bary[i][2], 1.0, 1e-12);
            for (int c = 0; c < 3; ++c)
                EXPECT_GE(bary[i][c], -1e-12);
        }
        const std::vector<Vec3d> points = sample_points(mesh, faces, bary);
        // Brute-force check over all pairs: the closest pair must still be at least s apart, with
        // 1e-12 slack for rounding.
        double closest = infinity;
        for (std::size_t i = 0; i < points.size(); ++i)
            for (std::size_t j = i + 1; j < points.size(); ++j)
                closest = std::min(closest, Tamb::length(points[i] - points[j]));
        EXPECT_GE(closest, s - 1e-12);

        // Maximality: a dense barycentric grid on every face lies within s.
        constexpr int n = 6;
        double farthest = 0.0;
        for (const auto f : mesh.faces()) {
            const auto P = corners(mesh, f.idx());
            // With n = 6, the weights (i, j, n - i - j) / n give 28 points per face, corners and
            // edge points included.
            for (int i = 0; i <= n; ++i)
                for (int j = 0; i + j <= n; ++j) {
                    const Vec3d q = (i * P[0] + j * P[1] + (n - i - j) * P[2]) / double(n);
                    double nearest = infinity;
                    for (const Vec3d& p : points)
                        nearest = std::min(nearest, Tamb::length(p - q));
                    farthest = std::max(farthest, nearest);
                }
        }
        // No grid point is farther than s from a sample, so there is no room left for another
        // sample.
        EXPECT_LE(farthest, s + 1e-12);
    }
}

// The farthest two points of this cylinder are sqrt(2^2 + 2^2) ≈ 2.83 apart, less than 3. The
// first sample therefore blocks every other face.
TEST(PoissonDiskSample, SpacingBeyondTheRegionGivesOneSampleAndNoChild) {
    const Mesh0 mesh = cylinder();
    CountingDraw counter;
    std::vector<int> faces;
    std::vector<Vec3d> bary;
    ASSERT_TRUE(poisson_disk_sample(mesh, 3.0, faces, bary, counter.draw()));
    EXPECT_EQ(faces.size(), 1u);
    // One round per face, each one index draw (fewer than 32768 candidates)
    // and three for the point: no candidate was ever subdivided.
    EXPECT_EQ(counter.count, 4LL * static_cast<long long>(mesh.n_faces()));
}

// Both triangles lie in planes x = 0 and x = 1, with matching y and z offsets.
TEST(PoissonDiskSample, ScriptedDrawsAcceptAPointExactlyOneSpacingAway) {
    // Two small triangles whose first corners lie exactly 1 apart.
    Mesh0 mesh;
    fixtures::addPoints(mesh, {{0.0, 0.0, 0.0},
                               {0.0, 0.1, 0.0},
                               {0.0, 0.0, 0.1},
                               {1.0, 0.0, 0.0},
                               {1.0, 0.1, 0.0},
                               {1.0, 0.0, 0.1}});
    fixtures::addFaces(mesh, {{0, 1, 2}, {3, 4, 5}});
    std::vector<int> faces;
    std::vector<Vec3d> bary;
    // Pick index 1 of 2 (face 1), point at its corner 0; then the one left
    // (index 0 of 1), again at corner 0.
    ASSERT_TRUE(
        poisson_disk_sample(mesh, 1.0, faces, bary, scripted({1, 32767, 0, 0, 0, 32767, 0, 0})));
    // The scripted first draw picks face 1, so it comes first in the output.
    ASSERT_EQ(faces, (std::vector<int>{1, 0}));
    // The two corner-0 samples are exactly 1 apart and both are kept: a distance equal to the
    // spacing is accepted.
    EXPECT_EQ(bary[0], Vec3d(1.0, 0.0, 0.0));
    EXPECT_EQ(bary[1], Vec3d(1.0, 0.0, 0.0));

    // Three zero draws try the middle of the face instead of 0 / 0.
    ASSERT_TRUE(poisson_disk_sample(mesh, 1.0, faces, bary, scripted({0, 0, 0, 0, 0, 0, 0, 0})));
    ASSERT_EQ(faces.size(), 2u);
    // The two centroids are (0, 1/30, 1/30) and (1, 1/30, 1/30), once more exactly 1 apart.
    for (const Vec3d& b : bary)
        for (int c = 0; c < 3; ++c)
            EXPECT_DOUBLE_EQ(b[c], 1.0 / 3.0);
}

TEST(PoissonDiskSample, RefusedSpacingsTakeNoDrawAndGiveNothing) {
    Mesh0 needle;
    // The needle's area is 0.5 * 1e6 * 1e-9 = 5e-4, so area / 1e-6 suggests only about 500 grains.
    // Its length over the spacing is 1e9, and the spacing is still refused.
    fixtures::addPoints(needle, {{0.0, 0.0, 0.0}, {1e6, 0.0, 0.0}, {0.0, 1e-9, 0.0}});
    fixtures::addFaces(needle, {{0, 1, 2}});
    const Mesh0 mesh = cylinder();
    const struct {
        const char* name;
        const Mesh0* mesh;
        double s;
    } cases[] = {
        {"zero", &mesh, 0.0},
        {"negative", &mesh, -0.1},
        {"not a number", &mesh, notANumber},
        {"infinite", &mesh, infinity},
        {"the floor of Step 4 on area 4 pi: ~10^9 grains", &mesh, 1e-4},
        {"a needle of small area but long length", &needle, 1e-3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountingDraw counter;
        // The outputs start non-empty so the test can check that a refusal clears them.
        std::vector<int> faces{1};
        std::vector<Vec3d> bary{{1.0, 0.0, 0.0}};
        // The standalone check and the sampler agree on every case.
        EXPECT_FALSE(acceptable_spacing(*c.mesh, c.s));
        EXPECT_FALSE(poisson_disk_sample(*c.mesh, c.s, faces, bary, counter.draw()));
        EXPECT_TRUE(faces.empty());
        EXPECT_TRUE(bary.empty());
        EXPECT_EQ(counter.count, 0);
    }
    // The limit itself: about 10^6 predicted grains pass, more do not.
    EXPECT_TRUE(acceptable_spacing(mesh, 0.004));
    EXPECT_FALSE(acceptable_spacing(mesh, 0.003));
}

TEST(GrainFrame, FollowsTheNormalWithFallbacks) {
    const struct {
        const char* name;
        Vec3d normal, x, y, z;
    } cases[] = {
        {"normal along x: identity", {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"any length", {3, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"normal along z: up stays y", {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        {"vertical up: projected x axis", {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {"vertical down: projected x axis", {0, -2, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {"zero normal: identity", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"not a number: identity", {notANumber, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In every listed case x is the unit normal, y is (0, 1, 0) or, when the normal is
        // vertical, (1, 0, 0), and z = x × y. For example, a normal along z gives (0, 0, 1) × (0,
        // 1, 0) = (-1, 0, 0).
        const GrainFrame frame = grain_frame(c.normal);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(frame.x[i], c.x[i], 1e-15);
            EXPECT_NEAR(frame.y[i], c.y[i], 1e-15);
            EXPECT_NEAR(frame.z[i], c.z[i], 1e-15);
        }
    }
    // Tilted: orthonormal, right-handed, y in the plane of up and the normal.
    const GrainFrame tilted = grain_frame({1.0, 1.0, 0.5});
    EXPECT_NEAR(Tamb::dot(tilted.x, tilted.y), 0.0, 1e-15);
    EXPECT_NEAR(Tamb::length(tilted.y), 1.0, 1e-15);
    // A triple product of exactly 1 requires unit, orthogonal and right-handed axes.
    EXPECT_NEAR(Tamb::dot(Tamb::cross(tilted.x, tilted.y), tilted.z), 1.0, 1e-15);
    EXPECT_GT(tilted.y[1], 0.0);
}

TEST(GrainFrame, PlacementAtTheOriginAlongXKeepsTheTemplate) {
    Mesh0 grain = fixtures::tetrahedron();
    grain.request_vertex_normals();
    grain.request_face_normals();
    grain.update_normals();
    // A per-vertex blur and the hasBlur flag are set so the test can check that the copy carries
    // both.
    grain.data(Mesh0::VertexHandle(1)).blur = 0.25;
    grain.hasBlur = true;
    const Mesh0 copy = place_grain(grain, grain_frame({1.0, 0.0, 0.0}), {0.0, 0.0, 0.0});
    ASSERT_EQ(copy.n_vertices(), grain.n_vertices());
    ASSERT_EQ(copy.n_faces(), grain.n_faces());
    for (const auto v : grain.vertices()) {
        // The identity frame at the origin must reproduce points and normals bit for bit, not just
        // approximately.
        EXPECT_EQ(copy.point(v), grain.point(v));
        EXPECT_EQ(copy.normal(v), grain.normal(v));
    }
    EXPECT_EQ(copy.data(Mesh0::VertexHandle(1)).blur, 0.25);
    EXPECT_TRUE(copy.hasBlur);

    const Mesh0 moved = place_grain(grain, grain_frame({0.0, 0.0, 1.0}), {1.0, 2.0, 3.0});
    // p = (2, 0, 0) goes along the normal z.
    EXPECT_EQ(toVec3d(moved.point(Mesh0::VertexHandle(1))), Vec3d(1.0, 2.0, 5.0));
}

class DistributeGrains : public ::testing::Test {
  protected:
    void SetUp() override {
        layer.hasGrain = true;
        // A small tetrahedron with its vertex 0 at the grain origin.
        layer.grain.surface = fixtures::tetrahedron();
        // Scaling by 0.01 keeps vertex 0 at the origin and puts vertex 1 at (0.02, 0, 0).
        for (const auto v : layer.grain.surface.vertices())
            layer.grain.surface.set_point(v, layer.grain.surface.point(v) * 0.01);
        layer.grain.surface.request_vertex_normals();
        layer.grain.surface.request_face_normals();
        layer.grain.surface.update_normals();
        // A failed ASSERT here ends SetUp only, and the test body still runs.
        ASSERT_EQ(toVec3d(layer.grain.surface.point(Mesh0::VertexHandle(0))), Vec3d(0.0, 0.0, 0.0));
        Tamb::srand(3);
    }

    // Where each copy's template origin went.
    std::vector<Vec3d> origins() const {
        // The template's vertex 0 sits at the origin, so its image in each copy is that copy's
        // sample point.
        std::vector<Vec3d> points;
        for (const Mesh0& copy : layer.grainInstances)
            points.push_back(toVec3d(copy.point(Mesh0::VertexHandle(0))));
        return points;
    }

    Layer layer;
};

TEST_F(DistributeGrains, NoMarkedFaceNoGrain) {
    const Mesh0 surface = cylinder();
    // Three stale copies must be cleared even when no face is marked.
    layer.grainInstances.resize(3);
    layer.grain.spacing = 0.2;
    layer.distribute_grains(surface);
    EXPECT_TRUE(layer.grainInstances.empty());
}

TEST_F(DistributeGrains, CopiesStandSpacedOnTheMarkedFacesOnly) {
    Mesh0 surface = cylinder(true);
    // The half x > 0 of the side and the whole lid, whose normals are vertical.
    for (const auto f : surface.faces()) {
        const auto P = corners(surface, f.idx());
        // Side faces span two rings, so only lid faces have all three corners at y = 2.
        const bool lid = P[0][1] == 2.0 && P[1][1] == 2.0 && P[2][1] == 2.0;
        surface.data(f).grainMark = lid || (P[0][0] + P[1][0] + P[2][0]) > 0.0;
    }
    layer.grain.spacing = 0.2;
    layer.distribute_grains(surface);
    const std::vector<Vec3d> points = origins();
    ASSERT_GT(points.size(), 10u);
    bool anyOnLid = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vec3d& p = points[i];
        // Lid points lie within radius 0.9, while the side's top rim lies at radius 1, so 0.95
        // tells them apart.
        const bool onLid = std::abs(p[1] - 2.0) < 1e-12 && std::hypot(p[0], p[2]) < 0.95;
        anyOnLid = anyOnLid || onLid;
        // The -0.1 margin lets side samples on faces whose centroid has x > 0 reach slightly past
        // x = 0.
        EXPECT_TRUE(onLid || p[0] > -0.1) << p[0];
        for (std::size_t j = i + 1; j < points.size(); ++j)
            EXPECT_GE(Tamb::length(p - points[j]), 0.2 - 1e-12);
        const Mesh0& copy = layer.grainInstances[i];
        EXPECT_EQ(copy.n_vertices(), layer.grain.surface.n_vertices());
        EXPECT_FALSE(copy.averageOperator.hasMatrix());
        for (const auto v : copy.vertices())
            for (int c = 0; c < 3; ++c)
                ASSERT_TRUE(std::isfinite(copy.point(v)[c]));
        // The template's x axis (its vertex 1 is at (0.02, 0, 0)) stands along the normal.
        const Vec3d axis = (toVec3d(copy.point(Mesh0::VertexHandle(1))) - p) / 0.02;
        const Vec3d normal =
            onLid ? Vec3d(0.0, 1.0, 0.0) : Vec3d(p[0], 0.0, p[2]) / std::hypot(p[0], p[2]);
        // The 2e-3 tolerance allows for the copy's axis and the exact radial direction differing
        // slightly on the 40-sided faceted side.
        EXPECT_NEAR(Tamb::dot(axis, normal), 1.0, 2e-3);
    }
    // This makes sure the vertical-normal frame was actually used.
    EXPECT_TRUE(anyOnLid);
}

// Every refusal comes before any draw and leaves the placed grains as they were.
TEST_F(DistributeGrains, RefusalsPrintOneLineAndKeepThePlacedGrains) {
    Mesh0 surface = cylinder();
    for (const auto f : surface.faces())
        surface.data(f).grainMark = true;
    const struct {
        const char* name;
        bool emptyTemplate;
        double spacing;
        const char* says;
    } cases[] = {
        {"empty template", true, 0.2, "the grain template is empty"},
        {"zero spacing", false, 0.0, "spacing 0 refused"},
        {"not a number", false, notANumber, "refused"},
        {"too many grains", false, 1e-4, "spacing 0.0001 refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Calling SetUp again restores the template and the seed before each case.
        SetUp();
        if (c.emptyTemplate)
            layer.grain.surface = Mesh0();
        layer.grain.spacing = c.spacing;
        layer.grainInstances.assign(2, fixtures::tetrahedron());
        // drawBefore is the first value after seed 3. Reseeding to 3 means the next draw must
        // equal it again unless the refused call took a draw.
        const int drawBefore = Tamb::rand();
        Tamb::srand(3);
        ConsoleCapture console;
        EXPECT_FALSE(layer.distribute_grains(surface));
        EXPECT_EQ(layer.grainInstances.size(), 2u);
        EXPECT_EQ(layer.grainInstances[0].n_vertices(), 4u);
        // The random stream did not move.
        EXPECT_EQ(Tamb::rand(), drawBefore);
        const std::string out = console.out();
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
}

// The bound on what a placement makes: a budget one byte short of the
// predicted copies refuses at once and names the predicted size; the
// predicted size itself places the grains.
TEST_F(DistributeGrains, TheMemoryBoundRefusesBeforeSamplingAndPlacesJustUnderIt) {
    Mesh0 surface = cylinder();
    for (const auto f : surface.faces())
        surface.data(f).grainMark = true;
    layer.grain.spacing = 0.05;
    const GrainPrediction predicted =
        predict_grain_placement(surface, layer.grain.surface, layer.grain.spacing);
    ASSERT_GT(predicted.grains, 1000.0);
    // The predicted bytes are exactly the predicted count times the size of one placed copy.
    EXPECT_DOUBLE_EQ(predicted.bytes, predicted.grains * placed_grain_bytes(layer.grain.surface));

    layer.grainInstances.assign(3, fixtures::tetrahedron());
    {
        ConsoleCapture console;
        Tamb::srand(3);
        const int drawBefore = Tamb::rand();
        Tamb::srand(3);
        // One byte under the prediction is enough to refuse, and the three prefilled copies must
        // survive.
        EXPECT_FALSE(layer.distribute_grains(surface, predicted.bytes - 1.0));
        EXPECT_EQ(layer.grainInstances.size(), 3u);
        const std::string out = console.out();
        // The count is printed truncated to a whole number.
        const std::string grains = std::to_string(static_cast<long long>(predicted.grains));
        EXPECT_NE(out.find("spacing 0.05 refused"), std::string::npos) << out;
        EXPECT_NE(out.find("up to " + grains + " grains of 4 vertices, " +
                           byte_size_text(predicted.bytes)),
                  std::string::npos)
            << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_EQ(Tamb::rand(), drawBefore);
    }
    Tamb::srand(3);
    // A budget equal to the prediction passes, so the limit is inclusive.
    EXPECT_TRUE(layer.distribute_grains(surface, predicted.bytes));
    // The estimate bounds the placement from above.
    EXPECT_GT(layer.grainInstances.size(), 100u);
    EXPECT_LE(static_cast<double>(layer.grainInstances.size()), predicted.grains);
    double placed = 0.0;
    for (const Mesh0& copy : layer.grainInstances)
        placed += mesh_bytes(copy);
    EXPECT_LE(placed, predicted.bytes);
}

TEST(GrainBudget, SizesAndTheirText) {
    EXPECT_GT(grain_memory_budget(), 0.0);
    Mesh0 mesh = fixtures::tetrahedron();
    const double bare = mesh_bytes(mesh);
    EXPECT_GT(bare, 0.0);
    // A bare tetrahedron costs less than a placed copy. Once normals are requested the two sizes
    // are equal, which ties the difference to the normal storage.
    EXPECT_GT(placed_grain_bytes(mesh), bare);
    mesh.request_vertex_normals();
    mesh.request_face_normals();
    EXPECT_DOUBLE_EQ(placed_grain_bytes(mesh), mesh_bytes(mesh));
    const struct {
        double bytes;
        const char* text;
    } cases[] = {{0.0, "0 bytes"},         {999.0, "999 bytes"}, {27800.0, "27.8 KB"},
                 {2.1e9, "2.1 GB"},         {1.84e9, "1.8 GB"},   {infinity, "unbounded"}};
    for (const auto& c : cases)
        EXPECT_EQ(byte_size_text(c.bytes), c.text);
}

} // namespace

namespace {

TEST_F(DistributeGrains, AVariationsGrainsFollowItsSurface) {
    Mesh0 surface = cylinder();
    for (const auto f : surface.faces())
        surface.data(f).grainMark = true;
    layer.grain.spacing = 0.5;
    std::vector<Mesh0> meshes;
    // An empty mesh list gets nothing appended.
    place_variation_grains(layer, meshes);
    EXPECT_TRUE(meshes.empty());

    // The same placement on the layer itself, for comparison.
    Tamb::srand(11);
    ASSERT_TRUE(layer.distribute_grains(surface));
    const std::vector<Vec3d> expected = origins();
    ASSERT_GT(expected.size(), 1u);

    meshes.push_back(surface);
    Tamb::srand(11);
    place_variation_grains(layer, meshes);
    // Moved, not copied: the layer keeps none.
    EXPECT_TRUE(layer.grainInstances.empty());
    ASSERT_EQ(meshes.size(), 1 + expected.size());
    // The surface stays first in the list, and the grains follow it in placement order.
    EXPECT_EQ(meshes[0].n_faces(), surface.n_faces());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(toVec3d(meshes[i + 1].point(Mesh0::VertexHandle(0))), expected[i]);
        EXPECT_EQ(meshes[i + 1].n_vertices(), layer.grain.surface.n_vertices());
        EXPECT_TRUE(meshes[i + 1].has_vertex_normals());
    }

    // A refused placement appends nothing, whatever the layer held.
    meshes.resize(1);
    // A spacing of 1e-5 on area 4π is refused, so the two prefilled instances stay untouched.
    layer.grain.spacing = 1e-5;
    layer.grainInstances.assign(2, fixtures::tetrahedron());
    place_variation_grains(layer, meshes);
    EXPECT_EQ(meshes.size(), 1u);
    EXPECT_EQ(layer.grainInstances.size(), 2u);

    // Without a grain nothing is appended, even with a valid spacing.
    layer.hasGrain = false;
    layer.grain.spacing = 0.5;
    place_variation_grains(layer, meshes);
    EXPECT_EQ(meshes.size(), 1u);
}

} // namespace
