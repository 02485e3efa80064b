// Mesh-list files: round trips of both forms, the exact LMV layout, and
// damaged files that must leave the Scene as it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "browsing/files/mesh_list_files.h"
#include "tests/browsing/scene_fixtures.h"
#include "tests/support/console_capture.h"
#include "tests/support/scoped_locale.h"
#include "tests/support/test_meshes.h"

namespace {

using namespace scene_fixtures;
namespace fs = std::filesystem;

// Each test gets its own directory, named by process id and test name, so runs and tests do not
// share files. TearDown removes it with everything written into it.
class MeshListFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("lumivo_mesh_list_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    // Reads the whole file as raw bytes; a missing file gives an empty string.
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Writes exactly the given bytes, NULs included, truncating any earlier file.
    static void write(const std::string& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // A two-sided blurred tetrahedron with awkward numbers and a one-sided one.
    static Scene sample_scene() {
        Scene scene;
        // The edge length has more digits than %g keeps or a float holds. The offset mixes a large
        // magnitude with a tiny one, so both rounding paths are exercised.
        Mesh0 a = tetrahedron(1.2345678901234, MeshPoint(0.1, -123456.789, 1e-7));
        a.isTwoSided = true;
        a.hasBlur = true;
        Mesh0 b = tetrahedron(0.5);
        b.isHole = true;
        scene.surfaces.push_back(surface(a));
        scene.surfaces.push_back(surface(b));
        return scene;
    }

    // A scene to be replaced; its first point tells whether it was.
    static Scene marker_scene() {
        Scene scene;
        // tetrahedron(7) puts its first vertex at (7, 7, 7), which expect_marker checks to tell
        // whether a load replaced the scene.
        scene.surfaces.push_back(surface(tetrahedron(7)));
        return scene;
    }
    static void expect_marker(const Scene& scene) {
        ASSERT_EQ(scene.surfaces.size(), 1u);
        EXPECT_EQ(scene.surfaces[0].mesh.point(Mesh0::VertexHandle(0)), MeshPoint(7, 7, 7));
    }

    fs::path dir;
};

// "%g" rounding, through a stream of the classic locale whatever the C locale is.
double g6(double x) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::setprecision(6) << x;
    std::istringstream in(out.str());
    in.imbue(std::locale::classic());
    double back = 0.0;
    in >> back;
    return back;
}
// Rounding through float, the precision the LMV form stores.
double f32(double x) { return static_cast<double>(static_cast<float>(x)); }

using Rounding = double (*)(double);

// A read surface must match the written one in flags, counts, face indices and per-vertex values
// rounded as the format rounds them. It must also come back hidden, with ShowFlag::NONE and with
// vertex and face normals present.
void expect_read_back(const Scene& written, const Scene& read, Rounding round) {
    ASSERT_EQ(read.surfaces.size(), written.surfaces.size());
    for (std::size_t s = 0; s < written.surfaces.size(); ++s) {
        SCOPED_TRACE(s);
        const Mesh0& w = written.surfaces[s].mesh;
        const Mesh0& r = read.surfaces[s].mesh;
        EXPECT_EQ(r.isTwoSided, w.isTwoSided);
        EXPECT_EQ(r.isHole, w.isHole);
        EXPECT_EQ(r.hasBlur, w.hasBlur);
        EXPECT_EQ(read.surfaces[s].show, ShowFlag::NONE);
        EXPECT_FALSE(read.surfaces[s].visible);
        EXPECT_TRUE(r.has_vertex_normals());
        EXPECT_TRUE(r.has_face_normals());
        ASSERT_EQ(r.n_vertices(), w.n_vertices());
        ASSERT_EQ(r.n_faces(), w.n_faces());
        for (const auto v : w.vertices()) {
            const auto& wd = w.data(v);
            const auto& rd = r.data(v);
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(r.point(v)[c], round(w.point(v)[c]));
                EXPECT_EQ(rd.frontColor[c], round(wd.frontColor[c]));
                // A one-sided mesh reads back with its back colour equal to its front colour, so
                // the front colour is the expectation there.
                EXPECT_EQ(rd.backColor[c], round(w.isTwoSided ? wd.backColor[c] : wd.frontColor[c]));
            }
            // A mesh without blur reads back with blur 0 whatever it held.
            EXPECT_EQ(rd.blur, w.hasBlur ? round(wd.blur) : 0.0);
        }
        for (const auto f : w.faces()) {
            auto wi = w.cfv_begin(f);
            auto ri = r.cfv_begin(f);
            // Faces are triangles, so the three vertex indices are compared in order.
            for (int k = 0; k < 3; ++k, ++wi, ++ri) EXPECT_EQ(wi->idx(), ri->idx());
        }
    }
}

TEST_F(MeshListFilesTest, RoundTripsOfBothForms) {
    const Scene scene = sample_scene();
    ASSERT_TRUE(save_mesh_list_xml(scene, path("a.xml")));
    ASSERT_TRUE(save_mesh_list_lmv(path("a.lmv"), scene));
    Scene fromXml = marker_scene();
    Scene fromLmv = marker_scene();
    ASSERT_TRUE(load_mesh_list_xml(path("a.xml"), fromXml));
    ASSERT_TRUE(load_mesh_list_lmv(path("a.lmv"), fromLmv));
    {
        SCOPED_TRACE("xml");
        expect_read_back(scene, fromXml, g6);
    }
    {
        SCOPED_TRACE("lmv");
        expect_read_back(scene, fromLmv, f32);
    }
    // Writing what was read gives the same files again.
    ASSERT_TRUE(save_mesh_list_xml(fromXml, path("b.xml")));
    ASSERT_TRUE(save_mesh_list_lmv(path("b.lmv"), fromLmv));
    EXPECT_EQ(read(path("b.xml")), read(path("a.xml")));
    EXPECT_EQ(read(path("b.lmv")), read(path("a.lmv")));
}

// Files larger than the pieces the writers put out and the XML reader takes
// in: nothing is lost or doubled at a piece's edge, and both passes of the
// reader see the whole file.
TEST_F(MeshListFilesTest, LargeFilesReadBackWhole) {
    Scene scene = sample_scene();
    Mesh0 sphere = test_meshes::uv_sphere(150, 200);
    sphere.isTwoSided = true;
    sphere.hasBlur = true;
    for (const auto v : sphere.vertices())
        sphere.data(v).blur = 0.001 * v.idx();
    scene.surfaces.push_back(surface(sphere));
    ASSERT_TRUE(save_mesh_list_xml(scene, path("big.xml")));
    ASSERT_TRUE(save_mesh_list_lmv(path("big.lmv"), scene));
    // Guards the point of the test: the LMV file must be over 1 MiB.
    ASSERT_GT(read(path("big.lmv")).size(), std::size_t{1} << 20);
    Scene fromXml = marker_scene();
    Scene fromLmv = marker_scene();
    ASSERT_TRUE(load_mesh_list_xml(path("big.xml"), fromXml));
    ASSERT_TRUE(load_mesh_list_lmv(path("big.lmv"), fromLmv));
    {
        SCOPED_TRACE("xml");
        expect_read_back(scene, fromXml, g6);
    }
    {
        SCOPED_TRACE("lmv");
        expect_read_back(scene, fromLmv, f32);
    }
}

TEST_F(MeshListFilesTest, XmlLayout) {
    Scene scene;
    Mesh0 mesh;
    const auto a = mesh.add_vertex(MeshPoint(0, 0, 0));
    const auto b = mesh.add_vertex(MeshPoint(123456789.0, 0.5, 0));
    const auto c = mesh.add_vertex(MeshPoint(0, 1, 0));
    mesh.add_face(a, b, c);
    scene.surfaces.push_back(surface(mesh));
    ASSERT_TRUE(save_mesh_list_xml(scene, path("t.xml")));
    // One-sided meshes carry r, g and b, here the default white 1. Numbers are printed as %g does,
    // so 123456789 becomes 1.23457e+08. Nesting is four spaces per level.
    const std::string expected = "<?xml version=\"1.0\" ?>\n"
                                 "<mesh_list size=\"1\">\n"
                                 "    <mesh is_two_sided=\"0\" is_hole=\"0\" has_blur=\"0\">\n"
                                 "        <vertex_list size=\"3\">\n"
                                 "            <vertex x=\"0\" y=\"0\" z=\"0\" r=\"1\" g=\"1\" b=\"1\" />\n"
                                 "            <vertex x=\"1.23457e+08\" y=\"0.5\" z=\"0\" r=\"1\" g=\"1\" b=\"1\" />\n"
                                 "            <vertex x=\"0\" y=\"1\" z=\"0\" r=\"1\" g=\"1\" b=\"1\" />\n"
                                 "        </vertex_list>\n"
                                 "        <face_list size=\"1\">\n"
                                 "            <face vid0=\"0\" vid1=\"1\" vid2=\"2\" />\n"
                                 "        </face_list>\n"
                                 "    </mesh>\n"
                                 "</mesh_list>\n";
    EXPECT_EQ(read(path("t.xml")), expected);
}

// Little-endian on any host: 3 gives the bytes 03 00 00 00, and -1 gives FF FF FF FF.
std::string le32(std::int32_t v) {
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k) s[static_cast<std::size_t>(k)] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF);
    return s;
}
std::string lef(float f) {
    std::int32_t bits = 0;
    // memcpy takes the float's bit pattern without conversion, and le32 lays it out little-endian.
    std::memcpy(&bits, &f, 4);
    return le32(bits);
}

// One one-sided triangle without blur: 4 + 3 + 4 + 3 x 24 + 4 + 12 bytes.
std::string one_triangle_lmv() {
    // Mesh count 1, then three flag bytes (offset 4 two-sided, 5 hole, 6 blur, as the damage cases
    // use them), then the vertex count at offset 7.
    std::string bytes = le32(1) + std::string("\0\0\0", 3) + le32(3);
    const float points[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (const auto& p : points) {
        for (const float x : p) bytes += lef(x);
        // A one-sided mesh without blur stores only the front colour after each point.
        for (int c = 0; c < 3; ++c) bytes += lef(0.5f);
    }
    // Face count, then the three vertex indices of the face, starting 12 bytes before the end.
    return bytes + le32(1) + le32(0) + le32(1) + le32(2);
}

TEST_F(MeshListFilesTest, LmvLayoutAndEmptyScenes) {
    Scene scene;
    Mesh0 mesh;
    const float points[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (const auto& p : points) {
        const auto v = mesh.add_vertex(MeshPoint(p[0], p[1], p[2]));
        mesh.data(v).frontColor = {0.5, 0.5, 0.5};
        // The back colour differs from the front one but is not written for a one-sided mesh, so
        // the file still matches one_triangle_lmv.
        mesh.data(v).backColor = {0.0, 0.0, 0.0};
    }
    mesh.add_face(Mesh0::VertexHandle(0), Mesh0::VertexHandle(1), Mesh0::VertexHandle(2));
    scene.surfaces.push_back(surface(mesh));
    ASSERT_TRUE(save_mesh_list_lmv(path("t.lmv"), scene));
    EXPECT_EQ(read(path("t.lmv")).size(), 99u);
    EXPECT_EQ(read(path("t.lmv")), one_triangle_lmv());

    const Scene empty;
    ASSERT_TRUE(save_mesh_list_xml(empty, path("e.xml")));
    ASSERT_TRUE(save_mesh_list_lmv(path("e.lmv"), empty));
    EXPECT_EQ(read(path("e.xml")), "<?xml version=\"1.0\" ?>\n<mesh_list size=\"0\" />\n");
    // An empty scene in LMV is only its mesh count of 0.
    EXPECT_EQ(read(path("e.lmv")), std::string(4, '\0'));
    for (const char* name : {"e.xml", "e.lmv"}) {
        SCOPED_TRACE(name);
        Scene s = marker_scene();
        // Renderer lines are planted so the test can see whether a load clears them.
        s.renderer.featureLines.resize(1);
        s.renderer.lines.resize(2);
        const bool xml = std::string(name).ends_with("xml");
        EXPECT_TRUE(xml ? load_mesh_list_xml(path(name), s) : load_mesh_list_lmv(path(name), s));
        EXPECT_TRUE(s.surfaces.empty());
        // A read clears the renderer: no line of the old surfaces is left.
        EXPECT_TRUE(s.renderer.featureLines.empty());
        EXPECT_TRUE(s.renderer.lines.empty());
    }
}

TEST_F(MeshListFilesTest, EveryTruncatedLmvIsRefused) {
    const std::string valid = one_triangle_lmv();
    // Every prefix from 0 to 98 bytes must be refused with the read message, leaving the marker in
    // place.
    for (std::size_t n = 0; n < valid.size(); ++n) {
        SCOPED_TRACE(n);
        write(path("cut.lmv"), valid.substr(0, n));
        Scene scene = marker_scene();
        Tamb::testing::ConsoleCapture console;
        EXPECT_FALSE(load_mesh_list_lmv(path("cut.lmv"), scene));
        EXPECT_EQ(console.out(), "Couldn't read file: " + path("cut.lmv") + "\n");
        expect_marker(scene);
    }
}

TEST_F(MeshListFilesTest, DamagedLmvFilesAreRefused) {
    const std::string valid = one_triangle_lmv();
    // 99 - 12 = 87 is where the face's indices start; the face count sits at 83.
    const std::size_t faceAt = valid.size() - 12;
    // Copies the valid file with the given bytes written over it from offset at.
    auto with = [&](std::size_t at, const std::string& bytes) {
        std::string s = valid;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Offset 11 is the first coordinate and 23 the first colour. Lowering a count, or setting the
    // two-sided or has-blur flag, makes the bytes disagree with the layout the header describes.
    // "a file of zeros" reads as mesh count 0 followed by 95 unused bytes.
    const std::vector<Case> cases = {
        {"negative mesh count", with(0, le32(-1))},
        {"huge mesh count", with(0, le32(0x7fffffff))},
        {"negative vertex count", with(7, le32(-3))},
        {"vertex count beyond the bytes", with(7, le32(4))},
        {"negative face count", with(faceAt - 4, le32(-1))},
        {"face count beyond the bytes", with(faceAt - 4, le32(2))},
        {"index = nV", with(faceAt + 8, le32(3))},
        {"index -1", with(faceAt, le32(-1))},
        {"repeated index", with(faceAt + 4, le32(0))},
        {"nan coordinate", with(11, lef(std::numeric_limits<float>::quiet_NaN()))},
        {"infinite colour", with(11 + 12, lef(std::numeric_limits<float>::infinity()))},
        // The file is exactly its meshes: what is left after them is damage.
        {"one byte more", valid + std::string(1, '\0')},
        {"eight bytes more", valid + std::string(8, '\x01')},
        {"4096 bytes more", valid + std::string(4096, '\0')},
        {"five zero bytes", std::string(5, '\0')},
        {"a file of zeros", std::string(valid.size(), '\0')},
        {"mesh count lowered", with(0, le32(0))},
        {"vertex count lowered", with(7, le32(2))},
        {"face count lowered", with(faceAt - 4, le32(0))},
        {"has-blur flag set", with(6, std::string(1, '\x01'))},
        {"two-sided flag set", with(4, std::string(1, '\x01'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(path("bad.lmv"), c.bytes);
        Scene scene = marker_scene();
        Tamb::testing::ConsoleCapture console;
        EXPECT_FALSE(load_mesh_list_lmv(path("bad.lmv"), scene));
        EXPECT_EQ(console.out(), "Couldn't read file: " + path("bad.lmv") + "\n");
        expect_marker(scene);
    }
    // Flag bytes other than 0 and 1 count as set.
    Scene scene;
    // Byte 5 is the hole flag; 0x7f must read as set.
    write(path("flags.lmv"), with(5, std::string(1, '\x7f')));
    ASSERT_TRUE(load_mesh_list_lmv(path("flags.lmv"), scene));
    EXPECT_TRUE(scene.surfaces[0].mesh.isHole);
    // A missing file.
    Scene untouched = marker_scene();
    Tamb::testing::ConsoleCapture console;
    EXPECT_FALSE(load_mesh_list_lmv(path("missing.lmv"), untouched));
    // A file that cannot be opened gets "Couldn't open", not "Couldn't read", and still leaves the
    // scene as it was.
    EXPECT_EQ(console.out(), "Couldn't open file: " + path("missing.lmv") + "\n");
    expect_marker(untouched);
}

// count elements each inside the one before.
std::string nested(std::size_t count) {
    // Each level is "<a>" plus "</a>", 7 bytes, so the reserve is exact.
    std::string text;
    text.reserve(count * 7);
    for (std::size_t i = 0; i < count; ++i) text += "<a>";
    for (std::size_t i = 0; i < count; ++i) text += "</a>";
    return text;
}

TEST_F(MeshListFilesTest, DamagedXmlFilesAreRefused) {
    const std::string head = "<?xml version=\"1.0\" ?>\n";
    const std::string vertices = "<vertex_list size=\"3\"><vertex x=\"0\" y=\"0\" z=\"0\" />"
                                 "<vertex x=\"1\" y=\"0\" z=\"0\" /><vertex x=\"0\" y=\"1\" z=\"0\" /></vertex_list>";
    // A valid one-triangle document with the face element swapped in, so each face case changes
    // only the face.
    auto mesh = [&](const std::string& face) {
        return head + "<mesh_list size=\"1\"><mesh is_two_sided=\"0\" is_hole=\"0\" has_blur=\"0\">" + vertices +
               "<face_list size=\"1\">" + face + "</face_list></mesh></mesh_list>";
    };
    struct Case {
        const char* name;
        std::string text;
    };
    // The documents are refused for a missing list, a bad index, a missing vid, a number that is
    // not finite or not a C-locale number, or a flag that is not an int. Other causes are an
    // element where none belongs, 100000 levels of nesting under a vertex_list and under the root,
    // and any document type declaration.
    const std::vector<Case> cases = {
        {"no mesh_list", head + "<other size=\"0\" />"},
        {"no vertex_list", head + "<mesh_list size=\"1\"><mesh><face_list size=\"0\" /></mesh></mesh_list>"},
        {"no face_list", head + "<mesh_list size=\"1\"><mesh>" + vertices + "</mesh></mesh_list>"},
        {"index = nV", mesh("<face vid0=\"0\" vid1=\"1\" vid2=\"3\" />")},
        {"index -1", mesh("<face vid0=\"-1\" vid1=\"1\" vid2=\"2\" />")},
        {"repeated index", mesh("<face vid0=\"0\" vid1=\"1\" vid2=\"1\" />")},
        {"missing vid", mesh("<face vid0=\"0\" vid1=\"1\" />")},
        {"nan coordinate",
         head + "<mesh_list><mesh><vertex_list><vertex x=\"nan\" /></vertex_list><face_list /></mesh></mesh_list>"},
        {"1e999 coordinate",
         head + "<mesh_list><mesh><vertex_list><vertex y=\"1e999\" /></vertex_list><face_list /></mesh></mesh_list>"},
        {"not a number",
         head + "<mesh_list><mesh><vertex_list><vertex z=\"abc\" /></vertex_list><face_list /></mesh></mesh_list>"},
        {"decimal comma",
         head + "<mesh_list><mesh><vertex_list><vertex z=\"0,5\" /></vertex_list><face_list /></mesh></mesh_list>"},
        {"flag not an int", head + "<mesh_list><mesh is_hole=\"1.5\"><vertex_list /><face_list /></mesh></mesh_list>"},
        {"an element inside a vertex",
         head + "<mesh_list><mesh><vertex_list><vertex><x /></vertex></vertex_list><face_list /></mesh></mesh_list>"},
        {"an element inside an ignored one, five deep",
         head + "<mesh_list><mesh><other><a><b /></a></other><vertex_list /><face_list /></mesh></mesh_list>"},
        {"100000 nested elements", head + "<mesh_list><mesh><vertex_list>" + nested(100000) +
                                       "</vertex_list><face_list /></mesh></mesh_list>"},
        {"100000 nested elements under the root", head + "<mesh_list>" + nested(100000) + "</mesh_list>"},
        {"a document type", head + "<!DOCTYPE mesh_list [<!ENTITY a \"0\">]><mesh_list /> "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(path("bad.xml"), c.text);
        Scene scene = marker_scene();
        Tamb::testing::ConsoleCapture console;
        EXPECT_FALSE(load_mesh_list_xml(path("bad.xml"), scene));
        EXPECT_EQ(console.out(), "Couldn't read file: " + path("bad.xml") + "\n");
        expect_marker(scene);
    }
    // Not XML at all, or no file: refused with the lines the other formats print.
    for (const char* name : {"garbage.xml", "missing.xml", "two-roots.xml"}) {
        SCOPED_TRACE(name);
        if (std::string(name) == "garbage.xml") write(path(name), "\x01\x02 not xml <<<");
        if (std::string(name) == "two-roots.xml") write(path(name), head + "<mesh_list /><mesh_list />");
        Scene scene = marker_scene();
        Tamb::testing::ConsoleCapture console;
        EXPECT_FALSE(load_mesh_list_xml(path(name), scene));
        const bool missing = std::string(name) == "missing.xml";
        EXPECT_EQ(console.out(), (missing ? "Couldn't open file: " : "Couldn't read file: ") + path(name) + "\n");
        expect_marker(scene);
    }
    // Missing attributes take their defaults; the sizes are not trusted; the
    // faces may come first; blanks and a plus around a number are allowed.
    write(path("defaults.xml"), head + "<!-- a comment --><mesh_list size=\"-5\"><mesh>"
                                       "<face_list size=\"-1\"><face vid0=\" 0\" vid1=\"+1\" vid2=\"2 \" /></face_list>"
                                       "<vertex_list size=\"99\"><vertex />text"
                                       "<vertex x=\"2\" r=\"0.25\" /><vertex y=\"1\" /></vertex_list>"
                                       "</mesh></mesh_list>");
    Scene scene;
    ASSERT_TRUE(load_mesh_list_xml(path("defaults.xml"), scene));
    ASSERT_EQ(scene.surfaces.size(), 1u);
    const Mesh0& m = scene.surfaces[0].mesh;
    ASSERT_EQ(m.n_vertices(), 3u);
    EXPECT_EQ(m.n_faces(), 1u);
    EXPECT_EQ(m.point(Mesh0::VertexHandle(1)), MeshPoint(2, 0, 0));
    EXPECT_EQ(m.data(Mesh0::VertexHandle(1)).frontColor, Tamb::Vec3d(0.25, 1, 1));
    // For a one-sided mesh the back colour follows r, g and b.
    EXPECT_EQ(m.data(Mesh0::VertexHandle(1)).backColor, Tamb::Vec3d(0.25, 1, 1));
    EXPECT_FALSE(m.isTwoSided || m.isHole || m.hasBlur);
}

// What one element may carry is what the writer gives it; markup no writer
// makes is refused as soon as it is seen, whatever it would take to read.
// Comments, text and CDATA sections of any length are read past, a long
// comment still checked whole.
TEST_F(MeshListFilesTest, ElementsCarryOnlyTheWritersAttributes) {
    const std::string head = "<?xml version=\"1.0\" ?>\n";
    const std::string triangle = "<vertex_list><vertex /><vertex x=\"1\" /><vertex y=\"1\" /></vertex_list>"
                                 "<face_list><face vid0=\"0\" vid1=\"1\" vid2=\"2\" /></face_list>";
    // One triangle in a mesh of the given flags, vertex and extra markup.
    auto list = [&](const std::string& meshAttributes, const std::string& vertex, const std::string& extra = "") {
        return head + "<mesh_list size=\"1\">" + extra + "<mesh " + meshAttributes + "><vertex_list>" + vertex +
               "<vertex x=\"1\" /><vertex y=\"1\" /></vertex_list><face_list><face vid0=\"0\" vid1=\"1\" "
               "vid2=\"2\" /></face_list></mesh></mesh_list>\n";
    };
    const std::string plain = "is_two_sided=\"0\" is_hole=\"0\" has_blur=\"0\"";
    const std::string twoSidedBlur = "is_two_sided=\"1\" is_hole=\"0\" has_blur=\"1\"";
    std::string attributes;
    // Eleven attributes, a0 to a10, one more than the reader may hold on a vertex.
    for (int i = 0; i < 11; ++i) attributes += " a" + std::to_string(i) + "=\"0\"";
    // A comment long enough to be cut many times, with UTF-8 characters and
    // single dashes where the cuts fall.
    std::string comment;
    while (comment.size() < 40000) comment += "-ab\xc3\xa9-\xe2\x82\xac-x";
    std::string dashes = comment;
    // "--" is not allowed inside an XML comment. It goes 4096 × 3 + 1 bytes into the text, so the
    // check must hold across the reader's cuts.
    dashes.insert(4096 * 3 + 1, "--");
    struct Case {
        const char* name;
        std::string text;
        bool read;
    };
    // Two-sided meshes take front_ and back_ colours, one-sided ones take r, g and b, and
    // blur_value is allowed only with has_blur. Any other attribute, a repeat, or any attribute on
    // a skipped element is refused. So are tags and references of 5000 bytes and a NUL. A lone
    // 0xC3 before '(' is not valid UTF-8.
    const Case cases[] = {
        {"the writer's attributes, two-sided with blur",
         list(twoSidedBlur, "<vertex x=\"0\" y=\"0\" z=\"0\" front_r=\"1\" front_g=\"1\" front_b=\"1\" back_r=\"0\" "
                            "back_g=\"0\" back_b=\"0\" blur_value=\"0.5\" />"),
         true},
        {"the writer's attributes, one-sided", list(plain, "<vertex x=\"0\" y=\"0\" z=\"0\" r=\"1\" g=\"1\" b=\"1\" />"),
         true},
        {"an unknown vertex attribute", list(plain, "<vertex x=\"0\" w=\"1\" />"), false},
        {"r of a two-sided mesh", list(twoSidedBlur, "<vertex r=\"0.5\" />"), false},
        {"front_r of a one-sided mesh", list(plain, "<vertex front_r=\"0.5\" />"), false},
        {"blur_value of a mesh without blur", list(plain, "<vertex blur_value=\"0.5\" />"), false},
        {"an unknown mesh attribute", list(plain + " colour=\"1\"", "<vertex />"), false},
        {"an unknown list attribute",
         head + "<mesh_list count=\"1\"><mesh>" + triangle + "</mesh></mesh_list>", false},
        {"an unknown face attribute",
         head + "<mesh_list><mesh><vertex_list><vertex /><vertex x=\"1\" /><vertex y=\"1\" /></vertex_list>"
                "<face_list><face vid0=\"0\" vid1=\"1\" vid2=\"2\" vid3=\"0\" /></face_list></mesh></mesh_list>",
         false},
        {"a repeated attribute", list(plain, "<vertex x=\"0\" x=\"0\" />"), false},
        {"an attribute on an element passed over", list(plain, "<vertex />", "<note text=\"hi\" />"), false},
        {"an element passed over, bare", list(plain, "<vertex />", "<note>text</note>"), true},
        {"eleven attributes", list(plain, "<vertex" + attributes + " />"), false},
        {"a start tag of 5000 bytes", list(plain, "<vertex x=\"" + std::string(4990, ' ') + "1\" />"), false},
        {"an end tag of 5000 bytes",
         head + "<mesh_list><mesh>" + triangle + "</mesh" + std::string(5000, ' ') + "></mesh_list>", false},
        {"a processing instruction of 5000 bytes", list(plain, "<vertex />", "<?note " + std::string(5000, 'x') + "?>"),
         false},
        {"an entity reference of 5000 bytes", list(plain, "<vertex />", "&" + std::string(5000, 'x') + ";"), false},
        {"a NUL byte", list(plain, "<vertex />", std::string(1, '\0')), false},
        {"a comment of 40 kB", list(plain, "<vertex />", "<!--" + comment + "-->"), true},
        {"a comment of 40 kB with a double dash where it is cut", list(plain, "<vertex />", "<!--" + dashes + "-->"),
         false},
        {"a comment of 40 kB with a broken character",
         list(plain, "<vertex />", "<!--" + comment.substr(0, 20000) + "\xc3(" + comment.substr(20000) + "-->"), false},
        {"text and a CDATA section of 40 kB",
         list(plain, "<vertex />", std::string(40000, ' ') + "<![CDATA[" + comment + "<>&]]>"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(path("e.xml"), c.text);
        Scene scene = marker_scene();
        Tamb::testing::ConsoleCapture console;
        // On success nothing is printed and the one triangle is read; on refusal the read message
        // is printed and the marker stays.
        EXPECT_EQ(load_mesh_list_xml(path("e.xml"), scene), c.read);
        if (c.read) {
            EXPECT_EQ(console.out(), "");
            ASSERT_EQ(scene.surfaces.size(), 1u);
            EXPECT_EQ(scene.surfaces[0].mesh.n_faces(), 1u);
        } else {
            EXPECT_EQ(console.out(), "Couldn't read file: " + path("e.xml") + "\n");
            expect_marker(scene);
        }
    }
}

TEST_F(MeshListFilesTest, WritersReportWhatCannotBeWritten) {
    const Scene scene = sample_scene();
    const std::string nowhere = path("no/such/dir/x.lmv");
    Tamb::testing::ConsoleCapture console;
    // The LMV writer reports a failed open; the XML writer fails here without printing.
    EXPECT_FALSE(save_mesh_list_lmv(nowhere, scene));
    EXPECT_EQ(console.out(), "Couldn't open file: " + nowhere + "\n");
    console.clear();
    EXPECT_FALSE(save_mesh_list_xml(scene, path("no/such/dir/x.xml")));
    EXPECT_EQ(console.out(), "");
}

TEST_F(MeshListFilesTest, MeshesWithoutFacesMakeNoSurface) {
    // Empty, a triangle, empty with every flag, one vertex without faces.
    const std::string triangle = one_triangle_lmv().substr(4);
    // Four meshes: an empty one (flags, nV 0, nF 0), the triangle with its count removed, an empty
    // one with all flags set, and one with a single zeroed 24-byte vertex and no face. Only the
    // triangle becomes a surface.
    const std::string lmv = le32(4) + std::string("\0\0\0", 3) + le32(0) + le32(0) + triangle +
                            std::string("\1\1\1", 3) + le32(0) + le32(0) + std::string("\0\0\0", 3) +
                            le32(1) + std::string(24, '\0') + le32(0);
    const std::string head = "<?xml version=\"1.0\" ?>\n";
    // The same four meshes in XML; the lone vertex relies on the attribute defaults.
    const std::string xml = head + "<mesh_list><mesh><vertex_list /><face_list /></mesh>"
                                   "<mesh><vertex_list><vertex /><vertex x=\"1\" /><vertex y=\"1\" /></vertex_list>"
                                   "<face_list><face vid0=\"0\" vid1=\"1\" vid2=\"2\" /></face_list></mesh>"
                                   "<mesh is_two_sided=\"1\" is_hole=\"1\" has_blur=\"1\"><vertex_list /><face_list /></mesh>"
                                   "<mesh><vertex_list><vertex /></vertex_list><face_list /></mesh></mesh_list>";
    write(path("e.lmv"), lmv);
    write(path("e.xml"), xml);
    for (const char* name : {"e.xml", "e.lmv"}) {
        SCOPED_TRACE(name);
        Scene scene = marker_scene();
        const bool isXml = std::string(name).ends_with("xml");
        ASSERT_TRUE(isXml ? load_mesh_list_xml(path(name), scene) : load_mesh_list_lmv(path(name), scene));
        ASSERT_EQ(scene.surfaces.size(), 1u);
        EXPECT_EQ(scene.surfaces[0].mesh.n_vertices(), 3u);
        EXPECT_EQ(scene.surfaces[0].mesh.n_faces(), 1u);
    }
    // Files of nothing but empty meshes (11 bytes each) or lone vertices (35
    // bytes each) leave an empty scene: kept, they took some 5 KB apiece.
    constexpr int count = 100000;
    std::string many = le32(count);
    std::string lone = le32(count);
    for (int i = 0; i < count; ++i) {
        many += std::string(11, '\0');
        // Each lone mesh is 3 flag bytes, nV 1, 24 bytes of point and colour, and nF 0: 35 bytes.
        lone += std::string(3, '\0') + le32(1) + std::string(24, '\0') + le32(0);
    }
    write(path("many.lmv"), many);
    write(path("lone.lmv"), lone);
    for (const char* name : {"many.lmv", "lone.lmv"}) {
        SCOPED_TRACE(name);
        Scene scene = marker_scene();
        // The loads succeed yet leave no surface, so the marker is gone too.
        ASSERT_TRUE(load_mesh_list_lmv(path(name), scene));
        EXPECT_TRUE(scene.surfaces.empty());
    }
}

// Under a decimal-comma locale (the toolkit sets the user's) the files are
// written and read as in the C locale, and a file from either reads the same
// in the other.
TEST_F(MeshListFilesTest, NumbersReadAndWriteTheSameInEveryLocale) {
    Scene scene;
    Mesh0 mesh = tetrahedron(1.0);
    mesh.isTwoSided = true;
    mesh.hasBlur = true;
    // Every value is a short binary fraction, exact in a double and in %g, so equality can be
    // tested without rounding.
    mesh.set_point(Mesh0::VertexHandle(0), MeshPoint(0.25, 1.5, -2.125));
    mesh.data(Mesh0::VertexHandle(0)).frontColor = {0.5, 0.25, 0.75};
    mesh.data(Mesh0::VertexHandle(0)).backColor = {0.125, 0.375, 0.625};
    mesh.data(Mesh0::VertexHandle(0)).blur = 0.0625;
    scene.surfaces.push_back(surface(mesh));
    ASSERT_TRUE(save_mesh_list_xml(scene, path("c.xml")));
    {
        Tamb::testing::ScopedLocale comma(Tamb::testing::DecimalCommaLocale);
        ASSERT_TRUE(comma.has_decimal_comma()) << "no decimal-comma locale: run scripts/install-deps";
        // Only this second write runs under the comma locale; the first ran under the locale the
        // test started in.
        ASSERT_TRUE(save_mesh_list_xml(scene, path("comma.xml")));
    }
    const std::string written = read(path("c.xml"));
    EXPECT_EQ(read(path("comma.xml")), written);
    // A two-sided mesh writes front_r after the coordinates, and every number uses '.'.
    EXPECT_NE(written.find("x=\"0.25\" y=\"1.5\" z=\"-2.125\" front_r=\"0.5\""), std::string::npos) << written;
    EXPECT_NE(written.find("blur_value=\"0.0625\""), std::string::npos);

    struct Case {
        const char* file;
        const char* locale;
    };
    // A C-locale file read under the comma locale, a comma-locale file read under "C", and a
    // comma-locale file read under its own locale.
    for (const Case& c : {Case{"c.xml", Tamb::testing::DecimalCommaLocale}, Case{"comma.xml", "C"},
                          Case{"comma.xml", Tamb::testing::DecimalCommaLocale}}) {
        SCOPED_TRACE(std::string(c.file) + " read under " + c.locale);
        Tamb::testing::ScopedLocale locale(c.locale);
        // Fails if the locale could not be set, instead of testing the current one twice.
        ASSERT_TRUE(locale.active());
        Scene back;
        ASSERT_TRUE(load_mesh_list_xml(path(c.file), back));
        ASSERT_EQ(back.surfaces.size(), 1u);
        const Mesh0& m = back.surfaces[0].mesh;
        const auto& data = m.data(Mesh0::VertexHandle(0));
        EXPECT_EQ(m.point(Mesh0::VertexHandle(0)), MeshPoint(0.25, 1.5, -2.125));
        EXPECT_EQ(data.frontColor, Tamb::Vec3d(0.5, 0.25, 0.75));
        EXPECT_EQ(data.backColor, Tamb::Vec3d(0.125, 0.375, 0.625));
        EXPECT_EQ(data.blur, 0.0625);
        // The round trip in this locale gives the same file again.
        ASSERT_TRUE(save_mesh_list_xml(back, path("again.xml")));
        // Writing back in the current locale must give the bytes written first.
        EXPECT_EQ(read(path("again.xml")), written);
    }
}

} // namespace
