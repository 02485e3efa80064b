#pragma once
// The OpenGL view of the program: projection parameters, the camera, and the
// drags (orbit, pan, zoom) that move it. There is one viewer; the window it
// draws into is reached through ViewerWindow, which owns the device and GL
// contexts (created by the toolkit: double buffered RGBA, 16+ depth bits,
// compatibility profile).
//
// Window points are pixels, x to the right and y downwards from the top left
// of the client area. Between paints no context is current, so every
// operation that calls OpenGL makes the window's context current first.

#include <array>

#include "util/camera.h"
#include "util/matrix.h"
#include "util/vector.h"

namespace Tamb {

class ViewerWindow;

class GLViewer {
  public:
    // Mouse-key flag of the Ctrl key in the flags handed to mouseDown.
    static constexpr unsigned ControlFlag = 0x0008;

    GLViewer() = default;
    GLViewer(const GLViewer&) = delete;
    GLViewer& operator=(const GLViewer&) = delete;
    ~GLViewer();

    // Attaches the window, makes its context current, initialises GLEW and
    // sets the OpenGL defaults. False for a null window or when GLEW fails.
    bool init(ViewerWindow* window);
    // The OpenGL defaults: depth test, blend function, material, lights 0 to 2,
    // colour material, smooth shading, back-face culling.
    void initGL();
    // Makes the window's context current and its window the one whose default
    // framebuffer bindDefaultFramebuffer binds. No window: nothing.
    void makeCurrent();

    // Clears colour, depth and accumulation buffers and selects the modelview
    // matrix. The window finishes and swaps the frame itself.
    void beginDraw();
    // Viewport and perspective for a client area of cx x cy; an empty size
    // leaves everything as it was.
    void resize(int cx, int cy);
    // Modelview = look-at of the camera, built in double (modelView) and
    // handed to OpenGL, which keeps it in float.
    void setCamera();
    // The look-at setCamera last handed to OpenGL, in double (the identity
    // before the first). OpenGL's float matrices place a point 10^6 from the
    // origin no closer than 1/16: drawings of data kept relative to a nearby
    // centre compose their matrix from this one in double instead.
    const Matrix4& modelView() const { return modelView_; }

    // World point -> (window x, window y downwards, depth in [0, 1]), using the
    // current viewport and projection of the context and modelView.
    Vec3d project(const Vec3d& point);
    // Window point (y downwards) -> the world point under it on the far plane.
    Vec3d unproject(double x, double y);
    // The ray from the eye through the window point; direction has unit length.
    void eyeRay(int x, int y, Vec3d& origin, Vec3d& direction);

    // Synchronous repaint of the window; no window: nothing.
    void redraw();

    // What a camera drag does with the mouse motion: turn the eye about the
    // centre, shift eye and centre together, or move the eye towards the centre.
    enum class DragMode { Orbit, Pan, Zoom };

    // Starts a camera drag at a window point and captures the mouse: zoom right
    // of 0.9 of the width, else pan with Ctrl, else orbit.
    void mouseDown(unsigned flags, int x, int y);
    // The sketching steps' drag start: zoom right of 0.9 of the width, else pan.
    void mouseDown2D(int x, int y);
    // Starts a drag of the given mode at a window point wherever it lies and
    // captures the mouse.
    void startDrag(int x, int y, DragMode mode);
    // Ends the drag and gives up the capture when this viewer's window holds
    // it; otherwise nothing (the drag was never started here, or already ended).
    void endDrag();
    // One incremental drag step to the window point, while the drag is under
    // way and this viewer's window holds the capture; then redraws.
    void mouseMove(int x, int y);
    // Ends any drag under way and gives up the capture, for input that can no
    // longer end it itself (a modal dialog took the release, the button that
    // started the drag is no longer held).
    void cancelDrag();

    std::array<float, 4> clearColor{1.0f, 1.0f, 1.0f, 1.0f};
    double fovy = 30.0; // degrees, vertical
    double zNear = 0.01;
    double zFar = 10000.0;
    Camera camera;
    ViewerWindow* wnd = nullptr;
    bool dragging = false;
    int dragStartX = 0;
    int dragStartY = 0;
    DragMode dragMode = DragMode::Orbit;

  private:
    Matrix4 modelView_ = Matrix4::identity();

    // Zoom right of 0.9 of the width, else pan when wanted or orbiting is not
    // allowed, else orbit.
    DragMode dragModeAt(int x, bool orbitAllowed, bool panWanted) const;
};

} // namespace Tamb
