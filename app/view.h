#pragma once
// The OpenGL view: every user event enters the program here. It records the
// mouse buttons in Core, hands each event to the current State (with the
// view's context current), paints by letting the State draw and then shows
// the State's message over the picture, and turns one dropped file into a
// load call. It is also the window the viewer draws into.
//
// The view is a native child window with an OpenGL surface and a context of
// its own, drawn into and swapped directly: the toolkit composes nothing (a
// composed OpenGL widget costs a second context, an off-screen copy of every
// frame and a blit of the whole main window through it; at start-up that was
// about a fifth of the time to the first frame). The States draw into the
// view's framebuffer object (ViewTarget), which is copied into the window's
// back buffer; the State's message is laid over it there, last.

#include <memory>
#include <string>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "app/view_target.h"
#include "app/win_codes.h"
#include "util/viewer_window.h"

class MessageOverlay;
class QOpenGLContext;
class QtPmvcContexts;

class View : public QWidget, public Tamb::ViewerWindow {
    Q_OBJECT
  public:
    explicit View(QWidget* parent = nullptr);
    ~View() override;

    // The view's context (null before the view was first shown).
    QOpenGLContext* context() const { return context_.get(); }
    void doneCurrent();
    // The picture the current State draws now, without the message, as RGB
    // rows top first (empty without a working context). The window keeps
    // showing its last frame.
    QImage grabFramebuffer();
    // Drawing goes through OpenGL only.
    QPaintEngine* paintEngine() const override { return nullptr; }

    // Tamb::ViewerWindow
    void makeCurrent() override;
    void repaintNow() override;
    int clientWidth() const override;
    int clientHeight() const override;
    bool hasCapture() const override { return captured_; }
    // The capture is the toolkit's mouse grab: moves keep arriving outside
    // the view while a drag holds it.
    void setCapture() override;
    void releaseCapture() override;
    unsigned defaultFramebuffer() const override;

    const MessageOverlay& overlay() const { return *overlay_; }

  signals:
    // After every event handed to a State, so the shell can refresh the
    // enable and check states of its commands (the toolbar's Next follows the model).
    void stateEventHandled();
    // After every frame put on screen (drawn and swapped in the exposed window).
    void frameSwapped();

  protected:
    void paintEvent(QPaintEvent* event) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // False while a State's modal dialog runs: input then goes nowhere.
    bool acceptsInput() const;
    // Core's button flags after an event; pressed is the button this event
    // presses (NoButton for moves, releases and double-clicks).
    void recordButtons(const QMouseEvent* event, Qt::MouseButton pressed) const;
    Point devicePointOf(const QMouseEvent* event) const;
    // A button press (down) or release handed to the current State.
    void dispatchButton(QMouseEvent* event, bool down);
    // The OpenGL start-up, once: the context (on the first call with a native
    // window), then view_gl_startup, which reports a context that does not work.
    void initializeGL();
    void resizeGL();
    void shutdownGL();
    // The paint sequence up to the swap (the State's picture).
    void renderFrame();
    // The State's message over the picture, into the bound framebuffer.
    void drawMessage();
    // Tab runs Next when the current State allows it, after the State saw the key.
    void handle_view_keys(unsigned vk);
    // One dropped file: load(path, lower-cased extension) on the current State.
    void drop_file_to_state(const std::string& path);

    std::unique_ptr<MessageOverlay> overlay_;
    std::unique_ptr<QOpenGLContext> context_;
    ViewTarget target_;
    bool glStarted_ = false;
    // Worker contexts sharing this view's, for the interior colours.
    std::unique_ptr<QtPmvcContexts> pmvcContexts_;
    bool captured_ = false;
    // The button whose press started the viewer's drag under way.
    Qt::MouseButton dragButton_ = Qt::NoButton;
    bool glReady_ = false;
    // Counts paint events, so repaintNow knows whether the toolkit painted.
    unsigned long framesPainted_ = 0;
};
