#pragma once
// As-rigid-as-possible deformation of 2D triangles over a list of points: the
// dragged part of a sketched polyline bends like a stiff band.
//
// Two sparse least-squares steps with the fixed points as equality constraints:
// a similarity step (every triangle stays close to a rotated, uniformly scaled
// and moved copy of its rest shape), then a length step (every triangle edge
// takes its step-1 direction and its rest length). Both systems are factorized
// by setConstraints(), once per set of fixed points, so every deform() costs
// only three solves with existing factors: cheap enough for every mouse move.
//
// Order: init(), setConstraints(), then deform() any number of times;
// setConstraints() again when the fixed points change, init() (and then
// setConstraints()) for a new rest shape.
//
// Step 1 needs two fixed points at different rest positions in every connected
// part, step 2 one; with fewer the systems are singular and the result is not
// finite. Every edge from corner c to corner c + 1 must have positive rest length.

#include <vector>

#include "util/sparse_matrix.h"
#include "util/umfpack_solver.h"
#include "util/vector.h"

namespace Tamb {

class RigidDeformer2D {
public:
    // The rest shape: N points and three point indices per triangle (a trailing
    // partial triangle is ignored). Builds the systems' matrices; the fixed
    // points and the factorizations stay as they were. Throws "Illegal
    // arguments!" for a point index outside the list.
    void init(const std::vector<Vec2d>& points, const std::vector<int>& triangleCorners);

    // One flag per point, non-zero for a fixed point; factorizes both systems.
    // Throws "Incompatible size." unless there are N flags.
    void setConstraints(const std::vector<int>& flags);

    // The deformed positions for N targets, of which only those of fixed points
    // are read. Throws "Incompatible size." unless there are N targets, and
    // "Illegal argument." without a setConstraints() for the current shape size.
    std::vector<Vec2d> deform(const std::vector<Vec2d>& targets);

    int vertexCount() const { return nVertices; }
    int triangleCount() const { return nTriangles; }
    int constraintCount() const { return nConstraints; }

private:
    int nVertices = 0;
    int nTriangles = 0;
    int nConstraints = 0;
    std::vector<Vec2d> restPoints;
    std::vector<int> triangles;
    SparseMatrix G;   // A1^T A1, 2N x 2N
    SparseMatrix A2t; // A2^T, N x 3T
    SparseMatrix H;   // A2^T A2, N x N
    std::vector<int> fixed;
    UmfpackSolver step1Solver;
    UmfpackSolver step2Solver;
};

} // namespace Tamb
