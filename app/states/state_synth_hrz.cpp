#include "app/states/state_synth_hrz.h"

// GLEW first: it must precede every other GL header.
#include <GL/glew.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <vector>

#include "app/core.h"
#include "app/dialogs.h"
#include "app/drawing/mesh_display.h"
#include "app/states/state_browse.h"
#include "browsing/mesh_list_files.h"
#include "browsing/scene.h"

namespace {

constexpr double SurfaceAlpha = 0.75;

bool folded(const Modeler& modeler) { return modeler.foldMode != 0; }

// The Scene's surfaces := the variation's meshes, each a new Surface.
void show_variation(Scene& scene, std::vector<Mesh0>& meshes) {
    scene.surfaces.clear();
    scene.surfaces.resize(meshes.size());
    for (std::size_t i = 0; i < meshes.size(); ++i) scene.surfaces[i].mesh = std::move(meshes[i]);
}

void synthesize_plain(Core& core) {
    std::vector<Mesh0> meshes;
    core.modeler.synthesize(meshes);
    show_variation(core.scene, meshes);
}

void synthesize_folded(Core& core, int wedgeCount) {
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
    draw_triangle_batch(batch);
    glPopAttrib();
}

StateSynthHrz& StateSynthHrz::instance() {
    static StateSynthHrz state;
    return state;
}

void StateSynthHrz::draw() {
    for (const Surface& surface : Core::instance().scene.surfaces)
        draw_surface_translucent(surface, SurfaceAlpha);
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

State* StateSynthHrz::next() {
    return &StateBrowse::instance();
}

bool StateSynthHrz::has_next() {
    return always_has_next();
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
