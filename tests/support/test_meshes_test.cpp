// The shared test meshes are what their comments say: counts, open or closed,
// every point on the analytic surface and every face wound outwards. Tests
// compare pictures and counts on them, so a slip here would move many.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_meshes.h"

namespace {

using Tamb::Vec3d;

// One shape and what it must measure up to; the counts are the header's formulas with this case's
// arguments filled in.
struct Case {
    std::string name;
    test_meshes::MeshShape shape;
    std::size_t vertices;
    std::size_t faces;
    // Edges with a face on one side only: the rims of the open tubes and of the poleless sphere,
    // and the outer edge of the grid.
    std::size_t borderEdges;
    // Distance of a point from the analytic surface.
    std::function<double(const Vec3d&)> offSurface;
    // The point of the inside nearest to p, which an outward face faces away from.
    std::function<Vec3d(const Vec3d&)> inside;
};

Vec3d origin(const Vec3d&) { return {0.0, 0.0, 0.0}; }
Vec3d on_y_axis(const Vec3d& p) { return {0.0, p[1], 0.0}; }
// Distance from the sphere of this radius about the origin.
std::function<double(const Vec3d&)> sphere_of(double radius) {
    return [radius](const Vec3d& p) { return std::abs(Tamb::length(p) - radius); };
}
// Distance from the unbounded cylinder of this radius about the y axis, which ignores the height.
std::function<double(const Vec3d&)> tube_of(double radius) {
    return [radius](const Vec3d& p) { return std::abs(std::hypot(p[0], p[2]) - radius); };
}

double off_plane(const Vec3d& p) { return std::abs(p[2]); }

std::vector<Case> cases() {
    const double R = 1.5, r = 0.4;
    // The nearest point of the torus's centre circle in the plane z = 0; rho is never 0 here,
    // since every torus point lies at least R - r = 1.1 from the z axis.
    const auto onRing = [R](const Vec3d& p) {
        const double rho = std::hypot(p[0], p[1]);
        return Vec3d(R * p[0] / rho, R * p[1] / rho, 0.0);
    };
    // For example, uv sphere 6 by 8 has two poles and five rings of 8, so 42 vertices and 80
    // faces. Each open shape has two rims of one ring each, and the 4 by 4 grid has 3 edges on
    // each of its 4 sides.
    return {
        {"uv sphere", test_meshes::uv_sphere_shape(6, 8, 0.7), 2 + 5 * 8, 2 * 8 * 5, 0, sphere_of(0.7), origin},
        {"ring sphere", test_meshes::ring_sphere_shape(8, 5, 0.9), 8 * 5 + 2, 2 * 8 * 5, 0, sphere_of(0.9), origin},
        {"column sphere", test_meshes::column_sphere_shape(5, 7), 5 * 7 + 2, 2 * 7 * 5, 0, sphere_of(1.0), origin},
        {"poleless sphere", test_meshes::poleless_sphere_shape(6, 9, 0.01), 7 * 9, 2 * 6 * 9, 2 * 9, sphere_of(1.0),
         origin},
        {"z sphere", test_meshes::z_sphere_shape(6, 8), 5 * 8 + 2, 2 * 8 * 5, 0, sphere_of(1.0), origin},
        {"icosphere", test_meshes::icosphere_shape(2), 10 * 16 + 2, 20 * 16, 0, sphere_of(1.0), origin},
        {"torus", test_meshes::torus_shape(R, r, 12, 8), 12 * 8, 2 * 12 * 8, 0,
         [=](const Vec3d& p) { return std::abs(Tamb::length(p - onRing(p)) - r); }, onRing},
        {"open tube", test_meshes::open_tube_shape(0.5, 1.0, 10, 4), 5 * 10, 2 * 10 * 4, 2 * 10, tube_of(0.5),
         on_y_axis},
        {"falling tube", test_meshes::falling_tube_shape(5, 8), 5 * 8, 2 * 8 * 4, 2 * 8, tube_of(1.0), on_y_axis},
        {"open cylinder", test_meshes::open_cylinder_shape(12, 6), 12 * 6, 2 * 12 * 5, 2 * 12, tube_of(1.0),
         on_y_axis},
        {"grid", test_meshes::grid_shape(4, -1.0, 1.0), 4 * 4, 2 * 3 * 3, 4 * 3, off_plane,
         [](const Vec3d& p) { return p - Vec3d(0.0, 0.0, 1.0); }},
        {"flipped grid", test_meshes::grid_shape(4, 0.0, 3.0, true), 4 * 4, 2 * 3 * 3, 4 * 3, off_plane,
         [](const Vec3d& p) { return p + Vec3d(0.0, 0.0, 1.0); }},
    };
}

TEST(TestMeshes, CountsSurfaceAndWindingAreAsDescribed) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Mesh0 mesh = test_meshes::build<Mesh0>(c.shape);
        ASSERT_EQ(mesh.n_vertices(), c.vertices);
        ASSERT_EQ(mesh.n_faces(), c.faces); // a refused face is missing here
        // A closed shape must have no boundary edge at all.
        std::size_t border = 0;
        for (const auto e : mesh.edges())
            border += mesh.is_boundary(e) ? 1 : 0;
        EXPECT_EQ(border, c.borderEdges);
        double worstOff = 0.0;
        int inward = 0;
        for (const auto v : mesh.vertices())
            worstOff = std::max(worstOff, c.offSurface(toVec3d(mesh.point(v))));
        for (const auto f : mesh.faces()) {
            std::vector<Vec3d> p;
            for (const auto v : mesh.fv_range(f))
                p.push_back(toVec3d(mesh.point(v)));
            const Vec3d centroid = (p[0] + p[1] + p[2]) / 3.0;
            // The cross product follows the stored corner order, so its sign carries the winding;
            // a face counts as outward when it points away from the inside point nearest its
            // centroid, which for the grids lies one unit below or above the plane.
            const Vec3d normal = Tamb::cross(p[1] - p[0], p[2] - p[0]);
            inward += Tamb::dot(normal, centroid - c.inside(centroid)) > 0.0 ? 0 : 1;
        }
        // 1e-12 leaves room only for rounding, since every point comes straight from the surface's
        // formula.
        EXPECT_LT(worstOff, 1e-12);
        EXPECT_EQ(inward, 0);
    }
}

// The Mesh0 builders keep the shape's points and faces and add what their
// callers draw and cut with.
TEST(TestMeshes, Mesh0BuildersAddNormalsColoursAndFlags) {
    // A radius of 0.5 must change neither the point order nor the colour at the pole.
    const Mesh0 sphere = test_meshes::uv_sphere(6, 8, 0.5, {.twoSided = true, .hole = true});
    const test_meshes::MeshShape shape = test_meshes::uv_sphere_shape(6, 8, 0.5);
    ASSERT_EQ(sphere.n_vertices(), shape.points.size());
    for (const auto v : sphere.vertices())
        EXPECT_EQ(sphere.point(v), shape.points[static_cast<std::size_t>(v.idx())]);
    EXPECT_TRUE(sphere.isTwoSided && sphere.isHole && sphere.closed);
    EXPECT_TRUE(sphere.has_face_normals());
    // Vertex 0 is the top pole at y = radius, so its front red is 0.5 + 0.5 = 1.
    EXPECT_DOUBLE_EQ(sphere.data(Mesh0::VertexHandle(0)).frontColor[0], 1.0); // top pole reddest
    EXPECT_FALSE(test_meshes::uv_sphere(6, 8).isTwoSided);

    // A 6 by 5 wedge has 7 columns of 5 rings, and 4 gaps of 6 quads each.
    const Mesh0 wedge = test_meshes::ring_sphere_wedge(6, 5, 1.0, 1.0);
    EXPECT_EQ(wedge.n_vertices(), 7u * 5u);
    EXPECT_EQ(wedge.n_faces(), 2u * 6u * 4u);
    EXPECT_FALSE(wedge.closed);
    EXPECT_TRUE(wedge.has_vertex_normals());
    EXPECT_TRUE(test_meshes::ring_sphere(6, 5).closed);
    EXPECT_TRUE(test_meshes::shaded_uv_sphere(6, 8, true).has_vertex_normals());
}

} // namespace
