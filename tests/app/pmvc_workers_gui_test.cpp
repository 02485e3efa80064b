// The interior colours on the shell's worker contexts: offscreen surfaces
// and contexts sharing the real view's, made current on worker threads.
#include <gtest/gtest.h>

#include "tests/app/main_window_fixture.h"
#include "tests/app/pmvc_workers_access.h"

namespace {

using PmvcWorkersWindowTest = MainWindowTest;

TEST_F(PmvcWorkersWindowTest, WorkerContextsShareTheViewsAndGiveItsColours) {
    showWindow();
    // More points than one worker's batch, so every worker renders several.
    const PmvcWorkersRun run = run_pmvc_with_and_without_workers(700);
    EXPECT_EQ(run.points, 700);
    EXPECT_GT(run.workers, 1);
    // Other window coordinates move the depths read back by float rounding.
    EXPECT_LE(run.largestDifference, 5e-5);
    // Red (the front colour) never leaks in: the workers cull as the view does.
    EXPECT_LE(run.largestError, 1e-4);
}

} // namespace
