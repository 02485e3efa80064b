/*
 * Tests Mesh0's diffusion of painted front and back colours and of blur over a mesh.
 * build_average_operator stores A^T A, where row i of A holds -1 on the diagonal plus 1/valence
 * for each neighbour listed around the vertex and its twins. diffuse_colors and diffuse_blur then
 * match the solve of (A^T A + 100 I) x = 100 p restricted to constrained vertices. Colours are
 * clamped per channel, and unconstrained parts turn white or get blur 0. The solvers rebuild a
 * missing or stale operator, and diffusionSolver keeps its factorization while the constraint set
 * and operator are unchanged. Helpers build small meshes, expand the sparse operator to a dense
 * matrix and solve reference systems by Gaussian elimination.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "modeling/mesh0.h"
#include "tests/modeling/mesh_fixtures.h"
#include "util/random.h"

namespace {

using Tamb::Vec3d;

const Vec3d white{1.0, 1.0, 1.0};
const Vec3d red{1.0, 0.0, 0.0};
const Vec3d blue{0.0, 0.0, 1.0};

// Shorthand for the data of the vertex with index i.
Mesh0::VertexData& vertex(Mesh0& mesh, int i) { return mesh.data(Mesh0::VertexHandle(i)); }

void expectNear(const Vec3d& actual, const Vec3d& expected, double tolerance) {
    // Compares channel by channel so a failure names the channel.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

// 2 x 5 grid of vertices, i = row * 5 + column, two triangles per cell.
Mesh0 strip10() {
    Mesh0 mesh;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c) mesh.add_vertex(MeshPoint(c, r, 0.0));
    // Cell c gives triangles (c, c+1, c+5) and (c+1, c+6, c+5); for c = 0 these are 0 1 5 and 1 6
    // 5.
    for (int c = 0; c < 4; ++c) fixtures::addFaces(mesh, {{c, c + 1, c + 5}, {c + 1, c + 6, c + 5}});
    return mesh;
}

// Centre 0 and a rim of six; only the centre is an interior vertex.
Mesh0 hexagonFan() {
    Mesh0 mesh;
    mesh.add_vertex(MeshPoint(0.0, 0.0, 0.0));
    for (int k = 0; k < 6; ++k)
        mesh.add_vertex(MeshPoint(std::cos(k * M_PI / 3.0), std::sin(k * M_PI / 3.0), 0.0));
    // k % 6 + 1 wraps the last face back to vertex 1: k = 6 gives face 0 6 1.
    for (int k = 1; k <= 6; ++k) fixtures::addFaces(mesh, {{0, k, k % 6 + 1}});
    // Sets the boundary flags that the two-sided rim test asserts.
    mesh.update_boundary();
    return mesh;
}

// A tetrahedron (0-3) and, apart from it, a triangle (4-6).
Mesh0 splitSurface() {
    Mesh0 mesh = fixtures::tetrahedron();
    // Vertices 4 to 6 lie far from the tetrahedron and share no vertex with it, giving two
    // separate parts.
    fixtures::addPoints(mesh, {{5.0, 0.0, 0.0}, {6.0, 0.0, 0.0}, {5.0, 1.0, 0.0}});
    fixtures::addFaces(mesh, {{4, 5, 6}});
    return mesh;
}

// The stored operator as a dense matrix, column by column.
std::vector<std::vector<double>> dense(const Tamb::SparseMatrix& m) {
    // Builds column j as the product with the j-th unit vector, which assumes the operator is
    // square.
    const int n = m.nCols();
    std::vector<std::vector<double>> result(static_cast<std::size_t>(n), std::vector<double>(n));
    for (int j = 0; j < n; ++j) {
        std::vector<double> unit(static_cast<std::size_t>(n), 0.0);
        unit[static_cast<std::size_t>(j)] = 1.0;
        const std::vector<double> column = m * unit;
        for (int i = 0; i < n; ++i) result[i][j] = column[i];
    }
    return result;
}

// Returns A^T A: entry (i, j) sums a[r][i] * a[r][j] over the rows r.
std::vector<std::vector<double>> transposeTimes(const std::vector<std::vector<double>>& a) {
    const std::size_t n = a.size();
    std::vector<std::vector<double>> l(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            for (std::size_t r = 0; r < n; ++r) l[i][j] += a[r][i] * a[r][j];
    return l;
}

// Gaussian elimination with partial pivoting.
std::vector<double> denseSolve(std::vector<std::vector<double>> m, std::vector<double> b) {
    const std::size_t n = b.size();
    for (std::size_t k = 0; k < n; ++k) {
        // Picks the row with the largest |m[i][k]| as pivot and swaps it, with its b entry, into
        // row k.
        std::size_t p = k;
        for (std::size_t i = k + 1; i < n; ++i)
            if (std::abs(m[i][k]) > std::abs(m[p][k])) p = i;
        std::swap(m[k], m[p]);
        std::swap(b[k], b[p]);
        for (std::size_t i = k + 1; i < n; ++i) {
            const double f = m[i][k] / m[k][k];
            // j starts at k because the entries left of column k are already zero.
            for (std::size_t j = k; j < n; ++j) m[i][j] -= f * m[k][j];
            b[i] -= f * b[k];
        }
    }
    std::vector<double> x(n);
    // k-- > 0 counts k from n-1 down to 0 without wrapping the unsigned index.
    for (std::size_t k = n; k-- > 0;) {
        double s = b[k];
        for (std::size_t j = k + 1; j < n; ++j) s -= m[k][j] * x[j];
        x[k] = s / m[k][k];
    }
    return x;
}

// cutOctahedron has 7 vertices; 6 is the twin of 1, so vertex 0 lists both and has the five 1/5
// entries of row 0.
TEST(AverageOperator, SeamVertexAveragesOverBothRingsWithTheApexCountedTwice) {
    Mesh0 mesh = fixtures::cutOctahedron();
    mesh.build_average_operator();
    ASSERT_EQ(mesh.averageOperator.nRows(), 7);
    // Rows of A written out: the seam vertex 1 lists 0 2 5 around itself and
    // 0 4 5 around its twin 6, so both apexes weigh 2/6.
    const double f = 1.0 / 5.0, q = 1.0 / 4.0, s = 1.0 / 6.0;
    const std::vector<std::vector<double>> a{
        {-1.0, f, f, f, f, 0.0, f},
        {2 * s, -1.0, s, 0.0, s, 2 * s, 0.0},
        {q, q, -1.0, q, 0.0, q, 0.0},
        {q, 0.0, q, -1.0, q, q, 0.0},
        {q, 0.0, 0.0, q, -1.0, q, q},
        {0.0, f, f, f, f, -1.0, f},
        {2 * s, 0.0, s, 0.0, s, 2 * s, -1.0},
    };
    // The stored operator is the product A^T A, not A itself.
    const auto expected = transposeTimes(a);
    const auto actual = dense(mesh.averageOperator);
    for (std::size_t i = 0; i < 7; ++i)
        for (std::size_t j = 0; j < 7; ++j) EXPECT_NEAR(actual[i][j], expected[i][j], 1e-14) << i << "," << j;

    // Building again replaces the operator rather than adding to it.
    mesh.build_average_operator();
    // For example, expected[1][1] = 1/25 + 1 + 1/16 + 1/25 = 1.1425; a build that added to the old
    // operator would give twice that.
    EXPECT_NEAR(dense(mesh.averageOperator)[1][1], expected[1][1], 1e-14);
}

TEST(DiffuseColors, OneConstraintColoursTheWholeConnectedMeshOnBothSides) {
    // Each mesh is copied into the loop variable, so every case starts unpainted.
    for (Mesh0 mesh : {fixtures::tetrahedron(), strip10(), fixtures::cutOctahedron()}) {
        SCOPED_TRACE(mesh.n_vertices());
        mesh.build_average_operator();
        vertex(mesh, 1).frontColor = red;
        vertex(mesh, 1).frontFixed = true;
        mesh.diffuse_colors();
        for (const auto vh : mesh.vertices()) {
            expectNear(mesh.data(vh).frontColor, red, 1e-9);
            // On a one-sided mesh the back colour follows the solved front colour.
            expectNear(mesh.data(vh).backColor, red, 1e-9);
        }
        // Constraints are left as they were.
        EXPECT_TRUE(vertex(mesh, 1).frontFixed);
        // Solving leaves the fixed flags untouched.
        EXPECT_FALSE(vertex(mesh, 0).frontFixed);
    }
}

TEST(DiffuseColors, WithoutConstraintsTheSidesBecomeWhite) {
    Mesh0 oneSided = fixtures::tetrahedron();
    oneSided.build_average_operator();
    // Prefilling blue shows unconstrained colours are overwritten with exact white, not left as
    // they were.
    for (const auto vh : oneSided.vertices()) oneSided.data(vh).frontColor = oneSided.data(vh).backColor = blue;
    oneSided.diffuse_colors();
    for (const auto vh : oneSided.vertices()) {
        EXPECT_EQ(oneSided.data(vh).frontColor, white);
        EXPECT_EQ(oneSided.data(vh).backColor, white);
    }

    // Two-sided with front constraints only: the back turns white.
    Mesh0 twoSided = fixtures::tetrahedron();
    // Two-sided meshes solve the back separately, so with no back constraint the back is white.
    twoSided.isTwoSided = true;
    twoSided.build_average_operator();
    for (const auto vh : twoSided.vertices()) twoSided.data(vh).backColor = blue;
    vertex(twoSided, 2).frontColor = red;
    vertex(twoSided, 2).frontFixed = true;
    twoSided.diffuse_colors();
    for (const auto vh : twoSided.vertices()) {
        expectNear(twoSided.data(vh).frontColor, red, 1e-9);
        EXPECT_EQ(twoSided.data(vh).backColor, white);
    }
}

TEST(DiffuseColors, AllConstrainedMatchesADenseSolveAndIsPulledNotPinned) {
    Mesh0 mesh = strip10();
    mesh.build_average_operator();
    // A fixed seed makes the painted colours the same on every run.
    Tamb::srand(7);
    std::vector<Vec3d> painted;
    for (const auto vh : mesh.vertices()) {
        Vec3d c;
        // Each channel lies in [0, 1], so clamping does not change the painted values.
        for (int k = 0; k < 3; ++k) c[k] = static_cast<double>(Tamb::rand()) / Tamb::RandMax;
        painted.push_back(c);
        mesh.data(vh).frontColor = c;
        mesh.data(vh).frontFixed = true;
    }
    mesh.diffuse_colors();

    // Reference: A from the neighbour lists of the grid, (A^T A + 100 I) x = 100 p.
    const std::size_t n = 10;
    std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
    for (const auto vh : mesh.vertices()) {
        const std::size_t i = static_cast<std::size_t>(vh.idx());
        a[i][i] = -1.0;
        const double m = mesh.valence(vh);
        // += lets a neighbour listed twice add 2/m, as the seam vertex showed.
        for (const auto nb : mesh.vv_range(vh)) a[i][static_cast<std::size_t>(nb.idx())] += 1.0 / m;
    }
    auto system = transposeTimes(a);
    // Every vertex is fixed, so each diagonal gets the pull of 100.
    for (std::size_t i = 0; i < n; ++i) system[i][i] += 100.0;
    double largestPull = 0.0;
    for (int c = 0; c < 3; ++c) {
        std::vector<double> b(n);
        for (std::size_t i = 0; i < n; ++i) b[i] = 100.0 * painted[i][c];
        const std::vector<double> x = denseSolve(system, b);
        for (std::size_t i = 0; i < n; ++i) {
            const double solved = vertex(mesh, static_cast<int>(i)).frontColor[c];
            EXPECT_NEAR(solved, std::clamp(x[i], 0.0, 1.0), 1e-12);
            // Colours stay within 0.05 of their paint, yet the check after the loop needs some to
            // move more than 1e-4: they are pulled, not pinned.
            EXPECT_NEAR(solved, painted[i][c], 0.05);
            largestPull = std::max(largestPull, std::abs(solved - painted[i][c]));
        }
    }
    EXPECT_GT(largestPull, 1e-4);
}

TEST(DiffuseColors, PaintDiffusesAcrossASeamThroughTheTwins) {
    // The pillow's two triangles share no edge: only the twins join them.
    Mesh0 mesh = fixtures::twinnedPillow();
    mesh.build_average_operator();
    vertex(mesh, 0).frontColor = red;
    vertex(mesh, 0).frontFixed = true;
    mesh.diffuse_colors();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // All six turn red, so colour crosses between the triangles only through the twin links.
        expectNear(vertex(mesh, i).frontColor, red, 1e-9);
    }
}

TEST(DiffuseColors, TwoSidedRimGetsTheMeanOfBothSides) {
    // The centre's front is painted red and rim vertex 3's back blue.
    Mesh0 mesh = hexagonFan();
    mesh.isTwoSided = true;
    mesh.build_average_operator();
    vertex(mesh, 0).frontColor = red;
    vertex(mesh, 0).frontFixed = true;
    vertex(mesh, 3).backColor = blue;
    vertex(mesh, 3).backFixed = true;
    mesh.diffuse_colors();
    ASSERT_FALSE(vertex(mesh, 0).boundary);
    expectNear(vertex(mesh, 0).frontColor, red, 1e-9);
    expectNear(vertex(mesh, 0).backColor, blue, 1e-9);
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(vertex(mesh, i).boundary);
        // Rim vertices get front and back equal to the mean of red and blue, while the interior
        // centre keeps two separate sides.
        expectNear(vertex(mesh, i).frontColor, {0.5, 0.0, 0.5}, 1e-9);
        expectNear(vertex(mesh, i).backColor, {0.5, 0.0, 0.5}, 1e-9);
    }
}

TEST(DiffuseColors, SolvedColoursAreClampedChannelByChannel) {
    Mesh0 mesh = fixtures::tetrahedron();
    mesh.build_average_operator();
    // Out-of-range paint clamps per channel: 2 becomes 1, -1 becomes 0 and 0.25 stays, at every
    // vertex.
    vertex(mesh, 0).frontColor = {2.0, -1.0, 0.25};
    vertex(mesh, 0).frontFixed = true;
    mesh.diffuse_colors();
    for (const auto vh : mesh.vertices()) expectNear(mesh.data(vh).frontColor, {1.0, 0.0, 0.25}, 1e-9);
}

TEST(DiffuseColors, AnUnconstrainedPartOfASplitSurfaceTurnsWhite) {
    // The front is painted only on the triangle and the back only on the tetrahedron, so each side
    // is white on the other part.
    Mesh0 mesh = splitSurface();
    mesh.isTwoSided = true;
    mesh.build_average_operator();
    vertex(mesh, 4).frontColor = red;
    vertex(mesh, 4).frontFixed = true;
    vertex(mesh, 1).backColor = blue;
    vertex(mesh, 1).backFixed = true;
    mesh.diffuse_colors();
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const bool onTriangle = i >= 4;
        expectNear(vertex(mesh, i).frontColor, onTriangle ? red : white, 1e-9);
        expectNear(vertex(mesh, i).backColor, onTriangle ? white : blue, 1e-9);
    }

    // The painted part solves exactly as it would alone.
    Mesh0 alone = strip10();
    alone.build_average_operator();
    Mesh0 joined = strip10();
    // Vertices 10 to 12 form a separate triangle with no paint.
    fixtures::addPoints(joined, {{9.0, 0.0, 0.0}, {10.0, 0.0, 0.0}, {9.0, 1.0, 0.0}});
    fixtures::addFaces(joined, {{10, 11, 12}});
    joined.build_average_operator();
    for (Mesh0* m : {&alone, &joined}) {
        vertex(*m, 0).frontColor = red;
        vertex(*m, 9).frontColor = blue;
        vertex(*m, 0).frontFixed = vertex(*m, 9).frontFixed = true;
        m->diffuse_colors();
    }
    // The extra part changes the strip's solution by no more than 1e-12.
    for (int i = 0; i < 10; ++i) expectNear(vertex(joined, i).frontColor, vertex(alone, i).frontColor, 1e-12);
    for (int i = 10; i < 13; ++i) EXPECT_EQ(vertex(joined, i).frontColor, white);
}

TEST(DiffuseColors, IsolatedVerticesAreWhiteUnlessPainted) {
    // Vertices 3 and 4 belong to no face.
    Mesh0 mesh = fixtures::singleTriangle();
    fixtures::addPoints(mesh, {{3.0, 0.0, 0.0}, {4.0, 0.0, 0.0}});
    mesh.build_average_operator();
    vertex(mesh, 0).frontColor = blue;
    vertex(mesh, 0).frontFixed = true;
    vertex(mesh, 4).frontColor = {0.0, 1.0, 0.0};
    vertex(mesh, 4).frontFixed = true;
    mesh.diffuse_colors();
    expectNear(vertex(mesh, 2).frontColor, blue, 1e-9);
    EXPECT_EQ(vertex(mesh, 3).frontColor, white);
    // Alone, the pull of 100 meets only the operator's own 1 on the diagonal.
    expectNear(vertex(mesh, 4).frontColor, {0.0, 100.0 / 101.0, 0.0}, 1e-12);
}

// An empty mesh gives a 0-row operator; both solves then run without error and leave hasBlur
// false.
TEST(DiffuseColors, EmptyMeshBuildsAnEmptyOperatorAndSolvesNothing) {
    Mesh0 mesh;
    mesh.build_average_operator();
    EXPECT_EQ(mesh.averageOperator.nRows(), 0);
    mesh.isTwoSided = true;
    mesh.diffuse_colors();
    mesh.diffuse_blur();
    EXPECT_FALSE(mesh.hasBlur);
}

TEST(DiffuseColors, MissingOrStaleOperatorIsBuiltAgain) {
    // No build call here: diffuse_colors builds the 4-row operator itself.
    Mesh0 missing = fixtures::tetrahedron();
    vertex(missing, 3).frontColor = red;
    vertex(missing, 3).frontFixed = true;
    missing.diffuse_colors();
    EXPECT_EQ(missing.averageOperator.nRows(), 4);
    expectNear(vertex(missing, 0).frontColor, red, 1e-9);

    // The mesh grew after its operator was built.
    Mesh0 grown = fixtures::tetrahedron();
    grown.build_average_operator();
    fixtures::addPoints(grown, {{5.0, 0.0, 0.0}, {6.0, 0.0, 0.0}, {5.0, 1.0, 0.0}});
    fixtures::addFaces(grown, {{4, 5, 6}});
    vertex(grown, 6).frontColor = blue;
    vertex(grown, 6).frontFixed = true;
    // The operator still has 4 rows from before the mesh grew, so the solve rebuilds it with 7.
    grown.diffuse_colors();
    EXPECT_EQ(grown.averageOperator.nRows(), 7);
    expectNear(vertex(grown, 4).frontColor, blue, 1e-9);
    EXPECT_EQ(vertex(grown, 0).frontColor, white);
}

TEST(DiffuseColors, CopiesAndRepeatedSolvesGiveTheSameColours) {
    // Solving overwrites the painted colours too (pulled, not pinned), so each
    // solve below starts from freshly painted constraints.
    auto paint = [](Mesh0& m) {
        m.data(Mesh0::VertexHandle(0)).frontColor = red;
        m.data(Mesh0::VertexHandle(9)).frontColor = blue;
        m.data(Mesh0::VertexHandle(4)).backColor = blue;
    };
    Mesh0 mesh = strip10();
    mesh.isTwoSided = true;
    mesh.build_average_operator();
    vertex(mesh, 0).frontFixed = vertex(mesh, 9).frontFixed = true;
    vertex(mesh, 4).backFixed = true;
    // The copy is taken after the constraints are set but before painting, so it gets its own
    // paint below.
    Mesh0 copy = mesh;
    paint(mesh);
    mesh.diffuse_colors();
    paint(copy);
    copy.diffuse_colors();
    // A second solve on the kept analysis, and one on an assigned mesh whose
    // own analysis was made for another operator.
    paint(mesh);
    mesh.diffuse_colors();
    Mesh0 assigned = fixtures::tetrahedron();
    vertex(assigned, 0).frontFixed = true;
    // This solve on 4 vertices leaves analysis for a different operator, which the assignment
    // below must replace.
    assigned.diffuse_colors();
    assigned = copy;
    paint(assigned);
    assigned.diffuse_colors();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        expectNear(copy.data(Mesh0::VertexHandle(i)).frontColor, vertex(mesh, i).frontColor, 1e-12);
        expectNear(assigned.data(Mesh0::VertexHandle(i)).frontColor, vertex(mesh, i).frontColor, 1e-12);
        expectNear(assigned.data(Mesh0::VertexHandle(i)).backColor, vertex(mesh, i).backColor, 1e-12);
    }
    // Vertex 2 lies between red vertex 0 and blue vertex 9, so it takes some of both.
    EXPECT_GT(vertex(mesh, 2).frontColor[0], 0.1);
    EXPECT_GT(vertex(mesh, 2).frontColor[2], 0.1);
}

TEST(DiffuseBlur, RulesForNoneOneAndUnclampedConstraints) {
    struct Case {
        const char* name;
        bool fixed;
        double painted;
        double expected;
    };
    // No constraint gives blur 0 with hasBlur false; one constraint spreads its value everywhere;
    // blur is not clamped, so -0.5 stays.
    const std::array<Case, 3> cases{{
        {"no constraint", false, 0.3, 0.0},
        {"one constraint of 0.01", true, 0.01, 0.01},
        {"negative blur stays negative", true, -0.5, -0.5},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh0 mesh = fixtures::cutOctahedron();
        mesh.build_average_operator();
        // 0.7 everywhere shows that every value is overwritten.
        for (const auto vh : mesh.vertices()) mesh.data(vh).blur = 0.7;
        vertex(mesh, 2).blur = c.painted;
        vertex(mesh, 2).frontFixed = c.fixed;
        // hasBlur starts at the opposite of the expected result, so the check proves diffuse_blur
        // sets it.
        mesh.hasBlur = !c.fixed;
        mesh.diffuse_blur();
        EXPECT_EQ(mesh.hasBlur, c.fixed);
        for (const auto vh : mesh.vertices()) EXPECT_NEAR(mesh.data(vh).blur, c.expected, 1e-9);
    }

    // A split surface: the unconstrained part gets blur 0, finite.
    Mesh0 split = splitSurface();
    split.build_average_operator();
    vertex(split, 5).blur = 0.02;
    vertex(split, 5).frontFixed = true;
    split.diffuse_blur();
    EXPECT_TRUE(split.hasBlur);
    // Blur 0.02 spreads over the triangle (4 to 6), while the unconstrained tetrahedron gets 0.
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(vertex(split, i).blur, i >= 4 ? 0.02 : 0.0, 1e-9) << i;
}

// A new constrained value on the same constraint set keeps the factors (a
// blur drag); a changed set or operator factorizes again.
TEST(DiffuseBlur, SameConstraintSetReusesTheFactorization) {
    // Vertex 0 constrained to `first`, vertex 9 to 0.02, solved from scratch.
    const auto solved = [](double first) {
        // Each call builds and solves a new mesh, so each result comes from one new factorization.
        Mesh0 mesh = strip10();
        mesh.build_average_operator();
        vertex(mesh, 0).frontFixed = vertex(mesh, 9).frontFixed = true;
        vertex(mesh, 0).blur = first;
        vertex(mesh, 9).blur = 0.02;
        mesh.diffuse_blur();
        return mesh;
    };
    Mesh0 mesh = solved(0.01);
    ASSERT_EQ(mesh.diffusionSolver.factorizations(), 1);
    const double before = vertex(mesh, 4).blur;

    // Only the values change, not which vertices are fixed; each result equals a fresh solve, and
    // the count below stays 1.
    for (const double value : {0.03, 0.05, 0.04}) {
        vertex(mesh, 0).blur = value;
        vertex(mesh, 9).blur = 0.02;
        mesh.diffuse_blur();
        const Mesh0 fresh = solved(value);
        for (int i = 0; i < 10; ++i) EXPECT_NEAR(vertex(mesh, i).blur, fresh.data(Mesh0::VertexHandle(i)).blur, 1e-12) << i;
    }
    EXPECT_EQ(mesh.diffusionSolver.factorizations(), 1);
    // The final value 0.04 on vertex 0 is above the starting 0.01, so blur at vertex 4 rises.
    EXPECT_GT(vertex(mesh, 4).blur, before);

    // Fixing one more vertex changes the constraint set.
    vertex(mesh, 5).frontFixed = true;
    mesh.diffuse_blur();
    EXPECT_EQ(mesh.diffusionSolver.factorizations(), 2);
    // Points do not enter the operator.
    mesh.set_point(Mesh0::VertexHandle(9), MeshPoint(9.0, 0.0, 0.0));
    mesh.diffuse_blur();
    EXPECT_EQ(mesh.diffusionSolver.factorizations(), 2);
    // Other operator values on the same pattern factorize again.
    mesh.averageOperator = mesh.averageOperator + mesh.averageOperator;
    mesh.diffuse_blur();
    EXPECT_EQ(mesh.diffusionSolver.factorizations(), 3);
}

} // namespace
