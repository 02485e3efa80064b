/*
 * Implements the Step 4 state, which edits one grain layer at a time. Entering sets every grain
 * layer's spacing from its template's box, picks the first grain layer, and builds a preview grain
 * at a random reference vertex. While the left button is down, input goes by mode. Mark and Unmark
 * collect a stroke; on release it becomes a spline whose non-positive side sets or clears face
 * marks. Radius, Offset and Scale turn horizontal drags into a spacing or template change.
 * MoveReference casts the eye ray onto the surface. Enter places grains and Space cycles grain
 * layers. Every handler goes through grain_layer, so it does nothing while currentLayer names no
 * layer that has a grain.
 */
#include "app/states/state_grain.h"

// GLEW first: it must precede every other GL header.
#include <GL/glew.h>

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <limits>
#include <string>

#include "app/busy_indicator.h"
#include "modeling/grain_budget.h"
#include "app/core.h"
#include "app/drawing/mesh_batch.h"
#include "app/drawing/faces_with_edges.h"
#include "app/drawing/mesh_display.h"
#include "app/drawing/relative_drawing.h"
#include "app/gl_startup.h"
#include "app/states/step_file_commands.h"
#include "app/states/stroke_spline.h"
#include "modeling/grain_placement.h"
#include "util/geometry_queries.h"
#include "util/random.h"
#include "util/viewer_window.h"

namespace {

using Tamb::Vec3d;

// A stroke of this many points or fewer marks nothing.
constexpr std::size_t MaxIgnoredStrokePoints = 5;
constexpr int StrokeSamples = 20;
// Spline centres lie this fraction of (W + H) pixels off the stroke.
constexpr double OffsetPerPixel = 0.001;
// A Scale step may not shrink the template below this factor at once (an
// event far outside the view would flatten it irreversibly).
constexpr double LeastScaleFactor = 0.01;

// World radius of the solid sphere drawn at refPoint. The slice and stack counts below also
// tessellate the wire sphere that shows the spacing.
constexpr double ReferenceRadius = 0.01;
constexpr int SphereSlices = 12;
constexpr int SphereStacks = 12;

// Null when the index is out of range (including when there are no layers) or when the layer has
// no grain. Callers treat null as "do nothing".
Layer* grain_layer(int index) {
    auto& layers = Core::instance().modeler.layers;
    if (index < 0 || static_cast<std::size_t>(index) >= layers.size())
        return nullptr;
    Layer& layer = layers[static_cast<std::size_t>(index)];
    return layer.hasGrain ? &layer : nullptr;
}

// The zero vector stands in when the mesh has no normals. In mark_along_stroke a zero normal gives
// a dot product of 0, so such vertices count as front-facing.
Vec3d vertex_normal(const Mesh0& mesh, Mesh0::VertexHandle v) {
    return mesh.has_vertex_normals() ? toVec3d(mesh.normal(v)) : Vec3d{0.0, 0.0, 0.0};
}

// Both sides of every face in one batch: loop corners with the vertex
// normals, then reverse corners with the negated ones; marked faces red while
// marking, every other face white.
MeshBatch gather_marked_surface(const Mesh0& mesh, bool showMarks) {
    MeshBatch batch;
    batch.origin = mesh_drawing_origin(mesh);
    const Vec3d red{1.0, 0.0, 0.0};
    const Vec3d white{1.0, 1.0, 1.0};
    for (const auto f : mesh.faces()) {
        const Vec3d& color = showMarks && mesh.data(f).grainMark ? red : white;
        // Each face goes in twice: once with its own winding and normals, once reversed with
        // negated normals, so the inside of the surface is lit too.
        for (const bool reverse : {false, true})
            for (const auto v : face_loop_corners(mesh, f, reverse)) {
                const Vec3d n = vertex_normal(mesh, v);
                batch.addColor(color, 1.0);
                batch.addNormal(reverse ? -1.0 * n : n);
                batch.addPosition(toVec3d(mesh.point(v)));
            }
    }
    return batch;
}

void draw_shaded_with_edges(const Mesh0& mesh) {
    Core& core = Core::instance();
    const Tamb::Matrix4& view = core.viewer.modelView();
    glEnable(GL_LIGHTING);
    glColor3d(1.0, 1.0, 1.0);
    draw_mesh_shaded(view, core.meshBuffers, mesh);
    glDisable(GL_LIGHTING);
    glColor3d(0.0, 0.0, 0.0);
    draw_mesh_edges(view, core.meshBuffers, mesh);
}

// distribute_grains, with the wait cursor and a status line when it is long.
void place_grains(Layer& layer) {
    // The prediction only decides whether the busy notice is shown. The placement below runs
    // either way.
    const Mesh0& grainTemplate = layer.grain.surface;
    const GrainPrediction predicted =
        predict_grain_placement(layer.surface, grainTemplate, layer.grain.spacing);
    // A refused placement ends at once.
    const bool shown = long_grain_placement(predicted.grains, grainTemplate.n_vertices()) &&
                       predicted.bytes <= grain_memory_budget();
    // The notice lives until the end of this scope, so it covers distribute_grains. When shown is
    // false it gets an empty text.
    const BusyScope notice(shown ? "Placing grains: up to " +
                                        std::to_string(static_cast<long long>(predicted.grains)) +
                                        " copies of " + std::to_string(grainTemplate.n_vertices()) +
                                        " vertices..."
                                  : std::string(),
                            shown);
    layer.distribute_grains(layer.surface);
}

// Zero without a window. Then drag_parameter returns at once, and mark_along_stroke fits its
// spline with a zero offset.
int client_width() {
    const Tamb::GLViewer& viewer = Core::instance().viewer;
    return viewer.wnd ? viewer.wnd->clientWidth() : 0;
}
int client_height() {
    const Tamb::GLViewer& viewer = Core::instance().viewer;
    return viewer.wnd ? viewer.wnd->clientHeight() : 0;
}

} // namespace

StateGrain& StateGrain::instance() {
    static StateGrain state;
    return state;
}

std::string StateGrain::message() {
    // Indexed by mode 0 to 4. MoveReference (5) and any out-of-range value show "Move reference".
    static const char* const names[] = {"Mark", "Unmark", "Radius", "Offset", "Scale"};
    const char* name = mode >= 0 && mode <= 4 ? names[mode] : "Move reference";
    return std::string("Step 4: Distribute grains\nMode: ") + name;
}

// Example: a template diagonal of 0.3 gives spacing 0.15. A diagonal of 0.0001 gives 0.00005,
// which is raised to MinSpacing. Without any grain layer, currentLayer keeps its earlier value and
// the preview is not rebuilt.
void StateGrain::enter() {
    Core& core = Core::instance();
    auto& layers = core.modeler.layers;
    bool found = false;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        Layer& layer = layers[i];
        if (!layer.hasGrain)
            continue;
        // The box read next is also the one drag_parameter scales its drags by until the next
        // entry.
        layer.grain.surface.update_boundary();
        const double diagonal = layer.grain.surface.bbox.diagonal();
        // An empty template has an infinite diagonal; a spacing must stay
        // finite and positive to be placed or saved.
        if (!std::isfinite(diagonal)) {
            std::cout << "The grain template of layer " << i << " is empty: no grain can be placed"
                      << std::endl;
            layer.grain.spacing = MinSpacing;
        } else {
            layer.grain.spacing = std::max(0.5 * diagonal, MinSpacing);
        }
        if (!found) {
            currentLayer = static_cast<int>(i);
            found = true;
        }
    }
    // A stroke left from an earlier visit is dropped, whether or not a grain layer exists.
    stroke.points.clear();
    strokeFar.clear();
    if (!found)
        return;
    pick_reference();
    update_preview();
}

void StateGrain::pick_reference() {
    const Layer* layer = grain_layer(currentLayer);
    if (!layer || layer->surface.n_vertices() == 0)
        return;
    const Mesh0& surface = layer->surface;
    const Mesh0::VertexHandle v(Tamb::rand() % static_cast<int>(surface.n_vertices()));
    refPoint = toVec3d(surface.point(v));
    refNormal = vertex_normal(surface, v);
}

void StateGrain::update_preview() {
    const Layer* layer = grain_layer(currentLayer);
    if (!layer) {
        preview = Mesh0();
        return;
    }
    preview = place_grain(layer->grain.surface, grain_frame(refNormal), refPoint);
}

void StateGrain::OnLButtonDown(unsigned /*flags*/, const Point& point) {
    // Kept in every mode, so the first step of a Radius, Offset or Scale drag is measured from the
    // press point.
    lastX = point.x;
    lastY = point.y;
    if (mode != Mark && mode != Unmark)
        return;
    stroke.points.clear();
    strokeFar.clear();
    stroke.points.emplace_back(static_cast<double>(point.x), static_cast<double>(point.y));
    strokeFar.push_back(Core::instance().viewer.unproject(point.x, point.y));
}

void StateGrain::OnMouseMove(unsigned /*flags*/, const Point& point) {
    Core& core = Core::instance();
    if (core.lButtonDown) {
        if (mode == Mark || mode == Unmark) {
            // Only a stroke pressed in this State grows.
            if (!stroke.points.empty()) {
                stroke.points.emplace_back(static_cast<double>(point.x),
                                           static_cast<double>(point.y));
                strokeFar.push_back(core.viewer.unproject(point.x, point.y));
                core.viewer.redraw();
            }
        } else if (mode == Radius || mode == Offset || mode == Scale) {
            drag_parameter(point);
        } else if (!move_reference(point)) {
            return;
        }
    }
    core.viewer.mouseMove(point.x, point.y);
}

void StateGrain::drag_parameter(const Point& point) {
    Layer* layer = grain_layer(currentLayer);
    const int width = client_width();
    if (!layer || width <= 0)
        return;
    Mesh0& grainTemplate = layer->grain.surface;
    // The box is that of entry: Offset and Scale do not update it.
    const double D = grainTemplate.bbox.diagonal();
    // An empty template has no size to scale a drag by.
    if (!std::isfinite(D) || grainTemplate.n_vertices() == 0)
        return;
    // Dragging across the full window width gives half the diagonal. Example: D = 2, width = 800,
    // 40 pixels right: d = 0.5 * 2 * 40 / 800 = 0.05. Radius then adds 0.05 to the spacing, Offset
    // adds 0.05 to every x, and Scale multiplies by 1.05. A leftward drag gives a negative d.
    const double d = 0.5 * D * (point.x - lastX) / width;
    if (mode == Radius) {
        double& spacing = layer->grain.spacing;
        spacing += d;
        // The negated test also replaces a NaN spacing with MinSpacing.
        if (!(spacing >= MinSpacing))
            spacing = MinSpacing;
    } else if (mode == Offset) {
        for (const auto v : grainTemplate.vertices()) {
            MeshPoint p = grainTemplate.point(v);
            // Only x moves. update_preview lays the template's x axis along refNormal, so Offset
            // shifts the grain along the surface normal.
            p[0] += d;
            grainTemplate.set_point(v, p);
        }
    } else if (1.0 + d >= LeastScaleFactor) {
        for (const auto v : grainTemplate.vertices())
            grainTemplate.set_point(v, grainTemplate.point(v) * (1.0 + d));
    }
    // Updated even when a Scale step was skipped, so the refused motion is dropped rather than
    // accumulated into the next step.
    lastX = point.x;
    lastY = point.y;
    update_preview();
    Core::instance().viewer.redraw();
}

// The nearest face in front of the eye under the point; ties go to the later
// face. False when none is hit.
bool StateGrain::move_reference(const Point& point) {
    Core& core = Core::instance();
    const Layer* layer = grain_layer(currentLayer);
    if (!layer)
        return false;
    const Mesh0& surface = layer->surface;
    Vec3d origin, direction;
    core.viewer.eyeRay(point.x, point.y, origin, direction);
    double best = std::numeric_limits<double>::infinity();
    bool hit = false;
    Vec3d hitPoint, hitNormal;
    for (const auto f : surface.faces()) {
        const auto c = face_loop_corners(surface, f);
        const Vec3d t0 = toVec3d(surface.point(c[0]));
        const Vec3d t1 = toVec3d(surface.point(c[1]));
        const Vec3d t2 = toVec3d(surface.point(c[2]));
        Tamb::Vec2d line;
        Tamb::Vec3d w;
        // Passes origin and origin + direction, so line[1] is measured in units of direction.
        if (!Tamb::intersectRayTriangle(origin, origin + direction, t0, t1, t2, line, w))
            continue;
        // A negative barycentric weight means the line meets the triangle's plane outside the
        // triangle.
        if (w[0] < 0.0 || w[1] < 0.0 || w[2] < 0.0)
            continue;
        // The hit is origin + t direction.
        const double t = line[1];
        // The negated test also rejects hits behind the eye and NaN. An equal t is not skipped,
        // which is why ties go to the later face.
        if (!(t > 0.0) || t > best)
            continue;
        best = t;
        hit = true;
        hitPoint = w[0] * t0 + w[1] * t1 + w[2] * t2;
        // Unnormalised, and oriented by the face's corner order.
        hitNormal = Tamb::cross(t1 - t0, t2 - t0);
    }
    if (!hit)
        return false;
    const double len = Tamb::length(hitNormal);
    refPoint = hitPoint;
    // A degenerate face keeps the previous normal.
    if (len > 0.0)
        refNormal = hitNormal / len;
    update_preview();
    core.viewer.redraw();
    return true;
}

void StateGrain::OnLButtonUp(unsigned /*flags*/, const Point& /*point*/) {
    if (mode != Mark && mode != Unmark)
        return;
    // A release whose press went elsewhere changes nothing and draws nothing.
    if (stroke.points.empty())
        return;
    // A stroke of 5 or fewer points marks nothing, but it is still cleared and the view redrawn.
    if (stroke.points.size() > MaxIgnoredStrokePoints)
        mark_along_stroke();
    stroke.points.clear();
    strokeFar.clear();
    Core::instance().viewer.redraw();
}

// The faces around every front-facing vertex on the stroke's left side (as
// seen on the screen) get grainMark := Mark mode.
void StateGrain::mark_along_stroke() {
    Layer* layer = grain_layer(currentLayer);
    if (!layer)
        return;
    Mesh0& surface = layer->surface;
    Tamb::GLViewer& viewer = Core::instance().viewer;
    Tamb::ThinPlateSpline2D spline;
    if (!fit_stroke_spline(stroke, StrokeSamples,
                           OffsetPerPixel * (client_width() + client_height()), spline))
        return;
    // Mark sets the flag, and Unmark clears it.
    const bool value = mode == Mark;
    const Vec3d viewDirection = viewer.camera.center - viewer.camera.eye;
    for (const auto v : surface.vertices()) {
        // Front-facing means the normal does not point along the view direction. The negated form
        // also skips NaN.
        if (!(Tamb::dot(viewDirection, vertex_normal(surface, v)) <= 0.0))
            continue;
        const Vec3d window = viewer.project(toVec3d(surface.point(v)));
        // The spline is fitted to the stroke with centres offset from it. Only vertices whose
        // value is at most zero are marked, and NaN values are skipped.
        if (!(spline.eval({window[0], window[1]}) <= 0.0))
            continue;
        // Every face touching a chosen vertex is set, so the marked region reaches one face ring
        // beyond the chosen vertices.
        for (const auto f : surface.vf_range(v))
            surface.edit(f).grainMark = value;
    }
}

void StateGrain::OnRButtonDown(unsigned flags, const Point& point) {
    begin_camera_drag(flags, point);
}

void StateGrain::OnRButtonUp(unsigned /*flags*/, const Point& /*point*/) {
    end_camera_drag();
}

void StateGrain::OnKeyDown(unsigned nChar, unsigned /*nRepCnt*/, unsigned /*nFlags*/) {
    Core& core = Core::instance();
    switch (nChar) {
    case 'Q':
    case 'W':
    case 'E':
    case 'R':
    case 'T':
    case 'Y': {
        // A key's position in this string is the mode it selects: Q is Mark, and so on to Y for
        // MoveReference.
        static const char keys[] = "QWERTY";
        for (int m = 0; m < 6; ++m)
            if (keys[m] == static_cast<char>(nChar))
                mode = m;
        core.viewer.redraw();
        break;
    }
    case VK_RETURN:
        if (Layer* layer = grain_layer(currentLayer)) {
            place_grains(*layer);
            core.viewer.redraw();
        }
        break;
    case VK_SPACE: {
        // The layers are tried from the one after currentLayer, wrapping around, so the current
        // layer is tried last. With no layers the loop does not run, so there is no modulo by
        // zero.
        const auto count = static_cast<int>(core.modeler.layers.size());
        for (int step = 1; step <= count; ++step) {
            const int k = (currentLayer + step) % count;
            if (grain_layer(k)) {
                currentLayer = k;
                break;
            }
        }
        // A new random reference is picked even when the layer did not change.
        pick_reference();
        update_preview();
        core.viewer.redraw();
        break;
    }
    case 'S':
        save_step_file(4);
        break;
    default:
        break;
    }
}

// Redraws only when the load succeeds.
void StateGrain::load(const std::string& path, const std::string& ext) {
    if (ext == "step4" && load_step_file(4, path))
        Core::instance().viewer.redraw();
}

void StateGrain::draw() {
    const Layer* layer = grain_layer(currentLayer);
    if (!layer)
        return;
    Core& core = Core::instance();
    const Tamb::Matrix4& view = core.viewer.modelView();
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    glEnable(GL_LIGHTING);
    const bool marking = mode == Mark || mode == Unmark;
    // Marks show red only in Mark and Unmark modes. In other modes every face is white.
    draw_triangle_batch(view, gather_marked_surface(layer->surface, marking));
    glDisable(GL_LIGHTING);
    glLineWidth(1.0f);
    glColor3d(0.0, 0.0, 0.0);
    draw_mesh_edges(view, core.meshBuffers, layer->surface);
    glEnable(GL_LIGHTING);

    if (!marking) {
        glColor3d(0.0, 0.0, 1.0);
        {
            // The spheres about the reference point, moved there in double.
            const RelativeModelView at(view, refPoint);
            // GLUT must be ready before the sphere calls below.
            ensure_glut();
            glutSolidSphere(ReferenceRadius, SphereSlices, SphereStacks);
            if (mode == Radius) {
                glDisable(GL_LIGHTING);
                // The wire sphere's radius is the spacing, so a Radius drag is seen as it changes.
                glutWireSphere(layer->grain.spacing, SphereSlices, SphereStacks);
            }
        }
        draw_shaded_with_edges(preview);
    } else {
        // All grains from one kept buffer (one per grain would thrash the
        // cache), lit white with their edges unlit in black, in one pass.
        glColor3d(1.0, 1.0, 1.0);
        // The placed grains show only while marking. The other modes show the single preview
        // instead.
        draw_meshes_shaded_with_edges(view, core.meshBuffers, layer->grainInstances, {0.0, 0.0, 0.0});
        glDisable(GL_LIGHTING);
        glColor3d(0.0, 0.0, 0.0);
    }

    // Set here for the stroke. The attribute pop below restores the earlier width.
    glLineWidth(5.0f);
    if (strokeFar.size() >= 2) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glColor3d(1.0, 0.0, 0.0);
        glBegin(GL_LINE_STRIP);
        for (const Vec3d& p : strokeFar)
            glVertex3d(p[0], p[1], p[2]);
        glEnd();
        glEnable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
    }
    glPopAttrib();
}
