#pragma once
// 2D thin-plate spline interpolation of scattered values: a smooth field whose
// zero line follows a drawn stroke.
//
// Use fit() on the centres, solve() on one value per centre, then eval() as
// often as needed; solve() may be repeated on the same centres. The system is
// solved densely, so the cost grows with the cube of the centre count (the
// callers keep it near 100).
//
// A singular system (fewer than three centres, all centres on one line, or two
// equal centres) is reported by solve() returning false, instead of weights
// that are not finite; its weights are then all 0.
//
// The system is built on the centres moved to their centroid and divided by
// their largest distance from it, which gives the same interpolant: in window
// pixels the raw system of a long stroke has entries from 1 to 1e7 and looks
// singular to the condition test although it is well posed. eval() works in
// that frame; weights() are converted back to the caller's coordinates.

#include <vector>

#include "util/dense_matrix.h"
#include "util/vector.h"

namespace Tamb {

class ThinPlateSpline2D {
public:
    // Makes points the centres, builds the (n + 3) x (n + 3) system and
    // factorizes it.
    void fit(const std::vector<Vec2d>& points);

    // Weights for one value per centre (only the first n of values are read).
    // Throws "Incompatible size." when there is no fitted system or values holds
    // fewer than n entries. Returns false, weights all 0, for a singular system.
    bool solve(const std::vector<double>& values);

    // The interpolant at p. Throws "Incompatible size." without weights for the
    // current centres (no solve() since fit() changed their number).
    double eval(const Vec2d& p) const;

    const std::vector<Vec2d>& centres() const { return centrePoints; }
    // One per centre, then the coefficients of x, y and 1.
    const std::vector<double>& weights() const { return coefficients; }
    // True after a solve() of a regular system, false after fit().
    bool isSolved() const { return solved; }

private:
    // p in the frame the system is built in.
    Vec2d normalized(const Vec2d& p) const;

    std::vector<Vec2d> centrePoints;
    // The weights in the caller's coordinates (what weights() shows)...
    std::vector<double> coefficients;
    // ... and in the normalized frame (what eval() uses), with its centres.
    std::vector<double> frameCoefficients;
    std::vector<Vec2d> frameCentres;
    Vec2d frameOrigin{0.0, 0.0};
    double frameScale = 1.0;
    DenseMatrix lu;
    std::vector<int> pivots;
    bool solved = false;
    // The factorized system is regular to working precision.
    bool regular = false;
};

} // namespace Tamb
