// Joining wedge meshes: counts, closed seams, records per wedge, one wedge
// closed onto itself, a deleted seam partner, and inputs that do not fit.

#include <gtest/gtest.h>

#include <vector>

#include "modeling/wedge_join.h"
#include "synthesis_fixtures.h"
#include "tests/support/console_capture.h"

namespace {

using namespace synthesis_fixtures;

int boundaryHalfedges(const Mesh0& mesh) {
    int n = 0;
    for (const auto h : mesh.halfedges()) n += mesh.is_boundary(h) ? 1 : 0;
    return n;
}

// Wedges of one template, rotated apart and told apart by their blur.
std::vector<Mesh0> wedgesOf(const Layer& layer, int W) {
    std::vector<Mesh0> wedges;
    for (int w = 0; w < W; ++w) {
        Mesh0 wedge = layer.surface;
        for (const auto v : wedge.vertices()) {
            wedge.set_point(v, wedge.point(v) + MeshPoint(0.0, 0.01 * w, 0.0));
            wedge.edit(v).blur = 10.0 * w + 0.001 * v.idx();
        }
        wedges.push_back(wedge);
    }
    return wedges;
}

class WedgeJoinTest : public ::testing::Test {
  protected:
    // 5 samples, two rings and both apexes: 12 vertices, R = 8, 16 faces.
    Layer layer = foldedLayer(3);
    void SetUp() override {
        for (const auto f : layer.surface.faces()) layer.surface.data(f).grainMark = f.idx() % 3 == 0;
        ASSERT_EQ(layer.surface.n_vertices(), 12u);
        ASSERT_EQ(layer.surface.n_faces(), 16u);
    }
};

TEST_F(WedgeJoinTest, ThreeWedgesCloseIntoOneSurface) {
    const std::vector<Mesh0> wedges = wedgesOf(layer, 3);
    Mesh0 joined;
    ASSERT_TRUE(join_wedge_meshes(wedges, layer, joined));
    const int R = 8;
    ASSERT_EQ(joined.n_vertices(), static_cast<std::size_t>(3 * R + 2));
    EXPECT_EQ(joined.n_faces(), 48u);
    EXPECT_EQ(boundaryHalfedges(joined), 0);
    EXPECT_EQ(joined.data(Mesh0::VertexHandle(3 * R)).tag, 1);
    EXPECT_EQ(joined.data(Mesh0::VertexHandle(3 * R + 1)).tag, 2);
    EXPECT_TRUE(joined.has_vertex_normals());
    // Copy w * R + regularIndex(i) holds wedge w's record of vertex i.
    const Mesh0& tpl = layer.surface;
    for (int w = 0; w < 3; ++w) {
        int r = 0;
        for (const auto v : tpl.vertices()) {
            const auto& rec = tpl.data(v);
            if (rec.tag != 0 || (rec.twin >= 0 && rec.twin < v.idx())) continue;
            const Mesh0::VertexHandle copy(w * R + r++);
            EXPECT_EQ(joined.data(copy).blur, wedges[static_cast<std::size_t>(w)].data(v).blur);
            EXPECT_EQ(joined.data(copy).frontColor, rec.frontColor);
            EXPECT_EQ(joined.point(copy), wedges[static_cast<std::size_t>(w)].point(v));
        }
        EXPECT_EQ(r, R);
    }
    for (const auto f : joined.faces())
        EXPECT_EQ(joined.data(f).grainMark, (f.idx() % 16) % 3 == 0) << f.idx();
    // The template's flags and box come along.
    EXPECT_EQ(joined.bbox.max, tpl.bbox.max);
}

TEST_F(WedgeJoinTest, OneWedgeClosesOntoItself) {
    Mesh0 joined;
    ASSERT_TRUE(join_wedge_meshes(wedgesOf(layer, 1), layer, joined));
    EXPECT_EQ(joined.n_vertices(), 10u);
    EXPECT_EQ(joined.n_faces(), 16u);
    EXPECT_EQ(boundaryHalfedges(joined), 0);
}

TEST_F(WedgeJoinTest, VertexWithoutPartnerStaysOpen) {
    // Step 3 deleted the partner of the last vertex of the first ring.
    Mesh0& tpl = layer.surface;
    int secondSeam = -1;
    for (const auto v : tpl.vertices())
        if (tpl.data(v).tag == 0 && tpl.data(v).twin >= 0 && tpl.data(v).twin < v.idx()) {
            secondSeam = v.idx();
            break;
        }
    ASSERT_GE(secondSeam, 0);
    tpl.data(Mesh0::VertexHandle(secondSeam)).twin = -1;
    Mesh0 joined;
    ASSERT_TRUE(join_wedge_meshes(wedgesOf(layer, 3), layer, joined));
    EXPECT_EQ(joined.n_vertices(), static_cast<std::size_t>(3 * 9 + 2));
    EXPECT_EQ(joined.n_faces(), 48u);
    EXPECT_GT(boundaryHalfedges(joined), 0);
}

TEST_F(WedgeJoinTest, InputsThatDoNotFitGiveAnEmptyMesh) {
    std::vector<Mesh0> wedges = wedgesOf(layer, 2);
    wedges[1].add_vertex(MeshPoint(0, 0, 0));
    struct Case {
        const char* name;
        std::vector<Mesh0> wedges;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"no wedges", {}, "join_wedge_meshes: no wedges; no surface generated\n"},
        {"a vertex too many", wedges,
         "join_wedge_meshes: a wedge does not fit the layer surface; no surface generated\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh0 joined = layer.surface;
        Tamb::testing::ConsoleCapture console;
        EXPECT_FALSE(join_wedge_meshes(c.wedges, layer, joined));
        EXPECT_EQ(console.out(), c.line);
        EXPECT_EQ(joined.n_vertices(), 0u);
        EXPECT_EQ(joined.n_faces(), 0u);
    }
}

TEST_F(WedgeJoinTest, FacesThatCannotBeMappedAreLeftOut) {
    // A second-seam vertex whose twin is itself a second-seam vertex: no copy
    // to map it to. Such faces are skipped, never handed to the library.
    Mesh0& tpl = layer.surface;
    std::vector<int> seconds;
    for (const auto v : tpl.vertices())
        if (tpl.data(v).tag == 0 && tpl.data(v).twin >= 0 && tpl.data(v).twin < v.idx())
            seconds.push_back(v.idx());
    ASSERT_EQ(seconds.size(), 2u);
    tpl.data(Mesh0::VertexHandle(seconds[1])).twin = seconds[0];
    Mesh0 joined;
    Tamb::testing::ConsoleCapture console;
    ASSERT_TRUE(join_wedge_meshes(wedgesOf(layer, 3), layer, joined));
    EXPECT_LT(joined.n_faces(), 48u);
    EXPECT_NE(console.out().find("faces could not be joined and were left out"), std::string::npos);
}

} // namespace
