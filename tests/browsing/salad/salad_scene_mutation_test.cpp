// Randomized damage of a valid ".scene" body fed to the parser, which this
// program compiles itself, with the ".piece" and noise readers under it, with
// the address and undefined-behaviour sanitizers: a read past the end, a wild
// allocation or an unset value fails it. A refused body must leave the pieces
// as they were; an accepted one must hold only what the parser promises (face
// corners among the vertices, distinct; N^3 texels per volume) and write back
// to a body that parses to itself. Seeded.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "browsing/files/piece_files.h"
#include "browsing/salad/salad_scene.h"
#include "browsing/files/salad_scene_file.h"
#include "tests/browsing/salad/piece_fixtures.h"
#include "tests/support/byte_mutations.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/special_files.h"
#include "util/random.h"

namespace {

using namespace piece_fixtures;
using Tamb::testing::damage_bytes;
using Tamb::testing::pick;

constexpr int Iterations = 3000;

std::string scene_bytes(const std::vector<Piece>& pieces) {
    std::ostringstream out(std::ios::binary);
    write_salad_scene(out, pieces);
    return out.str();
}

void mutate_once(std::string& bytes) {
    static const std::int32_t ints[] = {-1, 0, 1, 2, 3, 4, 1290, 1291, INT_MAX, INT_MIN, 1 << 20, 1 << 28};
    static const double values[] = {std::nan(""), std::numeric_limits<double>::infinity(), -0.0, 1e308};
    damage_bytes(bytes, ints, values, {40, true, 40});
}

template <class Mesh> bool faces_sound(const Mesh& mesh) {
    for (const auto f : mesh.faces()) {
        std::set<int> corners;
        for (const auto v : mesh.fv_range(f)) {
            if (v.idx() < 0 || v.idx() >= static_cast<int>(mesh.n_vertices()))
                return false;
            corners.insert(v.idx());
        }
        if (corners.size() != 3)
            return false;
    }
    return true;
}

bool piece_sound(const Piece& piece) {
    if (!faces_sound(piece.cutFace))
        return false;
    for (const Mesh3& surface : piece.surfaces)
        if (!faces_sound(surface))
            return false;
    const std::size_t texels = static_cast<std::size_t>(piece.noise.N) * piece.noise.N * piece.noise.N;
    return piece.noise.N >= 0 && piece.noise.N <= NoiseVolume::MaxN &&
           piece.noise.volumes[0].size() == texels && piece.noise.volumes[1].size() == texels &&
           piece.noise.textures[0] == 0 && piece.noise.textures[1] == 0;
}

TEST(SaladSceneMutations, ParserSurvivesDamageAndRefusesCleanly) {
    Tamb::srand(20261216);
    Piece second = tiny_piece();
    second.placement = Placement{};
    const std::string valid = scene_bytes({tiny_piece(), second, tiny_piece()});
    const std::vector<Piece> original = {second};
    const std::string untouched = scene_bytes(original);
    int refused = 0;
    for (int i = 0; i < Iterations; ++i) {
        std::string bytes = valid;
        const std::size_t mutations = 1 + pick(3);
        for (std::size_t k = 0; k < mutations; ++k)
            mutate_once(bytes);
        std::vector<Piece> pieces = original;
        if (!read_salad_scene(ByteReader(bytes), pieces)) {
            ++refused;
            ASSERT_EQ(scene_bytes(pieces), untouched) << "refused body changed the pieces, case " << i;
            continue;
        }
        for (const Piece& piece : pieces)
            ASSERT_TRUE(piece_sound(piece)) << "case " << i;
        const std::string again = scene_bytes(pieces);
        // Nothing was left over: only whole faces the mesh library itself
        // leaves out are missing from what is written back.
        ASSERT_LE(again.size(), bytes.size()) << "case " << i;
        ASSERT_EQ((bytes.size() - again.size()) % 12, 0u) << "case " << i;
        std::vector<Piece> reread;
        ASSERT_TRUE(read_salad_scene(ByteReader(again), reread)) << "case " << i;
        ASSERT_EQ(scene_bytes(reread), again) << "case " << i;
    }
    // The damage must reach the checks, not only pass them by.
    EXPECT_GT(refused, Iterations / 2);
    EXPECT_LT(refused, Iterations);
}

// The file loader: paths that are no regular file, then damaged files; each
// refusal prints its line and leaves the salad, its names and its renderer's
// lines as they were.
class SaladSceneFileMutations : public Tamb::testing::GLContextTest {
  protected:
    TempDir dir{"lumivo_salad_scene_mutations"};
};

TEST_F(SaladSceneFileMutations, LoadRefusesCleanlyWithItsLine) {
    constexpr int Iterations = 600;
    Tamb::srand(1612);
    const std::string valid = scene_bytes({tiny_piece(), tiny_piece()});
    SaladScene salad;
    Piece held = tiny_piece();
    upload_piece_noise(held);
    salad.add_piece(held);
    salad.renderer.featureLines.resize(2);
    const std::string untouched = scene_bytes(salad.pieces);
    const unsigned names[2] = {held.noise.textures[0], held.noise.textures[1]};
    const auto unchanged = [&] {
        return scene_bytes(salad.pieces) == untouched && salad.pieces.size() == 1 &&
               salad.pieces[0].noise.textures[0] == names[0] &&
               salad.pieces[0].noise.textures[1] == names[1] &&
               salad.renderer.featureLines.size() == 2;
    };
    Tamb::testing::ConsoleCapture console;
    Tamb::testing::check_each_special_file(
        Tamb::testing::special_files(dir.file("special"), "scene"), [&](const Tamb::testing::SpecialFile& file) {
            console.clear();
            ASSERT_FALSE(salad.load(file.path));
            ASSERT_EQ(console.out(), Tamb::testing::refusal_line(file, "Couldn't read file: "));
            ASSERT_TRUE(unchanged());
        });
    int refused = 0;
    for (int i = 0; i < Iterations; ++i) {
        std::string bytes = valid;
        for (std::size_t k = 1 + pick(3); k > 0; --k)
            mutate_once(bytes);
        // Leftovers of every size, from a byte to a whole body.
        if (i % 4 == 0)
            bytes += valid.substr(0, 1 + pick(valid.size()));
        const std::string path = dir.write("m.scene", bytes);
        console.clear();
        SaladScene scratch;
        if (scratch.load(path)) {
            const std::string again = scene_bytes(scratch.pieces);
            ASSERT_LE(again.size(), bytes.size()) << "case " << i;
            ASSERT_EQ((bytes.size() - again.size()) % 12, 0u) << "case " << i;
            scratch.gl_deinit();
            continue;
        }
        ++refused;
        ASSERT_EQ(console.out(), "Couldn't read file: " + path + "\n") << "case " << i;
        console.clear();
        ASSERT_FALSE(salad.load(path)) << "case " << i;
        ASSERT_TRUE(unchanged()) << "case " << i;
    }
    EXPECT_GT(refused, Iterations / 2);
    salad.gl_deinit();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
