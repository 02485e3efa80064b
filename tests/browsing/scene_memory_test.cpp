// The memory Browsing's preparation allocates: a blurred surface is split
// with one copy of its mesh (the back shell), the front shell being the mesh
// itself; surfaces without blur are not copied at all, and those a blurred
// one precedes are relocated one at a time. This program counts every
// operator new of the process for that.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include "browsing/scene.h"
#include "tests/support/test_meshes.h"

namespace {

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

// Each block carries its size in front, so that delete can count it back.
constexpr std::size_t Header = alignof(std::max_align_t);

void* counted_new(std::size_t n) {
    void* block = std::malloc(n + Header);
    if (!block)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = n;
    const std::size_t now = liveBytes.fetch_add(n) + n;
    std::size_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(block) + Header;
}

void counted_delete(void* p) {
    if (!p)
        return;
    void* block = static_cast<char*>(p) - Header;
    liveBytes.fetch_sub(*static_cast<std::size_t*>(block));
    std::free(block);
}

} // namespace

void* operator new(std::size_t n) {
    return counted_new(n);
}
void* operator new[](std::size_t n) {
    return counted_new(n);
}
void operator delete(void* p) noexcept {
    counted_delete(p);
}
void operator delete[](void* p) noexcept {
    counted_delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    counted_delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    counted_delete(p);
}

namespace {

// What a copy of the mesh allocates.
std::size_t copy_bytes(const Mesh0& mesh) {
    const std::size_t before = liveBytes.load();
    const Mesh0 copy(mesh);
    return liveBytes.load() - before;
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
        const std::size_t before = liveBytes.load();
        peakBytes.store(before);
        scene.prepare();
        const std::size_t peak = peakBytes.load() - before;
        // Slack for the small records the preparation makes.
        EXPECT_LE(static_cast<double>(peak), (c.copies + 0.1) * static_cast<double>(largest))
            << peak << " bytes at the peak, " << largest << " a copy";
        const std::size_t blurredCount =
            static_cast<std::size_t>(std::count(c.blurred.begin(), c.blurred.end(), true));
        EXPECT_EQ(scene.surfaces.size(), c.blurred.size() + blurredCount);
    }
}

} // namespace
