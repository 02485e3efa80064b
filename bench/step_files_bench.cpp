// Crafted 100 MB step files that the readers refuse, read from a file on
// disk as the program does: the time, and the peak resident memory the read
// adds over what the process held before (peak_MB, and peak_per_file_byte:
// that peak divided by the file size). The peak is reset before each read
// through /proc/self/clear_refs; where that is refused, peak_reset is 0 and
// the figures are the process's peak so far.
//
// The files: a .step1 announcing as many layers as its bytes allow, followed
// by random bytes; 100 MB of random bytes; a .step1 of valid three-point
// layers to the end whose image name is missing, so everything is staged
// before it fails; a .step2 for a one-layer model with as many three-point
// curves as fit, cut before its grain flag.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bench/process_peak.h"
#include "modeling/modeler.h"
#include "modeling/step_files.h"
#include "util/random.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t FileBytes = std::size_t(100) << 20;

void put_i32(std::string& bytes, std::int32_t value) {
    const auto u = std::bit_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(u >> (8 * i) & 0xff);
}

void put_f64(std::string& bytes, double value) {
    const auto u = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        bytes += static_cast<char>(u >> (8 * i) & 0xff);
}

void put_noise(std::string& bytes, std::size_t size) {
    Tamb::srand(105);
    while (bytes.size() < size)
        bytes += static_cast<char>(Tamb::rand() & 0xff);
}

void put_points(std::string& bytes, int n) {
    put_i32(bytes, n);
    for (int k = 0; k < n; ++k) {
        put_f64(bytes, 0.5 + k);
        put_f64(bytes, 0.25 * k);
    }
}

// A .step1 layer takes 65 bytes at least.
constexpr std::size_t Step1LayerBytes = 4 + 48 + 1 + 4 + 4 + 4;

std::string step1_count_then_noise() {
    std::string bytes;
    bytes.reserve(FileBytes);
    put_i32(bytes, static_cast<std::int32_t>((FileBytes - 4) / Step1LayerBytes));
    put_noise(bytes, FileBytes);
    return bytes;
}

std::string noise() {
    std::string bytes;
    bytes.reserve(FileBytes);
    put_noise(bytes, FileBytes);
    return bytes;
}

// Layers of an open three-point profile of type 0 and no grain curves.
std::string step1_valid_until_the_end() {
    const auto n = static_cast<std::int32_t>((FileBytes - 4) / Step1LayerBytes);
    std::string bytes;
    bytes.reserve(FileBytes);
    put_i32(bytes, n);
    for (std::int32_t i = 0; i < n; ++i) {
        put_points(bytes, 3);
        bytes += '\0';
        put_i32(bytes, 0);
        put_i32(bytes, 0);
        put_i32(bytes, 0);
    }
    return bytes;
}

// For a plain one-layer model: 52 bytes a curve.
std::string step2_valid_until_the_end() {
    const auto c = static_cast<std::int32_t>((FileBytes - 12) / 52);
    std::string bytes;
    bytes.reserve(FileBytes);
    put_i32(bytes, 1);
    put_i32(bytes, 0);
    put_i32(bytes, c);
    for (std::int32_t i = 0; i < c; ++i)
        put_points(bytes, 3);
    return bytes;
}

using Loader = std::function<bool(Modeler&, std::istream&)>;

void refuse(benchmark::State& state, const std::function<std::string()>& make, const Loader& load, int layers) {
    const fs::path path = fs::temp_directory_path() / ("lumivo_bench_" + std::to_string(::getpid()) + ".step");
    std::size_t size = 0;
    {
        const std::string bytes = make();
        size = bytes.size();
        std::ofstream(path, std::ios::binary) << bytes;
    }
    long peakKb = 0;
    bool resetWorked = true;
    for (auto _ : state) {
        state.PauseTiming();
        Modeler model;
        model.layers.resize(static_cast<std::size_t>(layers));
        std::ifstream in(path, std::ios::binary);
        resetWorked = bench::reset_peak() && resetWorked;
        const long base = bench::own_status_kb("VmRSS:");
        state.ResumeTiming();
        const bool loaded = load(model, in);
        state.PauseTiming();
        peakKb = std::max(peakKb, bench::own_status_kb("VmHWM:") - base);
        if (loaded)
            state.SkipWithError("the crafted file was accepted");
        state.ResumeTiming();
    }
    fs::remove(path);
    state.counters["file_MB"] = double(size) / double(1 << 20);
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
    state.counters["peak_per_file_byte"] = double(peakKb) * 1024.0 / double(size);
    state.counters["peak_reset"] = resetWorked ? 1.0 : 0.0;
}

const Loader step1 = [](Modeler& m, std::istream& in) { return load_CsVrt(m, in, {}); };
const Loader step2 = [](Modeler& m, std::istream& in) { return load_CsHrz(m, in, {}); };

void BM_Step1CountThenNoise(benchmark::State& state) {
    refuse(state, step1_count_then_noise, step1, 0);
}
void BM_Step1Noise(benchmark::State& state) {
    refuse(state, noise, step1, 0);
}
void BM_Step1ValidUntilTheEnd(benchmark::State& state) {
    refuse(state, step1_valid_until_the_end, step1, 0);
}
void BM_Step2ValidUntilTheEnd(benchmark::State& state) {
    refuse(state, step2_valid_until_the_end, step2, 1);
}

} // namespace

BENCHMARK(BM_Step1CountThenNoise)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Step1Noise)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Step1ValidUntilTheEnd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Step2ValidUntilTheEnd)->Unit(benchmark::kMillisecond)->Iterations(3);
