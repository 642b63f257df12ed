#include "core/io/resource_loader.h"

#include "core/config/project_settings.h"

// Where a requested path is read from. Translation remaps and ".remap" side
// files join here with the remap tables.

String ResourceLoader::_validate_local_path(const String &p_path) {
    if (p_path.begins_with("uid://")) {
        // Empty for an identifier nobody registered.
        return ResourceLoadHooks::uid_to_path(p_path);
    }
    if (p_path.is_relative_path()) {
        return ("res://" + p_path).simplify_path();
    }
    ProjectSettings *settings = ProjectSettings::get_singleton();
    return settings ? settings->localize_path(p_path) : p_path.simplify_path();
}

String ResourceLoader::_path_remap(const String &p_path, bool *r_translation_remapped) {
    if (p_path.begins_with("uid://")) {
        return ResourceLoadHooks::uid_to_path(p_path);
    }
    return p_path;
}
