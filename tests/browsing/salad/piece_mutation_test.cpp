// Randomized damage of valid ".piece" bodies, ".noise" blocks and OBJ files
// fed to their readers and file loaders, which this program compiles itself with the address
// and undefined-behaviour sanitizers: a read past the end, a wild allocation
// or a bad index fails it, and so does an abort of the mesh library. A
// refused input must leave the piece or volume as it was; an accepted one
// must hold only what the readers promise. Seeded, so every run tries the
// same inputs.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "browsing/files/mesh_import.h"
#include "browsing/files/piece_files.h"
#include "modeling/byte_reader.h"
#include "tests/browsing/salad/piece_fixtures.h"
#include "tests/support/byte_mutations.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/special_files.h"
#include "util/random.h"

namespace {

using namespace piece_fixtures;
using Tamb::testing::damage_bytes;
using Tamb::testing::damage_text;
using Tamb::testing::pick;

// The integers include edges next to the cube-overflow boundary (1290, 1291), the int limits and
// large powers of two. The doubles are NaN, infinity, negative zero and 1e308. All are offered to
// damage_bytes as values to write into the body.
void mutate_binary(std::string& bytes) {
    static const std::int32_t ints[] = {-1,   0,    1,       2,       3,       4,      7,
                                        1290, 1291, INT_MAX, INT_MIN, 1 << 20, 1 << 28};
    static const double values[] = {std::nan(""), std::numeric_limits<double>::infinity(), -0.0,
                                    1e308};
    damage_bytes(bytes, ints, values, {12, false, 16});
}

// The fragments mix OBJ keywords, separators, extreme and negative face indices, non-finite
// numbers and material lines, so damaged text reaches the parser's unusual paths.
void mutate_text(std::string& text) {
    static const char* pieces[] = {"-1",
                                   "0",
                                   "3",
                                   "99",
                                   "-99",
                                   "nan",
                                   "inf",
                                   "1e999",
                                   "f ",
                                   "v ",
                                   "vt 0 0\n",
                                   "/",
                                   "//",
                                   "\n",
                                   "f 1 1 1\n",
                                   "f 2147483647 1 2\n",
                                   "f -2147483648 1 2\n",
                                   "mtllib none.mtl\n",
                                   "usemtl x\n",
                                   "\0"};
    damage_text(text, pieces, {4, 256, 12});
}

// A piece of some size: a tetrahedron cut face and two surfaces.
Piece larger_piece() {
    Piece piece = tiny_piece();
    const MeshPoint corners[4] = {MeshPoint(1, 1, 1), MeshPoint(1, -1, -1), MeshPoint(-1, 1, -1),
                                  MeshPoint(-1, -1, 1)};
    Mesh3& mesh = piece.surfaces.emplace_back();
    for (const MeshPoint& c : corners)
        mesh.add_vertex(c);
    const int faces[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
    for (const auto& f : faces)
        mesh.add_face(Mesh3::VertexHandle(f[0]), Mesh3::VertexHandle(f[1]),
                      Mesh3::VertexHandle(f[2]));
    piece.outlines.push_back({{{0.5, 0.5, 0.5}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}}, false});
    return piece;
}

TEST(PieceMutations, BodyReaderSurvivesDamageAndRefusesCleanly) {
    constexpr int Iterations = 2000;
    Tamb::srand(20261216);
    const Piece sources[] = {tiny_piece(), larger_piece()};
    const Piece original = tiny_piece();
    // Refused reads are compared against the bytes the untouched original writes. This checks
    // every field of the piece at once.
    const std::string untouched = bytes_of(original);
    int refused = 0;
    Tamb::testing::ConsoleCapture console; // the library's face refusals
    for (int i = 0; i < Iterations; ++i) {
        // Even iterations damage the tiny body and odd ones the larger body. Each body gets 1 +
        // pick(3) rounds of damage, so always at least one.
        std::string bytes = bytes_of(sources[i % 2]);
        for (std::size_t k = 1 + pick(3); k > 0; --k)
            mutate_binary(bytes);
        Piece target = original;
        ByteReader in(bytes);
        const bool read = read_piece(in, target);
        console.clear();
        if (!read) {
            ++refused;
            // A refused read must leave the target byte-identical to the original, so the reader
            // may not change anything before it knows the whole body is sound.
            ASSERT_EQ(bytes_of(target), untouched) << "iteration " << i;
            continue;
        }
        // Whatever was accepted must hold exactly N^3 texels in volume 0.
        ASSERT_EQ(target.noise.volumes[0].size(),
                  static_cast<std::size_t>(target.noise.N) * target.noise.N * target.noise.N);
        // What was accepted writes a body that reads back to itself.
        const std::string again = bytes_of(target);
        Piece second;
        ByteReader in2(again);
        // Writing an accepted piece and reading it back must succeed and give the same bytes
        // again, so nothing accepted is left that the writer cannot express.
        ASSERT_TRUE(read_piece(in2, second)) << "iteration " << i;
        ASSERT_EQ(bytes_of(second), again) << "iteration " << i;
    }
    // More than 500 of the 2000 damaged bodies must be refused, or the damage is not reaching the
    // checks.
    EXPECT_GT(refused, Iterations / 4);
}

TEST(PieceMutations, NoiseBlockReaderSurvivesDamage) {
    constexpr int Iterations = 2000;
    Tamb::srand(1216);
    const NoiseVolume source = numbered_volume(2);
    Bytes file;
    // The edge, then 32 bytes per volume: 68 bytes, the same layout noise_file(2) writes.
    file.i32(2).raw(source.volumes[0].data(), 32).raw(source.volumes[1].data(), 32);
    const NoiseVolume before = numbered_volume(3);
    int refused = 0;
    for (int i = 0; i < Iterations; ++i) {
        std::string bytes = file.s;
        for (std::size_t k = 1 + pick(2); k > 0; --k)
            mutate_binary(bytes);
        NoiseVolume v = before;
        ByteReader in(bytes);
        if (read_noise_block(in, v)) {
            const auto n = static_cast<std::size_t>(v.N);
            ASSERT_EQ(v.volumes[0].size(), n * n * n);
            ASSERT_EQ(v.volumes[1].size(), n * n * n);
            // An accepted block must have had 4 + 8 n^3 bytes available. More is allowed, since
            // the block reader ignores what follows.
            ASSERT_LE(4 + 8 * n * n * n, bytes.size());
        } else {
            ++refused;
            // A refusal keeps the edge-3 volume whole.
            ASSERT_EQ(v.N, 3);
            ASSERT_EQ(v.volumes[0], before.volumes[0]);
            ASSERT_EQ(v.volumes[1], before.volumes[1]);
        }
    }
    EXPECT_GT(refused, Iterations / 4);
}

// The file loaders over the same damage: a file is exactly one body (or one
// noise block), so what is accepted writes back to a file of its size (less
// whole faces the mesh library itself leaves out), and a refusal prints its
// line and changes nothing, texture names included. The paths no loader may
// read whole (special_files) come first.
class PieceFileMutations : public Tamb::testing::GLContextTest {
  protected:
    TempDir dir{"lumivo_piece_file_mutations"};
};

TEST_F(PieceFileMutations, PieceLoadTakesExactlyOneSoundBody) {
    constexpr int Iterations = 600;
    Tamb::srand(161226);
    const Piece original = tiny_piece();
    const std::string untouched = bytes_of(original);
    Tamb::testing::ConsoleCapture console;
    // The special files run first. Each must be refused with its own refusal line and leave the
    // piece unchanged.
    Tamb::testing::check_each_special_file(
        Tamb::testing::special_files(dir.file("special"), "piece"), [&](const Tamb::testing::SpecialFile& file) {
            Piece target = original;
            console.clear();
            ASSERT_FALSE(load_piece(file.path, target));
            ASSERT_EQ(console.out(), Tamb::testing::refusal_line(file, "Couldn't read file: "));
            ASSERT_EQ(bytes_of(target), untouched);
        });
    const Piece sources[] = {tiny_piece(), larger_piece()};
    int refused = 0;
    for (int i = 0; i < Iterations; ++i) {
        std::string bytes = bytes_of(sources[i % 2]);
        for (std::size_t k = 1 + pick(3); k > 0; --k)
            mutate_binary(bytes);
        const std::string path = dir.write("m.piece", bytes);
        Piece target = original;
        console.clear();
        if (!load_piece(path, target)) {
            ++refused;
            ASSERT_EQ(console.out(), "Couldn't read file: " + path + "\n") << "iteration " << i;
            ASSERT_EQ(bytes_of(target), untouched) << "iteration " << i;
            // A refused load must not create texture names either. The original's noise starts
            // with name 0, like a new NoiseVolume.
            ASSERT_EQ(target.noise.textures[0], 0u) << "iteration " << i;
            continue;
        }
        const std::string again = bytes_of(target);
        ASSERT_LE(again.size(), bytes.size()) << "iteration " << i;
        // An accepted file writes back to at most its own size. Any shortfall must come in whole
        // steps of 12 bytes.
        ASSERT_EQ((bytes.size() - again.size()) % 12, 0u) << "iteration " << i;
        // Releases the names an accepted load may have created, so the next iteration starts
        // without leftover textures.
        target.noise.gl_delete_names();
    }
    // More than half the damaged files must be refused, but not all of them, so both the accepting
    // and refusing paths run.
    EXPECT_GT(refused, Iterations / 2);
    EXPECT_LT(refused, Iterations);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PieceFileMutations, NoiseLoadTakesExactlyOneBlock) {
    constexpr int Iterations = 600;
    Tamb::srand(2612);
    const NoiseVolume source = numbered_volume(2);
    Bytes file;
    file.i32(2).raw(source.volumes[0].data(), 32).raw(source.volumes[1].data(), 32);
    NoiseVolume volume = numbered_volume(3);
    volume.gl_generate_names();
    // before copies these names, so each iteration's v shares the live textures. A refusal must
    // leave even their images as they were.
    volume.gl_upload();
    const NoiseVolume before = volume;
    Tamb::testing::ConsoleCapture console;
    Tamb::testing::check_each_special_file(
        Tamb::testing::special_files(dir.file("special"), "noise"), [&](const Tamb::testing::SpecialFile& special) {
            console.clear();
            ASSERT_FALSE(volume.load(special.path));
            ASSERT_EQ(console.out(), Tamb::testing::refusal_line(special, "Couldn't read file: "));
            ASSERT_EQ(volume.N, 3);
            ASSERT_EQ(volume.volumes[0], before.volumes[0]);
        });
    int refused = 0;
    for (int i = 0; i < Iterations; ++i) {
        std::string bytes = file.s;
        for (std::size_t k = 1 + pick(2); k > 0; --k)
            mutate_binary(bytes);
        const std::string path = dir.write("m.noise", bytes);
        NoiseVolume v = before;
        console.clear();
        if (v.load(path)) {
            const auto n = static_cast<std::size_t>(v.N);
            // The loader accepts only a file of exactly 4 + 8 n^3 bytes, with no trailing bytes.
            ASSERT_EQ(bytes.size(), 4 + 8 * n * n * n) << "iteration " << i;
            continue;
        }
        ++refused;
        ASSERT_EQ(console.out(), "Couldn't read file: " + path + "\n") << "iteration " << i;
        ASSERT_EQ(v.N, 3) << "iteration " << i;
        ASSERT_EQ(v.volumes[0], before.volumes[0]) << "iteration " << i;
        ASSERT_EQ(v.volumes[1], before.volumes[1]) << "iteration " << i;
    }
    EXPECT_GT(refused, Iterations / 2);
    volume.gl_delete_names();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

class ObjMutations : public Tamb::testing::GLContextTest {};

TEST_F(ObjMutations, ImportSurvivesDamageAndRefusesCleanly) {
    constexpr int Iterations = 300;
    Tamb::srand(2026);
    TempDir dir("lumivo_obj_mutations");
    // Four vertices, one normal, and faces in the plain, v/vt/vn and v//vn forms, plus one quad.
    const std::string valid = "v 1 1 1\nv 1 -1 -1\nv -1 1 -1\nv -1 -1 1\nvn 0 0 1\n"
                              "f 1 2 3\nf 1/1/1 4 2\nf 1 3 4\nf 2//1 4 3\nf 1 2 3 4\n";
    const Piece original = tiny_piece();
    const std::string untouched = bytes_of(original);
    int refused = 0;
    Tamb::testing::ConsoleCapture console; // the reader's complaints
    for (int i = 0; i < Iterations; ++i) {
        std::string text = valid;
        for (std::size_t k = 1 + pick(4); k > 0; --k)
            mutate_text(text);
        const std::string path = dir.write("m.obj", text);
        Piece piece = original;
        const bool read = import_mesh_as_piece(path, piece);
        console.clear();
        if (!read) {
            ++refused;
            ASSERT_EQ(bytes_of(piece), untouched) << "iteration " << i;
            continue;
        }
        // An accepted import yields exactly one surface with at least one face, and every vertex
        // coordinate is finite.
        ASSERT_EQ(piece.surfaces.size(), 1u);
        ASSERT_GT(piece.surfaces[0].n_faces(), 0u);
        for (const auto vh : piece.surfaces[0].vertices())
            for (int c = 0; c < 3; ++c)
                ASSERT_TRUE(std::isfinite(piece.surfaces[0].point(vh)[c]));
        piece.noise.gl_delete_names();
    }
    // At least one of the 300 damaged files must be refused.
    EXPECT_GT(refused, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
