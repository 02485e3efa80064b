// When the interior-colour input is built: only the part of the evaluator in
// use, on the first request, kept over further requests and over a new
// preparation of the same surfaces, rebuilt after a surface changes; a
// preparation of other surfaces drops it and frees the CPU scene, and an
// input that was dropped is refused.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browsing/cut/cut_context.h"
#include "browsing/interior/pmvc.h"
#include "browsing/interior/pmvc_cpu_scene.h"
#include "browsing/scene.h"
#include "tests/browsing/interior/pmvc_scenes.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"

namespace {

using Tamb::Vec3d;
using namespace pmvc_scenes;

using PmvcInputTest = Tamb::testing::GLContextTest;

std::size_t builds(const PmvcInput& input) {
    return input.cardBuilds + input.rayBuilds;
}

TEST_F(PmvcInputTest, EachEvaluatorBuildsItsOwnPartOnceWhileTheSurfacesStay) {
    struct Case {
        const char* name;
        PmvcEvaluator evaluator;
    };
    for (const Case& c : {Case{"CPU", PmvcEvaluator::Cpu}, Case{"card", PmvcEvaluator::Card}}) {
        SCOPED_TRACE(c.name);
        const bool cpu = c.evaluator == PmvcEvaluator::Cpu;
        Scene scene = sceneOf(sphere(1));
        CutContext cut;
        cut.prepare(scene);
        PmvcInput& input = cut.pmvcInput;
        EXPECT_FALSE(input.current(scene.surfaces, scene.box, c.evaluator));
        input.update(scene.surfaces, scene.box, c.evaluator);
        EXPECT_EQ(input.rayBuilds, cpu ? 1u : 0u);
        EXPECT_EQ(input.cardBuilds, cpu ? 0u : 1u);
        EXPECT_EQ(input.cpuScene != nullptr, cpu);
        EXPECT_EQ(input.card.vertexBuffer != 0, !cpu);
        EXPECT_TRUE(input.current(scene.surfaces, scene.box, c.evaluator));
        EXPECT_FALSE(input.current(scene.surfaces, scene.box, cpu ? PmvcEvaluator::Card : PmvcEvaluator::Cpu));

        // A second cut, and Browsing mode entered again on the same surfaces.
        input.update(scene.surfaces, scene.box, c.evaluator);
        cut.prepare(scene);
        EXPECT_TRUE(input.current(scene.surfaces, scene.box, c.evaluator));
        input.update(scene.surfaces, scene.box, c.evaluator);
        EXPECT_EQ(builds(input), 1u);

        // A changed colour is a changed surface.
        scene.surfaces[0].mesh.edit(Mesh0::VertexHandle(0)).backColor = Vec3d(0.0, 0.0, 0.0);
        EXPECT_FALSE(input.current(scene.surfaces, scene.box, c.evaluator));
        input.update(scene.surfaces, scene.box, c.evaluator);
        EXPECT_EQ(builds(input), 2u);
        EXPECT_TRUE(input.current(scene.surfaces, scene.box, c.evaluator));
    }
}

TEST_F(PmvcInputTest, OtherSurfacesDropTheInputAndADroppedInputIsRefused) {
    Scene scene = sceneOf(sphere(1));
    CutContext cut;
    cut.prepare(scene);
    PmvcInput& input = cut.pmvcInput;
    input.update(scene.surfaces, scene.box, PmvcEvaluator::Cpu);
    const std::weak_ptr<const PmvcCpuScene> rays = input.cpuScene;
    ASSERT_FALSE(rays.expired());

    // A new list or variation: replaced surfaces, prepared again.
    scene.surfaces = sceneOf(bumpy(sphere(1), 0.1)).surfaces;
    cut.prepare(scene);
    EXPECT_TRUE(rays.expired()) << "the old CPU scene is not kept beside the new surfaces";
    EXPECT_FALSE(input.current(scene.surfaces, scene.box, PmvcEvaluator::Cpu));
    Pmvc pmvc;
    pmvc.evaluator = PmvcEvaluator::Cpu;
    Tamb::testing::ConsoleCapture console;
    EXPECT_EQ(pmvc.compute(input, {Vec3d(0.0, 0.0, 0.0)}),
              std::vector<Vec3d>(1, Vec3d(1.0, 1.0, 1.0)));
    EXPECT_NE(console.out().find("the scene was not built"), std::string::npos) << console.out();

    // The CPU's part of changed surfaces does not outlive a card build.
    input.update(scene.surfaces, scene.box, PmvcEvaluator::Cpu);
    scene.surfaces[0].mesh.edit(Mesh0::VertexHandle(0)).frontColor = Vec3d(0.0, 0.0, 0.0);
    input.update(scene.surfaces, scene.box, PmvcEvaluator::Card);
    EXPECT_EQ(input.cpuScene, nullptr);
    EXPECT_FALSE(input.raysCurrent);
    EXPECT_TRUE(input.current(scene.surfaces, scene.box, PmvcEvaluator::Card));
}

TEST(PmvcUpdateInput, BuildsForTheEvaluatorInUseAndNotForACardWithoutASetUp) {
    Scene scene = sceneOf(sphere(1));
    CutContext cut;
    cut.prepare(scene);
    Pmvc& pmvc = cut.pmvc;
    PmvcInput& input = cut.pmvcInput;
    // Without gl_init the card has no set-up (and no context is needed).
    pmvc.evaluator = PmvcEvaluator::Card;
    pmvc.update_input(input, scene.surfaces, scene.box);
    EXPECT_EQ(builds(input), 0u);
    pmvc.evaluator = PmvcEvaluator::Cpu;
    pmvc.update_input(input, scene.surfaces, scene.box);
    EXPECT_EQ(input.rayBuilds, 1u);
    EXPECT_EQ(input.cardBuilds, 0u);
    pmvc.update_input(input, scene.surfaces, scene.box);
    EXPECT_EQ(input.rayBuilds, 1u);
}

} // namespace
