#pragma once
// The interior colours on the graphics card, for the view's context: the
// view's PmvcTarget, made by gl_init, and the worker contexts that share the
// work once a factory is set (pmvc_workers.h). Construction makes no OpenGL
// call; gl_init and gl_deinit run with the view's context current. Not
// copyable: it owns the worker threads while they run. No GL header.

#include <memory>
#include <string>
#include <vector>

#include "browsing/interior/pmvc_target.h"
#include "util/vector.h"

namespace Tamb {
class GLViewer;
}

class PmvcWorkerFactory;
class PmvcWorkerPool;
struct PmvcInput;

class PmvcCard {
  public:
    // The render-target side is min(GL_MAX_TEXTURE_SIZE / 2, MaxTargetSide):
    // a larger target costs gigabytes and seconds to allocate for the same
    // colours, only fewer batches.
    static constexpr int MaxTargetSide = 4096;
    // Worker contexts: how many, and the side of each one's render targets
    // (smaller batches, a fraction of the memory).
    static constexpr int DefaultWorkers = 4;
    static constexpr int WorkerTargetSide = 1024;

    PmvcCard();
    ~PmvcCard();
    PmvcCard(const PmvcCard&) = delete;
    PmvcCard& operator=(const PmvcCard&) = delete;

    // Creates (or re-creates) the target's programs and solid-angle texture;
    // its render targets are made by the first compute, once per gl_init.
    // view, when given, is the view whose context compute makes current;
    // without one the caller keeps a context current. Prints
    // "GL_MAX_TEXTURE_SIZE: " and the queried value. A size that yields no
    // batch or a program that did not link is reported here and makes
    // compute refuse; a failed allocation or an incomplete framebuffer is
    // reported by the compute that made the targets, and by each after it.
    void gl_init(Tamb::GLViewer* view);
    // Also ends the worker contexts (the first compute after the next
    // gl_init starts them again).
    void gl_deinit();

    // See Pmvc::set_worker_factory.
    void set_worker_factory(PmvcWorkerFactory* factory, int count);
    int running_workers() const;

    // gl_init succeeded: compute can run (if its targets can be made).
    bool usable() const { return usable_; }
    // The view's context current, when there is a view.
    void make_current();

    // The colours of the points (in the scene's frame) into colours, NaN
    // where a point sees nothing, printing one "." per batch (one also for
    // no point); the view's context is current afterwards. Returns why
    // nothing was computed (colours untouched), or "" when it ran.
    std::string compute(const PmvcInput& input, const std::vector<Tamb::Vec3d>& points,
                        std::vector<Tamb::Vec3d>& colours);

    // The view's context's target.
    PmvcTarget& target() { return target_; }
    const PmvcTarget& target() const { return target_; }

    // The target side for a queried GL_MAX_TEXTURE_SIZE.
    static int target_side(int maxTextureSize);

  private:
    void start_workers();

    PmvcTarget target_;
    Tamb::GLViewer* view_ = nullptr;
    // gl_init ran (and gl_deinit has not since); usable_ says whether it worked.
    bool setUp_ = false;
    bool usable_ = false;
    PmvcWorkerFactory* factory_ = nullptr;
    int workerCount_ = DefaultWorkers;
    std::unique_ptr<PmvcWorkerPool> pool_;
};
