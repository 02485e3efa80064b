#include "app/view.h"

#include <utility>

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QOpenGLContext>
#include <QtGui/qevent.h>

#include "app/app.h"
#include "app/core_bridge.h"
#include "app/message_overlay.h"
#include "app/state.h"
#include "app/view_input.h"

namespace {

Point pointOf(const QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    return {p.x(), p.y()};
}

State& currentState() {
    return current_state();
}

} // namespace

View::View(QWidget* parent) : QOpenGLWidget(parent), overlay_(new MessageOverlay(this)) {
    register_view(this);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a button held reach the States too.
    setMouseTracking(true);
}

View::~View() {
    shutdownGL();
    // The context outlives this part of the object; its destruction signal
    // must not come back to it.
    if (context())
        disconnect(context(), nullptr, this, nullptr);
    register_view(nullptr);
}

void View::makeCurrent() {
    QOpenGLWidget::makeCurrent();
}

void View::repaintNow() {
    // A child OpenGL widget's repaint() only schedules the composition, but the
    // modes rely on the frame being drawn before the request returns: draw it
    // now into the widget's framebuffer and let the toolkit show it.
    if (glReady_ && isVisible()) {
        QOpenGLWidget::makeCurrent();
        renderFrame();
        frameIsFresh_ = true;
    }
    update();
}

void View::renderFrame() {
    view_gl_paint();
    overlay_->setText(QString::fromStdString(currentState().message()));
}

int View::clientWidth() const {
    return static_cast<int>(width() * devicePixelRatioF());
}

int View::clientHeight() const {
    return static_cast<int>(height() * devicePixelRatioF());
}

unsigned View::defaultFramebuffer() const {
    return defaultFramebufferObject();
}

void View::initializeGL() {
    // Release the GL objects while the context still exists.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &View::shutdownGL,
            Qt::DirectConnection);
    glReady_ = view_gl_startup(this);
}

void View::shutdownGL() {
    if (!glReady_)
        return;
    QOpenGLWidget::makeCurrent();
    view_gl_shutdown();
    glReady_ = false;
    doneCurrent();
}

void View::resizeGL(int w, int h) {
    const qreal dpr = devicePixelRatioF();
    view_gl_resize(static_cast<int>(w * dpr), static_cast<int>(h * dpr));
}

void View::paintGL() {
    // The frame drawn by repaintNow is still in the framebuffer.
    if (std::exchange(frameIsFresh_, false))
        return;
    if (glReady_) {
        renderFrame();
    } else {
        overlay_->setText(QString::fromStdString(currentState().message()));
    }
}

void View::resizeEvent(QResizeEvent* event) {
    QOpenGLWidget::resizeEvent(event);
    overlay_->setGeometry(rect());
}

bool View::acceptsInput() const {
    return !input_blocked();
}

void View::recordButtons(const QMouseEvent* event) const {
    // From the buttons the event reports, so a release swallowed elsewhere
    // (a modal dialog) cannot leave a flag stuck.
    const Qt::MouseButtons held = event->buttons();
    record_mouse_buttons(held.testFlag(Qt::LeftButton), held.testFlag(Qt::RightButton),
                         held.testFlag(Qt::MiddleButton));
}

void View::mousePressEvent(QMouseEvent* event) {
    dispatchButton(event, true);
}

void View::mouseReleaseEvent(QMouseEvent* event) {
    dispatchButton(event, false);
}

void View::dispatchButton(QMouseEvent* event, bool down) {
    recordButtons(event);
    if (!acceptsInput())
        return;
    const unsigned flags = qt_mouse_flags(event->buttons(), event->modifiers());
    const Point p = pointOf(event);
    makeCurrent();
    State& state = currentState();
    switch (event->button()) {
    case Qt::LeftButton:
        down ? state.OnLButtonDown(flags, p) : state.OnLButtonUp(flags, p);
        break;
    case Qt::RightButton:
        down ? state.OnRButtonDown(flags, p) : state.OnRButtonUp(flags, p);
        break;
    case Qt::MiddleButton:
        down ? state.OnMButtonDown(flags, p) : state.OnMButtonUp(flags, p);
        break;
    default:
        return;
    }
    emit stateEventHandled();
}

void View::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only the left button has a double-click of its own; for the others the
    // second click is an ordinary press so no press is lost.
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    recordButtons(event);
    if (!acceptsInput())
        return;
    makeCurrent();
    currentState().OnLButtonDblClk(qt_mouse_flags(event->buttons(), event->modifiers()),
                                   pointOf(event));
    emit stateEventHandled();
}

void View::mouseMoveEvent(QMouseEvent* event) {
    recordButtons(event);
    if (!acceptsInput())
        return;
    makeCurrent();
    currentState().OnMouseMove(qt_mouse_flags(event->buttons(), event->modifiers()),
                               pointOf(event));
    emit stateEventHandled();
}

void View::wheelEvent(QWheelEvent* event) {
    // The wheel reaches no State.
    event->accept();
}

void View::keyPressEvent(QKeyEvent* event) {
    // Alt combinations (and F10) belong to the window's menus.
    const unsigned vk = qt_key_to_vk(event->key());
    if (!acceptsInput() || vk == 0 || vk == VK_F10 ||
        event->modifiers().testFlag(Qt::AltModifier)) {
        QOpenGLWidget::keyPressEvent(event);
        return;
    }
    const unsigned flags = event->isAutoRepeat() ? KF_REPEAT_PREVIOUS_STATE : 0u;
    makeCurrent();
    currentState().OnKeyDown(vk, 1, flags);
    handle_view_keys(vk);
    emit stateEventHandled();
}

bool View::focusNextPrevChild(bool) {
    // Tab is a key of the modes (Next), not focus navigation.
    return false;
}

void View::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void View::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void View::dropEvent(QDropEvent* event) {
    if (!acceptsInput())
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    // Several files dropped at once are ignored, and so is anything not a local file.
    if (urls.size() != 1)
        return;
    const QString local = urls.front().toLocalFile();
    if (local.isEmpty())
        return;
    event->acceptProposedAction();
    const std::string path = QFile::encodeName(local).toStdString();
    drop_file_to_state(path);
    emit stateEventHandled();
}

void View::handle_view_keys(unsigned vk) {
    if (vk == VK_TAB && currentState().has_next())
        App::instance().OnStepNext();
}

void View::drop_file_to_state(const std::string& path) {
    makeCurrent();
    currentState().load(path, extension_of(path));
}
