// The real program driven as a user drives it, through the X server only:
// pointer moves, button presses and keys sent with XTest, and every check made
// on the pixels the screen shows (not on the program's framebuffers or model).
// Every input is awaited through the program's own report that it has taken
// it in (x_driver.h), so the checks hold on a loaded machine too.
// One table of steps starts with a key pressed before any click, then walks
// from Step 1 to Step 5, through a dialog opened
// in the middle of a camera drag, on through Steps 6 and 7 into Browsing mode,
// where a slab and a freeform stroke cut the solid, and a coloured mesh list
// dropped on the view (the test is the XDND drag source a file manager would
// be) is cut open by a slab to show its interior colours, and its brush
// strokes, turned by a camera drag, are afterwards those computed afresh for
// the final camera; it runs at the toolkit scale factors 1 and 2, where every
// stroke must land under the pointer.
// A second table sketches two nested layers and a grain in Steps 1 and 2 and
// looks for each curve on its own: every layer's profile, the stroke held for
// a later layer, the highlight of the layer the grain tool edits.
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
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/browsing/cut/cut_fixtures.h"
#include "browsing/files/mesh_list_files.h"
#include "tests/support/test_meshes.h"
#include "x_driver.h"

namespace {

using namespace std::chrono_literals;

// The patience for input that starts long work: entering a Step that builds
// surfaces, a synthesis, a cut, brush strokes, a dropped model.
constexpr std::chrono::milliseconds LongWork{120000};
using xtest::Pixel;
using xtest::Rect;
using xtest::Rgb;
using xtest::Shot;

using xtest::countIn;
using xtest::Ink;
using xtest::sameIn;
namespace fs = std::filesystem;

// The colours the modes draw with: the stroke being sketched (0, 0.5, 1),
// finished curves and mesh edges black, Step 3's stroke red, Step 1's axis of
// revolution green, the layer Step 1's grain tool edits magenta, its grain
// curves A and B cyan and yellow.
bool sketchInk(const Rgb& c) {
    return c.r < 60 && c.g > 90 && c.g < 170 && c.b > 200;
}
bool dark(const Rgb& c) {
    return c.r < 90 && c.g < 90 && c.b < 90;
}
bool magenta(const Rgb& c) {
    return c.r > 200 && c.g < 60 && c.b > 200;
}
bool cyan(const Rgb& c) {
    return c.r < 60 && c.g > 200 && c.b > 200;
}
bool yellow(const Rgb& c) {
    return c.r > 200 && c.g > 200 && c.b < 60;
}
// Step 2's curves of the layers not being edited, grey 0.5.
bool midGrey(const Rgb& c) {
    return std::abs(c.r - 128) < 12 && std::abs(c.g - 128) < 12 && std::abs(c.b - 128) < 12;
}
bool red(const Rgb& c) {
    return c.r > 200 && c.g < 60 && c.b < 60;
}
bool green(const Rgb& c) {
    return c.g > 200 && c.r < 60 && c.b < 60;
}
// Step 6's constraint marker, a lit green ball partly behind the translucent
// blur shells: green well above red and blue.
bool greenish(const Rgb& c) {
    return c.g > c.r + 60 && c.g > c.b + 60;
}
// The same ball red while its blur is dragged.
bool reddish(const Rgb& c) {
    return c.r > c.g + 60 && c.r > c.b + 60;
}
bool white(const Rgb& c) {
    return c.r > 245 && c.g > 245 && c.b > 245;
}
bool grey(const Rgb& c, int level) {
    return std::abs(c.r - level) < 8 && std::abs(c.g - level) < 8 && std::abs(c.b - level) < 8;
}
// The dropped spheres' colours, lit: orange outside, green between the
// shells, blue in the core.
bool orangeish(const Rgb& c) {
    return c.r > c.g + 30 && c.g > c.b + 20;
}
bool blueish(const Rgb& c) {
    return c.b > c.r + 60 && c.b > c.g + 60;
}
int luminance(const Rgb& c) {
    return (2 * c.r + 5 * c.g + c.b) / 8;
}

double distanceToPath(const std::vector<Pixel>& path, double x, double y) {
    double best = 1e30;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const double ax = path[i].x, ay = path[i].y;
        const double dx = path[i + 1].x - ax, dy = path[i + 1].y - ay;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
    if (path.size() == 1)
        best = std::hypot(x - path[0].x, y - path[0].y);
    return best;
}

bool inkNear(const Shot& shot, const Pixel& p, const Ink& ink, int radius) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (dx * dx + dy * dy <= radius * radius && ink(shot.at(p.x + dx, p.y + dy)))
                return true;
    return false;
}

// The share of the path's points that have ink within radius pixels.
double coverage(const Shot& shot, const std::vector<Pixel>& path, const Ink& ink, int radius) {
    if (path.empty())
        return 0.0;
    int hit = 0;
    for (const Pixel& p : path)
        hit += inkNear(shot, p, ink, radius) ? 1 : 0;
    return static_cast<double>(hit) / static_cast<double>(path.size());
}

// Ink pixels inside the area farther than maxDistance from the path.
int strays(const Shot& shot, const Rect& area, const std::vector<Pixel>& path, const Ink& ink,
           double maxDistance) {
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (ink(shot.at(x, y)) && distanceToPath(path, x, y) > maxDistance)
                ++count;
    return count;
}



Rect intersect(const Rect& a, const Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width),
              y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// A line of the pointer through the given corner points, one point every few
// pixels, as a hand moves it.
std::vector<Pixel> densify(const std::vector<Pixel>& corners, double spacing = 6.0) {
    std::vector<Pixel> path;
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
        const Pixel a = corners[i], b = corners[i + 1];
        const int steps = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / spacing));
        for (int k = 0; k < steps; ++k)
            path.push_back({a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps});
    }
    if (!corners.empty())
        path.push_back(corners.back());
    return path;
}

// A mesh list of two nested closed two-sided spheres about the origin, about
// a thousand triangles in all (every cut samples the interior colours, which
// takes its time on a software renderer): the outer one of radius 1, orange
// outside and green inside, the inner one of radius 0.5, green outside and
// blue inside. Both are turned a little about their axis so that no vertex
// lies on the slab's plane z = 0 (rings of vertices on the cut are covered
// by the cut driver's own tests).
bool writeNestedSpheres(const std::string& path) {
    const auto coloured = [](Mesh0 mesh, const Tamb::Vec3d& front, const Tamb::Vec3d& back) {
        mesh.isTwoSided = true;
        const double c = std::cos(0.11), s = std::sin(0.11);
        for (const auto v : mesh.vertices()) {
            const MeshPoint p = mesh.point(v);
            mesh.set_point(v, MeshPoint(c * p[0] + s * p[2], p[1], c * p[2] - s * p[0]));
            mesh.data(v).frontColor = front;
            mesh.data(v).backColor = back;
        }
        Surface surface;
        surface.mesh = std::move(mesh);
        return surface;
    };
    const Tamb::Vec3d orange{0.95, 0.5, 0.1}, green{0.1, 0.8, 0.1}, blue{0.1, 0.2, 0.95};
    Scene scene;
    scene.surfaces.push_back(coloured(test_meshes::uv_sphere(16, 24, 1.0), orange, green));
    scene.surfaces.push_back(coloured(test_meshes::uv_sphere(10, 16, 0.5), green, blue));
    return save_mesh_list_lmv(path, scene);
}

// The pixels of the area where the brush strokes of withStrokes change the
// same picture without them (blended ribbons: a clear change of colour).
std::vector<Pixel> strokePixels(const Shot& withStrokes, const Shot& without, const Rect& area) {
    std::vector<Pixel> pixels;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            const Rgb a = withStrokes.at(x, y), b = without.at(x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60)
                pixels.push_back({x, y});
        }
    return pixels;
}

// How many of the pixels lie farther than reach from every pixel of others.
long farFrom(const std::vector<Pixel>& pixels, const std::vector<Pixel>& others, const Shot& frame, int reach) {
    std::vector<char> marked(static_cast<std::size_t>(frame.width()) * frame.height(), 0);
    for (const Pixel& p : others)
        if (frame.inside(p.x, p.y))
            marked[static_cast<std::size_t>(p.y) * frame.width() + p.x] = 1;
    const auto near = [&](const Pixel& p) {
        for (int y = p.y - reach; y <= p.y + reach; ++y)
            for (int x = p.x - reach; x <= p.x + reach; ++x)
                if (frame.inside(x, y) && marked[static_cast<std::size_t>(y) * frame.width() + x])
                    return true;
        return false;
    };
    return std::count_if(pixels.begin(), pixels.end(), [&](const Pixel& p) { return !near(p); });
}

// One run of the program and what the test learnt of its screen.
class Workflow {
  public:
    explicit Workflow(double scale) : scaleFactor(scale) {}

    // Every input through it is awaited: the program has handled it and
    // shown what it led to before the call returns.
    xtest::Driver x;
    double scaleFactor;
    // The view: its rectangle, the pixel of the sketch origin and the pixels
    // per sketch unit (all device pixels of the window).
    Rect view;
    double originX = 0, originY = 0, unit = 0;

    // The window pixel of a sketch-plane point (Steps 1 and 2, and the side
    // view of the solid the later steps keep).
    Pixel at(double u, double v) const {
        return {static_cast<int>(std::lround(originX + unit * u)),
                static_cast<int>(std::lround(originY - unit * v))};
    }
    std::vector<Pixel> curve(const std::function<std::pair<double, double>(double)>& f,
                             int n) const {
        std::vector<Pixel> corners;
        for (int k = 0; k <= n; ++k) {
            const auto [u, v] = f(static_cast<double>(k) / n);
            corners.push_back(at(u, v));
        }
        return densify(corners, pointerStep());
    }
    // The pointer moves by this much between events (about 16 device pixels
    // at scale 1); the program joins the points it gets by straight lines.
    double pointerStep() const { return std::max(8.0, unit / 16.0); }
    Rect around(double halfWidthUnits, double halfHeightUnits) const {
        const Pixel a = at(-halfWidthUnits, halfHeightUnits);
        const Pixel b = at(halfWidthUnits, -halfHeightUnits);
        return intersect({a.x, a.y, b.x - a.x, b.y - a.y}, view);
    }

    // The middle of the window, inside the solid as Browsing mode's camera
    // shows it (centred, about half the view's height across).
    Rect browseMiddle() const {
        const Rect g = x.geometry(x.window());
        return {g.width * 3 / 8, g.height * 3 / 8, g.width / 4, g.height / 4};
    }
    Rect whole() const {
        const Rect g = x.geometry(x.window());
        return {0, 0, g.width, g.height};
    }
    Shot shot() const { return x.shot(); }
    // The screen once the view shows something other than before.
    Shot changedFrom(const Shot& before, const std::string& what) {
        return x.awaitPicture([&](const Shot& s) { return !sameIn(s, before, view); }, what);
    }

    // A key pressed with the pointer in the view's corner, clear of the
    // picture; patience for the keys that start long work (a cut, a synthesis).
    void keyInView(unsigned long keysym,
                   std::chrono::milliseconds patience = xtest::Driver::InputPatience) {
        x.move(view.x + view.width - 40, view.y + view.height - 40);
        x.tap(keysym, patience);
    }

    struct DragSeen {
        Shot during;                  // taken at 60% of the path, with the button held
        Shot after;                   // after the release
        std::vector<Pixel> pathSoFar; // the pointer's line up to then, every 3 pixels
    };
    // Drags with the button along the path, every move awaited, so that the
    // picture at 60% shows all the program made of the path so far. shown,
    // when given, is the picture the release must lead to; release is the
    // patience for the release (a freeform cut runs there).
    DragSeen drag(unsigned button, const std::vector<Pixel>& path,
                  const std::function<bool(const Shot&)>& shown = {},
                  std::chrono::milliseconds release = xtest::Driver::InputPatience) {
        DragSeen seen;
        const std::size_t snapshotAt = path.size() * 6 / 10;
        x.move(path.front().x, path.front().y);
        x.button(button, true);
        for (std::size_t i = 1; i < path.size(); ++i) {
            x.move(path[i].x, path[i].y);
            if (i == snapshotAt) {
                seen.during = shot();
                seen.pathSoFar =
                    densify({path.begin(), path.begin() + static_cast<long>(i) + 1}, 3.0);
            }
        }
        x.button(button, false, release);
        seen.after = shown ? x.awaitPicture(shown, "the picture after the drag") : shot();
        return seen;
    }
    // The program's window and the landmarks of Step 1's first picture: the
    // green axis of revolution gives the origin's column and the view's top
    // and bottom, the red unit axis from the origin gives the scale.
    bool start() {
        std::vector<std::pair<std::string, std::string>> env;
        if (scaleFactor != 1.0)
            env.emplace_back("QT_SCALE_FACTOR", std::to_string(scaleFactor));
        if (!x.start(LUMIVO_PROGRAM, env, "Lumivo", 20s)) {
            ADD_FAILURE() << "no window";
            return false;
        }
        const Window w = x.window();
        // Larger than the screen (scale 2): make it fit, as a user would.
        const Rect screen = x.screen();
        Rect g = x.geometry(w);
        if (g.x < 0 || g.y < 0 || g.x + g.width > screen.width || g.y + g.height > screen.height) {
            x.moveResize(w, 0, 0, std::min(g.width, screen.width - 20),
                         std::min(g.height, screen.height - 20));
            g = x.geometry(w);
        }
        // The view spans the window's width, so its axis lies at the middle once
        // the picture has been drawn at the window's size.
        const Shot first = x.awaitPicture(
            [&](const Shot& s) {
                return findLandmarks(s) && std::abs(originX - 0.5 * g.width) < 0.05 * g.width;
            },
            "Step 1's axes at the window's size");
        keep("start", first);
        return findLandmarks(first);
    }

    bool findLandmarks(const Shot& s) {
        // The column richest in green is the axis; its run gives the view's height.
        int bestX = -1, bestCount = 0;
        for (int xx = 0; xx < s.width(); ++xx) {
            int count = 0;
            for (int y = 0; y < s.height(); ++y)
                count += green(s.at(xx, y)) ? 1 : 0;
            if (count > bestCount) {
                bestCount = count;
                bestX = xx;
            }
        }
        if (bestX < 0 || bestCount < s.height() / 3)
            return false;
        int left = bestX, right = bestX;
        const int probeY = [&] {
            for (int y = 0; y < s.height(); ++y)
                if (green(s.at(bestX, y)))
                    return y + bestCount / 2;
            return 0;
        }();
        while (green(s.at(left - 1, probeY)))
            --left;
        while (green(s.at(right + 1, probeY)))
            ++right;
        originX = 0.5 * (left + right);
        int top = probeY, bottom = probeY;
        while (green(s.at(bestX, top - 1)))
            --top;
        while (green(s.at(bestX, bottom + 1)))
            ++bottom;
        // The red unit axis starts at the green line and runs right.
        int redTop = -1, redBottom = -1, redEnd = -1;
        for (int y = top; y <= bottom; ++y) {
            // The lines are smoothed: a pixel or two of blend between them.
            int first = right + 1;
            while (first <= right + 4 && !red(s.at(first, y)))
                ++first;
            int xx = first;
            while (red(s.at(xx, y)))
                ++xx;
            if (xx - first > 20) {
                if (redTop < 0)
                    redTop = y;
                redBottom = y;
                redEnd = std::max(redEnd, xx);
            }
        }
        if (redTop < 0)
            return false;
        originY = 0.5 * (redTop + redBottom);
        unit = redEnd - originX;
        // Right of the axis the view is white, left of it shaded grey.
        const int row = static_cast<int>(originY + 0.4 * unit);
        int viewLeft = left, viewRight = right;
        while (s.inside(viewLeft - 1, row) && !white(s.at(viewLeft - 1, row)) &&
               !dark(s.at(viewLeft - 1, row)))
            --viewLeft;
        // Past the axis's smoothed edge (a pixel or two of blend) to the white.
        while (viewRight < right + 4 && s.inside(viewRight + 1, row) &&
               !white(s.at(viewRight + 1, row)))
            ++viewRight;
        while (s.inside(viewRight + 1, row) && white(s.at(viewRight + 1, row)))
            ++viewRight;
        view = {viewLeft, top, viewRight - viewLeft + 1, bottom - top + 1};
        return unit > 20;
    }

    void keep(const std::string& name, const Shot& s) const {
        if (const char* dir = std::getenv("LUMIVO_WORKFLOW_SHOTS"))
            s.save(std::string(dir) + "/scale" + std::to_string(static_cast<int>(scaleFactor)) +
                   "-" + name + ".ppm");
    }
};

// A stroke under the pointer: at least 90% of the pointer's path has the
// stroke's ink within two pixels, and no ink lies farther from the path than
// two pixels plus half the line width (5 pixels).
// Strays are looked for within 40 pixels of the path's box, clear of the
// overlay text.
void expectUnderPointer(const Shot& s, const Rect& view, const std::vector<Pixel>& path,
                        const Ink& ink, const char* what) {
    EXPECT_GE(coverage(s, path, ink, 2), 0.9) << what << ": the stroke is not under the pointer";
    int x0 = path.front().x, y0 = path.front().y, x1 = x0, y1 = y0;
    for (const Pixel& p : path) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    const Rect band = intersect({x0 - 40, y0 - 40, x1 - x0 + 81, y1 - y0 + 81}, view);
    EXPECT_EQ(strays(s, band, path, ink, 2.0 + 3.0), 0)
        << what << ": stroke pixels away from the pointer";
}

struct Step {
    const char* name;
    std::function<void(Workflow&)> run;
};

// The user's session from the first stroke to painting, then a dialog
// opened in the middle of a camera drag, then blur values and synthesis.
std::vector<Step> workflowSteps() {
    return {
        {"a-key-before-any-click",
         [](Workflow& w) {
             // The view has the keyboard from the start: W (Deform) changes the
             // mode line of Step 1's message, Q (Draw) brings it back.
             const Rect message{w.view.x, w.view.y, w.view.width / 2, w.view.height / 4};
             const Shot before = w.shot();
             w.keyInView(XK_w);
             const Shot deform = w.shot();
             w.keep("step1-deform-mode", deform);
             EXPECT_FALSE(sameIn(deform, before, message)) << "W did not reach Step 1 before a click";
             w.keyInView(XK_q);
             EXPECT_TRUE(sameIn(w.shot(), before, message)) << "Q did not bring Draw mode back";
         }},
        {"step1-stroke",
         [](Workflow& w) {
             // An open profile from near the axis round to near the axis: a surface of revolution.
             const auto path = w.curve(
                 [](double t) {
                     const double a = 0.15 + 2.84 * t;
                     return std::pair{0.9 * std::sin(a), 0.9 * std::cos(a)};
                 },
                 24);
             const auto profile = densify(path, 3.0);
             const auto seen = w.drag(1, path, [&](const Shot& s) {
                 return coverage(s, profile, dark, 4) >= 0.9;
             });
             w.keep("step1-during", seen.during);
             EXPECT_GE(coverage(seen.during, seen.pathSoFar, sketchInk, 2), 0.9)
                 << "the stroke is not shown while it is drawn";
             expectUnderPointer(seen.during, w.view, seen.pathSoFar, sketchInk,
                                "Step 1 during the drag");
             EXPECT_GE(coverage(seen.after, densify(path, 3.0), dark, 4), 0.9)
                 << "the profile is not shown after the release";
             w.keep("step1-after", seen.after);
         }},
        {"next-to-step2",
         [](Workflow& w) {
             w.keyInView(XK_Tab, LongWork);
             // Step 2's top view: no axis line any more, only the green origin point.
             const Shot after = w.x.awaitPicture(
                 [&](const Shot& s) {
                     const int greens = countIn(s, w.view, green);
                     return greens > 0 && greens < w.view.height;
                 },
                 "Step 2's origin point without Step 1's axis");
             w.keep("step2-top-view", after);
             // A plain model: no sectors.
             w.keyInView(XK_Down);
             w.keyInView(XK_Down);
             w.keep("step2", w.shot());
         }},
        {"step2-closed-curve",
         [](Workflow& w) {
             const auto path = w.curve(
                 [](double t) {
                     const double a = 6.283185307179586 * t;
                     return std::pair{0.8 * std::cos(a), 0.8 * std::sin(a)};
                 },
                 36);
             const auto curve = densify(path, 3.0);
             const auto seen = w.drag(1, path, [&](const Shot& s) {
                 return coverage(s, curve, dark, 4) >= 0.9;
             });
             w.keep("step2-during", seen.during);
             expectUnderPointer(seen.during, w.view, seen.pathSoFar, sketchInk,
                                "Step 2 during the drag");
             EXPECT_GE(coverage(seen.after, densify(path, 3.0), dark, 4), 0.9)
                 << "the closed curve is not shown";
             w.keep("step2-after", seen.after);
         }},
        {"step3-cut",
         [](Workflow& w) {
             w.keyInView(XK_Tab, LongWork);
             const Rect solid = w.around(1.4, 1.4);
             const auto surface = [](const Rgb& c) { return !white(c) && !grey(c, 204); };
             const Shot shown = w.x.awaitPicture(
                 [&](const Shot& s) { return countIn(s, solid, surface) > solid.width * solid.height / 20; },
                 "Step 3's surface");
             w.keep("step3", shown);
             const int surfaceBefore = countIn(shown, solid, surface);
             // Left to right above the middle: what lies above it goes.
             const auto path = densify({w.at(-1.6, 0.3), w.at(1.6, 0.3)}, w.pointerStep());
             const auto seen = w.drag(1, path);
             w.keep("step3-during", seen.during);
             expectUnderPointer(seen.during, w.view, seen.pathSoFar, red, "Step 3 during the drag");
             const Shot cut = w.x.awaitPicture(
                 [&](const Shot& s) { return countIn(s, solid, surface) < surfaceBefore * 9 / 10; },
                 "the surface above the stroke removed");
             w.keep("step3-after", cut);
         }},
        {"step5-painting-spreads",
         [](Workflow& w) {
             const Shot before = w.shot();
             w.keyInView(XK_Tab, LongWork);
             const Shot shown = w.changedFrom(before, "Step 5's surface");
             w.keep("step5", shown);
             // A short stroke of black paint low on the surface.
             const auto path = densify({w.at(-0.3, -0.5), w.at(0.3, -0.5)}, w.pointerStep());
             // Surface pixels far from the stroke: the solve carries the colour there.
             const Rect solid = w.around(1.4, 1.4);
             std::vector<Pixel> far;
             for (int y = solid.y; y < solid.y + solid.height; ++y)
                 for (int xx = solid.x; xx < solid.x + solid.width; ++xx) {
                     const Rgb c = shown.at(xx, y);
                     if (!white(c) && !dark(c) && distanceToPath(path, xx, y) > 0.3 * w.unit)
                         far.push_back({xx, y});
                 }
             ASSERT_GT(far.size(), 500u) << "no surface to paint";
             const auto darkened = [&](const Shot& now) {
                 std::size_t count = 0;
                 for (const Pixel& p : far)
                     count +=
                         luminance(now.at(p.x, p.y)) < luminance(shown.at(p.x, p.y)) - 40 ? 1 : 0;
                 return count;
             };
             const auto seen = w.drag(1, path);
             w.keep("step5-during", seen.during);
             EXPECT_LT(darkened(seen.during), far.size() / 10)
                 << "colour spread before the release";
             // While the button is held the frames redraw only around the
             // painted vertices: the paint must show there all the same.
             std::size_t along = 0;
             std::size_t alongDark = 0;
             for (int y = solid.y; y < solid.y + solid.height; ++y)
                 for (int xx = solid.x; xx < solid.x + solid.width; ++xx) {
                     const Rgb c = shown.at(xx, y);
                     if (white(c) || distanceToPath(seen.pathSoFar, xx, y) > 0.08 * w.unit)
                         continue;
                     ++along;
                     alongDark += luminance(seen.during.at(xx, y)) < luminance(c) - 40 ? 1 : 0;
                 }
             ASSERT_GT(along, 100u) << "no surface under the stroke";
             EXPECT_GT(alongDark, along / 5) << "the paint does not show under the stroke: "
                                             << alongDark << " of " << along << " pixels darker";
             const Shot painted = w.x.awaitPicture(
                 [&](const Shot& s) { return darkened(s) > far.size() / 3; },
                 "the painted colour spread over the surface");
             w.keep("step5-after", painted);
         }},
        {"dialog-ends-the-drag",
         [](Workflow& w) {
             w.keyInView(XK_w); // Erase: no cursor mark follows the pointer
             const Pixel p = w.at(0.2, 0.2);
             w.x.move(p.x, p.y);
             const Shot rest = w.shot();
             w.x.button(3, true);
             w.x.tap(XK_s);
             Window dialog = 0;
             xtest::waitUntil([&] { return (dialog = w.x.findOtherWindow(w.x.window())) != 0; },
                              xtest::Driver::InputPatience);
             ASSERT_NE(dialog, 0u) << "S opened no save dialog";
             const Rect d = w.x.geometry(dialog);
             const Rect main = w.x.geometry(w.x.window());
             w.x.move(d.x - main.x + d.width / 2, d.y - main.y + d.height / 2);
             w.x.button(3, false);
             const Shot withDialog = w.shot();
             w.x.tap(XK_Escape);
             EXPECT_TRUE(xtest::waitUntil([&] { return !w.x.isMapped(dialog); },
                                          xtest::Driver::InputPatience))
                 << "Escape left the dialog open";
             // The view repaints what the dialog uncovered.
             const Rect uncovered =
                 intersect({d.x - main.x, d.y - main.y, d.width, d.height}, w.view);
             const Shot afterDialog = w.x.awaitPicture(
                 [&](const Shot& s) { return !sameIn(s, withDialog, uncovered); },
                 "the view repainted where the dialog was");
             w.keep("dialog-closed", afterDialog);
             // Moves with no button held, each taken in: the camera must stay where it is.
             for (const Pixel& q :
                  densify({w.at(0.2, 0.2), w.at(1.0, -0.6), w.at(-0.8, 0.5)}, 10.0))
                 w.x.move(q.x, q.y);
             const Shot later = w.shot();
             w.keep("moves-after-dialog", later);
             EXPECT_TRUE(sameIn(later, afterDialog, w.view))
                 << "a move with no button held still drags the camera";
             EXPECT_TRUE(sameIn(rest, later, w.view) || sameIn(afterDialog, later, w.view));
             // A real right-button drag does move the camera (the check above can fail).
             const auto orbit = densify({w.at(0.0, 0.0), w.at(0.8, 0.3)}, w.pointerStep());
             const auto seen = w.drag(3, orbit);
             EXPECT_FALSE(sameIn(later, seen.after, w.view))
                 << "a right-button drag does not orbit";
         }},
        {"step6-blur-constraint",
         [](Workflow& w) {
             const Shot before = w.shot();
             w.keyInView(XK_Tab, LongWork);
             const Shot shown = w.changedFrom(before, "Step 6's picture");
             w.keep("step6", shown);
             EXPECT_FALSE(sameIn(before, shown, w.view)) << "Tab did not reach Step 6";
             // A double-click on the surface fixes the blur of the vertex under it.
             const Pixel p = w.at(0.0, -0.3);
             const Rgb under = shown.at(p.x, p.y);
             ASSERT_FALSE(white(under) || grey(under, 204)) << "no surface to double-click";
             const int reach = static_cast<int>(0.2 * w.unit);
             const Rect near = intersect({p.x - reach, p.y - reach, 2 * reach + 1, 2 * reach + 1},
                                         w.view);
             ASSERT_EQ(countIn(shown, near, greenish), 0) << "green before any constraint";
             w.x.move(p.x, p.y);
             w.x.doubleClick(1);
             const Shot marked = w.x.awaitPicture(
                 [&](const Shot& s) { return countIn(s, near, greenish) >= 8; },
                 "a constraint marker near the double-click");
             w.keep("step6-marker", marked);
             const bool markerShown = countIn(marked, near, greenish) >= 8;
             EXPECT_EQ(countIn(marked, w.view, greenish), countIn(marked, near, greenish))
                 << "constraint marker away from the double-click";
             if (!markerShown)
                 return;
             ASSERT_EQ(countIn(marked, near, reddish), 0) << "red before the marker is dragged";
             // Dragging the marker to the right raises its blur: the shells move
             // apart, and the marker shows red while it is dragged.
             const auto path =
                 densify({p, {p.x + static_cast<int>(0.8 * w.unit), p.y}}, w.pointerStep());
             const auto seen = w.drag(1, path);
             w.keep("step6-during", seen.during);
             w.keep("step6-after", seen.after);
             EXPECT_GT(countIn(seen.during, near, reddish), 0) << "the dragged marker is not red";
             EXPECT_GT(countIn(seen.after, near, greenish), 0) << "the marker went after the drag";
             EXPECT_FALSE(sameIn(marked, seen.after, w.view))
                 << "dragging the marker does not change the picture";
         }},
        {"step7-variations",
         [](Workflow& w) {
             const Shot before = w.shot();
             w.keyInView(XK_Tab, LongWork);
             const Shot shown = w.changedFrom(before, "Step 7's variation");
             w.keep("step7", shown);
             EXPECT_FALSE(sameIn(before, shown, w.view)) << "Tab did not reach Step 7";
             const Rect solid = w.around(1.4, 1.4);
             const auto surface = [](const Rgb& c) { return !white(c) && !grey(c, 204); };
             EXPECT_GT(countIn(shown, solid, surface), solid.width * solid.height / 20)
                 << "Step 7 shows no variation";
             // Enter: another random variation.
             w.keyInView(XK_Return, LongWork);
             const Shot other = w.changedFrom(shown, "another variation");
             w.keep("step7-enter", other);
             EXPECT_FALSE(sameIn(shown, other, w.view)) << "Enter shows the same variation";
             EXPECT_GT(countIn(other, solid, surface), solid.width * solid.height / 20)
                 << "the new variation shows no surface";
         }},
        {"browse-slab-cut",
         [](Workflow& w) {
             w.keyInView(XK_Tab, LongWork);
             // Browsing places the camera on the solid's box: the solid sits in
             // the middle of the view, seen along -z.
             const Rect middle = w.browseMiddle();
             const auto surface = [](const Rgb& c) { return !white(c); };
             const Shot shown = w.x.awaitPicture(
                 [&](const Shot& s) {
                     return countIn(s, middle, surface) > middle.width * middle.height / 10;
                 },
                 "Browsing mode's solid in the middle of the view");
             w.keep("browse", shown);
             // U three times: z-slice; it changes the cut but not the picture.
             for (int k = 0; k < 3; ++k)
                 w.keyInView(XK_u);
             const Shot afterU = w.shot();
             w.keep("browse-after-u", afterU);
             EXPECT_TRUE(sameIn(afterU, shown, w.view)) << "U redrew the picture";
             // Enter cuts the front half away. The workflow's solid is an open
             // bowl painted black all over, so no closed cut face shows: the
             // picture changes where the near wall of the bowl went.
             w.keyInView(XK_Return, LongWork);
             const Shot cut = w.changedFrom(shown, "the slab cut");
             w.keep("browse-slab", cut);
             const Rect whole{0, 0, cut.width(), cut.height()};
             int differing = 0;
             for (int y = 0; y < cut.height(); ++y)
                 for (int xx = 0; xx < cut.width(); ++xx) {
                     const Rgb p = shown.at(xx, y), q = cut.at(xx, y);
                     differing += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60 ? 1 : 0;
                 }
             EXPECT_FALSE(sameIn(shown, cut, whole)) << "Enter does not cut";
             EXPECT_GT(differing, 50) << "Enter changes almost nothing";
             EXPECT_GT(countIn(cut, middle, surface), middle.width * middle.height / 10)
                 << "the cut removed the whole solid";
         }},
        {"browse-freeform-cut",
         [](Workflow& w) {
             const Shot before = w.shot();
             const Rect middle = w.browseMiddle();
             const auto surface = [](const Rgb& c) { return !white(c); };
             // Left to right across the solid, a little below its middle.
             const int y = middle.y + middle.height * 6 / 10;
             const Rect above{middle.x, middle.y, middle.width, y - middle.y - 8};
             const auto path =
                 densify({{middle.x - middle.width / 4, y}, {middle.x + middle.width * 5 / 4, y + 10}},
                         w.pointerStep());
             // The stroke being drawn is a red line under the pointer.
             // The release cuts.
             const auto seen = w.drag(
                 1, path,
                 [&](const Shot& s) {
                     return !sameIn(s, before, w.view) && countIn(s, middle, red) == 0;
                 },
                 LongWork);
             w.keep("browse-freeform-during", seen.during);
             EXPECT_GE(coverage(seen.during, seen.pathSoFar, red, 3), 0.9)
                 << "the freeform stroke is not shown under the pointer";
             const Shot cut = seen.after;
             w.keep("browse-freeform", cut);
             // Seen from the camera that drew it, the cut runs along the stroke:
             // one side of it is gone, the other stays.
             const int aboveBefore = countIn(before, above, surface);
             const int aboveAfter = countIn(cut, above, surface);
             const Rect below{middle.x, y + 8, middle.width, middle.y + middle.height - y - 8};
             EXPECT_TRUE(aboveAfter < aboveBefore / 4 || countIn(cut, below, surface) < countIn(before, below, surface) / 4)
                 << "the stroke did not cut the solid along it";
             EXPECT_GT(countIn(cut, middle, surface), middle.width * middle.height / 10)
                 << "the freeform cut removed the whole solid";
         }},
        {"browse-dropped-spheres-slab-cut",
         [](Workflow& w) {
             // Two nested closed spheres, as a file manager drops them on the
             // view: orange outside, green between the two shells, blue in
             // the core. The solid cut open shows the interior colours.
             const fs::path path = fs::temp_directory_path() /
                                   ("lumivoworkflowx" + std::to_string(::getpid()) + ".lmv");
             const struct Removed {
                 fs::path path;
                 ~Removed() {
                     std::error_code error;
                     fs::remove(path, error);
                 }
             } removed{path};
             ASSERT_TRUE(writeNestedSpheres(path.string()));
             // The whole window: nothing but the solid is orange, green or blue.
             const Rect g = w.x.geometry(w.x.window());
             const Rect whole{0, 0, g.width, g.height};
             const Rect middle = w.browseMiddle();
             ASSERT_TRUE(w.x.drop(path.string(), middle.x + middle.width / 2,
                                  middle.y + middle.height / 2, LongWork))
                 << "the drop of the mesh list was not taken";
             w.x.move(w.view.x + w.view.width - 40, w.view.y + w.view.height - 40);
             const Shot shown = w.x.awaitPicture(
                 [&](const Shot& s) { return countIn(s, whole, orangeish) > 2000; },
                 "the dropped spheres");
             w.keep("browse-spheres", shown);
             // Browsing centres the camera on the box: the outer sphere's disc,
             // its centre and radius from the orange pixels' share of the window.
             const int orange = countIn(shown, whole, orangeish);
             ASSERT_GT(orange, 2000) << "the dropped spheres are not shown";
             double sx = 0, sy = 0;
             for (int y = 0; y < g.height; ++y)
                 for (int xx = 0; xx < g.width; ++xx)
                     if (orangeish(shown.at(xx, y))) {
                         sx += xx;
                         sy += y;
                     }
             const double cx = sx / orange, cy = sy / orange;
             const double radius = std::sqrt(orange / 3.14159265358979);
             EXPECT_EQ(countIn(shown, whole, blueish) + countIn(shown, whole, greenish), 0)
                 << "interior colours show before any cut";
             // The inner sphere has half the outer one's radius: its cut face
             // is the core, the shell between them the ring.
             const auto share = [&](const Shot& s, double r0, double r1, const Ink& ink) {
                 int in = 0, all = 0;
                 for (int y = static_cast<int>(cy - r1); y <= static_cast<int>(cy + r1); ++y)
                     for (int xx = static_cast<int>(cx - r1); xx <= static_cast<int>(cx + r1); ++xx) {
                         const double d = std::hypot(xx - cx, y - cy);
                         if (d < r0 || d > r1)
                             continue;
                         ++all;
                         in += ink(s.at(xx, y)) ? 1 : 0;
                     }
                 return all > 0 ? static_cast<double>(in) / all : 0.0;
             };
             // The freeform cut left freeform mode; three U make it the z-slab
             // (the front half, towards the camera, goes).
             for (int k = 0; k < 3; ++k)
                 w.keyInView(XK_u);
             w.keyInView(XK_Return, LongWork);
             const Shot cut = w.x.awaitPicture(
                 [&](const Shot& s) { return share(s, 0.0, 0.3 * radius, blueish) > 0.9; },
                 "the cut face's blue core");
             w.keep("browse-spheres-slab", cut);
             EXPECT_GT(share(cut, 0.0, 0.3 * radius, blueish), 0.9)
                 << "the cut face shows no blue core";
             EXPECT_GT(share(cut, 0.65 * radius, 0.85 * radius, greenish), 0.9)
                 << "the cut face shows no green shell";
             EXPECT_LT(share(cut, 0.0, 0.85 * radius, orangeish), 0.05)
                 << "the outer surface still shows where the cut face is";
         }},
        {"browse-strokes-after-a-camera-drag",
         [](Workflow& w) {
             // The cut spheres with their brush strokes, turned by a right-button
             // drag: while it lasts the strokes follow the camera, and once it
             // ends they are those computed afresh for the final camera (the
             // silhouettes of the turned shells, not the old ones carried along).
             const Rect g = w.x.geometry(w.x.window());
             const Rect whole{0, 0, g.width, g.height};
             const Shot plainBefore = w.shot();
             w.keyInView(XK_q, LongWork);
             const Shot stroked = w.x.awaitPicture(
                 [&](const Shot& s) { return strokePixels(s, plainBefore, whole).size() > 200u; },
                 "Q's brush strokes");
             w.keep("browse-strokes", stroked);
             ASSERT_GT(strokePixels(stroked, plainBefore, whole).size(), 200u) << "Q shows no brush strokes";
             // One long step of the drag: its frame is the first since the
             // strokes were computed, which only carries them along.
             const Rect middle = w.browseMiddle();
             const int y = middle.y + middle.height / 2;
             w.x.move(middle.x, y);
             w.x.button(3, true);
             w.x.move(middle.x + g.width / 8, y);
             const Shot during = w.changedFrom(stroked, "the strokes carried along by the drag");
             w.keep("browse-strokes-during-drag", during);
             w.x.button(3, false, LongWork);
             const Shot after = w.changedFrom(during, "the strokes computed afresh after the drag");
             w.keep("browse-strokes-after-drag", after);
             EXPECT_FALSE(sameIn(after, stroked, w.view)) << "the drag did not turn the camera";
             // Q off and on again: the strokes computed afresh for this camera.
             w.keyInView(XK_q);
             const Shot plain = w.changedFrom(after, "the picture without strokes");
             w.keyInView(XK_q, LongWork);
             const Shot fresh = w.changedFrom(plain, "the strokes afresh");
             w.keep("browse-strokes-fresh", fresh);
             const std::vector<Pixel> shown = strokePixels(after, plain, whole);
             const std::vector<Pixel> wanted = strokePixels(fresh, plain, whole);
             ASSERT_GT(wanted.size(), 200u) << "no fresh strokes";
             // Long strokes are split at random places anew at every update, so
             // stroke ends differ a little; the bands they lie on do not.
             EXPECT_LT(farFrom(shown, wanted, after, 3), static_cast<long>(shown.size() / 20))
                 << "strokes after the drag that the fresh ones do not have";
             EXPECT_LT(farFrom(wanted, shown, after, 3), static_cast<long>(wanted.size() / 20))
                 << "fresh strokes missing after the drag";
             EXPECT_GT(strokePixels(during, plain, whole).size(), wanted.size() / 3)
                 << "no strokes shown during the drag";
         }},
    };
}

// The pointer's paths of the sketch table, in sketch units: nested open
// profiles from the axis round to the axis (both ends 0.02 from it, so they
// show the dots of ends that will snap), two grain curves between them, and
// closed horizontal curves.
std::vector<Pixel> profileArc(const Workflow& w, double radius) {
    const double a0 = std::asin(0.02 / radius);
    return w.curve(
        [radius, a0](double t) {
            const double a = a0 + (3.141592653589793 - 2.0 * a0) * t;
            return std::pair{radius * std::sin(a), radius * std::cos(a)};
        },
        24);
}
std::vector<Pixel> verticalLine(const Workflow& w, double r) {
    return densify({w.at(r, 0.35), w.at(r, -0.35)}, w.pointerStep());
}
std::vector<Pixel> circle(const Workflow& w, double radius) {
    return w.curve(
        [radius](double t) {
            const double a = 6.283185307179586 * t;
            return std::pair{radius * std::cos(a), radius * std::sin(a)};
        },
        36);
}
// Step 2's small copy of a Step 1 curve, half size about (1.5, 1): the part
// of it inside the view.
std::vector<Pixel> inInset(const Workflow& w, const std::vector<Pixel>& path) {
    std::vector<Pixel> moved;
    for (const Pixel& p : path) {
        const double u = (p.x - w.originX) / w.unit, v = (w.originY - p.y) / w.unit;
        const Pixel q = w.at(1.5 + 0.5 * u, 1.0 + 0.5 * v);
        if (q.x >= w.view.x + 4 && q.y >= w.view.y + 4 && q.x < w.view.x + w.view.width - 4 &&
            q.y < w.view.y + w.view.height - 4)
            moved.push_back(q);
    }
    return moved;
}
constexpr double OuterRadius = 0.9, InnerRadius = 0.5;
constexpr double GrainA = 0.62, GrainB = 0.74;

// A drag that draws a curve: the stroke under the pointer while the button is
// held, then the finished curve in its ink.
void expectSketched(Workflow& w, const std::vector<Pixel>& path, const Ink& finished,
                    const char* what) {
    const auto curve = densify(path, 3.0);
    const auto seen = w.drag(1, path, [&](const Shot& s) {
        return coverage(s, curve, finished, 4) >= 0.9;
    });
    w.keep(std::string(what) + "-during", seen.during);
    w.keep(what, seen.after);
    expectUnderPointer(seen.during, w.view, seen.pathSoFar, sketchInk, what);
    EXPECT_GE(coverage(seen.after, densify(path, 3.0), finished, 4), 0.9)
        << what << ": the finished curve is not shown";
}

std::vector<Step> layerSketchSteps() {
    return {
        {"step1-two-layers",
         [](Workflow& w) {
             expectSketched(w, profileArc(w, OuterRadius), dark, "step1-first-layer");
             expectSketched(w, profileArc(w, InnerRadius), dark, "step1-second-layer");
             const Shot s = w.shot();
             EXPECT_GE(coverage(s, densify(profileArc(w, OuterRadius), 3.0), dark, 4), 0.9)
                 << "the first layer went when the second came";
             // A third layer, drawn and deleted again: the drawing of every
             // layer after the first, not only of the second.
             expectSketched(w, profileArc(w, 0.3), dark, "step1-third-layer");
             w.keyInView(XK_Delete);
             const Shot deleted = w.shot();
             EXPECT_LT(coverage(deleted, densify(profileArc(w, 0.3), 3.0), dark, 1), 0.2)
                 << "Delete left the last layer on screen";
         }},
        {"step1-grain-of-the-second-layer",
         [](Workflow& w) {
             const auto inner = densify(profileArc(w, InnerRadius), 3.0);
             const auto outer = densify(profileArc(w, OuterRadius), 3.0);
             // T selects the first layer for the grain tool, Space the second.
             w.keyInView(XK_t);
             w.keyInView(XK_space);
             const Shot selected = w.x.awaitPicture(
                 [&](const Shot& s) { return coverage(s, inner, magenta, 4) >= 0.9; },
                 "the second layer highlighted");
             w.keep("step1-second-selected", selected);
             EXPECT_GE(coverage(selected, inner, magenta, 4), 0.9)
                 << "the selected second layer is not highlighted";
             EXPECT_GE(coverage(selected, outer, dark, 4), 0.9) << "the first layer is not black";
             EXPECT_EQ(coverage(selected, outer, magenta, 4), 0.0)
                 << "the first layer is highlighted too";
             expectSketched(w, verticalLine(w, GrainA), cyan, "step1-grain-curve-a");
             expectSketched(w, verticalLine(w, GrainB), yellow, "step1-grain-curve-b");
             const Shot s = w.shot();
             EXPECT_GE(coverage(s, inner, magenta, 4), 0.9)
                 << "the highlight went with the grain curves";
         }},
        {"step2-two-layers-and-a-grain",
         [](Workflow& w) {
             w.keyInView(XK_Tab, LongWork);
             // A plain model: no sectors.
             w.keyInView(XK_Down);
             w.keyInView(XK_Down);
             const Shot first = w.shot();
             w.keep("step2-first-layer-selected", first);
             const auto outerInset = inInset(w, densify(profileArc(w, OuterRadius), 3.0));
             const auto innerInset = inInset(w, densify(profileArc(w, InnerRadius), 3.0));
             EXPECT_GE(coverage(first, outerInset, dark, 4), 0.9)
                 << "the inset does not show the first layer's profile";
             expectSketched(w, circle(w, 0.8), dark, "step2-first-layer");

             w.keyInView(XK_space);
             const Shot second = w.x.awaitPicture(
                 [&](const Shot& s) {
                     return coverage(s, densify(circle(w, 0.8), 3.0), midGrey, 4) >= 0.9;
                 },
                 "the first layer's curve grey while the second is edited");
             EXPECT_GE(coverage(second, densify(circle(w, 0.8), 3.0), midGrey, 4), 0.9)
                 << "the first layer's curve is not grey while the second is edited";
             EXPECT_GE(coverage(second, innerInset, dark, 4), 0.9)
                 << "the inset does not show the second layer's profile";
             expectSketched(w, circle(w, 0.45), dark, "step2-second-layer");

             w.keyInView(XK_space);
             const Shot grain = w.x.awaitPicture(
                 [&](const Shot& s) {
                     return coverage(s, densify(circle(w, 0.8), 3.0), midGrey, 4) < 0.1;
                 },
                 "the grain's curve edited alone");
             w.keep("step2-grain-selected", grain);
             EXPECT_LT(coverage(grain, densify(circle(w, 0.8), 3.0), midGrey, 4), 0.1)
                 << "the layers' curves still show while the grain is edited";
             for (double r : {GrainA, GrainB})
                 EXPECT_GE(coverage(grain, inInset(w, densify(verticalLine(w, r), 3.0)), dark, 4),
                           0.9)
                     << "the inset does not show grain curve at r = " << r;
             expectSketched(w, circle(w, 0.6), dark, "step2-grain");
         }},
    };
}

void runWorkflow(double scaleFactor, const std::vector<Step>& steps) {
    Workflow w(scaleFactor);
    ASSERT_TRUE(w.x.ok()) << "no X display with the XTest extension";
    ASSERT_TRUE(w.start()) << "no Lumivo window showing Step 1's axes\n"
                           << (w.x.started() ? w.x.program().output() : "");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run(w);
        ASSERT_TRUE(w.x.program().running()) << "the program ended\n" << w.x.program().output();
    }
    w.x.close(w.x.window());
    EXPECT_EQ(w.x.program().waitExit(60s), 0) << w.x.program().output();
    const std::string output = w.x.program().output();
    EXPECT_EQ(output.find("OpenGL ERROR"), std::string::npos) << output;
}

TEST(WorkflowThroughX, StepsOneToSevenOnScreen) {
    runWorkflow(1.0, workflowSteps());
}

TEST(WorkflowThroughX, StepsOneToSevenOnScreenAtScaleTwo) {
    runWorkflow(2.0, workflowSteps());
}

TEST(WorkflowThroughX, TwoLayersAndAGrainInStepsOneAndTwoOnScreen) {
    runWorkflow(1.0, layerSketchSteps());
}

} // namespace
