#pragma once
// The worker threads of the card (PmvcCard::compute): one thread per worker
// context, alive from the first compute that wants them to the card's
// gl_deinit (or a new factory). Each thread keeps its context current and
// holds its own PmvcTarget (render targets, programs) made in that context. evaluate hands every
// worker a disjoint range of the points and returns when all are done; the
// threads never print (bar the OpenGL error checks) and touch nothing but
// their own range of the result.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "util/vector.h"

class PmvcWorkerContext;
class PmvcWorkerFactory;
struct PmvcInput;
enum class PmvcDrawing;

class PmvcWorkerPool {
  public:
    // Makes up to count contexts with the factory (the view's context is
    // current on the calling thread) and starts their threads; returns once
    // each has set up or failed. targetSide: side of each worker's targets.
    PmvcWorkerPool(PmvcWorkerFactory& factory, int count, int targetSide);
    // Each thread releases its objects and context, then is joined; the
    // contexts are destroyed on the calling thread.
    ~PmvcWorkerPool();
    PmvcWorkerPool(const PmvcWorkerPool&) = delete;
    PmvcWorkerPool& operator=(const PmvcWorkerPool&) = delete;

    // Workers that set up successfully.
    int size() const { return static_cast<int>(ready_.size()); }
    // The colours of n points (NaN where a point saw nothing), out[i] for
    // points[i] rendered with the near plane nears[i], over all ready
    // workers; blocks until every range is done.
    void evaluate(const PmvcInput& input, PmvcDrawing drawing, const Tamb::Vec3d* points,
                  const double* nears, std::size_t n, Tamb::Vec3d* out);

  private:
    struct Worker;
    void run(Worker& worker, int targetSide);

    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<Worker*> ready_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    // Bumped for every job; a worker works once per generation it sees.
    unsigned long generation_ = 0;
    int pending_ = 0;
    bool stopping_ = false;
    const PmvcInput* input_ = nullptr;
};
