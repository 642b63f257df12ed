/*
 * Tests TranslationDomain: choosing among its translations for a locale, falling back to the
 * server's fallback locale, being switched off, keeping its member set, and pseudolocalization.
 * Members are built with the fixture's make_translation or the local with_message helper. A
 * per-domain locale override or the server locale picks the target locale. Expectations cover
 * tie-breaking between equal matches, null and empty input, and each pseudolocalization option on
 * its own.
 */
#include "translation_fixture.h"

namespace {

// Sets the locale before adding the single message; set_locale standardizes the locale.
Ref<Translation> with_message(const String &p_locale, const char *p_source, const char *p_text) {
    Ref<Translation> t;
    t.instantiate();
    t->set_locale(p_locale);
    t->add_message(p_source, p_text);
    return t;
}

} // namespace

// A member counts only if it holds the message. An exact locale beats a partial one in either
// order. Among equal exact matches the earlier member wins, and among equal partial matches the
// later one does. A weaker match that has the message beats a better one without it, and with no
// match translate returns the source.
TEST_F(TranslationTest, DomainPicksTheBestMatchThatHasTheMessage) {
    struct Case {
        const char *name;
        const char *current;
        // A null text adds the member without the message.
        std::vector<std::pair<const char *, const char *>> members; // locale, text (null: no message)
        const char *expected;
    };
    const Case cases[] = {
        {"identical beats partial, partial first", "de_AT", {{"de", "partial"}, {"de_AT", "exact"}}, "exact"},
        {"identical beats partial, identical first", "de_AT", {{"de_AT", "exact"}, {"de", "partial"}}, "exact"},
        {"same identical locale: earlier wins", "de_AT", {{"de_AT", "first"}, {"de_AT", "second"}}, "first"},
        {"same partial locale: later wins", "de", {{"de_AT", "first"}, {"de_AT", "second"}}, "second"},
        {"better match without the message", "de_AT", {{"de_CH", "weak"}, {"de_AT", nullptr}}, "weak"},
        {"no match: source text", "fr", {{"de", "x"}}, "msg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Ref<TranslationDomain> domain;
        domain.instantiate();
        for (const auto &member : c.members) {
            Ref<Translation> t = make_translation(member.first);
            if (member.second) {
                t->add_message("msg", member.second);
            }
            domain->add_translation(t);
        }
        // The override replaces the server locale for this domain's lookups.
        domain->set_locale_override(c.current);
        EXPECT_EQ(utf8(domain->translate("msg")), c.expected);
    }
}

TEST_F(TranslationTest, DomainFallsBackAndCanBeSwitchedOff) {
    Ref<TranslationDomain> domain;
    domain.instantiate();
    domain->add_translation(with_message("en", "msg", "english"));
    Ref<Translation> plural = make_translation("en");
    Vector<String> forms;
    forms.push_back("one item");
    forms.push_back("many items");
    plural->add_plural_message("item", forms);
    domain->add_translation(plural);

    server->set_locale("fr");
    // The fallback is empty until the settings are read: nothing to fall back to.
    EXPECT_EQ(utf8(domain->translate("msg")), "msg");
    server->setup(); // the fallback setting defaults to "en"
    // Set again after setup so that the target locale is fr for the checks below.
    server->set_locale("fr");
    EXPECT_EQ(utf8(domain->translate("msg")), "english");
    EXPECT_EQ(utf8(domain->translate_plural("item", "items", 3)), "many items");

    // While the domain is disabled, sources come back unchanged even with pseudolocalization on.
    // translate_plural returns the singular source only for n = 1 and the plural source otherwise,
    // 0 included.
    domain->set_enabled(false);
    domain->set_pseudolocalization_enabled(true);
    EXPECT_EQ(utf8(domain->translate("msg")), "msg");
    EXPECT_EQ(utf8(domain->translate_plural("item", "items", 1)), "item");
    EXPECT_EQ(utf8(domain->translate_plural("item", "items", 0)), "items");
    EXPECT_EQ(utf8(domain->translate_plural("item", "items", 2)), "items");

    // Plural translations are never pseudolocalized.
    domain->set_enabled(true);
    EXPECT_EQ(utf8(domain->translate_plural("item", "items", 2)), "many items");
    // translate, unlike translate_plural, runs "english" through pseudolocalization with the
    // default options, which bracket the text and swap letters for accented ones.
    EXPECT_EQ(utf8(domain->translate("msg")), "[\u00E9\u1F75\u01F5\u0142\u00ED\u0161h\u0300]");
}

// Adding a a second time still leaves three members. After a is removed, only fr and de_AT remain,
// so "de" matches de_AT partially but not exactly, and de_AT is listed first among the loaded
// locales.
TEST_F(TranslationTest, DomainSetKeepsOrderAndRefusesNull) {
    Ref<TranslationDomain> domain;
    domain.instantiate();
    Ref<Translation> a = make_translation("de");
    Ref<Translation> b = make_translation("fr");
    Ref<Translation> c = make_translation("de_AT");
    domain->add_translation(a);
    domain->add_translation(b);
    domain->add_translation(c);
    domain->add_translation(a);
    EXPECT_EQ(domain->get_translations().size(), 3u);
    domain->remove_translation(a);
    const TypedArray<Translation> members = domain->get_translations_bind();
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(Object::cast_to<Translation>(members[0]), c.ptr());

    EXPECT_EQ(domain->find_translations("de", false).size(), 1u);
    EXPECT_EQ(domain->find_translations("de", true).size(), 0u);
    EXPECT_TRUE(domain->has_translation_for_locale("de", false));
    EXPECT_EQ(domain->get_translation_object("de_AT"), c);
    EXPECT_TRUE(domain->get_translation_object("ja").is_null());
    const Vector<String> locales = domain->get_loaded_locales();
    ASSERT_EQ(locales.size(), 2);
    EXPECT_EQ(utf8(locales[0]), "de_AT");

    ErrorCapture capture;
    // A null translation is refused with a report and is not added.
    domain->add_translation(Ref<Translation>());
    EXPECT_EQ(capture.single_error(), "Condition \"p_translation.is_null()\" is true.");
    EXPECT_EQ(capture.reports[0].message, "Invalid translation provided.");

    // The override is standardized like a locale, and an empty override stays empty.
    domain->set_locale_override("en-US");
    EXPECT_EQ(utf8(domain->get_locale_override()), "en_US");
    domain->set_locale_override("");
    EXPECT_EQ(utf8(domain->get_locale_override()), "");
}

// Each row sets all six options. A placeholder is '%' plus the next character and is left alone
// when skipping is on, so the override keeps "%d" and stars out the three characters on each side.
// Padding follows the source length: 10 characters at 0.5 give two underscores per side, while 3
// characters give none. Fake bidi wraps each run between placeholders and newlines in the pair of
// code points shown.
TEST_F(TranslationTest, Pseudolocalization) {
    struct Case {
        const char *name;
        bool accents, double_vowels, fake_bidi, override_text, skip;
        float ratio;
        String input;
        String expected;
    };
    const Case cases[] = {
        {"defaults", true, false, false, false, true, 0.0f, "Hello %s",
         code_points({'[', 0x124, 0xE9, 0x142, 0x142, 0xF4, ' ', '%', 's', ']'})},
        {"placeholders not skipped", true, false, false, false, false, 0.0f, "%s", code_points({'[', '%', 0x161, ']'})},
        {"override", false, false, false, true, true, 0.0f, "ab %d\ncd", "[***%d***]"},
        {"double vowels, padding from the source length", false, true, false, false, true, 0.5f, "aeiouAEIOU",
         "[__aaeeiioouuAAEEIIOOUU__]"},
        {"fake bidi", false, false, true, false, true, 0.0f, "a\nb",
         code_points({'[', 0x202E, 'a', 0x202C, '\n', 0x202E, 'b', 0x202C, ']'})},
        {"fake bidi around a placeholder", false, false, true, false, true, 0.0f, "x%dy",
         code_points({'[', 0x202E, 'x', 0x202C, '%', 'd', 0x202E, 'y', 0x202C, ']'})},
        {"short text gets no padding", false, false, false, false, true, 0.5f, "abc", "[abc]"},
        {"negative ratio pads nothing", false, false, false, false, true, -2.0f, "abc", "[abc]"},
        {"percent at the end is no placeholder", false, false, false, true, true, 0.0f, "a%", "[**]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Ref<TranslationDomain> domain;
        domain.instantiate();
        domain->set_pseudolocalization_accents_enabled(c.accents);
        domain->set_pseudolocalization_double_vowels_enabled(c.double_vowels);
        domain->set_pseudolocalization_fake_bidi_enabled(c.fake_bidi);
        domain->set_pseudolocalization_override_enabled(c.override_text);
        domain->set_pseudolocalization_skip_placeholders_enabled(c.skip);
        domain->set_pseudolocalization_expansion_ratio(c.ratio);
        ErrorCapture capture; // a negative ratio reports through String::repeat
        EXPECT_EQ(utf8(domain->pseudolocalize(StringName(c.input))), utf8(c.expected));
    }
    Ref<TranslationDomain> domain;
    domain.instantiate();
    // An empty StringName stays empty, without brackets.
    EXPECT_EQ(domain->pseudolocalize(StringName()), StringName());
    // Every letter has an accented stand-in; two-code-point ones lengthen the text.
    EXPECT_EQ(TranslationDomain::_get_accented_version('1'), nullptr);
    EXPECT_EQ(String(domain->pseudolocalize("d")).length(), 4);
}
