#pragma once
// The four left-button drags of Salad mode on the placement of the selected
// piece, as plain maths (no OpenGL): the mode takes the eye ray and the
// camera from the viewer and hands them in. Each returns whether the
// placement changed; a step that cannot be taken soundly leaves it as it was.

#include "browsing/salad/placement.h"
#include "util/camera.h"
#include "util/vector.h"

// How far in front of the eye a dragged piece's origin may stand, measured
// along the eye ray: strictly between nearest and farthest (the viewer's
// near and far planes). A piece nearer than that would sit on or behind the
// eye, or be clipped away, and a drag could not bring it back into view.
struct DragReach {
    double nearest = 0.0;
    double farthest = 0.0;
};

// The smallest scale a scaling drag leaves: scale is multiplicative, so a
// piece scaled to 0 could never grow again, and a negative one is mirrored.
inline constexpr double MinPieceScale = 1e-3;

// Plain drag: translation.x and .z follow the point where the eye ray
// (origin, unit direction) meets the horizontal plane through translation;
// the height stays. Refused when the ray meets that plane outside reach
// (behind the eye, on it, beyond the far plane, or never: a horizontal ray).
bool move_on_ground(Placement& placement, const Tamb::Vec3d& origin, const Tamb::Vec3d& direction,
                    const DragReach& reach);

// Whether the eye lies on the horizontal plane through translation, nearer
// to it than reach.nearest. A plain drag is then refused wherever the pointer
// is (the plane meets the eye rays at the eye), except for rays grazing the
// horizon, until the camera is turned to look down or up on the piece.
bool eye_level_with(const Placement& placement, const Tamb::Vec3d& eye, const DragReach& reach);

// Shift drag: translation.y := the height of the point of the vertical line
// through translation that is closest to the eye ray's line; x and z stay.
// Refused for a vertical ray (no closest point) and when that point lies
// outside reach along the ray.
bool move_vertically(Placement& placement, const Tamb::Vec3d& origin, const Tamb::Vec3d& direction,
                     const DragReach& reach);

// Ctrl drag by (dx, dy) pixels in a view of width x height: R1 = rotation by
// -2 pi dx / width about the camera's up vector U, a = R1 (U x (eye -
// centre)), R2 = rotation by 2 pi dy / height about a; glRotation, read as a
// row-major matrix, := glRotation R1 R2, re-orthonormalised so that long
// drags stay a pure rotation; rotation := transpose(glRotation). Refused for
// an empty view, a camera without a sideways axis, or a glRotation whose
// block cannot be orthonormalised.
bool turn_piece(Placement& placement, const Tamb::Camera& camera, int dx, int dy, int width,
                int height);

// Ctrl+Shift drag from window row lastY to y in a view height pixels high:
// scale *= 1 + (lastY - y) / height (moving up enlarges), never below
// MinPieceScale. Refused for an empty view.
bool scale_piece(Placement& placement, int lastY, int y, int height);

// Gram-Schmidt on the rows of the upper 3 x 3 block (handedness kept), fourth
// row and column set to (0, 0, 0, 1). False, m untouched, when a row has no
// length left or a value is not finite.
bool orthonormalize_rotation(Tamb::Matrix4& m);
