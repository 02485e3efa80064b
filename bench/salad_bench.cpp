// Salad mode with 20 pieces of about 10^4 vertices each (closed spheres of
// 20000 triangles, an outline ring and the import-default 32^3 noise volume
// each), on the machine's OpenGL (llvmpipe under Xvfb), 1024 x 768 off-screen;
// the faces-only frame also for 2 x 10^5 triangles in all, as 20 pieces of
// 10^4 and as 200 pieces of 10^3 (half the size, on a grid twice as dense):
// - loading the ".scene" file of them (parse, normals, 40 texture uploads);
// - the frame a piece drag or a camera step draws, per display mode and with
//   the noise on; the rows "Strokes" draw the brush strokes over it, and
//   "StrokeUpdate" is the frame after Q or a camera step with the strokes on
//   (the renderer's update first);
// - the camera-drag frame with the strokes on: one orbit step through the
//   mode's mouse move, then the frame, with the strokes recomputed on every
//   frame (range(0) 0, as before) or re-projected and recomputed at the
//   mode's paced rate (1); real time, as the pacing goes by the clock;
//   "updated" is the share of frames that recomputed.
// The rows "Before" draw the same frames by the path of before the pieces kept
// GL buffers and the noise-free program (salad_before.h). Goals: 2 x 10^5
// triangles of faces in 50 ms, a frame with strokes in 100 ms. Run under
// xvfb-run from the build tree's data directory (the noise shaders and
// "brush.png" are read from there). LP_NUM_THREADS=0 puts all of llvmpipe's
// work on the benchmark's thread: its time is then the whole work of a frame,
// less dependent on the machine's load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <GL/glew.h>

#include "app/core.h"
#include "app/gl_startup.h"
#include "app/states/state_salad.h"
#include "bench/gl_error_watch.h"
#include "bench/salad_before.h"
#include "tests/app/frame_scenes.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_meshes.h"

namespace {

constexpr int Width = 1024;
constexpr int Height = 768;

// A salad of equal spheres of 2 rings x perRing triangles each.
struct SaladShape {
    int pieces;
    int rings;
    int perRing;
};
constexpr SaladShape Large{20, 100, 100};
// The shapes of the frame rows, by their third argument.
constexpr SaladShape FrameShapes[] = {Large, {20, 50, 100}, {200, 20, 25}};

// The unit sphere of rings rings of perRing vertices and two poles, coloured
// by position, with an outline ring round its equator.
Piece sphere_piece(int rings, int perRing) {
    Piece piece;
    const double pi = std::numbers::pi;
    Mesh3& mesh =
        piece.surfaces.emplace_back(test_meshes::build<Mesh3>(test_meshes::column_sphere_shape(rings, perRing)));
    for (const auto v : mesh.vertices()) {
        const MeshPoint p = mesh.point(v);
        mesh.data(v).frontColor = {0.5 + 0.5 * p[0], 0.5 + 0.5 * p[1], 0.5 + 0.5 * p[2]};
        mesh.data(v).backColor = {0.3, 0.3, 0.3};
    }
    Tamb::Polyline3d ring;
    for (int k = 0; k < perRing; ++k)
        ring.points.push_back({std::cos(2.0 * pi * k / perRing), 0.0, std::sin(2.0 * pi * k / perRing)});
    ring.closed = true;
    piece.outlines.push_back(ring);
    piece.noise.set_import_default();
    return piece;
}

std::string scene_path(const SaladShape& shape) {
    const std::string name = "lumivo_salad_bench_" + std::to_string(shape.pieces) + "x" +
                             std::to_string(shape.rings) + "x" + std::to_string(shape.perRing) + ".scene";
    return (std::filesystem::temp_directory_path() / name).string();
}

// The file of the pieces on a grid 5 wide (20 pieces) or 10 wide and twice as
// dense with half-size pieces (200), written once per run.
std::string scene_file(const SaladShape& shape) {
    const std::string path = scene_path(shape);
    static std::vector<std::string> written;
    if (std::find(written.begin(), written.end(), path) != written.end())
        return path;
    SaladScene salad;
    const Piece piece = sphere_piece(shape.rings, shape.perRing);
    const int columns = shape.pieces > 20 ? 20 : 5;
    const double spacing = shape.pieces > 20 ? 1.25 : 2.5;
    const int rows = (shape.pieces + columns - 1) / columns;
    for (int i = 0; i < shape.pieces; ++i) {
        Piece placed = piece;
        placed.placement.translation = {spacing * (i % columns - (columns - 1) / 2.0), 0.0,
                                        spacing * (i / columns - (rows - 1) / 2.0)};
        placed.placement.scale = shape.pieces > 20 ? 0.5 : 1.0;
        salad.pieces.push_back(placed);
    }
    salad.save(path);
    written.push_back(path);
    return path;
}

// Core's viewer on an off-screen target, Salad mode entered and the scene loaded.
class SaladSetup {
  public:
    explicit SaladSetup(benchmark::State& state, const SaladShape& shape = Large) {
        context = Tamb::testing::GLTestContext::instance();
        if (!context) {
            state.SkipWithError("no OpenGL context (run under xvfb-run)");
            return;
        }
        context->makeCurrent();
        frame = std::make_unique<frame_scenes::FrameSetup>(context, Width, Height);
        if (!frame->ready() || !ensure_noise_program()) {
            state.SkipWithError("no framebuffer object or no noise program");
            return;
        }
        Core& core = Core::instance();
        core.salad.renderer.gl_init();
        core.salad.renderer.gl_resize(Width, Height);
        core.state = &StateSalad::instance();
        StateSalad::instance().enter();
        core.viewer.camera.eye = {0.0, 9.0, 14.0};
        core.viewer.setCamera();
        ready = core.salad.load(scene_file(shape), &core.viewer);
        if (!ready)
            state.SkipWithError("the scene did not load");
    }
    ~SaladSetup() {
        Core& core = Core::instance();
        core.salad.clear_pieces();
        core.salad.gl_deinit();
        frame.reset();
    }
    SaladSetup(const SaladSetup&) = delete;
    SaladSetup& operator=(const SaladSetup&) = delete;

    Tamb::testing::GLTestContext* context = nullptr;
    std::unique_ptr<frame_scenes::FrameSetup> frame;
    bool ready = false;
};

void draw_frame() {
    Core& core = Core::instance();
    core.viewer.beginDraw();
    core.state->draw();
    glFinish();
}

// The same frame by the drawing path of before the kept buffers.
void draw_frame_before() {
    Core& core = Core::instance();
    core.viewer.beginDraw();
    salad_before::draw_pieces(StateSalad::instance());
    glFinish();
}

void BM_LoadScene(benchmark::State& state) {
    GLErrorWatch watch(state);
    SaladSetup setup(state);
    if (!setup.ready)
        return;
    SaladScene& salad = Core::instance().salad;
    for (auto _ : state) {
        // Each load replaces the pieces and releases their names.
        if (!salad.load(scene_file(Large))) {
            state.SkipWithError("load failed");
            return;
        }
        glFinish();
    }
    state.counters["pieces"] = static_cast<double>(salad.pieces.size());
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(scene_file(Large)));
}

enum class Strokes { Off, Drawn, Updated };

void salad_frame(benchmark::State& state, Strokes strokes, const SaladShape& shape = Large,
                 void (*draw)() = draw_frame) {
    GLErrorWatch watch(state);
    SaladSetup setup(state, shape);
    if (!setup.ready)
        return;
    StateSalad& salad = StateSalad::instance();
    salad.displayMode = static_cast<int>(state.range(0));
    salad.flagNoise = state.range(1) != 0;
    salad.autoUpdate = strokes != Strokes::Off;
    salad.needsUpdate = strokes != Strokes::Off;
    draw_frame();
    std::size_t vertices = 0;
    std::size_t triangles = 0;
    for (const Piece& piece : Core::instance().salad.pieces) {
        vertices += piece.surfaces[0].n_vertices();
        triangles += piece.surfaces[0].n_faces();
    }
    state.counters["pieces"] = static_cast<double>(Core::instance().salad.pieces.size());
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["strokes"] = static_cast<double>(Core::instance().salad.renderer.strokes.size());
    for (auto _ : state) {
        salad.needsUpdate = strokes == Strokes::Updated;
        draw();
    }
    salad.autoUpdate = false;
    salad.needsUpdate = false;
}

void BM_SaladFrame(benchmark::State& state) {
    salad_frame(state, Strokes::Off, FrameShapes[state.range(2)]);
}
void BM_SaladFrameBefore(benchmark::State& state) {
    salad_frame(state, Strokes::Off, FrameShapes[state.range(2)], draw_frame_before);
}
void BM_SaladFrameStrokes(benchmark::State& state) {
    salad_frame(state, Strokes::Drawn);
}
void BM_SaladFrameStrokeUpdate(benchmark::State& state) {
    salad_frame(state, Strokes::Updated);
}

void BM_SaladDragFrameStrokes(benchmark::State& state) {
    GLErrorWatch watch(state);
    SaladSetup setup(state, FrameShapes[state.range(1)]);
    if (!setup.ready)
        return;
    const bool everyFrame = state.range(0) == 0;
    Core& core = Core::instance();
    StateSalad& salad = StateSalad::instance();
    salad.displayMode = static_cast<int>(state.range(2));
    salad.flagNoise = false;
    salad.autoUpdate = true;
    salad.needsUpdate = true;
    draw_frame();
    Point at{Width / 3, Height / 2};
    core.rButtonDown = true;
    salad.OnRButtonDown(MK_RBUTTON, at);
    const std::size_t gathersBefore = core.saladDisplay.gathered();
    long frames = 0, updated = 0;
    // Wall time of the frames that re-projected and of those that recomputed.
    double reprojectedMs = 0.0, updatedMs = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        at.x += 4;
        salad.OnMouseMove(MK_RBUTTON, at);
        if (everyFrame)
            salad.needsUpdate = true;
        draw_frame();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++frames;
        const bool recomputed = !core.salad.renderer.reprojected();
        updated += recomputed ? 1 : 0;
        (recomputed ? updatedMs : reprojectedMs) += ms;
    }
    core.rButtonDown = false;
    salad.OnRButtonUp(0, at);
    state.counters["gathers"] = static_cast<double>(core.saladDisplay.gathered() - gathersBefore);
    state.counters["updated"] = frames > 0 ? static_cast<double>(updated) / static_cast<double>(frames) : 0.0;
    state.counters["updatedMs"] = updated > 0 ? updatedMs / static_cast<double>(updated) : 0.0;
    state.counters["otherMs"] = frames > updated ? reprojectedMs / static_cast<double>(frames - updated) : 0.0;
    salad.autoUpdate = false;
    salad.needsUpdate = false;
}

} // namespace

BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond)->UseRealTime();
// Arguments: display mode (1 faces, 2 edges, 3 both), noise on, and the
// salad: 0 the 20 pieces of 2 x 10^4 triangles, 1 20 of 10^4, 2 200 of 10^3.
BENCHMARK(BM_SaladFrame)
    ->Args({3, 0, 0})
    ->Args({1, 0, 0})
    ->Args({2, 0, 0})
    ->Args({3, 1, 0})
    ->Args({1, 0, 1})
    ->Args({1, 0, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The same frames by the path of before the kept buffers, row by row.
BENCHMARK(BM_SaladFrameBefore)
    ->Args({3, 0, 0})
    ->Args({1, 0, 1})
    ->Args({1, 0, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SaladFrameStrokes)->Args({3, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaladFrameStrokeUpdate)->Args({3, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
// Arguments: recomputed on every frame (0) or paced (1), the salad as for the
// frame rows, and the display mode.
BENCHMARK(BM_SaladDragFrameStrokes)
    ->ArgNames({"paced", "salad", "mode"})
    ->Args({0, 0, 3})
    ->Args({1, 0, 3})
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
