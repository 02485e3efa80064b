// Mesh files made pieces: the piece an OBJ triangle gives, and the files the
// mesh library reads "successfully" without a face, which are refused.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include "browsing/mesh_import.h"
#include "piece_fixtures.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"

namespace {

using namespace piece_fixtures;

class MeshImport : public Tamb::testing::GLContextTest {
  protected:
    // Each test writes its input files into this temporary directory; dir.write returns the path
    // of the file it wrote, which the tests pass straight to the importer.
    TempDir dir{"lumivo_mesh_import"};
};

TEST_F(MeshImport, ObjTriangleBecomesAPieceOfOneSurface) {
    const std::string path =
        dir.write("tri.obj", "# one triangle\nv 0 0 0\nv 1 0 0\nv 0 2 0\nf 1 2 3\n");
    // The piece starts out non-empty, so the checks below show that a successful import replaces
    // every part of it rather than merging into it.
    Piece piece = tiny_piece(); // replaced whole
    ASSERT_TRUE(import_mesh_as_piece(path, piece));
    EXPECT_EQ(piece.cutFace.n_vertices(), 0u);
    EXPECT_TRUE(piece.outlines.empty());
    ASSERT_EQ(piece.surfaces.size(), 1u);
    const Mesh3& mesh = piece.surfaces[0];
    ASSERT_EQ(mesh.n_vertices(), 3u);
    ASSERT_EQ(mesh.n_faces(), 1u);
    // OBJ indices start at 1, so the third "v" line (0 2 0) becomes vertex handle 2.
    EXPECT_EQ(mesh.point(Mesh3::VertexHandle(2)), MeshPoint(0, 2, 0));
    ASSERT_TRUE(mesh.has_vertex_normals() && mesh.has_face_normals());
    // The edges from vertex 0 are (1,0,0) and (0,2,0); their cross product is (0,0,2), which
    // normalises to z = 1, so the face winds counter-clockwise seen from +z.
    EXPECT_NEAR(mesh.normal(mesh.face_handle(0))[2], 1.0, 1e-12);
    EXPECT_NEAR(mesh.normal(Mesh3::VertexHandle(0))[2], 1.0, 1e-12);
    for (const auto vh : mesh.vertices()) {
        // An OBJ file carries no colours here, so every vertex gets the same colour on both sides.
        EXPECT_EQ(mesh.data(vh).frontColor, Tamb::Vec3d(1.0, 0.9, 0.8));
        EXPECT_EQ(mesh.data(vh).backColor, Tamb::Vec3d(1.0, 0.9, 0.8));
    }
    // The expected noise comes from a fresh NoiseVolume set to the import defaults, so the
    // comparison does not depend on the exact default values.
    NoiseVolume importDefault;
    importDefault.set_import_default();
    EXPECT_EQ(piece.noise.N, 32);
    EXPECT_EQ(piece.noise.volumes[0], importDefault.volumes[0]);
    EXPECT_EQ(piece.noise.volumes[1], importDefault.volumes[1]);
    // The import also creates the two noise textures, which is why this fixture needs a live GL
    // context.
    ASSERT_TRUE(glIsTexture(piece.noise.textures[0]) && glIsTexture(piece.noise.textures[1]));
    // Placement is compared with a default-constructed one, so any translation, rotation or scale
    // left from tiny_piece would fail here.
    const Placement defaults;
    EXPECT_EQ(piece.placement.translation, defaults.translation);
    EXPECT_EQ(piece.placement.rotation, defaults.rotation);
    EXPECT_EQ(piece.placement.scale, 1.0);

    // A second import into the same piece deletes the names it held.
    const unsigned old[2] = {piece.noise.textures[0], piece.noise.textures[1]};
    // Re-importing into a piece that already owns texture names must not leak them.
    ASSERT_TRUE(import_mesh_as_piece(path, piece));
    EXPECT_TRUE(glIsTexture(piece.noise.textures[0]));
    // GL may hand a deleted name out again, so an old name passes if the new piece reuses it or if
    // it is no longer a texture.
    for (const unsigned name : old)
        EXPECT_TRUE(name == piece.noise.textures[0] || name == piece.noise.textures[1] ||
                    !glIsTexture(name));
    // After the piece's names are released, glGetError confirms that no call along the way raised
    // a GL error.
    piece.noise.gl_delete_names();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshImport, WellFormedFaceElementsAreRead) {
    // This file mixes CRLF endings, a mtllib line naming a file that does not exist, vt and vn
    // lines, the v/vt/vn, v//vn and v/vt element forms, a trailing comment and a tab separator.
    // With four vertices, the negative indices -3 -1 -2 resolve to vertices 2, 4 and 3.
    const std::string path = dir.write(
        "forms.obj",
        "mtllib missing.mtl\r\nvt 0 0\r\nvn 0 0 1\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nv 1 1 0\r\n"
        "f 1/1/1 2//1 3/1 # a comment\r\nf\t-3 -1 -2\r\n");
    Piece piece;
    // The capture keeps the reader's console output out of the test log.
    Tamb::testing::ConsoleCapture console; // the reader's warning about the material file
    ASSERT_TRUE(import_mesh_as_piece(path, piece));
    EXPECT_EQ(piece.surfaces[0].n_faces(), 2u);
    piece.noise.gl_delete_names();
}

TEST_F(MeshImport, FilesWithoutAFaceAreRefusedAndChangeNothing) {
    std::string junk;
    // Because 37 is odd, (i*37+11) % 256 runs through all 256 byte values, zero included, and the
    // 512-byte result holds each value exactly twice.
    for (int i = 0; i < 512; ++i)
        junk += static_cast<char>((i * 37 + 11) % 256);
    struct Case {
        const char* name;
        std::string path;
        // printed says whether the "Couldn't read file" line is expected. The missing-file and
        // directory cases expect no such line.
        bool printed;
    };
    const Case cases[] = {
        {"missing", dir.file("missing.obj"), false},
        {"directory", dir.file("sub.obj/"), false},
        {"empty", dir.write("empty.obj", ""), true},
        {"binary junk", dir.write("junk.obj", junk), true},
        {"vertices only", dir.write("points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n"), true},
        {"index past the vertices", dir.write("bad.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n"),
         true},
        {"repeated index", dir.write("repeat.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 1 2\n"), true},
        {"negative index past the start",
         dir.write("neg.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -5 -6 -7\n"), true},
        {"zero index", dir.write("zero.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n"), true},
        {"face element starting with a slash",
         dir.write("slash.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf /1 2 3\n"), true},
        {"malformed element after a good face",
         dir.write("late.OBJ", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 3x\n"), true},
    };
    // The directory is created after the case list but before any import, so the "sub.obj/" case
    // meets a real directory.
    std::filesystem::create_directories(dir.file("sub.obj"));
    // Each case starts from its own copy of one non-empty piece, so a refusal can be compared with
    // it byte for byte.
    const Piece original = tiny_piece();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Piece piece = original;
        Tamb::testing::ConsoleCapture console;
        EXPECT_FALSE(import_mesh_as_piece(c.path, piece));
        EXPECT_EQ(console.out().find("Couldn't read file: " + c.path + "\n") != std::string::npos,
                  c.printed)
            << console.out();
        // A refused file must leave every byte of the piece unchanged, and no texture name may
        // have been assigned to it.
        EXPECT_EQ(bytes_of(piece), bytes_of(original));
        EXPECT_EQ(piece.noise.textures[0], 0u);
    }
}

} // namespace
