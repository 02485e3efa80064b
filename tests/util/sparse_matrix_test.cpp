/*
 * Tests SparseMatrix, which keeps its data as compressed-column arrays under CHOLMOD. The cases
 * cover: building from triplets with repeated positions summed; refusing bad input while keeping
 * the old contents; products, sums, transposes and concatenation against hand-worked dense
 * results; "Incompatible size." for mismatched or matrix-less operands; deep copies and moves; and
 * the CHOLMOD start and finish calls. Small helpers convert between SparseMatrix and dense rows
 * for comparison.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/util/thrown_message.h"
#include "util/cholmod_common.h"
#include "util/sparse_matrix.h"

using Tamb::SparseMatrix;
using Tamb::Triplet;

namespace {

using Dense = std::vector<std::vector<double>>;

// Reads the raw compressed-column arrays back into rows of values.
Dense toDense(const SparseMatrix& m) {
    // Dense rows start at zero. Column c stores its entries at positions k in [p[c], p[c+1]), with
    // row i[k] and value x[k]. The += adds any entries that share a position.
    Dense d(static_cast<std::size_t>(m.nRows()), std::vector<double>(m.nCols(), 0.0));
    const auto p = m.getColumnPointers();
    const auto i = m.getRowIndices();
    const auto x = m.getValues();
    for (int c = 0; c < m.nCols(); ++c)
        for (int k = p[c]; k < p[c + 1]; ++k) d[i[k]][c] += x[k];
    return d;
}

void expectDense(const SparseMatrix& m, const Dense& want) {
    ASSERT_EQ(m.nRows(), static_cast<int>(want.size()));
    const Dense got = toDense(m);
    for (std::size_t r = 0; r < want.size(); ++r) {
        ASSERT_EQ(m.nCols(), static_cast<int>(want[r].size()));
        for (std::size_t c = 0; c < want[r].size(); ++c)
            EXPECT_NEAR(got[r][c], want[r][c], 1e-12) << "at " << r << ", " << c;
    }
}

SparseMatrix fromDense(const Dense& d) {
    std::vector<Triplet> t;
    for (std::size_t r = 0; r < d.size(); ++r)
        for (std::size_t c = 0; c < d[r].size(); ++c)
            if (d[r][c] != 0.0) t.push_back({int(r), int(c), d[r][c]});
    return SparseMatrix::fromTriplets(t, int(d.size()), d.empty() ? 0 : int(d[0].size()));
}

TEST(SparseMatrix, RepeatedPositionsAreSummed) {
    SparseMatrix m;
    // The triplets are (0,0,1.0), (1,2,3.0), (0,0,2.5) and (0,1,-1.0). The two at (0,0) sum to
    // 3.5, leaving three distinct positions.
    m.setTriplets(2, 3, {0, 1, 0, 0}, {0, 2, 0, 1}, {1.0, 3.0, 2.5, -1.0});
    expectDense(m, {{3.5, -1, 0}, {0, 0, 3}});
    EXPECT_EQ(m.nNonZeros(), 3);
    // The raw arrays cover the room, which kept a slot for every entry given.
    EXPECT_EQ(m.getColumnPointers().size(), 4u);
    EXPECT_EQ(m.getRowIndices().size(), 4u);
    EXPECT_EQ(m.getValues().size(), 4u);
    EXPECT_EQ(m.getColumnPointers().back(), 3);
}

TEST(SparseMatrix, BadTripletListsThrowAndKeepTheOldMatrix) {
    struct Case {
        std::string name;
        int nrow, ncol;
        std::vector<int> rows, cols;
        std::vector<double> values;
    };
    const std::vector<Case> cases = {
        {"values short", 2, 2, {0, 1, 1}, {0, 1, 0}, {1, 2}},
        {"rows short", 2, 2, {0, 1}, {0, 1, 0}, {1, 2, 3}},
        {"cols short", 2, 2, {0, 1, 1}, {0, 1}, {1, 2, 3}},
        {"row out of range", 2, 2, {0, 2}, {0, 1}, {1, 2}},
        {"negative column", 2, 2, {0, 1}, {-1, 1}, {1, 2}},
        {"negative size", -1, 2, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The matrix is rebuilt for every case, so each refusal is checked against the same 2 x 1
        // contents.
        SparseMatrix m = SparseMatrix::fromTriplets({{0, 0, 7}, {1, 0, 8}}, 2, 1);
        EXPECT_EQ(thrownMessage([&] { m.setTriplets(c.nrow, c.ncol, c.rows, c.cols, c.values); }),
                  "Illegal arguments!");
        expectDense(m, {{7}, {8}});
    }
    // fromTriplets checks too: column 3 is outside a 2-column matrix.
    EXPECT_EQ(thrownMessage([] { SparseMatrix::fromTriplets({{0, 3, 1}}, 2, 2); }), "Illegal arguments!");
}

TEST(SparseMatrix, ProductsWithDiagonal) {
    const SparseMatrix a = SparseMatrix::fromTriplets({{0, 0, 2}, {1, 1, 4}}, 2, 2);
    EXPECT_EQ((a * std::vector<double>{1, 1}), (std::vector<double>{2, 4}));
    // Only the first ncol values are read.
    EXPECT_EQ((a * std::vector<double>{1, 1, 99}), (std::vector<double>{2, 4}));
    // For diag(2,4), the transpose times itself is diag(4,16).
    expectDense(a.transpose() * a, {{4, 0}, {0, 16}});
}

TEST(SparseMatrix, OperationsAgreeWithDenseArithmetic) {
    const Dense a = {{1, 0, 2}, {0, -3, 0}};       // 2 x 3
    const Dense b = {{0, 1}, {4, 0}, {0.5, -1}};   // 3 x 2
    const Dense c = {{5, 0, 0}, {1, 1, -2}};       // 2 x 3
    const SparseMatrix A = fromDense(a), B = fromDense(b), C = fromDense(c);
    // Row (1,0,2) times B's columns gives 0 + 0 + 1 = 1 and 1 + 0 - 2 = -1. Row (0,-3,0) gives -12
    // and 0.
    expectDense(A * B, {{1, -1}, {-12, 0}});
    expectDense(A + C, {{6, 0, 2}, {1, -2, -2}});
    expectDense(A.transpose(), {{1, 0}, {0, -3}, {2, 0}});
    // (1,0,2)·(1,2,3) = 7 and (0,-3,0)·(1,2,3) = -6.
    EXPECT_EQ((A * std::vector<double>{1, 2, 3}), (std::vector<double>{7, -6}));
    expectDense(Tamb::horzcat(A, fromDense({{9, 8}, {7, 6}})), {{1, 0, 2, 9, 8}, {0, -3, 0, 7, 6}});
    expectDense(Tamb::vertcat(A, fromDense({{1, 1, 1}})), {{1, 0, 2}, {0, -3, 0}, {1, 1, 1}});
    // Operands are left unchanged.
    expectDense(A, a);
    expectDense(B, b);
}

TEST(SparseMatrix, ConcatenationSizes) {
    EXPECT_EQ(Tamb::horzcat(SparseMatrix(2, 3), SparseMatrix(2, 2)).nCols(), 5);
    EXPECT_EQ(Tamb::horzcat(SparseMatrix(2, 3), SparseMatrix(2, 2)).nRows(), 2);
    EXPECT_EQ(Tamb::vertcat(SparseMatrix(2, 3), SparseMatrix(1, 3)).nRows(), 3);
    EXPECT_EQ(Tamb::vertcat(SparseMatrix(2, 3), SparseMatrix(1, 3)).nCols(), 3);
    const SparseMatrix empty(3, 4);
    EXPECT_EQ(empty.nNonZeros(), 0);
    // An empty 3 x 4 matrix still has 4 + 1 column pointers, all zero.
    EXPECT_EQ(empty.getColumnPointers(), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST(SparseMatrix, MismatchedOperandsThrowIncompatibleSize) {
    // none is default-built and holds no matrix. Every operation involving it must throw the same
    // message as a size mismatch.
    const SparseMatrix a23(2, 3), a22(2, 2), a13(1, 3), a33(3, 3), none;
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"horzcat rows", [&] { Tamb::horzcat(a23, a13); }},
        {"vertcat cols", [&] { Tamb::vertcat(a23, a22); }},
        {"sum", [&] { (void)(a23 + a22); }},
        {"product", [&] { (void)(a23 * a22); }},
        {"vector too short", [&] { (void)(a33 * std::vector<double>{1, 2}); }},
        {"no matrix on the left", [&] { (void)(none * a33); }},
        {"no matrix on the right", [&] { (void)(a33 + none); }},
        {"no matrix times vector", [&] { (void)(none * std::vector<double>{}); }},
        {"no matrix in horzcat", [&] { Tamb::horzcat(none, a22); }},
    };
    for (const auto& [name, f] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(thrownMessage(f), "Incompatible size.");
    }
}

TEST(SparseMatrix, CopiesAreDeepAndMovesTransfer) {
    SparseMatrix a = SparseMatrix::fromTriplets({{0, 1, 5}}, 2, 2);
    SparseMatrix b = a;
    // Resizing b to 1 x 1 must leave a's 2 x 2 contents untouched.
    b.setTriplets(1, 1, {0}, {0}, {3});
    expectDense(a, {{0, 5}, {0, 0}});
    expectDense(b, {{3}});

    SparseMatrix c;
    c = a;
    a = SparseMatrix(1, 1);
    expectDense(c, {{0, 5}, {0, 0}});
    // Self-assignment must keep the contents.
    c = c;
    expectDense(c, {{0, 5}, {0, 0}});

    SparseMatrix d = std::move(c);
    expectDense(d, {{0, 5}, {0, 0}});

    const SparseMatrix none;
    const SparseMatrix noneCopy = none;
    // Copying or transposing a matrix-less object gives another without a matrix. Its accessors
    // report empty arrays and zero rows.
    EXPECT_FALSE(noneCopy.hasMatrix());
    EXPECT_FALSE(none.transpose().hasMatrix());
    EXPECT_TRUE(none.getColumnPointers().empty());
    EXPECT_EQ(none.nRows(), 0);
}

TEST(CholmodCommon, MatricesOutliveTheBlockAndNewWorkNeedsIt) {
    {
        SparseMatrix survivor = SparseMatrix::fromTriplets({{0, 0, 1}}, 1, 1);
        // CHOLMOD is finished while survivor still exists. A new matrix is refused, but survivor
        // can still be destroyed when the block ends.
        Tamb::finishCholmod();
        EXPECT_FALSE(Tamb::cholmodStarted());
        EXPECT_EQ(thrownMessage([] { SparseMatrix(2, 2); }), "CHOLMOD is not started.");
        // survivor is freed here, after the block finished (the shut-down order).
    }
    // Starting twice is accepted. The restart lets later tests build matrices again.
    Tamb::startCholmod();
    Tamb::startCholmod();
    EXPECT_TRUE(Tamb::cholmodStarted());
    expectDense(SparseMatrix::fromTriplets({{0, 0, 2}}, 1, 1), {{2}});
}

} // namespace
