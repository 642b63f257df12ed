/*
 * Registers the engine's core types once before any PNG test runs and unregisters them after the
 * last test finishes.
 */
#include "core/register_core_types.h"

#include <gtest/gtest.h>

namespace {

class PngCoreTypesEnvironment : public testing::Environment {
public:
    void SetUp() override { register_core_types(); }
    void TearDown() override { unregister_core_types(); }
};

testing::Environment *const png_core_types_environment = testing::AddGlobalTestEnvironment(new PngCoreTypesEnvironment);

} // namespace
