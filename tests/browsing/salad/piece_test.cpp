// Placements and the making of a piece from the Scene.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "browsing/salad/piece.h"
#include "browsing/scene.h"
#include "tests/browsing/salad/piece_fixtures.h"
#include "tests/browsing/scene_fixtures.h"
#include "tests/support/gl_test_context.h"

namespace {

using Tamb::Vec3d;
using namespace piece_fixtures;

void expect_near(const Vec3d& a, const Vec3d& b) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-12) << "component " << i;
}

// The identity placement must return the point unchanged from both apply and rotate_vector, so
// defaults are scale 1, no translation and no rotation.
TEST(Placement, AppliesScaleThenRotationThenTranslation) {
    const Placement identity;
    const Vec3d p{0.3, -1.5, 2.25};
    EXPECT_EQ(identity.apply(p), p);
    EXPECT_EQ(identity.rotate_vector(p), p);

    // With scale 2 and translation (1, 0, 0), apply gives translation + 2p, which is (1.6, -3,
    // 4.5) here. rotate_vector ignores both scale and translation, so p comes back unchanged.
    Placement scaled;
    scaled.scale = 2.0;
    scaled.translation = {1.0, 0.0, 0.0};
    expect_near(scaled.apply(p), {1.0 + 2 * 0.3, 2 * -1.5, 2 * 2.25});
    expect_near(scaled.rotate_vector(p), p);

    // 90 degrees about z: x goes to y. The transpose would send it to -y.
    const Placement moved = moved_placement();
    // Trace: (1, 0, 0) is turned to (0, 1, 0), scaled to (0, 2, 0), then shifted by (1, -2.5,
    // 0.125) to (1, -0.5, 0.125).
    expect_near(moved.apply({1.0, 0.0, 0.0}), Vec3d{1.0, -2.5 + 2.0, 0.125});
    // The z axis is untouched by a turn about z, so only scale and translation act: (0, 0, 2) plus
    // the translation.
    expect_near(moved.apply({0.0, 0.0, 1.0}), Vec3d{1.0, -2.5, 0.125 + 2.0});
    // Normals: rotation only, no renormalisation.
    expect_near(moved.rotate_vector({2.0, 0.0, 0.0}), {0.0, 2.0, 0.0});
    // rotation is what apply reads: a glRotation out of step changes nothing.
    Placement stale = moved;
    // Setting glRotation to identity while rotation keeps the quarter turn must not change apply's
    // result. The two matrices are never reconciled automatically, so whoever edits one must
    // update the other.
    stale.glRotation = Tamb::Matrix4::identity();
    EXPECT_EQ(stale.apply(p), moved.apply(p));
}

// Trace for (1, 2, 3): x = 1 + m(0,3) = 6, and y = m(1,0)*1 + 2 = 4. z stays 3 because row 3 is
// neither a divisor nor an output.
TEST(Placement, TransformPointUsesTheFourthColumnAsTranslation) {
    Tamb::Matrix4 m = Tamb::Matrix4::identity();
    m(0, 3) = 5.0;
    m(1, 0) = 2.0;
    m(3, 0) = 100.0; // row 3 plays no part
    expect_near(Tamb::transform_point(m, {1.0, 2.0, 3.0}), {6.0, 4.0, 3.0});
}

// GL calls need a current context, which this fixture supplies; the plain Placement tests run
// without one.
class PlacementGL : public Tamb::testing::GLContextTest {};

// The drawing transform, glTranslated, glScaled, glMultMatrixd(glRotation),
// puts a point where apply does: glRotation is the column-major layout.
TEST_F(PlacementGL, DrawingTransformMatchesApply) {
    const Placement p = moved_placement();
    glMatrixMode(GL_MODELVIEW);
    // Push and pop keep the modelview stack as it was for any test sharing the context.
    glPushMatrix();
    glLoadIdentity();
    // Each fixed-function call post-multiplies the current matrix. The point is therefore rotated
    // first, then scaled, then translated: the same order apply uses.
    glTranslated(p.translation[0], p.translation[1], p.translation[2]);
    glScaled(p.scale, p.scale, p.scale);
    glMultMatrixd(p.glRotation.data());
    // glGetDoublev returns the matrix column-major: element (row i, column j) sits at m[4*j + i].
    std::array<double, 16> m{};
    glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    glPopMatrix();
    for (const Vec3d& q : {Vec3d{1.0, 0.0, 0.0}, Vec3d{0.25, -3.0, 7.0}}) {
        Vec3d world;
        for (int i = 0; i < 3; ++i)
            world[i] = m[i] * q[0] + m[4 + i] * q[1] + m[8 + i] * q[2] + m[12 + i];
        expect_near(world, p.apply(q));
    }
}

// A scene of two surfaces: 0 visible, with a clipped triangle; 1 hidden and
// shown MESH3. The cut face is a fan of four triangles around vertex 0, of
// regions 0 (surface 0), -1 (no surface), 1 (the hidden surface) and 7 (none).
Scene cut_scene(ShowFlag::Srf show) {
    Scene scene;
    for (int s = 0; s < 2; ++s) {
        Surface& surface = scene.surfaces.emplace_back();
        surface.mesh = scene_fixtures::tetrahedron(1.0 + s);
        Mesh3& clipped = surface.clipped;
        for (int i = 0; i < 3; ++i) {
            const auto v = clipped.add_vertex(MeshPoint(i, i * i, s));
            clipped.data(v).frontColor = {0.1 * i, 0.5, 0.25 * s};
            clipped.data(v).backColor = {0.7, 0.2 * i, 0.9};
        }
        clipped.add_face(Mesh3::VertexHandle(0), Mesh3::VertexHandle(1), Mesh3::VertexHandle(2));
    }
    scene.surfaces[0].show = show;
    scene.surfaces[0].visible = true;
    scene.surfaces[1].show = ShowFlag::MESH3;
    scene.surfaces[1].visible = false;
    Mesh2& face = scene.cutFace;
    // Vertex 0 is the fan's hub at the origin. The other five lie on the unit circle at 1 to 5
    // radians, and onBoundary alternates so that field's copy is checked too.
    for (int i = 0; i < 6; ++i) {
        const auto v =
            face.add_vertex(i == 0 ? MeshPoint(0, 0, 0) : MeshPoint(std::cos(i), std::sin(i), 0.0));
        face.data(v).color = {0.1 * i, 0.2, 0.3};
        face.data(v).onBoundary = i % 2;
    }
    const int regions[4] = {0, -1, 1, 7};
    // Face f joins vertices 0, f+1 and f+2, so the four faces share the hub and use all six
    // vertices.
    for (int f = 0; f < 4; ++f) {
        const auto fh = face.add_face(Mesh2::VertexHandle(0), Mesh2::VertexHandle(f + 1),
                                      Mesh2::VertexHandle(f + 2));
        face.data(fh).region = regions[f];
    }
    scene.renderer.featureLines.push_back({{{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}}, true});
    // The texture names 3 and 4 are nonzero so the test can see that make_piece copies them as
    // they are.
    scene.noise = numbered_volume(2);
    scene.noise.textures[0] = 3;
    scene.noise.textures[1] = 4;
    return scene;
}

// Compares a Mesh3 built from a Mesh0 by vertex index. When opposite is set, front and back
// colours must be exchanged.
void expect_same_vertices(const Mesh3& got, const Mesh0& mesh, bool opposite) {
    ASSERT_EQ(got.n_vertices(), mesh.n_vertices());
    for (const auto vh : mesh.vertices()) {
        const Mesh3::VertexHandle g(vh.idx());
        EXPECT_EQ(got.point(g), mesh.point(vh));
        EXPECT_EQ(got.data(g).frontColor,
                  opposite ? mesh.data(vh).backColor : mesh.data(vh).frontColor);
        EXPECT_EQ(got.data(g).backColor,
                  opposite ? mesh.data(vh).frontColor : mesh.data(vh).backColor);
    }
}

// Corner lists are compared in order, so a face whose corners come back rotated or reversed fails.
template <class A, class B> void expect_same_faces(const A& got, const B& mesh) {
    ASSERT_EQ(got.n_faces(), mesh.n_faces());
    for (const auto fh : mesh.faces()) {
        std::vector<int> a, b;
        for (const auto v : got.fv_range(typename A::FaceHandle(fh.idx())))
            a.push_back(v.idx());
        for (const auto v : mesh.fv_range(fh))
            b.push_back(v.idx());
        EXPECT_EQ(a, b);
    }
}

TEST(MakePiece, TakesSurfacesByShowFlagAndTheCutFaceOfVisibleSurfaces) {
    for (const ShowFlag::Srf show : {ShowFlag::NONE, ShowFlag::MESH3, ShowFlag::MESH3_OPPOSITE,
                                     ShowFlag::MESH0, ShowFlag::MESH0_OPPOSITE}) {
        SCOPED_TRACE(ShowFlag::name(show));
        const Scene scene = cut_scene(show);
        const Piece piece = scene.make_piece();

        // Every vertex with its whole record; only the region 0 face.
        ASSERT_EQ(piece.cutFace.n_vertices(), 6u);
        for (const auto vh : scene.cutFace.vertices()) {
            EXPECT_EQ(piece.cutFace.point(vh), scene.cutFace.point(vh));
            EXPECT_EQ(piece.cutFace.data(vh).color, scene.cutFace.data(vh).color);
            EXPECT_EQ(piece.cutFace.data(vh).onBoundary, scene.cutFace.data(vh).onBoundary);
        }
        // Only face 0, of region 0, remains. It belongs to the visible surface 0. Region 1 is the
        // hidden surface, and -1 and 7 name no surface.
        ASSERT_EQ(piece.cutFace.n_faces(), 1u);
        std::vector<int> corners;
        for (const auto v : piece.cutFace.fv_range(piece.cutFace.face_handle(0)))
            corners.push_back(v.idx());
        std::vector<int> first;
        for (const auto v : scene.cutFace.fv_range(scene.cutFace.face_handle(0)))
            first.push_back(v.idx());
        EXPECT_EQ(corners, first);
        EXPECT_EQ(piece.cutFace.data(piece.cutFace.face_handle(0)).region, 0);

        // Surface 0 by its flag, then the hidden surface 1 (visibility plays no part).
        const std::size_t own = show == ShowFlag::NONE ? 0 : 1;
        ASSERT_EQ(piece.surfaces.size(), own + 1);
        const Surface& s0 = scene.surfaces[0];
        if (show == ShowFlag::MESH3 || show == ShowFlag::MESH3_OPPOSITE) {
            const Mesh3& got = piece.surfaces[0];
            ASSERT_EQ(got.n_vertices(), 3u);
            const bool swap = show == ShowFlag::MESH3_OPPOSITE;
            for (const auto vh : s0.clipped.vertices()) {
                EXPECT_EQ(got.point(vh), s0.clipped.point(vh));
                EXPECT_EQ(got.data(vh).frontColor,
                          swap ? s0.clipped.data(vh).backColor : s0.clipped.data(vh).frontColor);
                EXPECT_EQ(got.data(vh).backColor,
                          swap ? s0.clipped.data(vh).frontColor : s0.clipped.data(vh).backColor);
            }
            expect_same_faces(got, s0.clipped);
        } else if (show == ShowFlag::MESH0 || show == ShowFlag::MESH0_OPPOSITE) {
            expect_same_vertices(piece.surfaces[0], s0.mesh, show == ShowFlag::MESH0_OPPOSITE);
            expect_same_faces(piece.surfaces[0], s0.mesh);
            EXPECT_FALSE(piece.surfaces[0].has_vertex_normals());
        }
        // Surface 1 is invisible but flagged MESH3, so its clipped mesh is taken anyway. The z = 1
        // of vertex 0 proves it is surface 1's.
        EXPECT_EQ(piece.surfaces[own].n_vertices(), 3u);
        EXPECT_EQ(piece.surfaces[own].point(Mesh3::VertexHandle(0))[2], 1.0);

        ASSERT_EQ(piece.outlines.size(), 1u);
        EXPECT_EQ(piece.outlines[0].points, scene.renderer.featureLines[0].points);
        EXPECT_TRUE(piece.outlines[0].closed);
        EXPECT_EQ(piece.noise.volumes[0], scene.noise.volumes[0]);
        EXPECT_EQ(piece.noise.textures[0], 3u);
        EXPECT_EQ(piece.noise.textures[1], 4u);
        // make_piece leaves the placement at its defaults; a new piece starts untransformed.
        const Placement defaults;
        EXPECT_EQ(piece.placement.translation, defaults.translation);
        EXPECT_EQ(piece.placement.rotation, defaults.rotation);
        EXPECT_EQ(piece.placement.glRotation, defaults.glRotation);
        EXPECT_EQ(piece.placement.scale, 1.0);
    }
}

TEST(MakePiece, AllSurfacesHiddenLeavesVerticesWithoutFaces) {
    Scene scene = cut_scene(ShowFlag::NONE);
    // Hiding surface 0 drops its region-0 face as well, so no cut-face triangle is left. Setting
    // NONE on surface 1 leaves it with no mesh.
    scene.surfaces[0].visible = false;
    scene.surfaces[1].show = ShowFlag::NONE;
    const Piece piece = scene.make_piece();
    EXPECT_EQ(piece.cutFace.n_vertices(), 6u);
    EXPECT_EQ(piece.cutFace.n_faces(), 0u);
    EXPECT_TRUE(piece.surfaces.empty());
}

TEST(PieceIsEmpty, OnlyFacesAndOutlinePointsCount) {
    // What is left of tiny_piece after the change: vertices without faces,
    // a surface without faces and an outline without points draw nothing.
    const struct {
        const char* name;
        void (*change)(Piece&);
        bool empty;
    } cases[] = {
        {"the whole piece", [](Piece&) {}, false},
        {"a cut-face triangle only",
         [](Piece& p) {
             p.surfaces.clear();
             p.outlines.clear();
         },
         false},
        {"a surface triangle only",
         [](Piece& p) {
             p.cutFace.clear();
             p.outlines.clear();
         },
         false},
        {"an outline only",
         [](Piece& p) {
             p.cutFace.clear();
             p.surfaces.clear();
         },
         false},
        {"vertices without faces, a faceless surface, a pointless outline",
         [](Piece& p) {
             p.cutFace.clear();
             p.cutFace.add_vertex(MeshPoint(0, 0, 0));
             p.surfaces.front().clear();
             p.surfaces.front().add_vertex(MeshPoint(1, 0, 0));
             p.outlines.front().points.clear();
         },
         true},
        {"a new piece", [](Piece& p) { p = Piece(); }, true},
    };
    // Each case starts from a fresh tiny_piece, so the changes never accumulate.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Piece piece = tiny_piece();
        c.change(piece);
        EXPECT_EQ(piece_is_empty(piece), c.empty);
    }
}

} // namespace
