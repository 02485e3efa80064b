#include "app/states/state_delete_face.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <numbers>
#include <utility>
#include <vector>

#include "app/core.h"
#include "app/drawing/faces_with_edges.h"
#include "app/drawing/fold_shadow.h"
#include "app/states/mesh_numbering.h"
#include "app/states/step_file_commands.h"
#include "app/states/stroke_spline.h"
#include "modeling/level_set_clipping.h"
#include "modeling/surface_sweeps.h"
#include "util/viewer_window.h"

namespace {

// The value of an untouched level-set vertex: far inside the surface.
constexpr double FullValue = 100.0;
// A shorter stroke is a click, which restores the mesh.
constexpr std::size_t MinCutPoints = 5;
constexpr int StrokeSamples = 20;
// Spline centres lie this fraction of (W + H) pixels off the stroke.
constexpr double OffsetPerPixel = 0.001;

// The level-set mesh and surface that currentMesh names; both null outside
// 0 .. 2L - 1.
struct EditedMesh {
    Mesh4* levelSet = nullptr;
    Mesh0* surface = nullptr;
    // A folded revolution's wedge: its two seams are cut alike.
    bool mirrorSeams = false;
};

EditedMesh edited_mesh(Modeler& modeler, int k) {
    const std::size_t layerCount = modeler.layers.size();
    if (k < 0)
        return {};
    const auto index = static_cast<std::size_t>(k);
    if (index < layerCount) {
        Layer& layer = modeler.layers[index];
        return {&layer.levelSet, &layer.surface, layer.type == FOLDED_REVOLUTION};
    }
    if (index < 2 * layerCount) {
        LayerGrain& grain = modeler.layers[index - layerCount].grain;
        return {&grain.levelSet, &grain.surface, false};
    }
    return {};
}

// A folded revolution's wedge is swept from a mirror-symmetric profile:
// r_i := (r_i + r_(n-1-i)) / 2 from the unchanged radii; t stays.
Tamb::Polyline2d mirror_symmetric(const Tamb::Polyline2d& profile) {
    Tamb::Polyline2d result = profile;
    const std::size_t n = profile.points.size();
    for (std::size_t i = 0; i < n; ++i)
        result.points[i][0] = 0.5 * (profile.points[i][0] + profile.points[n - 1 - i][0]);
    return result;
}

// The layer's level-set mesh from its first polar profile: all round in a
// plain model, one wedge [0, 2 pi / K] in a folded one. A layer left without
// profiles by Step 2 gets an empty mesh.
Mesh4 sweep_layer(const Modeler& modeler, const Layer& layer) {
    if (layer.polarProfiles.empty())
        return {};
    const Tamb::Polyline2d& profile = layer.polarProfiles.front();
    if (modeler.foldMode == 0)
        return sweep_profile(profile, layer);
    if (modeler.foldAngles.empty())
        return {};
    const double wedge = 2.0 * std::numbers::pi / static_cast<double>(modeler.foldAngles.size());
    if (layer.type == FOLDED_REVOLUTION)
        return sweep_profile_wedge(mirror_symmetric(profile), layer, 0.0, wedge);
    return sweep_section_wedge(profile, layer, 0.0, wedge);
}

// Lowers the values of the front-facing vertices to the stroke's field.
// Nothing changes when the stroke gives no finite field anywhere it is read.
bool cut_along_stroke(const Tamb::Polyline2d& stroke, Mesh4& levelSet) {
    Tamb::GLViewer& viewer = Core::instance().viewer;
    const int width = viewer.wnd ? viewer.wnd->clientWidth() : 0;
    const int height = viewer.wnd ? viewer.wnd->clientHeight() : 0;
    Tamb::ThinPlateSpline2D spline;
    if (!fit_stroke_spline(stroke, StrokeSamples, OffsetPerPixel * (width + height), spline))
        return false;
    if (!levelSet.has_vertex_normals())
        return false;

    const Tamb::Vec3d viewDirection = viewer.camera.center - viewer.camera.eye;
    std::vector<std::pair<Mesh4::VertexHandle, double>> lowered;
    for (const auto v : levelSet.vertices()) {
        if (Tamb::dot(viewDirection, toVec3d(levelSet.normal(v))) > 0.0)
            continue;
        const Tamb::Vec3d window = viewer.project(toVec3d(levelSet.point(v)));
        const double u = spline.eval({window[0], window[1]});
        if (!std::isfinite(u))
            return false;
        if (u < levelSet.data(v).value)
            lowered.emplace_back(v, u);
    }
    for (const auto& [v, u] : lowered)
        levelSet.data(v).value = u;
    return true;
}

// Both ends of every seam pair get the smaller of their two values.
void cut_seams_alike(Mesh4& levelSet) {
    const auto count = static_cast<int>(levelSet.n_vertices());
    for (const auto v : levelSet.vertices()) {
        const int twin = levelSet.data(v).twin;
        if (twin < 0 || twin >= count)
            continue;
        double& a = levelSet.data(v).value;
        double& b = levelSet.data(Mesh4::VertexHandle(twin)).value;
        a = b = std::min(a, b);
    }
}

} // namespace

StateDeleteFace& StateDeleteFace::instance() {
    static StateDeleteFace state;
    return state;
}

std::string StateDeleteFace::message() {
    return "Step 3: Delete unwanted surface regions";
}

void StateDeleteFace::enter() {
    Core& core = Core::instance();
    Modeler& modeler = core.modeler;
    for (Layer& layer : modeler.layers) {
        layer.levelSet = sweep_layer(modeler, layer);
        layer.surface = Mesh0::from_level_set(layer.levelSet);
        if (layer.hasGrain) {
            layer.build_grain_mesh();
            layer.grain.surface = Mesh0::from_level_set(layer.grain.levelSet);
        }
    }
    currentMesh = 0;
    // A stroke left over from an earlier visit belongs to meshes rebuilt just now.
    stroke.points.clear();
    strokeFar.clear();
    core.viewer.makeCurrent();
    restore_gl_settings();
}

void StateDeleteFace::restore_gl_settings() {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

void StateDeleteFace::OnLButtonDown(unsigned /*flags*/, const Point& point) {
    stroke.points.clear();
    strokeFar.clear();
    stroke.points.emplace_back(static_cast<double>(point.x), static_cast<double>(point.y));
    strokeFar.push_back(Core::instance().viewer.unproject(point.x, point.y));
}

void StateDeleteFace::OnMouseMove(unsigned /*flags*/, const Point& point) {
    Core& core = Core::instance();
    // Only a stroke pressed in this State grows.
    if (core.lButtonDown && !stroke.points.empty()) {
        stroke.points.emplace_back(static_cast<double>(point.x), static_cast<double>(point.y));
        strokeFar.push_back(core.viewer.unproject(point.x, point.y));
        core.viewer.redraw();
    }
    core.viewer.mouseMove(point.x, point.y);
}

void StateDeleteFace::OnLButtonUp(unsigned /*flags*/, const Point& /*point*/) {
    // A release whose press went to another State (or a modal dialog) is no click.
    if (stroke.points.empty())
        return;
    cut();
    stroke.points.clear();
    strokeFar.clear();
    Core::instance().viewer.redraw();
}

void StateDeleteFace::cut() {
    const EditedMesh target = edited_mesh(Core::instance().modeler, currentMesh);
    if (!target.levelSet)
        return;
    Mesh4& levelSet = *target.levelSet;
    if (stroke.points.size() < MinCutPoints) {
        for (const auto v : levelSet.vertices())
            levelSet.data(v).value = FullValue;
    } else {
        if (!cut_along_stroke(stroke, levelSet)) {
            // Otherwise a stroke that cuts nothing looks like a program that ignores it.
            std::cout << "No cut: the stroke gives no cutting field" << std::endl;
            return;
        }
        if (target.mirrorSeams)
            cut_seams_alike(levelSet);
    }
    *target.surface = Mesh0::from_level_set(levelSet);
}

void StateDeleteFace::OnRButtonDown(unsigned flags, const Point& point) {
    begin_camera_drag(flags, point);
}

void StateDeleteFace::OnRButtonUp(unsigned /*flags*/, const Point& /*point*/) {
    end_camera_drag();
}

void StateDeleteFace::OnKeyDown(unsigned nChar, unsigned /*nRepCnt*/, unsigned /*nFlags*/) {
    if (nChar == 'S') {
        save_step_file(3);
        return;
    }
    if (nChar == VK_SPACE) {
        Core& core = Core::instance();
        currentMesh = static_cast<int>(next_mesh(core.modeler, static_cast<unsigned>(std::max(currentMesh, 0))));
        core.viewer.redraw();
    }
}

// The new surfaces show at the next redraw.
void StateDeleteFace::load(const std::string& path, const std::string& ext) {
    if (ext == "step3")
        load_step_file(3, path);
}

void StateDeleteFace::draw() {
    Core& core = Core::instance();
    const Modeler& modeler = core.modeler;
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);

    // While a stroke is drawn nothing under it changes: the model is copied
    // from the kept picture unless a surface, the layer shown or the view
    // changed.
    const bool shadow = currentMesh >= 0 && static_cast<std::size_t>(currentMesh) < modeler.layers.size();
    const EditedMesh target = edited_mesh(core.modeler, currentMesh);
    std::vector<double> key = {static_cast<double>(currentMesh), static_cast<double>(modeler.foldMode),
                               static_cast<double>(modeler.foldAngles.size()),
                               target.surface ? static_cast<double>(target.surface->displayRevision.value()) : 0.0};
    for (const Layer& layer : modeler.layers)
        key.push_back(static_cast<double>(layer.surface.displayRevision.value()));
    MeshBufferCache& buffers = core.meshBuffers;
    const Tamb::Matrix4& view = core.viewer.modelView();
    core.modelImage.draw(view, key, [&](const PixelRect* /*only*/) {
        const Mesh0* surface = target.surface;
        glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
        if (shadow)
            draw_fold_shadow(view, buffers, modeler.layers, modeler.foldMode == 0 ? 1 : modeler.foldAngles.size(),
                             surface);
        if (surface) {
            // Lit white faces, then their edges unlit in black and 1 pixel
            // wide, in one pass.
            glEnable(GL_LIGHTING);
            glColor3d(1.0, 1.0, 1.0);
            glLineWidth(1.0f);
            draw_mesh_shaded_with_edges(view, buffers, *surface, {0.0, 0.0, 0.0});
            glDisable(GL_LIGHTING);
            glColor3d(0.0, 0.0, 0.0);
        }
        glPopAttrib();
    });
    // What the stroke inherits from the model's drawing (the rest it sets).
    if (shadow)
        glDisable(GL_BLEND);

    // The stroke lies on the far plane, drawn over everything.
    if (strokeFar.size() >= 2) {
        glLineWidth(5.0f);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glColor3d(1.0, 0.0, 0.0);
        glBegin(GL_LINE_STRIP);
        for (const Tamb::Vec3d& p : strokeFar)
            glVertex3d(p[0], p[1], p[2]);
        glEnd();
    }

    glPopAttrib();
}
