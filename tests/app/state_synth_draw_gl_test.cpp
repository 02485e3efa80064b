// Step 7's translucent surfaces on real OpenGL: later surfaces blend over
// earlier ones whatever their depth, back colours never show, and the enable
// state is as it was afterwards.

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "app/core.h"
#include "app/states/state_synth_hrz.h"
#include "browsing/scene.h"
#include "mesh_fixtures_app.h"
#include "tests/support/gl_test_context.h"

namespace {

using Tamb::testing::GLContextTest;

// A triangle over the view centre at depth z, front colour rgb, back green.
Surface triangle(double z, const Tamb::Vec3d& rgb) {
    Surface s;
    s.mesh = app_fixtures::make_mesh<Mesh0>({{-1, -1, z}, {1, -1, z}, {0, 1, z}}, {{0, 1, 2}});
    for (const auto v : s.mesh.vertices()) {
        s.mesh.data(v).frontColor = rgb;
        s.mesh.data(v).backColor = {0, 1, 0};
    }
    return s;
}

class SynthDrawGL : public GLContextTest {
  protected:
    void SetUp() override {
        GLContextTest::SetUp();
        if (!context) return;
        glViewport(0, 0, context->width(), context->height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    std::array<int, 3> centrePixel() {
        std::array<unsigned char, 4> rgba{};
        glFinish();
        glReadPixels(context->width() / 2, context->height() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return {rgba[0], rgba[1], rgba[2]};
    }
};

TEST_F(SynthDrawGL, LaterSurfacesBlendOverEarlierOnes) {
    ASSERT_NE(context, nullptr);
    // The blue one lies behind the red one but is drawn last: without depth
    // test it still blends over it. Red: 0.75 over black; blue: 0.75 over that.
    draw_surface_translucent(triangle(-0.5, {1, 0, 0}), 0.75);
    draw_surface_translucent(triangle(0.5, {0, 0, 1}), 0.75);
    const auto pixel = centrePixel();
    const std::array<int, 3> expected = {static_cast<int>(255 * 0.75 * 0.25 + 0.5), 0, 191};
    for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(pixel[c] - expected[c]), 2) << c;
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SynthDrawGL, BackFacesAreCulledNotShownInTheBackColour) {
    ASSERT_NE(context, nullptr);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    Surface s = triangle(0.0, {1, 0, 0});
    // Counted as seen from behind: the face is culled, no green appears.
    glFrontFace(GL_CW);
    draw_surface_translucent(s, 0.75);
    glFrontFace(GL_CCW);
    EXPECT_EQ(centrePixel(), (std::array<int, 3>{0, 0, 0}));
    glDisable(GL_CULL_FACE);
}

std::vector<unsigned char> whole_picture(int width, int height) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    glFinish();
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// The step's frame of thousands of surfaces (a variation's grains) from one
// kept buffer: the picture of every surface drawn in turn, blending order
// included; a changed surface is drawn anew.
TEST_F(SynthDrawGL, ManySurfacesFromOneBufferGiveThePictureOfEachInTurn) {
    ASSERT_NE(context, nullptr);
    const int w = context->width();
    const int h = context->height();
    std::vector<Surface>& surfaces = Core::instance().scene.surfaces;
    surfaces.clear();
    for (int i = 0; i < 2500; ++i) {
        const double x = -0.9 + 1.8 * ((i * 37) % 101) / 100.0;
        const double y = -0.9 + 1.8 * ((i * 53) % 97) / 96.0;
        Surface& s = surfaces.emplace_back();
        s.mesh = app_fixtures::make_mesh<Mesh0>({{x - 0.1, y - 0.1, 0.3}, {x + 0.1, y - 0.1, -0.3}, {x, y + 0.12, 0.0}},
                                                {{0, 1, 2}});
        s.mesh.request_vertex_normals();
        for (const auto v : s.mesh.vertices()) {
            s.mesh.data(v).frontColor = {(i % 7) / 6.0, (i % 5) / 4.0, (i % 3) / 2.0};
            s.mesh.set_normal(v, MeshPoint(0.0, 0.0, 1.0));
        }
    }
    const auto reference = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const Surface& s : surfaces)
            draw_surface_translucent(s, 0.75);
        return whole_picture(w, h);
    };
    const auto kept = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        StateSynthHrz::instance().draw();
        return whole_picture(w, h);
    };
    const std::vector<unsigned char> first = reference();
    EXPECT_EQ(kept(), first);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    const std::size_t rebuilds = Core::instance().meshBuffers.rebuilds();
    EXPECT_EQ(kept(), first);
    EXPECT_EQ(Core::instance().meshBuffers.rebuilds(), rebuilds);

    Mesh0& changed = surfaces[1234].mesh;
    for (const auto v : changed.vertices())
        changed.data(v).frontColor = {1.0, 1.0, 1.0};
    changed.displayRevision.bump();
    const std::vector<unsigned char> second = reference();
    EXPECT_NE(second, first);
    EXPECT_EQ(kept(), second);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Core::instance().meshBuffers.release();
    surfaces.clear();
}

} // namespace
