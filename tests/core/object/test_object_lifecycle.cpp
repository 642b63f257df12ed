/*
 * Checks the lifecycle of objects: the order in which class levels receive notifications at
 * creation and at deletion, a deletion the object refuses, class identity and casts along the
 * inheritance chain, ancestry flags kept per object, and instance bindings stored per token.
 * NotificationLog is a static list of entries made of a class name and a notification number, so
 * the fixture clears it before each test and some tests clear it again to drop construction
 * entries. BindingProbe records binding callbacks in a static list of its own.
 */
#include "core/error/error_capture.h"
#include "object_test_classes.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

class ObjectLifecycleTest : public testing::Test {
protected:
    void SetUp() override {
        register_test_classes();
        NotificationLog::entries().clear();
    }
};

TEST_F(ObjectLifecycleTest, PostinitializeGoesBaseClassFirst) {
    // Entries come base class first; TestLeaf itself adds no entry.
    TestLeaf *leaf = memnew(TestLeaf);
    EXPECT_EQ(NotificationLog::entries(), (Log{"TestBase:0", "TestDerived:0"}));
    memdelete(leaf);
}

TEST_F(ObjectLifecycleTest, ConfirmedDeletionSendsPredeleteThenConfirmedBackward) {
    TestDerived *derived = memnew(TestDerived);
    NotificationLog::entries().clear();
    // predelete_handler returns true, allowing the deletion; its first notification runs from the
    // derived class to the base, and the second follows in the same order.
    EXPECT_TRUE(predelete_handler(derived));
    EXPECT_EQ(NotificationLog::entries(), (Log{"TestDerived:1", "TestBase:1", "TestDerived:3", "TestBase:3"}));
    // Only notifications ran, so the destructor and the release of memory are done by hand.
    derived->~TestDerived();
    Memory::free_static(derived);
}

TEST_F(ObjectLifecycleTest, CancelledDeletionKeepsTheObject) {
    TestDerived *derived = memnew(TestDerived);
    const ObjectID id = derived->get_instance_id();
    // With this set the object refuses the deletion and stays in the table.
    derived->cancel_next_free = true;
    NotificationLog::entries().clear();

    memdelete(derived); // Refused by the object.
    // Only the first deletion notification went out and no second one followed.
    EXPECT_EQ(NotificationLog::entries(), (Log{"TestDerived:1", "TestBase:1"}));
    EXPECT_EQ(ObjectDB::get_instance(id), derived);
    EXPECT_EQ(derived->get_class(), "TestDerived"); // The cached type survives.

    // Clearing the flag lets the second memdelete go through, which the null lookup confirms.
    derived->cancel_next_free = false;
    memdelete(derived);
    EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST_F(ObjectLifecycleTest, ClassIdentityFollowsTheChain) {
    TestLeaf *leaf = memnew(TestLeaf);
    struct Case {
        const char *name;
        bool expected;
    };
    // Matching is by exact, case-sensitive name; a class outside the chain is false.
    const Case cases[] = {
        {"TestLeaf", true}, {"TestDerived", true}, {"TestBase", true},
        {"Object", true},   {"RefCounted", false}, {"testleaf", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(leaf->is_class(c.name), c.expected) << c.name;
    }
    EXPECT_EQ(leaf->get_class(), "TestLeaf");
    EXPECT_EQ(Object::cast_to<TestBase>(leaf), leaf);
    EXPECT_EQ(Object::cast_to<RefCounted>(leaf), nullptr);
    memdelete(leaf);
}

TEST_F(ObjectLifecycleTest, CreatingAnObjectRegistersItsClassParentsFirst) {
    // TestLeaf's chain is registered by its first object at the latest.
    TestLeaf *leaf = memnew(TestLeaf);
    EXPECT_TRUE(ClassDB::class_exists("TestLeaf"));
    EXPECT_EQ(ClassDB::get_parent_class("TestLeaf"), StringName("TestDerived"));
    EXPECT_TRUE(ClassDB::is_parent_class("TestLeaf", "TestBase"));
    memdelete(leaf);
}

class ResourceLike : public RefCounted {
    ZYCLASS(ResourceLike, RefCounted);

public:
    // The flag is set in the constructor and kept per object, so a plain Object below reports
    // none.
    ResourceLike() { _set_ancestry(ANCESTRAL_RESOURCE); }
};

TEST_F(ObjectLifecycleTest, AncestryFlagsAreKeptPerObject) {
    Ref<ResourceLike> resource;
    resource.instantiate();
    EXPECT_TRUE(resource->has_ancestry(Object::ANCESTRAL_RESOURCE));
    EXPECT_FALSE(resource->has_ancestry(Object::ANCESTRAL_SCRIPT));
    EXPECT_EQ(resource->get_ancestry(), 4u);

    Object *plain = memnew(Object);
    EXPECT_EQ(plain->get_ancestry(), 0u);
    memdelete(plain);
}

// Instance bindings.

struct BindingProbe {
    // A function-local static shared by both callbacks; tests clear it first since it outlives
    // them.
    static std::vector<std::string> &events() {
        static std::vector<std::string> list;
        return list;
    }
    static void *create(void *p_token, void *p_instance) {
        events().push_back("create:" + std::to_string(reinterpret_cast<intptr_t>(p_token)));
        // The binding is the token's value times 100, so token 2 yields 200, letting tests see
        // which binding came back.
        return reinterpret_cast<void *>(reinterpret_cast<intptr_t>(p_token) * 100);
    }
    static void free(void *p_token, void *p_instance, void *p_binding) {
        events().push_back("free:" + std::to_string(reinterpret_cast<intptr_t>(p_token)));
    }
};

void *token(intptr_t p_value) {
    return reinterpret_cast<void *>(p_value);
}

TEST_F(ObjectLifecycleTest, InstanceBindingsAreCreatedOnceAndFreedInOrder) {
    BindingProbe::events().clear();
    ZYExtensionInstanceBindingCallbacks callbacks;
    callbacks.create_callback = &BindingProbe::create;
    callbacks.free_callback = &BindingProbe::free;

    Object *object = memnew(Object);
    // Without callbacks the call only looks up, so nothing is created or recorded.
    EXPECT_EQ(object->get_instance_binding(token(1), nullptr), nullptr) << "no callbacks, nothing created";
    EXPECT_TRUE(BindingProbe::events().empty());

    // Tokens 1 to 3 each create a binding: 100, 200 and 300.
    for (intptr_t t = 1; t <= 3; t++) {
        EXPECT_EQ(object->get_instance_binding(token(t), &callbacks), token(t * 100));
    }
    EXPECT_EQ(object->get_instance_binding(token(2), &callbacks), token(200)); // Found, not created again.
    EXPECT_EQ(BindingProbe::events(), (Log{"create:1", "create:2", "create:3"}));

    object->free_instance_binding(token(1));
    object->free_instance_binding(token(9)); // Unknown token: nothing happens.
    EXPECT_EQ(object->get_instance_binding(token(2), nullptr), token(200));
    EXPECT_EQ(object->get_instance_binding(token(3), nullptr), token(300));
    EXPECT_EQ(object->get_instance_binding(token(1), nullptr), nullptr);

    memdelete(object);
    // free:1 appears once, ahead of the two bindings freed with the object, which go in creation
    // order.
    EXPECT_EQ(BindingProbe::events(), (Log{"create:1", "create:2", "create:3", "free:1", "free:2", "free:3"}));
}

TEST_F(ObjectLifecycleTest, SetInstanceBindingRefusesASecondFirstBinding) {
    ZYExtensionInstanceBindingCallbacks callbacks;
    Object *object = memnew(Object);
    object->set_instance_binding(token(1), token(10), &callbacks);
    {
        ErrorCapture capture;
        // The first binding slot is already filled, so this second call is refused and token 1's
        // binding stays.
        object->set_instance_binding(token(2), token(20), &callbacks);
        EXPECT_EQ(capture.single_error(),
                  "Condition \"_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr\" is true.");
    }
    EXPECT_EQ(object->get_instance_binding(token(1), nullptr), token(10));
    memdelete(object);
}

} // namespace
