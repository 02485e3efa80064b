// Colour and blur diffusion over a Mesh0: each value should equal the average
// of its neighbours, constrained vertices pulled towards their painted values.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

#include "modeling/mesh0.h"

namespace {

constexpr double weight = DiffusionSolver::constraintWeight;

// These overloads let diffuse use one call for both scalar blur values and three-channel colours;
// the colour form takes all three channels through the Cholesky factors together.
void solveValues(const DiffusionSolver& solver, const std::vector<double>& b, std::vector<double>& x) {
    solver.solve(b, x);
}
void solveValues(const DiffusionSolver& solver, const std::vector<Tamb::Vec3d>& b,
                 std::vector<Tamb::Vec3d>& x) {
    solve_per_channel(solver.cholesky(), b, x);
}

// Label of the connected part of every unknown, read from the operator's
// pattern: the system is block-diagonal by these parts.
std::vector<int> connectedParts(const Tamb::SparseMatrix& op) {
    // Union-find over the operator's pattern. Each union links the larger root under the smaller,
    // so every root is the smallest vertex index in its part.
    const int n = op.nCols();
    std::vector<int> parent(static_cast<std::size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&parent](int i) {
        while (parent[static_cast<std::size_t>(i)] != i) {
            int& up = parent[static_cast<std::size_t>(i)];
            // Path halving: each step points a vertex at its grandparent, which shortens later
            // searches.
            up = parent[static_cast<std::size_t>(up)];
            i = up;
        }
        return i;
    };
    const std::vector<int> Ap = op.getColumnPointers();
    const std::vector<int> Ai = op.getRowIndices();
    for (int j = 0; j < n; ++j)
        for (int k = Ap[static_cast<std::size_t>(j)]; k < Ap[static_cast<std::size_t>(j) + 1]; ++k) {
            // An entry in row r of column j joins j and r. For example, entries joining 2 with 5
            // and 5 with 0 give all three the root 0.
            const int a = root(j);
            const int b = root(Ai[static_cast<std::size_t>(k)]);
            if (a != b) parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
        }
    // Flattening the forest makes part[i] the root itself, so callers can index by it directly.
    for (int i = 0; i < n; ++i) parent[static_cast<std::size_t>(i)] = root(i);
    return parent;
}

// One diffusion: painted values at the fixed vertices, the solution for all.
// A part without constraint would make the system singular there (black or
// NaN out of the solver); its vertices are held at the fallback instead, which
// leaves the other parts' solution unchanged.
template <class Value>
std::vector<Value> diffuse(Mesh0& mesh, const std::vector<char>& fixed,
                           const std::vector<Value>& painted, const Value& fallback) {
    const std::size_t n = fixed.size();
    std::vector<Value> result(n, fallback);
    // With no painted vertex at all, every vertex gets the fallback, and nothing is built or
    // factorized.
    if (std::find(fixed.begin(), fixed.end(), char{1}) == fixed.end()) return result;

    // The operator is rebuilt when it is missing or was built for another vertex count.
    if (!mesh.averageOperator.hasMatrix() ||
        mesh.averageOperator.nRows() != static_cast<int>(n))
        mesh.build_average_operator();
    const Tamb::SparseMatrix& op = mesh.averageOperator;

    const std::vector<int> part = connectedParts(op);
    // Parts are labelled by their root, which is a vertex index, so n slots cover every part.
    std::vector<char> partConstrained(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        if (fixed[i]) partConstrained[static_cast<std::size_t>(part[i])] = 1;
    auto held = [&](std::size_t i) { return partConstrained[static_cast<std::size_t>(part[i])] == 0; };

    std::vector<int> constrained;
    // Both fixed and held vertices enter the constrained list. Held vertices are pulled to the
    // fallback, so every part carries a constraint and the system stays positive definite. Free
    // vertices in constrained parts keep b at zero and are left out of the list.
    std::vector<Value> b(n, Value{});
    for (std::size_t i = 0; i < n; ++i) {
        if (fixed[i]) {
            b[i] = weight * painted[i];
        } else if (held(i)) {
            b[i] = weight * fallback;
        } else {
            continue;
        }
        constrained.push_back(static_cast<int>(i));
    }
    // When factorization fails, every vertex keeps the fallback.
    if (!mesh.diffusionSolver.factorize(op, constrained)) return result;

    std::vector<Value> x;
    solveValues(mesh.diffusionSolver, b, x);
    for (std::size_t i = 0; i < n; ++i)
        if (!held(i) && Tamb::is_finite(x[i])) result[i] = x[i];
    return result;
}

Tamb::Vec3d clamp01(const Tamb::Vec3d& c) {
    return {std::clamp(c[0], 0.0, 1.0), std::clamp(c[1], 0.0, 1.0), std::clamp(c[2], 0.0, 1.0)};
}

} // namespace

void Mesh0::build_average_operator() {
    const int n = static_cast<int>(n_vertices());
    std::vector<Tamb::Triplet> entries;
    std::vector<int> neighbours;
    for (int i = 0; i < n; ++i) {
        // Row i of the matrix a reads -x_i plus the mean of the neighbours. With 4 neighbours,
        // each share is 0.25.
        entries.push_back({i, i, -1.0});
        neighbours.clear();
        const VertexHandle vh(i);
        for (const auto heh : voh_range(vh)) neighbours.push_back(to_vertex_handle(heh).idx());
        // A twin outside the mesh counts as none.
        const int twin = data(vh).twin;
        // A twin's one-ring counts as extra neighbours: 3 of its own plus 3 from the twin give
        // shares of 1/6. This couples the twin's part with this vertex.
        if (twin >= 0 && twin < n)
            for (const auto heh : voh_range(VertexHandle(twin)))
                neighbours.push_back(to_vertex_handle(heh).idx());
        // An isolated vertex keeps a row holding only -1.
        if (neighbours.empty()) continue;
        const double share = 1.0 / static_cast<double>(neighbours.size());
        for (const int j : neighbours) entries.push_back({i, j, share});
    }
    const Tamb::SparseMatrix a = Tamb::SparseMatrix::fromTriplets(entries, n, n);
    // Multiplying aᵀa gives a symmetric positive semidefinite operator whose pattern always holds
    // the diagonal, which the constraint weights rely on.
    averageOperator = a.transpose() * a;
}

void Mesh0::diffuse_colors() {
    displayRevision.bump();
    const std::size_t n = n_vertices();
    const Tamb::Vec3d white{1.0, 1.0, 1.0};
    std::vector<char> fixed(n);
    std::vector<Tamb::Vec3d> painted(n);

    for (std::size_t i = 0; i < n; ++i) {
        const auto& d = data(VertexHandle(static_cast<int>(i)));
        fixed[i] = d.frontFixed ? 1 : 0;
        painted[i] = d.frontColor;
    }
    // Unpainted parts of the front side fall back to white.
    const std::vector<Tamb::Vec3d> front = diffuse(*this, fixed, painted, white);
    for (std::size_t i = 0; i < n; ++i) {
        auto& d = data(VertexHandle(static_cast<int>(i)));
        d.frontColor = clamp01(front[i]);
        // A one-sided mesh shows the front colours on both faces.
        if (!isTwoSided) d.backColor = d.frontColor;
    }
    if (!isTwoSided) return;

    for (std::size_t i = 0; i < n; ++i) {
        const auto& d = data(VertexHandle(static_cast<int>(i)));
        fixed[i] = d.backFixed ? 1 : 0;
        painted[i] = d.backColor;
    }
    // The back side is diffused on its own, from its own painted vertices.
    const std::vector<Tamb::Vec3d> back = diffuse(*this, fixed, painted, white);
    for (std::size_t i = 0; i < n; ++i) {
        auto& d = data(VertexHandle(static_cast<int>(i)));
        d.backColor = clamp01(back[i]);
        // The two sides meet along the rim.
        if (d.boundary) d.frontColor = d.backColor = 0.5 * (d.frontColor + d.backColor);
    }
}

void Mesh0::diffuse_blur() {
    displayRevision.bump();
    const std::size_t n = n_vertices();
    std::vector<char> fixed(n);
    std::vector<double> painted(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& d = data(VertexHandle(static_cast<int>(i)));
        fixed[i] = d.frontFixed ? 1 : 0;
        // Blur is constrained by the front-fixed vertices, and unpainted parts fall back to 0.
        painted[i] = d.blur;
    }
    hasBlur = std::find(fixed.begin(), fixed.end(), char{1}) != fixed.end();
    const std::vector<double> blurs = diffuse(*this, fixed, painted, 0.0);
    for (std::size_t i = 0; i < n; ++i) data(VertexHandle(static_cast<int>(i))).blur = blurs[i];
}
