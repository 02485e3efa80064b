#include "util/thin_plate_spline.h"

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

void ThinPlateSpline2D::fit(const std::vector<Vec2d>& points) {
    centrePoints = points;
    const int n = static_cast<int>(points.size());
    lu = DenseMatrix(n + 3, n + 3);
    for (int d = 0; d < n; ++d) {
        for (int e = d + 1; e < n; ++e)
            lu(d, e) = lu(e, d) = kernel(lengthSquared(points[d] - points[e]));
        lu(n, d) = lu(d, n) = points[d][0];
        lu(n + 1, d) = lu(d, n + 1) = points[d][1];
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
        return false;
    }
    coefficients = std::move(w);
    solved = true;
    return true;
}

double ThinPlateSpline2D::eval(const Vec2d& p) const {
    const std::size_t n = centrePoints.size();
    if (coefficients.size() != n + 3) throw "Incompatible size.";
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        sum += coefficients[i] * kernel(lengthSquared(centrePoints[i] - p));
    return sum + coefficients[n] * p[0] + coefficients[n + 1] * p[1] + coefficients[n + 2];
}

} // namespace Tamb
