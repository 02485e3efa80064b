#include <GL/glew.h>

#include "tests/app/pmvc_workers_access.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "app/core.h"

namespace {

using Tamb::Vec3d;

// A latitude-longitude sphere of radius 1, wound outward; back colour
// 0.5 + 0.5 x position, front red.
Mesh0 sphere(int rings, int perRing) {
    Mesh0 mesh;
    auto add = [&](const Vec3d& p) {
        const auto v = mesh.add_vertex(MeshPoint(p[0], p[1], p[2]));
        mesh.data(v).frontColor = Vec3d(1.0, 0.0, 0.0);
        mesh.data(v).backColor = 0.5 * p + Vec3d(0.5, 0.5, 0.5);
        return v;
    };
    const auto south = add(Vec3d(0, 0, -1));
    std::vector<std::vector<Mesh0::VertexHandle>> ring(rings - 1);
    for (int i = 1; i < rings; ++i) {
        const double theta = std::numbers::pi * i / rings - std::numbers::pi / 2.0;
        for (int j = 0; j < perRing; ++j) {
            const double phi = 2.0 * std::numbers::pi * j / perRing;
            ring[i - 1].push_back(add(Vec3d(std::cos(theta) * std::cos(phi),
                                            std::cos(theta) * std::sin(phi), std::sin(theta))));
        }
    }
    const auto north = add(Vec3d(0, 0, 1));
    for (int j = 0; j < perRing; ++j) {
        const int k = (j + 1) % perRing;
        mesh.add_face(south, ring[0][k], ring[0][j]);
        for (int i = 0; i + 1 < rings - 1; ++i) {
            mesh.add_face(ring[i][j], ring[i][k], ring[i + 1][k]);
            mesh.add_face(ring[i][j], ring[i + 1][k], ring[i + 1][j]);
        }
        mesh.add_face(ring[rings - 2][j], ring[rings - 2][k], north);
    }
    return mesh;
}

} // namespace

PmvcWorkersRun run_pmvc_with_and_without_workers(int count) {
    Core& core = Core::instance();
    core.viewer.makeCurrent();
    Scene scene;
    Surface surface;
    surface.mesh = sphere(16, 32);
    scene.surfaces.push_back(surface);
    for (const auto v : scene.surfaces[0].mesh.vertices()) {
        const MeshPoint& p = scene.surfaces[0].mesh.point(v);
        scene.box.grow(Vec3d(p[0], p[1], p[2]));
    }
    PmvcScene input;
    input.build(scene);
    std::vector<Vec3d> points;
    for (int i = 0; i < count; ++i) {
        const double t = (i + 0.5) / count;
        const double z = 1.0 - 2.0 * t;
        const double s = std::sqrt(1.0 - z * z);
        const double r = 0.6 * std::cbrt(t);
        const double phi = i * std::numbers::pi * (3.0 - std::sqrt(5.0));
        points.push_back(Vec3d(r * s * std::cos(phi), r * s * std::sin(phi), r * z));
    }
    Pmvc& pmvc = core.cut.pmvc;
    pmvc.set_worker_factory(nullptr);
    const std::vector<Vec3d> alone = pmvc.compute(input, points);
    pmvc.set_worker_factory(core.pmvcWorkers);
    const std::vector<Vec3d> shared = pmvc.compute(input, points);
    PmvcWorkersRun run;
    run.workers = pmvc.running_workers();
    run.points = static_cast<int>(std::min(alone.size(), shared.size()));
    for (int i = 0; i < run.points; ++i) {
        for (int c = 0; c < 3; ++c) {
            run.largestDifference =
                std::max(run.largestDifference, std::abs(alone[i][c] - shared[i][c]));
            run.largestError =
                std::max(run.largestError, std::abs(shared[i][c] - (0.5 * points[i][c] + 0.5)));
        }
    }
    return run;
}
