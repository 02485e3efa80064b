/*
 * Runs the depth-only occluder drawing in a GL test context whose orthographic view maps x and y
 * in [-1, 1] to the window, and z in [-1, 1] to depth (1 - z) / 2. Each check counts or locates
 * the triangles a draw issues in feedback mode, then draws again normally and reads depths back at
 * chosen pixels. The checks cover skipping cut-face triangles of region -1, leaving the modelview
 * stack, current colour and error state unchanged, the Scene's choice between mesh and clipped
 * mesh before its cut face, and where placed meshes land.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "browsing/scene.h"
#include "browsing/strokes/silhouette_occluders.h"
#include "tests/support/gl_test_context.h"
#include "util/matrix.h"

namespace {

// A unit square in the plane z = depth covering x in [x0, x0 + 1], y in [-0.5, 0.5],
// as two triangles.
template <class MeshT> void add_square(MeshT& mesh, double x0, double depth) {
    const auto a = mesh.add_vertex(MeshPoint(x0, -0.5, depth));
    const auto b = mesh.add_vertex(MeshPoint(x0 + 1.0, -0.5, depth));
    const auto c = mesh.add_vertex(MeshPoint(x0 + 1.0, 0.5, depth));
    const auto d = mesh.add_vertex(MeshPoint(x0, 0.5, depth));
    // The diagonal runs from (x0, -0.5) to (x0 + 1, 0.5). Face a-b-c lies below it, face a-c-d
    // above.
    mesh.add_face(a, b, c);
    mesh.add_face(a, c, d);
}

class SilhouetteOccluders : public Tamb::testing::GLContextTest {
  protected:
    void SetUp() override {
        GLContextTest::SetUp();
        // Without a context nothing below can run.
        if (HasFatalFailure()) return;
        glViewport(0, 0, context->width(), context->height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // With near -1 and far 1, depth is (1 - z) / 2: z = 0.5 gives 0.25, z = 0 gives 0.5 and z
        // = -0.5 gives 0.75.
        glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        // With the clear depth 1 and GL_LESS, any pixel left undrawn reads back 1.0.
        glDepthFunc(GL_LESS);
        glClearDepth(1.0);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // A colour set here lets the checks confirm that the draw leaves the current colour alone.
        glColor4d(0.25, 0.5, 0.75, 1.0);
        // The pass draws depth only, as the renderer's visibility pass may.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    }
    void TearDown() override {
        // The mask and depth test are restored for whatever runs next in the context.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_DEPTH_TEST);
    }

    // Depth at the centre of the left and right halves of the window.
    std::array<float, 2> depths() const {
        std::array<float, 2> d{};
        const int y = context->height() / 2;
        // x = w/4 and 3w/4 are NDC x = -0.5 and 0.5, the centres of the two unit squares.
        glReadPixels(context->width() / 4, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d[0]);
        glReadPixels(3 * context->width() / 4, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d[1]);
        return d;
    }

    // The number of triangles draw issues, counted in feedback mode.
    template <class Draw> int triangles(Draw draw) {
        // In GL_3D feedback a polygon is its token, its vertex count and three floats per vertex,
        // hence the stride 2 + 3n. A triangle takes 11 floats, so 4096 floats hold 372 triangles.
        std::vector<GLfloat> buffer(4096);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        // Leaving feedback mode returns how many floats were written.
        const GLint used = glRenderMode(GL_RENDER);
        int n = 0;
        for (GLint i = 0; i < used;) {
            const GLint token = static_cast<GLint>(buffer[static_cast<std::size_t>(i)]);
            // Any other token, such as a line or point, fails the check and returns -1.
            if (token != GL_POLYGON_TOKEN) {
                ADD_FAILURE() << "unexpected feedback token " << token;
                return -1;
            }
            const GLint corners = static_cast<GLint>(buffer[static_cast<std::size_t>(i + 1)]);
            n += corners == 3 ? 1 : 0;
            i += 2 + 3 * corners;
        }
        return n;
    }
};

TEST_F(SilhouetteOccluders, CutFaceWritesDepthWithoutItsRegionMinusOneFacesAndChangesNoState) {
    Mesh2 cutFace;
    add_square(cutFace, -1.0, 0.5);
    add_square(cutFace, 0.0, 0.5);
    // Faces 0 and 1, the left square, get region 3; faces 2 and 3, the right square, get -1. Face
    // 3 is then set to 0, so only face 2 should be skipped, leaving 3 triangles.
    for (const auto fh : cutFace.faces()) cutFace.data(fh).region = fh.idx() < 2 ? 3 : -1;
    cutFace.data(cutFace.face_handle(3)).region = 0; // region 0 still occludes

    EXPECT_EQ(triangles([&] { draw_cut_face_occluders(cutFace); }), 3);
    GLint stackBefore = 0;
    // Equal stack depths before and after mean the draw pops every matrix it pushes.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &stackBefore);
    draw_cut_face_occluders(cutFace);
    GLint stackAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &stackAfter);
    EXPECT_EQ(stackAfter, stackBefore);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Left half fully drawn; in the right half the region -1 triangle
    // (below the diagonal through the pixel's column) is missing.
    const std::array<float, 2> d = depths();
    // z = 0.5 gives depth 0.25.
    EXPECT_NEAR(d[0], 0.25f, 1e-3f);
    GLfloat belowRight = 0.0f;
    // The pixel at NDC (0.75, -0.25) lies below the right square's diagonal y = x - 0.5, in face
    // 2, which is skipped.
    glReadPixels(7 * context->width() / 8, context->height() / 2 - context->height() / 8, 1, 1,
                 GL_DEPTH_COMPONENT, GL_FLOAT, &belowRight);
    EXPECT_EQ(belowRight, 1.0f);
    GLfloat aboveRight = 0.0f;
    // The pixel at NDC (0.25, 0.25) lies above the diagonal, in face 3, which region 0 keeps.
    glReadPixels(5 * context->width() / 8, context->height() / 2 + context->height() / 8, 1, 1,
                 GL_DEPTH_COMPONENT, GL_FLOAT, &aboveRight);
    EXPECT_NEAR(aboveRight, 0.25f, 1e-3f);

    // No colour was issued: the current colour is the caller's.
    std::array<GLdouble, 4> color{};
    glGetDoublev(GL_CURRENT_COLOR, color.data());
    EXPECT_NEAR(color[0], 0.25, 1e-6);
    EXPECT_NEAR(color[1], 0.5, 1e-6);
    EXPECT_NEAR(color[2], 0.75, 1e-6);
}

TEST_F(SilhouetteOccluders, SceneDrawsTheMeshChosenForEachSurfaceThenTheCutFace) {
    Scene scene;
    scene.surfaces.emplace_back();
    // The mesh covers the left half and the clipped mesh the right, both at z = 0 (depth 0.5). The
    // cut face covers the left half behind them, at depth 0.75. Each case thus expects 2 surface
    // triangles plus 2 cut-face ones.
    add_square(scene.surfaces.back().mesh, -1.0, 0.0);
    add_square(scene.surfaces.back().clipped, 0.0, 0.0);
    scene.surfaces.back().show = ShowFlag::MESH3;
    add_square(scene.cutFace, -1.0, -0.5);

    struct Case {
        bool cutDone;
        int triangles;
        float left, right;
    };
    // Depth 0.5 is z = 0, 0.75 the cut face at z = -0.5: hidden behind the whole
    // mesh on the left, shown there once the clipped mesh (right only) is drawn.
    for (const Case& c : {Case{false, 4, 0.5f, 1.0f}, Case{true, 4, 0.75f, 0.5f}}) {
        SCOPED_TRACE(c.cutDone);
        scene.cutDone = c.cutDone;
        // Depth is cleared per case, since each draw adds to what is there.
        glClear(GL_DEPTH_BUFFER_BIT);
        // Feedback mode rasterises nothing, so the draw is repeated to fill the depth buffer for
        // reading.
        EXPECT_EQ(triangles([&] { scene.draw_occluders(); }), c.triangles);
        scene.draw_occluders();
        const std::array<float, 2> d = depths();
        EXPECT_NEAR(d[0], c.left, 1e-3f);
        EXPECT_NEAR(d[1], c.right, 1e-3f);
    }
}

// The window points of the triangles draw issues, in feedback mode.
template <class Draw> std::vector<std::array<float, 2>> feedback_points(Draw draw) {
    // Unlike triangles(), this assumes every entry is a polygon and only collects each vertex's
    // window x and y.
    std::vector<GLfloat> buffer(4096);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<std::array<float, 2>> points;
    // i + 1 < used keeps the read of the vertex count within what was written.
    for (GLint i = 0; i + 1 < used;) {
        const auto at = [&](GLint k) { return buffer[static_cast<std::size_t>(k)]; };
        const GLint corners = static_cast<GLint>(at(i + 1));
        for (GLint c = 0; c < corners; ++c) points.push_back({at(i + 2 + 3 * c), at(i + 3 + 3 * c)});
        i += 2 + 3 * corners;
    }
    return points;
}

TEST_F(SilhouetteOccluders, PlacedMeshesAndPieceCutFacesDrawWhereThePlacementPutsThem) {
    Placement placement;
    placement.translation = {-0.5, -0.25, 0.0};
    placement.scale = 0.5;
    // A quarter turn about z, half scale and a shift. The expected points come from
    // placement.apply itself, whatever order it applies these in.
    placement.rotation = Tamb::rotationMatrix4(Tamb::Vec3d(0.0, 0.0, 1.0), 0.5 * 3.141592653589793);
    placement.glRotation = Tamb::transpose(placement.rotation);
    Mesh3 mesh;
    add_square(mesh, 0.0, 0.0);
    Mesh2 cutFace;
    add_square(cutFace, 0.0, 0.0);
    // Face 1 is region -1, so the piece draw should issue only face 0's three corners.
    cutFace.data(cutFace.face_handle(1)).region = -1;

    GLint stackBefore = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &stackBefore);
    const auto placed = feedback_points([&] { draw_placed_mesh_occluders(placement, mesh); });
    const auto piece = feedback_points([&] { draw_piece_occluders(placement, cutFace); });
    GLint stackAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &stackAfter);
    EXPECT_EQ(stackAfter, stackBefore);
    ASSERT_EQ(placed.size(), 6u);
    ASSERT_EQ(piece.size(), 3u);
    // The orthographic view maps [-1, 1] to the whole window.
    const auto window = [&](const Tamb::Vec3d& p) {
        return std::array<float, 2>{static_cast<float>((p[0] + 1.0) * 0.5 * context->width()),
                                    static_cast<float>((p[1] + 1.0) * 0.5 * context->height())};
    };
    std::size_t k = 0;
    for (const auto fh : mesh.faces()) {
        for (const auto vh : mesh.fv_range(fh)) {
            const std::array<float, 2> expected = window(placement.apply(toVec3d(mesh.point(vh))));
            EXPECT_NEAR(placed[k][0], expected[0], 1e-3f) << k;
            EXPECT_NEAR(placed[k][1], expected[1], 1e-3f) << k;
            // The piece's three points are matched against face 0's corners, which are the first
            // three in the mesh's face order.
            if (fh.idx() == 0) {
                EXPECT_NEAR(piece[k][0], expected[0], 1e-3f) << k;
                EXPECT_NEAR(piece[k][1], expected[1], 1e-3f) << k;
            }
            ++k;
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
