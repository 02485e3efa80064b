// PCA of long profile vectors (build, and the general against the symmetric
// eigen driver on the same covariance) and random draws at several component counts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "util/dense_matrix.h"
#include "util/eigen.h"
#include "util/pca.h"
#include "util/random.h"

namespace {

constexpr int exampleCount = 40;

std::vector<std::vector<double>> profiles(int d) {
    // Reseeded on each call, so every benchmark with the same d gets the same examples.
    Tamb::srand(1);
    // Each example is 1 plus a sine and a slower cosine, with amplitudes a and b drawn once per
    // example, plus small noise.
    std::vector<std::vector<double>> examples(exampleCount, std::vector<double>(d));
    for (auto& e : examples) {
        const double a = Tamb::rand() / 32767.0, b = Tamb::rand() / 32767.0;
        for (int i = 0; i < d; ++i)
            e[i] = 1 + a * std::sin(0.05 * i) + b * std::cos(0.013 * i) + 1e-3 * Tamb::rand() / 32767.0;
    }
    return examples;
}

// Uses the sample covariance: the mean first, then each upper-triangle entry mirrored, so the
// matrix is exactly symmetric. With 40 centred examples its rank is at most 39, so most
// eigenvalues are near zero. The cost is d² times exampleCount.
Tamb::DenseMatrix covarianceOf(const std::vector<std::vector<double>>& examples) {
    const int d = static_cast<int>(examples[0].size());
    std::vector<double> mean(d, 0.0);
    for (const auto& e : examples)
        for (int i = 0; i < d; ++i) mean[i] += e[i] / exampleCount;
    Tamb::DenseMatrix c(d, d);
    for (int i = 0; i < d; ++i)
        for (int j = i; j < d; ++j) {
            double s = 0;
            for (const auto& e : examples) s += (e[i] - mean[i]) * (e[j] - mean[j]);
            c(i, j) = c(j, i) = s / (exampleCount - 1);
        }
    return c;
}

void BM_PcaBuild(benchmark::State& state) {
    const auto examples = profiles(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Tamb::Pca pca;
        pca.build(examples);
        benchmark::DoNotOptimize(pca.components.size());
    }
}
BENCHMARK(BM_PcaBuild)->Arg(200)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);

void BM_EigenGeneralDriver(benchmark::State& state) {
    const Tamb::DenseMatrix c = covarianceOf(profiles(static_cast<int>(state.range(0))));
    std::vector<double> re, im;
    std::vector<std::vector<double>> vectors;
    for (auto _ : state) {
        // A fresh copy each iteration, so every call starts from the same covariance whatever the
        // driver leaves in its argument.
        Tamb::DenseMatrix work = c;
        benchmark::DoNotOptimize(Tamb::eigen(work, re, im, vectors));
    }
}
BENCHMARK(BM_EigenGeneralDriver)->Arg(200)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);

void BM_EigenSymmetricDriver(benchmark::State& state) {
    const Tamb::DenseMatrix c = covarianceOf(profiles(static_cast<int>(state.range(0))));
    std::vector<double> values;
    std::vector<std::vector<double>> vectors;
    for (auto _ : state) {
        Tamb::DenseMatrix work = c;
        benchmark::DoNotOptimize(Tamb::symmetricEigen(work, values, vectors));
    }
}
BENCHMARK(BM_EigenSymmetricDriver)->Arg(200)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);

void BM_PcaSample(benchmark::State& state) {
    // k must not exceed 600, since component i sets c[i].
    const std::size_t k = static_cast<std::size_t>(state.range(0));
    Tamb::Pca pca;
    // A PCA filled in by hand rather than built: zero mean, unit vectors along the first k axes,
    // each with variance 1. The draw's cost therefore depends on k alone.
    pca.mean.assign(600, 0.0);
    for (std::size_t i = 0; i < k; ++i) {
        std::vector<double> c(600, 0.0);
        c[i] = 1.0;
        pca.components.push_back(c);
        pca.variances.push_back(1.0);
    }
    // Seeded once before the loop, so the draws follow the same sequence on every run.
    Tamb::srand(9);
    for (auto _ : state) benchmark::DoNotOptimize(pca.sample(0.2, 0.8));
}
BENCHMARK(BM_PcaSample)->Arg(4)->Arg(12)->Arg(24)->Unit(benchmark::kMillisecond);

} // namespace
