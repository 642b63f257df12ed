/*
 * Registers the engine's core types once before any Unix driver test runs and unregisters them
 * after the last one.
 */
#include "core/register_core_types.h"

#include <gtest/gtest.h>

namespace {

class UnixCoreTypesEnvironment : public testing::Environment {
public:
    void SetUp() override { register_core_types(); }
    void TearDown() override { unregister_core_types(); }
};

testing::Environment *const unix_core_types_environment =
    testing::AddGlobalTestEnvironment(new UnixCoreTypesEnvironment);

} // namespace
