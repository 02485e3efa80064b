// Mesh files made pieces: the piece an OBJ triangle gives, and the files the
// mesh library reads "successfully" without a face, which are refused.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "browsing/files/mesh_import.h"
#include "tests/browsing/salad/piece_fixtures.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/scoped_locale.h"
#include "tests/support/special_files.h"

namespace {

using namespace piece_fixtures;

class MeshImport : public Tamb::testing::GLContextTest {
  protected:
    TempDir dir{"lumivo_mesh_import"};
};

TEST_F(MeshImport, ObjTriangleBecomesAPieceOfOneSurface) {
    const std::string path =
        dir.write("tri.obj", "# one triangle\nv 0 0 0\nv 1 0 0\nv 0 2 0\nf 1 2 3\n");
    // tiny_piece gives a piece that already has content, so each emptiness and default check below
    // holds only if nothing of it is left after the import.
    Piece piece = tiny_piece(); // replaced whole
    ASSERT_TRUE(import_mesh_as_piece(path, piece));
    EXPECT_EQ(piece.cutFace.n_vertices(), 0u);
    EXPECT_TRUE(piece.outlines.empty());
    ASSERT_EQ(piece.surfaces.size(), 1u);
    const Mesh3& mesh = piece.surfaces[0];
    ASSERT_EQ(mesh.n_vertices(), 3u);
    ASSERT_EQ(mesh.n_faces(), 1u);
    // Vertex 2 is the third "v" line, (0, 2, 0), so vertices keep the order in which the file
    // lists them.
    EXPECT_EQ(mesh.point(Mesh3::VertexHandle(2)), MeshPoint(0, 2, 0));
    ASSERT_TRUE(mesh.has_vertex_normals() && mesh.has_face_normals());
    // The triangle (0,0,0), (1,0,0), (0,2,0) is counter-clockwise seen from +z: the cross product
    // of its edges (1,0,0) and (0,2,0) is (0,0,2), which normalises to z = 1 for the face and for
    // each vertex.
    EXPECT_NEAR(mesh.normal(mesh.face_handle(0))[2], 1.0, 1e-12);
    EXPECT_NEAR(mesh.normal(Mesh3::VertexHandle(0))[2], 1.0, 1e-12);
    for (const auto vh : mesh.vertices()) {
        // The colours are the same fixed values whatever the file holds; both sides get them.
        EXPECT_EQ(mesh.data(vh).frontColor, Tamb::Vec3d(1.0, 0.9, 0.8));
        EXPECT_EQ(mesh.data(vh).backColor, Tamb::Vec3d(1.0, 0.9, 0.8));
    }
    // A fresh NoiseVolume with the import defaults is the reference, so the piece's volumes must
    // equal it slice for slice at the checked N of 32.
    NoiseVolume importDefault;
    importDefault.set_import_default();
    EXPECT_EQ(piece.noise.N, 32);
    EXPECT_EQ(piece.noise.volumes[0], importDefault.volumes[0]);
    EXPECT_EQ(piece.noise.volumes[1], importDefault.volumes[1]);
    // The import also uploads both noise volumes, so both texture names must be live GL textures.
    ASSERT_TRUE(glIsTexture(piece.noise.textures[0]) && glIsTexture(piece.noise.textures[1]));
    const Placement defaults;
    EXPECT_EQ(piece.placement.translation, defaults.translation);
    EXPECT_EQ(piece.placement.rotation, defaults.rotation);
    EXPECT_EQ(piece.placement.scale, 1.0);

    // A second import into the same piece deletes the names it held.
    const unsigned old[2] = {piece.noise.textures[0], piece.noise.textures[1]};
    ASSERT_TRUE(import_mesh_as_piece(path, piece));
    EXPECT_TRUE(glIsTexture(piece.noise.textures[0]));
    // Each old name is either one of the two the second import holds now or has been deleted; a
    // name left alive but unused would fail here.
    for (const unsigned name : old)
        EXPECT_TRUE(name == piece.noise.textures[0] || name == piece.noise.textures[1] ||
                    !glIsTexture(name));
    // The test releases the names itself, then checks that no GL call along the way raised an
    // error.
    piece.noise.gl_delete_names();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// One file mixes CRLF line ends, an mtllib naming a file that does not exist, vt and vn lines, the
// v/vt/vn, v//vn and v/vt element forms, a trailing comment, a tab after "f" and negative indices.
// With four vertices, -3 -1 -2 names vertices 2, 4 and 3. Both faces must be read.
TEST_F(MeshImport, WellFormedFaceElementsAreRead) {
    const std::string path = dir.write(
        "forms.obj",
        "mtllib missing.mtl\r\nvt 0 0\r\nvn 0 0 1\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nv 1 1 0\r\n"
        "f 1/1/1 2//1 3/1 # a comment\r\nf\t-3 -1 -2\r\n");
    Piece piece;
    ASSERT_TRUE(import_mesh_as_piece(path, piece));
    EXPECT_EQ(piece.surfaces[0].n_faces(), 2u);
    piece.noise.gl_delete_names();
}

TEST_F(MeshImport, FilesWithoutAFaceAreRefusedAndChangeNothing) {
    std::string junk;
    // A fixed run of 512 bytes that is not text.
    for (int i = 0; i < 512; ++i)
        junk += static_cast<char>((i * 37 + 11) % 256);
    struct Case {
        const char* name;
        std::string path;
        // Whether the "Couldn't read file" line is expected on standard output for this case.
        bool printed;
    };
    const Case cases[] = {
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
    const Piece original = tiny_piece();
    // Each refusal starts from a copy of the same original. The import must return false and print
    // the message exactly when expected. The piece must come back byte for byte as it was, still
    // holding no texture name.
    const auto refused = [&](const std::string& path, bool printed) {
        Piece piece = original;
        Tamb::testing::ConsoleCapture console;
        EXPECT_FALSE(import_mesh_as_piece(path, piece));
        EXPECT_EQ(console.out().find("Couldn't read file: " + path + "\n") != std::string::npos, printed)
            << console.out();
        EXPECT_EQ(bytes_of(piece), bytes_of(original));
        EXPECT_EQ(piece.noise.textures[0], 0u);
    };
    // What neither ends nor is a file is never opened; an empty file is read.
    Tamb::testing::check_each_special_file(
        Tamb::testing::special_files(dir.file("special"), "obj"),
        [&](const Tamb::testing::SpecialFile& file) { refused(file.path, file.opens); });
    // Every file in the list either has no face or has an element the reader rejects. The last
    // case shows a file is refused even after one good face was read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refused(c.path, c.printed);
    }
}

// A vertex line the library cannot parse would be skipped and every later
// index would name the next vertex: the faces below would still be valid.
TEST_F(MeshImport, VertexLinesTheReaderCannotParseAreRefused) {
    // Each line goes in as the third line, between "v 1 0 0" and "v 0 1 0". Read, it makes five
    // vertices; skipped, it leaves four. The faces use at most index 4, so a skipped line would
    // still import. 4e38 is above the largest float, and 1e999 is above the largest double.
    const char* lines[] = {"v nan 0 0",   "v inf 0 0", "v 0 -inf 0", "v 1e999 0 0", "v 0 0 4e38",
                           "v 1 2",       "v 1,5 0 0", "v 0x1 0 0",  "v # 1 2 3",   "v",
                           "v 1 2 # 3", "  v 1 two 3"};
    const Piece original = tiny_piece();
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const std::string path = dir.write("skip.obj", std::string("v 0 0 0\nv 1 0 0\n") + line +
                                                           "\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\n");
        Piece piece = original;
        Tamb::testing::ConsoleCapture console;
        EXPECT_FALSE(import_mesh_as_piece(path, piece));
        // The whole output must be this one line.
        EXPECT_EQ(console.out(), "Couldn't read file: " + path + "\n");
        EXPECT_EQ(bytes_of(piece), bytes_of(original));
    }
    // What the library reads whole: a weight, vertex colours, a tiny number
    // that a float holds as 0, blanks around.
    for (const char* line : {"v 1 2 3 1", "v 1 2 3 0.5 0.5 0.5", "v 1e-50 2 3", "v\t+1 2 3 \r", "v 1 2 3 # c"}) {
        SCOPED_TRACE(line);
        const std::string path = dir.write("fine.obj", std::string("v 0 0 0\nv 1 0 0\n") + line +
                                                           "\nv 0 1 0\nf 1 2 4\n");
        Piece piece;
        ASSERT_TRUE(import_mesh_as_piece(path, piece));
        EXPECT_EQ(piece.surfaces[0].n_vertices(), 4u);
        piece.noise.gl_delete_names();
    }
}

// The piece's colours are fixed, so a material file never has to be read:
// one that is a FIFO, a device, a directory, missing or anything else of the
// special files changes nothing, and neither does a real one.
TEST_F(MeshImport, MaterialFilesAreNeverOpened) {
    // The material file is named by mtllib and used by usemtl. The import must still succeed,
    // print nothing on either stream and keep the fixed colour.
    const auto imports = [&](const std::string& material) {
        const std::string path = dir.write("m.obj", "mtllib " + material +
                                                        "\nusemtl red\nv 0 0 0\nv 1 0 0\nv 0 2 0\nf 1 2 3\n");
        Piece piece;
        Tamb::testing::ConsoleCapture console;
        ASSERT_TRUE(import_mesh_as_piece(path, piece));
        EXPECT_EQ(console.out() + console.err(), "");
        ASSERT_EQ(piece.surfaces[0].n_faces(), 1u);
        EXPECT_EQ(piece.surfaces[0].data(Mesh3::VertexHandle(0)).frontColor, Tamb::Vec3d(1.0, 0.9, 0.8));
        piece.noise.gl_delete_names();
    };
    Tamb::testing::check_each_special_file(
        Tamb::testing::special_files(dir.path(), "mtl"),
        [&](const Tamb::testing::SpecialFile& file) {
            // Only the file name follows "mtllib"; m.obj is written into the same dir.path() that
            // the special files are made in.
            imports(std::filesystem::path(file.path).filename().string());
        });
    SCOPED_TRACE("red.mtl");
    // A real material that would make the mesh red; the colour checked in imports must stay the
    // fixed one.
    dir.write("red.mtl", "newmtl red\nKd 1 0 0\n");
    imports("red.mtl");
}

TEST_F(MeshImport, NumbersReadTheSameInEveryLocale) {
    // The numbers include one in exponent form (1e-1) and one without a leading digit (.5). A
    // comma locale would misread or reject both if the reader used it.
    const std::string path = dir.write("l.obj", "v 0.25 1.5 -2.125\nv 1e-1 0 0\nv 0 .5 0\nf 1 2 3\n");
    Tamb::testing::ScopedLocale comma(Tamb::testing::DecimalCommaLocale);
    // Without a decimal-comma locale the test fails instead of passing without checking anything.
    ASSERT_TRUE(comma.has_decimal_comma()) << "no decimal-comma locale: run scripts/install-deps";
    Piece piece;
    ASSERT_TRUE(import_mesh_as_piece(path, piece));
    const Mesh3& mesh = piece.surfaces[0];
    // Read as floats by the library.
    EXPECT_EQ(mesh.point(Mesh3::VertexHandle(0)), MeshPoint(0.25, 1.5, -2.125));
    // 0.1 has no exact binary form, so the float 0.1f differs from the double 0.1. Equality with
    // 0.1f shows the value went through a float.
    EXPECT_EQ(mesh.point(Mesh3::VertexHandle(1))[0], static_cast<double>(0.1f));
    EXPECT_EQ(mesh.point(Mesh3::VertexHandle(2))[1], 0.5);
    piece.noise.gl_delete_names();
}

} // namespace
