#pragma once
// The interior-colour scene for ray casting on the CPU: every triangle of the
// scene's surfaces once, in single precision relative to an origin chosen by
// the caller (the box centre, so that a model far from the world origin keeps
// its precision), in a bounding-volume hierarchy built with Embree. Each
// triangle keeps the clamped front and back colours of its three corners:
// a ray that meets the own winding's front side sees the front colours, any
// other ray the back colours, as the card's two culled copies show them.
//
// Immutable once built; safe to query from many threads. No OpenGL.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "util/vector.h"

class Scene;
struct RTCDeviceTy;
struct RTCSceneTy;

class PmvcCpuScene {
  public:
    // Every surface's whole mesh (hidden and hole surfaces alike), positions
    // less origin. Triangles with a non-finite corner are left out. When
    // the ray-casting library could not start, the scene is not ready and
    // error() says why.
    PmvcCpuScene(const Scene& scene, const Tamb::Vec3d& origin);
    ~PmvcCpuScene();
    PmvcCpuScene(const PmvcCpuScene&) = delete;
    PmvcCpuScene& operator=(const PmvcCpuScene&) = delete;

    bool ready() const { return scene_ != nullptr; }
    const std::string& error() const { return error_; }
    std::size_t triangles() const { return corners_.size(); }

    // The committed hierarchy (an RTCScene) for the ray queries.
    RTCSceneTy* handle() const { return scene_; }
    // Corner positions of triangle t (relative to the origin, as cast against).
    const std::array<Tamb::Vec3f, 3>& corners(std::size_t t) const { return corners_[t]; }
    // Corner colours of triangle t on its front (own winding) or back side,
    // each channel clamped to [0, 1] (a non-finite one to 0).
    const std::array<Tamb::Vec3d, 3>& colours(std::size_t t, bool front) const {
        return front ? front_[t] : back_[t];
    }

  private:
    RTCDeviceTy* device_ = nullptr;
    RTCSceneTy* scene_ = nullptr;
    std::string error_;
    std::vector<std::array<Tamb::Vec3f, 3>> corners_;
    std::vector<std::array<Tamb::Vec3d, 3>> front_;
    std::vector<std::array<Tamb::Vec3d, 3>> back_;
};
