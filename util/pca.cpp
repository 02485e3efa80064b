#include "util/pca.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

#include "util/dense_matrix.h"
#include "util/eigen.h"
#include "util/random.h"

namespace Tamb {
namespace {

constexpr double minimumEigenvalue = 1e-10;
// Draws of the rejection loop before sampling the accepted shell directly.
constexpr long maxRejectionDraws = 1000000;
// Below this chance per draw the accepted shell is sampled directly at once.
constexpr double minimumAcceptance = 1e-4;

// Uniform in (0, 1) from two 15-bit draws.
double uniform01() {
    const double bits = static_cast<double>(Tamb::rand()) * (RandMax + 1.0) + Tamb::rand();
    return (bits + 0.5) / ((RandMax + 1.0) * (RandMax + 1.0));
}

double standardNormal() {
    const double u = uniform01();
    const double v = uniform01();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
}

// Uniform in the shell rMin < |x| < rMax of k dimensions: a uniform direction
// and a radius of density proportional to r^(k - 1).
std::vector<double> drawInShell(std::size_t k, double rMin, double rMax) {
    std::vector<double> x(k);
    double norm2 = 0.0;
    while (norm2 == 0.0) {
        for (double& xi : x) xi = standardNormal();
        norm2 = std::inner_product(x.begin(), x.end(), x.begin(), 0.0);
    }
    const double dims = static_cast<double>(k);
    const double innerFraction = std::pow(rMin / rMax, dims);
    const double r =
        rMax * std::pow(innerFraction + uniform01() * (1.0 - innerFraction), 1.0 / dims);
    const double scale = r / std::sqrt(norm2);
    for (double& xi : x) xi *= scale;
    return x;
}

// An upper bound of the chance that one draw of the cube [-2, 2]^k lands in
// the shell rMin < |x| < rMax: the shell's volume over the cube's (exact when
// rMax <= 2, the shell then lying inside the cube).
double shellAcceptance(std::size_t k, double rMin, double rMax) {
    if (!(rMin < rMax)) return 0.0;
    if (!std::isfinite(rMax)) return 1.0;
    const double dims = static_cast<double>(k);
    const double logBall = 0.5 * dims * std::log(3.141592653589793) - std::lgamma(0.5 * dims + 1.0);
    const double logShell = dims * std::log(rMax) + std::log1p(-std::pow(rMin / rMax, dims));
    return std::exp(logBall + logShell - dims * std::log(4.0));
}

} // namespace

void Pca::build(const std::vector<std::vector<double>>& examples) {
    const std::size_t n = examples.size();
    if (n == 0) {
        mean.clear();
        components.clear();
        variances.clear();
        return;
    }
    const std::size_t d = examples.front().size();
    std::vector<double> sum(d, 0.0);
    for (const auto& example : examples) {
        if (example.size() != d) throw "Incompatible size.";
        for (std::size_t i = 0; i < d; ++i) sum[i] += example[i];
    }
    for (double& m : sum) m /= static_cast<double>(n);
    mean = std::move(sum);
    components.clear();
    variances.clear();
    if (n < 2 || d == 0) return;

    // Accumulated example by example along rows (cache-friendly); each entry
    // still sums over the examples in order.
    const int dims = static_cast<int>(d);
    DenseMatrix covariance(dims, dims);
    std::vector<double> centred(d);
    for (const auto& example : examples) {
        for (std::size_t i = 0; i < d; ++i) centred[i] = example[i] - mean[i];
        for (std::size_t i = 0; i < d; ++i) {
            double* row = covariance.values.data() + i * d;
            const double ci = centred[i];
            for (std::size_t j = i; j < d; ++j) row[j] += ci * centred[j];
        }
    }
    const double divisor = static_cast<double>(n - 1);
    for (std::size_t i = 0; i < d; ++i)
        for (std::size_t j = i; j < d; ++j) {
            double& c = covariance.values[i * d + j];
            c /= divisor;
            covariance.values[j * d + i] = c;
        }

    // The covariance is symmetric, so the symmetric solver replaces the general
    // one: same eigenpairs, and eigenvectors only for the few kept (the
    // covariance of n examples has rank below n), several times faster on long
    // profiles.
    std::vector<double> values;
    std::vector<std::vector<double>> vectors;
    symmetricEigen(covariance, values, vectors, minimumEigenvalue);
    for (std::size_t i = values.size(); i-- > 0;) {
        if (std::abs(values[i]) < minimumEigenvalue) continue;
        components.push_back(std::move(vectors[i]));
        variances.push_back(values[i]);
    }
}

std::vector<double> Pca::sample(double low, double high) const {
    std::vector<double> result = mean;
    const std::size_t k = components.size();
    if (k == 0) return result;
    for (const auto& component : components)
        if (component.size() != result.size()) throw "Incompatible size.";

    // exp(-s / 2) lies in (0, 1], so a window outside it admits nothing.
    const double lo = std::max(low, 0.0);
    const double hi = std::min(high, 1.0);
    if (!(lo < hi)) return result;

    // low < exp(-r^2 / 2) < high  <=>  sqrt(-2 ln high) < r < sqrt(-2 ln low).
    const double rMin = std::sqrt(-2.0 * std::log(hi));
    const double rLow = lo > 0.0 ? std::sqrt(-2.0 * std::log(lo)) : INFINITY;
    // With many components the rejection loop would run for 10^5 draws or
    // more (24 components: to its cap, 60 ms per sample); the direct draw of
    // the same shell then comes at once.
    const bool rejection = shellAcceptance(k, rMin, rLow) >= minimumAcceptance;

    std::vector<double> x(k);
    bool accepted = false;
    for (long draw = 0; rejection && draw < maxRejectionDraws && !accepted; ++draw) {
        double s = 0.0;
        for (double& xi : x) {
            xi = Tamb::rand() * 4.0 / 32767.0 - 2.0;
            s += xi * xi;
        }
        const double b = std::exp(-0.5 * s);
        accepted = low < b && b < high;
    }
    if (!accepted) {
        // No draw leaves the cube [-2, 2]^k.
        const double corner = 2.0 * std::sqrt(static_cast<double>(k));
        const double rMax = std::min(rLow, corner);
        if (!(rMin < rMax)) return result;
        x = drawInShell(k, rMin, rMax);
    }

    for (std::size_t i = 0; i < k; ++i) {
        const double coefficient = x[i] * variances[i];
        for (std::size_t j = 0; j < result.size(); ++j) result[j] += coefficient * components[i][j];
    }
    return result;
}

} // namespace Tamb
