// Files no writer makes, each loaded through the call its mode makes: a
// sparse file whose first bytes already refuse it, a file of size 0 that
// yields bytes (one the kernel makes without end, one the test names), XML
// tokens of megabytes and tags of 10^5 attributes, OBJ text without line
// ends or of vertices alone. Each is refused with its line (a sound file with
// a long comment or long text is read) in time and memory linear in the
// bytes it needs, and the model stays as it was. The memory is every
// operator new of the process (tests/support/allocation_counter.h).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "browsing/cut/cut_param.h"
#include "browsing/files/mesh_import.h"
#include "browsing/files/mesh_list_files.h"
#include "browsing/salad/noise_volume.h"
#include "browsing/files/piece_files.h"
#include "browsing/salad/salad_scene.h"
#include "tests/browsing/salad/piece_fixtures.h"
#include "tests/browsing/scene_fixtures.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/console_capture.h"
#include "tests/support/special_files.h"
#include "util/gl_viewer.h"

namespace {

using namespace piece_fixtures;
using Tamb::testing::PeakAbove;

constexpr std::size_t MiB = std::size_t(1) << 20;
// What a reader holds to read by pieces: its window, or its piece and
// expat's buffer, and what the console capture keeps.
constexpr std::size_t ReadingSlack = MiB;
// What a refusal after its first bytes may take on a loaded machine.
constexpr double FewBytesSeconds = 0.25;

double seconds_of(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A model of every format, each with a mark of its own, to tell whether a
// refused file touched it.
struct Models {
    Models() {
        scene.surfaces.push_back(scene_fixtures::surface(scene_fixtures::tetrahedron(7)));
        cut.mode = 3;
        cut.slice_top = 0.25;
        viewer.camera.eye = {1, 2, 3};
        salad.pieces.push_back(tiny_piece());
    }

    bool unchanged() const {
        const Models fresh;
        return scene.surfaces.size() == 1 &&
               scene.surfaces[0].mesh.point(Mesh0::VertexHandle(0)) == MeshPoint(7, 7, 7) &&
               cut.mode == fresh.cut.mode && cut.slice_top == fresh.cut.slice_top &&
               cut.stroke.empty() && viewer.camera.eye == fresh.viewer.camera.eye &&
               bytes_of(piece) == bytes_of(fresh.piece) && salad.pieces.size() == 1 &&
               bytes_of(salad.pieces[0]) == bytes_of(fresh.salad.pieces[0]) && noise.N == 2 &&
               noise.volumes[0] == fresh.noise.volumes[0];
    }

    Scene scene;
    CutParam cut;
    Tamb::GLViewer viewer;
    Piece piece = tiny_piece();
    SaladScene salad;
    NoiseVolume noise = numbered_volume(2);
};

struct Format {
    const char* ext;
    const char* readLine;
    std::function<bool(Models&, const std::string&)> load;
};

const std::vector<Format>& formats() {
    static const std::vector<Format> all = {
        {"xml", "Couldn't read file: ", [](Models& m, const std::string& p) { return load_mesh_list_xml(p, m.scene); }},
        {"lmv", "Couldn't read file: ", [](Models& m, const std::string& p) { return load_mesh_list_lmv(p, m.scene); }},
        {"cutinfo", "Couldn't read cut file: ",
         [](Models& m, const std::string& p) { return load_cut_file(p, m.cut, m.viewer); }},
        {"piece", "Couldn't read file: ", [](Models& m, const std::string& p) { return load_piece(p, m.piece); }},
        {"scene", "Couldn't read file: ", [](Models& m, const std::string& p) { return m.salad.load(p); }},
        {"noise", "Couldn't read file: ", [](Models& m, const std::string& p) { return m.noise.load(p); }},
        {"obj", "Couldn't read file: ",
         [](Models& m, const std::string& p) { return import_mesh_as_piece(p, m.piece); }},
    };
    return all;
}

const Format& format(const std::string& ext) {
    for (const Format& f : formats())
        if (f.ext == ext)
            return f;
    throw std::logic_error("no format " + ext);
}

// What one load of a file took.
struct Load {
    bool read = false;
    std::string out;
    std::size_t peakBytes = 0;
    double seconds = 0.0;
};

Load load(const Format& f, Models& models, const std::string& path) {
    Load result;
    Tamb::testing::ConsoleCapture console;
    const PeakAbove peak;
    result.seconds = seconds_of([&] { result.read = f.load(models, path); });
    result.peakBytes = peak.bytes();
    result.out = console.out();
    return result;
}

void expect_refused(const Format& f, const Load& got, const std::string& path, std::size_t neededBytes,
                    double mostSeconds) {
    EXPECT_FALSE(got.read);
    EXPECT_EQ(got.out, f.readLine + path + "\n");
    EXPECT_LE(got.peakBytes, 2 * neededBytes + ReadingSlack) << "bytes held";
    EXPECT_LE(got.seconds, mostSeconds);
}

class LoaderBounds : public ::testing::Test {
  protected:
    TempDir dir{"lumivo_loader_bounds"};
};

// A sparse file of 256 MiB: its first count (of meshes, stroke points,
// vertices, pieces, texels) cannot fit the size, or its first byte is no
// text. Files of size 0 that yield bytes: one without end, one of 14 bytes.
TEST_F(LoaderBounds, FilesAreRefusedAfterTheFewBytesThatTellThemDamaged) {
    Tamb::testing::MadeFile made("lumivo-bounds");
    for (const Format& f : formats()) {
        SCOPED_TRACE(f.ext);
        const std::string sparse = dir.file(std::string("sparse.") + f.ext);
        ASSERT_TRUE(Tamb::testing::make_sparse_file(sparse, 256 * MiB));
        std::vector<std::string> paths = {sparse};
        if (Tamb::testing::endless_file()) {
            paths.push_back(dir.file(std::string("endless.") + f.ext));
            ASSERT_TRUE(Tamb::testing::make_link(paths.back(), Tamb::testing::endless_file()));
        }
        if (made.made()) {
            paths.push_back(dir.file(std::string("made.") + f.ext));
            ASSERT_TRUE(Tamb::testing::make_link(paths.back(), Tamb::testing::MadeFile::Path));
        }
        for (const std::string& path : paths) {
            SCOPED_TRACE(path);
            Models models;
            const Load got = load(f, models, path);
            expect_refused(f, got, path, 0, FewBytesSeconds);
            EXPECT_TRUE(models.unchanged());
        }
    }
}

std::string mesh_list(const std::string& vertex, const std::string& extra) {
    return "<?xml version=\"1.0\" ?>\n<mesh_list size=\"1\">\n" + extra +
           "<mesh is_two_sided=\"0\" is_hole=\"0\" has_blur=\"0\">\n<vertex_list size=\"3\">\n" + vertex +
           "<vertex x=\"1\" /><vertex y=\"1\" />\n</vertex_list>\n<face_list size=\"1\">\n"
           "<face vid0=\"0\" vid1=\"1\" vid2=\"2\" />\n</face_list>\n</mesh>\n</mesh_list>\n";
}

// Tokens of megabytes: read in time linear in their length (about as fast
// as the same bytes in short tokens), or refused as soon as they are longer
// than any the writer makes; a tag of 10^5 attributes is refused at the
// eleventh.
TEST_F(LoaderBounds, XmlTokensOfMegabytesAndCrowdedTags) {
    const Format& xml = format("xml");
    const auto shortComments = [](std::size_t size) {
        std::string text;
        while (text.size() < size) text += "<!--" + std::string(1000, 'c') + "-->\n";
        return text;
    };
    std::string attributes;
    for (int i = 0; i < 100000; ++i) attributes += " a" + std::to_string(i) + "=\"0\"";
    struct Case {
        const char* name;
        std::string text;
        bool read;
        // Of those read: the same bytes in short comments.
        std::string reference;
    };
    const Case cases[] = {
        // Long enough for a reader that scans the comment again with every
        // piece it reads to take several times as long.
        {"a comment of 8 MiB", mesh_list("<vertex />", "<!--" + std::string(8 * MiB, 'c') + "-->\n"), true,
         mesh_list("<vertex />", shortComments(8 * MiB))},
        {"text of 4 MiB", mesh_list("<vertex />", std::string(4 * MiB, ' ')), true,
         mesh_list("<vertex />", shortComments(4 * MiB))},
        {"a CDATA section of 4 MiB", mesh_list("<vertex />", "<![CDATA[" + std::string(4 * MiB, 'c') + "]]>"), true,
         mesh_list("<vertex />", shortComments(4 * MiB))},
        {"an attribute value of 4 MiB", mesh_list("<vertex x=\"" + std::string(4 * MiB, ' ') + "1\" />", ""), false,
         ""},
        {"a processing instruction of 4 MiB", mesh_list("<vertex />", "<?note " + std::string(4 * MiB, 'c') + "?>"),
         false, ""},
        {"10^5 attributes, then x=\"abc\"", mesh_list("<vertex" + attributes + " x=\"abc\" />", ""), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write("tokens.xml", c.text);
        Models models;
        const Load got = load(xml, models, path);
        if (!c.read) {
            // Refused within the first piece read.
            expect_refused(xml, got, path, 0, FewBytesSeconds);
            EXPECT_TRUE(models.unchanged());
            continue;
        }
        EXPECT_TRUE(got.read);
        EXPECT_EQ(got.out, "");
        ASSERT_EQ(models.scene.surfaces.size(), 1u);
        EXPECT_EQ(models.scene.surfaces[0].mesh.n_faces(), 1u);
        EXPECT_LE(got.peakBytes, 2 * c.text.size() + ReadingSlack);
        Models again;
        const Load reference = load(xml, again, dir.write("reference.xml", c.reference));
        ASSERT_TRUE(reference.read);
        EXPECT_LE(got.seconds, 2 * reference.seconds + 0.05)
            << "the same bytes in short comments took " << reference.seconds << " s";
    }
}

// OBJ text the mesh library would take several times its size to hold: a
// line of 8 MiB (the library copies each line), and 2 MiB of vertex lines
// without a face (refused anyway once read). Both are refused before the
// file is held whole.
TEST_F(LoaderBounds, ObjTextTheLibraryWouldNeedManyTimesItsSizeFor) {
    const Format& obj = format("obj");
    std::string vertices;
    while (vertices.size() < 2 * MiB) vertices += "v 0 0 0\n";
    struct Case {
        const char* name;
        std::string text;
        std::size_t neededBytes;
    };
    const Case cases[] = {
        {"a comment line of 8 MiB", "v 0 0 0\nv 1 0 0\nv 0 1 0\n#" + std::string(8 * MiB, 'c') + "\nf 1 2 3\n", MiB},
        {"2 MiB of vertices, no face", vertices, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write("text.obj", c.text);
        Models models;
        const Load got = load(obj, models, path);
        expect_refused(obj, got, path, c.neededBytes, 1.0);
        EXPECT_TRUE(models.unchanged());
    }
}

} // namespace
