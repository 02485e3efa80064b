#pragma once
// The parameters of one cut of the solid and the signed distance to it.
//
// Modes: 0 freeform (a stroke drawn on the screen, cut along the thin-plate
// field whose zero line follows it, seen through the camera), 1 to 3 a slab
// slice_bottom <= x, y or z <= slice_top, 4 a wedge between the half-planes
// through the y axis at wedge_begin and wedge_end (radians, measured about
// +y from +z towards +x, kept strictly between). The distance is positive
// on the kept side: a point counts as kept when its distance is >= 0 (-0.0
// included), and an edge crosses the cut when exactly one end is kept.
//
// ".cutinfo" files store a cut with the camera (cut_file.cpp).

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "util/camera.h"
#include "util/thin_plate_spline.h"
#include "util/vector.h"
#include "util/view_projection.h"

namespace Tamb {
class GLViewer;
}

struct CutParam {
    static constexpr int ModeCount = 5;
    // Points of the stroke and of the fan after build_freeform.
    static constexpr int FreeformPoints = 50;
    // Browsing mode cuts a freeform stroke of this many points or more.
    static constexpr int MinStrokePoints = 5;

    int mode = 0;
    // Freeform: window pixels, y downwards; the 50-point resampling after
    // build_freeform.
    std::vector<Tamb::Vec2d> stroke;
    // Freeform: one world point per stroke point at half the eye-to-centre
    // distance from the eye (after build_freeform); Browsing mode keeps the
    // far-plane points of a stroke being drawn here for display.
    std::vector<Tamb::Vec3d> fan;
    // Freeform: signed field in window coordinates, +1 right of the stroke.
    Tamb::ThinPlateSpline2D spline;
    double slice_top = 0.0;
    double slice_bottom = -10.0;
    double wedge_begin = 0.01;
    double wedge_end = 1.01;
    // Freeform: the camera and window of build_freeform, through which
    // distances are measured and whose eye the cut coordinates use.
    Tamb::ViewProjection view;

    // Rebuilds stroke, fan, spline and view from stroke under the view given.
    // A stroke of fewer than two points or of zero length, an invalid view and
    // a field that cannot be solved (coincident centres, as a stroke that
    // turns back on itself gives) print a line and return false, changing
    // nothing: there is then no cut.
    bool build_freeform(const Tamb::ViewProjection& projection);
    // The same under the viewer's camera and window.
    bool build_freeform(const Tamb::GLViewer& viewer);

    // Signed distance of a point: positive means kept. Freeform before a
    // successful build_freeform: not a number (nothing kept, nothing crossed).
    double distance(const Tamb::Vec3d& p) const;

    // What Browsing mode cuts with: any mode but freeform, or a freeform
    // stroke of at least MinStrokePoints points and non-zero length.
    bool can_cut() const;

    // ".cutinfo" body: mode, n, n stroke points, the camera (eye, center, up),
    // slice_bottom, slice_top, wedge_begin, wedge_end; little-endian int32 and
    // doubles, 112 + 16 n bytes.
    void save(std::ostream& out, const Tamb::Camera& camera) const;
    // Reads a whole body from the stream. It must be exactly 112 + 16 n bytes
    // with n >= 0, the mode in 0..4, every value finite and a camera that
    // gives the viewer a view (Tamb::ViewProjection::defines_view: a camera so
    // far out that the look-at or its inverse overflows gives none); then
    // mode, stroke, the four doubles and camera are replaced (fan, spline and
    // view are left: the next freeform cut rebuilds them). Otherwise false,
    // and nothing changes. viewer lends its lens and window only.
    bool load(std::istream& in, Tamb::Camera& camera, const Tamb::GLViewer& viewer);
};

// "freeform", "x-slice", "y-slice", "z-slice", "wedge"; "?" outside 0..4.
std::string_view cut_mode_name(int mode);

// Writes the file in one step (a failure leaves an old file as it was).
// Prints "Couldn't open file: " and the path when it cannot be created,
// "Couldn't write file: " and the path when writing fails; then false.
bool save_cut_file(const std::string& path, const CutParam& param, const Tamb::Camera& camera);
// Reads a file into param and, on success, makes its camera the viewer's and
// applies it (GLViewer::setCamera). Prints "Couldn't open file: " and the
// path when it is not a regular file (a FIFO, a device, a directory) or
// cannot be opened, "Couldn't read cut file: " and the path
// when it is refused; both leave param and the viewer as they were.
bool load_cut_file(const std::string& path, CutParam& param, Tamb::GLViewer& viewer);
