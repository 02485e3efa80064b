// One draw per frame shown, in the real program driven through the X server:
// camera drags with the right button in Step 1, Browsing mode and Salad mode,
// counted by the program's frame probe (LUMIVO_FRAME_PROBE, app/frame_probe.h),
// which prints how many frames the view drew before each frame on screen.
// Every draw must reach the screen: a draw followed by another before any
// frame is shown was wasted. The screen after the drag must show the camera's
// last position, as a fresh drawing of it does. A resize of the window, which
// the toolkit paints twice, draws once too.
//
// Set LUMIVO_WORKFLOW_SHOTS to a directory to keep PPM pictures of the screen.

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

// Step 1's axis of revolution.
bool green(const Rgb& c) {
    return c.g > 200 && c.r < 60 && c.b < 60;
}

// A cube of half-edge h about the origin, outward faces.
void writeCube(const std::string& path, double h) {
    std::ofstream out(path);
    for (int i = 0; i < 8; ++i)
        out << "v " << (i & 1 ? h : -h) << ' ' << (i & 2 ? h : -h) << ' ' << (i & 4 ? h : -h) << '\n';
    out << "f 1 3 4\nf 1 4 2\nf 5 6 8\nf 5 8 7\nf 1 2 6\nf 1 6 5\n"
           "f 3 7 8\nf 3 8 4\nf 1 5 7\nf 1 7 3\nf 2 4 8\nf 2 8 6\n";
}

// The patience for input that loads or changes mode.
constexpr std::chrono::milliseconds LongWork{120000};

class ProbedSession {
  public:
    // Every input through it is awaited: the program has handled it and
    // shown what it led to before the call returns.
    xtest::Driver x;
    fs::path dir = fs::temp_directory_path() / ("lumivoframex" + std::to_string(::getpid()));
    Rect window;

    ~ProbedSession() {
        std::error_code error;
        fs::remove_all(dir, error);
    }

    // The probe's draw counts of the frames shown since the mark.
    std::vector<int> drawsSince(std::size_t mark) {
        const std::vector<int>& all = x.drawsPerFrame();
        return {all.begin() + static_cast<long>(std::min(mark, all.size())), all.end()};
    }
    void keep(const std::string& name, const Shot& s) const {
        if (const char* shots = std::getenv("LUMIVO_WORKFLOW_SHOTS"))
            s.save(std::string(shots) + "/frames-" + name + ".ppm");
    }
    int cx() const { return window.width / 2; }
    int cy() const { return window.height / 2; }
    // The picture below the mode's message and the menu bar.
    Rect area() const { return {0, 120, window.width, window.height - 160}; }

    bool start() {
        fs::create_directories(dir);
        if (!x.start(LUMIVO_PROGRAM, {}, "Lumivo", LongWork))
            return false;
        const Window w = x.window();
        const Rect screen = x.screen();
        const Rect g = x.geometry(w);
        if (g.x < 0 || g.y < 0 || g.x + g.width > screen.width || g.y + g.height > screen.height)
            x.moveResize(w, 0, 0, std::min(g.width, screen.width - 20), std::min(g.height, screen.height - 20));
        window = x.geometry(w);
        const Shot first = x.awaitPicture(
            [&](const Shot& now) { return xtest::countIn(now, {0, 0, window.width, window.height}, green) > 100; },
            "Step 1's axis", LongWork);
        return xtest::countIn(first, {0, 0, window.width, window.height}, green) > 100;
    }

    // The Mode menu's entry `downs` steps down (1 Modeling, 2 Browsing, 3 Salad).
    void chooseMode(int downs) {
        x.move(18, 10);
        x.button(1, true);
        x.button(1, false);
        for (int i = 0; i < downs; ++i)
            x.tap(XK_Down);
        x.tap(XK_Return, LongWork);
    }

    void keyInView(unsigned long keysym) {
        x.move(window.width - 60, window.height - 60);
        x.tap(keysym);
    }

    // A right-button drag from a to b in steps of 6 pixels.
    void cameraDrag(xtest::Pixel a, xtest::Pixel b) {
        x.move(a.x, a.y);
        x.button(3, true);
        const int steps = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 6.0));
        for (int k = 1; k <= steps; ++k)
            x.move(a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps);
        x.button(3, false, LongWork);
    }
};

struct ModeCase {
    const char* name;
    // Enters the mode and gives it something to show.
    std::function<void(ProbedSession&)> enter;
    // Redraws the picture from scratch without changing it; null when the
    // mode has no such key.
    std::function<void(ProbedSession&)> redrawAfresh;
};

std::vector<ModeCase> modeCases() {
    return {
        {"step-1", [](ProbedSession&) {}, nullptr},
        {"browsing", [](ProbedSession& s) { s.chooseMode(2); }, nullptr},
        {"salad",
         [](ProbedSession& s) {
             s.chooseMode(3);
             const Rect g = s.window;
             const Shot empty = s.x.awaitPicture(
                 [&](const Shot& now) { return xtest::countIn(now, {0, 0, g.width, g.height}, green) == 0; },
                 "Salad mode instead of Step 1");
             const std::string cube = (s.dir / "cube.obj").string();
             writeCube(cube, 0.5);
             ASSERT_TRUE(s.x.drop(cube, s.cx(), s.cy(), LongWork)) << "the drop of a mesh was not taken";
             s.x.awaitPicture([&](const Shot& now) { return !xtest::sameIn(now, empty, s.area()); },
                              "the dropped cube");
         },
         // E three times comes back to the same display mode.
         [](ProbedSession& s) {
             for (int i = 0; i < 3; ++i)
                 s.keyInView(XK_e);
         }},
    };
}

TEST(FrameCountThroughX, EveryDrawDuringACameraDragReachesTheScreen) {
    ProbedSession s;
    ASSERT_TRUE(s.x.ok()) << "no X display with the XTest extension";
    ASSERT_TRUE(s.start()) << "no Lumivo window showing Step 1\n"
                           << (s.x.started() ? s.x.program().output() : "");
    for (const ModeCase& mode : modeCases()) {
        SCOPED_TRACE(mode.name);
        mode.enter(s);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        const Shot before = s.x.shot();
        const std::size_t mark = s.x.drawsPerFrame().size();
        s.cameraDrag({s.cx() - 150, s.cy()}, {s.cx() + 150, s.cy() + 60});
        const Shot after = s.x.shot();
        s.keep(std::string(mode.name) + "-after-drag", after);
        const std::vector<int> counts = s.drawsSince(mark);
        const long drawn = std::count_if(counts.begin(), counts.end(), [](int n) { return n > 0; });
        const long wasted = std::count_if(counts.begin(), counts.end(), [](int n) { return n > 1; });
        long draws = 0;
        for (const int n : counts)
            draws += n;
        EXPECT_GE(drawn, 10) << "the drag showed too few frames";
        EXPECT_EQ(wasted, 0) << draws << " draws for " << drawn << " frames shown";
        if (mode.redrawAfresh) {
            EXPECT_FALSE(xtest::sameIn(after, before, s.area())) << "the drag did not move the camera";
            mode.redrawAfresh(s);
            const Shot fresh = s.x.shot();
            s.keep(std::string(mode.name) + "-fresh", fresh);
            EXPECT_TRUE(xtest::sameIn(after, fresh, s.area())) << "the screen is not the last frame of the drag";
        }
        ASSERT_TRUE(s.x.program().running()) << "the program ended\n" << s.x.program().output();
    }
    {
        // The toolkit paints the view inside a resize and again in the
        // window's paint that follows it.
        SCOPED_TRACE("resize");
        const std::size_t mark = s.x.drawsPerFrame().size();
        const Rect g = s.x.geometry(s.x.window());
        EXPECT_TRUE(s.x.moveResize(s.x.window(), g.x, g.y, g.width - 100, g.height - 80))
            << "no frame shown at the new size";
        const std::vector<int> counts = s.drawsSince(mark);
        EXPECT_FALSE(counts.empty()) << "no frame shown after the resize";
        EXPECT_EQ(std::count_if(counts.begin(), counts.end(), [](int n) { return n > 1; }), 0);
    }
    s.x.close(s.x.window());
    EXPECT_EQ(s.x.program().waitExit(60s), 0) << s.x.program().output();
    EXPECT_EQ(s.x.program().output().find("OpenGL ERROR"), std::string::npos) << s.x.program().output();
}

} // namespace
