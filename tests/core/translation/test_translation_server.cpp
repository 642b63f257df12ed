/*
 * Tests TranslationServer inside the TranslationTest fixture. It covers the starting state, locale
 * changes and the notifications they send to the main loop, and what setup reads from the project
 * settings. Further tests cover named domains, the tool locale, loading project translations,
 * ResourceLoader's view of the locale and Object translation through domains. The static hook
 * reload_translation_remaps_func points at count_remap_reload only inside the test that installs
 * it, which resets it to nullptr afterwards.
 */
#include "core/io/resource_loader.h"
#include "translation_fixture.h"

namespace {

// Reset by the test that installs count_remap_reload, since it outlives each fixture.
int remap_reloads = 0;
void count_remap_reload() {
    remap_reloads++;
}

} // namespace

TEST_F(TranslationTest, ServerStartsInEnglishWithTheMainDomain) {
    EXPECT_EQ(TranslationServer::get_singleton(), server);
    EXPECT_EQ(utf8(server->get_locale()), "en");
    EXPECT_EQ(utf8(server->get_fallback_locale()), "");
    EXPECT_TRUE(server->has_domain(StringName()));
    EXPECT_EQ(server->get_or_add_domain(StringName()), server->get_main_domain());
    EXPECT_EQ(utf8(server->get_tool_locale()), ""); // the fallback, empty before setup
}

// "en-US" is stored as "en_US". Setting the same locale again sends no second notification. An
// empty locale is refused with an error and leaves both the locale and the count unchanged.
TEST_F(TranslationTest, LocaleChangesNotifyTheMainLoopOnce) {
    remap_reloads = 0;
    // The hook is static and persists across tests, so it is installed here and cleared at the
    // end.
    TranslationServer::reload_translation_remaps_func = &count_remap_reload;
    server->set_locale("en-US");
    EXPECT_EQ(utf8(server->get_locale()), "en_US");
    EXPECT_EQ(loop->translation_changes, 1);
    server->set_locale("en_US");
    EXPECT_EQ(loop->translation_changes, 1);
    {
        ErrorCapture capture;
        server->set_locale("");
        EXPECT_EQ(capture.single_error(), "Condition \"p_locale.is_empty()\" is true.");
        EXPECT_EQ(capture.reports[0].message, "Locale cannot be an empty string.");
    }
    EXPECT_EQ(utf8(server->get_locale()), "en_US");
    EXPECT_EQ(loop->translation_changes, 1);

    // Pseudolocalization notifies on every call, changed or not.
    server->set_pseudolocalization_enabled(true);
    server->set_pseudolocalization_enabled(true);
    // One from the first set_locale plus one for each pseudolocalization call gives 3.
    EXPECT_EQ(loop->translation_changes, 3);
    // The remap hook ran on the same three occasions as the notifications.
    EXPECT_EQ(remap_reloads, 3);
    // Cleared so later tests do not call count_remap_reload.
    TranslationServer::reload_translation_remaps_func = nullptr;
}

// setup trims "  fr  " to "fr" and keeps the fallback exactly as given ("en-US"). It copies the
// pseudolocalization prefix and ratio onto the main domain.
TEST_F(TranslationTest, SetupReadsTheSettings) {
    settings->set_setting("internationalization/locale/test", "  fr  ");
    settings->set_setting("internationalization/locale/fallback", "en-US");
    settings->set_setting("internationalization/pseudolocalization/prefix", "<<");
    settings->set_setting("internationalization/pseudolocalization/expansion_ratio", 0.5);
    server->setup();
    EXPECT_EQ(utf8(server->get_locale()), "fr");
    EXPECT_EQ(utf8(server->get_fallback_locale()), "en-US");
    const Ref<TranslationDomain> &main = server->get_main_domain();
    EXPECT_EQ(utf8(main->get_pseudolocalization_prefix()), "<<");
    EXPECT_FLOAT_EQ(main->get_pseudolocalization_expansion_ratio(), 0.5f);
    // These two settings were never set, so their default values show here: disabled, and
    // placeholder skipping on.
    EXPECT_FALSE(main->is_pseudolocalization_enabled());
    EXPECT_TRUE(main->is_pseudolocalization_skip_placeholders_enabled());

    settings->set_setting("internationalization/pseudolocalization/suffix", ">>");
    settings->set_setting("internationalization/pseudolocalization/use_pseudolocalization", true);
    const int before = loop->translation_changes;
    // Reload picks up the new suffix and sends exactly one notification.
    server->reload_pseudolocalization();
    EXPECT_EQ(utf8(main->get_pseudolocalization_suffix()), ">>");
    // The enabling setting itself is not read on reload.
    EXPECT_FALSE(main->is_pseudolocalization_enabled());
    EXPECT_EQ(loop->translation_changes, before + 1);
}

// get_or_add_domain returns the existing domain for a known name. After remove_domain, the same
// name yields a new domain. The main domain, named by an empty StringName, cannot be removed.
TEST_F(TranslationTest, NamedDomains) {
    const Ref<TranslationDomain> menus = server->get_or_add_domain("menus");
    EXPECT_EQ(server->get_or_add_domain("menus"), menus);
    EXPECT_TRUE(server->has_domain("menus"));
    server->remove_domain("menus");
    EXPECT_FALSE(server->has_domain("menus"));
    EXPECT_NE(server->get_or_add_domain("menus"), menus);

    ErrorCapture capture;
    server->remove_domain(StringName());
    EXPECT_EQ(capture.single_error(), "Condition \"p_domain == StringName()\" is true.");
    EXPECT_EQ(capture.reports[0].message, "Cannot remove main translation domain.");
    EXPECT_TRUE(server->has_domain(StringName()));
}

// After setup the test locale de_AT matches its translation exactly. For plain "de" the result is
// de_CH of the two loaded. With no French translation it gives "en".
TEST_F(TranslationTest, ToolLocale) {
    server->add_translation(make_translation("de_AT"));
    server->add_translation(make_translation("de_CH"));
    settings->set_setting("internationalization/locale/test", "de_AT");
    server->setup();
    EXPECT_EQ(utf8(server->get_tool_locale()), "de_AT");
    server->set_locale("de");
    EXPECT_EQ(utf8(server->get_tool_locale()), "de_CH");
    server->set_locale("fr");
    EXPECT_EQ(utf8(server->get_tool_locale()), "en");
}

// Only entries that load as a Translation are added: the texture and the missing path are skipped.
// The domain's earlier ja translation does not survive the load.
TEST_F(TranslationTest, ProjectTranslationsLoadOnlyTranslations) {
    Ref<Translation> french = make_translation("fr");
    french->add_message("Hello", "Bonjour");
    french->set_path("res://fr.translation");
    Ref<Resource> texture;
    texture.instantiate();
    texture->set_path("res://texture.res");
    server->get_main_domain()->add_translation(make_translation("ja")); // emptied by the load

    PackedStringArray paths;
    paths.push_back("res://fr.translation");
    paths.push_back("res://texture.res");
    paths.push_back("res://missing.translation");
    settings->set_setting("internationalization/locale/translations", paths);
    server->load_project_translations(server->get_main_domain());
    const TypedArray<Translation> loaded = server->get_translations();
    ASSERT_EQ(loaded.size(), 1);
    // The loaded entry is the very object registered under that path, not a copy.
    EXPECT_EQ(Object::cast_to<Translation>(loaded[0]), french.ptr());

    server->set_locale("fr");
    EXPECT_EQ(utf8(server->translate("Hello")), "Bonjour");
    // RTR gives the same result as the server's translate.
    EXPECT_EQ(utf8(RTR("Hello")), "Bonjour");
}

TEST_F(TranslationTest, ResourceRemapsFollowTheServersLocale) {
    server->set_locale("pt_BR");
    EXPECT_EQ(utf8(ResourceLoader::get_locale()), "pt_BR");
    // ResourceLoader gives the same score as the server, and pt_BR against pt scores above zero.
    EXPECT_EQ(ResourceLoader::compare_locales("pt_BR", "pt"), server->compare_locales("pt_BR", "pt"));
    EXPECT_GT(ResourceLoader::compare_locales("pt_BR", "pt"), 0);
}

// An Object translates through the main domain until a domain is named. Its locale is the named
// domain's override if set, otherwise the server's. With message translation off, tr returns the
// source and tr_n chooses by count.
TEST_F(TranslationTest, ObjectsTranslateThroughTheirDomain) {
    Ref<Translation> french = make_translation("fr");
    french->add_message("Open", "Ouvrir");
    Vector<String> forms;
    forms.push_back("fichier");
    forms.push_back("fichiers");
    french->add_plural_message("file", forms);
    server->add_translation(french);
    Ref<Translation> menu_french = make_translation("fr");
    menu_french->add_message("Open", "Ouvrir le menu");
    server->get_or_add_domain("menus")->add_translation(menu_french);
    server->set_locale("fr");

    Object *object = memnew(Object);
    EXPECT_EQ(utf8(object->tr("Open")), "Ouvrir");
    EXPECT_EQ(utf8(object->tr_n("file", "files", 3)), "fichiers");

    object->set_translation_domain("menus");
    EXPECT_EQ(utf8(object->tr("Open")), "Ouvrir le menu");

    // Through the bound methods, as scripts call them.
    object->set_translation_domain(StringName());
    Callable::CallError error;
    const Variant message = StringName("Open");
    const Variant *args[] = {&message};
    // Calls the bound "tr" by name with a Variant argument, as scripts do, and gets the
    // main-domain translation.
    EXPECT_EQ(utf8(String(object->callp("tr", args, 1, error))), "Ouvrir");

    // The locale shown: the domain's override when it has one, else the server's.
    EXPECT_EQ(utf8(object->_get_locale()), "fr");
    object->set_translation_domain("menus");
    EXPECT_EQ(utf8(object->_get_locale()), "fr");
    server->get_or_add_domain("menus")->set_locale_override("de");
    EXPECT_EQ(utf8(object->_get_locale()), "de");
    object->set_translation_domain("unknown");
    // An unknown domain name falls back to the server's locale.
    EXPECT_EQ(utf8(object->_get_locale()), "fr");
    object->set_translation_domain(StringName());

    object->set_message_translation(false);
    EXPECT_EQ(utf8(object->tr("Open")), "Open");
    EXPECT_EQ(utf8(object->tr_n("file", "files", 1)), "file");
    // With translation off, only n == 1 gives the singular, so 0 takes the plural source.
    EXPECT_EQ(utf8(object->tr_n("file", "files", 0)), "files");
    memdelete(object);
}
