/*
 * Builds and solves the two-step as-rigid-as-possible system. init turns each triangle corner into
 * two similarity rows and one edge row, and keeps the normal matrices. setConstraints appends the
 * fixed points as Lagrange-multiplier rows and factorizes both systems. deform solves step 1 for
 * all coordinates at once, rescales each edge to its rest length, then solves step 2 separately
 * for x and for y with the same factors.
 */
#include "util/rigid_deformer_2d.h"

#include <cstddef>
#include <utility>

namespace Tamb {
namespace {

// [K, Ct; C, 0] for a square K and constraint rows C.
SparseMatrix constrainedSystem(const SparseMatrix& K, const SparseMatrix& C) {
    // The zero block has one row and column per constraint row. So G with 2m constraint rows gives
    // a system of 2(N + m), and H with m rows gives N + m, the sizes that deform checks.
    const SparseMatrix zero(C.nRows(), C.nRows());
    return vertcat(horzcat(K, C.transpose()), horzcat(C, zero));
}

// The symbolic and then the numeric factorization must both finish before the solver's solve can
// be used.
void factorize(UmfpackSolver& solver, const SparseMatrix& system) {
    solver.symbolic(system.getColumnPointers(), system.getRowIndices(), system.nRows());
    solver.numeric(system.getValues());
}

} // namespace

void RigidDeformer2D::init(const std::vector<Vec2d>& points, const std::vector<int>& triangleCorners) {
    const int n = static_cast<int>(points.size());
    const int t = static_cast<int>(triangleCorners.size() / 3);
    // Indices are checked before anything is built, so a throw leaves the deformer exactly as it
    // was.
    for (std::size_t k = 0; k < 3 * static_cast<std::size_t>(t); ++k)
        if (triangleCorners[k] < 0 || triangleCorners[k] >= n) throw "Illegal arguments!";

    std::vector<Triplet> similarity;
    similarity.reserve(30 * static_cast<std::size_t>(t));
    std::vector<Triplet> edges;
    edges.reserve(6 * static_cast<std::size_t>(t));
    for (int tri = 0; tri < t; ++tri)
        for (int c = 0; c < 3; ++c) {
            const int i = triangleCorners[3 * tri + c];
            const int j = triangleCorners[3 * tri + (c + 1) % 3];
            const int k = triangleCorners[3 * tri + (c + 2) % 3];
            const Vec2d e = points[j] - points[i];
            const Vec2d f = points[k] - points[i];
            // The third corner in the frame of the edge i -> j.
            const double x = dot(e, f) / lengthSquared(e);
            const double y = dot(perp(e), f) / lengthSquared(e);
            // Each triangle gets six rows, so A1 is 6T x 2N. Columns 2i and 2i + 1 hold the x and
            // y of point i.
            const int r = 2 * (3 * tri + c);
            similarity.insert(similarity.end(), {{r, 2 * i, 1 - x},
                                                 {r, 2 * i + 1, y},
                                                 {r, 2 * j, x},
                                                 {r, 2 * j + 1, -y},
                                                 {r, 2 * k, -1},
                                                 {r + 1, 2 * i, -y},
                                                 {r + 1, 2 * i + 1, 1 - x},
                                                 {r + 1, 2 * j, y},
                                                 {r + 1, 2 * j + 1, x},
                                                 {r + 1, 2 * k + 1, -1}});
            // Edge row 3 * tri + c measures p[j] - p[i], so A2 is 3T x N.
            edges.insert(edges.end(), {{3 * tri + c, i, -1}, {3 * tri + c, j, 1}});
        }

    const SparseMatrix A1 = SparseMatrix::fromTriplets(similarity, 6 * t, 2 * n);
    const SparseMatrix A2 = SparseMatrix::fromTriplets(edges, 3 * t, n);
    // The results go into locals first, so the members change only once every matrix is built.
    SparseMatrix newG = A1.transpose() * A1;
    SparseMatrix newA2t = A2.transpose();
    SparseMatrix newH = newA2t * A2;

    // The factorizations are not redone here. The dimension checks in deform refuse a changed N
    // until setConstraints runs again.
    nVertices = n;
    nTriangles = t;
    restPoints = points;
    triangles = triangleCorners;
    G = std::move(newG);
    A2t = std::move(newA2t);
    H = std::move(newH);
}

void RigidDeformer2D::setConstraints(const std::vector<int>& flags) {
    if (flags.size() != static_cast<std::size_t>(nVertices)) throw "Incompatible size.";
    std::vector<Triplet> c1, c2;
    int m = 0;
    // Fixed points take constraint rows in index order: rows 2m and 2m + 1 in C1 and row m in C2.
    // deform pushes the targets in the same order.
    for (int a = 0; a < nVertices; ++a) {
        if (flags[a] == 0) continue;
        c1.push_back({2 * m, 2 * a, 1});
        c1.push_back({2 * m + 1, 2 * a + 1, 1});
        c2.push_back({m, a, 1});
        ++m;
    }
    const SparseMatrix C1 = SparseMatrix::fromTriplets(c1, 2 * m, 2 * nVertices);
    const SparseMatrix C2 = SparseMatrix::fromTriplets(c2, m, nVertices);
    factorize(step1Solver, constrainedSystem(G, C1));
    factorize(step2Solver, constrainedSystem(H, C2));
    // fixed and nConstraints change only after both factorizations have returned.
    fixed = flags;
    nConstraints = m;
}

std::vector<Vec2d> RigidDeformer2D::deform(const std::vector<Vec2d>& targets) {
    const std::size_t n = static_cast<std::size_t>(nVertices);
    if (targets.size() != n) throw "Incompatible size.";
    // Factors of another shape size (init() since the last setConstraints()).
    if (fixed.size() != n || step1Solver.dimension() != 2 * (nVertices + nConstraints) ||
        step2Solver.dimension() != nVertices + nConstraints)
        throw "Illegal argument.";

    // Step 1 has no data term, so its first 2N entries are 0. The fixed targets follow as the
    // constraint values.
    std::vector<double> rhs1(2 * n, 0.0);
    std::vector<double> fixedX, fixedY;
    for (std::size_t a = 0; a < n; ++a) {
        if (fixed[a] == 0) continue;
        rhs1.push_back(targets[a][0]);
        rhs1.push_back(targets[a][1]);
        fixedX.push_back(targets[a][0]);
        fixedY.push_back(targets[a][1]);
    }
    std::vector<double> u;
    // u holds 2N coordinates followed by the multipliers; only the first 2N are read.
    step1Solver.solve(rhs1, u);

    const std::size_t edgeCount = 3 * static_cast<std::size_t>(nTriangles);
    std::vector<double> bx(edgeCount), by(edgeCount);
    for (std::size_t row = 0; row < edgeCount; ++row) {
        const std::size_t tri = row / 3, c = row % 3;
        const int i = triangles[3 * tri + c];
        const int j = triangles[3 * tri + (c + 1) % 3];
        const Vec2d rest = restPoints[j] - restPoints[i];
        const Vec2d g(u[2 * j] - u[2 * i], u[2 * j + 1] - u[2 * i + 1]);
        const double gLength = length(g);
        // A collapsed edge (two fixed ends sent to one target) keeps its rest
        // direction instead of spreading NaN over the whole shape.
        const Vec2d target = gLength > 0.0 ? g * (length(rest) / gLength) : rest;
        bx[row] = target[0];
        by[row] = target[1];
    }

    // The x and y solves share the step-2 factors. Only the first N entries of px and py are
    // positions; the multipliers follow them.
    std::vector<double> rhsX = A2t * bx;
    std::vector<double> rhsY = A2t * by;
    rhsX.insert(rhsX.end(), fixedX.begin(), fixedX.end());
    rhsY.insert(rhsY.end(), fixedY.begin(), fixedY.end());
    std::vector<double> px, py;
    step2Solver.solve(rhsX, px);
    step2Solver.solve(rhsY, py);

    std::vector<Vec2d> result(n);
    for (std::size_t v = 0; v < n; ++v) result[v] = {px[v], py[v]};
    return result;
}

} // namespace Tamb
