#include "util/default_framebuffer.h"

#include <GL/glew.h>

#include "util/viewer_window.h"

namespace Tamb {

namespace {

// The one view window whose context is in use; the program has a single viewer.
const ViewerWindow* g_activeWindow = nullptr;

} // namespace

void bindDefaultFramebuffer() {
    const GLuint name = g_activeWindow ? g_activeWindow->defaultFramebuffer() : 0;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
}

void setActiveViewerWindow(const ViewerWindow* window) {
    g_activeWindow = window;
}

const ViewerWindow* activeViewerWindow() {
    return g_activeWindow;
}

} // namespace Tamb
