#include "app/states/state_synth_hrz.h"

// GLEW first: it must precede every other GL header.
#include <GL/glew.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <iostream>
#include <optional>
#include <vector>

#include "app/busy_indicator.h"
#include "modeling/grain_budget.h"
#include "app/core.h"
#include "app/dialogs.h"
#include "app/drawing/mesh_display.h"
#include "browsing/files/mesh_list_files.h"
#include "browsing/scene.h"
#include "modeling/grain_placement.h"

namespace {

constexpr double SurfaceAlpha = 0.75;

bool folded(const Modeler& modeler) { return modeler.foldMode != 0; }

// The Scene's surfaces := the variation's meshes, each a new Surface. A Mesh0
// move copies the OpenMesh part, so each mesh is freed as soon as it is over:
// the variation exists twice only one mesh at a time.
void show_variation(Scene& scene, std::vector<Mesh0>& meshes) {
    scene.surfaces.clear();
    // Room for Browsing's preparation to split the blurred layers in place.
    const auto blurred =
        std::count_if(meshes.begin(), meshes.end(), [](const Mesh0& m) { return m.hasBlur; });
    scene.surfaces.reserve(meshes.size() + static_cast<std::size_t>(blurred));
    scene.surfaces.resize(meshes.size());
    while (!meshes.empty()) {
        scene.surfaces[meshes.size() - 1].mesh = std::move(meshes.back());
        meshes.pop_back();
    }
}

// Shown while a variation with many grains is made: their placement takes
// the time. Each layer's grains are predicted on its own surface, which in a
// folded model is one of the sectors.
BusyScope variation_notice(const Modeler& modeler) {
    double grains = 0.0;
    double vertices = 0.0;
    const double sectors = folded(modeler) ? static_cast<double>(std::max<std::size_t>(modeler.foldAngles.size(), 1)) : 1.0;
    for (const Layer& layer : modeler.layers) {
        if (!layer.hasGrain)
            continue;
        const Mesh0& grainTemplate = layer.grain.surface;
        const GrainPrediction predicted = predict_grain_placement(layer.surface, grainTemplate, layer.grain.spacing);
        if (!(predicted.bytes <= grain_memory_budget()))
            continue;
        grains += sectors * predicted.grains;
        vertices += sectors * predicted.grains * static_cast<double>(grainTemplate.n_vertices());
    }
    const bool shown = long_grain_placement(vertices, 1);
    return BusyScope(shown ? "Synthesizing a variation with up to " +
                                  std::to_string(static_cast<long long>(grains)) + " grains..."
                            : std::string(),
                      shown);
}

// The previous variation goes first: it is replaced anyway, and both would
// otherwise be held at once.
void synthesize_plain(Core& core) {
    const BusyScope notice = variation_notice(core.modeler);
    core.scene.surfaces.clear();
    std::vector<Mesh0> meshes;
    core.modeler.synthesize(meshes);
    show_variation(core.scene, meshes);
}

void synthesize_folded(Core& core, int wedgeCount) {
    const BusyScope notice = variation_notice(core.modeler);
    core.scene.surfaces.clear();
    std::vector<Mesh0> meshes;
    core.modeler.synthesize_folded(meshes, wedgeCount);
    show_variation(core.scene, meshes);
}

void save_surfaces(Core& core) {
    if (!core.dialogs) return;
    const std::optional<SaveFileChoice> choice =
        core.dialogs->save_file("xml", "*.xml", "XML files|*.xml|LMV files|*.lmv||");
    if (!choice) return;
    // Compared exactly: "XML" saves nothing.
    if (choice->ext == "xml")
        save_mesh_list_xml(core.scene, choice->path);
    else if (choice->ext == "lmv")
        save_mesh_list_lmv(choice->path, core.scene);
    else
        std::cout << "Unknown extension \"" << choice->ext << "\": nothing saved (xml or lmv)"
                  << std::endl;
}

} // namespace

int synth_wedge_count(unsigned key, int wedgeCount) {
    switch (key) {
    case VK_RETURN: return std::max(wedgeCount, 2);
    case VK_UP: return std::max(wedgeCount + 1, 2);
    case VK_DOWN: return std::max(wedgeCount - 1, 2);
    default: return 0;
    }
}

void draw_surface_translucent(const Surface& surface, double alpha) {
    const Mesh0& mesh = surface.mesh;
    const MeshBatch batch =
        gather_one_sided(mesh, alpha, [&](Mesh0::VertexHandle v) { return mesh.data(v).frontColor; });
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    draw_triangle_batch(Core::instance().viewer.modelView(), batch);
    glPopAttrib();
}

StateSynthHrz& StateSynthHrz::instance() {
    static StateSynthHrz state;
    return state;
}

// All surfaces (a variation's grains are thousands of them) from one kept
// buffer, in order: the picture of draw_surface_translucent of each in turn.
void StateSynthHrz::draw() {
    const std::vector<Surface>& surfaces = Core::instance().scene.surfaces;
    std::vector<const Mesh0*> meshes;
    meshes.reserve(surfaces.size());
    for (const Surface& surface : surfaces)
        meshes.push_back(&surface.mesh);
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    Core& core = Core::instance();
    draw_meshes_front_colored(core.viewer.modelView(), core.meshBuffers, &surfaces, meshes, SurfaceAlpha);
    glPopAttrib();
}

void StateSynthHrz::OnRButtonDown(unsigned flags, const Point& point) {
    begin_camera_drag(flags, point);
}

void StateSynthHrz::OnRButtonUp(unsigned /*flags*/, const Point& /*point*/) {
    end_camera_drag();
}

void StateSynthHrz::OnMouseMove(unsigned /*flags*/, const Point& point) {
    Core& core = Core::instance();
    if (core.rButtonDown) core.viewer.mouseMove(point.x, point.y);
}

std::string StateSynthHrz::message() {
    return "Step 7: Synthesize random variations";
}

void StateSynthHrz::enter() {
    Core& core = Core::instance();
    Modeler& modeler = core.modeler;
    if (!folded(modeler)) {
        modeler.build_pyramids();
        synthesize_plain(core);
    } else {
        modeler.build_pca();
        // A model of one fold angle starts with one wedge; Enter makes it two.
        synthesize_folded(core, static_cast<int>(modeler.foldAngles.size()));
    }
    glEnable(GL_LIGHTING);
    glLineWidth(1.0f);
}

void StateSynthHrz::OnKeyDown(unsigned nChar, unsigned /*nRepCnt*/, unsigned /*nFlags*/) {
    Core& core = Core::instance();
    Modeler& modeler = core.modeler;
    switch (nChar) {
    case VK_RETURN:
    case VK_UP:
    case VK_DOWN:
        if (!folded(modeler)) {
            if (nChar != VK_RETURN) return;
            synthesize_plain(core);
        } else {
            synthesize_folded(core,
                              synth_wedge_count(nChar, static_cast<int>(modeler.repeatAngles.size())));
        }
        core.viewer.redraw();
        break;
    case 'S':
        save_surfaces(core);
        break;
    default:
        break;
    }
}
