/*
 * Turns a requested resource path into the file that is actually read, in stages:
 * _validate_local_path makes a UID, relative or absolute path local; _path_remap swaps in the
 * locale variant configured for that exact path and then follows a ".remap" file beside the
 * result; import_remap sends an imported asset to its converted file. The translation table is
 * filled from the project settings and emptied here. The cache's list of remapped resources is
 * what a locale change reloads. Locale lookup and comparison go through hooks that give an empty
 * locale and a score of 0 until they are installed.
 */
#include "core/io/resource_loader.h"

#include "core/config/project_settings.h"
#include "core/io/file_access.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_uid.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_tag_assign_reader.h"
#include "core/variant/vformat.h"

// Where a requested path is read from: made local, replaced by the variant
// of the current locale, redirected by a ".remap" file beside it.

namespace {

// The entry of p_entries ("path:locale") closest to p_locale; ties go to the
// later entry, the first exact match ends the search. Empty when none scores.
String resource_remap_best_entry(const Vector<String> &p_entries, const String &p_locale) {
    // Scores start at zero and must be strictly positive to win, so an entry whose locale does not
    // match at all is never chosen. With no comparison hook installed the result is always empty.
    String best;
    int best_score = 0;
    for (const String &entry : p_entries) {
        const int split = entry.rfind(":");
        if (split == -1) {
            continue;
        }
        const String locale = entry.substr(split + 1).strip_edges();
        const int score = ResourceLoader::compare_locales(p_locale, locale);
        if (score > 0 && score >= best_score) {
            best = entry.substr(0, split);
            best_score = score;
            if (score == 10) {
                break;
            }
        }
    }
    return best;
}

// Any one of the three files is enough, so a variant that exists only through its import or remap
// file still counts as present.
bool resource_remap_target_exists(const String &p_path) {
    return FileAccess::exists(p_path + ".import") || FileAccess::exists(p_path + ".remap") ||
           FileAccess::exists(p_path);
}

// The "path" of a ".remap" file beside p_result, or p_result unchanged.
String resource_remap_follow_file(const String &p_requested, const String &p_result) {
    const String remap_path = p_result + ".remap";
    if (!FileAccess::exists(remap_path)) {
        return p_result;
    }
    Error err;
    Ref<FileAccess> f = FileAccess::open(remap_path, FileAccess::READ, &err);
    if (f.is_null()) {
        return p_result;
    }

    VariantParser::StreamFile stream;
    stream.f = f;
    VariantTagAssignReader reader(&stream);
    // Lines are read in order. The "remap" header tag lets the search go on, and the first "path"
    // key returns its value. Any other key or tag, the end of the file or a parse error leaves
    // p_result unchanged. The error names the requested path, not the remapped one.
    while (true) {
        err = reader.next();
        if (err == ERR_FILE_EOF) {
            return p_result;
        }
        if (err != OK) {
            ERR_PRINT(vformat("Parse error: %s.remap:%d error: %s.", p_requested, reader.lines, reader.error_text));
            return p_result;
        }
        if (reader.assign == "path") {
            return reader.value;
        }
        if (!reader.assign.is_empty() || reader.tag.name != "remap") {
            return p_result;
        }
    }
}

} // namespace

String ResourceLoader::_validate_local_path(const String &p_path) {
    const ResourceUID *uids = ResourceUID::get_singleton();
    // Without the UID singleton, no path is treated as an identifier.
    const ResourceUID::ID uid = uids ? uids->text_to_id(p_path) : ResourceUID::INVALID_ID;
    if (uid != ResourceUID::INVALID_ID) {
        // Empty for an identifier nobody registered.
        return uids->get_id_path(uid);
    }
    if (p_path.is_relative_path()) {
        return ("res://" + p_path).simplify_path();
    }
    const ProjectSettings *settings = ProjectSettings::get_singleton();
    // Without project settings, an absolute path is only simplified, not made local.
    return settings ? settings->localize_path(p_path) : p_path.simplify_path();
}

String ResourceLoader::_path_remap(const String &p_path, bool *r_translation_remapped) {
    String new_path = p_path;

    // The lookup uses the path exactly as given, so it must already be local to match a configured
    // key.
    const Vector<String> *entries = translation_remaps.getptr(p_path);
    if (entries) {
        const String locale = get_locale();
        // An invalid locale returns p_path at once, which also skips the UID and ".remap" steps
        // below.
        ERR_FAIL_COND_V_MSG(
            locale.length() < 2, p_path,
            vformat("Could not remap path '%s' for translation as configured locale '%s' is invalid.", p_path, locale));
        const String best = resource_remap_best_entry(*entries, locale);
        if (!best.is_empty()) {
            new_path = best;
        }
        // This is set whenever the path has configured variants, even when no entry matched or the
        // fallback below is taken.
        if (r_translation_remapped) {
            *r_translation_remapped = true;
        }
        if (!resource_remap_target_exists(new_path)) {
            WARN_PRINT(vformat("Translation remap '%s' does not exist. Falling back to '%s'.", new_path, p_path));
            new_path = p_path;
        }
    }

    // A variant listed by UID becomes a file path before the ".remap" check, which needs a real
    // file name.
    if (new_path.begins_with("uid://")) {
        new_path = ResourceUID::ensure_path(new_path);
    }
    return resource_remap_follow_file(p_path, new_path);
}

String ResourceLoader::import_remap(const String &p_path) {
    const ResourceFormatImporter *importer = ResourceFormatImporter::get_singleton();
    if (importer && importer->recognize_path(p_path)) {
        return importer->get_internal_resource_path(p_path);
    }
    return p_path;
}

String ResourceLoader::get_locale() {
    return locale_hooks.get_locale ? locale_hooks.get_locale() : String();
}

int ResourceLoader::compare_locales(const String &p_locale_a, const String &p_locale_b) {
    return locale_hooks.compare_locales ? locale_hooks.compare_locales(p_locale_a, p_locale_b) : 0;
}

void ResourceLoader::load_translation_remaps() {
    const ProjectSettings *settings = ProjectSettings::get_singleton();
    if (!settings || !settings->has_setting("internationalization/locale/translation_remaps")) {
        return;
    }
    const Dictionary remaps = settings->get_setting_with_override("internationalization/locale/translation_remaps");
    // Each setting key becomes one table entry that holds its array as strings. Keys already in
    // the table are overwritten; other entries are left in place.
    for (const KeyValue<Variant, Variant> &remap : remaps) {
        const Array targets = remap.value;
        Vector<String> entries;
        for (const Variant &target : targets) {
            entries.push_back(target);
        }
        translation_remaps[String(remap.key)] = entries;
    }
}

void ResourceLoader::clear_translation_remaps() {
    translation_remaps.clear();
    // The cache's list is shared with loads, so it is cleared under the cache lock, unlike the
    // table above.
    MutexLock guard(ResourceCache::get_lock());
    // The resources stay loaded; they only forget that they were remapped.
    ResourceCache::get_remapped_list().clear();
}

void ResourceLoader::reload_translation_remaps() {
    LocalVector<Ref<Resource>> to_reload;
    {
        MutexLock guard(ResourceCache::get_lock());
        // References are taken under the lock so that the resources stay alive while they reload
        // after the lock is released.
        for (SelfList<Resource> *node = ResourceCache::get_remapped_list().first(); node; node = node->next()) {
            // A resource already being destroyed gives no reference.
            Ref<Resource> resource(node->self());
            if (resource.is_valid()) {
                to_reload.push_back(resource);
            }
        }
    }
    // Reloading loads files, which takes the cache lock itself.
    for (const Ref<Resource> &resource : to_reload) {
        resource->reload_from_file();
    }
}
