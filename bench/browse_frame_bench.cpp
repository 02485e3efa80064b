// Browsing mode's frame off-screen (1024 x 768 framebuffer object, glFinish at
// the end of each frame) on the machine's OpenGL (llvmpipe under Xvfb), with
// the noise program: two nested closed two-sided spheres of range(0)
// vertices together, coloured by position,
// - uncut (the front colours from the kept GL buffers),
// - cut by a z-slice through the middle (the clipped halves drawn two-sided
//   and the cut face, from the mode's kept client arrays), without and with
//   mesh edges and with the brush strokes shown, and without them drawn the
//   old way (tests/app/browse_before.h: the noise program always, client
//   arrays), side by side;
// - the camera-drag frame with the brush strokes shown, at 1280 x 1024: one
//   orbit step through the mode's mouse move, then the frame, with range(1)
//   0 the strokes recomputed on every frame (as before) or 1 re-projected
//   and recomputed at the mode's paced rate (real time: the pacing is by
//   the clock), or 2 without strokes (the floor); "updated" is the share of
//   frames that recomputed; range(1) 3 is the frame of 2 drawn the old way
//   (tests/app/browse_before.h: the noise program always, client arrays),
//   side by side with it.
// The cut itself is made once before timing, without the interior-colour
// evaluator (white cut face): its latency is cut_latency_bench's.
// Goals: a cut scene of 10^5 vertices under 100 ms per frame; the drag frame
// with strokes at 10^5 vertices under 33 ms.
// Run under xvfb-run from the build tree's data directory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include <GL/glew.h>

#include "app/core.h"
#include "app/gl_startup.h"
#include "app/states/state_browse.h"
#include "bench/gl_error_watch.h"
#include "browsing/cut/cut_driver.h"
#include "tests/app/browse_before.h"
#include "tests/app/frame_scenes.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_meshes.h"

namespace {

constexpr int Width = 1024;
constexpr int Height = 768;

enum class Frame { Uncut, Cut, CutOld, CutEdges, CutStrokes };

// A sphere of about `vertices` vertices, twice as many around as along.
Mesh0 sphere_of(long vertices, double radius) {
    const int rings = static_cast<int>(std::lround(std::sqrt(static_cast<double>(vertices) / 2.0)));
    const int perRing = static_cast<int>(vertices / rings);
    Mesh0 mesh = test_meshes::ring_sphere(perRing, rings, radius);
    mesh.isTwoSided = true;
    frame_scenes::color_by_position(mesh);
    return mesh;
}

// Core's viewer on an off-screen target, Browsing mode entered on two nested
// spheres of range(0) vertices in all, cut by a slab when asked; ready is
// false (the run skipped) when any of it failed. The scene is emptied again
// when the setup goes.
class BrowseSetup {
  public:
    BrowseSetup(benchmark::State& state, int width, int height, bool cut) {
        Tamb::testing::GLTestContext* context = Tamb::testing::GLTestContext::instance();
        if (!context) {
            state.SkipWithError("no OpenGL context (run under xvfb-run)");
            return;
        }
        context->makeCurrent();
        frame = std::make_unique<frame_scenes::FrameSetup>(context, width, height);
        if (!frame->ready() || !ensure_noise_program()) {
            state.SkipWithError("no framebuffer object or noise program");
            return;
        }
        Core& core = Core::instance();
        Scene& scene = core.scene;
        scene.surfaces.clear();
        for (const double radius : {0.9, 0.6}) {
            scene.surfaces.emplace_back();
            scene.surfaces.back().mesh = sphere_of(state.range(0) / 2, radius);
        }
        scene.renderer.gl_init();
        scene.renderer.gl_resize(width, height);
        core.state = &StateBrowse::instance();
        StateBrowse::instance().enter();
        if (cut) {
            core.cut.param.mode = 3;
            if (!update_cut(core.cut, scene, core.viewer)) {
                state.SkipWithError("the cut failed");
                return;
            }
        }
        std::size_t vertices = 0;
        for (const Surface& s : scene.surfaces)
            vertices += s.mesh.n_vertices();
        state.counters["vertices"] = static_cast<double>(vertices);
        ready = true;
    }
    ~BrowseSetup() {
        if (!frame)
            return;
        StateBrowse& browse = StateBrowse::instance();
        browse.showEdges = browse.showStrokes = browse.needsUpdate = false;
        Scene& scene = Core::instance().scene;
        scene.renderer.gl_deinit();
        scene.surfaces.clear();
        scene.cutFace.clear();
        scene.cutDone = false;
    }
    BrowseSetup(const BrowseSetup&) = delete;
    BrowseSetup& operator=(const BrowseSetup&) = delete;

    bool ready = false;

  private:
    std::unique_ptr<frame_scenes::FrameSetup> frame;
};

void browse_frame(benchmark::State& state, Frame kind) {
    GLErrorWatch watch(state);
    BrowseSetup setup(state, Width, Height, kind != Frame::Uncut);
    if (!setup.ready)
        return;
    Core& core = Core::instance();
    Scene& scene = core.scene;
    StateBrowse& browse = StateBrowse::instance();
    browse.showEdges = kind == Frame::CutEdges;
    browse.showStrokes = kind == Frame::CutStrokes;
    browse.needsUpdate = browse.showStrokes;
    state.counters["cutFaceTriangles"] = static_cast<double>(scene.cutFace.n_faces());
    browse_before::Frames before;
    const auto frame = [&] {
        if (kind != Frame::CutOld) {
            frame_scenes::draw_frame();
            return;
        }
        core.viewer.beginDraw();
        before.draw(browse);
        glFinish();
    };
    // The first frame fills the kept buffers and arrays (and computes the strokes).
    frame();
    for (auto _ : state)
        frame();
}

constexpr int DragWidth = 1280;
constexpr int DragHeight = 1024;

void BM_BrowseDragFrameStrokes(benchmark::State& state) {
    GLErrorWatch watch(state);
    BrowseSetup setup(state, DragWidth, DragHeight, true);
    if (!setup.ready)
        return;
    const bool everyFrame = state.range(1) == 0;
    const bool strokes = state.range(1) < 2;
    const bool oldWay = state.range(1) == 3;
    Core& core = Core::instance();
    Scene& scene = core.scene;
    StateBrowse& browse = StateBrowse::instance();
    browse.showStrokes = strokes;
    browse.needsUpdate = strokes;
    frame_scenes::draw_frame();
    Point at{DragWidth / 3, DragHeight / 2};
    core.rButtonDown = true;
    browse.OnRButtonDown(MK_RBUTTON, at);
    browse_before::Frames before;
    long frames = 0, updated = 0;
    // Wall time of the frames that re-projected and of those that recomputed.
    double reprojectedMs = 0.0, updatedMs = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        at.x += 4;
        browse.OnMouseMove(MK_RBUTTON, at);
        if (everyFrame)
            browse.needsUpdate = true;
        if (oldWay) {
            core.viewer.beginDraw();
            before.draw(browse);
            glFinish();
        } else {
            frame_scenes::draw_frame();
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++frames;
        const bool recomputed = strokes && !scene.renderer.reprojected();
        updated += recomputed ? 1 : 0;
        (recomputed ? updatedMs : reprojectedMs) += ms;
    }
    core.rButtonDown = false;
    browse.OnRButtonUp(0, at);
    state.counters["updated"] = frames > 0 ? static_cast<double>(updated) / static_cast<double>(frames) : 0.0;
    state.counters["updatedMs"] = updated > 0 ? updatedMs / static_cast<double>(updated) : 0.0;
    state.counters["otherMs"] = frames > updated ? reprojectedMs / static_cast<double>(frames - updated) : 0.0;
}

void BM_BrowseFrameUncut(benchmark::State& state) { browse_frame(state, Frame::Uncut); }
void BM_BrowseFrameCut(benchmark::State& state) { browse_frame(state, Frame::Cut); }
void BM_BrowseFrameCutOld(benchmark::State& state) { browse_frame(state, Frame::CutOld); }
void BM_BrowseFrameCutEdges(benchmark::State& state) { browse_frame(state, Frame::CutEdges); }
void BM_BrowseFrameCutStrokes(benchmark::State& state) { browse_frame(state, Frame::CutStrokes); }

} // namespace

BENCHMARK(BM_BrowseFrameUncut)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowseFrameCut)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowseFrameCutOld)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowseFrameCutEdges)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowseFrameCutStrokes)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowseDragFrameStrokes)
    ->ArgNames({"vertices", "paced"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Args({100000, 3})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
