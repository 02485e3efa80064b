/*
 * Runs the card's interior-colour computation twice over one sphere scene and one set of ball
 * points: first with no worker factory, then with Core's workers. It then measures how much the
 * two runs differ, and how far the worker run lies from 0.5·p + 0.5 per channel. The viewer's
 * context is made current first, and the evaluator chosen before is put back before returning.
 */
#include <GL/glew.h>

#include "tests/app/pmvc_workers_access.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/core.h"
#include "app/gl_startup.h"
#include "tests/support/pmvc_sphere.h"

using Tamb::Vec3d;

PmvcWorkersRun run_pmvc_with_and_without_workers(int count) {
    Core& core = Core::instance();
    core.viewer.makeCurrent();
    // Its programs come after the view's first frame; a computation asks first.
    ensure_pmvc();
    const Scene scene = Tamb::testing::scene_of(Tamb::testing::colour_sphere(16, 32));
    PmvcScene input;
    input.build(scene);
    const std::vector<Vec3d> points = Tamb::testing::ball_points(count, 0.6);
    Pmvc& pmvc = core.cut.pmvc;
    // The card's workers, whichever evaluator the renderer gave the program.
    const PmvcEvaluator chosen = pmvc.evaluator;
    pmvc.evaluator = PmvcEvaluator::Card;
    pmvc.set_worker_factory(nullptr);
    const std::vector<Vec3d> alone = pmvc.compute(input, points);
    pmvc.set_worker_factory(core.pmvcWorkers);
    const std::vector<Vec3d> shared = pmvc.compute(input, points);
    PmvcWorkersRun run;
    run.workers = pmvc.running_workers();
    pmvc.evaluator = chosen;
    // Only the shorter result is compared, so a short run cannot be indexed past its end. The
    // caller can check run.points against the count it asked for.
    run.points = static_cast<int>(std::min(alone.size(), shared.size()));
    for (int i = 0; i < run.points; ++i) {
        for (int c = 0; c < 3; ++c) {
            run.largestDifference =
                std::max(run.largestDifference, std::abs(alone[i][c] - shared[i][c]));
            run.largestError =
                std::max(run.largestError, std::abs(shared[i][c] - (0.5 * points[i][c] + 0.5)));
        }
    }
    return run;
}
