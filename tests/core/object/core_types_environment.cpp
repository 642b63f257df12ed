#include "core/register_core_types.h"

#include <gtest/gtest.h>

namespace {

// The object model needs the name table, the core names and the core
// classes; every test of this executable runs with them registered.
class CoreTypesEnvironment : public testing::Environment {
public:
    void SetUp() override { register_core_types(); }
    void TearDown() override { unregister_core_types(); }
};

testing::Environment *const core_types_environment = testing::AddGlobalTestEnvironment(new CoreTypesEnvironment);

} // namespace
