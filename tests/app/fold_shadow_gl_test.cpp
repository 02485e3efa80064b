// Step 3's frame leaves out the shadow's copy of the layer being cut, which
// that layer's opaque surface covers: the frame must equal the one drawn with
// every copy, for both layers, plain and folded models, and eyes that see the
// open wedges' back faces.

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/core.h"
#include "app/gl_startup.h"
#include "app/states/state_delete_face.h"
#include "frame_scenes.h"
#include "picture_difference.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_meshes.h"

namespace {

constexpr int Width = 320;
constexpr int Height = 240;

// Pixels of the white background under 1 .. 4 layers of the shadow alone.
long shadow_pixels(const std::vector<unsigned char>& rgba) {
    long count = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const int v = rgba[i];
        const bool grey = rgba[i + 1] == v && rgba[i + 2] == v;
        count += grey && (v == 204 || v == 163 || v == 131 || v == 105) ? 1 : 0;
    }
    return count;
}

class FoldShadow : public Tamb::testing::GLContextTest {
  protected:
    static void SetUpTestSuite() { ensure_glut(); }
    void SetUp() override {
        GLContextTest::SetUp();
        ASSERT_NE(context, nullptr);
        setup = std::make_unique<frame_scenes::FrameSetup>(context, Width, Height);
        ASSERT_TRUE(setup->ready());
    }
    void TearDown() override { setup.reset(); }

    std::unique_ptr<frame_scenes::FrameSetup> setup;
};

TEST_F(FoldShadow, FrameEqualsTheWholeShadow) {
    struct Case {
        std::string name;
        int wedges;
        int currentMesh;
        Tamb::Vec3d eye;
        // The outer layer of a plain model hides the whole shadow.
        bool shadowShows = true;
    };
    for (const Case& c : {Case{"4 wedges, outer layer", 4, 0, {1.5, 2.0, 4.0}},
                          Case{"4 wedges, inner layer", 4, 1, {1.5, 2.0, 4.0}},
                          Case{"5 wedges, into the open wedge", 5, 0, {-3.0, 1.0, -3.0}},
                          Case{"5 wedges, inner layer from below", 5, 1, {0.5, -4.0, 1.0}},
                          Case{"3 wedges, from above", 3, 0, {0.2, 4.5, 0.5}},
                          Case{"plain, outer layer", 1, 0, {1.0, 2.0, 4.5}, false},
                          Case{"plain, inner layer", 1, 1, {1.0, 2.0, 4.5}}}) {
        SCOPED_TRACE(c.name);
        const double wedge = 2.0 * std::numbers::pi / c.wedges;
        std::vector<Mesh0> layers;
        layers.push_back(test_meshes::ring_sphere_wedge(24, 30, wedge, 1.0));
        layers.push_back(test_meshes::ring_sphere_wedge(16, 20, wedge, 0.6));
        frame_scenes::step3_folded_scene(std::move(layers), c.wedges);
        Core& core = Core::instance();
        // One wedge all round is the plain model's whole surface.
        if (c.wedges == 1)
            core.modeler.foldMode = 0;
        StateDeleteFace& state = StateDeleteFace::instance();
        state.currentMesh = c.currentMesh;
        core.viewer.camera.eye = c.eye;
        core.viewer.setCamera();

        frame_scenes::draw_frame();
        const std::vector<unsigned char> frame = setup->target.read();
        frame_scenes::full_shadow_step3_frame(state);
        const std::vector<unsigned char> whole = setup->target.read();
        const std::string shot = "fold-shadow-" + std::to_string(c.wedges) + "-" + std::to_string(c.currentMesh);
        keep_side_by_side(shot, whole, frame, Width, Height);
        if (c.shadowShows) {
            EXPECT_GT(shadow_pixels(whole), Width * Height / 50) << "the shadow shows";
        }
        const PictureDifference d = picture_difference(frame, whole);
        EXPECT_LE(d.largest, 1) << d.differing << " pixels differ";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
