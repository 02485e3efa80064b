#pragma once
// A fixture for driving the two sketch steps directly: Core's viewer on a
// test window of a fixed size with the test GL context, window points for
// sketch-plane points, button sequences as the view sends them, and the
// window's repaint counter as the redraw count.

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/core.h"
#include "app/states/sketch_input.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_viewer_window.h"
#include "util/polyline.h"

// A closed curve of n points round centre: a horizontal profile of radius r.
inline Tamb::Polyline2d sketch_ring(Tamb::Vec2d centre, double r, int n = 24) {
    constexpr double TwoPi = 6.283185307179586;
    Tamb::Polyline2d c;
    c.closed = true;
    for (int k = 0; k < n; ++k)
        c.points.push_back(centre + Tamb::Vec2d{r * std::cos(TwoPi * k / n), r * std::sin(TwoPi * k / n)});
    return c;
}

class SketchStepTest : public Tamb::testing::GLContextTest {
  protected:
    static constexpr int Width = 1000;
    static constexpr int Height = 1000;

    void SetUp() override {
        GLContextTest::SetUp();
        if (HasFatalFailure())
            return;
        window = std::make_unique<Tamb::testing::TestViewerWindow>(Width, Height, context);
        ASSERT_TRUE(core.viewer.init(window.get()));
        core.viewer.resize(Width, Height);
        // As the OpenGL start-up makes them.
        core.modeler.bgVrt.texture.init(GL_TEXTURE_2D, GL_REPEAT, GL_LINEAR);
        core.modeler.bgHrz.texture.init(GL_TEXTURE_2D, GL_REPEAT, GL_LINEAR);
        previousState = core.state;
    }
    void TearDown() override {
        // As the OpenGL shut-down releases them, with the context in place.
        if (context) {
            context->makeCurrent();
            core.modeler.gl_deinit();
            glFinish();
        }
        core.state = previousState;
        core.lButtonDown = false;
        core.viewer.wnd = nullptr;
        core.modeler.layers.clear();
        core.modeler.foldAngles.clear();
        core.modeler.foldMode = 0;
        Modeler::STROKE_SEGMENT_LENGTH = 0.2;
        Modeler::THRESHOLD_UI_DISTANCE = 0.05;
    }

    // The window point over a sketch-plane point (face-on camera).
    Point at(const Tamb::Vec2d& p) {
        const Tamb::Vec3d w = core.viewer.project({p[0], p[1], 0.0});
        return {static_cast<int>(std::lround(w[0])), static_cast<int>(std::lround(w[1]))};
    }
    // Where a window point lands in the plane.
    Tamb::Vec2d plane(const Point& p) { return sketch_point(p); }

    void press(State& s, const Point& p, unsigned flags = 0) {
        core.lButtonDown = true;
        s.OnLButtonDown(flags | MK_LBUTTON, p);
    }
    void move(State& s, const Point& p) { s.OnMouseMove(core.lButtonDown ? MK_LBUTTON : 0, p); }
    void release(State& s, const Point& p, unsigned flags = 0) {
        core.lButtonDown = false;
        s.OnLButtonUp(flags, p);
    }
    // Press at the first point, moves through the others, release at the last.
    void drag(State& s, const std::vector<Point>& points, unsigned flags = 0) {
        press(s, points.front(), flags);
        for (std::size_t i = 1; i < points.size(); ++i)
            move(s, points[i]);
        release(s, points.back(), flags);
    }
    // Window points along sketch-plane points.
    std::vector<Point> path(const std::vector<Tamb::Vec2d>& points) {
        std::vector<Point> out;
        for (const auto& p : points)
            out.push_back(at(p));
        return out;
    }
    // n + 1 points on an arc of the circle (centre, r) from a0 to a1.
    static std::vector<Tamb::Vec2d> arc(Tamb::Vec2d centre, double r, double a0, double a1, int n) {
        std::vector<Tamb::Vec2d> points;
        for (int k = 0; k <= n; ++k) {
            const double a = a0 + (a1 - a0) * k / n;
            points.push_back(centre + Tamb::Vec2d{r * std::cos(a), r * std::sin(a)});
        }
        return points;
    }
    void key(State& s, unsigned vk) { s.OnKeyDown(vk, 1, 0); }
    int repaints() const { return window->repaints; }

    Core& core = Core::instance();
    Modeler& model = Core::instance().modeler;
    std::unique_ptr<Tamb::testing::TestViewerWindow> window;
    State* previousState = nullptr;
};
