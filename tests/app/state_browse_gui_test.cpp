// Browsing mode in the real window: every key and mouse action reaches the
// mode through the view, with the redraws it asks for and the console lines
// it prints; C and S save through the dialog interface, and dropped cut
// files, mesh lists and noise volumes are loaded (a saved cut dropped back
// gives the same cut); S saves no piece while no cut is shown or when the
// cut leaves nothing, and the shown brush strokes follow a resize of the
// window and a camera drag, after which they are those computed afresh for
// the final camera.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QCursor>
#include <QtGui/QDropEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtGui/qopengl.h>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStatusBar>

#include "app/app.h"
#include "app/busy_indicator.h"
#include "app/core.h"
#include "app/main_window.h"
#include "app/message_overlay.h"
#include "app/states/state_browse.h"
#include "app/view.h"
#include "browsing/cut/cut_param.h"
#include "browsing/files/mesh_list_files.h"
#include "file_drop.h"
#include "scripted_dialogs.h"
#include "stroke_pixels.h"
#include "tests/support/console_capture.h"
#include "tests/support/test_meshes.h"
#include "tests/support/fifo_watchdog.h"
#include "tests/support/special_files.h"
#include "util/camera.h"
#include "util/random.h"
#include "util/vector.h"
#include "util/viewer_window.h"

namespace {

// What the tests compare of Browsing mode.
struct BrowseSnapshot {
    // The cut mode as an integer; the U rows of the key test show the order 0 freeform, 1 x-slice,
    // 2 y-slice, 3 z-slice, 4 wedge.
    int mode;
    // A copy of the freeform stroke's points. The tests expect one point after a press, one more
    // per move, and 50 once a cut has resampled it.
    std::vector<Tamb::Vec2d> stroke;
    // Only the fan's size is kept; the tests compare it with 1 after a press and 0 after a stroke
    // that was too short to cut.
    std::size_t fanPoints;
    // The slab and wedge bounds, copied as they are so that the arrow-key rows can compare them
    // exactly with before plus or minus paramDelta.
    double sliceTop, sliceBottom, wedgeBegin, wedgeEnd;
    // Core's scene flag. After a cut it is true; after a press, a too-short stroke or a fresh
    // entry it is false. The S tests use it as "a cut is on screen".
    bool cutDone;
    // Vertex and face counts of the cut face. Equal counts together with an equal point sum are
    // how two cuts are judged the same.
    std::size_t cutFaceVertices, cutFaceFaces;
    // Sum of the cut face's points: equal for equal cuts.
    double cutFacePointSum;
    // How many feature lines the renderer holds. A slab cut through the three two-sided spheres
    // gives 3, and a left press clears them to 0.
    std::size_t featureLines;
    // Copied by value, so a snapshot keeps the camera as it was even after later drags move Core's
    // viewer.
    Tamb::Camera camera;
    // Index into the scene's surfaces, or -1 when none is selected. Space steps 0, 1, 2 and then
    // back to -1.
    int selected;
    // The arrow-key step that Left divides and Right multiplies by ten, kept between 1e-12 and
    // 1e12.
    double paramDelta;
    bool showStrokes, flagNoise, transparent, showEdges, needsUpdate;
    // Each surface's show flag as an int, in scene order. Right after entry the three spheres give
    // {1, 4, 4}.
    std::vector<int> shows;
    // Per-surface flag that Y toggles for the selected surface; false keeps that surface out of
    // the cut face.
    std::vector<bool> visible;
    // The surface count. Drops that are refused must leave it at 3; a loaded single-sphere list
    // makes it 1.
    std::size_t surfaces;
    // Edge length of the loaded noise volume. A dropped four.noise sets it to 4, and later refused
    // drops must leave it there.
    int noiseN;
};

// Counts the synchronous redraws the modes ask the viewer for: while it
// lives it stands between Core's viewer and the view, forwarding everything.
class RedrawCounter final : public Tamb::ViewerWindow {
  public:
    // Puts itself in Core's viewer window slot and remembers what was there, so every repaint a
    // mode asks for goes through repaintNow below.
    explicit RedrawCounter(Tamb::ViewerWindow& view);
    // Puts the remembered window back. Because of this, counters must be destroyed in the reverse
    // order of their creation.
    ~RedrawCounter() override;
    // A copy would run the destructor twice and restore the slot twice, so copying is not allowed.
    RedrawCounter(const RedrawCounter&) = delete;
    RedrawCounter& operator=(const RedrawCounter&) = delete;

    // Every call forwards to the wrapped view, so the modes see the same sizes, capture and
    // framebuffer as without the counter.
    void makeCurrent() override { view_.makeCurrent(); }
    // Counts before forwarding, so a repaint is counted even if the view draws nothing. Only
    // synchronous repaints requested through Core's viewer are counted, not repaints Qt schedules
    // by itself.
    void repaintNow() override {
        ++count;
        view_.repaintNow();
    }
    int clientWidth() const override { return view_.clientWidth(); }
    int clientHeight() const override { return view_.clientHeight(); }
    bool hasCapture() const override { return view_.hasCapture(); }
    void setCapture() override { view_.setCapture(); }
    void releaseCapture() override { view_.releaseCapture(); }
    // The view's own framebuffer id is passed through so that rendering through the counter
    // targets the widget's framebuffer.
    unsigned defaultFramebuffer() const override { return view_.defaultFramebuffer(); }

    // Each fixture makes a new counter after entering Browsing mode, so the entry's own repaints
    // are not included; tests take differences from a value read earlier.
    int count = 0;

  private:
    // The window being forwarded to. It must outlive the counter; the shared MainWindow's view
    // does.
    Tamb::ViewerWindow& view_;
    // Whatever Core's viewer held at construction. That may be the view itself or an outer
    // wrapper.
    Tamb::ViewerWindow* previous_;
};

// The closed sphere about y: `rings` rings of `perRing` vertices and two
// poles, faces outward, two-sided, coloured by position.
Mesh0 sphere(double radius, int perRing = 10, int rings = 5) {
    // The argument order differs from this function's own: ring_sphere takes perRing, rings,
    // radius. The default 10 by 5 gives 10·5 + 2 = 52 vertices.
    Mesh0 mesh = test_meshes::ring_sphere(perRing, rings, radius);
    // Two-sided meshes are the ones whose cut outlines the key test counts: one closed outline per
    // sphere.
    mesh.isTwoSided = true;
    for (const auto vh : mesh.vertices()) {
        // Dividing by the radius puts every coordinate in [-1, 1], so each colour channel below
        // stays in [0, 1].
        const MeshPoint p = mesh.point(vh) / static_cast<float>(radius);
        auto& d = mesh.data(vh);
        // Each channel is 0.5 ± 0.5·coordinate. For example, the vertex at (r, 0, 0) gets front
        // (1, 0.5, 0.5), and the colours vary across the solid so the cut face shows hues.
        d.frontColor = {0.5 + 0.5 * p[0], 0.5 + 0.5 * p[1], 0.5 - 0.5 * p[2]};
        // The back colour uses a permuted mix, so the same vertex (r, 0, 0) gets (0.5, 0.5, 1),
        // distinct from its front colour.
        d.backColor = {0.5 - 0.5 * p[1], 0.5 + 0.5 * p[2], 0.5 + 0.5 * p[0]};
    }
    return mesh;
}

// Empties the scene, the cut face and the renderer's lines.
void clear_browse_scene() {
    // Works on Core's singleton scene. Everything the tests inspect lives there, so clearing it
    // here leaves no state from an earlier test.
    Scene& scene = Core::instance().scene;
    scene.surfaces.clear();
    scene.cutFace.clear();
    scene.cutMesh.clear();
    // Reset together with the face, so a snapshot taken after clearing reports no cut, not a stale
    // one.
    scene.cutDone = false;
    // The renderer's strokes and feature lines are cleared as well; otherwise featureLines would
    // carry over into the next test.
    scene.renderer.clear();
}

// Three nested closed two-sided spheres about the origin (radii 0.9, 0.6,
// 0.3), coloured by position, as Core's scene; the cut parameters at their
// defaults (freeform, no stroke, paramDelta 1).
void install_browse_scene() {
    Core& core = Core::instance();
    // Clears first, so repeated calls (the S tests reinstall once per case) always give exactly
    // three surfaces.
    clear_browse_scene();
    // Surfaces are added outermost first, which is why index 0 is the 0.9 sphere and "Space
    // selects the outermost surface" expects 0.
    for (const double r : {0.9, 0.6, 0.3}) {
        core.scene.surfaces.emplace_back();
        core.scene.surfaces.back().mesh = sphere(r);
    }
    // A default CutParam: mode 0, no stroke or fan, and the default slab and wedge bounds that the
    // S tests reason from.
    core.cut.param = CutParam();
    StateBrowse& browse = StateBrowse::instance();
    // A step of 1 keeps slab moves large and whole. For example, one Down moves slice_top from 0
    // to -1.
    browse.paramDelta = 1.0;
    browse.showStrokes = browse.flagNoise = browse.transparent = browse.showEdges = false;
    // Cleared so that the first redraw after entry is not taken as a pending stroke update.
    browse.needsUpdate = false;
}

// Reads Core and StateBrowse without changing them, so it can be taken before and after any
// action.
BrowseSnapshot browse_snapshot() {
    const Core& core = Core::instance();
    const Scene& scene = core.scene;
    const CutParam& param = core.cut.param;
    const StateBrowse& browse = StateBrowse::instance();
    // Value-initialised, so cutFacePointSum starts at zero before the loop adds to it, and the
    // counts start at zero for an empty face.
    BrowseSnapshot s{};
    s.mode = param.mode;
    s.stroke = param.stroke;
    s.fanPoints = param.fan.size();
    s.sliceTop = param.slice_top;
    s.sliceBottom = param.slice_bottom;
    s.wedgeBegin = param.wedge_begin;
    s.wedgeEnd = param.wedge_end;
    s.cutDone = scene.cutDone;
    s.cutFaceVertices = scene.cutFace.n_vertices();
    s.cutFaceFaces = scene.cutFace.n_faces();
    // Added up in the face's vertex order, so two faces built the same way give bitwise-equal
    // sums, which the exact EXPECT_EQ in the drop-back test needs.
    for (const auto v : scene.cutFace.vertices()) {
        const MeshPoint p = scene.cutFace.point(v);
        s.cutFacePointSum += double(p[0]) + double(p[1]) + double(p[2]);
    }
    // Only the count is kept. The stroke test reads renderer.strokes directly when it needs the
    // actual points.
    s.featureLines = scene.renderer.featureLines.size();
    // A value copy. same_camera later compares only eye, center and up.
    s.camera = core.viewer.camera;
    s.selected = browse.selected;
    s.paramDelta = browse.paramDelta;
    s.showStrokes = browse.showStrokes;
    s.flagNoise = browse.flagNoise;
    s.transparent = browse.transparent;
    s.showEdges = browse.showEdges;
    s.needsUpdate = browse.needsUpdate;
    // One entry per surface, in scene order, matching the indices that selected and Y use.
    for (const Surface& surface : scene.surfaces) {
        s.shows.push_back(surface.show);
        s.visible.push_back(surface.visible);
    }
    s.surfaces = scene.surfaces.size();
    s.noiseN = scene.noise.N;
    return s;
}

// The interior-colour evaluator is ray casting on the CPU.
bool interior_colours_on_cpu() {
    // The cut's interior-colour evaluator is chosen at run time. The ray-casting test expects the
    // CPU one on a software renderer unless the environment forces it.
    return Core::instance().cut.pmvc.evaluator == PmvcEvaluator::Cpu;
}

// The view's OpenGL renderer is a software rasteriser (makes the view's context current).
bool renderer_is_software() {
    // glGetString reads from the current context, so the view's context has to be current before
    // the renderer string is fetched.
    Core::instance().viewer.makeCurrent();
    // glGetString returns unsigned bytes, hence the cast before the string is checked.
    return is_software_renderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

// The colours of the cut face's sampled points (not on its outline, used by a face).
std::vector<Tamb::Vec3d> cut_face_sample_colours() {
    // The face as the last cut left it. If no cut was made it is empty and the result is empty
    // too.
    const Mesh2& face = Core::instance().scene.cutFace;
    std::vector<Tamb::Vec3d> colours;
    // Boundary points and isolated points are skipped, so only sampled interior points, whose
    // colours come from the evaluator, are returned.
    for (const auto v : face.vertices())
        if (face.data(v).onBoundary == 0 && !face.is_isolated(v))
            colours.push_back(face.data(v).color);
    return colours;
}

// A cut face of one triangle of region 0 and cutDone, as a cut leaves them.
void fake_cut() {
    // The triangle has its corner at the origin and legs of 0.1 along x and y, so its point sum is
    // about 0.2 and its face count is 1, which the refused-drop test checks.
    Scene& scene = Core::instance().scene;
    scene.cutFace.clear();
    const auto a = scene.cutFace.add_vertex(MeshPoint(0, 0, 0));
    const auto b = scene.cutFace.add_vertex(MeshPoint(0.1f, 0, 0));
    const auto c = scene.cutFace.add_vertex(MeshPoint(0, 0.1f, 0));
    // Region 0 is set on the face in the same way a cut marks its faces.
    scene.cutFace.data(scene.cutFace.add_face(a, b, c)).region = 0;
    // Set by hand. Loads that keep the cut must leave this true, and a mesh-list entry must clear
    // it.
    scene.cutDone = true;
}

// Writes the mode directly, with no redraw and no console line, unlike U. Tests use it to set up a
// mode without checking output.
void set_cut_mode(int mode) { Core::instance().cut.param.mode = mode; }

// A direct write. The bounds test uses it to start next to the 1e-12 and 1e12 limits.
void set_param_delta(double delta) { StateBrowse::instance().paramDelta = delta; }

// Selects without the redraw that Space makes, so a later Y acts on this index.
void set_selected(int index) { StateBrowse::instance().selected = index; }

// Mouse-button flags of Core and the viewer's drag.
bool browse_viewer_dragging() { return Core::instance().viewer.dragging; }

// Orbit for the right button and Pan for the middle one, as the camera test checks while the
// button is held.
Tamb::GLViewer::DragMode browse_viewer_drag_mode() { return Core::instance().viewer.dragMode; }

// Writes Core's scene as a mesh list; false when refused.
bool save_browse_scene(const std::string& path, bool xml) {
    const Scene& scene = Core::instance().scene;
    // The two writers take their arguments in opposite orders. Either returns false when it
    // refuses, and callers ASSERT on that.
    return xml ? save_mesh_list_xml(scene, path) : save_mesh_list_lmv(path, scene);
}

// A ".noise" file of edge N (texels of bytes 7) at path.
void write_noise_file(const std::string& path, int N) {
    // Binary, so the header and the texel bytes are written as they are, with no newline
    // translation.
    std::ofstream out(path, std::ios::binary);
    // The header is the edge N as a 32-bit int, written in the machine's byte order.
    const auto n = static_cast<std::int32_t>(N);
    // Little-endian, as every machine the program runs on.
    out.write(reinterpret_cast<const char*>(&n), sizeof n);
    // 8·N³ bytes, each of value 7. For N = 4 that is 8·64 = 512 bytes, so four.noise is 516 bytes
    // in all.
    const std::string texels(static_cast<std::size_t>(8 * N * N * N), '\7');
    out.write(texels.data(), static_cast<std::streamsize>(texels.size()));
}

// previous_ is read before the slot is overwritten, so the destructor can restore exactly what was
// there.
RedrawCounter::RedrawCounter(Tamb::ViewerWindow& view) : view_(view), previous_(Core::instance().viewer.wnd) {
    Core::instance().viewer.wnd = this;
}

RedrawCounter::~RedrawCounter() {
    Core::instance().viewer.wnd = previous_;
}


namespace fs = std::filesystem;
using Tamb::testing::ConsoleCapture;

// Uses the default stream formatting (six significant digits), so 0.01 prints as "0.01" and 1e12
// as "1e+12". The key rows expect the console text to equal this.
std::string number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Compares only eye, center and up, exactly. Equal cameras from a saved cut file must match bit
// for bit.
bool same_camera(const Tamb::Camera& a, const Tamb::Camera& b) {
    return a.eye == b.eye && a.center == b.center && a.up == b.up;
}

// One window for the whole suite: the OpenGL start-up of a new window costs
// seconds on the software renderer. Each test enters Browsing mode anew on a
// fresh scene.
class BrowseWindow : public ::testing::Test {
  protected:
    // Created once for all tests and destroyed in TearDownTestSuite. Each test re-enters Browsing
    // mode and rebuilds the scene.
    static void SetUpTestSuite() {
        shared = std::make_unique<MainWindow>();
        // 480 by 360 is the size that across() and the drag points are chosen for; the resize test
        // goes from it to 800 by 600 and back.
        shared->resize(QSize(480, 360));
        shared->show();
        // Kept in a flag so every SetUp can assert it, which fails each test clearly if the window
        // was never exposed.
        exposed = QTest::qWaitForWindowExposed(shared.get());
    }
    static void TearDownTestSuite() { shared.reset(); }

    void SetUp() override {
        // Without an exposed window no key or mouse event would reach the view, so the test stops
        // here.
        ASSERT_TRUE(exposed);
        // As MainWindowTest: shortcuts and keys need the active window and the view focused.
        shared->activateWindow();
        QApplication::setActiveWindow(shared.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(shared.get()));
        view().setFocus();
        QApplication::processEvents();
        // Core's dialogs are replaced by the scripted ones so saves answer without a real dialog;
        // TearDown puts the saved pointer back.
        savedDialogs = Core::instance().dialogs;
        Core::instance().dialogs = &dialogs;
        // The scene is built before entering Browsing mode, because the entry prepares the
        // existing surfaces (their show flags and the selection).
        install_browse_scene();
        App::instance().OnModeBrowsing();
        // Made after the entry, so redraws() counts only what the test itself causes.
        counter = std::make_unique<RedrawCounter>(view());
        // The process id makes the folder distinct for each test process, so parallel runs do not
        // delete each other's files.
        dir = fs::temp_directory_path() / ("lumivo_browse_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Destroyed first, so Core's viewer goes back to the view before the mode change below
        // repaints.
        counter.reset();
        Core::instance().dialogs = savedDialogs;
        // Leaving Browsing mode means the next SetUp's OnModeBrowsing is a real entry, not a
        // repeat.
        App::instance().OnModeModeling();
        clear_browse_scene();
        // Removes every file the test wrote, including FIFOs and links.
        fs::remove_all(dir);
    }
    View& view() { return shared->view(); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    int redraws() const { return counter->count; }
    // keyClick sends a press and a release to the view, which has focus after SetUp.
    void key(Qt::Key k) { QTest::keyClick(&view(), k); }
    // A left-button stroke through the points (press at the first, release at the last).
    void stroke(const std::vector<QPoint>& points) {
        // Only the press carries the first point; every later point arrives as a move, so a stroke
        // of n points makes n - 1 moves.
        QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            QTest::mouseMove(&view(), points[i]);
        QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, points.back());
    }
    // A horizontal stroke of n points across the middle of the view.
    static std::vector<QPoint> across(int n) {
        std::vector<QPoint> points;
        for (int i = 0; i < n; ++i)
            points.push_back({90 + 300 * i / std::max(n - 1, 1), 170 + 2 * i});
        return points;
    }
    // Press, a move to the midpoint, a move to the end, then release: two moves, which the camera
    // test counts as two redraws.
    void drag(Qt::MouseButton button, QPoint from, QPoint to) {
        QTest::mousePress(&view(), button, Qt::NoModifier, from);
        QTest::mouseMove(&view(), (from + to) / 2);
        QTest::mouseMove(&view(), to);
        QTest::mouseRelease(&view(), button, Qt::NoModifier, to);
    }
    // Sends a drop event for the file to the view.
    void drop(const std::string& file) { drop_file(view(), file); }
    // A slab cut through the middle of the spheres.
    void slab_cut() {
        // Mode 2 is the y-slice, whose default slab crosses all three spheres, so Enter gives a
        // cut with faces.
        set_cut_mode(2);
        key(Qt::Key_Return);
        ASSERT_TRUE(browse_snapshot().cutDone);
        ASSERT_GT(browse_snapshot().cutFaceFaces, 0u);
    }

    // Counts the dialogs opened and answers each save with saveAnswer; std::nullopt stands for a
    // cancel.
    ScriptedDialogs dialogs;
    Dialogs* savedDialogs = nullptr;
    std::unique_ptr<RedrawCounter> counter;
    fs::path dir;

    // Static so that it outlives each fixture object; the inline definitions need no separate
    // out-of-class declaration.
    static inline std::unique_ptr<MainWindow> shared;
    static inline bool exposed = false;
};

TEST_F(BrowseWindow, EntryPreparesTheSceneAndShowsTheMessage) {
    QApplication::processEvents();
    // The overlay text is read after processEvents, so the entry's message has been posted to the
    // overlay.
    EXPECT_EQ(view().overlay().text(), QString("Browsing mode"));
    const BrowseSnapshot s = browse_snapshot();
    EXPECT_EQ(s.surfaces, 3u);
    EXPECT_EQ(s.selected, -1);
    EXPECT_FALSE(s.cutDone);
    // The outermost surface shows its clipped mesh, the others nothing; all visible.
    EXPECT_EQ(s.shows, (std::vector<int>{1, 4, 4}));
    EXPECT_EQ(s.visible, (std::vector<bool>{true, true, true}));
    // The entry leaves the camera with y as its up vector, the axis the spheres are built around.
    EXPECT_EQ(s.camera.up, (Tamb::Vec3d{0, 1, 0}));
}

TEST_F(BrowseWindow, KeysChangeTheCutAndTheDisplayWithTheirRedraws) {
    using Check = std::function<void(const BrowseSnapshot& before, const BrowseSnapshot& after)>;
    struct Row {
        const char* name;
        Qt::Key key;
        // The console; null: not compared (a cut prints its progress).
        std::function<std::string(const BrowseSnapshot& before)> line;
        int redraws;
        Check check;
    };
    // A factory for a line check that ignores the state before and expects exactly the given text.
    const auto says = [](std::string text) { return [text](const BrowseSnapshot&) { return text; }; };
    // An empty expected line: the key must print nothing.
    const auto silent = says("");
    const auto selects = [](int index) {
        return [index](const BrowseSnapshot&, const BrowseSnapshot& a) { EXPECT_EQ(a.selected, index); };
    };
    // Checks only the fields a key without effect could change; paramDelta and the display toggles
    // are not compared.
    const auto unchanged = [](const BrowseSnapshot& b, const BrowseSnapshot& a) {
        EXPECT_EQ(a.mode, b.mode);
        EXPECT_EQ(a.sliceTop, b.sliceTop);
        EXPECT_EQ(a.wedgeEnd, b.wedgeEnd);
        EXPECT_EQ(a.cutDone, b.cutDone);
        EXPECT_EQ(a.shows, b.shows);
        EXPECT_EQ(a.visible, b.visible);
        EXPECT_EQ(a.selected, b.selected);
    };
    // The tolerance allows for rounding in repeated divisions and multiplications by ten; 0.001 is
    // not an exact double.
    const auto delta = [](double value) {
        return [value](const BrowseSnapshot&, const BrowseSnapshot& a) { EXPECT_NEAR(a.paramDelta, value, 1e-15); };
    };
    // U cycles the mode and never cuts, whatever cutDone was before.
    const auto mode = [](int m) {
        return [m](const BrowseSnapshot&, const BrowseSnapshot& a) {
            EXPECT_EQ(a.mode, m);
            EXPECT_FALSE(a.cutDone) << "U never cuts";
        };
    };
    // Starting from paramDelta 1, three Lefts give 0.001 and one Right gives 0.01, so each later
    // slab or wedge step moves by 0.01.
    const Row rows[] = {
        {"Space selects the first surface", Qt::Key_Space, silent, 1, selects(0)},
        {"Space: the second", Qt::Key_Space, silent, 1, selects(1)},
        {"Space: the third", Qt::Key_Space, silent, 1, selects(2)},
        {"Space after the last: none", Qt::Key_Space, silent, 1, selects(-1)},
        {"T without a selection", Qt::Key_T, silent, 0, unchanged},
        {"Y without a selection", Qt::Key_Y, silent, 0, unchanged},
        {"Left", Qt::Key_Left, says("paramDelta: 0.1\n"), 0, delta(0.1)},
        {"Left", Qt::Key_Left, says("paramDelta: 0.01\n"), 0, delta(0.01)},
        {"Left", Qt::Key_Left, says("paramDelta: 0.001\n"), 0, delta(0.001)},
        {"Right", Qt::Key_Right, says("paramDelta: 0.01\n"), 0, delta(0.01)},
        {"Up in freeform mode", Qt::Key_Up, silent, 0, unchanged},
        {"Enter in freeform mode", Qt::Key_Return, silent, 0, unchanged},
        {"U: x-slice", Qt::Key_U, says("CutParam mode: x-slice\n"), 0, mode(1)},
        {"Up moves the slab's top but does not cut", Qt::Key_Up,
         [](const BrowseSnapshot& b) { return "CutParam slice_top: " + number(b.sliceTop + b.paramDelta) + "\n"; }, 0,
         [](const BrowseSnapshot& b, const BrowseSnapshot& a) {
             EXPECT_EQ(a.sliceTop, b.sliceTop + b.paramDelta);
             EXPECT_FALSE(a.cutDone);
         }},
        {"Down", Qt::Key_Down,
         [](const BrowseSnapshot& b) { return "CutParam slice_top: " + number(b.sliceTop - b.paramDelta) + "\n"; }, 0,
         [](const BrowseSnapshot& b, const BrowseSnapshot& a) { EXPECT_EQ(a.sliceTop, b.sliceTop - b.paramDelta); }},
        // Off the plane x = 0, which holds vertices of every sphere.
        {"Up again", Qt::Key_Up,
         [](const BrowseSnapshot& b) { return "CutParam slice_top: " + number(b.sliceTop + b.paramDelta) + "\n"; }, 0,
         [](const BrowseSnapshot& b, const BrowseSnapshot& a) { EXPECT_EQ(a.sliceTop, b.sliceTop + b.paramDelta); }},
        {"Enter cuts in a slab mode", Qt::Key_Return, nullptr, 1,
         [](const BrowseSnapshot&, const BrowseSnapshot& a) {
             EXPECT_TRUE(a.cutDone);
             EXPECT_GT(a.cutFaceFaces, 0u);
             // One closed outline per two-sided sphere.
             EXPECT_EQ(a.featureLines, 3u);
         }},
        {"U: y-slice", Qt::Key_U, says("CutParam mode: y-slice\n"), 0,
         [](const BrowseSnapshot&, const BrowseSnapshot& a) { EXPECT_EQ(a.mode, 2); }},
        {"U: z-slice", Qt::Key_U, says("CutParam mode: z-slice\n"), 0,
         [](const BrowseSnapshot&, const BrowseSnapshot& a) { EXPECT_EQ(a.mode, 3); }},
        {"U: wedge", Qt::Key_U, says("CutParam mode: wedge\n"), 0,
         [](const BrowseSnapshot&, const BrowseSnapshot& a) { EXPECT_EQ(a.mode, 4); }},
        {"Up in wedge mode moves its end", Qt::Key_Up,
         [](const BrowseSnapshot& b) { return "CutParam wedge_end: " + number(b.wedgeEnd + b.paramDelta) + "\n"; }, 0,
         [](const BrowseSnapshot& b, const BrowseSnapshot& a) {
             EXPECT_EQ(a.wedgeEnd, b.wedgeEnd + b.paramDelta);
             EXPECT_EQ(a.sliceTop, b.sliceTop);
         }},
        {"U: back to freeform", Qt::Key_U, says("CutParam mode: freeform\n"), 0,
         [](const BrowseSnapshot&, const BrowseSnapshot& a) { EXPECT_EQ(a.mode, 0); }},
        {"Q shows the strokes, computed at the redraw", Qt::Key_Q, silent, 1,
         [](const BrowseSnapshot&, const BrowseSnapshot& a) {
             EXPECT_TRUE(a.showStrokes);
             EXPECT_FALSE(a.needsUpdate);
         }},
        {"Q hides them", Qt::Key_Q, silent, 1,
         [](const BrowseSnapshot&, const BrowseSnapshot& a) { EXPECT_FALSE(a.showStrokes); }},
        {"W", Qt::Key_W, silent, 1, [](const BrowseSnapshot& b, const BrowseSnapshot& a) { EXPECT_NE(a.flagNoise, b.flagNoise); }},
        // Noise frames are slow on a software renderer.
        {"W again", Qt::Key_W, silent, 1,
         [](const BrowseSnapshot& b, const BrowseSnapshot& a) { EXPECT_NE(a.flagNoise, b.flagNoise); }},
        {"E", Qt::Key_E, silent, 1,
         [](const BrowseSnapshot& b, const BrowseSnapshot& a) { EXPECT_NE(a.transparent, b.transparent); }},
        {"R", Qt::Key_R, silent, 1, [](const BrowseSnapshot& b, const BrowseSnapshot& a) { EXPECT_NE(a.showEdges, b.showEdges); }},
        {"Space selects the outermost surface", Qt::Key_Space, silent, 1, selects(0)},
        {"T: clipped -> whole mesh, opposite", Qt::Key_T, says("ShowFlag::Srf = MESH0_OPPOSITE\n"), 1,
         [](const BrowseSnapshot&, const BrowseSnapshot& a) { EXPECT_EQ(a.shows[0], 2); }},
        {"Space", Qt::Key_Space, silent, 1, selects(1)},
        {"T on a hidden surface shows it whole", Qt::Key_T, says("ShowFlag::Srf = MESH0\n"), 1,
         [](const BrowseSnapshot&, const BrowseSnapshot& a) { EXPECT_EQ(a.shows[1], 0); }},
        {"Y hides it from the cut face", Qt::Key_Y, silent, 1,
         [](const BrowseSnapshot&, const BrowseSnapshot& a) { EXPECT_FALSE(a.visible[1]); }},
        {"Y shows it again", Qt::Key_Y, silent, 1,
         [](const BrowseSnapshot&, const BrowseSnapshot& a) { EXPECT_TRUE(a.visible[1]); }},
        {"a key of no meaning", Qt::Key_A, silent, 0, unchanged},
        {"Tab: Browsing mode has no Next", Qt::Key_Tab, silent, 0, unchanged},
    };
    // Every row gets its own console capture and its own before-values, so differences in the
    // redraw count and the output are per key.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const BrowseSnapshot before = browse_snapshot();
        const int redrawsBefore = redraws();
        ConsoleCapture console;
        key(row.key);
        const BrowseSnapshot after = browse_snapshot();
        // A null line means the output is not compared, as for Enter, whose cut prints progress
        // text.
        if (row.line) {
            EXPECT_EQ(console.out(), row.line(before));
        }
        EXPECT_EQ(redraws() - redrawsBefore, row.redraws);
        row.check(before, after);
    }
    // None of the keys in the table opens a save dialog; only C and S do, and they are not in it.
    EXPECT_EQ(dialogs.opened, 0);
}

TEST_F(BrowseWindow, ParamDeltaStaysWithinItsBounds) {
    // Each case starts at the given paramDelta and presses one key once.
    const struct {
        double start;
        Qt::Key key;
        const char* line;
        double result;
    } cases[] = {
        {1e-11, Qt::Key_Left, "paramDelta: 1e-12\n", 1e-12},
        {1e-12, Qt::Key_Left, "paramDelta: 1e-12\n", 1e-12},
        {1e11, Qt::Key_Right, "paramDelta: 1e+12\n", 1e12},
        {1e12, Qt::Key_Right, "paramDelta: 1e+12\n", 1e12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        set_param_delta(c.start);
        ConsoleCapture console;
        key(c.key);
        EXPECT_EQ(console.out(), c.line);
        // The tolerance is relative (1e-12 of the result), since an absolute one would mean
        // nothing at 1e12 or 1e-12.
        EXPECT_NEAR(browse_snapshot().paramDelta, c.result, c.result * 1e-12);
    }
}

TEST_F(BrowseWindow, LeftButtonStrokeCutsFromFivePoints) {
    const struct {
        const char* name;
        int points;
        bool cuts;
    } cases[] = {
        {"4 points: discarded", 4, false},
        {"5 points: cut", 5, true},
    };
    // Whatever the mode, a press starts a freeform stroke and hides the cut.
    slab_cut();
    // The mode is set to 3 before every press, so each press shows the reset to freeform and not a
    // mode left by the previous case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_cut_mode(3);
        // Only the press is sent here, so the state a press alone leaves can be checked before any
        // move.
        QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, across(c.points).front());
        BrowseSnapshot s = browse_snapshot();
        EXPECT_EQ(s.mode, 0);
        EXPECT_FALSE(s.cutDone);
        EXPECT_EQ(s.stroke.size(), 1u);
        // The press adds the first stroke point and the first fan point.
        EXPECT_EQ(s.fanPoints, 1u);
        EXPECT_EQ(s.featureLines, 0u) << "the renderer was cleared";
        const int before = redraws();
        const std::vector<QPoint> points = across(c.points);
        for (std::size_t i = 1; i < points.size(); ++i)
            QTest::mouseMove(&view(), points[i]);
        // Four points give three moves and three redraws; five give four.
        EXPECT_EQ(redraws() - before, c.points - 1) << "every move redraws";
        EXPECT_EQ(browse_snapshot().stroke.size(), static_cast<std::size_t>(c.points));
        QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, points.back());
        // One more redraw at release, whether the stroke is kept or thrown away.
        EXPECT_EQ(redraws() - before, c.points) << "the release redraws";
        s = browse_snapshot();
        EXPECT_EQ(s.mode, 0);
        EXPECT_EQ(s.cutDone, c.cuts);
        // A cut happens only from five points up: with four the stroke and fan are emptied and
        // cutDone stays false.
        if (c.cuts) {
            EXPECT_GT(s.cutFaceFaces, 0u);
            // Resampled by the cut.
            EXPECT_EQ(s.stroke.size(), 50u);
        } else {
            EXPECT_TRUE(s.stroke.empty());
            EXPECT_EQ(s.fanPoints, 0u);
        }
    }
}

TEST_F(BrowseWindow, RightButtonTurnsAndMiddleButtonPansTheCamera) {
    const struct {
        const char* name;
        Qt::MouseButton button;
        bool strokes;
        bool centreMoves;
    } cases[] = {
        {"right: orbit", Qt::RightButton, false, false},
        {"middle: pan", Qt::MiddleButton, false, true},
        {"middle with strokes shown: pan, strokes recomputed", Qt::MiddleButton, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Q toggles, so it is pressed only when showStrokes differs from what the case needs; its
        // redraw happens before redrawsBefore is read.
        if (c.strokes != browse_snapshot().showStrokes)
            key(Qt::Key_Q);
        const BrowseSnapshot before = browse_snapshot();
        const int redrawsBefore = redraws();
        // The press starts a camera drag for either button, not a stroke.
        QTest::mousePress(&view(), c.button, Qt::NoModifier, {180, 180});
        EXPECT_TRUE(browse_viewer_dragging());
        EXPECT_EQ(browse_viewer_drag_mode(), c.button == Qt::MiddleButton
                                                 ? Tamb::GLViewer::DragMode::Pan
                                                 : Tamb::GLViewer::DragMode::Orbit);
        // Two moves, each of which redraws as the camera changes.
        QTest::mouseMove(&view(), {200, 190});
        QTest::mouseMove(&view(), {220, 200});
        // Strokes that only followed the camera are recomputed at the release.
        const int settling = Core::instance().scene.renderer.reprojected() ? 1 : 0;
        // Released where the last move ended, so the release itself does not move the camera.
        QTest::mouseRelease(&view(), c.button, Qt::NoModifier, {220, 200});
        EXPECT_FALSE(browse_viewer_dragging());
        const BrowseSnapshot after = browse_snapshot();
        // An orbit and a pan both move the eye; only a pan also moves the centre.
        EXPECT_NE(after.camera.eye, before.camera.eye);
        EXPECT_EQ(after.camera.center != before.camera.center, c.centreMoves);
        // The two moves always redraw; one more redraw happens only if the strokes shown were
        // re-projected ones.
        EXPECT_EQ(redraws() - redrawsBefore, 2 + settling) << "each drag step redraws";
        EXPECT_FALSE(after.needsUpdate) << "recomputed by the redraws";
        EXPECT_FALSE(Core::instance().scene.renderer.reprojected()) << "the strokes at rest are a full update's";
        // Camera drags never add to the cut stroke.
        EXPECT_EQ(after.stroke, before.stroke) << "no stroke";
    }
}

TEST_F(BrowseWindow, ZSliceShowsTheColouredCutFaceFacingTheCamera) {
    // The pixel at the middle of the view, as the view last drew it.
    const auto middle = [&] {
        const QImage picture = view().grabFramebuffer();
        return picture.pixelColor(picture.width() / 2, picture.height() / 2);
    };
    // Read before any cut, so the later comparison tells whether cutting changed the middle pixel.
    const QColor uncut = middle();
    EXPECT_NE(uncut, QColor(Qt::white)) << "the solid is in the middle of the view";
    // From freeform, three Us step through x, y and z slice, so the mode ends at 3.
    for (int k = 0; k < 3; ++k)
        key(Qt::Key_U);
    ASSERT_EQ(browse_snapshot().mode, 3);
    key(Qt::Key_Return);
    ASSERT_TRUE(browse_snapshot().cutDone);
    const QColor cut = middle();
    EXPECT_NE(cut, uncut) << "the front half went";
    // The interior colours of spheres coloured by position: hues across the
    // face (grey only at the centre, where they average out).
    const QImage picture = view().grabFramebuffer();
    // The greatest colour spread along the middle row. For example, a pixel (200, 120, 90) gives
    // 110 and a grey pixel gives 0, so more than 40 means coloured, not grey.
    int spread = 0;
    for (int x = picture.width() / 3; x < picture.width() * 2 / 3; ++x) {
        const QColor c = picture.pixelColor(x, picture.height() / 2);
        spread = std::max(spread, std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}));
    }
    EXPECT_GT(spread, 40);
    // Hiding every surface from the cut face leaves the inside of the kept surfaces.
    for (int i = 0; i < 3; ++i) {
        // Y acts on the selection, so each surface is selected in turn before Y hides it from the
        // cut face.
        set_selected(i);
        key(Qt::Key_Y);
    }
    // With no surface feeding the cut face, the middle pixel shows the kept surfaces' insides
    // instead.
    EXPECT_NE(middle(), cut);
}

// What the X server shows of a widget of the shared window.
QImage on_screen(const QWidget& widget) {
    // The widget's offset inside its top-level window; grabWindow crops the native window's
    // contents to that rectangle.
    const QPoint at = widget.mapTo(widget.window(), QPoint(0, 0));
    // Grabs what the screen shows, not the GL framebuffer, so it shows whether a frame actually
    // reached the display.
    return QGuiApplication::primaryScreen()
        ->grabWindow(widget.window()->winId(), at.x(), at.y(), widget.width(), widget.height())
        .toImage();
}

TEST_F(BrowseWindow, OnASoftwareRendererTheCutIsColouredByRayCastingAndShown) {
    // An evaluator forced through the environment, or a hardware renderer, makes the expected CPU
    // evaluator and its output differ.
    if (std::getenv("LUMIVO_INTERIOR_COLOURS") != nullptr || !renderer_is_software())
        GTEST_SKIP() << "the evaluator is forced or the renderer is a graphics card";
    // On a software renderer the program uses ray casting on the CPU for the interior colours.
    EXPECT_TRUE(interior_colours_on_cpu());
    for (int k = 0; k < 3; ++k)
        key(Qt::Key_U);
    // Captures the cut's progress, which includes the sample count of the PMVC computation.
    ConsoleCapture console;
    key(Qt::Key_Return);
    ASSERT_TRUE(browse_snapshot().cutDone);
    const std::vector<Tamb::Vec3d> colours = cut_face_sample_colours();
    ASSERT_GT(colours.size(), 10u);
    const std::string out = console.out();
    // The line has to name the same number of samples that cut_face_sample_colours finds, followed
    // by a progress dot on the next line.
    EXPECT_NE(out.find("computing colors with PMVC (" + std::to_string(colours.size()) +
                       " samples)\n."),
              std::string::npos)
        << out;
    // Any mention of white in the output counts as a failure, together with the per-sample checks
    // below.
    EXPECT_EQ(out.find("white"), std::string::npos) << out;
    // Spheres coloured by position: the inside varies, and is never the
    // white of a point that saw nothing.
    double low = 1.0;
    double high = 0.0;
    for (const Tamb::Vec3d& c : colours) {
        // Pure white (1, 1, 1) is what a sample that saw nothing would get, so none may be white.
        EXPECT_NE(c, Tamb::Vec3d(1.0, 1.0, 1.0));
        low = std::min(low, c[0]);
        high = std::max(high, c[0]);
    }
    EXPECT_GT(high - low, 0.1);
    // On screen: hues across the middle of the face.
    QApplication::processEvents();
    const QImage picture = on_screen(view());
    ASSERT_FALSE(picture.isNull());
    int spread = 0;
    for (int x = picture.width() / 3; x < picture.width() * 2 / 3; ++x) {
        const QColor c = picture.pixelColor(x, picture.height() / 2);
        spread = std::max(spread, std::max({c.red(), c.green(), c.blue()}) -
                                      std::min({c.red(), c.green(), c.blue()}));
    }
    EXPECT_GT(spread, 40);
}

// Stands between Core and the window's indicator while it lives, forwarding
// to it and recording what the window showed when a cut began and ended.
class BusyRecorder final : public BusyIndicator {
  public:
    // forward_ is read from Core before this object takes its place, so begin and end still drive
    // the window's real indicator.
    explicit BusyRecorder(MainWindow& window)
        : window_(window), forward_(Core::instance().busy) {
        Core::instance().busy = this;
    }
    // Restores the indicator it replaced. As with the counter, nested recorders must be destroyed
    // in reverse order.
    ~BusyRecorder() override { Core::instance().busy = forward_; }
    BusyRecorder(const BusyRecorder&) = delete;
    BusyRecorder& operator=(const BusyRecorder&) = delete;

    // Forwards first, so the cursor, the status text and the screen capture taken next show what
    // the window displays once begin has run.
    void begin(const std::string& status) override {
        forward_->begin(status);
        ++begins;
        // Read while the cut is computing, so it shows whether begin came before the cut finished.
        cutDoneAtBegin = browse_snapshot().cutDone;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        // Only a wait cursor set as the application override counts; any other override or none
        // gives false.
        waitCursor = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
        message = window_.statusBar()->currentMessage();
        // Grabbed from the screen inside begin, with no event processed, so it shows whether the
        // indicator painted synchronously.
        statusOnScreen = on_screen(*window_.statusBar());
    }
    void end() override {
        ++ends;
        // Recorded before forwarding end, which is still during the cut call, to check that end
        // comes after the cut is done.
        cutDoneAtEnd = browse_snapshot().cutDone;
        forward_->end();
    }

    int begins = 0, ends = 0;
    // The starting values are the opposite of what the tests expect, so a begin or end that never
    // runs fails the checks.
    bool cutDoneAtBegin = true, cutDoneAtEnd = false, waitCursor = false;
    QString message;
    QImage statusOnScreen;

  private:
    MainWindow& window_;
    BusyIndicator* forward_;
};

TEST_F(BrowseWindow, WhileACutComputesTheViewShowsAWaitCursorAndTheStatusSaysSo) {
    // The window sets Core's busy indicator; without it the recorder would forward to null.
    ASSERT_NE(Core::instance().busy, nullptr);
    QApplication::processEvents();
    // The status and its screen image as they are before any cut, to compare with during and
    // after.
    const QString ready = shared->statusBar()->currentMessage();
    const QImage before = on_screen(*shared->statusBar());
    {
        // Scoped so the recorder restores Core's indicator before the checks after the block.
        BusyRecorder recorder(*shared);
        set_cut_mode(2);
        key(Qt::Key_Return);
        // One Enter gives exactly one begin and one end pair.
        EXPECT_EQ(recorder.begins, 1);
        EXPECT_EQ(recorder.ends, 1);
        EXPECT_FALSE(recorder.cutDoneAtBegin) << "shown before the cut computes";
        EXPECT_TRUE(recorder.cutDoneAtEnd) << "taken down after it";
        EXPECT_TRUE(recorder.waitCursor);
        EXPECT_EQ(recorder.message, QString("Cutting..."));
        // Already on screen, although no event ran since.
        EXPECT_NE(recorder.statusOnScreen, before);
    }
    // The override cursor is removed once the cut ends, and the status goes back to what it was.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(shared->statusBar()->currentMessage(), ready);
}

TEST_F(BrowseWindow, ALongLoadShowsAWaitCursorAndTheStatusSaysSo) {
    // A list at the size from which a load takes about half a second, and a
    // small one (the three spheres of the scene).
    const std::string small = path("small.lmv");
    // Saved from the default three spheres, which come well under the long-load threshold.
    ASSERT_TRUE(save_browse_scene(small, false));
    ASSERT_LT(fs::file_size(small), StateBrowse::LongLmvLoadBytes);
    clear_browse_scene();
    // A sphere of 360·180 + 2 = 64802 vertices, large enough for its list file to reach
    // StateBrowse::LongLmvLoadBytes.
    Core::instance().scene.surfaces.emplace_back().mesh = sphere(0.9, 360, 180);
    const std::string big = path("big.lmv");
    ASSERT_TRUE(save_browse_scene(big, false));
    ASSERT_GE(fs::file_size(big), StateBrowse::LongLmvLoadBytes);
    // The three spheres come back and Browsing mode is re-entered, so the drops start from the
    // usual scene.
    install_browse_scene();
    App::instance().OnModeBrowsing();
    QApplication::processEvents();
    const QString ready = shared->statusBar()->currentMessage();
    const QImage before = on_screen(*shared->statusBar());
    {
        BusyRecorder recorder(*shared);
        drop(small);
        // Below the threshold no indicator is shown at all: not a begin and end pair, but no
        // begin.
        EXPECT_EQ(recorder.begins, 0) << "a short load shows nothing";
    }
    {
        BusyRecorder recorder(*shared);
        drop(big);
        EXPECT_EQ(recorder.begins, 1);
        EXPECT_EQ(recorder.ends, 1);
        EXPECT_TRUE(recorder.waitCursor);
        // The status names the file being loaded.
        EXPECT_EQ(recorder.message, QString("Loading big.lmv..."));
        EXPECT_NE(recorder.statusOnScreen, before);
    }
    // The big list replaced the scene, leaving its single sphere.
    EXPECT_EQ(browse_snapshot().surfaces, 1u);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(shared->statusBar()->currentMessage(), ready);
}

TEST_F(BrowseWindow, SavedCutDroppedBackGivesTheSameCut) {
    // Slab: the cut does not depend on the camera.
    slab_cut();
    const BrowseSnapshot slab = browse_snapshot();
    const std::string slabFile = path("slab.cutinfo");
    // The scripted dialog answers the next save with this path and type.
    dialogs.saveAnswer = SaveFileChoice{slabFile, "cutinfo"};
    int redrawsBefore = redraws();
    key(Qt::Key_C);
    EXPECT_EQ(dialogs.opened, 1);
    // C writes the cut file without repainting the view.
    EXPECT_EQ(redraws(), redrawsBefore) << "saving does not redraw";
    ASSERT_TRUE(fs::exists(slabFile));
    // A slab cut's file has a fixed size, since it holds no stroke.
    EXPECT_EQ(fs::file_size(slabFile), 112u);

    // A fresh visit with other parameters and another camera.
    App::instance().OnModeBrowsing();
    // U and Up change the mode and a bound, and the drag moves the camera, so every restored value
    // differs from the saved one.
    key(Qt::Key_U);
    key(Qt::Key_Up);
    drag(Qt::RightButton, {180, 180}, {220, 200});
    ASSERT_FALSE(same_camera(browse_snapshot().camera, slab.camera));
    redrawsBefore = redraws();
    drop(slabFile);
    // One redraw for the drop, which restores both the parameters and the cut.
    EXPECT_EQ(redraws() - redrawsBefore, 1);
    BrowseSnapshot back = browse_snapshot();
    EXPECT_EQ(back.mode, slab.mode);
    EXPECT_EQ(back.sliceTop, slab.sliceTop);
    EXPECT_EQ(back.sliceBottom, slab.sliceBottom);
    EXPECT_EQ(back.wedgeBegin, slab.wedgeBegin);
    EXPECT_EQ(back.wedgeEnd, slab.wedgeEnd);
    EXPECT_TRUE(same_camera(back.camera, slab.camera));
    EXPECT_TRUE(back.cutDone);
    EXPECT_EQ(back.cutFaceVertices, slab.cutFaceVertices);
    EXPECT_EQ(back.cutFaceFaces, slab.cutFaceFaces);
    // Equal point sums show the face was computed the same way, not just to the same size.
    EXPECT_EQ(back.cutFacePointSum, slab.cutFacePointSum);

    // Freeform: the stroke and camera come back; the file cuts the same way each time.
    stroke(across(12));
    const BrowseSnapshot freeform = browse_snapshot();
    ASSERT_TRUE(freeform.cutDone);
    const std::string strokeFile = path("stroke.cutinfo");
    dialogs.saveAnswer = SaveFileChoice{strokeFile, "cutinfo"};
    key(Qt::Key_C);
    // The fixed 112 bytes plus 16 bytes for each of the stroke's 50 points: 912 bytes.
    EXPECT_EQ(fs::file_size(strokeFile), 112u + 16u * 50u);
    App::instance().OnModeBrowsing();
    drag(Qt::RightButton, {180, 180}, {220, 200});
    // The file brings back both the 50-point stroke and the camera it was cut from, and the cut is
    // made again.
    drop(strokeFile);
    back = browse_snapshot();
    EXPECT_EQ(back.mode, 0);
    EXPECT_EQ(back.stroke.size(), 50u);
    EXPECT_TRUE(same_camera(back.camera, freeform.camera));
    EXPECT_TRUE(back.cutDone);
    EXPECT_GT(back.cutFaceFaces, 0u);
}

TEST_F(BrowseWindow, SaveDialogsOfCutAndPiece) {
    slab_cut();
    const struct {
        const char* name;
        Qt::Key key;
        std::optional<SaveFileChoice> answer;
        bool written;
        std::string line;
    } cases[] = {
        {"C cancelled", Qt::Key_C, std::nullopt, false, ""},
        {"C to a folder that does not exist", Qt::Key_C, SaveFileChoice{path("none/a.cutinfo"), "cutinfo"}, false,
         "Couldn't open file: " + path("none/a.cutinfo") + "\n"},
        {"S saves the piece of the cut", Qt::Key_S, SaveFileChoice{path("cut.piece"), "piece"}, true, ""},
        {"S cancelled", Qt::Key_S, std::nullopt, false, ""},
    };
    // Every case opens exactly one dialog, even a cancelled one or one that is refused, so the
    // count rises by one each time.
    int opened = dialogs.opened;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.saveAnswer = c.answer;
        const int before = redraws();
        ConsoleCapture console;
        key(c.key);
        EXPECT_EQ(dialogs.opened, ++opened);
        // A cancel prints nothing. A folder that does not exist prints the open failure with its
        // path.
        EXPECT_EQ(console.out(), c.line);
        // Saving never repaints, whether it was cancelled, failed or written.
        EXPECT_EQ(redraws(), before);
        if (c.answer) {
            // The path is checked only when an answer was given; a cancel has no path.
            EXPECT_EQ(fs::exists(c.answer->path), c.written);
        }
    }
    // The piece from the third case is still there and not empty after the later cancel.
    EXPECT_GT(fs::file_size(path("cut.piece")), 0u);
    EXPECT_TRUE(browse_snapshot().cutDone) << "saving keeps the cut";
}

TEST_F(BrowseWindow, SWithoutACutOnScreenSavesNoPiece) {
    const struct {
        const char* name;
        std::function<void()> leave;
    } cases[] = {
        {"before any cut", [] {}},
        {"a left click after a cut", [&] {
             slab_cut();
             // A click is a stroke of one point, too short to cut, which hides the cut as any
             // press does.
             QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, {200, 180});
         }},
        {"a stroke too short to cut after a cut", [&] {
             slab_cut();
             stroke(across(4));
         }},
        {"Salad mode and back after a cut", [&] {
             slab_cut();
             // A trip through Salad mode and back re-enters Browsing mode, which drops the cut.
             App::instance().OnModeSalad();
             App::instance().OnModeBrowsing();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh entry, so a cut from an earlier case does not carry over.
        App::instance().OnModeBrowsing();
        c.leave();
        ASSERT_FALSE(browse_snapshot().cutDone) << "the view shows the uncut solid";
        const std::string file = path("stale.piece");
        dialogs.saveAnswer = SaveFileChoice{file, "piece"};
        const int opened = dialogs.opened;
        const int before = redraws();
        ConsoleCapture console;
        key(Qt::Key_S);
        // S checks for a shown cut before asking for a file, so no dialog opens and nothing is
        // written.
        EXPECT_EQ(console.out(), "No piece saved: no cut is shown\n");
        EXPECT_EQ(dialogs.opened, opened) << "no dialog for a piece that cannot be made";
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(redraws(), before);
    }
}

TEST_F(BrowseWindow, SAfterACutThatLeavesNothingSavesNoPiece) {
    // The solid fills -0.9 .. 0.9 on every axis; with paramDelta 1 the slab's
    // top starts at 0, its bottom at -1.08, and the wedge spans 0.01 .. 1.01 rad.
    const struct {
        const char* name;
        int mode;
        std::vector<Qt::Key> keys;
        bool leavesNothing;
    } cases[] = {
        {"a y-slab below the solid", 2, {Qt::Key_Down}, true},
        {"a wedge whose end lies before its begin", 4, {Qt::Key_Down, Qt::Key_Down}, true},
        {"a slab round the whole solid keeps all of it", 2, {Qt::Key_Up, Qt::Key_Up}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reinstalled for each case, so each cut starts from the default parameters the numbers
        // above assume.
        install_browse_scene();
        App::instance().OnModeBrowsing();
        set_cut_mode(c.mode);
        for (const Qt::Key k : c.keys)
            key(k);
        key(Qt::Key_Return);
        ASSERT_TRUE(browse_snapshot().cutDone);
        const std::string file = path("nothing.piece");
        // Any file left from an earlier case is removed, so fs::exists below reflects only this S.
        fs::remove(file);
        dialogs.saveAnswer = SaveFileChoice{file, "piece"};
        const int opened = dialogs.opened;
        const int before = redraws();
        ConsoleCapture console;
        key(Qt::Key_S);
        if (c.leavesNothing) {
            EXPECT_EQ(console.out(), "No piece saved: the cut leaves nothing\n");
            EXPECT_EQ(dialogs.opened, opened) << "no dialog for a piece of nothing";
            EXPECT_FALSE(fs::exists(file));
        } else {
            EXPECT_EQ(console.out(), "");
            EXPECT_EQ(dialogs.opened, opened + 1);
            EXPECT_TRUE(fs::exists(file));
        }
        // S never repaints, with or without a piece, and the cut stays on screen.
        EXPECT_EQ(redraws(), before);
        EXPECT_TRUE(browse_snapshot().cutDone) << "the cut stays on screen";
    }
}

TEST_F(BrowseWindow, ShownStrokesFollowAResizeOfTheView) {
    using stroke_pixels::dark_added;
    using stroke_pixels::dark_outside;
    // Strokes lie on silhouettes and cut outlines, a stroke's half-width off.
    constexpr int Margin = 12;
    const QSize original = shared->size();
    // Returns false when the view's size has not changed after 5000 ms; the resize takes effect
    // through the event loop.
    const auto resize_view = [&](QSize size) {
        const QSize before = view().size();
        shared->resize(size);
        return QTest::qWaitFor([&] { return view().size() != before; }, 5000);
    };
    enum class Cut { None, Slab, Stroke };
    const struct {
        const char* name;
        Cut cut;
    } cases[] = {
        {"uncut: the silhouettes", Cut::None},
        {"a slab cut shown: its outlines and the silhouettes", Cut::Slab},
        // A cut holds the event loop: a resize made during it arrives after
        // the cut has drawn its strokes for the old size.
        {"a stroke cut with the strokes shown, then the resize", Cut::Stroke},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App::instance().OnModeBrowsing();
        if (c.cut == Cut::Slab)
            slab_cut();
        // Strokes are shown in every case, before the optional stroke cut, so the cut itself draws
        // them.
        key(Qt::Key_Q);
        ASSERT_TRUE(browse_snapshot().showStrokes);
        if (c.cut == Cut::Stroke) {
            stroke(across(12));
            ASSERT_TRUE(browse_snapshot().cutDone);
            ASSERT_FALSE(browse_snapshot().needsUpdate) << "the cut's redraw drew the strokes";
        }
        // A grab at the old size, only to check that the later grabs really have the new size.
        const QImage small = view().grabFramebuffer();
        ASSERT_TRUE(resize_view(QSize(800, 600)));
        const QImage shown = view().grabFramebuffer();
        // With strokes hidden, at the same new size, to get the solid alone for comparing dark
        // pixels.
        key(Qt::Key_Q);
        const QImage solid = view().grabFramebuffer();
        // Restored before the checks, so a failing assertion does not leave the shared window at
        // 800 by 600.
        ASSERT_TRUE(resize_view(original));
        ASSERT_EQ(shown.size(), solid.size());
        ASSERT_NE(shown.size(), small.size());
        // More than 300 dark pixels that the strokes add show the strokes are drawn at the new
        // size.
        EXPECT_GT(dark_added(shown, solid), 300) << "no strokes shown after the resize";
        // No dark stroke pixel may lie further than Margin from the solid's pixels, which stroke
        // positions from the old size would.
        EXPECT_EQ(dark_outside(shown, solid, Margin), 0) << "strokes left where the solid was before the resize";
    }
}

TEST_F(BrowseWindow, ShownStrokesFollowACameraDragAndAfterItAreTheFinalCamerasOwn) {
    using stroke_pixels::dark_added;
    using stroke_pixels::dark_outside;
    constexpr int Margin = 12;
    // A reference to the live renderer, so reprojected() and strokes show its state at each point
    // of the test.
    const SilhouetteRenderer& renderer = Core::instance().scene.renderer;
    enum class End { Release, ReleaseElsewhere };
    const struct {
        const char* name;
        Qt::MouseButton button;
        End end;
    } cases[] = {
        {"orbit, released", Qt::RightButton, End::Release},
        {"pan, released", Qt::MiddleButton, End::Release},
        // The view finds the button up on the next move: the drag is over.
        {"orbit, released where the view did not see it", Qt::RightButton, End::ReleaseElsewhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App::instance().OnModeBrowsing();
        // Only toggled when needed, because an earlier case may have left the strokes shown.
        if (!browse_snapshot().showStrokes)
            key(Qt::Key_Q);
        ASSERT_TRUE(browse_snapshot().showStrokes);
        QPoint at{180, 180};
        QTest::mousePress(&view(), c.button, Qt::NoModifier, at);
        // The frame after a full update always re-projects: a few steps reach one.
        for (int step = 0; step < 6 || (!renderer.reprojected() && step < 12); ++step) {
            at += QPoint(9, 5);
            QTest::mouseMove(&view(), at);
        }
        ASSERT_TRUE(renderer.reprojected()) << "no drag frame re-projected the strokes";
        ASSERT_TRUE(browse_viewer_dragging());
        // The frame during the drag, with re-projected strokes, is compared with the solid alone
        // later.
        const QImage during = view().grabFramebuffer();
        // The strokes drawn at the release are computed with a known seed.
        Tamb::srand(41);
        if (c.end == End::Release) {
            QTest::mouseRelease(&view(), c.button, Qt::NoModifier, at);
        } else {
            // A move with no button held tells the view that the drag has ended without any
            // release event reaching it.
            QMouseEvent move(QEvent::MouseMove, QPointF(at), view().mapToGlobal(QPointF(at)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&view(), &move);
            EXPECT_FALSE(browse_viewer_dragging());
            EXPECT_FALSE(renderer.reprojected()) << "recomputed at the first move after the drag";
            // Only for the test's own record of the buttons.
            QTest::mouseRelease(&view(), c.button, Qt::NoModifier, at);
        }
        EXPECT_FALSE(renderer.reprojected()) << "the strokes at rest are a full update's";
        EXPECT_FALSE(browse_snapshot().needsUpdate);
        // Copied before the Q presses below replace the renderer's strokes.
        const std::vector<Tamb::Polyline2d> afterStrokes = renderer.strokes;
        const QImage after = view().grabFramebuffer();
        // Q hides the strokes to grab the solid alone, then Q with the same seed computes them
        // afresh for the same camera.
        key(Qt::Key_Q);
        const QImage solid = view().grabFramebuffer();
        // The same strokes Q computes afresh for this camera, with the same seed.
        Tamb::srand(41);
        key(Qt::Key_Q);
        const QImage fresh = view().grabFramebuffer();
        ASSERT_FALSE(afterStrokes.empty());
        // The fresh strokes have to match the ones left after the drag point for point, not just
        // in number.
        ASSERT_EQ(renderer.strokes.size(), afterStrokes.size());
        for (std::size_t i = 0; i < afterStrokes.size(); ++i)
            EXPECT_EQ(renderer.strokes[i].points, afterStrokes[i].points) << "stroke " << i;
        // A pixel-for-pixel equality of the two frames.
        EXPECT_TRUE(after == fresh) << "the picture after the drag is not the fresh one";
        // While the camera moved, the re-projected strokes were drawn along the solid.
        EXPECT_GT(dark_added(during, solid), 100) << "no strokes during the drag";
        EXPECT_EQ(dark_outside(during, solid, Margin), 0) << "strokes during the drag left the solid";
    }
}

TEST_F(BrowseWindow, DroppedFilesByExtension) {
    ASSERT_TRUE(save_browse_scene(path("scene.xml"), true));
    ASSERT_TRUE(save_browse_scene(path("scene.lmv"), false));
    write_noise_file(path("four.noise"), 4);
    // A list cut off partway through a mesh element, so the XML reader refuses it.
    std::ofstream(path("broken.xml")) << "<mesh_list size=\"1\"><mesh";
    // Three bytes are too short to be a cut file, so the cut reader refuses it.
    std::ofstream(path("short.cutinfo")) << "abc";
    // A piece dropped in Browsing mode is ignored without any output.
    std::ofstream(path("a.piece")) << "abc";
    // Three spheres of 52 vertices and 100 faces each give 156 and 300.
    const std::string stats = "total number of vertices/faces: 156/300\n";
    struct Case {
        const char* name;
        std::string file;
        std::string line;
        int redraws;
        bool cutCleared;
        int noiseN;
    };
    const int noiseBefore = browse_snapshot().noiseN;
    // The order matters: the noise row sets N to 4, and every later row expects it to stay 4.
    const Case cases[] = {
        {"a mesh list (XML) is loaded and entered", path("scene.xml"), stats, 1, true, noiseBefore},
        {"a mesh list (LMV)", path("scene.lmv"), stats, 1, true, noiseBefore},
        {"a damaged list: refused, the cut face kept", path("broken.xml"),
         "Couldn't read file: " + path("broken.xml") + "\n", 0, false, noiseBefore},
        {"a noise volume", path("four.noise"), "", 1, false, 4},
        {"a missing noise volume", path("none.noise"), "Couldn't open file: " + path("none.noise") + "\n", 1, false, 4},
        {"a missing cut file", path("none.cutinfo"), "Couldn't open file: " + path("none.cutinfo") + "\n", 0, false, 4},
        {"a damaged cut file", path("short.cutinfo"), "Couldn't read cut file: " + path("short.cutinfo") + "\n", 0,
         false, 4},
        {"a piece: not in this mode", path("a.piece"), "", 0, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the loads keep or clear of a cut; a real cut is not needed.
        fake_cut();
        set_selected(2);
        const BrowseSnapshot before = browse_snapshot();
        const int redrawsBefore = redraws();
        ConsoleCapture console;
        drop(c.file);
        const BrowseSnapshot after = browse_snapshot();
        EXPECT_EQ(console.out(), c.line);
        EXPECT_EQ(redraws() - redrawsBefore, c.redraws);
        EXPECT_EQ(after.noiseN, c.noiseN);
        EXPECT_EQ(after.surfaces, 3u);
        // Only a mesh list that loads prints the stats line, and such a load is followed by an
        // entry that clears the cut and selection.
        const bool entered = c.line == stats;
        EXPECT_EQ(after.cutDone, !entered) << "a mesh list is followed by an entry";
        EXPECT_EQ(after.selected, entered ? -1 : 2);
        // A loaded list empties the cut face; refused drops and other file types keep the fake
        // triangle.
        EXPECT_EQ(after.cutFaceFaces == 0, c.cutCleared);
        if (!entered) {
            EXPECT_EQ(after.mode, before.mode);
            EXPECT_EQ(after.sliceTop, before.sliceTop);
        }
    }
}

// Mesh lists no writer makes, dropped on the real window: the program lives
// on, each prints its line, and the scene keeps its surfaces.
TEST_F(BrowseWindow, HostileMeshListsLeaveTheSceneAsItWas) {
    ASSERT_TRUE(save_browse_scene(path("scene.lmv"), false));
    std::ifstream in(path("scene.lmv"), std::ios::binary);
    const std::string lmv{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A valid list with eight zero bytes after it, which the reader refuses as having bytes left
    // over.
    std::ofstream(path("leftover.lmv"), std::ios::binary) << lmv << std::string(8, '\0');
    // Once enough to overflow a recursive parser's stack.
    std::string deep = "<?xml version=\"1.0\" ?>\n<mesh_list size=\"1\"><mesh><vertex_list>";
    // 100000 nested opening tags inside a vertex list.
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    std::ofstream(path("deep.xml")) << deep;
    ASSERT_TRUE(Tamb::testing::make_fifo(path("fifo.lmv")));
    ASSERT_TRUE(Tamb::testing::make_zero_link(path("zero.xml")));
    // Started before the drops; if a loader opened the FIFO, finish() reports it.
    Tamb::testing::FifoWatchdog watchdog(path("fifo.lmv"));
    struct Case {
        std::string file;
        std::string line;
    };
    for (const Case& c : {Case{path("deep.xml"), "Couldn't read file: " + path("deep.xml") + "\n"},
                          Case{path("leftover.lmv"), "Couldn't read file: " + path("leftover.lmv") + "\n"},
                          Case{path("fifo.lmv"), "Couldn't open file: " + path("fifo.lmv") + "\n"},
                          Case{path("zero.xml"), "Couldn't open file: " + path("zero.xml") + "\n"}}) {
        SCOPED_TRACE(c.file);
        ConsoleCapture console;
        drop(c.file);
        // Only the start of the output is compared, since more text may follow the expected line.
        EXPECT_EQ(console.out().substr(0, c.line.size()), c.line);
        EXPECT_EQ(browse_snapshot().surfaces, 3u);
    }
    EXPECT_TRUE(watchdog.finish()) << "the FIFO was opened";
}

// A mesh list that is refused, in either form and whatever the reason, prints
// its line and leaves the view as it was: the camera where the user turned
// it, the scene, the selection, the cut and its face, without a redraw.
TEST_F(BrowseWindow, RefusedMeshListsLeaveTheViewAsItWas) {
    std::ofstream(path("damaged.xml")) << "<mesh_list size=\"1\"><mesh";
    std::ofstream(path("damaged.lmv"), std::ios::binary) << "abc";
    // The camera is turned first, so a refused load that reset it would show in the comparison.
    drag(Qt::RightButton, {200, 180}, {280, 140});
    const Tamb::Camera turned = browse_snapshot().camera;
    fake_cut();
    set_selected(1);
    for (const char* ext : {"xml", "lmv"}) {
        SCOPED_TRACE(ext);
        // The hostile files for this extension, and a damaged ordinary file that opens but cannot
        // be read.
        std::vector<Tamb::testing::SpecialFile> files = Tamb::testing::special_files(dir.string(), ext);
        files.push_back({"damaged", path(std::string("damaged.") + ext), true});
        // One watchdog per extension, on that extension's FIFO, and finished at the end of its
        // loop.
        Tamb::testing::FifoWatchdog watchdog(Tamb::testing::fifo_path(files));
        for (const Tamb::testing::SpecialFile& file : files) {
            SCOPED_TRACE(file.name);
            const BrowseSnapshot before = browse_snapshot();
            const int redrawsBefore = redraws();
            ConsoleCapture console;
            drop(file.path);
            const BrowseSnapshot after = browse_snapshot();
            EXPECT_EQ(console.out(),
                      (file.opens ? "Couldn't read file: " : "Couldn't open file: ") + file.path + "\n");
            EXPECT_TRUE(same_camera(after.camera, turned));
            EXPECT_EQ(after.surfaces, 3u);
            EXPECT_EQ(after.shows, before.shows);
            EXPECT_EQ(after.visible, before.visible);
            EXPECT_EQ(after.selected, 1);
            EXPECT_TRUE(after.cutDone);
            EXPECT_EQ(after.cutFaceFaces, 1u);
            EXPECT_EQ(after.cutFacePointSum, before.cutFacePointSum);
            // A refused list causes no redraw.
            EXPECT_EQ(redraws() - redrawsBefore, 0);
        }
        EXPECT_TRUE(watchdog.finish()) << "the FIFO was opened";
    }
}

// A FIFO with no writer, a link to /dev/zero and a file with bytes left over,
// each named as a cut file and as a noise volume: the drop returns at once
// with its line, and the cut, the camera and the volume stay as they were.
TEST_F(BrowseWindow, HostileDropsAreRefusedAtOnce) {
    write_noise_file(path("four.noise"), 4);
    // A valid volume is loaded first, so each refused noise drop has to keep N at 4.
    drop(path("four.noise"));
    ASSERT_EQ(browse_snapshot().noiseN, 4);
    std::ifstream noiseIn(path("four.noise"), std::ios::binary);
    const std::string noise{std::istreambuf_iterator<char>(noiseIn),
                            std::istreambuf_iterator<char>()};
    CutParam saved;
    saved.mode = 2;
    std::ostringstream cut(std::ios::binary);
    // A valid cut file for a y-slice with a default camera. With one byte added it becomes
    // long.cutinfo.
    saved.save(cut, Tamb::Camera());
    ASSERT_TRUE(Tamb::testing::make_fifo(path("fifo.cutinfo")));
    ASSERT_TRUE(Tamb::testing::make_fifo(path("fifo.noise")));
    ASSERT_TRUE(Tamb::testing::make_zero_link(path("zero.cutinfo")));
    ASSERT_TRUE(Tamb::testing::make_zero_link(path("zero.noise")));
    // A loader that opened a FIFO would block for good: the watchdogs make that a failure.
    Tamb::testing::FifoWatchdog cutFifo(path("fifo.cutinfo"));
    Tamb::testing::FifoWatchdog noiseFifo(path("fifo.noise"));
    std::ofstream(path("long.cutinfo"), std::ios::binary) << cut.str() << '\0';
    // The valid 516-byte volume with one extra byte; the noise reader refuses it and prints
    // "read".
    std::ofstream(path("long.noise"), std::ios::binary) << noise << '\0';
    const std::string opened = "Couldn't open file: ", cutRead = "Couldn't read cut file: ",
                      read = "Couldn't read file: ";
    const std::pair<std::string, std::string> cases[] = {
        {"fifo.cutinfo", opened}, {"zero.cutinfo", opened}, {"long.cutinfo", cutRead},
        {"fifo.noise", opened},   {"zero.noise", opened},   {"long.noise", read},
    };
    // Each drop must leave the cut parameters, the camera and N as they were, and print only its
    // own line.
    for (const auto& [name, line] : cases) {
        SCOPED_TRACE(name);
        const BrowseSnapshot before = browse_snapshot();
        ConsoleCapture console;
        drop(path(name));
        const BrowseSnapshot after = browse_snapshot();
        EXPECT_EQ(console.out(), line + path(name) + "\n");
        EXPECT_EQ(after.mode, before.mode);
        EXPECT_EQ(after.sliceTop, before.sliceTop);
        EXPECT_EQ(after.camera.eye, before.camera.eye);
        EXPECT_EQ(after.camera.center, before.camera.center);
        EXPECT_EQ(after.noiseN, 4);
    }
    EXPECT_TRUE(cutFifo.finish()) << "the cut FIFO was opened";
    EXPECT_TRUE(noiseFifo.finish()) << "the noise FIFO was opened";
    // The window still answers: U turns the cut mode as ever.
    const int mode = browse_snapshot().mode;
    ConsoleCapture console;
    // A U that still changes the mode shows that no loader left the event loop blocked.
    key(Qt::Key_U);
    EXPECT_NE(browse_snapshot().mode, mode);
}

} // namespace
