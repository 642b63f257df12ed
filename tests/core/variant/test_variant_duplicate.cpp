#include "core/error/error_capture.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/script_language_extension.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A resource with one stored sub-resource, so that a copy met inside a
// container can point back at a resource the container also holds.
class VariantDuplicateHolder : public Resource {
    ZYCLASS(VariantDuplicateHolder, Resource);

    Variant sub;

protected:
    static void _bind_methods() {
        ClassDB::bind_method("set_sub", &VariantDuplicateHolder::set_sub);
        ClassDB::bind_method("get_sub", &VariantDuplicateHolder::get_sub);
        ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "sub"), "set_sub", "get_sub");
    }

public:
    void set_sub(const Variant &p_value) { sub = p_value; }
    Variant get_sub() const { return sub; }
};

Ref<VariantDuplicateHolder> make_duplicate_holder() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        ClassDB::register_class<VariantDuplicateHolder>();
    }
    Ref<VariantDuplicateHolder> holder;
    holder.instantiate();
    return holder;
}

Ref<Resource> as_resource(const Variant &p_value) {
    return Ref<Resource>(p_value);
}

const char *mode_name(ResourceDeepDuplicateMode p_mode) {
    switch (p_mode) {
        case RESOURCE_DEEP_DUPLICATE_NONE:
            return "none";
        case RESOURCE_DEEP_DUPLICATE_INTERNAL:
            return "internal";
        default:
            return "all";
    }
}

// Resources nested in arrays and dictionaries (as values and as keys), one
// built-in and one saved in its own file, each met several times.
TEST(VariantDuplicate, ModesDecideWhichNestedResourcesAreCopied) {
    Ref<Resource> built_in;
    built_in.instantiate();
    Ref<Resource> on_disk;
    on_disk.instantiate();
    on_disk->set_path_cache("res://variant_duplicate_disk.tres");

    Dictionary inner;
    inner["value"] = built_in;
    inner[on_disk] = Array{built_in, on_disk};
    const Array source{built_in, on_disk, inner};

    struct Case {
        ResourceDeepDuplicateMode mode;
        bool copies_built_in;
        bool copies_on_disk;
    };
    const Case cases[] = {
        {RESOURCE_DEEP_DUPLICATE_NONE, false, false},
        {RESOURCE_DEEP_DUPLICATE_INTERNAL, true, false},
        {RESOURCE_DEEP_DUPLICATE_ALL, true, true},
    };
    // The same answers through the three entry points.
    enum Entry { ARRAY_ENTRY, DICTIONARY_ENTRY, VARIANT_ENTRY };
    for (const Case &c : cases) {
        for (Entry entry : {ARRAY_ENTRY, DICTIONARY_ENTRY, VARIANT_ENTRY}) {
            SCOPED_TRACE(std::string(mode_name(c.mode)) + " entry " + std::to_string(int(entry)));
            Array copy;
            if (entry == ARRAY_ENTRY) {
                copy = source.duplicate_deep(c.mode);
            } else if (entry == VARIANT_ENTRY) {
                copy = Variant(source).recursive_duplicate(true, c.mode, 0);
            } else {
                Dictionary wrapper;
                wrapper["all"] = source;
                copy = Dictionary(wrapper.duplicate_deep(c.mode))["all"];
            }
            ASSERT_EQ(copy.size(), 3);
            const Dictionary copied_inner = copy[2];
            EXPECT_NE(copied_inner.id(), inner.id());
            ASSERT_EQ(copied_inner.size(), 2);

            const Ref<Resource> built_in_copy = as_resource(copy[0]);
            const Ref<Resource> on_disk_copy = as_resource(copy[1]);
            EXPECT_EQ(built_in_copy != built_in, c.copies_built_in);
            EXPECT_EQ(on_disk_copy != on_disk, c.copies_on_disk);
            // A copied file resource is a new, unsaved one.
            EXPECT_EQ(on_disk_copy->get_path(), c.copies_on_disk ? "" : "res://variant_duplicate_disk.tres");

            // Every other place points at the one copy (or the one original).
            EXPECT_EQ(as_resource(copied_inner["value"]), built_in_copy);
            const Variant key = copied_inner.keys()[1];
            EXPECT_EQ(as_resource(key), on_disk_copy);
            const Array nested = copied_inner[key];
            EXPECT_EQ(as_resource(nested[0]), built_in_copy);
            EXPECT_EQ(as_resource(nested[1]), on_disk_copy);
        }
    }
}

// A resource inside the container that itself points at another resource the
// container holds: the copy's property and the container share one copy.
TEST(VariantDuplicate, ResourcesMetInsideCopiedResourcesStayShared) {
    Ref<Resource> shared;
    shared.instantiate();
    Ref<VariantDuplicateHolder> holder = make_duplicate_holder();
    holder->set_sub(shared);
    const Array source{shared, holder, Array{shared}};

    const Array all = source.duplicate_deep(RESOURCE_DEEP_DUPLICATE_ALL);
    const Ref<Resource> shared_copy = as_resource(all[0]);
    const Ref<VariantDuplicateHolder> holder_copy = Ref<VariantDuplicateHolder>(all[1]);
    ASSERT_TRUE(holder_copy.is_valid());
    EXPECT_NE(shared_copy, shared);
    EXPECT_NE(holder_copy, holder);
    EXPECT_EQ(as_resource(holder_copy->get_sub()), shared_copy);
    EXPECT_EQ(as_resource(Array(all[2])[0]), shared_copy);

    // The holder's own file is not what decides for its sub-resource: a holder
    // copied under INTERNAL keeps a sub-resource saved in its own file.
    Ref<Resource> saved;
    saved.instantiate();
    saved->set_path_cache("res://variant_duplicate_saved.tres");
    holder->set_sub(saved);
    const Array internal = Array{holder, saved}.duplicate_deep(RESOURCE_DEEP_DUPLICATE_INTERNAL);
    const Ref<VariantDuplicateHolder> internal_holder = Ref<VariantDuplicateHolder>(internal[0]);
    ASSERT_TRUE(internal_holder.is_valid());
    EXPECT_NE(internal_holder, holder);
    EXPECT_EQ(as_resource(internal_holder->get_sub()), saved);
    EXPECT_EQ(as_resource(internal[1]), saved);
}

TEST(VariantDuplicate, TheRootResourceIsAlwaysCopiedAndScriptsNeverInside) {
    Ref<Resource> resource;
    resource.instantiate();
    const Variant root(resource);
    EXPECT_NE(as_resource(root.duplicate(false)), resource);
    EXPECT_TRUE(as_resource(root.duplicate(false)).is_valid());

    // Plain duplication of a container keeps the resources inside.
    const Array holder{resource};
    EXPECT_EQ(as_resource(holder.duplicate(true)[0]), resource);
    EXPECT_EQ(as_resource(holder.duplicate(false)[0]), resource);
    Dictionary by_key;
    by_key[resource] = resource;
    const Dictionary plain = by_key.duplicate(true);
    EXPECT_EQ(as_resource(plain.keys()[0]), resource);
    EXPECT_EQ(as_resource(plain[resource]), resource);

    // Scripts are shared by every mode.
    Ref<ScriptExtension> script;
    script.instantiate();
    ErrorCapture capture;
    const Array scripts = Array{script}.duplicate_deep(RESOURCE_DEEP_DUPLICATE_ALL);
    EXPECT_EQ(as_resource(scripts[0]), script);
    EXPECT_TRUE(capture.reports.empty());
}

// The per-thread table of copies holds references to both sides; every
// outermost deep copy must drop it, or the sources would never be freed.
TEST(VariantDuplicate, EachPassDropsItsTableOfCopies) {
    Ref<Resource> shared;
    shared.instantiate();
    const Array in_array{shared, Array{shared}};
    Dictionary in_dictionary;
    in_dictionary["a"] = in_array;
    in_dictionary[shared] = 1;
    const int baseline = shared->get_reference_count();

    const Array first = in_array.duplicate_deep(RESOURCE_DEEP_DUPLICATE_ALL);
    const Dictionary second = in_dictionary.duplicate_deep(RESOURCE_DEEP_DUPLICATE_ALL);
    const Variant third = Variant(in_array).recursive_duplicate(true, RESOURCE_DEEP_DUPLICATE_INTERNAL, 0);
    EXPECT_EQ(shared->get_reference_count(), baseline);

    // Three passes, three separate copies; inside one pass, one copy.
    const Ref<Resource> first_copy = as_resource(first[0]);
    const Ref<Resource> second_copy = as_resource(Array(second["a"])[0]);
    const Ref<Resource> third_copy = as_resource(Array(third)[0]);
    EXPECT_NE(first_copy, second_copy);
    EXPECT_NE(second_copy, third_copy);
    EXPECT_EQ(as_resource(second.keys()[1]), second_copy);
    EXPECT_EQ(as_resource(Array(Array(third)[1])[0]), third_copy);
    // Copies are held only by the containers that received them.
    EXPECT_EQ(first_copy->get_reference_count(), 3); // first[0], first[1][0] and first_copy.
}

} // namespace
