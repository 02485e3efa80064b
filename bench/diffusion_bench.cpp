// Colour and blur diffusion on closed surfaces of revolution (rings of n_h
// vertices plus two apexes). Five vertices are painted with one colour, so the
// exact answer is that colour everywhere; max_error is the largest deviation.
// The two UMFPACK rows solve the same system (L + C) x = b, with default control
// and with the symmetric strategy, for comparison with the Cholesky path.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include <suitesparse/cholmod.h>
#include <suitesparse/umfpack.h>

#include "modeling/mesh0.h"
#include "tests/support/test_meshes.h"
#include "util/cholmod_common.h"

namespace {

struct Size {
    int perRing;
    int rings;
};
// 2 002, 10 002, 45 002 and 100 002 vertices.
constexpr std::array<Size, 4> sizes{{{50, 40}, {100, 100}, {300, 150}, {500, 200}}};

const Tamb::Vec3d frontPaint{0.5, 0.25, 0.75};
const Tamb::Vec3d backPaint{0.125, 0.875, 0.375};
constexpr double blurPaint = 0.01;

Mesh0 revolution(Size s) {
    Mesh0 mesh = test_meshes::build<Mesh0>(test_meshes::ring_sphere_shape(s.perRing, s.rings));
    mesh.update_boundary();
    return mesh;
}

std::vector<int> paintedVertices(const Mesh0& mesh) {
    const int n = static_cast<int>(mesh.n_vertices());
    return {0, n / 5, 2 * n / 5, 3 * n / 5, n - 1};
}

void paint(Mesh0& mesh, bool back) {
    for (const int i : paintedVertices(mesh)) {
        auto& d = mesh.data(Mesh0::VertexHandle(i));
        d.frontColor = frontPaint;
        d.frontFixed = true;
        d.blur = blurPaint;
    }
    if (!back) return;
    // Other vertices for the back side.
    for (const int i : paintedVertices(mesh)) {
        auto& d = mesh.data(Mesh0::VertexHandle((i + 7) % static_cast<int>(mesh.n_vertices())));
        d.backColor = backPaint;
        d.backFixed = true;
    }
}

double colourError(const std::vector<Tamb::Vec3d>& values, const Tamb::Vec3d& exact) {
    double e = 0.0;
    for (const auto& c : values)
        for (int k = 0; k < 3; ++k) e = std::max(e, std::abs(c[k] - exact[k]));
    return e;
}

double meshError(const Mesh0& mesh) {
    double e = 0.0;
    for (const auto vh : mesh.vertices()) {
        const auto& d = mesh.data(vh);
        for (int k = 0; k < 3; ++k) {
            e = std::max(e, std::abs(d.frontColor[k] - frontPaint[k]));
            if (mesh.isTwoSided) e = std::max(e, std::abs(d.backColor[k] - backPaint[k]));
        }
    }
    return e;
}

struct Fixture {
    explicit Fixture(const benchmark::State& state) {
        Tamb::startCholmod();
        mesh = revolution(sizes[static_cast<std::size_t>(state.range(0))]);
        mesh.build_average_operator();
    }
    Mesh0 mesh;
};

void report(benchmark::State& state, const Mesh0& mesh, double error) {
    state.counters["vertices"] = static_cast<double>(mesh.n_vertices());
    state.counters["max_error"] = error;
}

void BM_BuildAverageOperator(benchmark::State& state) {
    Fixture f(state);
    for (auto _ : state) f.mesh.build_average_operator();
    state.counters["nnz"] = f.mesh.averageOperator.nNonZeros();
    report(state, f.mesh, 0.0);
}

// Without keepAnalysis a fresh analysis on every release, as on the first
// release after Step 5 entry. With it, the analysis of an earlier release is
// kept and each release paints one vertex more or less than the one before,
// so the numeric factorization is redone on the kept analysis, as on every
// later release of a paint session.
void diffuseColours(benchmark::State& state, bool twoSided, bool keepAnalysis) {
    Fixture f(state);
    f.mesh.isTwoSided = twoSided;
    paint(f.mesh, twoSided);
    if (keepAnalysis) f.mesh.diffuse_colors();
    auto& toggled = f.mesh.data(Mesh0::VertexHandle(static_cast<int>(f.mesh.n_vertices() / 2)));
    for (auto _ : state) {
        state.PauseTiming();
        paint(f.mesh, twoSided);
        if (keepAnalysis) {
            toggled.frontFixed = !toggled.frontFixed;
            toggled.frontColor = frontPaint;
        } else {
            f.mesh.diffusionSolver = DiffusionSolver();
        }
        state.ResumeTiming();
        f.mesh.diffuse_colors();
    }
    // Numeric factorizations of the solver in use: on the kept row one per
    // release plus the first, so no release reused the factors.
    state.counters["factorizations"] = f.mesh.diffusionSolver.factorizations();
    report(state, f.mesh, meshError(f.mesh));
}

void BM_DiffuseColorsOneSided(benchmark::State& state) { diffuseColours(state, false, false); }
void BM_DiffuseColorsTwoSided(benchmark::State& state) { diffuseColours(state, true, false); }
void BM_DiffuseColorsKeptAnalysis(benchmark::State& state) { diffuseColours(state, false, true); }

// The factor kind of the analysis: range(1) 0 CHOLMOD's choice, 1 simplicial,
// 2 supernodal; a fresh analysis on every release. CHOLMOD's supernodal
// numeric factorization runs OpenMP loops of up to 4 threads: compare with
// OMP_THREAD_LIMIT=1 in the environment, and on a loaded machine. One solve
// per repetition, so the repetitions show the spread (max / median).
void BM_DiffuseColorsFactorKind(benchmark::State& state) {
    Fixture f(state);
    cholmod_common* common = Tamb::cholmodCommon();
    const int saved = common->supernodal;
    common->supernodal = state.range(1) == 0 ? saved : state.range(1) == 1 ? CHOLMOD_SIMPLICIAL : CHOLMOD_SUPERNODAL;
    for (auto _ : state) {
        state.PauseTiming();
        paint(f.mesh, false);
        f.mesh.diffusionSolver = DiffusionSolver();
        state.ResumeTiming();
        f.mesh.diffuse_colors();
    }
    common->supernodal = saved;
    report(state, f.mesh, meshError(f.mesh));
}

void BM_DiffuseBlur(benchmark::State& state) {
    Fixture f(state);
    for (auto _ : state) {
        state.PauseTiming();
        paint(f.mesh, false);
        f.mesh.diffusionSolver = DiffusionSolver();
        state.ResumeTiming();
        f.mesh.diffuse_blur();
    }
    double e = 0.0;
    for (const auto vh : f.mesh.vertices()) e = std::max(e, std::abs(f.mesh.data(vh).blur - blurPaint));
    report(state, f.mesh, e);
}

// The system of the front side: S = L + C and b.
struct System {
    Tamb::SparseMatrix s;
    std::vector<Tamb::Vec3d> b;
};

System frontSystem(Mesh0& mesh) {
    paint(mesh, false);
    const int n = static_cast<int>(mesh.n_vertices());
    std::vector<Tamb::Triplet> c;
    System system;
    system.b.assign(mesh.n_vertices(), Tamb::Vec3d{});
    for (const int i : paintedVertices(mesh)) {
        c.push_back({i, i, DiffusionSolver::constraintWeight});
        system.b[static_cast<std::size_t>(i)] = DiffusionSolver::constraintWeight * frontPaint;
    }
    system.s = mesh.averageOperator + Tamb::SparseMatrix::fromTriplets(c, n, n);
    return system;
}

// The cost of one front-side release split into its stages, with a fresh
// analysis as on the first release after Step 5 entry: building S = L + C,
// the ordering and symbolic analysis, the numeric factorization and the solve
// of the three channels (milliseconds per release). fl and lnz are CHOLMOD's flop
// count and factor entries; supernodal is 1 for a supernodal factor.
void BM_DiffusionStages(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Fixture f(state);
    cholmod_common* common = Tamb::cholmodCommon();
    std::vector<Tamb::Vec3d> x;
    double build = 0.0, analyze = 0.0, factorize = 0.0, solve = 0.0;
    bool supernodal = false;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const System system = frontSystem(f.mesh);
        const auto t1 = Clock::now();
        Tamb::CholeskySolver solver;
        solver.analyze(system.s);
        const auto t2 = Clock::now();
        if (!solver.factorize(system.s)) state.SkipWithError("not positive definite");
        const auto t3 = Clock::now();
        solve_per_channel(solver, system.b, x);
        const auto t4 = Clock::now();
        supernodal = solver.isSupernodal();
        build += ms(t0, t1);
        analyze += ms(t1, t2);
        factorize += ms(t2, t3);
        solve += ms(t3, t4);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["build_ms"] = build / runs;
    state.counters["analyze_ms"] = analyze / runs;
    state.counters["factor_ms"] = factorize / runs;
    state.counters["solve_ms"] = solve / runs;
    state.counters["fl"] = common->fl;
    state.counters["lnz"] = common->lnz;
    state.counters["anz"] = common->anz;
    state.counters["supernodal"] = supernodal;
    report(state, f.mesh, colourError(x, frontPaint));
}

// One front-side release, old ordering (range(1) 0: CHOLMOD's default, which
// picks METIS at these sizes) against the chosen one (1: the shallow nested
// dissection). The first release after Step 5 entry analyses the pattern
// (analyze_ms of it); later releases keep the analysis and each paints one
// vertex more or less than the one before, so only the factorization and the
// solve are redone. A session on one surface costs the first release plus
// one later release per further factorization.
Tamb::CholeskySolver::Ordering orderingOf(const benchmark::State& state) {
    return state.range(1) == 0 ? Tamb::CholeskySolver::Ordering::CholmodDefault
                               : Tamb::CholeskySolver::Ordering::ShallowDissection;
}

void BM_FirstRelease(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Fixture f(state);
    const Tamb::CholeskySolver::Ordering ordering = orderingOf(state);
    std::vector<Tamb::Vec3d> x;
    double analyze = 0.0;
    for (auto _ : state) {
        const System system = frontSystem(f.mesh);
        Tamb::CholeskySolver solver;
        const auto t0 = Clock::now();
        solver.analyze(system.s, ordering);
        analyze += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (!solver.factorize(system.s)) state.SkipWithError("not positive definite");
        solve_per_channel(solver, system.b, x);
    }
    state.counters["analyze_ms"] = analyze / static_cast<double>(state.iterations());
    state.counters["fl"] = Tamb::cholmodCommon()->fl;
    report(state, f.mesh, colourError(x, frontPaint));
}

void BM_LaterRelease(benchmark::State& state) {
    Fixture f(state);
    System system = frontSystem(f.mesh);
    Tamb::CholeskySolver solver;
    solver.analyze(system.s, orderingOf(state));
    const int n = system.s.nRows();
    const int toggled = n / 2;
    bool painted = false;
    std::vector<Tamb::Vec3d> x;
    for (auto _ : state) {
        painted = !painted;
        std::vector<Tamb::Triplet> c;
        for (const int i : paintedVertices(f.mesh)) c.push_back({i, i, DiffusionSolver::constraintWeight});
        if (painted) c.push_back({toggled, toggled, DiffusionSolver::constraintWeight});
        system.b[static_cast<std::size_t>(toggled)] =
            painted ? DiffusionSolver::constraintWeight * frontPaint : Tamb::Vec3d{};
        const Tamb::SparseMatrix s = f.mesh.averageOperator + Tamb::SparseMatrix::fromTriplets(c, n, n);
        if (!solver.factorize(s)) state.SkipWithError("not positive definite");
        solve_per_channel(solver, system.b, x);
    }
    report(state, f.mesh, colourError(x, frontPaint));
}

void BM_UmfpackDefaultControl(benchmark::State& state) {
    Fixture f(state);
    const System system = frontSystem(f.mesh);
    std::vector<Tamb::Vec3d> x;
    for (auto _ : state) {
        Tamb::UmfpackSolver solver;
        solver.symbolic(system.s.getColumnPointers(), system.s.getRowIndices(), system.s.nRows());
        solver.numeric(system.s.getValues());
        solve_per_channel(solver, system.b, x);
    }
    report(state, f.mesh, colourError(x, frontPaint));
}

void BM_UmfpackSymmetricStrategy(benchmark::State& state) {
    Fixture f(state);
    const System system = frontSystem(f.mesh);
    const int n = system.s.nRows();
    const std::vector<int> ap = system.s.getColumnPointers();
    const std::vector<int> ai = system.s.getRowIndices();
    const std::vector<double> ax = system.s.getValues();
    std::array<double, UMFPACK_CONTROL> control{};
    umfpack_di_defaults(control.data());
    control[UMFPACK_STRATEGY] = UMFPACK_STRATEGY_SYMMETRIC;
    std::vector<Tamb::Vec3d> x(static_cast<std::size_t>(n));
    std::vector<double> rhs(static_cast<std::size_t>(n)), channel(static_cast<std::size_t>(n));
    for (auto _ : state) {
        void* symbolic = nullptr;
        void* numeric = nullptr;
        umfpack_di_symbolic(n, n, ap.data(), ai.data(), ax.data(), &symbolic, control.data(), nullptr);
        umfpack_di_numeric(ap.data(), ai.data(), ax.data(), symbolic, &numeric, control.data(), nullptr);
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < n; ++i) rhs[i] = system.b[i][c];
            umfpack_di_solve(UMFPACK_A, ap.data(), ai.data(), ax.data(), channel.data(), rhs.data(),
                             numeric, control.data(), nullptr);
            for (int i = 0; i < n; ++i) x[i][c] = channel[i];
        }
        umfpack_di_free_numeric(&numeric);
        umfpack_di_free_symbolic(&symbolic);
    }
    report(state, f.mesh, colourError(x, frontPaint));
}

void allSizes(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->DenseRange(0, static_cast<int>(sizes.size()) - 1);
}
// The default-control solve takes many seconds at the larger sizes.
void allSizesOnce(benchmark::internal::Benchmark* b) { allSizes(b->Iterations(1)); }

} // namespace

BENCHMARK(BM_BuildAverageOperator)->Apply(allSizes);
BENCHMARK(BM_DiffuseColorsOneSided)->Apply(allSizes);
BENCHMARK(BM_DiffuseColorsTwoSided)->Apply(allSizes);
BENCHMARK(BM_DiffuseColorsKeptAnalysis)->Apply(allSizes);
BENCHMARK(BM_DiffuseBlur)->Apply(allSizes);
BENCHMARK(BM_DiffuseColorsFactorKind)
    ->Unit(benchmark::kMillisecond)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->Iterations(1)
    ->Repetitions(11);
BENCHMARK(BM_DiffusionStages)->Apply(allSizes);
// 45 002 and 100 002 vertices, old ordering then new, side by side.
BENCHMARK(BM_FirstRelease)->Unit(benchmark::kMillisecond)->ArgsProduct({{2, 3}, {0, 1}});
BENCHMARK(BM_LaterRelease)->Unit(benchmark::kMillisecond)->ArgsProduct({{2, 3}, {0, 1}});
BENCHMARK(BM_UmfpackSymmetricStrategy)->Apply(allSizesOnce);
BENCHMARK(BM_UmfpackDefaultControl)->Apply(allSizesOnce);
