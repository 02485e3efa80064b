// ".cutinfo" files: the cut parameters with the camera, no header. The whole
// file is read and checked before anything is taken, so a refused file
// changes neither the parameters nor the view.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

#include "browsing/cut_param.h"
#include "modeling/byte_reader.h"
#include "modeling/byte_writer.h"
#include "util/atomic_file.h"
#include "util/gl_viewer.h"

namespace {

// Mode and count (4 bytes each), then eye, center and up (3 × 24), then the four slice and wedge
// values (4 × 8): 112.
constexpr std::size_t FixedBytes = 112;
// Two doubles per stroke point.
constexpr std::size_t StrokePointBytes = 16;

// A value that is infinite or not a number fails the read; value changes only on success.
bool read_finite(ByteReader& reader, double& value) {
    double v = 0.0;
    if (!reader.read_f64(v) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// All three components go to a temporary first, so a failure leaves value as it was.
bool read_finite(ByteReader& reader, Tamb::Vec3d& value) {
    Tamb::Vec3d v;
    for (double& c : v)
        if (!read_finite(reader, c))
            return false;
    value = v;
    return true;
}

// The view needs a direction to look along and an up vector not parallel to it.
bool defines_view(const Tamb::Camera& camera) {
    const Tamb::Vec3d forward = camera.center - camera.eye;
    return Tamb::lengthSquared(forward) > 0.0 &&
           Tamb::lengthSquared(Tamb::cross(forward, camera.up)) > 0.0;
}

} // namespace

// The write order is the order load reads in; both must change together.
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

bool CutParam::load(std::istream& in, Tamb::Camera& camera) {
    std::string bytes;
    // A file shorter than the fixed part is refused here, so the mode and count reads below have
    // their bytes.
    if (!read_stream_bytes(in, bytes) || bytes.size() < FixedBytes)
        return false;
    ByteReader reader(bytes);
    std::int32_t newMode = 0;
    std::int32_t count = 0;
    reader.read_i32(newMode);
    reader.read_i32(count);
    // The size check comes before any allocation: a negative or huge count
    // cannot pass it.
    if (newMode < 0 || newMode >= ModeCount || count < 0 ||
        (bytes.size() - FixedBytes) / StrokePointBytes != static_cast<std::size_t>(count) ||
        (bytes.size() - FixedBytes) % StrokePointBytes != 0)
        return false;
    // The size check passed, so the file is exactly 112 + count × 16 bytes: 160 bytes hold 3
    // stroke points, and one byte more or less is refused.
    std::vector<Tamb::Vec2d> newStroke(static_cast<std::size_t>(count));
    for (Tamb::Vec2d& p : newStroke)
        if (!read_finite(reader, p[0]) || !read_finite(reader, p[1]))
            return false;
    Tamb::Camera newCamera;
    double bottom = 0.0, top = 0.0, begin = 0.0, end = 0.0;
    if (!read_finite(reader, newCamera.eye) || !read_finite(reader, newCamera.center) ||
        !read_finite(reader, newCamera.up) || !read_finite(reader, bottom) ||
        !read_finite(reader, top) || !read_finite(reader, begin) || !read_finite(reader, end) ||
        !defines_view(newCamera))
        return false;

    // Members are assigned only after every field has been read and checked, so a refused file
    // leaves the parameters and the camera unchanged.
    mode = newMode;
    stroke = std::move(newStroke);
    slice_bottom = bottom;
    slice_top = top;
    wedge_begin = begin;
    wedge_end = end;
    camera = newCamera;
    return true;
}

// The file is written through write_file_atomically; an open or write failure is printed, and only
// Written counts as success.
bool save_cut_file(const std::string& path, const CutParam& param, const Tamb::Camera& camera) {
    const auto result = Tamb::write_file_atomically(
        path, [&](std::ostream& out) { param.save(out, camera); });
    if (result == Tamb::FileWriteResult::OpenFailed)
        std::cout << "Couldn't open file: " << path << std::endl;
    else if (result == Tamb::FileWriteResult::WriteFailed)
        std::cout << "Couldn't write file: " << path << std::endl;
    return result == Tamb::FileWriteResult::Written;
}

bool load_cut_file(const std::string& path, CutParam& param, Tamb::GLViewer& viewer) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cout << "Couldn't open file: " << path << std::endl;
        return false;
    }
    // Loaded into a copy, so the viewer's camera is replaced only when the whole file is accepted.
    Tamb::Camera camera = viewer.camera;
    if (!param.load(in, camera)) {
        std::cout << "Couldn't read cut file: " << path << std::endl;
        return false;
    }
    viewer.camera = camera;
    // Applies the new camera to the view.
    viewer.setCamera();
    return true;
}
