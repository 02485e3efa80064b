// Interactive frames off-screen (1024 x 768 framebuffer object, glFinish at
// the end of each frame) on the machine's OpenGL (llvmpipe under Xvfb):
// - Step 5 on a closed surface of range(0) triangles with 1000 painted
//   constraints: the frame of a cursor move (nothing changed: the model's
//   kept picture is copied), the frame of a paint stroke (a left-button move
//   through the state: the pick, one vertex painted, its records rewritten
//   and the picture repaired around it) and the frame of a view change (the
//   model drawn from the kept buffers);
// - Step 3's drag frame of a folded model of 4 wedges whose two layer wedges
//   hold range(0) triangles together, the fold shadow and a stroke in
//   progress; and the frame of a view change of the same model.
// The *Before rows draw the same frames the way the display drew them before
// it kept GL buffers (per-frame gathering, one GLUT sphere per marker); the
// *Lines rows from the kept buffers with the edges as lines and the markers
// as tessellated spheres, as before the edges went into the faces' pass.
// BM_Step3ViewChangeFrameFullShadow draws the fold shadow with every copy, also
// the one under the layer being cut, as before it was left out.
// BM_Step5ViewChangeSplit and BM_Step3ViewChangeSplit draw each part of a
// view-change frame alone.
// Goals: Step 5 <= 16 ms at 10^5 and <= 150 ms at 10^6; Step 3 <= 16 ms at 10^5;
// view changes of Steps 3 and 5 <= 33 ms at 10^5 and <= 200 ms at 10^6.
// Run under xvfb-run from the build tree's data directory.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include <GL/glew.h>

#include "app/core.h"
#include "app/drawing/faces_with_edges.h"
#include "app/drawing/fold_shadow.h"
#include "app/drawing/mesh_display.h"
#include "app/gl_startup.h"
#include "app/states/state_color.h"
#include "app/states/state_delete_face.h"
#include "bench/gl_error_watch.h"
#include "tests/app/frame_scenes.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_meshes.h"

namespace {

constexpr int Width = 1024;
constexpr int Height = 768;
constexpr int Markers = 1000;

// perRing x rings with 2 * perRing * rings triangles, about twice as many
// around as along.
Mesh0 sphere_of(long triangles) {
    const int rings =
        static_cast<int>(std::lround(std::sqrt(static_cast<double>(triangles) / 4.0)));
    const int perRing = static_cast<int>(triangles / (2 * rings));
    return test_meshes::ring_sphere(perRing, rings, 0.9);
}

std::unique_ptr<frame_scenes::FrameSetup> make_setup(benchmark::State& state) {
    // LUMIVO_BENCH_MALLOPT=1: the process-wide malloc tuning the program once
    // set to make per-frame gathering affordable, for comparison.
    static const bool tuned = [] {
        if (!std::getenv("LUMIVO_BENCH_MALLOPT"))
            return false;
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
        return true;
    }();
    state.counters["mallopt"] = tuned ? 1.0 : 0.0;
    Tamb::testing::GLTestContext* context = Tamb::testing::GLTestContext::instance();
    if (!context) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return nullptr;
    }
    context->makeCurrent();
    auto setup = std::make_unique<frame_scenes::FrameSetup>(context, Width, Height);
    if (!setup->ready()) {
        state.SkipWithError("framebuffer object incomplete");
        return nullptr;
    }
    return setup;
}

// The frames as drawn before the buffers were kept (frame_scenes.h), for a
// comparison under the same load.
enum class Drawing { Kept, Before, Lines, FullShadow };

void frame(Drawing drawing) {
    if (drawing == Drawing::Kept) {
        frame_scenes::draw_frame();
        return;
    }
    Core& core = Core::instance();
    if (drawing == Drawing::FullShadow) {
        frame_scenes::full_shadow_step3_frame(StateDeleteFace::instance());
        return;
    }
    if (drawing == Drawing::Lines) {
        if (core.state == &StateColor::instance())
            frame_scenes::lines_step5_frame(core.modeler.layers.front().surface, StateColor::instance());
        else
            frame_scenes::lines_step3_frame(StateDeleteFace::instance());
        return;
    }
    if (core.state == &StateColor::instance())
        frame_scenes::reference_step5_frame(core.modeler.layers.front().surface,
                                            StateColor::instance());
    else
        frame_scenes::reference_step3_frame(StateDeleteFace::instance());
}

// Alternates the camera between two eyes, so every frame draws the model.
void change_view(int frame) {
    Tamb::GLViewer& viewer = Core::instance().viewer;
    viewer.camera.eye[0] = frame % 2 == 0 ? 0.05 : -0.05;
    viewer.setCamera();
}

enum class Change { None, Paint, View };

void step5(benchmark::State& state, Change change, Drawing drawing = Drawing::Kept) {
    GLErrorWatch watch(state);
    ensure_glut();
    auto setup = make_setup(state);
    if (!setup)
        return;
    Mesh0 mesh = sphere_of(state.range(0));
    frame_scenes::color_by_position(mesh);
    frame_scenes::fix_evenly(mesh, Markers);
    state.counters["triangles"] = static_cast<double>(mesh.n_faces());
    frame_scenes::step5_scene(std::move(mesh));
    Mesh0& surface = Core::instance().modeler.layers.front().surface;
    frame_scenes::draw_frame();
    int frames = 0;
    // A paint stroke sweeps back and forth across the middle of the view.
    Core& core = Core::instance();
    core.lButtonDown = change == Change::Paint;
    for (auto _ : state) {
        if (change == Change::Paint) {
            const int step = frames % 200;
            const int x = Width / 4 + (step < 100 ? step : 200 - step) * Width / 200;
            StateColor::instance().OnMouseMove(0, {x, Height / 2 + (frames / 200) % 50});
        } else if (change == Change::View) {
            change_view(frames);
        }
        ++frames;
        frame(drawing);
    }
    core.lButtonDown = false;
    benchmark::DoNotOptimize(surface.n_vertices());
}

void BM_Step5Frame(benchmark::State& state) {
    step5(state, Change::None);
}
void BM_Step5PaintFrame(benchmark::State& state) {
    step5(state, Change::Paint);
}
void BM_Step5ViewChangeFrame(benchmark::State& state) {
    step5(state, Change::View);
}
void BM_Step5FrameBefore(benchmark::State& state) {
    step5(state, Change::None, Drawing::Before);
}
void BM_Step5ViewChangeFrameLines(benchmark::State& state) {
    step5(state, Change::View, Drawing::Lines);
}

// The parts of a Step 5 view-change frame, each alone (glFinish): the frame's
// own pass and markers, and the faces, lines and spheres drawn before.
void BM_Step5ViewChangeSplit(benchmark::State& state) {
    GLErrorWatch watch(state);
    ensure_glut();
    auto setup = make_setup(state);
    if (!setup)
        return;
    Mesh0 mesh = sphere_of(state.range(0));
    frame_scenes::color_by_position(mesh);
    frame_scenes::fix_evenly(mesh, Markers);
    frame_scenes::step5_scene(std::move(mesh));
    Core& core = Core::instance();
    const Mesh0& surface = core.modeler.layers.front().surface;
    MeshBufferCache& buffers = core.meshBuffers;
    const auto part = state.range(1);
    const char* const names[] = {"faces + edges, one pass",  "marker points",
                                 "faces (lit, two-sided)",   "faces (points only, culled)",
                                 "edges as smoothed lines",  "edges as aliased lines",
                                 "markers as 12x12 spheres", "clear only"};
    state.SetLabel(names[part]);
    int frames = 0;
    const auto drawPart = [&] {
        change_view(frames++);
        core.viewer.beginDraw();
        glPushAttrib(GL_ENABLE_BIT);
        glEnable(GL_LIGHTING);
        switch (part) {
        case 0:
            draw_mesh_colored_with_edges(core.viewer.modelView(), buffers, surface, 1.0, {0.0, 0.0, 0.0});
            break;
        case 1:
            draw_constraint_markers(core.viewer.modelView(), buffers, surface);
            break;
        case 2:
            draw_mesh_colored(core.viewer.modelView(), buffers, surface, 1.0);
            break;
        case 3:
            glDisable(GL_LIGHTING);
            draw_mesh_faces(core.viewer.modelView(), buffers, surface);
            break;
        case 4:
        case 5:
            glDisable(GL_LIGHTING);
            if (part == 5)
                glDisable(GL_LINE_SMOOTH);
            glColor3d(0.0, 0.0, 0.0);
            draw_mesh_edges(core.viewer.modelView(), buffers, surface);
            break;
        case 6: {
            const MeshBuffers& b = buffers.markers(surface);
            draw_record_elements(GL_TRIANGLES, b.markerVertexBuffer, b.markerIndexBuffer, 0, b.markerIndexCount,
                                 true, true, false);
            break;
        }
        default:
            break;
        }
        glPopAttrib();
        glFinish();
    };
    // The first frame builds the kept buffers: untimed, so that no repetition's
    // iteration count is chosen from a frame that is not the one measured.
    drawPart();
    for (auto _ : state)
        drawPart();
}

// Step 3's folded model of two layers of range(0) triangles together, 4 wedges.
void step3_scene(benchmark::State& state) {
    constexpr int wedges = 4;
    const double wedge = 2.0 * std::numbers::pi / wedges;
    // Two layers of half the triangles each: 2 * perRing * (rings - 1) faces.
    const long half = state.range(0) / 2;
    const int rings = static_cast<int>(std::lround(std::sqrt(static_cast<double>(half) / 2.0))) + 1;
    const int perRing = static_cast<int>(half / (2 * (rings - 1)));
    std::vector<Mesh0> layers;
    layers.push_back(test_meshes::ring_sphere_wedge(perRing, rings, wedge, 0.9));
    layers.push_back(test_meshes::ring_sphere_wedge(perRing, rings, wedge, 0.55));
    state.counters["triangles"] = static_cast<double>(layers[0].n_faces() + layers[1].n_faces());
    frame_scenes::step3_folded_scene(std::move(layers), wedges);
    Core::instance().viewer.camera.eye = {1.5, 2.0, 4.0};
    Core::instance().viewer.setCamera();
}

void step3(benchmark::State& state, Change change, Drawing drawing) {
    GLErrorWatch watch(state);
    auto setup = make_setup(state);
    if (!setup)
        return;
    step3_scene(state);
    frame_scenes::draw_frame();
    int frames = 0;
    for (auto _ : state) {
        if (change == Change::View) {
            Core::instance().viewer.camera.eye[0] = frames % 2 == 0 ? 1.55 : 1.45;
            Core::instance().viewer.setCamera();
        }
        ++frames;
        frame(drawing);
    }
}

void BM_Step3FoldedDragFrame(benchmark::State& state) {
    step3(state, Change::None, Drawing::Kept);
}
void BM_Step3ViewChangeFrame(benchmark::State& state) {
    step3(state, Change::View, Drawing::Kept);
}
void BM_Step3FoldedDragFrameBefore(benchmark::State& state) {
    step3(state, Change::None, Drawing::Before);
}
void BM_Step3ViewChangeFrameLines(benchmark::State& state) {
    step3(state, Change::View, Drawing::Lines);
}
void BM_Step3ViewChangeFrameFullShadow(benchmark::State& state) {
    step3(state, Change::View, Drawing::FullShadow);
}

// A positions-only program in the colour of the shadow, for the floor of
// the shadow's triangles; 0 when it does not link.
unsigned trivial_program() {
    const char* const vertex = "#version 130\nvoid main() { gl_Position = ftransform(); }\n";
    const char* const fragment = "#version 130\nvoid main() { gl_FragColor = vec4(0.0, 0.0, 0.0, 0.2); }\n";
    const GLuint program = glCreateProgram();
    for (const auto& [type, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE)
        return program;
    glDeleteProgram(program);
    return 0;
}

// The parts of a Step 3 view-change frame, each alone (glFinish). The shadow
// as the frame draws it (without the copy under the layer being cut) and
// with every copy (before), then the floors of every copy's triangles:
// through a trivial program, through the vertex stage only (every face
// culled) and without pixels (1-pixel scissor).
void BM_Step3ViewChangeSplit(benchmark::State& state) {
    GLErrorWatch watch(state);
    auto setup = make_setup(state);
    if (!setup)
        return;
    step3_scene(state);
    Core& core = Core::instance();
    MeshBufferCache& buffers = core.meshBuffers;
    const Mesh0& surface = core.modeler.layers.front().surface;
    const auto part = state.range(1);
    const char* const names[] = {"fold shadow, the covered copy left out", "faces + edges, one pass",
                                 "faces, then edges as smoothed lines", "fold shadow, every copy",
                                 "fold shadow, trivial program",        "fold shadow, vertex stage only",
                                 "fold shadow, no pixels"};
    state.SetLabel(names[part]);
    const unsigned program = part == 4 ? trivial_program() : 0;
    if (part == 4 && program == 0) {
        state.SkipWithError("trivial program does not link");
        return;
    }
    int frames = 0;
    const auto drawPart = [&] {
        core.viewer.camera.eye[0] = frames++ % 2 == 0 ? 1.55 : 1.45;
        core.viewer.setCamera();
        core.viewer.beginDraw();
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POLYGON_BIT | GL_SCISSOR_BIT);
        glLineWidth(1.0f);
        if (part == 0) {
            draw_fold_shadow(core.viewer.modelView(), buffers, core.modeler.layers, core.modeler.foldAngles.size(),
                             &surface);
        } else if (part >= 3) {
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_LIGHTING);
            glEnable(GL_BLEND);
            glColor4d(0.0, 0.0, 0.0, 0.2);
            if (part == 4)
                glUseProgram(program);
            if (part == 5) {
                glEnable(GL_CULL_FACE);
                glCullFace(GL_FRONT_AND_BACK);
            }
            if (part == 6) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(0, 0, 1, 1);
            }
            for (const Layer& layer : core.modeler.layers) {
                glPushMatrix();
                for (std::size_t i = 0; i < core.modeler.foldAngles.size(); ++i) {
                    draw_mesh_faces(Tamb::testing::currentModelView(), buffers, layer.surface);
                    glRotated(90.0, 0.0, 1.0, 0.0);
                }
                glPopMatrix();
            }
            glUseProgram(0);
        } else {
            glEnable(GL_LIGHTING);
            glColor3d(1.0, 1.0, 1.0);
            if (part == 1) {
                draw_mesh_shaded_with_edges(core.viewer.modelView(), buffers, surface, {0.0, 0.0, 0.0});
            } else {
                draw_mesh_shaded(core.viewer.modelView(), buffers, surface);
                glDisable(GL_LIGHTING);
                glColor3d(0.0, 0.0, 0.0);
                draw_mesh_edges(core.viewer.modelView(), buffers, surface);
            }
        }
        glPopAttrib();
        glFinish();
    };
    // Untimed first frame: it builds the kept buffers.
    drawPart();
    for (auto _ : state)
        drawPart();
    if (program != 0)
        glDeleteProgram(program);
}

} // namespace

BENCHMARK(BM_Step5Frame)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Step5FrameBefore)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Step5ViewChangeFrame)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Step5ViewChangeFrameLines)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Step5ViewChangeSplit)
    ->ArgsProduct({{100000}, {0, 1, 2, 3, 4, 5, 6, 7}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Step5PaintFrame)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Step3FoldedDragFrame)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Step3ViewChangeFrame)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Step3ViewChangeFrameFullShadow)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Step3ViewChangeFrameLines)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Step3ViewChangeSplit)
    ->ArgsProduct({{100000, 1000000}, {0, 1, 2, 3, 4, 5, 6}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Step3FoldedDragFrameBefore)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
