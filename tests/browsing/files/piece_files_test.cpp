// ".piece" bodies: the byte layout, bit-exact round trips, refusals that
// change nothing, and the file functions with their console lines and the
// texture names they make.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "browsing/files/piece_files.h"
#include "modeling/byte_reader.h"
#include "tests/browsing/salad/piece_fixtures.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/special_files.h"

namespace {

using namespace piece_fixtures;
using Tamb::Vec3d;

// The offsets and values below assume fields sit in machine byte order, so the test is built only
// where that order is little-endian.
static_assert(std::endian::native == std::endian::little,
              "the fixtures write fields in machine order");

// Offsets in the body of tiny_piece.
constexpr std::size_t CutFaceFaces = 8 + 3 * 48;
// The cut face starts with nV and nF (8 bytes), then 3 vertices of 48 bytes (two vec3 of doubles),
// which gives CutFaceFaces = 152. One face of three int32 indices brings SurfaceCount to 164.
constexpr std::size_t SurfaceCount = CutFaceFaces + 12;
// After the surface count come nV and nF, then 3 vertices of 72 bytes (three vec3), giving 392.
constexpr std::size_t SurfaceFaces = SurfaceCount + 4 + 8 + 3 * 72;
// One face of 12 bytes follows, so OutlineCount is 404.
constexpr std::size_t OutlineCount = SurfaceFaces + 12;
// After the outline count (4) and the point count (4) comes the closed flag, at 412.
constexpr std::size_t OutlineFlag = OutlineCount + 8;
// Two outline points of 24 bytes follow the count, point count and flag: 404 + 12 + 48 = 464.
constexpr std::size_t NoiseEdge = OutlineCount + 4 + 8 + 2 * 24;
// N takes 4 bytes, then two volumes of 32 bytes each (8 texels of 4 bytes at N = 2), giving 532.
constexpr std::size_t PlacementAt = NoiseEdge + 4 + 2 * 32;
// The placement is a translation (24 bytes), two 4×4 double matrices (2 × 128) and the scale (8),
// 288 bytes in all, for 820 bytes total.
constexpr std::size_t TinyBytes = PlacementAt + 288;

// Reads one body from the start of bytes into piece.
bool read_bytes(const std::string& bytes, Piece& piece) {
    ByteReader in(bytes);
    return read_piece(in, piece);
}

TEST(PieceFiles, BodyHoldsEveryFieldInOrder) {
    const Piece piece = tiny_piece();
    Bytes expected;
    // The cut face has nV = 3 and nF = 1.
    expected.i32(3).i32(1);
    for (int i = 0; i < 3; ++i)
        expected.vec3({0.5 * i, 1.0 + i, -0.25 * i}).vec3({0.1 * i, 0.2, 0.3 + 0.1 * i});
    expected.i32(0).i32(1).i32(2);
    // These are the surface count, then nV and nF of the one surface.
    expected.i32(1).i32(3).i32(1);
    for (int i = 0; i < 3; ++i)
        expected.vec3({3.0 + i, 0.75 * i, 1.0 / (i + 3.0)})
            .vec3({0.9, 0.05 * i, 0.4})
            .vec3({0.2 * i, 0.7, 1.0 / 3.0});
    // The loop from the to-vertex of the face's halfedge: the library makes
    // that the first corner given to add_face.
    expected.i32(2).i32(0).i32(1);
    // One outline follows, with 2 points and a closed flag of 1.
    expected.i32(1).i32(2).i32(1).vec3({1.0, 2.0, 3.0}).vec3({-4.0, 5.5, 0.1});
    // N = 2, then the raw bytes of both volumes.
    expected.i32(2).raw(piece.noise.volumes[0].data(), 32).raw(piece.noise.volumes[1].data(), 32);
    expected.vec3(piece.placement.translation);
    // Both matrices are written as 16 doubles each, glRotation first, with the scale after them.
    for (double x : piece.placement.glRotation.values)
        expected.f64(x);
    for (double x : piece.placement.rotation.values)
        expected.f64(x);
    expected.f64(2.0);

    const std::string bytes = bytes_of(piece);
    ASSERT_EQ(bytes.size(), TinyBytes);
    EXPECT_EQ(TinyBytes, 820u);
    EXPECT_EQ(bytes, expected.s);
    // glRotation comes first: its element 1 is R(1, 0) = sin 90 degrees.
    EXPECT_DOUBLE_EQ(field<double>(bytes, PlacementAt + 24 + 8), 1.0);
    EXPECT_DOUBLE_EQ(field<double>(bytes, PlacementAt + 24 + 128 + 8), -1.0);
}

Piece without_surfaces_and_outlines() {
    Piece p = tiny_piece();
    p.surfaces.clear();
    p.outlines.clear();
    return p;
}

Piece with_empty_surface_and_open_outline() {
    Piece p = tiny_piece();
    p.surfaces.emplace_back();
    // One outline has a single point and the other has none; both are open.
    p.outlines.push_back({{{7.0, 8.0, 9.0}}, false});
    p.outlines.push_back({{}, false});
    return p;
}

Piece with_odd_values() {
    Piece p = tiny_piece();
    // The NaN, the -0, the infinity and the empty noise must all survive, since the round trip is
    // checked on bytes rather than by value.
    p.placement.glRotation(3, 2) = std::numeric_limits<double>::quiet_NaN();
    p.placement.scale = -0.0;
    p.cutFace.point(Mesh2::VertexHandle(1))[2] = std::numeric_limits<double>::infinity();
    p.noise = NoiseVolume();
    return p;
}

TEST(PieceFiles, ReadingGivesBackTheBodyBitForBit) {
    struct Case {
        const char* name;
        Piece piece;
    };
    const Case cases[] = {{"tiny", tiny_piece()},
                          {"no surfaces, no outlines", without_surfaces_and_outlines()},
                          {"empty surface, open outlines", with_empty_surface_and_open_outline()},
                          {"NaN, infinity, -0, empty noise", with_odd_values()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = bytes_of(c.piece);
        Piece read;
        // Names are set before reading because the body holds no texture names; reading must leave
        // them as they are.
        read.noise.textures[0] = 11; // the target's names stay
        read.noise.textures[1] = 12;
        ASSERT_TRUE(read_bytes(bytes, read));
        EXPECT_EQ(bytes_of(read), bytes);
        EXPECT_EQ(read.noise.textures[0], 11u);
        EXPECT_EQ(read.noise.textures[1], 12u);
        EXPECT_EQ(read.surfaces.size(), c.piece.surfaces.size());
        EXPECT_EQ(read.outlines.size(), c.piece.outlines.size());
        for (std::size_t i = 0; i < read.outlines.size(); ++i)
            EXPECT_EQ(read.outlines[i].closed, c.piece.outlines[i].closed);
        // The placement is compared by memcmp, so a NaN or a -0 in it must come back with the same
        // bits.
        EXPECT_EQ(std::memcmp(&read.placement, &c.piece.placement, sizeof(Placement)), 0);
        EXPECT_EQ(read.noise.N, c.piece.noise.N);
        EXPECT_EQ(read.noise.volumes[0], c.piece.noise.volumes[0]);
        EXPECT_EQ(read.noise.volumes[1], c.piece.noise.volumes[1]);
        // Only points and colours are stored: the rest comes back at its
        // defaults, region 0 included (the cut face is drawn and occludes),
        // and the normals are computed.
        ASSERT_TRUE(read.cutFace.has_vertex_normals() && read.cutFace.has_face_normals());
        for (const auto fh : read.cutFace.faces())
            EXPECT_EQ(read.cutFace.data(fh).region, 0);
        for (const auto vh : read.cutFace.vertices())
            EXPECT_EQ(read.cutFace.data(vh).onBoundary, 0);
        for (const Mesh3& m : read.surfaces)
            ASSERT_TRUE(m.has_vertex_normals() && m.has_face_normals());
    }
    // The surface triangle lies in a plane; its computed normal is that plane's.
    Piece read;
    // The normal must be orthogonal to two edges of the triangle and of unit length.
    ASSERT_TRUE(read_bytes(bytes_of(tiny_piece()), read));
    const Mesh3& s = read.surfaces[0];
    const MeshPoint n = s.normal(s.face_handle(0));
    const MeshPoint e1 = s.point(Mesh3::VertexHandle(0)) - s.point(Mesh3::VertexHandle(2));
    const MeshPoint e2 = s.point(Mesh3::VertexHandle(1)) - s.point(Mesh3::VertexHandle(2));
    EXPECT_NEAR(OpenMesh::dot(n, e1), 0.0, 1e-12);
    EXPECT_NEAR(OpenMesh::dot(n, e2), 0.0, 1e-12);
    EXPECT_NEAR(n.norm(), 1.0, 1e-12);
}

TEST(PieceFiles, ClosedFlagIsExactlyOne) {
    const std::string valid = bytes_of(tiny_piece());
    // Only a stored 1 means closed. The other values are read as open, not refused.
    for (const auto& [flag, closed] :
         {std::pair{0, false}, {1, true}, {2, false}, {-1, false}, {257, false}}) {
        SCOPED_TRACE(flag);
        std::string bytes = valid;
        put<std::int32_t>(bytes, OutlineFlag, flag);
        Piece read;
        ASSERT_TRUE(read_bytes(bytes, read));
        EXPECT_EQ(read.outlines[0].closed, closed);
    }
}

TEST(PieceFiles, EveryTruncationIsRefusedAndBytesAfterABodyAreLeft) {
    const std::string valid = bytes_of(tiny_piece());
    // The target has no surfaces or outlines, so a mesh or outline appended before the cut was
    // noticed would show in its bytes.
    const Piece original = without_surfaces_and_outlines();
    const std::string untouched = bytes_of(original);
    for (std::size_t n = 0; n < valid.size(); ++n) {
        Piece target = original;
        ASSERT_FALSE(read_bytes(valid.substr(0, n), target)) << n;
        ASSERT_EQ(bytes_of(target), untouched) << n;
    }
    // Bodies back to back: the reader stops after the first one.
    const std::string two = valid + valid + "xyz";
    // read_piece reads one body and stops after it; the bytes after it stay in the reader.
    ByteReader in(two);
    Piece a, b;
    ASSERT_TRUE(read_piece(in, a));
    ASSERT_TRUE(read_piece(in, b));
    EXPECT_EQ(in.remaining(), 3u);
    EXPECT_EQ(bytes_of(b), valid);
}

TEST(PieceFiles, DamagedCountsIndicesAndEdgesAreRefused) {
    struct Case {
        const char* name;
        std::size_t offset;
        std::int32_t value;
    };
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    // Each case overwrites one int32 of the tiny body. Counts are made negative, huge or off by
    // one, indices are made out of range or repeated within a face, and the noise edge is set to
    // values that the remaining bytes cannot hold or that exceed 1290.
    const Case cases[] = {
        {"cut-face nV negative", 0, -1},
        {"cut-face nV huge", 0, Max},
        {"cut-face nV one more", 0, 4},
        {"cut-face nF negative", 4, -1},
        {"cut-face nF huge", 4, Max},
        {"cut-face index = nV", CutFaceFaces, 3},
        {"cut-face index -1", CutFaceFaces + 4, -1},
        {"cut-face index repeated", CutFaceFaces + 8, 1},
        {"surface count negative", SurfaceCount, -1},
        {"surface count huge", SurfaceCount, Max},
        {"surface nV negative", SurfaceCount + 4, -7},
        {"surface nF huge", SurfaceCount + 8, 1 << 28},
        {"surface index = nV", SurfaceFaces + 4, 3},
        {"surface index repeated", SurfaceFaces + 8,
         field<std::int32_t>(bytes_of(tiny_piece()), SurfaceFaces)},
        {"outline count negative", OutlineCount, -1},
        {"outline count huge", OutlineCount, Max},
        {"outline points negative", OutlineCount + 4, -2},
        {"outline points huge", OutlineCount + 4, 1 << 30},
        {"noise edge negative", NoiseEdge, -1},
        {"noise edge past the bytes", NoiseEdge, 3},
        {"noise edge over 1290", NoiseEdge, 1291},
        {"noise edge 5000", NoiseEdge, 5000},
        {"noise edge huge", NoiseEdge, Max},
    };
    const std::string valid = bytes_of(tiny_piece());
    const Piece original = without_surfaces_and_outlines();
    const std::string untouched = bytes_of(original);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = valid;
        put(bytes, c.offset, c.value);
        Piece target = original;
        EXPECT_FALSE(read_bytes(bytes, target));
        EXPECT_EQ(bytes_of(target), untouched);
    }
}

TEST(PieceFiles, EmptyPieceTakesTheSmallestBody) {
    Piece empty;
    const std::string bytes = bytes_of(empty);
    // Five zero counts (cut face nV and nF, nS, nL, N) and the placement.
    EXPECT_EQ(bytes.size(), 5u * 4 + 288);
    // Reading over a full piece must replace all of it, leaving no vertices and N = 0.
    Piece read = tiny_piece();
    ASSERT_TRUE(read_bytes(bytes, read));
    EXPECT_EQ(bytes_of(read), bytes);
    EXPECT_EQ(read.cutFace.n_vertices(), 0u);
    EXPECT_EQ(read.noise.N, 0);
}

TEST(PieceFiles, SmallerNoiseEdgeWithItsBytesIsRead) {
    // The same body with N = 1: 8 bytes of texels instead of 64.
    const std::string valid = bytes_of(tiny_piece());
    // The body is cut just before N, then a new N and its texels are spliced in, and the placement
    // is put back.
    std::string bytes = valid.substr(0, NoiseEdge);
    Bytes noise;
    // At N = 1 each volume holds one texel: volume 0 takes bytes 1 to 4 and volume 1 takes bytes 5
    // to 8.
    noise.i32(1).raw("\1\2\3\4\5\6\7\10", 8);
    bytes += noise.s + valid.substr(PlacementAt);
    Piece read;
    ASSERT_TRUE(read_bytes(bytes, read));
    EXPECT_EQ(read.noise.N, 1);
    EXPECT_EQ(read.noise.volumes[1][0], (NoiseTexel{5, 6, 7, 8}));
}

class PieceFileIO : public Tamb::testing::GLContextTest {
  protected:
    TempDir dir{"lumivo_piece_files"};
};

// Reads level 0 of a 3D texture back as n³ RGBA byte texels, then unbinds it. With 4-byte texels,
// a pack alignment of 4 never pads a row.
std::vector<NoiseTexel> texture_texels(unsigned name, int n) {
    std::vector<NoiseTexel> texels(static_cast<std::size_t>(n) * n * n);
    glBindTexture(GL_TEXTURE_3D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_3D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_3D, 0);
    return texels;
}

TEST_F(PieceFileIO, SaveThenLoadGivesThePieceUnderNewTextureNames) {
    const Piece piece = tiny_piece();
    const std::string path = dir.file("tiny.piece");
    ASSERT_TRUE(save_piece(path, piece));
    // The file must hold exactly the body, with no header and nothing after it.
    EXPECT_EQ(TempDir::read(path), bytes_of(piece));

    Piece loaded;
    ASSERT_TRUE(load_piece(path, loaded));
    EXPECT_EQ(bytes_of(loaded), bytes_of(piece));
    // Load creates a texture for each volume and uploads its texels, checked by reading them back
    // at edge 2.
    ASSERT_NE(loaded.noise.textures[0], 0u);
    ASSERT_NE(loaded.noise.textures[1], 0u);
    EXPECT_EQ(texture_texels(loaded.noise.textures[0], 2), piece.noise.volumes[0]);
    EXPECT_EQ(texture_texels(loaded.noise.textures[1], 2), piece.noise.volumes[1]);

    // Loading again over it deletes the names it held.
    const unsigned old[2] = {loaded.noise.textures[0], loaded.noise.textures[1]};
    // A second load over the same piece must delete the two old names and make new ones.
    ASSERT_TRUE(load_piece(path, loaded));
    EXPECT_FALSE(glIsTexture(old[0]));
    EXPECT_FALSE(glIsTexture(old[1]));
    EXPECT_TRUE(glIsTexture(loaded.noise.textures[0]));
    // After gl_delete_names, none of the names is a texture, and no GL call made along the way
    // raised an error.
    loaded.noise.gl_delete_names();
    EXPECT_FALSE(glIsTexture(old[0]) || glIsTexture(old[1]));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PieceFileIO, RefusedFilesPrintTheirLineAndChangeNothing) {
    const std::string valid = bytes_of(tiny_piece());
    std::string truncated = valid;
    // Dropping the last byte cuts into the placement.
    truncated.pop_back();
    std::string badIndex = valid;
    put<std::int32_t>(badIndex, CutFaceFaces, 3);
    // A count changed shifts every later field: what is left over (or
    // missing) at the end gives it away.
    const auto with = [&](std::size_t offset, std::int32_t value) {
        // Returns the valid body with the int32 at offset replaced by value.
        std::string b = valid;
        put(b, offset, value);
        return b;
    };
    struct Case {
        const char* name;
        std::string path;
        const char* line;
    };
    const Case cases[] = {
        {"truncated", dir.write("truncated.piece", truncated), "Couldn't read file: "},
        {"bad index", dir.write("bad.piece", badIndex), "Couldn't read file: "},
        {"1 trailing byte", dir.write("t1.piece", valid + '\0'), "Couldn't read file: "},
        {"8 trailing bytes", dir.write("t8.piece", valid + std::string(8, '\1')),
         "Couldn't read file: "},
        {"4096 trailing bytes", dir.write("t4096.piece", valid + std::string(4096, '\0')),
         "Couldn't read file: "},
        {"a second body", dir.write("two.piece", valid + valid), "Couldn't read file: "},
        {"a file of zeros", dir.write("zeros.piece", std::string(valid.size(), '\0')),
         "Couldn't read file: "},
        {"cut-face nF raised", dir.write("nf.piece", with(4, 2)), "Couldn't read file: "},
        {"cut-face nF lowered", dir.write("nf0.piece", with(4, 0)), "Couldn't read file: "},
        {"surface count lowered", dir.write("ns.piece", with(SurfaceCount, 0)),
         "Couldn't read file: "},
        {"outline count lowered", dir.write("nl.piece", with(OutlineCount, 0)),
         "Couldn't read file: "},
        {"noise edge lowered", dir.write("n1.piece", with(NoiseEdge, 1)), "Couldn't read file: "},
    };
    const Piece original = without_surfaces_and_outlines();
    // A refused load must print the given line, leave the piece's bytes as they were, and create
    // no texture name.
    const auto refused = [&](const std::string& path, const std::string& line) {
        Piece target = original;
        Tamb::testing::ConsoleCapture console;
        EXPECT_FALSE(load_piece(path, target));
        EXPECT_EQ(console.out(), line);
        EXPECT_EQ(bytes_of(target), bytes_of(original));
        EXPECT_EQ(target.noise.textures[0], 0u);
    };
    // Only regular files are opened: a FIFO would block, /dev/zero never end.
    Tamb::testing::refuse_each_special_file(dir.file("special"), "piece", "Couldn't read file: ", refused);
    // The expected line is the case's prefix, then its path, then a newline.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refused(c.path, c.line + c.path + "\n");
    }
    Tamb::testing::ConsoleCapture console;
    // A directory on the path does not exist, so the open fails and save prints the open line
    // instead of the read line.
    const std::string nowhere = dir.file("no/such/dir/x.piece");
    EXPECT_FALSE(save_piece(nowhere, original));
    EXPECT_EQ(console.out(), "Couldn't open file: " + nowhere + "\n");
}

} // namespace
