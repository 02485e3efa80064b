/*
 * Tests GLViewer against a TestViewerWindow on the shared GL test context: the GL defaults set by
 * init, clearing, resize, the projection maths, and the mouse drags that orbit, zoom and pan the
 * camera. The fixture creates a 200 x 160 window, inits the viewer on it and resizes to that size.
 * TearDown resets the capabilities and matrices that tests change, so the next test starts with
 * identity matrices and the full viewport. Drags go through mouseDown and then mouseMove, and the
 * tests read the camera, the drag fields and the window's repaint and capture fields afterwards.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <memory>

#include "tests/support/gl_test_context.h"
#include "tests/support/test_viewer_window.h"
#include "util/camera.h"
#include "util/default_framebuffer.h"
#include "util/gl_error.h"
#include "util/gl_viewer.h"
#include "util/texture_object.h"
#include "util/textured_quad_grid.h"
#include "util/view_projection.h"

namespace {

using Tamb::Camera;
using Tamb::Vec2d;
using Tamb::Vec3d;
using Tamb::testing::TestViewerWindow;

// Compares one component at a time, so a failure names the axis.
void expectNear(const Vec3d& a, const Vec3d& b, double tolerance) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

// Reads a GL matrix as 16 doubles in GL's column-major order, so element (i, j) is at index 4 * j
// + i.
std::array<double, 16> matrix(GLenum which) {
    std::array<double, 16> m{};
    glGetDoublev(which, m.data());
    return m;
}

// A viewer on the test context with a 200 x 160 view.
class GLViewerTest : public Tamb::testing::GLContextTest {
  protected:
    void SetUp() override {
        GLContextTest::SetUp();
        // The window must exist before init, which takes its pointer; resize then sets the
        // viewport and projection for 200 x 160.
        window = std::make_unique<TestViewerWindow>(200, 160, context);
        ASSERT_TRUE(viewer.init(window.get()));
        viewer.resize(window->width, window->height);
    }
    void TearDown() override {
        // Leave the shared context as the next test expects it.
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_TEXTURE_2D);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The viewport goes back to the context's own size, not the 200 x 160 the fixture set.
        glViewport(0, 0, context->width(), context->height());
    }

    // A drag from (x0, y0) through the given points with the window holding the capture.
    void drag(unsigned flags, int x0, int y0, std::initializer_list<std::array<int, 2>> points) {
        // Each move after the press is measured from the previous point, as the stepped orbit test
        // shows through dragStartY.
        viewer.mouseDown(flags, x0, y0);
        for (const auto& p : points)
            viewer.mouseMove(p[0], p[1]);
    }

    std::unique_ptr<TestViewerWindow> window;
    Tamb::GLViewer viewer;
};

TEST_F(GLViewerTest, InitMakesTheWindowCurrentAndSetsTheDefaults) {
    EXPECT_EQ(viewer.wnd, window.get());
    // init makes the window current at least once and registers it as the active viewer window.
    EXPECT_GT(window->makeCurrentCalls, 0);
    EXPECT_EQ(Tamb::activeViewerWindow(), window.get());
    EXPECT_TRUE(Tamb::checkGLError("after init"));

    struct Capability {
        GLenum cap;
        bool on;
    };
    // The capabilities init switches on or off; lighting stays off while lights 0 and 1 are on.
    const Capability capabilities[] = {
        {GL_DEPTH_TEST, true}, {GL_BLEND, false},  {GL_LIGHTING, false},      {GL_LIGHT0, true},
        {GL_LIGHT1, true},     {GL_LIGHT2, false}, {GL_COLOR_MATERIAL, true}, {GL_CULL_FACE, true},
    };
    for (const Capability& c : capabilities) {
        SCOPED_TRACE(c.cap);
        EXPECT_EQ(glIsEnabled(c.cap) == GL_TRUE, c.on);
    }
    GLint value = 0;
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_BACK);
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &value);
    EXPECT_EQ(value, GL_DIFFUSE);
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_SMOOTH);

    std::array<GLfloat, 4> v{};
    glGetLightfv(GL_LIGHT0, GL_POSITION, v.data());
    // w = 0 makes light 0 directional, shining along +z.
    EXPECT_EQ(v, (std::array<GLfloat, 4>{0, 0, 1, 0}));
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, v.data());
    EXPECT_EQ(v, (std::array<GLfloat, 4>{1, 1, 1, 1}));
    glGetLightfv(GL_LIGHT2, GL_DIFFUSE, v.data());
    EXPECT_EQ(v, (std::array<GLfloat, 4>{0.5f, 0.5f, 0.5f, 1}));
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, v.data());
    EXPECT_EQ(v, (std::array<GLfloat, 4>{0.2f, 0.2f, 0.2f, 1}));
}

TEST_F(GLViewerTest, BeginDrawClearsToTheClearColour) {
    // Pure green, so the read-back bytes are exact: 0, 255, 0, 255.
    viewer.clearColor = {0.0f, 1.0f, 0.0f, 1.0f};
    viewer.beginDraw();
    EXPECT_TRUE(Tamb::checkGLError("beginDraw"));
    std::array<unsigned char, 4> pixel{};
    // Pixel (10, 10) lies inside the 200 x 160 view; beginDraw also leaves the matrix mode on
    // modelview.
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    EXPECT_EQ(pixel, (std::array<unsigned char, 4>{0, 255, 0, 255}));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(GLViewerTest, AnEmptySizeLeavesTheProjectionAsItWas) {
    // A zero or negative dimension must leave both matrices and the viewport exactly as the
    // fixture's 200 x 160 resize set them.
    const auto projection = matrix(GL_PROJECTION_MATRIX);
    const auto modelview = matrix(GL_MODELVIEW_MATRIX);
    for (const auto& size : {std::array<int, 2>{0, 100}, {100, 0}, {-4, 50}, {0, 0}}) {
        SCOPED_TRACE(size[0]);
        viewer.resize(size[0], size[1]);
        EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), projection);
        EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), modelview);
        std::array<GLint, 4> viewport{};
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, 200, 160}));
    }
}

// Far from the origin the camera's look-at is kept in double: OpenGL gets its
// rounding, and project, unproject and the eye ray follow the double one (the
// cut's plain-maths projection), not OpenGL's float matrix.
TEST_F(GLViewerTest, ProjectionFollowsTheDoubleLookAtFarFromTheOrigin) {
    for (const double distance : {0.0, 1e4, 1e6}) {
        SCOPED_TRACE(distance);
        // The fractional offset gives the centre digits that float cannot keep once the distance
        // is 1e4 or 1e6.
        const Vec3d centre = distance * Vec3d{1.0, 0.75, -0.5} + Vec3d{0.3137, 0.1234, 0.0421};
        viewer.camera = Camera{centre + Vec3d{0.4, 1.0, 5.0}, centre, {0.0, 1.0, 0.0}};
        viewer.setCamera();
        Tamb::Matrix4 lookAt;
        ASSERT_TRUE(Tamb::lookAtMatrix(viewer.camera, lookAt));
        // modelView() returns the double look-at unchanged, while GL's modelview holds each entry
        // rounded to float and stored column-major, hence index 4 * j + i.
        EXPECT_EQ(viewer.modelView(), lookAt);
        const auto gl = matrix(GL_MODELVIEW_MATRIX);
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = 0; j < 4; ++j)
                EXPECT_EQ(gl[4 * j + i], static_cast<double>(static_cast<float>(lookAt(i, j))));

        // ViewProjection::of builds a double-precision projection from the viewer, and the
        // viewer's project must agree with it to 1e-3 pixel.
        const Tamb::ViewProjection plain = Tamb::ViewProjection::of(viewer);
        for (const Vec3d& p : {centre, centre + Vec3d{0.5, -0.3, 0.2}}) {
            const Vec3d window = viewer.project(p);
            const Vec3d expected = plain.project(p);
            EXPECT_NEAR(window[0], expected[0], 1e-3);
            EXPECT_NEAR(window[1], expected[1], 1e-3);
        }
        // unproject followed by the plain project returns the same pixel within 1e-3.
        const Vec3d back = plain.project(viewer.unproject(37.0, 121.0));
        EXPECT_NEAR(back[0], 37.0, 1e-3);
        EXPECT_NEAR(back[1], 121.0, 1e-3);
        Vec3d origin, direction;
        // The expected direction runs from the eye to the unprojected pixel, normalised.
        viewer.eyeRay(37, 121, origin, direction);
        Vec3d expected = plain.unproject(37.0, 121.0) - viewer.camera.eye;
        expected.normalize();
        expectNear(direction, expected, 1e-7);
    }
}

TEST_F(GLViewerTest, ProjectAndUnprojectConvertWindowPixelsWithYDownwards) {
    // The centre lands on the middle pixel: x = 200 / 2 = 100, and with y counted down from the
    // top row, y = 160 - 1 - 80 = 79.
    const Vec3d middle = viewer.project(viewer.camera.center);
    EXPECT_NEAR(middle[0], 100.0, 1e-9);
    EXPECT_NEAR(middle[1], 160.0 - 1.0 - 80.0, 1e-9);
    EXPECT_GT(middle[2], 0.0);
    EXPECT_LT(middle[2], 1.0);

    // A point above the centre is nearer the top: smaller y.
    EXPECT_LT(viewer.project({0.0, 1.0, 0.0})[1], middle[1]);

    // Every round trip comes back at depth 1, so unproject returns points on the far plane.
    for (const auto& pixel : {std::array<double, 2>{0, 0}, {199, 159}, {37, 120}, {150.5, 3.25}}) {
        SCOPED_TRACE(::testing::Message() << pixel[0] << ", " << pixel[1]);
        const Vec3d world = viewer.unproject(pixel[0], pixel[1]);
        const Vec3d back = viewer.project(world);
        EXPECT_NEAR(back[0], pixel[0], 1e-3);
        EXPECT_NEAR(back[1], pixel[1], 1e-3);
        EXPECT_NEAR(back[2], 1.0, 1e-6);
    }

    Vec3d origin, direction;
    // Pixel (100, 79) is the middle one, so with the default camera the ray points almost along
    // -z.
    viewer.eyeRay(100, 79, origin, direction);
    EXPECT_EQ(origin, viewer.camera.eye);
    EXPECT_NEAR(length(direction), 1.0, 1e-12);
    expectNear(direction, {0.0, 0.0, -1.0}, 1e-2);
}

TEST_F(GLViewerTest, MovesWithoutADragOrWithoutTheCaptureChangeNothing) {
    const Camera start = viewer.camera;
    // Without a mouseDown there is no drag, so the move changes nothing and asks for no repaint.
    viewer.mouseMove(150, 20);
    EXPECT_EQ(window->repaints, 0);

    viewer.mouseDown(0, 10, 10);
    window->captured = false; // another window took the capture
    viewer.mouseMove(150, 20);
    EXPECT_EQ(viewer.camera.eye, start.eye);
    EXPECT_EQ(viewer.camera.up, start.up);
    // dragStartX stays at the press point because the whole move was ignored.
    EXPECT_EQ(viewer.dragStartX, 10);
    EXPECT_EQ(window->repaints, 0);
}

TEST_F(GLViewerTest, AVerticalOrbitOfTheFullHeightComesBack) {
    const Camera start = viewer.camera;
    // A full-height drag of 160 pixels turns the eye once around the centre, so the default eye at
    // (0, 0, 5) comes back after one repaint.
    drag(0, 50, 10, {{50, 10 + 160}});
    expectNear(viewer.camera.eye, start.eye, 1e-9);
    expectNear(viewer.camera.up, start.up, 1e-9);
    EXPECT_EQ(window->repaints, 1);

    // In steps: each one measured from the previous point.
    drag(0, 50, 10, {{50, 50}, {50, 90}, {50, 130}, {50, 170}});
    expectNear(viewer.camera.eye, start.eye, 1e-9);
    EXPECT_EQ(viewer.dragStartY, 170);
    EXPECT_EQ(window->repaints, 5);

    // Half the height: the eye is behind the centre, up upside down.
    drag(0, 50, 0, {{50, 80}});
    expectNear(viewer.camera.eye, {0.0, 0.0, -5.0}, 1e-9);
    expectNear(viewer.camera.up, {0.0, -1.0, 0.0}, 1e-9);
}

TEST_F(GLViewerTest, ZoomUsesTheFractionOfTheHeightAndKeepsTheEyeOffTheCentre) {
    // A press at x = 190 with no flags ends in zoom mode; the eye moves 8 / 160 = 0.05 of its
    // distance 5, to 4.75.
    drag(0, 190, 0, {{190, 8}}); // 8 / 160 of the way in
    EXPECT_EQ(viewer.dragMode, Tamb::GLViewer::DragMode::Zoom);
    expectNear(viewer.camera.eye, {0.0, 0.0, 5.0 * (1.0 - 0.05)}, 1e-12);

    // Camera() restores the default camera, at distance 5 again.
    viewer.camera = Camera();
    drag(0, 190, 0, {{190, 160}}); // the full height: onto the centre
    // A step that would put the eye exactly on the centre is not taken, so the eye stays at the
    // default.
    EXPECT_EQ(viewer.camera.eye, Camera().eye);

    // 240 / 160 = 1.5, so the eye goes to 5 * (1 - 1.5) = -2.5, past the centre, and now looks
    // along +z.
    drag(0, 190, 0, {{190, 240}}); // one and a half: through it, turned around
    expectNear(viewer.camera.eye, {0.0, 0.0, -2.5}, 1e-12);
    const Vec3d ahead = viewer.project({0.0, 0.0, 2.0});
    EXPECT_NEAR(ahead[0], 100.0, 1e-6);
    EXPECT_GT(ahead[2], 0.0);
    EXPECT_LT(ahead[2], 1.0);
    EXPECT_LT(viewer.project({1.0, 0.0, 0.0})[0], 100.0); // +x now on the left
}

TEST_F(GLViewerTest, PanFollowsTheMouse) {
    // ControlFlag selects pan; the mouse moves +20 in x and +16 in y, which is downwards.
    drag(Tamb::GLViewer::ControlFlag, 50, 50, {{70, 66}});
    EXPECT_EQ(viewer.dragMode, Tamb::GLViewer::DragMode::Pan);
    // s is the eye distance 5; one view width or height of mouse travel shifts the camera by s, so
    // x moves -20 * 5 / 200 = -0.5 and y moves 16 * 5 / 160 = 0.5, for the eye and the centre
    // alike.
    const double s = 5.0;
    expectNear(viewer.camera.eye, {-20.0 * s / 200.0, 16.0 * s / 160.0, 5.0}, 1e-12);
    expectNear(viewer.camera.center, {-20.0 * s / 200.0, 16.0 * s / 160.0, 0.0}, 1e-12);
    // The modelview follows the camera: the old centre is now right of and below the middle.
    const Vec3d oldCentre = viewer.project({0.0, 0.0, 0.0});
    EXPECT_GT(oldCentre[0], 100.0);
    EXPECT_GT(oldCentre[1], 79.0);
}

TEST_F(GLViewerTest, AnEmptyViewDuringADragLeavesTheCameraFinite) {
    // The window shrinks to zero after the press; the move must leave the default camera unchanged
    // while the drag start still advances to (40, 40).
    viewer.mouseDown(0, 10, 10);
    window->width = 0;
    window->height = 0;
    viewer.mouseMove(40, 40);
    EXPECT_EQ(viewer.camera.eye, Camera().eye);
    EXPECT_EQ(viewer.dragStartX, 40);
}

TEST_F(GLViewerTest, MakeCurrentTellsWhichWindowOwnsTheDefaultFramebuffer) {
    // A second viewer on another window: its makeCurrent makes that window the active one, and the
    // first viewer's beginDraw takes the role back.
    TestViewerWindow other(10, 10, context);
    Tamb::GLViewer second;
    second.wnd = &other;
    second.makeCurrent();
    EXPECT_EQ(Tamb::activeViewerWindow(), &other);
    viewer.beginDraw();
    EXPECT_EQ(Tamb::activeViewerWindow(), window.get());
}

// Draws the grid over the whole view under an orthographic projection with a
// 2 x 2 texture whose texels mark the corners' texture coordinates.
TEST_F(GLViewerTest, TexturedQuadGridMapsTheCornersToTheTextureCorners) {
    const unsigned char texels[4 * 4] = {
        255, 0, 0,   255, 0,   255, 0, 255, // t = 0: s = 0 red, s = 1 green
        0,   0, 255, 255, 255, 255, 0, 255, // t = 1: s = 0 blue, s = 1 yellow
    };
    Tamb::TextureObject texture;
    texture.init(GL_TEXTURE_2D, GL_CLAMP_TO_EDGE, GL_NEAREST);
    texture.bind();
    // allocate ends with its own unbind, so the second bind is the one the draw samples from.
    texture.allocate(GL_RGBA8, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    texture.bind();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit per pixel over the 200 x 160 view with y upwards, so the grid's corners land on the
    // view's corners.
    glOrtho(0, 200, 0, 160, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT);

    // c0 bottom left, c1 bottom right, c2 top left, c3 top right (front facing).
    Tamb::draw_textured_quad_grid(Vec2d(0, 0), Vec2d(200, 0), Vec2d(0, 160), Vec2d(200, 160));
    EXPECT_TRUE(Tamb::checkGLError("draw_textured_quad_grid"));
    texture.unbind();

    struct Probe {
        int x, y;
        std::array<unsigned char, 3> rgb;
    };
    // Probes near each corner read the four texel colours; with nearest filtering, (60, 50) lies
    // in the lower-left quarter and reads red, and (140, 110) lies in the upper-right quarter and
    // reads yellow.
    const Probe probes[] = {{5, 5, {255, 0, 0}},   {195, 5, {0, 255, 0}},
                            {5, 155, {0, 0, 255}}, {195, 155, {255, 255, 0}},
                            {60, 50, {255, 0, 0}}, {140, 110, {255, 255, 0}}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y);
        std::array<unsigned char, 3> rgb{};
        glReadPixels(p.x, p.y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        EXPECT_EQ(rgb, p.rgb);
    }
    texture.deinit();
}

} // namespace
