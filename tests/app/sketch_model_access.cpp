/*
 * Reads the Core singleton for Qt-side tests: a type, closed flag and point count for each layer
 * in order, the fold mode, and the world height of one pixel at the sketch camera.
 */
#include "sketch_model_access.h"

#include <cmath>

#include "app/core.h"
#include "util/viewer_window.h"

std::vector<SketchLayerSummary> sketch_layers() {
    std::vector<SketchLayerSummary> out;
    for (const Layer& layer : Core::instance().modeler.layers)
        out.push_back({layer.type, layer.verticalProfile.closed,
                       static_cast<int>(layer.verticalProfile.points.size())});
    return out;
}

int sketch_fold_mode() {
    return Core::instance().modeler.foldMode;
}

double sketch_units_per_pixel() {
    const Tamb::GLViewer& viewer = Core::instance().viewer;
    // Without a window the height counts as one pixel, giving the whole view height at distance 5.
    const double height = viewer.wnd ? viewer.wnd->clientHeight() : 1;
    const double distance = 5.0;
    return 2.0 * distance * std::tan(viewer.fovy * M_PI / 360.0) / height;
}
