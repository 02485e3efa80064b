#pragma once
// Steps 4 and 6's model for the window tests, for files that include Qt
// (which must never see a GL header). Implemented without Qt.

#include <string>

// One grain layer, a 9 x 9 planar grid over [-1, 1]^2 (normals +z, boundary
// and averaging operator ready) with a tetrahedron template whose box diagonal
// is 0.4, as Core's model; the camera at its default (eye on +z).
void install_grain_blur_model();
void clear_grain_blur_model();
// A plain model of one revolution layer with a grain, as Step 2 leaves it
// (profiles and grain curves, no meshes yet): Step 3's entry builds the
// layer surface and the grain template from it.
void install_swept_grain_model();
// Deletes every kept GL buffer and model picture, so the next frame is drawn
// afresh from the model (the view's context is made current).
void drop_kept_pictures();

struct ViewPixel {
    int x;
    int y;
};
// The view pixel (y down) over a vertex of the layer's surface.
ViewPixel surface_vertex_pixel(int vertex);

// Marked faces of the layer's surface: all of them, those wholly right of
// x = 0.3 and those wholly left of x = -0.3.
struct MarkCounts {
    int all;
    int right;
    int left;
};
MarkCounts grain_marks();
double grain_spacing();
// Sum of every coordinate of the grain template's points.
double grain_template_sum();
int grain_instance_count();

bool surface_vertex_fixed(int vertex);
double surface_vertex_blur(int vertex);
bool surface_has_blur();

// Every step file's bytes of the model (the same model gives the same text).
std::string model_snapshot();
// Clears what the ".step<N>" file of `step` holds: for 4 the marks and the
// spacing, for 6 the constraints and the blur values.
void forget_step_data(int step);
