// The switching sequence and the command update rules, without a window: a
// fake viewer window records make-current and repaint calls in the same log
// as the States, so the order of the whole sequence is visible.

#include <gtest/gtest.h>

#include <functional>

#include "app/app.h"
#include "app/core.h"
#include "app/states/state_blur.h"
#include "app/states/state_browse.h"
#include "app/states/state_color.h"
#include "app/states/state_cs_hrz.h"
#include "app/states/state_cs_vrt.h"
#include "app/states/state_delete_face.h"
#include "app/states/state_grain.h"
#include "app/states/state_salad.h"
#include "app/states/state_synth_hrz.h"
#include "app/step_order.h"
#include "recording_state.h"
#include "util/viewer_window.h"

namespace {

// Stands in for the view: make-current and repaint calls go into the shared log, and capture is a
// public flag the tests set and read directly.
class LoggingWindow : public Tamb::ViewerWindow {
  public:
    explicit LoggingWindow(CallLog& log) : log_(log) {}
    void makeCurrent() override { log_.add("window.makeCurrent"); }
    void repaintNow() override { log_.add("window.repaint"); }
    // A fixed 640 pixel width; the drag test's 0.9 W threshold falls at x = 576.
    int clientWidth() const override { return 640; }
    int clientHeight() const override { return 480; }
    bool hasCapture() const override { return capture; }
    void setCapture() override { capture = true; }
    void releaseCapture() override { capture = false; }
    unsigned defaultFramebuffer() const override { return 0; }
    bool capture = false;

  private:
    CallLog& log_;
};

// Points Core's viewer at the logging window and keeps the current State, restoring both, the
// modal depth and the step order in TearDown.
class Commands : public ::testing::Test {
  protected:
    void SetUp() override {
        core.viewer.wnd = &window;
        previous = core.state;
    }
    void TearDown() override {
        // Cleared because the logging window dies with the fixture.
        core.viewer.wnd = nullptr;
        core.state = previous;
        core.modalDepth = 0;
        // Restored because several tests replace the step order with recorded_steps.
        app.steps = savedSteps;
    }
    // Index of `call` after the window's make-current and repaint noise.
    int at(const std::string& call) const { return log.indexOf(call); }

    Core& core = Core::instance();
    App& app = App::instance();
    // Copied when the fixture is constructed, before SetUp or any test body can change it.
    const StepOrder savedSteps = app.steps;
    CallLog log;
    // Declared after log, so log is constructed first and the window's reference is bound to a
    // live object.
    LoggingWindow window{log};
    State* previous = nullptr;
};

TEST_F(Commands, NextLeavesBeforeAskingAndEntersBeforeRedraw) {
    RecordingState a("a", log), b("b", log);
    a.hasNext = true;
    a.successor = &b;
    app.steps = recorded_steps(a);
    core.state = &a;
    app.OnStepNext();
    EXPECT_EQ(core.state, &b);
    const std::vector<std::string> expected = {"window.makeCurrent", "a.leave", "a.next", "b.enter",
                                               "window.repaint"};
    // GLViewer::redraw may make the context current itself; keep only the
    // first make-current and the calls of the sequence.
    std::vector<std::string> seen;
    // Keeps every entry except repeated make-currents: {makeCurrent, a.leave, makeCurrent, a.next}
    // becomes {makeCurrent, a.leave, a.next}.
    for (const auto& c : log.calls)
        if (c != "window.makeCurrent" || seen.empty())
            seen.push_back(c);
    EXPECT_EQ(seen, expected);
}

TEST_F(Commands, NextIsIgnoredWithoutHasNext) {
    RecordingState a("a", log), b("b", log);
    a.successor = &b;
    app.steps = recorded_steps(a);
    core.state = &a;
    app.OnStepNext();
    EXPECT_EQ(core.state, &a);
    // An empty log also shows the window was never made current, so the command is refused before
    // the switch begins.
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(Commands, NullSuccessorKeepsTheOldState) {
    RecordingState a("a", log);
    a.hasNext = true;
    app.steps = recorded_steps(a);
    core.state = &a;
    app.OnStepNext();
    EXPECT_EQ(core.state, &a);
    // With no successor the sequence still runs: a is left and then entered again.
    EXPECT_LT(at("a.leave"), at("a.enter"));
}

TEST_F(Commands, ChoosingTheCurrentModeLeavesAndEntersAgain) {
    // Browsing chosen while Browsing is current: the sequence runs anyway.
    core.state = &StateBrowse::instance();
    app.OnModeBrowsing();
    EXPECT_EQ(core.state, &StateBrowse::instance());
    // Index 0 means making the context current is the first thing the sequence does.
    EXPECT_EQ(at("window.makeCurrent"), 0);
    EXPECT_TRUE(log.contains("window.repaint"));
}

TEST_F(Commands, ModeCommandsSwitchToTheirInstances) {
    const struct {
        std::function<void()> command;
        State* target;
    } cases[] = {
        {[this] { app.OnModeModeling(); }, &StateCsVrt::instance()},
        {[this] { app.OnModeBrowsing(); }, &StateBrowse::instance()},
        {[this] { app.OnModeSalad(); }, &StateSalad::instance()},
    };
    for (const auto& c : cases) {
        // A fresh source State for each command; the log is shared across the cases.
        RecordingState from("from", log);
        core.state = &from;
        c.command();
        EXPECT_EQ(core.state, c.target);
        EXPECT_TRUE(log.contains("from.leave"));
    }
}

TEST_F(Commands, NoSwitchWhileAModalDialogRuns) {
    RecordingState a("a", log);
    core.state = &a;
    // A non-zero depth stands for a running modal dialog; TearDown sets it back to 0.
    core.modalDepth = 1;
    app.OnModeSalad();
    EXPECT_EQ(core.state, &a);
    EXPECT_TRUE(log.calls.empty());
}

// A State whose enter runs a command again (as a nested event loop could):
// the nested switch is ignored, the outer one completes.
TEST_F(Commands, SwitchIsNeverReentered) {
    RecordingState a("a", log);
    RecordingState b("b", log);
    // The nested OnModeSalad call runs during b's enter; the state staying b shows that it had no
    // effect.
    b.onEnter = [] { App::instance().OnModeSalad(); };
    a.hasNext = true;
    a.successor = &b;
    app.steps = recorded_steps(a);
    core.state = &a;
    app.OnStepNext();
    EXPECT_EQ(core.state, &b);
}

TEST_F(Commands, EndCameraDragReleasesOnlyAHeldCapture) {
    // Derives from State only to make the protected static drag helper callable here.
    struct Probe final : State {
        using State::end_camera_drag;
    };
    core.viewer.dragging = true;
    window.capture = false;
    // With no capture held, the call leaves dragging set.
    Probe::end_camera_drag();
    EXPECT_TRUE(core.viewer.dragging) << "no capture held: nothing happens";
    window.capture = true;
    Probe::end_camera_drag();
    EXPECT_FALSE(core.viewer.dragging);
    EXPECT_FALSE(window.capture);
}

TEST_F(Commands, BeginCameraDragChoosesByPositionAndCtrl) {
    struct Probe final : State {
        using State::begin_camera_drag;
    };
    // With the 640-pixel window, 0.9 W is 576: x = 576 still orbits, while x = 577 zooms even with
    // Ctrl held, which elsewhere selects pan.
    const struct {
        int x;
        unsigned flags;
        Tamb::GLViewer::DragMode mode;
    } cases[] = {
        {100, MK_RBUTTON, Tamb::GLViewer::DragMode::Orbit},
        {100, MK_RBUTTON | MK_CONTROL, Tamb::GLViewer::DragMode::Pan},
        {576, MK_RBUTTON, Tamb::GLViewer::DragMode::Orbit}, // exactly 0.9 W: not yet zoom
        {577, MK_RBUTTON | MK_CONTROL, Tamb::GLViewer::DragMode::Zoom}, // right tenth
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        // Cleared before each case so that the check below proves begin_camera_drag took the
        // capture.
        window.capture = false;
        Probe::begin_camera_drag(c.flags, Point{c.x, 10});
        EXPECT_TRUE(core.viewer.dragging);
        EXPECT_TRUE(window.capture);
        EXPECT_EQ(core.viewer.dragMode, c.mode);
        // Reset so that each case starts without a drag.
        core.viewer.dragging = false;
    }
}

// The update rules over the modes whose rows do not depend on the model.
TEST(CommandUpdateRules, PerMode) {
    Core& core = Core::instance();
    App& app = App::instance();
    // Restored at the end rather than in a fixture; a failing EXPECT does not stop the loop, so
    // this line is still reached.
    State* const previous = core.state;
    // The three combinations of the two CommandUi flags that the table uses.
    const CommandUi on{true, false}, off{false, false}, checked{true, true};
    const struct {
        const char* name;
        State* state;
        CommandUi next, home, modeling, browsing, salad;
    } cases[] = {
        {"Step 3", &StateDeleteFace::instance(), on, on, checked, on, on},
        {"Step 4", &StateGrain::instance(), on, on, checked, on, on},
        {"Step 5", &StateColor::instance(), on, on, checked, on, on},
        {"Step 6", &StateBlur::instance(), on, on, checked, on, on},
        {"Step 7", &StateSynthHrz::instance(), on, on, checked, on, on},
        {"Browsing", &StateBrowse::instance(), off, off, on, checked, on},
        {"Salad", &StateSalad::instance(), off, off, on, on, checked},
    };
    // Steps 3 to 7 enable next and home and check modelling; Browsing and Salad disable next and
    // home and check only their own command.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core.state = c.state;
        EXPECT_EQ(app.OnUpdateStepNext(), c.next);
        EXPECT_EQ(app.OnUpdateStepHome(), c.home);
        EXPECT_EQ(app.OnUpdateModeModeling(), c.modeling);
        EXPECT_EQ(app.OnUpdateModeBrowsing(), c.browsing);
        EXPECT_EQ(app.OnUpdateModeSalad(), c.salad);
    }
    core.state = previous;
}

TEST(Modes, TitlesAndChain) {
    const struct {
        State* state;
        const char* title;
        State* next;
    } cases[] = {
        {&StateCsVrt::instance(), "Step 1: Sketch vertical profiles", &StateCsHrz::instance()},
        {&StateCsHrz::instance(), "Step 2: Sketch horizontal profiles",
         &StateDeleteFace::instance()},
        {&StateGrain::instance(), "Step 4: Distribute grains", &StateColor::instance()},
        {&StateColor::instance(), "Step 5: Paint colors", &StateBlur::instance()},
        {&StateBlur::instance(), "Step 6: Paint blur values", &StateSynthHrz::instance()},
        {&StateSynthHrz::instance(), "Step 7: Synthesize random variations",
         &StateBrowse::instance()},
        {&StateBrowse::instance(), "Browsing mode", nullptr},
        {&StateSalad::instance(), "Salad mode", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The first line of the message is the mode's title.
        const std::string message = c.state->message();
        // When a message has no newline, find gives npos and substr keeps the whole string; the
        // Step 3 message is compared whole below.
        EXPECT_EQ(message.substr(0, message.find('\n')), c.title);
        // Browsing and Salad end the modelling order, so their next is null.
        EXPECT_EQ(StepOrder::modelling().next(c.state), c.next);
    }
    EXPECT_EQ(StateDeleteFace::instance().message(), "Step 3: Delete unwanted surface regions");
}

TEST(Modes, Step3GoesToGrainsOnlyWhenALayerHasOne) {
    Modeler& model = Core::instance().modeler;
    const struct {
        std::vector<bool> grains;
        State* next;
    } cases[] = {
        {{}, &StateColor::instance()},
        {{false, false}, &StateColor::instance()},
        {{false, true}, &StateGrain::instance()},
        {{true}, &StateGrain::instance()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grains.size());
        // Layers are rebuilt for each case so that earlier cases leave no grain behind; they are
        // cleared again after the loop.
        model.layers.clear();
        for (bool grain : c.grains) {
            model.layers.emplace_back();
            model.layers.back().hasGrain = grain;
        }
        EXPECT_EQ(StepOrder::modelling().next(&StateDeleteFace::instance()), c.next);
    }
    model.layers.clear();
}

TEST(CoreStartup, Step1IsCurrentAndNothingIsHeld) {
    // ctest runs every test in a process of its own, so this Core is fresh,
    // made with no display and no GL context at all; App makes Step 1 current.
    App::instance();
    Core& core = Core::instance();
    EXPECT_EQ(&Core::instance(), &core);
    EXPECT_EQ(core.state, &StateCsVrt::instance());
    EXPECT_FALSE(core.lButtonDown || core.rButtonDown || core.mButtonDown);
    EXPECT_FALSE(core.viewer.dragging);
    // A handle of 0 means the noise program has not been created.
    EXPECT_EQ(core.noiseProgram.handle, 0u) << "no GL object before OpenGL start-up";
}

} // namespace
