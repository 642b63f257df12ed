#include "core/register_core_types.h"

#include <gtest/gtest.h>

namespace {

// Type names, class relations and interned names need the core types.
class ZYScriptCoreTypesEnvironment : public testing::Environment {
public:
    void SetUp() override { register_core_types(); }
    void TearDown() override { unregister_core_types(); }
};

testing::Environment *const zyscript_core_types_environment =
    testing::AddGlobalTestEnvironment(new ZYScriptCoreTypesEnvironment);

} // namespace
