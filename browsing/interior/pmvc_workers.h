#pragma once
// Worker OpenGL contexts for the interior colours. The card's vertex work of
// one context runs on one thread, so the card (PmvcCard::compute) spreads the
// sample points over a few extra contexts, each current on its own thread,
// while the calling thread waits. Every worker context shares its objects
// (the input's vertex and index buffers) with the view's context;
// framebuffers are not shared, so each worker holds a PmvcTarget of its own.
//
// The window system makes the contexts: the application with its toolkit,
// the tests with plain GLX. No OpenGL or toolkit header here.

#include <memory>
#include <vector>

// One context and the drawable it is made current with.
class PmvcWorkerContext {
  public:
    virtual ~PmvcWorkerContext() = default;

    // On the worker's own thread: makes the context current there (creating
    // it on first use when the window system wants it made on that thread).
    // False when that failed; the worker then does not take part.
    virtual bool makeCurrent() = 0;
    // On the worker's own thread, once its OpenGL objects are released and
    // before the thread ends: nothing is current on the thread afterwards.
    // The object itself is destroyed later on the thread that made it.
    virtual void release() = 0;
};

class PmvcWorkerFactory {
  public:
    virtual ~PmvcWorkerFactory() = default;

    // Up to count contexts sharing objects with the view's context, made on
    // the calling thread with the view's context current. Fewer, or none,
    // when the window system refuses more.
    virtual std::vector<std::unique_ptr<PmvcWorkerContext>> make(int count) = 0;
};
