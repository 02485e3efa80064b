#pragma once
// The OpenGL view: every user event enters the program here. It records the
// mouse buttons in Core, hands each event to the current State (with the
// view's context current), paints by letting the State draw and then shows
// the State's message over the picture, and turns one dropped file into a
// load call. It is also the window the viewer draws into.

#include <string>

#include <QtOpenGLWidgets/QOpenGLWidget>

#include "util/viewer_window.h"

class MessageOverlay;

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
    void setCapture() override { captured_ = true; }
    void releaseCapture() override { captured_ = false; }
    unsigned defaultFramebuffer() const override;

    const MessageOverlay& overlay() const { return *overlay_; }

  signals:
    // After every event handed to a State, so the shell can refresh the
    // enable and check states of its commands (the toolbar's Next follows the model).
    void stateEventHandled();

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
    void recordButtons(const QMouseEvent* event) const;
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
    bool captured_ = false;
    bool glReady_ = false;
    bool frameIsFresh_ = false;
};
