// Damaged and hostile mesh-list files fed to both readers. This program
// compiles the readers itself with the address and undefined-behaviour
// sanitizers, so a read past the end, a bad index or a stack overflow fails
// it; besides that, every refused file must print its line and leave the
// Scene exactly as it was. The random damage is seeded, so every run tries
// the same files.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "browsing/files/mesh_list_files.h"
#include "tests/browsing/scene_fixtures.h"
#include "tests/support/byte_mutations.h"
#include "tests/support/console_capture.h"
#include "tests/support/fifo_watchdog.h"
#include "tests/support/special_files.h"
#include "util/random.h"

namespace {

using namespace scene_fixtures;
namespace fs = std::filesystem;

// Each format gets this many randomly damaged files, and the random test expects more than a
// quarter of them (over 75 of 300) to be refused.
constexpr int IterationsPerFormat = 300;

using Tamb::testing::damage_bytes;
using Tamb::testing::damage_text;
using Tamb::testing::pick;

// Overwrites spots in an LMV file with counts that are negative, zero, a little off or far too
// large, and with floats that are NaN, infinite, -0 or near the float limit. Where the values go
// and how many are written is left to damage_bytes.
void mutate_binary(std::string& bytes) {
    static const std::int32_t counts[] = {-1, 0, 1, 2, 3, 4, 7, std::numeric_limits<std::int32_t>::max(),
                                          std::numeric_limits<std::int32_t>::min(), 1 << 20};
    static const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                                   std::numeric_limits<float>::infinity(), -0.0f, 1e38f};
    damage_bytes(bytes, counts, values, {12, false, 16});
}

// Text damage: numbers, names and structure.
void mutate_text(std::string& text) {
    static const char* pieces[] = {"-1", "3", "nan", "1e999", "abc", "\"", "<", "/>", "</face_list>",
                                   "<mesh>", "vid0", "x", "99999999999", "<face vid0=\"0\" vid1=\"0\" vid2=\"1\" />",
                                   "<a><b><c>", "0,5", "<!DOCTYPE a>"};
    damage_text(text, pieces, {6, 128, 24});
}

// Copies the raw bytes of value. Two snapshots therefore match only when each recorded field has
// the same bit pattern: a NaN matches itself, but -0 does not match 0.
template <class T> void append_bytes(std::string& s, const T& value) {
    s.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Everything a reader could change in a Scene, as bytes.
std::string snapshot(const Scene& scene) {
    std::string s;
    // Counts come before the contents they count, so a scene that gained or lost a surface, vertex
    // or face never matches just because one snapshot is a prefix of the other.
    append_bytes(s, scene.surfaces.size());
    for (const Surface& surface : scene.surfaces) {
        const Mesh0& m = surface.mesh;
        append_bytes(s, surface.show);
        append_bytes(s, surface.visible);
        append_bytes(s, m.isTwoSided);
        append_bytes(s, m.isHole);
        append_bytes(s, m.hasBlur);
        append_bytes(s, m.n_vertices());
        append_bytes(s, m.n_faces());
        for (const auto v : m.vertices()) {
            append_bytes(s, m.point(v));
            append_bytes(s, m.data(v).frontColor);
            append_bytes(s, m.data(v).backColor);
            append_bytes(s, m.data(v).blur);
        }
        // Faces are recorded as the vertex indices in each face's own order, so a face that was
        // rewired or rotated changes the snapshot.
        for (const auto f : m.faces())
            for (const auto v : m.fv_range(f)) append_bytes(s, v.idx());
    }
    // Only the number of feature lines is recorded, which is enough to see that a reader cleared
    // them.
    append_bytes(s, scene.renderer.featureLines.size());
    return s;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// The file is truncated first because load reuses one path for every case; otherwise a shorter
// damaged file would keep the tail of a longer one written earlier.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads four bytes as little-endian, lowest byte first, with no bounds check, so at + 4 must not
// pass the end. For example, 02 00 00 00 gives 2 and FF FF FF FF gives -1.
std::int32_t le32_at(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t k = 4; k-- > 0;) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
    return static_cast<std::int32_t>(v);
}
// Does the reverse of le32_at: -1 writes four 0xFF bytes and 2 writes 02 00 00 00.
void put_le32(std::string& bytes, std::size_t at, std::int32_t value) {
    for (std::size_t k = 0; k < 4; ++k)
        bytes[at + k] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * k)) & 0xFFu);
}

// Where the counts and the floats of a valid LMV file are.
struct LmvLayout {
    // Offsets of every int32 count: the mesh count at 0, then each mesh's nV and nF.
    std::vector<std::size_t> counts;
    // Offsets of every vertex float, in file order.
    std::vector<std::size_t> floats;
};
// Walks a file that must be valid, since nothing is bounds-checked. The file holds a mesh count,
// then for each mesh three flag bytes (byte 0 is read as two-sided, byte 2 as blur, byte 1 is
// skipped), nV, the vertex floats, nF, and twelve bytes per face.
LmvLayout layout_of(const std::string& b) {
    LmvLayout layout;
    layout.counts.push_back(0);
    std::size_t at = 4;
    for (std::int32_t m = 0, n = le32_at(b, 0); m < n; ++m) {
        const bool twoSided = b[at] != 0;
        const bool blur = b[at + 2] != 0;
        at += 3;
        layout.counts.push_back(at);
        const std::int32_t nV = le32_at(b, at);
        at += 4;
        // Each vertex has six floats, plus three when the mesh is two-sided and one when it is
        // blurred. A two-sided, blurred tetrahedron of 4 vertices therefore has 10 floats per
        // vertex, 40 floats or 160 bytes in all.
        const std::size_t perVertex = 6 + (twoSided ? 3 : 0) + (blur ? 1 : 0);
        for (std::size_t i = 0; i < static_cast<std::size_t>(nV) * perVertex; ++i, at += 4) layout.floats.push_back(at);
        layout.counts.push_back(at);
        // Each face takes 12 bytes, three int32 vertex indices; the loop steps past the nF field
        // and all of the faces.
        at += 4 + 12 * static_cast<std::size_t>(le32_at(b, at));
    }
    return layout;
}

class MeshListMutations : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep parallel runs and separate tests out of each other's
        // files.
        dir = fs::temp_directory_path() /
              ("lumivo_mesh_list_mutations_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // The first source mesh carries both optional vertex fields and the second carries
        // neither, so the valid files use both record sizes.
        Mesh0 a = tetrahedron(1.5);
        a.isTwoSided = true;
        a.hasBlur = true;
        source.surfaces.push_back(surface(a));
        source.surfaces.push_back(surface(tetrahedron(0.5)));
        // Pristine differs from anything the files hold: other geometry, a set show flag, visible,
        // and two feature lines. Any write by a refused load therefore shows up in its snapshot.
        pristine.surfaces.push_back(surface(tetrahedron(9)));
        pristine.surfaces[0].show = ShowFlag::MESH3;
        pristine.surfaces[0].visible = true;
        pristine.renderer.featureLines.resize(2);
        untouched = snapshot(pristine);
        // These are ASSERTs so that a failing writer stops the test before empty "valid" files are
        // damaged.
        ASSERT_TRUE(save_mesh_list_xml(source, path("m.xml")));
        ASSERT_TRUE(save_mesh_list_lmv(path("m.lmv"), source));
        validXml = read_file(path("m.xml"));
        validLmv = read_file(path("m.lmv"));
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    // Loads bytes as a file of the form; a refusal must print its line (a
    // document that is not XML at all too) and change nothing. True when the
    // file was read.
    bool load(const std::string& bytes, bool xml) {
        const std::string file = path(xml ? "d.xml" : "d.lmv");
        write_file(file, bytes);
        Scene target;
        // Only the parts that snapshot records are copied from pristine.
        target.surfaces = pristine.surfaces;
        target.renderer.featureLines = pristine.renderer.featureLines;
        // The capture spans only the load, so the refusal check below expects exactly one line and
        // nothing else.
        Tamb::testing::ConsoleCapture console; // also the library's face refusals
        const bool read = xml ? load_mesh_list_xml(file, target) : load_mesh_list_lmv(file, target);
        // A file that is read must leave only finite coordinates, whatever damage it carried, and
        // must replace the old feature lines.
        if (read) {
            for (const Surface& s : target.surfaces)
                for (const auto v : s.mesh.vertices())
                    for (int c = 0; c < 3; ++c) EXPECT_TRUE(std::isfinite(s.mesh.point(v)[c]));
            EXPECT_TRUE(target.renderer.featureLines.empty());
            return true;
        }
        // The refusal must print exactly one line naming the path, whatever the kind of damage.
        EXPECT_EQ(console.out(), "Couldn't read file: " + file + "\n");
        // Comparing with the snapshot taken in SetUp catches partial work, such as a mesh appended
        // before the damage was found.
        EXPECT_TRUE(snapshot(target) == untouched) << "the refused file changed the scene";
        return false;
    }

    fs::path dir;
    Scene source;
    Scene pristine;
    std::string untouched;
    std::string validXml;
    std::string validLmv;
};

TEST_F(MeshListMutations, ReadersSurviveRandomDamageAndRefuseCleanly) {
    // The fixed seed makes pick and the damage functions try the same files on every run.
    Tamb::srand(20261216);
    for (const bool xml : {true, false}) {
        SCOPED_TRACE(xml ? "xml" : "lmv");
        int refused = 0;
        // The loop stops at the first failure, so one bug does not print hundreds of traces.
        for (int i = 0; i < IterationsPerFormat && !HasFailure(); ++i) {
            SCOPED_TRACE(i);
            // Each iteration starts again from the valid file and damages it one or more times.
            std::string bytes = xml ? validXml : validLmv;
            for (std::size_t k = 1 + pick(3); k > 0; --k) xml ? mutate_text(bytes) : mutate_binary(bytes);
            refused += load(bytes, xml) ? 0 : 1;
        }
        // More than 75 of 300 must be refused; otherwise the damage was mostly harmless and the
        // test proved little.
        EXPECT_GT(refused, IterationsPerFormat / 4);
    }
}

TEST_F(MeshListMutations, EveryTruncationAndEveryLeftoverIsRefused) {
    // Every proper prefix must be refused, the empty file (n = 0) included.
    for (std::size_t n = 0; n < validLmv.size() && !HasFailure(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(load(validLmv.substr(0, n), false));
    }
    // The XML form is complete once its root element is closed.
    const std::size_t rootClosed = validXml.rfind("</mesh_list>") + std::strlen("</mesh_list>");
    for (std::size_t n = 0; n < rootClosed && !HasFailure(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(load(validXml.substr(0, n), true));
    }
    // Valid LMV content followed by 1, 8 or 4096 extra bytes, each all zero or all 0xFF, must be
    // refused as leftovers.
    for (const std::size_t extra : {1u, 8u, 4096u})
        for (const char byte : {'\0', '\xff'}) {
            SCOPED_TRACE(extra);
            EXPECT_FALSE(load(validLmv + std::string(extra, byte), false));
        }
    // A second root element after a complete document is refused too.
    EXPECT_FALSE(load(validXml + "<mesh_list />", true));
    // The first four bytes give a mesh count of 0, so the fifth byte is a leftover.
    EXPECT_FALSE(load(std::string(5, '\0'), false));
    // This is the same case at full length: a mesh count of 0 followed by many leftover bytes.
    EXPECT_FALSE(load(std::string(validLmv.size(), '\0'), false));
}

TEST_F(MeshListMutations, EveryChangedCountIsRefused) {
    const LmvLayout layout = layout_of(validLmv);
    // The source scene has two meshes, giving 1 + 2 × 2 counts.
    ASSERT_EQ(layout.counts.size(), 5u); // the mesh count, then nV and nF of each mesh
    for (const std::size_t at : layout.counts) {
        const std::int32_t value = le32_at(validLmv, at);
        // The mesh count of 2, for example, is tried as 1, 3, 0, -1, INT32_MAX, INT32_MIN and
        // 4098.
        for (const std::int32_t changed : {value - 1, value + 1, 0, -1, std::numeric_limits<std::int32_t>::max(),
                                           std::numeric_limits<std::int32_t>::min(), value + 4096}) {
            // When a listed value equals the original (a count that was already 0, say), the file
            // would be unchanged, so that value is skipped.
            if (changed == value) continue;
            SCOPED_TRACE(std::to_string(at) + ": " + std::to_string(changed));
            std::string bytes = validLmv;
            put_le32(bytes, at, changed);
            EXPECT_FALSE(load(bytes, false));
        }
    }
    // Flags set that the file was not written with change the record size.
    for (const std::size_t flag : {layout.counts[2] + 4 + 12 * 4 + 0, layout.counts[2] + 4 + 12 * 4 + 2}) {
        // The offset is the first mesh's nF field, plus 4, plus its four faces of 12 bytes each,
        // which lands on the second mesh's flag bytes 0 and 2, read by layout_of as two-sided and
        // blur. That mesh was written with both clear.
        std::string bytes = validLmv;
        ASSERT_EQ(bytes[flag], '\0');
        bytes[flag] = 1;
        EXPECT_FALSE(load(bytes, false));
    }
}

TEST_F(MeshListMutations, EveryNonFiniteNumberIsRefused) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    // Every vertex float of the LMV file is set, one at a time, to NaN, +inf and -inf.
    for (const std::size_t at : layout_of(validLmv).floats)
        for (const float f : bad) {
            SCOPED_TRACE(at);
            std::string bytes = validLmv;
            std::memcpy(bytes.data() + at, &f, 4);
            EXPECT_FALSE(load(bytes, false));
        }
    // Every number of every vertex, one at a time.
    int numbers = 0;
    // Each <vertex line is scanned. Every attribute value between =" and the next quote is
    // replaced in turn.
    for (std::size_t line = validXml.find("<vertex "); line != std::string::npos && !HasFailure();
         line = validXml.find("<vertex ", line + 1)) {
        const std::size_t lineEnd = validXml.find('\n', line);
        // When no further =" exists, find returns npos, which is above lineEnd, so the inner loop
        // also ends on the last line.
        for (std::size_t begin = validXml.find("=\"", line); begin < lineEnd; begin = validXml.find("=\"", begin + 1)) {
            const std::size_t end = validXml.find('"', begin + 2);
            // The texts are non-finite values, an overflow, a comma as decimal mark, an empty
            // value, a hex float and an underflow; each must be refused.
            for (const char* text : {"nan", "inf", "-inf", "1e999", "0,5", "", "0x1p3", "1e-400"}) {
                SCOPED_TRACE(validXml.substr(line, begin - line) + " = " + text);
                std::string bytes = validXml;
                bytes.replace(begin + 2, end - begin - 2, text);
                EXPECT_FALSE(load(bytes, true));
            }
            ++numbers;
        }
    }
    // Over 40 values must be found, showing the scan actually reached the vertex attributes.
    EXPECT_GT(numbers, 40);
}

// Two bits of every byte: the lowest-order bits of counts and indices, the
// signs and exponents of floats.
TEST_F(MeshListMutations, BitFlipsAreReadOrRefusedCleanly) {
    // The result is ignored because a flip may still give a readable file. load checks the refusal
    // line and the finite values itself, and the sanitizers catch any bad read.
    for (std::size_t at = 0; at < validLmv.size() && !HasFailure(); ++at)
        for (const std::size_t bit : {at % 7, std::size_t{7}}) {
            SCOPED_TRACE(std::to_string(at) + "." + std::to_string(bit));
            std::string bytes = validLmv;
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
            load(bytes, false);
        }
}

// Nesting deeper than mesh_list > mesh > vertex_list / face_list > element,
// anywhere: refused as soon as it is met, however deep it goes.
TEST_F(MeshListMutations, NestingDeeperThanTheFormatIsRefused) {
    // Builds depth opening <a> tags followed by the same number of closing tags.
    auto nested = [](std::size_t depth) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) text += "<a>";
        for (std::size_t i = 0; i < depth; ++i) text += "</a>";
        return text;
    };
    const std::string head = "<?xml version=\"1.0\" ?>\n";
    // Places inner inside a vertex element, which is already the deepest level the format allows.
    auto inVertex = [&](const std::string& inner) {
        return head + "<mesh_list><mesh><vertex_list><vertex x=\"1\">" + inner +
               "</vertex></vertex_list><face_list /></mesh></mesh_list>";
    };
    // These two baselines are read: an empty vertex, and one unknown element directly under mesh,
    // which is no deeper than vertex_list.
    EXPECT_TRUE(load(inVertex(""), true));
    EXPECT_TRUE(load(head + "<mesh_list><mesh><vertex_list><vertex /></vertex_list><face_list />" + nested(1) +
                         "</mesh></mesh_list>",
                     true));
    // Each case goes exactly one level too deep at a different point, or very far too deep. The
    // deepest cases would exhaust the stack of a recursive reader.
    const std::string cases[] = {
        inVertex(nested(1)),
        head + "<mesh_list>" + nested(4) + "</mesh_list>",
        head + "<mesh_list><mesh><vertex_list /><face_list />" + nested(3) + "</mesh></mesh_list>",
        head + "<mesh_list><mesh><vertex_list><vertex /></vertex_list><face_list>" + nested(2) +
            "</face_list></mesh></mesh_list>",
        inVertex(nested(100000)),
        head + "<mesh_list>" + nested(1000000) + "</mesh_list>",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 120));
        // The two-second bound shows the refusal happens when the first level too deep is met, not
        // after walking all million levels.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(load(text, true));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

// A FIFO would block the open, a device never end, a directory is no file:
// none is opened; an empty file and one of size 0 made as it is read open
// and are refused as damaged. Both forms print the same line, and the scene
// stays.
TEST_F(MeshListMutations, OnlyRegularFilesAreOpened) {
    for (const char* ext : {"xml", "lmv"}) {
        SCOPED_TRACE(ext);
        const bool xml = std::string(ext) == "xml";
        // special_files gives, for each kind, its name, its path and whether the reader is
        // expected to open it. That flag decides which line below must be printed.
        const std::vector<Tamb::testing::SpecialFile> files = Tamb::testing::special_files(dir.string(), ext);
        // The watchdog is set up on the FIFO's path so that an open of it cannot hang the test;
        // finish reports false if it was opened.
        Tamb::testing::FifoWatchdog watchdog(Tamb::testing::fifo_path(files));
        for (const Tamb::testing::SpecialFile& file : files) {
            SCOPED_TRACE(file.name);
            Scene target;
            target.surfaces = pristine.surfaces;
            target.renderer.featureLines = pristine.renderer.featureLines;
            Tamb::testing::ConsoleCapture console;
            EXPECT_FALSE(xml ? load_mesh_list_xml(file.path, target) : load_mesh_list_lmv(file.path, target));
            EXPECT_EQ(console.out(), (file.opens ? "Couldn't read file: " : "Couldn't open file: ") + file.path + "\n");
            EXPECT_TRUE(snapshot(target) == untouched);
        }
        EXPECT_TRUE(watchdog.finish()) << "the FIFO was opened";
    }
}

} // namespace
