// The salad: ".scene" bodies (layout, bit-exact round trips, refusals that
// change nothing), the file functions with their console lines, the texture
// names the salad owns (made on load, released when pieces leave and at
// shut-down), and the renderer hooks under each piece's placement.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "browsing/files/piece_files.h"
#include "browsing/salad/salad_scene.h"
#include "browsing/files/salad_scene_file.h"
#include "browsing/strokes/silhouette_renderer_gl.h"
#include "tests/browsing/salad/piece_fixtures.h"
#include "tests/browsing/strokes/silhouette_fixtures.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/special_files.h"

namespace {

using namespace piece_fixtures;
using Tamb::Vec3d;

// A second piece unlike tiny_piece: no cut face, two outlines (one open),
// N = 1 and its own placement.
Piece other_piece() {
    Piece piece;
    Tamb::Polyline3d open;
    open.points = {{0.0, 0.0, 0.0}, {1.0, 0.5, -1.0}, {2.0, 0.25, 0.0}};
    // The open outline comes first and tiny_piece's closed one second. The hook test relies on
    // this order: lines[1] is open and lines[2] is closed.
    piece.outlines = {open, tiny_piece().outlines[0]};
    piece.noise = numbered_volume(1);
    // Only translation and scale are set; the rotation stays at identity.
    piece.placement.translation = {-3.0, 0.5, 7.0};
    piece.placement.scale = 0.75;
    return piece;
}

// The stream is opened in binary mode so the bytes come back exactly as written.
std::string scene_bytes(const std::vector<Piece>& pieces) {
    std::ostringstream out(std::ios::binary);
    write_salad_scene(out, pieces);
    return out.str();
}

TEST(SaladSceneFile, CountThenBodiesBackToBack) {
    // An empty scene is just the int32 count 0: four zero bytes.
    EXPECT_EQ(scene_bytes({}), std::string(4, '\0'));
    const std::vector<Piece> pieces = {tiny_piece(), other_piece()};
    Bytes expected;
    // Expected layout: the count, then each piece's body exactly as bytes_of writes it, with
    // nothing between or after.
    expected.i32(2);
    expected.s += bytes_of(pieces[0]) + bytes_of(pieces[1]);
    const std::string bytes = scene_bytes(pieces);
    EXPECT_EQ(bytes, expected.s);

    // Read over three pieces: only the file's remain, in order, bit for bit
    // (the placements' both matrices included).
    std::vector<Piece> read(3, other_piece());
    ASSERT_TRUE(read_salad_scene(ByteReader(bytes), read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(bytes_of(read[0]), bytes_of(pieces[0]));
    EXPECT_EQ(bytes_of(read[1]), bytes_of(pieces[1]));
    // memcmp over the whole Placement also covers glRotation and the bit patterns of every double.
    EXPECT_EQ(std::memcmp(&read[0].placement, &pieces[0].placement, sizeof(Placement)), 0);
    EXPECT_EQ(scene_bytes(read), bytes);

    ASSERT_TRUE(read_salad_scene(ByteReader(scene_bytes({})), read));
    EXPECT_TRUE(read.empty());
}

TEST(SaladSceneFile, DamagedBodiesAreRefusedWhole) {
    const std::vector<Piece> pieces = {tiny_piece(), other_piece()};
    const std::string valid = scene_bytes(pieces);
    const std::vector<Piece> original = {other_piece()};
    const std::string untouched = scene_bytes(original);
    const auto refused = [&](const std::string& bytes) {
        std::vector<Piece> target = original;
        const bool read = read_salad_scene(ByteReader(bytes), target);
        EXPECT_EQ(scene_bytes(target), untouched);
        return !read;
    };
    // Every proper prefix, down to the empty string, must be refused and must leave the target as
    // it was.
    for (std::size_t n = 0; n < valid.size(); ++n)
        ASSERT_TRUE(refused(valid.substr(0, n))) << "truncated to " << n;
    // The file is exactly its bodies: whatever follows them is damage.
    for (const std::size_t extra : {1, 8, 4096}) {
        SCOPED_TRACE(extra);
        EXPECT_TRUE(refused(valid + std::string(extra, '\0')));
        // These trailing bytes are copied from the first body. For 4096, substr stops at the
        // string's end.
        EXPECT_TRUE(refused(valid + valid.substr(4, extra)));
    }
    EXPECT_TRUE(refused(std::string(5, '\0'))) << "a zero count and a stray byte";
    // An all-zero file reads as count 0 followed by leftover bytes, so it is refused.
    EXPECT_TRUE(refused(std::string(valid.size(), '\0'))) << "a file of zeros";

    struct Case {
        const char* name;
        std::int32_t count;
    };
    const Case cases[] = {
        {"negative count", -1},
        {"most negative count", std::numeric_limits<std::int32_t>::min()},
        {"count lowered: the second body is left over", 1},
        {"count zero: both bodies are left over", 0},
        {"count one more than the bodies", 3},
        {"count the bytes could hold only as empty bodies",
         static_cast<std::int32_t>(valid.size() / MinPieceBodyBytes)},
        {"huge count", std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = valid;
        // put overwrites the int32 count at offset 0 and leaves the bodies intact.
        put(bytes, 0, c.count);
        EXPECT_TRUE(refused(bytes));
    }
    // One sound body, then a damaged one: nothing is taken.
    std::string second = valid;
    // Offset 4 plus the first body's size is where the second body starts. The first body parses,
    // yet the target must still show nothing of it.
    put<std::int32_t>(second, 4 + bytes_of(pieces[0]).size(), -5);
    EXPECT_TRUE(refused(second));
}

class SaladSceneIO : public Tamb::testing::GLContextTest {
  protected:
    // A piece as the salad holds it: under two names of its own.
    static Piece named(Piece piece) {
        // upload_piece_noise gives the piece two texture names. That is why three named pieces
        // show six live names.
        upload_piece_noise(piece);
        return piece;
    }
    static std::vector<unsigned> names_of(const SaladScene& salad) {
        std::vector<unsigned> names;
        for (const Piece& piece : salad.pieces)
            names.insert(names.end(), {piece.noise.textures[0], piece.noise.textures[1]});
        return names;
    }
    // Counts names that are nonzero and still known to GL as textures. Released or zeroed names
    // count 0.
    static int live(const std::vector<unsigned>& names) {
        int count = 0;
        for (const unsigned name : names)
            count += name != 0 && glIsTexture(name) == GL_TRUE ? 1 : 0;
        return count;
    }

    TempDir dir{"lumivo_salad_scene"};
};

TEST_F(SaladSceneIO, SaveThenLoadReplacesTheSaladUnderNewNames) {
    SaladScene source;
    source.pieces = {named(tiny_piece()), named(other_piece())};
    const std::string path = dir.file("two.scene");
    ASSERT_TRUE(source.save(path));
    EXPECT_EQ(TempDir::read(path), scene_bytes(source.pieces));

    SaladScene salad;
    salad.pieces = {named(other_piece()), named(other_piece()), named(tiny_piece())};
    salad.renderer.featureLines.resize(2);
    const std::vector<unsigned> before = names_of(salad);
    ASSERT_EQ(live(before), 6);
    Tamb::testing::ConsoleCapture console;
    // A successful load prints nothing.
    ASSERT_TRUE(salad.load(path));
    EXPECT_EQ(console.out(), "");
    ASSERT_EQ(salad.pieces.size(), 2u);
    EXPECT_EQ(scene_bytes(salad.pieces), scene_bytes(source.pieces));
    // Loading also empties the renderer's feature lines.
    EXPECT_TRUE(salad.renderer.featureLines.empty());
    // The replaced pieces' names are gone; the new ones are live and the
    // salad's own, not the saving salad's.
    EXPECT_EQ(live(before), 0);
    const std::vector<unsigned> after = names_of(salad);
    EXPECT_EQ(live(after), 4);
    // The source's names are still live, so every loaded name must be new rather than one borrowed
    // from the saver.
    for (const unsigned name : names_of(source))
        EXPECT_EQ(std::count(after.begin(), after.end(), name), 0);
    source.gl_deinit();
    salad.gl_deinit();

    // An empty salad is a 4-byte file that loads as an empty salad.
    const std::string empty = dir.file("empty.scene");
    // A default SaladScene saves just its zero count.
    ASSERT_TRUE(SaladScene().save(empty));
    EXPECT_EQ(TempDir::read(empty), std::string(4, '\0'));
    salad.pieces = {named(tiny_piece())};
    salad.renderer.featureLines.resize(1);
    ASSERT_TRUE(salad.load(empty));
    EXPECT_TRUE(salad.pieces.empty());
    EXPECT_TRUE(salad.renderer.featureLines.empty());
}

TEST_F(SaladSceneIO, RefusedFilesPrintTheirLineAndChangeNothing) {
    const std::string valid = scene_bytes({tiny_piece(), other_piece()});
    // A negative count and a lowered count share every byte but the first four with a valid file.
    std::string negative = valid;
    put<std::int32_t>(negative, 0, -1);
    std::string lowered = valid;
    put<std::int32_t>(lowered, 0, 1);
    struct Case {
        const char* name;
        std::string path;
        const char* line;
    };
    const Case cases[] = {
        {"truncated", dir.write("short.scene", valid.substr(0, valid.size() - 1)),
         "Couldn't read file: "},
        {"a trailing byte", dir.write("long.scene", valid + '\0'), "Couldn't read file: "},
        {"count lowered 2 -> 1", dir.write("lowered.scene", lowered), "Couldn't read file: "},
        {"5 zero bytes", dir.write("zeros.scene", std::string(5, '\0')), "Couldn't read file: "},
        {"negative count", dir.write("negative.scene", negative), "Couldn't read file: "},
        {"empty file", dir.write("nothing.scene", ""), "Couldn't read file: "},
    };
    SaladScene salad;
    salad.pieces = {named(other_piece())};
    salad.renderer.featureLines.resize(3);
    const std::string bytes = scene_bytes(salad.pieces);
    const std::vector<unsigned> names = names_of(salad);
    // A refusal must print exactly one line. It must also leave the pieces' bytes, their names,
    // those names' liveness and the renderer's three lines unchanged.
    const auto refused = [&](const std::string& path, const std::string& line) {
        Tamb::testing::ConsoleCapture console;
        EXPECT_FALSE(salad.load(path));
        EXPECT_EQ(console.out(), line);
        EXPECT_EQ(scene_bytes(salad.pieces), bytes);
        EXPECT_EQ(names_of(salad), names);
        EXPECT_EQ(live(names), 2);
        EXPECT_EQ(salad.renderer.featureLines.size(), 3u);
    };
    // Only regular files are opened: a FIFO would block, /dev/zero never end.
    Tamb::testing::refuse_each_special_file(dir.file("special"), "scene", "Couldn't read file: ", refused);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected line is the prefix, the path and a newline.
        refused(c.path, c.line + c.path + "\n");
    }
    Tamb::testing::ConsoleCapture console;
    // The directory does not exist, so the file cannot be opened and save reports "Couldn't open
    // file" instead.
    const std::string nowhere = dir.file("no/such/dir.scene");
    EXPECT_FALSE(salad.save(nowhere));
    EXPECT_EQ(console.out(), "Couldn't open file: " + nowhere + "\n");
    salad.gl_deinit();
}

TEST_F(SaladSceneIO, PiecesLeavingTheSaladTakeTheirNames) {
    SaladScene salad;
    salad.pieces = {named(tiny_piece()), named(other_piece()), named(tiny_piece())};
    const std::vector<unsigned> names = names_of(salad);
    ASSERT_EQ(live(names), 6);
    // remove_last_piece releases only the last piece's two names, at indices 4 and 5.
    salad.remove_last_piece();
    EXPECT_EQ(salad.pieces.size(), 2u);
    EXPECT_EQ(live({names[0], names[1], names[2], names[3]}), 4);
    EXPECT_EQ(live({names[4], names[5]}), 0);
    salad.clear_pieces();
    EXPECT_TRUE(salad.pieces.empty());
    EXPECT_EQ(live(names), 0);
    // This is called on an empty salad; the test expects it to return without failing.
    salad.remove_last_piece();

    // Shut-down: every name still held, zeroed, then the renderer's objects.
    salad.pieces = {named(tiny_piece()), named(other_piece())};
    // gl_init creates the renderer's framebuffer and brush, so the shut-down below can be seen to
    // zero their ids.
    salad.renderer.gl_init();
    const std::vector<unsigned> held = names_of(salad);
    ASSERT_EQ(live(held), 4);
    salad.gl_deinit();
    EXPECT_EQ(live(held), 0);
    EXPECT_EQ(names_of(salad), std::vector<unsigned>(4, 0u));
    EXPECT_EQ(salad.renderer.gl().fbo.id, 0u);
    EXPECT_EQ(salad.renderer.gl().brush.id, 0u);
    // A second gl_deinit, with everything already released, must also pass.
    salad.gl_deinit();
}

TEST(SaladSceneHooks, FeatureLinesAreThePlacedOutlines) {
    SaladScene salad;
    Piece piece = tiny_piece();
    piece.placement = Placement{};
    piece.placement.scale = 2.0;
    piece.placement.translation = {1.0, 0.0, 0.0};
    Piece turned = other_piece();
    turned.placement = moved_placement();
    salad.pieces = {piece, turned};
    // Stale feature lines and ribbons show that collect_feature_lines replaces the lines and
    // clears the ribbons.
    salad.renderer.featureLines.resize(4);
    salad.renderer.ribbons.resize(2);
    // A second round yields the same three lines, so nothing accumulates across calls.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        salad.collect_feature_lines();
        EXPECT_TRUE(salad.renderer.ribbons.empty());
        const auto& lines = salad.renderer.featureLines;
        ASSERT_EQ(lines.size(), 3u);
        // (1 + 2x, 2y, 2z) for the first piece's closed outline.
        EXPECT_TRUE(lines[0].closed);
        ASSERT_EQ(lines[0].points.size(), 2u);
        // Under (1 + 2x, 2y, 2z), these are tiny_piece's outline points (1, 2, 3) and (-4, 5.5,
        // 0.1).
        EXPECT_EQ(lines[0].points[0], Vec3d(3.0, 4.0, 6.0));
        EXPECT_EQ(lines[0].points[1], Vec3d(-7.0, 11.0, 0.2));
        // The second piece: a quarter turn about z after scale 2, then the
        // translation (1, -2.5, 0.125): (x, y, z) -> (1 - 2y, -2.5 + 2x, 0.125 + 2z).
        EXPECT_FALSE(lines[1].closed);
        EXPECT_TRUE(lines[2].closed);
        ASSERT_EQ(lines[1].points.size(), 3u);
        // The open outline's middle point (1, 0.5, -1) maps to (0, -0.5, -1.875).
        const Vec3d p = lines[1].points[1];
        EXPECT_NEAR(p[0], 1.0 - 2.0 * 0.5, 1e-12);
        EXPECT_NEAR(p[1], -2.5 + 2.0 * 1.0, 1e-12);
        EXPECT_NEAR(p[2], 0.125 - 2.0, 1e-12);
    }
}

TEST(SaladSceneHooks, SilhouettesFollowEachPiecesPlacementInOrder) {
    const Mesh3 ball = silhouette_fixtures::as_mesh3(silhouette_fixtures::sphere(12, 24));
    SaladScene salad;
    const Vec3d centres[] = {{10.0, 0.0, 0.0}, {-10.0, 1.0, 0.0}};
    const double scales[] = {2.0, 0.5};
    for (int i = 0; i < 2; ++i) {
        Piece piece;
        piece.surfaces = {ball};
        piece.placement.translation = centres[i];
        piece.placement.scale = scales[i];
        salad.pieces.push_back(piece);
    }
    std::vector<Tamb::Polyline3d> lines;
    // The eye is far out on +z, so each ball's silhouette is close to a circle facing the viewer.
    salad.extract_silhouettes({0.0, 0.0, 200.0}, lines);
    // One closed chain round each ball, on the ball as placed.
    ASSERT_EQ(lines.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(lines[i].closed);
        ASSERT_FALSE(lines[i].points.empty());
        for (const Vec3d& p : lines[i].points)
            EXPECT_NEAR(Tamb::length(p - centres[i]), scales[i], 0.05 * scales[i]);
    }
}

} // namespace
