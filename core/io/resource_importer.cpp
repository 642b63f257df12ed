/*
 * Reads the ".import" file beside an asset to learn which converted file, type, importer,
 * identifier and metadata stand for it, then forwards loading, class and dependency queries to
 * ResourceLoader for the converted path. _get_path_and_type is the single reader, with small
 * helpers choosing among platform-specific path keys and storing the remaining keys. The
 * registered importer list answers extension queries, import order and the check for importers
 * that write no converted file. A separate saver rewrites only the uid key of the import file.
 */
#include "core/io/resource_importer.h"

#include "core/io/config_file.h"
#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/hash_set.h"
#include "core/variant/variant_tag_assign_reader.h"
#include "core/variant/vformat.h"

void ResourceImporter::_bind_methods() {
    BIND_ENUM_CONSTANT(IMPORT_ORDER_DEFAULT);
    BIND_ENUM_CONSTANT(IMPORT_ORDER_SCENE);
}

ResourceFormatImporter::ResourceFormatImporter() {
    // The most recently constructed instance becomes the singleton.
    singleton = this;
}

ResourceFormatImporter::~ResourceFormatImporter() {
    // Clearing only when this is still the singleton keeps a newer instance registered when an
    // older one is destroyed.
    if (singleton == this) {
        singleton = nullptr;
    }
}

namespace {

// The running choice among the path keys of one import file.
struct ImportPathChoice {
    // Once set, no later path key is taken.
    bool path_found = false;
    String decompressable_path;
    // Only the first decompressable path is kept.
    bool decompressable_found = false;
};

// A "path.<feature>" key: taken when the platform has the feature; while
// loading, a format the engine can decompress is kept as a fallback.
void import_choose_feature_path(const String &p_key, const Variant &p_value, bool p_load, ImportPathChoice &r_choice,
                                ResourceFormatImporter::PathAndType &r_record) {
    // Example: key "path.etc2" gives feature "etc2".
    const String feature = p_key.get_slicec('.', 1);
    const OS *os = OS::get_singleton();
    // has_feature is reached through a non-const pointer, hence the cast; a missing OS singleton
    // counts as lacking the feature.
    if (os && const_cast<OS *>(os)->has_feature(feature)) {
        r_record.path = p_value;
        r_choice.path_found = true;
    } else if (p_load && ResourceFormatImporter::can_decompress_func &&
               ResourceFormatImporter::can_decompress_func(feature) && !r_choice.decompressable_found) {
        r_choice.decompressable_path = p_value;
        r_choice.decompressable_found = true;
    }
}

// The keys of the "remap" section other than the path ones.
void import_store_key(const String &p_key, const Variant &p_value, ResourceFormatImporter::PathAndType &r_record,
                      bool *r_valid) {
    // Unknown keys are ignored; "valid" is recorded only when the caller asked for it.
    if (p_key == "type") {
        // The type name goes through the class compatibility remap before being stored.
        r_record.type = ClassDB::get_compatibility_remapped_class(p_value);
    } else if (p_key == "importer") {
        r_record.importer = p_value;
    } else if (p_key == "uid") {
        const ResourceUID *uids = ResourceUID::get_singleton();
        // Without a UID singleton the identifier is INVALID_ID.
        r_record.uid = uids ? uids->text_to_id(p_value) : ResourceUID::INVALID_ID;
    } else if (p_key == "group_file") {
        r_record.group_file = p_value;
    } else if (p_key == "metadata") {
        r_record.metadata = p_value;
    } else if (p_key == "valid" && r_valid) {
        *r_valid = p_value;
    }
}

void import_apply_fallback(const String &p_path, bool p_load, const ImportPathChoice &p_choice,
                           ResourceFormatImporter::PathAndType &r_record) {
    // The fallback applies only while loading, when no native path was found and a decompressable
    // one was.
    if (!p_load || p_choice.path_found || !p_choice.decompressable_found) {
        return;
    }
    print_verbose(vformat("No natively supported texture format found for %s, using decompressable format %s.", p_path,
                          p_choice.decompressable_path));
    r_record.path = p_choice.decompressable_path;
}

} // namespace

Error ResourceFormatImporter::_get_path_and_type(const String &p_path, PathAndType &r_path_and_type, bool p_load,
                                                 bool *r_valid) const {
    Error err;
    Ref<FileAccess> f = FileAccess::open(p_path + ".import", FileAccess::READ, &err);
    if (f.is_null()) {
        // A missing or unreadable import file marks the import invalid and returns the open error.
        if (r_valid) {
            *r_valid = false;
        }
        return err;
    }
    // Valid until a "valid" key says otherwise.
    if (r_valid) {
        *r_valid = true;
    }

    VariantParser::StreamFile stream;
    stream.f = f;
    VariantTagAssignReader reader(&stream);
    ImportPathChoice choice;

    // Each step yields either a section tag (assign empty) or one key and value of the current
    // section.
    while (true) {
        err = reader.next();
        // Ending the file inside the remap section returns OK at once, so the type and path checks
        // below run only when another section follows.
        if (err == ERR_FILE_EOF) {
            import_apply_fallback(p_path, p_load, choice, r_path_and_type);
            return OK;
        }
        if (err != OK) {
            ERR_PRINT(vformat("ResourceFormatImporter::load - %s.import:%d error: %s.", p_path, reader.lines,
                              reader.error_text));
            return err;
        }

        const String &assign = reader.assign;
        const Variant &value = reader.value;
        // A remap tag continues reading; any other tag ends it.
        if (assign.is_empty()) {
            if (reader.tag.name != "remap") {
                break;
            }
            continue;
        }
        // Feature keys count only while no path is set. Example, loading on a platform with etc2
        // but not s3tc, where s3tc can be decompressed: "path.s3tc" is kept as fallback, then
        // "path.etc2" becomes the path. After a path is chosen, later path keys fall to
        // import_store_key, which ignores them.
        if (!choice.path_found && assign.begins_with("path.") && r_path_and_type.path.is_empty()) {
            import_choose_feature_path(assign, value, p_load, choice, r_path_and_type);
        } else if (!choice.path_found && assign == "path") {
            r_path_and_type.path = value;
            choice.path_found = true;
        } else {
            import_store_key(assign, value, r_path_and_type, r_valid);
        }
    }

    // A later section ends the remap one; the record must now be usable.
    if (p_load && !choice.path_found && choice.decompressable_found) {
        // As at end of file, a fallback path is accepted without the type check.
        import_apply_fallback(p_path, p_load, choice, r_path_and_type);
        return OK;
    }
    // A record with no type is corrupt whatever its path.
    if (r_path_and_type.type.is_empty()) {
        return ERR_FILE_CORRUPT;
    }
    if (!r_path_and_type.path.is_empty()) {
        return OK;
    }
    // No converted file: acceptable only from an importer that writes none.
    if (r_path_and_type.importer.is_empty()) {
        return ERR_FILE_CORRUPT;
    }
    // The importer named by the file must be registered here to vouch for the missing path.
    const Ref<ResourceImporter> importer = get_importer_by_name(r_path_and_type.importer);
    if (importer.is_null()) {
        return ERR_FILE_CORRUPT;
    }
    // Only an importer with an empty save extension makes a pathless record acceptable.
    return importer->get_save_extension().is_empty() ? OK : ERR_FILE_CORRUPT;
}

Ref<Resource> ResourceFormatImporter::load(const String &p_path, const String &p_original_path, Error *r_error,
                                           bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
    PathAndType pat;
    // p_load is true only here, so the decompressable fallback and its message apply only to real
    // loads.
    const Error err = _get_path_and_type(p_path, pat, true);
    if (err != OK) {
        if (r_error) {
            *r_error = err;
        }
        return Ref<Resource>();
    }
    // The converted file loads in the asset's place, under the asset's path.
    return ResourceLoader::_load(pat.path, p_path, pat.type, p_cache_mode, r_error, p_use_sub_threads, r_progress);
}

bool ResourceFormatImporter::exists(const String &p_path) const {
    // Existence means the import file exists; the converted file is not checked.
    return FileAccess::exists(p_path + ".import");
}

bool ResourceFormatImporter::recognize_path(const String &p_path, const String &p_for_type) const {
    // Any asset with an import file is claimed, whatever type is asked for.
    return FileAccess::exists(p_path + ".import");
}

void ResourceFormatImporter::_append_recognized_extensions(const String &p_type, List<String> *p_extensions) const {
    // found removes duplicates across importers while keeping the order of first appearance.
    HashSet<String> found;
    for (const Ref<ResourceImporter> &importer : importers) {
        if (!p_type.is_empty()) {
            const String res_type = importer->get_resource_type();
            // With a type given, an importer counts only if its resource type is that type or a
            // subclass; importers with no resource type are skipped.
            if (res_type.is_empty() || !ClassDB::is_parent_class(res_type, p_type)) {
                continue;
            }
        }
        List<String> local;
        importer->get_recognized_extensions(&local);
        for (const String &extension : local) {
            if (!found.has(extension)) {
                p_extensions->push_back(extension);
                found.insert(extension);
            }
        }
    }
}

void ResourceFormatImporter::get_recognized_extensions(List<String> *p_extensions) const {
    _append_recognized_extensions(String(), p_extensions);
}

void ResourceFormatImporter::get_recognized_extensions_for_type(const String &p_type,
                                                                List<String> *p_extensions) const {
    _append_recognized_extensions(p_type, p_extensions);
}

void ResourceFormatImporter::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
    PathAndType pat;
    // An unreadable import file leaves r_classes unchanged.
    if (_get_path_and_type(p_path, pat, false) == OK) {
        ResourceLoader::get_classes_used(pat.path, r_classes);
    }
}

String ResourceFormatImporter::get_resource_type(const String &p_path) const {
    PathAndType pat;
    return _get_path_and_type(p_path, pat, false) == OK ? pat.type : String();
}

int64_t ResourceFormatImporter::get_resource_uid(const String &p_path) const {
    PathAndType pat;
    // Success with no uid key gives the record's default -1.
    return _get_path_and_type(p_path, pat, false) == OK ? pat.uid : int64_t(ResourceUID::INVALID_ID);
}

void ResourceFormatImporter::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
    PathAndType pat;
    if (_get_path_and_type(p_path, pat, false) == OK) {
        ResourceLoader::get_dependencies(pat.path, p_dependencies, p_add_types);
    }
}

bool ResourceFormatImporter::is_import_valid(const String &p_path) const {
    // The return code is ignored; valid ends false only for a missing import file or a "valid" key
    // that says so.
    bool valid = true;
    PathAndType pat;
    _get_path_and_type(p_path, pat, false, &valid);
    return valid;
}

String ResourceFormatImporter::get_import_group_file(const String &p_path) const {
    bool valid = true;
    PathAndType pat;
    _get_path_and_type(p_path, pat, false, &valid);
    // The group file is given only for a valid import.
    return valid ? pat.group_file : String();
}

int ResourceFormatImporter::get_import_order(const String &p_path) const {
    Ref<ResourceImporter> importer;
    // With an import file the importer is the one it names; otherwise the asset's extension picks
    // one.
    if (FileAccess::exists(p_path + ".import")) {
        PathAndType pat;
        if (_get_path_and_type(p_path, pat, false) == OK) {
            importer = get_importer_by_name(pat.importer);
        }
    } else {
        importer = get_importer_by_file(p_path);
    }
    // No matching importer gives order 0.
    return importer.is_valid() ? importer->get_import_order() : 0;
}

String ResourceFormatImporter::get_internal_resource_path(const String &p_path) const {
    PathAndType pat;
    return _get_path_and_type(p_path, pat, false) == OK ? pat.path : String();
}

Variant ResourceFormatImporter::get_resource_metadata(const String &p_path) const {
    PathAndType pat;
    return _get_path_and_type(p_path, pat, false) == OK ? pat.metadata : Variant();
}

Ref<ResourceImporter> ResourceFormatImporter::get_importer_by_name(const String &p_name) const {
    for (const Ref<ResourceImporter> &importer : importers) {
        if (importer->get_importer_name() == p_name) {
            return importer;
        }
    }
    return Ref<ResourceImporter>();
}

Ref<ResourceImporter> ResourceFormatImporter::get_importer_by_file(const String &p_path) const {
    Ref<ResourceImporter> chosen;
    // Starting at 0 means only importers with a positive priority can be chosen; on equal priority
    // the earlier one in the list stays.
    float best_priority = 0.0f;
    for (const Ref<ResourceImporter> &importer : importers) {
        List<String> extensions;
        importer->get_recognized_extensions(&extensions);
        for (const String &extension : extensions) {
            // The bare suffix is compared: no dot is added.
            const String tail = p_path.substr(MAX(0, p_path.length() - extension.length()));
            if (tail.nocasecmp_to(extension) == 0 && importer->get_priority() > best_priority) {
                chosen = importer;
                best_priority = importer->get_priority();
                // An importer is compared once, on its first matching extension.
                break;
            }
        }
    }
    return chosen;
}

Error ResourceFormatImporterSaver::set_uid(const String &p_path, int64_t p_uid) {
    Ref<ConfigFile> config;
    config.instantiate();
    const String import_path = p_path + ".import";
    // A missing or unreadable import file returns its load error and nothing is written.
    const Error err = config->load(import_path);
    if (err != OK) {
        return err;
    }
    const ResourceUID *uids = ResourceUID::get_singleton();
    ERR_FAIL_NULL_V(uids, ERR_UNCONFIGURED);
    // Only the uid key of the remap section is set, as the text form of the identifier; the other
    // keys keep their loaded values.
    config->set_value("remap", "uid", uids->id_to_text(p_uid));
    config->save(import_path);
    return OK;
}
