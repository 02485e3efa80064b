// Browsing mode's frames against the same frames drawn the old way
// (browse_before.h: always the noise program, client arrays): the pictures
// must match within one level per channel, uncut and cut, in every way a
// surface can be shown, with and without the noise, edges and translucency.

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core.h"
#include "app/drawing/browse_display_cache.h"
#include "app/gl_startup.h"
#include "app/states/state_browse.h"
#include "browse_before.h"
#include "browsing/cut/cut_driver.h"
#include "frame_scenes.h"
#include "picture_difference.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_meshes.h"

namespace {

constexpr int Width = 320;
constexpr int Height = 256;

class BrowseFrames : public Tamb::testing::GLContextTest {
  protected:
    void SetUp() override {
        GLContextTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(context, nullptr);
        setup = std::make_unique<frame_scenes::FrameSetup>(context, Width, Height);
        ASSERT_TRUE(setup->ready());
        ASSERT_TRUE(ensure_noise_program());
        ASSERT_NE(ensure_noise_free_program(), nullptr) << "the noise-free program did not link";
        savedParam = core.cut.param;
        Scene& scene = core.scene;
        scene.surfaces.clear();
        // Two nested spheres, the inner one seen through the cut.
        for (const double radius : {0.9, 0.6}) {
            scene.surfaces.emplace_back();
            Mesh0& mesh = scene.surfaces.back().mesh;
            mesh = test_meshes::ring_sphere(48, 24, radius);
            mesh.isTwoSided = true;
            frame_scenes::color_by_position(mesh);
        }
        scene.renderer.gl_init();
        scene.renderer.gl_resize(Width, Height);
        core.state = &mode;
        mode.enter();
    }
    void TearDown() override {
        Scene& scene = core.scene;
        scene.renderer.gl_deinit();
        scene.surfaces.clear();
        scene.cutFace.clear();
        scene.cutMesh.clear();
        scene.cutDone = false;
        core.cut.param = savedParam;
        mode.showEdges = mode.transparent = mode.flagNoise = false;
        mode.selected = -1;
        setup.reset();
    }
    // The slab through the middle, with the cut face coloured by position
    // (the interior-colour evaluator is not started here).
    void cut() {
        Scene& scene = core.scene;
        core.cut.param.mode = 3;
        ASSERT_TRUE(update_cut(core.cut, scene, core.viewer));
        for (const auto v : scene.cutFace.vertices()) {
            const MeshPoint p = scene.cutFace.point(v);
            scene.cutFace.data(v).color = {0.5 + 0.5 * p[0], 0.5 - 0.5 * p[1], 0.3};
        }
    }
    void look_from(const Tamb::Vec3d& eye) {
        core.viewer.camera.eye = eye;
        core.viewer.camera.center = {0.0, 0.0, 0.0};
        core.viewer.setCamera();
    }
    std::vector<unsigned char> mode_frame() {
        frame_scenes::draw_frame();
        return setup->target.read();
    }
    std::vector<unsigned char> old_frame(browse_before::Frames& before) {
        core.viewer.beginDraw();
        before.draw(mode);
        return setup->target.read();
    }

    Core& core = Core::instance();
    StateBrowse& mode = StateBrowse::instance();
    std::unique_ptr<frame_scenes::FrameSetup> setup;
    CutParam savedParam;
};

// Pixels unlike the corner pixel (the clear colour).
long drawn_pixels(const std::vector<unsigned char>& rgba) {
    long count = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        for (std::size_t k = 0; k < 3; ++k)
            if (rgba[i + k] != rgba[k]) {
                ++count;
                break;
            }
    return count;
}

TEST_F(BrowseFrames, FramesMatchTheOldDrawing) {
    struct Case {
        const char* name;
        bool cut;
        // How the outer surface is shown after the cut (the inner one clipped).
        ShowFlag::Srf outer;
        bool noise;
        bool edges;
        bool transparent;
    };
    const Case cases[] = {
        {"uncut", false, ShowFlag::MESH3, false, false, false},
        {"uncut_noise", false, ShowFlag::MESH3, true, false, false},
        {"uncut_edges_selected", false, ShowFlag::MESH3, false, true, false},
        {"uncut_translucent", false, ShowFlag::MESH3, false, false, true},
        {"cut", true, ShowFlag::MESH3, false, false, false},
        {"cut_noise", true, ShowFlag::MESH3, true, false, false},
        {"cut_edges", true, ShowFlag::MESH3, false, true, false},
        {"cut_opposite", true, ShowFlag::MESH3_OPPOSITE, false, false, false},
        {"cut_whole", true, ShowFlag::MESH0, false, true, false},
        {"cut_whole_opposite", true, ShowFlag::MESH0_OPPOSITE, true, false, false},
    };
    // Down onto the cut face, and from the side.
    const Tamb::Vec3d eyes[] = {{0.6, 0.8, 7.0}, {5.0, -2.0, 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cut) {
            cut();
            if (HasFatalFailure())
                return;
            core.scene.surfaces[0].show = c.outer;
        }
        mode.flagNoise = c.noise;
        mode.showEdges = c.edges;
        mode.transparent = c.transparent;
        mode.selected = c.edges ? 1 : -1;
        browse_before::Frames before;
        for (const Tamb::Vec3d& eye : eyes) {
            SCOPED_TRACE(testing::Message() << "eye " << eye[0] << " " << eye[1] << " " << eye[2]);
            look_from(eye);
            const std::vector<unsigned char> now = mode_frame();
            const std::vector<unsigned char> old = old_frame(before);
            EXPECT_GT(drawn_pixels(old), Width * Height / 8) << "the old frame shows too little";
            const PictureDifference d = picture_difference(old, now);
            EXPECT_LE(d.largest, 1) << d.differing << " pixels more than one level off";
            keep_side_by_side(std::string("browse_") + c.name, old, now, Width, Height);
        }
        // The next case starts uncut or cuts afresh.
        mode.enter();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BrowseFrames, ACutSceneIsUploadedOnceUntilItChanges) {
    cut();
    ASSERT_FALSE(HasFatalFailure());
    BrowseDisplayCache& kept = core.browseDisplay;
    look_from({0.6, 0.8, 7.0});
    mode_frame();
    const std::size_t first = kept.rebuilds();
    // A frame with edges and another eye takes the same buffers.
    mode.showEdges = true;
    look_from({5.0, -2.0, 3.0});
    mode_frame();
    EXPECT_EQ(kept.rebuilds(), first) << "the camera and the edges need no new upload";
    // Hiding the inner surface changes the cut face's shown regions.
    mode.selected = 1;
    mode.OnKeyDown('Y', 1, 0);
    const std::vector<unsigned char> hidden = mode_frame();
    EXPECT_GT(kept.rebuilds(), first) << "the cut face follows the visibility";
    browse_before::Frames before;
    EXPECT_LE(picture_difference(old_frame(before), hidden).largest, 1);
    EXPECT_LE(kept.size(), BrowseDisplayCache::MaxEntries);
}

} // namespace
