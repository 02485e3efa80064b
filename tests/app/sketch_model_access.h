#pragma once
// What the window tests of the sketch steps read of the model, for files
// that include Qt (which must never see a GL header). Implemented without Qt.

#include <vector>

struct SketchLayerSummary {
    int type;
    bool closed;
    int points;
};

std::vector<SketchLayerSummary> sketch_layers();
int sketch_fold_mode();
// The world units that one pixel of the view height spans at the face-on
// sketch camera.
double sketch_units_per_pixel();
