// Step 3 with grains: entering builds every grain's level set from its curves
// and clips its whole template; Space reaches the template and strokes cut
// it; a grain whose curves give nothing stays empty without harm.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/core.h"
#include "app/states/mesh_numbering.h"
#include "app/states/state_delete_face.h"
#include "delete_face_fixture.h"
#include "tests/app/swept_grain_layer.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_viewer_window.h"

namespace {

using Tamb::Vec2d;

class DeleteFaceGrain : public DeleteFaceStepTest {
  protected:
    // A plain revolution layer; with a grain 1 unit tall standing on the
    // frame origin, 0.5 wide and 0.5 thick.
    Layer& add_layer(bool withGrain) {
        Layer& layer = core.modeler.layers.emplace_back();
        fill_swept_grain_layer(layer, withGrain);
        return layer;
    }
};

} // namespace

// The template is the grain's whole level set, built as Layer::build_grain_mesh
// builds it, after the layer's own surface; a layer without a grain keeps an
// empty one. Space visits layer 1, then the grain of layer 1 (index 3).
TEST_F(DeleteFaceGrain, EnterBuildsTheTemplateThatSpaceReaches) {
    add_layer(false);
    Layer& layer = add_layer(true);
    Layer expected = layer;
    expected.build_grain_mesh();
    ASSERT_GT(expected.grain.levelSet.n_faces(), 0u);

    state.enter();
    const Mesh4& levelSet = layer.grain.levelSet;
    ASSERT_EQ(levelSet.n_vertices(), expected.grain.levelSet.n_vertices());
    for (const auto v : levelSet.vertices()) {
        EXPECT_EQ(levelSet.point(v), expected.grain.levelSet.point(v));
        EXPECT_EQ(levelSet.data(v).value, 100.0);
    }
    EXPECT_EQ(layer.grain.surface.n_faces(), levelSet.n_faces());
    EXPECT_GT(layer.surface.n_faces(), 0u);
    EXPECT_EQ(core.modeler.layers[0].grain.surface.n_faces(), 0u);

    state.OnKeyDown(VK_SPACE, 1, 0);
    state.OnKeyDown(VK_SPACE, 1, 0);
    ASSERT_EQ(state.currentMesh, 3);
    const Mesh0* current = current_mesh(core.modeler, static_cast<unsigned>(state.currentMesh));
    EXPECT_EQ(current, &layer.grain.surface);
    EXPECT_GT(current->n_faces(), 0u);
}

// A left-to-right stroke at the grain's half height (world y = 0.5, 112 px
// above the view's centre) removes its upper part and nothing of the layers;
// entering again brings the whole grain back.
TEST_F(DeleteFaceGrain, StrokesCutTheTemplateUntilTheNextEntry) {
    Layer& layer = add_layer(true);
    state.enter();
    const std::size_t wholeFaces = layer.grain.surface.n_faces();
    const std::size_t layerFaces = layer.surface.n_faces();
    state.OnKeyDown(VK_SPACE, 1, 0);
    ASSERT_EQ(state.currentMesh, 1);

    drag({{100, 188}, {250, 188}, {400, 188}, {550, 188}, {700, 188}});
    const Mesh4& levelSet = layer.grain.levelSet;
    double lowest = 100.0;
    for (const auto v : levelSet.vertices()) {
        lowest = std::min(lowest, levelSet.data(v).value);
        if (levelSet.point(v)[1] < 0.4) {
            EXPECT_GT(levelSet.data(v).value, 0.0) << "vertex " << v.idx();
        }
    }
    EXPECT_LT(lowest, 0.0);
    // The surface is clipped from the cut values: its front top is gone.
    EXPECT_GT(layer.grain.surface.n_faces(), 0u);
    EXPECT_NE(layer.grain.surface.n_vertices(), levelSet.n_vertices());
    for (const auto v : layer.grain.surface.vertices()) {
        const MeshPoint& p = layer.grain.surface.point(v);
        EXPECT_FALSE(p[1] > 0.6 && p[2] > 0.1) << "point " << p;
    }
    EXPECT_EQ(layer.surface.n_faces(), layerFaces);
    for (const auto v : layer.levelSet.vertices())
        EXPECT_EQ(layer.levelSet.data(v).value, 100.0);

    state.enter();
    EXPECT_EQ(layer.grain.surface.n_faces(), wholeFaces);
}

// Curves that give no grain: one console line, an empty template, the layer
// itself built; Space still steps onto the empty template and draws it.
TEST_F(DeleteFaceGrain, UnusableCurvesLeaveAnEmptyTemplate) {
    Layer& layer = add_layer(true);
    layer.grain.curveB.points.pop_back();
    {
        const Tamb::testing::ConsoleCapture console;
        state.enter();
        EXPECT_EQ(console.out(),
                  "build_grain_mesh: the outline curves have different point counts; "
                  "no surface generated\n");
    }
    EXPECT_EQ(layer.grain.levelSet.n_vertices(), 0u);
    EXPECT_EQ(layer.grain.surface.n_vertices(), 0u);
    EXPECT_GT(layer.surface.n_faces(), 0u);
    state.OnKeyDown(VK_SPACE, 1, 0);
    EXPECT_EQ(state.currentMesh, 1);
    state.draw();
    drag({{100, 188}, {250, 188}, {400, 188}, {550, 188}, {700, 188}});
    EXPECT_EQ(layer.grain.surface.n_vertices(), 0u);
}
