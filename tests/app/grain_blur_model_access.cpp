/*
 * Builds and inspects the grain model held by Core's singleton for the window tests. The two
 * install functions clear the layers, add one grain layer and reset the camera. The query
 * functions then read the front layer's surface, its grain template and its instances, so an
 * install, or a step that leaves at least one layer, must come first. forget_step_data clears the
 * fields that a step's saved file holds, so a later load can be checked against model_snapshot.
 */
#include "grain_blur_model_access.h"

#include <GL/glew.h>

#include <cmath>
#include <numbers>

#include "app/core.h"
#include "mesh_fixtures_app.h"
#include "tests/modeling/step_file_fixtures.h"

namespace {

constexpr int GridSize = 9;

// Uses front(), so the layer list must not be empty when any accessor below runs.
Mesh0& surface() { return Core::instance().modeler.layers.front().surface; }

} // namespace

void install_grain_blur_model() {
    Core& core = Core::instance();
    Modeler& modeler = core.modeler;
    modeler.layers.clear();
    Layer& layer = modeler.layers.emplace_back();
    layer.surface = app_fixtures::make_grid<Mesh0>(GridSize);
    layer.surface.update_boundary();
    layer.surface.build_average_operator();
    layer.hasGrain = true;
    // The tetrahedron's legs lie along the axes with length edge, so its box is a cube of side
    // edge whose diagonal is edge·√3 = 0.4.
    const double edge = 0.4 / std::sqrt(3.0);
    layer.grain.surface =
        app_fixtures::make_mesh<Mesh0>({{0, 0, 0}, {edge, 0, 0}, {0, edge, 0}, {0, 0, edge}},
                                       {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
    layer.grain.surface.update_boundary();
    layer.grain.surface.build_average_operator();
    core.viewer.camera = Tamb::Camera{};
}

void install_swept_grain_model() {
    Core& core = Core::instance();
    Modeler& modeler = core.modeler;
    modeler.layers.clear();
    modeler.foldMode = 0;
    modeler.foldAngles.clear();
    Layer& layer = modeler.layers.emplace_back();
    // The polar profile has 8 points, each with first value 1.0 and second value 2πj/8, so the
    // angles run from 0 to 7π/4 in steps of π/4.
    layer.verticalProfile.points = {{1.0, 0.0}, {1.2, 1.0}, {1.0, 2.0}};
    layer.polarProfiles.resize(1);
    for (int j = 0; j < 8; ++j)
        layer.polarProfiles[0].points.push_back({1.0, 2.0 * std::numbers::pi * j / 8});
    layer.polarProfiles[0].closed = true;
    layer.hasGrain = true;
    LayerGrain& grain = layer.grain;
    // Both curves run from y = -0.5 to y = 0.5: curveA stays at x = 0, while curveB bulges out to
    // x = 0.5 at y = 0.
    grain.curveA.points = {{0, -0.5}, {0, -0.25}, {0, 0}, {0, 0.25}, {0, 0.5}};
    grain.curveB.points = {{0, -0.5}, {0.4, -0.25}, {0.5, 0}, {0.4, 0.25}, {0, 0.5}};
    for (int k = 0; k < 12; ++k) {
        // 12 points on the unit circle, starting at angle π, which is (-1, 0), and stepping 30°
        // each time.
        const double angle = std::numbers::pi + 2.0 * std::numbers::pi * k / 12;
        grain.horizontalCurve.points.push_back({std::cos(angle), std::sin(angle)});
    }
    grain.horizontalCurve.closed = true;
    core.viewer.camera = Tamb::Camera{};
}

void drop_kept_pictures() {
    Core& core = Core::instance();
    // The view's context is made current first, so the GL objects are released in the context that
    // owns them.
    core.viewer.makeCurrent();
    core.meshBuffers.release();
    core.modelImage.release();
}

void clear_grain_blur_model() {
    Core::instance().modeler.layers.clear();
    Core::instance().viewer.camera = Tamb::Camera{};
}

ViewPixel surface_vertex_pixel(int vertex) {
    Tamb::GLViewer& viewer = Core::instance().viewer;
    viewer.makeCurrent();
    // A frame may leave another matrix current: project with the camera's.
    glMatrixMode(GL_MODELVIEW);
    viewer.setCamera();
    const Tamb::Vec3d w = viewer.project(toVec3d(surface().point(Mesh0::VertexHandle(vertex))));
    // std::lround rounds halves away from zero, so a projected x of 12.5 becomes pixel 13.
    return {static_cast<int>(std::lround(w[0])), static_cast<int>(std::lround(w[1]))};
}

MarkCounts grain_marks() {
    MarkCounts counts{0, 0, 0};
    const Mesh0& mesh = surface();
    for (const auto f : mesh.faces()) {
        if (!mesh.data(f).grainMark)
            continue;
        // The sentinels lie far outside the grid's coordinates, so the first vertex always
        // replaces them.
        double xMin = 1e9, xMax = -1e9;
        for (const auto v : mesh.fv_range(f)) {
            xMin = std::min(xMin, mesh.point(v)[0]);
            xMax = std::max(xMax, mesh.point(v)[0]);
        }
        ++counts.all;
        // A face counts as right only when its smallest x exceeds 0.3. A face that straddles x =
        // 0.3 is counted only in all.
        counts.right += xMin > 0.3 ? 1 : 0;
        counts.left += xMax < -0.3 ? 1 : 0;
    }
    return counts;
}

double grain_spacing() { return Core::instance().modeler.layers.front().grain.spacing; }

double grain_template_sum() {
    const Mesh0& grain = Core::instance().modeler.layers.front().grain.surface;
    double sum = 0.0;
    for (const auto v : grain.vertices())
        sum += grain.point(v)[0] + grain.point(v)[1] + grain.point(v)[2];
    return sum;
}

int grain_instance_count() {
    return static_cast<int>(Core::instance().modeler.layers.front().grainInstances.size());
}

bool surface_vertex_fixed(int vertex) { return surface().data(Mesh0::VertexHandle(vertex)).frontFixed; }

double surface_vertex_blur(int vertex) { return surface().data(Mesh0::VertexHandle(vertex)).blur; }

bool surface_has_blur() { return surface().hasBlur; }

std::string model_snapshot() { return step_fixtures::snapshot(Core::instance().modeler); }

void forget_step_data(int step) {
    for (Layer& layer : Core::instance().modeler.layers) {
        // Step 4 resets spacing to 1.0 and clears face marks. Step 6 clears fixed flags and blur
        // on every vertex. Both apply to the surface and to the template, and any other step value
        // changes nothing.
        if (step == 4)
            layer.grain.spacing = 1.0;
        for (Mesh0* mesh : {&layer.surface, &layer.grain.surface}) {
            if (step == 4)
                for (const auto f : mesh->faces())
                    mesh->data(f).grainMark = false;
            if (step == 6)
                for (const auto v : mesh->vertices()) {
                    mesh->data(v).frontFixed = false;
                    mesh->data(v).blur = 0.0;
                }
        }
    }
}
