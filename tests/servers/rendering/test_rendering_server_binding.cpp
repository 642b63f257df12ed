/*
 * Checks how RenderingServer is registered with ClassDB, through a fixture that supplies a
 * recording test double and a method lookup. It covers counts, registration order, hidden and
 * renamed methods, constants with their enumerations, bit-field enums, default arguments and
 * script-visible types. The helpers below turn ClassDB's lists into standard vectors of names, in
 * the order ClassDB returns them, so order and membership can be checked with index_of. The
 * dispatch tests clear the double's call log before each call and compare what it logged against
 * the expected operation name.
 */
#include "rendering_server_fixture.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Method names in the order ClassDB lists them, converted to UTF-8.
std::vector<std::string> registered_methods() {
    List<MethodInfo> methods;
    ClassDB::get_method_list("RenderingServer", &methods, true);
    std::vector<std::string> names;
    for (const MethodInfo &info : methods) {
        names.emplace_back(String(info.name).utf8().get_data());
    }
    return names;
}

// Integer constant names in the order ClassDB lists them, converted the same way as the methods.
std::vector<std::string> registered_constants() {
    List<String> constants;
    ClassDB::get_integer_constant_list("RenderingServer", &constants, true);
    std::vector<std::string> names;
    for (const String &name : constants) {
        names.emplace_back(name.utf8().get_data());
    }
    return names;
}

// Returns the position of the first match, or -1 when the name is absent, so adjacency checks can
// compare positions.
int index_of(const std::vector<std::string> &p_names, const std::string &p_name) {
    const auto it = std::find(p_names.begin(), p_names.end(), p_name);
    return it == p_names.end() ? -1 : int(it - p_names.begin());
}

} // namespace

TEST_F(RenderingServerTest, BindingTableHasItsMethodsConstantsSignalsAndProperty) {
    // The totals catch any method or constant added to or dropped from the binding.
    EXPECT_EQ(registered_methods().size(), 526u);
    EXPECT_EQ(registered_constants().size(), 500u);

    List<MethodInfo> signals;
    ClassDB::get_signal_list("RenderingServer", &signals, true);
    // Exactly two signals: frame_pre_draw first and frame_post_draw last, the latter with no
    // arguments.
    ASSERT_EQ(signals.size(), 2);
    EXPECT_EQ(signals.front()->get().name, "frame_pre_draw");
    EXPECT_EQ(signals.back()->get().name, "frame_post_draw");
    EXPECT_TRUE(signals.back()->get().arguments.is_empty());

    // The render_loop_enabled property pairs a set_ setter with an is_ getter.
    EXPECT_EQ(ClassDB::get_property_setter("RenderingServer", "render_loop_enabled"), "set_render_loop_enabled");
    EXPECT_EQ(ClassDB::get_property_getter("RenderingServer", "render_loop_enabled"), "is_render_loop_enabled");
    EXPECT_EQ(ClassDB::get_parent_class("RenderingServer"), "Object");
    // The class derives directly from Object and cannot be instantiated from scripts.
    EXPECT_FALSE(ClassDB::can_instantiate("RenderingServer"));
}

// Each run starts right after the previous one ends; inside runs the registration order departs
// from the declaration order at the marked places.
TEST_F(RenderingServerTest, MethodsFollowTheRunsOfTheBindingTable) {
    // Each pair names two methods that must sit next to each other, the second right after the
    // first.
    const std::vector<std::string> names = registered_methods();
    const std::vector<std::pair<std::string, std::string>> run_edges = {
        {"texture_get_native_handle", "shader_create"},
        {"shader_get_default_texture_parameter", "material_create"},
        {"material_set_use_debanding", "mesh_create_from_surfaces"},
        {"mesh_create_from_surfaces", "mesh_create"},
        {"mesh_create", "mesh_surface_get_format_offset"},
        {"mesh_surface_get_format_index_stride", "mesh_add_surface"},
        {"mesh_add_surface", "mesh_add_surface_from_arrays"},
        {"mesh_add_surface_from_arrays", "mesh_get_blend_shape_count"},
        {"mesh_surface_get_material", "mesh_get_surface"},
        {"mesh_surface_get_blend_shape_arrays", "mesh_get_surface_count"},
        {"mesh_set_shadow_mesh", "multimesh_create"},
        {"multimesh_instances_reset_physics_interpolation", "skeleton_create"},
        {"skeleton_set_base_transform_2d", "directional_light_create"},
        {"light_projectors_set_filter", "lightmaps_set_bicubic_filter"},
        {"lightmaps_set_bicubic_filter", "positional_soft_shadow_filter_set_quality"},
        {"directional_shadow_atlas_set_size", "reflection_probe_create"},
        {"reflection_probe_set_mesh_lod_threshold", "decal_create"},
        {"decals_set_filter", "gi_set_use_half_resolution"},
        {"gi_set_use_half_resolution", "voxel_gi_create"},
        {"voxel_gi_set_quality", "lightmap_create"},
        {"lightmap_get_probe_capture_bsp_tree", "lightmap_set_baked_exposure_normalization"},
        {"particles_set_randomness_ratio", "particles_set_interp_to_end"},
        {"particles_set_interp_to_end", "particles_set_emitter_velocity"},
        {"particles_set_emitter_velocity", "particles_set_custom_aabb"},
        {"particles_set_emission_transform", "particles_collision_create"},
        {"particles_collision_set_height_field_mask", "fog_volume_create"},
        {"fog_volume_set_material", "visibility_notifier_create"},
        {"multimesh_instance_get_custom_data", "multimesh_set_visible_instances"},
        {"viewport_set_vrs_texture", "sky_create"},
        {"sky_bake_panorama", "compositor_effect_create"},
        {"compositor_effect_set_flag", "compositor_create"},
        {"environment_set_background", "environment_set_camera_id"},
        {"sub_surface_scattering_set_scale", "camera_attributes_create"},
        {"camera_attributes_set_auto_exposure", "scenario_create"},
        {"instance_set_visible", "instance_geometry_set_transparency"},
        {"instances_cull_convex", "bake_render_uv2"},
        {"bake_render_uv2", "canvas_create"},
        {"canvas_texture_set_texture_repeat", "canvas_item_create"},
        {"debug_canvas_item_get_rect", "canvas_light_create"},
        {"canvas_light_transform_physics_interpolation", "canvas_light_occluder_create"},
        {"canvas_set_shadow_texture_size", "global_shader_parameter_add"},
        {"global_shader_parameter_get_type", "free_rid"},
        {"get_current_rendering_method", "make_sphere_mesh"},
        {"make_sphere_mesh", "get_test_cube"},
        {"get_test_cube", "get_test_texture"},
        {"get_white_texture", "set_boot_image_with_stretch"},
        {"get_frame_setup_time_cpu", "force_sync"},
        {"force_sync", "force_draw"},
    };
    for (const auto &edge : run_edges) {
        const int first = index_of(names, edge.first);
        // A missing first name aborts this test, since first + 1 would otherwise land on index 0.
        ASSERT_GE(first, 0) << edge.first;
        EXPECT_EQ(index_of(names, edge.second), first + 1) << edge.first << " -> " << edge.second;
    }
    // The first and last registered names pin both ends of the sequence.
    EXPECT_EQ(names.front(), "texture_2d_create");
    EXPECT_EQ(names.back(), "has_feature");
}

TEST_F(RenderingServerTest, HiddenOperationsAreAbsentAndRenamedOnesUseTheirScriptNames) {
    const std::vector<std::string> names = registered_methods();
    // None of these names may be registered. Some are operations that stay internal; others are
    // operations registered under a different script name.
    for (const char *hidden : {"texture_external_create",
                               "texture_debug_usage",
                               "texture_set_detect_3d_callback",
                               "shader_create_from_code",
                               "material_create_from_shader",
                               "mesh_set_blend_shape_count",
                               "mesh_set_path",
                               "mesh_debug_usage",
                               "mesh_surface_make_offsets_from_format",
                               "mesh_create_surface_data_from_arrays",
                               "mesh_surface_get_lods",
                               "mesh_add_surface_from_mesh_data",
                               "mesh_add_surface_from_planes",
                               "shadow_atlas_create",
                               "voxel_gi_get_bounds",
                               "sdfgi_reset",
                               "lightmap_set_shadowmask_mode",
                               "particles_set_seed",
                               "viewport_is_using_hdr_2d",
                               "viewport_find_from_screen_attachment",
                               "environment_set_ssil",
                               "environment_set_camera_feed_id",
                               "canvas_set_parent",
                               "canvas_item_set_debug_redraw",
                               "canvas_light_set_directional_distance",
                               "_debug_canvas_item_get_rect",
                               "global_shader_parameters_clear",
                               "free",
                               "draw",
                               "sync",
                               "init",
                               "finish",
                               "call_set_vsync_mode",
                               "instance_set_interpolated",
                               "instance_reset_physics_interpolation"}) {
        // -1 means index_of found no match.
        EXPECT_EQ(index_of(names, hidden), -1) << hidden;
    }
    // These are the script-facing names. Most are the renamed forms of operations in the hidden
    // list, such as free_rid for free and force_draw for draw.
    for (const char *shown : {"free_rid", "force_draw", "force_sync", "environment_set_camera_id",
                              "get_shader_parameter_list", "global_shader_parameter_get_list"}) {
        EXPECT_GE(index_of(names, shown), 0) << shown;
    }
}

// One constant's expected value and owning enumeration; an empty enumeration means the constant is
// registered outside any enum.
TEST_F(RenderingServerTest, ConstantsCarryTheirEnumerationsAndValues) {
    struct Row {
        const char *name;
        int64_t value;
        const char *enumeration;
    };
    const Row rows[] = {
        {"NO_INDEX_ARRAY", -1, ""},
        {"CANVAS_LAYER_MIN", -2147483648LL, ""},
        {"MAX_MESH_SURFACES", 256, ""},
        {"MATERIAL_RENDER_PRIORITY_MAX", 127, ""},
        {"ARRAY_CUSTOM_COUNT", 4, ""},
        {"PARTICLES_EMIT_FLAG_CUSTOM", 16, ""},
        {"TEXTURE_LAYERED_CUBEMAP_ARRAY", 2, "TextureLayeredType"},
        {"SHADER_MAX", 5, "ShaderMode"},
        {"ARRAY_MAX", 13, "ArrayType"},
        {"ARRAY_FLAG_FORMAT_VERSION_2", 34359738368LL, "ArrayFormat"},
        {"ARRAY_FLAG_FORMAT_VERSION_MASK", 255, "ArrayFormat"},
        {"ARRAY_CUSTOM_MAX", 8, "ArrayCustomFormat"},
        {"LIGHT_PARAM_MAX", 21, "LightParam"},
        {"PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_MAX", 6, "ParticlesCollisionHeightfieldResolution"},
        {"VIEWPORT_MSAA_4X", 2, "ViewportMSAA"},
        {"VIEWPORT_DEBUG_DRAW_INTERNAL_BUFFER", 26, "ViewportDebugDraw"},
        {"COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY", -1, "CompositorEffectCallbackType"},
        {"INSTANCE_VISIBLITY_NOTIFIER", 11, "InstanceType"},
        {"INSTANCE_GEOMETRY_MASK", 14, "InstanceType"},
        {"GLOBAL_VAR_TYPE_MAX", 29, "GlobalShaderParameterType"},
        {"CANVAS_LIGHT_FILTER_MAX", 3, "CanvasLightShadowFilter"},
        {"PIPELINE_SOURCE_MAX", 5, "PipelineSource"},
        {"FEATURE_MULTITHREADED", 1, "Features"},
    };
    for (const Row &row : rows) {
        bool found = false;
        // The found flag separates a missing constant from one whose value happens to equal the
        // fallback.
        EXPECT_EQ(ClassDB::get_integer_constant("RenderingServer", row.name, &found), row.value) << row.name;
        EXPECT_TRUE(found) << row.name;
        // The enumeration name is compared as text, so a constant moved to another enum fails
        // here.
        EXPECT_EQ(ClassDB::get_integer_constant_enum("RenderingServer", row.name), row.enumeration) << row.name;
    }

    // The callback type "any" is registered last although it has the lowest value.
    List<StringName> callback_types;
    // The enum must list its six constants with COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY last, even
    // though its value is -1, the lowest.
    ClassDB::get_enum_constants("RenderingServer", "CompositorEffectCallbackType", &callback_types);
    ASSERT_EQ(callback_types.size(), 6);
    EXPECT_EQ(callback_types.back()->get(), "COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY");
    // The render-info counters come before their types although the method takes the type first.
    const std::vector<std::string> constants = registered_constants();
    // Checks registration order only; the values of these constants are not tested here.
    EXPECT_LT(index_of(constants, "VIEWPORT_RENDER_INFO_MAX"),
              index_of(constants, "VIEWPORT_RENDER_INFO_TYPE_VISIBLE"));
    // ARRAY_CUSTOM_COUNT must be registered immediately after ARRAY_MAX.
    EXPECT_EQ(index_of(constants, "ARRAY_CUSTOM_COUNT"), index_of(constants, "ARRAY_MAX") + 1);
    // The first and last constants pin both ends of the constant list.
    EXPECT_EQ(constants.front(), "NO_INDEX_ARRAY");
    EXPECT_EQ(constants.back(), "FEATURE_MULTITHREADED");
}

TEST_F(RenderingServerTest, ArrayFormatIsTheOnlyBitField) {
    List<StringName> enums;
    // Every enum except ArrayFormat must answer false to is_enum_bitfield, and there must be 83
    // enums in all.
    ClassDB::get_enum_list("RenderingServer", &enums, true);
    EXPECT_EQ(enums.size(), 83);
    for (const StringName &name : enums) {
        EXPECT_EQ(ClassDB::is_enum_bitfield("RenderingServer", name), name == StringName("ArrayFormat"))
            << String(name).utf8().get_data();
    }
    // Methods carry the format word as the qualified bit-field type.
    EXPECT_FALSE(ClassDB::has_enum("RenderingServer", "ShadowmaskMode"));
    EXPECT_FALSE(ClassDB::has_enum("RenderingServer", "TextureDetectRoughnessChannel"));
}

// One method's expected argument count and trailing default values, in order; an empty list means
// no defaults.
TEST_F(RenderingServerTest, DefaultArgumentsKeepTheirTypes) {
    struct Row {
        const char *method;
        int argument_count;
        std::vector<Variant> defaults;
    };
    const Color white(1, 1, 1, 1);
    // Defaults cover the last arguments. texture_create_from_native_handle has 8 arguments and 2
    // defaults, so only its 7th and 8th may be omitted.
    const std::vector<Row> rows = {
        {"texture_create_from_native_handle", 8, {1, 0}},
        {"texture_get_rd_texture", 2, {false}},
        {"shader_get_default_texture_parameter", 3, {0}},
        {"multimesh_allocate_data", 6, {false, false, false}},
        {"environment_set_ambient_light", 6, {0, 1.0, 0.0, 0}},
        {"environment_set_fog", 11, {0}},
        {"viewport_attach_to_screen", 3, {Rect2(), 0}},
        {"instances_cull_convex", 2, {RID()}},
        {"canvas_item_add_line", 6, {-1.0, false}},
        {"canvas_item_add_msdf_texture_rect_region", 8, {white, 0, 1.0, 1.0}},
        {"canvas_item_add_nine_patch", 10, {0, 0, true, white}},
        {"canvas_item_add_triangle_array",
         9,
         {PackedVector2Array(), PackedInt32Array(), PackedFloat32Array(), RID(), -1}},
        {"canvas_item_add_lcd_texture_rect_region", 5, {}},
        {"canvas_item_set_copy_to_backbuffer", 3, {}},
        {"canvas_item_set_canvas_group_mode", 6, {5.0, false, 0.0, false}},
        {"force_draw", 2, {true, 0.0}},
        {"set_boot_image", 4, {true}},
        {"instance_create2", 2, {}},
        {"mesh_create_from_surfaces", 2, {0}},
        {"mesh_add_surface_from_arrays", 6, {Array(), Dictionary(), 0}},
        {"make_sphere_mesh", 3, {}},
        {"mesh_get_surface", 2, {}},
    };
    for (const Row &row : rows) {
        // method() looks the bind up by name; a null result stops the test before it is
        // dereferenced.
        MethodBind *bind = method(row.method);
        ASSERT_NE(bind, nullptr) << row.method;
        EXPECT_EQ(bind->get_argument_count(), row.argument_count) << row.method;
        const Vector<Variant> defaults = bind->get_default_arguments();
        // The count is checked first so the loop below never indexes past either list.
        ASSERT_EQ(size_t(defaults.size()), row.defaults.size()) << row.method;
        for (int i = 0; i < defaults.size(); i++) {
            // The type is compared separately from the value. This catches an integer default
            // registered where a float is expected, such as the 1.0 of
            // environment_set_ambient_light.
            EXPECT_EQ(defaults[i].get_type(), row.defaults[i].get_type()) << row.method << " default " << i;
            EXPECT_EQ(defaults[i], row.defaults[i]) << row.method << " default " << i;
        }
    }
}

TEST_F(RenderingServerTest, ScriptTypesOfArgumentsAndResults) {
    MethodBind *native_handle = method("texture_get_native_handle");
    // The native handle is returned to scripts as an integer, and the method is const.
    EXPECT_EQ(native_handle->get_return_info().type, Variant::INT);
    EXPECT_TRUE(native_handle->is_const());
    EXPECT_EQ(method("viewport_get_measured_render_time_cpu")->get_return_info().type, Variant::FLOAT);
    EXPECT_FALSE(method("viewport_get_render_info")->is_const());
    EXPECT_EQ(method("instances_cull_aabb")->get_return_info().type, Variant::PACKED_INT64_ARRAY);
    EXPECT_TRUE(method("instances_cull_aabb")->is_const());
    EXPECT_EQ(method("get_rendering_device")->get_return_info().type, Variant::OBJECT);
    // Typed containers and objects carry their element or class name in hint_string.
    EXPECT_EQ(method("texture_3d_get")->get_return_info().hint_string, "Image");
    EXPECT_EQ(method("global_shader_parameter_get_list")->get_return_info().hint_string, "StringName");
    EXPECT_EQ(method("get_shader_parameter_list")->get_return_info().hint_string, "Dictionary");
    EXPECT_EQ(method("particles_set_trail_bind_poses")->get_argument_info(1).hint_string, "Transform3D");
    const PropertyInfo light_param = method("light_set_param")->get_argument_info(1);
    EXPECT_EQ(light_param.type, Variant::INT);
    // An enum argument travels as INT, qualified by owner and enum name in class_name.
    EXPECT_EQ(light_param.class_name, "RenderingServer.LightParam");
    EXPECT_EQ(method("particles_set_lifetime")->get_argument_info(1).type, Variant::FLOAT);
    // The return type is qualified by RenderingDeviceCommons, the class where DeviceType is
    // declared, not by the server.
    EXPECT_EQ(method("get_video_adapter_type")->get_return_info().class_name, "RenderingDeviceCommons.DeviceType");
    // The format word travels as the bit-field type; surfaces travel as dictionaries.
    const PropertyInfo format = method("mesh_surface_get_format_offset")->get_argument_info(0);
    EXPECT_EQ(format.type, Variant::INT);
    EXPECT_EQ(format.class_name, "RenderingServer.ArrayFormat");
    // Only the bit-field usage flag tells scripts to treat the integer as a set of flags.
    EXPECT_TRUE(format.usage & PROPERTY_USAGE_CLASS_IS_BITFIELD);
    EXPECT_EQ(method("mesh_get_surface")->get_return_info().type, Variant::DICTIONARY);
    EXPECT_EQ(method("mesh_add_surface")->get_argument_info(1).type, Variant::DICTIONARY);
    // The surfaces argument is an array whose element type is named in hint_string.
    EXPECT_EQ(method("mesh_create_from_surfaces")->get_argument_info(0).hint_string, "Dictionary");
    EXPECT_EQ(method("mesh_surface_get_blend_shape_arrays")->get_return_info().hint_string, "Array");
}

// Every registered method reaches the server's operation through its virtual slot: called with
// default values of its argument types, it lands in the double's operation of the same purpose.
TEST_F(RenderingServerTest, EveryRegisteredMethodReachesTheServer) {
    // Maps a script name to the name the double logs, for methods registered under a different
    // name or built on another operation. For example, get_white_texture reaches
    // texture_2d_create.
    const std::map<std::string, std::string> operation_of = {
        {"free_rid", "free"},
        {"force_draw", "draw"},
        {"force_sync", "sync"},
        {"environment_set_camera_id", "environment_set_camera_feed_id"},
        {"set_boot_image", "set_boot_image_with_stretch"},
        {"instance_create2", "instance_create"},
        {"mesh_surface_get_arrays", "mesh_get_surface"},
        {"mesh_surface_get_blend_shape_arrays", "mesh_get_surface"},
        {"get_test_texture", "texture_2d_create"},
        {"get_white_texture", "texture_2d_create"},
        {"make_sphere_mesh", "mesh_create"},
    };
    // These methods must log no calls at all.
    const std::vector<std::string> members_without_operation = {
        "is_render_loop_enabled", "set_render_loop_enabled", "get_rendering_device", "create_local_rendering_device",
        "get_current_rendering_driver_name", "get_current_rendering_method", "debug_canvas_item_get_rect",
        // The format queries compute without the server; an empty array list is refused before
        // anything reaches it.
        "mesh_surface_get_format_offset", "mesh_surface_get_format_vertex_stride",
        "mesh_surface_get_format_normal_tangent_stride", "mesh_surface_get_format_attribute_stride",
        "mesh_surface_get_format_skin_stride", "mesh_surface_get_format_index_stride", "mesh_add_surface_from_arrays"};

    List<MethodInfo> methods;
    ClassDB::get_method_list("RenderingServer", &methods, true);
    for (const MethodInfo &info : methods) {
        const std::string name = String(info.name).utf8().get_data();
        MethodBind *bind = method(name.c_str());
        // One argument slot per declared argument, each filled with the default value of that
        // argument's type.
        std::vector<Variant> args(bind->get_argument_count());
        for (int i = 0; i < bind->get_argument_count(); i++) {
            Callable::CallError ce;
            Variant::construct(bind->get_argument_type(i), args[i], nullptr, 0, ce);
        }
        // Clearing before each call means the first logged entry belongs to this method.
        server->clear_calls();
        // The fixture's call helper invokes the registered method by name with the prepared
        // arguments.
        call(name.c_str(), args);

        const std::vector<std::string> calls = logged_calls();
        if (std::find(members_without_operation.begin(), members_without_operation.end(), name) !=
            members_without_operation.end()) {
            EXPECT_TRUE(calls.empty()) << name;
            continue;
        }
        const auto renamed = operation_of.find(name);
        // Names not found in the map must be logged under their own name.
        const std::string expected = renamed == operation_of.end() ? name : renamed->second;
        // A method that logs nothing aborts the test here, before calls.front() reads an empty
        // vector.
        ASSERT_FALSE(calls.empty()) << name;
        // Only the first logged call is compared; a method may trigger more operations after it.
        EXPECT_EQ(calls.front(), expected) << name;
    }
}

namespace {

// Calls an operation through the interface with value-initialised arguments.
template <typename R, typename... Args>
void call_with_defaults(RenderingServer *p_server, R (RenderingServer::*p_operation)(Args...)) {
    // std::decay_t drops reference and const qualifiers, so each parameter receives a
    // value-initialised temporary. The cast discards the result and works for void operations too.
    static_cast<void>((p_server->*p_operation)(std::decay_t<Args>()...));
}

// Same as above, for operations declared const.
template <typename R, typename... Args>
void call_with_defaults(RenderingServer *p_server, R (RenderingServer::*p_operation)(Args...) const) {
    static_cast<void>((p_server->*p_operation)(std::decay_t<Args>()...));
}

} // namespace

// The double answers every pure operation of the interface, each under its own name.
TEST_F(RenderingServerTest, DoubleRecordsEveryPureOperationUnderItsName) {
    // Calls go through a RenderingServer pointer, so they dispatch through the interface's virtual
    // slots to the double.
    RenderingServer *rs = server;
    int checked = 0;
// For each pure operation: clear the log, call it once, and expect exactly one entry carrying that
// operation's name.
#define ZY_TEST_CALL_PURE(m_ret, m_name, m_args, m_const)                                                              \
    server->clear_calls();                                                                                             \
    call_with_defaults(rs, &RenderingServer::m_name);                                                                  \
    EXPECT_EQ(logged_calls(), std::vector<std::string>{#m_name});                                                      \
    checked++;
// Operations listed under the second macro are expanded to nothing, so only pure operations are
// checked.
#define ZY_TEST_SKIP_OWN(m_ret, m_name, m_args, m_const)
    // The list macro invokes the first macro for each pure operation and the second for the
    // others.
    ZY_RS_ALL_OPS(ZY_TEST_CALL_PURE, ZY_TEST_SKIP_OWN)
#undef ZY_TEST_CALL_PURE
#undef ZY_TEST_SKIP_OWN
    EXPECT_EQ(checked, int(RenderingServerDouble::OP_MAX));

    server->clear_calls();
    // With the log disabled, calls still update the per-name counter that count_of reads, but
    // get_call_log stays empty.
    server->set_call_log_enabled(false);
    rs->sync();
    rs->sync();
    EXPECT_TRUE(server->get_call_log().is_empty());
    EXPECT_EQ(count_of("sync"), 2u);
}
