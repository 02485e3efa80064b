#include "app/core.h"

#include <ctime>

#include "util/cholmod_common.h"
#include "util/random.h"

Core& Core::instance() {
    static Core core;
    return core;
}

Core::Core() {
    Tamb::startCholmod();
    Tamb::srand(static_cast<unsigned>(std::time(nullptr)));
}

void Core::set_view(View* newView) {
    view = newView;
    if (!newView)
        viewer.wnd = nullptr;
}

void Core::set_pmvc_workers(PmvcWorkerFactory* factory) {
    pmvcWorkers = factory;
    if (!factory)
        cut.pmvc.set_worker_factory(nullptr);
}

// CHOLMOD first, then the members in reverse; no OpenGL call (the context is gone).
Core::~Core() {
    Tamb::finishCholmod();
}
