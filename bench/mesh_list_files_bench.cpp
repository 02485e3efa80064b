// Mesh-list files of 10^6 faces written and read as the program does, from
// and to a file on disk: one surface, a UV sphere of 500,002 vertices and
// 10^6 faces, two-sided with colours and blur (and one-sided without blur
// for the last rows).
//
// Every iteration runs in a child process of its own, so that each has its
// own peak: the time of the call (manual time), peak_MB, the resident memory
// the call added at its peak over what the process held before (a read's
// result included), peak_per_file_byte (that over the file size), and
// process_peak_MB. The peak is reset through /proc/self/clear_refs; where
// that is refused, peak_reset is 0 and the figures are the peak so far.
// Rows marked "before" are the TinyXML writer the program had (its tree
// built whole, then printed) and the readers as they were (the whole file in
// memory, the mesh grown without reserving).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "bench/process_peak.h"
#include "browsing/files/mesh_list_files.h"
#include "mesh_list_before.h"
#include "modeling/reported_file_io.h"
#include "tests/support/mesh_list_tinyxml_writer.h"
#include "tests/support/test_meshes.h"

namespace {

namespace fs = std::filesystem;

// 500 rings of 1000 and two poles: 2 (V - 2) = 10^6 faces.
constexpr int Stacks = 501;
constexpr int Slices = 1000;

// The surface of the files: two-sided with colours and blur. The
// one-sided one without blur makes a smaller XML file of the same mesh, so
// its peak per file byte is the higher one.
Scene make_scene(bool twoSidedBlurred) {
    Scene s;
    Mesh0 mesh = test_meshes::build<Mesh0>(test_meshes::uv_sphere_shape(Stacks, Slices));
    mesh.isTwoSided = twoSidedBlurred;
    mesh.hasBlur = twoSidedBlurred;
    for (const auto vh : mesh.vertices()) {
        const MeshPoint& p = mesh.point(vh);
        auto& data = mesh.data(vh);
        data.frontColor = {0.5 + 0.5 * p[0], 0.5 + 0.25 * p[1], 0.3 + 0.1 * p[2]};
        data.backColor = {0.2 + 0.3 * p[1], 0.7 - 0.2 * p[2], 0.5 + 0.5 * p[0]};
        data.blur = 0.01 + 0.005 * (p[0] + p[1]);
    }
    s.surfaces.emplace_back().mesh = mesh;
    return s;
}

const Scene& big_scene() {
    static const Scene scene = make_scene(true);
    return scene;
}

fs::path bench_file(const char* extension) {
    return fs::temp_directory_path() /
           ("lumivo_mesh_list_bench_" + std::to_string(::getpid()) + extension);
}

// The files the read rows load, written once.
const fs::path& written_file(bool xml) {
    static const fs::path xmlPath = [] {
        const fs::path p = bench_file(".xml");
        save_mesh_list_xml(big_scene(), p.string());
        return p;
    }();
    static const fs::path lmvPath = [] {
        const fs::path p = bench_file(".lmv");
        save_mesh_list_lmv(p.string(), big_scene());
        return p;
    }();
    return xml ? xmlPath : lmvPath;
}

const fs::path& one_sided_xml_file() {
    static const fs::path path = [] {
        const fs::path p = bench_file(".one-sided.xml");
        save_mesh_list_xml(make_scene(false), p.string());
        return p;
    }();
    return path;
}

struct Cleanup {
    ~Cleanup() {
        std::error_code ignored;
        fs::remove(bench_file(".xml"), ignored);
        fs::remove(bench_file(".lmv"), ignored);
        fs::remove(bench_file(".out"), ignored);
        fs::remove(bench_file(".one-sided.xml"), ignored);
    }
} const cleanup;

void measure(benchmark::State& state, const std::function<bool()>& call, const fs::path& file) {
    bench::ChildPeak worst;
    for (auto _ : state) {
        const bench::ChildPeak figures = bench::run_in_child(call, 0.0, false);
        if (!figures.done) {
            state.SkipWithError("the call failed");
            return;
        }
        state.SetIterationTime(figures.seconds);
        if (figures.peakKb - figures.baseKb > worst.peakKb - worst.baseKb)
            worst = figures;
    }
    const double fileBytes = static_cast<double>(fs::file_size(file));
    const double peakBytes = static_cast<double>(worst.peakKb - worst.baseKb) * 1024.0;
    state.counters["file_MB"] = fileBytes / double(1 << 20);
    state.counters["peak_MB"] = peakBytes / double(1 << 20);
    state.counters["peak_per_file_byte"] = peakBytes / fileBytes;
    state.counters["process_peak_MB"] = static_cast<double>(worst.peakKb) / 1024.0;
    state.counters["peak_reset"] = worst.reset ? 1.0 : 0.0;
}

bool save_xml_with_tinyxml(const Scene& scene, const std::string& path) {
    const std::string text = mesh_list_reference::tinyxml_mesh_list(scene);
    return write_file_reporting(
        path,
        [&](std::ostream& out) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        },
        OpenFailureLine::Silent);
}

void BM_WriteXml(benchmark::State& state) {
    const bool before = state.range(0) != 0;
    const Scene& scene = big_scene();
    const std::string out = bench_file(".out").string();
    measure(
        state,
        [&] { return before ? save_xml_with_tinyxml(scene, out) : save_mesh_list_xml(scene, out); },
        bench_file(".out"));
    state.SetLabel(before ? "before (TinyXML tree)" : "now");
}

void BM_WriteLmv(benchmark::State& state) {
    const bool before = state.range(0) != 0;
    const Scene& scene = big_scene();
    const std::string out = bench_file(".out").string();
    measure(
        state,
        [&] {
            return before ? mesh_list_before::save_mesh_list_lmv(out, scene)
                          : save_mesh_list_lmv(out, scene);
        },
        bench_file(".out"));
    state.SetLabel(before ? "before" : "now");
}

enum class Form { Xml, Lmv, OneSidedXml };

void read_row(benchmark::State& state, Form form) {
    const bool before = state.range(0) != 0;
    const bool xml = form != Form::Lmv;
    const fs::path& file = form == Form::OneSidedXml ? one_sided_xml_file() : written_file(xml);
    measure(
        state,
        [&] {
            Scene scene;
            const std::string path = file.string();
            const bool read = xml ? (before ? mesh_list_before::load_mesh_list_xml(path, scene)
                                            : load_mesh_list_xml(path, scene))
                                  : (before ? mesh_list_before::load_mesh_list_lmv(path, scene)
                                            : load_mesh_list_lmv(path, scene));
            return read && scene.surfaces.size() == 1 &&
                   scene.surfaces[0].mesh.n_faces() == 1000000;
        },
        file);
    state.SetLabel(before ? "before" : "now");
}

void BM_ReadXml(benchmark::State& state) {
    read_row(state, Form::Xml);
}
void BM_ReadLmv(benchmark::State& state) {
    read_row(state, Form::Lmv);
}
void BM_ReadXmlOneSided(benchmark::State& state) {
    read_row(state, Form::OneSidedXml);
}

// Before (1), then now (0), each in children of their own.
void before_and_now(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

} // namespace

BENCHMARK(BM_WriteXml)->Apply(before_and_now);
BENCHMARK(BM_WriteLmv)->Apply(before_and_now);
BENCHMARK(BM_ReadXml)->Apply(before_and_now);
BENCHMARK(BM_ReadLmv)->Apply(before_and_now);
BENCHMARK(BM_ReadXmlOneSided)->Apply(before_and_now);
