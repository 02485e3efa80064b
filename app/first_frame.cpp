#include "app/first_frame.h"

#include <QtOpenGLWidgets/QOpenGLWidget>
#include <QtWidgets/QWidget>

#include "app/core_bridge.h"

void finish_gl_startup_after_first_frame(QWidget& window) {
    auto* view = window.findChild<QOpenGLWidget*>();
    if (!view)
        return;
    // Every frame asks, so a re-created context is finished too; only a
    // frame with work left makes the view's context current.
    QObject::connect(view, &QOpenGLWidget::frameSwapped, view, [view] {
        if (!view_gl_first_frame_pending() || !view->context())
            return;
        view->makeCurrent();
        view_gl_first_frame_shown();
        view->doneCurrent();
    });
}
