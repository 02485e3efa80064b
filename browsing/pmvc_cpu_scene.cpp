#include "browsing/pmvc_cpu_scene.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>

#include "browsing/scene.h"

namespace {

using Tamb::Vec3d;
using Tamb::Vec3f;

// As the fixed-function pipeline clamps a vertex colour.
Vec3d clamped(const Vec3d& c) {
    Vec3d out;
    for (int i = 0; i < 3; ++i)
        out[i] = c[i] > 1.0 ? 1.0 : (c[i] >= 0.0 ? c[i] : 0.0);
    return out;
}

bool finite(const Vec3f& p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

} // namespace

PmvcCpuScene::PmvcCpuScene(const Scene& scene, const Vec3d& origin) {
    for (const Surface& surface : scene.surfaces) {
        const Mesh0& mesh = surface.mesh;
        for (const auto f : mesh.faces()) {
            const auto h = mesh.halfedge_handle(f);
            const Mesh0::VertexHandle v[3] = {
                mesh.to_vertex_handle(h), mesh.to_vertex_handle(mesh.next_halfedge_handle(h)),
                mesh.to_vertex_handle(mesh.next_halfedge_handle(mesh.next_halfedge_handle(h)))};
            std::array<Vec3f, 3> corners;
            std::array<Vec3d, 3> front;
            std::array<Vec3d, 3> back;
            bool usable = true;
            for (int i = 0; i < 3; ++i) {
                const MeshPoint& p = mesh.point(v[i]);
                // Less the origin in double, then to float.
                corners[i] = Vec3f(static_cast<float>(p[0] - origin[0]),
                                   static_cast<float>(p[1] - origin[1]),
                                   static_cast<float>(p[2] - origin[2]));
                usable = usable && finite(corners[i]);
                front[i] = clamped(mesh.data(v[i]).frontColor);
                back[i] = clamped(mesh.data(v[i]).backColor);
            }
            if (!usable)
                continue;
            corners_.push_back(corners);
            front_.push_back(front);
            back_.push_back(back);
        }
    }

    device_ = rtcNewDevice(nullptr);
    if (device_ == nullptr) {
        error_ = "the ray-casting library did not start (error " +
                 std::to_string(static_cast<int>(rtcGetDeviceError(nullptr))) + ")";
        return;
    }
    RTCScene built = rtcNewScene(device_);
    // A ray through a shared edge or vertex meets one of its triangles.
    rtcSetSceneFlags(built, RTC_SCENE_FLAG_ROBUST);
    rtcSetSceneBuildQuality(built, RTC_BUILD_QUALITY_HIGH);
    if (!corners_.empty()) {
        RTCGeometry geometry = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
        const std::size_t n = corners_.size();
        auto* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * n));
        auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), n));
        if (vertices == nullptr || indices == nullptr) {
            rtcReleaseGeometry(geometry);
            rtcReleaseScene(built);
            error_ = "the ray-casting scene could not be allocated";
            return;
        }
        for (std::size_t t = 0; t < n; ++t) {
            for (int i = 0; i < 3; ++i) {
                for (int k = 0; k < 3; ++k)
                    vertices[9 * t + 3 * i + k] = corners_[t][i][k];
                indices[3 * t + i] = static_cast<unsigned>(3 * t + i);
            }
        }
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(built, geometry);
        rtcReleaseGeometry(geometry);
    }
    rtcCommitScene(built);
    if (rtcGetDeviceError(device_) != RTC_ERROR_NONE) {
        rtcReleaseScene(built);
        error_ = "the ray-casting scene could not be built";
        return;
    }
    scene_ = built;
}

PmvcCpuScene::~PmvcCpuScene() {
    if (scene_ != nullptr)
        rtcReleaseScene(scene_);
    if (device_ != nullptr)
        rtcReleaseDevice(device_);
}
