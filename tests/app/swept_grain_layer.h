#pragma once
// A plain revolution layer as Step 2 leaves it (profiles, no meshes yet);
// with a grain 1 unit tall standing on the frame origin, 0.5 wide and 0.5
// thick. Step 3's entry builds the layer surface and the grain template.

#include <cmath>
#include <numbers>

#include "modeling/layer.h"

inline void fill_swept_grain_layer(Layer& layer, bool withGrain) {
    layer.verticalProfile.points = {{1.0, 0.0}, {1.2, 1.0}, {1.0, 2.0}};
    layer.polarProfiles.resize(1);
    for (int j = 0; j < 8; ++j)
        layer.polarProfiles[0].points.push_back({1.0, 2.0 * std::numbers::pi * j / 8});
    layer.polarProfiles[0].closed = true;
    if (!withGrain)
        return;
    layer.hasGrain = true;
    LayerGrain& grain = layer.grain;
    grain.curveA.points = {{0, -0.5}, {0, -0.25}, {0, 0}, {0, 0.25}, {0, 0.5}};
    grain.curveB.points = {{0, -0.5}, {0.4, -0.25}, {0.5, 0}, {0.4, 0.25}, {0, 0.5}};
    for (int k = 0; k < 12; ++k) {
        const double angle = std::numbers::pi + 2.0 * std::numbers::pi * k / 12;
        grain.horizontalCurve.points.push_back({std::cos(angle), std::sin(angle)});
    }
    grain.horizontalCurve.closed = true;
}
