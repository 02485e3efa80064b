#pragma once
// Step 3 driven directly in a fixed 800 x 600 view with a GL context and the
// viewer's default camera (eye on +z looking at the origin); an empty model
// before and after every test.

#include <memory>
#include <vector>

#include "app/core.h"
#include "app/states/state_delete_face.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_viewer_window.h"

class DeleteFaceStepTest : public Tamb::testing::GLContextTest {
  protected:
    void SetUp() override {
        GLContextTest::SetUp();
        ASSERT_NE(context, nullptr);
        window = std::make_unique<Tamb::testing::TestViewerWindow>(800, 600, context);
        core.viewer.wnd = window.get();
        core.viewer.camera = Tamb::Camera{};
        core.viewer.resize(800, 600);
        clearModel();
        state.currentMesh = 0;
        state.stroke.points.clear();
        state.strokeFar.clear();
    }
    void TearDown() override {
        core.viewer.wnd = nullptr;
        core.lButtonDown = false;
        clearModel();
    }

    // Press, move through the points, release, as the view would deliver it.
    void drag(const std::vector<Point>& points) {
        core.lButtonDown = true;
        state.OnLButtonDown(MK_LBUTTON, points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            state.OnMouseMove(MK_LBUTTON, points[i]);
        core.lButtonDown = false;
        state.OnLButtonUp(0, points.back());
    }

    Core& core = Core::instance();
    StateDeleteFace& state = StateDeleteFace::instance();
    std::unique_ptr<Tamb::testing::TestViewerWindow> window;

  private:
    void clearModel() {
        core.modeler.layers.clear();
        core.modeler.foldMode = 0;
        core.modeler.foldAngles.clear();
    }
};
