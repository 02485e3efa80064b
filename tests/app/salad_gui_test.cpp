// Salad mode in the real window: dropped ".piece", ".obj" and ".scene" files,
// the left-button drags with their modifiers and the right-button camera,
// every key, and the texture names of pieces that leave the salad, all
// through the view's events; and what displayMode 2 shows on screen, and the
// shown brush strokes after a resize of the window.

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/qopengl.h>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/app.h"
#include "app/core.h"
#include "app/gl_startup.h"
#include "app/main_window.h"
#include "app/states/state_salad.h"
#include "app/view.h"
#include "browsing/files/piece_files.h"
#include "browsing/files/salad_scene_file.h"
#include "file_drop.h"
#include "scripted_dialogs.h"
#include "stroke_pixels.h"
#include "tests/support/console_capture.h"
#include "tests/support/fifo_watchdog.h"
#include "tests/support/special_files.h"
#include "util/random.h"

namespace {

using Triple = std::array<double, 3>;

Tamb::Vec3d vec(const Triple& t) {
    return {t[0], t[1], t[2]};
}
Triple triple(const Tamb::Vec3d& v) {
    return {v[0], v[1], v[2]};
}
const Piece& piece_at(std::size_t i) {
    return Core::instance().salad.pieces.at(i);
}

// A small closed piece (an octahedron of radius 0.4 about its origin, a
// closed outline round its middle, the import-default noise) written as a
// ".piece" file at path; colour its front colour.
void write_test_piece(const std::string& path, const Triple& colour) {
    Piece piece;
    Mesh3& s = piece.surfaces.emplace_back();
    const double r = 0.4;
    const MeshPoint corners[] = {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}};
    for (const MeshPoint& p : corners) {
        const auto v = s.add_vertex(p);
        s.data(v).frontColor = vec(colour);
        s.data(v).backColor = {0.2, 0.2, 0.2};
    }
    const int faces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                             {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (const auto& f : faces)
        s.add_face(Mesh3::VertexHandle(f[0]), Mesh3::VertexHandle(f[1]), Mesh3::VertexHandle(f[2]));
    Tamb::Polyline3d outline;
    outline.points = {{r, 0, 0}, {0, 0, r}, {-r, 0, 0}, {0, 0, -r}};
    outline.closed = true;
    piece.outlines.push_back(outline);
    piece.noise.set_import_default();
    save_piece(path, piece);
}

// A Wavefront file of one tetrahedron.
void write_test_obj(const std::string& path) {
    std::ofstream out(path);
    out << "v 0 0 0\nv 0.5 0 0\nv 0 0.5 0\nv 0 0 0.5\n"
           "f 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";
}

std::size_t salad_piece_count() {
    return Core::instance().salad.pieces.size();
}

Triple salad_translation(std::size_t piece) {
    return triple(piece_at(piece).placement.translation);
}

void set_salad_translation(std::size_t piece, const Triple& t) {
    Core::instance().salad.pieces.at(piece).placement.translation = vec(t);
}

double salad_scale(std::size_t piece) {
    return piece_at(piece).placement.scale;
}

// Where the piece's own front (0, 0, 1) points in the world.
Triple salad_front(std::size_t piece) {
    return triple(piece_at(piece).placement.rotate_vector({0.0, 0.0, 1.0}));
}

// rotation is exactly the transpose of glRotation.
bool salad_rotation_pair_sound(std::size_t piece) {
    const Placement& p = piece_at(piece).placement;
    return p.rotation == Tamb::transpose(p.glRotation);
}

// Front colour of the first vertex of the piece's first surface.
Triple salad_surface_colour(std::size_t piece) {
    const Mesh3& s = piece_at(piece).surfaces.at(0);
    return triple(s.data(Mesh3::VertexHandle(0)).frontColor);
}

// The file every piece of the salad would be saved as.
std::string salad_scene_bytes() {
    std::ostringstream out(std::ios::binary);
    write_salad_scene(out, Core::instance().salad.pieces);
    return out.str();
}

std::size_t salad_renderer_lines() {
    return Core::instance().salad.renderer.lines.size();
}

void clear_salad_renderer() {
    Core::instance().salad.renderer.clear();
}

// Both texture names of every piece in order, and how many of the names are
// live textures of the view's context (made current here).
std::vector<unsigned> salad_texture_names() {
    std::vector<unsigned> names;
    for (const Piece& piece : Core::instance().salad.pieces)
        names.insert(names.end(), {piece.noise.textures[0], piece.noise.textures[1]});
    return names;
}

int live_textures(const std::vector<unsigned>& names) {
    Core::instance().viewer.makeCurrent();
    int count = 0;
    for (const unsigned name : names)
        count += name != 0 && glIsTexture(name) == GL_TRUE ? 1 : 0;
    return count;
}

// The viewer's camera, applied to the view's context.
void set_camera(const Triple& eye, const Triple& center, const Triple& up) {
    Tamb::GLViewer& viewer = Core::instance().viewer;
    viewer.camera.eye = vec(eye);
    viewer.camera.center = vec(center);
    viewer.camera.up = vec(up);
    viewer.setCamera();
    viewer.redraw();
}

// The world point in device pixels of the view (y down).
std::array<double, 2> project_to_view(const Triple& point) {
    const Tamb::Vec3d w = Core::instance().viewer.project(vec(point));
    return {w[0], w[1]};
}

Triple camera_eye() {
    return triple(Core::instance().viewer.camera.eye);
}

// The OpenGL shut-down the view runs before its context goes, in the view's
// context; then the start-up a re-created context gets.
void run_gl_shutdown() {
    Core::instance().viewer.makeCurrent();
    gl_shutdown();
}

void run_gl_startup_again() {
    Core::instance().viewer.makeCurrent();
    gl_startup();
    init_gl_state();
    restore_state_gl_settings();
}


namespace fs = std::filesystem;

const Triple DefaultEye{0.0, 0.0, 5.0};
const Triple Origin{0.0, 0.0, 0.0};
const Triple Up{0.0, 1.0, 0.0};

// One window for the whole suite: its OpenGL start-up is the slow part.
class SaladWindow : public ::testing::Test {
  protected:
    // Shown, active and with the view focused, as MainWindowTest does it.
    static void SetUpTestSuite() {
        window = new MainWindow();
        window->resize(QSize(800, 600));
        window->show();
        shown = QTest::qWaitForWindowExposed(window);
        window->activateWindow();
        QApplication::setActiveWindow(window);
        shown = shown && QTest::qWaitForWindowActive(window);
        window->view().setFocus();
        QApplication::processEvents();
    }
    static void TearDownTestSuite() {
        App::instance().OnModeModeling();
        delete window;
        window = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(shown) << "the window was not shown";
        savedDialogs = Core::instance().dialogs;
        fs::create_directories(dir);
        StateSalad& s = salad();
        s.autoUpdate = false;
        s.flagNoise = false;
        s.displayMode = 3;
        s.needsUpdate = false;
        enterSalad();
        set_camera(DefaultEye, Origin, Up);
    }
    void TearDown() override {
        Core::instance().dialogs = savedDialogs;
        enterSalad();
        fs::remove_all(dir);
    }
    static View& view() { return window->view(); }
    static StateSalad& salad() { return StateSalad::instance(); }
    static void enterSalad() { App::instance().OnModeSalad(); }

    std::string file(const std::string& name) const { return (dir / name).string(); }
    std::string piece(const std::string& name, const Triple& colour = {0.2, 0.6, 1.0}) const {
        const std::string path = file(name);
        write_test_piece(path, colour);
        return path;
    }
    void drop(const std::string& path) { drop_file(view(), path); }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, QPointF(at), view().mapToGlobal(QPointF(at)), button, held, modifiers);
        QApplication::sendEvent(&view(), &event);
    }
    void press(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, at, button, button, modifiers);
    }
    void release(QPoint at, Qt::MouseButton button) {
        mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
    void move(QPoint at, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mouse(QEvent::MouseMove, at, Qt::NoButton, held, modifiers);
    }
    void key(Qt::Key k) { QTest::keyClick(&view(), k); }
    QPoint centre() { return {view().width() / 2, view().height() / 2}; }

    static inline MainWindow* window = nullptr;
    static inline bool shown = false;
    Dialogs* savedDialogs = nullptr;
    fs::path dir = fs::temp_directory_path() / ("lumivo_salad_gui_" + std::to_string(::getpid()));
};

TEST_F(SaladWindow, DroppedFilesAppendSelectAndReplace) {
    for (int i = 0; i < 3; ++i)
        drop(piece("p" + std::to_string(i) + ".piece"));
    ASSERT_EQ(salad_piece_count(), 3u);
    EXPECT_EQ(salad().selected, 2);
    const std::vector<unsigned> names = salad_texture_names();
    EXPECT_EQ(live_textures(names), 6);
    key(Qt::Key_Space);
    EXPECT_EQ(salad().selected, 0);

    const std::string obj = file("tetra.obj");
    write_test_obj(obj);
    drop(obj);
    ASSERT_EQ(salad_piece_count(), 4u);
    EXPECT_EQ(salad().selected, 3);
    EXPECT_EQ(salad_surface_colour(3), (Triple{1.0, 0.9, 0.8}));

    // Refused and unknown files add nothing and keep the selection.
    const std::string valid = piece("whole.piece");
    std::ifstream in(valid, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string cut = file("cut.piece");
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const std::string text = file("notes.txt");
    std::ofstream(text) << "nothing\n";
    struct Refused {
        std::string path;
        std::string line;
    };
    for (const Refused& r : {Refused{cut, "Couldn't read file: " + cut + "\n"}, Refused{text, ""},
                             Refused{file("gone.piece"), "Couldn't open file: " + file("gone.piece") + "\n"}}) {
        SCOPED_TRACE(r.path);
        Tamb::testing::ConsoleCapture console;
        drop(r.path);
        EXPECT_EQ(console.out(), r.line);
        EXPECT_EQ(salad_piece_count(), 4u);
        EXPECT_EQ(salad().selected, 3);
    }

    // S saves what a ".scene" drop gives back.
    ScriptedDialogs dialogs;
    Core::instance().dialogs = &dialogs;
    const std::string scene = file("four.scene");
    dialogs.saveAnswer = SaveFileChoice{scene, "scene"};
    key(Qt::Key_S);
    EXPECT_EQ(dialogs.opened, 1);
    const std::string saved = salad_scene_bytes();
    std::ifstream sceneIn(scene, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(sceneIn), std::istreambuf_iterator<char>()), saved);
    const std::vector<unsigned> four = salad_texture_names();

    // Esc empties the salad and releases every name.
    key(Qt::Key_Escape);
    EXPECT_EQ(salad_piece_count(), 0u);
    EXPECT_EQ(salad().selected, 0);
    EXPECT_EQ(live_textures(four), 0);
    drop(valid);
    drop(valid);
    salad().selected = 1;
    const std::vector<unsigned> two = salad_texture_names();
    drop(scene);
    EXPECT_EQ(salad_piece_count(), 4u);
    EXPECT_EQ(salad().selected, 0);
    EXPECT_EQ(salad_scene_bytes(), saved);
    EXPECT_EQ(live_textures(two), 0);
    EXPECT_EQ(live_textures(salad_texture_names()), 8);

    // A refused scene keeps the salad; the selection still goes to the first.
    salad().selected = 2;
    const std::string broken = file("broken.scene");
    std::ofstream(broken, std::ios::binary) << saved.substr(0, saved.size() - 3);
    drop(broken);
    EXPECT_EQ(salad_scene_bytes(), saved);
    EXPECT_EQ(salad().selected, 0);
}

// OBJ files no good writer makes, dropped on the real window: a material
// file that is a FIFO is never opened, a vertex line the reader would skip
// refuses the file, a FIFO named like a mesh is not opened.
TEST_F(SaladWindow, HostileObjFilesNeitherHangNorShiftIndices) {
    ASSERT_TRUE(Tamb::testing::make_fifo(file("fifo.mtl")));
    ASSERT_TRUE(Tamb::testing::make_fifo(file("fifo.obj")));
    Tamb::testing::FifoWatchdog material(file("fifo.mtl"));
    Tamb::testing::FifoWatchdog mesh(file("fifo.obj"));
    const std::string body = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\n";
    std::ofstream(file("material.obj")) << "mtllib fifo.mtl\nusemtl a\n" << body;
    std::ofstream(file("nan.obj")) << "v nan 0 0\n" << body;
    const std::size_t before = salad_piece_count();
    drop(file("material.obj"));
    EXPECT_EQ(salad_piece_count(), before + 1);
    for (const std::string& refused : {file("nan.obj"), file("fifo.obj")}) {
        SCOPED_TRACE(refused);
        Tamb::testing::ConsoleCapture console;
        drop(refused);
        EXPECT_EQ(console.out(), refused == file("nan.obj") ? "Couldn't read file: " + refused + "\n" : "");
        EXPECT_EQ(salad_piece_count(), before + 1);
    }
    EXPECT_TRUE(material.finish()) << "the material FIFO was opened";
    EXPECT_TRUE(mesh.finish()) << "the FIFO was opened";
}

// A FIFO with no writer, a link to /dev/zero and a file with bytes left over,
// each named as a piece and as a scene: the drop returns at once with its
// line and the salad stays as it was.
TEST_F(SaladWindow, HostileDropsAreRefusedAtOnce) {
    const std::string valid = piece("valid.piece");
    drop(valid);
    drop(valid);
    ASSERT_EQ(salad_piece_count(), 2u);
    const std::string saved = salad_scene_bytes();
    std::ifstream pieceIn(valid, std::ios::binary);
    const std::string body{std::istreambuf_iterator<char>(pieceIn),
                           std::istreambuf_iterator<char>()};
    ASSERT_TRUE(Tamb::testing::make_fifo(file("fifo.piece")));
    ASSERT_TRUE(Tamb::testing::make_fifo(file("fifo.scene")));
    ASSERT_TRUE(Tamb::testing::make_zero_link(file("zero.piece")));
    ASSERT_TRUE(Tamb::testing::make_zero_link(file("zero.scene")));
    // A loader that opened a FIFO would block for good: the watchdogs make that a failure.
    Tamb::testing::FifoWatchdog pieceFifo(file("fifo.piece"));
    Tamb::testing::FifoWatchdog sceneFifo(file("fifo.scene"));
    std::ofstream(file("long.piece"), std::ios::binary) << body << '\0';
    std::ofstream(file("long.scene"), std::ios::binary) << saved << std::string(8, '\0');
    const std::string opened = "Couldn't open file: ", read = "Couldn't read file: ";
    const std::pair<std::string, std::string> cases[] = {
        {"fifo.piece", opened}, {"zero.piece", opened}, {"long.piece", read},
        {"fifo.scene", opened}, {"zero.scene", opened}, {"long.scene", read},
    };
    const std::vector<unsigned> names = salad_texture_names();
    for (const auto& [name, line] : cases) {
        SCOPED_TRACE(name);
        Tamb::testing::ConsoleCapture console;
        drop(file(name));
        EXPECT_EQ(console.out(), line + file(name) + "\n");
        EXPECT_EQ(salad_scene_bytes(), saved);
        EXPECT_EQ(salad_texture_names(), names);
    }
    EXPECT_TRUE(pieceFifo.finish()) << "the piece FIFO was opened";
    EXPECT_TRUE(sceneFifo.finish()) << "the scene FIFO was opened";
    // The window still answers: Delete removes the last piece as ever.
    key(Qt::Key_Delete);
    EXPECT_EQ(salad_piece_count(), 1u);
}

TEST_F(SaladWindow, Keys) {
    ScriptedDialogs dialogs;
    Core::instance().dialogs = &dialogs;
    // E cycles 3, 1, 2, 3; W flips the noise; unknown keys and Tab do nothing.
    for (const int mode : {1, 2, 3, 1}) {
        key(Qt::Key_E);
        EXPECT_EQ(salad().displayMode, mode);
    }
    key(Qt::Key_W);
    EXPECT_TRUE(salad().flagNoise);
    key(Qt::Key_W);
    EXPECT_FALSE(salad().flagNoise);
    for (const Qt::Key k : {Qt::Key_Tab, Qt::Key_A, Qt::Key_Return, Qt::Key_Up}) {
        key(k);
        EXPECT_EQ(salad().displayMode, 1);
        EXPECT_FALSE(salad().autoUpdate);
        EXPECT_FALSE(salad().flagNoise);
    }
    EXPECT_EQ(Core::instance().state, &salad());
    // S with an empty salad still asks; Cancel writes nothing.
    key(Qt::Key_S);
    EXPECT_EQ(dialogs.opened, 1);

    // Q on: the next draw recomputes the strokes and consumes the request.
    drop(piece("a.piece"));
    clear_salad_renderer();
    key(Qt::Key_Q);
    EXPECT_TRUE(salad().autoUpdate);
    EXPECT_FALSE(salad().needsUpdate);
    EXPECT_GT(salad_renderer_lines(), 0u);
    // Q off asks for nothing.
    clear_salad_renderer();
    key(Qt::Key_Q);
    EXPECT_FALSE(salad().autoUpdate);
    EXPECT_EQ(salad_renderer_lines(), 0u);
}

TEST_F(SaladWindow, DeleteRemovesTheLastPiece) {
    struct Case {
        const char* name;
        int pieces;
        int selected;
        bool autoUpdate;
        int selectedAfter;
        bool strokesUpdated;
    };
    const Case cases[] = {
        {"first of three selected", 3, 0, false, 0, false},
        {"third of three selected", 3, 2, false, 0, false},
        {"second of three selected", 3, 1, false, 1, false},
        {"strokes on, pieces left", 2, 0, true, 0, true},
        // The old strokes stay on screen: no update for an empty salad.
        {"strokes on, the only piece", 1, 0, true, 0, false},
        {"empty salad", 0, 0, false, 0, false},
    };
    const std::string path = piece("d.piece");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enterSalad();
        for (int i = 0; i < c.pieces; ++i)
            drop(path);
        salad().selected = c.selected;
        salad().autoUpdate = c.autoUpdate;
        const std::string before = salad_scene_bytes();
        const std::vector<unsigned> names = salad_texture_names();
        clear_salad_renderer();
        key(Qt::Key_Delete);
        EXPECT_EQ(salad_piece_count(), static_cast<std::size_t>(std::max(c.pieces - 1, 0)));
        EXPECT_EQ(salad().selected, c.selectedAfter);
        EXPECT_EQ(salad_renderer_lines() > 0, c.strokesUpdated);
        EXPECT_FALSE(salad().needsUpdate);
        if (c.pieces > 0) {
            EXPECT_EQ(live_textures({names.end() - 2, names.end()}), 0) << "the last piece's names";
            EXPECT_EQ(live_textures({names.begin(), names.end() - 2}), 2 * (c.pieces - 1));
        }
        salad().autoUpdate = false;
    }
}

TEST_F(SaladWindow, LeftDragsMoveTurnAndScaleTheSelectedPiece) {
    drop(piece("m.piece"));
    drop(piece("n.piece"));
    salad().selected = 0;
    const QPoint c = centre();
    const int w = view().width(), h = view().height();

    // From the default camera the eye is in the piece's ground plane: a
    // plain drag would put the piece onto the eye, so it stays, and each drag
    // says why once, however many steps it takes.
    const std::string level =
        "Can't move the piece: the eye is level with it (turn the camera with the right button)\n";
    for (int drag = 0; drag < 2; ++drag) {
        SCOPED_TRACE(drag);
        Tamb::testing::ConsoleCapture console;
        press(c, Qt::LeftButton);
        EXPECT_EQ(salad().lastX, c.x());
        EXPECT_EQ(salad().lastY, c.y());
        move(c + QPoint(40, 30), Qt::LeftButton);
        EXPECT_EQ(salad_translation(0), Origin);
        EXPECT_EQ(salad().lastX, c.x() + 40);
        move(c + QPoint(-20, 60), Qt::LeftButton);
        move(c + QPoint(-60, -50), Qt::LeftButton);
        EXPECT_EQ(salad_translation(0), Origin);
        release(c + QPoint(-60, -50), Qt::LeftButton);
        EXPECT_EQ(console.out(), level);
    }

    // From above, the piece's origin follows the pointer on its plane.
    Tamb::testing::ConsoleCapture console;
    set_camera({0.0, 3.0, 6.0}, Origin, Up);
    set_salad_translation(0, {0.0, 0.5, 0.0});
    press(c, Qt::LeftButton);
    for (const QPoint to : {c + QPoint(60, 20), c + QPoint(-80, 50)}) {
        move(to, Qt::LeftButton);
        const Triple t = salad_translation(0);
        EXPECT_EQ(t[1], 0.5);
        const auto at = project_to_view(t);
        EXPECT_NEAR(at[0], to.x(), 1.0);
        EXPECT_NEAR(at[1], to.y(), 1.0);
    }
    EXPECT_EQ(salad_translation(1), Origin) << "only the selected piece moves";
    EXPECT_EQ(camera_eye(), (Triple{0.0, 3.0, 6.0})) << "no camera step while the left button is down";
    // Shift: up and down only; moving the pointer up raises the piece.
    const Triple ground = salad_translation(0);
    move(c + QPoint(-80, 10), Qt::LeftButton, Qt::ShiftModifier);
    const Triple raised = salad_translation(0);
    EXPECT_EQ(raised[0], ground[0]);
    EXPECT_EQ(raised[2], ground[2]);
    EXPECT_GT(raised[1], ground[1]);
    release(c, Qt::LeftButton);
    EXPECT_EQ(console.out(), "") << "nothing to explain when the piece moves";

    // Ctrl: a quarter of the width right turns the front to +x (default camera).
    set_camera(DefaultEye, Origin, Up);
    salad().selected = 1;
    press(c, Qt::LeftButton, Qt::ControlModifier);
    move(c + QPoint(w / 4, 0), Qt::LeftButton, Qt::ControlModifier);
    const Triple front = salad_front(1);
    EXPECT_NEAR(front[0], 1.0, 1e-9);
    EXPECT_NEAR(front[2], 0.0, 1e-9);
    EXPECT_TRUE(salad_rotation_pair_sound(1));
    release(c, Qt::LeftButton);
    // Ctrl+Shift: up by half the height scales by 1.5, down by as much halves.
    const QPoint low(c.x(), h - 10);
    press(low, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    move(low - QPoint(0, h / 2), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    const double half = static_cast<double>(h / 2) / h; // 0.5 for an even height
    EXPECT_DOUBLE_EQ(salad_scale(1), 1.0 + half);
    move(low, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(salad_scale(1), (1.0 + half) * (1.0 - half));
    release(low, Qt::LeftButton);

    // With no button held nothing moves, and lastX stays.
    const std::string before = salad_scene_bytes();
    move(c + QPoint(5, 5), Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(salad_scene_bytes(), before);
    EXPECT_EQ(salad().lastX, low.x());
    EXPECT_EQ(salad().lastY, low.y());
    EXPECT_FALSE(salad().needsUpdate);

    // An empty salad: the drag only follows the pointer.
    key(Qt::Key_Escape);
    press(c, Qt::LeftButton, Qt::ControlModifier);
    move(c + QPoint(7, 9), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(salad().lastX, c.x() + 7);
    release(c, Qt::LeftButton);
}

TEST_F(SaladWindow, RightDragTurnsTheCameraAndRefreshesShownStrokes) {
    drop(piece("r.piece"));
    const QPoint c = centre();
    for (const bool strokes : {false, true}) {
        SCOPED_TRACE(strokes ? "strokes on" : "strokes off");
        salad().autoUpdate = strokes;
        set_camera(DefaultEye, Origin, Up);
        clear_salad_renderer();
        press(c, Qt::RightButton);
        move(c + QPoint(30, 0), Qt::RightButton);
        move(c + QPoint(60, 10), Qt::RightButton);
        release(c + QPoint(60, 10), Qt::RightButton);
        EXPECT_NE(camera_eye(), DefaultEye);
        EXPECT_EQ(salad_translation(0), Origin);
        EXPECT_EQ(salad_renderer_lines() > 0, strokes);
        EXPECT_FALSE(salad().needsUpdate);
    }
}

TEST_F(SaladWindow, ShownStrokesFollowAResizeOfTheView) {
    using stroke_pixels::dark_added;
    using stroke_pixels::dark_outside;
    // Strokes lie on silhouettes and outlines, a stroke's half-width off.
    constexpr int Margin = 12;
    drop(piece("z.piece"));
    key(Qt::Key_Q);
    ASSERT_TRUE(salad().autoUpdate);
    ASSERT_GT(salad_renderer_lines(), 0u);
    const QSize original = window->size();
    const auto resize_view = [&](QSize size) {
        const QSize before = view().size();
        window->resize(size);
        return QTest::qWaitFor([&] { return view().size() != before; }, 5000);
    };
    ASSERT_TRUE(resize_view(QSize(1040, 780)));
    const QImage shown = view().grabFramebuffer();
    key(Qt::Key_Q);
    const QImage solid = view().grabFramebuffer();
    ASSERT_TRUE(resize_view(original));
    EXPECT_GT(dark_added(shown, solid), 100) << "no strokes shown after the resize";
    EXPECT_EQ(dark_outside(shown, solid, Margin), 0) << "strokes left where the piece was before the resize";
}

TEST_F(SaladWindow, StrokesFollowACameraDragAndAfterItAreTheFinalCamerasOwn) {
    const SilhouetteRenderer& renderer = Core::instance().salad.renderer;
    drop(piece("d.piece"));
    key(Qt::Key_Q);
    ASSERT_TRUE(salad().autoUpdate);
    for (const bool seenRelease : {true, false}) {
        SCOPED_TRACE(seenRelease ? "released" : "released where the view did not see it");
        QPoint at = centre();
        press(at, Qt::RightButton);
        // The frame after a full update always re-projects: a few steps reach one.
        for (int step = 0; step < 6 || (!renderer.reprojected() && step < 12); ++step) {
            at += QPoint(8, 3);
            move(at, Qt::RightButton);
        }
        ASSERT_TRUE(renderer.reprojected()) << "no drag frame re-projected the strokes";
        Tamb::srand(43);
        if (seenRelease)
            release(at, Qt::RightButton);
        else
            move(at, Qt::NoButton);
        EXPECT_FALSE(renderer.reprojected()) << "the strokes at rest are a full update's";
        EXPECT_FALSE(salad().needsUpdate);
        const std::vector<Tamb::Polyline2d> afterStrokes = renderer.strokes;
        const QImage after = view().grabFramebuffer();
        key(Qt::Key_Q);
        Tamb::srand(43);
        key(Qt::Key_Q);
        ASSERT_FALSE(afterStrokes.empty());
        ASSERT_EQ(renderer.strokes.size(), afterStrokes.size());
        for (std::size_t i = 0; i < afterStrokes.size(); ++i)
            EXPECT_EQ(renderer.strokes[i].points, afterStrokes[i].points) << "stroke " << i;
        EXPECT_TRUE(after == view().grabFramebuffer()) << "the picture after the drag is not the fresh one";
    }
}

TEST_F(SaladWindow, EnteringEmptiesTheSaladAndKeepsTheSwitches) {
    drop(piece("e.piece"));
    drop(piece("f.piece"));
    salad().displayMode = 2;
    salad().autoUpdate = true;
    salad().flagNoise = true;
    const std::vector<unsigned> names = salad_texture_names();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        enterSalad();
        EXPECT_EQ(salad_piece_count(), 0u);
        EXPECT_EQ(salad().selected, 0);
        EXPECT_EQ(salad().displayMode, 2);
        EXPECT_TRUE(salad().autoUpdate);
        EXPECT_TRUE(salad().flagNoise);
        EXPECT_EQ(salad_renderer_lines(), 0u);
    }
    EXPECT_EQ(live_textures(names), 0);
}

TEST_F(SaladWindow, EdgesOnlyShowTheSelectedPieceInRed) {
    set_camera({0.0, 0.0, 4.0}, Origin, Up);
    drop(piece("left.piece", {0.0, 1.0, 0.0}));
    drop(piece("right.piece", {0.0, 1.0, 0.0}));
    set_salad_translation(0, {-0.8, 0.0, 0.0});
    set_salad_translation(1, {0.8, 0.0, 0.0});
    salad().selected = 1;
    for (const int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        salad().displayMode = mode;
        const QImage image = view().grabFramebuffer();
        const auto count = [&](double cx, const std::function<bool(QColor)>& ink) {
            const auto at = project_to_view({cx, 0.0, 0.0});
            const double dpr = view().devicePixelRatioF();
            int n = 0;
            const int r = 60;
            for (int y = static_cast<int>(at[1]) - r; y <= static_cast<int>(at[1]) + r; ++y)
                for (int x = static_cast<int>(at[0]) - r; x <= static_cast<int>(at[0]) + r; ++x) {
                    const QPoint p(static_cast<int>(x / dpr), static_cast<int>(y / dpr));
                    if (image.rect().contains(p) && ink(image.pixelColor(p)))
                        ++n;
                }
            return n;
        };
        const auto red = [](QColor q) { return q.red() > 180 && q.green() < 60 && q.blue() < 60; };
        const auto black = [](QColor q) { return q.red() < 60 && q.green() < 60 && q.blue() < 60; };
        const auto face = [](QColor q) { return q.green() > q.red() + 40 && q.green() > q.blue() + 40; };
        EXPECT_GT(count(0.8, red), 20);
        EXPECT_EQ(count(-0.8, red), 0);
        EXPECT_GT(count(-0.8, black), 20);
        if (mode == 2) {
            EXPECT_EQ(count(0.8, face) + count(-0.8, face), 0) << "faces drawn in edge mode";
        } else {
            EXPECT_GT(count(-0.8, face), 200);
        }
    }
}

// Last: the shut-down a closing window runs releases the pieces' names
// while the context lives; a re-created context gives them back.
TEST_F(SaladWindow, ShutDownReleasesThePiecesNamesAndRestartGivesThemBack) {
    drop(piece("s.piece"));
    drop(piece("t.piece"));
    const std::string before = salad_scene_bytes();
    const std::vector<unsigned> names = salad_texture_names();
    ASSERT_EQ(live_textures(names), 4);
    run_gl_shutdown();
    EXPECT_EQ(live_textures(names), 0);
    EXPECT_EQ(salad_texture_names(), std::vector<unsigned>(4, 0u));
    run_gl_startup_again();
    EXPECT_EQ(salad_piece_count(), 2u);
    EXPECT_EQ(live_textures(salad_texture_names()), 4);
    EXPECT_EQ(salad_scene_bytes(), before);
}

} // namespace
