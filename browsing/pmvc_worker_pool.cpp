/*
 * Runs Pmvc evaluations on several threads, each with its own OpenGL context and its own Pmvc. The
 * constructor starts one thread per context the factory gives and blocks until each has ended its
 * set-up; only those whose set-up worked enter ready_. evaluate cuts the points into one
 * contiguous range per ready worker, publishes the ranges under mutex_ with a new generation_, and
 * blocks until pending_ is back to 0. Workers sleep on wake_ between jobs; the destructor sets
 * stopping_ and joins them.
 */
#include <GL/glew.h>

#include "browsing/pmvc_worker_pool.h"

#include <algorithm>
#include <utility>

#include "browsing/pmvc.h"
#include "browsing/pmvc_workers.h"

struct PmvcWorkerPool::Worker {
    std::unique_ptr<PmvcWorkerContext> context;
    Pmvc pmvc;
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
    std::vector<std::unique_ptr<PmvcWorkerContext>> contexts = factory.make(std::max(0, count));
    for (std::unique_ptr<PmvcWorkerContext>& context : contexts) {
        if (!context)
            continue;
        auto worker = std::make_unique<Worker>();
        worker->context = std::move(context);
        worker->pmvc.worker_ = true;
        workers_.push_back(std::move(worker));
    }
    for (const std::unique_ptr<Worker>& worker : workers_) {
        Worker* w = worker.get();
        // The threads start only once workers_ is complete, and each Worker lives on the heap, so
        // w stays valid for the whole life of its thread.
        w->thread = std::thread([this, w, targetSide] { run(*w, targetSide); });
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // ready_ is filled only after this wait, so it never holds a worker whose set-up is still
    // running.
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
    const bool ok = current && worker.pmvc.init_objects(targetSide);
    unsigned long seen = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        worker.started = true;
        worker.ready = ok;
        // Taking the current generation here makes the loop wait for the next evaluate rather than
        // act on one already counted.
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
        // A trailing worker can get count 0 (see evaluate) and still decrements pending_ below, or
        // evaluate would wait forever.
        if (worker.count > 0)
            worker.pmvc.evaluate(*scene_, worker.points, worker.nears, worker.count, worker.out);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --pending_;
        }
        done_.notify_all();
    }
    // A worker whose makeCurrent failed made no objects, so only its context is released.
    if (current) {
        worker.pmvc.gl_deinit();
        glFinish();
    }
    worker.context->release();
}

void PmvcWorkerPool::evaluate(const PmvcScene& scene, PmvcDrawing drawing,
                              const Tamb::Vec3d* points, const double* nears, std::size_t n,
                              Tamb::Vec3d* out) {
    if (ready_.empty() || n == 0)
        return;
    // Ceiling division. For example, n 10 over 3 workers gives share 4 and ranges 0–4, 4–8 and
    // 8–10 (count 2), while n 2 over 3 workers gives counts 1, 1 and 0.
    const std::size_t share = (n + ready_.size() - 1) / ready_.size();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        scene_ = &scene;
        for (std::size_t i = 0; i < ready_.size(); ++i) {
            const std::size_t first = std::min(i * share, n);
            Worker& worker = *ready_[i];
            worker.points = points + first;
            worker.nears = nears + first;
            worker.out = out + first;
            worker.count = std::min(first + share, n) - first;
            worker.pmvc.drawing = drawing;
        }
        pending_ = static_cast<int>(ready_.size());
        ++generation_;
    }
    wake_.notify_all();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
}
