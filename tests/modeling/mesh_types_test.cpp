/*
 * Checks the default values of both mesh types, the rules of BoundingBox, and how
 * Mesh0::update_boundary sets boundary flags, the closed flag and the box. It also checks that
 * copying, assigning and moving a Mesh0 keeps its own averageOperator, what assign_keep_geometry
 * does with matching and mismatched counts, and that displayRevision moves on every write of drawn
 * data. Meshes come from the shared fixtures. decoratedTetrahedron builds a mesh that differs from
 * the defaults in every copied part, and expectDecorated checks each of those parts in a copy.
 * movedTetrahedron and expectOwnGeometry do the same for the geometry that assign_keep_geometry
 * must keep. ConsoleCapture collects the printed line so its exact text can be compared.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "modeling/bounding_box.h"
#include "modeling/mesh0.h"
#include "modeling/mesh4.h"
#include "tests/modeling/mesh_fixtures.h"
#include "tests/support/console_capture.h"

namespace {

using Tamb::Vec3d;
using Tamb::testing::ConsoleCapture;

// Both the front and back vertex colours start as this white.
const Vec3d white{1.0, 1.0, 1.0};

// A 3 x 3 operator with distinct entries, so a lost or shared copy shows.
Tamb::SparseMatrix smallOperator(double scale) {
    // The diagonal holds scale, 2·scale and 3·scale, and entry (0,2) holds 0.5·scale, so the row
    // sums are {1.5·scale, 2·scale, 3·scale}. With scale 1 that is {1.5, 2, 3}, the value the copy
    // tests look for, while scale 10 would give {15, 20, 30}.
    return Tamb::SparseMatrix::fromTriplets(
        {{0, 0, 1.0 * scale}, {1, 1, 2.0 * scale}, {2, 2, 3.0 * scale}, {0, 2, 0.5 * scale}}, 3, 3);
}

// Multiplying by a vector of ones gives each row's sum, so operators built with different scales
// give different results.
std::vector<double> apply(const Tamb::SparseMatrix& m) { return m * std::vector<double>{1.0, 1.0, 1.0}; }

TEST(MeshDefaults, NewItemsOfBothMeshTypesCarryTheirDefaults) {
    Mesh4 m4;
    // The ring fields of Mesh4 are zero or false before any vertex is added.
    EXPECT_EQ(m4.ringSize, 0);
    EXPECT_EQ(m4.ringCount, 0);
    EXPECT_FALSE(m4.apexBottom);
    EXPECT_FALSE(m4.apexTop);
    const auto a = m4.add_vertex({0.0, 0.0, 0.0});
    const auto b = m4.add_vertex({1.0, 0.0, 0.0});
    const auto c = m4.add_vertex({0.0, 1.0, 0.0});
    // One triangle gives three edges, which the assert below requires, so the edge loop really
    // checks items.
    m4.add_face(a, b, c);
    for (const auto vh : m4.vertices()) {
        // New Mesh4 vertices start at value 100 with twin -1 and tag 0.
        EXPECT_EQ(m4.data(vh).value, 100.0);
        EXPECT_EQ(m4.data(vh).twin, -1);
        EXPECT_EQ(m4.data(vh).tag, 0);
    }
    ASSERT_EQ(m4.n_edges(), 3u);
    for (const auto eh : m4.edges()) {
        EXPECT_FALSE(m4.data(eh).crossesZero);
        EXPECT_EQ(m4.data(eh).t, 0.0);
        EXPECT_EQ(m4.data(eh).twin, -1);
    }

    Mesh0 m0 = fixtures::singleTriangle();
    EXPECT_FALSE(m0.isTwoSided);
    EXPECT_FALSE(m0.isHole);
    EXPECT_FALSE(m0.closed);
    EXPECT_FALSE(m0.isOutermost);
    EXPECT_FALSE(m0.hasBlur);
    // The empty box has max at -DBL_MAX and min at DBL_MAX on every axis, so the first grown point
    // becomes both corners.
    EXPECT_EQ(m0.bbox.max, Vec3d(-DBL_MAX, -DBL_MAX, -DBL_MAX));
    EXPECT_EQ(m0.bbox.min, Vec3d(DBL_MAX, DBL_MAX, DBL_MAX));
    // A fresh mesh holds no operator until one is assigned.
    EXPECT_FALSE(m0.averageOperator.hasMatrix());
    for (const auto vh : m0.vertices()) {
        const auto& d = m0.data(vh);
        EXPECT_FALSE(d.boundary);
        EXPECT_EQ(d.frontColor, white);
        EXPECT_FALSE(d.frontFixed);
        EXPECT_EQ(d.backColor, white);
        EXPECT_FALSE(d.backFixed);
        EXPECT_EQ(d.blur, 0.0);
        EXPECT_EQ(d.cutDistance, 0.0);
        EXPECT_EQ(d.silhouetteValue, 0.0);
        EXPECT_EQ(d.twin, -1);
        EXPECT_EQ(d.tag, 0);
    }
    for (const auto eh : m0.edges()) {
        const auto& d = m0.data(eh);
        EXPECT_FALSE(d.boundary);
        EXPECT_FALSE(d.crossesCut);
        EXPECT_EQ(d.cutT, 0.0);
        // cutVertex and auxMark both start at -1, while the other integer fields start at 0.
        EXPECT_EQ(d.cutVertex, -1);
        EXPECT_EQ(d.auxIndex, 0);
        EXPECT_TRUE(d.auxListA.empty());
        EXPECT_TRUE(d.auxListB.empty());
        EXPECT_EQ(d.silhouettePoint, Vec3d(0.0, 0.0, 0.0));
        EXPECT_FALSE(d.crossesSilhouette);
        EXPECT_EQ(d.auxMark, -1);
    }
    for (const auto fh : m0.faces()) EXPECT_FALSE(m0.data(fh).grainMark);
}

TEST(BoundingBoxRules, EmptyBoxGrowCenterAndDiagonal) {
    BoundingBox box;
    EXPECT_EQ(box.max, Vec3d(-DBL_MAX, -DBL_MAX, -DBL_MAX));
    EXPECT_EQ(box.min, Vec3d(DBL_MAX, DBL_MAX, DBL_MAX));
    // The empty box must report a diagonal that is not finite, while its centre is the origin.
    EXPECT_FALSE(std::isfinite(box.diagonal()));
    EXPECT_EQ(box.center(), Vec3d(0.0, 0.0, 0.0));

    // After one point min equals max, so the diagonal is 0.
    box.grow({1.0, -2.0, 3.0});
    EXPECT_EQ(box.max, Vec3d(1.0, -2.0, 3.0));
    EXPECT_EQ(box.min, Vec3d(1.0, -2.0, 3.0));
    EXPECT_EQ(box.diagonal(), 0.0);
    // The second point widens each axis on its own: max becomes (1, 2, 3) and min (-1, -2, 0),
    // giving centre (0, 0, 1.5) and diagonal sqrt(2² + 4² + 3²) = sqrt(29).
    box.grow({-1.0, 2.0, 0.0});
    EXPECT_EQ(box.max, Vec3d(1.0, 2.0, 3.0));
    EXPECT_EQ(box.min, Vec3d(-1.0, -2.0, 0.0));
    EXPECT_EQ(box.center(), Vec3d(0.0, 0.0, 1.5));
    EXPECT_DOUBLE_EQ(box.diagonal(), std::sqrt(4.0 + 16.0 + 9.0));
}

TEST(UpdateBoundary, EmptyMeshGetsTheEmptyBox) {
    Mesh0 mesh;
    // The box is grown first so that the test can show update_boundary replaces it rather than
    // keeping it.
    mesh.bbox.grow({5.0, 5.0, 5.0});
    mesh.update_boundary();
    EXPECT_EQ(mesh.bbox.max, BoundingBox().max);
    EXPECT_EQ(mesh.bbox.min, BoundingBox().min);
    EXPECT_FALSE(std::isfinite(mesh.bbox.diagonal()));
    EXPECT_EQ(mesh.bbox.center(), Vec3d(0.0, 0.0, 0.0));
    // A mesh with no faces counts as closed.
    EXPECT_TRUE(mesh.closed);
}

// One expected outcome: boundaryVertices is indexed by vertex idx, and an edge is expected to be
// boundary if it joins any listed pair of vertex indices.
struct BoundaryCase {
    std::string name;
    Mesh0 mesh;
    std::vector<bool> boundaryVertices; // by index
    std::vector<std::pair<int, int>> boundaryEdges;
    bool closed;
};

TEST(UpdateBoundary, FlagsAndClosedOnSmallFixtures) {
    // With tags 1 and 2 on vertices 0 and 1, those two vertices are expected not to be boundary,
    // while vertex 2 and all three edges still are.
    Mesh0 apexTriangle = fixtures::singleTriangle();
    apexTriangle.data(Mesh0::VertexHandle(0)).tag = 1;
    apexTriangle.data(Mesh0::VertexHandle(1)).tag = 2;

    std::vector<BoundaryCase> cases;
    cases.push_back({"single triangle", fixtures::singleTriangle(), {true, true, true},
                     {{0, 1}, {1, 2}, {2, 0}}, false});
    cases.push_back({"tetrahedron", fixtures::tetrahedron(), {false, false, false, false}, {}, true});
    // The twinned pillow expects six boundary edges and no boundary vertex, and it is not closed.
    cases.push_back({"pillow with twinned seam", fixtures::twinnedPillow(),
                     std::vector<bool>(6, false),
                     {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}}, false});
    cases.push_back({"triangle with apex tags", apexTriangle, {false, false, true},
                     {{0, 1}, {1, 2}, {2, 0}}, false});
    // The cut octahedron expects four boundary edges along the cut and no boundary vertex, and it
    // is not closed.
    cases.push_back({"octahedron cut from apex to apex", fixtures::cutOctahedron(),
                     std::vector<bool>(7, false), {{0, 1}, {1, 5}, {5, 6}, {6, 0}}, false});

    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh0& mesh = c.mesh;
        // Stale flags from an earlier call must not survive.
        for (const auto vh : mesh.vertices()) mesh.data(vh).boundary = true;
        for (const auto eh : mesh.edges()) mesh.data(eh).boundary = true;
        // closed is set to the opposite of the expected value, so an update_boundary that left it
        // alone would fail.
        mesh.closed = !c.closed;

        mesh.update_boundary();

        EXPECT_EQ(mesh.closed, c.closed);
        // This must be an assert, because the loop below indexes boundaryVertices by vertex idx.
        ASSERT_EQ(mesh.n_vertices(), c.boundaryVertices.size());
        for (const auto vh : mesh.vertices())
            EXPECT_EQ(mesh.data(vh).boundary, c.boundaryVertices[vh.idx()]) << "vertex " << vh.idx();
        for (const auto eh : mesh.edges()) {
            bool expected = false;
            // The edge is expected to be boundary if it matches any of the listed pairs.
            for (const auto& [a, b] : c.boundaryEdges) expected = expected || fixtures::hasEdge(mesh, eh, a, b);
            EXPECT_EQ(mesh.data(eh).boundary, expected) << "edge " << eh.idx();
        }
    }
}

TEST(UpdateBoundary, BoxSpansThePoints) {
    Mesh0 mesh = fixtures::tetrahedron();
    // A stray point outside the mesh must be dropped: the box is rebuilt from the points alone,
    // which span (0,0,0) to (2,3,4).
    mesh.bbox.grow({-9.0, 9.0, 9.0});
    mesh.update_boundary();
    EXPECT_EQ(mesh.bbox.min, Vec3d(0.0, 0.0, 0.0));
    EXPECT_EQ(mesh.bbox.max, Vec3d(2.0, 3.0, 4.0));
}

// A mesh whose every copied part differs from the defaults.
Mesh0 decoratedTetrahedron(bool withOperator) {
    Mesh0 mesh = fixtures::tetrahedron();
    // Normals are requested and computed so that copies must also carry the normal properties.
    mesh.request_vertex_normals();
    mesh.request_face_normals();
    mesh.update_normals();
    mesh.data(Mesh0::VertexHandle(2)).frontColor = {0.25, 0.5, 0.75};
    mesh.data(Mesh0::VertexHandle(3)).blur = 0.125;
    auto& edge = mesh.data(Mesh0::EdgeHandle(1));
    edge.auxListA = {4, 5, 6};
    edge.auxListB = {7};
    edge.auxMark = 9;
    mesh.data(Mesh0::FaceHandle(3)).grainMark = true;
    mesh.isTwoSided = true;
    mesh.hasBlur = true;
    // update_boundary runs after the edits, so closed and the box match the points that
    // expectDecorated checks.
    mesh.update_boundary();
    // The operator is optional, so the copy tests cover a source both with and without a matrix.
    if (withOperator) mesh.averageOperator = smallOperator(1.0);
    return mesh;
}

// Checks every part that decoratedTetrahedron sets, except the operator, which each caller checks
// for its own case.
void expectDecorated(const Mesh0& mesh) {
    ASSERT_EQ(mesh.n_vertices(), 4u);
    ASSERT_EQ(mesh.n_faces(), 4u);
    EXPECT_EQ(mesh.data(Mesh0::VertexHandle(2)).frontColor, Vec3d(0.25, 0.5, 0.75));
    EXPECT_EQ(mesh.data(Mesh0::VertexHandle(3)).blur, 0.125);
    const auto& edge = mesh.data(Mesh0::EdgeHandle(1));
    EXPECT_EQ(edge.auxListA, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(edge.auxListB, (std::vector<int>{7}));
    EXPECT_EQ(edge.auxMark, 9);
    EXPECT_TRUE(mesh.data(Mesh0::FaceHandle(3)).grainMark);
    EXPECT_TRUE(mesh.isTwoSided);
    EXPECT_TRUE(mesh.hasBlur);
    EXPECT_TRUE(mesh.closed);
    EXPECT_EQ(mesh.bbox.max, Vec3d(2.0, 3.0, 4.0));
    EXPECT_TRUE(mesh.has_vertex_normals());
    EXPECT_TRUE(mesh.has_face_normals());
    // Vertex 3 of the tetrahedron fixture lies at (0, 0, 4).
    EXPECT_EQ(mesh.point(Mesh0::VertexHandle(3)), MeshPoint(0.0, 0.0, 4.0));
}

TEST(Mesh0Copies, CopyConstructionWithAndWithoutOperator) {
    for (const bool withOperator : {false, true}) {
        SCOPED_TRACE(withOperator ? "with operator" : "without operator");
        // The original is kept on the heap so that reset() can destroy it while the copy is still
        // checked.
        auto original = std::make_unique<Mesh0>(decoratedTetrahedron(withOperator));
        Mesh0 copy(*original);
        expectDecorated(copy);
        EXPECT_EQ(copy.averageOperator.hasMatrix(), withOperator);
        if (!withOperator) continue;
        // Separate operators: changing or destroying one leaves the other alone.
        original->averageOperator = smallOperator(10.0);
        EXPECT_EQ(apply(copy.averageOperator), (std::vector<double>{1.5, 2.0, 3.0}));
        original.reset();
        EXPECT_EQ(apply(copy.averageOperator), (std::vector<double>{1.5, 2.0, 3.0}));
    }
}

TEST(Mesh0Copies, AssignmentReplacesTheOperatorAndSurvivesSelfAssignment) {
    struct Case {
        const char* name;
        bool sourceHasOperator;
        bool targetHasOperator;
    };
    // All four combinations of the source and target having an operator.
    for (const Case c : {Case{"none over none", false, false}, Case{"none over one", false, true},
                         Case{"one over none", true, false}, Case{"one over one", true, true}}) {
        SCOPED_TRACE(c.name);
        auto source = std::make_unique<Mesh0>(decoratedTetrahedron(c.sourceHasOperator));
        Mesh0 target = fixtures::singleTriangle();
        // The target's scale-7 operator must be dropped when the source has none and replaced when
        // it has one.
        if (c.targetHasOperator) target.averageOperator = smallOperator(7.0);
        target = *source;
        expectDecorated(target);
        ASSERT_EQ(target.averageOperator.hasMatrix(), c.sourceHasOperator);
        // The source is destroyed before the target's operator is applied, so the target cannot
        // depend on the source's storage.
        source.reset();
        if (c.sourceHasOperator) {
            EXPECT_EQ(apply(target.averageOperator), (std::vector<double>{1.5, 2.0, 3.0}));
        }
    }

    Mesh0 mesh = decoratedTetrahedron(true);
    Mesh0& alias = mesh;
    // Assigning the mesh to itself through a reference must leave its data and its operator
    // intact.
    mesh = alias;
    expectDecorated(mesh);
    ASSERT_TRUE(mesh.averageOperator.hasMatrix());
    EXPECT_EQ(apply(mesh.averageOperator), (std::vector<double>{1.5, 2.0, 3.0}));
}

TEST(Mesh0Copies, MovesTakeTheOperatorAndVectorsKeepThemThroughGrowth) {
    // Both moves must be noexcept, because std::vector moves its elements when it grows only if
    // the move cannot throw, and copies them otherwise.
    static_assert(std::is_nothrow_move_constructible_v<Mesh0>);
    static_assert(std::is_nothrow_move_assignable_v<Mesh0>);

    Mesh0 source = decoratedTetrahedron(true);
    Mesh0 moved(std::move(source));
    expectDecorated(moved);
    EXPECT_EQ(apply(moved.averageOperator), (std::vector<double>{1.5, 2.0, 3.0}));
    // The moved-from mesh keeps no operator, so the move takes the matrix rather than copying it.
    EXPECT_FALSE(source.averageOperator.hasMatrix()); // NOLINT(bugprone-use-after-move)

    Mesh0 target = fixtures::singleTriangle();
    target.averageOperator = smallOperator(7.0);
    target = std::move(moved);
    expectDecorated(target);
    EXPECT_EQ(apply(target.averageOperator), (std::vector<double>{1.5, 2.0, 3.0}));
    EXPECT_FALSE(moved.averageOperator.hasMatrix()); // NOLINT(bugprone-use-after-move)

    std::vector<Mesh0> meshes;
    // Nine push_backs make the vector reallocate several times, and each mesh must still hold its
    // own operator afterwards.
    for (int i = 0; i < 9; ++i) {
        meshes.push_back(fixtures::singleTriangle());
        meshes.back().averageOperator = smallOperator(i + 1.0);
    }
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(meshes[i].n_faces(), 1u);
        // Row 1 of an operator with scale s sums to 2·s.
        EXPECT_EQ(apply(meshes[i].averageOperator)[1], 2.0 * (i + 1.0));
    }
}

// Same counts as the tetrahedron, other points.
Mesh0 movedTetrahedron() {
    // Shifts each point by (10, 20, 30) and gives hand-set normals that depend on the index, so
    // the kept geometry cannot be mistaken for the geometry of the other mesh.
    Mesh0 mesh = fixtures::tetrahedron();
    for (const auto vh : mesh.vertices()) mesh.set_point(vh, mesh.point(vh) + MeshPoint(10.0, 20.0, 30.0));
    mesh.request_vertex_normals();
    mesh.request_face_normals();
    for (const auto vh : mesh.vertices()) mesh.set_normal(vh, MeshPoint(0.0, vh.idx(), 1.0));
    for (const auto fh : mesh.faces()) mesh.set_normal(fh, MeshPoint(fh.idx(), 0.0, 1.0));
    return mesh;
}

void expectOwnGeometry(const Mesh0& mesh) {
    ASSERT_TRUE(mesh.has_vertex_normals());
    ASSERT_TRUE(mesh.has_face_normals());
    // movedTetrahedron is deterministic, so a fresh build serves as the reference.
    const Mesh0 reference = movedTetrahedron();
    for (const auto vh : mesh.vertices()) {
        EXPECT_EQ(mesh.point(vh), reference.point(vh));
        EXPECT_EQ(mesh.normal(vh), reference.normal(vh));
    }
    for (const auto fh : mesh.faces()) EXPECT_EQ(mesh.normal(fh), reference.normal(fh));
}

TEST(AssignKeepGeometry, TakesOthersDataAndKeepsOwnGeometry) {
    Mesh0 mesh = movedTetrahedron();
    const Mesh0 other = decoratedTetrahedron(true);
    // The counts match (4 vertices and 4 faces), so the call succeeds.
    EXPECT_TRUE(mesh.assign_keep_geometry(other));
    expectOwnGeometry(mesh);
    EXPECT_EQ(mesh.data(Mesh0::VertexHandle(2)).frontColor, Vec3d(0.25, 0.5, 0.75));
    EXPECT_TRUE(mesh.data(Mesh0::FaceHandle(3)).grainMark);
    EXPECT_TRUE(mesh.isTwoSided);
    EXPECT_TRUE(mesh.hasBlur);
    // The box is other's, not one of the own points.
    EXPECT_EQ(mesh.bbox.max, Vec3d(2.0, 3.0, 4.0));
    EXPECT_EQ(mesh.bbox.min, Vec3d(0.0, 0.0, 0.0));
    ASSERT_TRUE(mesh.averageOperator.hasMatrix());
    EXPECT_EQ(apply(mesh.averageOperator), (std::vector<double>{1.5, 2.0, 3.0}));
}

TEST(AssignKeepGeometry, OtherWithoutNormalsLeavesOwnNormals) {
    Mesh0 mesh = movedTetrahedron();
    // The other mesh has no normals: its data is still taken, while the mesh's own normals stay.
    Mesh0 other = fixtures::tetrahedron();
    other.data(Mesh0::VertexHandle(0)).backColor = {0.0, 0.0, 0.0};
    ASSERT_FALSE(other.has_vertex_normals());
    EXPECT_TRUE(mesh.assign_keep_geometry(other));
    expectOwnGeometry(mesh);
    EXPECT_EQ(mesh.data(Mesh0::VertexHandle(0)).backColor, Vec3d(0.0, 0.0, 0.0));
}

TEST(AssignKeepGeometry, CountMismatchLeavesMeshUnchanged) {
    const Mesh0 other = decoratedTetrahedron(true);
    Mesh0 threeFaces;
    // These are the tetrahedron's four points with only three faces, so only the face count
    // differs.
    fixtures::addPoints(threeFaces, {{0.0, 0.0, 0.0}, {2.0, 0.0, 0.0}, {0.0, 3.0, 0.0}, {0.0, 0.0, 4.0}});
    fixtures::addFaces(threeFaces, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}});
    struct Case {
        const char* name;
        Mesh0 mesh;
        // The expected printed text names the mesh's own counts first and the other mesh's counts
        // second.
        const char* line;
    };
    std::vector<Case> cases;
    cases.push_back({"fewer vertices", fixtures::singleTriangle(),
                     "Mesh0::assign_keep_geometry: 3 vertices and 1 faces do not match 4 and 4; "
                     "mesh left unchanged\n"});
    cases.push_back({"fewer faces", threeFaces,
                     "Mesh0::assign_keep_geometry: 4 vertices and 3 faces do not match 4 and 4; "
                     "mesh left unchanged\n"});
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh0& mesh = c.mesh;
        // These marks are set before the call, so any partial copy would show.
        mesh.data(Mesh0::VertexHandle(0)).frontColor = {0.0, 1.0, 0.0};
        mesh.isHole = true;
        mesh.averageOperator = smallOperator(3.0);
        const std::size_t nv = mesh.n_vertices();
        const std::size_t nf = mesh.n_faces();
        const MeshPoint p1 = mesh.point(Mesh0::VertexHandle(1));

        ConsoleCapture console;
        EXPECT_FALSE(mesh.assign_keep_geometry(other));
        EXPECT_EQ(console.out(), c.line);

        EXPECT_EQ(mesh.n_vertices(), nv);
        EXPECT_EQ(mesh.n_faces(), nf);
        EXPECT_EQ(mesh.point(Mesh0::VertexHandle(1)), p1);
        EXPECT_EQ(mesh.data(Mesh0::VertexHandle(0)).frontColor, Vec3d(0.0, 1.0, 0.0));
        EXPECT_TRUE(mesh.isHole);
        // The other mesh has isTwoSided true, so a false value here shows none of its data was
        // taken.
        EXPECT_FALSE(mesh.isTwoSided);
        // The box stays empty because it was never updated on this mesh.
        EXPECT_EQ(mesh.bbox.max, BoundingBox().max);
        ASSERT_TRUE(mesh.averageOperator.hasMatrix());
        // Row 2 of the scale-3 operator sums to 9, which shows the mesh's own operator survives.
        EXPECT_EQ(apply(mesh.averageOperator)[2], 9.0);
    }
}

// The display keeps a mesh's GL buffers while its revision stands: every
// writer of drawn data must move it, and reading must not (or nothing would
// ever be kept).
TEST(Mesh0Revision, EveryWriterOfDrawnDataBumpsAndReadingDoesNot) {
    using V = Mesh0::VertexHandle;
    using F = Mesh0::FaceHandle;
    struct Case {
        const char* name;
        // Each lambda captures nothing, so it converts to this plain function pointer.
        void (*change)(Mesh0&);
    };
    const Case cases[] = {
        {"set_point", [](Mesh0& m) { m.set_point(V(1), MeshPoint(0.5, 0.5, 0.5)); }},
        {"edit vertex colour", [](Mesh0& m) { m.edit(V(2)).frontColor = {1.0, 0.0, 0.0}; }},
        {"edit vertex constraint", [](Mesh0& m) { m.edit(V(2)).backFixed = true; }},
        {"edit vertex blur", [](Mesh0& m) { m.edit(V(0)).blur = 0.25; }},
        {"edit face grain mark", [](Mesh0& m) { m.edit(F(0)).grainMark = true; }},
        {"set_two_sided", [](Mesh0& m) { m.set_two_sided(true); }},
        {"set_hole", [](Mesh0& m) { m.set_hole(true); }},
        {"update_normals", [](Mesh0& m) { m.update_normals(); }},
        {"update_face_normals", [](Mesh0& m) { m.update_face_normals(); }},
        {"update_vertex_normals", [](Mesh0& m) { m.update_vertex_normals(); }},
        {"update_boundary", [](Mesh0& m) { m.update_boundary(); }},
        {"add_vertex", [](Mesh0& m) { m.add_vertex(MeshPoint(2.0, 0.0, 0.0)); }},
        {"add_face", [](Mesh0& m) { m.add_face(m.add_vertex(MeshPoint(2, 0, 0)), V(1), V(2)); }},
        {"delete_face", [](Mesh0& m) { m.delete_face(F(0), false); }},
        {"delete_vertex", [](Mesh0& m) { m.delete_vertex(V(3)); }},
        {"garbage_collection", [](Mesh0& m) { m.garbage_collection(); }},
        {"clear", [](Mesh0& m) { m.clear(); }},
        {"assignment", [](Mesh0& m) { m = fixtures::tetrahedron(); }},
        {"assign_keep_geometry", [](Mesh0& m) { m.assign_keep_geometry(fixtures::tetrahedron()); }},
        {"diffuse_colors", [](Mesh0& m) { m.diffuse_colors(); }},
        {"diffuse_blur", [](Mesh0& m) { m.diffuse_blur(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh0 mesh = fixtures::tetrahedron();
        // The normal and status properties are requested so that the normal updates and the delete
        // and garbage-collection cases can run on the mesh.
        mesh.request_face_normals();
        mesh.request_vertex_normals();
        mesh.request_vertex_status();
        mesh.request_edge_status();
        mesh.request_face_status();
        const std::uint64_t before = mesh.displayRevision.value();
        c.change(mesh);
        // Each writer must leave the revision different from the value read before the change.
        EXPECT_NE(mesh.displayRevision.value(), before);
    }

    // This part only reads points, vertex data and face data, so the revision must stay as it was.
    Mesh0 mesh = fixtures::tetrahedron();
    const std::uint64_t before = mesh.displayRevision.value();
    double sum = 0.0;
    for (const auto v : mesh.vertices())
        sum += mesh.point(v)[0] + mesh.data(v).frontColor[0] + mesh.data(v).blur;
    for (const auto f : mesh.faces())
        sum += mesh.data(f).grainMark ? 1.0 : 0.0;
    // The sum is printed when the check fails, which also keeps the reads in use.
    EXPECT_EQ(mesh.displayRevision.value(), before) << sum;
    // Points are written only through set_point: point() gives none to write.
    static_assert(std::is_const_v<std::remove_reference_t<decltype(mesh.point(Mesh0::VertexHandle(0)))>>);
}

} // namespace
