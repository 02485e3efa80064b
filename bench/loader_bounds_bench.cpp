// Files no writer makes, loaded through the calls the modes make: a mesh
// list with one comment of 16 to 64 MiB (sound: it loads), a mesh list whose
// vertex carries 10^6 or 10^7 attributes and then x="abc", a link to
// /proc/self/pagemap (a regular file of size 0 from which some 256 GB can be
// read) under every loader's extension, and sparse files of 1 GiB (4 GiB for
// the LMV list) whose first count refuses them.
//
// Every row runs in a child process of its own with a time limit (30 s, 5 s
// for the endless file, 120 s for 10^7 attributes): the time of the call
// (manual time), peak_MB (the resident memory it added at its peak, the peak
// reset through /proc/self/clear_refs), MB_per_s (peak_MB over the time, the
// rate at which a load that does not end takes memory), and finished (0 when
// the limit ended it). Build this file against an older tree for the figures
// before (scripts/loader-bounds-figures runs both).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/states/step_file_commands.h"
#include "bench/process_peak.h"
#include "browsing/cut/cut_param.h"
#include "browsing/files/mesh_import.h"
#include "browsing/files/mesh_list_files.h"
#include "browsing/salad/noise_volume.h"
#include "browsing/salad/piece.h"
#include "browsing/files/piece_files.h"
#include "browsing/salad/salad_scene.h"
#include "browsing/scene.h"
#include "util/gl_viewer.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t MiB = std::uintmax_t(1) << 20;

fs::path bench_file(const std::string& name) {
    return fs::temp_directory_path() / ("lumivo_loader_bounds_" + std::to_string(::getpid()) + "_" + name);
}

struct Cleanup {
    ~Cleanup() {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), ignored))
            if (entry.path().filename().string().rfind("lumivo_loader_bounds_" + std::to_string(::getpid()), 0) == 0)
                fs::remove(entry.path(), ignored);
    }
} const cleanup;

void measure(benchmark::State& state, const std::function<void()>& call, double limit) {
    for (auto _ : state) {
        const bench::ChildPeak f = bench::run_in_child(
            [&call] {
                call();
                return true;
            },
            limit, true);
        state.SetIterationTime(f.seconds);
        const double peakMb = static_cast<double>(f.peakKb - f.baseKb) / 1024.0;
        state.counters["peak_MB"] = peakMb;
        state.counters["MB_per_s"] = f.seconds > 0.0 ? peakMb / f.seconds : 0.0;
        state.counters["finished"] = f.finished ? 1.0 : 0.0;
    }
}

// The loads of the modes, by extension.
void load(const std::string& ext, const std::string& path) {
    if (ext == "xml" || ext == "lmv") {
        Scene scene;
        ext == "xml" ? load_mesh_list_xml(path, scene) : load_mesh_list_lmv(path, scene);
    } else if (ext == "cutinfo") {
        CutParam param;
        Tamb::GLViewer viewer;
        load_cut_file(path, param, viewer);
    } else if (ext == "piece") {
        Piece piece;
        load_piece(path, piece);
    } else if (ext == "scene") {
        SaladScene salad;
        salad.load(path);
    } else if (ext == "noise") {
        NoiseVolume volume;
        volume.load(path);
    } else if (ext == "obj") {
        Piece piece;
        import_mesh_as_piece(path, piece);
    } else if (ext == "step3") {
        load_step_file(3, path);
    }
}

const std::string TriangleList = "<mesh is_two_sided=\"0\" is_hole=\"0\" has_blur=\"0\">\n<vertex_list size=\"3\">\n"
                                 "<vertex x=\"0\" /><vertex x=\"1\" /><vertex y=\"1\" />\n</vertex_list>\n"
                                 "<face_list size=\"1\">\n<face vid0=\"0\" vid1=\"1\" vid2=\"2\" />\n</face_list>\n"
                                 "</mesh>\n";

void BM_XmlComment(benchmark::State& state) {
    const fs::path path = bench_file("comment.xml");
    {
        std::ofstream out(path, std::ios::binary);
        out << "<?xml version=\"1.0\" ?>\n<mesh_list size=\"1\">\n<!--";
        const std::string block(MiB, 'c');
        for (long i = 0; i < state.range(0); ++i)
            out << block;
        out << "-->\n" << TriangleList << "</mesh_list>\n";
    }
    measure(state, [&] { load("xml", path.string()); }, 30.0);
    fs::remove(path);
}

void BM_XmlAttributes(benchmark::State& state) {
    const fs::path path = bench_file("attributes.xml");
    {
        std::ofstream out(path, std::ios::binary);
        out << "<?xml version=\"1.0\" ?>\n<mesh_list size=\"1\">\n<mesh>\n<vertex_list size=\"1\">\n<vertex";
        for (long i = 0; i < state.range(0); ++i)
            out << " a" << i << "=\"0\"";
        out << " x=\"abc\" />\n</vertex_list>\n<face_list size=\"0\" />\n</mesh>\n</mesh_list>\n";
    }
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / double(MiB);
    measure(state, [&] { load("xml", path.string()); }, state.range(0) > 1000000 ? 120.0 : 30.0);
    fs::remove(path);
}

void endless(benchmark::State& state, const std::string& ext) {
    const fs::path path = bench_file("endless." + ext);
    std::error_code error;
    fs::create_symlink("/proc/self/pagemap", path, error);
    measure(state, [&] { load(ext, path.string()); }, 5.0);
    fs::remove(path);
}

void sparse(benchmark::State& state, const std::string& ext, std::uintmax_t size) {
    const fs::path path = bench_file("sparse." + ext);
    std::ofstream(path, std::ios::binary).flush();
    fs::resize_file(path, size);
    measure(state, [&] { load(ext, path.string()); }, 30.0);
    fs::remove(path);
}

const int registered = [] {
    benchmark::RegisterBenchmark("BM_XmlComment_MiB", BM_XmlComment)
        ->Arg(16)->Arg(32)->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_XmlAttributes", BM_XmlAttributes)
        ->Arg(1000000)->Arg(10000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    for (const char* ext : {"xml", "cutinfo", "lmv", "piece", "scene", "noise", "obj", "step3"})
        benchmark::RegisterBenchmark((std::string("BM_EndlessFile/") + ext).c_str(),
                                     [ext](benchmark::State& s) { endless(s, ext); })
            ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    for (const char* ext : {"lmv", "cutinfo", "piece", "scene", "noise", "obj", "step3"}) {
        const std::uintmax_t size = std::string(ext) == "lmv" ? 4096 * MiB : 1024 * MiB;
        benchmark::RegisterBenchmark((std::string("BM_SparseFile/") + ext).c_str(),
                                     [ext, size](benchmark::State& s) { sparse(s, ext, size); })
            ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

} // namespace
