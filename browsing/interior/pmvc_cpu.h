#pragma once
// Interior colours by ray casting on the CPU: the card's formula without the
// card. For every point, one ray per texel of the six N x N cube faces,
// through the texel's centre, as the card's pixel centres sample them; the
// nearest hit whose eye depth (distance along the face's axis) lies between
// its part's near plane and the far plane counts, with the weight
// solid-angle table entry / distance, and the colour of the side it hit,
// interpolated at the hit by barycentrics. The points are shared among
// threads. No OpenGL.
//
// Each ray is cast into every part it may meet (pmvc_cpu_scene.h) from the
// point less that part's centre, nearest part first; the hit distance is
// recomputed in double from the hit triangle's plane and the point, so it is
// exact whatever the float positions round to.

#include <cstddef>
#include <vector>

#include "util/vector.h"

class PmvcCpuScene;

class PmvcCpu {
  public:
    // n: side of one cube face in texels (a power of two, as the card's).
    explicit PmvcCpu(int n);

    // The colour of each of count points (given in the scene's frame, less
    // its origin) into out; NaN where a point sees nothing. threads 0: one
    // per hardware thread.
    void evaluate(const PmvcCpuScene& scene, double zFar, const Tamb::Vec3d* points,
                  std::size_t count, Tamb::Vec3d* out, unsigned threads = 0) const;

    // The colour at one point (NaN when it sees nothing).
    Tamb::Vec3d colour(const PmvcCpuScene& scene, double zFar, const Tamb::Vec3d& point) const;

  private:
    int n_;
    // Per face m and texel (column c, row r), at index (m N + r) N + c: the
    // ray direction (its component along the face's axis is 1, so that the
    // ray parameter is the eye depth), its length, and the solid-angle table
    // entry / length (the weight times the eye depth).
    std::vector<Tamb::Vec3f> directions_;
    std::vector<double> lengths_;
    std::vector<double> weights_;
};
