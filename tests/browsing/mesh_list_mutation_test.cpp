// Randomized damage of valid mesh-list files fed to both readers. This program
// compiles the readers itself with the address and undefined-behaviour
// sanitizers, so a read past the end or a bad index fails it; besides that, a
// refused file must leave the Scene exactly as it was. Seeded, so every run
// tries the same files.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include <unistd.h>

#include "browsing/mesh_list_files.h"
#include "scene_fixtures.h"
#include "tests/support/console_capture.h"
#include "tests/support/byte_mutations.h"
#include "util/random.h"

namespace {

using namespace scene_fixtures;
namespace fs = std::filesystem;

// Each format is damaged and read back this many times.
constexpr int IterationsPerFormat = 300;

using Tamb::testing::damage_bytes;
using Tamb::testing::damage_text;
using Tamb::testing::pick;

void mutate_binary(std::string& bytes) {
    // The candidate values are extreme 32-bit counts (negative, zero, the int32 limits and 1<<20)
    // and special floats (NaN, infinity, negative zero, a value near the float limit).
    static const std::int32_t counts[] = {-1, 0, 1, 2, 3, 4, 7, std::numeric_limits<std::int32_t>::max(),
                                          std::numeric_limits<std::int32_t>::min(), 1 << 20};
    static const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                                   std::numeric_limits<float>::infinity(), -0.0f, 1e38f};
    damage_bytes(bytes, counts, values, {12, false, 16});
}

// Text damage: numbers, names and structure.
void mutate_text(std::string& text) {
    // The replacement snippets include unparsable and overflowing numbers, stray quotes and tags,
    // a bare attribute name and a face that repeats a vertex.
    static const char* pieces[] = {"-1", "3", "nan", "1e999", "abc", "\"", "<", "/>", "</face_list>",
                                   "<mesh>", "vid0", "x", "99999999999", "<face vid0=\"0\" vid1=\"0\" vid2=\"1\" />"};
    damage_text(text, pieces, {6, 128, 24});
}

// Records each surface's vertex and face counts plus every x coordinate. A refused read that
// touched the target at all would almost surely change this string.
std::string snapshot(const Scene& scene) {
    std::string s;
    for (const Surface& surface : scene.surfaces) {
        const Mesh0& m = surface.mesh;
        s += std::to_string(m.n_vertices()) + "/" + std::to_string(m.n_faces()) + ";";
        for (const auto v : m.vertices()) s += std::to_string(m.point(v)[0]) + ",";
    }
    return s;
}

TEST(MeshListMutations, ReadersSurviveDamageAndRefuseCleanly) {
    // The process id in the name keeps concurrent runs from sharing files.
    const fs::path dir = fs::temp_directory_path() / ("lumivo_mesh_list_mutations_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Scene source;
    Mesh0 a = tetrahedron(1.5);
    // The first surface gets both flags set, so the saved files hold non-default flag values for
    // the damage to hit.
    a.isTwoSided = true;
    a.hasBlur = true;
    source.surfaces.push_back(surface(a));
    source.surfaces.push_back(surface(tetrahedron(0.5)));
    Scene pristine;
    // A tetrahedron of a different size than either source surface makes a partial overwrite of
    // the target show up in the snapshot.
    pristine.surfaces.push_back(surface(tetrahedron(9)));
    const std::string untouched = snapshot(pristine);

    struct Format {
        const char* name;
        std::string file;
        bool xml;
    };
    const Format formats[] = {{"xml", (dir / "m.xml").string(), true}, {"lmv", (dir / "m.lmv").string(), false}};
    ASSERT_TRUE(save_mesh_list_xml(source, formats[0].file));
    ASSERT_TRUE(save_mesh_list_lmv(formats[1].file, source));
    // With a fixed seed, every run damages the files in the same way.
    Tamb::srand(20261216);
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        std::string valid;
        {
            std::ifstream in(f.file, std::ios::binary);
            valid.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const std::string damaged = (dir / (std::string("d.") + f.name)).string();
        int refused = 0;
        Tamb::testing::ConsoleCapture console; // the refusal lines
        for (int i = 0; i < IterationsPerFormat; ++i) {
            std::string bytes = valid;
            // Each file gets at least one mutation, and sometimes several stacked on top of one
            // another.
            const std::size_t mutations = 1 + pick(3);
            for (std::size_t k = 0; k < mutations; ++k) f.xml ? mutate_text(bytes) : mutate_binary(bytes);
            {
                std::ofstream out(damaged, std::ios::binary | std::ios::trunc);
                out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            }
            Scene target;
            // The target starts as the pristine scene, so a refusal can be checked against the
            // untouched snapshot.
            target.surfaces = pristine.surfaces;
            const bool read = f.xml ? load_mesh_list_xml(damaged, target) : load_mesh_list_lmv(damaged, target);
            // Output is cleared on every iteration so the capture does not grow across 300 reads.
            console.clear();
            // An accepted file may hold changed content, but every coordinate it produced must be
            // finite.
            if (read) {
                for (const Surface& s : target.surfaces)
                    for (const auto v : s.mesh.vertices())
                        for (int c = 0; c < 3; ++c) ASSERT_TRUE(std::isfinite(s.mesh.point(v)[c]));
                continue;
            }
            ++refused;
            ASSERT_EQ(snapshot(target), untouched) << "iteration " << i;
        }
        // Requiring more than 75 refusals shows that most of the damage actually reaches the
        // readers' checks.
        EXPECT_GT(refused, IterationsPerFormat / 4);
    }
    fs::remove_all(dir);
}

} // namespace
