// The brush-stroke renderer on llvmpipe under Xvfb: update (silhouette
// extraction, id pass with the occluders, read-back, strokes, ribbons) and
// draw on a Scene of one sphere of about 10^5 vertices, smooth or with bumpy
// radii (many short silhouette chains), in a view of range(0) x range(1)
// device pixels rendered into a framebuffer object of that size.
// Run under xvfb-run from the build tree's data directory ("brush.png").
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/gl_error_watch.h"
#include "browsing/scene.h"
#include "browsing/strokes/silhouette_renderer_gl.h"
#include "tests/browsing/cut/cut_fixtures.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_meshes.h"
#include "tests/support/test_viewer_window.h"
#include "util/default_framebuffer.h"
#include "util/framebuffer_object.h"
#include "util/gl_viewer.h"
#include "util/random.h"
#include "util/renderbuffer_object.h"

namespace {

// 224 x 448 latitude-longitude sphere: 99,906 vertices.
Mesh0 bench_sphere(bool bumpy) { return test_meshes::shaded_uv_sphere(224, 448, bumpy); }

// A view of the given size: the context, a window reporting a framebuffer
// object of that size as its default one, the viewer on it, the Scene's
// renderer initialised and resized.
struct BenchView {
    BenchView(int width, int height, bool bumpy) : window(width, height, Tamb::testing::GLTestContext::instance()) {
        viewer.init(&window);
        viewFbo.init();
        viewColor.init();
        viewDepth.init();
        viewColor.allocate(GL_RGBA8, width, height);
        viewDepth.allocate(GL_DEPTH_COMPONENT, width, height);
        viewFbo.bind();
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, viewColor.id);
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, viewDepth.id);
        window.framebuffer = viewFbo.id;
        viewer.camera.eye = Tamb::Vec3d(0.3, 0.2, 5.0);
        viewer.resize(width, height);
        scene.surfaces.emplace_back();
        scene.surfaces.back().mesh = bench_sphere(bumpy);
        scene.renderer.gl_init();
        scene.renderer.gl_resize(width, height);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    ~BenchView() {
        scene.renderer.gl_deinit();
        window.framebuffer = 0;
        Tamb::bindDefaultFramebuffer();
        viewFbo.deinit();
        viewColor.deinit();
        viewDepth.deinit();
    }

    Tamb::testing::TestViewerWindow window;
    Tamb::GLViewer viewer;
    Tamb::FramebufferObject viewFbo;
    Tamb::RenderbufferObject viewColor;
    Tamb::RenderbufferObject viewDepth;
    Scene scene;
};

void report(benchmark::State& state, const BenchView& view) {
    std::size_t points = 0;
    for (const Tamb::Polyline3d& line : view.scene.renderer.lines) points += line.points.size();
    state.counters["vertices"] = static_cast<double>(view.scene.surfaces[0].mesh.n_vertices());
    state.counters["lines"] = static_cast<double>(view.scene.renderer.lines.size());
    state.counters["points"] = static_cast<double>(points);
    state.counters["strokes"] = static_cast<double>(view.scene.renderer.strokes.size());
}

// range(2): 0 update + draw, 1 update only, 2 draw only (of the last update),
// 3 a camera-drag frame between updates: an orbit step, the last update's
// strokes re-projected, draw (against 0: the stroke work of a drag frame
// that recomputes on every step).
void BM_SilhouetteRenderer(benchmark::State& state) {
    GLErrorWatch watch(state);
    if (!Tamb::testing::GLTestContext::instance()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const bool bumpy = state.range(3) != 0;
    BenchView view(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), bumpy);
    const long what = state.range(2);
    Tamb::srand(1);
    view.scene.renderer.update(view.scene, view.viewer);
    for (auto _ : state) {
        if (what == 3) {
            view.viewer.camera.orbit(0.01, 0.0);
            view.viewer.setCamera();
        }
        if (what == 3) view.scene.renderer.reproject(view.viewer);
        else if (what != 2) view.scene.renderer.update(view.scene, view.viewer);
        if (what != 1) view.scene.renderer.draw();
        glFinish();
    }
    report(state, view);
}
// Stages of one update, to see where its time goes: range(2) 0 silhouette
// extraction, 1 clear + occluders into the renderer's target, 2 the read-back.
void BM_UpdateStage(benchmark::State& state) {
    GLErrorWatch watch(state);
    if (!Tamb::testing::GLTestContext::instance()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    BenchView view(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(3) != 0);
    SilhouetteRenderer& r = view.scene.renderer;
    // The id pass's target gets its storage with the first update, as in the
    // program; timing its stages before that would time refused calls.
    Tamb::srand(1);
    view.scene.renderer.update(view.scene, view.viewer);
    if (r.gl().color.width == 0 || r.pixels.empty()) {
        state.SkipWithError("the renderer's target has no storage");
        return;
    }
    for (auto _ : state) {
        switch (state.range(2)) {
        case 0: {
            std::vector<Tamb::Polyline3d> lines;
            view.scene.extract_silhouettes(view.viewer.camera.eye, lines);
            benchmark::DoNotOptimize(lines.data());
            break;
        }
        case 1:
            // As in the id pass: both sides of every face occlude.
            r.gl().fbo.bind();
            glPushAttrib(GL_ENABLE_BIT);
            glDisable(GL_CULL_FACE);
            glDisable(GL_LIGHTING);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            view.scene.draw_occluders();
            glPopAttrib();
            glFinish();
            r.gl().fbo.unbind();
            break;
        default:
            r.gl().fbo.bind();
            glReadPixels(0, 0, r.width(), r.height(), GL_RGBA, GL_UNSIGNED_BYTE, r.pixels.data());
            glFinish();
            r.gl().fbo.unbind();
            break;
        }
    }
}
BENCHMARK(BM_UpdateStage)
    ->ArgNames({"w", "h", "stage", "bumpy"})
    ->Args({1280, 1024, 0, 0})
    ->Args({1280, 1024, 1, 0})
    ->Args({1280, 1024, 2, 0})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_SilhouetteRenderer)
    ->ArgNames({"w", "h", "part", "bumpy"})
    ->Args({1280, 1024, 0, 0})
    ->Args({1280, 1024, 1, 0})
    ->Args({1280, 1024, 2, 0})
    ->Args({1280, 1024, 3, 0})
    ->Args({1280, 1024, 0, 1})
    ->Args({1280, 1024, 3, 1})
    ->Args({800, 600, 0, 0})
    ->Args({800, 600, 0, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
