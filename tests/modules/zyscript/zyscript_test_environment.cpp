#include "core/register_core_types.h"

#include <gtest/gtest.h>

namespace {

// Names, values and the binary value decoder need the core types registered.
class ZYScriptTestEnvironment : public testing::Environment {
public:
    void SetUp() override { register_core_types(); }
    void TearDown() override { unregister_core_types(); }
};

testing::Environment *const zyscript_test_environment = testing::AddGlobalTestEnvironment(new ZYScriptTestEnvironment);

} // namespace
