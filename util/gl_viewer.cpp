/*
 * Implements the viewer: context activation, fixed-function defaults, projection and camera
 * matrices, window/world conversions and camera drags. setCamera builds the look-at in double into
 * modelView_ and loads it into OpenGL; project and unproject use that double copy instead of GL's
 * float model-view. startDrag begins a drag, reached through mouseDown or mouseDown2D: it records
 * the point and captures the mouse. Each mouseMove turns the motion into an orbit, pan or zoom,
 * then reloads the camera and repaints. endDrag or cancelDrag stops the drag.
 */
#include "util/gl_viewer.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cstddef>
#include <numbers>

#include "util/default_framebuffer.h"
#include "util/viewer_window.h"

namespace Tamb {

namespace {

// The right tenth of the view starts a zoom.
constexpr double ZoomStripStart = 0.9;

// Viewport and projection of the current context and the camera's look-at
// in double (column-major), as GLU wants them: OpenGL's float model-view
// would misplace points far from the origin by up to 1/32.
struct WindowTransform {
    GLint viewport[4];
    GLdouble modelview[16];
    GLdouble projection[16];
};

// GLU takes column-major arrays, so element (i, j) goes to index 4*j + i; for example the
// translation entry at row 0, column 3 lands at index 12.
WindowTransform windowTransform(const Matrix4& modelView) {
    WindowTransform t{};
    glGetIntegerv(GL_VIEWPORT, t.viewport);
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            t.modelview[4 * j + i] = modelView(i, j);
    glGetDoublev(GL_PROJECTION_MATRIX, t.projection);
    return t;
}

} // namespace

GLViewer::~GLViewer() {
    if (wnd && activeViewerWindow() == wnd)
        setActiveViewerWindow(nullptr);
}

bool GLViewer::init(ViewerWindow* window) {
    wnd = window;
    if (!wnd)
        return false;
    makeCurrent();
    // GLEW needs a current context to load its entry points, hence makeCurrent first; if GLEW
    // fails, initGL is skipped.
    if (glewInit() != GLEW_OK)
        return false;
    initGL();
    return true;
}

void GLViewer::initGL() {
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const GLfloat materialSpecular[] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat materialDiffuse[] = {0.8f, 0.8f, 0.8f, 1.0f};
    const GLfloat materialAmbient[] = {0.2f, 0.2f, 0.2f, 1.0f};
    glMaterialfv(GL_FRONT, GL_SPECULAR, materialSpecular);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, materialDiffuse);
    glMaterialfv(GL_FRONT, GL_AMBIENT, materialAmbient);
    glMaterialf(GL_FRONT, GL_SHININESS, 0.0f);

    // A directional light from the viewer's side: its position is transformed
    // by the modelview matrix in force, so give it under the identity.
    const GLfloat light0Position[] = {0.0f, 0.0f, 1.0f, 0.0f};
    const GLfloat light0Ambient[] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat light0Diffuse[] = {0.8f, 0.8f, 0.8f, 1.0f};
    const GLfloat light0Specular[] = {1.0f, 1.0f, 1.0f, 1.0f};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, light0Position);
    glPopMatrix();
    glLightfv(GL_LIGHT0, GL_AMBIENT, light0Ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light0Diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, light0Specular);

    const GLfloat fillAmbient[] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat fillDiffuse[] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat fillSpecular[] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Lights 1 and 2 both get a diffuse-only fill colour, but only light 1 is enabled below; light
    // 2 stays configured but off.
    for (const GLenum light : {GL_LIGHT1, GL_LIGHT2}) {
        glLightfv(light, GL_AMBIENT, fillAmbient);
        glLightfv(light, GL_DIFFUSE, fillDiffuse);
        glLightfv(light, GL_SPECULAR, fillSpecular);
    }

    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glShadeModel(GL_SMOOTH);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT, GL_FILL);
}

void GLViewer::makeCurrent() {
    if (!wnd)
        return;
    wnd->makeCurrent();
    setActiveViewerWindow(wnd);
}

void GLViewer::beginDraw() {
    makeCurrent();
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ACCUM_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
}

void GLViewer::resize(int cx, int cy) {
    makeCurrent();
    // The context is still made current for an empty size; a zero height would otherwise divide by
    // zero in the aspect ratio below.
    if (cx <= 0 || cy <= 0)
        return;
    glViewport(0, 0, cx, cy);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fovy, static_cast<double>(cx) / static_cast<double>(cy), zNear, zFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setCamera();
}

void GLViewer::setCamera() {
    makeCurrent();
    glMatrixMode(GL_MODELVIEW);
    // On success, the row-indexed matrix is transposed so that OpenGL receives it column-major.
    if (lookAtMatrix(camera, modelView_)) {
        glLoadMatrixd(transpose(modelView_).data());
        return;
    }
    // A degenerate camera: whatever GLU makes of it, mirrored.
    const Vec3d& e = camera.eye;
    const Vec3d& c = camera.center;
    const Vec3d& u = camera.up;
    glLoadIdentity();
    gluLookAt(e[0], e[1], e[2], c[0], c[1], c[2], u[0], u[1], u[2]);
    // The matrix GLU produced is read back, from column-major index 4*j + i to (i, j), so that
    // modelView_ matches what OpenGL holds.
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            modelView_(i, j) = m[4 * j + i];
}

Vec3d GLViewer::project(const Vec3d& point) {
    makeCurrent();
    const WindowTransform t = windowTransform(modelView_);
    GLdouble wx = 0.0, wy = 0.0, wz = 0.0;
    gluProject(point[0], point[1], point[2], t.modelview, t.projection, t.viewport, &wx, &wy, &wz);
    // GLU's window y counts up from the bottom, and viewport height - 1 - wy flips it; with a
    // height of 600, wy = 0 gives row 599.
    return {wx, t.viewport[3] - 1 - wy, wz};
}

Vec3d GLViewer::unproject(double x, double y) {
    makeCurrent();
    const WindowTransform t = windowTransform(modelView_);
    GLdouble ox = 0.0, oy = 0.0, oz = 0.0;
    gluUnProject(x, t.viewport[3] - 1 - y, 1.0, t.modelview, t.projection, t.viewport, &ox, &oy,
                 &oz);
    return {ox, oy, oz};
}

void GLViewer::eyeRay(int x, int y, Vec3d& origin, Vec3d& direction) {
    makeCurrent();
    origin = camera.eye;
    direction = unproject(x, y) - camera.eye;
    direction.normalize();
}

void GLViewer::redraw() {
    if (wnd)
        wnd->repaintNow();
}

GLViewer::DragMode GLViewer::dragModeAt(int x, bool orbitAllowed, bool panWanted) const {
    const int width = wnd ? wnd->clientWidth() : 0;
    // With ZoomStripStart 0.9 and a width of 800, any x above 720 zooms; without a window the
    // width is 0, so any positive x zooms.
    if (x > ZoomStripStart * width)
        return DragMode::Zoom;
    if (panWanted || !orbitAllowed)
        return DragMode::Pan;
    return DragMode::Orbit;
}

void GLViewer::startDrag(int x, int y, DragMode mode) {
    dragging = true;
    dragStartX = x;
    dragStartY = y;
    if (wnd)
        wnd->setCapture();
    dragMode = mode;
}

void GLViewer::mouseDown(unsigned flags, int x, int y) {
    startDrag(x, y, dragModeAt(x, true, (flags & ControlFlag) != 0));
}

void GLViewer::mouseDown2D(int x, int y) {
    startDrag(x, y, dragModeAt(x, false, true));
}

void GLViewer::endDrag() {
    if (wnd && wnd->hasCapture()) {
        dragging = false;
        wnd->releaseCapture();
    }
}

void GLViewer::cancelDrag() {
    dragging = false;
    if (wnd && wnd->hasCapture())
        wnd->releaseCapture();
}

void GLViewer::mouseMove(int x, int y) {
    makeCurrent();
    // The context is made current before the early return; a move with no drag or without the
    // capture changes nothing.
    if (!dragging || !wnd || !wnd->hasCapture())
        return;
    const double dx = x - dragStartX;
    const double dy = y - dragStartY;
    const double width = wnd->clientWidth();
    const double height = wnd->clientHeight();
    // An empty client area (a minimised view) gives no finite step.
    if (width > 0 && height > 0) {
        switch (dragMode) {
        case DragMode::Orbit:
            // A drag across the full width turns by 2 pi; for example, dx = 100 on a width of 400
            // orbits by pi/2.
            camera.orbit(2.0 * std::numbers::pi * dx / width, 2.0 * std::numbers::pi * dy / height);
            break;
        case DragMode::Pan:
            // Pan and zoom get the motion as a fraction of the client size; for example, dy = 60
            // on a height of 600 gives 0.1.
            camera.pan(dx / width, dy / height);
            break;
        case DragMode::Zoom:
            camera.zoom(dy / height);
            break;
        }
    }
    // Moving the start point to the current one makes each step incremental, so the next move
    // measures only the motion since this one.
    dragStartX = x;
    dragStartY = y;
    setCamera();
    redraw();
}

} // namespace Tamb
