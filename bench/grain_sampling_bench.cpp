// Poisson-disk grain sampling on an open cylinder (radius 1, height 2, 2 400
// faces, all sampled): the project's sampler (one uniform pick per round and a
// grid of accepted points) at 3.6k and 22k samples, against the reference rule
// of reshuffling the whole candidate list before every pick and scanning every
// accepted point, at 3.6k samples. Both keep the same invariants; their
// random streams differ.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "modeling/mesh0.h"
#include "modeling/poisson_disk_sample.h"
#include "tests/support/test_meshes.h"
#include "util/matrix.h"
#include "util/random.h"
#include "util/random_shuffle.h"

namespace {

using Tamb::Matrix4;
using Tamb::Vec3d;

Mesh0 cylinder() { return test_meshes::build<Mesh0>(test_meshes::open_cylinder_shape(40, 31)); }

// The reference: shuffle everything, take the last, compare with every sample.
std::size_t reference_sample(const Mesh0& mesh, double s) {
    struct Candidate {
        int face;
        Matrix4 M;
    };
    std::vector<std::array<Vec3d, 3>> corners(mesh.n_faces());
    std::vector<Candidate> candidates;
    for (const auto f : mesh.faces()) {
        auto h = mesh.halfedge_handle(f);
        for (Vec3d& c : corners[static_cast<std::size_t>(f.idx())]) {
            c = toVec3d(mesh.point(mesh.to_vertex_handle(h)));
            h = mesh.next_halfedge_handle(h);
        }
        candidates.push_back({f.idx(), Matrix4::identity()});
    }
    std::array<Matrix4, 4> S{};
    for (std::size_t k = 0; k < 3; ++k) {
        for (std::size_t i = 0; i < 3; ++i)
            S[k](i, i) = 0.5;
        S[k](k, 3) = 0.5;
        S[k](3, 3) = 1.0;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        S[3](i, i) = -0.5;
        S[3](i, 3) = 0.5;
    }
    S[3](3, 3) = 1.0;
    auto at = [&](const Candidate& c, const Vec3d& b) {
        const auto& P = corners[static_cast<std::size_t>(c.face)];
        Vec3d q{0.0, 0.0, 0.0};
        for (std::size_t i = 0; i < 3; ++i)
            q += (c.M(i, 0) * b[0] + c.M(i, 1) * b[1] + c.M(i, 2) * b[2] + c.M(i, 3)) * P[i];
        return q;
    };
    std::vector<Vec3d> accepted;
    while (!candidates.empty()) {
        Tamb::random_shuffle15(candidates.begin(), candidates.end());
        const Candidate c = candidates.back();
        candidates.pop_back();
        const double u1 = Tamb::rand() / 32767.0, u2 = Tamb::rand() / 32767.0,
                     u3 = Tamb::rand() / 32767.0;
        const double sum = u1 + u2 + u3;
        const Vec3d q =
            at(c, sum > 0.0 ? Vec3d{u1, u2, u3} / sum : Vec3d{1.0 / 3, 1.0 / 3, 1.0 / 3});
        bool close = false;
        for (const Vec3d& p : accepted)
            if (Tamb::length(p - q) < s) {
                close = true;
                break;
            }
        if (!close)
            accepted.push_back(q);
        const std::array<Vec3d, 3> K{at(c, {1, 0, 0}), at(c, {0, 1, 0}), at(c, {0, 0, 1})};
        bool covered = false;
        for (const Vec3d& p : accepted)
            if (Tamb::length(p - K[0]) <= s && Tamb::length(p - K[1]) <= s &&
                Tamb::length(p - K[2]) <= s) {
                covered = true;
                break;
            }
        if (!covered)
            for (const Matrix4& Sk : S)
                candidates.push_back({c.face, c.M * Sk});
    }
    return accepted.size();
}

void BM_GrainSampler(benchmark::State& state) {
    const Mesh0 mesh = cylinder();
    const double s = static_cast<double>(state.range(0)) / 1000.0;
    std::vector<int> faces;
    std::vector<Vec3d> bary;
    Tamb::srand(1);
    for (auto _ : state) {
        poisson_disk_sample(mesh, s, faces, bary);
        benchmark::DoNotOptimize(faces.data());
    }
    state.counters["samples"] = static_cast<double>(faces.size());
}
// s = 0.05 (about 3.6k samples) and 0.02 (about 22k).
BENCHMARK(BM_GrainSampler)->Arg(50)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_GrainSamplerReference(benchmark::State& state) {
    const Mesh0 mesh = cylinder();
    const double s = static_cast<double>(state.range(0)) / 1000.0;
    std::size_t samples = 0;
    Tamb::srand(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(samples = reference_sample(mesh, s));
    state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(BM_GrainSamplerReference)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
