/*
 * Reproduces the card's interior colour per point by casting Embree ray packets. The constructor
 * precomputes, for each of the six cube faces, a texel-centre direction with unit component along
 * the face's axis, its length, and a solid-angle weight. colour gathers the parts that have a
 * handle and sorts them by box distance. For each face and 4 x 4 tile it casts one packet into
 * each part that may show in that face, keeping per lane the hit with the largest exact inverse
 * depth. Hits are shaded from the facing side's colours and averaged with those weights, and
 * evaluate shares points among threads through an atomic counter.
 */
#include "browsing/interior/pmvc_cpu.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "browsing/interior/pmvc_clusters.h"
#include "browsing/interior/pmvc_cpu_scene.h"
#include "browsing/interior/pmvc_solid_angles.h"

namespace {

using Tamb::Vec3d;
using Tamb::Vec3f;

// The card's six cube views: view direction and up vector.
constexpr Vec3d Direction[6] = {{1, 0, 0}, {0, -1, 0}, {-1, 0, 0},
                                {0, 1, 0}, {0, 0, 1},  {0, 0, -1}};
// Each up vector is orthogonal to its direction, which the cross products below rely on to build
// an orthonormal frame.
constexpr Vec3d Up[6] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};

// Rays go in coherent packets of 4 x 4 texels.
constexpr int Tile = 4;
// 16 lanes, matching rtcIntersect16 and RTCRayHit16.
constexpr int PacketSize = Tile * Tile;

constexpr double FloatLimit = std::numeric_limits<float>::max();

} // namespace

PmvcCpu::PmvcCpu(int n) : n_(n) {
    const std::vector<float> table = pmvc_solid_angle_table(n);
    const std::size_t face = static_cast<std::size_t>(n) * n;
    directions_.resize(6 * face);
    lengths_.resize(6 * face);
    weights_.resize(6 * face);
    for (int m = 0; m < 6; ++m) {
        // gluLookAt's frame: s = f x up, u = s x f; window x along s, y along u.
        const Vec3d f = Direction[m];
        const Vec3d s = Tamb::cross(f, Up[m]); // f and up are orthonormal
        const Vec3d u = Tamb::cross(s, f);
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) {
                // Texel centres span -1..1: for n = 4, c = 0 gives x = -0.75 and c = 3 gives 0.75.
                const double x = (c + 0.5) * (2.0 / n) - 1.0;
                const double y = (r + 0.5) * (2.0 / n) - 1.0;
                // s and u are orthogonal to f, so the component along f is 1 and the ray parameter
                // equals eye depth.
                const Vec3d d = x * s + y * u + f;
                const std::size_t i = m * face + static_cast<std::size_t>(r) * n + c;
                directions_[i] = Vec3f(d);
                // The length is taken from the float direction actually cast, so lengths and rays
                // agree.
                lengths_[i] = Tamb::length(Vec3d(directions_[i]));
                // Dividing by the length here means that multiplying by the inverse depth later
                // gives table entry / (length x depth), which is table entry / distance.
                weights_[i] = table[static_cast<std::size_t>(r) * n + c] / lengths_[i];
            }
        }
    }
}

Vec3d PmvcCpu::colour(const PmvcCpuScene& scene, double zFar, const Vec3d& point) const {
    const double none = std::numeric_limits<double>::quiet_NaN();
    if (!Tamb::is_finite(point))
        return Vec3d(none, none, none);
    // Every part with triangles as this point casts into it, nearest box first.
    struct View {
        const PmvcCpuScene::Part* part;
        Vec3d eye;    // the point in the part's frame
        Vec3f origin; // the same as the rays start from
        double distance;
        double nearInverse; // 1 / the part's near plane: the largest inverse depth
    };
    std::vector<View> views;
    views.reserve(scene.parts().size());
    for (const PmvcCpuScene::Part& part : scene.parts()) {
        if (part.handle == nullptr)
            continue;
        const Vec3d eye = point - part.bounds.center;
        // A ray from a point too far for a float sees nothing of the part.
        if (!(std::abs(eye[0]) <= FloatLimit && std::abs(eye[1]) <= FloatLimit &&
              std::abs(eye[2]) <= FloatLimit))
            continue;
        // The box distance orders the parts and later lets a whole part be skipped for a tile.
        views.push_back({&part, eye, Vec3f(eye), part.box.distance(point), 1.0 / part.zNear});
    }
    // A stable sort keeps scene order among parts at equal distance, so results do not depend on
    // sort internals.
    std::stable_sort(views.begin(), views.end(),
                     [](const View& a, const View& b) { return a.distance < b.distance; });
    if (views.empty())
        return Vec3d(none, none, none);
    // A hit beyond zFar has an inverse depth below farInverse and is rejected at the test below.
    const double farInverse = 1.0 / zFar; // the smallest inverse depth seen

    double sum[4] = {0.0, 0.0, 0.0, 0.0};
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    context.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
    alignas(64) RTCRayHit16 packet;
    // Embree convention: -1 marks an active lane, 0 an inactive one.
    alignas(64) int valid[PacketSize];
    std::vector<const View*> shown;
    shown.reserve(views.size());
    const std::size_t face = static_cast<std::size_t>(n_) * n_;
    for (int m = 0; m < 6; ++m) {
        shown.clear();
        for (const View& view : views)
            if (pmvc_may_show_in_face(view.part->bounds, point, m, view.part->zNear, zFar))
                shown.push_back(&view);
        if (shown.empty())
            continue;
        for (int r0 = 0; r0 < n_; r0 += Tile) {
            for (int c0 = 0; c0 < n_; c0 += Tile) {
                std::size_t texel[PacketSize];
                // Per lane the nearest hit so far: the inverse of its exact eye
                // depth (0 for none), its triangle, barycentrics and side.
                double inverse[PacketSize];
                std::size_t triangle[PacketSize];
                float u[PacketSize];
                float v[PacketSize];
                bool front[PacketSize];
                for (int k = 0; k < PacketSize; ++k) {
                    // A face narrower than a tile leaves lanes unused.
                    const int r = std::min(r0 + k / Tile, n_ - 1);
                    const int c = std::min(c0 + k % Tile, n_ - 1);
                    valid[k] = r0 + k / Tile < n_ && c0 + k % Tile < n_ ? -1 : 0;
                    const std::size_t i = m * face + static_cast<std::size_t>(r) * n_ + c;
                    texel[k] = i;
                    inverse[k] = 0.0;
                    const Vec3f& d = directions_[i];
                    packet.ray.dir_x[k] = d[0];
                    packet.ray.dir_y[k] = d[1];
                    packet.ray.dir_z[k] = d[2];
                    // The axial component of the direction is 1, so tfar = zFar cuts at the far
                    // plane.
                    packet.ray.tfar[k] = static_cast<float>(zFar);
                    packet.ray.time[k] = 0.0f;
                    packet.ray.mask[k] = 0xFFFFFFFFu;
                    packet.ray.id[k] = static_cast<unsigned>(k);
                    packet.ray.flags[k] = 0;
                }
                for (std::size_t p = 0; p < shown.size(); ++p) {
                    const View& view = *shown[p];
                    const PmvcCpuScene::Part& part = *view.part;
                    if (p > 0) {
                        // Every lane already met something nearer than the part's box.
                        double reach = 0.0;
                        for (int k = 0; k < PacketSize; ++k)
                            if (valid[k] != 0)
                                reach = std::max(reach, inverse[k] > 0.0
                                                            ? lengths_[texel[k]] / inverse[k]
                                                            : zFar * lengths_[texel[k]]);
                        if (view.distance > reach)
                            continue;
                        // Float depths are compared with a margin; the exact ones decide.
                        for (int k = 0; k < PacketSize; ++k)
                            packet.ray.tfar[k] = static_cast<float>(
                                inverse[k] > 0.0 ? std::min(zFar, (1.0 + 1e-5) / inverse[k])
                                                 : zFar);
                    }
                    for (int k = 0; k < PacketSize; ++k) {
                        packet.ray.org_x[k] = view.origin[0];
                        packet.ray.org_y[k] = view.origin[1];
                        packet.ray.org_z[k] = view.origin[2];
                        packet.ray.tnear[k] = static_cast<float>(part.zNear);
                        // Reset per part so that a lane without a hit reads as invalid rather than
                        // keeping the previous part's hit.
                        packet.hit.geomID[k] = RTC_INVALID_GEOMETRY_ID;
                        packet.hit.instID[0][k] = RTC_INVALID_GEOMETRY_ID;
                    }
                    rtcIntersect16(valid, part.handle, &context, &packet);
                    for (int k = 0; k < PacketSize; ++k) {
                        if (valid[k] == 0 || packet.hit.geomID[k] == RTC_INVALID_GEOMETRY_ID)
                            continue;
                        // primID counts within the part; part.first makes it a scene-wide triangle
                        // index.
                        const std::size_t t = part.first + packet.hit.primID[k];
                        const Vec3d& normal = scene.normal(t);
                        const Vec3f& d = directions_[texel[k]];
                        const double facing =
                            normal[0] * d[0] + normal[1] * d[1] + normal[2] * d[2];
                        // The inverse of the exact eye depth of the hit triangle's plane.
                        const double depthInverse =
                            facing / (scene.offset(t) - Tamb::dot(normal, view.eye));
                        // Keeps only depths between the part's near plane and the far plane that
                        // are nearer than the lane's best; a NaN fails every comparison and is
                        // dropped.
                        if (!(depthInverse >= farInverse && depthInverse <= view.nearInverse &&
                              depthInverse > inverse[k]))
                            continue;
                        inverse[k] = depthInverse;
                        triangle[k] = t;
                        u[k] = packet.hit.u[k];
                        v[k] = packet.hit.v[k];
                        // The own winding faces the eye: its front copy is the one drawn.
                        front[k] = facing < 0.0;
                    }
                }
                for (int k = 0; k < PacketSize; ++k) {
                    if (valid[k] == 0 || !(inverse[k] > 0.0))
                        continue;
                    const std::array<Vec3d, 3>& colours = scene.colours(triangle[k], front[k]);
                    const double a = u[k];
                    const double b = v[k];
                    const Vec3d colour =
                        (1.0 - a - b) * colours[0] + a * colours[1] + b * colours[2];
                    // solid angle / distance = solid angle / |direction| / depth
                    const double w = weights_[texel[k]] * inverse[k];
                    sum[0] += w * colour[0];
                    sum[1] += w * colour[1];
                    sum[2] += w * colour[2];
                    sum[3] += w;
                }
            }
        }
    }
    // Also catches a NaN sum; a point with no hit on any face yields NaN.
    if (!(sum[3] > 0.0))
        return Vec3d(none, none, none);
    return Vec3d(sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3]);
}

void PmvcCpu::evaluate(const PmvcCpuScene& scene, double zFar, const Vec3d* points,
                       std::size_t count, Vec3d* out, unsigned threads) const {
    // hardware_concurrency may return 0, hence the floor of 1.
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    // Never more threads than points; with no points threads becomes 0 and work returns at once.
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // Each next++ hands out one index, so every point is computed exactly once across threads.
        for (std::size_t i = next++; i < count; i = next++)
            out[i] = colour(scene, zFar, points[i]);
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    // The calling thread works too, so threads counts it.
    work();
    for (std::thread& thread : pool)
        thread.join();
}
