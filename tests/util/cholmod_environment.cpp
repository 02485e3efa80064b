// Sparse test programs start their own CHOLMOD block, as the application does.
#include <gtest/gtest.h>

#include "util/cholmod_common.h"

namespace {

class CholmodEnvironment : public testing::Environment {
public:
    void SetUp() override { Tamb::startCholmod(); }
    void TearDown() override { Tamb::finishCholmod(); }
};

[[maybe_unused]] testing::Environment* const cholmodEnvironment =
    testing::AddGlobalTestEnvironment(new CholmodEnvironment);

} // namespace
