/*
 * Exercises the script-facing ClassDB singleton by calling its methods by name through callp, as a
 * script would, and checking the Variants that come back. class_db_call packs a brace list into an
 * argument pointer array. It then either hands the call error back to the test or fails the test
 * on any status but CALL_OK. The tests cover class and member queries, property access on the OS
 * singleton and static calls. ErrorCapture collects the reports that failing lookups print, so
 * their text can be checked.
 */
#include "core/bind/class_db_bind.h"

#include "core/bind/os_bind.h"
#include "core/error/error_capture.h"
#include "core/os/thread.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Uses the Variant's stringify form so gtest can compare the value as a std::string and print it
// on failure.
std::string class_db_text(const Variant &p_value) {
    return std::string(p_value.stringify().utf8().get_data());
}

// When r_error is given, the status is left for the test to check, which is how the failing-call
// cases are written. Without it, any status other than CALL_OK fails the current test, tagged with
// the method name.
Variant class_db_call(const char *p_method, std::initializer_list<Variant> p_args,
                      Callable::CallError *r_error = nullptr) {
    // Precondition: at most eight arguments, the size of this array; the calls here pass three or
    // fewer.
    const Variant *pointers[8] = {};
    int count = 0;
    for (const Variant &arg : p_args) {
        // The pointers refer into the initializer_list, which lives until the full call expression
        // in the caller ends, so they stay valid through callp.
        pointers[count++] = &arg;
    }
    Callable::CallError error;
    const Variant ret = CoreBind::Special::ClassDB::get_singleton()->callp(p_method, pointers, count, error);
    if (r_error) {
        *r_error = error;
    } else {
        EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
    }
    return ret;
}

} // namespace

// Strict pairwise order checks that the list is sorted and also that it holds no duplicate name.
TEST(ScriptClassDB, ClassQueries) {
    const Vector<String> classes = class_db_call("get_class_list", {});
    for (int i = 1; i < classes.size(); i++) {
        EXPECT_TRUE(classes[i - 1] < classes[i]) << class_db_text(classes[i]);
    }
    EXPECT_NE(classes.find("ClassDB"), -1);
    // The inheriters list leaves out the class it was asked about, yet includes Mutex, which the
    // test expects to derive from RefCounted.
    const Vector<String> inheriters = class_db_call("get_inheriters_from_class", {StringName("RefCounted")});
    EXPECT_EQ(inheriters.find("RefCounted"), -1);
    EXPECT_NE(inheriters.find("Mutex"), -1);
    // A class counts as its own parent, while an unregistered name yields false rather than an
    // error.
    EXPECT_EQ(class_db_call("is_parent_class", {StringName("Mutex"), StringName("Mutex")}), Variant(true));
    EXPECT_EQ(class_db_call("is_parent_class", {StringName("NoSuchClass"), StringName("Object")}), Variant(false));
    EXPECT_EQ(class_db_text(class_db_call("get_parent_class", {StringName("Mutex")})), "RefCounted");
    EXPECT_EQ(class_db_call("class_get_api_type", {StringName("OS")}), Variant(0));

    const Variant mutex = class_db_call("instantiate", {StringName("Mutex")});
    ASSERT_EQ(mutex.get_type(), Variant::OBJECT);
    EXPECT_EQ(class_db_text(Object::cast_to<Object>(mutex)->get_class()), "Mutex");
    {
        // Collects the report printed by the failed instantiate; the call itself yields a nil
        // Variant.
        ErrorCapture capture;
        EXPECT_EQ(class_db_call("instantiate", {StringName("NoSuchClass")}), Variant());
    }

    // An unknown signal yields an empty Dictionary, not nil, so scripts can test it without a type
    // check.
    EXPECT_EQ(class_db_call("class_get_signal", {StringName("MainLoop"), StringName("nothing")}),
              Variant(Dictionary()));
    const Dictionary signal =
        class_db_call("class_get_signal", {StringName("MainLoop"), StringName("on_request_permissions_result")});
    // The first key of the signal description is "name", holding the signal's own name.
    EXPECT_EQ(class_db_text(Variant(signal.get_key_list()[0])), "name");
    EXPECT_EQ(class_db_text(signal["name"]), "on_request_permissions_result");
    const Array methods = class_db_call("class_get_method_list", {StringName("Mutex"), true});
    EXPECT_EQ(methods.size(), 3);
    EXPECT_EQ(class_db_call("class_get_method_argument_count", {StringName("Semaphore"), StringName("post")}),
              Variant(1));

    EXPECT_EQ(class_db_call("class_get_integer_constant", {StringName("Time"), StringName("MONTH_MAY")}), Variant(5));
    EXPECT_EQ(class_db_call("class_has_enum", {StringName("Time"), StringName("Weekday")}), Variant(true));
    EXPECT_EQ(class_db_text(class_db_call("class_get_enum_constants", {StringName("Thread"), StringName("Priority")})),
              "[\"PRIORITY_LOW\", \"PRIORITY_NORMAL\", \"PRIORITY_HIGH\"]");
    // This capture stays active until the test ends. A missing constant is silent through
    // class_has_integer_constant, while class_get_integer_constant reports the failed condition
    // and returns 0.
    ErrorCapture capture;
    EXPECT_EQ(class_db_call("class_has_integer_constant", {StringName("Time"), StringName("NOPE")}), Variant(false));
    EXPECT_TRUE(capture.reports.empty());
    EXPECT_EQ(class_db_call("class_get_integer_constant", {StringName("Time"), StringName("NOPE")}), Variant(0));
    EXPECT_EQ(capture.single_error(), "Condition \"!found\" is true. Returning: 0");
}

TEST(ScriptClassDB, PropertiesThroughTheRegisteredAccessors) {
    Object *os = CoreBind::OS::get_singleton();
    // On an instance, a constant name resolves to its value and a method name to a Callable, while
    // an unknown name yields nil.
    EXPECT_EQ(class_db_call("class_get_property", {os, StringName("STD_HANDLE_PIPE")}), Variant(3));
    EXPECT_EQ(class_db_call("class_get_property", {os, StringName("get_name")}).get_type(), Variant::CALLABLE);
    EXPECT_EQ(class_db_call("class_get_property", {os, StringName("free")}).get_type(), Variant::CALLABLE);
    EXPECT_EQ(class_db_call("class_get_property", {os, StringName("no_such_name")}), Variant());

    // Setting an unknown name returns ERR_UNAVAILABLE instead of adding it.
    EXPECT_EQ(class_db_call("class_set_property", {os, StringName("no_such_name"), 1}), Variant(ERR_UNAVAILABLE));
    EXPECT_EQ(class_db_call("class_set_property", {os, StringName("low_processor_usage_mode_sleep_usec"), 1234}),
              Variant(OK));
    EXPECT_EQ(class_db_call("class_get_property", {os, StringName("low_processor_usage_mode_sleep_usec")}),
              Variant(1234));
    // Setting the live value to 10000 first shows that the default query does not read the
    // singleton: it still returns 6900.
    os->set("low_processor_usage_mode_sleep_usec", 10000);
    EXPECT_EQ(class_db_call("class_get_property_default_value",
                            {StringName("OS"), StringName("low_processor_usage_mode_sleep_usec")}),
              Variant(6900));
    // Reading a default makes a temporary OS object; the published singleton stays.
    EXPECT_EQ(CoreBind::OS::get_singleton(), os);
    EXPECT_EQ(
        class_db_text(class_db_call("class_get_property_setter", {StringName("OS"), StringName("delta_smoothing")})),
        "set_delta_smoothing");
}

// Marks the calling thread as main, so the static is_main_thread call below returns true.
TEST(ScriptClassDB, StaticCalls) {
    ::Thread::make_main_thread();
    Callable::CallError error;
    EXPECT_EQ(class_db_call("class_call_static", {StringName("Thread"), StringName("is_main_thread")}), Variant(true));

    // A class name alone is too few arguments; the returned value is 0, not nil.
    const Variant one = class_db_call("class_call_static", {StringName("Thread")}, &error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    EXPECT_EQ(one, Variant(0));
    // An integer where the class name belongs is rejected as an invalid argument, again returning
    // 0.
    EXPECT_EQ(class_db_call("class_call_static", {7, StringName("x")}, &error), Variant(0));
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);

    ErrorCapture capture;
    // A non-static method and an unknown one each return 0 and add one report, in call order.
    EXPECT_EQ(class_db_call("class_call_static", {StringName("Mutex"), StringName("lock")}), Variant(0));
    EXPECT_EQ(class_db_call("class_call_static", {StringName("Mutex"), StringName("nothing")}), Variant(0));
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].message, "Method is not static.");
    EXPECT_EQ(capture.reports[1].message, "Cannot find static method.");
}
