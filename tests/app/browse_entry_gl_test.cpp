// Browsing mode's entry on real OpenGL without the shell: a dropped mesh list
// of a blurred surface looks as it did when the entry built the
// interior-colour input and the first frame uploaded every list of each mesh
// (browse_entry_before.h), before and after the first cut; the entry builds
// no interior-colour input, the first cut builds the part of the evaluator
// in use, and it is kept until the surfaces change.

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core.h"
#include "app/gl_startup.h"
#include "app/states/state_browse.h"
#include "app/win_codes.h"
#include "browse_entry_before.h"
#include "browsing/files/mesh_list_files.h"
#include "frame_scenes.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_meshes.h"

namespace {

namespace fs = std::filesystem;
using Tamb::Vec3d;

constexpr int Width = 160;
constexpr int Height = 120;

// A sphere coloured by position, with a blur band that varies over it.
Mesh0 painted_sphere(double radius, bool blurred) {
    Mesh0 mesh = test_meshes::ring_sphere(24, 12, radius);
    mesh.isTwoSided = blurred;
    mesh.hasBlur = blurred;
    for (const auto v : mesh.vertices()) {
        const MeshPoint p = mesh.point(v) / static_cast<float>(radius);
        auto& d = mesh.data(v);
        d.frontColor = {0.5 + 0.5 * p[0], 0.5 + 0.5 * p[1], 0.5 - 0.5 * p[2]};
        d.backColor = {0.5 - 0.5 * p[1], 0.5 + 0.5 * p[2], 0.5 + 0.5 * p[0]};
        d.blur = blurred ? 0.05 + 0.03 * p[0] : 0.0;
    }
    return mesh;
}

class BrowseEntryGL : public Tamb::testing::GLContextTest {
  protected:
    void SetUp() override {
        GLContextTest::SetUp();
        if (HasFatalFailure())
            return;
        setup = std::make_unique<frame_scenes::FrameSetup>(context, Width, Height);
        ASSERT_TRUE(setup->ready());
        ASSERT_TRUE(ensure_noise_program());
        ASSERT_TRUE(ensure_pmvc());
        savedParam = core.cut.param;
        savedEvaluator = core.cut.pmvc.evaluator;
        // Ray casting, whatever the environment asks: the card's render
        // targets would take seconds to allocate here.
        core.cut.pmvc.evaluator = PmvcEvaluator::Cpu;
        clear_scene();
        core.state = &browse;
        core.cut.param = CutParam();
        file = (fs::temp_directory_path() /
                ("lumivo_browse_entry_" + std::to_string(::getpid()) + ".xml"))
                   .string();
        // A blurred two-sided sphere and, inside it, a one-sided one: the
        // split moves the second surface to make room for the first's shells.
        Scene written;
        written.surfaces.emplace_back().mesh = painted_sphere(0.9, true);
        written.surfaces.emplace_back().mesh = painted_sphere(0.4, false);
        ASSERT_TRUE(save_mesh_list_xml(written, file));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove(file, ignored);
        clear_scene();
        core.cut.param = savedParam;
        core.cut.pmvc.evaluator = savedEvaluator;
        setup.reset();
    }
    void clear_scene() {
        Scene& scene = core.scene;
        scene.surfaces.clear();
        scene.cutFace.clear();
        scene.cutMesh.clear();
        scene.cutDone = false;
        scene.renderer.clear();
    }
    // The z-slice through the middle, as Enter makes it.
    void z_slice() {
        core.cut.param.mode = 3;
        browse.OnKeyDown(VK_RETURN, 1, 0);
        ASSERT_TRUE(core.scene.cutDone);
        ASSERT_GT(core.scene.cutFace.n_faces(), 0u);
    }
    std::size_t builds() const {
        return core.cut.pmvcInput.cardBuilds + core.cut.pmvcInput.rayBuilds;
    }

    Core& core = Core::instance();
    StateBrowse& browse = StateBrowse::instance();
    std::unique_ptr<frame_scenes::FrameSetup> setup;
    CutParam savedParam;
    PmvcEvaluator savedEvaluator = PmvcEvaluator::Card;
    std::string file;
};

TEST_F(BrowseEntryGL, DropAndFirstCutLookAsWhenTheEntryBuiltEverything) {
    Tamb::testing::ConsoleCapture console;
    browse.load(file, "xml");
    ASSERT_EQ(core.scene.surfaces.size(), 3u);
    frame_scenes::draw_frame();
    const std::vector<unsigned char> dropped = setup->target.read();
    z_slice();
    frame_scenes::draw_frame();
    const std::vector<unsigned char> cut = setup->target.read();

    clear_scene();
    core.cut.param = CutParam();
    browse_entry_before::load(file, "xml", browse);
    ASSERT_EQ(core.scene.surfaces.size(), 3u);
    browse_entry_before::draw_uncut_frame(browse);
    const std::vector<unsigned char> droppedBefore = setup->target.read();
    z_slice();
    frame_scenes::draw_frame();
    const std::vector<unsigned char> cutBefore = setup->target.read();

    EXPECT_NE(dropped, cut) << "the cut shows";
    EXPECT_TRUE(dropped == droppedBefore) << "the picture after the drop";
    EXPECT_TRUE(cut == cutBefore) << "the picture after the cut";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BrowseEntryGL, TheFirstFrameUploadsTheMeshesOnceAndOnlyWhatItDraws) {
    Tamb::testing::ConsoleCapture console;
    browse.load(file, "xml");
    MeshBufferCache& buffers = core.meshBuffers;
    const std::size_t uploads = buffers.rebuilds();
    const std::size_t entries = buffers.size();
    ASSERT_LE(entries + core.scene.surfaces.size(), MeshBufferCache::MaxEntries)
        << "room for an entry per mesh, so that one would show";
    frame_scenes::draw_frame();
    // One kept entry for the list, of the front records and faces; no entry
    // of a mesh's own (all its records and its two-sided and edge lists).
    EXPECT_EQ(buffers.rebuilds(), uploads + 1);
    EXPECT_EQ(buffers.size(), entries);
    frame_scenes::draw_frame();
    EXPECT_EQ(buffers.rebuilds(), uploads + 1);
}

TEST_F(BrowseEntryGL, TheFirstCutBuildsTheInputOfTheEvaluatorInUseAndLaterCutsKeepIt) {
    Tamb::testing::ConsoleCapture console;
    const PmvcInput& input = core.cut.pmvcInput;
    browse.load(file, "xml");
    frame_scenes::draw_frame();
    const std::size_t atEntry = builds();
    EXPECT_FALSE(input.built_from(core.scene.surfaces, core.scene.box)) << "nothing built for the entry";
    EXPECT_EQ(input.cpuScene, nullptr);

    z_slice();
    EXPECT_EQ(input.rayBuilds + input.cardBuilds, atEntry + 1);
    EXPECT_TRUE(input.current(core.scene.surfaces, core.scene.box, PmvcEvaluator::Cpu));
    EXPECT_FALSE(input.current(core.scene.surfaces, core.scene.box, PmvcEvaluator::Card)) << "the card's part waits";

    // Kept by a second cut and by entering the mode again.
    z_slice();
    browse.enter();
    z_slice();
    EXPECT_EQ(builds(), atEntry + 1);

    // A changed surface is built anew by the next cut, not by the entry.
    core.scene.surfaces[1].mesh.edit(Mesh0::VertexHandle(0)).frontColor = Vec3d(0.0, 0.0, 0.0);
    browse.enter();
    EXPECT_EQ(builds(), atEntry + 1);
    EXPECT_EQ(input.cpuScene, nullptr) << "the old input is not kept beside the changed surfaces";
    z_slice();
    EXPECT_EQ(builds(), atEntry + 2);
}

} // namespace
