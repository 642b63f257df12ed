#include "input_test_utils.h"

#include "core/register_core_types.h"

namespace {

// Core classes and one input map for the whole run, as start-up makes them.
class InputTestEnvironment : public testing::Environment {
public:
    void SetUp() override {
        register_core_types();
        ClassDB::register_class<ChangeCounter>();
        input_map = memnew(InputMap);
    }
    void TearDown() override {
        memdelete(input_map);
        unregister_core_types();
    }

private:
    InputMap *input_map = nullptr;
};

testing::Environment *const input_test_environment = testing::AddGlobalTestEnvironment(new InputTestEnvironment);

} // namespace
