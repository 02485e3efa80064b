/*
 * Checks Camera's orbit, pan and zoom against hand-computed positions, and checks that degenerate
 * cameras are refused and left exactly as they were. The default camera sits at (0,0,5) looking at
 * the origin with y up, and most cases start from it. The last tests drive GLViewer through a
 * TestViewerWindow without a GL context. They show that a drag start only records its position and
 * mode and takes the capture, and that without a window, redraw, makeCurrent and mouse moves have
 * no effect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/support/test_viewer_window.h"
#include "util/camera.h"
#include "util/gl_viewer.h"

namespace {

using Tamb::Camera;
using DragMode = Tamb::GLViewer::DragMode;
using Tamb::Vec3d;
using Tamb::testing::TestViewerWindow;

constexpr double Pi = std::numbers::pi;

// Compares component by component within a tolerance, since rotations by pi leave round-off in the
// results.
void expectNear(const Vec3d& a, const Vec3d& b, double tolerance = 1e-9) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

// Exact equality, because a refused drag must not touch eye, center or up at all.
void expectUnchanged(const Camera& camera, const Camera& before) {
    EXPECT_EQ(camera.eye, before.eye);
    EXPECT_EQ(camera.center, before.center);
    EXPECT_EQ(camera.up, before.up);
}

TEST(Camera, DefaultsLookDownMinusZWithYUp) {
    const Camera camera;
    EXPECT_EQ(camera.eye, Vec3d(0.0, 0.0, 5.0));
    EXPECT_EQ(camera.center, Vec3d(0.0, 0.0, 0.0));
    EXPECT_EQ(camera.up, Vec3d(0.0, 1.0, 0.0));
}

TEST(CameraOrbit, QuarterTurnsMoveTheEyeAndTurnUpWithIt) {
    Camera right; // dragging right turns the eye by -a about up
    // With the eye 5 along +z, a turn of -pi/2 about y carries (0,0,5) to (-5,0,0); up lies on the
    // axis, so it does not move.
    EXPECT_TRUE(right.orbit(Pi / 2, 0.0));
    expectNear(right.eye, {-5.0, 0.0, 0.0});
    expectNear(right.up, {0.0, 1.0, 0.0});

    Camera down; // dragging down raises the eye; up turns along
    // Raising the eye by a quarter turn puts it at (0,5,0), and up turns with it to (0,0,-1),
    // staying perpendicular to the view.
    EXPECT_TRUE(down.orbit(0.0, Pi / 2));
    expectNear(down.eye, {0.0, 5.0, 0.0});
    expectNear(down.up, {0.0, 0.0, -1.0});
    expectNear(down.center, {0.0, 0.0, 0.0});
}

TEST(CameraOrbit, FullTurnsComeBackAndUpEndsNormalised) {
    Camera camera;
    camera.eye = {1.0, 2.0, 6.0};
    camera.center = {1.0, 0.5, -1.0};
    camera.up = {0.0, 3.0, 0.5};
    const Camera start = camera;
    // The start up (0,3,0.5) is neither unit nor perpendicular to the view; after the full turn it
    // comes back only normalised, not orthogonalised.
    EXPECT_TRUE(camera.orbit(0.0, 2.0 * Pi));
    expectNear(camera.eye, start.eye);
    Vec3d unitUp = start.up;
    unitUp.normalize();
    expectNear(camera.up, unitUp);
    EXPECT_TRUE(camera.orbit(2.0 * Pi, 0.0));
    expectNear(camera.eye, start.eye);
    // An orbit keeps the distance from eye to centre.
    EXPECT_NEAR(length(camera.eye - camera.center), length(start.eye - start.center), 1e-9);
}

TEST(CameraDrags, DegenerateCamerasAreLeftAsTheyWere) {
    struct Case {
        const char* what;
        Camera camera;
    };
    Camera onCentre;
    onCentre.eye = onCentre.center;
    Camera upAlongView;
    upAlongView.up = {0.0, 0.0, 2.0};
    Camera zeroUp;
    zeroUp.up = {0.0, 0.0, 0.0};
    // The eye on the centre gives no view direction, an up of (0,0,2) is parallel to the view
    // along z, and a zero up gives no direction; orbit and pan must both return false for each.
    const Case cases[] = {
        {"eye on centre", onCentre}, {"up along the view", upAlongView}, {"zero up", zeroUp}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Camera camera = c.camera;
        EXPECT_FALSE(camera.orbit(0.3, 0.2));
        expectUnchanged(camera, c.camera);
        EXPECT_FALSE(camera.pan(0.1, 0.1));
        expectUnchanged(camera, c.camera);
    }
}

TEST(CameraPan, ShiftsEyeAndCentreAgainstTheDragScaledByTheDistance) {
    Camera camera;
    camera.up = {0.0, 2.0, 0.0};
    // The distance is 5, so 0.1 and 0.2 become shifts of 0.5 and 1.0; only up's direction counts,
    // since the length-2 up still gives 1.0 and not 2.0.
    EXPECT_TRUE(camera.pan(0.1, 0.2)); // right by a tenth, down by a fifth of the view
    expectNear(camera.eye, {-0.5, 1.0, 5.0});
    expectNear(camera.center, {-0.5, 1.0, 0.0});
    EXPECT_EQ(camera.up, Vec3d(0.0, 2.0, 0.0)); // pan keeps up as it was
}

TEST(CameraZoom, MovesTheEyeAlongTheViewAndThroughTheCentre) {
    struct Case {
        double t;
        bool moves;
        Vec3d eye;
    };
    // The new eye is centre + (1 - t)(eye - centre): 0.5 gives 2.5, -1 gives 10 and 1.5 gives
    // -2.5. A t within 1e-9 of 1 on either side is refused, since it would put the eye on the
    // centre.
    const Case cases[] = {
        {0.5, true, {0.0, 0.0, 2.5}},   // half way in
        {-1.0, true, {0.0, 0.0, 10.0}}, // dragging up moves away
        {0.0, true, {0.0, 0.0, 5.0}},   // horizontal motion
        {1.5, true, {0.0, 0.0, -2.5}},  // through the centre: the view turns around
        {1.0, false, {0.0, 0.0, 5.0}},  // onto the centre: kept
        {1.0 + 1e-9, false, {0.0, 0.0, 5.0}}, {1.0 - 1e-9, false, {0.0, 0.0, 5.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        Camera camera;
        EXPECT_EQ(camera.zoom(c.t), c.moves);
        expectNear(camera.eye, c.eye);
        EXPECT_EQ(camera.center, Vec3d(0.0, 0.0, 0.0));
    }
}

// Drag starts make no OpenGL call, so a window without a context serves.
TEST(GLViewerDragStart, TheRightTenthZoomsElseCtrlPansElseOrbits) {
    struct Case {
        int width;
        int x;
        unsigned flags;
        DragMode mode;
        DragMode mode2D;
    };
    constexpr unsigned Ctrl = Tamb::GLViewer::ControlFlag;
    constexpr DragMode Orbit = DragMode::Orbit, Pan = DragMode::Pan, Zoom = DragMode::Zoom;
    // The zoom band matches x > 0.9 * width: at width 1000, 900 orbits and 901 zooms; at 30, 27
    // and 28; at 7, 6 and 7. The 2D start pans where the 3D one orbits, and Ctrl with another flag
    // still pans.
    const Case cases[] = {
        {1000, 900, 0, Orbit, Pan},      {1000, 901, 0, Zoom, Zoom},
        {1000, 900, Ctrl, Pan, Pan},     {1000, 901, Ctrl, Zoom, Zoom},
        {1000, 0, 0, Orbit, Pan},        {1000, 0, Ctrl | 0x0002, Pan, Pan},
        {10, 9, 0, Orbit, Pan},          {10, 10, 0, Zoom, Zoom},
        {30, 27, 0, Orbit, Pan},         {30, 28, 0, Zoom, Zoom},
        {7, 6, 0, Orbit, Pan},           {7, 7, 0, Zoom, Zoom},
        {1000, 900, 0x0004, Orbit, Pan}, // Shift alone is no pan
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "W " << c.width << " x " << c.x << " flags " << c.flags);
        // The window has no context, yet makeCurrent would still be counted, so the zero count
        // below shows that drag starts never call it.
        TestViewerWindow window(c.width, 600);
        Tamb::GLViewer viewer;
        viewer.wnd = &window;
        viewer.mouseDown(c.flags, c.x, 42);
        EXPECT_TRUE(viewer.dragging);
        EXPECT_EQ(viewer.dragMode, c.mode);
        EXPECT_EQ(viewer.dragStartX, c.x);
        EXPECT_EQ(viewer.dragStartY, 42);
        // mouseDown takes the window capture, which later mouse moves depend on.
        EXPECT_TRUE(window.captured);

        Tamb::GLViewer viewer2D;
        viewer2D.wnd = &window;
        viewer2D.mouseDown2D(c.x, 7);
        EXPECT_EQ(viewer2D.dragMode, c.mode2D);
        EXPECT_EQ(viewer2D.dragStartY, 7);
        // Both viewers share the window, so these counts cover the 3D and the 2D drag start
        // together.
        EXPECT_EQ(window.repaints, 0);
        EXPECT_EQ(window.makeCurrentCalls, 0);
    }
}

TEST(GLViewer, FieldDefaults) {
    const Tamb::GLViewer viewer;
    EXPECT_EQ(viewer.clearColor, (std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(viewer.fovy, 30.0);
    EXPECT_EQ(viewer.zNear, 0.01);
    EXPECT_EQ(viewer.zFar, 10000.0);
    EXPECT_EQ(viewer.camera.eye, Camera().eye);
    EXPECT_EQ(viewer.wnd, nullptr);
    EXPECT_FALSE(viewer.dragging);
    EXPECT_EQ(viewer.dragStartX, 0);
    EXPECT_EQ(viewer.dragStartY, 0);
    EXPECT_EQ(viewer.dragMode, DragMode::Orbit);
}

TEST(GLViewer, WithoutAWindowRedrawAndMakeCurrentDoNothing) {
    Tamb::GLViewer viewer;
    // init refuses a null window.
    EXPECT_FALSE(viewer.init(nullptr));
    viewer.redraw();
    viewer.makeCurrent();
    viewer.mouseDown(0, 10, 10);
    EXPECT_TRUE(viewer.dragging);
    viewer.mouseMove(20, 20); // no window holds the capture: nothing moves
    EXPECT_EQ(viewer.dragStartX, 10);
    // The camera keeps its default eye, so the move without capture changed nothing.
    EXPECT_EQ(viewer.camera.eye, Camera().eye);
}

} // namespace
