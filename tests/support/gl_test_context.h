#pragma once
// A current compatibility-profile OpenGL context for tests, made with plain
// GLX on the X display of the test run (Xvfb), without any toolkit. One
// context serves the whole test program; GLEW is initialised on it.
//
// Use GLContextTest as the fixture of a test that needs OpenGL: SetUp makes
// the context current, fails the test when there is none, and drains any
// error a previous test left pending.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "util/matrix.h"

namespace Tamb::testing {

// OpenGL's current model-view matrix as a Matrix4 (row-major, rounded to
// float as OpenGL keeps it): the double model-view to hand the drawing
// routines where a test sets OpenGL's matrix itself.
Matrix4 currentModelView();

// A further context sharing objects (buffers, textures, programs) with the
// program's context, with a small pbuffer of its own: for a worker thread,
// where it is made current. Made and destroyed on the main thread.
class GLSharedContext {
  public:
    ~GLSharedContext();
    GLSharedContext(const GLSharedContext&) = delete;
    GLSharedContext& operator=(const GLSharedContext&) = delete;

    bool makeCurrent();
    // Nothing is current on the calling thread afterwards.
    void doneCurrent();

  private:
    friend class GLTestContext;
    GLSharedContext() = default;
    struct Handles;
    std::unique_ptr<Handles> handles_;
};

class GLTestContext {
  public:
    // The program's context, made on first use; null when no context could be
    // made (reason in error()).
    static GLTestContext* instance();
    static const std::string& error();

    void makeCurrent();
    // Null when GLX refuses another context.
    std::unique_ptr<GLSharedContext> makeSharedContext();
    // Size of the off-screen drawable that serves as framebuffer 0.
    int width() const { return width_; }
    int height() const { return height_; }

    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;
    ~GLTestContext();

  private:
    GLTestContext() = default;
    bool create(std::string& why);

    struct Handles;
    std::unique_ptr<Handles> handles_;
    int width_ = 256;
    int height_ = 256;
};

class GLContextTest : public ::testing::Test {
  protected:
    void SetUp() override;
    GLTestContext* context = nullptr;
};

} // namespace Tamb::testing
