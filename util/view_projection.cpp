/*
 * Builds the viewer's window transform without OpenGL. The constructor checks its inputs,
 * multiplies the perspective by the camera's look-at and inverts the product; project and
 * unproject then map between world points and pixels through the product and its inverse. of and
 * defines_view take the parameters from a GLViewer.
 */
#include "util/view_projection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "util/gl_viewer.h"
#include "util/viewer_window.h"

namespace Tamb {

namespace {

Matrix4 perspective(double fovy, double aspect, double zNear, double zFar) {
    // Half the vertical angle in radians; fovy 90 gives pi/4 and a cotangent of 1.
    const double half = fovy * std::numbers::pi / 360.0;
    const double cotangent = std::cos(half) / std::sin(half);
    const double depth = zFar - zNear;
    Matrix4 p;
    p(0, 0) = cotangent / aspect;
    p(1, 1) = cotangent;
    p(2, 2) = -(zFar + zNear) / depth;
    p(2, 3) = -2.0 * zNear * zFar / depth;
    p(3, 2) = -1.0;
    return p;
}

// Divides by w; w = 0, a point in the eye plane, makes the result non-finite.
Vec3d homogeneous(const Matrix4& m, const Vec3d& p) {
    const Vec4d h = m * Vec4d(p[0], p[1], p[2], 1.0);
    return Vec3d(h[0], h[1], h[2]) / h[3];
}

} // namespace

ViewProjection::ViewProjection(const Camera& camera, double fovy, double zNear, double zFar,
                               int width, int height)
    : camera_(camera), width_(width), height_(height) {
    // Each failed check returns with valid_ still false; the negated comparisons also reject NaN
    // parameters.
    if (width <= 0 || height <= 0 || !is_finite(camera.eye) || !is_finite(camera.center) ||
        !is_finite(camera.up) || !(zNear > 0.0) || !(zFar > zNear) || !(fovy > 0.0 && fovy < 180.0))
        return;
    Matrix4 modelview;
    if (!lookAtMatrix(camera, modelview))
        return;
    transform_ = perspective(fovy, static_cast<double>(width) / height, zNear, zFar) * modelview;
    inverse_ = transform_;
    // The result of invert decides validity, so a singular product leaves the projection invalid.
    valid_ = inverse_.invert();
}

ViewProjection ViewProjection::of(const GLViewer& viewer) {
    const int width = viewer.wnd ? viewer.wnd->clientWidth() : 0;
    const int height = viewer.wnd ? viewer.wnd->clientHeight() : 0;
    return ViewProjection(viewer.camera, viewer.fovy, viewer.zNear, viewer.zFar, width, height);
}

bool ViewProjection::defines_view(const Camera& camera, const GLViewer& viewer) {
    const int width = viewer.wnd ? viewer.wnd->clientWidth() : 0;
    const int height = viewer.wnd ? viewer.wnd->clientHeight() : 0;
    return ViewProjection(camera, viewer.fovy, viewer.zNear, viewer.zFar, std::max(width, 1),
                          std::max(height, 1))
        .valid();
}

Vec3d ViewProjection::project(const Vec3d& point) const {
    if (!valid_) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan, nan};
    }
    const Vec3d ndc = homogeneous(transform_, point);
    const double x = (ndc[0] * 0.5 + 0.5) * width_;
    const double yUp = (ndc[1] * 0.5 + 0.5) * height_;
    // NDC -1..1 maps to 0..width; the y flip gives ndc y = 1 the pixel row -1 and ndc y = -1 the
    // row height - 1.
    return {x, height_ - 1 - yUp, ndc[2] * 0.5 + 0.5};
}

Vec3d ViewProjection::unproject(double x, double y) const {
    if (!valid_) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan, nan};
    }
    const double yUp = height_ - 1 - y;
    const Vec3d ndc(2.0 * x / width_ - 1.0, 2.0 * yUp / height_ - 1.0, 1.0);
    // NDC z = 1 is the far plane, so the point lies at zFar along the ray under the pixel.
    return homogeneous(inverse_, ndc);
}

} // namespace Tamb
