/*
 * Exercises ClassDB as the registry of class types. It covers parent links, inheritance chains and
 * inheriter lists, the sorted class list, creatability by registration form, instantiation with
 * and without post-initialisation, compatibility remapping, and per-thread read/write locking.
 * Before every test, the ClassDBTest fixture registers the shared test classes plus local shapes,
 * each of which stands for one registration form. Queries on unknown names run under ErrorCapture
 * so the reports each one makes can be counted and matched.
 */
#include "core/error/error_capture.h"
#include "object_test_classes.h"

#include <gtest/gtest.h>

namespace class_db_test_first {
// Two classes share the short name Twin in different namespaces. Registering the second one runs
// into the name the first already holds.
class Twin : public Object {
    ZYCLASS(Twin, Object);
};
} // namespace class_db_test_first

namespace class_db_test_second {
class Twin : public Object {
    ZYCLASS(Twin, Object);
};
} // namespace class_db_test_second

namespace {

// Registered as abstract in SetUp, so ClassDB refuses to instantiate it.
class AbstractShape : public Object {
    ZYCLASS(AbstractShape, Object);
};

// Registered with the virtual flag, yet still instantiable like an ordinary class.
class VirtualShape : public Object {
    ZYCLASS(VirtualShape, Object);
};

class HiddenShape : public Object {
    ZYCLASS(HiddenShape, Object);
};

// Registered in SetUp, registered again from RegistersOnCreation's constructor, and used as the
// target of the compatibility mappings.
class ReplacementShape : public Object {
    ZYCLASS(ReplacementShape, Object);
};

// Registers with the class database from inside its constructor, which must
// not deadlock with the lock instantiate() took to look the class up.
class RegistersOnCreation : public Object {
    ZYCLASS(RegistersOnCreation, Object);

public:
    RegistersOnCreation() { ClassDB::register_class<ReplacementShape>(); }
};

class ClassDBTest : public testing::Test {
protected:
    void SetUp() override {
        register_test_classes();
        ClassDB::register_abstract_class<AbstractShape>();
        ClassDB::register_class<VirtualShape>(true);
        ClassDB::register_class<ReplacementShape>();
        ClassDB::register_class<RegistersOnCreation>();
        HiddenShape::initialize_class(); // Known to the registry, but not exposed.
    }
};

TEST_F(ClassDBTest, CoreClassesAreRegisteredWithTheirParents) {
    struct Case {
        const char *name;
        const char *parent;
    };
    // Object's parent is the empty name, which compares equal to a default StringName.
    const Case cases[] = {{"Object", ""}, {"RefCounted", "Object"}, {"WeakRef", "RefCounted"}};
    for (const Case &c : cases) {
        EXPECT_TRUE(ClassDB::class_exists(c.name)) << c.name;
        EXPECT_EQ(ClassDB::get_parent_class(c.name), StringName(c.parent)) << c.name;
        EXPECT_EQ(ClassDB::get_api_type(c.name), ClassDB::API_CORE) << c.name;
    }
    // The core API hash is expected to read zero in this setup.
    EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_CORE), 0u);
}

TEST_F(ClassDBTest, InheritanceQueries) {
    // A class counts as its own parent.
    EXPECT_TRUE(ClassDB::is_parent_class("TestLeaf", "TestLeaf"));
    EXPECT_TRUE(ClassDB::is_parent_class("TestLeaf", "Object"));
    EXPECT_FALSE(ClassDB::is_parent_class("TestBase", "TestLeaf"));
    {
        // Unlike get_parent_class, which reports on an unknown name, these two queries stay
        // silent.
        ErrorCapture capture;
        EXPECT_FALSE(ClassDB::is_parent_class("NoSuchClass", "Object"));
        EXPECT_EQ(ClassDB::get_parent_class_nocheck("NoSuchClass"), StringName());
        EXPECT_TRUE(capture.reports.empty());
    }

    Vector<StringName> chain;
    // The chain runs from the class itself up to Object, nearest parent first.
    ASSERT_TRUE(ClassDB::get_inheritance_chain_nocheck("TestLeaf", chain));
    ASSERT_EQ(chain.size(), 4);
    EXPECT_EQ(chain[0], StringName("TestLeaf"));
    EXPECT_EQ(chain[1], StringName("TestDerived"));
    EXPECT_EQ(chain[2], StringName("TestBase"));
    EXPECT_EQ(chain[3], StringName("Object"));
    // On failure the vector is left as it was, still holding the four earlier entries.
    EXPECT_FALSE(ClassDB::get_inheritance_chain_nocheck("NoSuchClass", chain));
    EXPECT_EQ(chain.size(), 4);

    LocalVector<StringName> inheriters;
    // Both the direct child and the grandchild of TestBase are listed, in this order.
    ClassDB::get_inheriters_from_class("TestBase", inheriters);
    ASSERT_EQ(inheriters.size(), 2u);
    EXPECT_EQ(inheriters[0], StringName("TestDerived"));
    EXPECT_EQ(inheriters[1], StringName("TestLeaf"));
}

TEST_F(ClassDBTest, ClassListSortsOnlyTheAppendedNames) {
    LocalVector<StringName> list;
    list.push_back(StringName("zzz"));
    // get_class_list appends without clearing, and only the appended range is sorted. That is why
    // the seeded "zzz" stays at index 0 and the order check starts at index 2.
    ClassDB::get_class_list(list);
    const uint32_t count = list.size() - 1;
    ASSERT_GT(count, 3u);
    EXPECT_EQ(list[0], StringName("zzz"));
    for (uint32_t i = 2; i < list.size(); i++) {
        EXPECT_LT(String(list[i - 1]), String(list[i]));
    }
    ClassDB::get_class_list(list);
    // A second call appends all count names again, so the size grows to 1 + 2 * count.
    EXPECT_EQ(list.size(), 1 + 2 * count);
}

TEST_F(ClassDBTest, UnregisteredClassesReport) {
    ErrorCapture capture;
    EXPECT_EQ(ClassDB::get_api_type("NoSuchClass"), ClassDB::API_NONE);
    EXPECT_EQ(ClassDB::get_parent_class("NoSuchClass"), StringName());
    EXPECT_FALSE(ClassDB::is_class_exposed("NoSuchClass"));
    EXPECT_EQ(ClassDB::get_zytype("NoSuchClass"), nullptr);
    // Each of the four queries reports once. The last one, get_zytype, fails a null check on the
    // looked-up type.
    ASSERT_EQ(capture.reports.size(), 4u);
    EXPECT_EQ(capture.reports[0].message, "Cannot get class 'NoSuchClass'.");
    EXPECT_EQ(capture.reports[3].error, "Parameter \"type\" is null.");
}

TEST_F(ClassDBTest, DuplicateClassNameIsRefused) {
    ClassDB::register_class<class_db_test_first::Twin>();
    ErrorCapture capture;
    class_db_test_second::Twin::initialize_class();
    ASSERT_FALSE(capture.reports.empty());
    // The second Twin is refused by a check on the name alone.
    EXPECT_EQ(capture.reports[0].error, "Condition \"classes.has(name)\" is true.");
    EXPECT_EQ(capture.reports[0].message, "Class 'Twin' already exists.");
    // The first record is untouched.
    EXPECT_EQ(ClassDB::get_zytype("Twin"), class_db_test_first::Twin::get_zytype_static());
}

TEST_F(ClassDBTest, CreatabilityByRegistrationForm) {
    struct Case {
        const char *name;
        bool can_instantiate;
        bool is_abstract;
        bool is_virtual;
    };
    const Case cases[] = {
        {"TestBase", true, false, false},
        {"AbstractShape", false, true, false},
        {"VirtualShape", true, false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ClassDB::can_instantiate(c.name), c.can_instantiate) << c.name;
        EXPECT_EQ(ClassDB::is_abstract(c.name), c.is_abstract) << c.name;
        EXPECT_EQ(ClassDB::is_virtual(c.name), c.is_virtual) << c.name;
    }

    ErrorCapture capture;
    // An unknown name is reported as a failed lookup, and can_instantiate returns false.
    EXPECT_FALSE(ClassDB::can_instantiate("NoSuchClass"));
    EXPECT_EQ(capture.single_error(), "Method/function failed. Returning: false");
    EXPECT_EQ(capture.reports[0].message, "Cannot get class 'NoSuchClass'.");
}

TEST_F(ClassDBTest, InstantiateCreatesAndPostInitializes) {
    NotificationLog::entries().clear();
    // instantiate delivers notification 0 to each class in the chain, base class first.
    Object *object = ClassDB::instantiate("TestDerived");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->get_class(), "TestDerived");
    EXPECT_EQ(NotificationLog::entries(), (std::vector<std::string>{"TestBase:0", "TestDerived:0"}));
    memdelete(object);

    NotificationLog::entries().clear();
    object = ClassDB::instantiate_without_postinitialization("TestDerived");
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(NotificationLog::entries().empty());
    memdelete(object);

    object = ClassDB::instantiate("VirtualShape"); // Virtual classes are created like any other.
    ASSERT_NE(object, nullptr);
    memdelete(object);
}

TEST_F(ClassDBTest, InstantiateFailuresNameTheRequestedClass) {
    struct Case {
        const char *name;
        const char *message;
    };
    // Unknown, unexposed and abstract names each fail with exactly one report that names the
    // requested class.
    const Case cases[] = {
        {"NoSuchClass", "Cannot get class 'NoSuchClass'."},
        {"HiddenShape", "Class 'HiddenShape' isn't exposed."},
        {"AbstractShape", "Class 'AbstractShape' or its base class cannot be instantiated."},
    };
    for (const Case &c : cases) {
        ErrorCapture capture;
        EXPECT_EQ(ClassDB::instantiate(c.name), nullptr) << c.name;
        ASSERT_EQ(capture.reports.size(), 1u) << c.name;
        EXPECT_EQ(capture.reports[0].message, c.message);
    }
}

TEST_F(ClassDBTest, CompatibilityClassesStandInForMissingOrUnusableOnes) {
    // The mapping for AbstractShape is not returned by get_compatibility_remapped_class, because
    // that class exists, yet instantiate still falls back to it since the class cannot be created.
    // OldShape, which is not registered, is remapped and counts as enabled without existing.
    ClassDB::add_compatibility_class("OldShape", "ReplacementShape");
    ClassDB::add_compatibility_class("AbstractShape", "ReplacementShape");
    EXPECT_EQ(ClassDB::get_compatibility_remapped_class("OldShape"), StringName("ReplacementShape"));
    EXPECT_EQ(ClassDB::get_compatibility_remapped_class("AbstractShape"), StringName("AbstractShape"));
    EXPECT_EQ(ClassDB::get_compatibility_remapped_class("Unmapped"), StringName("Unmapped"));
    EXPECT_FALSE(ClassDB::class_exists("OldShape"));
    EXPECT_TRUE(ClassDB::is_class_enabled("OldShape"));

    for (const char *name : {"OldShape", "AbstractShape"}) {
        Object *object = ClassDB::instantiate(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->get_class(), "ReplacementShape");
        memdelete(object);
    }
}

TEST_F(ClassDBTest, ConstructorsRunAfterTheReadLockIsReleased) {
    // RegistersOnCreation's constructor registers a class, so this call returns only if
    // instantiate is not holding its read lock while the constructor runs.
    Object *object = ClassDB::instantiate("RegistersOnCreation");
    ASSERT_NE(object, nullptr);
    memdelete(object);
}

TEST_F(ClassDBTest, NestedGuardsOnOneThreadDoNotDeadlock) {
    // A read guard nested inside a write guard on the same thread leaves the thread in the write
    // state.
    ClassDB::Locker::Lock write(ClassDB::Locker::STATE_WRITE);
    ClassDB::Locker::Lock read(ClassDB::Locker::STATE_READ);
    EXPECT_TRUE(ClassDB::class_exists("Object"));
    EXPECT_EQ(ClassDB::Locker::thread_state, ClassDB::Locker::STATE_WRITE);
}

using ClassDBDeathTest = ClassDBTest;

TEST_F(ClassDBDeathTest, UpgradingReadToWriteIsFatal) {
    // Taking a write lock inside a read guard aborts the process with this message.
    EXPECT_DEATH(
        {
            ClassDB::Locker::Lock read(ClassDB::Locker::STATE_READ);
            ClassDB::add_compatibility_class("A", "B");
        },
        "Lock can't be upgraded from read to write.");
}

} // namespace
