// ".cutinfo" files: the cut parameters with the camera, no header. The whole
// file is read and checked before anything is taken, so a refused file
// changes neither the parameters nor the view; its size must be the one its
// stroke count gives before more than the count is read.

#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "browsing/cut/cut_param.h"
#include "modeling/byte_reader.h"
#include "modeling/byte_writer.h"
#include "modeling/reported_file_io.h"
#include "util/gl_viewer.h"
#include "util/view_projection.h"

namespace {

constexpr std::size_t FixedBytes = 112;
constexpr std::size_t StrokePointBytes = 16;

bool fits_float(const Tamb::Vec3d& v) {
    constexpr double Most = std::numeric_limits<float>::max();
    return std::fabs(v[0]) <= Most && std::fabs(v[1]) <= Most && std::fabs(v[2]) <= Most;
}

// A direction to look along and an up vector not parallel to it, exactly
// (the look-at normalises first, and rounding then hides an up along the
// view), in values that OpenGL, which builds its look-at in single
// precision, can hold.
bool has_view_frame(const Tamb::Camera& camera) {
    const Tamb::Vec3d forward = camera.center - camera.eye;
    return fits_float(camera.eye) && fits_float(camera.center) && fits_float(camera.up) &&
           Tamb::lengthSquared(forward) > 0.0 &&
           Tamb::lengthSquared(Tamb::cross(forward, camera.up)) > 0.0;
}

// The whole body, checked before anything is taken.
bool read_cut_body(ByteReader reader, CutParam& param, Tamb::Camera& camera,
                   const Tamb::GLViewer& viewer) {
    const std::size_t bytes = reader.remaining();
    if (bytes < FixedBytes)
        return false;
    std::int32_t mode = 0;
    std::int32_t count = 0;
    reader.read_i32(mode);
    reader.read_i32(count);
    // The size check comes before any allocation: a negative or huge count
    // cannot pass it.
    if (mode < 0 || mode >= CutParam::ModeCount || count < 0 ||
        (bytes - FixedBytes) / StrokePointBytes != static_cast<std::size_t>(count) ||
        (bytes - FixedBytes) % StrokePointBytes != 0)
        return false;
    std::vector<Tamb::Vec2d> stroke;
    Tamb::Camera newCamera;
    double bottom = 0.0, top = 0.0, begin = 0.0, end = 0.0;
    if (!reader.append_points(static_cast<std::size_t>(count), stroke) ||
        !reader.read_vec3(newCamera.eye) || !reader.read_vec3(newCamera.center) ||
        !reader.read_vec3(newCamera.up) || !reader.read_finite(bottom) ||
        !reader.read_finite(top) || !reader.read_finite(begin) || !reader.read_finite(end) ||
        !reader.at_end())
        return false;
    // Judged as the next cut will build the view: a camera far out, whose
    // look-at or its inverse overflows, gives none.
    if (!has_view_frame(newCamera) || !Tamb::ViewProjection::defines_view(newCamera, viewer))
        return false;

    param.mode = mode;
    param.stroke = std::move(stroke);
    param.slice_bottom = bottom;
    param.slice_top = top;
    param.wedge_begin = begin;
    param.wedge_end = end;
    camera = newCamera;
    return true;
}

} // namespace

void CutParam::save(std::ostream& out, const Tamb::Camera& camera) const {
    ByteWriter writer(out);
    writer.i32(mode);
    writer.count(stroke.size());
    for (const Tamb::Vec2d& p : stroke)
        writer.vec2(p);
    writer.vec3(camera.eye);
    writer.vec3(camera.center);
    writer.vec3(camera.up);
    writer.f64(slice_bottom);
    writer.f64(slice_top);
    writer.f64(wedge_begin);
    writer.f64(wedge_end);
}

bool CutParam::load(std::istream& in, Tamb::Camera& camera, const Tamb::GLViewer& viewer) {
    StreamBytes bytes(in);
    return bytes.ok() && read_cut_body(bytes.reader(), *this, camera, viewer);
}

bool save_cut_file(const std::string& path, const CutParam& param, const Tamb::Camera& camera) {
    return write_file_reporting(path, [&](std::ostream& out) { param.save(out, camera); });
}

bool load_cut_file(const std::string& path, CutParam& param, Tamb::GLViewer& viewer) {
    Tamb::Camera camera = viewer.camera;
    // A file of size 0 may yield the body of an empty stroke.
    if (!load_file_reporting(
            path, FixedBytes,
            [&](ByteReader& bytes) { return read_cut_body(bytes, param, camera, viewer); },
            "Couldn't read cut file: "))
        return false;
    viewer.camera = camera;
    viewer.setCamera();
    return true;
}
