#pragma once
// The interior-colour scene for ray casting on the CPU: every triangle of the
// scene's surfaces once, grouped into parts (pmvc_parts.h), each part in
// single precision relative to its own box centre in a bounding-volume
// hierarchy built with Embree. A ray is cast into a part from the point less
// that centre, so a point keeps its precision against the part it lies in
// however far the rest of the scene is. Each triangle also keeps its plane in
// double, in its part's frame, from which the hit distance is recomputed
// exactly, and the clamped front and back colours of its three corners: a
// ray that meets the own winding's front side sees the front colours, any
// other ray the back colours, as the card's two culled copies show them.
//
// Immutable once built; safe to query from many threads. No OpenGL.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "browsing/interior/pmvc_clusters.h"
#include "browsing/interior/pmvc_parts.h"
#include "browsing/surface.h"
#include "util/vector.h"

struct RTCDeviceTy;
struct RTCSceneTy;

class PmvcCpuScene {
  public:
    // The near plane of a part, as a fraction of its diagonal: it only keeps
    // a point lying on a surface from dividing by a zero distance; the
    // distances are exact below it.
    static constexpr double NearRatio = 1e-8;

    struct Part {
        // The part's committed hierarchy (an RTCScene); null for no triangle.
        RTCSceneTy* handle = nullptr;
        // Box centre and half diagonal (in the scene's frame), as the sphere
        // the cube views test against (its axis and index range unused).
        PmvcCluster bounds;
        PmvcPart box;
        double zNear = 0.0;
        // Its triangles are first .. first + count - 1 of the scene.
        std::size_t first = 0;
        std::size_t count = 0;
    };

    // Every surface's whole mesh (hidden and hole surfaces alike), positions
    // less origin. Triangles with a non-finite corner are left out. When
    // the ray-casting library could not start, the scene is not ready and
    // error() says why.
    PmvcCpuScene(const std::vector<Surface>& surfaces, const Tamb::Vec3d& origin);
    ~PmvcCpuScene();
    PmvcCpuScene(const PmvcCpuScene&) = delete;
    PmvcCpuScene& operator=(const PmvcCpuScene&) = delete;

    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }
    std::size_t triangles() const { return planes_.size(); }
    const std::vector<Part>& parts() const { return parts_; }

    // Plane of triangle t in its part's frame: the normal (b - a) x (c - a)
    // of its own winding, unnormalised, and normal . a (doubles).
    const Tamb::Vec3d& normal(std::size_t t) const { return planes_[t].normal; }
    double offset(std::size_t t) const { return planes_[t].offset; }
    // Corner colours of triangle t on its front (own winding) or back side,
    // each channel clamped to [0, 1] (a non-finite one to 0).
    const std::array<Tamb::Vec3d, 3>& colours(std::size_t t, bool front) const {
        return front ? front_[t] : back_[t];
    }

  private:
    struct Plane {
        Tamb::Vec3d normal;
        double offset = 0.0;
    };

    RTCDeviceTy* device_ = nullptr;
    bool ready_ = false;
    std::string error_;
    std::vector<Part> parts_;
    std::vector<Plane> planes_;
    std::vector<std::array<Tamb::Vec3d, 3>> front_;
    std::vector<std::array<Tamb::Vec3d, 3>> back_;
};
