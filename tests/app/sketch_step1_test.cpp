// Step 1 driven directly: strokes that become layers, grain curves, the key
// table with its redraw rule, Deform through the step, Next's snapping, fold
// mode and grains, enter, and a background-image drop.

#include <algorithm>
#include <string>

#include "app/states/sketch_tools.h"
#include "app/states/state_cs_hrz.h"
#include "app/states/state_cs_vrt.h"
#include "app/step_order.h"
#include "sketch_fixture.h"
#include "tests/modeling/image_files.h"
#include "tests/support/console_capture.h"

namespace {

using Tamb::Polyline2d;
using Tamb::Vec2d;

// Each test starts with Step 1 as Core's state, just entered, so the model has no layers and the
// tool is Draw.
class StepOne : public SketchStepTest {
  protected:
    void SetUp() override {
        SketchStepTest::SetUp();
        if (HasFatalFailure())
            return;
        core.state = &step;
        step.enter();
    }
    // The stroke the step sees for these window points (repeats dropped).
    Polyline2d seen(const std::vector<Point>& points) {
        // Runs each point through the plane mapping into a fresh SketchTools, so the expected
        // stroke does not depend on the step's own sketch state.
        SketchTools tools;
        for (const Point& p : points)
            tools.add_stroke_point(plane(p));
        return tools.stroke;
    }
    // Puts a finished profile straight into the model, without drawing a stroke, and returns the
    // new layer so a test can set it up further.
    Layer& addLayer(Polyline2d profile, int type = REVOLUTION) {
        Layer layer;
        layer.type = type;
        layer.verticalProfile = std::move(profile);
        model.layers.push_back(std::move(layer));
        return model.layers.back();
    }
    // Gives n evenly spaced points from a to b, both ends included. For example, line({0, -1},
    // {0.5, 1}, 5) has y = -1, -0.5, 0, 0.5, 1. n must be at least 2, because n - 1 is the
    // divisor.
    static Polyline2d line(Vec2d a, Vec2d b, int n) {
        Polyline2d c;
        for (int k = 0; k < n; ++k)
            c.points.push_back(a + (b - a) * (k / double(n - 1)));
        return c;
    }
    // The step is a singleton, so its fields outlive each test. SetUp's enter() resets the mode
    // but keeps selectedLayer, as EnterStartsANewModel shows.
    StateCsVrt& step = StateCsVrt::instance();
};

TEST_F(StepOne, StrokesBecomeLayersWhenLongEnough) {
    const Vec2d c{0.4, 0.0};
    // gap / 0.3 turns the gap into the angle left out at radius 0.3. For example, 0.04 leaves out
    // about 0.133 rad, and the chord between the ends is nearly 0.04.
    auto loop = [&](double gap) {
        // A circle of radius 0.3 whose end stops `gap` short of its start.
        return arc(c, 0.3, 0.0, 2 * M_PI - gap / 0.3, 40);
    };
    // Ends 0.04 apart fall under the close threshold of 0.05, which TearDown restores, and ends
    // 0.06 apart fall over it. Two points and a jittered click are too short to keep.
    const struct {
        const char* name;
        std::vector<Point> points;
        bool accepted;
        bool closed;
    } cases[] = {
        {"two points", path({{0.2, 0.2}, {0.5, 0.5}}), false, false},
        {"a click with jitter", {at({0.3, 0.3}), at({0.3, 0.3}), at({0.3, 0.3})}, false, false},
        {"ends 0.04 apart", path(loop(0.04)), true, true},
        {"ends 0.06 apart", path(loop(0.06)), true, false},
        {"open arc", path(arc(c, 0.5, -1.0, 1.0, 20)), true, false},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        model.layers.clear();
        const int before = repaints();
        drag(step, cs.points);
        // The step's stroke buffer is emptied on release, whether or not a layer was made from it.
        EXPECT_TRUE(step.sketch.stroke.points.empty());
        EXPECT_GT(repaints(), before) << "the release redraws";
        if (!cs.accepted) {
            EXPECT_TRUE(model.layers.empty());
            continue;
        }
        ASSERT_EQ(model.layers.size(), 1u);
        const Polyline2d& profile = model.layers[0].verticalProfile;
        EXPECT_EQ(profile.closed, cs.closed);
        EXPECT_EQ(model.layers[0].type, cs.closed ? CLOSED_SECTION : REVOLUTION);
        // A closed stroke drops its last point, which lies next to the first, because the closing
        // segment then runs back to the start.
        Polyline2d drawn = seen(cs.points);
        if (cs.closed)
            drawn.points.pop_back();
        drawn.closed = cs.closed;
        // Resampling at the segment length 0.2 gives length / 0.2 + 3 points, truncated. For
        // example, a length of 0.5 gives 5.5, which is cut to 5.
        EXPECT_EQ(profile.points.size(), static_cast<std::size_t>(drawn.length() / 0.2 + 3));
        EXPECT_EQ(profile.points.front(), drawn.points.front());
        if (cs.closed) {
            EXPECT_GT(Tamb::length(profile.points.back() - profile.points.front()), 0.05)
                << "no repeated closing point";
        }
    }
}

TEST_F(StepOne, TheCloseThresholdFollowsF4) {
    const std::vector<Point> points = path(arc({0.4, 0.0}, 0.3, 0.0, 2 * M_PI - 0.049 / 0.3, 40));
    const Polyline2d drawn = seen(points);
    // The arc is chosen so the gap its stroke leaves lies between 0.0455 and 0.05. It closes under
    // the default threshold and stays open once F4 lowers the threshold to the printed 0.0454545.
    const double gap = Tamb::length(drawn.points.back() - drawn.points.front());
    ASSERT_GT(gap, 0.0455);
    ASSERT_LT(gap, 0.05);
    drag(step, points);
    ASSERT_EQ(model.layers.size(), 1u);
    EXPECT_TRUE(model.layers[0].verticalProfile.closed);
    Tamb::testing::ConsoleCapture console;
    key(step, VK_F4);
    EXPECT_EQ(console.out(), "Modeler::THRESHOLD_UI_DISTANCE=0.0454545\n");
    drag(step, points);
    ASSERT_EQ(model.layers.size(), 2u);
    EXPECT_FALSE(model.layers[1].verticalProfile.closed);
}

TEST_F(StepOne, ThreeGrainStrokesMakeCurveAThenBThenStartAgain) {
    addLayer(line({0, -1}, {0.5, 1}, 10));
    addLayer(line({0.2, -1}, {0.8, 1}, 10));
    // T switches to Draw grain with layer 0 selected, and Space moves the selection on to layer 1.
    // The grain strokes below therefore go to the second layer.
    key(step, 'T');
    EXPECT_EQ(step.selectedLayer, 0);
    key(step, VK_SPACE);
    EXPECT_EQ(step.selectedLayer, 1);
    const auto a = path(arc({0.5, 0.0}, 0.3, -1.0, 1.0, 10));
    const auto b = path(arc({0.5, 0.0}, 0.4, -1.0, 1.0, 10));
    const LayerGrain& grain = model.layers[1].grain;
    drag(step, a);
    EXPECT_FALSE(grain.curveA.points.empty());
    EXPECT_FALSE(grain.curveA.closed);
    EXPECT_TRUE(grain.curveB.points.empty());
    drag(step, b);
    EXPECT_FALSE(grain.curveB.points.empty());
    const std::size_t bCount = grain.curveB.points.size();
    // The press alone already clears both curves once both are set. The stroke it starts then
    // becomes curve A again, with as many points as B had, since it follows the same path.
    press(step, b.front());
    EXPECT_TRUE(grain.curveA.points.empty() && grain.curveB.points.empty())
        << "a third stroke starts again";
    for (const Point& p : b)
        move(step, p);
    release(step, b.back());
    EXPECT_EQ(grain.curveA.points.size(), bCount);
    EXPECT_TRUE(grain.curveB.points.empty());
    EXPECT_TRUE(model.layers[0].grain.curveA.points.empty());
}

TEST_F(StepOne, GrainStrokesWithoutASelectedLayerAreDropped) {
    key(step, 'T'); // selects layer 0, which does not exist
    // Even though no layer can take the stroke, it is cleared on release and no layer is made from
    // it.
    drag(step, path(arc({0.5, 0.0}, 0.3, -1.0, 1.0, 10)));
    EXPECT_TRUE(model.layers.empty());
    EXPECT_TRUE(step.sketch.stroke.points.empty());
    const int before = repaints();
    key(step, VK_SPACE);
    key(step, VK_DELETE);
    EXPECT_EQ(repaints(), before + 1) << "Space without layers: nothing; Delete: redraw only";
}

TEST_F(StepOne, KeysAndTheirRedraws) {
    // There are three layers, a grain on the middle one and a background file name, so each Delete
    // case below has something of its own to remove.
    for (int i = 0; i < 3; ++i)
        addLayer(line({0.1 * i, -1}, {0.5, 1}, 10));
    model.layers[1].grain.curveA = line({0, 0}, {1, 1}, 5);
    model.layers[1].hasGrain = true;
    model.bgVrt.fileName = "image.png";
    const struct {
        const char* name;
        unsigned key;
        int mode;
        int redraws;
    } cases[] = {
        {"Space outside Draw grain", VK_SPACE, StateCsVrt::Draw, 0},
        {"Delete in Draw", VK_DELETE, StateCsVrt::Draw, 1},
        {"Delete in Deform", VK_DELETE, StateCsVrt::Deform, 1},
        {"Delete in BgImg", VK_DELETE, StateCsVrt::BgImg, 1},
        {"Delete in Draw grain", VK_DELETE, StateCsVrt::DrawGrain, 1},
        {"F2", VK_F2, StateCsVrt::Draw, 0},
        {"F3", VK_F3, StateCsVrt::Draw, 0},
        {"F5", VK_F5, StateCsVrt::Draw, 1},
        {"an unused key", 'Z', StateCsVrt::Draw, 0},
    };
    Tamb::testing::ConsoleCapture console;
    // Each case sets the mode and selection first, so the cases share only the model, which Delete
    // shrinks by mode. Draw deletes the last layer, Deform only redraws, BgImg drops the
    // background file name, and Draw grain drops the selected layer's grain.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        step.sketch.mode = c.mode;
        step.selectedLayer = 1;
        const int before = repaints();
        key(step, c.key);
        EXPECT_EQ(repaints() - before, c.redraws);
    }
    EXPECT_EQ(model.layers.size(), 2u) << "Delete in Draw removed the last layer only";
    EXPECT_TRUE(model.bgVrt.fileName.empty());
    EXPECT_FALSE(model.layers[1].hasGrain);
    EXPECT_TRUE(model.layers[1].grain.curveA.points.empty());

    // Two more Deletes in Draw remove the remaining layers, and the selection falls to -1.
    step.sketch.mode = StateCsVrt::Draw;
    key(step, VK_DELETE);
    key(step, VK_DELETE);
    EXPECT_EQ(step.selectedLayer, -1);
    const int before = repaints();
    key(step, VK_DELETE);
    EXPECT_EQ(repaints(), before) << "Delete with no layer changes nothing and does not redraw";

    const struct {
        unsigned key;
        int mode;
    } modes[] = {{'W', 1}, {'E', 2}, {'R', 3}, {'T', 4}, {'Q', 0}};
    for (const auto& m : modes) {
        const int was = repaints();
        key(step, m.key);
        EXPECT_EQ(step.sketch.mode, m.mode);
        EXPECT_EQ(repaints(), was + 1);
    }
}

TEST_F(StepOne, TheRightButtonZoomsOrPansButNeverOrbits) {
    const struct {
        int x;
        unsigned flags;
        Tamb::GLViewer::DragMode dragMode;
    } cases[] = {{950, MK_RBUTTON, Tamb::GLViewer::DragMode::Zoom},
                 {100, MK_RBUTTON, Tamb::GLViewer::DragMode::Pan},
                 {100, MK_RBUTTON | MK_CONTROL, Tamb::GLViewer::DragMode::Pan}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        step.OnRButtonDown(c.flags, {c.x, 500});
        EXPECT_EQ(core.viewer.dragMode, c.dragMode);
        EXPECT_TRUE(window->captured);
        step.OnRButtonUp(0, {c.x, 500});
        EXPECT_FALSE(window->captured);
        EXPECT_FALSE(core.viewer.dragging);
    }
}

TEST_F(StepOne, MessageNamesTheTool) {
    const struct {
        int mode;
        const char* name;
    } cases[] = {{0, "Draw"},  {1, "Deform"},     {2, "Smooth"},
                 {3, "BgImg"}, {4, "Draw grain"}, {7, "Draw grain"}};
    for (const auto& c : cases) {
        step.sketch.mode = c.mode;
        EXPECT_EQ(step.message(), std::string("Step 1: Sketch vertical profiles\nMode: ") + c.name);
    }
}

TEST_F(StepOne, DeformThroughTheStepAndItsReleaseRule) {
    addLayer(line({0.2, -0.5}, {0.2, 0.5}, 11));
    key(step, 'W');
    // This is the middle of the 11 points, at (0.2, 0).
    const Vec2d grabbed = model.layers[0].verticalProfile.points[5];
    int before = repaints();
    drag(step, {at(grabbed), at(grabbed + Vec2d{0.1, 0.0}), at(grabbed + Vec2d{0.2, 0.0})});
    const Polyline2d& profile = model.layers[0].verticalProfile;
    // Each move while grabbed redraws, and the release redraws once more. The release also
    // resamples the profile to length / 0.2 + 3 points and keeps the open ends in place.
    EXPECT_EQ(repaints() - before, 3) << "two drag steps and the release";
    EXPECT_EQ(profile.points.size(), static_cast<std::size_t>(profile.length() / 0.2 + 3));
    EXPECT_EQ(profile.points.front(), (Vec2d{0.2, -0.5})) << "open ends stay";

    before = repaints();
    // A press far from any profile grabs nothing, so neither the move nor the release redraws.
    drag(step, {at({-1.0, 1.0}), at({-0.8, 1.0})});
    EXPECT_EQ(repaints(), before) << "nothing grabbed: no redraw at all";
}

TEST_F(StepOne, AGrabEndsWhenItsLayerIsDeleted) {
    addLayer(line({0.2, -0.5}, {0.2, 0.5}, 11));
    addLayer(line({0.6, -0.5}, {0.6, 0.5}, 11));
    const Polyline2d first = model.layers[0].verticalProfile;
    key(step, 'W');
    // The grab is held across a switch to Draw, a Delete of the grabbed last layer and a return to
    // Deform. The next move and release must then leave the remaining layer untouched.
    press(step, at(model.layers[1].verticalProfile.points[5]));
    ASSERT_TRUE(step.sketch.grabbedCurve);
    key(step, 'Q');
    key(step, VK_DELETE);
    key(step, 'W');
    move(step, at({0.7, 0.1}));
    release(step, at({0.7, 0.1}));
    ASSERT_EQ(model.layers.size(), 1u);
    EXPECT_EQ(model.layers[0].verticalProfile.points, first.points);
}

TEST_F(StepOne, SmoothMovesOnlyInnerPoints) {
    Polyline2d zigzag;
    // x alternates between 0.3 and 0.4 while y climbs by 0.1, so every inner point sits off the
    // line through its neighbours.
    for (int k = 0; k < 7; ++k)
        zigzag.points.push_back({0.3 + 0.1 * (k % 2), -0.3 + 0.1 * k});
    addLayer(zigzag);
    key(step, 'E');
    press(step, at(zigzag.points[0]));
    int before = repaints();
    // Moving over the open end point 0 neither smooths nor redraws. Passing over inner point 3
    // smooths it and redraws once.
    move(step, at(zigzag.points[0]));
    EXPECT_EQ(repaints(), before) << "an open end is not smoothed";
    move(step, at(zigzag.points[3]));
    EXPECT_EQ(repaints(), before + 1);
    release(step, at(zigzag.points[3]));
    EXPECT_NE(model.layers[0].verticalProfile.points[3], zigzag.points[3]);
    EXPECT_EQ(model.layers[0].verticalProfile.points[0], zigzag.points[0]);
}

TEST_F(StepOne, NextSnapsEndsDecidesFoldModeAndGrains) {
    const struct {
        double r;
        double want;
    } snaps[] = {{0.03, 0.0}, {-0.5, 0.0}, {0.06, 0.06}};
    for (const auto& s : snaps) {
        Polyline2d p = line({s.r, -1}, {0.5, 0}, 5);
        p.points.push_back({s.r, 1});
        addLayer(p);
    }
    Polyline2d ring = line({0.5, 0}, {0.7, 0}, 3);
    ring.points.push_back({0.6, 0.03});
    ring.closed = true;
    // Two closed sections make the model folded. The second reaches x = 0.01, which shows that
    // closed sections are not snapped.
    addLayer(ring, CLOSED_SECTION);
    ring.points[0] = {0.01, 0.0};
    addLayer(ring, CLOSED_SECTION);
    // Grains: A(20) / B(30) with first ends 0.03 and last ends 0.06 apart;
    // only A; only B (as a file may hold).
    model.layers[0].grain.curveA = line({0.1, 0}, {0.4, 0.4}, 20);
    model.layers[0].grain.curveB = line({0.13, 0}, {0.4, 0.46}, 30);
    model.layers[1].grain.curveA = line({0.1, 0}, {0.4, 0.4}, 20);
    model.layers[2].grain.curveB = line({0.1, 0}, {0.4, 0.4}, 20);

    // Next goes through the step order, changes the model in place and returns Step 2.
    EXPECT_EQ(StepOrder::modelling().next(&step), &StateCsHrz::instance());
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(model.layers[i].verticalProfile.points.front()[0], snaps[i].want);
        EXPECT_EQ(model.layers[i].verticalProfile.points.back()[0], snaps[i].want);
        EXPECT_EQ(model.layers[i].verticalProfile.points[1][0],
                  line({snaps[i].r, -1}, {0.5, 0}, 5).points[1][0]);
        EXPECT_EQ(model.layers[i].type, FOLDED_REVOLUTION);
    }
    EXPECT_EQ(model.layers[4].verticalProfile.points[0][0], 0.01)
        << "closed sections are not snapped";
    EXPECT_EQ(model.foldMode, 1);
    const LayerGrain& g = model.layers[0].grain;
    EXPECT_TRUE(model.layers[0].hasGrain);
    // Curve A comes out with B's 30 points. Their first ends, 0.03 apart, are joined, while their
    // last ends, 0.06 apart, are not.
    EXPECT_EQ(g.curveA.points.size(), 30u);
    EXPECT_EQ(g.curveA.points.front(), g.curveB.points.front());
    EXPECT_NE(g.curveA.points.back(), g.curveB.points.back()) << "0.06 apart: not snapped";
    // A layer with only one grain curve loses it, whether that curve is A or B.
    EXPECT_FALSE(model.layers[1].hasGrain);
    EXPECT_TRUE(model.layers[1].grain.curveA.points.empty());
    EXPECT_FALSE(model.layers[2].hasGrain) << "curve B alone is no grain";
    EXPECT_TRUE(model.layers[2].grain.curveB.points.empty());
}

TEST_F(StepOne, NextWithoutClosedSectionsMakesAPlainModel) {
    addLayer(line({0.3, -1}, {0.5, 1}, 5));
    model.foldMode = 1;
    // Without a closed section, Next clears a fold mode left at 1 and keeps revolutions plain.
    // With no layers at all there is no Next.
    EXPECT_TRUE(StepOrder::modelling().has_next(&step));
    StepOrder::modelling().next(&step);
    EXPECT_EQ(model.foldMode, 0);
    EXPECT_EQ(model.layers[0].type, REVOLUTION);
    model.layers.clear();
    EXPECT_FALSE(StepOrder::modelling().has_next(&step));
}

TEST_F(StepOne, EnterStartsANewModel) {
    addLayer(line({0.3, -1}, {0.5, 1}, 5));
    model.bgVrt.fileName = "x.png";
    model.bgVrt.corners[0] = {-3, -3};
    step.sketch.mode = StateCsVrt::Smooth;
    step.selectedLayer = 0;
    core.viewer.camera.eye = {1, 2, 3};
    // The depth test, camera, mode and background are changed first, so the checks show enter()
    // resetting them.
    glEnable(GL_DEPTH_TEST);
    step.enter();
    EXPECT_TRUE(model.layers.empty());
    EXPECT_TRUE(model.bgVrt.fileName.empty());
    EXPECT_EQ(model.bgVrt.corners[0], (Vec2d{-3, -3})) << "the corners stay";
    EXPECT_EQ(step.sketch.mode, StateCsVrt::Draw);
    EXPECT_EQ(step.selectedLayer, 0) << "kept";
    EXPECT_EQ(core.viewer.camera.eye, (Tamb::Vec3d{0, 0, 5}));
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 5.0f);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(StepOne, DroppedImagesAreShownUnderTheSketch) {
    const std::string png = fixtures::writeImage("sketch_step1_square", "png", 8, 8, 3,
                                                 fixtures::patternPixels(8, 8, 3));
    int before = repaints();
    // A readable image sets the file name and the corners and redraws once. A file with an unknown
    // extension is ignored without a redraw.
    step.load(png, "png");
    EXPECT_EQ(model.bgVrt.fileName, png);
    EXPECT_EQ(model.bgVrt.corners[3], (Vec2d{1, 1}));
    EXPECT_EQ(repaints(), before + 1);
    before = repaints();
    step.load("/nonexistent/file.step9", "step9");
    EXPECT_EQ(repaints(), before);
    {
        Tamb::testing::ConsoleCapture console;
        before = repaints();
        // An unreadable image prints its path, clears the file name, keeps the corners and still
        // redraws.
        step.load("/nonexistent/missing.png", "png");
        EXPECT_EQ(console.out(), "Couldn't load image file: /nonexistent/missing.png\n");
        EXPECT_TRUE(model.bgVrt.fileName.empty());
        EXPECT_EQ(model.bgVrt.corners[3], (Vec2d{1, 1})) << "the corners stay";
        EXPECT_EQ(repaints(), before + 1) << "redrawn also when the image cannot be read";
    }
    // The good image is loaded again so the draw below has a background to show.
    step.load(png, "png");

    // Everything the side view shows, drawn without an OpenGL complaint.
    Tamb::testing::ConsoleCapture console;
    addLayer(line({0.3, -1}, {0.5, 1}, 5)).grain.curveA = line({0.1, 0}, {0.4, 0.4}, 5);
    model.layers[0].grain.curveB = line({0.1, 0}, {0.4, 0.4}, 5);
    step.sketch.mode = StateCsVrt::DrawGrain;
    step.selectedLayer = 0;
    step.sketch.stroke = line({0, 0}, {1, 1}, 4);
    // Errors left by earlier GL calls are drained, so only step.draw() is judged.
    while (glGetError() != GL_NO_ERROR) {
    }
    step.draw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(console.out(), "");
    // The stroke is cleared so the singleton carries no stroke into later tests.
    step.sketch.stroke.points.clear();
}

} // namespace
