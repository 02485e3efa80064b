// The vertex pick along a ray: nearest face, corner with the largest weight,
// ties, and hits behind the eye.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "app/states/vertex_pick.h"
#include "mesh_fixtures_app.h"
#include "tests/support/test_meshes.h"
#include "util/geometry_queries.h"
#include "util/random.h"

namespace {

using app_fixtures::make_mesh;
using Tamb::Vec3d;

// Unit square at z = 0 split along its diagonal 0-2; the second face is
// given as (2, 3, 0), so its loop starts at vertex 2.
Mesh0 split_square() {
    return make_mesh<Mesh0>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 3, 0}});
}

// The same triangle twice on separate vertices (0-2 and 3-5), and one at z = 1.
Mesh0 stacked(bool nearFirst) {
    const std::vector<Vec3d> low = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    const std::vector<Vec3d> high = {{0, 0, 1}, {2, 0, 1}, {0, 2, 1}};
    std::vector<Vec3d> points = nearFirst ? high : low;
    const auto& second = nearFirst ? low : high;
    points.insert(points.end(), second.begin(), second.end());
    return make_mesh<Mesh0>(points, {{0, 1, 2}, {3, 4, 5}});
}

struct PickCase {
    std::string name;
    Mesh0 mesh;
    Vec3d origin;
    Vec3d direction;
    int expected;
    double distance; // checked when expected >= 0
};

TEST(VertexPick, Table) {
    const Vec3d down(0, 0, -1);
    const std::vector<PickCase> cases = {
        {"empty mesh", Mesh0(), {0.5, 0.5, 5}, down, -1, 0},
        {"miss outside the square", split_square(), {2, 2, 5}, down, -1, 0},
        {"inside the first face, nearest its corner 1", split_square(), {0.9, 0.2, 5}, down, 1, 5},
        {"inside the second face, nearest its corner 3", split_square(), {0.1, 0.8, 5}, down, 3, 5},
        // On the shared diagonal both faces weigh 0.5 / 0.5: the later face
        // wins and its first corner in loop order is vertex 2.
        {"middle of the shared edge", split_square(), {0.5, 0.5, 5}, down, 2, 5},
        {"exactly at a corner", split_square(), {1, 0, 5}, down, 1, 5},
        {"middle of an outer edge: first corner in loop order", split_square(), {0.5, 0, 5}, down, 0, 5},
        {"parallel to the face", split_square(), {-1, 0.5, 0}, {1, 0, 0}, -1, 0},
        {"stacked, near face first", stacked(true), {0.2, 0.2, 5}, down, 0, 4},
        {"stacked, near face second", stacked(false), {0.2, 0.2, 5}, down, 3, 4},
        // The eye between the two faces: the one behind it does not count.
        {"eye between stacked faces", stacked(true), {0.2, 0.2, 0.5}, down, 3, 0.5},
        {"looking away from every face", split_square(), {0.5, 0.5, 5}, {0, 0, 1}, -1, 0},
        {"face through the eye", split_square(), {0.5, 0.2, 0}, down, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double distance = -123.0;
        EXPECT_EQ(pick_vertex_ray(c.mesh, c.origin, c.direction, &distance), c.expected);
        if (c.expected >= 0) {
            EXPECT_NEAR(distance, c.distance, 1e-12);
        } else {
            EXPECT_EQ(distance, -123.0);
        }
    }
}

// Equal distances: the later face in index order wins, so the same triangle
// given twice picks on its second copy.
TEST(VertexPick, EqualDistanceGoesToLaterFace) {
    const std::vector<Vec3d> tri = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    std::vector<Vec3d> points = tri;
    points.insert(points.end(), tri.begin(), tri.end());
    const Mesh0 twice = make_mesh<Mesh0>(points, {{0, 1, 2}, {3, 4, 5}});
    EXPECT_EQ(pick_vertex_ray(twice, {1.5, 0.2, 3}, {0, 0, -1}), 4);
}

// An eye outside the mesh sees the same result from either side.
TEST(VertexPick, BackSideIsHitToo) {
    const Mesh0 square = split_square();
    EXPECT_EQ(pick_vertex_ray(square, {0.9, 0.2, -5}, {0, 0, 1}), 1);
}

// The rule straight, every face through the exact test: the oracle for the
// quick rejection inside pick_vertex_ray.
int reference_pick(const Mesh0& mesh, const Vec3d& o, const Vec3d& d) {
    double best = std::numeric_limits<double>::max();
    int result = -1;
    for (const auto f : mesh.faces()) {
        auto h = mesh.halfedge_handle(f);
        int idx[3];
        Vec3d p[3];
        for (int i = 0; i < 3; ++i, h = mesh.next_halfedge_handle(h)) {
            idx[i] = mesh.to_vertex_handle(h).idx();
            p[i] = toVec3d(mesh.point(mesh.to_vertex_handle(h)));
        }
        Tamb::Vec2d a(0.0, 0.0);
        Vec3d w(0.0, 0.0, 0.0);
        Tamb::intersectRayTriangle(o, o + d, p[0], p[1], p[2], a, w);
        if (w[0] < 0 || w[1] < 0 || w[2] < 0)
            continue;
        int c = -1;
        double largest = 0.0;
        for (int i = 0; i < 3; ++i)
            if (w[i] > largest)
                largest = w[i], c = i;
        const double t = 1.0 - a[0];
        if (c < 0 || t <= 0.0)
            continue;
        if (t <= best)
            best = t, result = idx[c];
    }
    return result;
}

// rings x segments quads, the poles kept apart as small rings.
Mesh0 uv_sphere(int rings, int segments) {
    Mesh0 mesh = test_meshes::build<Mesh0>(test_meshes::poleless_sphere_shape(rings, segments, 0.01));
    mesh.request_face_normals();
    mesh.request_vertex_normals();
    mesh.update_normals();
    return mesh;
}

// Random rays, rays aimed exactly at vertices and edge middles, and grazing
// rays in the plane of a face all pick as the plain rule does.
TEST(VertexPick, QuickRejectionKeepsTheResult) {
    const Mesh0 sphere = uv_sphere(12, 16);
    Tamb::srand(7);
    const auto unit = [] { return 2.0 * Tamb::rand() / Tamb::RandMax - 1.0; };
    std::vector<std::pair<Vec3d, Vec3d>> rays;
    for (int i = 0; i < 1500; ++i) {
        const Vec3d o(3 * unit(), 3 * unit(), 3 * unit());
        const Vec3d target(unit(), unit(), unit());
        rays.push_back({o, target});
    }
    for (const auto v : sphere.vertices())
        rays.push_back({{0.1, 0.2, 4.0}, toVec3d(sphere.point(v))});
    for (const auto e : sphere.edges()) {
        const auto h = sphere.halfedge_handle(e, 0);
        const Vec3d mid = 0.5 * (toVec3d(sphere.point(sphere.from_vertex_handle(h))) +
                                 toVec3d(sphere.point(sphere.to_vertex_handle(h))));
        rays.push_back({{-4.0, 0.3, 0.2}, mid});
        // Along the edge itself, from outside: grazing every face beside it.
        const Vec3d along = toVec3d(sphere.point(sphere.to_vertex_handle(h))) - mid;
        rays.push_back({mid - 3.0 * along, mid});
    }
    int hits = 0;
    for (std::size_t i = 0; i < rays.size(); ++i) {
        Vec3d d = rays[i].second - rays[i].first;
        d.normalize();
        const int expected = reference_pick(sphere, rays[i].first, d);
        EXPECT_EQ(pick_vertex_ray(sphere, rays[i].first, d), expected) << "ray " << i;
        hits += expected >= 0 ? 1 : 0;
    }
    EXPECT_GT(hits, 500);
}

} // namespace
