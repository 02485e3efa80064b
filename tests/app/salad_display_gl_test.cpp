// Salad mode's frame drawn from the kept GL buffers against the same frame
// drawn afresh from client arrays (a surface's two-sided arrays, a cut face's
// one-sided batch, draw_mesh_edges, gathered on every call) under the same
// noise program inputs: the pictures must match within one level per
// channel, in every display mode, with and without the noise, seen from
// outside and from inside a piece (its back colours). Also the keeping rule:
// a mesh is gathered once per revision of the salad's list, frames of drags
// gather nothing, and a new revision gathers again, even for a mesh at the
// same address.

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

#include "app/core.h"
#include "app/drawing/browse_drawing.h"
#include "app/drawing/mesh_display.h"
#include "app/gl_startup.h"
#include "app/states/state_salad.h"
#include "browsing/files/piece_files.h"
#include "frame_scenes.h"
#include "salad_pieces.h"
#include "tests/support/test_meshes.h"
#include "util/noise_textures.h"
#include "util/program_object.h"

namespace {

constexpr int Width = 320;
constexpr int Height = 240;

// A sphere coloured by position with a coloured disc as its cut face
// (salad_pieces.h), its points about the origin.
Piece sphere_piece(const Tamb::Vec3d& at, double scale, double turn) {
    return salad_pieces::sphere_piece({0.0, 0.0, 0.0}, at, scale, turn);
}

void set_int(const Tamb::ProgramObject& program, const char* uniform, int value) {
    glUniform1iARB(program.getUniformLocation(uniform), value);
}

// Salad mode's frame, strokes aside, drawn the plain way: every batch
// gathered now and emitted from client arrays.
void reference_salad_frame(const StateSalad& mode) {
    Core& core = Core::instance();
    core.viewer.beginDraw();
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_NORMALIZE);
    const Tamb::ProgramObject& program = core.noiseProgram;
    core.noiseProgram.enable();
    glUniform1fARB(program.getUniformLocation("u_time"), 0.0f);
    set_int(program, "u_flagNoise", mode.flagNoise ? 1 : 0);
    Tamb::bind_perm_texture(program);
    Tamb::bind_grad_texture(program);
    set_int(program, "u_texWeight0", 2);
    set_int(program, "u_texWeight1", 3);
    const auto& pieces = core.salad.pieces;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_3D, piece.noise.textures[0]);
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_3D, piece.noise.textures[1]);
        glActiveTexture(GL_TEXTURE0);
        glPushMatrix();
        const Tamb::Vec3d& t = piece.placement.translation;
        glTranslated(t[0], t[1], t[2]);
        glScaled(piece.placement.scale, piece.placement.scale, piece.placement.scale);
        glMultMatrixd(piece.placement.glRotation.data());
        const auto edges = [&](const auto& mesh) {
            glColor3d(static_cast<int>(i) == mode.selected ? 1.0 : 0.0, 0.0, 0.0);
            set_int(program, "u_flagLighting", 0);
            // Salad mode draws its edges unsmoothed.
            glPushAttrib(GL_ENABLE_BIT);
            glDisable(GL_LINE_SMOOTH);
            draw_mesh_edges(Tamb::testing::currentModelView(), mesh);
            glPopAttrib();
        };
        for (const Mesh3& surface : piece.surfaces) {
            if (mode.displayMode % 2 == 1) {
                set_int(program, "u_flagLighting", 1);
                draw_two_sided_arrays(Tamb::testing::currentModelView(), gather_two_sided_arrays(surface, false));
            }
            if (mode.displayMode >= 2)
                edges(surface);
        }
        if (mode.displayMode % 2 == 1) {
            set_int(program, "u_flagLighting", 1);
            draw_triangle_batch(Tamb::testing::currentModelView(),
                                gather_one_sided(piece.cutFace, 1.0, [&piece](Mesh2::VertexHandle v) {
                                    return piece.cutFace.data(v).color;
                                }));
        }
        if (mode.displayMode >= 2)
            edges(piece.cutFace);
        glPopMatrix();
    }
    for (const GLenum unit : {GL_TEXTURE3, GL_TEXTURE2}) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_3D, 0);
    }
    for (const GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTexture(GL_TEXTURE0);
    glUseProgramObjectARB(0);
    glPopAttrib();
    glFinish();
}

// Colour only: the window shows no alpha.
int largest_difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int largest = a.size() == b.size() ? 0 : 255;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (i % 4 != 3)
            largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

long drawn_pixels(const std::vector<unsigned char>& rgba) {
    long count = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        count += rgba[i] < 250 || rgba[i + 1] < 250 || rgba[i + 2] < 250 ? 1 : 0;
    return count;
}

class SaladFrames : public Tamb::testing::GLContextTest {
  protected:
    void SetUp() override {
        GLContextTest::SetUp();
        ASSERT_NE(context, nullptr);
        setup = std::make_unique<frame_scenes::FrameSetup>(context, Width, Height);
        ASSERT_TRUE(setup->ready());
        ASSERT_TRUE(ensure_noise_program());
        // Frames with the noise off draw with it.
        ASSERT_NE(ensure_noise_free_program(), nullptr) << "the noise-free program did not link";
        Core& core = Core::instance();
        core.salad.renderer.gl_init();
        core.salad.renderer.gl_resize(Width, Height);
        core.state = &StateSalad::instance();
        StateSalad::instance().enter();
        core.salad.add_piece(sphere_piece({-1.2, 0.0, 0.0}, 1.0, 0.0));
        core.salad.add_piece(sphere_piece({1.1, 0.3, -0.5}, 0.7, 0.9));
        core.salad.add_piece(sphere_piece({0.0, -0.4, 1.0}, 0.5, 2.1));
    }
    void TearDown() override {
        Core& core = Core::instance();
        core.salad.clear_pieces();
        core.saladDisplay.release();
        core.salad.gl_deinit();
        setup.reset();
    }

    void look_from(const Tamb::Vec3d& eye) {
        Tamb::GLViewer& viewer = Core::instance().viewer;
        viewer.camera.eye = eye;
        viewer.setCamera();
    }
    std::vector<unsigned char> kept_frame() {
        frame_scenes::draw_frame();
        return setup->target.read();
    }
    std::vector<unsigned char> fresh_frame() {
        reference_salad_frame(StateSalad::instance());
        return setup->target.read();
    }

    std::unique_ptr<frame_scenes::FrameSetup> setup;
};

TEST_F(SaladFrames, KeptBuffersDrawTheFreshPicture) {
    struct Case {
        int displayMode;
        bool noise;
        Tamb::Vec3d eye;
    };
    // The last eye is inside the first piece: its back colours face it.
    const Case cases[] = {
        {1, false, {0.5, 2.5, 6.0}}, {2, false, {0.5, 2.5, 6.0}}, {3, false, {0.5, 2.5, 6.0}},
        {3, true, {0.5, 2.5, 6.0}},  {1, true, {-2.0, 1.0, -5.0}}, {3, false, {-1.2, 0.1, 0.3}},
    };
    StateSalad& mode = StateSalad::instance();
    mode.selected = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "display mode " << c.displayMode << ", noise " << c.noise << ", eye "
                                        << c.eye[0] << " " << c.eye[1] << " " << c.eye[2]);
        mode.displayMode = c.displayMode;
        mode.flagNoise = c.noise;
        look_from(c.eye);
        const std::vector<unsigned char> kept = kept_frame();
        const std::vector<unsigned char> fresh = fresh_frame();
        EXPECT_GT(drawn_pixels(fresh), 2000) << "the reference shows too little";
        EXPECT_LE(largest_difference(kept, fresh), 1);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    mode.displayMode = 3;
    mode.flagNoise = false;
    mode.selected = 0;
}

TEST_F(SaladFrames, AMeshIsGatheredOncePerRevisionOfTheList) {
    Core& core = Core::instance();
    SaladDisplayCache& kept = core.saladDisplay;
    look_from({0.5, 2.5, 6.0});
    kept_frame();
    // Three pieces: a surface and a cut face each.
    const std::size_t first = kept.gathered();
    EXPECT_EQ(kept.size(), 6u);
    // A drag moves a placement in place: the same revision, nothing gathered.
    core.salad.pieces[0].placement.translation = {-1.0, 0.5, 0.0};
    const std::vector<unsigned char> moved = kept_frame();
    EXPECT_EQ(kept.gathered(), first);
    EXPECT_LE(largest_difference(moved, fresh_frame()), 1);
    // The last piece leaves and another takes its place at the same address:
    // a new revision gathers every mesh again, the new one as it is now.
    core.salad.remove_last_piece();
    core.salad.add_piece(sphere_piece({0.2, 0.8, 0.9}, 0.6, 0.4));
    const std::vector<unsigned char> replaced = kept_frame();
    EXPECT_EQ(kept.gathered(), first + 6);
    EXPECT_EQ(kept.size(), 6u);
    EXPECT_LE(largest_difference(replaced, fresh_frame()), 1);
    // Shut-down releases every name.
    kept.release();
    EXPECT_EQ(kept.size(), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
