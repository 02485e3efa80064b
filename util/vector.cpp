/*
 * Scales a plain list of doubles by a scalar from either side.
 */
#include "util/vector.h"

#include <utility>

namespace Tamb {

std::vector<double> operator*(std::vector<double> values, double s) {
    for (double& x : values)
        x *= s;
    return values;
}

std::vector<double> operator*(double s, std::vector<double> values) {
    // Moving passes on the by-value copy, so no second copy is made.
    return std::move(values) * s;
}

} // namespace Tamb
