#pragma once
// The interior colours: the colour at points inside the solid, interpolated
// from the coloured surfaces with positive mean value coordinates. This
// front chooses the evaluator at gl_init (the graphics card, pmvc_card.h, or
// ray casting on the CPU, pmvc_cpu_evaluator.h), prints the line that says
// which, and runs the one in use on its part of the input (pmvc_input.h).
//
// Construction makes no OpenGL call; gl_init and gl_deinit run with the
// view's context current. Not copyable: the card owns the worker threads
// while they run. One Pmvc lives in the CutContext, beside its input. No GL
// header: the card's OpenGL objects sit behind an opaque pointer.

#include <cstddef>
#include <vector>

#include "browsing/interior/pmvc_card.h"
#include "browsing/interior/pmvc_cpu_evaluator.h"
#include "browsing/interior/pmvc_evaluator_choice.h"
#include "browsing/interior/pmvc_input.h"
#include "browsing/interior/pmvc_target.h"
#include "util/vector.h"

namespace Tamb {
class GLViewer;
}

class PmvcWorkerFactory;

class Pmvc {
  public:
    static constexpr int MaxTargetSide = PmvcCard::MaxTargetSide;
    static constexpr int DefaultWorkers = PmvcCard::DefaultWorkers;
    static constexpr int WorkerTargetSide = PmvcCard::WorkerTargetSide;

    // Which evaluator compute uses; set by gl_init (choose_pmvc_evaluator).
    PmvcEvaluator evaluator = PmvcEvaluator::Card;

    // Sets up the card (PmvcCard::gl_init, which prints
    // "GL_MAX_TEXTURE_SIZE: " and the queried value), then chooses the
    // evaluator from GL_RENDERER and the environment and prints the line
    // that says which and why. The card's objects are made whichever is
    // chosen (a test may switch).
    void gl_init(Tamb::GLViewer* view = nullptr);
    // Also ends the worker contexts.
    void gl_deinit();

    // The window system's worker contexts of the card (not owned; null for
    // none). The workers start on the first compute that finds none
    // running; without a factory, or when no worker could start, the card
    // runs on the view's context alone. Setting a factory (or null) ends
    // running workers, so the application sets null before the view's
    // context goes away.
    void set_worker_factory(PmvcWorkerFactory* factory, int count = DefaultWorkers);
    // Workers that started and take part in compute (0 before the first compute).
    int running_workers() const { return card_.running_workers(); }

    // The input's part for the evaluator in use (PmvcInput::update), built
    // unless it is current: the CPU's part with no OpenGL call; the card's
    // in the view's context (made current here), and only after a gl_init
    // that succeeded, so that compute refuses a card without a set-up.
    void update_input(PmvcInput& input, const std::vector<Surface>& surfaces,
                      const BoundingBox& box);

    // One RGB colour per point, in order. Prints one "." per batch (one also
    // for no point). A point that sees no surface is white, counted in one
    // console line. When gl_init failed (for the card), or the part of the
    // input the evaluator reads is not current, the call prints why and
    // every colour is white. On the CPU a batch holds as many points as the
    // card's target would.
    std::vector<Tamb::Vec3d> compute(const PmvcInput& input,
                                     const std::vector<Tamb::Vec3d>& points);

    // The view's context's target of the card (its side, face size, drawing
    // and objects).
    PmvcTarget& target() { return card_.target(); }
    const PmvcTarget& target() const { return card_.target(); }
    PmvcBatchGeometry batch() const { return card_.target().batch(); }
    // gl_init succeeded: the card can run (if its targets can be made).
    bool usable() const { return card_.usable(); }

    // The solid angle of every cell of a cube face cut into n x n cells, row
    // major, in single precision; symmetric in both axes and the diagonal,
    // summing to 4 pi / 6.
    static std::vector<float> solid_angle_table(int n);
    // The target side for a queried GL_MAX_TEXTURE_SIZE.
    static int target_side(int maxTextureSize) { return PmvcCard::target_side(maxTextureSize); }

  private:
    PmvcCard card_;
    PmvcCpuEvaluator cpu_;
    Tamb::GLViewer* view_ = nullptr;
};
