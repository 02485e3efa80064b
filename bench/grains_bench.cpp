// Grains at the sizes users reach, on one plain layer of about 720 vertices
// (area about 10, every face marked) with a 42-vertex grain template:
// - distribute_grains at spacing 0.05 (about 2.7k grains);
// - Step 7 at spacing 0.016 (about 26k grains): the peak resident memory
//   that two Enters, each with its frame, add to a child process, the program's way
//   against the way grains went to the scene before (a copy in the layer, one
//   in the variation's meshes, one in the scene, the previous variation kept
//   meanwhile);
// - Step 4's frame with about 2.7k placed grains, drawn from the one kept
//   buffer of all grains against one kept buffer per grain (the cache keeps 32).
// - Step 7's frame of that variation, from one kept buffer of all surfaces
//   against each surface gathered and drawn on its own.
// Goals: frame <= 16 ms; peak <= 1/2 of the old way's; distribute_grains
// <= 1/2 of 973 ms. Run under xvfb-run from the build tree's data directory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include <GL/glew.h>

#include "app/core.h"
#include "app/drawing/mesh_display.h"
#include "app/gl_startup.h"
#include "app/states/state_grain.h"
#include "app/states/state_synth_hrz.h"
#include "app/win_codes.h"
#include "bench/gl_error_watch.h"
#include "bench/grains_before.h"
#include "browsing/scene.h"
#include "modeling/grain_placement.h"
#include "modeling/layer.h"
#include "modeling/modeler.h"
#include "modeling/surface_sweeps.h"
#include "tests/app/frame_scenes.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_meshes.h"
#include "util/random.h"

namespace {

constexpr double Pi = std::numbers::pi;

// A closed revolution of about 720 vertices, area about 10.
Layer grain_layer() {
    Layer layer;
    constexpr int verticalPoints = 26;
    for (int i = 0; i < verticalPoints; ++i) {
        const double s = static_cast<double>(i) / (verticalPoints - 1);
        layer.verticalProfile.points.push_back({0.9 * std::sin(Pi * s), 2.1 * s});
    }
    layer.verticalProfile.points.front()[0] = 0.0;
    layer.verticalProfile.points.back()[0] = 0.0;
    Tamb::Polyline2d polar;
    polar.closed = true;
    constexpr int samples = 30;
    for (int i = 0; i < samples; ++i) {
        const double theta = 2.0 * Pi * i / samples;
        polar.points.push_back({1.0 + 0.1 * std::sin(3.0 * theta), theta});
    }
    layer.polarProfiles = {polar};
    layer.levelSet = sweep_profile(polar, layer);
    layer.surface = Mesh0::from_level_set(layer.levelSet);
    for (const auto f : layer.surface.faces())
        layer.surface.data(f).grainMark = true;

    // Two outline curves of 10 points meeting at both ends, a 5-point cross-
    // section: 8 rings of 5 and two apexes, 42 vertices, box diagonal ~0.09.
    layer.hasGrain = true;
    LayerGrain& grain = layer.grain;
    constexpr int n = 10;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        const double bulge = 0.02 * std::sin(Pi * t);
        grain.curveA.points.push_back({0.06 * t, -bulge});
        grain.curveB.points.push_back({0.06 * t, bulge});
    }
    grain.horizontalCurve.points = {{0.0, 0.0}, {0.3, 0.4}, {0.7, 0.4}, {1.0, 0.0}, {0.5, -0.3}};
    grain.horizontalCurve.closed = true;
    layer.build_grain_mesh();
    grain.surface = Mesh0::from_level_set(grain.levelSet);
    grain.surface.update_boundary();
    return layer;
}

// Interleaved, so both rows see the same load.
void BM_DistributeGrains(benchmark::State& state) {
    const bool before = state.range(0) != 0;
    Layer layer = grain_layer();
    layer.grain.spacing = 0.05;
    Tamb::srand(1);
    for (auto _ : state) {
        if (before)
            grains_before::distribute(layer, layer.surface);
        else
            layer.distribute_grains(layer.surface);
    }
    state.SetLabel(before ? "before" : "now");
    state.counters["grains"] = static_cast<double>(layer.grainInstances.size());
    state.counters["template vertices"] = static_cast<double>(layer.grain.surface.n_vertices());
    state.counters["layer vertices"] = static_cast<double>(layer.surface.n_vertices());
    state.counters["predicted KB per grain"] = placed_grain_bytes(layer.grain.surface) / 1000.0;
    state.counters["predicted grains"] =
        predict_grain_placement(layer.surface, layer.grain.surface, layer.grain.spacing).grains;
}
BENCHMARK(BM_DistributeGrains)->Arg(0)->Arg(1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

long resident_kb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Step 7's entry and one Enter of a plain model whose layer carries the grain,
// as the program makes them (the state's Enter: the previous variation goes
// first, the grains are moved on) or as they were made before: the previous
// variation kept until the new one is shown, the layer's grains copied into
// the variation's meshes and every mesh copied into the scene.
void step7_in_child(bool before, int out) {
    Core& core = Core::instance();
    Modeler& modeler = core.modeler;
    modeler.layers = {grain_layer()};
    modeler.layers[0].grain.spacing = 0.016;
    modeler.build_pyramids();
    // The frame after each Enter counts too: its kept buffer holds every grain.
    Tamb::testing::GLTestContext* context = Tamb::testing::GLTestContext::instance();
    if (!context)
        _exit(1);
    context->makeCurrent();
    frame_scenes::FrameSetup setup(context, 1024, 768);
    core.state = &StateSynthHrz::instance();
    Tamb::srand(1);
    const long base = resident_kb();
    std::size_t grains = 0;
    for (int enter = 0; enter < 2; ++enter) {
        if (!before) {
            StateSynthHrz::instance().OnKeyDown(VK_RETURN, 1, 0);
            grains = core.scene.surfaces.size() - 1;
            frame_scenes::draw_frame();
            continue;
        }
        std::vector<Mesh0> meshes;
        modeler.synthesize(meshes);
        Layer& layer = modeler.layers[0];
        layer.grainInstances.assign(meshes.begin() + 1, meshes.end());
        core.scene.surfaces.clear();
        core.scene.surfaces.resize(meshes.size());
        for (std::size_t i = 0; i < meshes.size(); ++i)
            core.scene.surfaces[i].mesh = std::move(meshes[i]);
        grains = layer.grainInstances.size();
        meshes.clear();
        core.viewer.beginDraw();
        for (const Surface& surface : core.scene.surfaces)
            draw_surface_translucent(surface, 0.75);
        glFinish();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double figures[2] = {static_cast<double>(usage.ru_maxrss - base) / 1024.0, static_cast<double>(grains)};
    if (write(out, figures, sizeof figures) != static_cast<ssize_t>(sizeof figures))
        _exit(1);
    _exit(0);
}

// One iteration: a child process per row, so that each has its own peak.
void BM_Step7EnterPeakMemory(benchmark::State& state) {
    const bool before = state.range(0) != 0;
    double figures[2] = {0.0, 0.0};
    for (auto _ : state) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(pipeEnds[0]);
            step7_in_child(before, pipeEnds[1]);
        }
        close(pipeEnds[1]);
        const bool read_all = read(pipeEnds[0], figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
        close(pipeEnds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!read_all) {
            state.SkipWithError("the child gave no figures");
            return;
        }
    }
    state.SetLabel(before ? "before" : "now");
    state.counters["peak MB"] = figures[0];
    state.counters["grains"] = figures[1];
}
BENCHMARK(BM_Step7EnterPeakMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Step 4's marking frame off-screen (1024 x 768, glFinish) with the grains of
// a sphere of radius 0.9 (area 10.2) at spacing 0.05, each a 42-vertex ball,
// the camera alternating between two eyes: now from the grains' one kept
// buffer with the edges in the faces' pass; before (1) with one kept buffer
// per grain; lines (2) from the one buffer with the edges as lines; floor (3)
// only the grains' faces, unlit, back faces culled: what the triangles cost.
void BM_Step4Frame(benchmark::State& state) {
    const bool before = state.range(0) == 1;
    const bool lines = state.range(0) == 2;
    const bool floor = state.range(0) == 3;
    GLErrorWatch watch(state);
    ensure_glut();
    Tamb::testing::GLTestContext* context = Tamb::testing::GLTestContext::instance();
    if (!context) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    context->makeCurrent();
    frame_scenes::FrameSetup setup(context, 1024, 768);
    if (!setup.ready()) {
        state.SkipWithError("framebuffer object incomplete");
        return;
    }
    const std::size_t grains = frame_scenes::step4_scene(test_meshes::ring_sphere(36, 24, 0.9),
                                                         test_meshes::ring_sphere(8, 5, 0.03), 0.05);
    Core& core = Core::instance();
    int frame = 0;
    const auto drawFrame = [&] {
        core.viewer.camera.eye = {frame % 2 == 0 ? 0.05 : -0.05, 0.0, 3.0};
        core.viewer.setCamera();
        ++frame;
        if (before)
            frame_scenes::reference_step4_frame(StateGrain::instance());
        else if (lines)
            frame_scenes::lines_step4_frame(StateGrain::instance());
        else if (floor) {
            core.viewer.beginDraw();
            glPushAttrib(GL_ENABLE_BIT);
            glDisable(GL_LIGHTING);
            glEnable(GL_CULL_FACE);
            draw_meshes_shaded(core.viewer.modelView(), core.meshBuffers, core.modeler.layers.front().grainInstances);
            glPopAttrib();
            glFinish();
        } else
            frame_scenes::draw_frame();
    };
    // The first frame builds the kept buffers: untimed, so that no repetition's
    // iteration count is chosen from a frame that is not the one measured.
    drawFrame();
    const std::size_t rebuilds = core.meshBuffers.rebuilds();
    for (auto _ : state)
        drawFrame();
    state.SetLabel(before ? "before" : lines ? "lines" : floor ? "floor" : "now");
    state.counters["grains"] = static_cast<double>(grains);
    state.counters["rebuilds per frame"] =
        static_cast<double>(core.meshBuffers.rebuilds() - rebuilds) / std::max(frame - 1, 1);
    core.modeler.layers.clear();
}
BENCHMARK(BM_Step4Frame)
    ->Arg(0)
    ->Arg(2)
    ->Arg(1)
    ->Arg(3)
    ->Arg(0)
    ->Arg(2)
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond);

// Step 7's frame of the variation with about 26k grains (1024 x 768,
// glFinish): now every surface from one kept buffer, before each surface's
// batch gathered and drawn on its own.
void BM_Step7Frame(benchmark::State& state) {
    const bool before = state.range(0) != 0;
    GLErrorWatch watch(state);
    Tamb::testing::GLTestContext* context = Tamb::testing::GLTestContext::instance();
    if (!context) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    context->makeCurrent();
    frame_scenes::FrameSetup setup(context, 1024, 768);
    if (!setup.ready()) {
        state.SkipWithError("framebuffer object incomplete");
        return;
    }
    Core& core = Core::instance();
    core.modeler.layers = {grain_layer()};
    core.modeler.layers[0].grain.spacing = 0.016;
    core.modeler.build_pyramids();
    Tamb::srand(1);
    StateSynthHrz::instance().OnKeyDown(VK_RETURN, 1, 0);
    core.state = &StateSynthHrz::instance();
    int frame = 0;
    for (auto _ : state) {
        core.viewer.camera.eye = {frame % 2 == 0 ? 0.05 : -0.05, 1.0, 4.0};
        core.viewer.setCamera();
        ++frame;
        if (!before) {
            frame_scenes::draw_frame();
            continue;
        }
        core.viewer.beginDraw();
        for (const Surface& surface : core.scene.surfaces)
            draw_surface_translucent(surface, 0.75);
        glFinish();
    }
    state.SetLabel(before ? "before" : "now");
    state.counters["surfaces"] = static_cast<double>(core.scene.surfaces.size());
    core.scene.surfaces.clear();
    core.modeler.layers.clear();
}
BENCHMARK(BM_Step7Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
