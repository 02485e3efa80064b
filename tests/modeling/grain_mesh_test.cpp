// The grain's level-set mesh: its index layout, the apexes where the outline
// curves meet, the grain frame, outward normals and the refused inputs.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "modeling/layer.h"
#include "modeling/level_set_clipping.h"
#include "tests/modeling/sweep_fixtures.h"
#include "tests/support/console_capture.h"

namespace {

using sweep_fixtures::faceTriple;
using sweep_fixtures::polyline;
using Tamb::Vec2d;
using Tamb::Vec3d;
using Tamb::testing::ConsoleCapture;
using Triple = std::array<int, 3>;

const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

// Leftmost point first, rightmost third: maps to (0, 0), (0.5, -0.5), (1, 0),
// (0.5, 0.5), running counter-clockwise.
const std::vector<Vec2d> diamond{{2.0, 0.0}, {3.0, -1.0}, {4.0, 0.0}, {3.0, 1.0}};

Layer grainLayer(const std::vector<Vec2d>& a, const std::vector<Vec2d>& b,
                 const std::vector<Vec2d>& h = diamond) {
    Layer layer;
    layer.hasGrain = true;
    layer.grain.curveA = polyline(a);
    layer.grain.curveB = polyline(b);
    layer.grain.horizontalCurve = polyline(h, true);
    return layer;
}

Vec3d point(const Mesh4& mesh, int i) {
    return toVec3d(mesh.point(Mesh4::VertexHandle(i)));
}

Triple face(const Mesh4& mesh, int f) {
    return faceTriple(mesh, Mesh4::FaceHandle(f));
}

int boundaryHalfedges(const Mesh4& mesh) {
    int n = 0;
    for (const auto heh : mesh.halfedges())
        n += mesh.is_boundary(heh);
    return n;
}

void expectNear(const Vec3d& actual, const Vec3d& expected, double tolerance = 1e-12) {
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << "coordinate " << c;
}

} // namespace

// Three heights, no apex: open tube of three rings, each the diamond stretched
// across the two-unit segment and twice as thick along -z.
TEST(GrainMesh, RingLayoutOfAnOpenTube) {
    Layer layer = grainLayer({{0, 0}, {0, 1}, {0, 2}}, {{2, 0}, {2, 1}, {2, 2}});
    layer.grain.levelSet = Mesh4(); // no leftovers expected either way
    const ConsoleCapture console;
    layer.build_grain_mesh();
    EXPECT_EQ(console.out(), "");
    const Mesh4& mesh = layer.grain.levelSet;
    ASSERT_EQ(mesh.n_vertices(), 12u);
    ASSERT_EQ(mesh.n_faces(), 16u);
    EXPECT_FALSE(mesh.apexBottom);
    EXPECT_FALSE(mesh.apexTop);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("ring " + std::to_string(i));
        const double y = i;
        EXPECT_EQ(point(mesh, 4 * i + 0), Vec3d(0, y, 0));
        EXPECT_EQ(point(mesh, 4 * i + 1), Vec3d(1, y, 1));
        EXPECT_EQ(point(mesh, 4 * i + 2), Vec3d(2, y, 0));
        EXPECT_EQ(point(mesh, 4 * i + 3), Vec3d(1, y, -1));
    }
    const std::vector<std::pair<int, Triple>> faces{{0, {0, 1, 4}},  {1, {4, 1, 5}}, {2, {1, 2, 5}},
                                                    {6, {3, 0, 7}},  {7, {7, 0, 4}}, {8, {4, 5, 8}},
                                                    {15, {11, 4, 8}}};
    for (const auto& [f, corners] : faces)
        EXPECT_EQ(face(mesh, f), corners) << "face " << f;
    EXPECT_EQ(boundaryHalfedges(mesh), 8);
    for (const auto v : mesh.vertices()) {
        EXPECT_EQ(mesh.data(v).value, 100.0);
        EXPECT_EQ(mesh.data(v).twin, -1);
        EXPECT_EQ(mesh.data(v).tag, 0);
    }
    ASSERT_TRUE(mesh.has_face_normals());
    ASSERT_TRUE(mesh.has_vertex_normals());
    // Every value is 100: the whole grain survives clipping.
    const Mesh0 surface = Mesh0::from_level_set(layer.grain.levelSet);
    EXPECT_EQ(surface.n_vertices(), 12u);
    EXPECT_EQ(surface.n_faces(), 16u);
}

// Where the curves start or end at the same point an apex replaces the ring;
// the attachment point is then the first point of curveA. Curves closer than
// 2^-52 meet; 2^-52 apart they do not.
TEST(GrainMesh, ApexesWhereTheCurvesMeet) {
    struct Case {
        std::string name;
        std::vector<Vec2d> a;
        std::vector<Vec2d> b;
        bool apexBottom;
        bool apexTop;
        int nVertices;
        std::vector<std::pair<int, Vec3d>> points;
        std::vector<std::pair<int, Triple>> faces;
        int boundary;
    };
    const double tiny = std::ldexp(1.0, -53);
    const double epsilon = std::ldexp(1.0, -52);
    const std::vector<Vec2d> a{{1, 1}, {1, 2}, {1, 3}};
    // clang-format off
    const std::vector<Case> cases{
        // Rings 0-3 (height 1) and 4-7, bottom apex 8 at the frame origin.
        {"start together", a, {{1, 1}, {3, 2}, {3, 3}}, true, false, 9,
         {{0, {0, 1, 0}}, {4, {0, 2, 0}}, {8, {0, 0, 0}}},
         {{0, {0, 1, 4}}, {8, {8, 1, 0}}, {11, {8, 0, 3}}}, 4},
        // Rings 0-3 and 4-7, top apex 8 at the last point of curveA.
        {"end together", a, {{3, 1}, {3, 2}, {1, 3}}, false, true, 9,
         {{0, {0, 0, 0}}, {4, {0, 1, 0}}, {8, {0, 2, 0}}},
         {{8, {8, 4, 5}}, {11, {8, 7, 4}}}, 4},
        // One ring, apexes 4 (bottom) and 5 (top): a closed grain.
        {"both", a, {{1, 1}, {3, 2}, {1, 3}}, true, true, 6,
         {{0, {0, 1, 0}}, {2, {2, 1, 0}}, {4, {0, 0, 0}}, {5, {0, 2, 0}}},
         {{0, {4, 1, 0}}, {3, {4, 0, 3}}, {4, {5, 0, 1}}, {7, {5, 3, 0}}}, 0},
        {"start 2^-53 apart", {{0, 0}, {0, 1}, {0, 2}}, {{tiny, 0}, {2, 1}, {2, 2}}, true, false, 9,
         {{8, {0, 0, 0}}}, {}, 4},
        {"start 2^-52 apart", {{0, 0}, {0, 1}, {0, 2}}, {{epsilon, 0}, {2, 1}, {2, 2}}, false, false,
         12, {{2, {epsilon, 0, 0}}}, {}, 8},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Layer layer = grainLayer(c.a, c.b);
        layer.build_grain_mesh();
        const Mesh4& mesh = layer.grain.levelSet;
        EXPECT_EQ(mesh.apexBottom, c.apexBottom);
        EXPECT_EQ(mesh.apexTop, c.apexTop);
        ASSERT_EQ(static_cast<int>(mesh.n_vertices()), c.nVertices);
        const int nRings = (c.nVertices - c.apexBottom - c.apexTop) / 4;
        EXPECT_EQ(static_cast<int>(mesh.n_faces()),
                  (2 * (nRings - 1) + c.apexBottom + c.apexTop) * 4);
        for (const auto& [i, expected] : c.points)
            EXPECT_EQ(point(mesh, i), expected) << "vertex " << i;
        for (const auto& [f, corners] : c.faces)
            EXPECT_EQ(face(mesh, f), corners) << "face " << f;
        EXPECT_EQ(boundaryHalfedges(mesh), c.boundary);
        for (const auto v : mesh.vertices())
            EXPECT_EQ(mesh.data(v).tag, 0);
    }
}

// The frame: origin at the point of curveA nearest to the middle of the two
// first points (the last of equally near ones), x the averaged right-hand
// normal there, y along the curve. Ring i's first vertex (the cross-section's
// leftmost point) lies on A_i, its third (the rightmost) on B_i.
TEST(GrainMesh, GrainFrame) {
    struct Case {
        std::string name;
        std::vector<Vec2d> a;
        std::vector<Vec2d> b;
        Vec2d origin;
        Vec2d xAxis;
    };
    const double s = std::sqrt(0.5);
    const std::vector<Case> cases{
        {"first point, upwards",
         {{0, 0}, {0, 1}, {0, 2}},
         {{1, 0}, {1, 1}, {1, 2}},
         {0, 0},
         {1, 0}},
        // Bent at the attachment point: the normals (1, -1) / sqrt 2 and
        // (-1, -1) / sqrt 2 average to (0, -1).
        {"corner in the middle",
         {{0, 0}, {1, 1}, {2, 0}},
         {{2, 1}, {1, 0}, {2, -1}},
         {1, 1},
         {0, -1}},
        // Equally near A_0 and A_1: A_1 wins.
        {"tie", {{0, 0}, {0, 1}, {0, 2}}, {{0, 1}, {1, 1}, {1, 2}}, {0, 1}, {1, 0}},
        // The last point: only the incoming segment, pointing along -x.
        {"last point", {{4, 0}, {2, 0}, {0, 0}}, {{-4, 0}, {0, 1}, {-1, 1}}, {0, 0}, {0, 1}},
        {"diagonal, repeated point",
         {{0, 0}, {1, 1}, {1, 1}, {2, 2}},
         {{2, 0}, {2, 1}, {3, 2}, {3, 3}},
         {1, 1},
         {s, -s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Layer layer = grainLayer(c.a, c.b);
        layer.build_grain_mesh();
        const Mesh4& mesh = layer.grain.levelSet;
        ASSERT_EQ(mesh.n_vertices(), 4 * c.a.size());
        const Vec2d yAxis = Tamb::perp(c.xAxis);
        const auto toFrame = [&](const Vec2d& p) {
            return Vec3d(Tamb::dot(c.xAxis, p - c.origin), Tamb::dot(yAxis, p - c.origin), 0.0);
        };
        for (std::size_t i = 0; i < c.a.size(); ++i) {
            SCOPED_TRACE("ring " + std::to_string(i));
            expectNear(point(mesh, 4 * static_cast<int>(i)), toFrame(c.a[i]));
            expectNear(point(mesh, 4 * static_cast<int>(i) + 2), toFrame(c.b[i]));
        }
    }
}

// The cross-section's leftmost point (the first of equals) goes to (0, 0),
// its rightmost to (1, 0), the rest rotates and scales with them. On a unit
// segment along x the ring vertex of h' is (h'.x, 0, -h'.y).
TEST(GrainMesh, CrossSectionNormalised) {
    struct Case {
        std::string name;
        std::vector<Vec2d> h;
        std::vector<Vec2d> mapped;
    };
    const std::vector<Case> cases{
        {"from (2, 0) to (4, 0)", diamond, {{0, 0}, {0.5, -0.5}, {1, 0}, {0.5, 0.5}}},
        {"ties",
         {{0, 1}, {1, -1}, {2, 1}, {0, -1}, {2, -1}},
         {{0, 0}, {0.5, -1}, {1, 0}, {0, -1}, {1, -1}}},
        {"tilted chord",
         {{0, 0}, {1, 2}, {2, 2}, {1, 0}},
         {{0, 0}, {0.75, 0.25}, {1, 0}, {0.25, -0.25}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Layer layer = grainLayer({{0, 0}, {0, 1}}, {{1, 0}, {1, 1}}, c.h);
        layer.build_grain_mesh();
        const Mesh4& mesh = layer.grain.levelSet;
        ASSERT_EQ(mesh.n_vertices(), 2 * c.h.size());
        for (std::size_t k = 0; k < c.mapped.size(); ++k)
            expectNear(point(mesh, static_cast<int>(k)), {c.mapped[k][0], 0.0, -c.mapped[k][1]});
    }
}

// A closed grain from curves drawn upwards with curveB on the right and a
// counter-clockwise cross-section faces outwards, and moving or turning the
// drawing in its plane gives the same grain.
TEST(GrainMesh, NormalsPointOutwardsAndFrameFollowsTheDrawing) {
    std::vector<Vec2d> circle;
    for (int k = 0; k < 12; ++k) {
        const double angle = std::numbers::pi + 2.0 * std::numbers::pi * k / 12;
        circle.push_back({std::cos(angle), std::sin(angle)});
    }
    const std::vector<Vec2d> a{{0, 0}, {0, 1}, {0, 2}, {0, 3}};
    const std::vector<Vec2d> b{{0, 0}, {1, 1}, {1.5, 2}, {0, 3}};
    Layer layer = grainLayer(a, b, circle);
    layer.build_grain_mesh();
    const Mesh4& mesh = layer.grain.levelSet;
    ASSERT_EQ(mesh.n_vertices(), 2u * 12 + 2);
    EXPECT_EQ(boundaryHalfedges(mesh), 0);

    Vec3d centre(0, 0, 0);
    for (const auto v : mesh.vertices())
        centre += toVec3d(mesh.point(v));
    centre /= static_cast<double>(mesh.n_vertices());
    for (const auto f : mesh.faces()) {
        Vec3d middle(0, 0, 0);
        for (const auto v : mesh.fv_range(f))
            middle += toVec3d(mesh.point(v)) / 3.0;
        EXPECT_GT(Tamb::dot(toVec3d(mesh.normal(f)), middle - centre), 0.0) << "face " << f.idx();
    }
    for (const auto v : mesh.vertices())
        EXPECT_GT(Tamb::dot(toVec3d(mesh.normal(v)), toVec3d(mesh.point(v)) - centre), 0.0)
            << "vertex " << v.idx();

    const double angle = 0.7;
    const auto moved = [angle](const std::vector<Vec2d>& points) {
        std::vector<Vec2d> result;
        for (const auto& p : points)
            result.push_back({std::cos(angle) * p[0] - std::sin(angle) * p[1] + 5.0,
                              std::sin(angle) * p[0] + std::cos(angle) * p[1] - 3.0});
        return result;
    };
    Layer turned = grainLayer(moved(a), moved(b), circle);
    turned.build_grain_mesh();
    ASSERT_EQ(turned.grain.levelSet.n_vertices(), mesh.n_vertices());
    for (const auto v : mesh.vertices())
        expectNear(toVec3d(turned.grain.levelSet.point(v)), toVec3d(mesh.point(v)), 1e-9);
}

// Input without a grain prints one line and leaves the level set empty, even
// where a grain was built before.
TEST(GrainMesh, RefusedInputLeavesAnEmptyLevelSet) {
    struct Case {
        std::string name;
        std::vector<Vec2d> a;
        std::vector<Vec2d> b;
        std::vector<Vec2d> h;
        std::string reason;
    };
    const std::vector<Vec2d> a{{0, 0}, {0, 1}};
    const std::vector<Vec2d> b{{1, 0}, {1, 1}};
    const std::vector<Case> cases{
        {"different counts",
         a,
         {{1, 0}, {1, 1}, {1, 2}},
         diamond,
         "the outline curves have different point counts"},
        {"empty curves", {}, {}, diamond, "the outline curves have fewer than 2 points"},
        {"one point each",
         {{0, 0}},
         {{1, 0}},
         diamond,
         "the outline curves have fewer than 2 points"},
        {"no cross-section", a, b, {}, "the horizontal curve has fewer than 3 points"},
        {"two-point cross-section",
         a,
         b,
         {{0, 0}, {1, 0}},
         "the horizontal curve has fewer than 3 points"},
        {"cross-section without width",
         a,
         b,
         {{1, 0}, {1, 1}, {1, 2}},
         "the horizontal curve has no two points of different x"},
        {"NaN in curveA",
         {{0, 0}, {notANumber, 1}},
         b,
         diamond,
         "grain curve coordinates are not finite"},
        {"infinity in curveB",
         a,
         {{1, 0}, {1, -infinity}},
         diamond,
         "grain curve coordinates are not finite"},
        {"NaN in the cross-section",
         a,
         b,
         {{0, 0}, {1, notANumber}, {2, 0}},
         "grain curve coordinates are not finite"},
        {"curveA one point repeated",
         {{0, 0}, {0, 0}},
         b,
         diamond,
         "the outline curve has no direction at the attachment point"},
        {"curveA doubling back",
         {{0, 1}, {0, 0}, {0, 1}},
         {{0, -1}, {1, 0}, {1, 1}},
         diamond,
         "the outline curve has no direction at the attachment point"},
        {"same curves of two points", a, a, diamond,
         "the outline curves meet at both ends and give no ring"},
        {"cross-section beyond the double range",
         a,
         b,
         {{-1e308, 0}, {0, 1e308}, {1e308, 0}},
         "grain coordinates overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Layer layer = grainLayer({{0, 0}, {0, 1}, {0, 2}}, {{1, 0}, {1, 1}, {1, 2}});
        layer.build_grain_mesh();
        ASSERT_GT(layer.grain.levelSet.n_vertices(), 0u);
        layer.grain.curveA = polyline(c.a);
        layer.grain.curveB = polyline(c.b);
        layer.grain.horizontalCurve = polyline(c.h, true);
        const ConsoleCapture console;
        layer.build_grain_mesh();
        EXPECT_EQ(console.out(), "build_grain_mesh: " + c.reason + "; no surface generated\n");
        EXPECT_EQ(layer.grain.levelSet.n_vertices(), 0u);
        EXPECT_EQ(layer.grain.levelSet.n_faces(), 0u);
        EXPECT_EQ(Mesh0::from_level_set(layer.grain.levelSet).n_faces(), 0u);
    }
}
