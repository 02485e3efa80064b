#pragma once
// The grain of a layer: two outline curves in the vertical (r, y) plane and a
// horizontal curve, the level-set mesh built from them and the template
// surface that is copied onto the layer.

#include "modeling/mesh0.h"
#include "modeling/mesh4.h"
#include "util/polyline.h"

struct LayerGrain {
    Tamb::Polyline2d curveA;
    Tamb::Polyline2d curveB;
    Tamb::Polyline2d horizontalCurve;
    Mesh4 levelSet;
    Mesh0 surface;
    // Minimum distance between placed grains (set in Step 4).
    double spacing = 0.0;
};
