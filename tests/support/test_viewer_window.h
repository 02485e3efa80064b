#pragma once
// A ViewerWindow for tests: a client size, a capture flag and counters. With a
// GLTestContext its makeCurrent makes that context current; without one the
// window is for code paths that make no OpenGL call.

#include "util/viewer_window.h"

namespace Tamb::testing {

class GLTestContext;

class TestViewerWindow : public ViewerWindow {
  public:
    TestViewerWindow(int width, int height, GLTestContext* context = nullptr)
        : width(width), height(height), context(context) {}

    void makeCurrent() override;
    void repaintNow() override { ++repaints; }
    int clientWidth() const override { return width; }
    int clientHeight() const override { return height; }
    bool hasCapture() const override { return captured; }
    void setCapture() override { captured = true; }
    void releaseCapture() override { captured = false; }
    unsigned defaultFramebuffer() const override { return framebuffer; }

    int width;
    int height;
    GLTestContext* context;
    bool captured = false;
    int repaints = 0;
    int makeCurrentCalls = 0;
    unsigned framebuffer = 0;
};

} // namespace Tamb::testing
