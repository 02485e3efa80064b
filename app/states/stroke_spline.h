#pragma once
// The cutting field of a stroke drawn on the screen: a thin-plate spline that
// is +1 on the right of the drawing direction and -1 on its left (window
// pixels, x right, y down, as seen on the screen), offset pixels away from the
// stroke, so its zero line follows the stroke. Steps 3 and 4 cut with it.

#include "util/polyline.h"
#include "util/thin_plate_spline.h"

// Samples a copy of the stroke at sampleCount points (evenly by arc length);
// for each point p with tangent t (sum of its neighbouring differences) and
// n = (-t.y, t.x) / |t| * offset, centres p + n (value +1) then p - n (-1).
// False, spline unusable, when the stroke cannot give a finite field: fewer
// than two samples, zero length, a sample without tangent (the stroke doubles
// back onto itself), non-finite points or a singular system.
bool fit_stroke_spline(const Tamb::Polyline2d& stroke, int sampleCount, double offset,
                       Tamb::ThinPlateSpline2D& spline);
