// The interior colours on the shell's worker contexts: offscreen surfaces
// and contexts sharing the real view's, made current on worker threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/core.h"
#include "app/gl_startup.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/pmvc_sphere.h"

namespace {

using PmvcWorkersWindowTest = MainWindowTest;
using Tamb::Vec3d;

// Colours of points inside a closed sphere (back colour linear in position),
// once on the view's context alone and once with the shell's worker contexts.
TEST_F(PmvcWorkersWindowTest, WorkerContextsShareTheViewsAndGiveItsColours) {
    showWindow();
    Core& core = Core::instance();
    core.viewer.makeCurrent();
    // Its programs come after the view's first frame; a computation asks first.
    ensure_pmvc();
    const Scene scene = Tamb::testing::scene_of(Tamb::testing::colour_sphere(16, 32));
    PmvcInput input;
    input.build(scene.surfaces, scene.box);
    // More points than one worker's batch, so every worker renders several.
    const std::vector<Vec3d> points = Tamb::testing::ball_points(700, 0.6);
    Pmvc& pmvc = core.cut.pmvc;
    // The card's workers, whichever evaluator the renderer gave the program.
    const PmvcEvaluator chosen = pmvc.evaluator;
    pmvc.evaluator = PmvcEvaluator::Card;
    pmvc.set_worker_factory(nullptr);
    const std::vector<Vec3d> alone = pmvc.compute(input, points);
    pmvc.set_worker_factory(core.pmvcWorkers);
    const std::vector<Vec3d> shared = pmvc.compute(input, points);
    const int workers = pmvc.running_workers();
    pmvc.evaluator = chosen;

    ASSERT_EQ(alone.size(), 700u);
    ASSERT_EQ(shared.size(), 700u);
    EXPECT_GT(workers, 1);
    double largestDifference = 0;
    double largestError = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            largestDifference = std::max(largestDifference, std::abs(alone[i][c] - shared[i][c]));
            largestError =
                std::max(largestError, std::abs(shared[i][c] - (0.5 * points[i][c] + 0.5)));
        }
    }
    // Other window coordinates move the depths read back by float rounding.
    EXPECT_LE(largestDifference, 5e-5);
    // Red (the front colour) never leaks in: the workers cull as the view does.
    EXPECT_LE(largestError, 1e-4);
}

} // namespace
