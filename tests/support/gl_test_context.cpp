/*
 * Builds the test program's one OpenGL context with plain GLX. It opens the X display, picks an
 * RGBA frame buffer configuration with a pbuffer, creates a width_ by height_ pbuffer and a
 * compatibility-profile context, makes that context current and initialises GLEW, stopping with a
 * reason at the first step that fails. instance() does this once and keeps the result, or keeps
 * null with the reason in lastError(). Shared contexts reuse the display and the chosen
 * configuration, each with its own small pbuffer.
 */
#include "tests/support/gl_test_context.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <thread>

namespace Tamb::testing {

struct GLTestContext::Handles {
    Display* display = nullptr;
    GLXFBConfig config = nullptr;
    GLXPbuffer pbuffer = 0;
    GLXContext context = nullptr;
};

struct GLSharedContext::Handles {
    Display* display = nullptr;
    GLXPbuffer pbuffer = 0;
    GLXContext context = nullptr;
};

namespace {

// A function-local static, so the reason is in place before instance() first runs and is still
// there for error() afterwards.
std::string& lastError() {
    static std::string text;
    return text;
}

// Mesa reports a refused attribute list through the X error handler; note it
// instead of letting Xlib end the process.
bool g_xErrorSeen = false;
int recordXError(Display*, XErrorEvent*) {
    g_xErrorSeen = true;
    return 0;
}

// Uses glXCreateContextAttribsARB with the compatibility bit when the driver offers it. If that
// gives null or raises an X error, it falls back to glXCreateNewContext with the same
// configuration and share context.
GLXContext createCompatibilityContext(Display* display, GLXFBConfig config, GLXContext share = nullptr) {
    using CreateContextAttribs =
        GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);
    const auto createAttribs = reinterpret_cast<CreateContextAttribs>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    if (createAttribs) {
        const int attributes[] = {GLX_CONTEXT_PROFILE_MASK_ARB,
                                  GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB, None};
        g_xErrorSeen = false;
        const auto previous = XSetErrorHandler(recordXError);
        GLXContext context = createAttribs(display, config, share, True, attributes);
        // XSync makes the server report any error for the request before the previous handler
        // comes back, so g_xErrorSeen covers this call.
        XSync(display, False);
        XSetErrorHandler(previous);
        if (context && !g_xErrorSeen)
            return context;
    }
    return glXCreateNewContext(display, config, GLX_RGBA_TYPE, share, True);
}

} // namespace

GLTestContext* GLTestContext::instance() {
    // Runs once, on the first call; a failed create leaves null for every later call, so the
    // attempt is never repeated.
    static std::unique_ptr<GLTestContext> context = [] {
        std::unique_ptr<GLTestContext> made(new GLTestContext);
        if (!made->create(lastError()))
            made.reset();
        return made;
    }();
    return context.get();
}

const std::string& GLTestContext::error() {
    return lastError();
}

bool GLTestContext::create(std::string& why) {
    handles_ = std::make_unique<Handles>();
    // Shared contexts are made current on other threads over this connection.
    XInitThreads();
    // A server started without -noreset resets when its last client leaves
    // and refuses connections meanwhile: another test may just have exited.
    Display* display = XOpenDisplay(nullptr);
    // Retries up to 100 times, 100 ms apart (about ten seconds), and only when DISPLAY is set;
    // without it the first failure is final.
    for (int attempt = 0; !display && attempt < 100 && std::getenv("DISPLAY"); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        display = XOpenDisplay(nullptr);
    }
    if (!display) {
        why = "cannot open the X display (run the tests under xvfb-run)";
        return false;
    }
    // Stored at once, so the destructor closes the display even when a later step fails and
    // instance() resets the object.
    handles_->display = display;

    const int configAttributes[] = {GLX_DRAWABLE_TYPE,
                                    GLX_PBUFFER_BIT,
                                    GLX_RENDER_TYPE,
                                    GLX_RGBA_BIT,
                                    GLX_RED_SIZE,
                                    8,
                                    GLX_GREEN_SIZE,
                                    8,
                                    GLX_BLUE_SIZE,
                                    8,
                                    GLX_DEPTH_SIZE,
                                    16,
                                    GLX_DOUBLEBUFFER,
                                    True,
                                    None};
    int count = 0;
    GLXFBConfig* configs =
        glXChooseFBConfig(display, DefaultScreen(display), configAttributes, &count);
    if (!configs || count == 0) {
        why = "no GLX frame buffer configuration with a pbuffer";
        return false;
    }
    // Only the first matching configuration is kept; the array from glXChooseFBConfig is released
    // with XFree.
    const GLXFBConfig config = configs[0];
    XFree(configs);
    handles_->config = config;

    const int pbufferAttributes[] = {GLX_PBUFFER_WIDTH, width_, GLX_PBUFFER_HEIGHT, height_, None};
    handles_->pbuffer = glXCreatePbuffer(display, config, pbufferAttributes);
    if (!handles_->pbuffer) {
        why = "cannot create a GLX pbuffer";
        return false;
    }
    handles_->context = createCompatibilityContext(display, config);
    if (!handles_->context) {
        why = "cannot create a GLX context";
        return false;
    }
    // The pbuffer is both the draw and the read drawable, which makes it framebuffer 0 for the
    // tests.
    if (!glXMakeContextCurrent(display, handles_->pbuffer, handles_->pbuffer, handles_->context)) {
        why = "cannot make the GLX context current";
        return false;
    }
    // glewInit loads entry points through the current context, so it must come after
    // glXMakeContextCurrent.
    if (glewInit() != GLEW_OK) {
        why = "glewInit failed";
        return false;
    }
    return true;
}

void GLTestContext::makeCurrent() {
    glXMakeContextCurrent(handles_->display, handles_->pbuffer, handles_->pbuffer,
                          handles_->context);
}

std::unique_ptr<GLSharedContext> GLTestContext::makeSharedContext() {
    std::unique_ptr<GLSharedContext> shared(new GLSharedContext);
    shared->handles_ = std::make_unique<GLSharedContext::Handles>();
    GLSharedContext::Handles& h = *shared->handles_;
    h.display = handles_->display;
    const int pbufferAttributes[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
    h.pbuffer = glXCreatePbuffer(h.display, handles_->config, pbufferAttributes);
    // Returning null destroys the partly made object, and its destructor releases any pbuffer
    // already created.
    if (!h.pbuffer)
        return nullptr;
    h.context = createCompatibilityContext(h.display, handles_->config, handles_->context);
    if (!h.context)
        return nullptr;
    return shared;
}

bool GLSharedContext::makeCurrent() {
    return glXMakeContextCurrent(handles_->display, handles_->pbuffer, handles_->pbuffer, handles_->context);
}

void GLSharedContext::doneCurrent() {
    glXMakeContextCurrent(handles_->display, None, None, nullptr);
}

// The display is borrowed from the main context, so only this context and pbuffer are released
// here.
GLSharedContext::~GLSharedContext() {
    if (!handles_ || !handles_->display)
        return;
    if (handles_->context)
        glXDestroyContext(handles_->display, handles_->context);
    if (handles_->pbuffer)
        glXDestroyPbuffer(handles_->display, handles_->pbuffer);
}

GLTestContext::~GLTestContext() {
    if (!handles_)
        return;
    if (Display* display = handles_->display) {
        // The context is released from the calling thread before it is destroyed.
        glXMakeContextCurrent(display, None, None, nullptr);
        if (handles_->context)
            glXDestroyContext(display, handles_->context);
        if (handles_->pbuffer)
            glXDestroyPbuffer(display, handles_->pbuffer);
        XCloseDisplay(display);
    }
}

void GLContextTest::SetUp() {
    context = GLTestContext::instance();
    ASSERT_NE(context, nullptr) << "no OpenGL context: " << GLTestContext::error();
    context->makeCurrent();
    // glGetError returns one pending flag per call, so the loop drains them all and each test's
    // checks start clean.
    while (glGetError() != GL_NO_ERROR) {
    }
}

} // namespace Tamb::testing

namespace Tamb::testing {

Matrix4 currentModelView() {
    GLdouble m[16] = {};
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    Matrix4 result;
    // OpenGL hands the matrix over column-major, so element (i, j) is m[4 j + i]; for example the
    // x translation, row 0 column 3, comes from m[12].
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            result(i, j) = m[4 * j + i];
    return result;
}

} // namespace Tamb::testing
