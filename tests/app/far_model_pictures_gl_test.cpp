// Models far from the world's origin draw as they do at the origin. Each
// mode's frame is drawn with its model at the origin and moved by 10^4 and
// 10^6 (the camera moved with it): Steps 3 to 7, Browsing mode uncut and cut
// (surfaces, clipped surfaces, cut face and outlines) and Salad mode's pieces,
// far in their own frame or placed far. The pictures must agree within one
// level per channel but for a few pixels along silhouettes. Drawn from
// absolute float positions, a model 10^6 away lands on a grid of 1/16 and
// its picture breaks up.

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/core.h"
#include "app/gl_startup.h"
#include "app/states/state_blur.h"
#include "app/states/state_browse.h"
#include "app/states/state_color.h"
#include "app/states/state_delete_face.h"
#include "app/states/state_grain.h"
#include "app/states/state_salad.h"
#include "app/states/state_synth_hrz.h"
#include "browsing/cut/cut_driver.h"
#include "browsing/files/piece_files.h"
#include "frame_scenes.h"
#include "picture_difference.h"
#include "salad_pieces.h"
#include "tests/support/test_meshes.h"

namespace {

using Tamb::Vec3d;

constexpr int Width = 320;
constexpr int Height = 240;
// Pixels of a frame that may differ by more than one level from the frame at
// the origin: a few along silhouettes and edges, where rounding decides
// whether a pixel centre is covered.
constexpr long AllowedPixels = Width * Height / 2000;

template <class Mesh> void move_points(Mesh& mesh, const Vec3d& by) {
    for (const auto v : mesh.vertices())
        mesh.set_point(v, mesh.point(v) + MeshPoint(by[0], by[1], by[2]));
}

template <class Mesh> void compute_normals(Mesh& mesh) {
    mesh.request_face_normals();
    mesh.request_vertex_normals();
    mesh.update_face_normals();
    mesh.update_vertex_normals();
}

long drawn_pixels(const std::vector<unsigned char>& rgba) {
    long count = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        count += rgba[i] < 250 || rgba[i + 1] < 250 || rgba[i + 2] < 250 ? 1 : 0;
    return count;
}

class FarModelPictures : public Tamb::testing::GLContextTest {
  protected:
    static void SetUpTestSuite() { ensure_glut(); }
    void SetUp() override {
        GLContextTest::SetUp();
        ASSERT_NE(context, nullptr);
        setup = std::make_unique<frame_scenes::FrameSetup>(context, Width, Height);
        ASSERT_TRUE(setup->ready());
    }
    void TearDown() override {
        core.scene.surfaces.clear();
        core.scene.cutFace.clear();
        core.scene.cutDone = false;
        core.salad.clear_pieces();
        core.saladDisplay.release();
        setup.reset();
    }

    // For the offsets 0, 10^4 and 10^6 along `direction`: place(offset) sets
    // the mode's scene up at the origin moved by the offset, the camera looks
    // from eye + offset at centre + offset, and the frame is drawn. The
    // frames at 10^4 and 10^6 must match the one at the origin.
    void expect_frames_match(const std::string& name, const Vec3d& direction, const Vec3d& eye,
                             const Vec3d& centre, const std::function<void(const Vec3d&)>& place) {
        std::vector<unsigned char> atOrigin;
        for (const double distance : {0.0, 1e4, 1e6}) {
            const Vec3d offset = distance * direction;
            place(offset);
            core.viewer.camera.eye = eye + offset;
            core.viewer.camera.center = centre + offset;
            core.viewer.camera.up = {0.0, 1.0, 0.0};
            core.viewer.setCamera();
            frame_scenes::draw_frame();
            std::vector<unsigned char> frame = setup->target.read();
            if (distance == 0.0) {
                atOrigin = std::move(frame);
                ASSERT_GT(drawn_pixels(atOrigin), Width * Height / 20) << name << ": the model is not in view";
                continue;
            }
            const std::string shot = name + "-" + std::to_string(static_cast<int>(std::log10(distance)));
            keep_side_by_side(shot, atOrigin, frame, Width, Height);
            const PictureDifference d = picture_difference(atOrigin, frame);
            const std::string summary = "largest difference " + std::to_string(d.largest) + ", " +
                                        std::to_string(d.differing) + " pixels more than one level off";
            // In the XML report (--gtest_output=xml).
            ::testing::Test::RecordProperty(shot, summary);
            SCOPED_TRACE(shot + ": " + summary);
            EXPECT_LE(d.differing, AllowedPixels);
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    Core& core = Core::instance();
    std::unique_ptr<frame_scenes::FrameSetup> setup;
};

// A generic direction: every coordinate of the offset is large.
const Vec3d Oblique{1.0, 0.75, -0.5};

TEST_F(FarModelPictures, Step5SurfaceAndMarkers) {
    for (const bool twoSided : {false, true}) {
        SCOPED_TRACE(twoSided ? "two-sided" : "one-sided");
        expect_frames_match(twoSided ? "step5-two-sided" : "step5", Oblique, {0.3, 0.4, 2.6}, {0.0, 0.0, 0.0},
                            [twoSided](const Vec3d& offset) {
                                Mesh0 mesh = test_meshes::ring_sphere(36, 24, 0.9);
                                mesh.isTwoSided = twoSided;
                                frame_scenes::color_by_position(mesh);
                                frame_scenes::fix_evenly(mesh, 80);
                                move_points(mesh, offset);
                                frame_scenes::step5_scene(std::move(mesh));
                            });
    }
}

// Step 5 keeps the model's picture while the view stands. 10^6 from the
// origin a pan by 1/100 may leave OpenGL's float matrix as it was; the
// picture must still follow it, as a full drawing does.
TEST_F(FarModelPictures, Step5KeptPictureFollowsASmallPan) {
    const Vec3d offset = 1e6 * Oblique;
    Mesh0 mesh = test_meshes::ring_sphere(36, 24, 0.9);
    frame_scenes::color_by_position(mesh);
    move_points(mesh, offset);
    frame_scenes::step5_scene(std::move(mesh));
    core.viewer.camera = Tamb::Camera{offset + Vec3d{0.0, 0.0, 2.6}, offset, {0.0, 1.0, 0.0}};
    core.viewer.setCamera();
    frame_scenes::draw_frame();
    const std::size_t drawn = core.modelImage.redraws();
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        const Vec3d pan{0.01, 0.0, 0.0};
        core.viewer.camera.eye += pan;
        core.viewer.camera.center += pan;
        core.viewer.setCamera();
        frame_scenes::draw_frame();
        const std::vector<unsigned char> kept = setup->target.read();
        core.modelImage.release();
        frame_scenes::draw_frame();
        EXPECT_EQ(picture_difference(kept, setup->target.read()).largest, 0);
    }
    EXPECT_GE(core.modelImage.redraws(), drawn + 4);
}

// The fold shadow turns its copies about the y axis: the model moves along it.
TEST_F(FarModelPictures, Step3FoldShadowAndSurface) {
    expect_frames_match("step3", {0.0, 1.0, 0.0}, {1.5, 2.0, 4.0}, {0.0, 0.0, 0.0}, [](const Vec3d& offset) {
        const double wedge = 2.0 * std::numbers::pi / 4.0;
        std::vector<Mesh0> layers;
        layers.push_back(test_meshes::ring_sphere_wedge(24, 30, wedge, 1.0));
        layers.push_back(test_meshes::ring_sphere_wedge(16, 20, wedge, 0.6));
        for (Mesh0& layer : layers)
            move_points(layer, offset);
        frame_scenes::step3_folded_scene(std::move(layers), 4);
        // The stroke lies on the far plane; only the model is compared.
        StateDeleteFace::instance().strokeFar.clear();
    });
}

TEST_F(FarModelPictures, Step4MarkedSurfaceGrainsAndPreview) {
    for (const int mode : {StateGrain::Mark, StateGrain::Radius}) {
        SCOPED_TRACE(mode);
        expect_frames_match(mode == StateGrain::Mark ? "step4-mark" : "step4-radius", Oblique, {0.2, 0.5, 2.4},
                            {0.0, 0.0, 0.0}, [mode](const Vec3d& offset) {
                                frame_scenes::step4_scene(test_meshes::ring_sphere(36, 24, 0.9),
                                                          test_meshes::ring_sphere(8, 5, 0.03), 0.05);
                                Layer& layer = Core::instance().modeler.layers.front();
                                StateGrain& state = StateGrain::instance();
                                state.mode = mode;
                                // The vertex nearest the eye, with the preview grain on it.
                                double nearest = 1e300;
                                for (const auto v : layer.surface.vertices()) {
                                    const Vec3d p = toVec3d(layer.surface.point(v));
                                    if (Tamb::length(p - Vec3d{0.2, 0.5, 2.4}) < nearest) {
                                        nearest = Tamb::length(p - Vec3d{0.2, 0.5, 2.4});
                                        state.refPoint = p;
                                    }
                                }
                                state.refNormal = state.refPoint;
                                state.update_preview();
                                move_points(layer.surface, offset);
                                for (Mesh0& grain : layer.grainInstances)
                                    move_points(grain, offset);
                                move_points(state.preview, offset);
                                state.refPoint += offset;
                            });
    }
}

TEST_F(FarModelPictures, Step6BlurShellsAndMarkers) {
    expect_frames_match("step6", Oblique, {0.3, 0.4, 2.8}, {0.0, 0.0, 0.0}, [this](const Vec3d& offset) {
        core.modeler.layers.clear();
        Mesh0& mesh = core.modeler.layers.emplace_back().surface;
        mesh = test_meshes::ring_sphere(36, 24, 0.8);
        frame_scenes::color_by_position(mesh);
        for (const auto v : mesh.vertices()) {
            mesh.data(v).blur = 0.05 + 0.05 * std::abs(mesh.point(v)[1]);
            mesh.data(v).frontFixed = v.idx() % 37 == 0;
        }
        mesh.hasBlur = true;
        move_points(mesh, offset);
        StateBlur& state = StateBlur::instance();
        state.currentMesh = 0;
        state.picked = 37;
        core.state = &state;
    });
}

TEST_F(FarModelPictures, Step7Surfaces) {
    expect_frames_match("step7", Oblique, {0.5, 1.0, 3.5}, {0.0, 0.0, 0.0}, [this](const Vec3d& offset) {
        core.scene.surfaces.clear();
        for (const double radius : {0.9, 0.5}) {
            Mesh0& mesh = core.scene.surfaces.emplace_back().mesh;
            mesh = test_meshes::ring_sphere(36, 24, radius);
            frame_scenes::color_by_position(mesh);
            move_points(mesh, offset);
        }
        core.state = &StateSynthHrz::instance();
    });
}

// Browsing mode: two nested spheres, uncut and cut by the slab, the cut made
// at the origin (its face coloured by position) and the whole result moved.
TEST_F(FarModelPictures, BrowsingSurfacesAndCutFace) {
    ASSERT_TRUE(ensure_noise_program());
    StateBrowse& mode = StateBrowse::instance();
    struct Case {
        const char* name;
        bool cut;
        ShowFlag::Srf outer;
        bool edges;
    };
    const Case cases[] = {
        {"browse-uncut", false, ShowFlag::MESH3, true},
        {"browse-cut", true, ShowFlag::MESH3, false},
        {"browse-cut-edges", true, ShowFlag::MESH3, true},
        {"browse-cut-opposite", true, ShowFlag::MESH3_OPPOSITE, false},
        {"browse-cut-whole", true, ShowFlag::MESH0, true},
        {"browse-cut-whole-opposite", true, ShowFlag::MESH0_OPPOSITE, false},
    };
    const CutParam savedParam = core.cut.param;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_frames_match(c.name, Oblique, {0.6, 2.0, 6.0}, {0.0, 0.0, 0.0}, [&](const Vec3d& offset) {
            Scene& scene = core.scene;
            scene.surfaces.clear();
            scene.cutFace.clear();
            scene.cutDone = false;
            for (const double radius : {0.9, 0.6}) {
                Mesh0& mesh = scene.surfaces.emplace_back().mesh;
                mesh = test_meshes::ring_sphere(48, 24, radius);
                mesh.isTwoSided = true;
                frame_scenes::color_by_position(mesh);
            }
            core.state = &mode;
            mode.showStrokes = false;
            mode.enter();
            mode.showEdges = c.edges;
            if (c.cut) {
                // The cut of the view at the origin.
                core.viewer.camera = Tamb::Camera{{0.6, 2.0, 6.0}, {0.0, 0.0, 0.0}, {0.0, 1.0, 0.0}};
                core.viewer.setCamera();
                core.cut.param.mode = 3;
                ASSERT_TRUE(update_cut(core.cut, scene, core.viewer));
                for (const auto v : scene.cutFace.vertices()) {
                    const MeshPoint p = scene.cutFace.point(v);
                    scene.cutFace.data(v).color = {0.5 + 0.5 * p[0], 0.5 - 0.5 * p[1], 0.3};
                }
                scene.surfaces.front().show = c.outer;
            }
            for (Surface& surface : scene.surfaces) {
                move_points(surface.mesh, offset);
                move_points(surface.clipped, offset);
            }
            move_points(scene.cutFace, offset);
            core.browseDisplay.changed();
        });
    }
    core.cut.param = savedParam;
    mode.showEdges = false;
}

// Salad mode: a piece whose points lie far in its own frame (placed where it
// was cut), and pieces at the origin of their frame placed far, turned and
// scaled.
TEST_F(FarModelPictures, SaladPieces) {
    ASSERT_TRUE(ensure_noise_program());
    const auto piece_at = salad_pieces::sphere_piece;
    StateSalad& mode = StateSalad::instance();
    core.salad.renderer.gl_init();
    core.salad.renderer.gl_resize(Width, Height);
    for (const int displayMode : {1, 3}) {
        SCOPED_TRACE(displayMode);
        const std::string suffix = std::to_string(displayMode);
        expect_frames_match("salad-far-points-" + suffix, Oblique, {0.5, 2.5, 6.0}, {0.0, 0.0, 0.0},
                            [&](const Vec3d& offset) {
                                core.salad.clear_pieces();
                                core.state = &mode;
                                mode.enter();
                                mode.displayMode = displayMode;
                                mode.selected = 0;
                                core.salad.add_piece(piece_at(offset, {0.0, 0.0, 0.0}, 1.0, 0.0));
                            });
        expect_frames_match("salad-placed-far-" + suffix, Oblique, {0.5, 2.5, 6.0}, {0.0, 0.0, 0.0},
                            [&](const Vec3d& offset) {
                                core.salad.clear_pieces();
                                core.state = &mode;
                                mode.enter();
                                mode.displayMode = displayMode;
                                mode.selected = 1;
                                const Vec3d home{0.0, 0.0, 0.0};
                                core.salad.add_piece(piece_at(home, Vec3d{-1.2, 0.0, 0.0} + offset, 1.0, 0.0));
                                core.salad.add_piece(piece_at(home, Vec3d{1.1, 0.3, -0.5} + offset, 0.7, 0.9));
                                core.salad.add_piece(piece_at(home, Vec3d{0.0, -0.4, 1.0} + offset, 0.5, 2.1));
                            });
    }
    core.salad.gl_deinit();
    mode.displayMode = 3;
    mode.selected = -1;
}

} // namespace
