// The numbering of the edited meshes: layer surfaces, then grain templates.

#include <gtest/gtest.h>

#include <string>

#include "app/states/mesh_numbering.h"

namespace {

// Builds a Modeler with one layer per entry. Each layer's hasGrain flag is taken from that entry,
// and every other layer field keeps its default.
Modeler model_with_grains(const std::vector<bool>& grains) {
    Modeler modeler;
    modeler.layers.resize(grains.size());
    for (std::size_t i = 0; i < grains.size(); ++i)
        modeler.layers[i].hasGrain = grains[i];
    return modeler;
}

// Each case lists the numbers that repeated next_mesh calls visit. With n layers the cases expect
// layer i's surface at i and its grain at n + i, skip numbers whose layer has no grain, and wrap
// to 0. For example, grains {false, true} give 0, 1, then 3 (2 + 1), then 0 again.
TEST(MeshNumbering, NextMeshCycles) {
    struct Case {
        std::string name;
        std::vector<bool> grains;
        std::vector<unsigned> cycle;
    };
    const std::vector<Case> cases = {
        {"no layers", {}, {0, 0, 0}},
        {"one layer", {false}, {0, 0}},
        {"two layers, no grain", {false, false}, {0, 1, 0, 1}},
        {"grain on the second layer", {false, true}, {0, 1, 3, 0, 1, 3}},
        {"grain on the first layer", {true, false}, {0, 1, 2, 0}},
        {"grains on both", {true, true}, {0, 1, 2, 3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Modeler modeler = model_with_grains(c.grains);
        // The walk starts from the case's first number, so cycle[0] itself is never checked.
        unsigned k = c.cycle.front();
        for (std::size_t i = 1; i < c.cycle.size(); ++i) {
            k = next_mesh(modeler, k);
            EXPECT_EQ(k, c.cycle[i]) << "step " << i;
        }
    }
}

TEST(MeshNumbering, CurrentMeshNamesLayerThenGrain) {
    Modeler modeler = model_with_grains({false, true});
    EXPECT_EQ(current_mesh(modeler, 0), &modeler.layers[0].surface);
    EXPECT_EQ(current_mesh(modeler, 1), &modeler.layers[1].surface);
    EXPECT_EQ(current_mesh(modeler, 3), &modeler.layers[1].grain.surface);
    // Two layers give numbers 0 to 3, so 4 names no mesh; with no layers, even 0 names none.
    EXPECT_EQ(current_mesh(modeler, 4), nullptr);
    Modeler empty;
    EXPECT_EQ(current_mesh(empty, 0), nullptr);
}

} // namespace
