/*
 * Tests ResourceSaver's registry of format savers. It covers how a saver is chosen for a path, how
 * a failure falls through to later savers, path handling around a save, script-backed savers, the
 * registry's limits, set_uid, and custom savers loaded from script paths. RecordingSaver is a
 * native saver whose extension and return codes a test sets; it records each save and uid call.
 * ResourceSaverTest counts the engine's savers at setup, and its add helper mirrors each
 * registration in registered at the same front or back position, so TearDown removes exactly the
 * savers the test still has in the registry. tres_script builds a MethodTableScript whose methods
 * map supplies the script overrides.
 */
#include "method_table_script.h"
#include "resource_files_fixture.h"

#include "core/io/resource_saver.h"

#include <vector>

namespace {

// A native saver that accepts resources by extension and records each save.
class RecordingSaver : public ResourceFormatSaver {
    ZYCLASS(RecordingSaver, ResourceFormatSaver);

public:
    // The single extension this saver lists; the registry matches it against the path's extension.
    String extension = "rec";
    // Returned by save, so a test can make this saver fail and watch the search move on.
    Error result = OK;
    // Returned by set_uid; the default error means this saver did not handle the path.
    Error uid_result = ERR_FILE_UNRECOGNIZED;
    std::vector<std::string> saved;        // the paths passed in
    std::vector<std::string> carried_path; // the resource's path during each save
    // Each uid passed to set_uid, in call order.
    std::vector<int64_t> uids;

    Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) override {
        saved.push_back(resource_files_text(p_path));
        carried_path.push_back(resource_files_text(p_resource->get_path()));
        return result;
    }
    Error set_uid(const String &p_path, int64_t p_uid) override {
        uids.push_back(p_uid);
        return uid_result;
    }
    // Accepts any resource, so only the extension decides whether this saver is picked.
    bool recognize(const Ref<Resource> &p_resource) const override { return true; }
    void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override {
        p_extensions->push_back(extension);
    }
};

class ResourceSaverTest : public ResourceFilesTest {
protected:
    // Savers the test added, in registry order; TearDown removes them starting from the back.
    std::vector<Ref<ResourceFormatSaver>> registered;
    // The savers the engine registers itself come first.
    int core_savers = 0;

    void SetUp() override {
        ResourceFilesTest::SetUp();
        // Read before the test adds anything, so the counts checked later are relative to the
        // engine's own savers.
        core_savers = ResourceSaver::get_saver_count();
        ClassDB::register_class<RecordingSaver>();
        register_method_table_script();
    }

    void TearDown() override {
        // Removing an absent saver reports an error, so registered must hold only savers that are
        // still in the registry.
        while (!registered.empty()) {
            ResourceSaver::remove_resource_format_saver(registered.back());
            registered.pop_back();
        }
        ResourceFilesTest::TearDown();
    }

    // Inserting at the front of registered mirrors the registry order, so savers added at the
    // front are removed last.
    template <typename T>
    Ref<T> add(Ref<T> p_saver, bool p_at_front = false) {
        ResourceSaver::add_resource_format_saver(p_saver, p_at_front);
        if (p_at_front) {
            registered.insert(registered.begin(), p_saver);
        } else {
            registered.push_back(p_saver);
        }
        return p_saver;
    }

    Ref<RecordingSaver> add_recording(const char *p_extension, bool p_at_front = false) {
        Ref<RecordingSaver> saver;
        saver.instantiate();
        saver->extension = p_extension;
        return add(saver, p_at_front);
    }

    // A script saver that recognises every resource and lists the given
    // extension, without "_save".
    Ref<MethodTableScript> tres_script() {
        Ref<MethodTableScript> script;
        script.instantiate();
        script->base_type = "ResourceFormatSaver";
        // Each entry receives the object, the argument pointers and their count, and returns the
        // call's Variant result.
        script->methods["_recognize"] = [](Object *, const Variant **, int) { return Variant(true); };
        script->methods["_get_recognized_extensions"] = [](Object *, const Variant **, int) {
            PackedStringArray extensions;
            extensions.push_back("tres");
            return Variant(extensions);
        };
        return script;
    }

    // An empty argument leaves the resource without a path, which the empty-path refusal tests
    // need.
    static Ref<Resource> make_resource(const String &p_path = String()) {
        Ref<Resource> resource;
        resource.instantiate();
        if (!p_path.is_empty()) {
            resource->set_path(p_path);
        }
        return resource;
    }
};

TEST_F(ResourceSaverTest, SaverIsChosenByRecognitionAndExtension) {
    Ref<RecordingSaver> rec = add_recording("rec");
    Ref<RecordingSaver> other = add_recording("other");
    const Ref<Resource> resource = make_resource();

    // Extension matching ignores case: "REC" reaches the "rec" saver.
    EXPECT_EQ(ResourceSaver::save(resource, "user://a.REC"), OK);
    EXPECT_EQ(ResourceSaver::save(resource, "user://b.other"), OK);
    // No saver lists "png" for this resource, so the save is refused as unrecognised.
    EXPECT_EQ(ResourceSaver::save(resource, "user://c.png"), ERR_FILE_UNRECOGNIZED);
    EXPECT_EQ(rec->saved, (std::vector<std::string>{"user://a.REC"}));
    EXPECT_EQ(other->saved, (std::vector<std::string>{"user://b.other"}));

    // A failing saver does not stop the search; the last error is returned.
    Ref<RecordingSaver> second = add_recording("rec");
    // rec fails first; then second, which lists the same extension, saves, and the call returns
    // OK.
    rec->result = ERR_FILE_CANT_WRITE;
    EXPECT_EQ(ResourceSaver::save(resource, "user://d.rec"), OK);
    EXPECT_EQ(second->saved, (std::vector<std::string>{"user://d.rec"}));
    second->result = ERR_FILE_NO_PERMISSION;
    // With both failing, the error of the last saver asked comes back.
    EXPECT_EQ(ResourceSaver::save(resource, "user://e.rec"), ERR_FILE_NO_PERMISSION);

    // At the front, a saver is asked first.
    Ref<RecordingSaver> front = add_recording("rec", true);
    // front sits at the head of the registry, so it receives the save.
    EXPECT_EQ(ResourceSaver::save(resource, "user://f.rec"), OK);
    EXPECT_EQ(front->saved, (std::vector<std::string>{"user://f.rec"}));

    List<String> extensions;
    ResourceSaver::get_recognized_extensions(resource, &extensions);
    std::vector<std::string> listed;
    for (const String &extension : extensions) {
        listed.push_back(resource_files_text(extension));
    }
    // Only the test's savers list anything for this resource, in registry order: front, rec,
    // other, second.
    EXPECT_EQ(listed, (std::vector<std::string>{"rec", "rec", "other", "rec"}));
}

TEST_F(ResourceSaverTest, PathOfTheSave) {
    Ref<RecordingSaver> rec = add_recording("rec");
    // Static because the callback is a lambda without captures; cleared because it outlives the
    // test.
    static std::vector<std::string> callback_paths;
    callback_paths.clear();
    ResourceSaver::set_save_callback(
        [](Ref<Resource>, const String &p_path) { callback_paths.push_back(resource_files_text(p_path)); });

    // An empty path falls back to the resource's own one.
    EXPECT_EQ(ResourceSaver::save(make_resource("res://own.rec")), OK);
    EXPECT_EQ(rec->saved.back(), "res://own.rec");

    // Both empty: refused before any saver is asked.
    {
        ErrorCapture capture;
        // A null resource is refused too, and the reports arrive in call order.
        EXPECT_EQ(ResourceSaver::save(make_resource()), ERR_INVALID_PARAMETER);
        EXPECT_EQ(ResourceSaver::save(Ref<Resource>(), "res://x.rec"), ERR_INVALID_PARAMETER);
        ASSERT_EQ(capture.reports.size(), 2u);
        EXPECT_EQ(capture.reports[0].message, "Can't save resource to empty path. Provide non-empty path or a "
                                              "Resource with non-empty resource_path.");
        EXPECT_EQ(capture.reports[1].error, "Required object \"rp_resource\" is null.");
        EXPECT_EQ(capture.reports[1].message, "Can't save empty resource to path 'res://x.rec'.");
    }
    // Still one save, so neither refusal reached a saver.
    EXPECT_EQ(rec->saved.size(), 1u);

    // With FLAG_CHANGE_PATH the saver sees the local path; afterwards the old one is back.
    const Ref<Resource> resource = make_resource("res://before.rec");
    const String absolute = path("project/sub/../moved.rec");
    EXPECT_EQ(ResourceSaver::save(resource, absolute, ResourceSaver::FLAG_CHANGE_PATH), OK);
    // During the save the resource carries the local path, while the saver gets the path exactly
    // as passed.
    EXPECT_EQ(rec->carried_path.back(), "res://moved.rec");
    EXPECT_EQ(rec->saved.back(), resource_files_text(absolute));
    // The original path is restored once the save returns.
    EXPECT_EQ(resource_files_text(resource->get_path()), "res://before.rec");

    // The callback hears only of saves to "res://".
    EXPECT_EQ(ResourceSaver::save(resource, "user://elsewhere.rec"), OK);
    EXPECT_EQ(callback_paths, (std::vector<std::string>{"res://own.rec"}));
    // Cleared so later saves do not push into the static vector.
    ResourceSaver::set_save_callback(nullptr);
}

TEST_F(ResourceSaverTest, ScriptSaverOverrides) {
    Ref<ResourceFormatSaver> scripted;
    scripted.instantiate();
    scripted->set_script(tres_script());
    add(scripted);
    Ref<RecordingSaver> fallback = add_recording("tres");
    const Ref<Resource> resource = make_resource();

    // Recognition by path uses the script's extension list and ignores case.
    EXPECT_TRUE(scripted->recognize_path(resource, "res://a.tres"));
    EXPECT_TRUE(scripted->recognize_path(resource, "res://a.TRES"));
    EXPECT_FALSE(scripted->recognize_path(resource, "res://a.res"));
    // Without a "_save" method, a save through this saver fails with ERR_METHOD_NOT_FOUND.
    EXPECT_EQ(scripted->save(resource, "res://a.tres", 0), ERR_METHOD_NOT_FOUND);
    // With no "_set_uid" either, it reports the path as unrecognised.
    EXPECT_EQ(scripted->set_uid("res://a.tres", 3), ERR_FILE_UNRECOGNIZED);

    // Its missing "_save" fails its attempt and the next accepting saver runs.
    EXPECT_EQ(ResourceSaver::save(resource, "res://a.tres"), OK);
    EXPECT_EQ(fallback->saved, (std::vector<std::string>{"res://a.tres"}));

    // Without any script the base saver accepts nothing.
    Ref<ResourceFormatSaver> bare;
    bare.instantiate();
    // With no script, recognition is false and no extensions are listed.
    EXPECT_FALSE(bare->recognize(resource));
    List<String> none;
    bare->get_recognized_extensions(resource, &none);
    EXPECT_TRUE(none.is_empty());
}

TEST_F(ResourceSaverTest, RegistryLimitsAndRefusals) {
    Ref<RecordingSaver> kept = add_recording("rec");
    {
        ErrorCapture capture;
        Ref<RecordingSaver> stranger;
        stranger.instantiate();
        // Neither call changes the registry, and each leaves one report.
        ResourceSaver::remove_resource_format_saver(stranger);
        ResourceSaver::add_resource_format_saver(Ref<ResourceFormatSaver>());
        ASSERT_EQ(capture.reports.size(), 2u);
        EXPECT_NE(capture.reports[0].error.find("i >= saver_count"), std::string::npos);
        EXPECT_EQ(capture.reports[1].message, "It's not a reference to a valid ResourceFormatSaver object.");
    }
    // Only kept was added.
    EXPECT_EQ(ResourceSaver::get_saver_count(), core_savers + 1);

    while (ResourceSaver::get_saver_count() < ResourceSaver::MAX_SAVERS) {
        // Each add also lands in registered, so TearDown removes kept once per slot it took.
        add(kept); // the same saver may take several slots
    }
    // The registry stops at MAX_SAVERS, which the test expects to be 64.
    EXPECT_EQ(ResourceSaver::get_saver_count(), 64);
    {
        ErrorCapture capture;
        Ref<RecordingSaver> extra;
        extra.instantiate();
        // Adding at the front is refused as well once the registry is full, with one report.
        ResourceSaver::add_resource_format_saver(extra, true);
        EXPECT_NE(capture.single_error().find("saver_count >= MAX_SAVERS"), std::string::npos);
    }
    EXPECT_EQ(ResourceSaver::get_saver_count(), 64);
    // No registered saver gives this path an id, so -1 comes back even with the second argument
    // true.
    EXPECT_EQ(ResourceSaver::get_resource_id_for_path("res://any.rec", true), -1);
}

TEST_F(ResourceSaverTest, SetUidAsksEverySaverInOrder) {
    {
        ErrorCapture capture;
        // An empty path is refused before any saver is asked.
        EXPECT_EQ(ResourceSaver::set_uid("", 5), ERR_INVALID_PARAMETER);
        EXPECT_EQ(capture.reports.at(0).message, "Can't update UID to empty path. Provide non-empty path.");
    }
    // No saver yet handles this path, so the call reports it as unrecognised.
    EXPECT_EQ(ResourceSaver::set_uid("res://a.rec", 5), ERR_FILE_UNRECOGNIZED);

    Ref<RecordingSaver> first = add_recording("rec");
    Ref<RecordingSaver> second = add_recording("other");
    Ref<RecordingSaver> third = add_recording("other");
    first->uid_result = ERR_FILE_CANT_OPEN;
    second->uid_result = ERR_FILE_CORRUPT;
    third->uid_result = ERR_FILE_CORRUPT;
    // All three fail and each is asked, even though second and third list "other"; the last error
    // comes back.
    EXPECT_EQ(ResourceSaver::set_uid("res://a.rec", 5), ERR_FILE_CORRUPT);
    second->uid_result = OK;
    // second succeeds, so third is not asked, as its uid list shows.
    EXPECT_EQ(ResourceSaver::set_uid("res://a.rec", 6), OK);
    EXPECT_EQ(first->uids, (std::vector<int64_t>{5, 6}));
    EXPECT_EQ(second->uids, (std::vector<int64_t>{5, 6}));
    EXPECT_EQ(third->uids, (std::vector<int64_t>{5}));
}

TEST_F(ResourceSaverTest, CustomScriptSavers) {
    Ref<MethodTableScript> script = tres_script();
    // This path is what add_custom_resource_format_saver is given to find the script.
    script->set_path("res://savers/tres_saver.ts");
    Ref<MethodTableScript> wrong_base = tres_script();
    wrong_base->base_type = "RefCounted";
    wrong_base->set_path("res://savers/not_a_saver.ts");
    Ref<Resource> not_script = make_resource("res://savers/plain.res");

    EXPECT_TRUE(ResourceSaver::add_custom_resource_format_saver("res://savers/tres_saver.ts"));
    // A second add for the same script path is refused and leaves one saver.
    EXPECT_FALSE(ResourceSaver::add_custom_resource_format_saver("res://savers/tres_saver.ts"));
    EXPECT_EQ(ResourceSaver::get_saver_count(), core_savers + 1);
    {
        ErrorCapture capture;
        EXPECT_FALSE(ResourceSaver::add_custom_resource_format_saver("res://savers/not_a_saver.ts"));
        // A plain resource is not a script and is refused with a failed-condition report.
        EXPECT_FALSE(ResourceSaver::add_custom_resource_format_saver("res://savers/plain.res"));
        ASSERT_EQ(capture.reports.size(), 2u);
        EXPECT_EQ(capture.reports[0].message, "Failed to add a custom resource saver, script "
                                              "'res://savers/not_a_saver.ts' does not inherit 'ResourceFormatSaver'.");
        EXPECT_NE(capture.reports[1].error.find("!res->is_class(\"Script\")"), std::string::npos);
    }

    // Removal takes every saver with a script, whoever added it, and keeps the native ones.
    Ref<RecordingSaver> native = add_recording("rec");
    Ref<ResourceFormatSaver> scripted;
    scripted.instantiate();
    scripted->set_script(tres_script());
    ResourceSaver::add_resource_format_saver(scripted);
    // The custom saver, native and scripted.
    EXPECT_EQ(ResourceSaver::get_saver_count(), core_savers + 3);
    ResourceSaver::remove_custom_savers();
    // The custom saver and the directly added scripted saver are both gone; native stays.
    EXPECT_EQ(ResourceSaver::get_saver_count(), core_savers + 1);
    // Only native is left in the registry, and the custom saver was never tracked, so registered
    // is reset for TearDown.
    registered = {native};
}

} // namespace
