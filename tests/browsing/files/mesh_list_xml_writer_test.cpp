// The XML mesh list printed as a stream gives the very bytes of TinyXML's
// tree printed whole, for every kind of surface and every odd number.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "browsing/files/mesh_list_files.h"
#include "tests/browsing/scene_fixtures.h"
#include "tests/support/mesh_list_tinyxml_writer.h"
#include "tests/support/test_meshes.h"

namespace {

using namespace scene_fixtures;
namespace fs = std::filesystem;

// All three flags default to false, which gives a plain one-sided mesh.
struct MeshFlags {
    bool twoSided = false;
    bool hole = false;
    bool blur = false;
};

// The mesh is taken by value, so the caller's mesh is left as it was.
Mesh0 with_flags(Mesh0 mesh, MeshFlags flags) {
    mesh.isTwoSided = flags.twoSided;
    mesh.isHole = flags.hole;
    mesh.hasBlur = flags.blur;
    return mesh;
}

// Vertices only, no faces.
Mesh0 lone_vertices() {
    // The second vertex mixes a tiny and a huge magnitude, so both fixed and exponent notation
    // appear.
    Mesh0 mesh;
    mesh.add_vertex(MeshPoint(1, 2, 3));
    mesh.add_vertex(MeshPoint(-4, 5e-7, 6e7));
    return mesh;
}

// One triangle whose every number is awkward for "%g": negative zero,
// subnormals, the extremes of a double, rounding at the sixth digit, the
// switch to exponents, many digits, and values the readers refuse.
Mesh0 odd_numbers() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double values[] = {-0.0,
                             1e-300,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             0.123456789012345,
                             999999.5,
                             9999995.0,
                             1e-5,
                             0.0001,
                             123456.5,
                             -2.5e-7,
                             1e15,
                             0.1 + 0.2,
                             inf,
                             -inf,
                             std::numeric_limits<double>::quiet_NaN(),
                             -1.0 / 3.0};
    // There are 18 values. Each vertex draws 10 (point, front colour, back colour, blur), so the
    // 30 draws wrap: vertex 1 takes values 10 to 17 and then 0 and 1, and vertex 2 takes values 2
    // to 11.
    constexpr std::size_t n = sizeof values / sizeof values[0];
    Mesh0 mesh;
    std::size_t at = 0;
    const auto next = [&] { return values[at++ % n]; };
    for (int i = 0; i < 3; ++i) {
        const MeshPoint p(next(), next(), next());
        auto& data = mesh.data(mesh.add_vertex(p));
        data.frontColor = {next(), next(), next()};
        data.backColor = {next(), next(), next()};
        data.blur = next();
    }
    // The one face uses all three vertices, so the face list is not empty.
    mesh.add_face(Mesh0::VertexHandle(0), Mesh0::VertexHandle(1), Mesh0::VertexHandle(2));
    return mesh;
}

TEST(MeshListXmlWriter, PrintsTheBytesOfTinyXml) {
    const MeshFlags twoSidedBlurred{true, false, true};
    struct Case {
        const char* name;
        std::vector<Mesh0> meshes;
    };
    // The cases cover no surfaces, each flag combination, meshes with no vertices or no faces, and
    // several kinds in one list.
    const std::vector<Case> cases = {
        {"no surfaces", {}},
        {"one-sided", {tetrahedron(0.5)}},
        {"two-sided", {with_flags(tetrahedron(1.5), {true, false, false})}},
        {"blurred hole", {with_flags(tetrahedron(2.0), {false, true, true})}},
        {"two-sided and blurred", {with_flags(tetrahedron(1.2345678901234), twoSidedBlurred)}},
        {"an empty mesh", {Mesh0()}},
        {"vertices without faces", {lone_vertices(), with_flags(lone_vertices(), twoSidedBlurred)}},
        {"odd numbers, one-sided", {odd_numbers()}},
        {"odd numbers, every field", {with_flags(odd_numbers(), twoSidedBlurred)}},
        {"several kinds in a row",
         {tetrahedron(0.5), Mesh0(), with_flags(odd_numbers(), {true, true, true}),
          lone_vertices()}},
        // Larger than the writer's buffer.
        {"a large sphere", {with_flags(test_meshes::uv_sphere(60, 80), twoSidedBlurred)}},
    };
    // The process id keeps parallel runs from writing the same file; each case overwrites it.
    const fs::path file =
        fs::temp_directory_path() / ("lumivo_xml_writer_" + std::to_string(::getpid()) + ".xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        for (const Mesh0& mesh : c.meshes)
            scene.surfaces.push_back(surface(mesh));
        ASSERT_TRUE(save_mesh_list_xml(scene, file.string()));
        std::ifstream in(file, std::ios::binary);
        const std::string written{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
        // The reference builds the same scene as a TinyXML tree and prints it whole; the streamed
        // file must equal it byte for byte.
        const std::string expected = mesh_list_reference::tinyxml_mesh_list(scene);
        EXPECT_EQ(written, expected);
        if (std::string(c.name) == "a large sphere") {
            // This checks that the sphere case really writes more than 1 MiB.
            EXPECT_GT(written.size(), std::size_t{1} << 20);
        }
    }
    fs::remove(file);
}

} // namespace
