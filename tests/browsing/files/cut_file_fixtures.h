#pragma once
// ".cutinfo" bodies for the file tests: a parameter set with a stroke, a
// camera, and the bytes CutParam::save makes of them.

#include <sstream>
#include <string>

#include "browsing/cut/cut_param.h"
#include "util/camera.h"
#include "util/gl_viewer.h"

namespace cut_file_fixtures {

inline CutParam param_with_stroke(int points = 3) {
    CutParam p;
    p.mode = 3;
    for (int i = 0; i < points; ++i)
        p.stroke.emplace_back(10.5 + i, 20.25 - 2 * i);
    p.slice_bottom = -2.5;
    p.slice_top = 1.75;
    p.wedge_begin = 0.2;
    p.wedge_end = 2.9;
    return p;
}

inline Tamb::Camera camera() {
    Tamb::Camera c;
    c.eye = {1.0, 2.0, 3.0};
    c.center = {4.0, 5.0, 6.5};
    c.up = {0.0, 1.0, 0.0};
    return c;
}

inline std::string bytes_of(const CutParam& p, const Tamb::Camera& c) {
    std::ostringstream out(std::ios::binary);
    p.save(out, c);
    return out.str();
}

// Everything a file can change: the saved form of the parameters and camera.
inline std::string snapshot(const CutParam& p, const Tamb::Camera& c) { return bytes_of(p, c); }

inline bool load_bytes(CutParam& p, Tamb::Camera& c, const std::string& bytes) {
    std::istringstream in(bytes, std::ios::binary);
    const Tamb::GLViewer lens;
    return p.load(in, c, lens);
}

} // namespace cut_file_fixtures
