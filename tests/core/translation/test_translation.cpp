/*
 * Tests the plain Translation catalogue: messages keyed by context and source, plural forms chosen
 * by plural rules, locale standardization, and the messages property that turns the catalogue into
 * a dictionary and back. An ErrorCapture scopes each check of reported errors and warnings, and
 * the exact texts are compared, so they must stay in step with the reporting code. The rule tests
 * show the order in which rules are chosen: an override first, then the locale's rules, then a
 * two-form default.
 */
#include "translation_fixture.h"

#include "core/string/plural_rules.h"

namespace {

// Must match the reported message character for character.
const char *const NEGATIVE_N_MESSAGE =
    "N passed into translation to get a plural message should not be negative. For negative numbers, use singular "
    "translation please. Search \"gettext PO Plural Forms\" online for details on translating negative numbers.";

// Builds the plural form list in the given order, with index 0 first.
Vector<String> forms(std::initializer_list<const char *> p_forms) {
    Vector<String> list;
    for (const char *form : p_forms) {
        list.push_back(form);
    }
    return list;
}

} // namespace

// A new Translation has locale en and holds nothing. The same source under two contexts makes two
// entries, and an unknown context is a miss rather than falling back to the empty context.
TEST_F(TranslationTest, MessagesAreKeyedByContextAndSource) {
    Ref<Translation> t;
    t.instantiate();
    EXPECT_EQ(utf8(t->get_locale()), "en");
    EXPECT_EQ(t->get_message_count(), 0);
    EXPECT_EQ(t->get_message("A"), StringName());

    t->add_message("A", "B");
    t->add_message("A", "C", "menu");
    EXPECT_EQ(utf8(t->get_message("A")), "B");
    EXPECT_EQ(utf8(t->get_message("A", "menu")), "C");
    EXPECT_EQ(t->get_message("A", "other"), StringName());

    // A later singular message replaces a plural entry of the same key.
    t->add_plural_message("A", forms({"one", "many"}));
    t->add_message("A", "single");
    EXPECT_EQ(t->get_message_count(), 2);
    {
        // The replacing entry has one form, but n = 2 under en needs index 1, so the lookup
        // reports and returns empty.
        ErrorCapture capture;
        EXPECT_EQ(t->get_plural_message("A", "As", 2), StringName());
        EXPECT_EQ(capture.reports.size(), 1u);
        EXPECT_NE(capture.reports[0].message.find("Plural index returned"), std::string::npos);
    }

    List<StringName> names;
    t->get_message_list(&names);
    ASSERT_EQ(names.size(), 2);
    // The context-free key comes back as the bare source. The other key joins context and source
    // with EOT (0x04): "menu", EOT and "A" make length 6.
    EXPECT_EQ(utf8(names.front()->get()), "A");
    const String joined = names.back()->get();
    EXPECT_EQ(joined.length(), 6);
    EXPECT_EQ(joined[4], U'\u0004');
    EXPECT_EQ(utf8(joined.substr(0, 4)), "menu");

    // Without a context, only the context-free entry is erased and the "menu" entry stays.
    t->erase_message("A");
    EXPECT_EQ(t->get_message("A"), StringName());
    EXPECT_EQ(t->get_message_count(), 1);
}

// Under the default en locale, index 0 is used only for n = 1, so both 0 and 2 pick the second
// form. A negative n reports and returns empty. An empty form list reports and stores nothing.
TEST_F(TranslationTest, PluralFormsFollowTheRules) {
    Ref<Translation> t;
    t.instantiate();
    t->add_plural_message("file", forms({"Datei", "Dateien"}));
    struct Case {
        int n;
        const char *form;
    };
    const Case cases[] = {{1, "Datei"}, {0, "Dateien"}, {2, "Dateien"}};
    for (const Case &c : cases) {
        EXPECT_EQ(utf8(t->get_plural_message("file", "files", c.n)), c.form) << c.n;
    }
    ErrorCapture capture;
    EXPECT_EQ(t->get_plural_message("file", "files", -1), StringName());
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message, NEGATIVE_N_MESSAGE);

    ErrorCapture empty_capture;
    t->add_plural_message("x", Vector<String>());
    EXPECT_EQ(t->get_message("x"), StringName());
    ASSERT_EQ(empty_capture.reports.size(), 1u);
    EXPECT_EQ(empty_capture.reports[0].message, "Parameter vector p_plural_xlated_texts passed in is empty.");
}

TEST_F(TranslationTest, RulesComeFromOverrideThenLocaleThenDefault) {
    Ref<Translation> t;
    t.instantiate();
    // Three distinct forms let each rule's chosen index be read straight from the result.
    t->add_plural_message("x", forms({"a", "b", "c"}));

    t->set_locale("fr"); // n > 1
    EXPECT_EQ(utf8(t->get_plural_message("x", "", 0)), "a");
    t->set_locale("ru"); // three forms
    EXPECT_EQ(t->get_nplurals(), 3);
    EXPECT_EQ(utf8(t->get_plural_message("x", "", 5)), "c");

    // This override sends n = 0 to index 2 and everything else to 0, so 0 yields "c" where fr gave
    // "a".
    t->set_plural_rules_override("nplurals=3; plural=(n==0 ? 2 : 0);");
    EXPECT_EQ(utf8(t->get_plural_message("x", "", 0)), "c");
    // With an override the cached rules survive a locale change.
    t->set_locale("ja");
    EXPECT_EQ(t->get_nplurals(), 3);

    // An unparsable override falls back to the locale's rules.
    {
        ErrorCapture capture;
        t->set_plural_rules_override("nplurals=x; plural=n;");
        // A rule set that fails to parse does not leave the earlier override's three forms in
        // place.
        EXPECT_EQ(t->get_nplurals(), 1); // ja has one form
    }
    t->set_plural_rules_override("");
    t->set_locale("xx"); // no rules known: the two-form default
    EXPECT_EQ(t->get_nplurals(), 2);
}

// "en-us" becomes "en", as in the locale tests, and the @latin modifier becomes a script.
TEST_F(TranslationTest, LocaleIsStandardized) {
    Ref<Translation> t;
    t.instantiate();
    t->set_locale("en-us");
    EXPECT_EQ(utf8(t->get_locale()), "en");
    t->set_locale("sr_RS@latin");
    EXPECT_EQ(utf8(t->get_locale()), "sr_Latn_RS");
}

// The dictionary mixes the shapes a setter may meet: a string key for a context-free message, a
// [context, source] array with a string list of forms, an int value, an empty form list, an int
// key and a one-element array key.
TEST_F(TranslationTest, MessagesPropertyRoundTrip) {
    Ref<Translation> t;
    t.instantiate();
    t->add_message("old", "gone");

    Dictionary messages;
    messages["hello"] = "hallo";
    Array plural_key;
    plural_key.push_back("ctx");
    plural_key.push_back("cat");
    PackedStringArray plural_forms;
    plural_forms.push_back("Katze");
    plural_forms.push_back("Katzen");
    messages[plural_key] = plural_forms;
    messages["number"] = 5;
    Array empty_key;
    empty_key.push_back("");
    empty_key.push_back("nothing");
    messages[empty_key] = Array();
    messages[42] = "ignored";
    Array short_key;
    short_key.push_back("only");
    messages[short_key] = "x";

    ErrorCapture capture;
    // Setting the property replaces the whole catalogue, so the entry added earlier is gone.
    t->set("messages", messages);
    EXPECT_EQ(t->get_message("old"), StringName()); // the catalogue was replaced
    EXPECT_EQ(utf8(t->get_message("hello")), "hallo");
    EXPECT_EQ(utf8(t->get_plural_message("cat", "cats", 2, "ctx")), "Katzen");
    EXPECT_EQ(t->get_message("number"), StringName());
    EXPECT_EQ(t->get_message_count(), 3);
    // The reports are scanned rather than counted, since other skipped entries may report as well.
    bool skipped_empty = false;
    bool warned_key = false;
    for (const ErrorCapture::Report &r : capture.reports) {
        skipped_empty |= r.error == "Condition \"storage_value.is_empty()\" is true. Continuing." &&
                         r.message == "No translated strings for untranslated string 'nothing' with context ''.";
        warned_key |= r.error == "Invalid key type in messages dictionary: int.";
    }
    EXPECT_TRUE(skipped_empty);
    EXPECT_TRUE(warned_key);

    // Written back, every entry takes the [context, source] -> [forms] form.
    const Dictionary written = t->get("messages");
    ASSERT_EQ(written.size(), 3);
    const Array first_key = written.keys()[0];
    ASSERT_EQ(first_key.size(), 2);
    EXPECT_EQ(first_key[0].get_type(), Variant::STRING_NAME);
    EXPECT_EQ(utf8(String(first_key[1])), "hello");
    const Array first_forms = written.values()[0];
    ASSERT_EQ(first_forms.size(), 1);
    EXPECT_EQ(first_forms[0].get_type(), Variant::STRING_NAME);

    Ref<Translation> copy;
    copy.instantiate();
    // Reading the written dictionary back keeps the plural entry. The translated list flattens the
    // forms, so Katze and Katzen count separately and three entries give 4 texts.
    copy->set("messages", written);
    EXPECT_EQ(utf8(copy->get_plural_message("cat", "cats", 1, "ctx")), "Katze");
    EXPECT_EQ(copy->get_translated_message_list().size(), 4);
}

TEST_F(TranslationTest, IncompatibleKeysWarnButAreStored) {
    Ref<Translation> t;
    t.instantiate();
    // Both entries below are stored anyway. An empty source with an empty context gives a warning,
    // and a source containing EOT, the separator of joined keys, gives a report.
    ErrorCapture capture;
    t->add_message("", "header");
    t->add_message(String("a") + char32_t(4) + "b", "x");
    EXPECT_EQ(utf8(t->get_message("")), "header");
    EXPECT_EQ(t->get_message_count(), 2);
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
    EXPECT_EQ(capture.reports[0].error, "Both context and the untranslated string are empty. This may cause issues "
                                        "with the translation system and external tools.");
    EXPECT_NE(capture.reports[1].error.find("Found EOT character (0x04) within untranslated string"),
              std::string::npos);
}
