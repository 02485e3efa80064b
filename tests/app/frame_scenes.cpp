/*
 * Sets up an off-screen GL target, builds Step 3, 4 and 5 scenes in the Core singleton, and draws
 * frames for the picture tests to compare. FrameSetup points the viewer at a window whose
 * framebuffer is the off-screen target and initialises GL. Its destructor releases the kept
 * buffers and model image, clears the layers and restores the saved state. The scene builders
 * replace Core's layers, set up a state singleton and make it current; they read the window's
 * client size, so they need a live FrameSetup. draw_frame draws through that state, reference_*
 * functions draw the same picture from batches gathered on every call, and lines_* and
 * full_shadow_* functions draw it from the kept buffers; each ends with glFinish so read() sees
 * the finished picture.
 */
#include "frame_scenes.h"

#include <GL/glew.h>

#include <GL/freeglut.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

#include "app/core.h"
#include "app/drawing/browse_drawing.h"
#include "app/drawing/faces_with_edges.h"
#include "app/drawing/mesh_display.h"
#include "app/gl_startup.h"
#include "app/states/state_color.h"
#include "app/states/state_delete_face.h"
#include "app/states/state_grain.h"
#include "tests/support/gl_test_context.h"
#include "util/random.h"

namespace frame_scenes {

OffscreenTarget::OffscreenTarget(int width, int height) : width_(width), height_(height) {
    // complete_ keeps whether the framebuffer allocation succeeded, so the result can be checked
    // after construction.
    complete_ = target_.allocate(width, height);
}

OffscreenTarget::~OffscreenTarget() {
    // Binds the default framebuffer before releasing, so the context is not left bound to a
    // framebuffer being deleted.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    target_.release();
}

std::vector<unsigned char> OffscreenTarget::read() const {
    // Four bytes per pixel for RGBA; at 320 by 240 that is 307200 bytes, with rows from the bottom
    // of the picture up, as glReadPixels returns them.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width_) *
                                      static_cast<std::size_t>(height_) * 4);
    // Waits until all queued drawing has finished, so the read sees the complete frame.
    glFinish();
    // Packs rows with no padding, so the vector's size matches width * height * 4 for any width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

FrameSetup::FrameSetup(Tamb::testing::GLTestContext* context, int width, int height)
    : window(width, height, context), target(width, height), previousState(Core::instance().state) {
    Core& core = Core::instance();
    // The viewer's drawing goes into the off-screen framebuffer instead of a screen window.
    window.framebuffer = target.framebuffer();
    core.viewer.wnd = &window;
    // A default camera, so an eye left by an earlier test does not carry over.
    core.viewer.camera = Tamb::Camera{};
    core.viewer.makeCurrent();
    core.viewer.initGL();
    init_gl_state();
    core.viewer.resize(width, height);
    core.viewer.setCamera();
}

FrameSetup::~FrameSetup() {
    Core& core = Core::instance();
    // Releases everything the frames built and detaches the window, so the next test starts from
    // an empty Core.
    core.meshBuffers.release();
    core.browseDisplay.release();
    core.modelImage.release();
    core.modeler.layers.clear();
    core.viewer.wnd = nullptr;
    core.state = previousState;
}

void color_by_position(Mesh0& mesh) {
    for (const auto vh : mesh.vertices()) {
        const MeshPoint p = mesh.point(vh);
        auto& d = mesh.data(vh);
        // Maps each coordinate in [-1, 1] to a channel in [0, 1]; for p = (0, 0.9, 0) front is
        // (0.5, 0.95, 0.5) and back is (0.05, 0.5, 0.5).
        d.frontColor = {0.5 + 0.5 * p[0], 0.5 + 0.5 * p[1], 0.5 - 0.5 * p[2]};
        d.backColor = {0.5 - 0.5 * p[1], 0.5 + 0.5 * p[2], 0.5 + 0.5 * p[0]};
    }
    // The bump makes kept buffers built from the old colours be rebuilt.
    mesh.displayRevision.bump();
}

void fix_evenly(Mesh0& mesh, int count) {
    const auto n = static_cast<long long>(mesh.n_vertices());
    for (int i = 0; i < count && n > 0; ++i) {
        // Spreads the marked vertices evenly over the indices; with 864 vertices and 80 markers, i
        // = 1 gives index 10. The product is taken in long long so that n * i cannot overflow int.
        // A count of zero marks nothing.
        auto& d = mesh.data(Mesh0::VertexHandle(static_cast<int>((n * i) / count)));
        // On a two-sided mesh the side cycles 0, 1, 2: front only, back only, then both. A
        // one-sided mesh gets front markers only.
        const int side = mesh.isTwoSided ? i % 3 : 0;
        d.frontFixed = side != 1;
        d.backFixed = mesh.isTwoSided && side != 0;
    }
    mesh.displayRevision.bump();
}

void step5_scene(Mesh0 surface) {
    Core& core = Core::instance();
    core.modeler.layers.clear();
    core.modeler.layers.emplace_back().surface = std::move(surface);
    StateColor& state = StateColor::instance();
    state.mode = StateColor::Paint;
    state.currentMesh = 0;
    state.paintColor = {0.9, 0.2, 0.1};
    // The cursor sits at 40 % across and 60 % up the client area, (128, 144) at 320 by 240.
    state.cursor = {0.4 * core.viewer.wnd->clientWidth(), 0.6 * core.viewer.wnd->clientHeight()};
    core.state = &state;
    glLineWidth(1.0f);
    // The point size sets the size of the cursor point drawn by draw_cursor.
    glPointSize(15.0f);
}

void step3_folded_scene(std::vector<Mesh0> layerWedges, int wedges) {
    Core& core = Core::instance();
    Modeler& modeler = core.modeler;
    modeler.layers.clear();
    for (Mesh0& wedge : layerWedges) {
        Layer& layer = modeler.layers.emplace_back();
        layer.type = FOLDED_REVOLUTION;
        layer.surface = std::move(wedge);
    }
    modeler.foldMode = 1;
    // Evenly spaced fold angles in radians; five wedges give 0, 2π/5, 4π/5 and so on.
    modeler.foldAngles.assign(static_cast<std::size_t>(wedges), 0.0);
    for (int i = 0; i < wedges; ++i)
        modeler.foldAngles[static_cast<std::size_t>(i)] = 2.0 * std::numbers::pi * i / wedges;
    StateDeleteFace& state = StateDeleteFace::instance();
    state.currentMesh = 0;
    state.stroke.points.clear();
    state.strokeFar.clear();
    const int w = core.viewer.wnd->clientWidth();
    const int h = core.viewer.wnd->clientHeight();
    // Thirty stroke points on a diagonal. At 320 by 240, x runs from 80 to 234 and y from 80 to
    // 157. strokeFar holds each point unprojected by the viewer.
    for (int i = 0; i < 30; ++i) {
        const int x = w / 4 + i * w / 60;
        const int y = h / 3 + i * h / 90;
        state.stroke.points.emplace_back(static_cast<double>(x), static_cast<double>(y));
        state.strokeFar.push_back(core.viewer.unproject(x, y));
    }
    core.state = &state;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

namespace {

// Step 5's cursor point over the model.
void draw_cursor(const StateColor& state) {
    const int width = Core::instance().viewer.wnd->clientWidth();
    const int height = Core::instance().viewer.wnd->clientHeight();
    // Draws in window pixels with an orthographic projection and identity model view. Depth
    // testing is off, so the point lies over the model. Both matrices are pushed and popped.
    // Lighting is left off; the caller's glPopAttrib restores it.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3d(state.paintColor[0], state.paintColor[1], state.paintColor[2]);
    glBegin(GL_POINTS);
    glVertex2d(state.cursor[0], state.cursor[1]);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
}

} // namespace

// Step 5's Paint frame as drawn before: per-frame batches, one GLUT sphere per
// marker, the cursor point.
void reference_step5_frame(const Mesh0& mesh, const StateColor& state) {
    Core& core = Core::instance();
    core.viewer.beginDraw();
    // Pushing GL_ENABLE_BIT lets the function switch lighting freely and hand back the caller's
    // enables.
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_LIGHTING);
    // The faces are gathered from the mesh on every call and emitted from client arrays, unlike
    // the kept buffers.
    draw_two_sided_arrays(Tamb::testing::currentModelView(), gather_two_sided_arrays(mesh, false));
    glDisable(GL_LIGHTING);
    glColor3d(0.0, 0.0, 0.0);
    draw_edge_batch(Tamb::testing::currentModelView(), gather_edges(mesh));
    glEnable(GL_LIGHTING);
    // Marker spheres have radius 0.0125 and 12 slices and stacks.
    const double r = 0.0125;
    auto sphere = [r](const Tamb::Vec3d& c, const Tamb::Vec3d& color) {
        glColor3d(color[0], color[1], color[2]);
        glPushMatrix();
        glTranslated(c[0], c[1], c[2]);
        glutSolidSphere(r, 12, 12);
        glPopMatrix();
    };
    for (const auto v : mesh.vertices()) {
        const auto& d = mesh.data(v);
        const Tamb::Vec3d p = toVec3d(mesh.point(v));
        // Interior vertices of a two-sided mesh get a sphere lifted one radius off each fixed side
        // along the normal. Boundary vertices and one-sided meshes get a front sphere centred on
        // the vertex.
        if (mesh.isTwoSided && !d.boundary) {
            const Tamb::Vec3d n = toVec3d(mesh.normal(v));
            if (d.frontFixed)
                sphere(p + r * n, d.frontColor);
            if (d.backFixed)
                sphere(p - r * n, d.backColor);
        } else if (d.frontFixed) {
            sphere(p, d.frontColor);
        }
    }
    draw_cursor(state);
    glPopAttrib();
    glFinish();
}

// Step 3's frame as drawn before: the shadow gathered once per wedge.
void reference_step3_frame(const StateDeleteFace& state) {
    Core& core = Core::instance();
    const Modeler& modeler = core.modeler;
    core.viewer.beginDraw();
    // GL_LINE_BIT lets the function leave line widths 1 and 5 behind safely.
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    // The shadow is black at alpha 0.2, blended and drawn without depth. Each layer is drawn once
    // per wedge and rotated 360/wedges degrees about y between copies; with five wedges that is 72
    // degrees.
    glColor4d(0.0, 0.0, 0.0, 0.2);
    const std::size_t wedges = modeler.foldAngles.size();
    for (const Layer& layer : modeler.layers) {
        glPushMatrix();
        for (std::size_t i = 0; i < wedges; ++i) {
            // The faces are gathered again for every copy, as the old display did.
            draw_triangle_batch(Tamb::testing::currentModelView(), gather_faces(layer.surface));
            glRotated(360.0 / static_cast<double>(wedges), 0.0, 1.0, 0.0);
        }
        glPopMatrix();
    }
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    // currentMesh selects the one layer drawn shaded with edges over the shadow.
    const Mesh0& surface = modeler.layers[static_cast<std::size_t>(state.currentMesh)].surface;
    glColor3d(1.0, 1.0, 1.0);
    draw_triangle_batch(Tamb::testing::currentModelView(), gather_shaded(surface));
    glDisable(GL_LIGHTING);
    glColor3d(0.0, 0.0, 0.0);
    glLineWidth(1.0f);
    draw_edge_batch(Tamb::testing::currentModelView(), gather_edges(surface));
    glLineWidth(5.0f);
    // The stroke is drawn without depth testing, 5 pixels wide, so it shows over the model.
    glDisable(GL_DEPTH_TEST);
    glColor3d(1.0, 0.0, 0.0);
    glBegin(GL_LINE_STRIP);
    for (const Tamb::Vec3d& p : state.strokeFar)
        glVertex3d(p[0], p[1], p[2]);
    glEnd();
    glPopAttrib();
    glFinish();
}

std::size_t step4_scene(Mesh0 surface, Mesh0 grainTemplate, double spacing) {
    Core& core = Core::instance();
    core.modeler.layers.clear();
    Layer& layer = core.modeler.layers.emplace_back();
    for (const auto f : surface.faces())
        surface.data(f).grainMark = true;
    layer.surface = std::move(surface);
    layer.hasGrain = true;
    layer.grain.surface = std::move(grainTemplate);
    layer.grain.spacing = spacing;
    // A fixed seed gives the same grain placement on every run.
    Tamb::srand(7);
    layer.distribute_grains(layer.surface);
    StateGrain& state = StateGrain::instance();
    state.mode = StateGrain::Mark;
    state.currentLayer = 0;
    state.stroke.points.clear();
    state.strokeFar.clear();
    core.state = &state;
    glLineWidth(1.0f);
    // The count of placed grains, which the test checks against its minimum.
    return layer.grainInstances.size();
}

// Step 4's marking frame as drawn before: every placed grain on its own,
// faces then edges, each from its own kept buffers.
void reference_step4_frame(const StateGrain& state) {
    Core& core = Core::instance();
    const Layer& layer = core.modeler.layers[static_cast<std::size_t>(state.currentLayer)];
    core.viewer.beginDraw();
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    glEnable(GL_LIGHTING);
    MeshBatch batch;
    const Mesh0& mesh = layer.surface;
    for (const auto f : mesh.faces()) {
        // Marked faces are red, the others white.
        const Tamb::Vec3d color = mesh.data(f).grainMark ? Tamb::Vec3d{1.0, 0.0, 0.0} : Tamb::Vec3d{1.0, 1.0, 1.0};
        // Each face is emitted twice, the second time with its corners reversed and its normal
        // negated, so both sides are lit.
        for (const bool reverse : {false, true})
            for (const auto v : face_loop_corners(mesh, f, reverse)) {
                const Tamb::Vec3d n = toVec3d(mesh.normal(v));
                batch.addColor(color, 1.0);
                batch.addNormal(reverse ? -1.0 * n : n);
                batch.addPosition(toVec3d(mesh.point(v)));
            }
    }
    draw_triangle_batch(Tamb::testing::currentModelView(), batch);
    glDisable(GL_LIGHTING);
    glLineWidth(1.0f);
    glColor3d(0.0, 0.0, 0.0);
    MeshBufferCache& buffers = Core::instance().meshBuffers;
    draw_mesh_edges(Tamb::testing::currentModelView(), buffers, mesh);
    glEnable(GL_LIGHTING);
    // Each grain is drawn on its own from its own cache entry, faces and then edges.
    for (const Mesh0& grain : layer.grainInstances) {
        glEnable(GL_LIGHTING);
        glColor3d(1.0, 1.0, 1.0);
        draw_mesh_shaded(Tamb::testing::currentModelView(), buffers, grain);
        glDisable(GL_LIGHTING);
        glColor3d(0.0, 0.0, 0.0);
        draw_mesh_edges(Tamb::testing::currentModelView(), buffers, grain);
    }
    glLineWidth(5.0f);
    glPopAttrib();
    glFinish();
}


void lines_step5_frame(const Mesh0& mesh, const StateColor& state) {
    MeshBufferCache& buffers = Core::instance().meshBuffers;
    Core::instance().viewer.beginDraw();
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_LIGHTING);
    // The Step 5 picture from the kept buffers with separate passes: coloured faces, black edges,
    // then the marker triangles.
    draw_mesh_colored(Tamb::testing::currentModelView(), buffers, mesh, 1.0);
    glDisable(GL_LIGHTING);
    glColor3d(0.0, 0.0, 0.0);
    draw_mesh_edges(Tamb::testing::currentModelView(), buffers, mesh);
    glEnable(GL_LIGHTING);
    const MeshBuffers& b = buffers.markers(mesh);
    {
        // The braces end the RelativeModelView before the cursor is drawn.
        const RelativeModelView markers(Tamb::testing::currentModelView(), b.markerOrigin);
        draw_record_elements(GL_TRIANGLES, b.markerVertexBuffer, b.markerIndexBuffer, 0, b.markerIndexCount, true,
                             true, false);
    }
    draw_cursor(state);
    glPopAttrib();
    glFinish();
}

namespace {

// The fold shadow with every copy of every layer, from the kept buffers.
void full_fold_shadow() {
    // The same shadow as in reference_step3_frame, but each copy is drawn from the cache entry of
    // its layer. Lighting and depth are switched back on at the end; blending is switched off.
    Core& core = Core::instance();
    const Modeler& modeler = core.modeler;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glColor4d(0.0, 0.0, 0.0, 0.2);
    const std::size_t wedges = modeler.foldAngles.size();
    for (const Layer& layer : modeler.layers) {
        glPushMatrix();
        for (std::size_t i = 0; i < wedges; ++i) {
            draw_mesh_faces(Tamb::testing::currentModelView(), core.meshBuffers, layer.surface);
            glRotated(360.0 / static_cast<double>(wedges), 0.0, 1.0, 0.0);
        }
        glPopMatrix();
    }
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

void draw_stroke(const StateDeleteFace& state) {
    // Changes line width and enables without restoring them; the callers' glPopAttrib undoes this.
    glLineWidth(5.0f);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glColor3d(1.0, 0.0, 0.0);
    glBegin(GL_LINE_STRIP);
    for (const Tamb::Vec3d& p : state.strokeFar)
        glVertex3d(p[0], p[1], p[2]);
    glEnd();
}

} // namespace

void full_shadow_step3_frame(const StateDeleteFace& state) {
    Core& core = Core::instance();
    core.viewer.beginDraw();
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    full_fold_shadow();
    glColor3d(1.0, 1.0, 1.0);
    glLineWidth(1.0f);
    // Faces and black edges in the one pass of draw_mesh_shaded_with_edges.
    draw_mesh_shaded_with_edges(Tamb::testing::currentModelView(), core.meshBuffers,
                                core.modeler.layers[static_cast<std::size_t>(state.currentMesh)].surface,
                                {0.0, 0.0, 0.0});
    draw_stroke(state);
    glPopAttrib();
    glFinish();
}

void lines_step3_frame(const StateDeleteFace& state) {
    Core& core = Core::instance();
    const Modeler& modeler = core.modeler;
    MeshBufferCache& buffers = core.meshBuffers;
    core.viewer.beginDraw();
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    full_fold_shadow();
    const Mesh0& surface = modeler.layers[static_cast<std::size_t>(state.currentMesh)].surface;
    glColor3d(1.0, 1.0, 1.0);
    // The same frame as full_shadow_step3_frame, with the edges drawn as a separate line pass.
    draw_mesh_shaded(Tamb::testing::currentModelView(), buffers, surface);
    glDisable(GL_LIGHTING);
    glColor3d(0.0, 0.0, 0.0);
    glLineWidth(1.0f);
    draw_mesh_edges(Tamb::testing::currentModelView(), buffers, surface);
    draw_stroke(state);
    glPopAttrib();
    glFinish();
}

void lines_step4_frame(const StateGrain& state) {
    Core& core = Core::instance();
    const Layer& layer = core.modeler.layers[static_cast<std::size_t>(state.currentLayer)];
    MeshBufferCache& buffers = core.meshBuffers;
    core.viewer.beginDraw();
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    glEnable(GL_LIGHTING);
    glColor3d(1.0, 1.0, 1.0);
    draw_mesh_shaded(Tamb::testing::currentModelView(), buffers, layer.surface);
    glDisable(GL_LIGHTING);
    glLineWidth(1.0f);
    glColor3d(0.0, 0.0, 0.0);
    draw_mesh_edges(Tamb::testing::currentModelView(), buffers, layer.surface);
    glEnable(GL_LIGHTING);
    glColor3d(1.0, 1.0, 1.0);
    // All grains at once through the batched draw_meshes_shaded and draw_meshes_edges calls.
    draw_meshes_shaded(Tamb::testing::currentModelView(), buffers, layer.grainInstances);
    glDisable(GL_LIGHTING);
    glColor3d(0.0, 0.0, 0.0);
    draw_meshes_edges(Tamb::testing::currentModelView(), buffers, layer.grainInstances);
    glPopAttrib();
    glFinish();
}

void draw_frame() {
    Core& core = Core::instance();
    core.viewer.beginDraw();
    // Draws whatever core.state draws, so a scene builder must have set the state first.
    core.state->draw();
    glFinish();
}

} // namespace frame_scenes
