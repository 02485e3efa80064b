#pragma once
// The viewing camera (eye, centre, up in world coordinates), its look-at
// matrix, and the three incremental drag motions the viewer applies to it.
// The motions are pure maths; GLViewer turns pixel motion into their arguments.
//
// A motion that would leave the camera degenerate (eye on the centre, up
// along the view direction, a zero up vector) or not finite is skipped and
// reports false: a NaN camera would stay NaN for every later drag.

#include "util/matrix.h"
#include "util/vector.h"

namespace Tamb {

struct Camera {
    Vec3d eye{0.0, 0.0, 5.0};
    Vec3d center{0.0, 0.0, 0.0};
    Vec3d up{0.0, 1.0, 0.0};

    // Turns the eye about the centre: by -a (radians) about up, then by b about
    // the axis (eye - centre) x up, which also turns up. Leaves up of unit length.
    bool orbit(double a, double b);
    // Shifts eye and centre together by right * (fx * distance) + up * (fy * distance),
    // where right = normalised (eye - centre) x up. up itself is kept.
    bool pan(double fx, double fy);
    // eye += t (centre - eye). t > 1 carries the eye through the centre; a step
    // that would put it (almost) onto the centre is skipped.
    bool zoom(double t);
};

// The look-at matrix of the camera in double (world to eye: rows side, up,
// -forward, then the shift by -eye), the matrix gluLookAt would give; false,
// m untouched, when eye and centre coincide or up lies along the view.
bool lookAtMatrix(const Camera& camera, Matrix4& m);

} // namespace Tamb
