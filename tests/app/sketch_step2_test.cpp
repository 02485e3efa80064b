// Step 2 driven directly: sector count and border drags, which strokes an
// entry takes, Space's order, Delete, has_next and Next's fold mode and polar
// profiles, and Deform on the always-closed curves.

#include <string>

#include "app/states/state_cs_hrz.h"
#include "app/states/state_delete_face.h"
#include "app/step_order.h"
#include "sketch_fixture.h"
#include "tests/support/console_capture.h"
#include "util/geometry_queries.h"

namespace {

using Tamb::Polyline2d;
using Tamb::Vec2d;

// Drives the step-two sketch state directly through the fixture's key, press, move, release and
// drag helpers, then checks the model and the state's own fields. SetUp installs the singleton
// state as the core's current state, so the helpers and the state act on one model, and addLayer
// appends the layers that strokes are routed to. The cases cover how Up and Down reset the sector
// widths and how a border drag trades width between two neighbours. They also cover which entry
// each stroke fills, the Space and Delete order, what has_next and message report, and what Next
// leaves behind.
constexpr double TwoPi = 6.283185307179586;
// A third of a full turn; enter splits the circle into three sectors of this width.
constexpr double ThirdTurn = 2.0943951023931953;


// Fixture that makes the singleton step-two state the current one before each test.
class StepTwo : public SketchStepTest {
  protected:
    void SetUp() override {
        SketchStepTest::SetUp();
        // After a fatal failure in the base SetUp the fixture is unusable, so the state is not
        // installed.
        if (HasFatalFailure())
            return;
        core.state = &step;
    }
    // Returns a reference into model.layers; a later push_back can reallocate the vector and leave
    // it dangling, so use it before adding another layer.
    Layer& addLayer(int type, bool grain = false) {
        Layer layer;
        layer.type = type;
        layer.hasGrain = grain;
        model.layers.push_back(std::move(layer));
        return model.layers.back();
    }
    // A stroke that comes back to its start: a circle, centre c, radius r.
    std::vector<Point> loop(Vec2d c, double r) { return path(arc(c, r, 0.0, TwoPi, 36)); }
    // A singleton, so fields such as selected, sketch.mode, sketch.stroke and foldBoundary carry
    // over between tests unless enter or the test resets them.
    StateCsHrz& step = StateCsHrz::instance();
};

TEST_F(StepTwo, EnterStartsWithThreeEqualSectors) {
    model.bgHrz.fileName = "top.png";
    // Non-default selection and tool, so the checks below show that enter resets them rather than
    // finding them already at their start values.
    step.selected = 3;
    step.sketch.mode = StateCsHrz::Smooth;
    step.enter();
    // Enter restores three sectors of ThirdTurn each, clears the top image's file name, selects
    // entry 0 and picks the Draw tool.
    EXPECT_EQ(model.foldAngles, (std::vector<double>{ThirdTurn, ThirdTurn, ThirdTurn}));
    EXPECT_TRUE(model.bgHrz.fileName.empty());
    EXPECT_EQ(step.selected, 0);
    EXPECT_EQ(step.sketch.mode, StateCsHrz::Draw);
    // Enter also sets the OpenGL line width, read back here from the GL state.
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 5.0f);
}

TEST_F(StepTwo, UpAndDownSetEqualSectors) {
    // Each case gives the fold mode set before enter, the keys pressed, the sector count expected
    // after them and the repaints they cause.
    const struct {
        const char* name;
        int foldMode;
        std::vector<unsigned> keys;
        std::size_t count;
        int redraws;
    } cases[] = {
        {"Up from three", 0, {VK_UP}, 4, 1},
        {"plain: Down twice", 0, {VK_DOWN, VK_DOWN}, 0, 2},
        {"plain: Down at zero", 0, {VK_DOWN, VK_DOWN, VK_DOWN}, 0, 2},
        {"plain: back up from zero", 0, {VK_DOWN, VK_DOWN, VK_UP}, 2, 3},
        {"folded: Down stops at two", 1, {VK_DOWN, VK_DOWN}, 2, 1},
        {"Down from four", 1, {VK_UP, VK_DOWN}, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.foldMode = c.foldMode;
        // Enter resets to three sectors each time, so every key sequence starts from three.
        step.enter();
        const int before = repaints();
        for (unsigned k : c.keys)
            key(step, k);
        // In plain mode Down goes from 3 to 2 to 0 with one repaint each, and a third Down at zero
        // adds none; Up from zero gives two. In folded mode Down stops at two, so the second Down
        // neither changes the count nor redraws.
        EXPECT_EQ(repaints() - before, c.redraws);
        ASSERT_EQ(model.foldAngles.size(), c.count);
        // Every sector ends equal, e.g. four sectors of TwoPi/4; with zero sectors the loop body
        // never runs.
        for (double w : model.foldAngles)
            EXPECT_EQ(w, TwoPi / static_cast<double>(c.count));
    }
}

TEST_F(StepTwo, DraggingABorderMovesOnlyItsTwoSectors) {
    step.enter();
    // 'T' switches to the tool that drags sector borders; a press then picks a border near the
    // cursor.
    key(step, 'T');
    // A press on the unit circle at ThirdTurn hits the border between sectors 0 and 1, so
    // foldBoundary becomes 1.
    press(step, at({std::cos(ThirdTurn), std::sin(ThirdTurn)}));
    ASSERT_EQ(step.foldBoundary, 1);
    const Point target = at({std::cos(1.5), std::sin(1.5)});
    // m is the angle the state reads back after mapping the screen point to the plane, which may
    // differ slightly from 1.5; the exact checks below use m.
    const double m = Tamb::positiveAtan2(plane(target)[1], plane(target)[0]);
    ASSERT_NEAR(m, 1.5, 0.01);
    const int before = repaints();
    move(step, target);
    release(step, target);
    // The move and the release repaint once each.
    EXPECT_EQ(repaints(), before + 2);
    // Sector 0 becomes m wide, and sector 1 takes the rest of their joint 2·ThirdTurn, about 4.19
    // - 1.5 = 2.69; sector 2 is untouched.
    EXPECT_EQ(model.foldAngles[0], m);
    EXPECT_NEAR(model.foldAngles[1], 2 * ThirdTurn - m, 1e-15);
    EXPECT_EQ(model.foldAngles[2], ThirdTurn);
    EXPECT_NEAR(model.foldAngles[0] + model.foldAngles[1], 2 * ThirdTurn, 1e-15);

    // The border stays at least 1e-3 from its neighbours, also when the mouse
    // goes on past angle 0.
    press(step, target);
    // Pressing where the border now lies grabs it again.
    ASSERT_EQ(step.foldBoundary, 1);
    // Each move toward and past angle 0 keeps the sum of the two sectors, so sector 1 grows by
    // whatever sector 0 loses.
    for (double a : {1.0, 0.3, 0.0005, -0.3}) {
        SCOPED_TRACE(a);
        move(step, at({std::cos(a), std::sin(a)}));
        EXPECT_GE(model.foldAngles[0], StateCsHrz::MinSectorWidth);
        EXPECT_NEAR(model.foldAngles[0] + model.foldAngles[1], 2 * ThirdTurn, 1e-14);
    }
    // After the last move, at -0.3, sector 0 is held at exactly the minimum.
    EXPECT_EQ(model.foldAngles[0], StateCsHrz::MinSectorWidth);
    release(step, target);
}

TEST_F(StepTwo, APressAwayFromTheBordersOrAnUpEndsTheBorderDrag) {
    step.enter();
    key(step, 'T');
    // Angle 1.0 lies about 1.09 from the border at ThirdTurn, so nothing is grabbed and the
    // following move leaves the sectors as they were.
    press(step, at({std::cos(1.0), std::sin(1.0)}));
    EXPECT_EQ(step.foldBoundary, -1);
    move(step, at({std::cos(1.5), std::sin(1.5)}));
    EXPECT_EQ(model.foldAngles, (std::vector<double>{ThirdTurn, ThirdTurn, ThirdTurn}));
    release(step, at({0, 1}));

    press(step, at({std::cos(ThirdTurn), std::sin(ThirdTurn)}));
    ASSERT_EQ(step.foldBoundary, 1);
    // Up during a drag rebuilds four equal sectors and ends the drag, so the following move no
    // longer shifts a border.
    key(step, VK_UP);
    move(step, at({std::cos(1.0), std::sin(1.0)}));
    EXPECT_EQ(model.foldAngles, std::vector<double>(4, TwoPi / 4));
    release(step, at({0, 1}));
}

TEST_F(StepTwo, EachEntryTakesOnlyTheCurvesItLacks) {
    addLayer(REVOLUTION);
    addLayer(CLOSED_SECTION, true);
    // Folded mode, with the closed section layer taking one curve per sector.
    model.foldMode = 1;
    step.enter();
    const auto curve = loop({0.6, 0.3}, 0.2);
    // Entry 0 is the revolution layer; its first closed stroke is stored as a closed curve.
    drag(step, curve);
    ASSERT_EQ(model.layers[0].horizontalCurves.size(), 1u);
    const Polyline2d& first = model.layers[0].horizontalCurves[0];
    EXPECT_TRUE(first.closed);
    // A second stroke is refused because the layer already has its one curve.
    drag(step, curve);
    EXPECT_EQ(model.layers[0].horizontalCurves.size(), 1u) << "one curve per revolution layer";

    // Space moves from the revolution layer to the section layer at index 1.
    key(step, VK_SPACE);
    ASSERT_EQ(step.selected, 1);
    // Four strokes into three sectors; the fourth is dropped once every sector has its curve.
    for (int k = 0; k < 4; ++k)
        drag(step, curve);
    EXPECT_EQ(model.layers[1].horizontalCurves.size(), 3u) << "one per sector";

    key(step, VK_SPACE);
    // Selections past the last layer index pick grains; with two layers, 3 is layer 1's grain, as
    // the grain curve filled below shows.
    ASSERT_EQ(step.selected, 3);
    drag(step, curve);
    drag(step, curve);
    // Only checks that the grain curve is filled after the two strokes.
    EXPECT_FALSE(model.layers[1].grain.horizontalCurve.points.empty());

    // Strokes that do not close, and a click, are dropped.
    key(step, VK_DELETE);
    // Clearing the grain curve first gives an empty entry on which to test the rejected strokes.
    ASSERT_TRUE(model.layers[1].grain.horizontalCurve.points.empty());
    // An arc from 0 to 5 radians stops short of a full turn, so its ends stay apart and it is not
    // taken.
    drag(step, path(arc({0.6, 0.3}, 0.2, 0.0, 5.0, 20)));
    EXPECT_TRUE(model.layers[1].grain.horizontalCurve.points.empty());
    const int before = repaints();
    // A press and release at one point: a click with no length.
    drag(step, {at({0.5, 0.5}), at({0.5, 0.5})});
    EXPECT_TRUE(model.layers[1].grain.horizontalCurve.points.empty());
    EXPECT_EQ(repaints(), before + 2) << "the move and the release";
}

// The stored point count follows the stroke's length: trunc(length / 0.2) + 3, with 0.2 the
// default stroke spacing.
TEST_F(StepTwo, ClosedStrokesAreResampledByLength) {
    addLayer(REVOLUTION);
    step.enter();
    const auto points = loop({0.0, 0.0}, 0.5);
    drag(step, points);
    ASSERT_EQ(model.layers[0].horizontalCurves.size(), 1u);
    // Rebuilds what the state received: plane coordinates with consecutive repeats dropped.
    Polyline2d drawn;
    drawn.closed = true;
    for (const Point& p : points)
        if (drawn.points.empty() || drawn.points.back() != plane(p))
            drawn.points.push_back(plane(p));
    // The loop's last sample returns to the start; removing it lets the closed polyline count the
    // closing segment once.
    drawn.points.pop_back();
    // For example, radius 0.5 gives a length just under 3.14, so trunc(15.7) + 3 = 18 points.
    EXPECT_EQ(model.layers[0].horizontalCurves[0].points.size(),
              static_cast<std::size_t>(drawn.length() / 0.2 + 3));
}

TEST_F(StepTwo, SpaceVisitsLayersThenGrains) {
    addLayer(REVOLUTION);
    addLayer(REVOLUTION, true);
    step.enter();
    std::vector<int> seen;
    for (int k = 0; k < 4; ++k) {
        key(step, VK_SPACE);
        // With layer 0 plain and layer 1 grained, Space goes from 0 to 1, to 3 (layer 1's grain),
        // back to 0, then 1; 2 is skipped because layer 0 has no grain.
        seen.push_back(step.selected);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 0, 1}));
    model.layers.clear();
    // With no layers, Space falls back to 0.
    key(step, VK_SPACE);
    EXPECT_EQ(step.selected, 0);
}

TEST_F(StepTwo, DeleteRemovesCurvesLastFirstThenTheImage) {
    // A section layer with two curves, plus a grain curve.
    addLayer(CLOSED_SECTION, true).horizontalCurves = {sketch_ring({1, 0}, 0.2), sketch_ring({-1, 0}, 0.2)};
    model.layers[0].grain.horizontalCurve = sketch_ring({0, 1}, 0.2);
    model.foldMode = 1;
    step.enter();
    model.bgHrz.fileName = "top.png";
    key(step, 'R');
    // The first Delete removes the last curve, leaving the ring centred at (1,0), whose first
    // point is (1.2,0).
    key(step, VK_DELETE);
    ASSERT_EQ(model.layers[0].horizontalCurves.size(), 1u);
    EXPECT_EQ(model.layers[0].horizontalCurves[0].points[0], (Vec2d{1.2, 0}));
    // The image stays as long as a curve is left.
    EXPECT_EQ(model.bgHrz.fileName, "top.png");
    key(step, VK_DELETE);
    // The second Delete removes the remaining curve and the third clears the image file name.
    key(step, VK_DELETE);
    EXPECT_TRUE(model.bgHrz.fileName.empty());
    // Space moves to layer 0's grain, where Delete clears the grain curve; a second Delete with
    // nothing left still repaints.
    key(step, VK_SPACE);
    const int before = repaints();
    key(step, VK_DELETE);
    EXPECT_TRUE(model.layers[0].grain.horizontalCurve.points.empty());
    key(step, VK_DELETE);
    EXPECT_EQ(repaints(), before + 2) << "Delete always redraws";
}

TEST_F(StepTwo, HasNextWantsEveryCurve) {
    const Polyline2d round = sketch_ring({0, 0}, 0.5);
    // Each case sets layers, fold mode and sector count; with sectors, a drawn curve that does not
    // surround the axis also makes has_next false.
    const struct {
        const char* name;
        int foldMode;
        std::size_t sectors;
        std::vector<Layer> layers;
        bool want;
    } cases[] = {
        {"no layers", 0, 3, {}, true},
        {"a layer without a curve", 0, 3, {Layer{}}, false},
        {"a revolution with its curve",
         0,
         3,
         {[&] {
             Layer l;
             l.horizontalCurves = {round};
             return l;
         }()},
         true},
        {"a grain without its curve",
         0,
         3,
         {[&] {
             Layer l;
             l.horizontalCurves = {round};
             l.hasGrain = true;
             return l;
         }()},
         false},
        {"a section with 2 of 3 curves",
         1,
         3,
         {[&] {
             Layer l;
             l.type = CLOSED_SECTION;
             l.horizontalCurves = {sketch_ring({1, 1}, 0.2), sketch_ring({-1, 1}, 0.2)};
             return l;
         }()},
         false},
        {"a section with 2 of 2 curves",
         1,
         2,
         {[&] {
             Layer l;
             l.type = CLOSED_SECTION;
             l.horizontalCurves = {sketch_ring({1, 1}, 0.2), sketch_ring({-1, -1}, 0.2)};
             return l;
         }()},
         true},
        {"folded, a curve off the axis",
         0,
         3,
         {[&] {
             Layer l;
             // A ring centred at (2,2) with radius 0.5 stays well clear of the origin, so with
             // three sectors it is refused.
             l.horizontalCurves = {sketch_ring({2, 2}, 0.5)};
             return l;
         }()},
         false},
        {"plain, a curve off the axis",
         0,
         0,
         {[&] {
             Layer l;
             // The same ring with no sectors: the model is plain and the curve is accepted.
             l.horizontalCurves = {sketch_ring({2, 2}, 0.5)};
             return l;
         }()},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.layers = c.layers;
        model.foldMode = c.foldMode;
        // A zero sector count leaves foldAngles empty, and the ternary keeps TwoPi / 0 from being
        // computed.
        model.foldAngles.assign(c.sectors,
                                c.sectors ? TwoPi / static_cast<double>(c.sectors) : 0.0);
        EXPECT_EQ(step.has_next(), c.want);
    }
}

TEST_F(StepTwo, NextFixesTheFoldModeAndBuildsPolarProfiles) {
    const struct {
        const char* name;
        std::size_t sectors;
        int foldMode;
        int type;
        std::size_t profiles;
    } cases[] = {
        {"three sectors", 3, 1, FOLDED_REVOLUTION, 3},
        {"no sectors", 0, 0, REVOLUTION, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.layers.clear();
        // A ring centred at (0.1,0) with radius 0.5 encloses the origin, so has_next holds with or
        // without sectors.
        addLayer(REVOLUTION).horizontalCurves = {sketch_ring({0.1, 0}, 0.5)};
        model.foldAngles.assign(c.sectors,
                                c.sectors ? TwoPi / static_cast<double>(c.sectors) : 0.0);
        ASSERT_TRUE(step.has_next());
        // Next through the modelling order leads to the delete-face state. On the way it sets the
        // fold mode and layer type from the sector count, and builds one polar profile per sector,
        // or one with no sectors.
        EXPECT_EQ(StepOrder::modelling().next(&step), &StateDeleteFace::instance());
        EXPECT_EQ(model.foldMode, c.foldMode);
        EXPECT_EQ(model.layers[0].type, c.type);
        ASSERT_EQ(model.layers[0].polarProfiles.size(), c.profiles);
        // All profiles of a layer have the same number of points.
        for (const Polyline2d& p : model.layers[0].polarProfiles)
            EXPECT_EQ(p.points.size(), model.layers[0].polarProfiles[0].points.size());
    }
}

TEST_F(StepTwo, TuningKeysPrintButDoNotRedraw) {
    step.enter();
    Tamb::testing::ConsoleCapture console;
    const int before = repaints();
    // F4 divides THRESHOLD_UI_DISTANCE by 1.1 and prints it: 0.05 / 1.1 ≈ 0.0454545.
    key(step, VK_F4);
    EXPECT_EQ(console.out(), "Modeler::THRESHOLD_UI_DISTANCE=0.0454545\n");
    key(step, VK_F2);
    // F2 changes the stroke spacing; neither key repaints.
    EXPECT_EQ(repaints(), before);
}

TEST_F(StepTwo, MessageNamesTheTool) {
    const struct {
        int mode;
        const char* name;
    } cases[] = {{0, "BgImg"},  {1, "Fold angle"}, {2, "Draw"},
                 {3, "Deform"}, {4, "Smooth"},     {9, "BgImg"}};
    // Modes 0 to 4 name their tools; 9 is outside that range and reads as BgImg, like 0.
    for (const auto& c : cases) {
        step.sketch.mode = c.mode;
        EXPECT_EQ(step.message(),
                  std::string("Step 2: Sketch horizontal profiles\nMode: ") + c.name);
    }
}

// Next greyed out because a drawn curve cannot give polar profiles says why
// in the mode text; a curve still to draw is the ordinary rule and says nothing.
TEST_F(StepTwo, MessageSaysWhyNextIsUnavailable) {
    const std::string base = "Step 2: Sketch horizontal profiles\nMode: Draw";
    const auto layerWith = [](std::vector<Polyline2d> curves) {
        Layer l;
        l.horizontalCurves = std::move(curves);
        return l;
    };
    const struct {
        const char* name;
        std::size_t sectors;
        std::vector<Layer> layers;
        std::string extra;
    } cases[] = {
        {"folded, round the axis", 3, {layerWith({sketch_ring({0.1, 0}, 0.5)})}, ""},
        {"folded, off the axis", 3, {layerWith({sketch_ring({2, 2}, 0.5)})},
         "\nNo Next: layer 0: the horizontal curve does not go round the axis"},
        {"plain, off the axis", 0, {layerWith({sketch_ring({2, 2}, 0.5)})}, ""},
        {"no curve yet", 3, {Layer{}}, ""},
        {"second layer off the axis, first still empty", 3,
         {Layer{}, layerWith({sketch_ring({2, 2}, 0.5)})},
         "\nNo Next: layer 1: the horizontal curve does not go round the axis"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.layers = c.layers;
        // The fold mode is reset each case, so the message depends only on the sector count and
        // the layers.
        model.foldMode = 0;
        model.foldAngles.assign(c.sectors,
                                c.sectors ? TwoPi / static_cast<double>(c.sectors) : 0.0);
        step.sketch.mode = StateCsHrz::Draw;
        EXPECT_EQ(step.message(), base + c.extra);
        // When the message gives a reason, has_next must also be false.
        if (!c.extra.empty()) {
            EXPECT_FALSE(step.has_next());
        }
    }

    // Drawn with the mouse, then made plain with Down twice.
    model.layers.clear();
    addLayer(REVOLUTION);
    step.enter();
    // A loop centred at (0.8,0.6) with radius 0.3 stays about 0.7 from the origin, so with three
    // sectors it fails and the message names layer 0.
    drag(step, loop({0.8, 0.6}, 0.3));
    ASSERT_EQ(model.layers[0].horizontalCurves.size(), 1u);
    EXPECT_FALSE(step.has_next());
    EXPECT_NE(step.message().find("No Next: layer 0"), std::string::npos);
    // Two Downs take the three sectors to zero, after which the same curve is accepted.
    key(step, VK_DOWN);
    key(step, VK_DOWN);
    EXPECT_TRUE(step.has_next()) << "a plain model takes the curve";
    EXPECT_EQ(step.message(), base);
}

TEST_F(StepTwo, ALongDeformDragMovesAClosedCurveRigidly) {
    addLayer(REVOLUTION).horizontalCurves = {sketch_ring({0, 0}, 0.5, 18)};
    step.enter();
    // 'W' picks the tool that the press below uses to grab the curve for a Deform drag.
    key(step, 'W');
    const Polyline2d rest = model.layers[0].horizontalCurves[0];
    const Point start = at(rest.points[0]);
    std::vector<Point> points = {start};
    // Twenty steps of 10 screen units to the right, far enough that the reach covers all 18 points
    // and the curve follows rigidly.
    for (int k = 1; k <= 20; ++k)
        points.push_back({start.x + 10 * k, start.y});
    press(step, points.front());
    ASSERT_TRUE(step.sketch.grabbedCurve);
    for (std::size_t k = 1; k < points.size(); ++k)
        move(step, points[k]);
    const Polyline2d& moved = model.layers[0].horizontalCurves[0];
    // Every point should move by the plane offset between the last cursor point and the grabbed
    // point.
    const Vec2d shift = plane(points.back()) - rest.points[0];
    ASSERT_EQ(moved.points.size(), rest.points.size());
    for (std::size_t i = 0; i < rest.points.size(); ++i) {
        EXPECT_NEAR(moved.points[i][0], rest.points[i][0] + shift[0], 1e-9);
        EXPECT_NEAR(moved.points[i][1], rest.points[i][1] + shift[1], 1e-9);
    }
    release(step, points.back());
}

TEST_F(StepTwo, DrawsEveryViewWithoutAnOpenGLComplaint) {
    Layer& layer = addLayer(REVOLUTION, true);
    layer.horizontalCurves = {sketch_ring({0, 0}, 0.5)};
    layer.grain.horizontalCurve = sketch_ring({0, 1}, 0.2);
    layer.grain.curveA.points = {{0, 0}, {1, 1}};
    step.enter();
    model.bgHrz.fileName = "top.png";
    model.bgVrt.fileName = "side.png";
    // A stroke in progress, so draw also renders it.
    step.sketch.stroke.points = {{0, 0}, {0.5, 0.5}};
    Tamb::testing::ConsoleCapture console;
    // With one grained layer, 0 draws the layer's entry and 1 its grain.
    for (int selected : {0, 1}) {
        step.selected = selected;
        // Flushes earlier OpenGL errors so the check after draw sees only those that draw raises.
        while (glGetError() != GL_NO_ERROR) {
        }
        step.draw();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // Drawing prints nothing on the console.
    EXPECT_EQ(console.out(), "");
    // The singleton keeps the stroke, so it is cleared for later tests.
    step.sketch.stroke.points.clear();
}

} // namespace
