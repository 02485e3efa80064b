#pragma once
// A State under test in a GL context: the viewer attached to an off-screen
// test window of the fixture's size, the default camera, an empty model, and
// freeglut ready for the States' marker spheres.

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <GL/freeglut.h>

#include <memory>

#include "app/core.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_viewer_window.h"

class StateViewTest : public Tamb::testing::GLContextTest {
  protected:
    static void SetUpTestSuite() {
        // freeglut's shapes need glutInit, as at the program's GL start-up,
        // and it ends the process when called twice.
        static bool initialised = false;
        if (initialised)
            return;
        int argc = 1;
        char name[] = "state_view_test";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        initialised = true;
    }

    // The first thing of a fixture's SetUp; check HasFatalFailure after it.
    void attachView(int width, int height) {
        GLContextTest::SetUp();
        ASSERT_NE(context, nullptr);
        window = std::make_unique<Tamb::testing::TestViewerWindow>(width, height, context);
        core.viewer.wnd = window.get();
        core.viewer.camera = Tamb::Camera{};
        core.viewer.resize(width, height);
        glMatrixMode(GL_MODELVIEW);
        core.viewer.setCamera();
        core.modeler.layers.clear();
    }

    Core& core = Core::instance();
    std::unique_ptr<Tamb::testing::TestViewerWindow> window;
};
