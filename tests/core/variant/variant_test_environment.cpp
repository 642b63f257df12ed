#include "core/register_core_types.h"

#include <gtest/gtest.h>

namespace {

// Values constructed by type and the operator tables need the core types
// registered; every test of this executable runs with them.
class VariantTestEnvironment : public testing::Environment {
public:
    void SetUp() override { register_core_types(); }
    void TearDown() override { unregister_core_types(); }
};

testing::Environment *const variant_test_environment = testing::AddGlobalTestEnvironment(new VariantTestEnvironment);

} // namespace
