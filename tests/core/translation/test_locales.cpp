/*
 * Checks the translation server's locale helpers through the fixture's server pointer. It covers
 * standardizing locale strings, scoring how close two locales are, naming locales and sizing the
 * language, script and country tables, plural rule lookup, script support, and conversion of
 * numbers to and from native digits. Each test is table-driven where it can be, with SCOPED_TRACE
 * naming the failing row. The last test installs an ErrorCapture so that the empty-locale calls
 * are checked both for the fallback they return and for the exact error text they report.
 */
#include "translation_fixture.h"

// With defaults false, a row only has its separators, aliases and scripts normalized. With
// defaults true, a likely script and country are also filled in, so "zh" grows to zh_Hans_CN while
// "en_US" is left as it is. The rows show that case is not folded: "en_us" drops to "en" and "EN"
// stays "EN".
TEST_F(TranslationTest, StandardizeLocale) {
    struct Case {
        const char *text;
        // Passed as the second argument of standardize_locale.
        bool defaults;
        const char *expected;
    };
    // A modifier after '@' becomes a script (latin, cyrillic) or a variant (valencia), but only
    // where the rows keep it: fr_FR@valencia loses it. An @ script replaces a script already
    // present, an unknown script and the POSIX variant are dropped, and the empty string stays
    // empty.
    const Case cases[] = {
        {"en-US", false, "en_US"},
        {"en_us", false, "en"},
        {"EN", false, "EN"},
        {"iw_IL", false, "he_IL"},
        {"no_NO", false, "nb_NO"},
        {"C", false, "en"},
        {"pt_BU", false, "pt_MM"},
        {"sr_RS@latin", false, "sr_Latn_RS"},
        {"uz_UZ@cyrillic", false, "uz_Cyrl_UZ"},
        {"sr_Cyrl_RS@latin", false, "sr_Latn_RS"},
        {"ca_ES@valencia", false, "ca_ES_valencia"},
        {"es_ES_tradnl", false, "es_ES_tradnl"},
        {"fr_FR@valencia", false, "fr_FR"},
        {"en_US_POSIX", false, "en_US"},
        {"en_Abcd_US", false, "en_US"},
        {"", false, ""},
        {"a@b@latin", false, "a"},
        {"zh", true, "zh_Hans_CN"},
        {"zh_TW", true, "zh_Hant_TW"},
        {"zh_HK", true, "zh_Hant_HK"},
        {"sr", true, "sr_Cyrl"},
        {"sr_ME", true, "sr_Latn_ME"},
        {"pa", true, "pa_Arab_PK"},
        {"az_IR", true, "az_Arab_IR"},
        {"en_US", true, "en_US"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utf8(server->standardize_locale(c.text, c.defaults)), c.expected);
    }
}

// In the expected scores, identical locales give 10, and so does zh against zh_Hans_CN once
// defaults are filled in. en_US against en_GB gives 4, en against en_US gives 5, a difference only
// in the variant gives 6, and different languages give 0.
TEST_F(TranslationTest, CompareLocales) {
    struct Case {
        const char *a;
        const char *b;
        int score;
    };
    const Case cases[] = {
        {"en", "en", 10},      {"zh", "zh_Hans_CN", 10},   {"en_US", "en_GB", 4}, {"en", "en_US", 5},
        {"zh_TW", "zh_HK", 5}, {"sr_RS", "sr_Latn_RS", 5}, {"de", "fr", 0},       {"ca_ES_valencia", "ca_ES", 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(server->compare_locales(c.a, c.b), c.score);
        EXPECT_EQ(server->compare_locales(c.a, c.b), c.score); // answered from the cache
    }
}

// Known codes resolve to their names joined by ", ", with the script in parentheses. Unknown parts
// such as xx and YY come back as given, and the valencia variant does not appear in the name.
TEST_F(TranslationTest, LocaleNamesAndTables) {
    struct Case {
        const char *locale;
        const char *name;
    };
    const Case cases[] = {
        {"sr_Latn_RS", "Serbian (Latin), Serbia"},
        {"zh_TW", "Chinese, Taiwan"},
        {"xx_YY", "xx, YY"},
        {"ca_ES_valencia", "Catalan, Spain"},
        {"mi", "Māori"},
        {"gwi_AX", "Gwichʼin, Åland Islands"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(utf8(server->get_locale_name(String::utf8(c.locale))), c.name);
    }
    const Vector<String> languages = server->get_all_languages();
    const Vector<String> scripts = server->get_all_scripts();
    const Vector<String> countries = server->get_all_countries();
    // These counts are pinned, so adding or removing any table entry means updating them.
    EXPECT_EQ(languages.size(), 615);
    EXPECT_EQ(scripts.size(), 191);
    EXPECT_EQ(countries.size(), 261);
    // Table order: "nan" keeps its first position, CR stands before CQ.
    EXPECT_EQ(utf8(languages[languages.find("nah") + 1]), "nan");
    EXPECT_EQ(utf8(countries[countries.find("CR") + 1]), "CQ");
    EXPECT_EQ(utf8(server->get_script_name("Nshu")), "Nüshu");
    EXPECT_EQ(utf8(server->get_country_name("US")), "United States of America");
    // An unknown language code comes back as the code itself.
    EXPECT_EQ(utf8(server->get_language_name("zz")), "zz");
}

// pt_BR has a rule of its own, while pt_PT gives the same text as bare pt. en-US gets en's rules,
// and an unknown language yields an empty string instead of a default.
TEST_F(TranslationTest, PluralRulesAndScripts) {
    EXPECT_EQ(utf8(server->get_plural_rules("pt_BR")), "nplurals=2; plural=(n > 1);");
    EXPECT_EQ(utf8(server->get_plural_rules("pt_PT")), "nplurals=2; plural=(n != 1);");
    EXPECT_EQ(utf8(server->get_plural_rules("pt")), "nplurals=2; plural=(n != 1);");
    EXPECT_EQ(server->get_plural_rules("en-US"), server->get_plural_rules("en"));
    EXPECT_EQ(utf8(server->get_plural_rules("xx")), "");

    struct Case {
        const char *locale;
        const char *script;
        bool supported;
    };
    // The row with the unknown locale xx and an empty script expects true.
    const Case cases[] = {
        {"sr", "Latn", true}, {"en", "Cyrl", false}, {"ja", "Jpan", true}, {"gom", "Deva", true}, {"xx", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.script);
        EXPECT_EQ(server->is_script_suppored_by_locale(c.locale, c.script), c.supported);
    }
}

// The expectations are written as code points. The Arabic result replaces every digit and the
// decimal point, and parse_number maps it back to "12.5". In the Bengali row the ',' of "1,5"
// comes out as '.'. The exponent 'e' turns into two letters and also parses back.
TEST_F(TranslationTest, NativeDigits) {
    const String arabic = code_points({0x661, 0x662, 0x66B, 0x665});
    EXPECT_EQ(server->format_number("12.5", "ar"), arabic);
    EXPECT_EQ(utf8(server->parse_number(arabic, "ar")), "12.5");
    EXPECT_EQ(server->format_number("1,5", "bn"), code_points({0x9E7, '.', 0x9EB}));
    EXPECT_EQ(server->format_number("1e5", "ar"), code_points({0x661, 0x627, 0x633, 0x665}));
    EXPECT_EQ(utf8(server->parse_number(code_points({0x661, 0x627, 0x633, 0x665}), "ar")), "1e5");
    // ar-EG expects plain ASCII "12.5", so the result depends on the full locale and not just on
    // the language.
    EXPECT_EQ(utf8(server->format_number("12.5", "ar-EG")), "12.5");
    EXPECT_EQ(server->get_percent_sign("fa"), code_points({0x66A}));
    EXPECT_EQ(utf8(server->get_percent_sign("en")), "%");
    // Digits beyond the basic plane round-trip too.
    EXPECT_EQ(utf8(server->parse_number(server->format_number("9.0", "ccp"), "ccp")), "9.0");

    // The capture starts only after the successful calls, so exactly the two empty-locale calls
    // below must report. Each still returns its fallback: the input string or "%".
    ErrorCapture capture;
    EXPECT_EQ(utf8(server->format_number("7", "")), "7");
    EXPECT_EQ(utf8(server->get_percent_sign("")), "%");
    EXPECT_EQ(capture.reports.size(), 2u);
    EXPECT_TRUE(capture.has_error("Condition \"p_locale.is_empty()\" is true. Returning: p_string"));
    EXPECT_TRUE(capture.has_error("Condition \"p_locale.is_empty()\" is true. Returning: \"%\""));
}
