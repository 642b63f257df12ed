#pragma once

// Every virtual operation of RenderingServer, one list per family in declaration order (which is
// the order of the virtual table). Each row is PURE(result, name, (argument types), const-ness) for a
// pure operation or OWN(...) for one with a body in RenderingServer. The class declares its
// operations from these lists and the recording double overrides every PURE row, so the two cannot
// drift apart. Included only by servers/rendering_server.h, inside the class.

// The script-facing list of global shader parameters, declared ahead of every other operation.
#define ZY_RS_OPS_GLOBAL_SHADER_PARAMETER_LIST(PURE, OWN)                                                              \
    OWN(TypedArray<StringName>, _global_shader_parameter_get_list, (), const)

// Textures.
#define ZY_RS_OPS_TEXTURES(PURE, OWN)                                                                                  \
    PURE(RID, texture_2d_create, (const Ref<Image> &), )                                                               \
    PURE(RID, texture_2d_layered_create, (const Vector<Ref<Image>> &, TextureLayeredType), )                           \
    PURE(RID, texture_3d_create, (Image::Format, int, int, int, bool, const Vector<Ref<Image>> &), )                   \
    PURE(RID, texture_external_create, (int, int, uint64_t), )                                                         \
    PURE(RID, texture_proxy_create, (RID), )                                                                           \
    PURE(RID, texture_create_from_native_handle,                                                                       \
         (TextureType, Image::Format, uint64_t, int, int, int, int, TextureLayeredType), )                             \
    PURE(void, texture_2d_update, (RID, const Ref<Image> &, int), )                                                    \
    PURE(void, texture_3d_update, (RID, const Vector<Ref<Image>> &), )                                                 \
    PURE(void, texture_external_update, (RID, int, int, uint64_t), )                                                   \
    PURE(void, texture_proxy_update, (RID, RID), )                                                                     \
    PURE(RID, texture_2d_placeholder_create, (), )                                                                     \
    PURE(RID, texture_2d_layered_placeholder_create, (TextureLayeredType), )                                           \
    PURE(RID, texture_3d_placeholder_create, (), )                                                                     \
    PURE(Ref<Image>, texture_2d_get, (RID), const)                                                                     \
    PURE(Ref<Image>, texture_2d_layer_get, (RID, int), const)                                                          \
    PURE(Vector<Ref<Image>>, texture_3d_get, (RID), const)                                                             \
    PURE(void, texture_replace, (RID, RID), )                                                                          \
    PURE(void, texture_set_size_override, (RID, int, int), )                                                           \
    PURE(void, texture_set_path, (RID, const String &), )                                                              \
    PURE(String, texture_get_path, (RID), const)                                                                       \
    PURE(Image::Format, texture_get_format, (RID), const)                                                              \
    PURE(void, texture_set_detect_3d_callback, (RID, TextureDetectCallback, void *), )                                 \
    PURE(void, texture_set_detect_normal_callback, (RID, TextureDetectCallback, void *), )                             \
    PURE(void, texture_set_detect_roughness_callback, (RID, TextureDetectRoughnessCallback, void *), )                 \
    PURE(void, texture_debug_usage, (List<TextureInfo> *), )                                                           \
    PURE(void, texture_set_force_redraw_if_visible, (RID, bool), )                                                     \
    PURE(RID, texture_rd_create, (const RID &, TextureLayeredType), )                                                  \
    PURE(RID, texture_get_rd_texture, (RID, bool), const)                                                              \
    PURE(uint64_t, texture_get_native_handle, (RID, bool), const)

// Shaders.
#define ZY_RS_OPS_SHADERS(PURE, OWN)                                                                                   \
    PURE(RID, shader_create, (), )                                                                                     \
    PURE(RID, shader_create_from_code, (const String &, const String &), )                                             \
    PURE(void, shader_set_code, (RID, const String &), )                                                               \
    PURE(void, shader_set_path_hint, (RID, const String &), )                                                          \
    PURE(String, shader_get_code, (RID), const)                                                                        \
    PURE(void, get_shader_parameter_list, (RID, List<PropertyInfo> *), const)                                          \
    PURE(Variant, shader_get_parameter_default, (RID, const StringName &), const)                                      \
    PURE(void, shader_set_default_texture_parameter, (RID, const StringName &, RID, int), )                            \
    PURE(RID, shader_get_default_texture_parameter, (RID, const StringName &, int), const)                             \
    PURE(ShaderNativeSourceCode, shader_get_native_source_code, (RID), const)

// Materials.
#define ZY_RS_OPS_MATERIALS(PURE, OWN)                                                                                 \
    PURE(RID, material_create, (), )                                                                                   \
    PURE(RID, material_create_from_shader, (RID, int, RID), )                                                          \
    PURE(void, material_set_shader, (RID, RID), )                                                                      \
    PURE(void, material_set_param, (RID, const StringName &, const Variant &), )                                       \
    PURE(Variant, material_get_param, (RID, const StringName &), const)                                                \
    PURE(void, material_set_render_priority, (RID, int), )                                                             \
    PURE(void, material_set_next_pass, (RID, RID), )                                                                   \
    PURE(void, material_set_use_debanding, (bool), )

// Meshes. The surface-format operations (strides, offsets, surface data from arrays) have their
// bodies in servers/rendering/rendering_server_surface.cpp.
#define ZY_RS_OPS_MESHES(PURE, OWN)                                                                                    \
    PURE(RID, mesh_create_from_surfaces, (const Vector<SurfaceData> &, int), )                                         \
    PURE(RID, mesh_create, (), )                                                                                       \
    PURE(void, mesh_set_blend_shape_count, (RID, int), )                                                               \
    OWN(uint32_t, mesh_surface_get_format_offset, (BitField<ArrayFormat>, int, int), const)                            \
    OWN(uint32_t, mesh_surface_get_format_vertex_stride, (BitField<ArrayFormat>, int), const)                          \
    OWN(uint32_t, mesh_surface_get_format_normal_tangent_stride, (BitField<ArrayFormat>, int), const)                  \
    OWN(uint32_t, mesh_surface_get_format_attribute_stride, (BitField<ArrayFormat>, int), const)                       \
    OWN(uint32_t, mesh_surface_get_format_skin_stride, (BitField<ArrayFormat>, int), const)                            \
    OWN(uint32_t, mesh_surface_get_format_index_stride, (BitField<ArrayFormat>, int), const)                           \
    OWN(void, mesh_surface_make_offsets_from_format,                                                                   \
        (uint64_t, int, int, uint32_t *, uint32_t &, uint32_t &, uint32_t &, uint32_t &), const)                       \
    OWN(Error, mesh_create_surface_data_from_arrays,                                                                   \
        (SurfaceData *, PrimitiveType, const Array &, const Array &, const Dictionary &, uint64_t), )                  \
    OWN(void, mesh_add_surface_from_arrays,                                                                            \
        (RID, PrimitiveType, const Array &, const Array &, const Dictionary &, BitField<ArrayFormat>), )               \
    PURE(void, mesh_add_surface, (RID, const SurfaceData &), )                                                         \
    PURE(int, mesh_get_blend_shape_count, (RID), const)                                                                \
    PURE(void, mesh_set_blend_shape_mode, (RID, BlendShapeMode), )                                                     \
    PURE(BlendShapeMode, mesh_get_blend_shape_mode, (RID), const)                                                      \
    PURE(void, mesh_surface_update_vertex_region, (RID, int, int, const Vector<uint8_t> &), )                          \
    PURE(void, mesh_surface_update_attribute_region, (RID, int, int, const Vector<uint8_t> &), )                       \
    PURE(void, mesh_surface_update_skin_region, (RID, int, int, const Vector<uint8_t> &), )                            \
    PURE(void, mesh_surface_update_index_region, (RID, int, int, const Vector<uint8_t> &), )                           \
    PURE(void, mesh_surface_set_material, (RID, int, RID), )                                                           \
    PURE(RID, mesh_surface_get_material, (RID, int), const)                                                            \
    PURE(SurfaceData, mesh_get_surface, (RID, int), const)                                                             \
    PURE(int, mesh_get_surface_count, (RID), const)                                                                    \
    PURE(void, mesh_set_custom_aabb, (RID, const AABB &), )                                                            \
    PURE(AABB, mesh_get_custom_aabb, (RID), const)                                                                     \
    PURE(void, mesh_set_path, (RID, const String &), )                                                                 \
    PURE(String, mesh_get_path, (RID), const)                                                                          \
    PURE(void, mesh_set_shadow_mesh, (RID, RID), )                                                                     \
    PURE(void, mesh_surface_remove, (RID, int), )                                                                      \
    PURE(void, mesh_clear, (RID), )                                                                                    \
    PURE(void, mesh_debug_usage, (List<MeshInfo> *), )

// Multimeshes.
#define ZY_RS_OPS_MULTIMESHES(PURE, OWN)                                                                               \
    PURE(RID, multimesh_create, (), )                                                                                  \
    PURE(void, multimesh_allocate_data, (RID, int, MultimeshTransformFormat, bool, bool, bool), )                      \
    PURE(int, multimesh_get_instance_count, (RID), const)                                                              \
    PURE(void, multimesh_set_mesh, (RID, RID), )                                                                       \
    PURE(void, multimesh_instance_set_transform, (RID, int, const Transform3D &), )                                    \
    PURE(void, multimesh_instance_set_transform_2d, (RID, int, const Transform2D &), )                                 \
    PURE(void, multimesh_instance_set_color, (RID, int, const Color &), )                                              \
    PURE(void, multimesh_instance_set_custom_data, (RID, int, const Color &), )                                        \
    PURE(RID, multimesh_get_mesh, (RID), const)                                                                        \
    PURE(AABB, multimesh_get_aabb, (RID), const)                                                                       \
    PURE(void, multimesh_set_custom_aabb, (RID, const AABB &), )                                                       \
    PURE(AABB, multimesh_get_custom_aabb, (RID), const)                                                                \
    PURE(Transform3D, multimesh_instance_get_transform, (RID, int), const)                                             \
    PURE(Transform2D, multimesh_instance_get_transform_2d, (RID, int), const)                                          \
    PURE(Color, multimesh_instance_get_color, (RID, int), const)                                                       \
    PURE(Color, multimesh_instance_get_custom_data, (RID, int), const)                                                 \
    PURE(void, multimesh_set_buffer, (RID, const Vector<float> &), )                                                   \
    PURE(RID, multimesh_get_command_buffer_rd_rid, (RID), const)                                                       \
    PURE(RID, multimesh_get_buffer_rd_rid, (RID), const)                                                               \
    PURE(Vector<float>, multimesh_get_buffer, (RID), const)                                                            \
    PURE(void, multimesh_set_buffer_interpolated, (RID, const Vector<float> &, const Vector<float> &), )               \
    PURE(void, multimesh_set_physics_interpolated, (RID, bool), )                                                      \
    PURE(void, multimesh_set_physics_interpolation_quality, (RID, MultimeshPhysicsInterpolationQuality), )             \
    PURE(void, multimesh_instance_reset_physics_interpolation, (RID, int), )                                           \
    PURE(void, multimesh_instances_reset_physics_interpolation, (RID), )                                               \
    PURE(void, multimesh_set_visible_instances, (RID, int), )                                                          \
    PURE(int, multimesh_get_visible_instances, (RID), const)

// Skeletons.
#define ZY_RS_OPS_SKELETONS(PURE, OWN)                                                                                 \
    PURE(RID, skeleton_create, (), )                                                                                   \
    PURE(void, skeleton_allocate_data, (RID, int, bool), )                                                             \
    PURE(int, skeleton_get_bone_count, (RID), const)                                                                   \
    PURE(void, skeleton_bone_set_transform, (RID, int, const Transform3D &), )                                         \
    PURE(Transform3D, skeleton_bone_get_transform, (RID, int), const)                                                  \
    PURE(void, skeleton_bone_set_transform_2d, (RID, int, const Transform2D &), )                                      \
    PURE(Transform2D, skeleton_bone_get_transform_2d, (RID, int), const)                                               \
    PURE(void, skeleton_set_base_transform_2d, (RID, const Transform2D &), )

// Lights and shadow atlases.
#define ZY_RS_OPS_LIGHTS(PURE, OWN)                                                                                    \
    PURE(RID, directional_light_create, (), )                                                                          \
    PURE(RID, omni_light_create, (), )                                                                                 \
    PURE(RID, spot_light_create, (), )                                                                                 \
    PURE(void, light_set_color, (RID, const Color &), )                                                                \
    PURE(void, light_set_param, (RID, LightParam, float), )                                                            \
    PURE(void, light_set_shadow, (RID, bool), )                                                                        \
    PURE(void, light_set_projector, (RID, RID), )                                                                      \
    PURE(void, light_set_negative, (RID, bool), )                                                                      \
    PURE(void, light_set_cull_mask, (RID, uint32_t), )                                                                 \
    PURE(void, light_set_distance_fade, (RID, bool, float, float, float), )                                            \
    PURE(void, light_set_reverse_cull_face_mode, (RID, bool), )                                                        \
    PURE(void, light_set_shadow_caster_mask, (RID, uint32_t), )                                                        \
    PURE(void, light_set_bake_mode, (RID, LightBakeMode), )                                                            \
    PURE(void, light_set_max_sdfgi_cascade, (RID, uint32_t), )                                                         \
    PURE(void, light_omni_set_shadow_mode, (RID, LightOmniShadowMode), )                                               \
    PURE(void, light_directional_set_shadow_mode, (RID, LightDirectionalShadowMode), )                                 \
    PURE(void, light_directional_set_blend_splits, (RID, bool), )                                                      \
    PURE(void, light_directional_set_sky_mode, (RID, LightDirectionalSkyMode), )                                       \
    PURE(RID, shadow_atlas_create, (), )                                                                               \
    PURE(void, shadow_atlas_set_size, (RID, int, bool), )                                                              \
    PURE(void, shadow_atlas_set_quadrant_subdivision, (RID, int, int), )                                               \
    PURE(void, directional_shadow_atlas_set_size, (int, bool), )                                                       \
    PURE(void, positional_soft_shadow_filter_set_quality, (ShadowQuality), )                                           \
    PURE(void, directional_soft_shadow_filter_set_quality, (ShadowQuality), )                                          \
    PURE(void, light_projectors_set_filter, (LightProjectorFilter), )

// Reflection probes.
#define ZY_RS_OPS_REFLECTION_PROBES(PURE, OWN)                                                                         \
    PURE(RID, reflection_probe_create, (), )                                                                           \
    PURE(void, reflection_probe_set_update_mode, (RID, ReflectionProbeUpdateMode), )                                   \
    PURE(void, reflection_probe_set_intensity, (RID, float), )                                                         \
    PURE(void, reflection_probe_set_blend_distance, (RID, float), )                                                    \
    PURE(void, reflection_probe_set_ambient_mode, (RID, ReflectionProbeAmbientMode), )                                 \
    PURE(void, reflection_probe_set_ambient_color, (RID, const Color &), )                                             \
    PURE(void, reflection_probe_set_ambient_energy, (RID, float), )                                                    \
    PURE(void, reflection_probe_set_max_distance, (RID, float), )                                                      \
    PURE(void, reflection_probe_set_size, (RID, const Vector3 &), )                                                    \
    PURE(void, reflection_probe_set_origin_offset, (RID, const Vector3 &), )                                           \
    PURE(void, reflection_probe_set_as_interior, (RID, bool), )                                                        \
    PURE(void, reflection_probe_set_enable_box_projection, (RID, bool), )                                              \
    PURE(void, reflection_probe_set_enable_shadows, (RID, bool), )                                                     \
    PURE(void, reflection_probe_set_cull_mask, (RID, uint32_t), )                                                      \
    PURE(void, reflection_probe_set_reflection_mask, (RID, uint32_t), )                                                \
    PURE(void, reflection_probe_set_resolution, (RID, int), )                                                          \
    PURE(void, reflection_probe_set_mesh_lod_threshold, (RID, float), )

// Decals.
#define ZY_RS_OPS_DECALS(PURE, OWN)                                                                                    \
    PURE(RID, decal_create, (), )                                                                                      \
    PURE(void, decal_set_size, (RID, const Vector3 &), )                                                               \
    PURE(void, decal_set_texture, (RID, DecalTexture, RID), )                                                          \
    PURE(void, decal_set_emission_energy, (RID, float), )                                                              \
    PURE(void, decal_set_albedo_mix, (RID, float), )                                                                   \
    PURE(void, decal_set_modulate, (RID, const Color &), )                                                             \
    PURE(void, decal_set_cull_mask, (RID, uint32_t), )                                                                 \
    PURE(void, decal_set_distance_fade, (RID, bool, float, float), )                                                   \
    PURE(void, decal_set_fade, (RID, float, float), )                                                                  \
    PURE(void, decal_set_normal_fade, (RID, float), )                                                                  \
    PURE(void, decals_set_filter, (DecalFilter), )

// Voxel global illumination.
#define ZY_RS_OPS_VOXEL_GI(PURE, OWN)                                                                                  \
    PURE(RID, voxel_gi_create, (), )                                                                                   \
    PURE(void, voxel_gi_allocate_data,                                                                                 \
         (RID, const Transform3D &, const AABB &, const Vector3i &, const Vector<uint8_t> &, const Vector<uint8_t> &,  \
          const Vector<uint8_t> &, const Vector<int> &), )                                                             \
    PURE(AABB, voxel_gi_get_bounds, (RID), const)                                                                      \
    PURE(Vector3i, voxel_gi_get_octree_size, (RID), const)                                                             \
    PURE(Vector<uint8_t>, voxel_gi_get_octree_cells, (RID), const)                                                     \
    PURE(Vector<uint8_t>, voxel_gi_get_data_cells, (RID), const)                                                       \
    PURE(Vector<uint8_t>, voxel_gi_get_distance_field, (RID), const)                                                   \
    PURE(Vector<int>, voxel_gi_get_level_counts, (RID), const)                                                         \
    PURE(Transform3D, voxel_gi_get_to_cell_xform, (RID), const)                                                        \
    PURE(void, voxel_gi_set_dynamic_range, (RID, float), )                                                             \
    PURE(void, voxel_gi_set_propagation, (RID, float), )                                                               \
    PURE(void, voxel_gi_set_energy, (RID, float), )                                                                    \
    PURE(void, voxel_gi_set_baked_exposure_normalization, (RID, float), )                                              \
    PURE(void, voxel_gi_set_bias, (RID, float), )                                                                      \
    PURE(void, voxel_gi_set_normal_bias, (RID, float), )                                                               \
    PURE(void, voxel_gi_set_interior, (RID, bool), )                                                                   \
    PURE(void, voxel_gi_set_use_two_bounces, (RID, bool), )                                                            \
    PURE(void, voxel_gi_set_quality, (VoxelGIQuality), )                                                               \
    PURE(void, sdfgi_reset, (), )

// Lightmaps.
#define ZY_RS_OPS_LIGHTMAPS(PURE, OWN)                                                                                 \
    PURE(RID, lightmap_create, (), )                                                                                   \
    PURE(void, lightmap_set_textures, (RID, RID, bool), )                                                              \
    PURE(void, lightmap_set_probe_bounds, (RID, const AABB &), )                                                       \
    PURE(void, lightmap_set_probe_interior, (RID, bool), )                                                             \
    PURE(void, lightmap_set_probe_capture_data,                                                                        \
         (RID, const Vector<Vector3> &, const Vector<Color> &, const Vector<int> &, const Vector<int> &), )            \
    PURE(void, lightmap_set_baked_exposure_normalization, (RID, float), )                                              \
    PURE(Vector<Vector3>, lightmap_get_probe_capture_points, (RID), const)                                             \
    PURE(Vector<Color>, lightmap_get_probe_capture_sh, (RID), const)                                                   \
    PURE(Vector<int>, lightmap_get_probe_capture_tetrahedra, (RID), const)                                             \
    PURE(Vector<int>, lightmap_get_probe_capture_bsp_tree, (RID), const)                                               \
    PURE(void, lightmap_set_probe_capture_update_speed, (float), )                                                     \
    PURE(void, lightmaps_set_bicubic_filter, (bool), )                                                                 \
    PURE(void, lightmap_set_shadowmask_textures, (RID, RID), )                                                         \
    PURE(ShadowmaskMode, lightmap_get_shadowmask_mode, (RID), )                                                        \
    PURE(void, lightmap_set_shadowmask_mode, (RID, ShadowmaskMode), )

// Particles and particle collisions.
#define ZY_RS_OPS_PARTICLES(PURE, OWN)                                                                                 \
    PURE(RID, particles_create, (), )                                                                                  \
    PURE(void, particles_set_mode, (RID, ParticlesMode), )                                                             \
    PURE(void, particles_set_emitting, (RID, bool), )                                                                  \
    PURE(bool, particles_get_emitting, (RID), )                                                                        \
    PURE(void, particles_set_amount, (RID, int), )                                                                     \
    PURE(void, particles_set_amount_ratio, (RID, float), )                                                             \
    PURE(void, particles_set_lifetime, (RID, double), )                                                                \
    PURE(void, particles_set_one_shot, (RID, bool), )                                                                  \
    PURE(void, particles_set_pre_process_time, (RID, double), )                                                        \
    PURE(void, particles_request_process_time, (RID, float), )                                                         \
    PURE(void, particles_set_explosiveness_ratio, (RID, float), )                                                      \
    PURE(void, particles_set_randomness_ratio, (RID, float), )                                                         \
    PURE(void, particles_set_custom_aabb, (RID, const AABB &), )                                                       \
    PURE(void, particles_set_speed_scale, (RID, double), )                                                             \
    PURE(void, particles_set_use_local_coordinates, (RID, bool), )                                                     \
    PURE(void, particles_set_process_material, (RID, RID), )                                                           \
    PURE(void, particles_set_fixed_fps, (RID, int), )                                                                  \
    PURE(void, particles_set_interpolate, (RID, bool), )                                                               \
    PURE(void, particles_set_fractional_delta, (RID, bool), )                                                          \
    PURE(void, particles_set_collision_base_size, (RID, float), )                                                      \
    PURE(void, particles_set_seed, (RID, uint32_t), )                                                                  \
    PURE(void, particles_set_transform_align, (RID, ParticlesTransformAlign), )                                        \
    PURE(void, particles_set_trails, (RID, bool, float), )                                                             \
    PURE(void, particles_set_trail_bind_poses, (RID, const Vector<Transform3D> &), )                                   \
    PURE(bool, particles_is_inactive, (RID), )                                                                         \
    PURE(void, particles_request_process, (RID), )                                                                     \
    PURE(void, particles_restart, (RID), )                                                                             \
    PURE(void, particles_set_subemitter, (RID, RID), )                                                                 \
    PURE(void, particles_emit, (RID, const Transform3D &, const Vector3 &, const Color &, const Color &, uint32_t), )  \
    PURE(void, particles_set_draw_order, (RID, ParticlesDrawOrder), )                                                  \
    PURE(void, particles_set_draw_passes, (RID, int), )                                                                \
    PURE(void, particles_set_draw_pass_mesh, (RID, int, RID), )                                                        \
    PURE(AABB, particles_get_current_aabb, (RID), )                                                                    \
    PURE(void, particles_set_emission_transform, (RID, const Transform3D &), )                                         \
    PURE(void, particles_set_emitter_velocity, (RID, const Vector3 &), )                                               \
    PURE(void, particles_set_interp_to_end, (RID, float), )                                                            \
    PURE(RID, particles_collision_create, (), )                                                                        \
    PURE(void, particles_collision_set_collision_type, (RID, ParticlesCollisionType), )                                \
    PURE(void, particles_collision_set_cull_mask, (RID, uint32_t), )                                                   \
    PURE(void, particles_collision_set_sphere_radius, (RID, float), )                                                  \
    PURE(void, particles_collision_set_box_extents, (RID, const Vector3 &), )                                          \
    PURE(void, particles_collision_set_attractor_strength, (RID, float), )                                             \
    PURE(void, particles_collision_set_attractor_directionality, (RID, float), )                                       \
    PURE(void, particles_collision_set_attractor_attenuation, (RID, float), )                                          \
    PURE(void, particles_collision_set_field_texture, (RID, RID), )                                                    \
    PURE(void, particles_collision_height_field_update, (RID), )                                                       \
    PURE(void, particles_collision_set_height_field_resolution, (RID, ParticlesCollisionHeightfieldResolution), )      \
    PURE(void, particles_collision_set_height_field_mask, (RID, uint32_t), )

// Fog volumes, visibility notifiers and occluders.
#define ZY_RS_OPS_FOG_NOTIFIERS_OCCLUDERS(PURE, OWN)                                                                   \
    PURE(RID, fog_volume_create, (), )                                                                                 \
    PURE(void, fog_volume_set_shape, (RID, FogVolumeShape), )                                                          \
    PURE(void, fog_volume_set_size, (RID, const Vector3 &), )                                                          \
    PURE(void, fog_volume_set_material, (RID, RID), )                                                                  \
    PURE(RID, visibility_notifier_create, (), )                                                                        \
    PURE(void, visibility_notifier_set_aabb, (RID, const AABB &), )                                                    \
    PURE(void, visibility_notifier_set_callbacks, (RID, const Callable &, const Callable &), )                         \
    PURE(RID, occluder_create, (), )                                                                                   \
    PURE(void, occluder_set_mesh, (RID, const Vector<Vector3> &, const Vector<int> &), )

// Cameras.
#define ZY_RS_OPS_CAMERAS(PURE, OWN)                                                                                   \
    PURE(RID, camera_create, (), )                                                                                     \
    PURE(void, camera_set_perspective, (RID, float, float, float), )                                                   \
    PURE(void, camera_set_orthogonal, (RID, float, float, float), )                                                    \
    PURE(void, camera_set_frustum, (RID, float, Vector2, float, float), )                                              \
    PURE(void, camera_set_transform, (RID, const Transform3D &), )                                                     \
    PURE(void, camera_set_cull_mask, (RID, uint32_t), )                                                                \
    PURE(void, camera_set_environment, (RID, RID), )                                                                   \
    PURE(void, camera_set_camera_attributes, (RID, RID), )                                                             \
    PURE(void, camera_set_compositor, (RID, RID), )                                                                    \
    PURE(void, camera_set_use_vertical_aspect, (RID, bool), )

// Viewports.
#define ZY_RS_OPS_VIEWPORTS(PURE, OWN)                                                                                 \
    PURE(RID, viewport_create, (), )                                                                                   \
    PURE(void, viewport_set_use_xr, (RID, bool), )                                                                     \
    PURE(void, viewport_set_size, (RID, int, int), )                                                                   \
    PURE(void, viewport_set_active, (RID, bool), )                                                                     \
    PURE(void, viewport_set_parent_viewport, (RID, RID), )                                                             \
    PURE(void, viewport_set_canvas_cull_mask, (RID, uint32_t), )                                                       \
    PURE(void, viewport_attach_to_screen, (RID, const Rect2 &, int), )                                                 \
    PURE(void, viewport_set_render_direct_to_screen, (RID, bool), )                                                    \
    PURE(void, viewport_set_scaling_3d_mode, (RID, ViewportScaling3DMode), )                                           \
    PURE(void, viewport_set_scaling_3d_scale, (RID, float), )                                                          \
    PURE(void, viewport_set_fsr_sharpness, (RID, float), )                                                             \
    PURE(void, viewport_set_texture_mipmap_bias, (RID, float), )                                                       \
    PURE(void, viewport_set_anisotropic_filtering_level, (RID, ViewportAnisotropicFiltering), )                        \
    PURE(void, viewport_set_update_mode, (RID, ViewportUpdateMode), )                                                  \
    PURE(ViewportUpdateMode, viewport_get_update_mode, (RID), const)                                                   \
    PURE(void, viewport_set_clear_mode, (RID, ViewportClearMode), )                                                    \
    PURE(RID, viewport_get_render_target, (RID), const)                                                                \
    PURE(RID, viewport_get_texture, (RID), const)                                                                      \
    PURE(void, viewport_set_environment_mode, (RID, ViewportEnvironmentMode), )                                        \
    PURE(void, viewport_set_disable_3d, (RID, bool), )                                                                 \
    PURE(void, viewport_set_disable_2d, (RID, bool), )                                                                 \
    PURE(void, viewport_attach_camera, (RID, RID), )                                                                   \
    PURE(void, viewport_set_scenario, (RID, RID), )                                                                    \
    PURE(void, viewport_attach_canvas, (RID, RID), )                                                                   \
    PURE(void, viewport_remove_canvas, (RID, RID), )                                                                   \
    PURE(void, viewport_set_canvas_transform, (RID, RID, const Transform2D &), )                                       \
    PURE(void, viewport_set_transparent_background, (RID, bool), )                                                     \
    PURE(void, viewport_set_use_hdr_2d, (RID, bool), )                                                                 \
    PURE(bool, viewport_is_using_hdr_2d, (RID), const)                                                                 \
    PURE(void, viewport_set_snap_2d_transforms_to_pixel, (RID, bool), )                                                \
    PURE(void, viewport_set_snap_2d_vertices_to_pixel, (RID, bool), )                                                  \
    PURE(void, viewport_set_default_canvas_item_texture_filter, (RID, CanvasItemTextureFilter), )                      \
    PURE(void, viewport_set_default_canvas_item_texture_repeat, (RID, CanvasItemTextureRepeat), )                      \
    PURE(void, viewport_set_global_canvas_transform, (RID, const Transform2D &), )                                     \
    PURE(void, viewport_set_canvas_stacking, (RID, RID, int, int), )                                                   \
    PURE(void, viewport_set_sdf_oversize_and_scale, (RID, ViewportSDFOversize, ViewportSDFScale), )                    \
    PURE(void, viewport_set_positional_shadow_atlas_size, (RID, int, bool), )                                          \
    PURE(void, viewport_set_positional_shadow_atlas_quadrant_subdivision, (RID, int, int), )                           \
    PURE(void, viewport_set_msaa_3d, (RID, ViewportMSAA), )                                                            \
    PURE(void, viewport_set_msaa_2d, (RID, ViewportMSAA), )                                                            \
    PURE(void, viewport_set_screen_space_aa, (RID, ViewportScreenSpaceAA), )                                           \
    PURE(void, viewport_set_use_taa, (RID, bool), )                                                                    \
    PURE(void, viewport_set_use_debanding, (RID, bool), )                                                              \
    PURE(void, viewport_set_force_motion_vectors, (RID, bool), )                                                       \
    PURE(void, viewport_set_mesh_lod_threshold, (RID, float), )                                                        \
    PURE(void, viewport_set_use_occlusion_culling, (RID, bool), )                                                      \
    PURE(void, viewport_set_occlusion_rays_per_thread, (int), )                                                        \
    PURE(void, viewport_set_occlusion_culling_build_quality, (ViewportOcclusionCullingBuildQuality), )                 \
    PURE(int, viewport_get_render_info, (RID, ViewportRenderInfoType, ViewportRenderInfo), )                           \
    PURE(void, viewport_set_debug_draw, (RID, ViewportDebugDraw), )                                                    \
    PURE(void, viewport_set_measure_render_time, (RID, bool), )                                                        \
    PURE(double, viewport_get_measured_render_time_cpu, (RID), const)                                                  \
    PURE(double, viewport_get_measured_render_time_gpu, (RID), const)                                                  \
    PURE(RID, viewport_find_from_screen_attachment, (int), const)                                                      \
    PURE(void, viewport_set_vrs_mode, (RID, ViewportVRSMode), )                                                        \
    PURE(void, viewport_set_vrs_update_mode, (RID, ViewportVRSUpdateMode), )                                           \
    PURE(void, viewport_set_vrs_texture, (RID, RID), )

// Sky.
#define ZY_RS_OPS_SKY(PURE, OWN)                                                                                       \
    PURE(RID, sky_create, (), )                                                                                        \
    PURE(void, sky_set_radiance_size, (RID, int), )                                                                    \
    PURE(void, sky_set_mode, (RID, SkyMode), )                                                                         \
    PURE(void, sky_set_material, (RID, RID), )                                                                         \
    PURE(Ref<Image>, sky_bake_panorama, (RID, float, bool, const Vector2i &), )

// Compositor effects and compositors.
#define ZY_RS_OPS_COMPOSITORS(PURE, OWN)                                                                               \
    PURE(RID, compositor_effect_create, (), )                                                                          \
    PURE(void, compositor_effect_set_enabled, (RID, bool), )                                                           \
    PURE(void, compositor_effect_set_callback, (RID, CompositorEffectCallbackType, const Callable &), )                \
    PURE(void, compositor_effect_set_flag, (RID, CompositorEffectFlags, bool), )                                       \
    PURE(RID, compositor_create, (), )                                                                                 \
    PURE(void, compositor_set_compositor_effects, (RID, const TypedArray<RID> &), )

// Environments, with their screen-space effects and SDFGI settings.
#define ZY_RS_OPS_ENVIRONMENT(PURE, OWN)                                                                               \
    PURE(RID, environment_create, (), )                                                                                \
    PURE(void, environment_set_background, (RID, EnvironmentBG), )                                                     \
    PURE(void, environment_set_sky, (RID, RID), )                                                                      \
    PURE(void, environment_set_sky_custom_fov, (RID, float), )                                                         \
    PURE(void, environment_set_sky_orientation, (RID, const Basis &), )                                                \
    PURE(void, environment_set_bg_color, (RID, const Color &), )                                                       \
    PURE(void, environment_set_bg_energy, (RID, float, float), )                                                       \
    PURE(void, environment_set_canvas_max_layer, (RID, int), )                                                         \
    PURE(void, environment_set_ambient_light,                                                                          \
         (RID, const Color &, EnvironmentAmbientSource, float, float, EnvironmentReflectionSource), )                  \
    PURE(void, environment_set_camera_feed_id, (RID, int), )                                                           \
    PURE(void, environment_set_glow,                                                                                   \
         (RID, bool, Vector<float>, float, float, float, float, EnvironmentGlowBlendMode, float, float, float, float,  \
          RID), )                                                                                                      \
    PURE(void, environment_glow_set_use_bicubic_upscale, (bool), )                                                     \
    PURE(void, environment_set_tonemap, (RID, EnvironmentToneMapper, float, float), )                                  \
    PURE(void, environment_set_tonemap_agx_contrast, (RID, float), )                                                   \
    PURE(void, environment_set_adjustment, (RID, bool, float, float, float, bool, RID), )                              \
    PURE(void, environment_set_ssr, (RID, bool, int, float, float, float), )                                           \
    PURE(void, environment_set_ssr_half_size, (bool), )                                                                \
    PURE(void, environment_set_ssr_roughness_quality, (EnvironmentSSRRoughnessQuality), )                              \
    PURE(void, environment_set_ssao, (RID, bool, float, float, float, float, float, float, float, float), )            \
    PURE(void, environment_set_ssao_quality, (EnvironmentSSAOQuality, bool, float, int, float, float), )               \
    PURE(void, environment_set_ssil, (RID, bool, float, float, float, float), )                                        \
    PURE(void, environment_set_ssil_quality, (EnvironmentSSILQuality, bool, float, int, float, float), )               \
    PURE(void, environment_set_sdfgi,                                                                                  \
         (RID, bool, int, float, EnvironmentSDFGIYScale, bool, float, bool, float, float, float), )                    \
    PURE(void, environment_set_sdfgi_ray_count, (EnvironmentSDFGIRayCount), )                                          \
    PURE(void, environment_set_sdfgi_frames_to_converge, (EnvironmentSDFGIFramesToConverge), )                         \
    PURE(void, environment_set_sdfgi_frames_to_update_light, (EnvironmentSDFGIFramesToUpdateLight), )                  \
    PURE(void, environment_set_fog,                                                                                    \
         (RID, bool, const Color &, float, float, float, float, float, float, float, EnvironmentFogMode), )            \
    PURE(void, environment_set_fog_depth, (RID, float, float, float), )                                                \
    PURE(void, environment_set_volumetric_fog,                                                                         \
         (RID, bool, float, const Color &, const Color &, float, float, float, float, float, bool, float, float,       \
          float), )                                                                                                    \
    PURE(void, environment_set_volumetric_fog_volume_size, (int, int), )                                               \
    PURE(void, environment_set_volumetric_fog_filter_active, (bool), )                                                 \
    PURE(Ref<Image>, environment_bake_panorama, (RID, bool, const Vector2i &), )                                       \
    PURE(void, screen_space_roughness_limiter_set_active, (bool, float, float), )                                      \
    PURE(void, sub_surface_scattering_set_quality, (SubSurfaceScatteringQuality), )                                    \
    PURE(void, sub_surface_scattering_set_scale, (float, float), )

// Camera attributes.
#define ZY_RS_OPS_CAMERA_ATTRIBUTES(PURE, OWN)                                                                         \
    PURE(RID, camera_attributes_create, (), )                                                                          \
    PURE(void, camera_attributes_set_dof_blur_quality, (DOFBlurQuality, bool), )                                       \
    PURE(void, camera_attributes_set_dof_blur_bokeh_shape, (DOFBokehShape), )                                          \
    PURE(void, camera_attributes_set_dof_blur, (RID, bool, float, float, bool, float, float, float), )                 \
    PURE(void, camera_attributes_set_exposure, (RID, float, float), )                                                  \
    PURE(void, camera_attributes_set_auto_exposure, (RID, bool, float, float, float, float), )

// Scenarios and instances.
#define ZY_RS_OPS_SCENARIOS_INSTANCES(PURE, OWN)                                                                       \
    PURE(RID, scenario_create, (), )                                                                                   \
    PURE(void, scenario_set_environment, (RID, RID), )                                                                 \
    PURE(void, scenario_set_fallback_environment, (RID, RID), )                                                        \
    PURE(void, scenario_set_camera_attributes, (RID, RID), )                                                           \
    PURE(void, scenario_set_compositor, (RID, RID), )                                                                  \
    OWN(RID, instance_create2, (RID, RID), )                                                                           \
    PURE(RID, instance_create, (), )                                                                                   \
    PURE(void, instance_set_base, (RID, RID), )                                                                        \
    PURE(void, instance_set_scenario, (RID, RID), )                                                                    \
    PURE(void, instance_set_layer_mask, (RID, uint32_t), )                                                             \
    PURE(void, instance_set_pivot_data, (RID, float, bool), )                                                          \
    PURE(void, instance_set_transform, (RID, const Transform3D &), )                                                   \
    PURE(void, instance_attach_object_instance_id, (RID, ObjectID), )                                                  \
    PURE(void, instance_set_blend_shape_weight, (RID, int, float), )                                                   \
    PURE(void, instance_set_surface_override_material, (RID, int, RID), )                                              \
    PURE(void, instance_set_visible, (RID, bool), )                                                                    \
    PURE(void, instance_teleport, (RID), )                                                                             \
    PURE(void, instance_set_custom_aabb, (RID, AABB), )                                                                \
    PURE(void, instance_attach_skeleton, (RID, RID), )                                                                 \
    PURE(void, instance_set_extra_visibility_margin, (RID, float), )                                                   \
    PURE(void, instance_set_visibility_parent, (RID, RID), )                                                           \
    PURE(void, instance_set_ignore_culling, (RID, bool), )                                                             \
    PURE(Vector<ObjectID>, instances_cull_aabb, (const AABB &, RID), const)                                            \
    PURE(Vector<ObjectID>, instances_cull_ray, (const Vector3 &, const Vector3 &, RID), const)                         \
    PURE(Vector<ObjectID>, instances_cull_convex, (const Vector<Plane> &, RID), const)                                 \
    PURE(void, instance_geometry_set_flag, (RID, InstanceFlags, bool), )                                               \
    PURE(void, instance_geometry_set_cast_shadows_setting, (RID, ShadowCastingSetting), )                              \
    PURE(void, instance_geometry_set_material_override, (RID, RID), )                                                  \
    PURE(void, instance_geometry_set_material_overlay, (RID, RID), )                                                   \
    PURE(void, instance_geometry_set_visibility_range, (RID, float, float, float, float, VisibilityRangeFadeMode), )   \
    PURE(void, instance_geometry_set_lightmap, (RID, RID, const Rect2 &, int), )                                       \
    PURE(void, instance_geometry_set_lod_bias, (RID, float), )                                                         \
    PURE(void, instance_geometry_set_transparency, (RID, float), )                                                     \
    PURE(void, instance_geometry_set_shader_parameter, (RID, const StringName &, const Variant &), )                   \
    PURE(Variant, instance_geometry_get_shader_parameter, (RID, const StringName &), const)                            \
    PURE(Variant, instance_geometry_get_shader_parameter_default_value, (RID, const StringName &), const)              \
    PURE(void, instance_geometry_get_shader_parameter_list, (RID, List<PropertyInfo> *), const)

// Baking.
#define ZY_RS_OPS_BAKING(PURE, OWN)                                                                                    \
    PURE(TypedArray<Image>, bake_render_uv2, (RID, const TypedArray<RID> &, const Vector2i &), )

// Canvases and canvas textures.
#define ZY_RS_OPS_CANVAS(PURE, OWN)                                                                                    \
    PURE(RID, canvas_create, (), )                                                                                     \
    PURE(void, canvas_set_item_mirroring, (RID, RID, const Vector2 &), )                                               \
    PURE(void, canvas_set_item_repeat, (RID, const Vector2 &, int), )                                                  \
    PURE(void, canvas_set_modulate, (RID, const Color &), )                                                            \
    PURE(void, canvas_set_parent, (RID, RID, float), )                                                                 \
    PURE(void, canvas_set_disable_scale, (bool), )                                                                     \
    PURE(RID, canvas_texture_create, (), )                                                                             \
    PURE(void, canvas_texture_set_channel, (RID, CanvasTextureChannel, RID), )                                         \
    PURE(void, canvas_texture_set_shading_parameters, (RID, const Color &, float), )                                   \
    PURE(void, canvas_texture_set_texture_filter, (RID, CanvasItemTextureFilter), )                                    \
    PURE(void, canvas_texture_set_texture_repeat, (RID, CanvasItemTextureRepeat), )

// Canvas items.
#define ZY_RS_OPS_CANVAS_ITEMS(PURE, OWN)                                                                              \
    PURE(RID, canvas_item_create, (), )                                                                                \
    PURE(void, canvas_item_set_parent, (RID, RID), )                                                                   \
    PURE(void, canvas_item_set_default_texture_filter, (RID, CanvasItemTextureFilter), )                               \
    PURE(void, canvas_item_set_default_texture_repeat, (RID, CanvasItemTextureRepeat), )                               \
    PURE(void, canvas_item_set_visible, (RID, bool), )                                                                 \
    PURE(void, canvas_item_set_light_mask, (RID, int), )                                                               \
    PURE(void, canvas_item_set_update_when_visible, (RID, bool), )                                                     \
    PURE(void, canvas_item_set_transform, (RID, const Transform2D &), )                                                \
    PURE(void, canvas_item_set_clip, (RID, bool), )                                                                    \
    PURE(void, canvas_item_set_distance_field_mode, (RID, bool), )                                                     \
    PURE(void, canvas_item_set_custom_rect, (RID, bool, const Rect2 &), )                                              \
    PURE(void, canvas_item_set_modulate, (RID, const Color &), )                                                       \
    PURE(void, canvas_item_set_self_modulate, (RID, const Color &), )                                                  \
    PURE(void, canvas_item_set_visibility_layer, (RID, uint32_t), )                                                    \
    PURE(void, canvas_item_set_draw_behind_parent, (RID, bool), )                                                      \
    PURE(void, canvas_item_set_use_identity_transform, (RID, bool), )                                                  \
    PURE(void, canvas_item_add_line, (RID, const Vector2 &, const Vector2 &, const Color &, float, bool), )            \
    PURE(void, canvas_item_add_polyline, (RID, const Vector<Vector2> &, const Vector<Color> &, float, bool), )         \
    PURE(void, canvas_item_add_multiline, (RID, const Vector<Vector2> &, const Vector<Color> &, float, bool), )        \
    PURE(void, canvas_item_add_rect, (RID, const Rect2 &, const Color &, bool), )                                      \
    PURE(void, canvas_item_add_ellipse, (RID, const Vector2 &, float, float, const Color &, bool), )                   \
    PURE(void, canvas_item_add_circle, (RID, const Vector2 &, float, const Color &, bool), )                           \
    PURE(void, canvas_item_add_texture_rect, (RID, const Rect2 &, RID, bool, const Color &, bool), )                   \
    PURE(void, canvas_item_add_texture_rect_region,                                                                    \
         (RID, const Rect2 &, RID, const Rect2 &, const Color &, bool, bool), )                                        \
    PURE(void, canvas_item_add_msdf_texture_rect_region,                                                               \
         (RID, const Rect2 &, RID, const Rect2 &, const Color &, int, float, float), )                                 \
    PURE(void, canvas_item_add_lcd_texture_rect_region, (RID, const Rect2 &, RID, const Rect2 &, const Color &), )     \
    PURE(void, canvas_item_add_nine_patch,                                                                             \
         (RID, const Rect2 &, const Rect2 &, RID, const Vector2 &, const Vector2 &, NinePatchAxisMode,                 \
          NinePatchAxisMode, bool, const Color &), )                                                                   \
    PURE(void, canvas_item_add_primitive,                                                                              \
         (RID, const Vector<Vector2> &, const Vector<Color> &, const Vector<Vector2> &, RID), )                        \
    PURE(void, canvas_item_add_polygon,                                                                                \
         (RID, const Vector<Vector2> &, const Vector<Color> &, const Vector<Vector2> &, RID), )                        \
    PURE(void, canvas_item_add_triangle_array,                                                                         \
         (RID, const Vector<int> &, const Vector<Vector2> &, const Vector<Color> &, const Vector<Vector2> &,           \
          const Vector<int> &, const Vector<float> &, RID, int), )                                                     \
    PURE(void, canvas_item_add_mesh, (RID, const RID &, const Transform2D &, const Color &, RID), )                    \
    PURE(void, canvas_item_add_multimesh, (RID, RID, RID), )                                                           \
    PURE(void, canvas_item_add_particles, (RID, RID, RID), )                                                           \
    PURE(void, canvas_item_add_set_transform, (RID, const Transform2D &), )                                            \
    PURE(void, canvas_item_add_clip_ignore, (RID, bool), )                                                             \
    PURE(void, canvas_item_add_animation_slice, (RID, double, double, double, double), )                               \
    PURE(void, canvas_item_set_sort_children_by_y, (RID, bool), )                                                      \
    PURE(void, canvas_item_set_z_index, (RID, int), )                                                                  \
    PURE(void, canvas_item_set_z_as_relative_to_parent, (RID, bool), )                                                 \
    PURE(void, canvas_item_set_copy_to_backbuffer, (RID, bool, const Rect2 &), )                                       \
    PURE(void, canvas_item_attach_skeleton, (RID, RID), )                                                              \
    PURE(void, canvas_item_clear, (RID), )                                                                             \
    PURE(void, canvas_item_set_draw_index, (RID, int), )                                                               \
    PURE(void, canvas_item_set_material, (RID, RID), )                                                                 \
    PURE(void, canvas_item_set_use_parent_material, (RID, bool), )                                                     \
    PURE(void, canvas_item_set_instance_shader_parameter, (RID, const StringName &, const Variant &), )                \
    PURE(Variant, canvas_item_get_instance_shader_parameter, (RID, const StringName &), const)                         \
    PURE(Variant, canvas_item_get_instance_shader_parameter_default_value, (RID, const StringName &), const)           \
    PURE(void, canvas_item_get_instance_shader_parameter_list, (RID, List<PropertyInfo> *), const)                     \
    PURE(void, canvas_item_set_visibility_notifier, (RID, bool, const Rect2 &, const Callable &, const Callable &), )  \
    PURE(void, canvas_item_set_canvas_group_mode, (RID, CanvasGroupMode, float, bool, float, bool), )                  \
    PURE(void, canvas_item_set_debug_redraw, (bool), )                                                                 \
    PURE(bool, canvas_item_get_debug_redraw, (), const)                                                                \
    PURE(void, canvas_item_set_interpolated, (RID, bool), )                                                            \
    PURE(void, canvas_item_reset_physics_interpolation, (RID), )                                                       \
    PURE(void, canvas_item_transform_physics_interpolation, (RID, const Transform2D &), )

// Canvas lights, light occluders and occluder polygons.
#define ZY_RS_OPS_CANVAS_LIGHTS(PURE, OWN)                                                                             \
    PURE(RID, canvas_light_create, (), )                                                                               \
    PURE(void, canvas_light_set_mode, (RID, CanvasLightMode), )                                                        \
    PURE(void, canvas_light_attach_to_canvas, (RID, RID), )                                                            \
    PURE(void, canvas_light_set_enabled, (RID, bool), )                                                                \
    PURE(void, canvas_light_set_transform, (RID, const Transform2D &), )                                               \
    PURE(void, canvas_light_set_color, (RID, const Color &), )                                                         \
    PURE(void, canvas_light_set_height, (RID, float), )                                                                \
    PURE(void, canvas_light_set_energy, (RID, float), )                                                                \
    PURE(void, canvas_light_set_z_range, (RID, int, int), )                                                            \
    PURE(void, canvas_light_set_layer_range, (RID, int, int), )                                                        \
    PURE(void, canvas_light_set_item_cull_mask, (RID, int), )                                                          \
    PURE(void, canvas_light_set_item_shadow_cull_mask, (RID, int), )                                                   \
    PURE(void, canvas_light_set_directional_distance, (RID, float), )                                                  \
    PURE(void, canvas_light_set_texture_scale, (RID, float), )                                                         \
    PURE(void, canvas_light_set_texture, (RID, RID), )                                                                 \
    PURE(void, canvas_light_set_texture_offset, (RID, const Vector2 &), )                                              \
    PURE(void, canvas_light_set_blend_mode, (RID, CanvasLightBlendMode), )                                             \
    PURE(void, canvas_light_set_shadow_enabled, (RID, bool), )                                                         \
    PURE(void, canvas_light_set_shadow_filter, (RID, CanvasLightShadowFilter), )                                       \
    PURE(void, canvas_light_set_shadow_color, (RID, const Color &), )                                                  \
    PURE(void, canvas_light_set_shadow_smooth, (RID, float), )                                                         \
    PURE(void, canvas_light_set_interpolated, (RID, bool), )                                                           \
    PURE(void, canvas_light_reset_physics_interpolation, (RID), )                                                      \
    PURE(void, canvas_light_transform_physics_interpolation, (RID, const Transform2D &), )                             \
    PURE(RID, canvas_light_occluder_create, (), )                                                                      \
    PURE(void, canvas_light_occluder_attach_to_canvas, (RID, RID), )                                                   \
    PURE(void, canvas_light_occluder_set_enabled, (RID, bool), )                                                       \
    PURE(void, canvas_light_occluder_set_polygon, (RID, RID), )                                                        \
    PURE(void, canvas_light_occluder_set_as_sdf_collision, (RID, bool), )                                              \
    PURE(void, canvas_light_occluder_set_transform, (RID, const Transform2D &), )                                      \
    PURE(void, canvas_light_occluder_set_light_mask, (RID, int), )                                                     \
    PURE(void, canvas_light_occluder_set_interpolated, (RID, bool), )                                                  \
    PURE(void, canvas_light_occluder_reset_physics_interpolation, (RID), )                                             \
    PURE(void, canvas_light_occluder_transform_physics_interpolation, (RID, const Transform2D &), )                    \
    PURE(RID, canvas_occluder_polygon_create, (), )                                                                    \
    PURE(void, canvas_occluder_polygon_set_shape, (RID, const Vector<Vector2> &, bool), )                              \
    PURE(void, canvas_occluder_polygon_set_cull_mode, (RID, CanvasOccluderPolygonCullMode), )                          \
    PURE(void, canvas_set_shadow_texture_size, (int), )                                                                \
    PURE(Rect2, _debug_canvas_item_get_rect, (RID), )

// Global shader parameters.
#define ZY_RS_OPS_GLOBAL_SHADER_PARAMETERS(PURE, OWN)                                                                  \
    PURE(void, global_shader_parameter_add, (const StringName &, GlobalShaderParameterType, const Variant &), )        \
    PURE(void, global_shader_parameter_remove, (const StringName &), )                                                 \
    PURE(Vector<StringName>, global_shader_parameter_get_list, (), const)                                              \
    PURE(void, global_shader_parameter_set, (const StringName &, const Variant &), )                                   \
    PURE(void, global_shader_parameter_set_override, (const StringName &, const Variant &), )                          \
    PURE(Variant, global_shader_parameter_get, (const StringName &), const)                                            \
    PURE(GlobalShaderParameterType, global_shader_parameter_get_type, (const StringName &), const)                     \
    PURE(void, global_shader_parameters_load_settings, (bool), )                                                       \
    PURE(void, global_shader_parameters_clear, (), )

// Frame, status and debug. The test resources and the meshes from geometry have their bodies in
// servers/rendering/rendering_server_surface.cpp.
#define ZY_RS_OPS_FRAME(PURE, OWN)                                                                                     \
    PURE(void, free, (RID), )                                                                                          \
    PURE(void, set_physics_interpolation_enabled, (bool), )                                                            \
    PURE(void, request_frame_drawn_callback, (const Callable &), )                                                     \
    PURE(void, draw, (bool, double), )                                                                                 \
    PURE(void, sync, (), )                                                                                             \
    PURE(bool, has_changed, (), const)                                                                                 \
    OWN(void, init, (), )                                                                                              \
    PURE(void, finish, (), )                                                                                           \
    PURE(void, tick, (), )                                                                                             \
    PURE(void, pre_draw, (bool), )                                                                                     \
    PURE(uint64_t, get_rendering_info, (RenderingInfo), )                                                              \
    PURE(String, get_video_adapter_name, (), const)                                                                    \
    PURE(String, get_video_adapter_vendor, (), const)                                                                  \
    PURE(RenderingDeviceCommons::DeviceType, get_video_adapter_type, (), const)                                        \
    PURE(String, get_video_adapter_api_version, (), const)                                                             \
    PURE(void, set_frame_profiling_enabled, (bool), )                                                                  \
    PURE(Vector<FrameProfileEntry>, get_frame_profile, (), )                                                           \
    PURE(uint64_t, get_frame_profile_frame, (), )                                                                      \
    PURE(double, get_frame_setup_time_cpu, (), const)                                                                  \
    PURE(void, gi_set_use_half_resolution, (bool), )                                                                   \
    PURE(RID, get_test_cube, (), )                                                                                     \
    OWN(RID, get_test_texture, (), )                                                                                   \
    OWN(RID, get_white_texture, (), )                                                                                  \
    PURE(void, sdfgi_set_debug_probe_select, (const Vector3 &, const Vector3 &), )                                     \
    OWN(RID, make_sphere_mesh, (int, int, float), )                                                                    \
    OWN(void, mesh_add_surface_from_mesh_data, (RID, const Geometry3D::MeshData &), )                                  \
    OWN(void, mesh_add_surface_from_planes, (RID, const Vector<Plane> &), )                                            \
    PURE(void, set_boot_image_with_stretch, (const Ref<Image> &, const Color &, SplashStretchMode, bool), )            \
    PURE(Color, get_default_clear_color, (), )                                                                         \
    PURE(void, set_default_clear_color, (const Color &), )                                                             \
    PURE(bool, has_feature, (Features), const)                                                                         \
    PURE(bool, has_os_feature, (const String &), const)                                                                \
    PURE(void, set_debug_generate_wireframes, (bool), )                                                                \
    PURE(void, call_set_vsync_mode, (DisplayServer::VSyncMode, int), )                                                 \
    PURE(bool, is_low_end, (), const)                                                                                  \
    PURE(void, set_print_gpu_profile, (bool), )                                                                        \
    PURE(Vector2i, get_maximum_viewport_size, (), const)                                                               \
    PURE(bool, is_on_render_thread, (), )                                                                              \
    PURE(void, call_on_render_thread, (const Callable &), )

// All families, in declaration order.
#define ZY_RS_ALL_OPS(PURE, OWN)                                                                                       \
    ZY_RS_OPS_GLOBAL_SHADER_PARAMETER_LIST(PURE, OWN)                                                                  \
    ZY_RS_OPS_TEXTURES(PURE, OWN)                                                                                      \
    ZY_RS_OPS_SHADERS(PURE, OWN)                                                                                       \
    ZY_RS_OPS_MATERIALS(PURE, OWN)                                                                                     \
    ZY_RS_OPS_MESHES(PURE, OWN)                                                                                        \
    ZY_RS_OPS_MULTIMESHES(PURE, OWN)                                                                                   \
    ZY_RS_OPS_SKELETONS(PURE, OWN)                                                                                     \
    ZY_RS_OPS_LIGHTS(PURE, OWN)                                                                                        \
    ZY_RS_OPS_REFLECTION_PROBES(PURE, OWN)                                                                             \
    ZY_RS_OPS_DECALS(PURE, OWN)                                                                                        \
    ZY_RS_OPS_VOXEL_GI(PURE, OWN)                                                                                      \
    ZY_RS_OPS_LIGHTMAPS(PURE, OWN)                                                                                     \
    ZY_RS_OPS_PARTICLES(PURE, OWN)                                                                                     \
    ZY_RS_OPS_FOG_NOTIFIERS_OCCLUDERS(PURE, OWN)                                                                       \
    ZY_RS_OPS_CAMERAS(PURE, OWN)                                                                                       \
    ZY_RS_OPS_VIEWPORTS(PURE, OWN)                                                                                     \
    ZY_RS_OPS_SKY(PURE, OWN)                                                                                           \
    ZY_RS_OPS_COMPOSITORS(PURE, OWN)                                                                                   \
    ZY_RS_OPS_ENVIRONMENT(PURE, OWN)                                                                                   \
    ZY_RS_OPS_CAMERA_ATTRIBUTES(PURE, OWN)                                                                             \
    ZY_RS_OPS_SCENARIOS_INSTANCES(PURE, OWN)                                                                           \
    ZY_RS_OPS_BAKING(PURE, OWN)                                                                                        \
    ZY_RS_OPS_CANVAS(PURE, OWN)                                                                                        \
    ZY_RS_OPS_CANVAS_ITEMS(PURE, OWN)                                                                                  \
    ZY_RS_OPS_CANVAS_LIGHTS(PURE, OWN)                                                                                 \
    ZY_RS_OPS_GLOBAL_SHADER_PARAMETERS(PURE, OWN)                                                                      \
    ZY_RS_OPS_FRAME(PURE, OWN)
