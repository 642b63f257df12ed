#include "core/register_core_types.h"

#include <gtest/gtest.h>

namespace {

class IoCoreTypesEnvironment : public testing::Environment {
public:
    void SetUp() override {
        register_core_types();
        // These tests run without an OS, so no file can be opened; loader
        // tests register the only format loaders they ask.
        unregister_core_resource_formats();
    }
    void TearDown() override { unregister_core_types(); }
};

testing::Environment *const io_core_types_environment = testing::AddGlobalTestEnvironment(new IoCoreTypesEnvironment);

} // namespace
