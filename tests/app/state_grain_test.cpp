// Step 4 on a planar 9 x 9 grid over [-1, 1]^2 (normals +z) in an 800 x 600
// view, camera at its default (eye on +z looking at the origin), with a grain
// template whose box diagonal is 0.4: entry, the parameter drags, the marking
// stroke, Move reference, the keys and the drawing.

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <GL/freeglut.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/busy_indicator.h"
#include "modeling/grain_budget.h"
#include "app/core.h"
#include "app/states/state_color.h"
#include "app/states/state_grain.h"
#include "app/step_order.h"
#include "mesh_fixtures_app.h"
#include "state_view_fixture.h"
#include "modeling/grain_placement.h"
#include "modeling/step_files.h"
#include "tests/support/console_capture.h"
#include "util/random.h"

namespace {

using Tamb::Vec3d;
using Tamb::testing::ConsoleCapture;

constexpr int GridSize = 9;
constexpr int Width = 800;
constexpr int Height = 600;
constexpr double D = 0.4;
// One edge of the template's cube-like tetrahedron: its box diagonal is D.
const double Edge = D / std::sqrt(3.0);

Mesh0 grain_template() {
    Mesh0 grain =
        app_fixtures::make_mesh<Mesh0>({{0, 0, 0}, {Edge, 0, 0}, {0, Edge, 0}, {0, 0, Edge}},
                                       {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
    return grain;
}

class DistributeGrainsStep : public StateViewTest {
  protected:
    void SetUp() override {
        attachView(Width, Height);
        if (HasFatalFailure())
            return;
        // Layer 0 has no grain; layer 1 has one.
        core.modeler.layers.emplace_back().surface = app_fixtures::make_grid<Mesh0>(3);
        add_grain_layer();
        state.mode = StateGrain::Mark;
        Tamb::srand(5);
        state.enter();
    }
    void TearDown() override {
        core.viewer.wnd = nullptr;
        core.lButtonDown = false;
        core.modeler.layers.clear();
    }

    Layer& add_grain_layer() {
        Layer& layer = core.modeler.layers.emplace_back();
        layer.surface = app_fixtures::make_grid<Mesh0>(GridSize);
        layer.hasGrain = true;
        layer.grain.surface = grain_template();
        return layer;
    }
    Layer& layer() { return core.modeler.layers[1]; }
    Mesh0& grain() { return layer().grain.surface; }

    void press(const Point& p) {
        core.lButtonDown = true;
        state.OnLButtonDown(MK_LBUTTON, p);
    }
    void move(const Point& p) { state.OnMouseMove(core.lButtonDown ? MK_LBUTTON : 0, p); }
    void release(const Point& p) {
        core.lButtonDown = false;
        state.OnLButtonUp(0, p);
    }
    void key(unsigned k) { state.OnKeyDown(k, 1, 0); }
    // A vertical stroke down the screen at x through `points` points.
    void stroke(int x, int points) {
        press({x, 20});
        for (int i = 1; i < points; ++i)
            move({x, 20 + i * 560 / (points - 1)});
        release({x, 580});
    }
    int marked_faces() const {
        int n = 0;
        const Mesh0& surface = core.modeler.layers[1].surface;
        for (const auto f : surface.faces())
            n += surface.data(f).grainMark ? 1 : 0;
        return n;
    }

    StateGrain& state = StateGrain::instance();
};

TEST_F(DistributeGrainsStep, EnterSetsHalfTheDiagonalAndPlacesThePreviewAtAVertex) {
    EXPECT_EQ(state.currentLayer, 1);
    EXPECT_NEAR(layer().grain.spacing, 0.2, 1e-15);
    // The reference is a vertex of the grid, its normal +z.
    bool atVertex = false;
    for (const auto v : layer().surface.vertices())
        atVertex = atVertex || toVec3d(layer().surface.point(v)) == state.refPoint;
    EXPECT_TRUE(atVertex);
    EXPECT_EQ(state.refNormal, Vec3d(0.0, 0.0, 1.0));
    // The template's x axis along +z, y up, z = x cross y = -x.
    ASSERT_EQ(state.preview.n_vertices(), 4u);
    for (const auto v : grain().vertices()) {
        const Vec3d q = toVec3d(grain().point(v));
        const Vec3d expected = state.refPoint + Vec3d(-q[2], q[1], q[0]);
        const Vec3d p = toVec3d(state.preview.point(v));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p[c], expected[c], 1e-15);
    }
    EXPECT_EQ(state.message(), "Step 4: Distribute grains\nMode: Mark");
    EXPECT_EQ(StepOrder::modelling().next(&state), static_cast<State*>(&StateColor::instance()));

    // An empty template says so and keeps a finite spacing.
    grain() = Mesh0();
    ConsoleCapture console;
    state.enter();
    EXPECT_EQ(console.out(), "The grain template of layer 1 is empty: no grain can be placed\n");
    EXPECT_EQ(layer().grain.spacing, StateGrain::MinSpacing);
}

TEST_F(DistributeGrainsStep, ParameterDragsScaleWithTheDiagonalAndTheWidth) {
    const double perPixel = 0.5 * D / Width;
    key('E');
    press({400, 300});
    int repaints = window->repaints;
    for (const int x : {410, 420, 390})
        move({x, 300});
    EXPECT_NEAR(layer().grain.spacing, 0.2 - 10 * perPixel, 1e-15);
    EXPECT_GT(window->repaints, repaints);
    move({-8000, 300});
    EXPECT_EQ(layer().grain.spacing, StateGrain::MinSpacing);
    release({-8000, 300});

    // Offset moves along the template's own x only; the preview follows.
    key('R');
    const Mesh0 before = grain();
    press({400, 300});
    move({408, 250});
    for (const auto v : grain().vertices()) {
        const Vec3d p = toVec3d(grain().point(v)), q = toVec3d(before.point(v));
        EXPECT_NEAR(p[0], q[0] + 8 * perPixel, 1e-15);
        EXPECT_EQ(p[1], q[1]);
        EXPECT_EQ(p[2], q[2]);
        const Vec3d placed = toVec3d(state.preview.point(v));
        EXPECT_NEAR(placed[2], state.refPoint[2] + p[0], 1e-15);
    }
    release({408, 250});

    // Scale steps multiply: there and back is not the identity.
    key('T');
    const Vec3d tip = toVec3d(grain().point(Mesh0::VertexHandle(1)));
    press({400, 300});
    move({410, 300});
    move({400, 300});
    const double factor = (1 + 10 * perPixel) * (1 - 10 * perPixel);
    EXPECT_NEAR(grain().point(Mesh0::VertexHandle(1))[0], tip[0] * factor, 1e-15);
    EXPECT_NE(grain().point(Mesh0::VertexHandle(1))[0], tip[0]);
    // A step that would flatten or mirror the template is skipped.
    const Vec3d kept = toVec3d(grain().point(Mesh0::VertexHandle(1)));
    // d = 0.5 D (-5000) / W = -1.25: a factor of -0.25.
    move({400 - 5000, 300});
    EXPECT_EQ(toVec3d(grain().point(Mesh0::VertexHandle(1))), kept);
    release({0, 300});

    // The box is that of entry: the drags above did not change D.
    EXPECT_NEAR(grain().bbox.diagonal(), D, 1e-15);
}

TEST_F(DistributeGrainsStep, DragsOnAnEmptyTemplateChangeNothing) {
    grain() = Mesh0();
    state.enter();
    for (const unsigned tool : {unsigned('E'), unsigned('R'), unsigned('T')}) {
        key(tool);
        press({400, 300});
        // A vertical motion (dx = 0) with an infinite diagonal would give NaN.
        move({400, 200});
        move({450, 200});
        release({450, 200});
        EXPECT_EQ(layer().grain.spacing, StateGrain::MinSpacing);
    }
}

TEST_F(DistributeGrainsStep, StrokesMarkTheFrontFacingLeftSideOnly) {
    struct Case {
        const char* name;
        int points;
        unsigned tool;
        bool flipped;
        bool marks;
    };
    const Case cases[] = {
        {"five points: nothing", 5, 'Q', false, false},
        {"six points: marks", 6, 'Q', false, true},
        {"surface facing away: nothing", 6, 'Q', true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer().surface = app_fixtures::make_grid<Mesh0>(GridSize, c.flipped);
        key(c.tool);
        const int repaints = window->repaints;
        stroke(400, c.points);
        EXPECT_GT(window->repaints, repaints);
        EXPECT_TRUE(state.stroke.points.empty());
        if (!c.marks) {
            EXPECT_EQ(marked_faces(), 0);
            continue;
        }
        // Drawn downwards, the stroke's left side is the screen's right: x > 0.
        const Mesh0& surface = layer().surface;
        for (const auto f : surface.faces()) {
            double xMin = 1e9, xMax = -1e9;
            for (const auto v : surface.fv_range(f)) {
                xMin = std::min(xMin, surface.point(v)[0]);
                xMax = std::max(xMax, surface.point(v)[0]);
            }
            if (xMin > 0.3) {
                EXPECT_TRUE(surface.data(f).grainMark);
            } else if (xMax < -0.3) {
                EXPECT_FALSE(surface.data(f).grainMark);
            }
        }
        // Unmark with the same stroke clears them again.
        key('W');
        stroke(400, 6);
        EXPECT_EQ(marked_faces(), 0);
    }
}

TEST_F(DistributeGrainsStep, KeysSwitchToolsPlaceGrainsAndStepLayers) {
    const char* names[] = {"Mark", "Unmark", "Radius", "Offset", "Scale", "Move reference"};
    const char keys[] = "QWERTY";
    for (int m = 0; m < 6; ++m) {
        const int repaints = window->repaints;
        key(static_cast<unsigned>(keys[m]));
        EXPECT_EQ(state.mode, m);
        EXPECT_EQ(state.message(), std::string("Step 4: Distribute grains\nMode: ") + names[m]);
        EXPECT_GT(window->repaints, repaints);
    }

    // Enter without marks places nothing; with the whole surface marked grains
    // stand at least the spacing apart.
    layer().grainInstances.resize(2);
    key(VK_RETURN);
    EXPECT_TRUE(layer().grainInstances.empty());
    for (const auto f : layer().surface.faces())
        layer().surface.data(f).grainMark = true;
    layer().grain.spacing = 0.5;
    key(VK_RETURN);
    EXPECT_GT(layer().grainInstances.size(), 4u);

    // Space with one grain layer keeps it and picks another reference vertex.
    const Vec3d reference = state.refPoint;
    key(VK_SPACE);
    EXPECT_EQ(state.currentLayer, 1);
    EXPECT_NE(state.refPoint, reference);
    // With a second grain layer Space cycles 1, 2, 1.
    Layer& second = add_grain_layer();
    second.surface = app_fixtures::make_grid<Mesh0>(2);
    key(VK_SPACE);
    EXPECT_EQ(state.currentLayer, 2);
    key(VK_SPACE);
    EXPECT_EQ(state.currentLayer, 1);

    // Keys outside the table do nothing.
    const int repaints = window->repaints;
    key('U');
    key(VK_ESCAPE);
    EXPECT_EQ(window->repaints, repaints);
    EXPECT_EQ(state.mode, StateGrain::MoveReference);
}

TEST_F(DistributeGrainsStep, MoveReferenceFollowsTheSurfaceAndIgnoresMisses) {
    key('Y');
    press({400, 300});
    move({500, 300});
    const Vec3d onSurface = core.viewer.unproject(500, 300);
    EXPECT_NEAR(state.refPoint[2], 0.0, 1e-12);
    // On the eye line of the pixel: same direction from the eye.
    const Vec3d a = state.refPoint - core.viewer.camera.eye, b = onSurface - core.viewer.camera.eye;
    EXPECT_NEAR(Tamb::length(Tamb::cross(a, b)) / (Tamb::length(a) * Tamb::length(b)), 0.0, 1e-6);
    EXPECT_EQ(state.refNormal, Vec3d(0.0, 0.0, 1.0));
    EXPECT_NEAR(state.preview.point(Mesh0::VertexHandle(0))[0], state.refPoint[0], 1e-15);

    const Vec3d kept = state.refPoint;
    const int repaints = window->repaints;
    move({2, 2});
    EXPECT_EQ(state.refPoint, kept);
    EXPECT_EQ(window->repaints, repaints);
    release({2, 2});
}

TEST_F(DistributeGrainsStep, DrawsEveryToolWithoutError) {
    for (const auto f : layer().surface.faces())
        layer().surface.data(f).grainMark = true;
    layer().grain.spacing = 0.5;
    key(VK_RETURN);
    press({400, 300});
    move({410, 310});
    for (const unsigned tool : {unsigned('Q'), unsigned('E'), unsigned('Y')}) {
        SCOPED_TRACE(static_cast<char>(tool));
        key(tool);
        while (glGetError() != GL_NO_ERROR) {
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        GLfloat width = 0.0f;
        glLineWidth(2.0f);
        state.draw();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, 2.0f);
    }
    release({410, 310});
}

// A ".step4" file may carry a spacing far too fine for the model: Enter then
// refuses at once, says what the spacing would have made, and keeps the
// placed grains.
TEST_F(DistributeGrainsStep, EnterRefusesATinySpacingFromAStepFileAtOnce) {
    for (const auto f : layer().surface.faces())
        layer().surface.data(f).grainMark = true;
    layer().grain.spacing = 1e-7;
    const std::string path = ::testing::TempDir() + "tiny_spacing.step4";
    {
        std::ofstream out(path, std::ios::binary);
        save_Grain(core.modeler, out);
    }
    layer().grain.spacing = 0.5;
    for (const auto f : layer().surface.faces())
        layer().surface.data(f).grainMark = false;
    state.load(path, "step4");
    ASSERT_EQ(layer().grain.spacing, 1e-7);
    layer().grainInstances.assign(2, grain_template());

    ConsoleCapture console;
    const auto start = std::chrono::steady_clock::now();
    key(VK_RETURN);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(layer().grainInstances.size(), 2u);
    const std::string out = console.out();
    EXPECT_NE(out.find("spacing 1e-07 refused"), std::string::npos) << out;
    EXPECT_NE(out.find("grains of 4 vertices"), std::string::npos) << out;
    EXPECT_NE(out.find("no grain placed"), std::string::npos) << out;
    std::remove(path.c_str());
}

struct RecordingBusy : BusyIndicator {
    void begin(const std::string& what) override { begun.push_back(what); }
    void end() override { ++ended; }
    std::vector<std::string> begun;
    int ended = 0;
};

// Placements that take long show the wait cursor and say so; short ones and
// refused ones show nothing.
TEST_F(DistributeGrainsStep, LongPlacementsShowTheBusyScope) {
    RecordingBusy busy;
    core.busy = &busy;
    for (const auto f : layer().surface.faces())
        layer().surface.data(f).grainMark = true;
    layer().grain.spacing = 0.5;
    key(VK_RETURN);
    layer().grain.spacing = 1e-7;
    key(VK_RETURN);
    EXPECT_TRUE(busy.begun.empty());

    // A template of 2025 vertices at spacing 0.1: some hundreds of copies.
    grain() = app_fixtures::make_grid<Mesh0>(45);
    layer().grain.spacing = 0.1;
    const GrainPrediction predicted = predict_grain_placement(layer().surface, grain(), 0.1);
    ASSERT_TRUE(long_grain_placement(predicted.grains, grain().n_vertices()));
    key(VK_RETURN);
    core.busy = nullptr;
    ASSERT_EQ(busy.begun.size(), 1u);
    EXPECT_EQ(busy.begun[0], "Placing grains: up to " + std::to_string(static_cast<long long>(predicted.grains)) +
                                 " copies of 2025 vertices...");
    EXPECT_EQ(busy.ended, 1);
    EXPECT_GT(layer().grainInstances.size(), 100u);
}

} // namespace
