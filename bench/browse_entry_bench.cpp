// Browsing mode's entry on big models, today's path side by side with the
// one before the interior-colour input waited for the first cut
// (tests/app/browse_entry_before.h: the blurred surface split by copying, the
// input of both evaluators built at entry, the first frame uploading every
// record and index list of each mesh).
//
// BM_DropAndFirstCut: the drop of a mesh list written by the program's own
// XML writer, a two-sided blurred UV sphere of 500,002 vertices and 10^6
// faces, as the real program handles it (StateBrowse::load: the read, entry,
// then the first frame, 1024 x 768, off-screen, glFinish), and then the
// first z-slice through the middle (Enter in the mode, as the user cuts) and
// its frame. Each iteration runs in a child process of its own, which makes
// its OpenGL context, noise program and interior-colour evaluator first and
// only then starts measuring: drop_s, the drop's wall time; drop_peak_MB,
// the resident memory the drop added at its peak over what the process held
// before it, and drop_peak_per_file_byte, that over the file's size;
// cut_s, the cut's wall time with its frame; cut_peak_MB, the peak of the
// cut over what the process held before the drop, and held_MB, what it held
// when the cut began. The peak is reset through /proc/self/clear_refs; where
// that is refused, peak_reset is 0 and the figures are the peak so far.
// After the cut, to explain its time and memory: samples, its interior-colour
// points, and colours_s, their colours computed again; cpu_scene_s and
// cpu_scene_MB, the CPU evaluator's input built again (time, heap bytes);
// shell_MB, the heap bytes of a copy of one shell. The row "now, by stage"
// takes StateBrowse::load's steps one by one: read_s; the entry's split,
// split_s, and the rest of the entry, enter_rest_s; frame_s; and then
// second_frame_s, the same frame again from the kept buffers.
// Goals: drop_s <= 6, drop_peak_per_file_byte <= 3, cut_s <= 6.
//
// BM_EnterFromStep7: entering Browsing mode from Step 7 (its frame drawn
// first) on a variation-like scene of 10^5 faces together, a one-sided outer
// shell, a two-sided blurred layer and a hole, then the first frame: the
// wall time of entry and frame. Goal: no slower than before.
//
// Run under xvfb-run from the build tree's data directory.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/core.h"
#include "app/gl_startup.h"
#include "app/states/state_browse.h"
#include "app/states/state_synth_hrz.h"
#include "app/win_codes.h"
#include "bench/process_peak.h"
#include "browsing/files/mesh_list_files.h"
#include "browsing/scene.h"
#include "tests/app/browse_entry_before.h"
#include "tests/app/frame_scenes.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_meshes.h"

namespace {

namespace fs = std::filesystem;

constexpr int Width = 1024;
constexpr int Height = 768;

// 500 rings of 1000 and two poles: 2 (V - 2) = 10^6 faces.
constexpr int Stacks = 501;
constexpr int Slices = 1000;

// Colours and blur that vary over the surface (p on the unit sphere).
void paint(Mesh0& mesh) {
    for (const auto vh : mesh.vertices()) {
        const MeshPoint& p = mesh.point(vh);
        auto& data = mesh.data(vh);
        data.frontColor = {0.5 + 0.5 * p[0], 0.5 + 0.25 * p[1], 0.3 + 0.1 * p[2]};
        data.backColor = {0.2 + 0.3 * p[1], 0.7 - 0.2 * p[2], 0.5 + 0.5 * p[0]};
        data.blur = 0.01 + 0.005 * (p[0] + p[1]);
    }
}

fs::path bench_file() {
    return fs::temp_directory_path() /
           ("lumivo_browse_entry_bench_" + std::to_string(::getpid()) + ".xml");
}

// Written once, by the program's own writer.
const fs::path& big_file() {
    static const fs::path path = [] {
        Scene scene;
        Mesh0& mesh = scene.surfaces.emplace_back().mesh;
        mesh = test_meshes::build<Mesh0>(test_meshes::uv_sphere_shape(Stacks, Slices));
        mesh.isTwoSided = true;
        mesh.hasBlur = true;
        paint(mesh);
        const fs::path p = bench_file();
        save_mesh_list_xml(scene, p.string());
        return p;
    }();
    return path;
}

struct Cleanup {
    ~Cleanup() {
        std::error_code ignored;
        fs::remove(bench_file(), ignored);
    }
} const cleanup;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct DropFigures {
    double dropSeconds = 0.0;
    // The drop by stage (the "by stage" row only): the read, the entry, the frame.
    double readSeconds = 0.0;
    double splitSeconds = 0.0;
    double enterSeconds = 0.0;
    double frameSeconds = 0.0;
    double secondFrameSeconds = 0.0;
    double cutSeconds = 0.0;
    // Measured after the cut, to explain it: the interior colours of its
    // samples again, the CPU scene built again (time and heap bytes), and
    // the heap bytes of a copy of one shell.
    long samples = 0;
    double coloursSeconds = 0.0;
    double inputSeconds = 0.0;
    double inputBytes = 0.0;
    double shellBytes = 0.0;
    long baseKb = 0;
    long dropPeakKb = 0;
    long heldKb = 0;
    long cutPeakKb = 0;
    long faces = 0;
    long cutFaceFaces = 0;
    long glErrors = 0;
    bool reset = false;
    bool done = false;
};

long count_error_lines(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    long errors = 0;
    while (std::getline(in, line))
        if (line.rfind("OpenGL ERROR", 0) == 0 || line.rfind("Framebuffer ERROR", 0) == 0)
            ++errors;
    return errors;
}

// Heap bytes in use (malloc's arenas and its mapped blocks).
double heap_bytes() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

enum class Row { Before, Now, NowByStage };

// The figures that explain the cut, taken after it: its samples' colours
// again, the CPU scene again, a shell's copy.
void explain_cut(DropFigures& figures) {
    Core& core = Core::instance();
    Scene& scene = core.scene;
    std::vector<Tamb::Vec3d> points;
    for (const auto v : scene.cutFace.vertices())
        if (scene.cutFace.data(v).onBoundary == 0 && !scene.cutFace.is_isolated(v))
            points.push_back(toVec3d(scene.cutFace.point(v)));
    figures.samples = static_cast<long>(points.size());
    auto start = std::chrono::steady_clock::now();
    core.cut.pmvc.compute(core.cut.pmvcInput, points);
    figures.coloursSeconds = seconds_since(start);
    {
        PmvcInput probe;
        const double heap = heap_bytes();
        start = std::chrono::steady_clock::now();
        probe.build_rays(scene.surfaces, scene.box);
        figures.inputSeconds = seconds_since(start);
        figures.inputBytes = heap_bytes() - heap;
    }
    const double heap = heap_bytes();
    const Mesh0 shell(scene.surfaces.front().mesh);
    figures.shellBytes = heap_bytes() - heap;
}

// In the child: the context and the program's start-up, then the drop and
// the cut, each timed and its peak taken.
DropFigures drop_and_cut(Row row) {
    DropFigures figures;
    std::ostringstream console;
    std::streambuf* savedOut = std::cout.rdbuf(console.rdbuf());
    std::streambuf* savedErr = std::cerr.rdbuf(console.rdbuf());
    Tamb::testing::GLTestContext* context = Tamb::testing::GLTestContext::instance();
    if (context != nullptr) {
        context->makeCurrent();
        frame_scenes::FrameSetup frame(context, Width, Height);
        Core& core = Core::instance();
        StateBrowse& browse = StateBrowse::instance();
        core.state = &browse;
        if (frame.ready() && ensure_noise_program() && ensure_pmvc()) {
            Scene& scene = core.scene;
            scene.renderer.gl_init();
            scene.renderer.gl_resize(Width, Height);
            // The start-up's own allocations settle before the baseline.
            frame_scenes::draw_frame();
            ::malloc_trim(0);
            figures.reset = bench::reset_peak();
            figures.baseKb = bench::own_status_kb("VmRSS:");
            const std::string path = big_file().string();

            auto start = std::chrono::steady_clock::now();
            if (row == Row::Before) {
                browse_entry_before::load(path, "xml", browse);
                browse_entry_before::draw_uncut_frame(browse);
            } else if (row == Row::Now) {
                browse.load(path, "xml");
                frame_scenes::draw_frame();
            } else {
                // StateBrowse::load's steps one by one (no wait cursor here).
                load_mesh_list_xml(path, scene);
                figures.readSeconds = seconds_since(start);
                auto stage = std::chrono::steady_clock::now();
                // The entry's split, then the rest of it (nothing left to split).
                scene.split_blurred_surfaces();
                figures.splitSeconds = seconds_since(stage);
                stage = std::chrono::steady_clock::now();
                browse.enter();
                figures.enterSeconds = seconds_since(stage);
                stage = std::chrono::steady_clock::now();
                frame_scenes::draw_frame();
                figures.frameSeconds = seconds_since(stage);
            }
            figures.dropSeconds = seconds_since(start);
            if (row == Row::NowByStage) {
                // The same frame again, from the kept buffers: the drawing alone.
                const auto stage = std::chrono::steady_clock::now();
                frame_scenes::draw_frame();
                figures.secondFrameSeconds = seconds_since(stage);
            }
            figures.dropPeakKb = bench::own_status_kb("VmHWM:");
            for (const Surface& surface : scene.surfaces)
                figures.faces += static_cast<long>(surface.mesh.n_faces());

            ::malloc_trim(0);
            figures.reset = bench::reset_peak() && figures.reset;
            figures.heldKb = bench::own_status_kb("VmRSS:");
            core.cut.param.mode = 3;
            start = std::chrono::steady_clock::now();
            browse.OnKeyDown(VK_RETURN, 1, 0);
            frame_scenes::draw_frame();
            figures.cutSeconds = seconds_since(start);
            figures.cutPeakKb = bench::own_status_kb("VmHWM:");
            figures.cutFaceFaces = static_cast<long>(scene.cutFace.n_faces());
            figures.done = scene.cutDone && figures.cutFaceFaces > 0;
            if (figures.done)
                explain_cut(figures);
            for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
                ++figures.glErrors;
        }
    }
    std::cout.rdbuf(savedOut);
    std::cerr.rdbuf(savedErr);
    figures.glErrors += count_error_lines(console.str());
    return figures;
}

// A child process per run: its own context, its own peak.
DropFigures in_child(Row row) {
    DropFigures figures;
    int ends[2];
    if (::pipe(ends) != 0)
        return figures;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        figures = drop_and_cut(row);
        const bool sent =
            ::write(ends[1], &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
        ::_exit(sent ? 0 : 1);
    }
    ::close(ends[1]);
    DropFigures got;
    const bool received =
        child > 0 && ::read(ends[0], &got, sizeof got) == static_cast<ssize_t>(sizeof got);
    ::close(ends[0]);
    if (child > 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    return received ? got : DropFigures{};
}

void BM_DropAndFirstCut(benchmark::State& state) {
    const Row row = state.range(0) == 1   ? Row::Before
                    : state.range(0) == 0 ? Row::Now
                                          : Row::NowByStage;
    // Written by the parent, before any child: every child reads the same file.
    const double fileBytes = static_cast<double>(fs::file_size(big_file()));
    DropFigures worst;
    DropFigures sums;
    for (auto _ : state) {
        const DropFigures figures = in_child(row);
        if (!figures.done) {
            state.SkipWithError("no OpenGL context, or the drop or the cut failed");
            return;
        }
        if (figures.glErrors > 0) {
            state.SkipWithError("OpenGL errors");
            return;
        }
        state.SetIterationTime(figures.dropSeconds);
        sums.cutSeconds += figures.cutSeconds;
        sums.readSeconds += figures.readSeconds;
        sums.splitSeconds += figures.splitSeconds;
        sums.enterSeconds += figures.enterSeconds;
        sums.frameSeconds += figures.frameSeconds;
        sums.secondFrameSeconds += figures.secondFrameSeconds;
        sums.coloursSeconds += figures.coloursSeconds;
        sums.inputSeconds += figures.inputSeconds;
        if (figures.dropPeakKb - figures.baseKb > worst.dropPeakKb - worst.baseKb)
            worst = figures;
    }
    const double mb = 1024.0;
    const double dropPeak = static_cast<double>(worst.dropPeakKb - worst.baseKb) / mb;
    state.counters["file_MB"] = fileBytes / double(1 << 20);
    state.counters["faces"] = static_cast<double>(worst.faces);
    state.counters["drop_peak_MB"] = dropPeak;
    state.counters["drop_peak_per_file_byte"] = dropPeak * double(1 << 20) / fileBytes;
    state.counters["held_MB"] = static_cast<double>(worst.heldKb - worst.baseKb) / mb;
    state.counters["cut_peak_MB"] = static_cast<double>(worst.cutPeakKb - worst.baseKb) / mb;
    const double runs = static_cast<double>(state.iterations());
    state.counters["cut_s"] = sums.cutSeconds / runs;
    state.counters["cut_face_faces"] = static_cast<double>(worst.cutFaceFaces);
    state.counters["samples"] = static_cast<double>(worst.samples);
    state.counters["colours_s"] = sums.coloursSeconds / runs;
    state.counters["cpu_scene_s"] = sums.inputSeconds / runs;
    state.counters["cpu_scene_MB"] = worst.inputBytes / double(1 << 20);
    state.counters["shell_MB"] = worst.shellBytes / double(1 << 20);
    state.counters["peak_reset"] = worst.reset ? 1.0 : 0.0;
    if (row == Row::NowByStage) {
        state.counters["read_s"] = sums.readSeconds / runs;
        state.counters["split_s"] = sums.splitSeconds / runs;
        state.counters["enter_rest_s"] = sums.enterSeconds / runs;
        state.counters["frame_s"] = sums.frameSeconds / runs;
        state.counters["second_frame_s"] = sums.secondFrameSeconds / runs;
    }
    state.SetLabel(row == Row::Before ? "before" : row == Row::Now ? "now" : "now, by stage");
}

// A UV sphere of about n faces (twice as many slices as stacks).
Mesh0 sphere_of(long faces, double radius, test_meshes::SurfaceFlags flags = {}) {
    const int stacks =
        std::max(3, static_cast<int>(std::lround(std::sqrt(static_cast<double>(faces) / 4.0))));
    Mesh0 mesh = test_meshes::uv_sphere(stacks, 2 * stacks, radius, flags);
    paint(mesh);
    return mesh;
}

// The variation as Step 7 shows it (half, three tenths and a fifth of the
// faces), into a fresh vector as each synthesis gives one; `room` reserves
// the records the preparation splits into, as Step 7 does now.
void show_variation(Scene& scene, long faces, bool room) {
    std::vector<Mesh0> meshes;
    meshes.push_back(sphere_of(faces / 2, 1.0));
    meshes.push_back(sphere_of(3 * faces / 10, 0.6, {.twoSided = true}));
    meshes.back().hasBlur = true;
    meshes.push_back(sphere_of(faces / 5, 0.3, {.hole = true}));
    scene.surfaces = std::vector<Surface>();
    if (room)
        scene.surfaces.reserve(meshes.size() + 1);
    scene.surfaces.resize(meshes.size());
    for (std::size_t i = 0; i < meshes.size(); ++i)
        scene.surfaces[i].mesh = std::move(meshes[i]);
}

void BM_EnterFromStep7(benchmark::State& state) {
    const bool before = state.range(0) != 0;
    std::ostringstream console;
    std::streambuf* savedOut = std::cout.rdbuf(console.rdbuf());
    Tamb::testing::GLTestContext* context = Tamb::testing::GLTestContext::instance();
    if (context == nullptr) {
        std::cout.rdbuf(savedOut);
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    context->makeCurrent();
    auto frame = std::make_unique<frame_scenes::FrameSetup>(context, Width, Height);
    Core& core = Core::instance();
    StateBrowse& browse = StateBrowse::instance();
    if (!frame->ready() || !ensure_noise_program() || !ensure_pmvc()) {
        std::cout.rdbuf(savedOut);
        state.SkipWithError("no framebuffer object, noise program or evaluator");
        return;
    }
    const long faces = state.range(1);
    std::size_t shownFaces = 0;
    for (auto _ : state) {
        show_variation(core.scene, faces, !before);
        core.state = &StateSynthHrz::instance();
        frame_scenes::draw_frame();
        core.state = &browse;
        const auto start = std::chrono::steady_clock::now();
        if (before) {
            browse_entry_before::enter(browse);
            browse_entry_before::draw_uncut_frame(browse);
        } else {
            browse.enter();
            frame_scenes::draw_frame();
        }
        state.SetIterationTime(seconds_since(start));
        shownFaces = 0;
        for (const Surface& surface : core.scene.surfaces)
            shownFaces += surface.mesh.n_faces();
    }
    core.scene.surfaces.clear();
    frame.reset();
    std::cout.rdbuf(savedOut);
    if (count_error_lines(console.str()) > 0 || glGetError() != GL_NO_ERROR)
        state.SkipWithError("OpenGL errors");
    state.counters["faces"] = static_cast<double>(shownFaces);
    state.SetLabel(before ? "before" : "now");
}

} // namespace

// Before (1), then now (0), then now timed by stage (2). Registered first:
// its children must fork before this process makes a context of its own.
BENCHMARK(BM_DropAndFirstCut)
    ->Arg(1)
    ->Arg(0)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(3);
BENCHMARK(BM_EnterFromStep7)
    ->Args({1, 100000})
    ->Args({0, 100000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
