// Scene preparation: the outermost surface, the display selectors, and the
// split of blurred surfaces into two offset shells.

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "browsing/scene.h"
#include "tests/browsing/scene_fixtures.h"

namespace {

using namespace scene_fixtures;

// ShowFlag::name is checked against the enumerators by value, 0 up to SrfCount, so the order of
// names must match the enum's order. The value 7 lies outside the named values and must name as
// "?". A default Surface must show NONE and start not visible.
TEST(ShowFlagTest, NamesFollowTheValues) {
    const std::vector<std::string> names = {"MESH0", "MESH3", "MESH0_OPPOSITE", "MESH3_OPPOSITE", "NONE"};
    for (int i = 0; i < ShowFlag::SrfCount; ++i)
        EXPECT_EQ(ShowFlag::name(static_cast<ShowFlag::Srf>(i)), names[static_cast<std::size_t>(i)]);
    EXPECT_EQ(ShowFlag::name(static_cast<ShowFlag::Srf>(7)), "?");
    const Surface fresh;
    EXPECT_EQ(fresh.show, ShowFlag::NONE);
    EXPECT_FALSE(fresh.visible);
}

// Which surface prepare marks outermost, by the sizes (and offsets) of the
// surfaces in order; -1 for none.
TEST(ScenePrepareTest, OutermostIsTheLastSurfaceThatRaisedTheMaximum) {
    // outermost is the index of the one surface expected to be flagged isOutermost, or -1 when
    // none should be.
    struct Case {
        const char* name;
        std::vector<Mesh0> meshes;
        int outermost;
    };
    std::vector<Case> cases;
    // tetrahedron(3) reaches 3 on every axis and raises the maximum past the first's 1.
    // tetrahedron(2) reaches only 2 and raises nothing, so index 1 is expected.
    cases.push_back({"small, large, small nested", {tetrahedron(1), tetrahedron(3), tetrahedron(2)}, 1});
    // The second box equals the maximum without raising it, so the flag stays on the first.
    cases.push_back({"identical boxes: the first", {tetrahedron(2), tetrahedron(2)}, 0});
    // The second only lowers box.min: not a candidate.
    cases.push_back({"lowers only the minimum",
                     {tetrahedron(1), tetrahedron(1, MeshPoint(-5, -5, -5))}, 0});
    // With no surfaces, or only an empty mesh, nothing is flagged and the box keeps the inverted
    // start values checked below.
    cases.push_back({"no surfaces", {}, -1});
    cases.push_back({"an empty mesh", {Mesh0()}, -1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        // surface() copies each mesh into a fresh Surface, so no case sees another's state.
        for (const Mesh0& m : c.meshes) scene.surfaces.push_back(surface(m));
        scene.prepare();
        ASSERT_EQ(scene.surfaces.size(), c.meshes.size());
        for (std::size_t i = 0; i < scene.surfaces.size(); ++i)
            EXPECT_EQ(scene.surfaces[i].mesh.isOutermost, static_cast<int>(i) == c.outermost) << i;
        if (c.outermost < 0) {
            EXPECT_EQ(scene.box.max[0], -DBL_MAX);
            EXPECT_EQ(scene.box.min[0], DBL_MAX);
        }
    }
}

// The box is the union: tetrahedron(3) spans [-3, 3] on each axis. The third, of size 1 centred at
// x = -4, spans x in [-5, -3] and lowers min x to -5. The hole lies inside.
TEST(ScenePrepareTest, BoxIsTheUnionAndShowFollowsTheFlags) {
    Scene scene;
    scene.surfaces.push_back(surface(tetrahedron(3)));
    Mesh0 hole = tetrahedron(1);
    hole.isHole = true;
    scene.surfaces.push_back(surface(hole));
    scene.surfaces.push_back(surface(tetrahedron(1, MeshPoint(-4, 0, 0))));
    // What an old cut left must not survive the preparation.
    scene.surfaces[0].clipped.add_vertex(MeshPoint(0, 0, 0));
    // Set to MESH0 beforehand, this must come out as MESH3, so prepare overwrites show rather than
    // keeping it.
    scene.surfaces[0].show = ShowFlag::MESH0;
    scene.prepare();
    EXPECT_EQ(scene.box.max, Tamb::Vec3d(3, 3, 3));
    EXPECT_EQ(scene.box.min, Tamb::Vec3d(-5, -3, -3));
    // The expected show and visible values per surface. Only the hole is not visible, and only the
    // third shows NONE.
    const ShowFlag::Srf show[] = {ShowFlag::MESH3, ShowFlag::MESH3, ShowFlag::NONE};
    const bool visible[] = {true, false, true};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(scene.surfaces[i].show, show[i]);
        EXPECT_EQ(scene.surfaces[i].visible, visible[i]);
        // clipped is emptied on every surface, including surface 0, which was given a vertex
        // above.
        EXPECT_EQ(scene.surfaces[i].clipped.n_vertices(), 0u);
        EXPECT_TRUE(scene.surfaces[i].mesh.closed);
    }
}

// The unblurred tetrahedra before and after show that the two shells take indices 1 and 2 in the
// blurred surface's place. Surfaces 0 and 3 keep vertex 0 at corner (1, 1, 1) times their size.
TEST(SceneSplitTest, BlurredSurfaceBecomesTwoShellsInItsPlace) {
    Scene scene;
    Mesh0 blurred = tetrahedron(2);
    blurred.hasBlur = true;
    blurred.isTwoSided = true;
    blurred.isHole = true;
    // Vertex 2 gets blur 0, so both shells must coincide with the source there.
    blurred.data(Mesh0::VertexHandle(2)).blur = 0.0;
    scene.surfaces.push_back(surface(tetrahedron(4)));
    scene.surfaces.push_back(surface(blurred));
    scene.surfaces.push_back(surface(tetrahedron(1)));
    scene.split_blurred_surfaces();
    ASSERT_EQ(scene.surfaces.size(), 4u);
    // a is the outer shell, moved out along the vertex normals; b is the inner one, moved in.
    const Mesh0& a = scene.surfaces[1].mesh;
    const Mesh0& b = scene.surfaces[2].mesh;
    EXPECT_EQ(scene.surfaces[0].mesh.point(Mesh0::VertexHandle(0)), MeshPoint(4, 4, 4));
    EXPECT_EQ(scene.surfaces[3].mesh.point(Mesh0::VertexHandle(0)), MeshPoint(1, 1, 1));
    for (const Mesh0* shell : {&a, &b}) {
        EXPECT_FALSE(shell->isTwoSided);
        EXPECT_FALSE(shell->hasBlur);
        EXPECT_TRUE(shell->isHole);
    }
    // Vertex 0 has blur 0.01, so a lies 0.01 out along its normal and b 0.01 in. a takes the front
    // colour on both sides, b the back colour on both sides, and both drop the blur.
    for (const auto v : blurred.vertices()) {
        SCOPED_TRACE(v.idx());
        const auto& old = blurred.data(v);
        const MeshPoint offset = blurred.normal(v) * old.blur;
        EXPECT_EQ(a.point(v), blurred.point(v) + offset);
        EXPECT_EQ(b.point(v), blurred.point(v) - offset);
        EXPECT_EQ(a.data(v).frontColor, old.frontColor);
        EXPECT_EQ(a.data(v).backColor, old.frontColor);
        EXPECT_EQ(b.data(v).frontColor, old.backColor);
        EXPECT_EQ(b.data(v).backColor, old.backColor);
        EXPECT_EQ(a.data(v).blur, 0.0);
        EXPECT_EQ(b.data(v).blur, 0.0);
    }
    // Blur 0 leaves both shells at the vertex.
    EXPECT_EQ(a.point(Mesh0::VertexHandle(2)), blurred.point(Mesh0::VertexHandle(2)));
    EXPECT_EQ(b.point(Mesh0::VertexHandle(2)), blurred.point(Mesh0::VertexHandle(2)));
    // The shells' normals are their own: the outer shell is larger, same orientation.
    EXPECT_GT((a.normal(Mesh0::VertexHandle(0)) | blurred.normal(Mesh0::VertexHandle(0))), 0.99);
}

// Normals are released, so the split must compute its own before offsetting.
TEST(SceneSplitTest, SurfaceWithoutNormalsGetsThemAndPrepareSplitsOnce) {
    Scene scene;
    Mesh0 blurred = tetrahedron(1);
    blurred.hasBlur = true;
    blurred.release_vertex_normals();
    blurred.release_face_normals();
    scene.surfaces.push_back(surface(blurred));
    scene.prepare();
    ASSERT_EQ(scene.surfaces.size(), 2u);
    // Moved outwards along the normals computed for the split.
    EXPECT_GT(scene.surfaces[0].mesh.point(Mesh0::VertexHandle(0))[0], 1.0);
    EXPECT_LT(scene.surfaces[1].mesh.point(Mesh0::VertexHandle(0))[0], 1.0);
    // The outer shell comes first, so it is the one prepare marks outermost.
    EXPECT_TRUE(scene.surfaces[0].mesh.isOutermost);
    // The shells carry no blur flag, so a second prepare must not split them again and the count
    // stays at 2.
    scene.prepare();
    EXPECT_EQ(scene.surfaces.size(), 2u);
}

// Changing the original's point must not reach the copy, which keeps (1, 1, 1). clipped, show and
// visible are copied too.
TEST(SceneTest, CopiedSurfaceOwnsItsMeshes) {
    Surface original = surface(tetrahedron(1));
    original.show = ShowFlag::MESH0_OPPOSITE;
    original.visible = true;
    original.clipped.add_vertex(MeshPoint(1, 2, 3));
    Surface copy = original;
    original.mesh.set_point(Mesh0::VertexHandle(0), MeshPoint(9, 9, 9));
    EXPECT_EQ(copy.mesh.point(Mesh0::VertexHandle(0)), MeshPoint(1, 1, 1));
    EXPECT_EQ(copy.clipped.n_vertices(), 1u);
    EXPECT_EQ(copy.show, ShowFlag::MESH0_OPPOSITE);
    EXPECT_TRUE(copy.visible);
}

} // namespace
