// Clipping a surface to the kept side and chaining its cut outlines: the
// polygon table on one triangle, whole surfaces kept or removed, outlines of
// a closed ring and an open strip, which surfaces get outlines, rows of
// vertices on the cut or a rounding error off it, a face of no area, and the
// chaining order against a plain search of the segment list.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "browsing/cut/cut_context.h"
#include "browsing/cut/cut_distances.h"
#include "browsing/cut/outline_chaining.h"
#include "browsing/scene.h"
#include "browsing/cut/surface_clipping.h"
#include "tests/browsing/cut/cut_fixtures.h"
#include "tests/support/console_capture.h"
#include "tests/support/test_meshes.h"
#include "util/random.h"

namespace {

using Tamb::Vec3d;

// Colours linear in the position, so that an interpolated colour can be
// checked against the point it belongs to.
Vec3d front_of(const Vec3d& p) { return {0.25 + 0.1 * p[0], 0.5 + 0.1 * p[1], 0.2 + 0.1 * p[2]}; }
Vec3d back_of(const Vec3d& p) { return {0.7 - 0.1 * p[1], 0.3 + 0.05 * p[0], 0.4}; }

void paint_linear(Mesh0& mesh) {
    for (const auto v : mesh.vertices()) {
        mesh.data(v).frontColor = front_of(toVec3d(mesh.point(v)));
        mesh.data(v).backColor = back_of(toVec3d(mesh.point(v)));
    }
}

// (0,0,0), (2,0,0), (0,2,0), facing +z, or -z when flipped.
Mesh0 one_triangle(bool flipped) {
    Mesh0 mesh;
    const auto a = mesh.add_vertex(MeshPoint(0, 0, 0));
    const auto b = mesh.add_vertex(MeshPoint(2, 0, 0));
    const auto c = mesh.add_vertex(MeshPoint(0, 2, 0));
    if (flipped)
        mesh.add_face(a, c, b);
    else
        mesh.add_face(a, b, c);
    paint_linear(mesh);
    mesh.request_face_normals();
    mesh.update_face_normals();
    mesh.update_boundary();
    return mesh;
}

// A flat open strip in the xz plane, nx x nz quads of side 1, facing +y.
Mesh0 strip(int nx, int nz) {
    Mesh0 mesh;
    std::vector<Mesh0::VertexHandle> v;
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= nz; ++j)
            v.push_back(mesh.add_vertex(MeshPoint(i, 0, j)));
    auto at = [&](int i, int j) { return v[static_cast<std::size_t>(i * (nz + 1) + j)]; };
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j) {
            mesh.add_face(at(i, j), at(i, j + 1), at(i + 1, j + 1));
            mesh.add_face(at(i, j), at(i + 1, j + 1), at(i + 1, j));
        }
    paint_linear(mesh);
    mesh.request_face_normals();
    mesh.update_face_normals();
    mesh.update_boundary();
    return mesh;
}

// Distances and crossings of a slab cut on the one-surface scene of mesh.
Scene slab_cut(const Mesh0& mesh, int mode, double bottom, double top) {
    Scene scene = cut_fixtures::scene_of(mesh);
    CutContext cut;
    cut.param.mode = mode;
    cut.param.slice_bottom = bottom;
    cut.param.slice_top = top;
    compute_cut_distances(scene, cut);
    return scene;
}

Vec3d point(const Mesh3& mesh, Mesh3::VertexHandle v) { return toVec3d(mesh.point(v)); }

std::array<Vec3d, 3> corners(const Mesh3& mesh, Mesh3::FaceHandle f) {
    std::array<Vec3d, 3> c;
    int k = 0;
    for (const auto v : mesh.fv_range(f))
        c[static_cast<std::size_t>(k++)] = point(mesh, v);
    return c;
}

Vec3d area_vector(const std::array<Vec3d, 3>& c) { return 0.5 * Tamb::cross(c[1] - c[0], c[2] - c[0]); }

double total_area(const Mesh3& mesh) {
    double area = 0.0;
    for (const auto f : mesh.faces())
        area += Tamb::length(area_vector(corners(mesh, f)));
    return area;
}

void expect_near(const Vec3d& a, const Vec3d& b, double tolerance) {
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

// Every vertex belongs to a face, every face has area and faces along normal.
void expect_clean_and_facing(const Mesh3& clipped, const Vec3d& normal) {
    for (const auto v : clipped.vertices())
        EXPECT_FALSE(clipped.is_isolated(v)) << "unused clipped vertex " << v.idx();
    for (const auto f : clipped.faces()) {
        const Vec3d a = area_vector(corners(clipped, f));
        EXPECT_GT(Tamb::length(a), 1e-12) << "face " << f.idx();
        EXPECT_GT(Tamb::dot(a, normal), 0.0) << "face " << f.idx();
    }
}

TEST(ClipSurface, OneTriangleKeepsZeroToThreeCornersAsTheTableSays) {
    struct Case {
        double bottom, top;
        int keptCorners, cutPoints, triangles;
        double area;
    };
    // Kept: bottom <= x <= top. Corners at x = 0, 2, 0.
    const Case cases[] = {
        {3.0, 10.0, 0, 0, 0, 0.0},
        {1.0, 10.0, 1, 2, 1, 0.5},
        {-10.0, 1.0, 2, 2, 2, 1.5},
        {-10.0, 10.0, 3, 0, 1, 2.0},
    };
    for (const bool flipped : {false, true}) {
        const Mesh0 source = one_triangle(flipped);
        const Vec3d normal(0.0, 0.0, flipped ? -1.0 : 1.0);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "kept " << c.keptCorners << (flipped ? ", flipped" : ""));
            Scene scene = slab_cut(source, 1, c.bottom, c.top);
            const Mesh0& mesh = scene.surfaces[0].mesh;
            Mesh3 clipped;
            std::vector<Tamb::Polyline3d> lines;
            clip_surface(clipped, mesh, lines);

            ASSERT_EQ(clipped.n_vertices(), static_cast<std::size_t>(c.keptCorners + c.cutPoints));
            EXPECT_EQ(clipped.n_faces(), static_cast<std::size_t>(c.triangles));
            EXPECT_NEAR(total_area(clipped), c.area, 1e-12);
            expect_clean_and_facing(clipped, normal);
            // Kept corners first, in the source's order.
            int k = 0;
            for (const auto v : mesh.vertices()) {
                if (mesh.data(v).cutDistance >= 0.0) {
                    EXPECT_EQ(point(clipped, Mesh3::VertexHandle(k++)), toVec3d(mesh.point(v)));
                }
            }
            // Cut points on the cut, colours interpolated like the position.
            for (const auto v : clipped.vertices()) {
                const Vec3d p = point(clipped, v);
                if (v.idx() >= c.keptCorners) {
                    EXPECT_TRUE(std::abs(p[0] - c.bottom) < 1e-12 || std::abs(p[0] - c.top) < 1e-12);
                }
                expect_near(clipped.data(v).frontColor, front_of(p), 1e-12);
                expect_near(clipped.data(v).backColor, back_of(p), 1e-12);
            }
            // A one-sided triangle that is neither outermost nor a hole.
            EXPECT_TRUE(lines.empty());
            ASSERT_TRUE(clipped.has_vertex_normals());
            for (const auto v : clipped.vertices())
                expect_near(toVec3d(clipped.normal(v)), normal, 1e-12);
        }
    }
}

TEST(ClipSurface, AWholeSurfaceIsKeptAsItIsOrRemoved) {
    Mesh0 sphere = test_meshes::uv_sphere(6, 8);
    sphere.isOutermost = true;
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "removed");
        Scene scene = keep ? slab_cut(sphere, 2, -2.0, 2.0) : slab_cut(sphere, 2, 3.0, 4.0);
        const Mesh0& mesh = scene.surfaces[0].mesh;
        Mesh3 clipped;
        // Left-overs of an earlier cut must go.
        clipped.add_vertex(MeshPoint(9, 9, 9));
        std::vector<Tamb::Polyline3d> lines;
        clip_surface(clipped, mesh, lines);
        EXPECT_TRUE(lines.empty());
        if (!keep) {
            EXPECT_EQ(clipped.n_vertices(), 0u);
            EXPECT_EQ(clipped.n_faces(), 0u);
            continue;
        }
        ASSERT_EQ(clipped.n_vertices(), mesh.n_vertices());
        ASSERT_EQ(clipped.n_faces(), mesh.n_faces());
        for (const auto v : mesh.vertices()) {
            const Mesh3::VertexHandle w(v.idx());
            EXPECT_EQ(point(clipped, w), toVec3d(mesh.point(v)));
            EXPECT_EQ(clipped.data(w).frontColor, mesh.data(v).frontColor);
            EXPECT_EQ(clipped.data(w).backColor, mesh.data(v).backColor);
        }
        // The same corners in the same turning order.
        for (const auto f : mesh.faces()) {
            std::vector<int> a;
            std::vector<int> b;
            for (const auto v : mesh.fv_range(f))
                a.push_back(v.idx());
            for (const auto v : clipped.fv_range(Mesh3::FaceHandle(f.idx())))
                b.push_back(v.idx());
            std::rotate(b.begin(), std::find(b.begin(), b.end(), a[0]), b.end());
            EXPECT_EQ(a, b) << "face " << f.idx();
        }
    }
}

TEST(ClipSurfaceOutlines, OnlyOutermostHoleAndTwoSidedSurfacesHaveThem) {
    struct Case {
        bool outermost, hole, twoSided;
        std::size_t lines;
    };
    for (const Case& c : {Case{false, false, false, 0}, Case{true, false, false, 1},
                          Case{false, true, false, 1}, Case{false, false, true, 1}}) {
        SCOPED_TRACE(testing::Message() << c.outermost << c.hole << c.twoSided);
        Mesh0 sphere = test_meshes::uv_sphere(6, 8);
        sphere.isOutermost = c.outermost;
        sphere.isHole = c.hole;
        sphere.isTwoSided = c.twoSided;
        Scene scene = slab_cut(sphere, 2, -2.0, 0.3);
        Mesh3 clipped;
        std::vector<Tamb::Polyline3d> lines;
        clip_surface(clipped, scene.surfaces[0].mesh, lines);
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_GT(clipped.n_faces(), 0u);
    }
}

TEST(ClipSurfaceOutlines, AClosedRingListsEveryCutPointOnceFromItsSeed) {
    Mesh0 sphere = test_meshes::uv_sphere(7, 9);
    sphere.isTwoSided = true;
    Scene scene = slab_cut(sphere, 2, -2.0, 0.3);
    const Mesh0& mesh = scene.surfaces[0].mesh;
    Mesh3 clipped;
    std::vector<Tamb::Polyline3d> lines;
    clip_surface(clipped, mesh, lines);
    ASSERT_EQ(lines.size(), 1u);
    const Tamb::Polyline3d& ring = lines[0];
    EXPECT_TRUE(ring.closed);

    // The cut points are the clipped vertices after the kept ones.
    std::size_t kept = 0;
    for (const auto v : mesh.vertices())
        kept += mesh.data(v).cutDistance >= 0.0 ? 1 : 0;
    std::vector<Vec3d> cutPoints;
    for (std::size_t i = kept; i < clipped.n_vertices(); ++i)
        cutPoints.push_back(point(clipped, Mesh3::VertexHandle(static_cast<int>(i))));
    ASSERT_EQ(ring.points.size(), cutPoints.size());
    EXPECT_TRUE(std::is_permutation(ring.points.begin(), ring.points.end(), cutPoints.begin()));
    for (const Vec3d& p : ring.points)
        EXPECT_NEAR(p[1], 0.3, 1e-12);

    // The last face crossed seeds the chain with (H, F) in walking order; the
    // two ends then grow in turn, so the polyline reaches F at the middle and
    // goes on with H.
    Vec3d h;
    Vec3d f;
    for (const auto face : mesh.faces()) {
        std::vector<Vec3d> ends;
        for (const auto he : mesh.fh_range(face)) {
            const auto e = mesh.edge_handle(he);
            if (!mesh.data(e).crossesCut)
                continue;
            const auto h0 = mesh.halfedge_handle(e, 0);
            const double t = mesh.data(e).cutT;
            ends.push_back(t * toVec3d(mesh.point(mesh.to_vertex_handle(h0))) +
                           (1.0 - t) * toVec3d(mesh.point(mesh.from_vertex_handle(h0))));
        }
        if (ends.size() == 2) {
            h = ends[0];
            f = ends[1];
        }
    }
    const std::size_t middle = ring.points.size() / 2;
    expect_near(ring.points[middle - 1], f, 1e-12);
    expect_near(ring.points[middle], h, 1e-12);
}

TEST(ClipSurfaceOutlines, AnOpenStripGivesOneLineFromBorderToBorder) {
    Mesh0 flat = strip(4, 3);
    flat.isTwoSided = true;
    Scene scene = slab_cut(flat, 1, -1.0, 1.5);
    Mesh3 clipped;
    std::vector<Tamb::Polyline3d> lines;
    clip_surface(clipped, scene.surfaces[0].mesh, lines);
    ASSERT_EQ(lines.size(), 1u);
    const Tamb::Polyline3d& line = lines[0];
    EXPECT_FALSE(line.closed);
    // Four edges along x and three diagonals cross x = 1.5.
    ASSERT_EQ(line.points.size(), 7u);
    for (const Vec3d& p : line.points)
        EXPECT_DOUBLE_EQ(p[0], 1.5);
    const bool rising = line.points.back()[2] > line.points.front()[2];
    for (std::size_t i = 1; i < line.points.size(); ++i)
        EXPECT_EQ(line.points[i][2] > line.points[i - 1][2], rising) << "point " << i;
    EXPECT_EQ(std::min(line.points.front()[2], line.points.back()[2]), 0.0);
    EXPECT_EQ(std::max(line.points.front()[2], line.points.back()[2]), 3.0);
    expect_clean_and_facing(clipped, Vec3d(0.0, 1.0, 0.0));
    EXPECT_NEAR(total_area(clipped), 1.5 * 3.0, 1e-12);
}

TEST(ClipSurface, ARingOfVerticesOnTheCutIsSharedAndClosesTheOutline) {
    const int slices = 8;
    Mesh0 sphere = test_meshes::uv_sphere(6, slices);
    sphere.isOutermost = true;
    // The fourth ring from the top (y = cos(2 pi / 3), vertices 1 + 3 slices
    // on) lies at exactly distance 0 from the slab top.
    const double ringY = sphere.point(Mesh0::VertexHandle(1 + 3 * slices))[1];
    Scene scene = slab_cut(sphere, 2, -2.0, ringY);
    const Mesh0& mesh = scene.surfaces[0].mesh;
    Mesh3 clipped;
    std::vector<Tamb::Polyline3d> lines;
    clip_surface(clipped, mesh, lines);

    // Only the faces below the ring are left, whole; nothing of zero area.
    double below = 0.0;
    for (const auto f : mesh.faces()) {
        bool all = true;
        std::array<Vec3d, 3> c;
        int k = 0;
        for (const auto v : mesh.fv_range(f)) {
            all = all && mesh.data(v).cutDistance >= 0.0;
            c[static_cast<std::size_t>(k++)] = toVec3d(mesh.point(v));
        }
        if (all)
            below += Tamb::length(area_vector(c));
    }
    EXPECT_NEAR(total_area(clipped), below, 1e-12);
    for (const auto v : clipped.vertices())
        EXPECT_FALSE(clipped.is_isolated(v)) << "unused clipped vertex " << v.idx();
    for (const auto f : clipped.faces())
        EXPECT_GT(Tamb::length(area_vector(corners(clipped, f))), 1e-12);
    for (const auto v : clipped.vertices())
        EXPECT_TRUE(std::isfinite(clipped.normal(v)[0]));

    // The outline is the ring itself, each vertex once.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].closed);
    ASSERT_EQ(lines[0].points.size(), static_cast<std::size_t>(slices));
    std::set<std::array<double, 3>> distinct;
    for (const Vec3d& p : lines[0].points) {
        EXPECT_EQ(p[1], ringY);
        distinct.insert({p[0], p[1], p[2]});
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(slices));
}

// An open tube of revolution of radius 1 about the y axis: rings at
// y = 2, 1, ..., 3 - rings of slices vertices at the angles 2 pi j / slices
// (from +z towards +x, as a sweep places them), faces outwards.
Mesh0 tube(int rings, int slices) {
    Mesh0 mesh = test_meshes::build<Mesh0>(test_meshes::falling_tube_shape(rings, slices));
    paint_linear(mesh);
    mesh.request_face_normals();
    mesh.update_face_normals();
    mesh.update_boundary();
    return mesh;
}

// Angle about the y axis from +z towards +x, in [0, 2 pi).
double angle_of(const Vec3d& p) {
    const double theta = std::atan2(p[0], p[2]);
    return theta < 0.0 ? theta + 2.0 * std::numbers::pi : theta;
}

// Cuts whose bounds pass through rows of vertices of a tube of revolution
// (meridians every 45 degrees; those at 90, 180 and 270 degrees lie a
// rounding error off their planes, on either side) or through none. What
// remains is exactly the faces inside the closed kept region, whole, with
// nothing of zero area; a vertex on a bound is outside, so a cut with
// nothing strictly inside leaves no vertex and no outline; outlines run
// along the border of what remains; the mesh library refuses nothing.
TEST(ClipSurface, BoundsThroughRowsOfVerticesKeepExactlyTheFacesInside) {
    const double pi = std::numbers::pi;
    Mesh0 source = tube(5, 8);
    source.isOutermost = true;
    constexpr double tolerance = 1e-12;
    struct Case {
        const char* name;
        int mode;
        double low, high; // slab bounds, or wedge begin and end
    };
    const Case cases[] = {
        {"wedge on a meridian, nothing inside", 4, 0.0, 0.1},
        {"wedge between two meridians", 4, 0.0, pi / 2.0},
        {"wedge between meridians off their planes", 4, pi / 2.0, 1.5 * pi},
        {"wedge ending a rounding error before a meridian", 4, pi / 4.0, std::nextafter(pi, 0.0)},
        {"wedge from a meridian past the last one", 4, 1.75 * pi, 6.2},
        {"x-slice through two meridians", 1, -2.0, 0.0},
        {"x-slice on the other side", 1, 0.0, 2.0},
        {"z-slice through meridians off the plane", 3, -2.0, 0.0},
        {"y-slice to a ring", 2, -5.0, 0.0},
        {"y-slice between two rings", 2, 0.0, 1.0},
        {"y-slice of no thickness on a ring", 2, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Inside the closed kept region, give or take a rounding error.
        const auto inside = [&](const Vec3d& p) {
            const double v = c.mode == 4 ? angle_of(p) : p[static_cast<std::size_t>(c.mode - 1)];
            return c.low - tolerance <= v && v <= c.high + tolerance;
        };
        double expectedArea = 0.0;
        for (const auto f : source.faces()) {
            std::array<Vec3d, 3> k;
            std::size_t i = 0;
            bool all = true;
            for (const auto v : source.fv_range(f)) {
                k[i] = toVec3d(source.point(v));
                all = all && inside(k[i++]);
            }
            if (all)
                expectedArea += Tamb::length(area_vector(k));
        }

        Scene scene = cut_fixtures::scene_of(source);
        CutContext cut;
        cut.param = cut_fixtures::bounded(c.mode, c.low, c.high);
        compute_cut_distances(scene, cut);
        Mesh3 clipped;
        std::vector<Tamb::Polyline3d> lines;
        {
            Tamb::testing::ConsoleCapture console;
            clip_surface(clipped, scene.surfaces[0].mesh, lines);
            EXPECT_EQ(console.err(), "");
            EXPECT_EQ(console.out(), "");
        }

        EXPECT_NEAR(total_area(clipped), expectedArea, 1e-12);
        for (const auto v : clipped.vertices()) {
            EXPECT_FALSE(clipped.is_isolated(v)) << "unused clipped vertex " << v.idx();
            EXPECT_TRUE(clipped.is_manifold(v)) << "vertex " << v.idx();
            EXPECT_TRUE(inside(point(clipped, v))) << "vertex " << v.idx();
        }
        for (const auto f : clipped.faces()) {
            const std::array<Vec3d, 3> k = corners(clipped, f);
            const Vec3d out = k[0] + k[1] + k[2];
            EXPECT_GT(Tamb::length(area_vector(k)), 0.1) << "face " << f.idx();
            EXPECT_GT(Tamb::dot(area_vector(k), Vec3d(out[0], 0.0, out[2])), 0.0) << "face " << f.idx();
        }
        EXPECT_EQ(lines.empty(), expectedArea == 0.0);
        for (const Tamb::Polyline3d& line : lines)
            for (const Vec3d& p : line.points) {
                bool onBorder = false;
                for (const auto v : clipped.vertices())
                    onBorder = onBorder || (clipped.is_boundary(v) && point(clipped, v) == p);
                EXPECT_TRUE(onBorder) << "outline point " << p[0] << " " << p[1] << " " << p[2];
            }
    }
}

// A source face with no area (three corners in a row) under a cut: its two
// cut points fall on one place, and the piece it leaves has no area and no
// normal; it stays out, and so does the cut point only it used.
TEST(ClipSurface, AFaceWithNoAreaLeavesNoPiece) {
    Mesh0 mesh;
    const auto a = mesh.add_vertex(MeshPoint(0, 0, 0));
    const auto b = mesh.add_vertex(MeshPoint(1, 0, 0));
    const auto c = mesh.add_vertex(MeshPoint(2, 0, 0));
    const auto d = mesh.add_vertex(MeshPoint(1, 1, 0));
    mesh.add_face(a, b, d);
    mesh.add_face(b, c, d);
    mesh.add_face(a, c, b);
    paint_linear(mesh);
    mesh.request_face_normals();
    mesh.update_face_normals();
    mesh.update_boundary();
    Scene scene = slab_cut(mesh, 1, -1.0, 0.5);
    Mesh3 clipped;
    std::vector<Tamb::Polyline3d> lines;
    Tamb::testing::ConsoleCapture console;
    clip_surface(clipped, scene.surfaces[0].mesh, lines);
    EXPECT_EQ(console.err(), "");
    // What is left of (a, b, d): the corner at a, down to x = 0.5.
    ASSERT_EQ(clipped.n_faces(), 1u);
    EXPECT_EQ(clipped.n_vertices(), 3u);
    EXPECT_NEAR(total_area(clipped), 0.125, 1e-12);
    expect_clean_and_facing(clipped, Vec3d(0.0, 0.0, 1.0));
    for (const auto v : clipped.vertices())
        expect_near(toVec3d(clipped.normal(v)), Vec3d(0.0, 0.0, 1.0), 1e-12);
}

// The chaining as a plain reading of its rule: search the list from its
// first segment, remove what is used.
std::vector<Tamb::Polyline3d> chain_by_search(std::vector<ChainSegment> list, const std::vector<Vec3d>& points) {
    std::vector<Tamb::Polyline3d> lines;
    auto take = [&](int end, int& other) {
        for (auto s = list.begin(); s != list.end(); ++s)
            if ((*s)[0] == end || (*s)[1] == end) {
                other = (*s)[0] == end ? (*s)[1] : (*s)[0];
                list.erase(s);
                return true;
            }
        return false;
    };
    while (!list.empty()) {
        int h = list.back()[0];
        int f = list.back()[1];
        list.pop_back();
        std::vector<int> front{h};
        std::vector<int> back{f};
        bool closed = false;
        bool frontOpen = true;
        bool backOpen = true;
        while (frontOpen || backOpen) {
            int k = -1;
            if (frontOpen) {
                if (!take(h, k))
                    frontOpen = false;
                else if (k == f)
                    closed = true, frontOpen = backOpen = false;
                else
                    front.push_back(h = k);
            }
            if (backOpen) {
                if (!take(f, k))
                    backOpen = false;
                else if (k == h)
                    closed = true, frontOpen = backOpen = false;
                else
                    back.push_back(f = k);
            }
        }
        Tamb::Polyline3d line;
        line.closed = closed;
        for (auto p = back.rbegin(); p != back.rend(); ++p)
            line.points.push_back(points[static_cast<std::size_t>(*p)]);
        for (const int p : front)
            line.points.push_back(points[static_cast<std::size_t>(p)]);
        lines.push_back(line);
    }
    return lines;
}

TEST(ChainSegments, FollowsTheListOrderEvenWherePointsBranch) {
    // Random graphs on few points, so that points sit in three or more
    // segments; distinct positions, so that no point is merged.
    Tamb::srand(7);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const int n = 3 + Tamb::rand() % 10;
        std::vector<Vec3d> points;
        for (int i = 0; i < n; ++i)
            points.emplace_back(i, i * i, 1.0);
        std::vector<ChainSegment> segments;
        const int count = Tamb::rand() % 25;
        for (int s = 0; s < count; ++s) {
            const int a = Tamb::rand() % n;
            const int b = (a + 1 + Tamb::rand() % (n - 1)) % n;
            segments.push_back({a, b});
        }
        std::vector<Tamb::Polyline3d> lines;
        chain_segments(segments, points, lines);
        const std::vector<Tamb::Polyline3d> expected = chain_by_search(segments, points);
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].closed, expected[i].closed) << "line " << i;
            EXPECT_EQ(lines[i].points, expected[i].points) << "line " << i;
        }
    }
}

TEST(ChainSegments, SmallCases) {
    const std::vector<Vec3d> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}, {6, 5, 5}};
    struct Case {
        const char* name;
        std::vector<ChainSegment> segments;
        std::vector<std::vector<int>> lines; // point indices per line
        std::vector<bool> closed;
    };
    const Case cases[] = {
        {"nothing", {}, {}, {}},
        {"one segment", {{4, 5}}, {{5, 4}}, {false}},
        {"square, seeded from the last", {{0, 1}, {2, 3}, {1, 2}, {3, 0}}, {{1, 0, 3, 2}}, {true}},
        {"open path from the middle", {{0, 1}, {2, 3}, {1, 2}}, {{3, 2, 1, 0}}, {false}},
        {"two chains, last first", {{4, 5}, {0, 1}, {1, 2}}, {{2, 1, 0}, {5, 4}}, {false, false}},
        {"an index outside is ignored", {{0, 1}, {1, 9}, {-1, 0}}, {{1, 0}}, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Tamb::Polyline3d> lines;
        chain_segments(c.segments, points, lines);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::vector<Vec3d> expected;
            for (const int p : c.lines[i])
                expected.push_back(points[static_cast<std::size_t>(p)]);
            EXPECT_EQ(lines[i].points, expected);
            EXPECT_EQ(lines[i].closed, c.closed[i]);
        }
    }
}

} // namespace
