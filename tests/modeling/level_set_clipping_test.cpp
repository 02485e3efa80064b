#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "modeling/level_set_clipping.h"
#include "modeling/seam_twins.h"
#include "modeling/surface_sweeps.h"
#include "tests/modeling/sweep_fixtures.h"
#include "tests/support/console_capture.h"

namespace {

using sweep_fixtures::faceTriple;
using sweep_fixtures::faceTriples;
using Triples = std::vector<std::array<int, 3>>;

const double nan = std::numeric_limits<double>::quiet_NaN();

// One triangle (A, B, C) = vertices (0, 1, 2) added in that order, normal +z.
Mesh4 oneTriangle(const std::array<double, 3>& values) {
    Mesh4 mesh;
    const auto a = mesh.add_vertex({0.0, 0.0, 0.0});
    const auto b = mesh.add_vertex({1.0, 0.0, 0.0});
    const auto c = mesh.add_vertex({0.0, 1.0, 0.0});
    mesh.add_face(a, b, c);
    for (int i = 0; i < 3; ++i)
        mesh.data(Mesh4::VertexHandle(i)).value = values[i];
    mesh.request_face_normals();
    mesh.update_face_normals();
    return mesh;
}

// A wedge of rings at y = 1 and 2 between two apexes (y = 0 and 3), 5 samples
// per ring: ring 1 is vertices 0-4, ring 2 is 5-9, apexes 10 (tag 1) and 11.
Mesh4 apexWedge() {
    const Layer layer =
        sweep_fixtures::layerWithProfile({{0.0, 0.0}, {1.0, 1.0}, {1.0, 2.0}, {0.0, 3.0}});
    return sweep_profile_wedge(sweep_fixtures::wedgeProfile(5), layer, 0.0, 1.0);
}

void setValues(Mesh4& mesh, double (*valueAt)(const MeshPoint&)) {
    for (const auto vh : mesh.vertices())
        mesh.data(vh).value = valueAt(mesh.point(vh));
}

std::pair<int, int> edgeEnds(const Mesh4& mesh, Mesh4::EdgeHandle eh) {
    const auto heh = mesh.halfedge_handle(eh, 0);
    const int a = mesh.from_vertex_handle(heh).idx();
    const int b = mesh.to_vertex_handle(heh).idx();
    return {std::min(a, b), std::max(a, b)};
}

// Partner pairs by end vertices, each listed once (smaller edge first).
std::map<std::pair<int, int>, std::pair<int, int>> twinnedEdges(const Mesh4& mesh) {
    std::map<std::pair<int, int>, std::pair<int, int>> pairs;
    for (const auto eh : mesh.edges()) {
        const int twin = mesh.data(eh).twin;
        if (twin == -1)
            continue;
        EXPECT_EQ(mesh.data(Mesh4::EdgeHandle(twin)).twin, eh.idx()) << "twins are mutual";
        if (twin < eh.idx())
            continue;
        pairs[edgeEnds(mesh, eh)] = edgeEnds(mesh, Mesh4::EdgeHandle(twin));
    }
    return pairs;
}

int countTwinnedEdges(const Mesh4& mesh) {
    int n = 0;
    for (const auto eh : mesh.edges())
        n += mesh.data(eh).twin != -1;
    return n;
}

bool sameCycle(std::array<int, 3> a, const std::array<int, 3>& b) {
    for (int r = 0; r < 3; ++r) {
        if (a == b)
            return true;
        std::rotate(a.begin(), a.begin() + 1, a.end());
    }
    return false;
}

TEST(MeshKernel, RecordsTheLastSideOfAnAddedTriangleAndListsCornersInAddOrder) {
    // The corner walk of the clipping starts where the kernel's record does;
    // this is what decides the diagonal of a clipped quad.
    Mesh4 mesh = oneTriangle({1.0, 1.0, 1.0});
    const auto fh = *mesh.faces().begin();
    const auto heh = mesh.halfedge_handle(fh);
    EXPECT_EQ(mesh.from_vertex_handle(heh).idx(), 2);
    EXPECT_EQ(mesh.to_vertex_handle(heh).idx(), 0);
    EXPECT_EQ(faceTriple(mesh, fh), (std::array<int, 3>{0, 1, 2}));
    // Sides become edges in the order (A, B), (B, C), (C, A), each running that way.
    const std::array<std::pair<int, int>, 3> sides{{{0, 1}, {1, 2}, {2, 0}}};
    for (int e = 0; e < 3; ++e) {
        const auto first = mesh.halfedge_handle(Mesh4::EdgeHandle(e), 0);
        EXPECT_EQ(mesh.from_vertex_handle(first).idx(), sides[e].first);
        EXPECT_EQ(mesh.to_vertex_handle(first).idx(), sides[e].second);
    }
}

TEST(FromLevelSet, SignPatternsOfOneTriangle) {
    // Kept vertices come first (0..), then one per crossing edge in edge
    // order: (A, B) = e0, (B, C) = e1, (C, A) = e2. The walk starts at C.
    struct Case {
        std::string name;
        std::array<double, 3> values;
        bool flippedNormal;
        int nVertices;
        Triples faces;
    };
    const std::vector<Case> cases{
        {"+++", {1.0, 2.0, 3.0}, false, 3, {{2, 0, 1}}},
        // A=0 B=1 c(B,C)=2 c(C,A)=3: diagonal c(C,A)-B, not A-c(B,C).
        {"++-", {1.0, 1.0, -1.0}, false, 4, {{3, 0, 1}, {2, 3, 1}}},
        // B=0 C=1 c(A,B)=2 c(C,A)=3.
        {"-++", {-1.0, 1.0, 1.0}, false, 4, {{1, 3, 2}, {0, 1, 2}}},
        // A=0 C=1 c(A,B)=2 c(B,C)=3.
        {"+-+", {1.0, -1.0, 1.0}, false, 4, {{1, 0, 2}, {3, 1, 2}}},
        {"+--", {1.0, -1.0, -1.0}, false, 3, {{2, 0, 1}}},
        {"---", {-1.0, -2.0, -3.0}, false, 0, {}},
        // Exactly 0: kept, never a corner, never crossed.
        {"0++", {0.0, 1.0, 1.0}, false, 3, {}},
        {"0+-", {0.0, 1.0, -1.0}, false, 3, {}},
        {"00+", {0.0, 0.0, 1.0}, false, 3, {}},
        {"nan++", {nan, 1.0, 1.0}, false, 3, {}},
        // A source normal against the corner order swaps the first two corners.
        {"+++ flipped", {1.0, 2.0, 3.0}, true, 3, {{0, 2, 1}}},
        {"++- flipped", {1.0, 1.0, -1.0}, true, 4, {{0, 3, 1}, {3, 2, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh4 source = oneTriangle(c.values);
        if (c.flippedNormal)
            source.set_normal(*source.faces().begin(), MeshPoint(0.0, 0.0, -1.0));
        const Mesh0 clipped = Mesh0::from_level_set(source);
        EXPECT_EQ(static_cast<int>(clipped.n_vertices()), c.nVertices);
        EXPECT_EQ(faceTriples(clipped), c.faces);
        const MeshPoint expectedNormal(0.0, 0.0, c.flippedNormal ? -1.0 : 1.0);
        for (const auto fh : clipped.faces())
            EXPECT_GT(OpenMesh::dot(clipped.normal(fh), expectedNormal), 0.99);
        ASSERT_TRUE(clipped.has_vertex_normals());
    }
}

TEST(FromLevelSet, CrossingPointsAndEdgeFieldsOfTheSource) {
    Mesh4 source;
    const auto a = source.add_vertex({4.0, 0.0, 0.0});
    const auto b = source.add_vertex({0.0, 4.0, 0.0});
    const auto c = source.add_vertex({0.0, 0.0, 4.0});
    source.add_face(a, b, c);
    source.request_face_normals();
    source.update_face_normals();
    source.data(a).value = -1.0;
    source.data(b).value = 3.0;
    source.data(c).value = 3.0;
    // Stale fields are rewritten for every edge.
    source.data(Mesh4::EdgeHandle(1)).crossesZero = true;

    const Mesh0 clipped = Mesh0::from_level_set(source);
    EXPECT_TRUE(source.data(Mesh4::EdgeHandle(0)).crossesZero);
    EXPECT_EQ(source.data(Mesh4::EdgeHandle(0)).t, 0.25);
    EXPECT_FALSE(source.data(Mesh4::EdgeHandle(1)).crossesZero);
    EXPECT_TRUE(source.data(Mesh4::EdgeHandle(2)).crossesZero);
    EXPECT_EQ(source.data(Mesh4::EdgeHandle(2)).t, 0.75);
    EXPECT_EQ(source.data(a).value, -1.0);

    // Kept B, C, then the vertex on (A, B) at 0.75 A + 0.25 B, then on (C, A).
    ASSERT_EQ(clipped.n_vertices(), 4u);
    EXPECT_EQ(clipped.point(Mesh0::VertexHandle(0)), MeshPoint(0.0, 4.0, 0.0));
    EXPECT_EQ(clipped.point(Mesh0::VertexHandle(2)), MeshPoint(3.0, 1.0, 0.0));
    EXPECT_EQ(clipped.point(Mesh0::VertexHandle(3)), MeshPoint(3.0, 0.0, 1.0));
    EXPECT_EQ(clipped.n_faces(), 2u);
}

TEST(FromLevelSet, DefaultValuesKeepTheWholeMeshInOrder) {
    Mesh4 source = apexWedge();
    const Mesh0 clipped = Mesh0::from_level_set(source);
    ASSERT_EQ(clipped.n_vertices(), source.n_vertices());
    ASSERT_EQ(clipped.n_faces(), source.n_faces());
    for (const auto vh : source.vertices()) {
        const Mesh0::VertexHandle copy(vh.idx());
        EXPECT_EQ(clipped.point(copy), source.point(vh));
        EXPECT_EQ(clipped.data(copy).twin, source.data(vh).twin);
        EXPECT_EQ(clipped.data(copy).tag, source.data(vh).tag);
        // Seam vertices and apexes are never boundary, so nothing here is.
        EXPECT_FALSE(clipped.data(copy).boundary);
    }
    for (const auto fh : source.faces())
        EXPECT_TRUE(
            sameCycle(faceTriple(clipped, Mesh0::FaceHandle(fh.idx())), faceTriple(source, fh)))
            << "face " << fh.idx();
    EXPECT_FALSE(clipped.closed);
    EXPECT_EQ(clipped.bbox.min[1], 0.0);
    EXPECT_EQ(clipped.bbox.max[1], 3.0);
}

TEST(FromLevelSet, EveryValueNegativeGivesAnEmptySurface) {
    Mesh4 source = apexWedge();
    setValues(source, [](const MeshPoint&) { return -1.0; });
    const Mesh0 clipped = Mesh0::from_level_set(source);
    EXPECT_EQ(clipped.n_vertices(), 0u);
    EXPECT_EQ(clipped.n_faces(), 0u);
    EXPECT_TRUE(clipped.closed);
}

TEST(FromLevelSet, SeamVerticesKeepPartnersOnlyWhileBothSidesSurvive) {
    // Cut between the rings at y = 1.5: ring 2 (5-9) and the top apex stay.
    // Kept: 5..9 -> 0..4, apex 11 -> 5; crossing vertices follow.
    Mesh4 source = apexWedge();
    setValues(source, [](const MeshPoint& p) { return p[1] - 1.5; });
    const auto seamEdge = [&](int a, int b) {
        for (const auto eh : source.edges())
            if (edgeEnds(source, eh) == std::pair{std::min(a, b), std::max(a, b)})
                return eh.idx();
        return -1;
    };
    const int firstSeam = seamEdge(0, 5);
    const int lastSeam = seamEdge(4, 9);
    ASSERT_NE(firstSeam, -1);
    ASSERT_NE(lastSeam, -1);

    {
        SCOPED_TRACE("both seams cut");
        const Mesh0 clipped = Mesh0::from_level_set(source);
        EXPECT_EQ(clipped.data(Mesh0::VertexHandle(0)).twin, 4);
        EXPECT_EQ(clipped.data(Mesh0::VertexHandle(4)).twin, 0);
        EXPECT_EQ(clipped.data(Mesh0::VertexHandle(5)).tag, 2);
        // The vertices on the two seam edges are partners.
        std::map<int, int> onEdge;
        int next = 6;
        for (const auto eh : source.edges())
            if (source.data(eh).crossesZero)
                onEdge[eh.idx()] = next++;
        const int onFirst = onEdge.at(firstSeam);
        const int onLast = onEdge.at(lastSeam);
        EXPECT_EQ(clipped.data(Mesh0::VertexHandle(onFirst)).twin, onLast);
        EXPECT_EQ(clipped.data(Mesh0::VertexHandle(onLast)).twin, onFirst);
        EXPECT_FALSE(clipped.data(Mesh0::VertexHandle(onFirst)).boundary);
        EXPECT_FALSE(clipped.data(Mesh0::VertexHandle(0)).boundary);
        // 6 kept, 9 strip edges crossed; each quad gives 1 + 2 faces, plus the top fan.
        EXPECT_EQ(clipped.n_vertices(), 15u);
        EXPECT_EQ(clipped.n_faces(), 16u);
    }
    {
        SCOPED_TRACE("the a1 side of ring 2 deleted");
        source.data(Mesh4::VertexHandle(9)).value = -1.0;
        const Mesh0 clipped = Mesh0::from_level_set(source);
        // 5..8 -> 0..3, the kept seam vertex 5 lost its partner.
        EXPECT_EQ(clipped.data(Mesh0::VertexHandle(0)).twin, -1);
        EXPECT_TRUE(clipped.data(Mesh0::VertexHandle(0)).boundary);
        EXPECT_FALSE(source.data(Mesh4::EdgeHandle(lastSeam)).crossesZero);
        ASSERT_TRUE(source.data(Mesh4::EdgeHandle(firstSeam)).crossesZero);
        int onFirst = 5; // after the 4 kept ring vertices and the apex
        for (const auto eh : source.edges()) {
            if (eh.idx() == firstSeam)
                break;
            onFirst += source.data(eh).crossesZero;
        }
        EXPECT_EQ(clipped.data(Mesh0::VertexHandle(onFirst)).twin, -1);
        EXPECT_TRUE(clipped.data(Mesh0::VertexHandle(onFirst)).boundary);
    }
}

TEST(FromLevelSet, ClippingAgainGivesTheSameArrays) {
    const auto wavy = [](const MeshPoint& p) {
        return std::sin(3.0 * p[0] + 2.0 * p[1]) + 0.2 * p[2];
    };
    const auto clipOnce = [&]() {
        const Layer layer = sweep_fixtures::layerWithProfile(
            {{0.0, 0.0}, {0.8, 0.5}, {1.0, 1.0}, {0.9, 1.5}, {0.6, 2.0}, {0.0, 2.5}});
        Mesh4 source = sweep_profile_wedge(sweep_fixtures::wedgeProfile(9), layer, 0.0, 2.0);
        for (const auto vh : source.vertices())
            source.data(vh).value = wavy(source.point(vh));
        return Mesh0::from_level_set(source);
    };
    const Mesh0 first = clipOnce();
    const Mesh0 second = clipOnce();
    ASSERT_GT(first.n_faces(), 0u);
    ASSERT_EQ(first.n_vertices(), second.n_vertices());
    for (const auto vh : first.vertices()) {
        EXPECT_EQ(first.point(vh), second.point(vh));
        EXPECT_EQ(first.data(vh).twin, second.data(vh).twin);
        EXPECT_EQ(first.data(vh).tag, second.data(vh).tag);
    }
    EXPECT_EQ(faceTriples(first), faceTriples(second));
}

TEST(FromLevelSet, TwinIndicesOutsideTheSourceMeanNoPartner) {
    Mesh4 source = oneTriangle({1.0, 1.0, -1.0});
    source.data(Mesh4::VertexHandle(0)).twin = 17;
    source.data(Mesh4::VertexHandle(1)).twin = -5;
    source.data(Mesh4::EdgeHandle(1)).twin = 99;
    const Mesh0 clipped = Mesh0::from_level_set(source);
    for (const auto vh : clipped.vertices())
        EXPECT_EQ(clipped.data(vh).twin, -1);
}

TEST(CopyVertexValues, CopiesValuesOnlyAndRefusesAShorterSource) {
    Mesh4 target = apexWedge();
    Mesh4 source = apexWedge();
    setValues(source, [](const MeshPoint& p) { return p[1] - 1.5; });
    source.data(Mesh4::VertexHandle(3)).twin = 7;
    copy_vertex_values(target, source);
    for (const auto vh : target.vertices())
        EXPECT_EQ(target.data(vh).value, source.data(vh).value);
    EXPECT_EQ(target.data(Mesh4::VertexHandle(3)).twin, -1);

    Mesh4 shorter = oneTriangle({-7.0, -7.0, -7.0});
    Tamb::testing::ConsoleCapture console;
    copy_vertex_values(target, shorter);
    const std::string out = console.out();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(target.data(Mesh4::VertexHandle(0)).value, source.data(Mesh4::VertexHandle(0)).value);
}

TEST(LinkTwinEdges, PairsTheSeamEdgesOfEveryStripAndNothingElse) {
    struct Case {
        std::string name;
        std::vector<Tamb::Vec2d> vertical;
        int nSamples;
        std::map<std::pair<int, int>, std::pair<int, int>> pairs;
    };
    const std::vector<Case> cases{
        // Three rings of four points: 0-3, 4-7, 8-11.
        {"3 rings x 4",
         {{1.0, 0.0}, {1.0, 1.0}, {1.0, 2.0}},
         4,
         {{{0, 4}, {3, 7}}, {{4, 8}, {7, 11}}}},
        // Rings 0-4 and 5-9, apexes 10 and 11: seam strip plus the fan edges.
        {"apexes",
         {{0.0, 0.0}, {1.0, 1.0}, {1.0, 2.0}, {0.0, 3.0}},
         5,
         {{{0, 5}, {4, 9}}, {{0, 10}, {4, 10}}, {{5, 11}, {9, 11}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh4 mesh = sweep_profile_wedge(sweep_fixtures::wedgeProfile(c.nSamples),
                                         sweep_fixtures::layerWithProfile(c.vertical), 0.0, 1.0);
        EXPECT_EQ(countTwinnedEdges(mesh), 2 * static_cast<int>(c.pairs.size()));
        EXPECT_EQ(twinnedEdges(mesh), c.pairs);
        // Running it again starts from scratch: stale twins are cleared.
        for (const auto eh : mesh.edges())
            mesh.data(eh).twin = 0;
        link_twin_edges(mesh);
        EXPECT_EQ(twinnedEdges(mesh), c.pairs);
    }
}

TEST(LinkTwinEdges, VertexTwinsOutsideTheMeshPairNothing) {
    Mesh4 mesh = sweep_profile_wedge(
        sweep_fixtures::wedgeProfile(4),
        sweep_fixtures::layerWithProfile({{1.0, 0.0}, {1.0, 1.0}, {1.0, 2.0}}), 0.0, 1.0);
    // Ring 0 (0-3) points nowhere, ring 1 (4-7) partly, ring 2 (8-11) at an
    // isolated vertex: no strip has a valid pair of partners left.
    mesh.data(Mesh4::VertexHandle(0)).twin = 1000;
    mesh.data(Mesh4::VertexHandle(3)).twin = 1000;
    mesh.data(Mesh4::VertexHandle(4)).twin = -3;
    const auto isolated = mesh.add_vertex({5.0, 5.0, 5.0});
    mesh.data(Mesh4::VertexHandle(8)).twin = isolated.idx();
    mesh.data(Mesh4::VertexHandle(11)).twin = isolated.idx();
    link_twin_edges(mesh);
    EXPECT_EQ(countTwinnedEdges(mesh), 0);
}

} // namespace
