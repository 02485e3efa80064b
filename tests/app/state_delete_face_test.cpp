// Step 3 on a planar grid in a fixed 800 x 600 view, camera at its default
// (eye on +z looking at the origin): strokes cut the side on their left as
// seen on the screen, clicks restore, seams of folded revolutions are cut
// alike, Space and Next follow the mesh numbering.

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>
#include <numbers>
#include <string>

#include "app/core.h"
#include "app/states/state_color.h"
#include "app/states/state_delete_face.h"
#include "app/states/state_grain.h"
#include "app/states/vertex_pick.h"
#include "app/step_order.h"
#include "delete_face_fixture.h"
#include "mesh_fixtures_app.h"
#include "modeling/surface_sweeps.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_viewer_window.h"

namespace {

using Tamb::Vec2d;

constexpr int GridSize = 21; // vertices 0.1 apart over [-1, 1]^2

class DeleteFace : public DeleteFaceStepTest {
  protected:
    // A layer whose level set is the grid (its surface clipped from it).
    Layer& add_grid_layer(int type = REVOLUTION, bool flipped = false) {
        Layer& layer = core.modeler.layers.emplace_back();
        layer.type = type;
        layer.levelSet = app_fixtures::make_grid<Mesh4>(GridSize, flipped);
        layer.surface = Mesh0::from_level_set(layer.levelSet);
        return layer;
    }

    // n points evenly from a to b.
    static std::vector<Point> line(Point a, Point b, int n = 13) {
        std::vector<Point> points;
        for (int i = 0; i < n; ++i)
            points.push_back({a.x + (b.x - a.x) * i / (n - 1), a.y + (b.y - a.y) * i / (n - 1)});
        return points;
    }
    static std::vector<double> values(const Mesh4& mesh) {
        std::vector<double> result;
        for (const auto v : mesh.vertices())
            result.push_back(mesh.data(v).value);
        return result;
    }
    static double y_of(const Mesh4& mesh, Mesh4::VertexHandle v) { return mesh.point(v)[1]; }
};

// Across the middle of the view (world y = 0), over the whole grid width.
const std::vector<Point> leftToRight = {{100, 300}, {250, 300}, {400, 300}, {550, 300}, {700, 300}};
const std::vector<Point> rightToLeft = {{700, 300}, {550, 300}, {400, 300}, {250, 300}, {100, 300}};

TEST_F(DeleteFace, StrokeRemovesTheSideOnItsLeft) {
    struct Case {
        std::string name;
        std::vector<Point> stroke;
        double removedSign; // +1: the part above y = 0 goes, -1: below
    };
    for (const Case& c : {Case{"left to right removes above", leftToRight, 1.0},
                          Case{"right to left removes below", rightToLeft, -1.0}}) {
        SCOPED_TRACE(c.name);
        core.modeler.layers.clear();
        Layer& layer = add_grid_layer();
        const int repaints = window->repaints;
        drag(c.stroke);
        EXPECT_GT(window->repaints, repaints);
        EXPECT_TRUE(state.stroke.points.empty());
        EXPECT_TRUE(state.strokeFar.empty());

        const Mesh4& m4 = layer.levelSet;
        for (const auto v : m4.vertices()) {
            const double side = c.removedSign * y_of(m4, v);
            if (side > 0.05) {
                EXPECT_LT(m4.data(v).value, 0.0) << "vertex " << v.idx();
            } else if (side < -0.05) {
                EXPECT_GT(m4.data(v).value, 0.0) << "vertex " << v.idx();
            }
        }
        // The kept half is whole, nothing of the removed half is left.
        int keptWhole = 0;
        for (const auto f : layer.surface.faces()) {
            bool allKeptSide = true;
            for (const auto v : layer.surface.fv_range(f)) {
                const double side = c.removedSign * layer.surface.point(v)[1];
                EXPECT_LE(side, 0.1);
                allKeptSide = allKeptSide && side < -0.05;
            }
            keptWhole += allKeptSide ? 1 : 0;
        }
        EXPECT_EQ(keptWhole, 9 * 20 * 2);
    }
}

TEST_F(DeleteFace, BackFacingVerticesKeepTheirValues) {
    Layer& layer = add_grid_layer(REVOLUTION, true);
    drag(leftToRight);
    for (const double value : values(layer.levelSet))
        EXPECT_EQ(value, 100.0);
    EXPECT_EQ(layer.surface.n_faces(), layer.levelSet.n_faces());
}

TEST_F(DeleteFace, CutsAddUpAndAClickRestores) {
    Layer& layer = add_grid_layer();
    drag(leftToRight);
    const std::vector<double> afterFirst = values(layer.levelSet);
    // Bottom to top at world x = 0: removes the left half as well.
    drag(line({400, 550}, {400, 50}));
    const std::vector<double> afterSecond = values(layer.levelSet);
    int lowered = 0;
    for (std::size_t i = 0; i < afterFirst.size(); ++i) {
        EXPECT_LE(afterSecond[i], afterFirst[i]);
        lowered += afterSecond[i] < afterFirst[i] ? 1 : 0;
    }
    EXPECT_GT(lowered, 0);
    EXPECT_LT(layer.surface.n_faces(), layer.levelSet.n_faces() / 2);

    drag({{400, 300}});
    for (const double value : values(layer.levelSet))
        EXPECT_EQ(value, 100.0);
    EXPECT_EQ(layer.surface.n_faces(), layer.levelSet.n_faces());
}

TEST_F(DeleteFace, FourPointsResetFivePointsCut) {
    Layer& layer = add_grid_layer();
    struct Case {
        std::size_t points;
        bool cuts;
    };
    for (const Case c : {Case{4, false}, Case{5, true}}) {
        SCOPED_TRACE(c.points);
        drag(leftToRight); // an earlier cut that a reset would undo
        drag(line({100, 300}, {700, 300}, static_cast<int>(c.points)));
        const std::vector<double> v = values(layer.levelSet);
        const bool anyCut = std::any_of(v.begin(), v.end(), [](double x) { return x < 0.0; });
        EXPECT_EQ(anyCut, c.cuts);
    }
}

// A release without a press in this State (the press went elsewhere) and
// moves with the button held but no stroke change nothing and do not redraw.
TEST_F(DeleteFace, ReleaseWithoutStrokeChangesNothing) {
    Layer& layer = add_grid_layer();
    drag(leftToRight);
    const std::vector<double> before = values(layer.levelSet);
    const std::size_t faces = layer.surface.n_faces();
    const int repaints = window->repaints;
    core.lButtonDown = true;
    state.OnMouseMove(MK_LBUTTON, {300, 300});
    core.lButtonDown = false;
    state.OnLButtonUp(0, {300, 300});
    EXPECT_EQ(values(layer.levelSet), before);
    EXPECT_EQ(layer.surface.n_faces(), faces);
    EXPECT_EQ(window->repaints, repaints);
}

// A stroke that never moves gives no field: nothing is cut, nothing is NaN,
// and the console says so.
TEST_F(DeleteFace, StrokeWithoutFieldIsNoCut) {
    Layer& layer = add_grid_layer();
    Tamb::testing::ConsoleCapture console;
    drag(std::vector<Point>(8, Point{400, 300}));
    for (const double value : values(layer.levelSet))
        EXPECT_EQ(value, 100.0);
    EXPECT_EQ(console.out(), "No cut: the stroke gives no cutting field\n");
}

// In large views the raw spline system of a long stroke looked singular and
// nothing was cut; every such stroke now cuts, without a console line.
TEST_F(DeleteFace, LongStrokesCutInLargeViews) {
    struct Case {
        std::string name;
        int width, height;
        Point from, to;
    };
    const std::vector<Case> cases = {
        {"1920x1080, 75% of the width", 1920, 1080, {240, 540}, {1680, 540}},
        {"2560x1440, half the width", 2560, 1440, {640, 720}, {1920, 720}},
        {"1280x1024, corner to corner", 1280, 1024, {0, 0}, {1279, 1023}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core.modeler.layers.clear();
        window->width = c.width;
        window->height = c.height;
        core.viewer.resize(c.width, c.height);
        // The grid fills the view: the camera moves close enough.
        core.viewer.camera = Tamb::Camera{};
        Layer& layer = add_grid_layer();
        Tamb::testing::ConsoleCapture console;
        drag(line(c.from, c.to, 40));
        const std::vector<double> v = values(layer.levelSet);
        EXPECT_TRUE(std::any_of(v.begin(), v.end(), [](double x) { return x < 0.0; }));
        EXPECT_LT(layer.surface.n_faces(), layer.levelSet.n_faces());
        EXPECT_EQ(console.out(), "");
    }
}

// Left column twinned with the right one; a stroke cutting near the left
// edge (bottom to top at world x = -0.8 removes x < -0.8).
TEST_F(DeleteFace, SeamsOfFoldedRevolutionsAreCutAlike) {
    struct Case {
        std::string name;
        int type;
        bool grain;
        bool mirrored;
    };
    const double xPixel = 400.0 - 0.8 * 300.0 / std::tan(15.0 * std::numbers::pi / 180.0) / 5.0;
    const std::vector<Point> nearLeft = line({static_cast<int>(xPixel), 550}, {static_cast<int>(xPixel), 50});
    for (const Case& c : {Case{"folded revolution", FOLDED_REVOLUTION, false, true},
                          Case{"closed section", CLOSED_SECTION, false, false},
                          Case{"grain of a folded revolution", FOLDED_REVOLUTION, true, false}}) {
        SCOPED_TRACE(c.name);
        core.modeler.layers.clear();
        Layer& layer = add_grid_layer(c.type);
        Mesh4* edited = &layer.levelSet;
        if (c.grain) {
            layer.hasGrain = true;
            layer.grain.levelSet = app_fixtures::make_grid<Mesh4>(GridSize);
            edited = &layer.grain.levelSet;
            state.currentMesh = 1;
        } else {
            state.currentMesh = 0;
        }
        for (int i = 0; i < GridSize; ++i) {
            const int left = i * GridSize, right = left + GridSize - 1;
            edited->data(Mesh4::VertexHandle(left)).twin = right;
            edited->data(Mesh4::VertexHandle(right)).twin = left;
        }
        drag(nearLeft);
        for (int i = 2; i + 2 < GridSize; ++i) {
            const double left = edited->data(Mesh4::VertexHandle(i * GridSize)).value;
            const double right = edited->data(Mesh4::VertexHandle(i * GridSize + GridSize - 1)).value;
            EXPECT_LT(left, 0.0) << "row " << i;
            if (c.mirrored) {
                EXPECT_EQ(right, left) << "row " << i;
            } else {
                EXPECT_EQ(right, 100.0) << "row " << i;
            }
        }
    }
}

TEST_F(DeleteFace, SpaceVisitsLayersThenGrains) {
    add_grid_layer();
    add_grid_layer().hasGrain = true;
    const std::vector<int> expected = {1, 3, 0, 1};
    for (const int k : expected) {
        const int repaints = window->repaints;
        state.OnKeyDown(VK_SPACE, 1, 0);
        EXPECT_EQ(state.currentMesh, k);
        EXPECT_EQ(window->repaints, repaints + 1);
    }
    const int repaints = window->repaints;
    state.OnKeyDown('Q', 1, 0);
    EXPECT_EQ(state.currentMesh, 1);
    EXPECT_EQ(window->repaints, repaints);
}

TEST_F(DeleteFace, NextGoesToGrainsOnlyWhenSomeLayerHasOne) {
    add_grid_layer();
    add_grid_layer();
    EXPECT_TRUE(StepOrder::modelling().has_next(&state));
    EXPECT_EQ(StepOrder::modelling().next(&state), &StateColor::instance());
    core.modeler.layers[1].hasGrain = true;
    EXPECT_EQ(StepOrder::modelling().next(&state), static_cast<State*>(&StateGrain::instance()));
}

// Entering sweeps every layer from its first polar profile with fresh values
// and clips its whole surface.
TEST_F(DeleteFace, EnterBuildsPlainLayers) {
    Layer& layer = core.modeler.layers.emplace_back();
    layer.verticalProfile.points = {{1.0, 0.0}, {1.2, 1.0}, {1.0, 2.0}};
    for (int j = 0; j < 8; ++j)
        layer.polarProfiles.resize(1), layer.polarProfiles[0].points.push_back({1.0, 2.0 * std::numbers::pi * j / 8});
    layer.polarProfiles[0].closed = true;
    state.currentMesh = 1;
    state.stroke.points = {{1, 1}};
    state.strokeFar = {{0, 0, 0}};
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);

    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        state.enter();
        const Mesh4 expected = sweep_profile(layer.polarProfiles[0], layer);
        ASSERT_GT(expected.n_vertices(), 0u);
        ASSERT_EQ(layer.levelSet.n_vertices(), expected.n_vertices());
        for (const auto v : expected.vertices()) {
            EXPECT_EQ(layer.levelSet.point(v), expected.point(v));
            EXPECT_EQ(layer.levelSet.data(v).value, 100.0);
        }
        EXPECT_EQ(layer.surface.n_faces(), layer.levelSet.n_faces());
        EXPECT_EQ(state.currentMesh, 0);
        EXPECT_TRUE(state.stroke.points.empty());
        EXPECT_TRUE(state.strokeFar.empty());
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        // A cut does not outlive the visit.
        drag(leftToRight);
    }
}

// A folded revolution's wedge comes from its profile made mirror-symmetric;
// a closed section's from the profile as it is; a layer without profiles
// gets an empty mesh.
TEST_F(DeleteFace, EnterBuildsFoldedWedges) {
    core.modeler.foldMode = 1;
    core.modeler.foldAngles.assign(3, 2.0 * std::numbers::pi / 3.0);
    const double wedge = 2.0 * std::numbers::pi / 3.0;

    core.modeler.layers.resize(3);
    Layer& folded = core.modeler.layers[0];
    folded.type = FOLDED_REVOLUTION;
    folded.verticalProfile.points = {{1.0, 0.0}, {1.0, 1.0}, {1.0, 2.0}};
    folded.polarProfiles.resize(3);
    for (int j = 0; j < 5; ++j)
        folded.polarProfiles[0].points.push_back({1.0 + 0.1 * j, j / 4.0});

    Layer& section = core.modeler.layers[1];
    section.type = CLOSED_SECTION;
    section.verticalProfile.points = {{0.5, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.5, 1.0}};
    section.verticalProfile.closed = true;
    section.polarProfiles.resize(3);
    section.polarProfiles[0].points = {{1.0, 0.2}, {1.5, 0.2}, {1.6, 0.8}, {1.0, 0.8}};
    section.polarProfiles[0].closed = true;

    core.modeler.layers[2].type = FOLDED_REVOLUTION; // no profiles

    state.enter();

    Tamb::Polyline2d symmetric = folded.polarProfiles[0];
    for (auto& p : symmetric.points)
        p[0] = 1.2;
    const Mesh4 expectedFolded = sweep_profile_wedge(symmetric, folded, 0.0, wedge);
    ASSERT_GT(expectedFolded.n_vertices(), 0u);
    ASSERT_EQ(folded.levelSet.n_vertices(), expectedFolded.n_vertices());
    for (const auto v : expectedFolded.vertices())
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(folded.levelSet.point(v)[i], expectedFolded.point(v)[i], 1e-12);

    const Mesh4 expectedSection = sweep_section_wedge(section.polarProfiles[0], section, 0.0, wedge);
    ASSERT_EQ(section.levelSet.n_vertices(), expectedSection.n_vertices());
    for (const auto v : expectedSection.vertices())
        EXPECT_EQ(section.levelSet.point(v), expectedSection.point(v));

    EXPECT_EQ(core.modeler.layers[2].levelSet.n_vertices(), 0u);
    EXPECT_EQ(core.modeler.layers[2].surface.n_vertices(), 0u);
}

// The pick under the cursor goes through the viewer's eye ray: the view's
// centre lies on the grid's middle vertex; a corner pixel misses the grid.
TEST_F(DeleteFace, PickUnderTheCursor) {
    const Layer& layer = add_grid_layer();
    Tamb::Vec3d direction(0.0, 0.0, 0.0);
    const int middle = (GridSize / 2) * GridSize + GridSize / 2;
    EXPECT_EQ(pick_vertex(layer.surface, 400, 300, &direction), middle);
    EXPECT_NEAR(direction[2], -1.0, 1e-4);
    // Two grid steps to the right and up on the screen (22.4 px per 0.1).
    EXPECT_EQ(pick_vertex(layer.surface, 445, 255), middle + 2 * GridSize + 2);
    EXPECT_EQ(pick_vertex(layer.surface, 5, 5), -1);
}

// Drawing a folded model repeats the shadow by rotations it undoes, leaves
// the enable and line state as it found them, and raises no GL error.
TEST_F(DeleteFace, DrawRestoresState) {
    core.modeler.foldMode = 1;
    core.modeler.foldAngles.assign(3, 2.0 * std::numbers::pi / 3.0);
    add_grid_layer();
    state.stroke.points = {{100, 100}, {200, 200}};
    state.strokeFar = {{0, 0, -100}, {1, 1, -100}};
    GLdouble before[16], after[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, before);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glLineWidth(2.0f);
    while (glGetError() != GL_NO_ERROR) {
    }
    for (const int k : {0, 1}) {
        state.currentMesh = k;
        state.draw();
    }
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(after[i], before[i]);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
