// The whole cut on a prepared scene (without a graphics context the interior
// colours are white): the order of the feature lines, the wedge crease and
// what hides it, repeated cuts, cuts that leave no cut face, a refused
// freeform stroke, and where the cut face meets the clipped surfaces.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "browsing/cut/cut_context.h"
#include "browsing/cut/cut_driver.h"
#include "browsing/scene.h"
#include "browsing/cut/wedge_crease.h"
#include "tests/browsing/cut/cut_fixtures.h"
#include "tests/support/console_capture.h"
#include "tests/support/test_meshes.h"
#include "util/camera.h"
#include "util/random.h"

namespace {

using Tamb::Vec3d;
using Tamb::testing::ConsoleCapture;

// A one-sided outer sphere of radius 1 (the outermost surface after prepare)
// around a two-sided inner sphere of radius 0.5.
Scene two_spheres() {
    Scene scene;
    scene.surfaces.resize(2);
    scene.surfaces[0].mesh = test_meshes::uv_sphere(10, 14, 1.0);
    scene.surfaces[1].mesh = test_meshes::uv_sphere(8, 12, 0.5, {.twoSided = true});
    scene.prepare();
    return scene;
}

double radius(const Vec3d& p) { return Tamb::length(p); }

// Everything a cut leaves behind, for comparing two cuts.
struct CutResult {
    std::vector<std::vector<Vec3d>> clippedPoints;
    std::vector<std::vector<int>> clippedFaces;
    std::vector<std::vector<Vec3d>> lines;
    std::vector<bool> closed;
    std::vector<Vec3d> cutFacePoints;
    std::vector<int> cutFaceCorners;
    bool cutDone = false;

    bool operator==(const CutResult&) const = default;
};

template <class Mesh> void read_mesh(const Mesh& mesh, std::vector<Vec3d>& points, std::vector<int>& corners) {
    for (const auto v : mesh.vertices())
        points.push_back(toVec3d(mesh.point(v)));
    for (const auto f : mesh.faces())
        for (const auto v : mesh.fv_range(f))
            corners.push_back(v.idx());
}

CutResult result_of(const Scene& scene, bool withCutFace = true) {
    CutResult r;
    for (const Surface& s : scene.surfaces) {
        r.clippedPoints.emplace_back();
        r.clippedFaces.emplace_back();
        read_mesh(s.clipped, r.clippedPoints.back(), r.clippedFaces.back());
    }
    for (const Tamb::Polyline3d& line : scene.renderer.featureLines) {
        r.lines.push_back(line.points);
        r.closed.push_back(line.closed);
    }
    if (withCutFace)
        read_mesh(scene.cutFace, r.cutFacePoints, r.cutFaceCorners);
    r.cutDone = scene.cutDone;
    return r;
}

bool cut_scene(Scene& scene, CutContext& cut) {
    ConsoleCapture quiet;
    return update_cut(cut, scene, cut_fixtures::default_view());
}

bool near_axis(const Vec3d& p) { return std::hypot(p[0], p[2]) < 0.1; }

TEST(UpdateCut, FeatureLinesAreTheOutlinesInSurfaceOrderThenTheCrease) {
    Scene scene = two_spheres();
    ASSERT_TRUE(scene.surfaces[0].mesh.isOutermost);
    CutContext cut;
    cut.param.mode = 4;
    Tamb::srand(3);
    ASSERT_TRUE(cut_scene(scene, cut));
    EXPECT_TRUE(scene.cutDone);
    ASSERT_GT(scene.cutFace.n_faces(), 0u);
    const auto& lines = scene.renderer.featureLines;
    ASSERT_GE(lines.size(), 3u);
    // One closed outline per sphere: two half-planes meeting at the poles.
    const double radii[2] = {1.0, 0.5};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(lines[i].closed);
        for (const Vec3d& p : lines[i].points)
            EXPECT_NEAR(radius(p), radii[i], 0.05);
    }
    for (std::size_t i = 2; i < lines.size(); ++i)
        for (const Vec3d& p : lines[i].points) {
            EXPECT_TRUE(near_axis(p)) << "crease line " << i;
            EXPECT_LE(std::abs(p[1]), 1.0);
        }

    // Hidden surfaces hide the crease; a later slab cut drops it.
    for (Surface& s : scene.surfaces)
        s.visible = false;
    ASSERT_TRUE(cut_scene(scene, cut));
    EXPECT_EQ(lines.size(), 2u);
    cut.param.mode = 2;
    cut.param.slice_top = 0.2;
    for (Surface& s : scene.surfaces)
        s.visible = true;
    ASSERT_TRUE(cut_scene(scene, cut));
    ASSERT_EQ(lines.size(), 2u);
    for (const Vec3d& p : lines[1].points)
        EXPECT_NEAR(p[1], 0.2, 1e-12);
}

TEST(UpdateCut, RepeatedCutsGiveTheSameResults) {
    struct Case {
        const char* name;
        int mode;
        bool sameCutFace; // the wedge draws new axis points each time
    };
    for (const Case& c : {Case{"slab", 1, true}, Case{"freeform", 0, true}, Case{"wedge", 4, false}}) {
        SCOPED_TRACE(c.name);
        Scene scene = two_spheres();
        CutContext cut;
        cut.param.mode = c.mode;
        cut.param.slice_top = 0.1;
        auto once = [&] {
            cut.param.stroke = cut_fixtures::arc_stroke();
            EXPECT_TRUE(cut_scene(scene, cut));
            CutResult r = result_of(scene, c.sameCutFace);
            if (!c.sameCutFace) { // the crease follows the cut face
                r.lines.resize(2);
                r.closed.resize(2);
            }
            return r;
        };
        const CutResult first = once();
        EXPECT_FALSE(first.lines.empty());
        EXPECT_FALSE(first.clippedFaces[0].empty());
        const CutResult second = once();
        EXPECT_TRUE(first == second);
    }
}

TEST(UpdateCut, ACutWithoutCutFaceEndsCleanlyWithOneLine) {
    struct Case {
        const char* name;
        bool emptyScene;
        int mode;
        double a, b; // slab bottom/top or wedge begin/end
    };
    const Case cases[] = {
        {"empty scene", true, 1, -10.0, 0.0},
        {"empty wedge in an empty scene", true, 4, 0.01, 1.01},
        {"slab beside the solid", false, 2, 5.0, 6.0},
        {"wedge ending before it begins", false, 4, 1.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene = c.emptyScene ? Scene() : two_spheres();
        scene.prepare();
        CutContext cut;
        cut.param = cut_fixtures::bounded(c.mode, c.a, c.b);
        ConsoleCapture console;
        EXPECT_TRUE(update_cut(cut, scene, cut_fixtures::default_view()));
        EXPECT_EQ(console.out(), "The cut crosses no surface: the cut face is empty.\n");
        EXPECT_TRUE(scene.cutDone);
        EXPECT_EQ(scene.cutFace.n_vertices(), 0u);
        EXPECT_EQ(scene.cutFace.n_faces(), 0u);
        EXPECT_TRUE(scene.renderer.featureLines.empty());
        for (const Surface& s : scene.surfaces)
            EXPECT_EQ(s.clipped.n_vertices(), 0u);
    }
}

// What one part of a cut scene shows: its cut face's outline points, in
// order, and how many interior points were sampled for colours.
struct PartFace {
    std::vector<Vec3d> outline;
    int samples = 0;
};

PartFace part_face(const Scene& scene, const Vec3d& centre, double reach) {
    PartFace face;
    for (const auto v : scene.cutFace.vertices()) {
        const Vec3d p = toVec3d(scene.cutFace.point(v));
        if (Tamb::length(p - centre) > reach)
            continue;
        if (scene.cutFace.data(v).onBoundary)
            face.outline.push_back(p);
        else
            ++face.samples;
    }
    return face;
}

// A part's cut face is its own: a unit sphere alone and beside a small
// sphere 100 or 10^4 away (a slab crossing both, a slab crossing the unit
// sphere only, a freeform cut whose fan reaches the small sphere behind it)
// shows the same outline points and samples, and so does the small sphere
// alone and beside the big one. Points of an outline used to merge within
// 1e-4 of the whole scene's size, so that the part far away took most of
// the unit sphere's outline with it.
TEST(UpdateCut, APartsCutFaceDoesNotChangeWhenAPartIsAddedFarAway) {
    struct Case {
        const char* name;
        int mode;
        double top; // slab modes
    };
    const Case cases[] = {
        {"y-slab through both", 2, 0.03},
        {"x-slab through the unit sphere only", 1, 0.37},
        {"freeform stroke across the middle", 0, 0.0},
    };
    const Vec3d eye = Tamb::Camera{}.eye;
    Vec3d sight = cut_fixtures::default_view().unproject(100.0, 80.0) - eye;
    sight.normalize();
    const auto cut_of = [](const std::vector<Mesh0>& parts, const Case& c) {
        Scene scene;
        for (const Mesh0& mesh : parts)
            scene.surfaces.emplace_back().mesh = mesh;
        scene.prepare();
        CutContext cut;
        cut.param = cut_fixtures::bounded(c.mode, -5.0, c.top);
        cut.param.stroke = cut_fixtures::horizontal_stroke();
        EXPECT_TRUE(cut_scene(scene, cut));
        return scene;
    };
    const Mesh0 sphere = test_meshes::uv_sphere(40, 320);
    for (const Case& c : cases) {
        for (const double away : {100.0, 1e4}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(away) + " away");
            // Beside the sphere for the slabs, behind it on the fan for the
            // freeform cut.
            const Vec3d centre =
                c.mode == 0 ? eye + (away + eye[2]) * sight : Vec3d(away, 0.0, 0.0);
            Mesh0 small = test_meshes::uv_sphere(12, 24, 0.1);
            for (const auto v : small.vertices())
                small.set_point(v, toMeshPoint(toVec3d(small.point(v)) + centre));
            small.update_face_normals();
            small.update_boundary();

            const Scene both = cut_of({sphere, small}, c);
            const PartFace alone = part_face(cut_of({sphere}, c), {0.0, 0.0, 0.0}, 1.5);
            const PartFace beside = part_face(both, {0.0, 0.0, 0.0}, 1.5);
            ASSERT_GT(alone.outline.size(), 600u);
            ASSERT_GT(alone.samples, 1000);
            EXPECT_EQ(beside.outline.size(), alone.outline.size());
            EXPECT_TRUE(beside.outline == alone.outline);
            EXPECT_EQ(beside.samples, alone.samples);

            const PartFace smallAlone = part_face(cut_of({small}, c), centre, 0.5);
            const PartFace smallBeside = part_face(both, centre, 0.5);
            EXPECT_EQ(smallBeside.outline.size(), smallAlone.outline.size());
            EXPECT_TRUE(smallBeside.outline == smallAlone.outline);
            EXPECT_EQ(smallBeside.samples, smallAlone.samples);
            if (c.mode != 1) {
                EXPECT_GT(smallAlone.outline.size(), 40u);
            }
        }
    }
}

TEST(UpdateCut, ARefusedFreeformStrokeLeavesTheLastCut) {
    Scene scene = two_spheres();
    CutContext cut;
    cut.param.mode = 2;
    ASSERT_TRUE(cut_scene(scene, cut));
    const CutResult before = result_of(scene);
    const std::vector<std::vector<Tamb::Vec2d>> refused = {
        {}, {{10.0, 10.0}}, std::vector<Tamb::Vec2d>(6, Tamb::Vec2d(40.0, 50.0))};
    for (const auto& stroke : refused) {
        SCOPED_TRACE(stroke.size());
        cut.param.mode = 0;
        cut.param.stroke = stroke;
        ConsoleCapture console;
        EXPECT_FALSE(update_cut(cut, scene, cut_fixtures::default_view()));
        EXPECT_EQ(console.out(), "Freeform stroke too short; no cut.\n");
        EXPECT_TRUE(result_of(scene) == before);
    }
    // Before any cut, cutDone stays false.
    Scene fresh = two_spheres();
    ConsoleCapture console;
    EXPECT_FALSE(update_cut(cut, fresh, cut_fixtures::default_view()));
    EXPECT_FALSE(fresh.cutDone);
    EXPECT_EQ(fresh.cutFace.n_faces(), 0u);
}

// ---- the crease on a hand-made cut face ----

// A square of two triangles in cut coordinates (u, v) = 3D (x, y), u from
// -1 to 1: the crease runs up the middle through three edges.
struct CreaseScene {
    Scene scene;

    CreaseScene() {
        scene.surfaces.resize(1);
        scene.surfaces[0].visible = true;
        Mesh1& m = scene.cutMesh;
        Mesh2& face = scene.cutFace;
        const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        std::vector<Mesh1::VertexHandle> v;
        std::vector<Mesh2::VertexHandle> w;
        for (const auto& c : corners) {
            v.push_back(m.add_vertex(MeshPoint(c[0], c[1], 0.0)));
            m.data(v.back()).uv = {c[0], c[1]};
            w.push_back(face.add_vertex(MeshPoint(c[0], c[1], 0.0)));
        }
        m.data(m.add_face(v[0], v[1], v[2])).cutFaceIndex = face.add_face(w[0], w[1], w[2]).idx();
        m.data(m.add_face(v[0], v[2], v[3])).cutFaceIndex = face.add_face(w[0], w[2], w[3]).idx();
    }
};

TEST(WedgeCrease, RunsWhereUChangesSignOnShownFaces) {
    struct Case {
        const char* name;
        void (*change)(Scene&);
        std::size_t points; // 0: no line
    };
    const Case cases[] = {
        {"both faces", [](Scene&) {}, 3},
        {"surface hidden", [](Scene& s) { s.surfaces[0].visible = false; }, 0},
        {"hole region", [](Scene& s) { s.cutFace.data(Mesh2::FaceHandle(1)).region = -1; }, 2},
        {"region of no surface", [](Scene& s) { s.cutFace.data(Mesh2::FaceHandle(0)).region = 1; }, 2},
        {"no cut-face face", [](Scene& s) { s.cutMesh.data(Mesh1::FaceHandle(0)).cutFaceIndex = -1; }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreaseScene fixture;
        c.change(fixture.scene);
        std::vector<Tamb::Polyline3d> lines(1); // appended after what is there
        extract_wedge_crease(fixture.scene, lines);
        ASSERT_EQ(lines.size(), c.points == 0 ? 1u : 2u);
        if (c.points == 0)
            continue;
        const Tamb::Polyline3d& line = lines[1];
        EXPECT_FALSE(line.closed);
        ASSERT_EQ(line.points.size(), c.points);
        for (const Vec3d& p : line.points)
            EXPECT_EQ(p[0], 0.0);
        if (c.points == 3) {
            EXPECT_EQ(std::abs(line.points.front()[1]), 1.0);
            EXPECT_EQ(line.points[1], Vec3d(0.0, 0.0, 0.0));
            EXPECT_EQ(line.points.back()[1], -line.points.front()[1]);
        }
    }
}

} // namespace

// Nested two-sided spheres cut by planes and wedges through their rows of
// vertices: through the equators (rings at z ~ 6e-17), through meridians at
// x = 0 exactly and a rounding error off (sin(pi) ~ 1e-16). The outline
// points then lie a rounding error apart; the triangulation once crashed on
// them, and the clipping made slivers of area 1e-17 that the mesh library
// refused. Every cut must pass silently but for its own progress lines,
// leave sound clipped meshes, and meet the cut face without a crack: every
// border vertex of a clipped surface is a point of the cut face's outline.
TEST(UpdateCut, PlanesAndWedgesThroughRowsOfVerticesCutCleanly) {
    const double pi = 3.14159265358979323846;
    struct Case {
        const char* name;
        int mode;
        double a, b; // slab bottom/top or wedge begin/end
    };
    const Case cases[] = {
        {"z-slice through the equators", 3, -1.2, 0.0},
        {"x-slice through two meridians", 1, -1.2, 0.0},
        {"x-slice beyond two meridians", 1, 0.0, 1.2},
        {"wedge on two meridians", 4, 0.0, pi / 2.0},
        {"wedge on meridians off their planes", 4, pi / 2.0, 1.5 * pi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.surfaces.resize(2);
        scene.surfaces[0].mesh = test_meshes::uv_sphere(16, 24, 1.0);
        scene.surfaces[1].mesh = test_meshes::uv_sphere(10, 16, 0.5);
        for (Surface& s : scene.surfaces)
            s.mesh.isTwoSided = true;
        scene.prepare();
        CutContext cut;
        cut.param = cut_fixtures::bounded(c.mode, c.a, c.b);
        Tamb::srand(5);
        ConsoleCapture console;
        ASSERT_TRUE(update_cut(cut, scene, cut_fixtures::default_view()));
        EXPECT_EQ(console.err(), "");
        EXPECT_EQ(console.out().find("complex"), std::string::npos) << console.out();
        ASSERT_GT(scene.cutFace.n_faces(), 0u);

        std::vector<Vec3d> outline;
        for (const auto v : scene.cutFace.vertices())
            if (scene.cutFace.data(v).onBoundary)
                outline.push_back(toVec3d(scene.cutFace.point(v)));
        for (std::size_t i = 0; i < scene.surfaces.size(); ++i) {
            SCOPED_TRACE(i);
            const Mesh3& clipped = scene.surfaces[i].clipped;
            ASSERT_GT(clipped.n_faces(), 0u);
            for (const auto v : clipped.vertices()) {
                EXPECT_FALSE(clipped.is_isolated(v)) << "vertex " << v.idx();
                EXPECT_TRUE(clipped.is_manifold(v)) << "vertex " << v.idx();
                if (!clipped.is_boundary(v))
                    continue;
                const Vec3d p = toVec3d(clipped.point(v));
                bool onOutline = false;
                for (const Vec3d& q : outline)
                    onOutline = onOutline || Tamb::length(p - q) < 1e-12;
                EXPECT_TRUE(onOutline) << "border vertex " << v.idx();
            }
            for (const auto f : clipped.faces()) {
                std::vector<Vec3d> k;
                for (const auto v : clipped.fv_range(f))
                    k.push_back(toVec3d(clipped.point(v)));
                const Vec3d area = Tamb::cross(k[1] - k[0], k[2] - k[0]);
                EXPECT_GT(Tamb::dot(area, k[0] + k[1] + k[2]), 1e-6) << "face " << f.idx();
            }
        }
    }
}

// The clipped surfaces and the cut face take their cut points from one
// computation, so they meet to the bit: every border vertex of a clipped
// surface is a point of the cut face's outline, with the same colours,
// compared exactly (a second formula a rounding apart opens a crack that no
// tolerance shows). A one-sided outer and a two-sided inner sphere, painted
// with colours that change along every axis, under slabs, wedges through
// rows of vertices and between them, and a freeform cut.
TEST(UpdateCut, TheCutFaceMeetsTheClippedSurfacesToTheBit) {
    const double pi = 3.14159265358979323846;
    struct Case {
        const char* name;
        int mode;
        double a, b; // slab bottom/top or wedge begin/end; unused by freeform
    };
    const Case cases[] = {
        {"x-slab between rows", 1, -0.37, 0.41},
        {"y-slab", 2, -0.23, 2.0},
        {"z-slice through the equators", 3, -1.2, 0.0},
        {"wedge between meridians", 4, 0.3, 2.1},
        {"wedge on meridians off their planes", 4, pi / 2.0, 1.5 * pi},
        {"freeform stroke across the middle", 0, 0.0, 0.0},
    };
    using Key = std::array<double, 3>;
    const auto key = [](const Vec3d& p) { return Key{p[0], p[1], p[2]}; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.surfaces.resize(2);
        scene.surfaces[0].mesh = test_meshes::uv_sphere(16, 24, 1.0);
        scene.surfaces[1].mesh = test_meshes::uv_sphere(10, 16, 0.5, {.twoSided = true});
        for (Surface& s : scene.surfaces)
            for (const auto v : s.mesh.vertices()) {
                const Vec3d p = toVec3d(s.mesh.point(v));
                s.mesh.data(v).frontColor = {0.5 + 0.3 * p[0], 0.4 + 0.2 * p[1] * p[2], 0.6 - 0.1 * p[2]};
                s.mesh.data(v).backColor = {0.3 - 0.2 * p[2], 0.5 + 0.1 * p[0] * p[1], 0.2 + 0.3 * p[1]};
            }
        scene.prepare();
        CutContext cut;
        cut.param = c.mode == 0 ? cut_fixtures::freeform(cut_fixtures::horizontal_stroke())
                                : cut_fixtures::bounded(c.mode, c.a, c.b);
        Tamb::srand(5);
        ASSERT_TRUE(cut_scene(scene, cut));
        ASSERT_GT(scene.cutFace.n_faces(), 0u);

        // The outline points made from surface edges, by their exact place.
        std::map<Key, std::vector<Mesh1::VertexHandle>> outline;
        for (const auto v : scene.cutMesh.vertices())
            if (v.idx() < cut.tri.cutVertexCount) {
                const auto& vertex = scene.cutMesh.data(v);
                ASSERT_GE(vertex.frontCopy, 0);
                const Vec3d shown = toVec3d(scene.cutFace.point(Mesh2::VertexHandle(vertex.frontCopy)));
                outline[key(shown)].push_back(v);
            }
        for (std::size_t i = 0; i < scene.surfaces.size(); ++i) {
            SCOPED_TRACE(i);
            const Mesh3& clipped = scene.surfaces[i].clipped;
            int borderVertices = 0;
            for (const auto v : clipped.vertices()) {
                if (!clipped.is_boundary(v))
                    continue;
                ++borderVertices;
                const auto& data = clipped.data(v);
                const auto found = outline.find(key(toVec3d(clipped.point(v))));
                ASSERT_NE(found, outline.end()) << "border vertex " << v.idx() << " is off the outline";
                bool sameColours = false;
                for (const auto w : found->second) {
                    const auto& vertex = scene.cutMesh.data(w);
                    sameColours = sameColours ||
                                  (vertex.frontColor == data.frontColor && vertex.backColor == data.backColor);
                }
                EXPECT_TRUE(sameColours) << "border vertex " << v.idx();
            }
            EXPECT_GT(borderVertices, 0);
        }
    }
}
