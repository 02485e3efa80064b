// Step 6 on a planar 9 x 9 grid over [-1, 1]^2 (d = 2 sqrt 2) in an 800 x 600
// view, camera at its default (eye on +z looking at the origin): entering and
// leaving, the double-click toggle, the drag of a constraint (one
// factorization for the whole drag), Space, the keys and the drawing.

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <GL/freeglut.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/core.h"
#include "app/states/state_blur.h"
#include "app/states/state_synth_hrz.h"
#include "app/step_order.h"
#include "mesh_fixtures_app.h"
#include "state_view_fixture.h"
#include "tests/support/console_capture.h"

namespace {

using Tamb::Vec3d;

// Drives the blur-painting state through the view fixture. Each test starts with one 9 x 9 grid
// layer and a freshly entered state, then sends mouse and key events through helpers that keep the
// core's button flag in step. Tests check constraint flags, solved blur values, the picked vertex,
// the current mesh, solver factorization counts and window repaints. The state and core are
// singletons, so SetUp re-enters the state and TearDown empties the layers and the button flag
// between tests. Expected values are multiples of d: 0.005 d for a new constraint and 0.001 d as
// the floor.
constexpr int GridSize = 9;
constexpr int Width = 800;
constexpr int Height = 600;
// The middle index of the 81 vertices 0..80, since 4 * 9 + 4 = 40.
constexpr int Centre = 40;
// Off the border, so that the pick cannot fall off the grid.
constexpr int Corner = 10;
// The diagonal of [-1, 1]^2, about 2.83; expected blur values scale with it, e.g. 0.005 d is about
// 0.0141.
const double d = 2.0 * std::sqrt(2.0);

class PaintBlur : public StateViewTest {
  protected:
    // If attachView fails fatally, adding the layer and entering are skipped. The state is entered
    // after the layer exists, so it starts on that mesh with nothing picked.
    void SetUp() override {
        attachView(Width, Height);
        if (HasFatalFailure())
            return;
        add_grid_layer();
        state.enter();
    }
    // Core and the state are shared singletons, so the window pointer, button flag and layers are
    // reset here or the next test would see this one's.
    void TearDown() override {
        core.viewer.wnd = nullptr;
        core.lButtonDown = false;
        core.modeler.layers.clear();
    }

    // The boundary and the average operator are built before the state solves anything on the
    // surface.
    Mesh0& add_grid_layer() {
        Layer& layer = core.modeler.layers.emplace_back();
        layer.surface = app_fixtures::make_grid<Mesh0>(GridSize);
        layer.surface.update_boundary();
        layer.surface.build_average_operator();
        return layer.surface;
    }
    Mesh0& mesh() { return core.modeler.layers.front().surface; }

    // The window pixel (y down) over a vertex of the first layer's surface.
    Point pixel_of(int v) {
        // project yields window coordinates as doubles; rounding to the nearest pixel makes a
        // press land on the vertex itself.
        const Vec3d w = core.viewer.project(toVec3d(mesh().point(Mesh0::VertexHandle(v))));
        return {static_cast<int>(std::lround(w[0])), static_cast<int>(std::lround(w[1]))};
    }

    void press(const Point& p) {
        // The core flag is set before the handler runs, so the state sees the button held as it
        // would after a real press.
        core.lButtonDown = true;
        state.OnLButtonDown(MK_LBUTTON, p);
    }
    // MK_LBUTTON is passed only while a press is in progress, so moves after a release arrive as
    // plain hover.
    void move(const Point& p) { state.OnMouseMove(core.lButtonDown ? MK_LBUTTON : 0, p); }
    void release(const Point& p) {
        core.lButtonDown = false;
        state.OnLButtonUp(0, p);
    }
    // The order a double-click arrives in: press, release, double-click, release.
    void double_click(const Point& p) {
        press(p);
        release(p);
        core.lButtonDown = true;
        state.OnLButtonDblClk(MK_LBUTTON, p);
        release(p);
    }

    static Mesh0::VertexData& vertex(Mesh0& m, int v) { return m.data(Mesh0::VertexHandle(v)); }

    // The shared singleton; because SetUp re-enters it, no pick or current mesh carries over from
    // an earlier test.
    StateBlur& state = StateBlur::instance();
};

TEST_F(PaintBlur, EnterClearsConstraintsAndSolutionsButKeepsBlur) {
    Layer& layer = core.modeler.layers.front();
    // Dirties both the surface and the grain surface with constraints, blur 0.3 and a solution,
    // plus a current mesh and a pick. This shows that enter resets all of these but keeps the
    // painted 0.3 values.
    layer.hasGrain = true;
    layer.grain.surface = app_fixtures::make_grid<Mesh0>(3);
    for (Mesh0* m : {&layer.surface, &layer.grain.surface}) {
        for (const auto v : m->vertices()) {
            m->data(v).frontFixed = true;
            m->data(v).blur = 0.3;
        }
        m->hasBlur = true;
    }
    state.currentMesh = 1;
    state.picked = 4;
    state.enter();
    EXPECT_EQ(state.currentMesh, 0u);
    EXPECT_EQ(state.picked, -1);
    for (Mesh0* m : {&layer.surface, &layer.grain.surface}) {
        EXPECT_FALSE(m->hasBlur);
        for (const auto v : m->vertices()) {
            EXPECT_FALSE(m->data(v).frontFixed);
            EXPECT_EQ(m->data(v).blur, 0.3);
        }
    }
    EXPECT_EQ(state.message(), "Step 6: Paint blur values");
    // In the modelling order, the step after blur painting is the horizontal synthesis state.
    EXPECT_EQ(StepOrder::modelling().next(&state), static_cast<State*>(&StateSynthHrz::instance()));
}

TEST_F(PaintBlur, DoubleClickTogglesAConstraintAndSolvesWithoutRedrawingItself) {
    const Point centre = pixel_of(Centre);
    // Only the double-click handler is called, without the press and release that would redraw.
    int repaints = window->repaints;
    state.OnLButtonDblClk(MK_LBUTTON, centre);
    EXPECT_EQ(window->repaints, repaints);
    EXPECT_TRUE(vertex(mesh(), Centre).frontFixed);
    EXPECT_TRUE(mesh().hasBlur);
    // With a single constraint the solve is constant, so every vertex takes the new constraint's
    // 0.005 d.
    for (const auto v : mesh().vertices())
        EXPECT_NEAR(mesh().data(v).blur, 0.005 * d, 1e-9);

    // Removing the last constraint: no blur solution, blur 0 everywhere.
    state.OnLButtonDblClk(MK_LBUTTON, centre);
    EXPECT_FALSE(vertex(mesh(), Centre).frontFixed);
    EXPECT_FALSE(mesh().hasBlur);
    for (const auto v : mesh().vertices())
        EXPECT_EQ(mesh().data(v).blur, 0.0);

    // The whole sequence of a double-click toggles once; the release redraws.
    repaints = window->repaints;
    // The press lands on a vertex not yet constrained, so it picks nothing; the double-click sets
    // the constraint and the last release repaints.
    double_click(centre);
    EXPECT_TRUE(vertex(mesh(), Centre).frontFixed);
    EXPECT_EQ(state.picked, -1);
    EXPECT_GT(window->repaints, repaints);

    // Off the surface nothing happens.
    state.OnLButtonDblClk(MK_LBUTTON, {2, 2});
    // Pixel (2, 2) lies outside the grid's projection, so the earlier constraint stays.
    EXPECT_TRUE(vertex(mesh(), Centre).frontFixed);
}

TEST_F(PaintBlur, DragChangesTheBlurSmoothlyWithOneFactorization) {
    // Two constraints, corner and centre, both start at 0.005 d. Factorizations are counted after
    // both are set, so the drag alone is measured.
    state.OnLButtonDblClk(MK_LBUTTON, pixel_of(Corner));
    state.OnLButtonDblClk(MK_LBUTTON, pixel_of(Centre));
    const int factorizations = mesh().diffusionSolver.factorizations();
    const Point start = pixel_of(Centre);
    int repaints = window->repaints;
    // A press on a constrained vertex picks it and redraws to show the pick.
    press(start);
    ASSERT_EQ(state.picked, Centre);
    EXPECT_GT(window->repaints, repaints);

    struct Step {
        const char* name;
        int dx;
        double expected;
    };
    // The blur changes by 0.1 d per 800 pixels of horizontal motion and accumulates move by move.
    // After the far-left move clamps at 0.001 d, +80 px gives 0.001 d + 0.01 d, not a value
    // measured from the start.
    const Step steps[] = {
        {"a full width right adds 0.1 d", Width, 0.005 * d + 0.1 * d},
        {"back by half a width", -Width / 2, 0.005 * d + 0.05 * d},
        {"vertical motion changes nothing", 0, 0.005 * d + 0.05 * d},
        {"far left stops at 0.001 d", -10 * Width, 0.001 * d},
        {"right again from the floor", Width / 10, 0.001 * d + 0.01 * d},
    };
    int x = start.x;
    double previousNeighbour = vertex(mesh(), Centre + 1).blur;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        x += s.dx;
        repaints = window->repaints;
        // y stays 3 pixels off the start for every step, so only x drives the result.
        move({x, start.y + 3});
        // The solve pulls a constraint slightly towards its neighbours.
        EXPECT_NEAR(vertex(mesh(), Centre).blur, s.expected, 0.005 * s.expected);
        EXPECT_GT(window->repaints, repaints);
        // The neighbour follows the constraint in the same direction.
        const double neighbour = vertex(mesh(), Centre + 1).blur;
        if (s.dx > 0) {
            EXPECT_GT(neighbour, previousNeighbour);
        } else if (s.dx < 0) {
            EXPECT_LT(neighbour, previousNeighbour);
        }
        previousNeighbour = neighbour;
    }
    // The centre's changes pull the corner constraint only slightly: it stays within 5% of 0.005
    // d.
    EXPECT_NEAR(vertex(mesh(), Corner).blur, 0.005 * d, 0.05 * 0.005 * d);
    // The whole drag reuses the factorization made when the constraints were toggled.
    EXPECT_EQ(mesh().diffusionSolver.factorizations(), factorizations);

    repaints = window->repaints;
    release({x, start.y});
    EXPECT_EQ(state.picked, -1);
    EXPECT_GT(window->repaints, repaints);
    const double kept = vertex(mesh(), Centre).blur;
    // After release nothing is picked, so a further move leaves the kept value alone.
    move({x + 100, start.y});
    EXPECT_EQ(vertex(mesh(), Centre).blur, kept);
}

TEST_F(PaintBlur, PressOffAConstraintStartsNoDrag) {
    state.OnLButtonDblClk(MK_LBUTTON, pixel_of(Centre));
    // Corner has no constraint and (2, 2) is off the surface. A press on either picks nothing and
    // does not repaint, and a 200 px drag keeps the centre at 0.005 d.
    for (const Point p : {pixel_of(Corner), Point{2, 2}}) {
        const int repaints = window->repaints;
        press(p);
        EXPECT_EQ(state.picked, -1);
        EXPECT_EQ(window->repaints, repaints);
        move({p.x + 200, p.y});
        EXPECT_NEAR(vertex(mesh(), Centre).blur, 0.005 * d, 1e-12);
        release(p);
    }
}

TEST_F(PaintBlur, SpaceEndsADragAndStepsToTheNextMesh) {
    Mesh0& small = core.modeler.layers.emplace_back().surface;
    small = app_fixtures::make_grid<Mesh0>(2);
    small.build_average_operator();
    // Re-entering makes the state see both layers, with the 2 x 2 grid as mesh 1.
    state.enter();
    state.OnLButtonDblClk(MK_LBUTTON, pixel_of(Centre));
    press(pixel_of(Centre));
    ASSERT_EQ(state.picked, Centre);
    const int repaints = window->repaints;
    // Space mid-drag drops the pick, moves currentMesh from 0 to 1 and repaints.
    state.OnKeyDown(VK_SPACE, 1, 0);
    EXPECT_EQ(state.currentMesh, 1u);
    EXPECT_EQ(state.picked, -1);
    EXPECT_GT(window->repaints, repaints);
    // Moving on: the smaller mesh's vertices stay as they were.
    move({pixel_of(Centre).x + 300, pixel_of(Centre).y});
    for (const auto v : small.vertices())
        EXPECT_EQ(small.data(v).blur, 0.0);
    // With two meshes, a second Space wraps currentMesh back to 0.
    state.OnKeyDown(VK_SPACE, 1, 0);
    EXPECT_EQ(state.currentMesh, 0u);
}

TEST_F(PaintBlur, LeaveRaisesOnlyBlurredMeshesToTheLeastBlur) {
    Mesh0& plain = core.modeler.layers.emplace_back().surface;
    plain = app_fixtures::make_grid<Mesh0>(3);
    // This mesh gets blur 1e-6 but no solution; only the first mesh gets hasBlur, through its
    // constraint.
    for (const auto v : plain.vertices())
        plain.data(v).blur = 1e-6;
    state.OnLButtonDblClk(MK_LBUTTON, pixel_of(Centre));
    // Zero and NaN lie below the 0.001 d floor, and 0.5 lies above it.
    vertex(mesh(), Corner).blur = 0.0;
    vertex(mesh(), 1).blur = std::numeric_limits<double>::quiet_NaN();
    vertex(mesh(), 2).blur = 0.5;
    // leave lifts 0 and NaN to 0.001 d on the blurred mesh and keeps 0.5, while the unsolved mesh
    // keeps its 1e-6 below the floor.
    state.leave();
    EXPECT_DOUBLE_EQ(vertex(mesh(), Corner).blur, 0.001 * d);
    EXPECT_DOUBLE_EQ(vertex(mesh(), 1).blur, 0.001 * d);
    EXPECT_EQ(vertex(mesh(), 2).blur, 0.5);
    for (const auto v : plain.vertices())
        EXPECT_EQ(plain.data(v).blur, 1e-6);
}

TEST_F(PaintBlur, OtherKeysAndExtensionsAreIgnored) {
    Tamb::testing::ConsoleCapture console;
    const int repaints = window->repaints;
    for (const unsigned key : {unsigned('Q'), unsigned('T'), VK_RETURN})
        state.OnKeyDown(key, 1, 0);
    // A load from a missing file must neither change the mesh nor print anything.
    state.load("/nonexistent/file.step5", "step5");
    EXPECT_EQ(state.currentMesh, 0u);
    EXPECT_EQ(window->repaints, repaints);
    EXPECT_EQ(console.out(), "");
}

TEST_F(PaintBlur, DrawsOpaqueWithoutBlurAndShellsWithBlurEndingWithBackCulling) {
    // The opaque round draws with no blur solution; the shells round draws with one constraint and
    // the centre picked. Both must end with back-face culling, blending off and lighting on.
    for (const bool blurred : {false, true}) {
        SCOPED_TRACE(blurred ? "shells" : "opaque");
        if (blurred) {
            state.OnLButtonDblClk(MK_LBUTTON, pixel_of(Centre));
            press(pixel_of(Centre));
        }
        // Empties OpenGL's error queue, so the check after drawing sees only errors raised by
        // draw.
        while (glGetError() != GL_NO_ERROR) {
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        state.draw();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        GLint cull = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &cull);
        EXPECT_EQ(cull, GL_BACK);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        // Ends the round's press; in the opaque round nothing was picked.
        release(pixel_of(Centre));
    }
}

} // namespace
