// The script binding table of RenderingServer, in registration order (which differs from the
// declaration order of the operations).

#include "servers/rendering_server.h"

#include "core/object/class_db.h"

// Registers the class-level integer constants that belong to no enum type. BIND_CONSTANT turns its
// argument into the script name, so each name scripts see is exactly the C++ identifier and its
// value is the identifier's own value. Renaming one of these identifiers in C++ therefore renames
// the script constant too, and scripts that read the old name stop finding it. These are only
// published here; no binding in this file clamps an argument against them.
void RenderingServer::_bind_class_constants() {
    BIND_CONSTANT(NO_INDEX_ARRAY);
    BIND_CONSTANT(ARRAY_WEIGHTS_SIZE);
    // The Z limits are bound as a separate minimum and maximum, so scripts get both ends of the
    // range as plain integers. canvas_item_set_z_index, bound in _bind_canvas_items, adds no clamp
    // of its own at the binding level.
    BIND_CONSTANT(CANVAS_ITEM_Z_MIN);
    BIND_CONSTANT(CANVAS_ITEM_Z_MAX);
    // The layer limits follow the same pattern. By name they pair with
    // canvas_light_set_layer_range in _bind_canvas_lights, which scripts have to keep inside these
    // bounds themselves.
    BIND_CONSTANT(CANVAS_LAYER_MIN);
    BIND_CONSTANT(CANVAS_LAYER_MAX);
    BIND_CONSTANT(MAX_GLOW_LEVELS);
    BIND_CONSTANT(MAX_CURSORS);
    BIND_CONSTANT(MAX_2D_DIRECTIONAL_LIGHTS);
    // This is the last constant bound before _bind_methods moves on to the texture group, so it
    // ends the set of constants that carry no enum type.
    BIND_CONSTANT(MAX_MESH_SURFACES);
}

// Registers the texture creation, update, placeholder, query and native-handle calls, then the
// texture-type, layered-type and cubemap-layer enum constants. The script names are explicit
// strings, so a name can map to a member with a different name. Several names here map to
// underscore-prefixed members, which means scripts see the argument list of that member and not of
// the public method whose name matches. Where DEFVAL values appear, they fill the trailing
// parameters in order.
void RenderingServer::_bind_textures() {
    ClassDB::bind_method("texture_2d_create", &RenderingServer::texture_2d_create);
    // The script name texture_2d_layered_create resolves to the _texture_2d_layered_create member.
    // Changing that member's parameters changes what scripts must pass, even though the public
    // method with the matching name is untouched.
    ClassDB::bind_method("texture_2d_layered_create", &RenderingServer::_texture_2d_layered_create);
    ClassDB::bind_method("texture_3d_create", &RenderingServer::_texture_3d_create);
    ClassDB::bind_method("texture_proxy_create", &RenderingServer::texture_proxy_create);
    // The two defaults cover the last two parameters. A call that omits both gets 1 and then 0,
    // and a call that omits only the last one gets 0 for it. If a new parameter were appended to
    // the member, these defaults would shift onto the new last two positions.
    ClassDB::bind_method("texture_create_from_native_handle", &RenderingServer::texture_create_from_native_handle,
                         DEFVAL(1), DEFVAL(0));
    // The 2D and proxy update calls bind directly to public members, but texture_3d_update on the
    // next line goes through an underscore member. Only the 3D variant's script signature is
    // therefore set by a separate function.
    ClassDB::bind_method("texture_2d_update", &RenderingServer::texture_2d_update);
    ClassDB::bind_method("texture_3d_update", &RenderingServer::_texture_3d_update);
    ClassDB::bind_method("texture_proxy_update", &RenderingServer::texture_proxy_update);
    // The three placeholder creators bind to same-named public members and carry no defaults, so a
    // script call must supply every argument they declare.
    ClassDB::bind_method("texture_2d_placeholder_create", &RenderingServer::texture_2d_placeholder_create);
    ClassDB::bind_method("texture_2d_layered_placeholder_create",
                         &RenderingServer::texture_2d_layered_placeholder_create);
    ClassDB::bind_method("texture_3d_placeholder_create", &RenderingServer::texture_3d_placeholder_create);
    ClassDB::bind_method("texture_2d_get", &RenderingServer::texture_2d_get);
    ClassDB::bind_method("texture_2d_layer_get", &RenderingServer::texture_2d_layer_get);
    // texture_3d_get goes through an underscore member, unlike texture_2d_get and
    // texture_2d_layer_get just above. Its script-side signature is therefore set by that member
    // and not by a public getter of the same name.
    ClassDB::bind_method("texture_3d_get", &RenderingServer::_texture_3d_get);
    // texture_replace and the size, path and format calls after it bind one-to-one with no
    // defaults. texture_set_path and texture_get_path form a matching set and get pair under their
    // own names.
    ClassDB::bind_method("texture_replace", &RenderingServer::texture_replace);
    ClassDB::bind_method("texture_set_size_override", &RenderingServer::texture_set_size_override);
    ClassDB::bind_method("texture_set_path", &RenderingServer::texture_set_path);
    ClassDB::bind_method("texture_get_path", &RenderingServer::texture_get_path);
    ClassDB::bind_method("texture_get_format", &RenderingServer::texture_get_format);
    ClassDB::bind_method("texture_set_force_redraw_if_visible", &RenderingServer::texture_set_force_redraw_if_visible);
    // Each of these three bindings gives one default, for the last parameter only: 0 for
    // texture_rd_create and false for each of the two getters that follow. A script may omit that
    // final argument but no earlier one.
    ClassDB::bind_method("texture_rd_create", &RenderingServer::texture_rd_create, DEFVAL(0));
    ClassDB::bind_method("texture_get_rd_texture", &RenderingServer::texture_get_rd_texture, DEFVAL(false));
    ClassDB::bind_method("texture_get_native_handle", &RenderingServer::texture_get_native_handle, DEFVAL(false));
    // BIND_ENUM_CONSTANT files each constant under its C++ enum type as well as under its name,
    // and the value scripts receive is the enumerator's own value. Reordering these lines changes
    // at most the listing order, never the numbers.
    BIND_ENUM_CONSTANT(TEXTURE_TYPE_2D);
    BIND_ENUM_CONSTANT(TEXTURE_TYPE_LAYERED);
    BIND_ENUM_CONSTANT(TEXTURE_TYPE_3D);
    // The layered-kind constants come from a different enum than the three texture types above.
    // BIND_ENUM_CONSTANT separates the two by their C++ types even though they are bound next to
    // each other.
    BIND_ENUM_CONSTANT(TEXTURE_LAYERED_2D_ARRAY);
    BIND_ENUM_CONSTANT(TEXTURE_LAYERED_CUBEMAP);
    BIND_ENUM_CONSTANT(TEXTURE_LAYERED_CUBEMAP_ARRAY);
    // The six cube faces are listed here as left, right, bottom, top, front and back. Their
    // integers still come from the enum, so code that indexes faces should use these constants
    // rather than assume this listing order.
    BIND_ENUM_CONSTANT(CUBEMAP_LAYER_LEFT);
    BIND_ENUM_CONSTANT(CUBEMAP_LAYER_RIGHT);
    BIND_ENUM_CONSTANT(CUBEMAP_LAYER_BOTTOM);
    BIND_ENUM_CONSTANT(CUBEMAP_LAYER_TOP);
    BIND_ENUM_CONSTANT(CUBEMAP_LAYER_FRONT);
    BIND_ENUM_CONSTANT(CUBEMAP_LAYER_BACK);
}

// Registers the shader lifecycle and query calls, then the shader-mode enum. The parameter-list
// entry is registered as get_shader_parameter_list, without the shader_ prefix that every
// neighbouring name has, and it calls the _shader_get_shader_parameter_list member. Scripts must
// use that exact string, and a search for shader_get_shader_parameter_list will not find the
// script call sites.
void RenderingServer::_bind_shaders() {
    ClassDB::bind_method("shader_create", &RenderingServer::shader_create);
    // shader_set_code and shader_get_code form a set and get pair. shader_set_path_hint sits
    // between them only because of registration order; it has no getter in this table.
    ClassDB::bind_method("shader_set_code", &RenderingServer::shader_set_code);
    ClassDB::bind_method("shader_set_path_hint", &RenderingServer::shader_set_path_hint);
    ClassDB::bind_method("shader_get_code", &RenderingServer::shader_get_code);
    ClassDB::bind_method("get_shader_parameter_list", &RenderingServer::_shader_get_shader_parameter_list);
    ClassDB::bind_method("shader_get_parameter_default", &RenderingServer::shader_get_parameter_default);
    // The set and get calls for the default texture parameter each default their last argument to
    // 0. A set and a get that both omit that argument therefore pass the same value for it, 0, so
    // a round trip without it stays consistent.
    ClassDB::bind_method("shader_set_default_texture_parameter", &RenderingServer::shader_set_default_texture_parameter,
                         DEFVAL(0));
    ClassDB::bind_method("shader_get_default_texture_parameter", &RenderingServer::shader_get_default_texture_parameter,
                         DEFVAL(0));
    BIND_ENUM_CONSTANT(SHADER_SPATIAL);
    BIND_ENUM_CONSTANT(SHADER_CANVAS_ITEM);
    BIND_ENUM_CONSTANT(SHADER_PARTICLES);
    BIND_ENUM_CONSTANT(SHADER_SKY);
    BIND_ENUM_CONSTANT(SHADER_FOG);
    // SHADER_MAX is bound like the real modes, so scripts can read this sentinel as a member of
    // the same enum type.
    BIND_ENUM_CONSTANT(SHADER_MAX);
}

// Registers material creation, shader assignment, parameter set and get, render priority, next
// pass and debanding, then two plain constants that bound render priority. None of the material
// bindings has a default, so each script call supplies every argument.
void RenderingServer::_bind_materials() {
    ClassDB::bind_method("material_create", &RenderingServer::material_create);
    ClassDB::bind_method("material_set_shader", &RenderingServer::material_set_shader);
    ClassDB::bind_method("material_set_param", &RenderingServer::material_set_param);
    ClassDB::bind_method("material_get_param", &RenderingServer::material_get_param);
    ClassDB::bind_method("material_set_render_priority", &RenderingServer::material_set_render_priority);
    // material_set_next_pass takes a material just as material_set_shader takes a shader. Both are
    // bound directly, so a chain of passes is built only through repeated calls to this entry.
    ClassDB::bind_method("material_set_next_pass", &RenderingServer::material_set_next_pass);
    ClassDB::bind_method("material_set_use_debanding", &RenderingServer::material_set_use_debanding);
    // The priority bounds are BIND_CONSTANT values and not enum members, so scripts read them as
    // plain class integers. Nothing in this binding clamps a value passed to
    // material_set_render_priority against them.
    BIND_CONSTANT(MATERIAL_RENDER_PRIORITY_MIN);
    BIND_CONSTANT(MATERIAL_RENDER_PRIORITY_MAX);
}

// Registers mesh construction, per-surface format offset and stride queries, surface adding,
// editing and readback, region updates and shadow-mesh linking. It then registers the array-slot
// enum, the custom-channel formats, the format bitfield, the primitive types and the blend shape
// modes. Three entries map to underscore members: create from surfaces, add surface and get
// surface. Their script arguments follow those members. The mix of BIND_ENUM_CONSTANT,
// BIND_CONSTANT and BIND_BITFIELD_FLAG decides how scripts type each value.
void RenderingServer::_bind_meshes() {
    // Only the last argument has a default. A call that omits it passes 0 there, and every earlier
    // argument must still be given.
    ClassDB::bind_method("mesh_create_from_surfaces", &RenderingServer::_mesh_create_from_surfaces, DEFVAL(0));
    ClassDB::bind_method("mesh_create", &RenderingServer::mesh_create);
    // The six offset and stride queries bind directly to public members with no defaults. A script
    // that computes buffer layouts calls them with every argument.
    ClassDB::bind_method("mesh_surface_get_format_offset", &RenderingServer::mesh_surface_get_format_offset);
    ClassDB::bind_method("mesh_surface_get_format_vertex_stride",
                         &RenderingServer::mesh_surface_get_format_vertex_stride);
    ClassDB::bind_method("mesh_surface_get_format_normal_tangent_stride",
                         &RenderingServer::mesh_surface_get_format_normal_tangent_stride);
    ClassDB::bind_method("mesh_surface_get_format_attribute_stride",
                         &RenderingServer::mesh_surface_get_format_attribute_stride);
    ClassDB::bind_method("mesh_surface_get_format_skin_stride", &RenderingServer::mesh_surface_get_format_skin_stride);
    ClassDB::bind_method("mesh_surface_get_format_index_stride",
                         &RenderingServer::mesh_surface_get_format_index_stride);
    // mesh_add_surface goes through the _mesh_add_surface member. mesh_add_surface_from_arrays on
    // the next line binds a public member directly, so the two ways of adding a surface take
    // different script arguments.
    ClassDB::bind_method("mesh_add_surface", &RenderingServer::_mesh_add_surface);
    // Three trailing defaults apply: an empty Array, an empty Dictionary and 0. A call with only
    // the leading arguments gets all three. A call that supplies an Array still gets the empty
    // Dictionary and 0. Supplying the last argument alone means passing the two before it as well.
    ClassDB::bind_method("mesh_add_surface_from_arrays", &RenderingServer::mesh_add_surface_from_arrays,
                         DEFVAL(Array()), DEFVAL(Dictionary()), DEFVAL(0));
    ClassDB::bind_method("mesh_get_blend_shape_count", &RenderingServer::mesh_get_blend_shape_count);
    // The blend shape mode setter and getter are bound as a pair. The values they carry are the
    // BLEND_SHAPE_MODE_* constants registered at the end of this function.
    ClassDB::bind_method("mesh_set_blend_shape_mode", &RenderingServer::mesh_set_blend_shape_mode);
    ClassDB::bind_method("mesh_get_blend_shape_mode", &RenderingServer::mesh_get_blend_shape_mode);
    ClassDB::bind_method("mesh_surface_set_material", &RenderingServer::mesh_surface_set_material);
    ClassDB::bind_method("mesh_surface_get_material", &RenderingServer::mesh_surface_get_material);
    // mesh_get_surface uses the _mesh_get_surface member, while mesh_surface_get_arrays right
    // after it uses a public member. The two readbacks therefore come through different
    // signatures.
    ClassDB::bind_method("mesh_get_surface", &RenderingServer::_mesh_get_surface);
    ClassDB::bind_method("mesh_surface_get_arrays", &RenderingServer::mesh_surface_get_arrays);
    ClassDB::bind_method("mesh_surface_get_blend_shape_arrays", &RenderingServer::mesh_surface_get_blend_shape_arrays);
    ClassDB::bind_method("mesh_get_surface_count", &RenderingServer::mesh_get_surface_count);
    // The custom AABB setter and getter are paired. mesh_surface_remove and mesh_clear after them
    // are the only removal entries this group binds.
    ClassDB::bind_method("mesh_set_custom_aabb", &RenderingServer::mesh_set_custom_aabb);
    ClassDB::bind_method("mesh_get_custom_aabb", &RenderingServer::mesh_get_custom_aabb);
    ClassDB::bind_method("mesh_surface_remove", &RenderingServer::mesh_surface_remove);
    ClassDB::bind_method("mesh_clear", &RenderingServer::mesh_clear);
    // The four region-update calls have no defaults, so scripts must give every argument,
    // including the region being replaced.
    ClassDB::bind_method("mesh_surface_update_vertex_region", &RenderingServer::mesh_surface_update_vertex_region);
    ClassDB::bind_method("mesh_surface_update_attribute_region",
                         &RenderingServer::mesh_surface_update_attribute_region);
    ClassDB::bind_method("mesh_surface_update_skin_region", &RenderingServer::mesh_surface_update_skin_region);
    ClassDB::bind_method("mesh_surface_update_index_region", &RenderingServer::mesh_surface_update_index_region);
    ClassDB::bind_method("mesh_set_shadow_mesh", &RenderingServer::mesh_set_shadow_mesh);
    // The ARRAY_* slot constants form one enum that ends with ARRAY_MAX. ARRAY_CUSTOM_COUNT
    // appears among them but is bound with BIND_CONSTANT, so it is a class constant and not a
    // member of this enum type.
    BIND_ENUM_CONSTANT(ARRAY_VERTEX);
    BIND_ENUM_CONSTANT(ARRAY_NORMAL);
    BIND_ENUM_CONSTANT(ARRAY_TANGENT);
    BIND_ENUM_CONSTANT(ARRAY_COLOR);
    BIND_ENUM_CONSTANT(ARRAY_TEX_UV);
    BIND_ENUM_CONSTANT(ARRAY_TEX_UV2);
    BIND_ENUM_CONSTANT(ARRAY_CUSTOM0);
    BIND_ENUM_CONSTANT(ARRAY_CUSTOM1);
    BIND_ENUM_CONSTANT(ARRAY_CUSTOM2);
    BIND_ENUM_CONSTANT(ARRAY_CUSTOM3);
    BIND_ENUM_CONSTANT(ARRAY_BONES);
    BIND_ENUM_CONSTANT(ARRAY_WEIGHTS);
    BIND_ENUM_CONSTANT(ARRAY_INDEX);
    BIND_ENUM_CONSTANT(ARRAY_MAX);
    // Because this uses BIND_CONSTANT, ARRAY_CUSTOM_COUNT is kept out of any enum type. Switching
    // it to BIND_ENUM_CONSTANT would attach it to whichever C++ enum declares it.
    BIND_CONSTANT(ARRAY_CUSTOM_COUNT);
    // The custom-channel formats are a separate enum that ends with ARRAY_CUSTOM_MAX. Each one
    // describes a storage layout for a custom channel by name.
    BIND_ENUM_CONSTANT(ARRAY_CUSTOM_RGBA8_UNORM);
    BIND_ENUM_CONSTANT(ARRAY_CUSTOM_RGBA8_SNORM);
    BIND_ENUM_CONSTANT(ARRAY_CUSTOM_RG_HALF);
    BIND_ENUM_CONSTANT(ARRAY_CUSTOM_RGBA_HALF);
    BIND_ENUM_CONSTANT(ARRAY_CUSTOM_R_FLOAT);
    BIND_ENUM_CONSTANT(ARRAY_CUSTOM_RG_FLOAT);
    BIND_ENUM_CONSTANT(ARRAY_CUSTOM_RGB_FLOAT);
    BIND_ENUM_CONSTANT(ARRAY_CUSTOM_RGBA_FLOAT);
    BIND_ENUM_CONSTANT(ARRAY_CUSTOM_MAX);
    // BIND_BITFIELD_FLAG registers these as members of a bitfield enum, which marks values of this
    // type as combined with bitwise OR rather than chosen one at a time. Masks, shift amounts and
    // version markers below are registered the same way as single-bit flags, so scripts reach all
    // of them through that bitfield type.
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_VERTEX);
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_NORMAL);
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_TANGENT);
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_COLOR);
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_TEX_UV);
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_TEX_UV2);
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM0);
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM1);
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM2);
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM3);
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_BONES);
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_WEIGHTS);
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_INDEX);
    // The blend shape mask is bound like a single flag, but the name and its value mark it as a
    // mask rather than one bit. Scripts use it with AND rather than treating it as an option to
    // set.
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_BLEND_SHAPE_MASK);
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM_BASE);
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM_BITS);
    // The four CUSTOMn_SHIFT entries are bound as flags too, so scripts get the shift amounts from
    // the same bitfield type as the format bits, even though they are positions and not bits.
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM0_SHIFT);
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM1_SHIFT);
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM2_SHIFT);
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM3_SHIFT);
    BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM_MASK);
    BIND_BITFIELD_FLAG(ARRAY_COMPRESS_FLAGS_BASE);
    BIND_BITFIELD_FLAG(ARRAY_FLAG_USE_2D_VERTICES);
    BIND_BITFIELD_FLAG(ARRAY_FLAG_USE_DYNAMIC_UPDATE);
    BIND_BITFIELD_FLAG(ARRAY_FLAG_USE_8_BONE_WEIGHTS);
    BIND_BITFIELD_FLAG(ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY);
    BIND_BITFIELD_FLAG(ARRAY_FLAG_COMPRESS_ATTRIBUTES);
    // The format-version entries (base, shift, the two versions, current and mask) are all
    // exposed. FORMAT_CURRENT_VERSION is bound by name, so its value follows the C++ definition
    // without any edit to this line.
    BIND_BITFIELD_FLAG(ARRAY_FLAG_FORMAT_VERSION_BASE);
    BIND_BITFIELD_FLAG(ARRAY_FLAG_FORMAT_VERSION_SHIFT);
    BIND_BITFIELD_FLAG(ARRAY_FLAG_FORMAT_VERSION_1);
    BIND_BITFIELD_FLAG(ARRAY_FLAG_FORMAT_VERSION_2);
    BIND_BITFIELD_FLAG(ARRAY_FLAG_FORMAT_CURRENT_VERSION);
    BIND_BITFIELD_FLAG(ARRAY_FLAG_FORMAT_VERSION_MASK);
    // The primitive kinds end with PRIMITIVE_MAX, which is bound as an ordinary member of the same
    // enum.
    BIND_ENUM_CONSTANT(PRIMITIVE_POINTS);
    BIND_ENUM_CONSTANT(PRIMITIVE_LINES);
    BIND_ENUM_CONSTANT(PRIMITIVE_LINE_STRIP);
    BIND_ENUM_CONSTANT(PRIMITIVE_TRIANGLES);
    BIND_ENUM_CONSTANT(PRIMITIVE_TRIANGLE_STRIP);
    BIND_ENUM_CONSTANT(PRIMITIVE_MAX);
    // These two constants are the values exchanged by mesh_set_blend_shape_mode and
    // mesh_get_blend_shape_mode, bound earlier in this function.
    BIND_ENUM_CONSTANT(BLEND_SHAPE_MODE_NORMALIZED);
    BIND_ENUM_CONSTANT(BLEND_SHAPE_MODE_RELATIVE);
}

// Registers multimesh allocation, mesh assignment, per-instance setters and getters in 3D and 2D
// form, AABB handling, the visible-instance count, buffer access, rendering-device buffer RIDs and
// physics interpolation controls. It then registers the transform-format and interpolation-quality
// enums. Setters and getters are interleaved rather than paired, so the getter for a setter may
// appear several lines later.
void RenderingServer::_bind_multimeshes() {
    ClassDB::bind_method("multimesh_create", &RenderingServer::multimesh_create);
    // The last three parameters each default to false. A script can allocate with only the leading
    // arguments, or it can override the first of the three and leave the other two false. It
    // cannot set only the last one without passing the two before it.
    ClassDB::bind_method("multimesh_allocate_data", &RenderingServer::multimesh_allocate_data, DEFVAL(false),
                         DEFVAL(false), DEFVAL(false));
    ClassDB::bind_method("multimesh_get_instance_count", &RenderingServer::multimesh_get_instance_count);
    ClassDB::bind_method("multimesh_set_mesh", &RenderingServer::multimesh_set_mesh);
    // The 3D and 2D instance transform setters are separate bindings. Their getters are bound
    // further down in the same 3D-then-2D order.
    ClassDB::bind_method("multimesh_instance_set_transform", &RenderingServer::multimesh_instance_set_transform);
    ClassDB::bind_method("multimesh_instance_set_transform_2d", &RenderingServer::multimesh_instance_set_transform_2d);
    ClassDB::bind_method("multimesh_instance_set_color", &RenderingServer::multimesh_instance_set_color);
    ClassDB::bind_method("multimesh_instance_set_custom_data", &RenderingServer::multimesh_instance_set_custom_data);
    ClassDB::bind_method("multimesh_get_mesh", &RenderingServer::multimesh_get_mesh);
    ClassDB::bind_method("multimesh_get_aabb", &RenderingServer::multimesh_get_aabb);
    ClassDB::bind_method("multimesh_set_custom_aabb", &RenderingServer::multimesh_set_custom_aabb);
    ClassDB::bind_method("multimesh_get_custom_aabb", &RenderingServer::multimesh_get_custom_aabb);
    ClassDB::bind_method("multimesh_instance_get_transform", &RenderingServer::multimesh_instance_get_transform);
    ClassDB::bind_method("multimesh_instance_get_transform_2d", &RenderingServer::multimesh_instance_get_transform_2d);
    ClassDB::bind_method("multimesh_instance_get_color", &RenderingServer::multimesh_instance_get_color);
    ClassDB::bind_method("multimesh_instance_get_custom_data", &RenderingServer::multimesh_instance_get_custom_data);
    // The visible-instance setter and getter are paired. A script that changes one reads it back
    // through the other, not through multimesh_get_instance_count.
    ClassDB::bind_method("multimesh_set_visible_instances", &RenderingServer::multimesh_set_visible_instances);
    ClassDB::bind_method("multimesh_get_visible_instances", &RenderingServer::multimesh_get_visible_instances);
    // multimesh_set_buffer and multimesh_get_buffer bracket two getters that return
    // rendering-device buffer handles as RIDs. All four bind directly with no defaults.
    ClassDB::bind_method("multimesh_set_buffer", &RenderingServer::multimesh_set_buffer);
    ClassDB::bind_method("multimesh_get_command_buffer_rd_rid", &RenderingServer::multimesh_get_command_buffer_rd_rid);
    ClassDB::bind_method("multimesh_get_buffer_rd_rid", &RenderingServer::multimesh_get_buffer_rd_rid);
    ClassDB::bind_method("multimesh_get_buffer", &RenderingServer::multimesh_get_buffer);
    // The interpolated buffer setter is a separate entry from multimesh_set_buffer, and the
    // interpolation switch, quality and the two reset calls follow it. The reset calls differ by
    // scope: one instance or all instances.
    ClassDB::bind_method("multimesh_set_buffer_interpolated", &RenderingServer::multimesh_set_buffer_interpolated);
    ClassDB::bind_method("multimesh_set_physics_interpolated", &RenderingServer::multimesh_set_physics_interpolated);
    ClassDB::bind_method("multimesh_set_physics_interpolation_quality",
                         &RenderingServer::multimesh_set_physics_interpolation_quality);
    ClassDB::bind_method("multimesh_instance_reset_physics_interpolation",
                         &RenderingServer::multimesh_instance_reset_physics_interpolation);
    ClassDB::bind_method("multimesh_instances_reset_physics_interpolation",
                         &RenderingServer::multimesh_instances_reset_physics_interpolation);
    // The transform-format and interpolation-quality constants come from two different enums in
    // one block. BIND_ENUM_CONSTANT files each one under its own C++ enum type.
    BIND_ENUM_CONSTANT(MULTIMESH_TRANSFORM_2D);
    BIND_ENUM_CONSTANT(MULTIMESH_TRANSFORM_3D);
    BIND_ENUM_CONSTANT(MULTIMESH_INTERP_QUALITY_FAST);
    BIND_ENUM_CONSTANT(MULTIMESH_INTERP_QUALITY_HIGH);
}

// Registers skeleton allocation, the bone count and per-bone transform access in 3D and 2D form,
// plus a 2D base transform. Only methods are bound here, no constants. skeleton_allocate_data is
// the only entry with a default, false for its last argument, so a script may allocate with the
// leading arguments alone.
void RenderingServer::_bind_skeletons() {
    ClassDB::bind_method("skeleton_create", &RenderingServer::skeleton_create);
    ClassDB::bind_method("skeleton_allocate_data", &RenderingServer::skeleton_allocate_data, DEFVAL(false));
    ClassDB::bind_method("skeleton_get_bone_count", &RenderingServer::skeleton_get_bone_count);
    // The 3D bone setter and getter are paired, and the 2D pair follows. A script that mixes a 3D
    // setter with the 2D getter uses two separate entries.
    ClassDB::bind_method("skeleton_bone_set_transform", &RenderingServer::skeleton_bone_set_transform);
    ClassDB::bind_method("skeleton_bone_get_transform", &RenderingServer::skeleton_bone_get_transform);
    ClassDB::bind_method("skeleton_bone_set_transform_2d", &RenderingServer::skeleton_bone_set_transform_2d);
    ClassDB::bind_method("skeleton_bone_get_transform_2d", &RenderingServer::skeleton_bone_get_transform_2d);
    ClassDB::bind_method("skeleton_set_base_transform_2d", &RenderingServer::skeleton_set_base_transform_2d);
}

// Registers creation of the three light kinds, the shared light setters, the omni and directional
// mode setters and the global projector and lightmap filters. Then come the light enums, then
// three more methods for soft-shadow quality and the directional shadow atlas, then the
// shadow-quality enum. Methods and constants are interleaved because each macro registers on its
// own. The split affects only the registration sequence.
void RenderingServer::_bind_lights() {
    ClassDB::bind_method("directional_light_create", &RenderingServer::directional_light_create);
    ClassDB::bind_method("omni_light_create", &RenderingServer::omni_light_create);
    ClassDB::bind_method("spot_light_create", &RenderingServer::spot_light_create);
    // The shared light setters from light_set_color through light_set_max_sdfgi_cascade bind
    // directly with no defaults. No light getter is bound anywhere in this group.
    ClassDB::bind_method("light_set_color", &RenderingServer::light_set_color);
    ClassDB::bind_method("light_set_param", &RenderingServer::light_set_param);
    ClassDB::bind_method("light_set_shadow", &RenderingServer::light_set_shadow);
    ClassDB::bind_method("light_set_projector", &RenderingServer::light_set_projector);
    ClassDB::bind_method("light_set_negative", &RenderingServer::light_set_negative);
    ClassDB::bind_method("light_set_cull_mask", &RenderingServer::light_set_cull_mask);
    ClassDB::bind_method("light_set_distance_fade", &RenderingServer::light_set_distance_fade);
    ClassDB::bind_method("light_set_reverse_cull_face_mode", &RenderingServer::light_set_reverse_cull_face_mode);
    ClassDB::bind_method("light_set_shadow_caster_mask", &RenderingServer::light_set_shadow_caster_mask);
    ClassDB::bind_method("light_set_bake_mode", &RenderingServer::light_set_bake_mode);
    ClassDB::bind_method("light_set_max_sdfgi_cascade", &RenderingServer::light_set_max_sdfgi_cascade);
    // Mode setters specific to one light kind come after the shared ones. The omni, directional
    // shadow and sky mode values they take are the matching constants bound further down.
    ClassDB::bind_method("light_omni_set_shadow_mode", &RenderingServer::light_omni_set_shadow_mode);
    ClassDB::bind_method("light_directional_set_shadow_mode", &RenderingServer::light_directional_set_shadow_mode);
    ClassDB::bind_method("light_directional_set_blend_splits", &RenderingServer::light_directional_set_blend_splits);
    ClassDB::bind_method("light_directional_set_sky_mode", &RenderingServer::light_directional_set_sky_mode);
    // These two filter setters sit with the light methods, but their names use the plural prefixes
    // light_projectors_ and lightmaps_. The projector filter constants they pair with by name are
    // bound next.
    ClassDB::bind_method("light_projectors_set_filter", &RenderingServer::light_projectors_set_filter);
    ClassDB::bind_method("lightmaps_set_bicubic_filter", &RenderingServer::lightmaps_set_bicubic_filter);
    // Both anisotropic entries are bound along with the four basic filter modes. This projector
    // filter set has no MAX member bound.
    BIND_ENUM_CONSTANT(LIGHT_PROJECTOR_FILTER_NEAREST);
    BIND_ENUM_CONSTANT(LIGHT_PROJECTOR_FILTER_LINEAR);
    BIND_ENUM_CONSTANT(LIGHT_PROJECTOR_FILTER_NEAREST_MIPMAPS);
    BIND_ENUM_CONSTANT(LIGHT_PROJECTOR_FILTER_LINEAR_MIPMAPS);
    BIND_ENUM_CONSTANT(LIGHT_PROJECTOR_FILTER_NEAREST_MIPMAPS_ANISOTROPIC);
    BIND_ENUM_CONSTANT(LIGHT_PROJECTOR_FILTER_LINEAR_MIPMAPS_ANISOTROPIC);
    // The three light kinds form their own enum, separate from the filter constants above,
    // although the block of bindings runs on without a break.
    BIND_ENUM_CONSTANT(LIGHT_DIRECTIONAL);
    BIND_ENUM_CONSTANT(LIGHT_OMNI);
    BIND_ENUM_CONSTANT(LIGHT_SPOT);
    // A new LIGHT_PARAM_* enumerator stays hidden from scripts until a matching line is added
    // here. LIGHT_PARAM_MAX ends the list and is bound like any other member.
    BIND_ENUM_CONSTANT(LIGHT_PARAM_ENERGY);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_INDIRECT_ENERGY);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_VOLUMETRIC_FOG_ENERGY);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_SPECULAR);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_RANGE);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_SIZE);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_ATTENUATION);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_SPOT_ANGLE);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_SPOT_ATTENUATION);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_SHADOW_MAX_DISTANCE);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_SHADOW_SPLIT_1_OFFSET);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_SHADOW_SPLIT_2_OFFSET);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_SHADOW_SPLIT_3_OFFSET);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_SHADOW_FADE_START);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_SHADOW_NORMAL_BIAS);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_SHADOW_BIAS);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_SHADOW_PANCAKE_SIZE);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_SHADOW_OPACITY);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_SHADOW_BLUR);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_TRANSMITTANCE_BIAS);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_INTENSITY);
    BIND_ENUM_CONSTANT(LIGHT_PARAM_MAX);
    // The bake modes, omni shadow modes, directional shadow split modes and sky modes that follow
    // are four enums. By name they pair with light_set_bake_mode and the three mode setters bound
    // above.
    BIND_ENUM_CONSTANT(LIGHT_BAKE_DISABLED);
    BIND_ENUM_CONSTANT(LIGHT_BAKE_STATIC);
    BIND_ENUM_CONSTANT(LIGHT_BAKE_DYNAMIC);
    BIND_ENUM_CONSTANT(LIGHT_OMNI_SHADOW_DUAL_PARABOLOID);
    BIND_ENUM_CONSTANT(LIGHT_OMNI_SHADOW_CUBE);
    BIND_ENUM_CONSTANT(LIGHT_DIRECTIONAL_SHADOW_ORTHOGONAL);
    BIND_ENUM_CONSTANT(LIGHT_DIRECTIONAL_SHADOW_PARALLEL_2_SPLITS);
    BIND_ENUM_CONSTANT(LIGHT_DIRECTIONAL_SHADOW_PARALLEL_4_SPLITS);
    BIND_ENUM_CONSTANT(LIGHT_DIRECTIONAL_SKY_MODE_LIGHT_AND_SKY);
    BIND_ENUM_CONSTANT(LIGHT_DIRECTIONAL_SKY_MODE_LIGHT_ONLY);
    BIND_ENUM_CONSTANT(LIGHT_DIRECTIONAL_SKY_MODE_SKY_ONLY);
    // The soft-shadow quality setters and the atlas size setter are bound after the light enums.
    // The SHADOW_QUALITY_* constants that pair with them by name follow right after.
    ClassDB::bind_method("positional_soft_shadow_filter_set_quality",
                         &RenderingServer::positional_soft_shadow_filter_set_quality);
    ClassDB::bind_method("directional_soft_shadow_filter_set_quality",
                         &RenderingServer::directional_soft_shadow_filter_set_quality);
    ClassDB::bind_method("directional_shadow_atlas_set_size", &RenderingServer::directional_shadow_atlas_set_size);
    // SHADOW_QUALITY_HARD is listed before the soft levels, and the list ends with
    // SHADOW_QUALITY_MAX. The integers scripts receive are the enumerator values.
    BIND_ENUM_CONSTANT(SHADOW_QUALITY_HARD);
    BIND_ENUM_CONSTANT(SHADOW_QUALITY_SOFT_VERY_LOW);
    BIND_ENUM_CONSTANT(SHADOW_QUALITY_SOFT_LOW);
    BIND_ENUM_CONSTANT(SHADOW_QUALITY_SOFT_MEDIUM);
    BIND_ENUM_CONSTANT(SHADOW_QUALITY_SOFT_HIGH);
    BIND_ENUM_CONSTANT(SHADOW_QUALITY_SOFT_ULTRA);
    BIND_ENUM_CONSTANT(SHADOW_QUALITY_MAX);
}

// Registers reflection probe creation and its setters, each bound to a same-named public member
// with no defaults, then the update-mode and ambient-mode enums. No probe getter is bound, so
// scripts can write probe state through this table but cannot read it back.
void RenderingServer::_bind_reflection_probes() {
    ClassDB::bind_method("reflection_probe_create", &RenderingServer::reflection_probe_create);
    ClassDB::bind_method("reflection_probe_set_update_mode", &RenderingServer::reflection_probe_set_update_mode);
    ClassDB::bind_method("reflection_probe_set_intensity", &RenderingServer::reflection_probe_set_intensity);
    ClassDB::bind_method("reflection_probe_set_blend_distance", &RenderingServer::reflection_probe_set_blend_distance);
    // The ambient mode, colour and energy setters are adjacent. By name the mode takes one of the
    // REFLECTION_PROBE_AMBIENT_* constants bound at the end of this function.
    ClassDB::bind_method("reflection_probe_set_ambient_mode", &RenderingServer::reflection_probe_set_ambient_mode);
    ClassDB::bind_method("reflection_probe_set_ambient_color", &RenderingServer::reflection_probe_set_ambient_color);
    ClassDB::bind_method("reflection_probe_set_ambient_energy", &RenderingServer::reflection_probe_set_ambient_energy);
    ClassDB::bind_method("reflection_probe_set_max_distance", &RenderingServer::reflection_probe_set_max_distance);
    ClassDB::bind_method("reflection_probe_set_size", &RenderingServer::reflection_probe_set_size);
    ClassDB::bind_method("reflection_probe_set_origin_offset", &RenderingServer::reflection_probe_set_origin_offset);
    ClassDB::bind_method("reflection_probe_set_as_interior", &RenderingServer::reflection_probe_set_as_interior);
    ClassDB::bind_method("reflection_probe_set_enable_box_projection",
                         &RenderingServer::reflection_probe_set_enable_box_projection);
    ClassDB::bind_method("reflection_probe_set_enable_shadows", &RenderingServer::reflection_probe_set_enable_shadows);
    ClassDB::bind_method("reflection_probe_set_cull_mask", &RenderingServer::reflection_probe_set_cull_mask);
    ClassDB::bind_method("reflection_probe_set_reflection_mask",
                         &RenderingServer::reflection_probe_set_reflection_mask);
    ClassDB::bind_method("reflection_probe_set_resolution", &RenderingServer::reflection_probe_set_resolution);
    ClassDB::bind_method("reflection_probe_set_mesh_lod_threshold",
                         &RenderingServer::reflection_probe_set_mesh_lod_threshold);
    // The update modes and ambient modes are two enums bound in one block. Neither has a MAX
    // member bound.
    BIND_ENUM_CONSTANT(REFLECTION_PROBE_UPDATE_ONCE);
    BIND_ENUM_CONSTANT(REFLECTION_PROBE_UPDATE_ALWAYS);
    BIND_ENUM_CONSTANT(REFLECTION_PROBE_AMBIENT_DISABLED);
    BIND_ENUM_CONSTANT(REFLECTION_PROBE_AMBIENT_ENVIRONMENT);
    BIND_ENUM_CONSTANT(REFLECTION_PROBE_AMBIENT_COLOR);
}

// Registers decal creation, the per-decal setters and the global decals_set_filter, then the decal
// texture-slot enum with its MAX sentinel and the decal filter enum. As with probes, only setters
// are bound.
void RenderingServer::_bind_decals() {
    ClassDB::bind_method("decal_create", &RenderingServer::decal_create);
    ClassDB::bind_method("decal_set_size", &RenderingServer::decal_set_size);
    ClassDB::bind_method("decal_set_texture", &RenderingServer::decal_set_texture);
    ClassDB::bind_method("decal_set_emission_energy", &RenderingServer::decal_set_emission_energy);
    ClassDB::bind_method("decal_set_albedo_mix", &RenderingServer::decal_set_albedo_mix);
    ClassDB::bind_method("decal_set_modulate", &RenderingServer::decal_set_modulate);
    ClassDB::bind_method("decal_set_cull_mask", &RenderingServer::decal_set_cull_mask);
    ClassDB::bind_method("decal_set_distance_fade", &RenderingServer::decal_set_distance_fade);
    ClassDB::bind_method("decal_set_fade", &RenderingServer::decal_set_fade);
    ClassDB::bind_method("decal_set_normal_fade", &RenderingServer::decal_set_normal_fade);
    // decals_set_filter takes no decal-specific prefix beyond the plural. It is the only entry in
    // this group whose name does not start with decal_.
    ClassDB::bind_method("decals_set_filter", &RenderingServer::decals_set_filter);
    // DECAL_TEXTURE_MAX ends the slot list and is exposed, but the filter enum below gets no MAX
    // entry here.
    BIND_ENUM_CONSTANT(DECAL_TEXTURE_ALBEDO);
    BIND_ENUM_CONSTANT(DECAL_TEXTURE_NORMAL);
    BIND_ENUM_CONSTANT(DECAL_TEXTURE_ORM);
    BIND_ENUM_CONSTANT(DECAL_TEXTURE_EMISSION);
    BIND_ENUM_CONSTANT(DECAL_TEXTURE_MAX);
    BIND_ENUM_CONSTANT(DECAL_FILTER_NEAREST);
    BIND_ENUM_CONSTANT(DECAL_FILTER_LINEAR);
    BIND_ENUM_CONSTANT(DECAL_FILTER_NEAREST_MIPMAPS);
    BIND_ENUM_CONSTANT(DECAL_FILTER_LINEAR_MIPMAPS);
    BIND_ENUM_CONSTANT(DECAL_FILTER_NEAREST_MIPMAPS_ANISOTROPIC);
    BIND_ENUM_CONSTANT(DECAL_FILTER_LINEAR_MIPMAPS_ANISOTROPIC);
}

// Registers a GI half-resolution switch, then voxel GI creation, data allocation, readback of
// octree, cell, distance-field, level and transform data, and the tuning setters, then two quality
// constants. gi_set_use_half_resolution is bound first even though its name lacks the voxel_gi_
// prefix.
void RenderingServer::_bind_voxel_gi() {
    ClassDB::bind_method("gi_set_use_half_resolution", &RenderingServer::gi_set_use_half_resolution);
    ClassDB::bind_method("voxel_gi_create", &RenderingServer::voxel_gi_create);
    // voxel_gi_allocate_data has no defaults, so scripts pass its whole argument list in one call.
    ClassDB::bind_method("voxel_gi_allocate_data", &RenderingServer::voxel_gi_allocate_data);
    // The six getters that follow read back octree size, octree cells, data cells, distance field,
    // level counts and the to-cell transform. Each one binds directly.
    ClassDB::bind_method("voxel_gi_get_octree_size", &RenderingServer::voxel_gi_get_octree_size);
    ClassDB::bind_method("voxel_gi_get_octree_cells", &RenderingServer::voxel_gi_get_octree_cells);
    ClassDB::bind_method("voxel_gi_get_data_cells", &RenderingServer::voxel_gi_get_data_cells);
    ClassDB::bind_method("voxel_gi_get_distance_field", &RenderingServer::voxel_gi_get_distance_field);
    ClassDB::bind_method("voxel_gi_get_level_counts", &RenderingServer::voxel_gi_get_level_counts);
    ClassDB::bind_method("voxel_gi_get_to_cell_xform", &RenderingServer::voxel_gi_get_to_cell_xform);
    // The tuning setters from dynamic range through quality bind one-to-one with no defaults and
    // no matching getters.
    ClassDB::bind_method("voxel_gi_set_dynamic_range", &RenderingServer::voxel_gi_set_dynamic_range);
    ClassDB::bind_method("voxel_gi_set_propagation", &RenderingServer::voxel_gi_set_propagation);
    ClassDB::bind_method("voxel_gi_set_energy", &RenderingServer::voxel_gi_set_energy);
    ClassDB::bind_method("voxel_gi_set_baked_exposure_normalization",
                         &RenderingServer::voxel_gi_set_baked_exposure_normalization);
    ClassDB::bind_method("voxel_gi_set_bias", &RenderingServer::voxel_gi_set_bias);
    ClassDB::bind_method("voxel_gi_set_normal_bias", &RenderingServer::voxel_gi_set_normal_bias);
    ClassDB::bind_method("voxel_gi_set_interior", &RenderingServer::voxel_gi_set_interior);
    ClassDB::bind_method("voxel_gi_set_use_two_bounces", &RenderingServer::voxel_gi_set_use_two_bounces);
    ClassDB::bind_method("voxel_gi_set_quality", &RenderingServer::voxel_gi_set_quality);
    // Only a low and a high quality constant are bound, with no MAX sentinel.
    BIND_ENUM_CONSTANT(VOXEL_GI_QUALITY_LOW);
    BIND_ENUM_CONSTANT(VOXEL_GI_QUALITY_HIGH);
}

// Registers two unrelated groups in one function: the lightmap texture and probe calls, then the
// particle system calls with their mode, alignment, emit-flag and draw-order constants. Only
// particles_set_trail_bind_poses goes through an underscore member. Every other name maps to a
// same-named public member, and no binding in this function has a default.
void RenderingServer::_bind_lightmaps_particles() {
    ClassDB::bind_method("lightmap_create", &RenderingServer::lightmap_create);
    ClassDB::bind_method("lightmap_set_textures", &RenderingServer::lightmap_set_textures);
    ClassDB::bind_method("lightmap_set_probe_bounds", &RenderingServer::lightmap_set_probe_bounds);
    ClassDB::bind_method("lightmap_set_probe_interior", &RenderingServer::lightmap_set_probe_interior);
    // One setter for probe capture data is followed by four getters: points, SH, tetrahedra and
    // BSP tree. Capture data is written in one call and read back in pieces.
    ClassDB::bind_method("lightmap_set_probe_capture_data", &RenderingServer::lightmap_set_probe_capture_data);
    ClassDB::bind_method("lightmap_get_probe_capture_points", &RenderingServer::lightmap_get_probe_capture_points);
    ClassDB::bind_method("lightmap_get_probe_capture_sh", &RenderingServer::lightmap_get_probe_capture_sh);
    ClassDB::bind_method("lightmap_get_probe_capture_tetrahedra",
                         &RenderingServer::lightmap_get_probe_capture_tetrahedra);
    ClassDB::bind_method("lightmap_get_probe_capture_bsp_tree", &RenderingServer::lightmap_get_probe_capture_bsp_tree);
    // The exposure normalization and capture update speed setters close the lightmap part. The
    // particles_ bindings start after them.
    ClassDB::bind_method("lightmap_set_baked_exposure_normalization",
                         &RenderingServer::lightmap_set_baked_exposure_normalization);
    ClassDB::bind_method("lightmap_set_probe_capture_update_speed",
                         &RenderingServer::lightmap_set_probe_capture_update_speed);
    ClassDB::bind_method("particles_create", &RenderingServer::particles_create);
    ClassDB::bind_method("particles_set_mode", &RenderingServer::particles_set_mode);
    // particles_set_emitting and particles_get_emitting are the only set and get pair among the
    // particle setters. particles_is_inactive, further down, is a separate query.
    ClassDB::bind_method("particles_set_emitting", &RenderingServer::particles_set_emitting);
    ClassDB::bind_method("particles_get_emitting", &RenderingServer::particles_get_emitting);
    ClassDB::bind_method("particles_set_amount", &RenderingServer::particles_set_amount);
    ClassDB::bind_method("particles_set_amount_ratio", &RenderingServer::particles_set_amount_ratio);
    ClassDB::bind_method("particles_set_lifetime", &RenderingServer::particles_set_lifetime);
    ClassDB::bind_method("particles_set_one_shot", &RenderingServer::particles_set_one_shot);
    ClassDB::bind_method("particles_set_pre_process_time", &RenderingServer::particles_set_pre_process_time);
    // particles_request_process_time sits among the setters, and particles_request_process is
    // bound later. The two are distinct script entries.
    ClassDB::bind_method("particles_request_process_time", &RenderingServer::particles_request_process_time);
    ClassDB::bind_method("particles_set_explosiveness_ratio", &RenderingServer::particles_set_explosiveness_ratio);
    ClassDB::bind_method("particles_set_randomness_ratio", &RenderingServer::particles_set_randomness_ratio);
    ClassDB::bind_method("particles_set_interp_to_end", &RenderingServer::particles_set_interp_to_end);
    ClassDB::bind_method("particles_set_emitter_velocity", &RenderingServer::particles_set_emitter_velocity);
    ClassDB::bind_method("particles_set_custom_aabb", &RenderingServer::particles_set_custom_aabb);
    ClassDB::bind_method("particles_set_speed_scale", &RenderingServer::particles_set_speed_scale);
    ClassDB::bind_method("particles_set_use_local_coordinates", &RenderingServer::particles_set_use_local_coordinates);
    ClassDB::bind_method("particles_set_process_material", &RenderingServer::particles_set_process_material);
    ClassDB::bind_method("particles_set_fixed_fps", &RenderingServer::particles_set_fixed_fps);
    ClassDB::bind_method("particles_set_interpolate", &RenderingServer::particles_set_interpolate);
    ClassDB::bind_method("particles_set_fractional_delta", &RenderingServer::particles_set_fractional_delta);
    ClassDB::bind_method("particles_set_collision_base_size", &RenderingServer::particles_set_collision_base_size);
    ClassDB::bind_method("particles_set_transform_align", &RenderingServer::particles_set_transform_align);
    ClassDB::bind_method("particles_set_trails", &RenderingServer::particles_set_trails);
    // The trail bind poses setter is bound through the _particles_set_trail_bind_poses member, so
    // its script argument type is that member's, not the public setter's.
    ClassDB::bind_method("particles_set_trail_bind_poses", &RenderingServer::_particles_set_trail_bind_poses);
    ClassDB::bind_method("particles_is_inactive", &RenderingServer::particles_is_inactive);
    ClassDB::bind_method("particles_request_process", &RenderingServer::particles_request_process);
    ClassDB::bind_method("particles_restart", &RenderingServer::particles_restart);
    ClassDB::bind_method("particles_set_subemitter", &RenderingServer::particles_set_subemitter);
    // particles_emit binds directly with no defaults, so scripts pass all its arguments, including
    // the flag integer built from the PARTICLES_EMIT_FLAG_* constants below.
    ClassDB::bind_method("particles_emit", &RenderingServer::particles_emit);
    ClassDB::bind_method("particles_set_draw_order", &RenderingServer::particles_set_draw_order);
    ClassDB::bind_method("particles_set_draw_passes", &RenderingServer::particles_set_draw_passes);
    ClassDB::bind_method("particles_set_draw_pass_mesh", &RenderingServer::particles_set_draw_pass_mesh);
    ClassDB::bind_method("particles_get_current_aabb", &RenderingServer::particles_get_current_aabb);
    ClassDB::bind_method("particles_set_emission_transform", &RenderingServer::particles_set_emission_transform);
    // The 2D and 3D particle modes and the four transform-align choices are two enums bound
    // together.
    BIND_ENUM_CONSTANT(PARTICLES_MODE_2D);
    BIND_ENUM_CONSTANT(PARTICLES_MODE_3D);
    BIND_ENUM_CONSTANT(PARTICLES_TRANSFORM_ALIGN_DISABLED);
    BIND_ENUM_CONSTANT(PARTICLES_TRANSFORM_ALIGN_Z_BILLBOARD);
    BIND_ENUM_CONSTANT(PARTICLES_TRANSFORM_ALIGN_Y_TO_VELOCITY);
    BIND_ENUM_CONSTANT(PARTICLES_TRANSFORM_ALIGN_Z_BILLBOARD_Y_TO_VELOCITY);
    // The emit flags are bound as plain class constants, not as enum or bitfield members. Scripts
    // get them as untyped integers, and unlike the mesh format flags no bitfield type marks them
    // as combinable.
    BIND_CONSTANT(PARTICLES_EMIT_FLAG_POSITION);
    BIND_CONSTANT(PARTICLES_EMIT_FLAG_ROTATION_SCALE);
    BIND_CONSTANT(PARTICLES_EMIT_FLAG_VELOCITY);
    BIND_CONSTANT(PARTICLES_EMIT_FLAG_COLOR);
    BIND_CONSTANT(PARTICLES_EMIT_FLAG_CUSTOM);
    // The draw-order enum has four members and no MAX sentinel bound.
    BIND_ENUM_CONSTANT(PARTICLES_DRAW_ORDER_INDEX);
    BIND_ENUM_CONSTANT(PARTICLES_DRAW_ORDER_LIFETIME);
    BIND_ENUM_CONSTANT(PARTICLES_DRAW_ORDER_REVERSE_LIFETIME);
    BIND_ENUM_CONSTANT(PARTICLES_DRAW_ORDER_VIEW_DEPTH);
}

// Registers particle collision and attractor objects: creation, type, cull mask, sphere and box
// sizes, attractor tuning, field texture and the height-field controls. It then registers the
// collision-type enum and the height-field resolution enum. Apart from creation and the
// height-field update call, every entry is a setter, and none has a default.
void RenderingServer::_bind_particle_collisions() {
    ClassDB::bind_method("particles_collision_create", &RenderingServer::particles_collision_create);
    ClassDB::bind_method("particles_collision_set_collision_type",
                         &RenderingServer::particles_collision_set_collision_type);
    ClassDB::bind_method("particles_collision_set_cull_mask", &RenderingServer::particles_collision_set_cull_mask);
    ClassDB::bind_method("particles_collision_set_sphere_radius",
                         &RenderingServer::particles_collision_set_sphere_radius);
    ClassDB::bind_method("particles_collision_set_box_extents", &RenderingServer::particles_collision_set_box_extents);
    ClassDB::bind_method("particles_collision_set_attractor_strength",
                         &RenderingServer::particles_collision_set_attractor_strength);
    ClassDB::bind_method("particles_collision_set_attractor_directionality",
                         &RenderingServer::particles_collision_set_attractor_directionality);
    ClassDB::bind_method("particles_collision_set_attractor_attenuation",
                         &RenderingServer::particles_collision_set_attractor_attenuation);
    ClassDB::bind_method("particles_collision_set_field_texture",
                         &RenderingServer::particles_collision_set_field_texture);
    // particles_collision_height_field_update is the only non-setter after creation. It binds
    // directly and needs every argument.
    ClassDB::bind_method("particles_collision_height_field_update",
                         &RenderingServer::particles_collision_height_field_update);
    ClassDB::bind_method("particles_collision_set_height_field_resolution",
                         &RenderingServer::particles_collision_set_height_field_resolution);
    ClassDB::bind_method("particles_collision_set_height_field_mask",
                         &RenderingServer::particles_collision_set_height_field_mask);
    // Collision types cover three attractor shapes and four colliders in a single enum, which has
    // no MAX member.
    BIND_ENUM_CONSTANT(PARTICLES_COLLISION_TYPE_SPHERE_ATTRACT);
    BIND_ENUM_CONSTANT(PARTICLES_COLLISION_TYPE_BOX_ATTRACT);
    BIND_ENUM_CONSTANT(PARTICLES_COLLISION_TYPE_VECTOR_FIELD_ATTRACT);
    BIND_ENUM_CONSTANT(PARTICLES_COLLISION_TYPE_SPHERE_COLLIDE);
    BIND_ENUM_CONSTANT(PARTICLES_COLLISION_TYPE_BOX_COLLIDE);
    BIND_ENUM_CONSTANT(PARTICLES_COLLISION_TYPE_SDF_COLLIDE);
    BIND_ENUM_CONSTANT(PARTICLES_COLLISION_TYPE_HEIGHTFIELD_COLLIDE);
    // The resolution constants are named 256 through 8192 and end with a MAX sentinel. Scripts
    // receive the enumerator value, and nothing here ties that value to the pixel count in the
    // name.
    BIND_ENUM_CONSTANT(PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_256);
    BIND_ENUM_CONSTANT(PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_512);
    BIND_ENUM_CONSTANT(PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_1024);
    BIND_ENUM_CONSTANT(PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_2048);
    BIND_ENUM_CONSTANT(PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_4096);
    BIND_ENUM_CONSTANT(PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_8192);
    BIND_ENUM_CONSTANT(PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_MAX);
}

// Registers fog volume creation and its shape, size and material setters, then the fog volume
// shape enum. Every entry binds directly with no defaults.
void RenderingServer::_bind_fog_volumes() {
    ClassDB::bind_method("fog_volume_create", &RenderingServer::fog_volume_create);
    ClassDB::bind_method("fog_volume_set_shape", &RenderingServer::fog_volume_set_shape);
    ClassDB::bind_method("fog_volume_set_size", &RenderingServer::fog_volume_set_size);
    ClassDB::bind_method("fog_volume_set_material", &RenderingServer::fog_volume_set_material);
    // The shapes include FOG_VOLUME_SHAPE_WORLD next to the bounded shapes, and the list ends with
    // FOG_VOLUME_SHAPE_MAX.
    BIND_ENUM_CONSTANT(FOG_VOLUME_SHAPE_ELLIPSOID);
    BIND_ENUM_CONSTANT(FOG_VOLUME_SHAPE_CONE);
    BIND_ENUM_CONSTANT(FOG_VOLUME_SHAPE_CYLINDER);
    BIND_ENUM_CONSTANT(FOG_VOLUME_SHAPE_BOX);
    BIND_ENUM_CONSTANT(FOG_VOLUME_SHAPE_WORLD);
    BIND_ENUM_CONSTANT(FOG_VOLUME_SHAPE_MAX);
}

// The largest group covers visibility notifiers, 3D occluders, cameras and viewports, followed by
// every viewport enum: scaling, update, clear, environment, SDF, MSAA, anisotropy, screen-space
// AA, occlusion build quality, render info and its type, debug draw and VRS. Only
// viewport_attach_to_screen and viewport_set_positional_shadow_atlas_size carry defaults; every
// other binding requires all its arguments.
void RenderingServer::_bind_notifiers_cameras_viewports() {
    ClassDB::bind_method("visibility_notifier_create", &RenderingServer::visibility_notifier_create);
    ClassDB::bind_method("visibility_notifier_set_aabb", &RenderingServer::visibility_notifier_set_aabb);
    ClassDB::bind_method("visibility_notifier_set_callbacks", &RenderingServer::visibility_notifier_set_callbacks);
    // occluder_create and occluder_set_mesh are the 3D occluder entries. The 2D light occluders
    // are registered separately in _bind_canvas_occluders.
    ClassDB::bind_method("occluder_create", &RenderingServer::occluder_create);
    ClassDB::bind_method("occluder_set_mesh", &RenderingServer::occluder_set_mesh);
    ClassDB::bind_method("camera_create", &RenderingServer::camera_create);
    // Perspective, orthogonal and frustum projections have three separate setters. None has
    // defaults, and no camera getter is bound.
    ClassDB::bind_method("camera_set_perspective", &RenderingServer::camera_set_perspective);
    ClassDB::bind_method("camera_set_orthogonal", &RenderingServer::camera_set_orthogonal);
    ClassDB::bind_method("camera_set_frustum", &RenderingServer::camera_set_frustum);
    ClassDB::bind_method("camera_set_transform", &RenderingServer::camera_set_transform);
    ClassDB::bind_method("camera_set_cull_mask", &RenderingServer::camera_set_cull_mask);
    // The camera's environment, camera attributes and compositor setters link a camera to objects
    // created in _bind_compositors_environment and _bind_camera_attributes.
    ClassDB::bind_method("camera_set_environment", &RenderingServer::camera_set_environment);
    ClassDB::bind_method("camera_set_camera_attributes", &RenderingServer::camera_set_camera_attributes);
    ClassDB::bind_method("camera_set_compositor", &RenderingServer::camera_set_compositor);
    ClassDB::bind_method("camera_set_use_vertical_aspect", &RenderingServer::camera_set_use_vertical_aspect);
    ClassDB::bind_method("viewport_create", &RenderingServer::viewport_create);
    ClassDB::bind_method("viewport_set_use_xr", &RenderingServer::viewport_set_use_xr);
    ClassDB::bind_method("viewport_set_size", &RenderingServer::viewport_set_size);
    ClassDB::bind_method("viewport_set_active", &RenderingServer::viewport_set_active);
    ClassDB::bind_method("viewport_set_parent_viewport", &RenderingServer::viewport_set_parent_viewport);
    // The last two arguments default to Rect2() and 0. A call that omits both passes a
    // default-constructed Rect2 and 0. A call that passes a rectangle still gets 0 for the last
    // argument.
    ClassDB::bind_method("viewport_attach_to_screen", &RenderingServer::viewport_attach_to_screen, DEFVAL(Rect2()),
                         DEFVAL(0));
    ClassDB::bind_method("viewport_set_render_direct_to_screen",
                         &RenderingServer::viewport_set_render_direct_to_screen);
    ClassDB::bind_method("viewport_set_canvas_cull_mask", &RenderingServer::viewport_set_canvas_cull_mask);
    // The 3D scaling mode, scale, FSR sharpness and texture mipmap bias setters are adjacent. The
    // mode values are the VIEWPORT_SCALING_3D_MODE_* constants at the end of this function.
    ClassDB::bind_method("viewport_set_scaling_3d_mode", &RenderingServer::viewport_set_scaling_3d_mode);
    ClassDB::bind_method("viewport_set_scaling_3d_scale", &RenderingServer::viewport_set_scaling_3d_scale);
    ClassDB::bind_method("viewport_set_fsr_sharpness", &RenderingServer::viewport_set_fsr_sharpness);
    ClassDB::bind_method("viewport_set_texture_mipmap_bias", &RenderingServer::viewport_set_texture_mipmap_bias);
    ClassDB::bind_method("viewport_set_anisotropic_filtering_level",
                         &RenderingServer::viewport_set_anisotropic_filtering_level);
    ClassDB::bind_method("viewport_set_update_mode", &RenderingServer::viewport_set_update_mode);
    // This is the only viewport getter that pairs with a setter by name. The other viewport
    // getters return the render target, the texture, render info and measured times, with no
    // matching setters.
    ClassDB::bind_method("viewport_get_update_mode", &RenderingServer::viewport_get_update_mode);
    ClassDB::bind_method("viewport_set_clear_mode", &RenderingServer::viewport_set_clear_mode);
    ClassDB::bind_method("viewport_get_render_target", &RenderingServer::viewport_get_render_target);
    ClassDB::bind_method("viewport_get_texture", &RenderingServer::viewport_get_texture);
    ClassDB::bind_method("viewport_set_disable_3d", &RenderingServer::viewport_set_disable_3d);
    ClassDB::bind_method("viewport_set_disable_2d", &RenderingServer::viewport_set_disable_2d);
    ClassDB::bind_method("viewport_set_environment_mode", &RenderingServer::viewport_set_environment_mode);
    // Attaching a camera, setting the scenario and attaching or removing canvases link a viewport
    // to objects from other groups. Each binding takes its arguments directly.
    ClassDB::bind_method("viewport_attach_camera", &RenderingServer::viewport_attach_camera);
    ClassDB::bind_method("viewport_set_scenario", &RenderingServer::viewport_set_scenario);
    ClassDB::bind_method("viewport_attach_canvas", &RenderingServer::viewport_attach_canvas);
    ClassDB::bind_method("viewport_remove_canvas", &RenderingServer::viewport_remove_canvas);
    ClassDB::bind_method("viewport_set_snap_2d_transforms_to_pixel",
                         &RenderingServer::viewport_set_snap_2d_transforms_to_pixel);
    ClassDB::bind_method("viewport_set_snap_2d_vertices_to_pixel",
                         &RenderingServer::viewport_set_snap_2d_vertices_to_pixel);
    ClassDB::bind_method("viewport_set_default_canvas_item_texture_filter",
                         &RenderingServer::viewport_set_default_canvas_item_texture_filter);
    ClassDB::bind_method("viewport_set_default_canvas_item_texture_repeat",
                         &RenderingServer::viewport_set_default_canvas_item_texture_repeat);
    ClassDB::bind_method("viewport_set_canvas_transform", &RenderingServer::viewport_set_canvas_transform);
    ClassDB::bind_method("viewport_set_canvas_stacking", &RenderingServer::viewport_set_canvas_stacking);
    ClassDB::bind_method("viewport_set_transparent_background", &RenderingServer::viewport_set_transparent_background);
    ClassDB::bind_method("viewport_set_global_canvas_transform",
                         &RenderingServer::viewport_set_global_canvas_transform);
    ClassDB::bind_method("viewport_set_sdf_oversize_and_scale", &RenderingServer::viewport_set_sdf_oversize_and_scale);
    // Only the last argument defaults to false, so scripts may omit it. The quadrant subdivision
    // call on the next line has no default.
    ClassDB::bind_method("viewport_set_positional_shadow_atlas_size",
                         &RenderingServer::viewport_set_positional_shadow_atlas_size, DEFVAL(false));
    ClassDB::bind_method("viewport_set_positional_shadow_atlas_quadrant_subdivision",
                         &RenderingServer::viewport_set_positional_shadow_atlas_quadrant_subdivision);
    // MSAA for 3D and 2D has two setters. Both take values from the VIEWPORT_MSAA_* enum bound
    // below.
    ClassDB::bind_method("viewport_set_msaa_3d", &RenderingServer::viewport_set_msaa_3d);
    ClassDB::bind_method("viewport_set_msaa_2d", &RenderingServer::viewport_set_msaa_2d);
    ClassDB::bind_method("viewport_set_use_hdr_2d", &RenderingServer::viewport_set_use_hdr_2d);
    ClassDB::bind_method("viewport_set_screen_space_aa", &RenderingServer::viewport_set_screen_space_aa);
    ClassDB::bind_method("viewport_set_use_taa", &RenderingServer::viewport_set_use_taa);
    ClassDB::bind_method("viewport_set_use_debanding", &RenderingServer::viewport_set_use_debanding);
    ClassDB::bind_method("viewport_set_use_occlusion_culling", &RenderingServer::viewport_set_use_occlusion_culling);
    ClassDB::bind_method("viewport_set_occlusion_rays_per_thread",
                         &RenderingServer::viewport_set_occlusion_rays_per_thread);
    ClassDB::bind_method("viewport_set_occlusion_culling_build_quality",
                         &RenderingServer::viewport_set_occlusion_culling_build_quality);
    // viewport_get_render_info binds directly. By name it pairs with the VIEWPORT_RENDER_INFO_*
    // and VIEWPORT_RENDER_INFO_TYPE_* enums bound below.
    ClassDB::bind_method("viewport_get_render_info", &RenderingServer::viewport_get_render_info);
    ClassDB::bind_method("viewport_set_debug_draw", &RenderingServer::viewport_set_debug_draw);
    // The render time measurement switch comes before its two readouts, one for CPU time and one
    // for GPU time.
    ClassDB::bind_method("viewport_set_measure_render_time", &RenderingServer::viewport_set_measure_render_time);
    ClassDB::bind_method("viewport_get_measured_render_time_cpu",
                         &RenderingServer::viewport_get_measured_render_time_cpu);
    ClassDB::bind_method("viewport_get_measured_render_time_gpu",
                         &RenderingServer::viewport_get_measured_render_time_gpu);
    // The VRS mode, update mode and texture setters close the method list. Their mode values are
    // the last two enums in this function.
    ClassDB::bind_method("viewport_set_vrs_mode", &RenderingServer::viewport_set_vrs_mode);
    ClassDB::bind_method("viewport_set_vrs_update_mode", &RenderingServer::viewport_set_vrs_update_mode);
    ClassDB::bind_method("viewport_set_vrs_texture", &RenderingServer::viewport_set_vrs_texture);
    // The scaling modes end with VIEWPORT_SCALING_3D_MODE_MAX, which is bound like the real modes.
    BIND_ENUM_CONSTANT(VIEWPORT_SCALING_3D_MODE_BILINEAR);
    BIND_ENUM_CONSTANT(VIEWPORT_SCALING_3D_MODE_FSR);
    BIND_ENUM_CONSTANT(VIEWPORT_SCALING_3D_MODE_FSR2);
    BIND_ENUM_CONSTANT(VIEWPORT_SCALING_3D_MODE_METALFX_SPATIAL);
    BIND_ENUM_CONSTANT(VIEWPORT_SCALING_3D_MODE_METALFX_TEMPORAL);
    BIND_ENUM_CONSTANT(VIEWPORT_SCALING_3D_MODE_MAX);
    // The update modes have no MAX sentinel. By name they pair with viewport_set_update_mode and
    // viewport_get_update_mode.
    BIND_ENUM_CONSTANT(VIEWPORT_UPDATE_DISABLED);
    BIND_ENUM_CONSTANT(VIEWPORT_UPDATE_ONCE);
    BIND_ENUM_CONSTANT(VIEWPORT_UPDATE_WHEN_VISIBLE);
    BIND_ENUM_CONSTANT(VIEWPORT_UPDATE_WHEN_PARENT_VISIBLE);
    BIND_ENUM_CONSTANT(VIEWPORT_UPDATE_ALWAYS);
    // The three clear modes have no MAX member.
    BIND_ENUM_CONSTANT(VIEWPORT_CLEAR_ALWAYS);
    BIND_ENUM_CONSTANT(VIEWPORT_CLEAR_NEVER);
    BIND_ENUM_CONSTANT(VIEWPORT_CLEAR_ONLY_NEXT_FRAME);
    BIND_ENUM_CONSTANT(VIEWPORT_ENVIRONMENT_DISABLED);
    BIND_ENUM_CONSTANT(VIEWPORT_ENVIRONMENT_ENABLED);
    BIND_ENUM_CONSTANT(VIEWPORT_ENVIRONMENT_INHERIT);
    BIND_ENUM_CONSTANT(VIEWPORT_ENVIRONMENT_MAX);
    // The SDF oversize and scale enums each end with a MAX. The percentage in each name is a
    // label, and scripts receive the enumerator value.
    BIND_ENUM_CONSTANT(VIEWPORT_SDF_OVERSIZE_100_PERCENT);
    BIND_ENUM_CONSTANT(VIEWPORT_SDF_OVERSIZE_120_PERCENT);
    BIND_ENUM_CONSTANT(VIEWPORT_SDF_OVERSIZE_150_PERCENT);
    BIND_ENUM_CONSTANT(VIEWPORT_SDF_OVERSIZE_200_PERCENT);
    BIND_ENUM_CONSTANT(VIEWPORT_SDF_OVERSIZE_MAX);
    BIND_ENUM_CONSTANT(VIEWPORT_SDF_SCALE_100_PERCENT);
    BIND_ENUM_CONSTANT(VIEWPORT_SDF_SCALE_50_PERCENT);
    BIND_ENUM_CONSTANT(VIEWPORT_SDF_SCALE_25_PERCENT);
    BIND_ENUM_CONSTANT(VIEWPORT_SDF_SCALE_MAX);
    // The MSAA and anisotropy enums each end with a MAX, and the multipliers in their names are
    // labels only.
    BIND_ENUM_CONSTANT(VIEWPORT_MSAA_DISABLED);
    BIND_ENUM_CONSTANT(VIEWPORT_MSAA_2X);
    BIND_ENUM_CONSTANT(VIEWPORT_MSAA_4X);
    BIND_ENUM_CONSTANT(VIEWPORT_MSAA_8X);
    BIND_ENUM_CONSTANT(VIEWPORT_MSAA_MAX);
    BIND_ENUM_CONSTANT(VIEWPORT_ANISOTROPY_DISABLED);
    BIND_ENUM_CONSTANT(VIEWPORT_ANISOTROPY_2X);
    BIND_ENUM_CONSTANT(VIEWPORT_ANISOTROPY_4X);
    BIND_ENUM_CONSTANT(VIEWPORT_ANISOTROPY_8X);
    BIND_ENUM_CONSTANT(VIEWPORT_ANISOTROPY_16X);
    BIND_ENUM_CONSTANT(VIEWPORT_ANISOTROPY_MAX);
    BIND_ENUM_CONSTANT(VIEWPORT_SCREEN_SPACE_AA_DISABLED);
    BIND_ENUM_CONSTANT(VIEWPORT_SCREEN_SPACE_AA_FXAA);
    BIND_ENUM_CONSTANT(VIEWPORT_SCREEN_SPACE_AA_SMAA);
    BIND_ENUM_CONSTANT(VIEWPORT_SCREEN_SPACE_AA_MAX);
    BIND_ENUM_CONSTANT(VIEWPORT_OCCLUSION_BUILD_QUALITY_LOW);
    BIND_ENUM_CONSTANT(VIEWPORT_OCCLUSION_BUILD_QUALITY_MEDIUM);
    BIND_ENUM_CONSTANT(VIEWPORT_OCCLUSION_BUILD_QUALITY_HIGH);
    // Render info quantities and the categories they are split by are two separate enums, each
    // with its own MAX.
    BIND_ENUM_CONSTANT(VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME);
    BIND_ENUM_CONSTANT(VIEWPORT_RENDER_INFO_PRIMITIVES_IN_FRAME);
    BIND_ENUM_CONSTANT(VIEWPORT_RENDER_INFO_DRAW_CALLS_IN_FRAME);
    BIND_ENUM_CONSTANT(VIEWPORT_RENDER_INFO_MAX);
    BIND_ENUM_CONSTANT(VIEWPORT_RENDER_INFO_TYPE_VISIBLE);
    BIND_ENUM_CONSTANT(VIEWPORT_RENDER_INFO_TYPE_SHADOW);
    BIND_ENUM_CONSTANT(VIEWPORT_RENDER_INFO_TYPE_CANVAS);
    BIND_ENUM_CONSTANT(VIEWPORT_RENDER_INFO_TYPE_MAX);
    // A new debug draw mode in C++ stays hidden from scripts until it gets a line in this list.
    // This enum has no MAX member bound.
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_DISABLED);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_UNSHADED);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_LIGHTING);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_OVERDRAW);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_WIREFRAME);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_NORMAL_BUFFER);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_VOXEL_GI_ALBEDO);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_VOXEL_GI_LIGHTING);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_VOXEL_GI_EMISSION);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_SHADOW_ATLAS);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_DIRECTIONAL_SHADOW_ATLAS);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_SCENE_LUMINANCE);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_SSAO);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_SSIL);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_PSSM_SPLITS);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_DECAL_ATLAS);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_SDFGI);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_SDFGI_PROBES);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_GI_BUFFER);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_DISABLE_LOD);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_CLUSTER_OMNI_LIGHTS);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_CLUSTER_SPOT_LIGHTS);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_CLUSTER_DECALS);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_CLUSTER_REFLECTION_PROBES);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_OCCLUDERS);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_MOTION_VECTORS);
    BIND_ENUM_CONSTANT(VIEWPORT_DEBUG_DRAW_INTERNAL_BUFFER);
    // The VRS mode and VRS update mode are two enums, and each ends with a MAX sentinel.
    BIND_ENUM_CONSTANT(VIEWPORT_VRS_DISABLED);
    BIND_ENUM_CONSTANT(VIEWPORT_VRS_TEXTURE);
    BIND_ENUM_CONSTANT(VIEWPORT_VRS_XR);
    BIND_ENUM_CONSTANT(VIEWPORT_VRS_MAX);
    BIND_ENUM_CONSTANT(VIEWPORT_VRS_UPDATE_DISABLED);
    BIND_ENUM_CONSTANT(VIEWPORT_VRS_UPDATE_ONCE);
    BIND_ENUM_CONSTANT(VIEWPORT_VRS_UPDATE_ALWAYS);
    BIND_ENUM_CONSTANT(VIEWPORT_VRS_UPDATE_MAX);
}

// Registers sky creation, radiance size, mode, material and panorama baking, then the four sky
// modes. There are no getters and no defaults.
void RenderingServer::_bind_sky() {
    ClassDB::bind_method("sky_create", &RenderingServer::sky_create);
    ClassDB::bind_method("sky_set_radiance_size", &RenderingServer::sky_set_radiance_size);
    ClassDB::bind_method("sky_set_mode", &RenderingServer::sky_set_mode);
    ClassDB::bind_method("sky_set_material", &RenderingServer::sky_set_material);
    ClassDB::bind_method("sky_bake_panorama", &RenderingServer::sky_bake_panorama);
    BIND_ENUM_CONSTANT(SKY_MODE_AUTOMATIC);
    BIND_ENUM_CONSTANT(SKY_MODE_QUALITY);
    BIND_ENUM_CONSTANT(SKY_MODE_INCREMENTAL);
    BIND_ENUM_CONSTANT(SKY_MODE_REALTIME);
}

// Registers compositor effect creation, enabling, callback and flag setters, then the flag and
// callback-type constants. The flags are bound with BIND_ENUM_CONSTANT, not BIND_BITFIELD_FLAG, so
// scripts see them as plain enum members that are set one at a time through
// compositor_effect_set_flag.
void RenderingServer::_bind_compositor_effects() {
    ClassDB::bind_method("compositor_effect_create", &RenderingServer::compositor_effect_create);
    ClassDB::bind_method("compositor_effect_set_enabled", &RenderingServer::compositor_effect_set_enabled);
    ClassDB::bind_method("compositor_effect_set_callback", &RenderingServer::compositor_effect_set_callback);
    ClassDB::bind_method("compositor_effect_set_flag", &RenderingServer::compositor_effect_set_flag);
    BIND_ENUM_CONSTANT(COMPOSITOR_EFFECT_FLAG_ACCESS_RESOLVED_COLOR);
    BIND_ENUM_CONSTANT(COMPOSITOR_EFFECT_FLAG_ACCESS_RESOLVED_DEPTH);
    BIND_ENUM_CONSTANT(COMPOSITOR_EFFECT_FLAG_NEEDS_MOTION_VECTORS);
    BIND_ENUM_CONSTANT(COMPOSITOR_EFFECT_FLAG_NEEDS_ROUGHNESS);
    BIND_ENUM_CONSTANT(COMPOSITOR_EFFECT_FLAG_NEEDS_SEPARATE_SPECULAR);
    // The callback types name points in the frame from pre-opaque to post-transparent, and they
    // end with COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY rather than a MAX.
    BIND_ENUM_CONSTANT(COMPOSITOR_EFFECT_CALLBACK_TYPE_PRE_OPAQUE);
    BIND_ENUM_CONSTANT(COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_OPAQUE);
    BIND_ENUM_CONSTANT(COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_SKY);
    BIND_ENUM_CONSTANT(COMPOSITOR_EFFECT_CALLBACK_TYPE_PRE_TRANSPARENT);
    BIND_ENUM_CONSTANT(COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_TRANSPARENT);
    BIND_ENUM_CONSTANT(COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY);
}

// Registers compositor creation and its effect list, then environment creation and its setters,
// panorama baking, and three settings without the environment_ prefix. It then registers the
// environment enums and the subsurface quality enum. The script name environment_set_camera_id
// maps to environment_set_camera_feed_id, so for that entry the script name and the C++ member
// differ.
void RenderingServer::_bind_compositors_environment() {
    ClassDB::bind_method("compositor_create", &RenderingServer::compositor_create);
    // A compositor gets its effects as a list through one setter. Scenarios and cameras then refer
    // to the compositor through scenario_set_compositor and camera_set_compositor.
    ClassDB::bind_method("compositor_set_compositor_effects", &RenderingServer::compositor_set_compositor_effects);
    ClassDB::bind_method("environment_create", &RenderingServer::environment_create);
    ClassDB::bind_method("environment_set_background", &RenderingServer::environment_set_background);
    // Scripts call environment_set_camera_id, but the member is environment_set_camera_feed_id. A
    // search for the member name will not find script call sites, and renaming the string breaks
    // scripts without any C++ error.
    ClassDB::bind_method("environment_set_camera_id", &RenderingServer::environment_set_camera_feed_id);
    ClassDB::bind_method("environment_set_sky", &RenderingServer::environment_set_sky);
    ClassDB::bind_method("environment_set_sky_custom_fov", &RenderingServer::environment_set_sky_custom_fov);
    ClassDB::bind_method("environment_set_sky_orientation", &RenderingServer::environment_set_sky_orientation);
    ClassDB::bind_method("environment_set_bg_color", &RenderingServer::environment_set_bg_color);
    ClassDB::bind_method("environment_set_bg_energy", &RenderingServer::environment_set_bg_energy);
    ClassDB::bind_method("environment_set_canvas_max_layer", &RenderingServer::environment_set_canvas_max_layer);
    // There are four trailing defaults: 0, 1.0, 0.0 and 0. The shortest script call gives only the
    // leading arguments. A call with one more argument overrides the first default and keeps 1.0,
    // 0.0 and 0.
    ClassDB::bind_method("environment_set_ambient_light", &RenderingServer::environment_set_ambient_light, DEFVAL(0),
                         DEFVAL(1.0), DEFVAL(0.0), DEFVAL(0));
    // The glow, tonemap, adjustment, SSR and SSAO setters bind directly with no defaults, so each
    // call passes the full parameter set for its effect.
    ClassDB::bind_method("environment_set_glow", &RenderingServer::environment_set_glow);
    ClassDB::bind_method("environment_set_tonemap", &RenderingServer::environment_set_tonemap);
    // The AgX contrast setter is a separate entry from environment_set_tonemap. It pairs by name
    // with ENV_TONE_MAPPER_AGX below.
    ClassDB::bind_method("environment_set_tonemap_agx_contrast",
                         &RenderingServer::environment_set_tonemap_agx_contrast);
    ClassDB::bind_method("environment_set_adjustment", &RenderingServer::environment_set_adjustment);
    ClassDB::bind_method("environment_set_ssr", &RenderingServer::environment_set_ssr);
    ClassDB::bind_method("environment_set_ssao", &RenderingServer::environment_set_ssao);
    // Only the last argument of environment_set_fog defaults to 0. environment_set_fog_depth on
    // the next line has none.
    ClassDB::bind_method("environment_set_fog", &RenderingServer::environment_set_fog, DEFVAL(0));
    ClassDB::bind_method("environment_set_fog_depth", &RenderingServer::environment_set_fog_depth);
    ClassDB::bind_method("environment_set_sdfgi", &RenderingServer::environment_set_sdfgi);
    ClassDB::bind_method("environment_set_volumetric_fog", &RenderingServer::environment_set_volumetric_fog);
    ClassDB::bind_method("environment_glow_set_use_bicubic_upscale",
                         &RenderingServer::environment_glow_set_use_bicubic_upscale);
    // The quality and detail setters from here through the volumetric fog filter are separate from
    // the per-effect setters above. Each one binds directly.
    ClassDB::bind_method("environment_set_ssr_half_size", &RenderingServer::environment_set_ssr_half_size);
    ClassDB::bind_method("environment_set_ssr_roughness_quality",
                         &RenderingServer::environment_set_ssr_roughness_quality);
    ClassDB::bind_method("environment_set_ssao_quality", &RenderingServer::environment_set_ssao_quality);
    ClassDB::bind_method("environment_set_ssil_quality", &RenderingServer::environment_set_ssil_quality);
    ClassDB::bind_method("environment_set_sdfgi_ray_count", &RenderingServer::environment_set_sdfgi_ray_count);
    ClassDB::bind_method("environment_set_sdfgi_frames_to_converge",
                         &RenderingServer::environment_set_sdfgi_frames_to_converge);
    ClassDB::bind_method("environment_set_sdfgi_frames_to_update_light",
                         &RenderingServer::environment_set_sdfgi_frames_to_update_light);
    ClassDB::bind_method("environment_set_volumetric_fog_volume_size",
                         &RenderingServer::environment_set_volumetric_fog_volume_size);
    ClassDB::bind_method("environment_set_volumetric_fog_filter_active",
                         &RenderingServer::environment_set_volumetric_fog_filter_active);
    // environment_bake_panorama binds directly, next to sky_bake_panorama in _bind_sky.
    ClassDB::bind_method("environment_bake_panorama", &RenderingServer::environment_bake_panorama);
    // These three settings have no environment_ prefix. They are grouped here only by the order in
    // which they are registered.
    ClassDB::bind_method("screen_space_roughness_limiter_set_active",
                         &RenderingServer::screen_space_roughness_limiter_set_active);
    ClassDB::bind_method("sub_surface_scattering_set_quality", &RenderingServer::sub_surface_scattering_set_quality);
    ClassDB::bind_method("sub_surface_scattering_set_scale", &RenderingServer::sub_surface_scattering_set_scale);
    // ENV_BG_CAMERA_FEED pairs by name with environment_set_camera_id above. The background list
    // ends with ENV_BG_MAX.
    BIND_ENUM_CONSTANT(ENV_BG_CLEAR_COLOR);
    BIND_ENUM_CONSTANT(ENV_BG_COLOR);
    BIND_ENUM_CONSTANT(ENV_BG_SKY);
    BIND_ENUM_CONSTANT(ENV_BG_CANVAS);
    BIND_ENUM_CONSTANT(ENV_BG_KEEP);
    BIND_ENUM_CONSTANT(ENV_BG_CAMERA_FEED);
    BIND_ENUM_CONSTANT(ENV_BG_MAX);
    // ENV_AMBIENT_SOURCE_BG is listed before DISABLED. The listing order does not matter, because
    // the values are the enumerator values.
    BIND_ENUM_CONSTANT(ENV_AMBIENT_SOURCE_BG);
    BIND_ENUM_CONSTANT(ENV_AMBIENT_SOURCE_DISABLED);
    BIND_ENUM_CONSTANT(ENV_AMBIENT_SOURCE_COLOR);
    BIND_ENUM_CONSTANT(ENV_AMBIENT_SOURCE_SKY);
    BIND_ENUM_CONSTANT(ENV_REFLECTION_SOURCE_BG);
    BIND_ENUM_CONSTANT(ENV_REFLECTION_SOURCE_DISABLED);
    BIND_ENUM_CONSTANT(ENV_REFLECTION_SOURCE_SKY);
    // The glow blend modes have no MAX member bound.
    BIND_ENUM_CONSTANT(ENV_GLOW_BLEND_MODE_ADDITIVE);
    BIND_ENUM_CONSTANT(ENV_GLOW_BLEND_MODE_SCREEN);
    BIND_ENUM_CONSTANT(ENV_GLOW_BLEND_MODE_SOFTLIGHT);
    BIND_ENUM_CONSTANT(ENV_GLOW_BLEND_MODE_REPLACE);
    BIND_ENUM_CONSTANT(ENV_GLOW_BLEND_MODE_MIX);
    BIND_ENUM_CONSTANT(ENV_FOG_MODE_EXPONENTIAL);
    BIND_ENUM_CONSTANT(ENV_FOG_MODE_DEPTH);
    // The five tone mappers end with AGX. None is a MAX sentinel.
    BIND_ENUM_CONSTANT(ENV_TONE_MAPPER_LINEAR);
    BIND_ENUM_CONSTANT(ENV_TONE_MAPPER_REINHARD);
    BIND_ENUM_CONSTANT(ENV_TONE_MAPPER_FILMIC);
    BIND_ENUM_CONSTANT(ENV_TONE_MAPPER_ACES);
    BIND_ENUM_CONSTANT(ENV_TONE_MAPPER_AGX);
    // The SSR roughness, SSAO and SSIL quality enums follow each other. None of them has a MAX
    // bound.
    BIND_ENUM_CONSTANT(ENV_SSR_ROUGHNESS_QUALITY_DISABLED);
    BIND_ENUM_CONSTANT(ENV_SSR_ROUGHNESS_QUALITY_LOW);
    BIND_ENUM_CONSTANT(ENV_SSR_ROUGHNESS_QUALITY_MEDIUM);
    BIND_ENUM_CONSTANT(ENV_SSR_ROUGHNESS_QUALITY_HIGH);
    BIND_ENUM_CONSTANT(ENV_SSAO_QUALITY_VERY_LOW);
    BIND_ENUM_CONSTANT(ENV_SSAO_QUALITY_LOW);
    BIND_ENUM_CONSTANT(ENV_SSAO_QUALITY_MEDIUM);
    BIND_ENUM_CONSTANT(ENV_SSAO_QUALITY_HIGH);
    BIND_ENUM_CONSTANT(ENV_SSAO_QUALITY_ULTRA);
    BIND_ENUM_CONSTANT(ENV_SSIL_QUALITY_VERY_LOW);
    BIND_ENUM_CONSTANT(ENV_SSIL_QUALITY_LOW);
    BIND_ENUM_CONSTANT(ENV_SSIL_QUALITY_MEDIUM);
    BIND_ENUM_CONSTANT(ENV_SSIL_QUALITY_HIGH);
    BIND_ENUM_CONSTANT(ENV_SSIL_QUALITY_ULTRA);
    // The SDFGI Y scale, ray count, convergence and light-update enums follow. The numbers in
    // their names are labels, and the ray count, convergence and light-update enums each end with
    // a MAX.
    BIND_ENUM_CONSTANT(ENV_SDFGI_Y_SCALE_50_PERCENT);
    BIND_ENUM_CONSTANT(ENV_SDFGI_Y_SCALE_75_PERCENT);
    BIND_ENUM_CONSTANT(ENV_SDFGI_Y_SCALE_100_PERCENT);
    BIND_ENUM_CONSTANT(ENV_SDFGI_RAY_COUNT_4);
    BIND_ENUM_CONSTANT(ENV_SDFGI_RAY_COUNT_8);
    BIND_ENUM_CONSTANT(ENV_SDFGI_RAY_COUNT_16);
    BIND_ENUM_CONSTANT(ENV_SDFGI_RAY_COUNT_32);
    BIND_ENUM_CONSTANT(ENV_SDFGI_RAY_COUNT_64);
    BIND_ENUM_CONSTANT(ENV_SDFGI_RAY_COUNT_96);
    BIND_ENUM_CONSTANT(ENV_SDFGI_RAY_COUNT_128);
    BIND_ENUM_CONSTANT(ENV_SDFGI_RAY_COUNT_MAX);
    BIND_ENUM_CONSTANT(ENV_SDFGI_CONVERGE_IN_5_FRAMES);
    BIND_ENUM_CONSTANT(ENV_SDFGI_CONVERGE_IN_10_FRAMES);
    BIND_ENUM_CONSTANT(ENV_SDFGI_CONVERGE_IN_15_FRAMES);
    BIND_ENUM_CONSTANT(ENV_SDFGI_CONVERGE_IN_20_FRAMES);
    BIND_ENUM_CONSTANT(ENV_SDFGI_CONVERGE_IN_25_FRAMES);
    BIND_ENUM_CONSTANT(ENV_SDFGI_CONVERGE_IN_30_FRAMES);
    BIND_ENUM_CONSTANT(ENV_SDFGI_CONVERGE_MAX);
    BIND_ENUM_CONSTANT(ENV_SDFGI_UPDATE_LIGHT_IN_1_FRAME);
    BIND_ENUM_CONSTANT(ENV_SDFGI_UPDATE_LIGHT_IN_2_FRAMES);
    BIND_ENUM_CONSTANT(ENV_SDFGI_UPDATE_LIGHT_IN_4_FRAMES);
    BIND_ENUM_CONSTANT(ENV_SDFGI_UPDATE_LIGHT_IN_8_FRAMES);
    BIND_ENUM_CONSTANT(ENV_SDFGI_UPDATE_LIGHT_IN_16_FRAMES);
    BIND_ENUM_CONSTANT(ENV_SDFGI_UPDATE_LIGHT_MAX);
    // The subsurface scattering quality runs from DISABLED to HIGH with no MAX. By name it pairs
    // with sub_surface_scattering_set_quality above.
    BIND_ENUM_CONSTANT(SUB_SURFACE_SCATTERING_QUALITY_DISABLED);
    BIND_ENUM_CONSTANT(SUB_SURFACE_SCATTERING_QUALITY_LOW);
    BIND_ENUM_CONSTANT(SUB_SURFACE_SCATTERING_QUALITY_MEDIUM);
    BIND_ENUM_CONSTANT(SUB_SURFACE_SCATTERING_QUALITY_HIGH);
}

// Registers camera attributes creation, depth-of-field blur quality, bokeh shape and blur,
// exposure and auto-exposure setters, then the bokeh-shape and blur-quality enums. Scenarios and
// cameras attach these objects through scenario_set_camera_attributes and
// camera_set_camera_attributes, which are bound in other functions in this file.
void RenderingServer::_bind_camera_attributes() {
    ClassDB::bind_method("camera_attributes_create", &RenderingServer::camera_attributes_create);
    ClassDB::bind_method("camera_attributes_set_dof_blur_quality",
                         &RenderingServer::camera_attributes_set_dof_blur_quality);
    ClassDB::bind_method("camera_attributes_set_dof_blur_bokeh_shape",
                         &RenderingServer::camera_attributes_set_dof_blur_bokeh_shape);
    ClassDB::bind_method("camera_attributes_set_dof_blur", &RenderingServer::camera_attributes_set_dof_blur);
    ClassDB::bind_method("camera_attributes_set_exposure", &RenderingServer::camera_attributes_set_exposure);
    ClassDB::bind_method("camera_attributes_set_auto_exposure", &RenderingServer::camera_attributes_set_auto_exposure);
    // The three bokeh shapes and four blur qualities are two enums, and neither has a MAX.
    BIND_ENUM_CONSTANT(DOF_BOKEH_BOX);
    BIND_ENUM_CONSTANT(DOF_BOKEH_HEXAGON);
    BIND_ENUM_CONSTANT(DOF_BOKEH_CIRCLE);
    BIND_ENUM_CONSTANT(DOF_BLUR_QUALITY_VERY_LOW);
    BIND_ENUM_CONSTANT(DOF_BLUR_QUALITY_LOW);
    BIND_ENUM_CONSTANT(DOF_BLUR_QUALITY_MEDIUM);
    BIND_ENUM_CONSTANT(DOF_BLUR_QUALITY_HIGH);
}

// Registers scenario setup (environment, fallback environment, camera attributes and compositor),
// instance creation and configuration, per-instance geometry settings and shader parameters, and
// three culling queries. It then registers the instance-type enum, the geometry mask, instance
// flags, shadow casting and visibility range fade. instance_create2 and instance_create are both
// bound, with instance_create2 first, and they are separate script entries.
void RenderingServer::_bind_scenarios_instances() {
    ClassDB::bind_method("scenario_create", &RenderingServer::scenario_create);
    ClassDB::bind_method("scenario_set_environment", &RenderingServer::scenario_set_environment);
    ClassDB::bind_method("scenario_set_fallback_environment", &RenderingServer::scenario_set_fallback_environment);
    ClassDB::bind_method("scenario_set_camera_attributes", &RenderingServer::scenario_set_camera_attributes);
    ClassDB::bind_method("scenario_set_compositor", &RenderingServer::scenario_set_compositor);
    // The two creation entries are independent bindings. Removing one does not affect the other,
    // and their order only sets the registration sequence.
    ClassDB::bind_method("instance_create2", &RenderingServer::instance_create2);
    ClassDB::bind_method("instance_create", &RenderingServer::instance_create);
    ClassDB::bind_method("instance_set_base", &RenderingServer::instance_set_base);
    ClassDB::bind_method("instance_set_scenario", &RenderingServer::instance_set_scenario);
    ClassDB::bind_method("instance_set_layer_mask", &RenderingServer::instance_set_layer_mask);
    ClassDB::bind_method("instance_set_pivot_data", &RenderingServer::instance_set_pivot_data);
    // The transform, object ID, blend shape weight, surface override material and visibility
    // setters bind directly. No instance getter is bound in this group.
    ClassDB::bind_method("instance_set_transform", &RenderingServer::instance_set_transform);
    ClassDB::bind_method("instance_attach_object_instance_id", &RenderingServer::instance_attach_object_instance_id);
    ClassDB::bind_method("instance_set_blend_shape_weight", &RenderingServer::instance_set_blend_shape_weight);
    ClassDB::bind_method("instance_set_surface_override_material",
                         &RenderingServer::instance_set_surface_override_material);
    ClassDB::bind_method("instance_set_visible", &RenderingServer::instance_set_visible);
    ClassDB::bind_method("instance_geometry_set_transparency", &RenderingServer::instance_geometry_set_transparency);
    // instance_teleport comes between the transparency and custom AABB setters, and it binds
    // directly like them.
    ClassDB::bind_method("instance_teleport", &RenderingServer::instance_teleport);
    ClassDB::bind_method("instance_set_custom_aabb", &RenderingServer::instance_set_custom_aabb);
    ClassDB::bind_method("instance_attach_skeleton", &RenderingServer::instance_attach_skeleton);
    ClassDB::bind_method("instance_set_extra_visibility_margin",
                         &RenderingServer::instance_set_extra_visibility_margin);
    ClassDB::bind_method("instance_set_visibility_parent", &RenderingServer::instance_set_visibility_parent);
    ClassDB::bind_method("instance_set_ignore_culling", &RenderingServer::instance_set_ignore_culling);
    ClassDB::bind_method("instance_geometry_set_flag", &RenderingServer::instance_geometry_set_flag);
    ClassDB::bind_method("instance_geometry_set_cast_shadows_setting",
                         &RenderingServer::instance_geometry_set_cast_shadows_setting);
    ClassDB::bind_method("instance_geometry_set_material_override",
                         &RenderingServer::instance_geometry_set_material_override);
    ClassDB::bind_method("instance_geometry_set_material_overlay",
                         &RenderingServer::instance_geometry_set_material_overlay);
    ClassDB::bind_method("instance_geometry_set_visibility_range",
                         &RenderingServer::instance_geometry_set_visibility_range);
    ClassDB::bind_method("instance_geometry_set_lightmap", &RenderingServer::instance_geometry_set_lightmap);
    ClassDB::bind_method("instance_geometry_set_lod_bias", &RenderingServer::instance_geometry_set_lod_bias);
    // The geometry shader parameter set, get and default-value calls bind directly. The parameter
    // list on the following lines goes through the _instance_geometry_get_shader_parameter_list
    // member.
    ClassDB::bind_method("instance_geometry_set_shader_parameter",
                         &RenderingServer::instance_geometry_set_shader_parameter);
    ClassDB::bind_method("instance_geometry_get_shader_parameter",
                         &RenderingServer::instance_geometry_get_shader_parameter);
    ClassDB::bind_method("instance_geometry_get_shader_parameter_default_value",
                         &RenderingServer::instance_geometry_get_shader_parameter_default_value);
    ClassDB::bind_method("instance_geometry_get_shader_parameter_list",
                         &RenderingServer::_instance_geometry_get_shader_parameter_list);
    // The three culling queries go through _bind-suffixed members. Each one defaults its last
    // argument to RID(), the default-constructed RID, so scripts may omit it.
    ClassDB::bind_method("instances_cull_aabb", &RenderingServer::_instances_cull_aabb_bind, DEFVAL(RID()));
    ClassDB::bind_method("instances_cull_ray", &RenderingServer::_instances_cull_ray_bind, DEFVAL(RID()));
    ClassDB::bind_method("instances_cull_convex", &RenderingServer::_instances_cull_convex_bind, DEFVAL(RID()));
    // Instance types run from INSTANCE_NONE to INSTANCE_MAX. INSTANCE_VISIBLITY_NOTIFIER is
    // spelled exactly as the enumerator, and BIND_ENUM_CONSTANT exposes that exact spelling to
    // scripts.
    BIND_ENUM_CONSTANT(INSTANCE_NONE);
    BIND_ENUM_CONSTANT(INSTANCE_MESH);
    BIND_ENUM_CONSTANT(INSTANCE_MULTIMESH);
    BIND_ENUM_CONSTANT(INSTANCE_PARTICLES);
    BIND_ENUM_CONSTANT(INSTANCE_PARTICLES_COLLISION);
    BIND_ENUM_CONSTANT(INSTANCE_LIGHT);
    BIND_ENUM_CONSTANT(INSTANCE_REFLECTION_PROBE);
    BIND_ENUM_CONSTANT(INSTANCE_DECAL);
    BIND_ENUM_CONSTANT(INSTANCE_VOXEL_GI);
    BIND_ENUM_CONSTANT(INSTANCE_LIGHTMAP);
    BIND_ENUM_CONSTANT(INSTANCE_OCCLUDER);
    BIND_ENUM_CONSTANT(INSTANCE_VISIBLITY_NOTIFIER);
    BIND_ENUM_CONSTANT(INSTANCE_FOG_VOLUME);
    BIND_ENUM_CONSTANT(INSTANCE_MAX);
    // INSTANCE_GEOMETRY_MASK is bound with BIND_ENUM_CONSTANT right after INSTANCE_MAX. Like the
    // instance types, it is typed by its C++ enum and is not a plain constant.
    BIND_ENUM_CONSTANT(INSTANCE_GEOMETRY_MASK);
    // The instance flags are enum members and not bitfield flags, and they end with
    // INSTANCE_FLAG_MAX. Unlike the ARRAY_FORMAT_* values, scripts do not see them as a combinable
    // type.
    BIND_ENUM_CONSTANT(INSTANCE_FLAG_USE_BAKED_LIGHT);
    BIND_ENUM_CONSTANT(INSTANCE_FLAG_USE_DYNAMIC_GI);
    BIND_ENUM_CONSTANT(INSTANCE_FLAG_DRAW_NEXT_FRAME_IF_VISIBLE);
    BIND_ENUM_CONSTANT(INSTANCE_FLAG_IGNORE_OCCLUSION_CULLING);
    BIND_ENUM_CONSTANT(INSTANCE_FLAG_MAX);
    // The four shadow-casting settings pair by name with
    // instance_geometry_set_cast_shadows_setting. This enum has no MAX.
    BIND_ENUM_CONSTANT(SHADOW_CASTING_SETTING_OFF);
    BIND_ENUM_CONSTANT(SHADOW_CASTING_SETTING_ON);
    BIND_ENUM_CONSTANT(SHADOW_CASTING_SETTING_DOUBLE_SIDED);
    BIND_ENUM_CONSTANT(SHADOW_CASTING_SETTING_SHADOWS_ONLY);
    // The visibility range fade modes pair by name with instance_geometry_set_visibility_range.
    // They are the last constants in this group.
    BIND_ENUM_CONSTANT(VISIBILITY_RANGE_FADE_DISABLED);
    BIND_ENUM_CONSTANT(VISIBILITY_RANGE_FADE_SELF);
    BIND_ENUM_CONSTANT(VISIBILITY_RANGE_FADE_DEPENDENCIES);
}

// Registers bake_render_uv2 and the four bake channel constants, with no defaults and no MAX.
void RenderingServer::_bind_baking() {
    ClassDB::bind_method("bake_render_uv2", &RenderingServer::bake_render_uv2);
    BIND_ENUM_CONSTANT(BAKE_CHANNEL_ALBEDO_ALPHA);
    BIND_ENUM_CONSTANT(BAKE_CHANNEL_NORMAL);
    BIND_ENUM_CONSTANT(BAKE_CHANNEL_ORM);
    BIND_ENUM_CONSTANT(BAKE_CHANNEL_EMISSION);
}

// Registers canvas creation and the canvas-wide mirroring, repeat, modulate and scale settings,
// then canvas textures with their channel, shading, filter and repeat setters, and finally the
// canvas texture channel enum. Every entry binds directly with no defaults.
void RenderingServer::_bind_canvas() {
    ClassDB::bind_method("canvas_create", &RenderingServer::canvas_create);
    ClassDB::bind_method("canvas_set_item_mirroring", &RenderingServer::canvas_set_item_mirroring);
    ClassDB::bind_method("canvas_set_item_repeat", &RenderingServer::canvas_set_item_repeat);
    ClassDB::bind_method("canvas_set_modulate", &RenderingServer::canvas_set_modulate);
    ClassDB::bind_method("canvas_set_disable_scale", &RenderingServer::canvas_set_disable_scale);
    // Canvas textures are separate objects from canvas items. From here on, the entries with the
    // canvas_texture_ prefix configure one of those objects.
    ClassDB::bind_method("canvas_texture_create", &RenderingServer::canvas_texture_create);
    ClassDB::bind_method("canvas_texture_set_channel", &RenderingServer::canvas_texture_set_channel);
    ClassDB::bind_method("canvas_texture_set_shading_parameters",
                         &RenderingServer::canvas_texture_set_shading_parameters);
    ClassDB::bind_method("canvas_texture_set_texture_filter", &RenderingServer::canvas_texture_set_texture_filter);
    ClassDB::bind_method("canvas_texture_set_texture_repeat", &RenderingServer::canvas_texture_set_texture_repeat);
    // The three channels are diffuse, normal and specular, with no MAX bound.
    BIND_ENUM_CONSTANT(CANVAS_TEXTURE_CHANNEL_DIFFUSE);
    BIND_ENUM_CONSTANT(CANVAS_TEXTURE_CHANNEL_NORMAL);
    BIND_ENUM_CONSTANT(CANVAS_TEXTURE_CHANNEL_SPECULAR);
}

// Registers canvas item hierarchy and state setters, physics interpolation controls, the add_*
// drawing commands, ordering, material and instance shader parameter calls, canvas group mode and
// a debug rect query. It then registers the nine-patch, texture filter, texture repeat and canvas
// group enums. Most of the default values in this file are here, on the drawing commands, and each
// DEFVAL list fills its method's trailing parameters in order.
void RenderingServer::_bind_canvas_items() {
    ClassDB::bind_method("canvas_item_create", &RenderingServer::canvas_item_create);
    // canvas_item_set_parent links items into a tree. canvas_item_set_draw_behind_parent and
    // canvas_item_set_use_parent_material, further down, depend on that link by name.
    ClassDB::bind_method("canvas_item_set_parent", &RenderingServer::canvas_item_set_parent);
    ClassDB::bind_method("canvas_item_set_default_texture_filter",
                         &RenderingServer::canvas_item_set_default_texture_filter);
    ClassDB::bind_method("canvas_item_set_default_texture_repeat",
                         &RenderingServer::canvas_item_set_default_texture_repeat);
    ClassDB::bind_method("canvas_item_set_visible", &RenderingServer::canvas_item_set_visible);
    ClassDB::bind_method("canvas_item_set_light_mask", &RenderingServer::canvas_item_set_light_mask);
    ClassDB::bind_method("canvas_item_set_visibility_layer", &RenderingServer::canvas_item_set_visibility_layer);
    ClassDB::bind_method("canvas_item_set_transform", &RenderingServer::canvas_item_set_transform);
    ClassDB::bind_method("canvas_item_set_clip", &RenderingServer::canvas_item_set_clip);
    ClassDB::bind_method("canvas_item_set_distance_field_mode", &RenderingServer::canvas_item_set_distance_field_mode);
    // Only the last argument defaults to Rect2(), the default-constructed rectangle, so scripts
    // may omit it.
    ClassDB::bind_method("canvas_item_set_custom_rect", &RenderingServer::canvas_item_set_custom_rect, DEFVAL(Rect2()));
    ClassDB::bind_method("canvas_item_set_modulate", &RenderingServer::canvas_item_set_modulate);
    ClassDB::bind_method("canvas_item_set_self_modulate", &RenderingServer::canvas_item_set_self_modulate);
    ClassDB::bind_method("canvas_item_set_draw_behind_parent", &RenderingServer::canvas_item_set_draw_behind_parent);
    // The interpolation switch, reset and transform calls form a set of three. canvas lights and
    // light occluders register the same three with their own prefixes.
    ClassDB::bind_method("canvas_item_set_interpolated", &RenderingServer::canvas_item_set_interpolated);
    ClassDB::bind_method("canvas_item_reset_physics_interpolation",
                         &RenderingServer::canvas_item_reset_physics_interpolation);
    ClassDB::bind_method("canvas_item_transform_physics_interpolation",
                         &RenderingServer::canvas_item_transform_physics_interpolation);
    // The last two arguments default to -1.0 and false. A script that passes one argument beyond
    // the required ones overrides the -1.0 and keeps false. The polyline and multiline bindings
    // below use the same pair.
    ClassDB::bind_method("canvas_item_add_line", &RenderingServer::canvas_item_add_line, DEFVAL(-1.0), DEFVAL(false));
    ClassDB::bind_method("canvas_item_add_polyline", &RenderingServer::canvas_item_add_polyline, DEFVAL(-1.0),
                         DEFVAL(false));
    ClassDB::bind_method("canvas_item_add_multiline", &RenderingServer::canvas_item_add_multiline, DEFVAL(-1.0),
                         DEFVAL(false));
    // The rect, circle and ellipse commands each default only their last argument to false.
    ClassDB::bind_method("canvas_item_add_rect", &RenderingServer::canvas_item_add_rect, DEFVAL(false));
    ClassDB::bind_method("canvas_item_add_circle", &RenderingServer::canvas_item_add_circle, DEFVAL(false));
    ClassDB::bind_method("canvas_item_add_ellipse", &RenderingServer::canvas_item_add_ellipse, DEFVAL(false));
    // There are three defaults: false, Color(1, 1, 1, 1) (opaque white) and false. Omitting all
    // three passes those values. Giving one extra argument overrides the first false and keeps
    // white and false.
    ClassDB::bind_method("canvas_item_add_texture_rect", &RenderingServer::canvas_item_add_texture_rect, DEFVAL(false),
                         DEFVAL(Color(1, 1, 1, 1)), DEFVAL(false));
    // The MSDF region command defaults to white, 0, 1.0 and 1.0. To change the third default, a
    // script must also pass the white colour and the 0 before it.
    ClassDB::bind_method("canvas_item_add_msdf_texture_rect_region",
                         &RenderingServer::canvas_item_add_msdf_texture_rect_region, DEFVAL(Color(1, 1, 1, 1)),
                         DEFVAL(0), DEFVAL(1.0), DEFVAL(1.0));
    // The LCD region command has no defaults, unlike the MSDF and plain region commands on either
    // side of it.
    ClassDB::bind_method("canvas_item_add_lcd_texture_rect_region",
                         &RenderingServer::canvas_item_add_lcd_texture_rect_region);
    // The defaults are white, false and true. The last one is true here, while
    // canvas_item_add_texture_rect ends with false, so similar-looking calls differ when trailing
    // arguments are omitted.
    ClassDB::bind_method("canvas_item_add_texture_rect_region", &RenderingServer::canvas_item_add_texture_rect_region,
                         DEFVAL(Color(1, 1, 1, 1)), DEFVAL(false), DEFVAL(true));
    // The nine-patch defaults are 0, 0, true and white. A call that gives only the required
    // arguments uses all four.
    ClassDB::bind_method("canvas_item_add_nine_patch", &RenderingServer::canvas_item_add_nine_patch, DEFVAL(0),
                         DEFVAL(0), DEFVAL(true), DEFVAL(Color(1, 1, 1, 1)));
    ClassDB::bind_method("canvas_item_add_primitive", &RenderingServer::canvas_item_add_primitive);
    // The polygon command defaults to an empty Vector<Vector2> and RID(), so a polygon call
    // without them passes no UVs by position and an empty RID.
    ClassDB::bind_method("canvas_item_add_polygon", &RenderingServer::canvas_item_add_polygon,
                         DEFVAL(Vector<Vector2>()), DEFVAL(RID()));
    // There are five defaults: empty Vector<Vector2>, Vector<int> and Vector<float>, then RID()
    // and -1. Defaults are positional, so passing the RID argument requires passing the three
    // vectors before it.
    ClassDB::bind_method("canvas_item_add_triangle_array", &RenderingServer::canvas_item_add_triangle_array,
                         DEFVAL(Vector<Vector2>()), DEFVAL(Vector<int>()), DEFVAL(Vector<float>()), DEFVAL(RID()),
                         DEFVAL(-1));
    // The defaults are Transform2D(), which is the identity, then white, then RID(). Omitting all
    // three draws with an identity transform and an opaque white colour.
    ClassDB::bind_method("canvas_item_add_mesh", &RenderingServer::canvas_item_add_mesh, DEFVAL(Transform2D()),
                         DEFVAL(Color(1, 1, 1, 1)), DEFVAL(RID()));
    // The multimesh command defaults its last argument to RID(). The particles command on the next
    // line has no default.
    ClassDB::bind_method("canvas_item_add_multimesh", &RenderingServer::canvas_item_add_multimesh, DEFVAL(RID()));
    ClassDB::bind_method("canvas_item_add_particles", &RenderingServer::canvas_item_add_particles);
    ClassDB::bind_method("canvas_item_add_set_transform", &RenderingServer::canvas_item_add_set_transform);
    ClassDB::bind_method("canvas_item_add_clip_ignore", &RenderingServer::canvas_item_add_clip_ignore);
    // The animation slice command defaults its last argument to 0.0, and every earlier argument is
    // required.
    ClassDB::bind_method("canvas_item_add_animation_slice", &RenderingServer::canvas_item_add_animation_slice,
                         DEFVAL(0.0));
    ClassDB::bind_method("canvas_item_set_sort_children_by_y", &RenderingServer::canvas_item_set_sort_children_by_y);
    // The Z index set here is limited by name by CANVAS_ITEM_Z_MIN and CANVAS_ITEM_Z_MAX from
    // _bind_class_constants. This binding does not clamp it.
    ClassDB::bind_method("canvas_item_set_z_index", &RenderingServer::canvas_item_set_z_index);
    ClassDB::bind_method("canvas_item_set_z_as_relative_to_parent",
                         &RenderingServer::canvas_item_set_z_as_relative_to_parent);
    ClassDB::bind_method("canvas_item_set_copy_to_backbuffer", &RenderingServer::canvas_item_set_copy_to_backbuffer);
    ClassDB::bind_method("canvas_item_attach_skeleton", &RenderingServer::canvas_item_attach_skeleton);
    // canvas_item_clear binds directly with no defaults, and it is the only entry in the group
    // that undoes the add_* commands.
    ClassDB::bind_method("canvas_item_clear", &RenderingServer::canvas_item_clear);
    ClassDB::bind_method("canvas_item_set_draw_index", &RenderingServer::canvas_item_set_draw_index);
    ClassDB::bind_method("canvas_item_set_material", &RenderingServer::canvas_item_set_material);
    ClassDB::bind_method("canvas_item_set_use_parent_material", &RenderingServer::canvas_item_set_use_parent_material);
    // The instance shader parameter set, get and default-value calls bind directly. The parameter
    // list goes through the _canvas_item_get_instance_shader_parameter_list member, so its script
    // return type is set by that member.
    ClassDB::bind_method("canvas_item_set_instance_shader_parameter",
                         &RenderingServer::canvas_item_set_instance_shader_parameter);
    ClassDB::bind_method("canvas_item_get_instance_shader_parameter",
                         &RenderingServer::canvas_item_get_instance_shader_parameter);
    ClassDB::bind_method("canvas_item_get_instance_shader_parameter_default_value",
                         &RenderingServer::canvas_item_get_instance_shader_parameter_default_value);
    ClassDB::bind_method("canvas_item_get_instance_shader_parameter_list",
                         &RenderingServer::_canvas_item_get_instance_shader_parameter_list);
    ClassDB::bind_method("canvas_item_set_visibility_notifier", &RenderingServer::canvas_item_set_visibility_notifier);
    // The defaults are 5.0, false, 0.0 and false. A call that gives only the leading arguments
    // uses all four. Changing the third default, 0.0, requires passing 5.0 and false first.
    ClassDB::bind_method("canvas_item_set_canvas_group_mode", &RenderingServer::canvas_item_set_canvas_group_mode,
                         DEFVAL(5.0), DEFVAL(false), DEFVAL(0.0), DEFVAL(false));
    // debug_canvas_item_get_rect is the only debug_ entry in this file, and it binds directly.
    ClassDB::bind_method("debug_canvas_item_get_rect", &RenderingServer::debug_canvas_item_get_rect);
    // The three nine-patch stretch modes have no MAX sentinel.
    BIND_ENUM_CONSTANT(NINE_PATCH_STRETCH);
    BIND_ENUM_CONSTANT(NINE_PATCH_TILE);
    BIND_ENUM_CONSTANT(NINE_PATCH_TILE_FIT);
    // The filter and repeat enums each start with a DEFAULT member and end with a MAX. Both are
    // bound fully, including the two anisotropic filter options.
    BIND_ENUM_CONSTANT(CANVAS_ITEM_TEXTURE_FILTER_DEFAULT);
    BIND_ENUM_CONSTANT(CANVAS_ITEM_TEXTURE_FILTER_NEAREST);
    BIND_ENUM_CONSTANT(CANVAS_ITEM_TEXTURE_FILTER_LINEAR);
    BIND_ENUM_CONSTANT(CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS);
    BIND_ENUM_CONSTANT(CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS);
    BIND_ENUM_CONSTANT(CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS_ANISOTROPIC);
    BIND_ENUM_CONSTANT(CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS_ANISOTROPIC);
    BIND_ENUM_CONSTANT(CANVAS_ITEM_TEXTURE_FILTER_MAX);
    BIND_ENUM_CONSTANT(CANVAS_ITEM_TEXTURE_REPEAT_DEFAULT);
    BIND_ENUM_CONSTANT(CANVAS_ITEM_TEXTURE_REPEAT_DISABLED);
    BIND_ENUM_CONSTANT(CANVAS_ITEM_TEXTURE_REPEAT_ENABLED);
    BIND_ENUM_CONSTANT(CANVAS_ITEM_TEXTURE_REPEAT_MIRROR);
    BIND_ENUM_CONSTANT(CANVAS_ITEM_TEXTURE_REPEAT_MAX);
    // The four canvas group modes pair by name with canvas_item_set_canvas_group_mode above.
    BIND_ENUM_CONSTANT(CANVAS_GROUP_MODE_DISABLED);
    BIND_ENUM_CONSTANT(CANVAS_GROUP_MODE_CLIP_ONLY);
    BIND_ENUM_CONSTANT(CANVAS_GROUP_MODE_CLIP_AND_DRAW);
    BIND_ENUM_CONSTANT(CANVAS_GROUP_MODE_TRANSPARENT);
}

// Registers 2D light creation, attachment to a canvas, the appearance, range and mask setters, the
// shadow settings, blend mode and physics interpolation controls. It then registers the light
// mode, blend mode and shadow filter enums. Every entry binds to a same-named public member with
// no defaults.
void RenderingServer::_bind_canvas_lights() {
    ClassDB::bind_method("canvas_light_create", &RenderingServer::canvas_light_create);
    ClassDB::bind_method("canvas_light_attach_to_canvas", &RenderingServer::canvas_light_attach_to_canvas);
    ClassDB::bind_method("canvas_light_set_enabled", &RenderingServer::canvas_light_set_enabled);
    ClassDB::bind_method("canvas_light_set_texture_scale", &RenderingServer::canvas_light_set_texture_scale);
    ClassDB::bind_method("canvas_light_set_transform", &RenderingServer::canvas_light_set_transform);
    ClassDB::bind_method("canvas_light_set_texture", &RenderingServer::canvas_light_set_texture);
    ClassDB::bind_method("canvas_light_set_texture_offset", &RenderingServer::canvas_light_set_texture_offset);
    ClassDB::bind_method("canvas_light_set_color", &RenderingServer::canvas_light_set_color);
    ClassDB::bind_method("canvas_light_set_height", &RenderingServer::canvas_light_set_height);
    ClassDB::bind_method("canvas_light_set_energy", &RenderingServer::canvas_light_set_energy);
    // The Z range and layer range setters come next to each other. By name their limits are the
    // CANVAS_ITEM_Z_* and CANVAS_LAYER_* constants bound first in _bind_methods.
    ClassDB::bind_method("canvas_light_set_z_range", &RenderingServer::canvas_light_set_z_range);
    ClassDB::bind_method("canvas_light_set_layer_range", &RenderingServer::canvas_light_set_layer_range);
    ClassDB::bind_method("canvas_light_set_item_cull_mask", &RenderingServer::canvas_light_set_item_cull_mask);
    ClassDB::bind_method("canvas_light_set_item_shadow_cull_mask",
                         &RenderingServer::canvas_light_set_item_shadow_cull_mask);
    ClassDB::bind_method("canvas_light_set_mode", &RenderingServer::canvas_light_set_mode);
    // The shadow enable, filter, colour and smoothing setters are consecutive. The filter values
    // are the CANVAS_LIGHT_FILTER_* constants at the end of this function.
    ClassDB::bind_method("canvas_light_set_shadow_enabled", &RenderingServer::canvas_light_set_shadow_enabled);
    ClassDB::bind_method("canvas_light_set_shadow_filter", &RenderingServer::canvas_light_set_shadow_filter);
    ClassDB::bind_method("canvas_light_set_shadow_color", &RenderingServer::canvas_light_set_shadow_color);
    ClassDB::bind_method("canvas_light_set_shadow_smooth", &RenderingServer::canvas_light_set_shadow_smooth);
    ClassDB::bind_method("canvas_light_set_blend_mode", &RenderingServer::canvas_light_set_blend_mode);
    // This is the same interpolation set of three as for canvas items, bound under the
    // canvas_light_ prefix.
    ClassDB::bind_method("canvas_light_set_interpolated", &RenderingServer::canvas_light_set_interpolated);
    ClassDB::bind_method("canvas_light_reset_physics_interpolation",
                         &RenderingServer::canvas_light_reset_physics_interpolation);
    ClassDB::bind_method("canvas_light_transform_physics_interpolation",
                         &RenderingServer::canvas_light_transform_physics_interpolation);
    // The light modes, the blend modes and the shadow filters are three enums. Only the filter
    // enum ends with a MAX.
    BIND_ENUM_CONSTANT(CANVAS_LIGHT_MODE_POINT);
    BIND_ENUM_CONSTANT(CANVAS_LIGHT_MODE_DIRECTIONAL);
    BIND_ENUM_CONSTANT(CANVAS_LIGHT_BLEND_MODE_ADD);
    BIND_ENUM_CONSTANT(CANVAS_LIGHT_BLEND_MODE_SUB);
    BIND_ENUM_CONSTANT(CANVAS_LIGHT_BLEND_MODE_MIX);
    BIND_ENUM_CONSTANT(CANVAS_LIGHT_FILTER_NONE);
    BIND_ENUM_CONSTANT(CANVAS_LIGHT_FILTER_PCF5);
    BIND_ENUM_CONSTANT(CANVAS_LIGHT_FILTER_PCF13);
    BIND_ENUM_CONSTANT(CANVAS_LIGHT_FILTER_MAX);
}

// Registers light occluder instances (create, attach, enable, polygon, SDF collision, transform,
// light mask and interpolation), then occluder polygons (create, shape and cull mode), then the
// canvas-wide shadow texture size, and finally the polygon cull-mode enum. The polygon and the
// occluder are created by separate calls, and canvas_light_occluder_set_polygon is the binding
// that links them by name.
void RenderingServer::_bind_canvas_occluders() {
    ClassDB::bind_method("canvas_light_occluder_create", &RenderingServer::canvas_light_occluder_create);
    ClassDB::bind_method("canvas_light_occluder_attach_to_canvas",
                         &RenderingServer::canvas_light_occluder_attach_to_canvas);
    ClassDB::bind_method("canvas_light_occluder_set_enabled", &RenderingServer::canvas_light_occluder_set_enabled);
    ClassDB::bind_method("canvas_light_occluder_set_polygon", &RenderingServer::canvas_light_occluder_set_polygon);
    ClassDB::bind_method("canvas_light_occluder_set_as_sdf_collision",
                         &RenderingServer::canvas_light_occluder_set_as_sdf_collision);
    ClassDB::bind_method("canvas_light_occluder_set_transform", &RenderingServer::canvas_light_occluder_set_transform);
    ClassDB::bind_method("canvas_light_occluder_set_light_mask",
                         &RenderingServer::canvas_light_occluder_set_light_mask);
    ClassDB::bind_method("canvas_light_occluder_set_interpolated",
                         &RenderingServer::canvas_light_occluder_set_interpolated);
    ClassDB::bind_method("canvas_light_occluder_reset_physics_interpolation",
                         &RenderingServer::canvas_light_occluder_reset_physics_interpolation);
    ClassDB::bind_method("canvas_light_occluder_transform_physics_interpolation",
                         &RenderingServer::canvas_light_occluder_transform_physics_interpolation);
    // Occluder polygons are separate objects from light occluders. Their shape and cull mode are
    // set only through the two bindings that follow.
    ClassDB::bind_method("canvas_occluder_polygon_create", &RenderingServer::canvas_occluder_polygon_create);
    ClassDB::bind_method("canvas_occluder_polygon_set_shape", &RenderingServer::canvas_occluder_polygon_set_shape);
    ClassDB::bind_method("canvas_occluder_polygon_set_cull_mode",
                         &RenderingServer::canvas_occluder_polygon_set_cull_mode);
    // canvas_set_shadow_texture_size has no occluder-specific prefix. It is bound here only by
    // registration order.
    ClassDB::bind_method("canvas_set_shadow_texture_size", &RenderingServer::canvas_set_shadow_texture_size);
    // The three cull modes have no MAX bound.
    BIND_ENUM_CONSTANT(CANVAS_OCCLUDER_POLYGON_CULL_DISABLED);
    BIND_ENUM_CONSTANT(CANVAS_OCCLUDER_POLYGON_CULL_CLOCKWISE);
    BIND_ENUM_CONSTANT(CANVAS_OCCLUDER_POLYGON_CULL_COUNTER_CLOCKWISE);
}

// Registers add, remove, list, set, override, get and type queries for global shader parameters,
// then the GLOBAL_VAR_TYPE_* enum. The list goes through the _global_shader_parameter_get_list
// member, and every other entry maps to a same-named member with no defaults.
void RenderingServer::_bind_global_shader_parameters() {
    ClassDB::bind_method("global_shader_parameter_add", &RenderingServer::global_shader_parameter_add);
    ClassDB::bind_method("global_shader_parameter_remove", &RenderingServer::global_shader_parameter_remove);
    ClassDB::bind_method("global_shader_parameter_get_list", &RenderingServer::_global_shader_parameter_get_list);
    ClassDB::bind_method("global_shader_parameter_set", &RenderingServer::global_shader_parameter_set);
    // The override setter is a separate binding from global_shader_parameter_set, and the plain
    // getter follows it.
    ClassDB::bind_method("global_shader_parameter_set_override",
                         &RenderingServer::global_shader_parameter_set_override);
    ClassDB::bind_method("global_shader_parameter_get", &RenderingServer::global_shader_parameter_get);
    ClassDB::bind_method("global_shader_parameter_get_type", &RenderingServer::global_shader_parameter_get_type);
    // The type constants cover booleans, integers, unsigned values, floats, vectors, rectangles,
    // matrices, transforms and sampler kinds, ending with GLOBAL_VAR_TYPE_MAX. A new C++ type
    // stays hidden from scripts until a line is added here.
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_BOOL);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_BVEC2);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_BVEC3);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_BVEC4);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_INT);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_IVEC2);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_IVEC3);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_IVEC4);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_RECT2I);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_UINT);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_UVEC2);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_UVEC3);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_UVEC4);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_FLOAT);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_VEC2);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_VEC3);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_VEC4);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_COLOR);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_RECT2);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_MAT2);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_MAT3);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_MAT4);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_TRANSFORM_2D);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_TRANSFORM);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_SAMPLER2D);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_SAMPLER2DARRAY);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_SAMPLER3D);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_SAMPLERCUBE);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_SAMPLEREXT);
    BIND_ENUM_CONSTANT(GLOBAL_VAR_TYPE_MAX);
}

// Registers the general server entry points: freeing RIDs, frame callbacks and change tracking,
// rendering statistics, adapter and driver names, built-in test resources, the boot image and
// clear colour, feature queries, the render loop switch and its property, the two frame signals,
// sync and draw forcing, rendering device access and render-thread calls. Three script names
// differ from their members: free_rid, force_sync and force_draw call free, sync and draw.
void RenderingServer::_bind_frame() {
    // Scripts call free_rid, but the member is free. Every RID created through this table is
    // released through this one entry, because no group binds a delete call of its own.
    ClassDB::bind_method("free_rid", &RenderingServer::free);
    ClassDB::bind_method("request_frame_drawn_callback", &RenderingServer::request_frame_drawn_callback);
    ClassDB::bind_method("has_changed", &RenderingServer::has_changed);
    ClassDB::bind_method("get_rendering_info", &RenderingServer::get_rendering_info);
    // The four adapter queries and the two driver and method queries bind directly with no
    // arguments beyond what the members declare.
    ClassDB::bind_method("get_video_adapter_name", &RenderingServer::get_video_adapter_name);
    ClassDB::bind_method("get_video_adapter_vendor", &RenderingServer::get_video_adapter_vendor);
    ClassDB::bind_method("get_video_adapter_type", &RenderingServer::get_video_adapter_type);
    ClassDB::bind_method("get_video_adapter_api_version", &RenderingServer::get_video_adapter_api_version);
    ClassDB::bind_method("get_current_rendering_driver_name", &RenderingServer::get_current_rendering_driver_name);
    ClassDB::bind_method("get_current_rendering_method", &RenderingServer::get_current_rendering_method);
    // make_sphere_mesh, get_test_cube, get_test_texture and get_white_texture bind directly and
    // return server-made resources.
    ClassDB::bind_method("make_sphere_mesh", &RenderingServer::make_sphere_mesh);
    ClassDB::bind_method("get_test_cube", &RenderingServer::get_test_cube);
    ClassDB::bind_method("get_test_texture", &RenderingServer::get_test_texture);
    ClassDB::bind_method("get_white_texture", &RenderingServer::get_white_texture);
    // The last argument of each boot image entry defaults to true, so scripts may omit it. The
    // SPLASH_STRETCH_MODE_* constants bound below pair with the first entry by name.
    ClassDB::bind_method("set_boot_image_with_stretch", &RenderingServer::set_boot_image_with_stretch, DEFVAL(true));
    ClassDB::bind_method("set_boot_image", &RenderingServer::set_boot_image, DEFVAL(true));
    ClassDB::bind_method("get_default_clear_color", &RenderingServer::get_default_clear_color);
    ClassDB::bind_method("set_default_clear_color", &RenderingServer::set_default_clear_color);
    ClassDB::bind_method("has_os_feature", &RenderingServer::has_os_feature);
    ClassDB::bind_method("set_debug_generate_wireframes", &RenderingServer::set_debug_generate_wireframes);
    ClassDB::bind_method("is_render_loop_enabled", &RenderingServer::is_render_loop_enabled);
    ClassDB::bind_method("set_render_loop_enabled", &RenderingServer::set_render_loop_enabled);
    ClassDB::bind_method("get_frame_setup_time_cpu", &RenderingServer::get_frame_setup_time_cpu);
    // ADD_PROPERTY refers to its setter and getter by their script names, which are the two
    // strings bound just above. These binds must stay before the property and match it exactly, or
    // the property would point at names ClassDB does not have.
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "render_loop_enabled"), "set_render_loop_enabled",
                 "is_render_loop_enabled");
    // The rendering info constants cover totals per frame, memory use and pipeline compilation
    // counts. This enum has no MAX bound.
    BIND_ENUM_CONSTANT(RENDERING_INFO_TOTAL_OBJECTS_IN_FRAME);
    BIND_ENUM_CONSTANT(RENDERING_INFO_TOTAL_PRIMITIVES_IN_FRAME);
    BIND_ENUM_CONSTANT(RENDERING_INFO_TOTAL_DRAW_CALLS_IN_FRAME);
    BIND_ENUM_CONSTANT(RENDERING_INFO_TEXTURE_MEM_USED);
    BIND_ENUM_CONSTANT(RENDERING_INFO_BUFFER_MEM_USED);
    BIND_ENUM_CONSTANT(RENDERING_INFO_VIDEO_MEM_USED);
    BIND_ENUM_CONSTANT(RENDERING_INFO_PIPELINE_COMPILATIONS_CANVAS);
    BIND_ENUM_CONSTANT(RENDERING_INFO_PIPELINE_COMPILATIONS_MESH);
    BIND_ENUM_CONSTANT(RENDERING_INFO_PIPELINE_COMPILATIONS_SURFACE);
    BIND_ENUM_CONSTANT(RENDERING_INFO_PIPELINE_COMPILATIONS_DRAW);
    BIND_ENUM_CONSTANT(RENDERING_INFO_PIPELINE_COMPILATIONS_SPECIALIZATION);
    // The pipeline sources end with PIPELINE_SOURCE_MAX. By name they match the pipeline
    // compilation entries in the rendering info list.
    BIND_ENUM_CONSTANT(PIPELINE_SOURCE_CANVAS);
    BIND_ENUM_CONSTANT(PIPELINE_SOURCE_MESH);
    BIND_ENUM_CONSTANT(PIPELINE_SOURCE_SURFACE);
    BIND_ENUM_CONSTANT(PIPELINE_SOURCE_DRAW);
    BIND_ENUM_CONSTANT(PIPELINE_SOURCE_SPECIALIZATION);
    BIND_ENUM_CONSTANT(PIPELINE_SOURCE_MAX);
    // The six splash stretch modes have no MAX.
    BIND_ENUM_CONSTANT(SPLASH_STRETCH_MODE_DISABLED);
    BIND_ENUM_CONSTANT(SPLASH_STRETCH_MODE_KEEP);
    BIND_ENUM_CONSTANT(SPLASH_STRETCH_MODE_KEEP_WIDTH);
    BIND_ENUM_CONSTANT(SPLASH_STRETCH_MODE_KEEP_HEIGHT);
    BIND_ENUM_CONSTANT(SPLASH_STRETCH_MODE_COVER);
    BIND_ENUM_CONSTANT(SPLASH_STRETCH_MODE_IGNORE);
    // Both signals are declared with an empty MethodInfo argument list, so scripts connect to them
    // by name and they carry no declared arguments.
    ADD_SIGNAL(MethodInfo("frame_pre_draw"));
    ADD_SIGNAL(MethodInfo("frame_post_draw"));
    // Scripts call force_sync, but the member is sync. The same renaming applies to force_draw on
    // the next line.
    ClassDB::bind_method("force_sync", &RenderingServer::sync);
    // The last two arguments of draw default to true and then 0.0. A call that omits both uses
    // those values, and a call that passes only the first keeps 0.0 for the second.
    ClassDB::bind_method("force_draw", &RenderingServer::draw, DEFVAL(true), DEFVAL(0.0));
    // Rendering device access goes through two _bind-suffixed members, so the script-side types of
    // these two entries come from those members.
    ClassDB::bind_method("get_rendering_device", &RenderingServer::_get_rendering_device_bind);
    ClassDB::bind_method("create_local_rendering_device", &RenderingServer::_create_local_rendering_device_bind);
    ClassDB::bind_method("is_on_render_thread", &RenderingServer::is_on_render_thread);
    // call_on_render_thread and is_on_render_thread bind directly. The FEATURE_* constants follow
    // as the last constants registered for the class.
    ClassDB::bind_method("call_on_render_thread", &RenderingServer::call_on_render_thread);
    ClassDB::bind_method("has_feature", &RenderingServer::has_feature);
    BIND_ENUM_CONSTANT(FEATURE_SHADERS);
    BIND_ENUM_CONSTANT(FEATURE_MULTITHREADED);
}

// This is the registration entry point for the class's script interface. It only calls the groups
// above in a fixed sequence, and that sequence is the registration order. Each group is
// self-contained. Inside a group, the only dependency is the render_loop_enabled property in
// _bind_frame, which needs its setter and getter bound first. ClassDB rejects a second method with
// the same name in one class, so a script name must not be reused across groups. A group left out
// of this list registers nothing.
void RenderingServer::_bind_methods() {
    // The plain class constants are registered first. No group below reads them, so this position
    // is only a choice of sequence.
    _bind_class_constants();
    _bind_textures();
    _bind_shaders();
    _bind_materials();
    _bind_meshes();
    _bind_multimeshes();
    _bind_skeletons();
    _bind_lights();
    _bind_reflection_probes();
    _bind_decals();
    _bind_voxel_gi();
    _bind_lightmaps_particles();
    _bind_particle_collisions();
    _bind_fog_volumes();
    _bind_notifiers_cameras_viewports();
    _bind_sky();
    _bind_compositor_effects();
    _bind_compositors_environment();
    _bind_camera_attributes();
    _bind_scenarios_instances();
    _bind_baking();
    _bind_canvas();
    _bind_canvas_items();
    _bind_canvas_lights();
    _bind_canvas_occluders();
    _bind_global_shader_parameters();
    // _bind_frame runs last. It holds the only property and the only signals of the class, so
    // every other group is already registered when they are added.
    _bind_frame();
}
