/*
 * Tests the culling predicates for triangle clusters, pmvc_may_face and pmvc_may_show_in_face, and
 * the grouping of a triangle soup into clusters by group_pmvc_clusters. Each predicate is checked
 * against a table of hand-placed cases; a case whose answer is unsure must come back true, so that
 * only clusters that surely cannot be seen are skipped. The grouping tests seed Tamb::rand so that
 * every run builds the same soup. They then check the layout of the returned index and source
 * buffers, and check that every cluster skipped as facing away really holds no triangle facing the
 * eye.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "browsing/interior/pmvc_clusters.h"
#include "util/random.h"

namespace {

using Tamb::Vec3d;

constexpr double Pi = std::numbers::pi;

// Builds a cluster from its bounding sphere (center, radius) and its cone of normals (axis, spread
// in radians); first and count keep their defaults, as these tests read only the sphere and cone.
PmvcCluster cluster(Vec3d center, double radius, Vec3d axis, double spread) {
    PmvcCluster c;
    c.center = center;
    c.radius = radius;
    c.axis = axis;
    c.spread = spread;
    return c;
}

// ---- facing ----

TEST(PmvcClusterFacing, SkipsOnlyClustersSeenWhollyFromBehind) {
    struct Case {
        const char* what;
        PmvcCluster cluster;
        Vec3d eye;
        bool mayFace;
    };
    const Vec3d up(0, 0, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An eye inside or on the sphere, a NaN centre and an infinite radius all give true. The cone
    // cases bracket a right angle: straight behind is 180 degrees from the axis, beyond 90 + 89
    // but within 90 + 91. Sideways, (10, 0, -9) lies acos(-9 / 13.45), about 132 degrees, from up,
    // within 90 + 45.
    const Case cases[] = {
        {"flat, eye in front", cluster({0, 0, 0}, 1, up, 0), {0, 0, 5}, true},
        {"flat, eye behind", cluster({0, 0, 0}, 1, up, 0), {0, 0, -5}, false},
        {"flat, eye behind but beside the disc's edge",
         cluster({0, 0, 0}, 1, up, 0),
         {5, 0, -0.5},
         true},
        {"eye inside the sphere, behind the cone",
         cluster({0, 0, 0}, 1, up, 0),
         {0, 0, -0.99},
         true},
        {"eye on the sphere", cluster({0, 0, 0}, 1, up, 0), {0, 0, -1}, true},
        {"narrow cone, eye far behind",
         cluster({0, 0, 0}, 0.1, up, 80 * Pi / 180),
         {0, 0, -10},
         false},
        {"cone of 89 degrees, eye straight behind",
         cluster({0, 0, 0}, 0.1, up, 89 * Pi / 180),
         {0, 0, -100},
         false},
        {"cone of 91 degrees, eye straight behind",
         cluster({0, 0, 0}, 0.1, up, 91 * Pi / 180),
         {0, 0, -100},
         true},
        {"cone of 180 degrees", cluster({0, 0, 0}, 0.1, up, Pi), {0, 0, -100}, true},
        {"eye within the cone's reach sideways",
         cluster({0, 0, 0}, 0.1, up, 45 * Pi / 180),
         {10, 0, -9},
         true},
        {"not finite", cluster({nan, 0, 0}, 0.1, up, 0), {0, 0, -10}, true},
        {"infinite sphere",
         cluster({0, 0, 0}, std::numeric_limits<double>::infinity(), up, 0),
         {0, 0, -10},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SCOPED_TRACE names the failing case in gtest's output.
        EXPECT_EQ(pmvc_may_face(c.cluster, c.eye), c.mayFace);
    }
}

// A cluster whose normals stray more than a right angle from their mean
// direction gives no facing information: from no direction is it skipped.
TEST(PmvcClusterFacing, NormalsSpreadOverARightAngleAreNeverSkipped) {
    using Triangle = std::array<Vec3d, 3>;
    struct Case {
        const char* what;
        std::vector<Triangle> triangles;
    };
    // A triangle of the plane through the origin with the given unit normal.
    auto facing = [](const Vec3d& n, const Vec3d& at) {
        // Crossing with z, or with x when n lies within about 26 degrees of z, keeps u away from
        // zero; a and b then span the plane with a x b = n, so the triangle at, at + 0.3a, at +
        // 0.3b winds counter-clockwise about n.
        const Vec3d u =
            std::abs(n[2]) < 0.9 ? Tamb::cross(n, Vec3d(0, 0, 1)) : Tamb::cross(n, Vec3d(1, 0, 0));
        const Vec3d a = u / Tamb::length(u);
        const Vec3d b = Tamb::cross(n, a);
        return Triangle{at, at + 0.3 * a, at + 0.3 * b};
    };
    const Vec3d up(0, 0, 1);
    // Lies in the xz-plane, so the fan's normals differ by 120 degrees, more than a right angle.
    const Vec3d tilted(std::sin(2 * Pi / 3), 0, std::cos(2 * Pi / 3)); // 120 degrees from up
    std::vector<Triangle> fan;
    for (int i = 0; i < 5; ++i)
        fan.push_back(facing(up, Vec3d(0.1 * i, 0, 0)));
    fan.push_back(facing(tilted, Vec3d(0, 0.2, 0)));
    // Alternate corners of a cube; the tetrahedron's four face normals point in four directions
    // that no cone of a right angle or less can hold.
    const Vec3d t[4] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    const Case cases[] = {
        {"closed tetrahedron",
         {{t[0], t[1], t[2]}, {t[0], t[3], t[1]}, {t[0], t[2], t[3]}, {t[1], t[3], t[2]}}},
        {"five up, one 120 degrees away", fan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PmvcClusterInput input;
        for (const Triangle& triangle : c.triangles) {
            // Each triangle gets three fresh points, so no corner is shared between triangles.
            const unsigned first = static_cast<unsigned>(input.points.size());
            for (const Vec3d& p : triangle)
                input.points.push_back(Tamb::Vec3f(p));
            input.triangles.push_back({first, first + 1, first + 2});
        }
        // With 1 as the argument the test expects exactly two clusters, each checked for a spread
        // over a right angle.
        const PmvcClusterSet set = group_pmvc_clusters(input, 1);
        ASSERT_EQ(set.clusters.size(), 2u);
        for (const PmvcCluster& cluster : set.clusters) {
            EXPECT_GT(cluster.spread, Pi / 2.0);
            for (int i = 0; i < 200; ++i) {
                // Eyes all round, far out.
                const double z = 1.0 - 2.0 * (i + 0.5) / 200.0;
                const double phi = i * Pi * (3.0 - std::sqrt(5.0));
                const double s = std::sqrt(1.0 - z * z);
                EXPECT_TRUE(pmvc_may_face(
                    cluster, Vec3d(50 * s * std::cos(phi), 50 * s * std::sin(phi), 50 * z)));
            }
        }
    }
}

// ---- cube views ----

TEST(PmvcClusterView, SkipsOnlySpheresWhollyOutsideTheView) {
    struct Case {
        const char* what;
        Vec3d center;
        double radius;
        int face;
        bool mayShow;
    };
    // Eye at the origin, near 0.01, far 10. Face 0 looks along +x, 3 along +y,
    // 2 along -x, 4 along +z.
    const Case cases[] = {
        {"ahead", {5, 0, 0}, 0.5, 0, true},
        {"behind", {-5, 0, 0}, 0.5, 0, false},
        {"on the border of +x and +y, seen from +x", {3, 3, 0}, 0.1, 0, true},
        {"on the border of +x and +y, seen from +y", {3, 3, 0}, 0.1, 3, true},
        {"on the border of +x and +y, seen from -x", {3, 3, 0}, 0.1, 2, false},
        {"just outside the +x view", {3, 3.3, 0}, 0.2, 0, false},
        {"touching the +x view by its radius", {3, 3.3, 0}, 0.25, 0, true},
        {"corner of +x, +y and +z", {2, 2, 2}, 0.01, 4, true},
        {"beyond the far plane", {10.6, 0, 0}, 0.5, 0, false},
        {"straddling the far plane", {10.4, 0, 0}, 0.5, 0, true},
        {"nearer than the near plane", {0.004, 0, 0}, 0.005, 0, false},
        {"around the eye", {0, 0, 0}, 0.5, 2, true},
        {"not finite", {std::numeric_limits<double>::quiet_NaN(), 0, 0}, 0.5, 0, true},
    };
    // Each face's view is a right-angled pyramid: the +x face keeps |y| <= x. The centre (3, 3.3,
    // 0) lies 0.3 / sqrt 2, about 0.212, outside the plane y = x, so radius 0.2 misses the view
    // and 0.25 reaches it. Likewise 10.6 - 0.5 lies past the far plane at 10, while 10.4 - 0.5
    // does not, and 0.004 + 0.005 stays nearer than 0.01.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A spread of Pi leaves facing no say, so only the view decides.
        EXPECT_EQ(pmvc_may_show_in_face(cluster(c.center, c.radius, Vec3d(0, 0, 1), Pi),
                                        Vec3d(0, 0, 0), c.face, 0.01, 10.0),
                  c.mayShow);
    }
}

// ---- grouping, against random triangle soups ----

double random01() {
    // Scales Tamb::rand() by Tamb::RandMax into a unit range.
    return static_cast<double>(Tamb::rand()) / Tamb::RandMax;
}

// Three fresh points per triangle, within 0.3 of a base in [-2, 2] on each axis, so triangle t
// owns points 3t to 3t + 2.
PmvcClusterInput randomSoup(int triangles) {
    PmvcClusterInput input;
    for (int t = 0; t < triangles; ++t) {
        const Vec3d base(4 * random01() - 2, 4 * random01() - 2, 4 * random01() - 2);
        for (int k = 0; k < 3; ++k) {
            const Vec3d p = base + Vec3d(0.3 * random01(), 0.3 * random01(), 0.3 * random01());
            input.points.push_back(Tamb::Vec3f(p));
        }
        const unsigned first = static_cast<unsigned>(3 * t);
        input.triangles.push_back({first, first + 1, first + 2});
    }
    return input;
}

TEST(PmvcClusterGrouping, EveryTriangleOnceFrontAndOnceReversedInDisjointRanges) {
    // A fixed seed makes the soup, and any failure, repeat from run to run.
    Tamb::srand(7);
    const PmvcClusterInput input = randomSoup(300);
    for (const int g : {1, 4, 16}) {
        SCOPED_TRACE(g);
        const PmvcClusterSet set = group_pmvc_clusters(input, g);
        // Six indices per triangle: a front copy and a reversed copy of three corners each.
        ASSERT_EQ(set.indices.size(), 6 * input.triangles.size());
        // Ranges tile the index buffer in order, front copies first; each
        // cluster's vertices form a block of their own above the previous one.
        unsigned next = 0;
        unsigned blockEnd = 0;
        // Set once a back copy appears; it must stay set through every later cluster.
        bool inBack = false;
        std::vector<int> seenFront(input.triangles.size(), 0);
        std::vector<int> seenBack(input.triangles.size(), 0);
        for (const PmvcCluster& c : set.clusters) {
            EXPECT_EQ(c.first, next);
            EXPECT_GT(c.count, 0u);
            next += c.count;
            const auto [low, high] = std::minmax_element(set.indices.begin() + c.first,
                                                         set.indices.begin() + c.first + c.count);
            // If one cluster's vertices run from 0 to 11, blockEnd becomes 12, and the next
            // cluster's lowest index must be exactly 12.
            EXPECT_EQ(*low, blockEnd);
            blockEnd = *high + 1;
            for (unsigned i = c.first; i < c.first + c.count; i += 3) {
                ASSERT_LT(set.indices[i], set.sources.size());
                // Output vertices at or above backStart belong to reversed copies; sources maps
                // each output vertex back to its input point.
                const bool isBack = set.indices[i] >= set.backStart;
                EXPECT_TRUE(!inBack || isBack) << "a front copy after the back copies";
                inBack = isBack;
                const std::array<unsigned, 3> corners = {set.sources[set.indices[i]],
                                                         set.sources[set.indices[i + 1]],
                                                         set.sources[set.indices[i + 2]]};
                // A reversed copy swaps only the last two corners, so the first corner is 3t for
                // both copies: triangle 5 gives 15, 16, 17 in front and 15, 17, 16 behind.
                const unsigned t = corners[0] / 3; // the soup's triangle t owns points 3t .. 3t+2
                const std::array<unsigned, 3> expected =
                    isBack ? std::array<unsigned, 3>{3 * t, 3 * t + 2, 3 * t + 1}
                           : std::array<unsigned, 3>{3 * t, 3 * t + 1, 3 * t + 2};
                EXPECT_EQ(corners, expected);
                ++(isBack ? seenBack : seenFront)[t];
                // The sphere holds every vertex.
                for (const unsigned corner : corners)
                    EXPECT_LE(Tamb::length(Vec3d(input.points[corner]) - c.center), c.radius);
            }
        }
        EXPECT_EQ(next, set.indices.size());
        // Every output vertex then falls inside some cluster's block.
        EXPECT_EQ(blockEnd, set.sources.size());
        EXPECT_EQ(seenFront, std::vector<int>(input.triangles.size(), 1));
        EXPECT_EQ(seenBack, std::vector<int>(input.triangles.size(), 1));
    }
}

// Whatever the eye, a cluster skipped as facing away holds no triangle (in
// the winding of its copy) that faces the eye.
TEST(PmvcClusterGrouping, ASkippedClusterHoldsNoTriangleFacingTheEye) {
    // A different seed gives a soup independent of the previous test's.
    Tamb::srand(11);
    // Triangles with similar normals, so that cones are narrow and skips happen.
    PmvcClusterInput input;
    for (int t = 0; t < 400; ++t) {
        const Vec3d base(4 * random01() - 2, 4 * random01() - 2, 4 * random01() - 2);
        const Vec3d a = base;
        // The edges a to b and a to c run nearly along x and y, so front normals stay near +z and
        // reversed ones near -z, which keeps each cone narrow.
        const Vec3d b = base + Vec3d(0.2, 0.05 * random01(), 0.05 * random01());
        const Vec3d c = base + Vec3d(0.05 * random01(), 0.2, 0.05 * random01());
        for (const Vec3d& p : {a, b, c})
            input.points.push_back(Tamb::Vec3f(p));
        const unsigned first = static_cast<unsigned>(3 * t);
        input.triangles.push_back({first, first + 1, first + 2});
    }
    const PmvcClusterSet set = group_pmvc_clusters(input, 4);
    int skipped = 0;
    for (int e = 0; e < 300; ++e) {
        // Eyes fill [-4, 4] on each axis, so they lie all round the soup as well as among its
        // triangles.
        const Vec3d eye(8 * random01() - 4, 8 * random01() - 4, 8 * random01() - 4);
        for (const PmvcCluster& c : set.clusters) {
            if (pmvc_may_face(c, eye))
                continue;
            ++skipped;
            for (unsigned i = c.first; i < c.first + c.count; i += 3) {
                Vec3d p[3];
                for (int k = 0; k < 3; ++k)
                    p[k] = Vec3d(input.points[set.sources[set.indices[i + k]]]);
                // The normal follows the copy's winding, so a reversed copy is checked against its
                // own side.
                const Vec3d n = Tamb::cross(p[1] - p[0], p[2] - p[0]);
                // Strictly less than zero: an eye in a triangle's plane counts as facing it, so a
                // cluster skipped for such an eye fails the test.
                EXPECT_LT(Tamb::dot(eye - p[0], n), 0.0)
                    << "eye " << e << " cluster at index " << c.first;
            }
        }
    }
    // The test means something only if clusters were skipped at all.
    EXPECT_GT(skipped, 100);
}

} // namespace
