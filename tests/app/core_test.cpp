/*
 * Checks that Core::instance gives one object and that its mouse-button flags are clear.
 */
#include <gtest/gtest.h>

#include "app/core.h"

namespace {

TEST(Core, OneInstanceWithClearButtonFlags) {
    Core& a = Core::instance();
    EXPECT_EQ(&a, &Core::instance());
    EXPECT_FALSE(a.lButtonDown);
    EXPECT_FALSE(a.rButtonDown);
    EXPECT_FALSE(a.mButtonDown);
}

} // namespace
