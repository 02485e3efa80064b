#include "util/thin_plate_spline.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <utility>

#include "util/lapack_routines.h"

namespace Tamb {
namespace {

// r^2 ln r for the squared distance m; exactly 0 at m = 0.
double kernel(double m) { return m == 0.0 ? 0.0 : m * std::log(std::sqrt(m)); }

} // namespace

Vec2d ThinPlateSpline2D::normalized(const Vec2d& p) const {
    return (p - frameOrigin) / frameScale;
}

void ThinPlateSpline2D::fit(const std::vector<Vec2d>& points) {
    centrePoints = points;
    const int n = static_cast<int>(points.size());

    // Centroid and radius of the centres; a set without extent keeps the scale 1
    // (it is singular anyway).
    Vec2d sum(0.0, 0.0);
    for (const Vec2d& p : points) sum += p;
    frameOrigin = n > 0 ? sum / static_cast<double>(n) : Vec2d(0.0, 0.0);
    double radius = 0.0;
    for (const Vec2d& p : points) radius = std::max(radius, length(p - frameOrigin));
    frameScale = radius > 0.0 && std::isfinite(radius) ? radius : 1.0;
    frameCentres.clear();
    frameCentres.reserve(points.size());
    for (const Vec2d& p : points) frameCentres.push_back(normalized(p));

    const std::vector<Vec2d>& q = frameCentres;
    lu = DenseMatrix(n + 3, n + 3);
    for (int d = 0; d < n; ++d) {
        for (int e = d + 1; e < n; ++e)
            lu(d, e) = lu(e, d) = kernel(lengthSquared(q[d] - q[e]));
        lu(n, d) = lu(d, n) = q[d][0];
        lu(n + 1, d) = lu(d, n + 1) = q[d][1];
        lu(n + 2, d) = lu(d, n + 2) = 1.0;
    }

    const int order = lu.rows;
    const char norm = '1';
    std::vector<double> work(4 * static_cast<std::size_t>(order));
    const double anorm = dlange_(&norm, &order, &order, lu.values.data(), &order, work.data(), 1);
    const int status = lu.factorizeLU(pivots);
    regular = false;
    if (status == 0) {
        // A singular system rarely meets an exactly zero pivot in floating
        // point, so the condition estimate decides.
        std::vector<int> iwork(static_cast<std::size_t>(order));
        double rcond = 0.0;
        int conStatus = 0;
        dgecon_(&norm, &order, lu.values.data(), &order, &anorm, &rcond, work.data(), iwork.data(),
                &conStatus, 1);
        regular = conStatus == 0 && rcond >= DBL_EPSILON;
    }
    solved = false;
}

bool ThinPlateSpline2D::solve(const std::vector<double>& values) {
    const std::size_t n = centrePoints.size();
    if (values.size() < n) throw "Incompatible size.";
    std::vector<double> w(n + 3, 0.0);
    for (std::size_t i = 0; i < n; ++i) w[i] = values[i];
    if (lu.rows != lu.cols || static_cast<std::size_t>(lu.rows) != pivots.size() ||
        pivots.size() != w.size())
        throw "Incompatible size.";

    solved = false;
    if (!regular) {
        coefficients.assign(n + 3, 0.0);
        frameCoefficients.assign(n + 3, 0.0);
        return false;
    }
    const char trans = 'T';
    const int order = lu.rows;
    const int oneColumn = 1;
    int status = 0;
    // LAPACK factorized the transpose of the row-major matrix; the transposed
    // solve solves the system as stored.
    dgetrs_(&trans, &order, &oneColumn, lu.values.data(), &order, pivots.data(), w.data(), &order,
            &status, 1);
    for (double x : w)
        if (!std::isfinite(x)) status = -1;
    if (status != 0) {
        coefficients.assign(n + 3, 0.0);
        frameCoefficients.assign(n + 3, 0.0);
        return false;
    }

    // Back to the caller's coordinates, q = (p - origin) / s: the kernel of the
    // frame is U(r^2) / s^2 - ln s * r^2 / s^2, and by the side conditions the
    // sum of w_i r_i^2 is the constant s^2 * sum of w_i |q_i|^2.
    const double s = frameScale;
    double squareSum = 0.0;
    coefficients.assign(n + 3, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        coefficients[i] = w[i] / (s * s);
        squareSum += w[i] * lengthSquared(frameCentres[i]);
    }
    coefficients[n] = w[n] / s;
    coefficients[n + 1] = w[n + 1] / s;
    coefficients[n + 2] = w[n + 2] - (w[n] * frameOrigin[0] + w[n + 1] * frameOrigin[1]) / s -
                          std::log(s) * squareSum;
    frameCoefficients = std::move(w);
    solved = true;
    return true;
}

double ThinPlateSpline2D::eval(const Vec2d& p) const {
    const std::size_t n = centrePoints.size();
    if (frameCoefficients.size() != n + 3 || frameCentres.size() != n) throw "Incompatible size.";
    const std::vector<double>& w = frameCoefficients;
    const Vec2d q = normalized(p);
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) sum += w[i] * kernel(lengthSquared(frameCentres[i] - q));
    return sum + w[n] * q[0] + w[n + 1] * q[1] + w[n + 2];
}

} // namespace Tamb
