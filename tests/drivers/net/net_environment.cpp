#include "core/register_core_types.h"
#include "platform/macos/os_host.h"

#include <gtest/gtest.h>

namespace {

// The OS layer installs the socket and resolver back ends; the core
// registration then creates the resolver service.
class NetEnvironment : public testing::Environment {
    OS_Host *os = nullptr;

public:
    void SetUp() override {
        os = new OS_Host;
        os->initialize();
        register_core_types();
    }
    void TearDown() override {
        unregister_core_types();
        os->finalize_core();
        delete os;
    }
};

testing::Environment *const net_environment = testing::AddGlobalTestEnvironment(new NetEnvironment);

} // namespace
