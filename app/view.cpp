#include "app/view.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QOpenGLContext>
#include <QtGui/qevent.h>

#include "app/app.h"
#include "app/core.h"
#include "app/core_bridge.h"
#include "app/message_overlay.h"
#include "app/qt_pmvc_contexts.h"
#include "app/state.h"
#include "app/view_input.h"

namespace {

State& currentState() {
    return *Core::instance().state;
}

} // namespace

View::View(QWidget* parent)
    : QOpenGLWidget(parent), overlay_(new MessageOverlay(this)), pmvcContexts_(std::make_unique<QtPmvcContexts>(*this)) {
    Core::instance().set_view(this);
    Core::instance().set_pmvc_workers(pmvcContexts_.get());
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a button held reach the States too.
    setMouseTracking(true);
    // The toolkit keeps the framebuffer's content between paints (every
    // frame clears it itself), so a frame drawn ahead of the paint survives it.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
}

View::~View() {
    shutdownGL();
    // The context outlives this part of the object; its destruction signal
    // must not come back to it.
    if (context())
        disconnect(context(), nullptr, this, nullptr);
    Core::instance().set_pmvc_workers(nullptr);
    Core::instance().set_view(nullptr);
}

Point View::devicePointOf(const QMouseEvent* event) const {
    // The toolkit reports logical pixels; the client size, the viewport and
    // every point the modes handle are device pixels.
    const QPointF p = event->position() * devicePixelRatioF();
    return {qRound(p.x()), qRound(p.y())};
}

void View::setCapture() {
    captured_ = true;
    if (isVisible())
        grabMouse();
}

void View::releaseCapture() {
    captured_ = false;
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

void View::makeCurrent() {
    // Whoever makes the context current may change what the next frame shows.
    frameDrawnAhead_ = false;
    QOpenGLWidget::makeCurrent();
}

void View::repaintNow() {
    // The modes rely on the frame being drawn before the request returns, and
    // each frame is drawn once: paintGL runs inside the toolkit's paint, so
    // the frame drawn is the one the window composes.
    frameDrawnAhead_ = false;
    if (!glReady_ || !isVisible()) {
        update();
        return;
    }
    // The message goes with the frame: set now, the overlay is painted and
    // composed in the same paint as the picture, not in a later one.
    overlay_->setText(QString::fromStdString(currentState().message()));
    const unsigned long paintedBefore = framesPainted_;
    repaint();
    if (framesPainted_ == paintedBefore && !paintingActive()) {
        // The toolkit turns a repaint into a posted update when its window was
        // composed less than a screen refresh ago, as it always was at a drag's
        // next mouse event. The view is marked dirty by now: the update
        // request, sent at once, paints and composes it, and the posted one
        // would only compose the same picture again.
        QCoreApplication::removePostedEvents(window(), QEvent::UpdateRequest);
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window(), &request);
    }
    if (framesPainted_ == paintedBefore) {
        // Not painted now (not exposed yet): draw for the caller; the
        // toolkit's later paint composes this frame without drawing it again.
        QOpenGLWidget::makeCurrent();
        renderFrame();
        frameDrawnAhead_ = true;
        update();
    }
    // The caller goes on with the view's context current, as after a paint.
    QOpenGLWidget::makeCurrent();
}

void View::renderFrame() {
    view_gl_paint();
    overlay_->setText(QString::fromStdString(currentState().message()));
    emit frameDrawn();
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
    frameDrawnAhead_ = false;
    const qreal dpr = devicePixelRatioF();
    view_gl_resize(static_cast<int>(w * dpr), static_cast<int>(h * dpr));
}

void View::paintGL() {
    ++framesPainted_;
    if (frameDrawnAhead_) {
        // The framebuffer holds this frame already (kept: partial updates).
        frameDrawnAhead_ = false;
        return;
    }
    if (glReady_) {
        renderFrame();
        // The toolkit paints the view inside a resize (before the window is
        // first exposed too) and then again in the window's paint that
        // follows: that one only composes this frame.
        frameDrawnAhead_ = inResize_;
    } else {
        overlay_->setText(QString::fromStdString(currentState().message()));
    }
}

void View::resizeEvent(QResizeEvent* event) {
    inResize_ = true;
    QOpenGLWidget::resizeEvent(event);
    inResize_ = false;
    overlay_->setGeometry(rect());
}

bool View::acceptsInput() const {
    return Core::instance().modalDepth == 0;
}

void View::recordButtons(const QMouseEvent* event, Qt::MouseButton pressed) const {
    // A flag is raised only by its own button's press (a double-click is not
    // one) and dropped by any event that finds the button up, so a release
    // swallowed elsewhere (a modal dialog) cannot leave a flag stuck.
    const Qt::MouseButtons held = event->buttons();
    const auto keep = [&](bool flag, Qt::MouseButton button) {
        return (flag || pressed == button) && held.testFlag(button);
    };
    Core& core = Core::instance();
    core.lButtonDown = keep(core.lButtonDown, Qt::LeftButton);
    core.rButtonDown = keep(core.rButtonDown, Qt::RightButton);
    core.mButtonDown = keep(core.mButtonDown, Qt::MiddleButton);
}

void View::mousePressEvent(QMouseEvent* event) {
    dispatchButton(event, true);
}

void View::mouseReleaseEvent(QMouseEvent* event) {
    dispatchButton(event, false);
}

void View::dispatchButton(QMouseEvent* event, bool down) {
    recordButtons(event, down ? event->button() : Qt::NoButton);
    if (!acceptsInput())
        return;
    const unsigned flags = qt_mouse_flags(event->buttons(), event->modifiers());
    const Point p = devicePointOf(event);
    const bool wasDragging = Core::instance().viewer.dragging;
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
    if (down && !wasDragging && Core::instance().viewer.dragging)
        dragButton_ = event->button();
    if (!Core::instance().viewer.dragging) {
        dragButton_ = Qt::NoButton;
        // A capture no drag needs any more would keep every mouse event,
        // the menus' too.
        if (captured_ && event->buttons() == Qt::NoButton)
            releaseCapture();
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
    recordButtons(event, Qt::NoButton);
    if (!acceptsInput())
        return;
    makeCurrent();
    currentState().OnLButtonDblClk(qt_mouse_flags(event->buttons(), event->modifiers()),
                                   devicePointOf(event));
    emit stateEventHandled();
}

void View::mouseMoveEvent(QMouseEvent* event) {
    recordButtons(event, Qt::NoButton);
    if (!acceptsInput())
        return;
    // The release of the drag's button went elsewhere: the drag is over.
    if (dragButton_ != Qt::NoButton && !event->buttons().testFlag(dragButton_)) {
        dragButton_ = Qt::NoButton;
        Core::instance().viewer.cancelDrag();
    }
    makeCurrent();
    currentState().OnMouseMove(qt_mouse_flags(event->buttons(), event->modifiers()),
                               devicePointOf(event));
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
    emit fileDropped();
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
    // The keys that follow are for the mode the file went to (a mesh list
    // enters Browsing mode again), not for whatever had the focus.
    setFocus(Qt::OtherFocusReason);
    emit stateEventHandled();
}

void View::handle_view_keys(unsigned vk) {
    // Next itself ignores a Step whose Next is disabled.
    if (vk == VK_TAB)
        App::instance().OnStepNext();
}

void View::drop_file_to_state(const std::string& path) {
    makeCurrent();
    currentState().load(path, extension_of(path));
}
