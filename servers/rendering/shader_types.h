#pragma once

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "servers/rendering/shader_language.h"
#include "servers/rendering_server.h"

// The vocabulary of each shader mode: processor functions with their built-ins and stage functions,
// render modes and stencil modes. Filled once from literal data and read-only afterwards, so any
// number of compiling threads may read it without a lock.
class ShaderTypes {
    struct ModeTable {
        HashMap<StringName, ShaderLanguage::FunctionInfo> functions;
        Vector<ShaderLanguage::ModeInfo> modes;
        Vector<ShaderLanguage::ModeInfo> stencil_modes;
    };

    HashMap<RenderingServer::ShaderMode, ModeTable> mode_tables;
    HashSet<String> type_names;
    List<String> type_name_list;

    static ShaderTypes *singleton;

public:
    static ShaderTypes *get_singleton() { return singleton; }

    // The per-mode lookups take one of the five modes; any other value has no table.
    const HashMap<StringName, ShaderLanguage::FunctionInfo> &get_functions(RenderingServer::ShaderMode p_mode) const;
    const Vector<ShaderLanguage::ModeInfo> &get_modes(RenderingServer::ShaderMode p_mode) const;
    const Vector<ShaderLanguage::ModeInfo> &get_stencil_modes(RenderingServer::ShaderMode p_mode) const;
    // Iterates "spatial", "canvas_item", "particles", "sky", "fog" in that order.
    const HashSet<String> &get_types() const;

    ShaderTypes();
    ~ShaderTypes();
};
