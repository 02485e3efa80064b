#pragma once
// Pmvc's worker contexts made with Qt (browsing/interior/pmvc_workers.h): for each
// worker an offscreen surface, made here on the GUI thread, and a context
// sharing the view's, made on the worker's own thread when it first becomes
// current there (Qt ties a context to the thread that made it) and destroyed
// there again by release. No OpenGL header here or in the .cpp.

#include <memory>
#include <vector>

#include "browsing/interior/pmvc_workers.h"

class QOpenGLWidget;

class QtPmvcContexts : public PmvcWorkerFactory {
  public:
    // The view must outlive the factory's contexts; the application ends
    // them before the view's context goes away.
    explicit QtPmvcContexts(QOpenGLWidget& view) : view_(view) {}

    std::vector<std::unique_ptr<PmvcWorkerContext>> make(int count) override;

  private:
    QOpenGLWidget& view_;
};
