/*
 * Declares the rendering server interface: numeric limits, the enums its operations take, and
 * plain records for textures, shader sources, mesh surfaces and profiling. It also declares the
 * virtual operations, which the ZY_RS_ALL_OPS list expands into pure virtuals for the concrete
 * server and ordinary virtuals the base defines. Callers reach the live server through
 * get_singleton. Mesh data travels packed: an array list becomes the byte streams of a SurfaceData
 * record with its bounds, and is read back from those streams using the same format word. The
 * underscore methods adapt operations to containers scripts can pass, and the casts at the end let
 * each enum travel as a Variant.
 */
#pragma once

#include "core/io/image.h"
#include "core/math/aabb.h"
#include "core/math/geometry_3d.h"
#include "core/math/plane.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector4.h"
#include "core/object/object.h"
#include "core/object/object_id.h"
#include "core/os/mutex.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/variant/typed_array.h"
#include "servers/display_server.h"
#include "servers/rendering/rendering_device_commons.h"
#include "servers/rendering/rendering_server_ops.h"
#include "servers/rendering/shader_language.h"

// Only pointers to the device appear in this header, so a declaration is enough.
class RenderingDevice;

// The interface through which everything that draws reaches the renderer. Every rendering object
// lives behind an RID in the concrete server, which implements the pure virtual operations of the
// families in servers/rendering/rendering_server_ops.h.
class RenderingServer : public Object {
    ZYCLASS(RenderingServer, Object);

    // The most recently constructed server; the constructor sets it and the destructor clears it.
    static RenderingServer *singleton;

    // Starts true; the getter and setter below read and write it.
    bool render_loop_enabled = true;

public:
    static constexpr int NO_INDEX_ARRAY = -1;
    static constexpr int ARRAY_WEIGHTS_SIZE = 4;
    static constexpr int CANVAS_ITEM_Z_MIN = -4096;
    static constexpr int CANVAS_ITEM_Z_MAX = 4096;
    // Written with an LL suffix because 2147483648 alone does not fit in int. The negated long
    // long is exactly the lowest 32-bit value, so it converts to int unchanged, and together with
    // MAX the layers cover the whole int range.
    static constexpr int CANVAS_LAYER_MIN = -2147483648LL;
    static constexpr int CANVAS_LAYER_MAX = 2147483647;
    static constexpr int MAX_GLOW_LEVELS = 7;
    static constexpr int MAX_CURSORS = 8;
    static constexpr int MAX_2D_DIRECTIONAL_LIGHTS = 8;
    static constexpr int MAX_MESH_SURFACES = 256;
    // Priorities span -128 to 127, the range of a signed byte.
    static constexpr int MATERIAL_RENDER_PRIORITY_MIN = -128;
    static constexpr int MATERIAL_RENDER_PRIORITY_MAX = 127;
    // Four custom channels, matching ARRAY_CUSTOM0 to ARRAY_CUSTOM3 and the four 3-bit format
    // fields in ArrayFormat.
    static constexpr int ARRAY_CUSTOM_COUNT = 4;
    // The emit flags are distinct powers of two and combine by OR: position with color is 1 | 8 =
    // 9.
    static constexpr int PARTICLES_EMIT_FLAG_POSITION = 1;
    static constexpr int PARTICLES_EMIT_FLAG_ROTATION_SCALE = 2;
    static constexpr int PARTICLES_EMIT_FLAG_VELOCITY = 4;
    static constexpr int PARTICLES_EMIT_FLAG_COLOR = 8;
    static constexpr int PARTICLES_EMIT_FLAG_CUSTOM = 16;

    // The enums carry explicit values because scripts receive them as plain numbers through the
    // Variant casts at the end of this header. Renumbering a member changes the number scripts
    // see.
    enum TextureType {
        TEXTURE_TYPE_2D = 0,
        TEXTURE_TYPE_LAYERED = 1,
        TEXTURE_TYPE_3D = 2,
    };

    // Given to _texture_2d_layered_create together with its layer list.
    enum TextureLayeredType {
        TEXTURE_LAYERED_2D_ARRAY = 0,
        TEXTURE_LAYERED_CUBEMAP = 1,
        TEXTURE_LAYERED_CUBEMAP_ARRAY = 2,
    };

    enum CubeMapLayer {
        CUBEMAP_LAYER_LEFT = 0,
        CUBEMAP_LAYER_RIGHT = 1,
        CUBEMAP_LAYER_BOTTOM = 2,
        CUBEMAP_LAYER_TOP = 3,
        CUBEMAP_LAYER_FRONT = 4,
        CUBEMAP_LAYER_BACK = 5,
    };

    // SHADER_MAX is a count, not a mode. The five real modes come back from ShaderTypes::get_types
    // in the same order, spatial at 0 through fog at 4. ShaderTypes holds tables only for these
    // five.
    enum ShaderMode {
        SHADER_SPATIAL = 0,
        SHADER_CANVAS_ITEM = 1,
        SHADER_PARTICLES = 2,
        SHADER_SKY = 3,
        SHADER_FOG = 4,
        SHADER_MAX = 5,
    };

    // Positions in a surface's array list. Each presence flag in ArrayFormat is 1 shifted by the
    // matching value here: ARRAY_BONES is 10, and ARRAY_FORMAT_BONES is 1 << 10 = 1024.
    enum ArrayType {
        ARRAY_VERTEX = 0,
        ARRAY_NORMAL = 1,
        ARRAY_TANGENT = 2,
        ARRAY_COLOR = 3,
        ARRAY_TEX_UV = 4,
        ARRAY_TEX_UV2 = 5,
        ARRAY_CUSTOM0 = 6,
        ARRAY_CUSTOM1 = 7,
        ARRAY_CUSTOM2 = 8,
        ARRAY_CUSTOM3 = 9,
        ARRAY_BONES = 10,
        ARRAY_WEIGHTS = 11,
        ARRAY_INDEX = 12,
        ARRAY_MAX = 13,
    };

    // The eight formats, 0 to 7, fit in the three bits that ArrayFormat reserves per custom
    // channel (ARRAY_FORMAT_CUSTOM_BITS, mask 7). ARRAY_CUSTOM_MAX is the count.
    enum ArrayCustomFormat {
        ARRAY_CUSTOM_RGBA8_UNORM = 0,
        ARRAY_CUSTOM_RGBA8_SNORM = 1,
        ARRAY_CUSTOM_RG_HALF = 2,
        ARRAY_CUSTOM_RGBA_HALF = 3,
        ARRAY_CUSTOM_R_FLOAT = 4,
        ARRAY_CUSTOM_RG_FLOAT = 5,
        ARRAY_CUSTOM_RGB_FLOAT = 6,
        ARRAY_CUSTOM_RGBA_FLOAT = 7,
        ARRAY_CUSTOM_MAX = 8,
    };

    // A 64-bit format word that mixes flags with shift counts and masks. Bits 0 to 12 mark which
    // arrays are present, bits 13 to 24 hold four 3-bit custom formats, bits 25 to 29 are flags,
    // and the version sits from bit 35, which needs the 64-bit base. Members such as
    // ARRAY_FORMAT_CUSTOM_BASE are shift amounts, not bits to test.
    enum ArrayFormat : uint64_t {
        ARRAY_FORMAT_VERTEX = 1,
        ARRAY_FORMAT_NORMAL = 2,
        ARRAY_FORMAT_TANGENT = 4,
        ARRAY_FORMAT_COLOR = 8,
        ARRAY_FORMAT_TEX_UV = 16,
        ARRAY_FORMAT_TEX_UV2 = 32,
        ARRAY_FORMAT_CUSTOM0 = 64,
        ARRAY_FORMAT_CUSTOM1 = 128,
        ARRAY_FORMAT_CUSTOM2 = 256,
        ARRAY_FORMAT_CUSTOM3 = 512,
        ARRAY_FORMAT_BONES = 1024,
        ARRAY_FORMAT_WEIGHTS = 2048,
        ARRAY_FORMAT_INDEX = 4096,
        // Equals VERTEX | NORMAL | TANGENT (1 | 2 | 4), so it keeps just those three presence
        // bits.
        ARRAY_FORMAT_BLEND_SHAPE_MASK = 7,
        // The format of custom channel n starts at bit 13 + 3n, as the four shifts below spell
        // out. Storing RG_FLOAT (5) in CUSTOM1 adds 5 << 16 = 327680, and (format >> 16) & 7 gives
        // 5 back.
        ARRAY_FORMAT_CUSTOM_BASE = 13,
        ARRAY_FORMAT_CUSTOM_BITS = 3,
        ARRAY_FORMAT_CUSTOM0_SHIFT = 13,
        ARRAY_FORMAT_CUSTOM1_SHIFT = 16,
        ARRAY_FORMAT_CUSTOM2_SHIFT = 19,
        ARRAY_FORMAT_CUSTOM3_SHIFT = 22,
        ARRAY_FORMAT_CUSTOM_MASK = 7,
        // The flags start at bit 25: 33554432 is 1 << 25, and each following flag doubles, up to
        // ARRAY_FLAG_COMPRESS_ATTRIBUTES at 1 << 29.
        ARRAY_COMPRESS_FLAGS_BASE = 25,
        ARRAY_FLAG_USE_2D_VERTICES = 33554432,
        ARRAY_FLAG_USE_DYNAMIC_UPDATE = 67108864,
        ARRAY_FLAG_USE_8_BONE_WEIGHTS = 134217728,
        ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY = 268435456,
        ARRAY_FLAG_COMPRESS_ATTRIBUTES = 536870912,
        // The version is the field (format >> 35) & 255. VERSION_1 is field 0, and VERSION_2,
        // 34359738368 or 1 << 35, is field 1.
        ARRAY_FLAG_FORMAT_VERSION_BASE = 35,
        ARRAY_FLAG_FORMAT_VERSION_SHIFT = 35,
        ARRAY_FLAG_FORMAT_VERSION_1 = 0,
        ARRAY_FLAG_FORMAT_VERSION_2 = 34359738368ULL,
        ARRAY_FLAG_FORMAT_CURRENT_VERSION = 34359738368ULL,
        ARRAY_FLAG_FORMAT_VERSION_MASK = 255,
    };

    // PRIMITIVE_MAX is a count, and it is also the unset primitive of a fresh SurfaceData.
    enum PrimitiveType {
        PRIMITIVE_POINTS = 0,
        PRIMITIVE_LINES = 1,
        PRIMITIVE_LINE_STRIP = 2,
        PRIMITIVE_TRIANGLES = 3,
        PRIMITIVE_TRIANGLE_STRIP = 4,
        PRIMITIVE_MAX = 5,
    };

    enum BlendShapeMode {
        BLEND_SHAPE_MODE_NORMALIZED = 0,
        BLEND_SHAPE_MODE_RELATIVE = 1,
    };

    enum MultimeshTransformFormat {
        MULTIMESH_TRANSFORM_2D = 0,
        MULTIMESH_TRANSFORM_3D = 1,
    };

    enum MultimeshPhysicsInterpolationQuality {
        MULTIMESH_INTERP_QUALITY_FAST = 0,
        MULTIMESH_INTERP_QUALITY_HIGH = 1,
    };

    enum LightType {
        LIGHT_DIRECTIONAL = 0,
        LIGHT_OMNI = 1,
        LIGHT_SPOT = 2,
    };

    // LIGHT_PARAM_MAX, 21, is the number of parameters rather than one of them.
    enum LightParam {
        LIGHT_PARAM_ENERGY = 0,
        LIGHT_PARAM_INDIRECT_ENERGY = 1,
        LIGHT_PARAM_VOLUMETRIC_FOG_ENERGY = 2,
        LIGHT_PARAM_SPECULAR = 3,
        LIGHT_PARAM_RANGE = 4,
        LIGHT_PARAM_SIZE = 5,
        LIGHT_PARAM_ATTENUATION = 6,
        LIGHT_PARAM_SPOT_ANGLE = 7,
        LIGHT_PARAM_SPOT_ATTENUATION = 8,
        LIGHT_PARAM_SHADOW_MAX_DISTANCE = 9,
        LIGHT_PARAM_SHADOW_SPLIT_1_OFFSET = 10,
        LIGHT_PARAM_SHADOW_SPLIT_2_OFFSET = 11,
        LIGHT_PARAM_SHADOW_SPLIT_3_OFFSET = 12,
        LIGHT_PARAM_SHADOW_FADE_START = 13,
        LIGHT_PARAM_SHADOW_NORMAL_BIAS = 14,
        LIGHT_PARAM_SHADOW_BIAS = 15,
        LIGHT_PARAM_SHADOW_PANCAKE_SIZE = 16,
        LIGHT_PARAM_SHADOW_OPACITY = 17,
        LIGHT_PARAM_SHADOW_BLUR = 18,
        LIGHT_PARAM_TRANSMITTANCE_BIAS = 19,
        LIGHT_PARAM_INTENSITY = 20,
        LIGHT_PARAM_MAX = 21,
    };

    enum LightProjectorFilter {
        LIGHT_PROJECTOR_FILTER_NEAREST = 0,
        LIGHT_PROJECTOR_FILTER_LINEAR = 1,
        LIGHT_PROJECTOR_FILTER_NEAREST_MIPMAPS = 2,
        LIGHT_PROJECTOR_FILTER_LINEAR_MIPMAPS = 3,
        LIGHT_PROJECTOR_FILTER_NEAREST_MIPMAPS_ANISOTROPIC = 4,
        LIGHT_PROJECTOR_FILTER_LINEAR_MIPMAPS_ANISOTROPIC = 5,
    };

    enum LightBakeMode {
        LIGHT_BAKE_DISABLED = 0,
        LIGHT_BAKE_STATIC = 1,
        LIGHT_BAKE_DYNAMIC = 2,
    };

    enum LightOmniShadowMode {
        LIGHT_OMNI_SHADOW_DUAL_PARABOLOID = 0,
        LIGHT_OMNI_SHADOW_CUBE = 1,
    };

    enum LightDirectionalShadowMode {
        LIGHT_DIRECTIONAL_SHADOW_ORTHOGONAL = 0,
        LIGHT_DIRECTIONAL_SHADOW_PARALLEL_2_SPLITS = 1,
        LIGHT_DIRECTIONAL_SHADOW_PARALLEL_4_SPLITS = 2,
    };

    enum LightDirectionalSkyMode {
        LIGHT_DIRECTIONAL_SKY_MODE_LIGHT_AND_SKY = 0,
        LIGHT_DIRECTIONAL_SKY_MODE_LIGHT_ONLY = 1,
        LIGHT_DIRECTIONAL_SKY_MODE_SKY_ONLY = 2,
    };

    enum ShadowQuality {
        SHADOW_QUALITY_HARD = 0,
        SHADOW_QUALITY_SOFT_VERY_LOW = 1,
        SHADOW_QUALITY_SOFT_LOW = 2,
        SHADOW_QUALITY_SOFT_MEDIUM = 3,
        SHADOW_QUALITY_SOFT_HIGH = 4,
        SHADOW_QUALITY_SOFT_ULTRA = 5,
        SHADOW_QUALITY_MAX = 6,
    };

    enum ReflectionProbeUpdateMode {
        REFLECTION_PROBE_UPDATE_ONCE = 0,
        REFLECTION_PROBE_UPDATE_ALWAYS = 1,
    };

    enum ReflectionProbeAmbientMode {
        REFLECTION_PROBE_AMBIENT_DISABLED = 0,
        REFLECTION_PROBE_AMBIENT_ENVIRONMENT = 1,
        REFLECTION_PROBE_AMBIENT_COLOR = 2,
    };

    enum DecalTexture {
        DECAL_TEXTURE_ALBEDO = 0,
        DECAL_TEXTURE_NORMAL = 1,
        DECAL_TEXTURE_ORM = 2,
        DECAL_TEXTURE_EMISSION = 3,
        DECAL_TEXTURE_MAX = 4,
    };

    enum DecalFilter {
        DECAL_FILTER_NEAREST = 0,
        DECAL_FILTER_LINEAR = 1,
        DECAL_FILTER_NEAREST_MIPMAPS = 2,
        DECAL_FILTER_LINEAR_MIPMAPS = 3,
        DECAL_FILTER_NEAREST_MIPMAPS_ANISOTROPIC = 4,
        DECAL_FILTER_LINEAR_MIPMAPS_ANISOTROPIC = 5,
    };

    enum VoxelGIQuality {
        VOXEL_GI_QUALITY_LOW = 0,
        VOXEL_GI_QUALITY_HIGH = 1,
    };

    enum ShadowmaskMode {
        SHADOWMASK_MODE_NONE = 0,
        SHADOWMASK_MODE_REPLACE = 1,
        SHADOWMASK_MODE_OVERLAY = 2,
    };

    enum ParticlesMode {
        PARTICLES_MODE_2D = 0,
        PARTICLES_MODE_3D = 1,
    };

    enum ParticlesTransformAlign {
        PARTICLES_TRANSFORM_ALIGN_DISABLED = 0,
        PARTICLES_TRANSFORM_ALIGN_Z_BILLBOARD = 1,
        PARTICLES_TRANSFORM_ALIGN_Y_TO_VELOCITY = 2,
        PARTICLES_TRANSFORM_ALIGN_Z_BILLBOARD_Y_TO_VELOCITY = 3,
    };

    enum ParticlesDrawOrder {
        PARTICLES_DRAW_ORDER_INDEX = 0,
        PARTICLES_DRAW_ORDER_LIFETIME = 1,
        PARTICLES_DRAW_ORDER_REVERSE_LIFETIME = 2,
        PARTICLES_DRAW_ORDER_VIEW_DEPTH = 3,
    };

    enum ParticlesCollisionType {
        PARTICLES_COLLISION_TYPE_SPHERE_ATTRACT = 0,
        PARTICLES_COLLISION_TYPE_BOX_ATTRACT = 1,
        PARTICLES_COLLISION_TYPE_VECTOR_FIELD_ATTRACT = 2,
        PARTICLES_COLLISION_TYPE_SPHERE_COLLIDE = 3,
        PARTICLES_COLLISION_TYPE_BOX_COLLIDE = 4,
        PARTICLES_COLLISION_TYPE_SDF_COLLIDE = 5,
        PARTICLES_COLLISION_TYPE_HEIGHTFIELD_COLLIDE = 6,
    };

    enum ParticlesCollisionHeightfieldResolution {
        PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_256 = 0,
        PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_512 = 1,
        PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_1024 = 2,
        PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_2048 = 3,
        PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_4096 = 4,
        PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_8192 = 5,
        PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_MAX = 6,
    };

    enum FogVolumeShape {
        FOG_VOLUME_SHAPE_ELLIPSOID = 0,
        FOG_VOLUME_SHAPE_CONE = 1,
        FOG_VOLUME_SHAPE_CYLINDER = 2,
        FOG_VOLUME_SHAPE_BOX = 3,
        FOG_VOLUME_SHAPE_WORLD = 4,
        FOG_VOLUME_SHAPE_MAX = 5,
    };

    enum ViewportScaling3DMode {
        VIEWPORT_SCALING_3D_MODE_BILINEAR = 0,
        VIEWPORT_SCALING_3D_MODE_FSR = 1,
        VIEWPORT_SCALING_3D_MODE_FSR2 = 2,
        VIEWPORT_SCALING_3D_MODE_METALFX_SPATIAL = 3,
        VIEWPORT_SCALING_3D_MODE_METALFX_TEMPORAL = 4,
        VIEWPORT_SCALING_3D_MODE_MAX = 5,
    };

    enum ViewportUpdateMode {
        VIEWPORT_UPDATE_DISABLED = 0,
        VIEWPORT_UPDATE_ONCE = 1,
        VIEWPORT_UPDATE_WHEN_VISIBLE = 2,
        VIEWPORT_UPDATE_WHEN_PARENT_VISIBLE = 3,
        VIEWPORT_UPDATE_ALWAYS = 4,
    };

    enum ViewportClearMode {
        VIEWPORT_CLEAR_ALWAYS = 0,
        VIEWPORT_CLEAR_NEVER = 1,
        VIEWPORT_CLEAR_ONLY_NEXT_FRAME = 2,
    };

    enum ViewportEnvironmentMode {
        VIEWPORT_ENVIRONMENT_DISABLED = 0,
        VIEWPORT_ENVIRONMENT_ENABLED = 1,
        VIEWPORT_ENVIRONMENT_INHERIT = 2,
        VIEWPORT_ENVIRONMENT_MAX = 3,
    };

    enum ViewportSDFOversize {
        VIEWPORT_SDF_OVERSIZE_100_PERCENT = 0,
        VIEWPORT_SDF_OVERSIZE_120_PERCENT = 1,
        VIEWPORT_SDF_OVERSIZE_150_PERCENT = 2,
        VIEWPORT_SDF_OVERSIZE_200_PERCENT = 3,
        VIEWPORT_SDF_OVERSIZE_MAX = 4,
    };

    enum ViewportSDFScale {
        VIEWPORT_SDF_SCALE_100_PERCENT = 0,
        VIEWPORT_SDF_SCALE_50_PERCENT = 1,
        VIEWPORT_SDF_SCALE_25_PERCENT = 2,
        VIEWPORT_SDF_SCALE_MAX = 3,
    };

    enum ViewportMSAA {
        VIEWPORT_MSAA_DISABLED = 0,
        VIEWPORT_MSAA_2X = 1,
        VIEWPORT_MSAA_4X = 2,
        VIEWPORT_MSAA_8X = 3,
        VIEWPORT_MSAA_MAX = 4,
    };

    enum ViewportAnisotropicFiltering {
        VIEWPORT_ANISOTROPY_DISABLED = 0,
        VIEWPORT_ANISOTROPY_2X = 1,
        VIEWPORT_ANISOTROPY_4X = 2,
        VIEWPORT_ANISOTROPY_8X = 3,
        VIEWPORT_ANISOTROPY_16X = 4,
        VIEWPORT_ANISOTROPY_MAX = 5,
    };

    enum ViewportScreenSpaceAA {
        VIEWPORT_SCREEN_SPACE_AA_DISABLED = 0,
        VIEWPORT_SCREEN_SPACE_AA_FXAA = 1,
        VIEWPORT_SCREEN_SPACE_AA_SMAA = 2,
        VIEWPORT_SCREEN_SPACE_AA_MAX = 3,
    };

    enum ViewportOcclusionCullingBuildQuality {
        VIEWPORT_OCCLUSION_BUILD_QUALITY_LOW = 0,
        VIEWPORT_OCCLUSION_BUILD_QUALITY_MEDIUM = 1,
        VIEWPORT_OCCLUSION_BUILD_QUALITY_HIGH = 2,
    };

    enum ViewportRenderInfo {
        VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME = 0,
        VIEWPORT_RENDER_INFO_PRIMITIVES_IN_FRAME = 1,
        VIEWPORT_RENDER_INFO_DRAW_CALLS_IN_FRAME = 2,
        VIEWPORT_RENDER_INFO_MAX = 3,
    };

    enum ViewportRenderInfoType {
        VIEWPORT_RENDER_INFO_TYPE_VISIBLE = 0,
        VIEWPORT_RENDER_INFO_TYPE_SHADOW = 1,
        VIEWPORT_RENDER_INFO_TYPE_CANVAS = 2,
        VIEWPORT_RENDER_INFO_TYPE_MAX = 3,
    };

    enum ViewportDebugDraw {
        VIEWPORT_DEBUG_DRAW_DISABLED = 0,
        VIEWPORT_DEBUG_DRAW_UNSHADED = 1,
        VIEWPORT_DEBUG_DRAW_LIGHTING = 2,
        VIEWPORT_DEBUG_DRAW_OVERDRAW = 3,
        VIEWPORT_DEBUG_DRAW_WIREFRAME = 4,
        VIEWPORT_DEBUG_DRAW_NORMAL_BUFFER = 5,
        VIEWPORT_DEBUG_DRAW_VOXEL_GI_ALBEDO = 6,
        VIEWPORT_DEBUG_DRAW_VOXEL_GI_LIGHTING = 7,
        VIEWPORT_DEBUG_DRAW_VOXEL_GI_EMISSION = 8,
        VIEWPORT_DEBUG_DRAW_SHADOW_ATLAS = 9,
        VIEWPORT_DEBUG_DRAW_DIRECTIONAL_SHADOW_ATLAS = 10,
        VIEWPORT_DEBUG_DRAW_SCENE_LUMINANCE = 11,
        VIEWPORT_DEBUG_DRAW_SSAO = 12,
        VIEWPORT_DEBUG_DRAW_SSIL = 13,
        VIEWPORT_DEBUG_DRAW_PSSM_SPLITS = 14,
        VIEWPORT_DEBUG_DRAW_DECAL_ATLAS = 15,
        VIEWPORT_DEBUG_DRAW_SDFGI = 16,
        VIEWPORT_DEBUG_DRAW_SDFGI_PROBES = 17,
        VIEWPORT_DEBUG_DRAW_GI_BUFFER = 18,
        VIEWPORT_DEBUG_DRAW_DISABLE_LOD = 19,
        VIEWPORT_DEBUG_DRAW_CLUSTER_OMNI_LIGHTS = 20,
        VIEWPORT_DEBUG_DRAW_CLUSTER_SPOT_LIGHTS = 21,
        VIEWPORT_DEBUG_DRAW_CLUSTER_DECALS = 22,
        VIEWPORT_DEBUG_DRAW_CLUSTER_REFLECTION_PROBES = 23,
        VIEWPORT_DEBUG_DRAW_OCCLUDERS = 24,
        VIEWPORT_DEBUG_DRAW_MOTION_VECTORS = 25,
        VIEWPORT_DEBUG_DRAW_INTERNAL_BUFFER = 26,
    };

    enum ViewportVRSMode {
        VIEWPORT_VRS_DISABLED = 0,
        VIEWPORT_VRS_TEXTURE = 1,
        VIEWPORT_VRS_XR = 2,
        VIEWPORT_VRS_MAX = 3,
    };

    enum ViewportVRSUpdateMode {
        VIEWPORT_VRS_UPDATE_DISABLED = 0,
        VIEWPORT_VRS_UPDATE_ONCE = 1,
        VIEWPORT_VRS_UPDATE_ALWAYS = 2,
        VIEWPORT_VRS_UPDATE_MAX = 3,
    };

    enum SkyMode {
        SKY_MODE_AUTOMATIC = 0,
        SKY_MODE_QUALITY = 1,
        SKY_MODE_INCREMENTAL = 2,
        SKY_MODE_REALTIME = 3,
    };

    // Bit flags meant to be ORed: resolved color with motion vectors is 1 | 4 = 5.
    enum CompositorEffectFlags {
        COMPOSITOR_EFFECT_FLAG_ACCESS_RESOLVED_COLOR = 1,
        COMPOSITOR_EFFECT_FLAG_ACCESS_RESOLVED_DEPTH = 2,
        COMPOSITOR_EFFECT_FLAG_NEEDS_MOTION_VECTORS = 4,
        COMPOSITOR_EFFECT_FLAG_NEEDS_ROUGHNESS = 8,
        COMPOSITOR_EFFECT_FLAG_NEEDS_SEPARATE_SPECULAR = 16,
    };

    enum CompositorEffectCallbackType {
        COMPOSITOR_EFFECT_CALLBACK_TYPE_PRE_OPAQUE = 0,
        COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_OPAQUE = 1,
        COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_SKY = 2,
        COMPOSITOR_EFFECT_CALLBACK_TYPE_PRE_TRANSPARENT = 3,
        COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_TRANSPARENT = 4,
        // ANY is -1, outside the 0 to 4 range of the real callback points.
        COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY = -1,
    };

    enum EnvironmentBG {
        ENV_BG_CLEAR_COLOR = 0,
        ENV_BG_COLOR = 1,
        ENV_BG_SKY = 2,
        ENV_BG_CANVAS = 3,
        ENV_BG_KEEP = 4,
        ENV_BG_CAMERA_FEED = 5,
        ENV_BG_MAX = 6,
    };

    enum EnvironmentAmbientSource {
        ENV_AMBIENT_SOURCE_BG = 0,
        ENV_AMBIENT_SOURCE_DISABLED = 1,
        ENV_AMBIENT_SOURCE_COLOR = 2,
        ENV_AMBIENT_SOURCE_SKY = 3,
    };

    enum EnvironmentReflectionSource {
        ENV_REFLECTION_SOURCE_BG = 0,
        ENV_REFLECTION_SOURCE_DISABLED = 1,
        ENV_REFLECTION_SOURCE_SKY = 2,
    };

    enum EnvironmentGlowBlendMode {
        ENV_GLOW_BLEND_MODE_ADDITIVE = 0,
        ENV_GLOW_BLEND_MODE_SCREEN = 1,
        ENV_GLOW_BLEND_MODE_SOFTLIGHT = 2,
        ENV_GLOW_BLEND_MODE_REPLACE = 3,
        ENV_GLOW_BLEND_MODE_MIX = 4,
    };

    enum EnvironmentFogMode {
        ENV_FOG_MODE_EXPONENTIAL = 0,
        ENV_FOG_MODE_DEPTH = 1,
    };

    enum EnvironmentToneMapper {
        ENV_TONE_MAPPER_LINEAR = 0,
        ENV_TONE_MAPPER_REINHARD = 1,
        ENV_TONE_MAPPER_FILMIC = 2,
        ENV_TONE_MAPPER_ACES = 3,
        ENV_TONE_MAPPER_AGX = 4,
    };

    enum EnvironmentSSRRoughnessQuality {
        ENV_SSR_ROUGHNESS_QUALITY_DISABLED = 0,
        ENV_SSR_ROUGHNESS_QUALITY_LOW = 1,
        ENV_SSR_ROUGHNESS_QUALITY_MEDIUM = 2,
        ENV_SSR_ROUGHNESS_QUALITY_HIGH = 3,
    };

    enum EnvironmentSSAOQuality {
        ENV_SSAO_QUALITY_VERY_LOW = 0,
        ENV_SSAO_QUALITY_LOW = 1,
        ENV_SSAO_QUALITY_MEDIUM = 2,
        ENV_SSAO_QUALITY_HIGH = 3,
        ENV_SSAO_QUALITY_ULTRA = 4,
    };

    enum EnvironmentSSILQuality {
        ENV_SSIL_QUALITY_VERY_LOW = 0,
        ENV_SSIL_QUALITY_LOW = 1,
        ENV_SSIL_QUALITY_MEDIUM = 2,
        ENV_SSIL_QUALITY_HIGH = 3,
        ENV_SSIL_QUALITY_ULTRA = 4,
    };

    enum EnvironmentSDFGIYScale {
        ENV_SDFGI_Y_SCALE_50_PERCENT = 0,
        ENV_SDFGI_Y_SCALE_75_PERCENT = 1,
        ENV_SDFGI_Y_SCALE_100_PERCENT = 2,
    };

    enum EnvironmentSDFGIRayCount {
        ENV_SDFGI_RAY_COUNT_4 = 0,
        ENV_SDFGI_RAY_COUNT_8 = 1,
        ENV_SDFGI_RAY_COUNT_16 = 2,
        ENV_SDFGI_RAY_COUNT_32 = 3,
        ENV_SDFGI_RAY_COUNT_64 = 4,
        ENV_SDFGI_RAY_COUNT_96 = 5,
        ENV_SDFGI_RAY_COUNT_128 = 6,
        ENV_SDFGI_RAY_COUNT_MAX = 7,
    };

    enum EnvironmentSDFGIFramesToConverge {
        ENV_SDFGI_CONVERGE_IN_5_FRAMES = 0,
        ENV_SDFGI_CONVERGE_IN_10_FRAMES = 1,
        ENV_SDFGI_CONVERGE_IN_15_FRAMES = 2,
        ENV_SDFGI_CONVERGE_IN_20_FRAMES = 3,
        ENV_SDFGI_CONVERGE_IN_25_FRAMES = 4,
        ENV_SDFGI_CONVERGE_IN_30_FRAMES = 5,
        ENV_SDFGI_CONVERGE_MAX = 6,
    };

    enum EnvironmentSDFGIFramesToUpdateLight {
        ENV_SDFGI_UPDATE_LIGHT_IN_1_FRAME = 0,
        ENV_SDFGI_UPDATE_LIGHT_IN_2_FRAMES = 1,
        ENV_SDFGI_UPDATE_LIGHT_IN_4_FRAMES = 2,
        ENV_SDFGI_UPDATE_LIGHT_IN_8_FRAMES = 3,
        ENV_SDFGI_UPDATE_LIGHT_IN_16_FRAMES = 4,
        ENV_SDFGI_UPDATE_LIGHT_MAX = 5,
    };

    enum SubSurfaceScatteringQuality {
        SUB_SURFACE_SCATTERING_QUALITY_DISABLED = 0,
        SUB_SURFACE_SCATTERING_QUALITY_LOW = 1,
        SUB_SURFACE_SCATTERING_QUALITY_MEDIUM = 2,
        SUB_SURFACE_SCATTERING_QUALITY_HIGH = 3,
    };

    enum DOFBokehShape {
        DOF_BOKEH_BOX = 0,
        DOF_BOKEH_HEXAGON = 1,
        DOF_BOKEH_CIRCLE = 2,
    };

    enum DOFBlurQuality {
        DOF_BLUR_QUALITY_VERY_LOW = 0,
        DOF_BLUR_QUALITY_LOW = 1,
        DOF_BLUR_QUALITY_MEDIUM = 2,
        DOF_BLUR_QUALITY_HIGH = 3,
    };

    // INSTANCE_MAX counts the types 0 to 12. INSTANCE_GEOMETRY_MASK comes after it, so an array
    // sized by INSTANCE_MAX has no slot for it.
    enum InstanceType {
        INSTANCE_NONE = 0,
        INSTANCE_MESH = 1,
        INSTANCE_MULTIMESH = 2,
        INSTANCE_PARTICLES = 3,
        INSTANCE_PARTICLES_COLLISION = 4,
        INSTANCE_LIGHT = 5,
        INSTANCE_REFLECTION_PROBE = 6,
        INSTANCE_DECAL = 7,
        INSTANCE_VOXEL_GI = 8,
        INSTANCE_LIGHTMAP = 9,
        INSTANCE_OCCLUDER = 10,
        INSTANCE_VISIBLITY_NOTIFIER = 11,
        INSTANCE_FOG_VOLUME = 12,
        INSTANCE_MAX = 13,
        INSTANCE_GEOMETRY_MASK = 14,
    };

    // Consecutive indices, not bit values: the flags are told apart by number, with
    // INSTANCE_FLAG_MAX as their count.
    enum InstanceFlags {
        INSTANCE_FLAG_USE_BAKED_LIGHT = 0,
        INSTANCE_FLAG_USE_DYNAMIC_GI = 1,
        INSTANCE_FLAG_DRAW_NEXT_FRAME_IF_VISIBLE = 2,
        INSTANCE_FLAG_IGNORE_OCCLUSION_CULLING = 3,
        INSTANCE_FLAG_MAX = 4,
    };

    enum ShadowCastingSetting {
        SHADOW_CASTING_SETTING_OFF = 0,
        SHADOW_CASTING_SETTING_ON = 1,
        SHADOW_CASTING_SETTING_DOUBLE_SIDED = 2,
        SHADOW_CASTING_SETTING_SHADOWS_ONLY = 3,
    };

    enum VisibilityRangeFadeMode {
        VISIBILITY_RANGE_FADE_DISABLED = 0,
        VISIBILITY_RANGE_FADE_SELF = 1,
        VISIBILITY_RANGE_FADE_DEPENDENCIES = 2,
    };

    enum BakeChannels {
        BAKE_CHANNEL_ALBEDO_ALPHA = 0,
        BAKE_CHANNEL_NORMAL = 1,
        BAKE_CHANNEL_ORM = 2,
        BAKE_CHANNEL_EMISSION = 3,
    };

    enum CanvasTextureChannel {
        CANVAS_TEXTURE_CHANNEL_DIFFUSE = 0,
        CANVAS_TEXTURE_CHANNEL_NORMAL = 1,
        CANVAS_TEXTURE_CHANNEL_SPECULAR = 2,
    };

    enum NinePatchAxisMode {
        NINE_PATCH_STRETCH = 0,
        NINE_PATCH_TILE = 1,
        NINE_PATCH_TILE_FIT = 2,
    };

    enum CanvasItemTextureFilter {
        CANVAS_ITEM_TEXTURE_FILTER_DEFAULT = 0,
        CANVAS_ITEM_TEXTURE_FILTER_NEAREST = 1,
        CANVAS_ITEM_TEXTURE_FILTER_LINEAR = 2,
        CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS = 3,
        CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS = 4,
        CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS_ANISOTROPIC = 5,
        CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS_ANISOTROPIC = 6,
        CANVAS_ITEM_TEXTURE_FILTER_MAX = 7,
    };

    enum CanvasItemTextureRepeat {
        CANVAS_ITEM_TEXTURE_REPEAT_DEFAULT = 0,
        CANVAS_ITEM_TEXTURE_REPEAT_DISABLED = 1,
        CANVAS_ITEM_TEXTURE_REPEAT_ENABLED = 2,
        CANVAS_ITEM_TEXTURE_REPEAT_MIRROR = 3,
        CANVAS_ITEM_TEXTURE_REPEAT_MAX = 4,
    };

    enum CanvasGroupMode {
        CANVAS_GROUP_MODE_DISABLED = 0,
        CANVAS_GROUP_MODE_CLIP_ONLY = 1,
        CANVAS_GROUP_MODE_CLIP_AND_DRAW = 2,
        CANVAS_GROUP_MODE_TRANSPARENT = 3,
    };

    enum CanvasLightMode {
        CANVAS_LIGHT_MODE_POINT = 0,
        CANVAS_LIGHT_MODE_DIRECTIONAL = 1,
    };

    enum CanvasLightBlendMode {
        CANVAS_LIGHT_BLEND_MODE_ADD = 0,
        CANVAS_LIGHT_BLEND_MODE_SUB = 1,
        CANVAS_LIGHT_BLEND_MODE_MIX = 2,
    };

    enum CanvasLightShadowFilter {
        CANVAS_LIGHT_FILTER_NONE = 0,
        CANVAS_LIGHT_FILTER_PCF5 = 1,
        CANVAS_LIGHT_FILTER_PCF13 = 2,
        CANVAS_LIGHT_FILTER_MAX = 3,
    };

    enum CanvasOccluderPolygonCullMode {
        CANVAS_OCCLUDER_POLYGON_CULL_DISABLED = 0,
        CANVAS_OCCLUDER_POLYGON_CULL_CLOCKWISE = 1,
        CANVAS_OCCLUDER_POLYGON_CULL_COUNTER_CLOCKWISE = 2,
    };

    // The order must match the shader_types table in
    // global_shader_uniform_type_get_shader_datatype, which reads the entry at this value. The
    // static_assert there checks only that both have 29 entries.
    enum GlobalShaderParameterType {
        GLOBAL_VAR_TYPE_BOOL = 0,
        GLOBAL_VAR_TYPE_BVEC2 = 1,
        GLOBAL_VAR_TYPE_BVEC3 = 2,
        GLOBAL_VAR_TYPE_BVEC4 = 3,
        GLOBAL_VAR_TYPE_INT = 4,
        GLOBAL_VAR_TYPE_IVEC2 = 5,
        GLOBAL_VAR_TYPE_IVEC3 = 6,
        GLOBAL_VAR_TYPE_IVEC4 = 7,
        GLOBAL_VAR_TYPE_RECT2I = 8,
        GLOBAL_VAR_TYPE_UINT = 9,
        GLOBAL_VAR_TYPE_UVEC2 = 10,
        GLOBAL_VAR_TYPE_UVEC3 = 11,
        GLOBAL_VAR_TYPE_UVEC4 = 12,
        GLOBAL_VAR_TYPE_FLOAT = 13,
        GLOBAL_VAR_TYPE_VEC2 = 14,
        GLOBAL_VAR_TYPE_VEC3 = 15,
        GLOBAL_VAR_TYPE_VEC4 = 16,
        GLOBAL_VAR_TYPE_COLOR = 17,
        GLOBAL_VAR_TYPE_RECT2 = 18,
        GLOBAL_VAR_TYPE_MAT2 = 19,
        GLOBAL_VAR_TYPE_MAT3 = 20,
        GLOBAL_VAR_TYPE_MAT4 = 21,
        GLOBAL_VAR_TYPE_TRANSFORM_2D = 22,
        GLOBAL_VAR_TYPE_TRANSFORM = 23,
        GLOBAL_VAR_TYPE_SAMPLER2D = 24,
        GLOBAL_VAR_TYPE_SAMPLER2DARRAY = 25,
        GLOBAL_VAR_TYPE_SAMPLER3D = 26,
        GLOBAL_VAR_TYPE_SAMPLERCUBE = 27,
        GLOBAL_VAR_TYPE_SAMPLEREXT = 28,
        GLOBAL_VAR_TYPE_MAX = 29,
    };

    // The five pipeline-compilation entries, 6 to 10, follow PipelineSource in the same order,
    // each 6 above its source: PIPELINE_SOURCE_MESH is 1 and
    // RENDERING_INFO_PIPELINE_COMPILATIONS_MESH is 7.
    enum RenderingInfo {
        RENDERING_INFO_TOTAL_OBJECTS_IN_FRAME = 0,
        RENDERING_INFO_TOTAL_PRIMITIVES_IN_FRAME = 1,
        RENDERING_INFO_TOTAL_DRAW_CALLS_IN_FRAME = 2,
        RENDERING_INFO_TEXTURE_MEM_USED = 3,
        RENDERING_INFO_BUFFER_MEM_USED = 4,
        RENDERING_INFO_VIDEO_MEM_USED = 5,
        RENDERING_INFO_PIPELINE_COMPILATIONS_CANVAS = 6,
        RENDERING_INFO_PIPELINE_COMPILATIONS_MESH = 7,
        RENDERING_INFO_PIPELINE_COMPILATIONS_SURFACE = 8,
        RENDERING_INFO_PIPELINE_COMPILATIONS_DRAW = 9,
        RENDERING_INFO_PIPELINE_COMPILATIONS_SPECIALIZATION = 10,
    };

    enum PipelineSource {
        PIPELINE_SOURCE_CANVAS = 0,
        PIPELINE_SOURCE_MESH = 1,
        PIPELINE_SOURCE_SURFACE = 2,
        PIPELINE_SOURCE_DRAW = 3,
        PIPELINE_SOURCE_SPECIALIZATION = 4,
        PIPELINE_SOURCE_MAX = 5,
    };

    // get_splash_stretched_screen_rect turns each mode into a screen rectangle; set_boot_image
    // only ever asks for DISABLED or KEEP.
    enum SplashStretchMode {
        SPLASH_STRETCH_MODE_DISABLED = 0,
        SPLASH_STRETCH_MODE_KEEP = 1,
        SPLASH_STRETCH_MODE_KEEP_WIDTH = 2,
        SPLASH_STRETCH_MODE_KEEP_HEIGHT = 3,
        SPLASH_STRETCH_MODE_COVER = 4,
        SPLASH_STRETCH_MODE_IGNORE = 5,
    };

    enum Features {
        FEATURE_SHADERS = 0,
        FEATURE_MULTITHREADED = 1,
    };
    // The channel of a roughness texture that holds the roughness, handed to the roughness callback.
    enum TextureDetectRoughnessChannel {
        // Implicit values 0 to 4, in the order written.
        TEXTURE_DETECT_ROUGHNESS_R,
        TEXTURE_DETECT_ROUGHNESS_G,
        TEXTURE_DETECT_ROUGHNESS_B,
        TEXTURE_DETECT_ROUGHNESS_A,
        TEXTURE_DETECT_ROUGHNESS_GRAY,
    };

    // A plain function pointer whose only argument is an opaque pointer. The roughness form also
    // takes a string and the channel.
    typedef void (*TextureDetectCallback)(void *);
    typedef void (*TextureDetectRoughnessCallback)(void *, const String &, TextureDetectRoughnessChannel);

    // Describes one texture; the defaults describe an empty 2D L8 texture with no path. bytes is
    // 64-bit, so sizes beyond 32 bits fit.
    struct TextureInfo {
        RID texture;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t depth = 0;
        Image::Format format = Image::FORMAT_L8;
        int64_t bytes = 0;
        String path;
        TextureType type = TEXTURE_TYPE_2D;
    };

    // Nested per version, then per stage; each stage pairs a name with its source text.
    struct ShaderNativeSourceCode {
        struct Version {
            struct Stage {
                String name;
                String code;
            };
            Vector<Stage> stages;
        };
        Vector<Version> versions;
    };

    // One mesh surface in packed form: the format word, the four byte streams, blend shapes, levels
    // of detail and bounds.
    struct SurfaceData {
        // One reduced index list, stored as bytes next to its edge_length value.
        struct LOD {
            float edge_length = 0.0f;
            Vector<uint8_t> index_data;
        };

        // PRIMITIVE_MAX marks a record whose primitive has not been set.
        PrimitiveType primitive = PRIMITIVE_MAX;
        // A new record carries version field 1 and no presence bits; fix_surface_compatibility
        // treats field 0 as the older layout.
        uint64_t format = ARRAY_FLAG_FORMAT_CURRENT_VERSION;
        Vector<uint8_t> vertex_data;
        Vector<uint8_t> attribute_data;
        Vector<uint8_t> skin_data;
        // Counts vertices, while the streams around it hold bytes.
        uint32_t vertex_count = 0;
        Vector<uint8_t> index_data;
        // Counts indices, while index_data holds bytes.
        uint32_t index_count = 0;
        AABB aabb;
        Vector<LOD> lods;
        Vector<AABB> bone_aabbs;
        Transform3D mesh_to_skeleton_transform;
        Vector<uint8_t> blend_shape_data;
        Vector4 uv_scale;
        RID material;
    };

    // Buffer sizes of one mesh as 32-bit values, with the vertex total widened to 64 bits.
    struct MeshInfo {
        RID mesh;
        String path;
        uint32_t vertex_buffer_size = 0;
        uint32_t attribute_buffer_size = 0;
        uint32_t skin_buffer_size = 0;
        uint32_t index_buffer_size = 0;
        uint32_t blend_shape_buffer_size = 0;
        uint32_t lod_index_buffers_size = 0;
        uint64_t vertex_count = 0;
    };

    // Timings for one named profiling entry in milliseconds, on the GPU and the CPU, both starting
    // at zero.
    struct FrameProfileEntry {
        String name;
        double gpu_msec = 0.0;
        double cpu_msec = 0.0;
    };

protected:
    // Packing grows 2D bounds from a rectangle of this size and gives 3D bounds at least this size.
    Vector2 min_extent_2d = Vector2(0.00001f, 0.00001f);
    Vector3 min_extent_3d = Vector3(0.00001f, 0.00001f, 0.00001f);

    RID test_texture;
    RID white_texture;
    RID test_material;
    // Guards the first creation of test_texture and white_texture against two threads at once.
    Mutex test_texture_mutex;

    // Registers the class's script-visible methods; the static helpers after it split that
    // registration by family.
    static void _bind_methods();
    // Registers the *_compat_ methods declared further down.
    static void _bind_compatibility_methods();
    static void _bind_class_constants();
    static void _bind_textures();
    static void _bind_shaders();
    static void _bind_materials();
    static void _bind_meshes();
    static void _bind_multimeshes();
    static void _bind_skeletons();
    static void _bind_lights();
    static void _bind_reflection_probes();
    static void _bind_decals();
    static void _bind_voxel_gi();
    static void _bind_lightmaps_particles();
    static void _bind_particle_collisions();
    static void _bind_fog_volumes();
    static void _bind_notifiers_cameras_viewports();
    static void _bind_sky();
    static void _bind_compositor_effects();
    static void _bind_compositors_environment();
    static void _bind_camera_attributes();
    static void _bind_scenarios_instances();
    static void _bind_baking();
    static void _bind_canvas();
    static void _bind_canvas_items();
    static void _bind_canvas_lights();
    static void _bind_canvas_occluders();
    static void _bind_global_shader_parameters();
    static void _bind_frame();

public:
    // Null before any server is constructed and after one is destroyed.
    static RenderingServer *get_singleton() { return singleton; }

    // Script-facing forms of operations whose containers scripts cannot pass; the binding table
    // registers them under the operations' names.
    RID _texture_2d_layered_create(const TypedArray<Image> &p_layers, TextureLayeredType p_layered_type);
    RID _texture_3d_create(Image::Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps,
                           const TypedArray<Image> &p_data);
    void _texture_3d_update(RID p_texture, const TypedArray<Image> &p_data);
    TypedArray<Image> _texture_3d_get(RID p_texture) const;
    TypedArray<Dictionary> _shader_get_shader_parameter_list(RID p_shader) const;
    TypedArray<Dictionary> _instance_geometry_get_shader_parameter_list(RID p_instance) const;
    TypedArray<Dictionary> _canvas_item_get_instance_shader_parameter_list(RID p_item) const;
    void _particles_set_trail_bind_poses(RID p_particles, const TypedArray<Transform3D> &p_bind_poses);
    PackedInt64Array _instances_cull_aabb_bind(const AABB &p_aabb, RID p_scenario) const;
    PackedInt64Array _instances_cull_ray_bind(const Vector3 &p_from, const Vector3 &p_to, RID p_scenario) const;
    PackedInt64Array _instances_cull_convex_bind(const Array &p_convex, RID p_scenario) const;
    // Object-typed forms of the rendering device accessors; both return null, as the accessors do.
    Object *_get_rendering_device_bind() const;
    Object *_create_local_rendering_device_bind() const;

    // The mesh surface array format: packing an array list into streams and reading it back.
    Error _surface_set_data(Array p_arrays, uint64_t p_format, uint32_t *p_offsets, uint32_t p_vertex_stride,
                            uint32_t p_normal_stride, uint32_t p_attrib_stride, uint32_t p_skin_stride,
                            Vector<uint8_t> &r_vertex_array, Vector<uint8_t> &r_attrib_array,
                            Vector<uint8_t> &r_skin_array, int p_vertex_array_len, Vector<uint8_t> &r_index_array,
                            int p_index_array_len, AABB &r_aabb, Vector<AABB> &r_bone_aabb, Vector4 &r_uv_scale);
    // Refuses (an error and an empty array) streams shorter than the format and the counts need.
    Array _get_array_from_surface(uint64_t p_format, Vector<uint8_t> p_vertex_data, Vector<uint8_t> p_attrib_data,
                                  Vector<uint8_t> p_skin_data, int p_vertex_len, Vector<uint8_t> p_index_data,
                                  int p_index_len, const AABB &p_aabb, const Vector4 &p_uv_scale) const;
    Array mesh_create_arrays_from_surface_data(const SurfaceData &p_data) const;
    Array mesh_surface_get_arrays(RID p_mesh, int p_surface) const;
    TypedArray<Array> mesh_surface_get_blend_shape_arrays(RID p_mesh, int p_surface) const;
    Dictionary mesh_surface_get_lods(RID p_mesh, int p_surface) const;
    // Upgrades a surface stored in the older layout (version field 0) in place; a record it cannot
    // convert is reported and left as it was.
    void fix_surface_compatibility(SurfaceData &p_surface, const String &p_path = "");
    // Surfaces cross to scripts as dictionaries; _dict_to_surf, declared after the class, reads
    // that form into a SurfaceData record.
    Dictionary _mesh_get_surface(RID p_mesh, int p_idx);
    void _mesh_add_surface(RID p_mesh, const Dictionary &p_surface);
    RID _mesh_create_from_surfaces(const TypedArray<Dictionary> &p_surfaces, int p_blend_shape_count);
    RID _make_test_cube();

    // Older signatures, found only by name and signature hash.
    void _multimesh_allocate_data_bind_compat_99455(RID p_multimesh, int p_instances,
                                                    MultimeshTransformFormat p_transform_format, bool p_use_colors,
                                                    bool p_use_custom_data);
    void _environment_set_fog_bind_compat_84792(RID p_env, bool p_enable, const Color &p_light_color,
                                                float p_light_energy, float p_sun_scatter, float p_density,
                                                float p_height, float p_height_density, float p_aerial_perspective,
                                                float p_sky_affect);
    void _canvas_item_add_multiline_bind_compat_84523(RID p_item, const Vector<Vector2> &p_points,
                                                      const Vector<Color> &p_colors, float p_width);
    void _canvas_item_add_rect_bind_compat_84523(RID p_item, const Rect2 &p_rect, const Color &p_color);
    void _canvas_item_add_circle_bind_compat_84523(RID p_item, const Vector2 &p_pos, float p_radius,
                                                   const Color &p_color);
    void _instance_set_interpolated_bind_compat_104269(RID p_instance, bool p_interpolated);
    void _instance_reset_physics_interpolation_bind_compat_104269(RID p_instance);

// Declares one operation the concrete server must implement. The list supplies the return type,
// the name, the parenthesised argument list and an optional const, and = 0 makes the operation
// pure.
#define ZY_RS_DECLARE_PURE(m_ret, m_name, m_args, m_const) virtual m_ret m_name m_args m_const = 0;
// Declares an operation the base class defines itself, still virtual so a concrete server can
// replace it.
#define ZY_RS_DECLARE_OWN(m_ret, m_name, m_args, m_const) virtual m_ret m_name m_args m_const;
    // Expands every operation family at this point. Both helper macros are undefined right after,
    // so their names do not reach files that include this header.
    ZY_RS_ALL_OPS(ZY_RS_DECLARE_PURE, ZY_RS_DECLARE_OWN)
#undef ZY_RS_DECLARE_PURE
#undef ZY_RS_DECLARE_OWN

    void set_boot_image(const Ref<Image> &p_image, const Color &p_color, bool p_scale, bool p_use_filter);
    // A plain flag: the setter only stores it and the getter reads it back.
    bool is_render_loop_enabled() const {
        return render_loop_enabled;
    }
    void set_render_loop_enabled(bool p_enabled) {
        render_loop_enabled = p_enabled;
    }
    // Null until the renderer runs on a rendering device.
    RenderingDevice *get_rendering_device() const;
    // Returns null, like get_rendering_device.
    RenderingDevice *create_local_rendering_device() const;
    // Both name queries forward to the OS singleton, so they report what the OS layer holds rather
    // than any state of the server.
    String get_current_rendering_driver_name() const;
    String get_current_rendering_method() const;
    // Returns an empty rectangle for every RID. It is not virtual, so a call through a
    // RenderingServer pointer always lands here.
    Rect2 debug_canvas_item_get_rect(RID) {
        return Rect2();
    }

    // Static and free of server state, so it can be called before any server exists.
    static Rect2 get_splash_stretched_screen_rect(const Vector2 &p_image_size, const Vector2 &p_window_size,
                                                  SplashStretchMode p_stretch_mode);
    // Maps a global parameter type to the shader type it is sent as; values outside 0 to 28 give
    // TYPE_MAX.
    static ShaderLanguage::DataType global_shader_uniform_type_get_shader_datatype(GlobalShaderParameterType p_type);

    // Makes this object the singleton.
    RenderingServer();
    // Clears the singleton, whichever server is destroyed.
    ~RenderingServer() override;
};

// Rewrites one stream of the older surface layout (positions, normals and tangents interleaved per
// vertex) into the current one (all positions, then the normal/tangent block). Refuses, with an
// error and an empty result, input too short for the counts and strides it is given.
Vector<uint8_t> _convert_surface_version_1_to_surface_version_2(uint64_t p_format, Vector<uint8_t> p_src,
                                                                uint32_t p_elements, uint32_t p_old_stride,
                                                                uint32_t p_normal_offset, uint32_t p_normal_size,
                                                                uint32_t p_new_stride, uint32_t p_new_normal_stride);
// The record of a surface dictionary as scripts exchange it; a dictionary that lacks a required key
// or whose streams are shorter than its format and counts need gives a default record.
RenderingServer::SurfaceData _dict_to_surf(const Dictionary &p_dictionary);

// Each cast lets its enum travel inside a Variant, so bound operations can take and return it.
VARIANT_ENUM_CAST(RenderingServer::TextureType);
VARIANT_ENUM_CAST(RenderingServer::TextureLayeredType);
VARIANT_ENUM_CAST(RenderingServer::CubeMapLayer);
VARIANT_ENUM_CAST(RenderingServer::ShaderMode);
VARIANT_ENUM_CAST(RenderingServer::ArrayType);
VARIANT_ENUM_CAST(RenderingServer::ArrayCustomFormat);
VARIANT_ENUM_CAST(RenderingServer::ArrayFormat);
// ArrayFormat also gets a bitfield cast, so a format word combining several flags passes as one
// value.
VARIANT_BITFIELD_CAST(RenderingServer::ArrayFormat);
VARIANT_ENUM_CAST(RenderingServer::PrimitiveType);
VARIANT_ENUM_CAST(RenderingServer::BlendShapeMode);
VARIANT_ENUM_CAST(RenderingServer::MultimeshTransformFormat);
VARIANT_ENUM_CAST(RenderingServer::MultimeshPhysicsInterpolationQuality);
VARIANT_ENUM_CAST(RenderingServer::LightType);
VARIANT_ENUM_CAST(RenderingServer::LightParam);
VARIANT_ENUM_CAST(RenderingServer::LightProjectorFilter);
VARIANT_ENUM_CAST(RenderingServer::LightBakeMode);
VARIANT_ENUM_CAST(RenderingServer::LightOmniShadowMode);
VARIANT_ENUM_CAST(RenderingServer::LightDirectionalShadowMode);
VARIANT_ENUM_CAST(RenderingServer::LightDirectionalSkyMode);
VARIANT_ENUM_CAST(RenderingServer::ShadowQuality);
VARIANT_ENUM_CAST(RenderingServer::ReflectionProbeUpdateMode);
VARIANT_ENUM_CAST(RenderingServer::ReflectionProbeAmbientMode);
VARIANT_ENUM_CAST(RenderingServer::DecalTexture);
VARIANT_ENUM_CAST(RenderingServer::DecalFilter);
VARIANT_ENUM_CAST(RenderingServer::VoxelGIQuality);
VARIANT_ENUM_CAST(RenderingServer::ShadowmaskMode);
VARIANT_ENUM_CAST(RenderingServer::ParticlesMode);
VARIANT_ENUM_CAST(RenderingServer::ParticlesTransformAlign);
VARIANT_ENUM_CAST(RenderingServer::ParticlesDrawOrder);
VARIANT_ENUM_CAST(RenderingServer::ParticlesCollisionType);
VARIANT_ENUM_CAST(RenderingServer::ParticlesCollisionHeightfieldResolution);
VARIANT_ENUM_CAST(RenderingServer::FogVolumeShape);
VARIANT_ENUM_CAST(RenderingServer::ViewportScaling3DMode);
VARIANT_ENUM_CAST(RenderingServer::ViewportUpdateMode);
VARIANT_ENUM_CAST(RenderingServer::ViewportClearMode);
VARIANT_ENUM_CAST(RenderingServer::ViewportEnvironmentMode);
VARIANT_ENUM_CAST(RenderingServer::ViewportSDFOversize);
VARIANT_ENUM_CAST(RenderingServer::ViewportSDFScale);
VARIANT_ENUM_CAST(RenderingServer::ViewportMSAA);
VARIANT_ENUM_CAST(RenderingServer::ViewportAnisotropicFiltering);
VARIANT_ENUM_CAST(RenderingServer::ViewportScreenSpaceAA);
VARIANT_ENUM_CAST(RenderingServer::ViewportOcclusionCullingBuildQuality);
VARIANT_ENUM_CAST(RenderingServer::ViewportRenderInfo);
VARIANT_ENUM_CAST(RenderingServer::ViewportRenderInfoType);
VARIANT_ENUM_CAST(RenderingServer::ViewportDebugDraw);
VARIANT_ENUM_CAST(RenderingServer::ViewportVRSMode);
VARIANT_ENUM_CAST(RenderingServer::ViewportVRSUpdateMode);
VARIANT_ENUM_CAST(RenderingServer::SkyMode);
// Only the plain enum cast is given, although the values are bit flags meant to be combined.
VARIANT_ENUM_CAST(RenderingServer::CompositorEffectFlags);
VARIANT_ENUM_CAST(RenderingServer::CompositorEffectCallbackType);
VARIANT_ENUM_CAST(RenderingServer::EnvironmentBG);
VARIANT_ENUM_CAST(RenderingServer::EnvironmentAmbientSource);
VARIANT_ENUM_CAST(RenderingServer::EnvironmentReflectionSource);
VARIANT_ENUM_CAST(RenderingServer::EnvironmentGlowBlendMode);
VARIANT_ENUM_CAST(RenderingServer::EnvironmentFogMode);
VARIANT_ENUM_CAST(RenderingServer::EnvironmentToneMapper);
VARIANT_ENUM_CAST(RenderingServer::EnvironmentSSRRoughnessQuality);
VARIANT_ENUM_CAST(RenderingServer::EnvironmentSSAOQuality);
VARIANT_ENUM_CAST(RenderingServer::EnvironmentSSILQuality);
VARIANT_ENUM_CAST(RenderingServer::EnvironmentSDFGIYScale);
VARIANT_ENUM_CAST(RenderingServer::EnvironmentSDFGIRayCount);
VARIANT_ENUM_CAST(RenderingServer::EnvironmentSDFGIFramesToConverge);
VARIANT_ENUM_CAST(RenderingServer::EnvironmentSDFGIFramesToUpdateLight);
VARIANT_ENUM_CAST(RenderingServer::SubSurfaceScatteringQuality);
VARIANT_ENUM_CAST(RenderingServer::DOFBokehShape);
VARIANT_ENUM_CAST(RenderingServer::DOFBlurQuality);
VARIANT_ENUM_CAST(RenderingServer::InstanceType);
VARIANT_ENUM_CAST(RenderingServer::InstanceFlags);
VARIANT_ENUM_CAST(RenderingServer::ShadowCastingSetting);
VARIANT_ENUM_CAST(RenderingServer::VisibilityRangeFadeMode);
VARIANT_ENUM_CAST(RenderingServer::BakeChannels);
VARIANT_ENUM_CAST(RenderingServer::CanvasTextureChannel);
VARIANT_ENUM_CAST(RenderingServer::NinePatchAxisMode);
VARIANT_ENUM_CAST(RenderingServer::CanvasItemTextureFilter);
VARIANT_ENUM_CAST(RenderingServer::CanvasItemTextureRepeat);
VARIANT_ENUM_CAST(RenderingServer::CanvasGroupMode);
VARIANT_ENUM_CAST(RenderingServer::CanvasLightMode);
VARIANT_ENUM_CAST(RenderingServer::CanvasLightBlendMode);
VARIANT_ENUM_CAST(RenderingServer::CanvasLightShadowFilter);
VARIANT_ENUM_CAST(RenderingServer::CanvasOccluderPolygonCullMode);
VARIANT_ENUM_CAST(RenderingServer::GlobalShaderParameterType);
VARIANT_ENUM_CAST(RenderingServer::RenderingInfo);
VARIANT_ENUM_CAST(RenderingServer::PipelineSource);
VARIANT_ENUM_CAST(RenderingServer::SplashStretchMode);
VARIANT_ENUM_CAST(RenderingServer::Features);
