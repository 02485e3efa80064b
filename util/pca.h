#pragma once
// Principal component analysis of equally long sample vectors, and random new
// vectors drawn near the samples (the random variations of folded models).

#include <vector>

namespace Tamb {

struct Pca {
    std::vector<double> mean;
    // Unit-length eigenvectors of the sample covariance whose eigenvalue has a
    // magnitude of at least 1e-10, largest eigenvalue first.
    std::vector<std::vector<double>> components;
    // The eigenvalue of each component, sign included.
    std::vector<double> variances;

    // Covariance with divisor n - 1. Throws "Incompatible size." when the
    // examples differ in length. One example gives that example as mean and no
    // components; none gives an empty analysis.
    void build(const std::vector<std::vector<double>>& examples);

    // mean + sum of x_i * variances[i] * components[i] (the variance itself, not
    // its square root), for x with components in [-2, 2] drawn with Tamb::rand
    // until low < exp(-|x|^2 / 2) < high. Where that rejection practically never
    // succeeds (many components) the same shell is sampled directly: at once
    // when one draw's chance of landing in it is below 1e-4 (computed from the
    // shell's volume), otherwise after a bounded number of draws. No
    // components, or a window that admits nothing, give mean (no draw taken). Throws "Incompatible size." for a component not as long as mean.
    std::vector<double> sample(double low, double high) const;
};

} // namespace Tamb
