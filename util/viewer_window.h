#pragma once
// What GLViewer needs of the window it draws into. The toolkit view (app/)
// implements it; util stays free of any toolkit. The window owns its device
// and OpenGL contexts.

namespace Tamb {

class ViewerWindow {
  public:
    virtual ~ViewerWindow() = default;

    // Makes the view's OpenGL context current.
    virtual void makeCurrent() = 0;
    // Repaints synchronously: the frame is drawn (once) when this returns, and
    // on screen too unless the window is not exposed yet.
    virtual void repaintNow() = 0;
    // Client area in pixels.
    virtual int clientWidth() const = 0;
    virtual int clientHeight() const = 0;
    // Mouse capture: while held, moves keep arriving also outside the window.
    virtual bool hasCapture() const = 0;
    virtual void setCapture() = 0;
    virtual void releaseCapture() = 0;
    // GL name of the framebuffer that counts as the default one right now. A
    // toolkit view may render into its own framebuffer object, which can
    // change on resize, so this is asked each time, never remembered.
    virtual unsigned defaultFramebuffer() const = 0;
};

} // namespace Tamb
