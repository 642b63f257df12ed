/*
 * Registers the core types before any test in this binary runs and unregisters them after all
 * tests finish, through a global test environment.
 */
#include "core/register_core_types.h"

#include <gtest/gtest.h>

namespace {

class CryptoCoreTypesEnvironment : public testing::Environment {
public:
    void SetUp() override { register_core_types(); }
    void TearDown() override { unregister_core_types(); }
};

testing::Environment *const crypto_core_types_environment =
    testing::AddGlobalTestEnvironment(new CryptoCoreTypesEnvironment);

} // namespace
