/*
 * Checks how ClassDB-bound methods of TestMethods are described and invoked. MethodBindTest makes
 * one TestMethods per test. Its call helper packs an initializer list into a Variant pointer array
 * for callp, the dynamic path that checks argument counts and fills in defaults. The tests compare
 * that path with ptrcall and validated_call and inspect the MethodInfo reported for arguments,
 * defaults, flags and return types. They also cover duplicate binds, compatibility binds reachable
 * by hash, hash equality across classes, lookups along the inheritance chain and recorded virtual
 * compatibility hashes. Failures are observed through ErrorCapture reports.
 */
#include "core/error/error_capture.h"
#include "object_test_classes.h"

#include <gtest/gtest.h>

namespace {

class MethodBindTest : public testing::Test {
protected:
    TestMethods *object = nullptr;

    void SetUp() override {
        register_test_classes();
        object = memnew(TestMethods);
    }
    void TearDown() override { memdelete(object); }

    // args copies the list, so each pointer refers to storage that lives until callp returns.
    Variant call(const char *p_method, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
        std::vector<Variant> args(p_args);
        std::vector<const Variant *> ptrs;
        for (const Variant &arg : args) {
            ptrs.push_back(&arg);
        }
        return object->callp(p_method, ptrs.data(), int(ptrs.size()), r_error);
    }
};

TEST_F(MethodBindTest, MissingTrailingArgumentsComeFromTheDefaults) {
    MethodBind *bind = ClassDB::get_method("TestMethods", "set_three");
    ASSERT_NE(bind, nullptr);
    EXPECT_EQ(bind->get_argument_count(), 3);
    // Two defaults cover the last two of three arguments, so the first argument is the only
    // required one.
    EXPECT_EQ(bind->get_default_count(), 2);

    struct Case {
        std::initializer_list<Variant> args;
        int64_t a;
        const char *b;
        double c;
    };
    // Each row gives the arguments passed and the values that must reach the method. For example,
    // {7} fills b and c from the defaults "a" and 2.5.
    const Case cases[] = {
        {{7}, 7, "a", 2.5},
        {{7, "x"}, 7, "x", 2.5},
        {{7, "x", 1.0}, 7, "x", 1.0},
        {{7, "x", 1.0, "extra"}, 7, "x", 1.0}, // Extra arguments are ignored.
    };
    for (const Case &c : cases) {
        Callable::CallError error;
        call("set_three", c.args, error);
        EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
        EXPECT_EQ(object->last_a, c.a);
        EXPECT_EQ(object->last_b, c.b);
        EXPECT_EQ(object->last_c, c.c);
    }

    Callable::CallError error;
    object->last_a = 99;
    // With no arguments the required first one is missing. expected reports the minimum count, 3 -
    // 2 = 1.
    call("set_three", {}, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    EXPECT_EQ(error.expected, 1);
    // last_a was preset to 99, so an unchanged value proves the method never ran.
    EXPECT_EQ(object->last_a, 99) << "not called";
}

TEST_F(MethodBindTest, DescriptionListsDefaultsAndNoArgumentNames) {
    MethodInfo info;
    ASSERT_TRUE(ClassDB::get_method_info("TestMethods", "set_three", &info));
    EXPECT_EQ(info.name, "set_three");
    ASSERT_EQ(info.arguments.size(), 3);
    const Variant::Type types[] = {Variant::INT, Variant::STRING, Variant::FLOAT};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(info.arguments[i].type, types[i]);
        // Binding records argument types but no argument names.
        EXPECT_TRUE(info.arguments[i].name.is_empty());
    }
    // Defaults are listed for the trailing arguments only, in argument order.
    ASSERT_EQ(info.default_arguments.size(), 2);
    EXPECT_EQ(info.default_arguments[0], Variant("a"));
    EXPECT_EQ(info.default_arguments[1], Variant(2.5));
    EXPECT_EQ(info.return_value.type, Variant::NIL);
    EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_NORMAL));

    ASSERT_TRUE(ClassDB::get_method_info("TestMethods", "sum", &info));
    // sum is bound as const, so its flags add METHOD_FLAG_CONST to the normal flag.
    EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
    EXPECT_EQ(info.return_value.type, Variant::INT);
}

TEST_F(MethodBindTest, FamiliesCallThroughVariants) {
    Callable::CallError error;
    // Each family is invoked through callp with Variant arguments, and its native result comes
    // back as a Variant.
    EXPECT_EQ(call("sum", {2, 40}, error), Variant(42));
    EXPECT_EQ(call("describe", {"hi"}, error), Variant("hi!"));
    EXPECT_EQ(call("twice", {21}, error), Variant(42));
    EXPECT_EQ(call("touch", {}, error), Variant());
    // touch returns nothing; its only visible effect is setting last_a to -1.
    EXPECT_EQ(object->last_a, -1);
    EXPECT_EQ(call("gather", {1, 2, 3, 4}, error), Variant(4));
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
}

TEST_F(MethodBindTest, PtrcallAndValidatedCallSkipConversion) {
    MethodBind *sum = ClassDB::get_method("TestMethods", "sum");
    ASSERT_NE(sum, nullptr);
    const int64_t a = 5, b = 6;
    const void *args[] = {&a, &b};
    int64_t result = 0;
    // ptrcall takes raw pointers to native values, here two int64_t, and writes a native int64_t
    // result without building Variants.
    sum->ptrcall(object, args, &result);
    EXPECT_EQ(result, 11);

    const Variant va = 8, vb = 9;
    const Variant *vargs[] = {&va, &vb};
    Variant vresult = 0;
    // validated_call takes Variant pointers and writes its result into a Variant: 8 + 9 = 17.
    sum->validated_call(object, vargs, &vresult);
    EXPECT_EQ(vresult, Variant(17));

    MethodBind *gather = ClassDB::get_method("TestMethods", "gather");
    ErrorCapture capture;
    // Both fast paths refuse a vararg bind with one report each, in call order, and do not call
    // the method.
    gather->ptrcall(object, args, &result);
    gather->validated_call(object, vargs, &vresult);
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].message, "ptrcall can't be used with vararg methods. This is a bug.");
    EXPECT_EQ(capture.reports[1].message, "Validated call can't be used with vararg methods. This is a bug.");
}

TEST_F(MethodBindTest, VarargDescribesUndeclaredArguments) {
    MethodBind *gather = ClassDB::get_method("TestMethods", "gather");
    ASSERT_NE(gather, nullptr);
    EXPECT_TRUE(gather->is_vararg());
    // A vararg bind still declares its fixed arguments: two here, the second named "second".
    EXPECT_EQ(gather->get_argument_count(), 2);
    EXPECT_EQ(gather->get_argument_info(1).name, "second");
    const PropertyInfo beyond = gather->get_return_info(); // Variant result: any type.
    // The NIL_IS_VARIANT usage flag marks the NIL return type as meaning any Variant rather than
    // nothing.
    EXPECT_EQ(beyond.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
    MethodInfo info;
    ASSERT_TRUE(ClassDB::get_method_info("TestMethods", "gather", &info));
    EXPECT_TRUE(info.flags & METHOD_FLAG_VARARG);
}

TEST_F(MethodBindTest, ReferencesAreObjectsLimitedToTheReferencedClass) {
    MethodBind *echo = ClassDB::get_method("TestMethods", "echo_ref");
    ASSERT_NE(echo, nullptr);
    // A Ref parameter and a Ref result are both described as OBJECT, with a resource-type hint and
    // class name set to the referenced class.
    for (const PropertyInfo &info : {echo->get_argument_info(0), echo->get_return_info()}) {
        EXPECT_EQ(info.type, Variant::OBJECT);
        EXPECT_EQ(info.hint, PROPERTY_HINT_RESOURCE_TYPE);
        EXPECT_EQ(info.hint_string, "TestRefCounted");
        EXPECT_EQ(info.class_name, StringName("TestRefCounted"));
    }

    Ref<TestRefCounted> target;
    target.instantiate();
    Callable::CallError error;
    {
        const Variant result = call("echo_ref", {target}, error);
        EXPECT_EQ(result.get_validated_object(), target.ptr());
        // Two references exist: target itself and the returned Variant.
        EXPECT_EQ(target->get_reference_count(), 2) << "the result holds its own reference";
    }
    // Destroying the result released its reference.
    EXPECT_EQ(target->get_reference_count(), 1);

    Object *other_class = memnew(Object);
    // Passing a plain Object where TestRefCounted is expected does not produce a call error.
    const Variant result = call("echo_ref", {other_class}, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
    EXPECT_EQ(result.get_type(), Variant::OBJECT);
    EXPECT_EQ(result.get_validated_object(), nullptr) << "an object of another class arrives as a null reference";
    memdelete(other_class);
}

TEST_F(MethodBindTest, ArgumentInfoOutOfRangeReportsAndFallsBack) {
    MethodBind *sum = ClassDB::get_method("TestMethods", "sum");
    // -1 and 2 lie just outside the two arguments of sum. Each produces one report and a NIL
    // fallback.
    for (int index : {-1, 2}) {
        ErrorCapture capture;
        const PropertyInfo info = sum->get_argument_info(index);
        EXPECT_EQ(info.type, Variant::NIL);
        EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
        ASSERT_EQ(capture.reports.size(), 1u) << index;
        EXPECT_EQ(capture.reports[0].function, "get_argument_info");
    }
    // The return description is unaffected by the failed argument lookups.
    EXPECT_EQ(sum->get_return_info().type, Variant::INT);
}

TEST_F(MethodBindTest, BindingANameTwiceKeepsTheFirst) {
    MethodBind *first = ClassDB::get_method("TestMethods", "sum");
    ErrorCapture capture;
    // Binding an existing name returns nullptr and leaves the first bind in place, even with a
    // different signature.
    EXPECT_EQ(ClassDB::bind_method("sum", &TestMethods::describe), nullptr);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message, "Method already bound 'TestMethods::sum'.");
    EXPECT_EQ(ClassDB::get_method("TestMethods", "sum"), first);

    MethodInfo info("gather");
    // Vararg binds have their own duplicate check, whose message differs from the one above.
    EXPECT_EQ(ClassDB::bind_vararg_method("gather", &TestMethods::gather, info), nullptr);
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[1].message, "Method already bound: 'TestMethods::gather'.");
}

TEST_F(MethodBindTest, CompatibilityBindsAreFoundOnlyByHash) {
    MethodBind *current = ClassDB::get_method("TestMethods", "describe");
    // The compatibility bind reuses the name describe with sum's signature, so it has a different
    // hash. A plain lookup by name still returns the current bind.
    MethodBind *old = ClassDB::bind_compatibility_method("describe", &TestMethods::sum);
    ASSERT_NE(old, nullptr);
    ASSERT_NE(current->get_hash(), old->get_hash());
    EXPECT_EQ(ClassDB::get_method("TestMethods", "describe"), current);

    List<MethodInfo> methods;
    ClassDB::get_method_list("TestMethods", &methods, true);
    int listed = 0;
    for (const MethodInfo &mi : methods) {
        listed += mi.name == "describe" ? 1 : 0;
    }
    // The method list shows only the current describe, not the compatibility one.
    EXPECT_EQ(listed, 1);

    struct Case {
        uint64_t hash;
        MethodBind *expected;
        bool exists;
        bool deprecated;
    };
    // The third hash differs from the current one only in bit 32. It matches no bind, yet exists
    // is true because the name itself is known.
    const Case cases[] = {
        {old->get_hash(), old, true, true},
        {current->get_hash(), current, true, false},
        {uint64_t(current->get_hash()) | (uint64_t(1) << 32), nullptr, true, false},
    };
    for (const Case &c : cases) {
        bool exists = false;
        bool deprecated = false;
        EXPECT_EQ(ClassDB::get_method_with_compatibility("TestLeaf", "describe", c.hash, &exists, &deprecated), nullptr)
            << "TestLeaf does not inherit TestMethods";
        EXPECT_EQ(ClassDB::get_method_with_compatibility("TestMethods", "describe", c.hash, &exists, &deprecated),
                  c.expected);
        EXPECT_EQ(exists, c.exists);
        EXPECT_EQ(deprecated, c.deprecated);
    }
}

TEST_F(MethodBindTest, HashIgnoresNamesButNotSignatures) {
    MethodBind *sum = ClassDB::get_method("TestMethods", "sum");
    MethodBind *describe = ClassDB::get_method("TestMethods", "describe");
    MethodBind *get_reference_count = ClassDB::get_method("RefCounted", "get_reference_count");
    // sum and describe have different argument and return types, so their hashes differ.
    EXPECT_NE(sum->get_hash(), describe->get_hash());
    // Both const, no arguments, an int result.
    MethodBind *get_instance_id = ClassDB::get_method("Object", "get_instance_id");
    // The two methods belong to different classes and have different names, yet their hashes are
    // equal.
    EXPECT_EQ(get_reference_count->get_hash(), get_instance_id->get_hash());
}

TEST_F(MethodBindTest, LookupsWalkTheChain) {
    EXPECT_TRUE(ClassDB::has_method("TestMethods", "get_class"));
    // Passing true restricts the lookup to the class's own methods, so the inherited get_class is
    // not found.
    EXPECT_FALSE(ClassDB::has_method("TestMethods", "get_class", true));
    EXPECT_FALSE(ClassDB::has_method("NoSuchClass", "get_class"));

    bool valid = true;
    EXPECT_EQ(ClassDB::get_method_argument_count("TestMethods", "set_three", &valid), 3);
    EXPECT_TRUE(valid);
    // An unknown method gives 0 and clears valid, which was true before.
    EXPECT_EQ(ClassDB::get_method_argument_count("TestMethods", "nothing", &valid), 0);
    EXPECT_FALSE(valid);

    ClassDB::set_method_flags("TestMethods", "touch", METHOD_FLAG_NORMAL | METHOD_FLAG_EDITOR);
    // set_method_flags replaces the bind flags with the value given.
    EXPECT_EQ(ClassDB::get_method("TestMethods", "touch")->get_bind_flags(),
              uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_EDITOR));
    ErrorCapture capture;
    ClassDB::set_method_flags("TestMethods", "get_class", 0); // Inherited, not the class's own.
    // Only the class's own method map is searched, so an inherited name fails this check and its
    // flags stay unchanged.
    EXPECT_EQ(capture.single_error(), "Condition \"!check->method_map.has(p_method)\" is true.");
}

TEST_F(MethodBindTest, VirtualCompatibilityHashesAreRecorded) {
    MethodInfo signature(Variant::INT, "_old_virtual", PropertyInfo(Variant::STRING, "text"));
    // Registered on TestBase, the signature is then found by asking TestLeaf, so the lookup goes
    // up the chain to TestBase.
    ClassDB::add_virtual_compatibility_method("TestBase", signature);
    const Vector<uint32_t> hashes = ClassDB::get_virtual_method_compatibility_hashes("TestLeaf", "_old_virtual");
    ASSERT_EQ(hashes.size(), 1);
    // The stored value is the hash computed from the MethodInfo signature.
    EXPECT_EQ(hashes[0], signature.get_compatibility_hash());
    EXPECT_TRUE(ClassDB::get_virtual_method_compatibility_hashes("TestLeaf", "_other").is_empty());

    ErrorCapture capture;
    ClassDB::add_virtual_method("NoSuchClass", signature);
    ClassDB::add_virtual_compatibility_method("NoSuchClass", signature);
    ClassDB::add_extension_class_virtual_method("NoSuchClass", nullptr);
    ClassDB::add_extension_class_virtual_method("TestBase", nullptr); // Known class: nothing to record.
    const char *const functions[] = {"add_virtual_method", "add_virtual_compatibility_method",
                                     "add_extension_class_virtual_method"};
    // The three calls on the unknown class report once each. The call on the known class adds
    // nothing.
    ASSERT_EQ(capture.reports.size(), 3u);
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(capture.reports[i].function, functions[i]);
        EXPECT_EQ(capture.reports[i].error, "Condition \"!classes.has(p_class)\" is true.");
        EXPECT_EQ(capture.reports[i].message, "Request for nonexistent class 'NoSuchClass'.");
    }
}

} // namespace
