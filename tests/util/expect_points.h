#pragma once
// Compares lists of 2D points component by component within eps.

#include <gtest/gtest.h>

#include <vector>

#include "util/vector.h"

inline void expectPoints(const std::vector<Tamb::Vec2d>& got, const std::vector<Tamb::Vec2d>& want,
                         double eps) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i][0], want[i][0], eps) << "point " << i;
        EXPECT_NEAR(got[i][1], want[i][1], eps) << "point " << i;
    }
}
