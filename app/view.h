#pragma once
// The OpenGL view: every user event enters the program here. It records the
// mouse buttons in Core, hands each event to the current State (with the
// view's context current), paints by letting the State draw and then shows
// the State's message over the picture, and turns one dropped file into a
// load call. It is also the window the viewer draws into.

#include <memory>
#include <string>

#include <QtOpenGLWidgets/QOpenGLWidget>

#include "app/win_codes.h"
#include "util/viewer_window.h"

class MessageOverlay;
class QtPmvcContexts;

class View : public QOpenGLWidget, public Tamb::ViewerWindow {
    Q_OBJECT
  public:
    explicit View(QWidget* parent = nullptr);
    ~View() override;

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
    // After every frame the view drew (shown or not), for the frame probe.
    void frameDrawn();
    // When a drop reaches the view, before it is handled, for the frame probe.
    void fileDropped();

  protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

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
    void shutdownGL();
    // The paint sequence up to the swap, and the message over it.
    void renderFrame();
    // Tab runs Next when the current State allows it, after the State saw the key.
    void handle_view_keys(unsigned vk);
    // One dropped file: load(path, lower-cased extension) on the current State.
    void drop_file_to_state(const std::string& path);

    MessageOverlay* overlay_;
    // Worker contexts sharing this view's, for the interior colours.
    std::unique_ptr<QtPmvcContexts> pmvcContexts_;
    bool captured_ = false;
    // The button whose press started the viewer's drag under way.
    Qt::MouseButton dragButton_ = Qt::NoButton;
    bool glReady_ = false;
    // Counts paintGL calls, so repaintNow knows whether the toolkit painted.
    unsigned long framesPainted_ = 0;
    // The framebuffer holds the current frame, drawn where the window did not
    // compose it (repaintNow's own draw, a resize's paint), and nothing has
    // made the context current or asked for a redraw since: the next paint
    // only composes it.
    bool frameDrawnAhead_ = false;
    bool inResize_ = false;
};
