// Step 5 on a planar 5 x 5 grid over [-1, 1]^2 in an 800 x 600 view, camera at
// its default (eye on +z looking at the origin): the side rule, seam twins,
// erase, the solve on release, the keys with scripted dialogs, the colour
// pickup image and the drawing.

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <GL/freeglut.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/core.h"
#include "app/states/state_blur.h"
#include "app/states/state_color.h"
#include "app/step_order.h"
#include "mesh_fixtures_app.h"
#include "state_view_fixture.h"
#include "scripted_dialogs.h"
#include "tests/modeling/image_files.h"
#include "tests/support/console_capture.h"

namespace {

using Tamb::Vec3d;

// The enter test expects an n-by-n grid to give n squared average-operator rows, so a GridSize of
// 5 gives 25 vertices, with indices 0 to 24.
constexpr int GridSize = 5;
// These match the size passed to attachView. Height is also used to turn window rows (y down) into
// GL rows (y up): for example, window y 40 becomes 560.
constexpr int Width = 800;
constexpr int Height = 600;
// Interior vertices (not on the border) and a border one.
constexpr int Centre = 12;
constexpr int Interior = 6;
constexpr int Border = 2;

// White is the colour every vertex starts with, and also what a solve with no fixed vertex
// produces. Red is the paint colour that SetUp installs.
const Vec3d white{1.0, 1.0, 1.0};
const Vec3d red{1.0, 0.0, 0.0};

// Records what the dialogs were opened with.
class RecordingDialogs : public ScriptedDialogs {
  public:
    // Holds the last colour handed to the colour chooser, so a test can check how the paint colour
    // was turned into bytes.
    Rgb8 initialColor{};
    std::string question;

  protected:
    // Forwards to the base class after recording, so the scripted colorAnswer still decides what
    // the dialog returns.
    std::optional<Rgb8> run_choose_color(Rgb8 initial) override {
        initialColor = initial;
        return ScriptedDialogs::run_choose_color(initial);
    }
    // Keeps the question text so the toggle test can check the wording. The scripted okAnswer
    // still decides the outcome.
    bool run_ok_cancel(const std::string& text) override {
        question = text;
        return ScriptedDialogs::run_ok_cancel(text);
    }
};

// StateColor is a singleton and core is shared across tests. Every field a test touches is
// therefore reset in SetUp and TearDown, or a mode, image or layer would leak into the next test.
class PaintColors : public StateViewTest {
  protected:
    void SetUp() override {
        attachView(Width, Height);
        // If attaching the view failed with a fatal assertion, the state is left alone rather than
        // driven without a window.
        if (HasFatalFailure())
            return;
        core.dialogs = &dialogs;
        // enter runs first, so the paint colour, painted flag and image cleared after it are the
        // values every test starts from.
        state.enter();
        state.paintColor = red;
        state.painted = false;
        state.pickupPixels.clear();
        // Frees any pickup texture left over from an earlier test, so image tests start with no
        // image loaded.
        state.pickupImage.deinit();
    }
    void TearDown() override {
        state.pickupImage.deinit();
        state.pickupPixels.clear();
        // The window and dialogs belong to this fixture, so core must stop pointing at them before
        // they go away.
        core.viewer.wnd = nullptr;
        core.dialogs = nullptr;
        core.lButtonDown = false;
        core.modeler.layers.clear();
    }

    // update_boundary marks the rim vertices that the side rule treats as both-sided.
    // build_average_operator prepares the operator the solve needs. flipped makes the grid's
    // normals face away from the default eye, as the side-rule table expects.
    Mesh0& add_grid_layer(bool twoSided = false, bool flipped = false) {
        Layer& layer = core.modeler.layers.emplace_back();
        layer.surface = app_fixtures::make_grid<Mesh0>(GridSize, flipped);
        layer.surface.update_boundary();
        layer.surface.isTwoSided = twoSided;
        layer.surface.build_average_operator();
        return layer.surface;
    }

    // The window pixel (y down) over a vertex of the first layer's surface.
    Point pixel_of(int v) {
        const Mesh0& mesh = core.modeler.layers.front().surface;
        // Only the first layer is looked at. The projected window coordinates are rounded to the
        // nearest pixel.
        const Vec3d w = core.viewer.project(toVec3d(mesh.point(Mesh0::VertexHandle(v))));
        return {static_cast<int>(std::lround(w[0])), static_cast<int>(std::lround(w[1]))};
    }

    void press(const Point& p) {
        // The button flag is set before the handler runs and cleared before the release handler,
        // as if core had tracked the button itself.
        core.lButtonDown = true;
        state.OnLButtonDown(MK_LBUTTON, p);
    }
    void release(const Point& p) {
        core.lButtonDown = false;
        state.OnLButtonUp(0, p);
    }
    void click(const Point& p) {
        press(p);
        release(p);
    }
    // The key is sent with a repeat count of 1 and no flags.
    void key(char c) { state.OnKeyDown(static_cast<unsigned>(c), 1, 0); }

    static Mesh0::VertexData& vertex(Mesh0& mesh, int v) { return mesh.data(Mesh0::VertexHandle(v)); }

    StateColor& state = StateColor::instance();
    RecordingDialogs dialogs;
};

TEST_F(PaintColors, SideRuleFollowsTheViewAndTheRim) {
    struct Case {
        std::string name;
        bool twoSided;
        bool flipped;
        int vertex;
        bool nanNormal;
        bool front, back;
    };
    // Each row lists the expected front and back fixed flags of the picked vertex. A one-sided
    // surface and a rim vertex take both sides, and a NaN normal falls to the back.
    const std::vector<Case> cases = {
        {"one-sided: both sides", false, false, Centre, false, true, true},
        {"two-sided, normals towards the eye: front", true, false, Centre, false, true, false},
        {"two-sided, normals away from the eye: back", true, true, Centre, false, false, true},
        {"two-sided rim vertex: both sides", true, false, Border, false, true, true},
        {"two-sided, normal not a number: back", true, false, Centre, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the layers each round leaves a single grid, so pixel_of and the handlers see
        // only this case's surface.
        core.modeler.layers.clear();
        Mesh0& mesh = add_grid_layer(c.twoSided, c.flipped);
        if (c.nanNormal)
            mesh.set_normal(Mesh0::VertexHandle(c.vertex), MeshPoint(std::numeric_limits<double>::quiet_NaN(), 0, 0));
        const int repaints = window->repaints;
        // The rim vertex lies on the grid's edge: aim just inside it.
        Point p = pixel_of(c.vertex);
        // Window y grows downward, so subtracting 2 moves the aim up the screen, back onto the
        // grid.
        if (c.vertex == Border)
            p.y -= 2;
        // A press alone paints but does not solve. That is why only the picked vertex changes and
        // the fixed-count check below is exact.
        press(p);
        EXPECT_TRUE(state.painted);
        EXPECT_GT(window->repaints, repaints);
        const auto& d = vertex(mesh, c.vertex);
        EXPECT_EQ(d.frontFixed, c.front);
        EXPECT_EQ(d.backFixed, c.back);
        EXPECT_EQ(d.frontColor, c.front ? red : white);
        EXPECT_EQ(d.backColor, c.back ? red : white);
        // Counts fixed sides over the whole mesh. In the one-sided case this is 1 + 1 = 2, and in
        // the others 1, which shows that no other vertex was touched.
        int fixedCount = 0;
        for (const auto v : mesh.vertices())
            fixedCount += (mesh.data(v).frontFixed ? 1 : 0) + (mesh.data(v).backFixed ? 1 : 0);
        EXPECT_EQ(fixedCount, (c.front ? 1 : 0) + (c.back ? 1 : 0));
        // The button is reset and painted is cleared without a release, so no solve runs between
        // cases.
        core.lButtonDown = false;
        state.painted = false;
    }
}

TEST_F(PaintColors, SeamTwinGetsTheSameChangeOnTheSameSides) {
    for (const bool erase : {false, true}) {
        SCOPED_TRACE(erase ? "erase" : "paint");
        core.modeler.layers.clear();
        Mesh0& mesh = add_grid_layer(true);
        // The twin link is set in both directions, so whichever vertex is picked, the change
        // reaches the other one.
        vertex(mesh, Centre).twin = Interior;
        vertex(mesh, Interior).twin = Centre;
        if (erase) {
            for (const int v : {Centre, Interior}) {
                // For the erase run, both vertices start fixed and blue on both sides, and W
                // switches to Erase before the press.
                vertex(mesh, v).frontFixed = vertex(mesh, v).backFixed = true;
                vertex(mesh, v).frontColor = vertex(mesh, v).backColor = {0.0, 0.0, 1.0};
            }
            key('W');
        }
        press(pixel_of(Centre));
        for (const int v : {Centre, Interior}) {
            const auto& d = vertex(mesh, v);
            EXPECT_EQ(d.frontFixed, !erase) << v;
            // The back is not looked at: untouched either way.
            EXPECT_EQ(d.backFixed, erase) << v;
            // Erasing clears flags but leaves the colour blue. Painting sets red on the twin as
            // well as on the picked vertex.
            EXPECT_EQ(d.frontColor, erase ? Vec3d(0.0, 0.0, 1.0) : red) << v;
        }
        core.lButtonDown = false;
        state.painted = false;
        // Q restores Paint mode so the next iteration, and the next test, start from the default
        // mode.
        key('Q');
    }
}

TEST_F(PaintColors, EraseClearsFlagsOnlyAndTheSolveWhitensAnUnconstrainedSurface) {
    Mesh0& mesh = add_grid_layer();
    // A full click solves with a single red constraint, so the whole surface becomes red.
    click(pixel_of(Centre));
    for (const auto v : mesh.vertices())
        EXPECT_EQ(mesh.data(v).frontColor, red);

    key('W');
    press(pixel_of(Centre));
    EXPECT_FALSE(vertex(mesh, Centre).frontFixed);
    EXPECT_FALSE(vertex(mesh, Centre).backFixed);
    // Erase only drops the flags. The red stays until the solve at release.
    EXPECT_EQ(vertex(mesh, Centre).frontColor, red);
    release(pixel_of(Centre));
    EXPECT_FALSE(state.painted);
    // With no fixed vertex left, the solve at release whitens every vertex and clears painted.
    for (const auto v : mesh.vertices())
        EXPECT_EQ(mesh.data(v).frontColor, white);
}

TEST_F(PaintColors, MissDoesNotSolveOrRedraw) {
    Mesh0& mesh = add_grid_layer();
    // Centre is red but unfixed, so if a solve ran it would turn white. Checking that it stays red
    // proves that no solve happened.
    vertex(mesh, Centre).frontColor = red; // as if painted but not fixed: a solve would whiten it
    key('W');
    for (const int mode : {StateColor::Paint, StateColor::Erase}) {
        SCOPED_TRACE(mode);
        state.mode = mode;
        const int repaints = window->repaints;
        // Window pixel (5, 5), near the top-left corner, is expected to miss the grid in this
        // view, so nothing is picked.
        click({5, 5});
        EXPECT_FALSE(state.painted);
        EXPECT_EQ(window->repaints, repaints);
        EXPECT_EQ(vertex(mesh, Centre).frontColor, red);
    }
}

TEST_F(PaintColors, DragPaintsEveryPickedVertexAndSolvesOnceAtRelease) {
    Mesh0& mesh = add_grid_layer();
    state.paintColor = {0.2, 0.4, 0.6};
    press(pixel_of(Interior));
    core.lButtonDown = true;
    // Moving with the button held picks and fixes each vertex under the cursor. Together with the
    // press, that gives the three fixed vertices counted below.
    state.OnMouseMove(MK_LBUTTON, pixel_of(Centre));
    state.OnMouseMove(MK_LBUTTON, pixel_of(18));
    int fixedCount = 0;
    for (const auto v : mesh.vertices())
        fixedCount += mesh.data(v).frontFixed ? 1 : 0;
    EXPECT_EQ(fixedCount, 3);
    // Nothing solved yet: the others are still white.
    EXPECT_EQ(vertex(mesh, 0).frontColor, white);
    release(pixel_of(18));
    // The release solves once. With three constraints all in the same colour, every vertex gets
    // that colour to within rounding, and on this one-sided surface the back mirrors the front.
    for (const auto v : mesh.vertices()) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(mesh.data(v).frontColor[c], state.paintColor[c], 1e-9);
        EXPECT_EQ(mesh.data(v).backColor, mesh.data(v).frontColor);
    }
    // A second release without painting changes nothing.
    const int repaints = window->repaints;
    // painted was cleared by the first release, so a second release neither solves nor redraws.
    release(pixel_of(18));
    EXPECT_EQ(window->repaints, repaints);
}

TEST_F(PaintColors, MovesWithoutTheButtonRedrawOnlyInPaintMode) {
    add_grid_layer();
    for (const auto& [mode, redraws] : {std::pair{StateColor::Paint, true}, std::pair{StateColor::Erase, false},
                                        std::pair{StateColor::ColorPickup, false}}) {
        SCOPED_TRACE(mode);
        state.mode = mode;
        const int repaints = window->repaints;
        state.OnMouseMove(0, {30, 40});
        // The cursor is stored with y flipped: window (30, 40) becomes (30, 600 - 40 = 560).
        EXPECT_EQ(state.cursor, Tamb::Vec2d(30.0, Height - 40.0));
        EXPECT_EQ(window->repaints > repaints, redraws);
    }
}

TEST_F(PaintColors, ModeKeysMessagesAndMeshStepping) {
    add_grid_layer();
    // Two layers are needed so the space key can be seen stepping to mesh 1 and then wrapping back
    // to 0.
    add_grid_layer();
    struct Case {
        char key;
        int mode;
        std::string message;
    };
    for (const Case& c : {Case{'E', StateColor::ColorPickup, "Step 5: Paint colors\nMode: Color pickup"},
                          Case{'W', StateColor::Erase, "Step 5: Paint colors\nMode: Erase"},
                          Case{'Q', StateColor::Paint, "Step 5: Paint colors\nMode: Paint"}}) {
        SCOPED_TRACE(c.key);
        const int repaints = window->repaints;
        key(c.key);
        EXPECT_EQ(state.mode, c.mode);
        EXPECT_EQ(state.message(), c.message);
        EXPECT_GT(window->repaints, repaints);
    }
    EXPECT_EQ(state.currentMesh, 0u);
    key(' ');
    EXPECT_EQ(state.currentMesh, 1u);
    key(' ');
    EXPECT_EQ(state.currentMesh, 0u);
    EXPECT_TRUE(StepOrder::modelling().has_next(&state));
    // Step 5 is expected to be followed by the blur step in the modelling order.
    EXPECT_EQ(StepOrder::modelling().next(&state), &StateBlur::instance());
}

TEST_F(PaintColors, EnterBuildsEveryOperatorAndResetsTheMode) {
    // Two layers are built here, one of them with a grain surface, so enter must build an operator
    // for all three surfaces. Each operator has one row per vertex: 3 x 3 = 9, 4 x 4 = 16 and 2 x
    // 2 = 4.
    core.modeler.layers.resize(2);
    Layer& plain = core.modeler.layers[0];
    plain.surface = app_fixtures::make_grid<Mesh0>(3);
    Layer& grained = core.modeler.layers[1];
    grained.surface = app_fixtures::make_grid<Mesh0>(4);
    grained.hasGrain = true;
    grained.grain.surface = app_fixtures::make_grid<Mesh0>(2);
    // A non-default mode and mesh are set beforehand, to show that enter resets both.
    state.mode = StateColor::Erase;
    state.currentMesh = 1;
    state.enter();
    EXPECT_EQ(plain.surface.averageOperator.nRows(), 9);
    EXPECT_EQ(grained.surface.averageOperator.nRows(), 16);
    EXPECT_EQ(grained.grain.surface.averageOperator.nRows(), 4);
    EXPECT_EQ(state.mode, StateColor::Paint);
    EXPECT_EQ(state.currentMesh, 0u);
    GLfloat size = 0.0f, width = 0.0f;
    glGetFloatv(GL_POINT_SIZE, &size);
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(size, 15.0f);
    EXPECT_EQ(width, 1.0f);
}

TEST_F(PaintColors, ColourDialogStartsFromTheTruncatedPaintColour) {
    // The chooser is expected to start from truncated bytes: 0.5 * 255 = 127.5 becomes 127. The
    // answer 51, 102, 255 comes back as 51/255 = 0.2, 102/255 = 0.4 and 1.0.
    state.paintColor = {0.5, 1.0, 0.0};
    dialogs.colorAnswer = Rgb8{51, 102, 255};
    int repaints = window->repaints;
    key('R');
    EXPECT_EQ(dialogs.initialColor, (Rgb8{127, 255, 0}));
    EXPECT_NEAR(state.paintColor[0], 0.2, 1e-12);
    EXPECT_NEAR(state.paintColor[1], 0.4, 1e-12);
    EXPECT_EQ(state.paintColor[2], 1.0);
    EXPECT_GT(window->repaints, repaints);

    // With no scripted answer the dialog counts as cancelled, so the paint colour stays the same
    // and nothing is redrawn.
    dialogs.colorAnswer.reset();
    repaints = window->repaints;
    const Vec3d before = state.paintColor;
    key('R');
    EXPECT_EQ(state.paintColor, before);
    EXPECT_EQ(window->repaints, repaints);
}

TEST_F(PaintColors, TwoSidedToggleAsksBeforeDiscardingTheBack) {
    // Centre has a fixed front and Interior a fixed back, so the test can see whether the back
    // survives each toggle.
    Mesh0& mesh = add_grid_layer(true);
    vertex(mesh, Centre).frontColor = red;
    vertex(mesh, Centre).frontFixed = true;
    vertex(mesh, Interior).backColor = {0.0, 1.0, 0.0};
    vertex(mesh, Interior).backFixed = true;
    const int repaints = window->repaints;

    {
        dialogs.okAnswer = false;
        Tamb::testing::ConsoleCapture console;
        key('T');
        EXPECT_EQ(console.out(), "");
        EXPECT_EQ(dialogs.question, "Discard all two-sided colors?");
        EXPECT_TRUE(mesh.isTwoSided);
        EXPECT_TRUE(vertex(mesh, Interior).backFixed);
    }
    {
        // With no dialogs attached, the question is treated as cancelled and the surface stays
        // two-sided.
        core.dialogs = nullptr; // no shell: every dialog counts as cancelled
        Tamb::testing::ConsoleCapture console;
        key('T');
        EXPECT_EQ(console.out(), "");
        EXPECT_TRUE(mesh.isTwoSided);
        core.dialogs = &dialogs;
    }
    {
        dialogs.okAnswer = true;
        Tamb::testing::ConsoleCapture console;
        key('T');
        EXPECT_EQ(console.out(), "isTwoSided: no\n");
        EXPECT_FALSE(mesh.isTwoSided);
        // After confirming, each vertex's back colour and fixed flag copy its front.
        for (const auto v : mesh.vertices()) {
            EXPECT_EQ(mesh.data(v).backColor, mesh.data(v).frontColor);
            EXPECT_EQ(mesh.data(v).backFixed, mesh.data(v).frontFixed);
        }
    }
    {
        // One-sided to two-sided: no question, the back colours stay.
        vertex(mesh, 0).backColor = {0.0, 0.0, 1.0};
        const int opened = dialogs.opened;
        Tamb::testing::ConsoleCapture console;
        key('T');
        EXPECT_EQ(console.out(), "isTwoSided: yes\n");
        // Going from one-sided to two-sided opens no dialog and keeps the back colours already
        // stored.
        EXPECT_EQ(dialogs.opened, opened);
        EXPECT_TRUE(mesh.isTwoSided);
        EXPECT_EQ(vertex(mesh, 0).backColor, Vec3d(0.0, 0.0, 1.0));
    }
    // None of the toggles redraws the window.
    EXPECT_EQ(window->repaints, repaints);
}

TEST_F(PaintColors, HoleToggleAndSideFlip) {
    Mesh0& mesh = add_grid_layer();
    const int repaints = window->repaints;
    {
        Tamb::testing::ConsoleCapture console;
        key('H');
        key('H');
        // Each H flips the hole flag and prints the new value, without redrawing.
        EXPECT_EQ(console.out(), "isHole: yes\nisHole: no\n");
    }
    EXPECT_EQ(window->repaints, repaints);

    vertex(mesh, Centre).frontColor = red;
    vertex(mesh, Centre).frontFixed = true;
    key('F'); // one-sided: nothing
    EXPECT_EQ(vertex(mesh, Centre).frontColor, red);
    EXPECT_TRUE(vertex(mesh, Centre).frontFixed);
    EXPECT_EQ(window->repaints, repaints);

    mesh.isTwoSided = true;
    // On a two-sided surface F swaps the sides. The red fixed front moves to the back, and the
    // white unfixed back moves to the front.
    key('F');
    EXPECT_EQ(vertex(mesh, Centre).backColor, red);
    EXPECT_TRUE(vertex(mesh, Centre).backFixed);
    EXPECT_EQ(vertex(mesh, Centre).frontColor, white);
    EXPECT_FALSE(vertex(mesh, Centre).frontFixed);
    EXPECT_GT(window->repaints, repaints);
}

TEST_F(PaintColors, PickupImagePicksFromTheBottomLeftAndRefusesOtherChannelCounts) {
    // 3 x 2 RGB: rows of 9 bytes, which a 4-byte unpack alignment would shear.
    const std::vector<unsigned char> topFirst = fixtures::patternPixels(3, 2, 3);
    const std::string rgb = fixtures::writeImage("pickup_rgb", "png", 3, 2, 3, topFirst);
    // The stored pixels and the texture are expected in bottom-row-first order, which is what
    // flipRows produces from the top-first pattern.
    const std::vector<unsigned char> bottomFirst = fixtures::flipRows(topFirst, 3, 2, 3);
    {
        Tamb::testing::ConsoleCapture console;
        const int repaints = window->repaints;
        state.load(rgb, "png");
        EXPECT_EQ(console.out(), "");
        EXPECT_GT(window->repaints, repaints);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_EQ(state.pickupPixels.size(), 6u);
    EXPECT_EQ(state.pickupImage.width, 3);
    EXPECT_EQ(state.pickupImage.height, 2);
    for (std::size_t k = 0; k < 6; ++k)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(state.pickupPixels[k][c], bottomFirst[3 * k + c]);
    // The texture holds the same bytes.
    std::vector<unsigned char> uploaded(18, 0);
    state.pickupImage.bind();
    // A pack alignment of 1 reads the 9-byte rows without padding. Afterwards it is put back to
    // the GL default of 4 so later reads are not affected.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, uploaded.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    state.pickupImage.unbind();
    EXPECT_EQ(uploaded, bottomFirst);
    const unsigned textureName = state.pickupImage.id;

    // Pixel (i, j) counted from the bottom left lies at window (i, H - j).
    key('E');
    // Converts a pixel counted from the bottom left into the window point that lands on it.
    auto pick = [&](int i, int j) { click({i, Height - j}); };
    pick(2, 1);
    // Pixel (2, 1) is row 1, column 2 of a 3-wide image, so k = 1 * 3 + 2 = 5, the last pixel.
    const std::size_t k = 1 * 3 + 2;
    EXPECT_EQ(state.paintColor, Vec3d(bottomFirst[3 * k], bottomFirst[3 * k + 1], bottomFirst[3 * k + 2]) * (1.0 / 255.0));
    const Vec3d picked = state.paintColor;
    // Column 3, row 2, a negative column and a far point all fall outside the 3 x 2 image, so the
    // pick is ignored with no redraw. The trace encodes each pair: (100, 300) becomes 100300.
    for (const auto& [i, j] : {std::pair{3, 0}, std::pair{0, 2}, std::pair{-1, 0}, std::pair{100, 300}}) {
        SCOPED_TRACE(i * 1000 + j);
        const int repaints = window->repaints;
        pick(i, j);
        EXPECT_EQ(state.paintColor, picked);
        EXPECT_EQ(window->repaints, repaints);
    }

    // Refused images leave the earlier one in place and usable.
    struct Refusal {
        std::string path;
        std::string ext;
        std::string output;
    };
    // Four-channel and one-channel images are refused with the RGB message. An unreadable file and
    // a missing file print the load error followed by the path.
    const std::string rgba = fixtures::writeImage("pickup_rgba", "png", 2, 2, 4, fixtures::patternPixels(2, 2, 4));
    const std::string grey = fixtures::writeImage("pickup_grey", "png", 2, 2, 1, fixtures::patternPixels(2, 2, 1));
    const std::string garbage = fixtures::writeGarbage("pickup_garbage.png");
    const std::string missing = ::testing::TempDir() + "no_such_pickup.bmp";
    for (const Refusal& r : {Refusal{rgba, "png", "Only RGB images are acceptable.\n"},
                             Refusal{grey, "png", "Only RGB images are acceptable.\n"},
                             Refusal{garbage, "png", "Couldn't load image file: " + garbage + "\n"},
                             Refusal{missing, "bmp", "Couldn't load image file: " + missing + "\n"}}) {
        SCOPED_TRACE(r.path);
        Tamb::testing::ConsoleCapture console;
        state.load(r.path, r.ext);
        EXPECT_EQ(console.out(), r.output);
        EXPECT_EQ(state.pickupPixels.size(), 6u);
        EXPECT_EQ(state.pickupImage.width, 3);
        EXPECT_EQ(state.pickupImage.id, textureName);
    }
    state.paintColor = white;
    // Picking pixel (0, 0) after the refusals still works, which shows the image kept in place is
    // still usable.
    pick(0, 0);
    EXPECT_EQ(state.paintColor, Vec3d(bottomFirst[0], bottomFirst[1], bottomFirst[2]) * (1.0 / 255.0));

    // A second image reuses the texture name; other extensions are ignored.
    state.load(rgb, "jpeg");
    state.load(rgb, "png");
    EXPECT_EQ(state.pickupImage.id, textureName);
    EXPECT_EQ(state.mode, StateColor::ColorPickup);
}

TEST_F(PaintColors, PickupWithoutImageChangesNothing) {
    key('E');
    const int repaints = window->repaints;
    // Window (0, Height) is pixel (0, 0). With no image loaded, the pick leaves the colour alone
    // and does not redraw.
    click({0, Height});
    EXPECT_EQ(state.paintColor, red);
    EXPECT_EQ(window->repaints, repaints);
}

TEST_F(PaintColors, DrawsEveryModeWithoutErrorsAndRestoresTheEnableState) {
    Mesh0& mesh = add_grid_layer(true);
    // Fixing a front, a back and a rim vertex gives the draw code fixed markers on both sides to
    // render.
    vertex(mesh, Centre).frontFixed = true;
    vertex(mesh, Interior).backFixed = true;
    vertex(mesh, Border).frontFixed = true;
    const std::string rgb = fixtures::writeImage("pickup_draw", "png", 3, 2, 3, fixtures::patternPixels(3, 2, 3));
    state.load(rgb, "png");
    state.paintColor = {0.0, 1.0, 0.0};
    // Depth test on and lighting off are set before each draw and checked after it. This shows
    // that draw restores both states and leaves texturing off.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    for (const int mode : {StateColor::Paint, StateColor::Erase, StateColor::ColorPickup}) {
        SCOPED_TRACE(mode);
        state.mode = mode;
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Tamb::testing::ConsoleCapture console;
        state.draw();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(console.out(), "");
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }
    // The swatch covers the bottom-left 100 x 100 pixels in the paint colour.
    std::array<unsigned char, 3> swatch{};
    // The read happens after the last draw, in pickup mode. It samples GL pixel (50, 50), counted
    // from the bottom left, which lies inside the swatch.
    glReadPixels(50, 50, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, swatch.data());
    EXPECT_EQ(swatch, (std::array<unsigned char, 3>{0, 255, 0}));
}

} // namespace
