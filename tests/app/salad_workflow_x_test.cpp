// Salad mode in the real program, driven as a user drives it through the X
// server only: the Mode menu opened with the pointer and Salad chosen with the
// keys, two Wavefront meshes dragged in from outside the program and dropped
// on the view (the test is the XDND drag source a file manager would be),
// selection, display modes, a drag refused while the eye is level with the
// pieces (and its console line), a camera orbit, moving, scaling and turning
// the selected piece, saving the arrangement through the save dialog, emptying
// the salad and dropping the saved ".scene" back, and the brush strokes after
// a resize of the window. Every other check is made on the pixels the screen
// shows.
//
// Set LUMIVO_WORKFLOW_SHOTS to a directory to keep a PPM picture of the screen
// after every step.

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "x_driver.h"

namespace {

using namespace std::chrono_literals;
using xtest::Rect;
using xtest::Rgb;
using xtest::Shot;
namespace fs = std::filesystem;

using xtest::countIn;
using xtest::Ink;
using xtest::sameIn;

bool white(const Rgb& c) {
    return c.r > 245 && c.g > 245 && c.b > 245;
}
// The selected piece's edges.
bool red(const Rgb& c) {
    return c.r > 200 && c.g < 60 && c.b < 60;
}
// The other pieces' edges.
bool dark(const Rgb& c) {
    return c.r < 60 && c.g < 60 && c.b < 60;
}
// Step 1's axis of revolution.
bool green(const Rgb& c) {
    return c.g > 200 && c.r < 60 && c.b < 60;
}
// An imported mesh's faces, (1, 0.9, 0.8) lit: warm, neither white nor an edge.
bool face(const Rgb& c) {
    return !white(c) && !red(c) && !dark(c) && c.r >= c.b;
}



// The pixels of the area where the brush strokes of withStrokes change the
// same picture without them (blended ribbons: a clear change of colour).
std::vector<xtest::Pixel> strokePixels(const Shot& withStrokes, const Shot& without, const Rect& area) {
    std::vector<xtest::Pixel> pixels;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            const Rgb a = withStrokes.at(x, y), b = without.at(x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60)
                pixels.push_back({x, y});
        }
    return pixels;
}

// The box of the ink's pixels in the area (width 0 when there are none).
Rect boxOf(const Shot& s, const Rect& area, const Ink& ink) {
    int x0 = area.x + area.width, y0 = area.y + area.height, x1 = area.x - 1, y1 = area.y - 1;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (ink(s.at(x, y))) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 < x0 ? Rect{} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// A cube of half-edge h about (cx, 0, 0), outward faces.
void writeCube(const std::string& path, double cx, double h) {
    std::ofstream out(path);
    for (int i = 0; i < 8; ++i)
        out << "v " << cx + (i & 1 ? h : -h) << ' ' << (i & 2 ? h : -h) << ' ' << (i & 4 ? h : -h) << '\n';
    // Corners 1-based: bit 0 x, bit 1 y, bit 2 z.
    out << "f 1 3 4\nf 1 4 2\n"   // z = -h
           "f 5 6 8\nf 5 8 7\n"   // z = +h
           "f 1 2 6\nf 1 6 5\n"   // y = -h
           "f 3 7 8\nf 3 8 4\n"   // y = +h
           "f 1 5 7\nf 1 7 3\n"   // x = -h
           "f 2 4 8\nf 2 8 6\n";  // x = +h
}

// The patience for input that loads or computes (a drop, the brush strokes).
constexpr std::chrono::milliseconds LongWork{120000};

class SaladSession {
  public:
    // Every input through it is awaited: the program has handled it and
    // shown what it led to before the call returns.
    xtest::Driver x;
    fs::path dir = fs::temp_directory_path() / ("lumivosaladx" + std::to_string(::getpid()));
    // The view's rectangle in window pixels, found on the empty salad.
    Rect view;

    ~SaladSession() {
        std::error_code error;
        fs::remove_all(dir, error);
    }

    Shot shot() const { return x.shot(); }
    // The screen once the area shows something other than before.
    Shot changedFrom(const Shot& before, const Rect& area, const std::string& what) {
        return x.awaitPicture([&](const Shot& now) { return !sameIn(now, before, area); }, what);
    }
    void keep(const std::string& name, const Shot& s) const {
        if (const char* shots = std::getenv("LUMIVO_WORKFLOW_SHOTS"))
            s.save(std::string(shots) + "/salad-" + name + ".ppm");
    }

    int cx() const { return view.x + view.width / 2; }
    int cy() const { return view.y + view.height / 2; }
    // The view below the mode's message, which is drawn in red at its top left.
    Rect area() const { return {view.x, view.y + 70, view.width, view.height - 70}; }
    Rect left() const { return {area().x, area().y, area().width / 2, area().height}; }
    Rect right() const {
        return {area().x + area().width / 2, area().y, area().width - area().width / 2, area().height};
    }

    void keyInView(unsigned long keysym,
                   std::chrono::milliseconds patience = xtest::Driver::InputPatience) {
        x.move(view.x + view.width - 30, view.y + view.height - 30);
        x.tap(keysym, patience);
    }
    // A drag of the button from a to b in steps of about 8 pixels, with the
    // modifier keys held throughout.
    void drag(unsigned button, xtest::Pixel a, xtest::Pixel b, std::initializer_list<unsigned long> held = {}) {
        x.move(a.x, a.y);
        for (const unsigned long k : held)
            x.key(k, true);
        x.button(button, true);
        const int steps = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 8.0));
        for (int k = 1; k <= steps; ++k)
            x.move(a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps);
        x.button(button, false, LongWork);
        for (const unsigned long k : held)
            x.key(k, false);
    }
    void type(const std::string& text) {
        // Lower-case letters, digits, '/' and '.': their keysyms are their codes.
        for (const char c : text)
            x.tap(static_cast<unsigned long>(static_cast<unsigned char>(c)));
    }

    bool start() {
        fs::create_directories(dir);
        if (!x.start(LUMIVO_PROGRAM, {}, "Lumivo", LongWork))
            return false;
        const Window w = x.window();
        const Rect screen = x.screen();
        Rect g = x.geometry(w);
        if (g.x < 0 || g.y < 0 || g.x + g.width > screen.width || g.y + g.height > screen.height) {
            x.moveResize(w, 0, 0, std::min(g.width, screen.width - 20), std::min(g.height, screen.height - 20));
            g = x.geometry(w);
        }
        // Step 1's picture: its green axis shows that OpenGL is drawing. The
        // OpenGL start-up can take long on a busy machine's software renderer.
        const Shot first = x.awaitPicture(
            [&](const Shot& now) { return countIn(now, {0, 0, g.width, g.height}, green) > 100; },
            "Step 1's axis", LongWork);
        keep("start", first);
        return countIn(first, {0, 0, g.width, g.height}, green) > 100;
    }

    // The white run through the middle of the empty view, both ways.
    bool findView() {
        const Shot s = shot();
        const Rect g = x.geometry(x.window());
        const int midX = g.width / 2, midY = g.height / 2;
        if (!white(s.at(midX, midY)))
            return false;
        int x0 = midX, x1 = midX, y0 = midY, y1 = midY;
        while (white(s.at(x0 - 1, midY)))
            --x0;
        while (white(s.at(x1 + 1, midY)))
            ++x1;
        while (white(s.at(midX, y0 - 1)))
            --y0;
        while (white(s.at(midX, y1 + 1)))
            ++y1;
        view = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
        return view.width > 200 && view.height > 200;
    }
};

struct Step {
    const char* name;
    std::function<void(SaladSession&)> run;
};

std::vector<Step> saladSteps() {
    return {
        {"salad-from-the-menu",
         [](SaladSession& s) {
             const Shot before = s.shot();
             // The Mode menu is the first of the menu bar, at the window's top left.
             s.x.move(18, 10);
             s.x.button(1, true);
             s.x.button(1, false);
             s.keep("menu", s.shot());
             // Modeling, Browsing, Salad.
             for (int i = 0; i < 3; ++i)
                 s.x.tap(XK_Down);
             s.x.tap(XK_Return, LongWork);
             const Rect g = s.x.geometry(s.x.window());
             const Shot shown = s.x.awaitPicture(
                 [&](const Shot& now) { return countIn(now, {0, 0, g.width, g.height}, green) == 0; },
                 "Salad mode instead of Step 1's picture");
             s.keep("entered", shown);
             ASSERT_TRUE(s.findView()) << "no empty white view";
             EXPECT_FALSE(sameIn(before, shown, s.area()));
         }},
        {"drop-two-meshes",
         [](SaladSession& s) {
             const std::string left = (s.dir / "left.obj").string(), right = (s.dir / "right.obj").string();
             writeCube(left, -0.9, 0.35);
             writeCube(right, 0.9, 0.35);
             ASSERT_TRUE(s.x.drop(left, s.cx(), s.cy(), LongWork)) << "the drop of a mesh was not taken";
             const Shot one = s.x.awaitPicture(
                 [&](const Shot& now) { return countIn(now, s.left(), face) > 500; }, "the first mesh");
             s.keep("dropped-one", one);
             EXPECT_GT(countIn(one, s.left(), face), 500) << "the dropped mesh shows no faces";
             EXPECT_GT(countIn(one, s.left(), red), 20) << "the new piece is not selected";
             EXPECT_EQ(countIn(one, s.right(), face), 0);
             ASSERT_TRUE(s.x.drop(right, s.cx() + 40, s.cy() - 30, LongWork));
             const Shot two = s.x.awaitPicture(
                 [&](const Shot& now) { return countIn(now, s.right(), red) > 20; },
                 "the second mesh, selected");
             s.keep("dropped-two", two);
             EXPECT_GT(countIn(two, s.right(), red), 20) << "the second piece is not selected";
             EXPECT_EQ(countIn(two, s.left(), red), 0) << "the first piece is still selected";
             EXPECT_GT(countIn(two, s.left(), face), 500) << "the first piece went";
         }},
        {"space-and-display-modes",
         [](SaladSession& s) {
             const Shot before = s.shot();
             s.keyInView(XK_space);
             const Shot first = s.changedFrom(before, s.area(), "the first piece selected");
             s.keep("space", first);
             EXPECT_GT(countIn(first, s.left(), red), 20) << "Space did not select the first piece";
             EXPECT_EQ(countIn(first, s.right(), red), 0);
             // E: faces only, then edges only, then both again.
             s.keyInView(XK_e);
             const Shot faces = s.changedFrom(first, s.area(), "faces only");
             s.keep("faces", faces);
             EXPECT_EQ(countIn(faces, s.area(), red), 0);
             EXPECT_GT(countIn(faces, s.area(), face), 1000);
             s.keyInView(XK_e);
             const Shot edges = s.changedFrom(faces, s.area(), "edges only");
             s.keep("edges", edges);
             EXPECT_EQ(countIn(edges, s.area(), face), 0) << "faces drawn in edge mode";
             EXPECT_GT(countIn(edges, s.left(), red), 20);
             s.keyInView(XK_e);
             const Shot both = s.changedFrom(edges, s.area(), "faces and edges");
             EXPECT_TRUE(sameIn(both, first, s.area())) << "the third E does not come back to faces and edges";
         }},
        {"a-level-drag-says-why",
         [](SaladSession& s) {
             // The camera starts at the pieces' height: a plain drag cannot put
             // the selected piece anywhere on its ground plane, and each drag
             // says why once, however many steps it takes.
             const std::string line =
                 "Can't move the piece: the eye is level with it (turn the camera with the right button)\n";
             const auto said = [&] {
                 const std::string output = s.x.program().output();
                 int n = 0;
                 for (std::size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1))
                     ++n;
                 return n;
             };
             const Shot before = s.shot();
             for (int drag = 1; drag <= 2; ++drag) {
                 SCOPED_TRACE(drag);
                 s.drag(1, {s.cx(), s.cy()}, {s.cx() + 150, s.cy() + 40});
                 const Shot after = s.shot();
                 EXPECT_TRUE(sameIn(after, before, s.area())) << "a piece moved";
                 EXPECT_EQ(said(), drag) << "said once per drag";
             }
         }},
        {"orbit-then-move-the-selected-piece",
         [](SaladSession& s) {
             // The camera starts at the pieces' height, where a drag could only
             // put a piece onto the eye: look down on them first.
             const Shot before = s.shot();
             s.drag(3, {s.cx() - 100, s.cy()}, {s.cx() - 100, s.cy() + s.view.height / 10});
             const Shot above = s.changedFrom(before, s.area(), "the pieces seen from above");
             s.keep("orbited", above);
             const Rect leftBox = boxOf(above, s.left(), red);
             ASSERT_GT(leftBox.width, 0) << "the selected piece is out of sight after the orbit";
             // The origin of both pieces projects to the view's centre, which
             // the orbit keeps: a drag from there carries the selected piece along.
             s.drag(1, {s.cx(), s.cy()}, {s.cx() + 150, s.cy()});
             const Shot moved = s.changedFrom(above, s.area(), "the moved piece");
             s.keep("moved", moved);
             const Rect movedBox = boxOf(moved, s.area(), red);
             EXPECT_NEAR(movedBox.x + movedBox.width / 2.0, leftBox.x + leftBox.width / 2.0 + 150, 40)
                 << "the selected piece does not follow the pointer";
             const Rect farRight{s.cx() + 100, s.view.y, s.view.x + s.view.width - s.cx() - 100, s.view.height};
             EXPECT_TRUE(sameIn(moved, above, farRight)) << "the other piece moved";
         }},
        {"scale-and-turn",
         [](SaladSession& s) {
             const Shot before = s.shot();
             const Rect box = boxOf(before, s.area(), red);
             s.drag(1, {s.cx(), s.cy() + s.view.height / 8}, {s.cx(), s.cy() - s.view.height / 8},
                    {XK_Control_L, XK_Shift_L});
             const Shot grown = s.changedFrom(before, s.area(), "the scaled piece");
             s.keep("scaled", grown);
             const Rect bigger = boxOf(grown, s.area(), red);
             EXPECT_GT(bigger.width, box.width * 1.1) << "Ctrl+Shift up did not enlarge the piece";
             s.drag(1, {s.cx(), s.cy()}, {s.cx() + s.view.width / 8, s.cy()}, {XK_Control_L});
             const Shot turned = s.changedFrom(grown, s.area(), "the turned piece");
             s.keep("turned", turned);
             EXPECT_FALSE(sameIn(turned, grown, s.area())) << "Ctrl drag did not turn the piece";
         }},
        {"save-empty-and-load-the-scene",
         [](SaladSession& s) {
             const Shot arranged = s.shot();
             s.keyInView(XK_s);
             Window dialog = 0;
             xtest::waitUntil([&] { return (dialog = s.x.findOtherWindow(s.x.window())) != 0; },
                              xtest::Driver::InputPatience);
             ASSERT_NE(dialog, 0u) << "S opened no save dialog";
             // Keys typed before the dialog has the keyboard go to the main window.
             EXPECT_TRUE(xtest::waitUntil([&] { return s.x.hasFocus(dialog); }, xtest::Driver::InputPatience))
                 << "the save dialog never took the keyboard";
             const std::string path = (s.dir / "arranged.scene").string();
             // A user whose keys were not all taken selects the name and types
             // it again: so does the test, at most three times.
             bool closed = false;
             for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
                 s.x.key(XK_Control_L, true);
                 s.x.tap(XK_a);
                 s.x.key(XK_Control_L, false);
                 s.type(path);
                 s.x.tap(XK_Return);
                 closed = xtest::waitUntil([&] { return !s.x.isMapped(dialog); }, xtest::Driver::InputPatience);
             }
             if (!closed)
                 s.keep("dialog-stayed", s.shot());
             EXPECT_TRUE(closed) << "the dialog stayed";
             ASSERT_TRUE(fs::exists(path)) << "nothing saved";
             EXPECT_GT(fs::file_size(path), 4u);
             const Shot restored = s.x.awaitPicture(
                 [&](const Shot& now) { return sameIn(now, arranged, s.area()); },
                 "the arrangement again where the dialog was");
             // Esc empties the salad.
             s.keyInView(XK_Escape);
             const Shot empty = s.changedFrom(restored, s.area(), "the empty salad");
             s.keep("emptied", empty);
             EXPECT_EQ(countIn(empty, s.area(), face) + countIn(empty, s.area(), red), 0);
             // The saved arrangement comes back as it was, first piece selected.
             ASSERT_TRUE(s.x.drop(path, s.cx(), s.cy(), LongWork));
             const Shot loaded = s.changedFrom(empty, s.area(), "the loaded scene");
             s.keep("loaded", loaded);
             EXPECT_TRUE(sameIn(loaded, arranged, s.area())) << "the loaded scene differs from the saved one";
         }},
        {"delete-removes-the-last-piece",
         [](SaladSession& s) {
             const Shot before = s.shot();
             const auto shown = [](const Rgb& c) { return !white(c); };
             s.keyInView(XK_Delete);
             const Shot after = s.changedFrom(before, s.area(), "the salad without its last piece");
             s.keep("deleted", after);
             // The selected first piece stays, whole; the other one goes.
             EXPECT_GE(countIn(after, s.area(), red), countIn(before, s.area(), red));
             EXPECT_LT(countIn(after, s.area(), shown), countIn(before, s.area(), shown) - 10000)
                 << "the last piece is still shown";
         }},
        {"strokes-follow-a-resize",
         [](SaladSession& s) {
             const Shot before = s.shot();
             s.keyInView(XK_q, LongWork);
             const Shot stroked = s.changedFrom(before, s.area(), "the brush strokes");
             s.keep("strokes", stroked);
             ASSERT_GT(strokePixels(stroked, before, s.area()).size(), 200u) << "Q shows no brush strokes";
             // The view grows (or, without room on the screen, shrinks) with
             // the window; its top left corner stays where it is.
             const Window w = s.x.window();
             const Rect g = s.x.geometry(w);
             const Rect screen = s.x.screen();
             const bool room = g.x + g.width + 200 <= screen.width && g.y + g.height + 150 <= screen.height;
             const int dw = room ? 200 : -200, dh = room ? 150 : -150;
             ASSERT_TRUE(s.x.moveResize(w, g.x, g.y, g.width + dw, g.height + dh))
                 << "the window was not resized";
             s.view.width += dw;
             s.view.height += dh;
             const Shot resized = s.shot();
             s.keep("resized", resized);
             // Q off and on again: the strokes as they are computed afresh for the new view.
             s.keyInView(XK_q);
             const Shot plain = s.changedFrom(resized, s.area(), "the salad without strokes");
             s.keyInView(XK_q, LongWork);
             const Shot fresh = s.changedFrom(plain, s.area(), "the strokes afresh");
             s.keep("fresh-strokes", fresh);
             const std::vector<xtest::Pixel> shown = strokePixels(resized, plain, s.area());
             const std::vector<xtest::Pixel> wanted = strokePixels(fresh, plain, s.area());
             ASSERT_GT(wanted.size(), 200u) << "no fresh strokes";
             EXPECT_GT(shown.size(), wanted.size() / 2) << "no brush strokes after the resize";
             // The long strokes are split at random places anew at every
             // update, so their ends differ a little: most of what the resized
             // view shows must lie on the fresh strokes.
             std::vector<char> onFresh(static_cast<std::size_t>(resized.width()) * resized.height(), 0);
             for (const xtest::Pixel& p : wanted)
                 onFresh[static_cast<std::size_t>(p.y) * resized.width() + p.x] = 1;
             const auto nearFresh = [&](const xtest::Pixel& p) {
                 constexpr int Reach = 8;
                 for (int y = p.y - Reach; y <= p.y + Reach; ++y)
                     for (int x = p.x - Reach; x <= p.x + Reach; ++x)
                         if (resized.inside(x, y) && onFresh[static_cast<std::size_t>(y) * resized.width() + x])
                             return true;
                 return false;
             };
             const auto stale =
                 std::count_if(shown.begin(), shown.end(), [&](const xtest::Pixel& p) { return !nearFresh(p); });
             EXPECT_LT(stale, static_cast<long>(shown.size() / 10))
                 << "brush strokes left where they were before the resize";
         }},
    };
}

TEST(SaladWorkflowThroughX, ArrangeSaveAndLoadOnScreen) {
    SaladSession s;
    ASSERT_TRUE(s.x.ok()) << "no X display with the XTest extension";
    ASSERT_TRUE(s.start()) << "no Lumivo window showing Step 1\n"
                           << (s.x.started() ? s.x.program().output() : "");
    for (const Step& step : saladSteps()) {
        SCOPED_TRACE(step.name);
        step.run(s);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_TRUE(s.x.program().running()) << "the program ended\n" << s.x.program().output();
    }
    s.x.close(s.x.window());
    EXPECT_EQ(s.x.program().waitExit(60s), 0) << s.x.program().output();
    const std::string output = s.x.program().output();
    EXPECT_EQ(output.find("OpenGL ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("no such uniform"), std::string::npos) << output;
}

} // namespace
