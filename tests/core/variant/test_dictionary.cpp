/*
 * Checks Dictionary handles and records: copies share one insertion-ordered record, String and
 * StringName keys coincide, and typed sides convert keys and fill new slots with defaults. It also
 * covers the refusals of set_typed, read-only dictionaries ignoring changes, lookups reporting
 * misuse, and equality and hashing that work on contents. Reports are collected with ErrorCapture
 * and matched by their full text.
 */
#include "core/variant/container_type_validate.h"
#include "tests/core/variant/variant_test_utils.h"

#include <gtest/gtest.h>

using variant_test::has_message;
using variant_test::text;

namespace {

// Types both sides by built-in type only, with empty class names and nil scripts, and NIL on a
// side leaves that side untyped. It succeeds because a new dictionary is empty, has one handle and
// is untyped, which is the only state set_typed accepts.
Dictionary typed_dictionary(Variant::Type p_key, Variant::Type p_value) {
    Dictionary d;
    d.set_typed(p_key, StringName(), Variant(), p_value, StringName(), Variant());
    return d;
}

// Overwriting x keeps its slot, but erasing and setting it again moves it to the end, so the walk
// order becomes y then x. get_value_at_index returns nil for 2, one past the end, and for -1,
// which is not counted from the end.
TEST(Dictionary, HandlesShareOneRecordInInsertionOrder) {
    Dictionary a;
    Dictionary b = a;
    a["x"] = 1;
    b["y"] = 2;
    a["x"] = 3; // Keeps its position.
    EXPECT_EQ(a.id(), b.id());
    EXPECT_EQ(text(Variant(b)), "{ \"x\": 3, \"y\": 2 }");
    EXPECT_TRUE(a.erase("x"));
    EXPECT_TRUE(a.set("x", 4)); // Goes to the end.
    EXPECT_EQ(text(Variant(a)), "{ \"y\": 2, \"x\": 4 }");
    b = b;
    EXPECT_EQ(b.size(), 2);

    std::string order;
    for (const KeyValue<Variant, Variant> &kv : a) {
        order += text(kv.key) + "=" + text(kv.value) + ";";
    }
    EXPECT_EQ(order, "y=2;x=4;");
    EXPECT_EQ(a.get_key_list().size(), 2u);
    EXPECT_EQ(int(a.get_value_at_index(1)), 4);
    EXPECT_EQ(a.get_value_at_index(2).get_type(), Variant::NIL);
    EXPECT_EQ(a.get_value_at_index(-1).get_type(), Variant::NIL);
}

// A String and a StringName with the same text are one key, so the second write replaces the first
// and erase by either form removes it.
TEST(Dictionary, StringAndStringNameKeysAreOneKey) {
    Dictionary d;
    d[StringName("k")] = 1;
    d["k"] = 2;
    EXPECT_EQ(d.size(), 1);
    EXPECT_EQ(int(d[StringName("k")]), 2);
    EXPECT_TRUE(d.has("k"));
    EXPECT_TRUE(d.erase(StringName("k")));
    EXPECT_TRUE(d.is_empty());
}

TEST(Dictionary, TypedKeysAndValuesConvertAndDefault) {
    Dictionary ints = typed_dictionary(Variant::INT, Variant::INT);
    EXPECT_EQ(ints[5].get_type(), Variant::INT); // New key stores the value type's default.
    EXPECT_EQ(int(ints[5]), 0);
    {
        ErrorCapture capture;
        // "text" cannot become an int key, so operator[] reports and returns a fallback slot
        // instead of inserting. The 9 written there reaches no entry, the size stays 1, and the
        // slot reads 0 again on the next access.
        Variant &slot = ints["text"];
        EXPECT_EQ(int(slot), 0);
        slot = 9;
        EXPECT_EQ(ints.size(), 1);
        EXPECT_EQ(int(ints["text"]), 0); // The fallback slot is reset.
        EXPECT_TRUE(has_message(capture, "Attempted to use `operator[]` a variable of type 'String' into a "
                                         "TypedDictionary.Key of type 'int'."));
    }
    Dictionary floats = typed_dictionary(Variant::FLOAT, Variant::NIL);
    // The int key 1 is stored as a float, so the stored key's type is FLOAT and has(1) still finds
    // it.
    floats.set(1, "one");
    EXPECT_TRUE(floats.has(1));
    EXPECT_EQ(floats.get_key_list()[0].get_type(), Variant::FLOAT);

    Dictionary dicts = typed_dictionary(Variant::NIL, Variant::DICTIONARY);
    EXPECT_EQ(dicts["new"].get_type(), Variant::DICTIONARY);

    EXPECT_TRUE(dicts.is_typed());
    EXPECT_FALSE(dicts.is_typed_key());
    // Even with no key script the getter yields an OBJECT-typed value, and keys() comes back typed
    // like the key side.
    EXPECT_EQ(dicts.get_typed_key_script().get_type(), Variant::OBJECT);
    EXPECT_EQ(floats.keys().get_typed_builtin(), uint32_t(Variant::FLOAT));
}

TEST(Dictionary, SetTypedRefusals) {
    ErrorCapture capture;
    Dictionary filled;
    filled[1] = 1;
    filled.set_typed(Variant::INT, StringName(), Variant(), Variant::INT, StringName(), Variant());
    EXPECT_TRUE(has_message(capture, "Type can only be set when dictionary is empty."));
    Dictionary shared;
    // This second handle raises the user count to two, which set_typed refuses.
    const Dictionary other = shared;
    shared.set_typed(Variant::INT, StringName(), Variant(), Variant::INT, StringName(), Variant());
    EXPECT_TRUE(has_message(capture, "Type can only be set when dictionary has no more than one user."));
    Dictionary once = typed_dictionary(Variant::NIL, Variant::INT);
    once.set_typed(Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
    EXPECT_TRUE(has_message(capture, "Type can only be set once."));
    Dictionary named;
    named.set_typed(Variant::INT, StringName("Node"), Variant(), Variant::NIL, StringName(), Variant());
    EXPECT_TRUE(has_message(capture, "Class names can only be set for type OBJECT."));
    EXPECT_FALSE(named.is_typed());
}

TEST(Dictionary, ReadOnlyRefusesChangesSilentlyServesSlots) {
    Dictionary d = typed_dictionary(Variant::NIL, Variant::INT);
    d["a"] = 1;
    d.make_read_only();
    ErrorCapture capture;
    EXPECT_FALSE(d.set("b", 2));
    EXPECT_TRUE(has_message(capture, "Dictionary is in read-only state."));
    EXPECT_FALSE(d.erase("a"));
    d.clear();
    d.reserve(10);
    EXPECT_EQ(d.size(), 1);

    // From here no further reports may appear: slot writes are dropped, a missing key reads the
    // value type's default 0, and get_or_add returns its default without storing it.
    const size_t reports = capture.reports.size();
    d["a"] = 100;
    EXPECT_EQ(int(d.get("a", Variant())), 1);
    EXPECT_EQ(int(d["a"]), 1);
    EXPECT_EQ(int(d["missing"]), 0);
    EXPECT_EQ(int(d.get_or_add("c", 3)), 3);
    EXPECT_FALSE(d.has("c"));
    EXPECT_EQ(capture.reports.size(), reports);
}

TEST(Dictionary, LookupsAndReports) {
    Dictionary d;
    d["a"] = 1;
    d["b"] = 1;
    // find_key returns the first matching key in insertion order, a rather than b, and nil when no
    // value matches.
    EXPECT_EQ(text(d.find_key(1)), "a");
    EXPECT_EQ(d.find_key(2).get_type(), Variant::NIL);
    EXPECT_EQ(int(d.get("zz", 7)), 7);
    EXPECT_EQ(d.get_valid("zz").get_type(), Variant::NIL);
    EXPECT_EQ(int(d.get_or_add("c", 3)), 3);
    EXPECT_TRUE(d.has("c"));

    ErrorCapture capture;
    // The const operator[] cannot insert, so a missing key gives nil together with a report that
    // names the key.
    const Dictionary &read = d;
    EXPECT_EQ(read["zz"].get_type(), Variant::NIL);
    EXPECT_TRUE(has_message(capture, "Bug: Dictionary::operator[] used when there was no value for the given key "
                                     "\"zz\". Please report."));
    d.reserve(-1);
    EXPECT_TRUE(has_message(capture, "New capacity must be non-negative."));
}

TEST(Dictionary, EqualityIgnoresOrderAndHashStopsAtDepth) {
    Dictionary a;
    a[1] = "x";
    a[2] = "y";
    Dictionary b = typed_dictionary(Variant::INT, Variant::STRING);
    b[2] = "y";
    b[1] = "x";
    // Equality ignores insertion order and typing: an untyped and a typed dictionary with the same
    // pairs compare equal.
    EXPECT_TRUE(Variant(a) == Variant(b));

    Dictionary self;
    // The dictionary now holds its own handle, so hashing recurses until the depth limit reports.
    self["me"] = self;
    ErrorCapture capture;
    (void)Variant(self).hash();
    EXPECT_TRUE(has_message(capture, "Max recursion reached"));
    self.clear();
}

} // namespace
