// The window under Xvfb, driven with QTest: what reaches the current State,
// in which order, and what the shell shows. A recording State stands in for
// the modes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <utility>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtGui/qevent.h>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>

#include "app/app.h"
#include "app/busy_indicator.h"
#include "app/core.h"
#include "app/core_bridge.h"
#include "app/main_window.h"
#include "app/message_overlay.h"
#include "app/states/state_browse.h"
#include "app/states/state_salad.h"
#include "app/view.h"
#include "core_access.h"
#include "file_drop.h"
#include "main_window_fixture.h"
#include "recording_state.h"
#include "scripted_dialogs.h"
#include "tests/support/console_capture.h"
#include "util/viewer_window.h"

namespace {

// Capture as Core's viewer sees it, through its window.
bool viewer_window_has_capture() {
    const Tamb::GLViewer& viewer = Core::instance().viewer;
    return viewer.wnd && viewer.wnd->hasCapture();
}

class Window : public MainWindowTest {
  protected:
    void SetUp() override { showWindow(); }
    void TearDown() override {
        Core::instance().state = startState;
        App::instance().steps = StepOrder::modelling();
        window.reset();
    }
    // The recorder current, and its own Next (see recorded_steps).
    void useRecorder() {
        Core::instance().state = &recorder;
        App::instance().steps = recorded_steps(recorder);
        log.calls.clear();
    }
    void drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view(), &enter);
        QDropEvent dropEvent(QPointF(20, 20), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view(), &dropEvent);
    }
    bool actionEnabled(CommandId id) { return window->action(id)->isEnabled(); }
    bool actionChecked(CommandId id) { return window->action(id)->isChecked(); }

    State* startState = Core::instance().state;
    CallLog log;
    RecordingState recorder{"rec", log};
};

TEST_F(Window, ButtonFlagsAreRecordedBeforeTheStateIsCalled) {
    useRecorder();
    QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    EXPECT_TRUE(log.contains("rec.LDown"));
    EXPECT_TRUE(recorder.leftFlagSeen) << "the down handler sees the button as down";
    EXPECT_EQ(recorder.lastPoint, (Point{30, 40}));
    EXPECT_EQ(recorder.lastFlags & MK_LBUTTON, MK_LBUTTON);
    QTest::mouseMove(&view(), QPoint(35, 45));
    EXPECT_TRUE(log.contains("rec.Move"));
    EXPECT_TRUE(recorder.leftFlagSeen) << "a move after the press sees the button held";
    QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(35, 45));
    EXPECT_TRUE(log.contains("rec.LUp"));
    EXPECT_FALSE(recorder.leftFlagSeen);

    QTest::mousePress(&view(), Qt::RightButton, Qt::ControlModifier, QPoint(5, 5));
    EXPECT_TRUE(Core::instance().rButtonDown);
    EXPECT_EQ(recorder.lastFlags, MK_RBUTTON | MK_CONTROL);
    QTest::mouseRelease(&view(), Qt::RightButton, Qt::ControlModifier, QPoint(5, 5));
    EXPECT_FALSE(Core::instance().rButtonDown);
    QTest::mousePress(&view(), Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(Core::instance().mButtonDown);
    QTest::mouseRelease(&view(), Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(log.calls.back(), "rec.MUp");
}

TEST_F(Window, LeftDoubleClickIsNotASecondPress) {
    useRecorder();
    const QPointF at(12, 12);
    auto send = [this, at](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent event(type, at, view().mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&view(), &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    const std::vector<std::string> expected = {"rec.LDown", "rec.LUp", "rec.LDblClk", "rec.LUp"};
    EXPECT_EQ(log.calls, expected);

    // A drag that goes on from the double-click is no stroke.
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    EXPECT_FALSE(recorder.leftFlagSeen);
    send(QEvent::MouseMove, Qt::LeftButton);
    EXPECT_FALSE(recorder.leftFlagSeen) << "the double-click holds no button for the modes";
    EXPECT_FALSE(Core::instance().lButtonDown);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
}

TEST_F(Window, TabRunsNextAfterTheStatesKeyHandler) {
    useRecorder();
    CallLog otherLog;
    RecordingState successor("succ", log);
    recorder.hasNext = true;
    recorder.successor = &successor;
    QTest::keyClick(&view(), Qt::Key_Tab);
    EXPECT_EQ(Core::instance().state, &successor);
    ASSERT_GE(log.indexOf("rec.Key9"), 0);
    EXPECT_LT(log.indexOf("rec.Key9"), log.indexOf("rec.leave"));
    EXPECT_LT(log.indexOf("rec.leave"), log.indexOf("rec.next"));
    EXPECT_LT(log.indexOf("rec.next"), log.indexOf("succ.enter"));
    Core::instance().state = &recorder;
}

TEST_F(Window, TabWithoutNextOnlyReachesTheState) {
    useRecorder();
    QTest::keyClick(&view(), Qt::Key_Tab);
    EXPECT_EQ(Core::instance().state, &recorder);
    EXPECT_EQ(log.calls, std::vector<std::string>{"rec.Key9"});
}

TEST_F(Window, AcceleratorsNeverReachTheState) {
    useRecorder();
    // The modifier keys themselves do reach the State, as they would on their
    // own; the accelerated key never does.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        unsigned vk;
    } consumed[] = {
        {Qt::Key_C, Qt::ControlModifier, 'C'},
        {Qt::Key_S, Qt::ControlModifier, 'S'},
        {Qt::Key_N, Qt::ControlModifier, 'N'},
        {Qt::Key_Z, Qt::ControlModifier, 'Z'},
        {Qt::Key_V, Qt::ControlModifier, 'V'},
        {Qt::Key_Delete, Qt::ShiftModifier, VK_DELETE},
        {Qt::Key_Insert, Qt::ShiftModifier, VK_INSERT},
        {Qt::Key_F6, Qt::NoModifier, VK_F6},
        {Qt::Key_Q, Qt::AltModifier, 'Q'},
        {Qt::Key_F10, Qt::NoModifier, VK_F10},
    };
    for (const auto& c : consumed) {
        SCOPED_TRACE(c.vk);
        log.calls.clear();
        QTest::keyClick(&view(), c.key, c.modifiers);
        EXPECT_FALSE(log.contains("rec.Key" + std::to_string(c.vk)));
    }
    QTest::keyClick(&view(), Qt::Key_C);
    EXPECT_EQ(recorder.lastKey, unsigned('C'));
    QTest::keyClick(&view(), Qt::Key_S, Qt::ShiftModifier);
    EXPECT_EQ(recorder.lastKey, unsigned('S')) << "letters by key, whatever Shift does";
}

TEST_F(Window, DropsOfOneLocalFileReachTheState) {
    useRecorder();
    drop({QUrl::fromLocalFile("/tmp/a/first.XML"), QUrl::fromLocalFile("/tmp/a/second.xml")});
    EXPECT_FALSE(log.contains("rec.load")) << "two files at once are ignored";
    drop({QUrl(QStringLiteral("http://example.invalid/model.xml"))});
    EXPECT_FALSE(log.contains("rec.load")) << "not a local file";
    const std::string longName = "/tmp/" + std::string(300, 'n') + ".Step1";
    drop({QUrl::fromLocalFile(QString::fromStdString(longName))});
    ASSERT_TRUE(log.contains("rec.load"));
    EXPECT_EQ(recorder.lastPath, longName) << "the full path, with no length limit";
    EXPECT_EQ(recorder.lastExt, "step1");
}

TEST_F(Window, ADroppedFolderNamedLikeAStepFileIsReported) {
    // Step 1, the start state, reads ".step1" drops; a folder opens like a
    // file but fails to read, which must not end the program.
    namespace fs = std::filesystem;
    view().repaint();
    QApplication::processEvents();
    ASSERT_TRUE(view().overlay().text().startsWith(QStringLiteral("Step 1")));
    const fs::path folder = fs::temp_directory_path() / ("lumivo_drop_" + std::to_string(::getpid())) / "x.step1";
    fs::create_directories(folder);
    State* const state = Core::instance().state;
    Tamb::testing::ConsoleCapture console;
    drop({QUrl::fromLocalFile(QString::fromStdString(folder.string()))});
    EXPECT_EQ(console.out(), "Couldn't open file: " + folder.string() + "\n");
    EXPECT_EQ(Core::instance().state, state);
    fs::remove_all(folder.parent_path());
}

TEST_F(Window, WheelReachesNoState) {
    useRecorder();
    QWheelEvent wheel(QPointF(10, 10), view().mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view(), &wheel);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(Window, InputIsIgnoredWhileAStateDialogIsOpen) {
    useRecorder();
    ScriptedDialogs dialogs;
    Core::instance().dialogs = &dialogs;
    RecordingState other("other", log);
    dialogs.whileOpen = [&] {
        QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QTest::keyClick(&view(), Qt::Key_A);
        window->action(CommandId::ModeSalad)->trigger();
    };
    EXPECT_TRUE(dialogs.ok_cancel("Discard?"));
    EXPECT_EQ(dialogs.opened, 1);
    EXPECT_TRUE(log.calls.empty()) << "nothing reached the State during the dialog";
    EXPECT_EQ(Core::instance().state, &recorder) << "no mode switch during the dialog";
    QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_FALSE(Core::instance().lButtonDown) << "the flag follows the buttons after the dialog";
    Core::instance().dialogs = nullptr;
}

TEST_F(Window, OverlayShowsTheStatesMessageInRed) {
    useRecorder();
    recorder.text = "Step 1: Sketch vertical profiles\nMode: Draw";
    view().repaint();
    QApplication::processEvents();
    EXPECT_EQ(view().overlay().text().toStdString(), recorder.text);

    const QImage image = window->grab().toImage();
    const QPoint origin = view().mapTo(window.get(), QPoint(0, 0));
    auto redIn = [&](const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(origin + QPoint(x, y));
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    ++count;
            }
        return count;
    };
    EXPECT_GT(redIn(QRect(0, 0, 400, 60)), 50) << "red title text at the top left";
    EXPECT_GT(redIn(QRect(0, 45, 300, 60)), 20) << "the second line below the first";
    EXPECT_EQ(redIn(QRect(0, view().height() / 2, view().width(), view().height() / 2 - 1)), 0);
}

TEST_F(Window, CommandStatesAfterStartAndPerMode) {
    // At start: Step 1 with an empty model.
    EXPECT_FALSE(actionEnabled(CommandId::StepNext));
    EXPECT_FALSE(actionEnabled(CommandId::StepHome));
    EXPECT_TRUE(actionChecked(CommandId::ModeModeling));
    EXPECT_FALSE(actionChecked(CommandId::ModeBrowsing));
    EXPECT_FALSE(actionChecked(CommandId::ModeSalad));

    window->action(CommandId::ModeBrowsing)->trigger();
    EXPECT_EQ(view().overlay().text(), QStringLiteral("Browsing mode"));
    EXPECT_TRUE(actionChecked(CommandId::ModeBrowsing));
    EXPECT_FALSE(actionChecked(CommandId::ModeModeling));
    EXPECT_FALSE(actionEnabled(CommandId::StepNext));
    EXPECT_FALSE(actionEnabled(CommandId::StepHome));

    window->action(CommandId::ModeSalad)->trigger();
    EXPECT_TRUE(actionChecked(CommandId::ModeSalad));
    EXPECT_FALSE(actionChecked(CommandId::ModeBrowsing));
    QTest::keyClick(&view(), Qt::Key_Tab);
    EXPECT_EQ(view().overlay().text(), QStringLiteral("Salad mode")) << "Tab does nothing here";

    window->action(CommandId::ModeModeling)->trigger();
    EXPECT_TRUE(actionChecked(CommandId::ModeModeling));
    EXPECT_TRUE(
        view().overlay().text().startsWith(QStringLiteral("Step 1: Sketch vertical profiles")));
}

TEST_F(Window, ToolbarStepShowsAndHidesTheToolbar) {
    QAction* toggle = window->action(CommandId::ToolbarStep);
    ASSERT_TRUE(window->stepToolbar()->isVisible());
    EXPECT_TRUE(toggle->isChecked());
    toggle->trigger();
    EXPECT_FALSE(window->stepToolbar()->isVisible());
    EXPECT_FALSE(toggle->isChecked());
    toggle->trigger();
    EXPECT_TRUE(window->stepToolbar()->isVisible());
}

// What the status bar's message pane shows: its temporary message while it
// has one, else the visible widgets that message would cover.
bool messagePaneShows(const QStatusBar& bar, const QString& text) {
    if (!bar.currentMessage().isEmpty())
        return bar.currentMessage() == text;
    const QList<QLabel*> labels = bar.findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) {
        return label->isVisible() && label->text() == text;
    });
}

// The menu of the menu bar whose title is text, opened with a click on the
// title as a user opens it; null when it does not open.
QMenu* openMenu(QMenuBar& bar, const QString& title) {
    for (QAction* a : bar.actions()) {
        if (a->text() != title || !a->menu())
            continue;
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(a).center());
        QMenu* menu = a->menu();
        return QTest::qWaitForWindowExposed(menu) ? menu : nullptr;
    }
    return nullptr;
}

TEST_F(Window, ReadyIsTheIdleTextAgainAfterEveryMenuUse) {
    QStatusBar& bar = *window->statusBar();
    EXPECT_TRUE(messagePaneShows(bar, QStringLiteral("Ready"))) << "at start";

    // Over the items of a menu, then closed with Escape.
    QMenu* mode = openMenu(*window->menuBar(), QStringLiteral("Mode"));
    ASSERT_NE(mode, nullptr);
    for (QAction* a : mode->actions())
        if (!a->isSeparator())
            QTest::mouseMove(mode, mode->actionGeometry(a).center());
    QTest::keyClick(mode, Qt::Key_Escape);
    QTRY_VERIFY(!mode->isVisible());
    QApplication::processEvents();
    EXPECT_TRUE(messagePaneShows(bar, QStringLiteral("Ready"))) << "after the Mode menu";

    // An item chosen: Toolbar > Step hides the toolbar, and again shows it.
    for (int k = 0; k < 2; ++k) {
        QMenu* toolbar = openMenu(*window->menuBar(), QStringLiteral("Toolbar"));
        ASSERT_NE(toolbar, nullptr);
        QAction* step = toolbar->actions().value(0);
        ASSERT_NE(step, nullptr);
        QTest::mouseMove(toolbar, toolbar->actionGeometry(step).center());
        QTest::mouseClick(toolbar, Qt::LeftButton, {}, toolbar->actionGeometry(step).center());
        QTRY_VERIFY(!toolbar->isVisible());
        QApplication::processEvents();
        EXPECT_EQ(window->stepToolbar()->isVisible(), k == 1);
        EXPECT_TRUE(messagePaneShows(bar, QStringLiteral("Ready"))) << "after Toolbar > Step";
    }
}

// A long operation runs without the event loop: the wait cursor and its
// status line are up at once, the bar painted on screen with the message
// before the operation's first step, and both go when it ends.
TEST_F(Window, ALongOperationShowsTheWaitCursorAndSaysWhatRuns) {
    QStatusBar& bar = *window->statusBar();
    ASSERT_NE(Core::instance().busy, nullptr);
    QApplication::processEvents();
    // The bar's part of the screen, read from the X server.
    const auto onScreen = [&] {
        const QPoint at = bar.mapTo(window.get(), QPoint(0, 0));
        return window->screen()->grabWindow(window->winId(), at.x(), at.y(), bar.width(), bar.height()).toImage();
    };
    const QImage idle = onScreen();
    {
        const BusyScope quiet("A short one", false);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(messagePaneShows(bar, QStringLiteral("Ready")));
    }
    {
        const BusyScope notice("Placing grains: up to 26414 copies of 42 vertices...", true);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_TRUE(messagePaneShows(bar, QStringLiteral("Placing grains: up to 26414 copies of 42 vertices...")));
        // The test processed no event since: the notice itself put this on screen.
        const QImage busy = onScreen();
        EXPECT_NE(busy, idle);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(messagePaneShows(bar, QStringLiteral("Ready")));
}

// The first start-up of the process (each test runs in a process of its own):
// what the start-up itself left, read at the first paint before any mode
// has drawn.
class Startup : public MainWindowTest {
  protected:
    void TearDown() override {
        window.reset();
        Core::instance().state = startState;
    }
    State* startState = Core::instance().state;
};

void expect_startup_gl_state(const GlStateSnapshot& s) {
    EXPECT_TRUE(s.lighting);
    EXPECT_TRUE(s.light0);
    EXPECT_TRUE(s.light1);
    EXPECT_TRUE(s.cullFace);
    EXPECT_EQ(s.cullFaceMode, 0x0405); // back faces
    EXPECT_TRUE(s.pointSmooth);
    EXPECT_TRUE(s.lineSmooth);
    EXPECT_TRUE(s.polygonOffsetFill);
    EXPECT_FLOAT_EQ(s.pointSize, 10.0f);
    EXPECT_FLOAT_EQ(s.lineWidth, 5.0f);
    // Step 1's own settings, on top of the defaults.
    EXPECT_TRUE(s.blend);
    EXPECT_FALSE(s.depthTest);
}

TEST_F(Startup, OpenGLStartupStateAndShutdown) {
    StartupProbeState probe;
    Core::instance().state = &probe;
    showWindow();
    view().repaint();
    ASSERT_TRUE(probe.firstDraw.has_value());
    EXPECT_LE(probe.entered, 1) << "entered by the first start-up of the process only";
    expect_startup_gl_state(*probe.firstDraw);

    view().makeCurrent();
    ASSERT_TRUE(noise_program_linked());
    const std::vector<unsigned> names = program_texture_names();
    for (unsigned name : names)
        EXPECT_TRUE(is_texture(name));
    view_gl_shutdown();
    for (unsigned name : names)
        EXPECT_FALSE(is_texture(name));
}

TEST_F(Startup, WhatTheFirstFrameDoesNotNeedIsMadeOnceItIsOnScreen) {
    // The interior colours' programs, freeglut and the noise program come
    // with the first frame on screen, before any input; the start-up's
    // console lines are printed as before, once per context.
    for (int context = 0; context < 2; ++context) {
        SCOPED_TRACE(context);
        window.reset();
        EXPECT_FALSE(Core::instance().cut.pmvc.usable()) << "released with the last context";
        Tamb::testing::ConsoleCapture console;
        showWindow();
        EXPECT_TRUE(Core::instance().cut.pmvc.usable());
        EXPECT_TRUE(glut_ready());
        view().makeCurrent();
        EXPECT_TRUE(noise_program_linked());
        const std::string out = console.out();
        EXPECT_EQ(out.rfind("GL_MAX_TEXTURE_SIZE: ", 0), 0u) << out;
        // Then the one line that says which evaluator computes the interior colours.
        EXPECT_NE(out.find("\nInterior colours: "), std::string::npos) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    }
}

// The window as a bare X server shows it: no window manager activates it,
// nothing is clicked, and keys arrive as the window system delivers them (to
// the window, which hands them to its focus widget).
class FirstKeys : public ::testing::Test {
  protected:
    void TearDown() override {
        window.reset();
        Core::instance().state = startState;
    }
    void press(Qt::Key key) { QTest::keyClick(window->windowHandle(), key); }
    // The view loses the focus: keys then go to the window itself, as they
    // did at start-up before anything gave the view the focus.
    void focusElsewhere() {
        view().clearFocus();
        ASSERT_NE(window->focusWidget(), &view());
    }
    View& view() { return window->view(); }

    State* startState = Core::instance().state;
    std::unique_ptr<MainWindow> window;
};

TEST_F(FirstKeys, TheViewHasTheKeysFromTheStartAndAfterEveryModeSwitch) {
    CallLog log;
    RecordingState recorder{"rec", log};
    Core::instance().state = &recorder;
    window = std::make_unique<MainWindow>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->focusWidget(), &view()) << "the view has the focus once the window shows";
    log.calls.clear();
    press(Qt::Key_W);
    EXPECT_EQ(log.calls, std::vector<std::string>{"rec.Key87"}) << "the first key reaches the State";

    // A file dropped on the view: the keys that follow are for it too.
    focusElsewhere();
    drop_file(view(), "/tmp/model.xml");
    ASSERT_TRUE(log.contains("rec.load"));
    EXPECT_EQ(window->focusWidget(), &view()) << "after a drop";

    // Each mode entered from the menu takes the keys, whatever had the focus.
    StateBrowse& browse = StateBrowse::instance();
    StateSalad& salad = StateSalad::instance();
    const bool browseNoise = browse.flagNoise;
    const bool saladNoise = salad.flagNoise;
    const struct {
        const char* name;
        CommandId command;
        std::function<bool()> tookW;
    } modes[] = {
        {"Browsing", CommandId::ModeBrowsing, [&] { return browse.flagNoise != browseNoise; }},
        {"Salad", CommandId::ModeSalad, [&] { return salad.flagNoise != saladNoise; }},
        {"Modeling", CommandId::ModeModeling,
         [&] { return view().overlay().text().endsWith(QStringLiteral("Mode: Deform")); }},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        focusElsewhere();
        window->action(m.command)->trigger();
        EXPECT_EQ(window->focusWidget(), &view());
        press(Qt::Key_W);
        QApplication::processEvents();
        EXPECT_TRUE(m.tookW()) << "W reached the mode just entered";
    }
    browse.flagNoise = browseNoise;
    salad.flagNoise = saladNoise;
}

TEST_F(Window, ARecreatedContextGetsTheStatesSettingsBackWithoutANewEnter) {
    // The fixture's window made the process's first context; a new view
    // makes a new one while the State goes on.
    StartupProbeState probe;
    Core::instance().state = &probe;
    window.reset();
    showWindow();
    view().repaint();
    ASSERT_TRUE(probe.firstDraw.has_value());
    EXPECT_EQ(probe.entered, 0) << "no new model behind the user's back";
    expect_startup_gl_state(*probe.firstDraw);
}

// Fills the view with one colour; a drag move or a key picks the next colour
// and requests a redraw, as the modes do.
class FillState final : public State {
  public:
    FillState() = default;
    ~FillState() = default;
    void draw() override {
        ++draws;
        clear_to_color(colour.red(), colour.green(), colour.blue());
    }
    void OnMouseMove(unsigned, const Point&) override {
        if (Core::instance().lButtonDown)
            redrawIn(nextColour());
    }
    void OnKeyDown(unsigned, unsigned, unsigned) override { redrawIn(nextColour()); }
    void redrawIn(QColor c) {
        colour = c;
        Core::instance().viewer.redraw();
    }
    QColor nextColour() {
        static const QColor cycle[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        return cycle[++turn % 4];
    }
    QColor colour = Qt::darkGray;
    int draws = 0;
    int turn = 0;
};

// The colour the X server shows at a point of the view: a grab of the
// window from the server, not the widget's own framebuffer.
QColor onScreen(MainWindow& window, View& view, QPoint at) {
    const QPoint inWindow = view.mapTo(&window, at);
    const QPixmap grab = QGuiApplication::primaryScreen()->grabWindow(window.winId(), inWindow.x(),
                                                                      inWindow.y(), 1, 1);
    return grab.toImage().pixelColor(0, 0);
}

TEST_F(Window, EveryRedrawIsOnScreenWhenTheRequestReturns) {
    FillState fill;
    Core::instance().state = &fill;
    const QPoint centre(view().width() / 2, view().height() / 2);
    const struct {
        const char* action;
        std::function<void()> run;
    } actions[] = {
        {"a plain request", [&] { fill.redrawIn(Qt::magenta); }},
        {"the press of a drag", [&] { QTest::mousePress(&view(), Qt::LeftButton, {}, centre); }},
        {"a drag move", [&] { QTest::mouseMove(&view(), centre + QPoint(5, 3)); }},
        {"a second drag move", [&] { QTest::mouseMove(&view(), centre + QPoint(9, 6)); }},
        {"the release", [&] { QTest::mouseRelease(&view(), Qt::LeftButton, {}, centre); }},
        {"a key", [&] { QTest::keyClick(&view(), Qt::Key_A); }},
        {"another key", [&] { QTest::keyClick(&view(), Qt::Key_B); }},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.action);
        const int drawsBefore = fill.draws;
        a.run();
        const QColor wanted = fill.colour;
        if (fill.draws == drawsBefore && wanted == onScreen(*window, view(), centre))
            continue; // nothing asked for a redraw
        EXPECT_GT(fill.draws, drawsBefore) << "drawn before the request returned";
        // The toolkit may hand the composed frame to the server from its event
        // loop, as it does after every handler; a frame lost on the way (the
        // white view) never arrives.
        QColor shown;
        for (int i = 0; i < 100 && (shown = onScreen(*window, view(), centre)) != wanted; ++i)
            QTest::qWait(10);
        EXPECT_EQ(shown.name().toStdString(), wanted.name().toStdString());
    }
}

// A redraw asked for before the window is first exposed is drawn at once, for
// the caller; the paint at the exposure shows that frame without drawing it
// again.
TEST_F(Startup, ARedrawBeforeTheExposureIsDrawnOnceAndShown) {
    FillState fill;
    Core::instance().state = &fill;
    window = std::make_unique<MainWindow>();
    window->show();
    const int drawsBefore = fill.draws;
    fill.redrawIn(Qt::magenta);
    EXPECT_EQ(fill.draws, drawsBefore + 1) << "not drawn before the request returned";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QPoint centre(view().width() / 2, view().height() / 2);
    QColor shown;
    for (int i = 0; i < 100 && (shown = onScreen(*window, view(), centre)) != QColor(Qt::magenta); ++i)
        QTest::qWait(10);
    EXPECT_EQ(shown.name().toStdString(), QColor(Qt::magenta).name().toStdString());
    EXPECT_EQ(fill.draws, drawsBefore + 1) << "the exposure drew the same frame again";
}

// One colour and a message, as a mode's frame and its text.
class MessageFillState final : public State {
  public:
    void draw() override { clear_to_color(colour.red(), colour.green(), colour.blue()); }
    std::string message() override { return "Step 1: Sketch vertical profiles"; }
    QColor colour = Qt::blue;
};

TEST_F(Window, TheMessageLiesOverThePictureOnScreenAfterEveryResize) {
    MessageFillState fill;
    Core::instance().state = &fill;
    // Red message pixels and picture pixels the server shows in a part of the view.
    const auto shown = [&](const QRect& area) {
        const QPoint at = view().mapTo(window.get(), area.topLeft());
        const QImage shot =
            QGuiApplication::primaryScreen()
                ->grabWindow(window->winId(), at.x(), at.y(), area.width(), area.height())
                .toImage();
        std::pair<int, int> counts{0, 0};
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    ++counts.first;
                else if (c.rgb() == fill.colour.rgb())
                    ++counts.second;
            }
        return counts;
    };
    const struct {
        const char* name;
        QSize size;
        QColor colour;
    } cases[] = {{"as shown", QSize(), Qt::blue},
                 {"smaller", QSize(700, 500), Qt::green},
                 {"larger", QSize(900, 700), Qt::yellow}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The new colour shows only if the resize itself draws a frame.
        fill.colour = c.colour;
        if (c.size.isEmpty())
            Core::instance().viewer.redraw();
        else
            window->resize(c.size);
        const QRect below(0, view().height() / 2, view().width(), 10);
        for (int i = 0; i < 100 && shown(below).second != below.width() * below.height(); ++i)
            QTest::qWait(10);
        EXPECT_EQ(shown(below), std::make_pair(0, below.width() * below.height()))
            << "the picture, no message";
        const auto [red, picture] = shown(QRect(0, 0, 400, 50));
        EXPECT_GT(red, 50) << "the message at the top left";
        EXPECT_GT(picture, 1000) << "the picture around its letters";
        // The view's own picture holds no message.
        const QImage own = view().grabFramebuffer();
        int ownRed = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 400; ++x)
                ownRed += own.pixelColor(x, y).rgb() != fill.colour.rgb();
        EXPECT_EQ(ownRed, 0);
    }
}

// Starts and ends a camera drag with the right button, and opens a save
// dialog on S, as Steps 3 to 7 do.
class CameraDragState final : public State {
  public:
    CameraDragState() = default;
    ~CameraDragState() = default;
    void OnRButtonDown(unsigned flags, const Point& p) override { begin_camera_drag(flags, p); }
    void OnRButtonUp(unsigned, const Point&) override { end_camera_drag(); }
    void OnKeyDown(unsigned key, unsigned, unsigned) override {
        if (key == 'S')
            Core::instance().dialogs->save_file("x", "*.x", "x files|*.x||");
    }
};

TEST_F(Window, ACameraDragEndsWhenItsReleaseGoesElsewhere) {
    CameraDragState state;
    Core::instance().state = &state;
    ScriptedDialogs dialogs;
    Core::instance().dialogs = &dialogs;
    const QPoint at(40, 40);
    const struct {
        const char* how;
        std::function<void()> loseTheRelease;
    } cases[] = {
        {"released inside a modal dialog",
         [&] {
             dialogs.whileOpen = [&] { QTest::mouseRelease(&view(), Qt::RightButton, {}, at); };
             QTest::keyClick(&view(), Qt::Key_S);
         }},
        {"a move arrives without the button",
         [&] {
             QMouseEvent move(QEvent::MouseMove, QPointF(at), view().mapToGlobal(QPointF(at)),
                              Qt::NoButton, Qt::NoButton, Qt::NoModifier);
             QApplication::sendEvent(&view(), &move);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QTest::mousePress(&view(), Qt::RightButton, {}, at);
        ASSERT_TRUE(Core::instance().viewer.dragging);
        EXPECT_TRUE(viewer_window_has_capture());
        EXPECT_EQ(QWidget::mouseGrabber(), &view()) << "the capture is the toolkit's grab";
        c.loseTheRelease();
        EXPECT_FALSE(Core::instance().viewer.dragging);
        EXPECT_FALSE(viewer_window_has_capture());
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        EXPECT_FALSE(Core::instance().rButtonDown);
        // Whatever the toolkit still believes of the button, it is up now.
        QTest::mouseRelease(&view(), Qt::RightButton, {}, at);
    }
    Core::instance().dialogs = nullptr;
}

} // namespace
