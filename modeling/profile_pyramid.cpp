/*
 * Builds a multiresolution pyramid of a closed point list by repeated smoothing and halving,
 * keeping at each level the detail that upsampling the coarser level fails to restore. recompose
 * climbs back from the coarsest level adding detail lists, and reconstruct feeds it shuffled
 * copies of the stored details. build must run first, since the other two only read levels and
 * details.
 */
#include "modeling/profile_pyramid.h"

#include <cstddef>

#include "util/random_shuffle.h"

using Tamb::Vec2d;

std::vector<Vec2d> downsample_closed(const std::vector<Vec2d>& points) {
    const std::size_t n = points.size();
    std::vector<Vec2d> result((n + 1) / 2);
    for (std::size_t k = 0; k < result.size(); ++k) {
        // For n = 5, k = 0 takes P[4], P[0], P[1] and k = 2 takes P[3], P[4], P[0], since 2k + 1 =
        // 5 wraps to 0.
        const Vec2d& before = points[k == 0 ? n - 1 : 2 * k - 1];
        const Vec2d& after = points[2 * k + 1 >= n ? 0 : 2 * k + 1];
        result[k] = 0.25 * before + 0.5 * points[2 * k] + 0.25 * after;
    }
    return result;
}

std::vector<Vec2d> upsample_closed(const std::vector<Vec2d>& points, bool oddLength) {
    const std::size_t n = points.size();
    if (n == 0) return {};
    std::vector<Vec2d> result(oddLength ? 2 * n - 1 : 2 * n);
    for (std::size_t k = 0; k < n; ++k) {
        result[2 * k] = points[k];
        // With oddLength the last even slot gets no midpoint: n = 3 gives 5 points ending at P[2];
        // without it the last midpoint wraps to P[0].
        if (2 * k + 1 < result.size())
            result[2 * k + 1] = 0.5 * points[(k + 1) % n] + 0.5 * points[k];
    }
    return result;
}

void ProfilePyramid::build(const std::vector<Vec2d>& profile) {
    levels.clear();
    details.clear();
    levels.push_back(profile);
    while (levels.back().size() >= 2) {
        const std::vector<Vec2d>& finer = levels.back();
        std::vector<Vec2d> coarse = downsample_closed(finer);
        // The parity flag makes up exactly as long as finer: 5 points give 3 coarse ones,
        // upsampled back to 5.
        const std::vector<Vec2d> up = upsample_closed(coarse, finer.size() % 2 == 1);
        std::vector<Vec2d> detail(finer.size());
        for (std::size_t i = 0; i < finer.size(); ++i) detail[i] = finer[i] - up[i];
        details.push_back(std::move(detail));
        levels.push_back(std::move(coarse));
    }
}

std::vector<Vec2d> ProfilePyramid::recompose(const std::vector<std::vector<Vec2d>>& detailLists) const {
    if (levels.empty()) return {};
    std::vector<Vec2d> current = levels.back();
    for (std::size_t i = levels.size() - 1; i-- > 0;) {
        const std::size_t count = levels[i].size();
        current = upsample_closed(current, count % 2 == 1);
        if (i < detailLists.size() && detailLists[i].size() == current.size())
            for (std::size_t j = 0; j < current.size(); ++j) current[j] += detailLists[i][j];
    }
    return current;
}

std::vector<Vec2d> ProfilePyramid::reconstruct() const {
    std::vector<std::vector<Vec2d>> shuffled = details;
    for (auto& list : shuffled) Tamb::random_shuffle15(list.begin(), list.end());
    return recompose(shuffled);
}
