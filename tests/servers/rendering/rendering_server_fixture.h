#pragma once

#include "../../core/config/settings_fixture.h"
#include "servers/register_server_types.h"
#include "servers/rendering/rendering_server_double.h"

#include <string>
#include <vector>

// A settings store, the registered server classes and one recording server per test; a test that
// needs an operation to answer or keep its arguments passes a subclass of the double.
template <typename ServerT>
class RenderingServerFixture : public SettingsTest {
protected:
    ServerT *server = nullptr;

    void SetUp() override {
        SettingsTest::SetUp();
        register_server_types();
        server = memnew(ServerT);
    }

    void TearDown() override {
        memdelete(server);
        unregister_server_types();
        SettingsTest::TearDown();
    }

    // The names of the operations the server saw, in call order.
    std::vector<std::string> logged_calls() const {
        std::vector<std::string> names;
        for (RenderingServerDouble::Operation op : server->get_call_log()) {
            names.emplace_back(RenderingServerDouble::get_operation_name(op));
        }
        return names;
    }

    uint32_t count_of(const char *p_operation) const {
        const RenderingServerDouble::Operation op = RenderingServerDouble::find_operation(p_operation);
        EXPECT_NE(op, RenderingServerDouble::OP_MAX) << p_operation;
        return server->get_call_count(op);
    }

    MethodBind *method(const char *p_name) const { return ClassDB::get_method("RenderingServer", p_name); }

    // Calls a registered method by name with the given arguments, as a script would.
    Variant call(const char *p_name, const std::vector<Variant> &p_args, Callable::CallError *r_error = nullptr) {
        MethodBind *bind = method(p_name);
        EXPECT_NE(bind, nullptr) << p_name;
        if (bind == nullptr) {
            return Variant();
        }
        std::vector<const Variant *> pointers;
        for (const Variant &arg : p_args) {
            pointers.push_back(&arg);
        }
        Callable::CallError error;
        const Variant result = bind->call(server, pointers.data(), int(pointers.size()), error);
        if (r_error != nullptr) {
            *r_error = error;
        } else {
            EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_name;
        }
        return result;
    }
};

using RenderingServerTest = RenderingServerFixture<RenderingServerDouble>;
