#include "core/register_core_types.h"
#include "platform/macos/os_host.h"

#include <gtest/gtest.h>

namespace {

// The script-facing classes need the host OS and the registered core classes.
class CoreBindEnvironment : public testing::Environment {
    OS_Host *os = nullptr;

public:
    void SetUp() override {
        os = new OS_Host;
        os->initialize();
        register_core_types();
        register_core_singletons();
    }
    void TearDown() override {
        unregister_core_singletons();
        unregister_core_types();
        delete os;
    }
};

testing::Environment *const core_bind_environment = testing::AddGlobalTestEnvironment(new CoreBindEnvironment);

} // namespace
