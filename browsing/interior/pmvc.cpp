/*
 * Front for the interior colours: gl_init sets up the card and picks the evaluator, update_input
 * builds the input part that evaluator reads, and compute dispatches to the CPU evaluator or the
 * card. Any refusal turns every point white, and points whose colour comes back non-finite are
 * whitened and counted.
 */
#include <GL/glew.h>

#include "browsing/interior/pmvc.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>

#include "browsing/interior/pmvc_solid_angles.h"
#include "util/gl_viewer.h"

namespace {

using Tamb::Vec3d;

// A point that saw nothing (NaN) becomes white; the count goes to the console.
void whitenUnseen(std::vector<Vec3d>& result) {
    std::size_t unseen = 0;
    for (Vec3d& colour : result) {
        if (!Tamb::is_finite(colour)) {
            colour = Vec3d(1.0, 1.0, 1.0);
            ++unseen;
        }
    }
    if (unseen > 0)
        std::cout << "Pmvc::compute(): " << unseen << " of " << result.size()
                  << " points see no surface; they are white" << std::endl;
}

} // namespace

std::vector<float> Pmvc::solid_angle_table(int n) {
    return pmvc_solid_angle_table(n);
}

void Pmvc::gl_init(Tamb::GLViewer* view) {
    view_ = view;
    card_.gl_init(view);
    const GLubyte* renderer = glGetString(GL_RENDERER);
    const PmvcEvaluatorChoice choice =
        choose_pmvc_evaluator(reinterpret_cast<const char*>(renderer),
                              std::getenv(PmvcEvaluatorVariable));
    evaluator = choice.evaluator;
    std::cout << choice.line << std::endl;
}

void Pmvc::gl_deinit() {
    card_.gl_deinit();
}

void Pmvc::set_worker_factory(PmvcWorkerFactory* factory, int count) {
    card_.set_worker_factory(factory, count);
}

void Pmvc::update_input(PmvcInput& input, const std::vector<Surface>& surfaces,
                        const BoundingBox& box) {
    if (evaluator == PmvcEvaluator::Card) {
        // Without a usable card the input's card part stays unbuilt, so a later card compute
        // refuses with "the scene was not built".
        if (!card_.usable())
            return;
        card_.make_current();
    }
    input.update(surfaces, box, evaluator);
}

std::vector<Vec3d> Pmvc::compute(const PmvcInput& input, const std::vector<Vec3d>& points) {
    std::vector<Vec3d> colours;
    std::string refusal;
    if (evaluator == PmvcEvaluator::Cpu) {
        refusal = PmvcCpuEvaluator::refusal(input);
        if (refusal.empty()) {
            // The caller may rely on the view's context being current afterwards.
            if (view_ != nullptr)
                view_->makeCurrent();
            // The dots of the card's batches: its target's, or the largest one's.
            const PmvcTarget& card = target();
            int batchSize = card.batch().capacity();
            // A capacity of 0 means the view's target holds no batch, so the CPU uses the batch a
            // MaxTargetSide target would hold for the same N.
            if (batchSize == 0)
                batchSize = PmvcBatchGeometry::of(MaxTargetSide, card.N).capacity();
            colours = cpu_.compute(input, points, card.N, static_cast<std::size_t>(batchSize));
        }
    } else {
        refusal = card_.compute(input, points, colours);
    }
    if (!refusal.empty()) {
        std::cout << "Pmvc::compute(): " << refusal << "; " << points.size()
                  << " points coloured white" << std::endl;
        // One white colour per point, so the refused result still has one entry per point.
        return std::vector<Vec3d>(points.size(), Vec3d(1.0, 1.0, 1.0));
    }
    whitenUnseen(colours);
    return colours;
}
