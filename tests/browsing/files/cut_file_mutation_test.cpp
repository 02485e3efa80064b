// Randomized damage of valid ".cutinfo" bodies fed to the reader and the file
// loader, which this
// program compiles itself with the address and undefined-behaviour
// sanitizers: a read past the end, a wild allocation or an unset value fails
// it. A refused body must leave the parameters and the camera as they were;
// an accepted one must hold only what the reader promises. Seeded.

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "tests/browsing/files/cut_file_fixtures.h"
#include "tests/support/byte_mutations.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/special_files.h"
#include "util/gl_viewer.h"
#include "util/random.h"
#include "util/view_projection.h"

namespace {

using namespace cut_file_fixtures;

// Rounds of damage in the reader test; the loader test below shadows this with its own, smaller
// count.
constexpr int Iterations = 4000;

using Tamb::testing::damage_bytes;
using Tamb::testing::pick;

// Applies one random damage to the body, with replacement integers and doubles drawn from the two
// tables; what the third argument's fields control rests with damage_bytes.
void mutate_once(std::string& bytes) {
    static const std::int32_t ints[] = {-1, 0, 1, 2, 4, 5, 49, 50, 51, INT_MAX, INT_MIN, 1 << 28};
    // Non-finite, signed-zero and very large doubles, so that damaged camera and range fields
    // reach the reader's checks for finiteness.
    static const double values[] = {
        std::nan(""), std::numeric_limits<double>::infinity(), -0.0, 0.0, 1e308, -1.0, 1e200, 1e39,
        1e20};
    damage_bytes(bytes, ints, values, {40, true, 40});
}

// True only when none of the three components is NaN or infinite.
bool finite(const Tamb::Vec3d& v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

TEST(CutFileMutations, ReaderSurvivesDamageAndRefusesCleanly) {
    // A fixed seed makes every run damage the bytes the same way, so the iteration number in a
    // failure message reproduces it.
    Tamb::srand(20261216);
    // The source has 50 stroke points and the pristine parameters only 3, so a refusal that left
    // any part of the damaged body in p would change its snapshot.
    CutParam source = param_with_stroke(50);
    source.mode = 0;
    const std::string valid = bytes_of(source, camera());
    const CutParam pristine = param_with_stroke(3);
    const Tamb::Camera pristineCamera;
    const std::string untouched = snapshot(pristine, pristineCamera);
    int refused = 0;
    for (int i = 0; i < Iterations; ++i) {
        std::string bytes = valid;
        // Each round stacks 1 + pick(3) damages on a fresh copy of the valid body.
        const std::size_t mutations = 1 + pick(3);
        for (std::size_t k = 0; k < mutations; ++k)
            mutate_once(bytes);
        CutParam p = pristine;
        Tamb::Camera c = pristineCamera;
        // An accepted body must have the size the saved form has for the loaded stroke, a mode in
        // range and a finite camera that defines a view. Saving it again must give back exactly
        // the damaged bytes, so the reader changed nothing silently.
        if (load_bytes(p, c, bytes)) {
            ASSERT_EQ(bytes.size(), 112 + 16 * p.stroke.size()) << "iteration " << i;
            ASSERT_TRUE(p.mode >= 0 && p.mode < CutParam::ModeCount) << "iteration " << i;
            ASSERT_TRUE(finite(c.eye) && finite(c.center) && finite(c.up)) << "iteration " << i;
            ASSERT_TRUE(Tamb::ViewProjection::defines_view(c, Tamb::GLViewer()))
                << "iteration " << i;
            ASSERT_EQ(bytes_of(p, c), bytes) << "iteration " << i;
            continue;
        }
        ++refused;
        // A refused load must leave both p and c at their pristine values.
        ASSERT_EQ(snapshot(p, c), untouched) << "iteration " << i;
    }
    // Unless more than a quarter of the rounds are refused, the damage seldom reaches the reader's
    // checks.
    EXPECT_GT(refused, Iterations / 4);
}

// The file loader over the same damage, after paths that are no regular
// file: each refusal prints its line and leaves the parameters and the
// viewer's camera as they were.
class CutFileLoadMutations : public Tamb::testing::GLContextTest {
  protected:
    void SetUp() override {
        GLContextTest::SetUp();
        // The process id in the name keeps concurrent runs from sharing the file; TearDown removes
        // the whole directory.
        dir = std::filesystem::temp_directory_path() /
              ("lumivo_cut_mutations_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const std::string& bytes) const {
        const std::string path = (dir / "m.cutinfo").string();
        // Truncation stops a shorter body from keeping the tail of the previous one, since every
        // round reuses this path.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }
    std::filesystem::path dir;
};

TEST_F(CutFileLoadMutations, LoadRefusesCleanlyWithItsLine) {
    constexpr int Iterations = 1000;
    Tamb::srand(1216);
    CutParam source = param_with_stroke(50);
    source.mode = 0;
    const std::string valid = bytes_of(source, camera());
    const CutParam pristine = param_with_stroke(3);
    Tamb::GLViewer viewer;
    const Tamb::Camera pristineCamera = viewer.camera;
    const std::string untouched = snapshot(pristine, pristineCamera);
    Tamb::testing::ConsoleCapture console;
    // Each path that is no regular file must be refused with its refusal line and leave the
    // parameters and camera unchanged.
    Tamb::testing::check_each_special_file(
        Tamb::testing::special_files(dir.string(), "cutinfo"), [&](const Tamb::testing::SpecialFile& file) {
            CutParam p = pristine;
            // Clearing first means console.out holds only this load's output.
            console.clear();
            ASSERT_FALSE(load_cut_file(file.path, p, viewer));
            ASSERT_EQ(console.out(), Tamb::testing::refusal_line(file, "Couldn't read cut file: "));
            ASSERT_EQ(snapshot(p, viewer.camera), untouched);
        });
    int refused = 0;
    for (int i = 0; i < Iterations; ++i) {
        std::string bytes = valid;
        for (std::size_t k = 1 + pick(3); k > 0; --k)
            mutate_once(bytes);
        const std::string path = write(bytes);
        CutParam p = pristine;
        viewer.camera = pristineCamera;
        console.clear();
        if (load_cut_file(path, p, viewer)) {
            ASSERT_EQ(bytes_of(p, viewer.camera), bytes) << "iteration " << i;
            continue;
        }
        ++refused;
        // A refusal prints exactly one line, which names the path.
        ASSERT_EQ(console.out(), "Couldn't read cut file: " + path + "\n") << "iteration " << i;
        ASSERT_EQ(snapshot(p, viewer.camera), untouched) << "iteration " << i;
    }
    EXPECT_GT(refused, Iterations / 4);
}

} // namespace
