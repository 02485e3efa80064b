#include "app/first_frame.h"

#include <memory>

#include <QtOpenGLWidgets/QOpenGLWidget>
#include <QtWidgets/QWidget>

#include "app/core_bridge.h"

void finish_gl_startup_after_first_frame(QWidget& window) {
    auto* view = window.findChild<QOpenGLWidget*>();
    if (!view)
        return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(view, &QOpenGLWidget::frameSwapped, view, [view, connection] {
        QObject::disconnect(*connection);
        if (!view->context())
            return;
        view->makeCurrent();
        view_gl_first_frame_shown();
        view->doneCurrent();
    });
}
