// A folded model of one sector (one fold angle of a whole turn), which only a
// ".step2" file can give: dropped on Step 2 it takes Next, and Steps 3 to 7
// work on one wedge closed onto itself; Step 7 enters with one wedge and
// Enter asks for two.

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "app/states/state_blur.h"
#include "app/states/state_color.h"
#include "app/states/state_cs_hrz.h"
#include "app/states/state_delete_face.h"
#include "app/states/state_synth_hrz.h"
#include "modeling/step_files.h"
#include "sketch_fixture.h"
#include "tests/support/console_capture.h"
#include "util/viewer_window.h"

namespace {

using Tamb::Polyline2d;
using Tamb::Vec2d;

constexpr double TwoPi = 6.283185307179586;


class SingleSectorModel : public SketchStepTest {
  protected:
    void SetUp() override {
        SketchStepTest::SetUp();
        if (HasFatalFailure())
            return;
        path = (std::filesystem::temp_directory_path() /
                ("single_sector_" + std::to_string(::getpid()) + ".step2"))
                   .string();
    }
    void TearDown() override {
        std::filesystem::remove(path);
        core.scene.surfaces.clear();
        core.modeler.repeatAngles.clear();
        SketchStepTest::TearDown();
    }

    // As Step 1 leaves it: a revolution of an open profile and a closed
    // section (which makes the model folded).
    void install_step1_model() {
        Modeler& m = core.modeler;
        m.layers.clear();
        Layer& revolution = m.layers.emplace_back();
        revolution.type = REVOLUTION;
        revolution.verticalProfile.points = {{1.0, 0.0}, {1.2, 1.0}, {1.0, 2.0}};
        Layer& section = m.layers.emplace_back();
        section.type = CLOSED_SECTION;
        section.verticalProfile = sketch_ring({0.0, 1.0}, 0.2, 12);
        m.foldMode = 1;
    }

    // Draws the current State's frame; false on an OpenGL error.
    bool draws_cleanly() {
        while (glGetError() != GL_NO_ERROR) {
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        core.state->draw();
        glFinish();
        return glGetError() == GL_NO_ERROR;
    }

    std::string path;
};

// The joined surface spans the whole turn, and its only open borders are the
// rims of the profile's two ends: the wedge is closed onto itself at its seam.
void expect_whole_turn(const Mesh0& surface) {
    ASSERT_GT(surface.n_faces(), 0u);
    Mesh0 mesh = surface;
    mesh.update_boundary();
    int quadrants = 0;
    for (const auto v : mesh.vertices()) {
        const MeshPoint& p = mesh.point(v);
        ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
        quadrants |= 1 << ((p[0] < 0.0 ? 1 : 0) + (p[2] < 0.0 ? 2 : 0));
        if (mesh.data(v).boundary) {
            EXPECT_TRUE(std::abs(p[1]) < 1e-9 || std::abs(p[1] - 2.0) < 1e-9)
                << "an open border off the rims at height " << p[1];
        }
    }
    EXPECT_EQ(quadrants, 15);
}

TEST_F(SingleSectorModel, ADroppedStep2OfOneSectorGoesThroughStepsThreeToSeven) {
    install_step1_model();
    Modeler& m = core.modeler;
    // The file of a one-sector model: a curve round the axis, and one section
    // curve across the middle of the one wedge (angle pi).
    m.foldAngles = {TwoPi};
    m.layers[0].horizontalCurves = {sketch_ring({0.1, 0.0}, 0.8)};
    m.layers[1].horizontalCurves = {sketch_ring({-1.0, 0.05}, 0.3)};
    {
        std::ofstream out(path, std::ios::binary);
        save_CsHrz(m, out);
        ASSERT_TRUE(out.good());
    }
    m.layers[0].horizontalCurves.clear();
    m.layers[1].horizontalCurves.clear();

    StateCsHrz& step2 = StateCsHrz::instance();
    core.state = &step2;
    step2.enter();
    {
        Tamb::testing::ConsoleCapture console;
        step2.load(path, "step2");
        EXPECT_EQ(console.out(), "");
    }
    ASSERT_EQ(m.foldAngles.size(), 1u);
    EXPECT_TRUE(step2.has_next());
    EXPECT_EQ(step2.message().find("No Next"), std::string::npos) << step2.message();

    App& app = App::instance();
    app.OnStepNext();
    ASSERT_EQ(core.state, &StateDeleteFace::instance());
    EXPECT_EQ(m.foldMode, 1);
    EXPECT_EQ(m.layers[0].type, FOLDED_REVOLUTION);
    for (const Layer& layer : m.layers) {
        EXPECT_EQ(layer.polarProfiles.size(), 1u);
        EXPECT_GT(layer.surface.n_faces(), 0u);
    }
    // The revolution's profile goes once round: t from 0 to 1.
    const auto& profile = m.layers[0].polarProfiles.front().points;
    ASSERT_GE(profile.size(), 3u);
    EXPECT_NEAR(profile.front()[1], 0.0, 1e-12);
    EXPECT_NEAR(profile.back()[1], 1.0, 1e-12);
    expect_whole_turn(m.layers[0].surface);
    EXPECT_TRUE(draws_cleanly());

    app.OnStepNext();
    ASSERT_EQ(core.state, &StateColor::instance());
    EXPECT_TRUE(draws_cleanly());
    app.OnStepNext();
    ASSERT_EQ(core.state, &StateBlur::instance());
    EXPECT_TRUE(draws_cleanly());

    app.OnStepNext();
    ASSERT_EQ(core.state, &StateSynthHrz::instance());
    EXPECT_EQ(m.repeatAngles.size(), 1u) << "entered with one wedge";
    // The revolution joined into one surface, and the section's one wedge.
    ASSERT_EQ(core.scene.surfaces.size(), 2u);
    expect_whole_turn(core.scene.surfaces[0].mesh);
    EXPECT_GT(core.scene.surfaces[1].mesh.n_faces(), 0u);
    EXPECT_TRUE(draws_cleanly());

    core.state->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(m.repeatAngles.size(), 2u) << "Enter asks for two";
    EXPECT_EQ(core.scene.surfaces.size(), 3u);
    expect_whole_turn(core.scene.surfaces[0].mesh);
}

} // namespace
