// The kept picture of a frame's model: a frame copied from it is the frame
// drawn straight, pixel for pixel; it is drawn again exactly when its key or
// the GL state it starts from changed; and it leaves the caller's framebuffer
// bindings as they were.

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <GL/glu.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/drawing/model_image.h"
#include "frame_scenes.h"
#include "tests/support/gl_test_context.h"

namespace {

// Size of the off-screen target, also used for the viewport and the perspective's aspect ratio.
constexpr int Width = 160;
constexpr int Height = 120;

// A lit sphere with a few smoothed lines over it and a blended quad: depth,
// lighting, line smoothing and blending all take part.
void draw_model(GLUquadric* quadric, double value) {
    // The model sets and clears its own depth test, lighting and blending. Line smoothing, the
    // light and the blend function come from SetUp.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glColor3d(0.8, 0.3 + 0.5 * value, 0.2);
    gluSphere(quadric, 0.8, 24, 16);
    glDisable(GL_LIGHTING);
    glColor3d(0.0, 0.0, 0.0);
    glBegin(GL_LINES);
    for (int i = 0; i < 8; ++i) {
        glVertex3d(-1.0, -0.7 + 0.2 * i, 0.85);
        glVertex3d(1.0, -0.6 + 0.2 * i, 0.85);
    }
    glEnd();
    glEnable(GL_BLEND);
    glColor4d(0.0, 0.0, 1.0, 0.3);
    glBegin(GL_QUADS);
    glVertex3d(-0.5, -0.5, 0.9);
    glVertex3d(0.5, -0.5, 0.9);
    glVertex3d(0.5, 0.5, 0.9);
    glVertex3d(-0.5, 0.5, 0.9);
    glEnd();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
}

// The cursor-like point drawn over the model, without depth test.
void draw_overlay(double x) {
    // Pushing the enable and point bits keeps the point size and the disabled depth test and
    // lighting from reaching the next frame's model.
    glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glPointSize(7.0f);
    glColor3d(1.0, 0.0, 0.0);
    glBegin(GL_POINTS);
    glVertex3d(x, 0.2, 0.0);
    glEnd();
    glPopAttrib();
}

// Each test gets a fresh ModelImage and an off-screen target bound as the framebuffer, seen
// through a perspective camera at z = 4 looking at the origin.
class ModelImageTest : public Tamb::testing::GLContextTest {
  protected:
    void SetUp() override {
        GLContextTest::SetUp();
        ASSERT_NE(context, nullptr);
        target = std::make_unique<frame_scenes::OffscreenTarget>(Width, Height);
        ASSERT_TRUE(target->complete());
        // Saves every attribute so that TearDown's pop undoes the lighting, smoothing, viewport
        // and clear colour set below.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        quadric = gluNewQuadric();
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->framebuffer());
        glViewport(0, 0, Width, Height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(40.0, double(Width) / Height, 0.5, 20.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(0.0, 0.0, 4.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_LINE_SMOOTH);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0.9f, 0.9f, 0.85f, 1.0f);
    }
    void TearDown() override {
        image.release();
        gluDeleteQuadric(quadric);
        glPopAttrib();
        // Framebuffer bindings are not attribute state, so glPopAttrib leaves them alone and the
        // default framebuffer is rebound explicitly.
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        target.reset();
    }

    // One frame: clear, the model (through the image or straight), the overlay.
    std::vector<unsigned char> frame(bool kept, double value = 0.0, double cursor = 0.0) {
        // Clearing first means a kept frame and a straight frame start from the same colour and
        // depth.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The push and pop keep draw_model's current colour from reaching the overlay drawn after
        // it.
        const auto model = [this, value](const PixelRect*) {
            glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
            draw_model(quadric, value);
            glPopAttrib();
        };
        // A kept frame goes through the image, passing the current modelview and the key {value}.
        // A straight frame calls the same lambda with no PixelRect.
        if (kept)
            image.draw(Tamb::testing::currentModelView(), {value}, model);
        else
            model(nullptr);
        // The overlay is drawn outside the image, so it can move while the kept picture stays the
        // same.
        draw_overlay(cursor);
        return target->read();
    }

    std::unique_ptr<frame_scenes::OffscreenTarget> target;
    GLUquadric* quadric = nullptr;
    ModelImage image;
};

// The cursors are -0.6, -0.2, 0.2 and 0.6, with the key and GL state unchanged. One redraw is
// expected: the first kept frame draws the model and the other three copy it.
TEST_F(ModelImageTest, FramesUnderAMovingOverlayCopyTheModelExactly) {
    for (int i = 0; i < 4; ++i) {
        const double cursor = -0.6 + 0.4 * i;
        const std::vector<unsigned char> straight = frame(false, 0.0, cursor);
        EXPECT_EQ(frame(true, 0.0, cursor), straight) << "frame " << i;
    }
    EXPECT_EQ(image.redraws(), 1u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Each change a user can make between two frames draws the model again, and
// the frame is the one drawn straight with the change.
TEST_F(ModelImageTest, AChangedKeyOrStartingStateDrawsTheModelAgain) {
    struct Case {
        std::string name;
        std::function<void()> change;
        double value;
    };
    // Only "model key" leaves GL untouched; its value 0.5 changes the sphere's green from 0.3 to
    // 0.55.
    const std::vector<Case> cases = {
        {"model key", [] {}, 0.5},
        {"camera turned", [] { glRotated(12.0, 0.0, 1.0, 0.0); }, 0.0},
        {"projection", [] {
             glMatrixMode(GL_PROJECTION);
             glLoadIdentity();
             gluPerspective(30.0, double(Width) / Height, 0.5, 20.0);
             glMatrixMode(GL_MODELVIEW);
         }, 0.0},
        {"smaller viewport", [] { glViewport(0, 0, Width / 2, Height); }, 0.0},
        {"clear colour", [] { glClearColor(0.2f, 0.3f, 0.4f, 1.0f); }, 0.0},
        {"line width", [] { glLineWidth(3.0f); }, 0.0},
        {"light moved", [] {
             const GLfloat position[] = {1.0f, 1.0f, 0.5f, 0.0f};
             glLightfv(GL_LIGHT0, GL_POSITION, position);
         }, 0.0},
        {"front faces culled", [] {
             glEnable(GL_CULL_FACE);
             glCullFace(GL_FRONT);
         }, 0.0},
        {"line smoothing off", [] { glDisable(GL_LINE_SMOOTH); }, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Attributes and both matrices are saved so that each change is undone before the next
        // case.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        const std::vector<unsigned char> before = frame(true);
        // The count is read after `before`, because restoring the previous case's state can itself
        // make `before` redraw.
        const std::size_t redraws = image.redraws();
        c.change();
        const std::vector<unsigned char> straight = frame(false, c.value);
        // Without this check, a change with no visible effect would let the comparisons pass
        // without testing anything.
        EXPECT_NE(straight, before) << "the change shows";
        EXPECT_EQ(frame(true, c.value), straight);
        EXPECT_EQ(image.redraws(), redraws + 1);
        // A second kept frame under the same change must copy rather than draw, so the count stays
        // at redraws + 1.
        EXPECT_EQ(frame(true, c.value), straight) << "and is kept";
        EXPECT_EQ(image.redraws(), redraws + 1);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ModelImageTest, LeavesTheCallersFramebufferBindingsAsTheyWere) {
    frame_scenes::OffscreenTarget source(Width, Height);
    // The draw and read bindings differ. Two passes are run so that both drawing the model into
    // the image and reusing the kept picture are checked.
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, target->framebuffer());
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, source.framebuffer());
    for (int pass = 0; pass < 2; ++pass) {
        image.draw(Tamb::testing::currentModelView(), {0.0}, [this](const PixelRect*) { draw_model(quadric, 0.0); });
        GLint drawn = 0, read = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &drawn);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &read);
        EXPECT_EQ(static_cast<GLuint>(drawn), target->framebuffer()) << "pass " << pass;
        EXPECT_EQ(static_cast<GLuint>(read), source.framebuffer()) << "pass " << pass;
    }
    // Rebinds the target for both reading and drawing, as the later frames and TearDown expect.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->framebuffer());
}

// Drawing that the image cannot hold goes straight to the caller's
// framebuffer: a model that binds a framebuffer itself, a scissored frame.
TEST_F(ModelImageTest, WhatTheImageCannotHoldIsDrawnStraight) {
    const std::vector<unsigned char> straight = frame(false);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The model binds the caller's framebuffer itself, which the image cannot capture. The test
    // expects one attempt, then a straight draw.
    const GLuint own = target->framebuffer();
    image.draw(Tamb::testing::currentModelView(), {0.0}, [this, own](const PixelRect*) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, own);
        draw_model(quadric, 0.0);
    });
    draw_overlay(0.0);
    EXPECT_EQ(target->read(), straight) << "rebinding model";
    EXPECT_EQ(image.redraws(), 2u) << "tried once, then drawn straight";
    image.draw(Tamb::testing::currentModelView(), {0.0}, [this](const PixelRect*) { draw_model(quadric, 0.0); });
    // Since nothing was kept, the next call draws once more, making 3 redraws.
    EXPECT_EQ(image.redraws(), 3u) << "nothing was kept";

    // A scissor box keeps what lies outside it.
    glClearColor(0.1f, 0.6f, 0.1f, 1.0f);
    // The whole target is cleared to green first. A scissored clear and draw then touch only the
    // box at (10, 10), 80 by 60 pixels.
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.9f, 0.9f, 0.85f, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(10, 10, Width / 2, Height / 2);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const std::size_t before = image.redraws();
    image.draw(Tamb::testing::currentModelView(), {0.0}, [this](const PixelRect*) { draw_model(quadric, 0.0); });
    glDisable(GL_SCISSOR_TEST);
    const std::vector<unsigned char> pixels = target->read();
    EXPECT_EQ(image.redraws(), before + 1);
    // Bytes 0 to 3 are pixel (0, 0) at the bottom left, outside the box. Byte 1 is its green: 0.6
    // × 255 = 153.
    EXPECT_EQ(pixels[1], 153) << "outside the box: the earlier green";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ModelImageTest, ReleasedImagesAreMadeAgain) {
    const std::vector<unsigned char> straight = frame(false);
    EXPECT_EQ(frame(true), straight);
    image.release();
    // A second release in a row must be harmless. The next kept frame still matches, and the
    // redraw count reaches 2.
    image.release();
    EXPECT_EQ(frame(true), straight);
    EXPECT_EQ(image.redraws(), 2u);
    // After forget, the kept frame must still equal the straight one.
    image.forget();
    EXPECT_EQ(frame(true), straight);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
