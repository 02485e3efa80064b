#include "app/qt_pmvc_contexts.h"

#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtOpenGLWidgets/QOpenGLWidget>

#include <mutex>

namespace {

// The workers' contexts join the view's share group on their own threads,
// all at once when a pool starts; joining and leaving the group go one at a
// time, since the platform's set-up of shared contexts is not known to be
// safe when several threads do it together.
std::mutex& share_group_mutex() {
    static std::mutex mutex;
    return mutex;
}

class QtPmvcContext : public PmvcWorkerContext {
  public:
    QtPmvcContext(QOpenGLContext* share, const QSurfaceFormat& format)
        : share_(share), format_(format) {
        surface_ = std::make_unique<QOffscreenSurface>();
        surface_->setFormat(format);
        surface_->create();
    }

    bool valid() const { return surface_->isValid(); }

    bool makeCurrent() override {
        if (!context_) {
            const std::lock_guard<std::mutex> lock(share_group_mutex());
            context_ = std::make_unique<QOpenGLContext>();
            context_->setFormat(format_);
            context_->setShareContext(share_);
            // Without sharing the worker would not see the scene's buffers.
            if (!context_->create() || !QOpenGLContext::areSharing(context_.get(), share_)) {
                context_.reset();
                return false;
            }
        }
        return context_->makeCurrent(surface_.get());
    }

    void release() override {
        if (!context_)
            return;
        const std::lock_guard<std::mutex> lock(share_group_mutex());
        context_->doneCurrent();
        context_.reset();
    }

  private:
    QOpenGLContext* share_;
    QSurfaceFormat format_;
    std::unique_ptr<QOffscreenSurface> surface_;
    std::unique_ptr<QOpenGLContext> context_;
};

} // namespace

std::vector<std::unique_ptr<PmvcWorkerContext>> QtPmvcContexts::make(int count) {
    std::vector<std::unique_ptr<PmvcWorkerContext>> made;
    QOpenGLContext* share = view_.context();
    // Contexts made on other threads need the platform's support.
    if (share == nullptr || !share->isValid() || !QOpenGLContext::supportsThreadedOpenGL())
        return made;
    for (int i = 0; i < count; ++i) {
        auto context = std::make_unique<QtPmvcContext>(share, share->format());
        if (!context->valid())
            break;
        made.push_back(std::move(context));
    }
    return made;
}
