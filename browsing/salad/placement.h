#pragma once
// Where a piece stands: a point p of the piece is at translation + R (scale p)
// in the world. R is held twice: glRotation in the column-major layout that
// glMultMatrixd takes, rotation row-major (element (i, j) at 4 i + j), so
// rotation is always transpose(glRotation) as arrays of 16 and R is a pure
// rotation (fourth row and column (0, 0, 0, 1)). Drawing applies the same
// transform as glTranslated(translation), glScaled(scale, scale, scale),
// glMultMatrixd(glRotation.data()), in this order. Only Salad mode's rotation
// drag changes the matrices (glRotation first, then rotation :=
// transpose(glRotation)); the files hold both as they stand.
//
// The members are, in this order and width, the last 288 bytes of a ".piece"
// body: 3 doubles translation, 16 glRotation, 16 rotation, 1 scale.

#include "util/matrix.h"
#include "util/vector.h"

struct Placement {
    Tamb::Vec3d translation{0.0, 0.0, 0.0};
    Tamb::Matrix4 glRotation = Tamb::Matrix4::identity();
    Tamb::Matrix4 rotation = Tamb::Matrix4::identity();
    double scale = 1.0;

    // translation + transform_point(rotation, scale p).
    Tamb::Vec3d apply(const Tamb::Vec3d& p) const;
    // transform_point(rotation, v) = R v: no scale, no translation, not
    // renormalised (normals of placed meshes).
    Tamb::Vec3d rotate_vector(const Tamb::Vec3d& v) const;
    // The drawing's transform as one matrix: translate(translation) *
    // scale * transpose(glRotation), what the three GL calls above compose.
    Tamb::Matrix4 matrix() const;

    friend bool operator==(const Placement&, const Placement&) = default;
};
