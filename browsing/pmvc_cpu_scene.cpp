/*
 * Builds the CPU ray-casting scene in two passes. First partition_pmvc_scene assigns faces to
 * parts, and each kept face becomes a Triangle with corners relative to origin and clamped corner
 * colours. Then every non-empty part gets its own Embree scene, with vertices relative to the
 * part's box centre. Per triangle a plane and both colour triples go into flat arrays shared by
 * all parts. Any failure sets error_ and returns with ready_ never set, and the destructor frees
 * whatever handles were stored by then.
 */
#include "browsing/pmvc_cpu_scene.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>

#include "browsing/scene.h"

namespace {

using Tamb::Vec3d;

// As the fixed-function pipeline clamps a vertex colour.
Vec3d clamped(const Vec3d& c) {
    // A NaN channel fails both comparisons and becomes 0; for example 1.3 gives 1 and -0.2 gives
    // 0.
    Vec3d out;
    for (int i = 0; i < 3; ++i)
        out[i] = c[i] > 1.0 ? 1.0 : (c[i] >= 0.0 ? c[i] : 0.0);
    return out;
}

// One triangle before it goes into its part: corners in the scene's frame.
struct Triangle {
    std::array<Vec3d, 3> corners;
    std::array<Vec3d, 3> front;
    std::array<Vec3d, 3> back;
};

} // namespace

PmvcCpuScene::PmvcCpuScene(const Scene& scene, const Vec3d& origin) {
    const PmvcPartition partition = partition_pmvc_scene(scene, origin);
    std::vector<std::vector<Triangle>> byPart(partition.parts.size());
    for (std::size_t s = 0; s < scene.surfaces.size(); ++s) {
        const Mesh0& mesh = scene.surfaces[s].mesh;
        for (const auto f : mesh.faces()) {
            // A negative part marks a face the partition left out, which gets no triangle.
            const int part = partition.faceParts[s][f.idx()];
            if (part < 0)
                continue;
            // Only three corners are read, walking the face's halfedges in its own winding, so the
            // plane normal below follows that winding.
            const auto h = mesh.halfedge_handle(f);
            const Mesh0::VertexHandle v[3] = {
                mesh.to_vertex_handle(h), mesh.to_vertex_handle(mesh.next_halfedge_handle(h)),
                mesh.to_vertex_handle(mesh.next_halfedge_handle(mesh.next_halfedge_handle(h)))};
            Triangle t;
            for (int i = 0; i < 3; ++i) {
                const MeshPoint& p = mesh.point(v[i]);
                t.corners[i] = Vec3d(p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]);
                t.front[i] = clamped(mesh.data(v[i]).frontColor);
                t.back[i] = clamped(mesh.data(v[i]).backColor);
            }
            byPart[part].push_back(t);
        }
    }

    device_ = rtcNewDevice(nullptr);
    if (device_ == nullptr) {
        error_ = "the ray-casting library did not start (error " +
                 std::to_string(static_cast<int>(rtcGetDeviceError(nullptr))) + ")";
        return;
    }
    for (std::size_t p = 0; p < byPart.size(); ++p) {
        Part part;
        part.box = partition.parts[p];
        part.bounds.center = part.box.centre();
        part.bounds.radius = 0.5 * part.box.diagonal();
        part.zNear = NearRatio * part.box.diagonal();
        // Triangles of part p occupy indices first to first + count - 1 of planes_, front_ and
        // back_, because this loop appends them in part order.
        part.first = planes_.size();
        part.count = byPart[p].size();
        const Vec3d& centre = part.bounds.center;
        // Vertices become single precision only after the part's centre is subtracted in double.
        std::vector<float> vertices;
        vertices.reserve(9 * part.count);
        for (const Triangle& t : byPart[p]) {
            std::array<Vec3d, 3> local;
            for (int i = 0; i < 3; ++i) {
                local[i] = t.corners[i] - centre;
                for (int k = 0; k < 3; ++k)
                    vertices.push_back(static_cast<float>(local[i][k]));
            }
            // The normal is unnormalised, its length twice the triangle's area, and the offset
            // makes dot(normal, x) equal it for every x on the plane, in the part's centred frame.
            const Vec3d normal = Tamb::cross(local[1] - local[0], local[2] - local[0]);
            planes_.push_back({normal, Tamb::dot(normal, local[0])});
            front_.push_back(t.front);
            back_.push_back(t.back);
        }
        parts_.push_back(part);
        // An empty part is still recorded, so parts_ keeps the partition's indexing, but it gets
        // no Embree scene.
        if (part.count == 0)
            continue;

        RTCScene built = rtcNewScene(device_);
        // A ray through a shared edge or vertex meets one of its triangles.
        rtcSetSceneFlags(built, RTC_SCENE_FLAG_ROBUST);
        rtcSetSceneBuildQuality(built, RTC_BUILD_QUALITY_HIGH);
        RTCGeometry geometry = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
        // No vertex is shared: triangle i uses vertices 3i to 3i + 2, and the identity index
        // buffer below makes Embree's primitive i the part's i-th triangle.
        auto* buffer = static_cast<float*>(
            rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                    3 * sizeof(float), 3 * part.count));
        auto* indices = static_cast<unsigned*>(
            rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                    3 * sizeof(unsigned), part.count));
        // Nothing is stored in parts_ yet, so both objects are released here.
        if (buffer == nullptr || indices == nullptr) {
            rtcReleaseGeometry(geometry);
            rtcReleaseScene(built);
            error_ = "the ray-casting scene could not be allocated";
            return;
        }
        std::copy(vertices.begin(), vertices.end(), buffer);
        for (std::size_t i = 0; i < 3 * part.count; ++i)
            indices[i] = static_cast<unsigned>(i);
        // The geometry is released once attached, leaving the scene as its holder.
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(built, geometry);
        rtcReleaseGeometry(geometry);
        rtcCommitScene(built);
        // Owned from here: released by the destructor whatever follows.
        parts_.back().handle = built;
        // Build errors surface only through the device's error state, checked after the commit.
        if (rtcGetDeviceError(device_) != RTC_ERROR_NONE) {
            error_ = "the ray-casting scene could not be built";
            return;
        }
    }
    ready_ = true;
}

// Releases every stored part scene before the device they were made on.
PmvcCpuScene::~PmvcCpuScene() {
    for (const Part& part : parts_)
        if (part.handle != nullptr)
            rtcReleaseScene(part.handle);
    if (device_ != nullptr)
        rtcReleaseDevice(device_);
}
