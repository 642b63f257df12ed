/*
 * Tests the calls every Object answers: to_string, free, call, callv, method queries, the binding
 * order of Object's own methods, and tr/tr_n returning untranslated text. call_with builds a
 * pointer array from a vector of Variants and sends it to call_const or callp, so a single case
 * table can compare the CallError each path sets. The last two tests check that ScriptServer gives
 * no backtraces with no script language in place, and that CoreStringNames members equal
 * StringNames built from their texts.
 */
#include "core/core_string_names.h"
#include "core/error/error_capture.h"
#include "core/object/script_language.h"
#include "core/variant/array.h"
#include "object_test_classes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ObjectCallsTest : public testing::Test {
protected:
    void SetUp() override { register_test_classes(); }
};

// p_args is taken by value, so the pointers refer to this function's copy, which lasts through the
// call.
Variant call_with(Object *p_object, const StringName &p_method, std::vector<Variant> p_args,
                  Callable::CallError &r_error, bool p_const = false) {
    std::vector<const Variant *> ptrs;
    for (const Variant &arg : p_args) {
        ptrs.push_back(&arg);
    }
    return p_const ? p_object->call_const(p_method, ptrs.data(), int(ptrs.size()), r_error)
                   : p_object->callp(p_method, ptrs.data(), int(ptrs.size()), r_error);
}

TEST_F(ObjectCallsTest, ToStringShowsClassAndSignedId) {
    // Ids are at least 2^24 (validators are never 0), so the digits come from
    // the id itself; the standard library writes the reference text.
    Object *plain = memnew(Object);
    // A plain Object's id is positive here, so it prints with no sign.
    const int64_t plain_id = int64_t(plain->get_instance_id());
    EXPECT_GT(plain_id, 0);
    EXPECT_EQ(std::string(plain->to_string().utf8().get_data()), "<Object#" + std::to_string(plain_id) + ">");
    memdelete(plain);

    Ref<TestRefCounted> counted;
    counted.instantiate();
    const int64_t counted_id = int64_t(counted->get_instance_id());
    // A RefCounted id is negative. The expected text prints the negated id after a single minus
    // sign, matching to_string.
    EXPECT_LT(counted_id, 0);
    EXPECT_EQ(std::string(counted->to_string().utf8().get_data()),
              "<TestRefCounted#-" + std::to_string(-counted_id) + ">");
}

TEST_F(ObjectCallsTest, FreeDeletesUnlessCancelled) {
    TestDerived *derived = memnew(TestDerived);
    const ObjectID id = derived->get_instance_id();
    // This makes TestDerived cancel the next free, so the first call must leave the object
    // registered under its id.
    derived->cancel_next_free = true;

    Callable::CallError error;
    EXPECT_EQ(call_with(derived, "free", {}, error), Variant());
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
    EXPECT_EQ(ObjectDB::get_instance(id), derived) << "cancel_free() kept it";

    derived->cancel_next_free = false;
    call_with(derived, "free", {}, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
    // After a successful free, looking up the id returns nullptr.
    EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST_F(ObjectCallsTest, FreeRefusesRefCountedObjects) {
    Ref<TestRefCounted> counted;
    counted.instantiate();
    ErrorCapture capture;
    Callable::CallError error;
    // free on a reference-counted object is refused with one report, and the object is neither
    // freed nor given another reference.
    call_with(counted.ptr(), "free", {}, error);
    EXPECT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(counted->get_reference_count(), 1);
}

TEST_F(ObjectCallsTest, CallErrors) {
    TestMethods *object = memnew(TestMethods);
    struct Case {
        const char *method;
        std::vector<Variant> args;
        bool via_const;
        Callable::CallError::Error expected;
    };
    // call_const rejects non-const methods such as touch and free but accepts const sum. call
    // needs a method name as its first argument: none gives too few, and an int gives an invalid
    // argument.
    const Case cases[] = {
        {"no_such_method", {}, false, Callable::CallError::CALL_ERROR_INVALID_METHOD},
        {"no_such_method", {}, true, Callable::CallError::CALL_ERROR_INVALID_METHOD},
        {"touch", {}, true, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST},
        {"free", {}, true, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST},
        {"sum", {1, 2}, true, Callable::CallError::CALL_OK},
        {"call", {}, false, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS},
        {"call", {5}, false, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT},
    };
    for (const Case &c : cases) {
        Callable::CallError error;
        call_with(object, c.method, c.args, error, c.via_const);
        EXPECT_EQ(error.error, c.expected) << c.method;
    }

    Callable::CallError error;
    call_with(object, "call", {}, error);
    EXPECT_EQ(error.expected, 1);
    call_with(object, "call", {5}, error);
    // The invalid argument is index 0, and expected holds the required Variant type.
    EXPECT_EQ(error.argument, 0);
    EXPECT_EQ(error.expected, int(Variant::STRING_NAME));
    memdelete(object);
}

TEST_F(ObjectCallsTest, CallByNameAcceptsStringOrStringName) {
    TestMethods *object = memnew(TestMethods);
    Callable::CallError error;
    // call accepts the method name as either String or StringName and passes the remaining
    // arguments on.
    EXPECT_EQ(call_with(object, "call", {String("sum"), 3, 4}, error), Variant(7));
    EXPECT_EQ(call_with(object, "call", {StringName("sum"), 3, 5}, error), Variant(8));
    // The C++ call helper wraps plain values into Variants itself.
    EXPECT_EQ(object->call("sum", 1, 1), Variant(2));
    memdelete(object);
}

TEST_F(ObjectCallsTest, CallvReportsFailures) {
    TestMethods *object = memnew(TestMethods);
    Array args;
    args.push_back(20);
    args.push_back(22);
    EXPECT_EQ(object->callv("sum", args), Variant(42));

    ErrorCapture capture;
    // callv has no CallError output, so a failure becomes one report and a nil result.
    EXPECT_EQ(object->callv("no_such_method", args), Variant());
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Variant()");
    EXPECT_EQ(capture.reports[0].function, "callv");
    EXPECT_EQ(capture.reports[0].message.rfind("Error calling method from 'callv': ", 0), 0u);
    memdelete(object);
}

TEST_F(ObjectCallsTest, MethodQueries) {
    TestMethods *object = memnew(TestMethods);
    struct Case {
        const char *method;
        bool exists;
        int argument_count;
    };
    const Case cases[] = {
        {"free", true, 0}, {"sum", true, 2}, {"set_three", true, 3}, {"get_class", true, 0}, {"nothing", false, 0},
    };
    for (const Case &c : cases) {
        // valid starts opposite to the expected result, so the check shows it was actually
        // written.
        bool valid = !c.exists;
        EXPECT_EQ(object->has_method(c.method), c.exists) << c.method;
        EXPECT_EQ(object->get_method_argument_count(c.method, &valid), c.argument_count) << c.method;
        EXPECT_EQ(valid, c.exists) << c.method;
    }
    memdelete(object);
}

TEST_F(ObjectCallsTest, ObjectMethodListKeepsBindingOrder) {
    List<MethodInfo> methods;
    ClassDB::get_method_list("Object", &methods, true);
    std::vector<std::string> names;
    for (const MethodInfo &mi : methods) {
        names.push_back(std::string(mi.name.utf8().get_data()));
    }
    ASSERT_GE(names.size(), 3u);
    // Object's methods are listed in the order they were bound, starting with get_class and
    // is_class.
    EXPECT_EQ(names[0], "get_class");
    EXPECT_EQ(names[1], "is_class");
}

TEST_F(ObjectCallsTest, TranslationIsOffWithoutAServer) {
    Object *object = memnew(Object);
    EXPECT_TRUE(object->can_translate_messages());
    // tr returns its input unchanged here.
    EXPECT_EQ(object->tr("hello"), "hello");
    struct Case {
        int n;
        const char *expected;
    };
    for (const Case &c : {Case{0, "apples"}, Case{1, "apple"}, Case{2, "apples"}}) {
        // Without translation, tr_n picks the singular only when n is 1; 0 and 2 both take the
        // plural.
        EXPECT_EQ(object->tr_n("apple", "apples", c.n), c.expected) << c.n;
    }
    memdelete(object);
}

TEST(ScriptServerTest, NoBacktracesWithoutLanguages) {
    // The result is empty whether or not the argument is true.
    EXPECT_TRUE(ScriptServer::capture_script_backtraces(false).is_empty());
    EXPECT_TRUE(ScriptServer::capture_script_backtraces(true).is_empty());
}

TEST(CoreStringNamesTest, MembersAreTheInternedTexts) {
    const CoreStringNames *names = CoreStringNames::get_singleton();
    ASSERT_NE(names, nullptr);
    struct Case {
        const StringName *member;
        const char *text;
    };
    // Each member must equal a StringName built from the matching text.
    const Case cases[] = {
        {&names->free, "free"},
        {&names->changed, "changed"},
        {&names->_iter_init, "_iter_init"},
        {&names->r8, "r8"},
        {&names->call_deferred, "call_deferred"},
        {&names->property_list_changed, "property_list_changed"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(*c.member, StringName(c.text)) << c.text;
    }
}

} // namespace
