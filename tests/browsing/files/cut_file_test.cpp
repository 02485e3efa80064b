// ".cutinfo" files: the byte layout, exact round trips, refusals that change
// nothing, and the file functions with their console lines, the camera
// applied through the viewer.

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "browsing/cut/cut_param.h"
#include "tests/browsing/files/cut_file_fixtures.h"
#include "tests/support/byte_fields.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/special_files.h"
#include "tests/support/test_viewer_window.h"
#include "util/gl_viewer.h"
#include "util/view_projection.h"

namespace {

using namespace cut_file_fixtures;
namespace fs = std::filesystem;
using Tamb::Vec2d;
using Tamb::Vec3d;

static_assert(std::endian::native == std::endian::little, "the fixtures read fields in machine order");

using Tamb::testing::field;
using Tamb::testing::put;

TEST(CutFile, FieldsSitAtTheirOffsets) {
    const CutParam p = param_with_stroke(2);
    const std::string bytes = bytes_of(p, camera());
    ASSERT_EQ(bytes.size(), 112u + 16u * 2);
    EXPECT_EQ(field<std::int32_t>(bytes, 0), 3);
    EXPECT_EQ(field<std::int32_t>(bytes, 4), 2);
    EXPECT_EQ(field<double>(bytes, 8), 10.5);
    EXPECT_EQ(field<double>(bytes, 16), 20.25);
    EXPECT_EQ(field<double>(bytes, 24), 11.5);
    EXPECT_EQ(field<double>(bytes, 32), 18.25);
    const std::size_t c = 8 + 16 * 2;
    const double cameraValues[9] = {1, 2, 3, 4, 5, 6.5, 0, 1, 0};
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(field<double>(bytes, c + 8 * i), cameraValues[i]) << "camera value " << i;
    EXPECT_EQ(field<double>(bytes, c + 72), -2.5);
    EXPECT_EQ(field<double>(bytes, c + 80), 1.75);
    EXPECT_EQ(field<double>(bytes, c + 88), 0.2);
    EXPECT_EQ(field<double>(bytes, c + 96), 2.9);

    CutParam empty;
    EXPECT_EQ(bytes_of(empty, camera()).size(), 112u);
}

TEST(CutFile, RoundTripIsExact) {
    CutParam p = param_with_stroke(50);
    p.mode = 0;
    p.stroke[7] = {1.0 / 3.0, -0.0};
    p.wedge_end = std::nextafter(1.0, 2.0);
    Tamb::Camera c = camera();
    c.up = {1e-300, 1.0, -0.1};
    const std::string bytes = bytes_of(p, c);
    CutParam q;
    Tamb::Camera d;
    ASSERT_TRUE(load_bytes(q, d, bytes));
    EXPECT_EQ(bytes_of(q, d), bytes);
    EXPECT_TRUE(std::signbit(q.stroke[7][1]));
    EXPECT_EQ(d.eye, c.eye);
    EXPECT_EQ(d.center, c.center);
    EXPECT_EQ(d.up, c.up);
}

TEST(CutFile, RefusedFilesChangeNothing) {
    const std::string valid = bytes_of(param_with_stroke(2), camera());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases;
    // Every truncation, at field boundaries and inside fields.
    for (std::size_t n = 0; n < valid.size(); ++n)
        cases.push_back({"truncated to " + std::to_string(n), valid.substr(0, n)});
    cases.push_back({"a trailing byte", valid + '\0'});
    cases.push_back({"a trailing stroke point", valid + std::string(16, '\0')});
    auto with = [&](const std::string& name, auto edit) {
        std::string b = valid;
        edit(b);
        cases.push_back({name, b});
    };
    for (const std::int32_t n : {-1, 1, 3, INT_MAX, INT_MIN, 0x10000000})
        with("count " + std::to_string(n), [n](std::string& b) { put<std::int32_t>(b, 4, n); });
    for (const std::int32_t m : {-1, 5, 1000})
        with("mode " + std::to_string(m), [m](std::string& b) { put<std::int32_t>(b, 0, m); });
    for (std::size_t offset = 8; offset + 8 <= valid.size(); offset += 8) {
        with("NaN at " + std::to_string(offset), [&](std::string& b) { put(b, offset, nan); });
        with("infinity at " + std::to_string(offset), [&](std::string& b) { put(b, offset, -inf); });
    }
    const std::size_t c = 8 + 32;
    with("eye on the centre", [&](std::string& b) {
        for (std::size_t i = 0; i < 3; ++i)
            put(b, c + 24 + 8 * i, field<double>(b, c + 8 * i));
    });
    with("up along the view", [&](std::string& b) {
        for (std::size_t i = 0; i < 3; ++i)
            put(b, c + 48 + 8 * i, field<double>(b, c + 24 + 8 * i) - field<double>(b, c + 8 * i));
    });
    with("no up", [&](std::string& b) {
        for (std::size_t i = 0; i < 3; ++i)
            put(b, c + 48 + 8 * i, 0.0);
    });
    // Finite but too far out: past the single precision of OpenGL's look-at,
    // or for the view the next cut builds, whose look-at lengths overflow or
    // whose matrix cannot be inverted.
    const auto camera_of = [&](const std::string& name, const Vec3d& eye, const Vec3d& centre,
                               const Vec3d& up) {
        with(name, [&](std::string& b) {
            for (std::size_t i = 0; i < 3; ++i) {
                put(b, c + 8 * i, eye[i]);
                put(b, c + 24 + 8 * i, centre[i]);
                put(b, c + 48 + 8 * i, up[i]);
            }
        });
    };
    camera_of("eye at 1e200", {1e200, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 1.0, 0.0});
    camera_of("centre at -1e300", {0.0, 0.0, 5.0}, {0.0, 0.0, -1e300}, {0.0, 1.0, 0.0});
    camera_of("eye and centre 2e308 apart", {0.0, 0.0, 1.5e308}, {0.0, 0.0, -1.5e308},
              {0.0, 1.0, 0.0});
    camera_of("up of 1e300", {0.0, 0.0, 5.0}, {0.0, 0.0, 0.0}, {1e300, 1e300, 0.0});
    camera_of("a near view 1e200 out", {1e200, 0.0, 1.0}, {1e200, 0.0, 0.0}, {0.0, 1.0, 0.0});
    camera_of("up of 1e39", {0.0, 0.0, 5.0}, {0.0, 0.0, 0.0}, {0.0, 1e39, 0.0});
    camera_of("a view 1e20 out that cannot be inverted", {1e20, 1e20, 1e20},
              {1e20, 1e20, 1e20 - 1e10}, {0.0, 1.0, 0.0});

    const CutParam pristine = param_with_stroke(5);
    Tamb::Camera pristineCamera;
    const std::string before = snapshot(pristine, pristineCamera);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CutParam p = pristine;
        Tamb::Camera cam = pristineCamera;
        EXPECT_FALSE(load_bytes(p, cam, k.bytes));
        EXPECT_EQ(snapshot(p, cam), before);
    }
}

TEST(CutFile, FarButSoundCamerasLoad) {
    const Tamb::GLViewer lens;
    for (const double far : {1e6, 1e30}) {
        SCOPED_TRACE(far);
        Tamb::Camera saved;
        saved.eye = {far, 0.0, 1.0};
        saved.center = {far, 0.0, 0.0};
        CutParam p;
        Tamb::Camera c;
        ASSERT_TRUE(load_bytes(p, c, bytes_of(param_with_stroke(2), saved)));
        EXPECT_EQ(c.eye, saved.eye);
        EXPECT_TRUE(Tamb::ViewProjection::defines_view(c, lens));
    }
}

TEST(CutFile, ModeZeroWithAShortStrokeLoadsButDoesNotCut) {
    CutParam saved;
    saved.stroke = {{1.0, 1.0}, {2.0, 2.0}};
    CutParam p;
    Tamb::Camera c;
    ASSERT_TRUE(load_bytes(p, c, bytes_of(saved, camera())));
    EXPECT_EQ(c.eye, camera().eye);
    EXPECT_FALSE(p.can_cut());
}

// The file functions, with the viewer on the test context so that applying
// the camera reaches OpenGL.
class CutFileOnDisk : public Tamb::testing::GLContextTest {
  protected:
    void SetUp() override {
        GLContextTest::SetUp();
        window = std::make_unique<Tamb::testing::TestViewerWindow>(200, 160, context);
        ASSERT_TRUE(viewer.init(window.get()));
        viewer.resize(window->width, window->height);
        dir = fs::temp_directory_path() / ("lumivo_cutinfo_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_COLOR_MATERIAL);
    }
    static std::string contents(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::unique_ptr<Tamb::testing::TestViewerWindow> window;
    Tamb::GLViewer viewer;
    fs::path dir;
};

TEST_F(CutFileOnDisk, SaveThenLoadRestoresTheViewExactly) {
    const std::string path = (dir / "a.cutinfo").string();
    const CutParam saved = param_with_stroke(4);
    ASSERT_TRUE(save_cut_file(path, saved, camera()));
    EXPECT_EQ(contents(path), bytes_of(saved, camera()));

    CutParam loaded;
    Tamb::testing::ConsoleCapture console;
    ASSERT_TRUE(load_cut_file(path, loaded, viewer));
    EXPECT_EQ(console.out(), "");
    EXPECT_EQ(bytes_of(loaded, viewer.camera), bytes_of(saved, camera()));
    // The camera reached OpenGL: the viewer's projection agrees with the
    // plain-maths one of the loaded camera.
    const Tamb::ViewProjection plain = Tamb::ViewProjection::of(viewer);
    for (const Vec3d& p : {Vec3d(4.0, 5.0, 6.5), Vec3d(3.0, 6.0, 5.0), Vec3d(5.0, 4.5, 7.0)}) {
        const Vec3d gl = viewer.project(p);
        const Vec3d mine = plain.project(p);
        EXPECT_NEAR(gl[0], mine[0], 1e-3);
        EXPECT_NEAR(gl[1], mine[1], 1e-3);
        EXPECT_NEAR(gl[2], mine[2], 1e-5);
    }
    const Vec3d far = viewer.unproject(37.0, 121.0);
    const Vec3d farMine = plain.unproject(37.0, 121.0);
    // The far plane is 10^6 times farther than the near one, so OpenGL's float
    // matrices place the point itself loosely; its direction from the eye
    // (what the fan uses) agrees.
    Vec3d ray = far - viewer.camera.eye, rayMine = farMine - viewer.camera.eye;
    ray.normalize();
    rayMine.normalize();
    EXPECT_NEAR(Tamb::length(ray - rayMine), 0.0, 1e-5);
    const Vec3d back = plain.project(farMine);
    EXPECT_NEAR(back[0], 37.0, 1e-6);
    EXPECT_NEAR(back[1], 121.0, 1e-6);
}

TEST_F(CutFileOnDisk, FailuresPrintTheirLineAndChangeNothing) {
    const CutParam pristine = param_with_stroke(2);
    const Tamb::Camera before = viewer.camera;
    {
        const std::string path = (dir / "missing.cutinfo").string();
        CutParam p = pristine;
        Tamb::testing::ConsoleCapture console;
        EXPECT_FALSE(load_cut_file(path, p, viewer));
        EXPECT_EQ(console.out(), "Couldn't open file: " + path + "\n");
        EXPECT_EQ(bytes_of(p, viewer.camera), bytes_of(pristine, before));
    }
    const std::string valid = bytes_of(param_with_stroke(2), camera());
    std::string farEye = valid;
    put(farEye, 8 + 32, 1e200);
    const auto write = [&](const std::string& name, const std::string& bytes) {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    // Only regular files are opened: a FIFO would block, /dev/zero never end.
    Tamb::testing::check_each_special_file(
        Tamb::testing::special_files(dir.string(), "cutinfo"), [&](const Tamb::testing::SpecialFile& file) {
            CutParam p = pristine;
            Tamb::testing::ConsoleCapture console;
            EXPECT_FALSE(load_cut_file(file.path, p, viewer));
            EXPECT_EQ(console.out(), Tamb::testing::refusal_line(file, "Couldn't read cut file: "));
            EXPECT_EQ(bytes_of(p, viewer.camera), bytes_of(pristine, before));
        });
    struct Case {
        const char* name;
        std::string path;
        const char* line;
    };
    const Case cases[] = {
        {"short", write("short.cutinfo", valid.substr(0, 100)), "Couldn't read cut file: "},
        {"a trailing byte", write("long.cutinfo", valid + '\0'), "Couldn't read cut file: "},
        {"eye at 1e200", write("far.cutinfo", farEye), "Couldn't read cut file: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutParam p = pristine;
        Tamb::testing::ConsoleCapture console;
        EXPECT_FALSE(load_cut_file(c.path, p, viewer));
        EXPECT_EQ(console.out(), c.line + c.path + "\n");
        EXPECT_EQ(bytes_of(p, viewer.camera), bytes_of(pristine, before));
    }
    {
        const std::string path = (dir / "no" / "such" / "dir.cutinfo").string();
        Tamb::testing::ConsoleCapture console;
        EXPECT_FALSE(save_cut_file(path, pristine, before));
        EXPECT_EQ(console.out(), "Couldn't open file: " + path + "\n");
        EXPECT_FALSE(fs::exists(path));
    }
}

} // namespace
