/*
 * Runs PmvcTarget::evaluate on several threads, each with its own context. The constructor starts
 * one thread per context and waits until each has set up; those that succeeded form ready_.
 * evaluate writes each ready worker's range under the mutex, sets pending_ to their number and
 * bumps generation_ to wake the threads. Each thread works its range, decrements pending_ and
 * signals done_, and evaluate returns when pending_ is 0. The destructor sets stopping_ and joins
 * every thread.
 */
#include <GL/glew.h>

#include "browsing/interior/pmvc_worker_pool.h"

#include <algorithm>
#include <utility>

#include "browsing/interior/pmvc_target.h"
#include "browsing/interior/pmvc_workers.h"

struct PmvcWorkerPool::Worker {
    std::unique_ptr<PmvcWorkerContext> context;
    PmvcTarget target;
    std::thread thread;
    // Set by the thread once its set-up ended, and whether it worked.
    bool started = false;
    bool ready = false;
    // The current job: a range of the points and where its colours go.
    const Tamb::Vec3d* points = nullptr;
    const double* nears = nullptr;
    std::size_t count = 0;
    Tamb::Vec3d* out = nullptr;
};

PmvcWorkerPool::PmvcWorkerPool(PmvcWorkerFactory& factory, int count, int targetSide) {
    // Null contexts are dropped, so there can be fewer workers than count.
    std::vector<std::unique_ptr<PmvcWorkerContext>> contexts = factory.make(std::max(0, count));
    for (std::unique_ptr<PmvcWorkerContext>& context : contexts) {
        if (!context)
            continue;
        auto worker = std::make_unique<Worker>();
        worker->context = std::move(context);
        workers_.push_back(std::move(worker));
    }
    // Threads start only once workers_ is complete; each keeps a pointer to its heap-held Worker.
    for (const std::unique_ptr<Worker>& worker : workers_) {
        Worker* w = worker.get();
        w->thread = std::thread([this, w, targetSide] { run(*w, targetSide); });
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // With no workers all_of is true and nothing is waited for.
    done_.wait(lock, [this] {
        return std::all_of(workers_.begin(), workers_.end(),
                           [](const auto& w) { return w->started; });
    });
    for (const std::unique_ptr<Worker>& worker : workers_)
        if (worker->ready)
            ready_.push_back(worker.get());
}

PmvcWorkerPool::~PmvcWorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (const std::unique_ptr<Worker>& worker : workers_)
        if (worker->thread.joinable())
            worker->thread.join();
}

void PmvcWorkerPool::run(Worker& worker, int targetSide) {
    const bool current = worker.context->makeCurrent();
    // A worker's targets are made as it starts, in its own thread (the
    // view's by its first compute); it reports nothing.
    bool ok = current && worker.target.init(targetSide, nullptr);
    if (ok) {
        ok = worker.target.make_targets();
        // Back to the context's default framebuffer, since make_targets and evaluate leave theirs
        // bound.
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
    unsigned long seen = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        worker.started = true;
        worker.ready = ok;
        // seen starts at the current generation, so only a later bump wakes the worker.
        seen = generation_;
    }
    done_.notify_all();
    while (ok) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_)
                break;
            seen = generation_;
        }
        // An empty range still decrements pending_, which counts every ready worker.
        if (worker.count > 0) {
            worker.target.evaluate(*input_, worker.points, worker.nears, worker.count, worker.out);
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --pending_;
        }
        done_.notify_all();
    }
    // Only a worker whose context became current frees GL objects; a failed worker skips the loop
    // and still releases its context.
    if (current) {
        worker.target.deinit();
        glFinish();
    }
    worker.context->release();
}

void PmvcWorkerPool::evaluate(const PmvcInput& input, PmvcDrawing drawing,
                              const Tamb::Vec3d* points, const double* nears, std::size_t n,
                              Tamb::Vec3d* out) {
    // With no ready worker, out is left untouched.
    if (ready_.empty() || n == 0)
        return;
    // Ceiling division: n = 10 over 4 workers gives share 3 and ranges 0-3, 3-6, 6-9 and 9-10,
    // while n = 2 gives counts 1, 1, 0 and 0.
    const std::size_t share = (n + ready_.size() - 1) / ready_.size();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        input_ = &input;
        for (std::size_t i = 0; i < ready_.size(); ++i) {
            const std::size_t first = std::min(i * share, n);
            Worker& worker = *ready_[i];
            worker.points = points + first;
            worker.nears = nears + first;
            worker.out = out + first;
            worker.count = std::min(first + share, n) - first;
            worker.target.drawing = drawing;
        }
        pending_ = static_cast<int>(ready_.size());
        ++generation_;
    }
    wake_.notify_all();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
}
