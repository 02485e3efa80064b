/*
 * Puts Step 7's models into the Core singleton's modeler, reads surface counts and a coordinate
 * sum back from its scene, counts the surfaces of a saved mesh list, and swaps Core's dialogs
 * pointer. Every function acts on that one shared Core, so a test's calls change what later calls
 * and later tests see.
 */
#include "synth_model_access.h"

#include "app/core.h"
#include "browsing/mesh_list_files.h"
#include "tests/modeling/synthesis_fixtures.h"

namespace {

// Only the fields Step 7 reads: the background images keep their textures.
void install_model(const Modeler& source) {
    // Only fold mode, fold angles and layers come from the source; repeatAngles is emptied and pca
    // reset, so nothing from an earlier variation carries into the next entry to Step 7.
    Modeler& modeler = Core::instance().modeler;
    modeler.foldMode = source.foldMode;
    modeler.foldAngles = source.foldAngles;
    modeler.repeatAngles.clear();
    modeler.pca = Tamb::Pca();
    modeler.layers = source.layers;
}

} // namespace

void install_plain_synth_model() {
    Modeler modeler;
    modeler.layers = {synthesis_fixtures::plainLayer(synthesis_fixtures::wavyCurve(20), 1.0),
                      synthesis_fixtures::plainLayer(synthesis_fixtures::wavyCurve(16, 1.0, 0.1), 0.5)};
    install_model(modeler);
}

void install_folded_synth_model(int K) {
    install_model(synthesis_fixtures::foldedModel(K));
}

void clear_synth_model() {
    // A default Modeler empties the layers and fold data; the scene is cleared on its own because
    // install_model never touches it.
    install_model(Modeler());
    Core::instance().scene.surfaces.clear();
}

std::size_t synth_repeat_count() { return Core::instance().modeler.repeatAngles.size(); }

std::size_t scene_surface_count() { return Core::instance().scene.surfaces.size(); }

double scene_point_sum() {
    double sum = 0.0;
    for (const Surface& s : Core::instance().scene.surfaces)
        for (const auto v : s.mesh.vertices()) sum += s.mesh.point(v)[0] + s.mesh.point(v)[1] + s.mesh.point(v)[2];
    return sum;
}

int mesh_list_surface_count(const std::string& path, bool xml) {
    Scene scene;
    const bool read = xml ? load_mesh_list_xml(path, scene) : load_mesh_list_lmv(path, scene);
    // -1 keeps a refused read apart from a list that reads but holds no surfaces, which gives 0.
    return read ? static_cast<int>(scene.surfaces.size()) : -1;
}

// Core keeps the raw pointer, so the object must outlive its use; save the old one with
// installed_dialogs first and put it back afterwards.
void install_dialogs(Dialogs* dialogs) { Core::instance().dialogs = dialogs; }

Dialogs* installed_dialogs() { return Core::instance().dialogs; }
