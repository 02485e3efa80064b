/*
 * Maps a mesh index to a layer surface or a grain template, and steps the index so that layers
 * without a grain are skipped.
 */
#include "app/states/mesh_numbering.h"

#include <cassert>

Mesh0* current_mesh(Modeler& modeler, unsigned k) {
    const std::size_t layerCount = modeler.layers.size();
    if (k < layerCount)
        return &modeler.layers[k].surface;
    if (k < 2 * layerCount) {
        Layer& layer = modeler.layers[k - layerCount];
        // The assert is only checked in debug builds; a release build returns that layer's grain
        // surface regardless.
        assert(layer.hasGrain);
        return &layer.grain.surface;
    }
    return nullptr;
}

unsigned next_mesh(const Modeler& modeler, unsigned k) {
    const std::size_t layerCount = modeler.layers.size();
    // Without layers the walk below would never meet 2L.
    if (layerCount == 0)
        return 0;
    ++k;
    if (k < layerCount)
        return k;
    while (k < 2 * layerCount && !modeler.layers[k - layerCount].hasGrain)
        ++k;
    // With L 2 and only layer 0 having a grain: from 1 the result is 2; from 2, index 3 is
    // skipped, 4 is reached and the walk wraps to 0.
    return k >= 2 * layerCount ? 0 : k;
}
