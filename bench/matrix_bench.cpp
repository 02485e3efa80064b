// The small matrices sit in the inner loops of cuts and sampling; these keep
// an eye on the inverse and the rotation builder staying allocation-free.
#include <benchmark/benchmark.h>

#include "util/matrix.h"

namespace {

void BM_Matrix4Invert(benchmark::State& state) {
    Tamb::Matrix4 m = Tamb::rotationMatrix4(Tamb::Vec3d(1.0, 2.0, 3.0), 0.7);
    m(0, 3) = 4.0;
    for (auto _ : state) {
        Tamb::Matrix4 copy = m;
        benchmark::DoNotOptimize(copy.invert());
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_Matrix4Invert);

void BM_RotationMatrix3(benchmark::State& state) {
    double angle = 0.0;
    for (auto _ : state) {
        Tamb::Vec3d axis(0.3, 1.0, 0.2);
        benchmark::DoNotOptimize(Tamb::rotationMatrix3(axis, angle));
        angle += 0.001;
    }
}
BENCHMARK(BM_RotationMatrix3);

} // namespace
