/*
 * Computes a colour for points inside a closed scene on the CPU with Embree: from each point, rays
 * go out through the texels of six cube faces, and the colours they hit are averaged, each
 * weighted by its texel's solid angle over the hit distance. RayScene copies every finite triangle
 * with its clamped front and back colours and builds one Embree scene over them. Evaluator
 * precomputes each texel's direction, length and solid angle. colour then casts those rays in
 * 16-ray packets against a RayScene, and evaluate spreads many points over threads.
 */
#include "bench/pmvc_cpu_before.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "browsing/interior/pmvc_solid_angles.h"
#include "browsing/scene.h"

namespace pmvc_cpu_before {

namespace {

using Tamb::Vec3d;
using Tamb::Vec3f;

// As the fixed-function pipeline clamps a vertex colour.
Vec3d clamped(const Vec3d& c) {
    // Keeps each channel in [0, 1]; a NaN channel fails both comparisons and becomes 0.
    Vec3d out;
    for (int i = 0; i < 3; ++i)
        out[i] = c[i] > 1.0 ? 1.0 : (c[i] >= 0.0 ? c[i] : 0.0);
    return out;
}

bool finite(const Vec3f& p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

} // namespace

// Takes three corners by walking the halfedges of each face. A triangle with any non-finite corner
// is dropped from all three lists, so a triangle's index in corners_, front_ and back_ stays the
// same and matches Embree's primitive index below.
RayScene::RayScene(const Scene& scene, const Vec3d& origin) {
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

    // Without a device the constructor returns with the triangle copies kept but no Embree scene
    // built.
    device_ = rtcNewDevice(nullptr);
    if (device_ == nullptr)
        return;
    RTCScene built = rtcNewScene(device_);
    // A ray through a shared edge or vertex meets one of its triangles.
    rtcSetSceneFlags(built, RTC_SCENE_FLAG_ROBUST);
    rtcSetSceneBuildQuality(built, RTC_BUILD_QUALITY_HIGH);
    // With no triangles no geometry is attached, but the empty scene is still committed, so every
    // ray misses.
    if (!corners_.empty()) {
        RTCGeometry geometry = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
        const std::size_t n = corners_.size();
        // Vertices are not shared: triangle t's corner i sits at floats 9t+3i to 9t+3i+2 with
        // index 3t+i. For example, t = 2 and i = 1 gives floats 21 to 23 and index 7.
        auto* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * n));
        auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), n));
        // If either buffer is missing, both handles are released and scene_ is never set.
        if (vertices == nullptr || indices == nullptr) {
            rtcReleaseGeometry(geometry);
            rtcReleaseScene(built);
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
        // The scene holds its own reference once the geometry is attached, so this handle can go.
        rtcReleaseGeometry(geometry);
    }
    rtcCommitScene(built);
    // Any device error raised while building leaves scene_ unset.
    if (rtcGetDeviceError(device_) != RTC_ERROR_NONE) {
        rtcReleaseScene(built);
        return;
    }
    scene_ = built;
}

// The scene is released before the device that made it.
RayScene::~RayScene() {
    if (scene_ != nullptr)
        rtcReleaseScene(scene_);
    if (device_ != nullptr)
        rtcReleaseDevice(device_);
}

namespace {

using Tamb::Vec3d;
using Tamb::Vec3f;

// The card's six cube views: view direction and up vector.
constexpr Vec3d Direction[6] = {{1, 0, 0}, {0, -1, 0}, {-1, 0, 0},
                                {0, 1, 0}, {0, 0, 1},  {0, 0, -1}};
// Each up vector is perpendicular to the direction at the same index, so s in the constructor
// below is a unit vector.
constexpr Vec3d Up[6] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};

// Rays go in coherent packets of 4 x 4 texels.
constexpr int Tile = 4;
// Sixteen lanes fit rtcIntersect16 exactly.
constexpr int PacketSize = Tile * Tile;

} // namespace

// Builds 6·n² entries per table, indexed m·n² + r·n + c. The solid-angle table is indexed by r·n +
// c alone, so all six faces share it.
Evaluator::Evaluator(int n) : n_(n) {
    const std::vector<float> table = pmvc_solid_angle_table(n);
    const std::size_t face = static_cast<std::size_t>(n) * n;
    directions_.resize(6 * face);
    lengths_.resize(6 * face);
    solidAngles_.resize(6 * face);
    for (int m = 0; m < 6; ++m) {
        // gluLookAt's frame: s = f x up, u = s x f; window x along s, y along u.
        const Vec3d f = Direction[m];
        const Vec3d s = Tamb::cross(f, Up[m]); // f and up are orthonormal
        const Vec3d u = Tamb::cross(s, f);
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) {
                // Texel centres span (-1, 1). For n = 4, c = 0 gives -0.75 and c = 3 gives 0.75.
                // Because d has a component of 1 along f, it is not a unit vector.
                const double x = (c + 0.5) * (2.0 / n) - 1.0;
                const double y = (r + 0.5) * (2.0 / n) - 1.0;
                const Vec3d d = x * s + y * u + f;
                const std::size_t i = m * face + static_cast<std::size_t>(r) * n + c;
                directions_[i] = Vec3f(d);
                // The length is taken from the float direction the rays use, so tfar times length
                // below is a true distance.
                lengths_[i] = Tamb::length(Vec3d(directions_[i]));
                solidAngles_[i] = table[static_cast<std::size_t>(r) * n + c];
            }
        }
    }
}

Vec3d Evaluator::colour(const RayScene& scene, double zNear, double zFar,
                        const Vec3d& point) const {
    const Vec3f eye(point);
    // NaN on all three channels marks a point with no answer.
    const double none = std::numeric_limits<double>::quiet_NaN();
    // A ray from a non-finite origin has no defined hit.
    if (!(std::isfinite(eye[0]) && std::isfinite(eye[1]) && std::isfinite(eye[2])))
        return Vec3d(none, none, none);
    double sum[4] = {0.0, 0.0, 0.0, 0.0};
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    // The rays of a packet share an origin and have neighbouring directions, so they are flagged
    // as coherent.
    context.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
    alignas(64) RTCRayHit16 packet;
    alignas(64) int valid[PacketSize];
    const std::size_t face = static_cast<std::size_t>(n_) * n_;
    for (int m = 0; m < 6; ++m) {
        for (int r0 = 0; r0 < n_; r0 += Tile) {
            for (int c0 = 0; c0 < n_; c0 += Tile) {
                std::size_t texel[PacketSize];
                for (int k = 0; k < PacketSize; ++k) {
                    // A face narrower than a tile leaves lanes unused.
                    const int r = std::min(r0 + k / Tile, n_ - 1);
                    const int c = std::min(c0 + k % Tile, n_ - 1);
                    valid[k] = r0 + k / Tile < n_ && c0 + k % Tile < n_ ? -1 : 0;
                    const std::size_t i = m * face + static_cast<std::size_t>(r) * n_ + c;
                    texel[k] = i;
                    const Vec3f& d = directions_[i];
                    packet.ray.org_x[k] = eye[0];
                    packet.ray.org_y[k] = eye[1];
                    packet.ray.org_z[k] = eye[2];
                    packet.ray.dir_x[k] = d[0];
                    packet.ray.dir_y[k] = d[1];
                    packet.ray.dir_z[k] = d[2];
                    packet.ray.tnear[k] = static_cast<float>(zNear);
                    packet.ray.tfar[k] = static_cast<float>(zFar);
                    packet.ray.time[k] = 0.0f;
                    packet.ray.mask[k] = 0xFFFFFFFFu;
                    packet.ray.id[k] = static_cast<unsigned>(k);
                    packet.ray.flags[k] = 0;
                    // Reset so that a miss can be told from a hit after the call.
                    packet.hit.geomID[k] = RTC_INVALID_GEOMETRY_ID;
                    packet.hit.instID[0][k] = RTC_INVALID_GEOMETRY_ID;
                }
                rtcIntersect16(valid, scene.handle(), &context, &packet);
                for (int k = 0; k < PacketSize; ++k) {
                    if (valid[k] == 0 || packet.hit.geomID[k] == RTC_INVALID_GEOMETRY_ID)
                        continue;
                    const std::size_t t = packet.hit.primID[k];
                    const std::array<Vec3f, 3>& p = scene.corners(t);
                    const Vec3d a(p[0]);
                    const Vec3d normal = Tamb::cross(Vec3d(p[1]) - a, Vec3d(p[2]) - a);
                    const Vec3d d(directions_[texel[k]]);
                    // The own winding faces the eye: its front copy is the one drawn.
                    const bool front = Tamb::dot(d, normal) < 0.0;
                    const std::array<Vec3d, 3>& colours = scene.colours(t, front);
                    const double u = packet.hit.u[k];
                    const double v = packet.hit.v[k];
                    // Embree's u and v weight corners 1 and 2; corner 0 takes the remainder.
                    const Vec3d colour =
                        (1.0 - u - v) * colours[0] + u * colours[1] + v * colours[2];
                    // After a hit, tfar is the ray parameter of that hit. Because directions are
                    // not unit vectors, scaling by the texel's length turns it into a distance, so
                    // nearer surfaces weigh more.
                    const double distance = packet.ray.tfar[k] * lengths_[texel[k]];
                    const double w = solidAngles_[texel[k]] / distance;
                    sum[0] += w * colour[0];
                    sum[1] += w * colour[1];
                    sum[2] += w * colour[2];
                    sum[3] += w;
                }
            }
        }
    }
    // No hits leave the weight at 0, and a NaN weight also fails this test; both return NaN.
    if (!(sum[3] > 0.0))
        return Vec3d(none, none, none);
    return Vec3d(sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3]);
}

void Evaluator::evaluate(const RayScene& scene, double zNear, double zFar, const Vec3d* points,
                         std::size_t count, Vec3d* out, unsigned threads) const {
    // Zero means one thread per hardware thread, with at least one.
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    // Capped at the point count. With count 0 this gives 0 threads: no thread is started, and work
    // returns at once.
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // Each index is claimed once through the atomic counter, so each out slot is written by
        // one thread only.
        for (std::size_t i = next++; i < count; i = next++)
            out[i] = colour(scene, zNear, zFar, points[i]);
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    // The calling thread works too, then waits for the others.
    work();
    for (std::thread& thread : pool)
        thread.join();
}

} // namespace pmvc_cpu_before
