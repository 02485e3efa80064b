// The display routines on real OpenGL: which colour each side shows with
// back faces culled, and the state the routines leave behind.

#include <gtest/gtest.h>

#include <GL/glew.h>
#include <GL/glu.h>

#include "app/drawing/mesh_display.h"
#include "app/drawing/salad_display.h"
#include "mesh_fixtures_app.h"
#include "tests/support/gl_test_context.h"

namespace {

using Tamb::testing::GLContextTest;

// Fixture giving a perspective camera on the z axis with lighting, blending and depth testing off
// and back faces culled, so the centre pixel's colour depends only on which side of a triangle
// faces the eye; the buffer cache is shared by every draw in one test.
class MeshDisplayGL : public GLContextTest {
  protected:
    void SetUp() override {
        GLContextTest::SetUp();
        // Without a context SetUp does no GL work, and each test then stops at its ASSERT_NE on
        // the context.
        if (!context)
            return;
        glViewport(0, 0, context->width(), context->height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // A 30 degree field of view with aspect 1 from an eye at z = 5 or -5 puts the triangle
        // spanning -1 to 1 across the middle of the view.
        gluPerspective(30.0, 1.0, 0.1, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        // Culling is what tells the sides apart: from behind, the front pass is culled and only
        // the reverse-wound back pass can reach the pixel.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    void TearDown() override {
        // Buffers are released only while a context exists, since freeing GL objects needs a
        // current context.
        if (context)
            buffers.release();
    }
    void lookFrom(double z) {
        glLoadIdentity();
        // The eye sits on the z axis looking at the origin with y up; the clear to white means an
        // empty centre reads 255, 255, 255.
        gluLookAt(0, 0, z, 0, 0, 0, 0, 1, 0);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    std::array<unsigned char, 4> centrePixel() {
        std::array<unsigned char, 4> rgba{};
        // glFinish makes the draw complete before the read; the centre pixel looks at the origin,
        // which lies inside every test triangle.
        glFinish();
        glReadPixels(context->width() / 2, context->height() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    MeshBufferCache buffers;
};

// A triangle facing +z, red in front and blue behind.
Mesh0 red_blue_triangle() {
    Mesh0 mesh = app_fixtures::make_mesh<Mesh0>({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}, {{0, 1, 2}});
    for (const auto v : mesh.vertices()) {
        mesh.data(v).frontColor = {1, 0, 0};
        mesh.data(v).backColor = {0, 0, 1};
    }
    return mesh;
}

TEST_F(MeshDisplayGL, EachSideShowsItsColour) {
    ASSERT_NE(context, nullptr);
    const Mesh0 mesh = red_blue_triangle();
    struct Case {
        double eyeZ;
        std::array<unsigned char, 4> expected;
    };
    // From z = 5 the eye sees the +z front and expects pure red; from z = -5 it sees the back and
    // expects pure blue, with alpha 1 and blending off.
    for (const Case& c : {Case{5.0, {255, 0, 0, 255}}, Case{-5.0, {0, 0, 255, 255}}}) {
        SCOPED_TRACE(c.eyeZ);
        lookFrom(c.eyeZ);
        draw_mesh_colored(Tamb::testing::currentModelView(), buffers, mesh, 1.0);
        const auto pixel = centrePixel();
        EXPECT_EQ(pixel[0], c.expected[0]);
        EXPECT_EQ(pixel[1], c.expected[1]);
        EXPECT_EQ(pixel[2], c.expected[2]);
    }
    // One check at the end catches a GL error raised by any draw in the loop.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The two-colour surface shows its front colour from the normal side and its
// back colour from behind; the one-sided cut face is culled from behind.
TEST_F(MeshDisplayGL, Mesh3AndCutFaceSides) {
    ASSERT_NE(context, nullptr);
    const std::vector<Tamb::Vec3d> points = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    Mesh3 surface = app_fixtures::make_mesh<Mesh3>(points, {{0, 1, 2}});
    Mesh2 cutFace = app_fixtures::make_mesh<Mesh2>(points, {{0, 1, 2}});
    for (const auto v : surface.vertices()) {
        surface.data(v).frontColor = {1, 0, 0};
        surface.data(v).backColor = {0, 0, 1};
        cutFace.data(Mesh2::VertexHandle(v.idx())).color = {0, 1, 0};
    }
    SaladDisplayCache pieces;
    struct Case {
        const char* name;
        bool cut;
        double eyeZ;
        std::array<unsigned char, 3> expected;
    };
    // The last case expects the white clear colour, because the one-sided cut face is culled when
    // seen from behind.
    for (const Case& c : {Case{"surface front", false, 5.0, {255, 0, 0}},
                          Case{"surface back", false, -5.0, {0, 0, 255}},
                          Case{"cut face front", true, 5.0, {0, 255, 0}},
                          Case{"cut face back", true, -5.0, {255, 255, 255}}}) {
        SCOPED_TRACE(c.name);
        lookFrom(c.eyeZ);
        draw_piece_faces(Tamb::testing::currentModelView(),
                         c.cut ? pieces.cut_face(cutFace, 1) : pieces.surface(surface, 1));
        const auto pixel = centrePixel();
        EXPECT_EQ(pixel[0], c.expected[0]);
        EXPECT_EQ(pixel[1], c.expected[1]);
        EXPECT_EQ(pixel[2], c.expected[2]);
    }
    // The piece cache is released before the error check, so errors from freeing its buffers are
    // caught too.
    pieces.release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Faces and edges draw in the caller's colour; the edges leave polygon
// offset as it was, and no routine changes the current colour.
TEST_F(MeshDisplayGL, CallerStateIsKept) {
    ASSERT_NE(context, nullptr);
    const Mesh0 mesh = red_blue_triangle();
    lookFrom(5.0);
    // The faces batch carries no colours, so the triangle should come out in this green: 255 green
    // and 0 red at the centre.
    glColor4d(0.0, 1.0, 0.0, 1.0);
    draw_mesh_faces(Tamb::testing::currentModelView(), buffers, mesh);
    EXPECT_EQ(centrePixel()[1], 255);
    EXPECT_EQ(centrePixel()[0], 0);

    // Offset is enabled before the edge draw so the test shows the routine restores it rather than
    // only turning it off.
    glEnable(GL_POLYGON_OFFSET_FILL);
    draw_mesh_edges(Tamb::testing::currentModelView(), buffers, mesh);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    glDisable(GL_POLYGON_OFFSET_FILL);

    draw_mesh_colored(Tamb::testing::currentModelView(), buffers, mesh, 1.0);
    draw_blur_shell(Tamb::testing::currentModelView(), mesh, 1, true);
    draw_mesh_shaded(Tamb::testing::currentModelView(), buffers, mesh);
    GLfloat current[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_FLOAT_EQ(current[0], 0.0f);
    EXPECT_FLOAT_EQ(current[1], 1.0f);
    // arrayOn starts at 1 so that a query which writes nothing fails the check.
    GLint arrayOn = 1;
    glGetIntegerv(GL_COLOR_ARRAY, &arrayOn);
    EXPECT_EQ(arrayOn, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The front shell of a flipped pass still lies on the normal side: seen from
// +z it is nearer than the surface.
TEST_F(MeshDisplayGL, FlippedFrontShellLiesOnNormalSide) {
    ASSERT_NE(context, nullptr);
    Mesh0 mesh = red_blue_triangle();
    for (const auto v : mesh.vertices())
        mesh.data(v).blur = 0.5;
    // Depth on and culling off let each shell be drawn whatever its winding and leave its depth to
    // read back.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    float depth[2] = {};
    // Kind 0 has zero offset and kind 1 is moved by +blur along the unflipped normal, to z = 0.5,
    // nearer an eye at z = 5, so its depth must be smaller.
    for (int kind = 0; kind < 2; ++kind) {
        lookFrom(5.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        draw_blur_shell(Tamb::testing::currentModelView(), mesh, kind, true);
        glFinish();
        glReadPixels(context->width() / 2, context->height() / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth[kind]);
    }
    glDisable(GL_DEPTH_TEST);
    EXPECT_LT(depth[1], depth[0]);
    // The cleared depth is 1.0, so a value below it shows the kind 0 shell was drawn at all.
    EXPECT_LT(depth[0], 1.0f);
}

} // namespace
