// The memory Browsing's preparation allocates: a blurred surface is split
// with one copy of its mesh (the back shell), the front shell being the mesh
// itself; surfaces without blur are not copied at all, and those a blurred
// one precedes are relocated one at a time. This program counts every
// operator new of the process for that.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "browsing/scene.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/test_meshes.h"

namespace {

// What a copy of the mesh allocates.
std::size_t copy_bytes(const Mesh0& mesh) {
    const std::size_t before = Tamb::testing::live_bytes();
    const Mesh0 copy(mesh);
    return Tamb::testing::live_bytes() - before;
}

Mesh0 sphere(int stacks, bool blurred) {
    Mesh0 mesh = test_meshes::uv_sphere(stacks, 2 * stacks, 1.0, {.twoSided = blurred});
    mesh.hasBlur = blurred;
    for (const auto v : mesh.vertices())
        mesh.data(v).blur = blurred ? 0.01 : 0.0;
    return mesh;
}

TEST(ScenePrepareMemory, ABlurredSurfaceCostsOneCopyAndOthersNone) {
    struct Case {
        const char* name;
        // Per surface in order: blurred or not.
        std::vector<bool> blurred;
        // Records reserved beyond the surfaces (the loaders reserve one per
        // blurred surface).
        std::size_t room;
        // The largest allocation allowed, in copies of the largest mesh.
        double copies;
    };
    const std::vector<Case> cases = {
        {"one blurred surface, room reserved", {true}, 1, 1.0},
        {"one blurred surface, no room", {true}, 0, 1.0},
        {"blurred, then plain", {true, false}, 1, 1.0},
        {"plain, blurred, plain, no room", {false, true, false}, 0, 1.0},
        {"no blur", {false, false}, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.surfaces.reserve(c.blurred.size() + c.room);
        std::size_t largest = 0;
        for (const bool blurred : c.blurred) {
            scene.surfaces.emplace_back().mesh = sphere(40, blurred);
            largest = std::max(largest, copy_bytes(scene.surfaces.back().mesh));
        }
        ASSERT_GT(largest, 100000u);
        const Tamb::testing::PeakAbove counted;
        scene.prepare();
        const std::size_t peak = counted.bytes();
        // Slack for the small records the preparation makes.
        EXPECT_LE(static_cast<double>(peak), (c.copies + 0.1) * static_cast<double>(largest))
            << peak << " bytes at the peak, " << largest << " a copy";
        const std::size_t blurredCount =
            static_cast<std::size_t>(std::count(c.blurred.begin(), c.blurred.end(), true));
        EXPECT_EQ(scene.surfaces.size(), c.blurred.size() + blurredCount);
    }
}

} // namespace
