/*
 * Tests reference counting on RefCounted through TestRefCounted, whose static destroyed_count
 * records deletions and is reset before each test. The cases cover how the first Ref adopts the
 * initial count, refusal to revive an object whose count reached zero, Ref casts and Variant
 * conversions, binding callbacks on the 1-to-2 transitions, concurrent copying, and WeakRef. Where
 * a test ends with the count at zero but the object not freed, it calls memdelete itself.
 */
#include "core/error/error_capture.h"
#include "object_test_classes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class RefCountedTest : public testing::Test {
protected:
    void SetUp() override {
        register_test_classes();
        // The counter is static and shared by all tests, so it is reset here to count only this
        // test's deletions.
        TestRefCounted::destroyed_count() = 0;
    }
};

// A new object starts at 1; the first Ref takes over that count instead of adding to it, so it
// stays 1 and the object is destroyed when that Ref goes.
TEST_F(RefCountedTest, FirstOwnerAdoptsTheInitialCount) {
    TestRefCounted *object = memnew(TestRefCounted);
    EXPECT_EQ(object->get_reference_count(), 1);
    {
        Ref<TestRefCounted> first(object);
        EXPECT_EQ(object->get_reference_count(), 1);
        {
            Ref<TestRefCounted> second = first;
            EXPECT_EQ(object->get_reference_count(), 2);
        }
        EXPECT_EQ(object->get_reference_count(), 1);
        EXPECT_EQ(TestRefCounted::destroyed_count(), 0);
    }
    EXPECT_EQ(TestRefCounted::destroyed_count(), 1);
}

// instantiate already adopted the initial count, so a second init_ref adds one (1 to 2), and
// unreference back to 1 returns false because the count did not reach zero.
TEST_F(RefCountedTest, InitRefTwiceAddsTheSecondTime) {
    Ref<TestRefCounted> holder;
    holder.instantiate();
    TestRefCounted *object = holder.ptr();
    EXPECT_EQ(object->get_reference_count(), 1);
    EXPECT_TRUE(object->init_ref());
    EXPECT_EQ(object->get_reference_count(), 2);
    EXPECT_FALSE(object->unreference());
    EXPECT_EQ(object->get_reference_count(), 1);
}

// unreference returning true means the count reached 0; after that, reference and init_ref fail, a
// Ref built from it stays null, and the caller must free it.
TEST_F(RefCountedTest, DyingObjectCannotBeRevived) {
    TestRefCounted *object = memnew(TestRefCounted);
    EXPECT_TRUE(object->unreference());
    EXPECT_EQ(object->get_reference_count(), 0);
    EXPECT_FALSE(object->reference());
    EXPECT_FALSE(object->init_ref());
    EXPECT_EQ(object->get_reference_count(), 0);
    Ref<TestRefCounted> refused(object);
    EXPECT_TRUE(refused.is_null());
    memdelete(object);
    EXPECT_EQ(TestRefCounted::destroyed_count(), 1);
}

TEST_F(RefCountedTest, RefCastsAndComparisons) {
    Ref<TestRefCounted> typed;
    typed.instantiate();
    Ref<RefCounted> base = typed;
    EXPECT_EQ(base, typed.ptr());
    EXPECT_EQ(typed->get_reference_count(), 2);

    // Converting to an unrelated class gives a null Ref and leaves the count alone.
    Ref<WeakRef> wrong_class = base;
    EXPECT_TRUE(wrong_class.is_null());

    // The Variant and the Ref read from it each hold a reference, taking the count from 2 to 4;
    // unref on base later drops it to 3.
    const Variant value = typed;
    Ref<TestRefCounted> from_variant = value;
    EXPECT_EQ(from_variant, typed);
    EXPECT_EQ(typed->get_reference_count(), 4);

    Ref<TestRefCounted> from_nil = Variant();
    EXPECT_TRUE(from_nil.is_null());

    base.unref();
    EXPECT_TRUE(base.is_null());
    EXPECT_EQ(typed->get_reference_count(), 3);
}

// Binding callbacks see the 1<->2 transitions and may veto the death.
struct ReferenceProbe {
    static std::vector<std::string> &events() {
        static std::vector<std::string> list;
        return list;
    }
    static bool allow_death;
    // Records each transition and approves gains; a loss is approved only when allow_death is set,
    // so clearing it vetoes the death.
    static bool on_reference(void *p_token, void *p_binding, bool p_reference) {
        events().push_back(p_reference ? "gained" : "lost");
        return p_reference || allow_death;
    }
};
bool ReferenceProbe::allow_death = true;

TEST_F(RefCountedTest, BindingsHearTransitionsAndMayVetoDeath) {
    ReferenceProbe::events().clear();
    ReferenceProbe::allow_death = true;
    ZYExtensionInstanceBindingCallbacks callbacks;
    callbacks.reference_callback = &ReferenceProbe::on_reference;

    TestRefCounted *object = memnew(TestRefCounted);
    object->set_instance_binding(&callbacks, &callbacks, &callbacks);
    object->init_ref(); // 1 -> 2 -> 1 while adopting.
    // Cleared so that only the transitions below are recorded.
    ReferenceProbe::events().clear();

    EXPECT_TRUE(object->reference());    // 1 -> 2
    EXPECT_TRUE(object->reference());    // 2 -> 3: nobody is told.
    EXPECT_FALSE(object->unreference()); // 3 -> 2
    EXPECT_FALSE(object->unreference()); // 2 -> 1
    EXPECT_EQ(ReferenceProbe::events(), (std::vector<std::string>{"gained", "lost"}));

    // With the veto, the drop to 0 makes unreference return false although the count is 0, so the
    // object is still alive and freed by hand.
    ReferenceProbe::allow_death = false;
    EXPECT_FALSE(object->unreference()) << "the binding vetoed";
    EXPECT_EQ(object->get_reference_count(), 0);

    memdelete(object);
    EXPECT_EQ(TestRefCounted::destroyed_count(), 1);
}

// In each round four threads spin on go so they start together, then copy and drop the shared Ref
// 200 times; the count must settle at 1, and each round's object is destroyed once, 20 in all.
TEST_F(RefCountedTest, ConcurrentOwnersDestroyExactlyOnce) {
    for (int round = 0; round < 20; round++) {
        Ref<TestRefCounted> shared;
        shared.instantiate();
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; t++) {
            threads.emplace_back([&shared, &go]() {
                while (!go.load()) {
                }
                for (int i = 0; i < 200; i++) {
                    Ref<TestRefCounted> copy = shared;
                }
            });
        }
        go = true;
        for (std::thread &thread : threads) {
            thread.join();
        }
        EXPECT_EQ(shared->get_reference_count(), 1);
    }
    EXPECT_EQ(TestRefCounted::destroyed_count(), 20);
}

TEST_F(RefCountedTest, WeakRefNeverKeepsItsTargetAlive) {
    Ref<WeakRef> weak;
    weak.instantiate();
    EXPECT_EQ(weak->get_ref(), Variant()) << "empty";

    Object *plain = memnew(Object);
    weak->set_obj(plain);
    EXPECT_EQ(weak->get_ref().get_validated_object(), plain);
    memdelete(plain);
    EXPECT_EQ(weak->get_ref(), Variant()) << "target freed";

    Ref<TestRefCounted> target;
    target.instantiate();
    weak->set_ref(target);
    // set_ref does not add to the count.
    EXPECT_EQ(target->get_reference_count(), 1);
    {
        // get_ref returns a Variant holding a strong reference, so the count is 2 while it lives
        // and back to 1 after.
        const Variant held = weak->get_ref();
        EXPECT_EQ(held.get_validated_object(), target.ptr());
        EXPECT_EQ(target->get_reference_count(), 2);
    }
    EXPECT_EQ(target->get_reference_count(), 1);
    // Dropping the only owner frees the target, and the weak reference then yields an empty
    // Variant.
    target.unref();
    EXPECT_EQ(TestRefCounted::destroyed_count(), 1);
    EXPECT_EQ(weak->get_ref(), Variant());

    weak->set_obj(nullptr);
    EXPECT_EQ(weak->get_ref(), Variant());

    // A target whose count reached 0 is dying: an object-typed empty value.
    TestRefCounted *dying = memnew(TestRefCounted);
    weak->set_obj(dying);
    ASSERT_TRUE(dying->unreference());
    // The dying object is still allocated but its count is 0, so get_ref gives an OBJECT-typed
    // Variant with no object instead of a nil Variant.
    const Variant none = weak->get_ref();
    EXPECT_EQ(none.get_type(), Variant::OBJECT);
    EXPECT_EQ(none.get_validated_object(), nullptr);
    EXPECT_EQ(dying->get_reference_count(), 0);
    memdelete(dying);
}

TEST_F(RefCountedTest, ScriptVisibleMethods) {
    struct Case {
        const char *class_name;
        const char *method;
        bool is_const;
    };
    const Case cases[] = {
        {"RefCounted", "init_ref", false},    {"RefCounted", "reference", false},
        {"RefCounted", "unreference", false}, {"RefCounted", "get_reference_count", true},
        {"WeakRef", "get_ref", true},
    };
    // Each listed method must be bound on the class that declares it, with the expected constness,
    // no arguments and a return value.
    for (const Case &c : cases) {
        MethodBind *bind = ClassDB::get_method(c.class_name, c.method);
        ASSERT_NE(bind, nullptr) << c.method;
        EXPECT_EQ(bind->get_instance_class(), StringName(c.class_name)) << c.method;
        EXPECT_EQ(bind->is_const(), c.is_const) << c.method;
        EXPECT_EQ(bind->get_argument_count(), 0) << c.method;
        EXPECT_TRUE(bind->has_return()) << c.method;
    }
}

} // namespace
