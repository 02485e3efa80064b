/*
 * Builds the ray-casting scene in three passes over the partition from partition_pmvc_scene. First
 * it counts each part's faces and gives each part a consecutive range of triangle indices. Then it
 * walks every surface's faces, storing each triangle's plane and clamped corner colours at its
 * index and its float corners in its part's staging array. Last, each non-empty part gets its own
 * Embree scene built from that array. Both passes fill in the same order, so position i in a
 * part's geometry is triangle first + i. ready_ is set only after every part commits without
 * error.
 */
#include "browsing/interior/pmvc_cpu_scene.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>

namespace {

using Tamb::Vec3d;

// As the fixed-function pipeline clamps a vertex colour.
Vec3d clamped(const Vec3d& c) {
    Vec3d out;
    // A NaN channel fails both comparisons and becomes 0; channels above 1 become 1 and those
    // below 0 become 0.
    for (int i = 0; i < 3; ++i)
        out[i] = c[i] > 1.0 ? 1.0 : (c[i] >= 0.0 ? c[i] : 0.0);
    return out;
}

} // namespace

PmvcCpuScene::PmvcCpuScene(const std::vector<Surface>& surfaces, const Vec3d& origin) {
    const PmvcPartition partition = partition_pmvc_scene(surfaces, origin);
    // The triangles part by part, each part's in scene order.
    for (const PmvcPart& box : partition.parts) {
        Part part;
        part.box = box;
        part.bounds.center = box.centre();
        part.bounds.radius = 0.5 * box.diagonal();
        part.zNear = NearRatio * box.diagonal();
        parts_.push_back(part);
    }
    for (std::size_t s = 0; s < surfaces.size(); ++s)
        for (const int part : partition.faceParts[s])
            if (part >= 0)
                ++parts_[part].count;
    // Exclusive prefix sum: counts 3, 0, 5 give firsts 0, 3, 3 and a total of 8, so part 1 owns an
    // empty range.
    std::size_t total = 0;
    for (Part& part : parts_) {
        part.first = total;
        total += part.count;
    }
    planes_.resize(total);
    front_.resize(total);
    back_.resize(total);
    // Per part, its triangles' corners less its centre as floats, for the hierarchy.
    std::vector<std::vector<float>> vertices(parts_.size());
    // next[p] is part p's write cursor. Advancing it in face order keeps each part's triangles in
    // scene order and in step with vertices[p].
    std::vector<std::size_t> next(parts_.size());
    for (std::size_t p = 0; p < parts_.size(); ++p) {
        vertices[p].reserve(9 * parts_[p].count);
        next[p] = parts_[p].first;
    }
    for (std::size_t s = 0; s < surfaces.size(); ++s) {
        const Mesh0& mesh = surfaces[s].mesh;
        for (const auto f : mesh.faces()) {
            const int p = partition.faceParts[s][f.idx()];
            // A face with a corner that a float cannot hold belongs to no part and is dropped
            // here.
            if (p < 0)
                continue;
            const std::size_t t = next[p]++;
            const Vec3d& centre = parts_[p].bounds.center;
            const auto h = mesh.halfedge_handle(f);
            // Only three corners are read, following the face's halfedges, so each face is taken
            // as a triangle.
            const Mesh0::VertexHandle v[3] = {
                mesh.to_vertex_handle(h), mesh.to_vertex_handle(mesh.next_halfedge_handle(h)),
                mesh.to_vertex_handle(mesh.next_halfedge_handle(mesh.next_halfedge_handle(h)))};
            Vec3d local[3];
            for (int i = 0; i < 3; ++i) {
                const MeshPoint& q = mesh.point(v[i]);
                // Less the origin, then less the part's centre, in double.
                local[i] = Vec3d(q[0] - origin[0], q[1] - origin[1], q[2] - origin[2]) - centre;
                for (int k = 0; k < 3; ++k)
                    vertices[p].push_back(static_cast<float>(local[i][k]));
                front_[t][i] = clamped(mesh.data(v[i]).frontColor);
                back_[t][i] = clamped(mesh.data(v[i]).backColor);
            }
            // Normal and offset come from the double corners, not the float ones, so a distance
            // recomputed from them keeps double precision.
            const Vec3d normal = Tamb::cross(local[1] - local[0], local[2] - local[0]);
            planes_[t] = {normal, Tamb::dot(normal, local[0])};
        }
    }

    device_ = rtcNewDevice(nullptr);
    // On either failure ready_ stays false, but the plane and colour arrays are already filled.
    if (device_ == nullptr) {
        error_ = "the ray-casting library did not start (error " +
                 std::to_string(static_cast<int>(rtcGetDeviceError(nullptr))) + ")";
        return;
    }
    for (std::size_t p = 0; p < parts_.size(); ++p) {
        const std::size_t n = parts_[p].count;
        if (n == 0)
            continue;
        RTCScene built = rtcNewScene(device_);
        // A ray through a shared edge or vertex meets one of its triangles.
        rtcSetSceneFlags(built, RTC_SCENE_FLAG_ROBUST);
        rtcSetSceneBuildQuality(built, RTC_BUILD_QUALITY_HIGH);
        RTCGeometry geometry = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
        // 3n float3 corners, 12 bytes apart, and n index triples.
        auto* buffer = static_cast<float*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * n));
        auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), n));
        if (buffer == nullptr || indices == nullptr) {
            rtcReleaseGeometry(geometry);
            rtcReleaseScene(built);
            error_ = "the ray-casting scene could not be allocated";
            return;
        }
        std::copy(vertices[p].begin(), vertices[p].end(), buffer);
        // Swapping with an empty vector frees the staging copy's capacity now, which lowers peak
        // memory while later parts are built.
        std::vector<float>().swap(vertices[p]);
        // Identity indices: triangle i uses corners 3i to 3i + 2, so Embree's primitive index i is
        // scene triangle first + i.
        for (std::size_t i = 0; i < 3 * n; ++i)
            indices[i] = static_cast<unsigned>(i);
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(built, geometry);
        // The scene holds its own reference to the attached geometry, so releasing ours does not
        // free it.
        rtcReleaseGeometry(geometry);
        rtcCommitScene(built);
        // Owned from here: released by the destructor whatever follows.
        parts_[p].handle = built;
        // On this return the parts after p keep null handles and ready_ stays false.
        if (rtcGetDeviceError(device_) != RTC_ERROR_NONE) {
            error_ = "the ray-casting scene could not be built";
            return;
        }
    }
    ready_ = true;
}

PmvcCpuScene::~PmvcCpuScene() {
    // Scenes are released before the device they were made on.
    for (const Part& part : parts_)
        if (part.handle != nullptr)
            rtcReleaseScene(part.handle);
    if (device_ != nullptr)
        rtcReleaseDevice(device_);
}
