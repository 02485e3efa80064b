/*
 * Supplies Pmvc with worker contexts, each a Worker that owns one GLSharedContext made from the
 * test program's main context. make() stops early when there is no main context or GLX refuses
 * another shared context, so it can return fewer than count workers, or none.
 */
#pragma once
// Pmvc's worker contexts for tests and benchmarks: GLX contexts sharing the
// test program's context (gl_test_context.h).

#include <memory>
#include <vector>

#include "browsing/interior/pmvc_workers.h"
#include "tests/support/gl_test_context.h"

namespace Tamb::testing {

class GlxPmvcWorkers : public PmvcWorkerFactory {
  public:
    std::vector<std::unique_ptr<PmvcWorkerContext>> make(int count) override {
        std::vector<std::unique_ptr<PmvcWorkerContext>> made;
        GLTestContext* main = GLTestContext::instance();
        for (int i = 0; main != nullptr && i < count; ++i) {
            std::unique_ptr<GLSharedContext> shared = main->makeSharedContext();
            if (!shared)
                break;
            made.push_back(std::make_unique<Worker>(std::move(shared)));
        }
        return made;
    }

  private:
    class Worker : public PmvcWorkerContext {
      public:
        explicit Worker(std::unique_ptr<GLSharedContext> shared) : shared_(std::move(shared)) {}
        // Both calls forward to the shared context and act on whichever thread calls them.
        bool makeCurrent() override { return shared_->makeCurrent(); }
        void release() override { shared_->doneCurrent(); }

      private:
        std::unique_ptr<GLSharedContext> shared_;
    };
};

} // namespace Tamb::testing
