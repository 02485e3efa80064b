// The displayed cut face: sides and regions of slabs through nested two-sided
// spheres and through a folded two-sided sheet, the side and region rules at
// single corners, the flood fill against the pass-by-pass procedure, and the
// colours (outline copies, samples, the interior-colour field on the card).

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "browsing/cut/cut_distances.h"
#include "browsing/cut/cut_face.h"
#include "browsing/cut/cut_face_sides.h"
#include "browsing/scene.h"
#include "tests/browsing/cut/cut_fixtures.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_meshes.h"
#include "util/random.h"
#include "util/random_shuffle.h"

namespace {

using Tamb::Vec2d;
using Tamb::Vec3d;
using Tamb::testing::ConsoleCapture;

const Vec3d White(1.0, 1.0, 1.0);

Scene scene_of(const std::vector<Mesh0>& meshes) {
    Scene scene;
    for (const Mesh0& mesh : meshes) {
        Surface s;
        s.mesh = mesh;
        scene.surfaces.push_back(s);
        if (mesh.n_vertices() > 0) {
            scene.box.grow(mesh.bbox.min);
            scene.box.grow(mesh.bbox.max);
        }
    }
    return scene;
}

// The spreading of regions as one pass after another over the faces in index
// order: the procedure flood_fill_regions must match. Returns the passes.
int flood_fill_by_passes(Mesh2& mesh) {
    int passes = 0;
    bool changed = true;
    while (changed) {
        ++passes;
        changed = false;
        for (const auto f : mesh.faces()) {
            if (mesh.data(f).region != -2)
                continue;
            for (const auto h : mesh.fh_range(f)) {
                const auto g = mesh.opposite_face_handle(h);
                if (g.is_valid() && mesh.data(g).region != -2) {
                    mesh.data(f).region = mesh.data(g).region;
                    changed = true;
                    break;
                }
            }
        }
    }
    for (const auto f : mesh.faces())
        if (mesh.data(f).region == -2)
            mesh.data(f).region = 0;
    return passes;
}

std::vector<int> regions(const Mesh2& mesh) {
    std::vector<int> r;
    for (const auto f : mesh.faces())
        r.push_back(mesh.data(f).region);
    return r;
}

Vec2d centroid_uv(const Scene& scene, Mesh2::FaceHandle f) {
    // cutFace corners sit at their cutMesh points; for a slab normal to y the
    // cut coordinates are (x, z).
    Vec2d sum(0.0, 0.0);
    for (const auto v : scene.cutFace.fv_range(f)) {
        const MeshPoint& p = scene.cutFace.point(v);
        sum = sum + Vec2d(p[0], p[2]);
    }
    return sum / 3.0;
}

// Whether q lies inside the outline of surface s (star-shaped around the uv
// origin): the outline points of s in angular order as a polygon.
bool inside_outline(const Scene& scene, int s, const Vec2d& q) {
    std::vector<std::pair<double, Vec2d>> points;
    for (const auto v : scene.cutMesh.vertices()) {
        const auto& d = scene.cutMesh.data(v);
        if (d.kind == 2 && d.surface == s)
            points.emplace_back(std::atan2(d.uv[1], d.uv[0]), d.uv);
    }
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Vec2d& a = points[i].second;
        const Vec2d& b = points[j].second;
        if ((a[1] > q[1]) != (b[1] > q[1]) && q[0] < (b[0] - a[0]) * (q[1] - a[1]) / (b[1] - a[1]) + a[0])
            inside = !inside;
    }
    return inside;
}

// The dots flood_fill_regions printed: the run of "." right before the
// colour line.
std::size_t dots_before_colours(const std::string& out) {
    const std::size_t line = out.find("computing colors with PMVC (");
    if (line == std::string::npos)
        return 0;
    std::size_t start = line;
    while (start > 0 && out[start - 1] == '.')
        --start;
    return line - start;
}

// ---- cuts through whole scenes (no OpenGL: the colours stay white) ----

class SlabCut : public ::testing::Test {
  protected:
    CutContext cut;

    bool slab(Scene& scene, double top, std::string* out = nullptr) {
        cut.param.mode = 2;
        cut.param.slice_top = top;
        compute_cut_distances(scene, cut);
        ConsoleCapture console;
        const bool made = build_cut_face(cut.param, scene, cut);
        if (out != nullptr)
            *out = console.out();
        return made;
    }

    // The regions and dots of the run match the pass-by-pass procedure on the
    // same sides.
    void expect_flood_fill_like_passes(Scene& scene, const std::string& out) {
        Scene again;
        again.surfaces = scene.surfaces;
        again.cutMesh = scene.cutMesh;
        split_cut_sides(again);
        const int passes = flood_fill_by_passes(again.cutFace);
        EXPECT_EQ(regions(scene.cutFace), regions(again.cutFace));
        EXPECT_EQ(dots_before_colours(out), static_cast<std::size_t>(passes)) << out;
    }
};

TEST_F(SlabCut, OneSidedSphereIsNotDoubledAndEndsInRegionZero) {
    Scene scene = scene_of({test_meshes::uv_sphere(16, 24)});
    std::string out;
    ASSERT_TRUE(slab(scene, 0.3, &out));
    const Mesh1& cutMesh = scene.cutMesh;
    const Mesh2& cutFace = scene.cutFace;
    EXPECT_EQ(cutFace.n_vertices(), cutMesh.n_vertices());
    EXPECT_EQ(cutFace.n_faces(), cutMesh.n_faces());
    for (const auto e : cutMesh.edges())
        EXPECT_NE(cutMesh.data(e).kind, 2);
    for (const auto f : cutFace.faces())
        EXPECT_EQ(cutFace.data(f).region, 0);
    for (const auto f : cutMesh.faces())
        EXPECT_EQ(cutMesh.data(f).cutFaceIndex, f.idx());
    // Exactly the border of the disc is flagged, and it is the outline.
    std::size_t borderEdges = 0;
    for (const auto e : cutFace.edges()) {
        EXPECT_EQ(cutFace.data(e).boundary, cutFace.is_boundary(e) ? 1 : 0);
        borderEdges += cutFace.data(e).boundary;
    }
    std::size_t outlineEdges = 0;
    for (const auto e : cutMesh.edges())
        outlineEdges += cutMesh.data(e).kind == 1;
    EXPECT_EQ(borderEdges, outlineEdges);
    EXPECT_EQ(dots_before_colours(out), 1u) << "no face has a region to give";
    expect_flood_fill_like_passes(scene, out);
}

TEST_F(SlabCut, NestedTwoSidedSpheresGiveARingAndADiscThatShareNoVertex) {
    for (const bool innerIsHole : {false, true}) {
        SCOPED_TRACE(innerIsHole ? "inner sphere is a hole" : "inner sphere is a layer");
        Scene scene = scene_of({test_meshes::uv_sphere(16, 24, 1.0, {.twoSided = true}),
                                test_meshes::uv_sphere(12, 20, 0.5, {.twoSided = true, .hole = innerIsHole})});
        std::string out;
        ASSERT_TRUE(slab(scene, 0.1, &out));
        const Mesh1& cutMesh = scene.cutMesh;
        const Mesh2& cutFace = scene.cutFace;

        // Every outline point is doubled, both copies at its place with its
        // surface's two colours (not sampled, so kept).
        std::size_t doubled = 0;
        int corners = 0;
        for (const auto v : cutMesh.vertices()) {
            const auto& d = cutMesh.data(v);
            if (d.kind == 0)
                continue;
            ASSERT_EQ(d.kind, 2) << "closed surfaces have no border";
            ASSERT_TRUE(d.surface == 0 || d.surface == 1);
            ++doubled;
            const Mesh2::VertexHandle front(d.frontCopy), back(d.backCopy);
            EXPECT_NE(d.frontCopy, d.backCopy);
            EXPECT_EQ(cutFace.point(front), cutMesh.point(v));
            EXPECT_EQ(cutFace.point(back), cutMesh.point(v));
            EXPECT_EQ(cutFace.data(front).onBoundary, 1);
            EXPECT_EQ(cutFace.data(back).onBoundary, 1);
            EXPECT_EQ(cutFace.data(front).color, d.frontColor);
            EXPECT_EQ(cutFace.data(back).color, d.backColor);
            EXPECT_EQ(d.normals.size(), 2u);
            // The front, outside a convex outline, is wider than a half-plane
            // at its corners (where the outline runs straight on, the front
            // is a half-plane and either value is right).
            if (std::abs(cross2(Vec2d(0.0, 0.0), d.directions[0], d.directions[1])) > 1e-6) {
                EXPECT_EQ(d.wideFront, 1) << "corner " << v.idx();
                ++corners;
            }
        }
        EXPECT_EQ(cutFace.n_vertices(), cutMesh.n_vertices() + doubled);
        EXPECT_GE(corners, 24);

        // Regions: the disc inside the inner outline belongs to the inner
        // sphere (-1 as a hole), the ring to the outer one.
        const int discRegion = innerIsHole ? -1 : 1;
        for (const auto f : cutFace.faces()) {
            const bool inDisc = inside_outline(scene, 1, centroid_uv(scene, f));
            EXPECT_EQ(cutFace.data(f).region, inDisc ? discRegion : 0) << "face " << f.idx();
            // A corner on an outline takes the back copy exactly where the
            // face lies inside that outline's sphere.
            for (const auto v : cutFace.fv_range(f)) {
                if (cutFace.data(v).onBoundary == 0)
                    continue;
                bool found = false;
                for (const auto w : cutMesh.vertices()) {
                    const auto& d = cutMesh.data(w);
                    if (d.kind != 2 || (d.frontCopy != v.idx() && d.backCopy != v.idx()))
                        continue;
                    found = true;
                    const bool inside = d.surface == 0 || inDisc;
                    EXPECT_EQ(d.backCopy == v.idx(), inside) << "face " << f.idx() << " corner " << w.idx();
                }
                EXPECT_TRUE(found);
            }
        }
        // The two pieces share no vertex.
        for (const auto v : cutFace.vertices()) {
            std::set<int> around;
            for (const auto f : cutFace.vf_range(v))
                around.insert(cutFace.data(f).region);
            EXPECT_LE(around.size(), 1u) << "vertex " << v.idx();
        }
        expect_flood_fill_like_passes(scene, out);
    }
}

// A two-sided sheet folded along the y axis into a V (its arms along
// directions at +-halfAngle around +z) inside a one-sided sphere: its outline
// in the slab plane has a corner at the crease. The V's narrow wedge is its
// front side when the normals point into it, else the wide rest.
Mesh0 folded_sheet(double halfAngle, bool normalsIntoWedge) {
    Mesh0 mesh;
    const double arm = 0.6;
    const Vec3d d1(arm * std::sin(halfAngle), 0.0, arm * std::cos(halfAngle));
    const Vec3d d2(-arm * std::sin(halfAngle), 0.0, arm * std::cos(halfAngle));
    std::vector<Mesh0::VertexHandle> v;
    for (const double y : {-0.4, 0.4})
        for (const Vec3d& p : {Vec3d(0.0, 0.0, 0.0), d1, d2}) {
            v.push_back(mesh.add_vertex(MeshPoint(p[0], y, p[2])));
            mesh.data(v.back()).frontColor = Vec3d(1.0, 0.0, 0.0);
            mesh.data(v.back()).backColor = Vec3d(0.0, 0.0, 1.0);
        }
    // v: 0 crease low, 1 arm 1 low, 2 arm 2 low, 3 crease high, 4, 5.
    // In this order the normals point out of the wedge.
    auto face = [&](int a, int b, int c) {
        if (normalsIntoWedge)
            mesh.add_face(v[c], v[b], v[a]);
        else
            mesh.add_face(v[a], v[b], v[c]);
    };
    face(0, 3, 4);
    face(0, 4, 1);
    face(0, 2, 5);
    face(0, 5, 3);
    mesh.request_face_normals();
    mesh.update_face_normals();
    mesh.update_boundary();
    mesh.isTwoSided = true;
    return mesh;
}

TEST_F(SlabCut, AFoldedSheetTakesItsFrontCopyOnTheSideItsNormalsFace) {
    struct Case {
        const char* name;
        double halfAngle;
        bool normalsIntoWedge;
        int wideFront;
    };
    for (const Case& c : {Case{"narrow front", 0.5, true, 0}, Case{"wide front", 0.5, false, 1},
                          Case{"nearly flat, narrow front", 1.4, true, 0}, Case{"nearly flat, wide front", 1.4, false, 1}}) {
        SCOPED_TRACE(c.name);
        Scene scene = scene_of({test_meshes::uv_sphere(16, 24), folded_sheet(c.halfAngle, c.normalsIntoWedge)});
        // The normals must point where the case says: the first face's
        // normal towards the other arm's side.
        {
            const Mesh0& sheet = scene.surfaces[1].mesh;
            const Vec3d n = toVec3d(sheet.normal(Mesh0::FaceHandle(0)));
            ASSERT_EQ(n[0] < 0.0, c.normalsIntoWedge);
        }
        ASSERT_TRUE(slab(scene, 0.1));
        const Mesh1& cutMesh = scene.cutMesh;
        const Mesh2& cutFace = scene.cutFace;

        // The crease point: kind 2 at the uv origin, ending two outline edges.
        int crease = -1;
        for (const auto v : cutMesh.vertices())
            if (cutMesh.data(v).kind == 2 && Tamb::length(cutMesh.data(v).uv) < 1e-12)
                crease = v.idx();
        ASSERT_GE(crease, 0);
        EXPECT_EQ(cutMesh.data(Mesh1::VertexHandle(crease)).normals.size(), 2u);
        EXPECT_EQ(cutMesh.data(Mesh1::VertexHandle(crease)).wideFront, c.wideFront);

        // Every outline corner of the sheet takes the copy of the side the
        // face lies on: inside the V's wedge (uv (x, z), arms at +-halfAngle
        // from +z) or outside it.
        std::map<int, int> copyOf; // cutFace vertex -> cutMesh kind 2 vertex
        std::set<int> backCopies;
        for (const auto v : cutMesh.vertices()) {
            const auto& d = cutMesh.data(v);
            if (d.kind != 2)
                continue;
            copyOf[d.frontCopy] = v.idx();
            copyOf[d.backCopy] = v.idx();
            backCopies.insert(d.backCopy);
        }
        int corners = 0;
        for (const auto f : cutFace.faces()) {
            const Vec2d q = centroid_uv(scene, f);
            const bool inWedge = q[1] > 0.0 && std::abs(std::atan2(q[0], q[1])) < c.halfAngle;
            for (const auto v : cutFace.fv_range(f)) {
                if (!copyOf.count(v.idx()))
                    continue;
                ++corners;
                const bool front = !backCopies.count(v.idx());
                EXPECT_EQ(front, inWedge == c.normalsIntoWedge) << "face " << f.idx() << " corner " << v.idx();
                EXPECT_EQ(cutFace.data(v).color, front ? Vec3d(1.0, 0.0, 0.0) : Vec3d(0.0, 0.0, 1.0));
            }
        }
        EXPECT_GT(corners, 8);
        // The sheet is open: it gives no region.
        for (const auto f : cutFace.faces())
            EXPECT_EQ(cutFace.data(f).region, 0);
    }
}

// ---- the rules at single corners, on a hand-made cutMesh ----

// One cutMesh triangle with corners at uv (0, 0), (1, 0), (0, 1) (centroid
// (1/3, 1/3)) and surfaces 0 and 1; each corner's kind, normals and surface
// are set by the case.
struct CutMeshCorner {
    int kind = 0;
    std::vector<Vec2d> normals;
    int wideFront = 0;
    int surface = -1;
};

Scene corner_scene(const CutMeshCorner (&corners)[3], bool closed0, bool closed1, bool hole1) {
    Scene scene = scene_of({Mesh0(), Mesh0()});
    scene.surfaces[0].mesh.closed = closed0;
    scene.surfaces[1].mesh.closed = closed1;
    scene.surfaces[1].mesh.isHole = hole1;
    const Vec2d uv[3] = {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}};
    Mesh1::VertexHandle v[3];
    for (int i = 0; i < 3; ++i) {
        v[i] = scene.cutMesh.add_vertex(MeshPoint(uv[i][0], 0.0, uv[i][1]));
        auto& d = scene.cutMesh.data(v[i]);
        d.uv = uv[i];
        d.kind = corners[i].kind;
        d.normals = corners[i].normals;
        d.directions.assign(corners[i].normals.size(), Vec2d(1.0, 0.0));
        d.wideFront = corners[i].wideFront;
        d.surface = corners[i].surface;
        d.frontColor = Vec3d(0.1 * i, 0.5, 0.5);
        d.backColor = Vec3d(0.1 * i, 0.9, 0.9);
    }
    const auto f = scene.cutMesh.add_face(v[0], v[1], v[2]);
    scene.cutMesh.data(f).centroid = Vec2d(1.0 / 3.0, 1.0 / 3.0);
    return scene;
}

TEST(CutFaceCorners, SideAndRegionFollowTheCornersInHalfedgeOrder) {
    // At corner 0, (1/3, 1/3) - (0, 0) = (1/3, 1/3): these normals put it in
    // front (+), behind (-).
    const Vec2d plusX(1.0, 0.0), minusX(-1.0, 0.0), plusY(0.0, 1.0), minusY(0.0, -1.0);
    struct Case {
        const char* name;
        CutMeshCorner corners[3];
        bool closed0, closed1, hole1;
        bool back[3]; // expected back copy per corner
        int region;   // before the flood fill
    };
    const CutMeshCorner interior{};
    const Case cases[] = {
        {"narrow front, inside both normals", {{2, {plusX, plusY}, 0, 0}, interior, interior}, true, true, false,
         {false, false, false}, -2},
        {"narrow front, outside one normal", {{2, {plusX, minusY}, 0, 0}, interior, interior}, true, true, false,
         {true, false, false}, 0},
        {"wide front, outside one normal", {{2, {plusX, minusY}, 1, 0}, interior, interior}, true, true, false,
         {false, false, false}, -2},
        {"wide front, outside both normals", {{2, {minusX, minusY}, 1, 1}, interior, interior}, true, true, false,
         {true, false, false}, 1},
        {"the back of an open surface gives no region", {{2, {minusX, minusY}, 0, 1}, interior, interior}, true,
         false, false, {true, false, false}, -2},
        {"the back of a hole gives -1", {{2, {minusX, minusY}, 0, 1}, interior, interior}, true, true, true,
         {true, false, false}, -1},
        {"a later corner overrides an earlier one",
         {{2, {minusX, minusY}, 0, 0}, {2, {plusX, minusY}, 0, 1}, interior}, true, true, false, {true, true, false},
         1},
        {"...also with a hole", {{2, {minusX, minusY}, 0, 1}, {2, {plusX, minusY}, 0, 0}, interior}, true, true, true,
         {true, true, false}, 0},
        {"one normal only: its side alone", {{2, {minusX}, 0, 0}, {2, {minusX}, 1, 1}, interior}, true, true, false,
         {true, false, false}, 0},
        {"no normal: not doubled there", {{2, {}, 0, 0}, {2, {}, 1, 1}, interior}, true, true, false,
         {false, false, false}, -2},
        {"a one-sided outline point has one copy", {{1, {}, 0, 0}, interior, interior}, true, true, false,
         {false, false, false}, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene = corner_scene(c.corners, c.closed0, c.closed1, c.hole1);
        split_cut_sides(scene);
        const Mesh1& cutMesh = scene.cutMesh;
        const Mesh2& cutFace = scene.cutFace;
        int copies = 0;
        for (const CutMeshCorner& corner : c.corners)
            copies += corner.kind == 2 ? 2 : 1;
        ASSERT_EQ(cutFace.n_vertices(), static_cast<std::size_t>(copies));
        ASSERT_EQ(cutFace.n_faces(), 1u);
        const Mesh2::FaceHandle f(0);
        EXPECT_EQ(cutMesh.data(Mesh1::FaceHandle(0)).cutFaceIndex, 0);
        EXPECT_EQ(cutFace.data(f).region, c.region);
        // The face's halfedge order of the cutMesh face is kept: (v0, v1, v2)
        // here, so corner k of the cutFace face is the copy of cutMesh vertex k.
        std::vector<int> got;
        for (const auto h : cutMesh.fh_range(Mesh1::FaceHandle(0)))
            got.push_back(cutMesh.to_vertex_handle(h).idx());
        ASSERT_EQ(got, (std::vector<int>{0, 1, 2})) << "the cases rely on corner 1 coming after corner 0";
        std::vector<int> made;
        for (const auto h : cutFace.fh_range(f))
            made.push_back(cutFace.to_vertex_handle(h).idx());
        ASSERT_EQ(made.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            const auto& d = cutMesh.data(Mesh1::VertexHandle(got[static_cast<std::size_t>(k)]));
            const int corner = got[static_cast<std::size_t>(k)];
            EXPECT_EQ(made[static_cast<std::size_t>(k)], c.back[corner] ? d.backCopy : d.frontCopy) << "corner " << corner;
            EXPECT_EQ(cutFace.data(Mesh2::VertexHandle(made[static_cast<std::size_t>(k)])).onBoundary,
                      c.corners[corner].kind != 0 ? 1 : 0);
        }
        // All three edges border nothing else.
        for (const auto e : cutFace.edges())
            EXPECT_EQ(cutFace.data(e).boundary, 1);
    }
}

TEST(CutFaceCorners, WideFrontMeasuresTheFrontAngleBetweenTheTwoOutlineEdges) {
    EXPECT_DOUBLE_EQ(cross2(Vec2d(0, 0), Vec2d(2, 0), Vec2d(0, 3)), 3.0);
    EXPECT_DOUBLE_EQ(cross2(Vec2d(1, 1), Vec2d(1, 3), Vec2d(3, 1)), -2.0);
    EXPECT_DOUBLE_EQ(cross2(Vec2d(1, 1), Vec2d(2, 2), Vec2d(3, 3)), 0.0);
}

// ---- the flood fill ----

// A triangulated grid of cols x rows squares whose faces are added in a
// shuffled order, some removed (holes) and a few seeded with regions.
Mesh2 shuffled_grid(int cols, int rows, unsigned seed, int seeds, int holes) {
    Tamb::srand(seed);
    Mesh2 mesh;
    std::vector<Mesh2::VertexHandle> v;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= cols; ++i)
            v.push_back(mesh.add_vertex(MeshPoint(i, j, 0.0)));
    std::vector<std::array<int, 3>> triangles;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const int a = j * (cols + 1) + i, b = a + 1, c = a + cols + 1, d = c + 1;
            triangles.push_back({a, b, d});
            triangles.push_back({a, d, c});
        }
    Tamb::random_shuffle15(triangles.begin(), triangles.end());
    triangles.resize(triangles.size() - static_cast<std::size_t>(holes));
    for (const auto& t : triangles)
        mesh.add_face(v[static_cast<std::size_t>(t[0])], v[static_cast<std::size_t>(t[1])], v[static_cast<std::size_t>(t[2])]);
    for (const auto f : mesh.faces())
        mesh.data(f).region = -2;
    for (int k = 0; k < seeds; ++k)
        mesh.data(Mesh2::FaceHandle(Tamb::rand() % static_cast<int>(mesh.n_faces()))).region = k % 3 - 1;
    return mesh;
}

TEST(FloodFillRegions, GivesThePassByPassResultWithOneDotPerPass) {
    struct Case {
        int cols, rows;
        unsigned seed;
        int seeds, holes;
    };
    for (const Case& c : {Case{1, 1, 1, 1, 0}, Case{12, 9, 2, 1, 0}, Case{12, 9, 3, 4, 0}, Case{20, 20, 4, 7, 120},
                          Case{30, 3, 5, 2, 40}, Case{8, 8, 6, 0, 0}, Case{25, 25, 7, 30, 300}}) {
        SCOPED_TRACE(testing::Message() << c.cols << " x " << c.rows << " seed " << c.seed);
        Scene scene;
        scene.cutFace = shuffled_grid(c.cols, c.rows, c.seed, c.seeds, c.holes);
        Mesh2 expected = scene.cutFace;
        const int passes = flood_fill_by_passes(expected);
        ConsoleCapture console;
        flood_fill_regions(scene);
        EXPECT_EQ(console.out(), std::string(static_cast<std::size_t>(passes), '.'));
        EXPECT_EQ(regions(scene.cutFace), regions(expected));
    }
    // No face at all: still one pass.
    Scene empty;
    ConsoleCapture console;
    flood_fill_regions(empty);
    EXPECT_EQ(console.out(), ".");
}

// ---- colours ----

TEST(CutFaceColours, OnlyInteriorVerticesWithFacesAreSampled) {
    // Without the graphics set-up the interior colours come back white and
    // the outline copies keep theirs.
    struct Case {
        const char* name;
        int interior;     // onBoundary 0 vertices used by the face
        bool isolated;    // plus an interior vertex no face uses
    };
    for (const Case& c : {Case{"outline corners only", 0, false}, Case{"outline corners and a lone point", 0, true},
                          Case{"two interior corners", 2, true}}) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Mesh2& mesh = scene.cutFace;
        Mesh2::VertexHandle v[3];
        for (int i = 0; i < 3; ++i) {
            v[i] = mesh.add_vertex(MeshPoint(i, i * i, 0.0));
            mesh.data(v[i]).onBoundary = i < 3 - c.interior ? 1 : 0;
            mesh.data(v[i]).color = Vec3d(0.25 * i, 0.5, 0.75);
        }
        mesh.add_face(v[0], v[1], v[2]);
        if (c.isolated)
            mesh.data(mesh.add_vertex(MeshPoint(5.0, 5.0, 5.0))).color = Vec3d(0.3, 0.3, 0.3);
        CutContext cut;
        ConsoleCapture console;
        compute_cut_colors(cut, scene);
        EXPECT_EQ(console.out(), "computing colors with PMVC (" + std::to_string(c.interior) +
                                     " samples)\nPmvc::compute(): the evaluator was never set up; " +
                                     std::to_string(c.interior) + " points coloured white\n");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(mesh.data(v[i]).color, i < 3 - c.interior ? Vec3d(0.25 * i, 0.5, 0.75) : White);
        if (c.isolated) {
            EXPECT_EQ(mesh.data(Mesh2::VertexHandle(3)).color, Vec3d(0.3, 0.3, 0.3));
        }
    }
}

TEST(CutFaceColours, ACutSamplesEveryInteriorPointOfTheFace) {
    // The wedge's axis points are interior points too, unless they fall
    // outside the face (then no face uses them).
    for (const int mode : {2, 4}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        Scene scene = scene_of({test_meshes::uv_sphere(16, 24, 1.0, {.twoSided = true})});
        CutContext cut;
        cut.param.mode = mode;
        cut.param.slice_top = -0.2;
        Tamb::srand(11);
        compute_cut_distances(scene, cut);
        ConsoleCapture console;
        ASSERT_TRUE(build_cut_face(cut.param, scene, cut));
        std::size_t interior = 0;
        std::size_t unused = 0;
        for (const auto v : scene.cutMesh.vertices()) {
            interior += scene.cutMesh.data(v).kind == 0 && !scene.cutMesh.is_isolated(v);
            unused += scene.cutMesh.data(v).kind == 0 && scene.cutMesh.is_isolated(v);
        }
        EXPECT_GT(interior, 10u);
        // The axis points at the poles lie outside the unfolded face.
        EXPECT_EQ(unused > 0, mode == 4);
        EXPECT_NE(console.out().find("computing colors with PMVC (" + std::to_string(interior) + " samples)\n"),
                  std::string::npos)
            << console.out();
        for (const auto v : scene.cutFace.vertices()) {
            if (scene.cutFace.data(v).onBoundary == 0 && !scene.cutFace.is_isolated(v)) {
                EXPECT_EQ(scene.cutFace.data(v).color, White);
            }
        }
    }
}

// ---- on the graphics card ----

// The UV sphere is closed and convex and its back colour (0.1, 0.2, 0.5 - 0.5 y)
// is linear in position, so the interior colours of any cut through it
// reproduce that field; its front colour is different and must not leak in.
TEST(CutFaceColoursOnTheCard, ASlabThroughALinearlyColouredSphereShowsTheField) {
    Tamb::testing::GLTestContext* context = Tamb::testing::GLTestContext::instance();
    ASSERT_NE(context, nullptr) << Tamb::testing::GLTestContext::error();
    context->makeCurrent();
    Scene scene = scene_of({test_meshes::uv_sphere(24, 32)});
    CutContext cut;
    {
        ConsoleCapture console;
        cut.pmvc.gl_init();
        ASSERT_TRUE(cut.pmvc.usable()) << console.out();
        cut.pmvcInput.build(scene.surfaces, scene.box);
    }
    struct Case {
        int mode;
        double top;
    };
    for (const Case& c : {Case{2, 0.35}, Case{1, -0.2}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.top);
        scene.cutFace.clear();
        cut.param.mode = c.mode;
        cut.param.slice_top = c.top;
        compute_cut_distances(scene, cut);
        ConsoleCapture console;
        ASSERT_TRUE(build_cut_face(cut.param, scene, cut));
        EXPECT_EQ(console.out().find("see no surface"), std::string::npos) << console.out();
        int sampled = 0;
        for (const auto v : scene.cutFace.vertices()) {
            if (scene.cutFace.data(v).onBoundary != 0 || scene.cutFace.is_isolated(v))
                continue;
            ++sampled;
            const double y = scene.cutFace.point(v)[1];
            const Vec3d expected(0.1, 0.2, 0.5 - 0.5 * y);
            const Vec3d& colour = scene.cutFace.data(v).color;
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(colour[k], expected[k], 2e-3) << "vertex " << v.idx() << " channel " << k;
        }
        EXPECT_GT(sampled, 10);
    }
    cut.pmvc.gl_deinit();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
