#pragma once
// The CPU interior colours as they were before each part got a frame of its
// own (pmvc_cpu_before.cpp): one Embree hierarchy of float positions less the
// scene's box centre, the eye rounded to a float in that frame, the hit
// distance taken from the float ray parameter and one near plane for the
// whole scene. Kept to time the present evaluator against.

#include <array>
#include <cstddef>
#include <vector>

#include "util/vector.h"

class Scene;
struct RTCDeviceTy;
struct RTCSceneTy;

namespace pmvc_cpu_before {

class RayScene {
  public:
    RayScene(const Scene& scene, const Tamb::Vec3d& origin);
    ~RayScene();
    RayScene(const RayScene&) = delete;
    RayScene& operator=(const RayScene&) = delete;

    bool ready() const { return scene_ != nullptr; }
    RTCSceneTy* handle() const { return scene_; }
    const std::array<Tamb::Vec3f, 3>& corners(std::size_t t) const { return corners_[t]; }
    const std::array<Tamb::Vec3d, 3>& colours(std::size_t t, bool front) const {
        return front ? front_[t] : back_[t];
    }

  private:
    RTCDeviceTy* device_ = nullptr;
    RTCSceneTy* scene_ = nullptr;
    std::vector<std::array<Tamb::Vec3f, 3>> corners_;
    std::vector<std::array<Tamb::Vec3d, 3>> front_;
    std::vector<std::array<Tamb::Vec3d, 3>> back_;
};

class Evaluator {
  public:
    explicit Evaluator(int n);
    // Points less the scene's origin; every hardware thread.
    void evaluate(const RayScene& scene, double zNear, double zFar, const Tamb::Vec3d* points,
                  std::size_t count, Tamb::Vec3d* out, unsigned threads = 0) const;
    Tamb::Vec3d colour(const RayScene& scene, double zNear, double zFar,
                       const Tamb::Vec3d& point) const;

  private:
    int n_;
    std::vector<Tamb::Vec3f> directions_;
    std::vector<double> lengths_;
    std::vector<double> solidAngles_;
};

} // namespace pmvc_cpu_before
