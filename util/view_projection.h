#pragma once
// The viewer's window transform as plain maths: the look-at of a camera and
// the perspective of the viewer's projection parameters for a client area of
// width x height pixels, the same matrices the viewer gives OpenGL. A cut
// measures every surface vertex through it, so projecting must not ask the
// OpenGL context each time; a snapshot also keeps one cut's distances on one
// camera even when the view moves later.
//
// Window points are pixels, x to the right and y downwards from the top left,
// with the viewer's convention y_down = height - 1 - y_gl, so that project and
// unproject agree with GLViewer::project and GLViewer::unproject.

#include "util/camera.h"
#include "util/matrix.h"
#include "util/vector.h"

namespace Tamb {

class GLViewer;

class ViewProjection {
  public:
    // Not valid: every projection gives non-finite values.
    ViewProjection() = default;
    // fovy in degrees (vertical); zNear < zFar, both > 0.
    ViewProjection(const Camera& camera, double fovy, double zNear, double zFar, int width,
                   int height);
    // The viewer's camera, projection parameters and window client size (an
    // invalid projection without a window).
    static ViewProjection of(const GLViewer& viewer);
    // Whether the viewer's projection would be valid with camera in place of
    // its own: what a file that sets the camera checks before taking it. An
    // empty client area (no window yet) counts as 1 x 1, so that the camera
    // and the lens decide.
    static bool defines_view(const Camera& camera, const GLViewer& viewer);

    // A non-empty client area, a camera that defines a view and invertible matrices.
    bool valid() const { return valid_; }

    // World point -> (window x, window y downwards, depth in [0, 1]). A point
    // in the eye plane has no image: the result is not finite.
    Vec3d project(const Vec3d& point) const;
    // Window point (y downwards) -> the world point under it on the far plane.
    Vec3d unproject(double x, double y) const;

    // The camera the projection was made from.
    const Camera& camera() const { return camera_; }
    const Vec3d& eye() const { return camera_.eye; }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    Matrix4 transform_ = Matrix4::identity(); // projection * modelview
    Matrix4 inverse_ = Matrix4::identity();
    Camera camera_;
    int width_ = 0;
    int height_ = 0;
    bool valid_ = false;
};

} // namespace Tamb
