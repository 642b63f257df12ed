/*
 * Declares, inside one Object subclass, the shared vocabulary of plain enumerations, single-bit
 * flag sets and aggregate records that the device and every driver pass to each other.
 * Enumerations count from zero unless a value is written out. Many end in a _MAX entry that counts
 * the real entries, and several records use that entry as their "unset" default. Every record
 * field has a default, so a record built with only the fields a caller sets still holds a defined
 * value in every other field. The only functions named here are the format size queries, and all
 * but one of them are static.
 */
#pragma once

#include "core/math/color.h"
#include "core/math/vector2i.h"
#include "core/object/object.h"
#include "core/object/type_info.h"
#include "core/templates/vector.h"

// What the rendering device and its drivers share: the enumerations and records that
// cross the driver boundary, and the rules that turn a format and an image size into
// byte counts. Texture creation, uploads, downloads and staging all size their data
// through these rules, so they must agree everywhere.
class RenderingDeviceCommons : public Object {
    ZYSOFTCLASS(RenderingDeviceCommons, Object);

public:
    // DEVICE_TYPE_MAX is 5, the number of kinds above it, and is not a kind itself.
    enum DeviceType {
        DEVICE_TYPE_OTHER,
        DEVICE_TYPE_INTEGRATED_GPU,
        DEVICE_TYPE_DISCRETE_GPU,
        DEVICE_TYPE_VIRTUAL_GPU,
        DEVICE_TYPE_CPU,
        DEVICE_TYPE_MAX,
    };

    // The Vulkan-named entries are aliases that reuse the generic values. For example,
    // DRIVER_RESOURCE_VULKAN_IMAGE equals DRIVER_RESOURCE_TEXTURE, and both are 5. A switch over
    // this enum can therefore hold a case for only one name of each pair, because two equal case
    // labels do not compile.
    enum DriverResource {
        DRIVER_RESOURCE_LOGICAL_DEVICE,
        DRIVER_RESOURCE_PHYSICAL_DEVICE,
        DRIVER_RESOURCE_TOPMOST_OBJECT,
        DRIVER_RESOURCE_COMMAND_QUEUE,
        DRIVER_RESOURCE_QUEUE_FAMILY,
        DRIVER_RESOURCE_TEXTURE,
        DRIVER_RESOURCE_TEXTURE_VIEW,
        DRIVER_RESOURCE_TEXTURE_DATA_FORMAT,
        DRIVER_RESOURCE_SAMPLER,
        DRIVER_RESOURCE_UNIFORM_SET,
        DRIVER_RESOURCE_BUFFER,
        DRIVER_RESOURCE_COMPUTE_PIPELINE,
        DRIVER_RESOURCE_RENDER_PIPELINE,
        DRIVER_RESOURCE_VULKAN_DEVICE = DRIVER_RESOURCE_LOGICAL_DEVICE,
        DRIVER_RESOURCE_VULKAN_PHYSICAL_DEVICE = DRIVER_RESOURCE_PHYSICAL_DEVICE,
        DRIVER_RESOURCE_VULKAN_INSTANCE = DRIVER_RESOURCE_TOPMOST_OBJECT,
        DRIVER_RESOURCE_VULKAN_QUEUE = DRIVER_RESOURCE_COMMAND_QUEUE,
        DRIVER_RESOURCE_VULKAN_QUEUE_FAMILY_INDEX = DRIVER_RESOURCE_QUEUE_FAMILY,
        DRIVER_RESOURCE_VULKAN_IMAGE = DRIVER_RESOURCE_TEXTURE,
        DRIVER_RESOURCE_VULKAN_IMAGE_VIEW = DRIVER_RESOURCE_TEXTURE_VIEW,
        DRIVER_RESOURCE_VULKAN_IMAGE_NATIVE_TEXTURE_FORMAT = DRIVER_RESOURCE_TEXTURE_DATA_FORMAT,
        DRIVER_RESOURCE_VULKAN_SAMPLER = DRIVER_RESOURCE_SAMPLER,
        DRIVER_RESOURCE_VULKAN_DESCRIPTOR_SET = DRIVER_RESOURCE_UNIFORM_SET,
        DRIVER_RESOURCE_VULKAN_BUFFER = DRIVER_RESOURCE_BUFFER,
        DRIVER_RESOURCE_VULKAN_COMPUTE_PIPELINE = DRIVER_RESOURCE_COMPUTE_PIPELINE,
        DRIVER_RESOURCE_VULKAN_RENDER_PIPELINE = DRIVER_RESOURCE_RENDER_PIPELINE,
    };

    // In the order and numbering of the Vulkan format list (each one below its Vulkan
    // value), then the 4:2:2 and multi-planar formats, then the ASTC float formats.
    enum DataFormat {
        // The trailing numbers mark every tenth value. Entries are numbered by position, so
        // inserting or removing one shifts every later value, the markers, and the slot each later
        // format takes in FORMAT_NAMES.
        DATA_FORMAT_R4G4_UNORM_PACK8, // 0
        DATA_FORMAT_R4G4B4A4_UNORM_PACK16,
        DATA_FORMAT_B4G4R4A4_UNORM_PACK16,
        DATA_FORMAT_R5G6B5_UNORM_PACK16,
        DATA_FORMAT_B5G6R5_UNORM_PACK16,
        DATA_FORMAT_R5G5B5A1_UNORM_PACK16,
        DATA_FORMAT_B5G5R5A1_UNORM_PACK16,
        DATA_FORMAT_A1R5G5B5_UNORM_PACK16,
        DATA_FORMAT_R8_UNORM,
        DATA_FORMAT_R8_SNORM,
        DATA_FORMAT_R8_USCALED, // 10
        DATA_FORMAT_R8_SSCALED,
        DATA_FORMAT_R8_UINT,
        DATA_FORMAT_R8_SINT,
        DATA_FORMAT_R8_SRGB,
        DATA_FORMAT_R8G8_UNORM,
        DATA_FORMAT_R8G8_SNORM,
        DATA_FORMAT_R8G8_USCALED,
        DATA_FORMAT_R8G8_SSCALED,
        DATA_FORMAT_R8G8_UINT,
        DATA_FORMAT_R8G8_SINT, // 20
        DATA_FORMAT_R8G8_SRGB,
        DATA_FORMAT_R8G8B8_UNORM,
        DATA_FORMAT_R8G8B8_SNORM,
        DATA_FORMAT_R8G8B8_USCALED,
        DATA_FORMAT_R8G8B8_SSCALED,
        DATA_FORMAT_R8G8B8_UINT,
        DATA_FORMAT_R8G8B8_SINT,
        DATA_FORMAT_R8G8B8_SRGB,
        DATA_FORMAT_B8G8R8_UNORM,
        DATA_FORMAT_B8G8R8_SNORM, // 30
        DATA_FORMAT_B8G8R8_USCALED,
        DATA_FORMAT_B8G8R8_SSCALED,
        DATA_FORMAT_B8G8R8_UINT,
        DATA_FORMAT_B8G8R8_SINT,
        DATA_FORMAT_B8G8R8_SRGB,
        DATA_FORMAT_R8G8B8A8_UNORM,
        DATA_FORMAT_R8G8B8A8_SNORM,
        DATA_FORMAT_R8G8B8A8_USCALED,
        DATA_FORMAT_R8G8B8A8_SSCALED,
        DATA_FORMAT_R8G8B8A8_UINT, // 40
        DATA_FORMAT_R8G8B8A8_SINT,
        DATA_FORMAT_R8G8B8A8_SRGB,
        DATA_FORMAT_B8G8R8A8_UNORM,
        DATA_FORMAT_B8G8R8A8_SNORM,
        DATA_FORMAT_B8G8R8A8_USCALED,
        DATA_FORMAT_B8G8R8A8_SSCALED,
        DATA_FORMAT_B8G8R8A8_UINT,
        DATA_FORMAT_B8G8R8A8_SINT,
        DATA_FORMAT_B8G8R8A8_SRGB,
        DATA_FORMAT_A8B8G8R8_UNORM_PACK32, // 50
        DATA_FORMAT_A8B8G8R8_SNORM_PACK32,
        DATA_FORMAT_A8B8G8R8_USCALED_PACK32,
        DATA_FORMAT_A8B8G8R8_SSCALED_PACK32,
        DATA_FORMAT_A8B8G8R8_UINT_PACK32,
        DATA_FORMAT_A8B8G8R8_SINT_PACK32,
        DATA_FORMAT_A8B8G8R8_SRGB_PACK32,
        DATA_FORMAT_A2R10G10B10_UNORM_PACK32,
        DATA_FORMAT_A2R10G10B10_SNORM_PACK32,
        DATA_FORMAT_A2R10G10B10_USCALED_PACK32,
        DATA_FORMAT_A2R10G10B10_SSCALED_PACK32, // 60
        DATA_FORMAT_A2R10G10B10_UINT_PACK32,
        DATA_FORMAT_A2R10G10B10_SINT_PACK32,
        DATA_FORMAT_A2B10G10R10_UNORM_PACK32,
        DATA_FORMAT_A2B10G10R10_SNORM_PACK32,
        DATA_FORMAT_A2B10G10R10_USCALED_PACK32,
        DATA_FORMAT_A2B10G10R10_SSCALED_PACK32,
        DATA_FORMAT_A2B10G10R10_UINT_PACK32,
        DATA_FORMAT_A2B10G10R10_SINT_PACK32,
        DATA_FORMAT_R16_UNORM,
        DATA_FORMAT_R16_SNORM, // 70
        DATA_FORMAT_R16_USCALED,
        DATA_FORMAT_R16_SSCALED,
        DATA_FORMAT_R16_UINT,
        DATA_FORMAT_R16_SINT,
        DATA_FORMAT_R16_SFLOAT,
        DATA_FORMAT_R16G16_UNORM,
        DATA_FORMAT_R16G16_SNORM,
        DATA_FORMAT_R16G16_USCALED,
        DATA_FORMAT_R16G16_SSCALED,
        DATA_FORMAT_R16G16_UINT, // 80
        DATA_FORMAT_R16G16_SINT,
        DATA_FORMAT_R16G16_SFLOAT,
        DATA_FORMAT_R16G16B16_UNORM,
        DATA_FORMAT_R16G16B16_SNORM,
        DATA_FORMAT_R16G16B16_USCALED,
        DATA_FORMAT_R16G16B16_SSCALED,
        DATA_FORMAT_R16G16B16_UINT,
        DATA_FORMAT_R16G16B16_SINT,
        DATA_FORMAT_R16G16B16_SFLOAT,
        DATA_FORMAT_R16G16B16A16_UNORM, // 90
        DATA_FORMAT_R16G16B16A16_SNORM,
        DATA_FORMAT_R16G16B16A16_USCALED,
        DATA_FORMAT_R16G16B16A16_SSCALED,
        DATA_FORMAT_R16G16B16A16_UINT,
        DATA_FORMAT_R16G16B16A16_SINT,
        DATA_FORMAT_R16G16B16A16_SFLOAT,
        DATA_FORMAT_R32_UINT,
        DATA_FORMAT_R32_SINT,
        DATA_FORMAT_R32_SFLOAT,
        DATA_FORMAT_R32G32_UINT, // 100
        DATA_FORMAT_R32G32_SINT,
        DATA_FORMAT_R32G32_SFLOAT,
        DATA_FORMAT_R32G32B32_UINT,
        DATA_FORMAT_R32G32B32_SINT,
        DATA_FORMAT_R32G32B32_SFLOAT,
        DATA_FORMAT_R32G32B32A32_UINT,
        DATA_FORMAT_R32G32B32A32_SINT,
        DATA_FORMAT_R32G32B32A32_SFLOAT,
        DATA_FORMAT_R64_UINT,
        DATA_FORMAT_R64_SINT, // 110
        DATA_FORMAT_R64_SFLOAT,
        DATA_FORMAT_R64G64_UINT,
        DATA_FORMAT_R64G64_SINT,
        DATA_FORMAT_R64G64_SFLOAT,
        DATA_FORMAT_R64G64B64_UINT,
        DATA_FORMAT_R64G64B64_SINT,
        DATA_FORMAT_R64G64B64_SFLOAT,
        DATA_FORMAT_R64G64B64A64_UINT,
        DATA_FORMAT_R64G64B64A64_SINT,
        DATA_FORMAT_R64G64B64A64_SFLOAT, // 120
        DATA_FORMAT_B10G11R11_UFLOAT_PACK32,
        DATA_FORMAT_E5B9G9R9_UFLOAT_PACK32,
        // The depth and stencil formats take values 123 to 129, from D16_UNORM to
        // D32_SFLOAT_S8_UINT. S8_UINT, at 126, is the only one that holds stencil alone.
        DATA_FORMAT_D16_UNORM,
        DATA_FORMAT_X8_D24_UNORM_PACK32,
        DATA_FORMAT_D32_SFLOAT,
        DATA_FORMAT_S8_UINT,
        DATA_FORMAT_D16_UNORM_S8_UINT,
        DATA_FORMAT_D24_UNORM_S8_UINT,
        DATA_FORMAT_D32_SFLOAT_S8_UINT,
        // The block-compressed formats begin here at 130 with BC1 and run through the ETC2 and EAC
        // entries to 155.
        DATA_FORMAT_BC1_RGB_UNORM_BLOCK, // 130
        DATA_FORMAT_BC1_RGB_SRGB_BLOCK,
        DATA_FORMAT_BC1_RGBA_UNORM_BLOCK,
        DATA_FORMAT_BC1_RGBA_SRGB_BLOCK,
        DATA_FORMAT_BC2_UNORM_BLOCK,
        DATA_FORMAT_BC2_SRGB_BLOCK,
        DATA_FORMAT_BC3_UNORM_BLOCK,
        DATA_FORMAT_BC3_SRGB_BLOCK,
        DATA_FORMAT_BC4_UNORM_BLOCK,
        DATA_FORMAT_BC4_SNORM_BLOCK,
        DATA_FORMAT_BC5_UNORM_BLOCK, // 140
        DATA_FORMAT_BC5_SNORM_BLOCK,
        DATA_FORMAT_BC6H_UFLOAT_BLOCK,
        DATA_FORMAT_BC6H_SFLOAT_BLOCK,
        DATA_FORMAT_BC7_UNORM_BLOCK,
        DATA_FORMAT_BC7_SRGB_BLOCK,
        DATA_FORMAT_ETC2_R8G8B8_UNORM_BLOCK,
        DATA_FORMAT_ETC2_R8G8B8_SRGB_BLOCK,
        DATA_FORMAT_ETC2_R8G8B8A1_UNORM_BLOCK,
        DATA_FORMAT_ETC2_R8G8B8A1_SRGB_BLOCK,
        DATA_FORMAT_ETC2_R8G8B8A8_UNORM_BLOCK, // 150
        DATA_FORMAT_ETC2_R8G8B8A8_SRGB_BLOCK,
        DATA_FORMAT_EAC_R11_UNORM_BLOCK,
        DATA_FORMAT_EAC_R11_SNORM_BLOCK,
        DATA_FORMAT_EAC_R11G11_UNORM_BLOCK,
        DATA_FORMAT_EAC_R11G11_SNORM_BLOCK,
        // The UNORM and SRGB ASTC formats run as pairs from 156 here to 183 at ASTC_12x12_SRGB.
        // Their SFLOAT forms sit apart at 218 to 231, so a test written as a range over one block
        // does not cover the other.
        DATA_FORMAT_ASTC_4x4_UNORM_BLOCK,
        DATA_FORMAT_ASTC_4x4_SRGB_BLOCK,
        DATA_FORMAT_ASTC_5x4_UNORM_BLOCK,
        DATA_FORMAT_ASTC_5x4_SRGB_BLOCK,
        DATA_FORMAT_ASTC_5x5_UNORM_BLOCK, // 160
        DATA_FORMAT_ASTC_5x5_SRGB_BLOCK,
        DATA_FORMAT_ASTC_6x5_UNORM_BLOCK,
        DATA_FORMAT_ASTC_6x5_SRGB_BLOCK,
        DATA_FORMAT_ASTC_6x6_UNORM_BLOCK,
        DATA_FORMAT_ASTC_6x6_SRGB_BLOCK,
        DATA_FORMAT_ASTC_8x5_UNORM_BLOCK,
        DATA_FORMAT_ASTC_8x5_SRGB_BLOCK,
        DATA_FORMAT_ASTC_8x6_UNORM_BLOCK,
        DATA_FORMAT_ASTC_8x6_SRGB_BLOCK,
        DATA_FORMAT_ASTC_8x8_UNORM_BLOCK, // 170
        DATA_FORMAT_ASTC_8x8_SRGB_BLOCK,
        DATA_FORMAT_ASTC_10x5_UNORM_BLOCK,
        DATA_FORMAT_ASTC_10x5_SRGB_BLOCK,
        DATA_FORMAT_ASTC_10x6_UNORM_BLOCK,
        DATA_FORMAT_ASTC_10x6_SRGB_BLOCK,
        DATA_FORMAT_ASTC_10x8_UNORM_BLOCK,
        DATA_FORMAT_ASTC_10x8_SRGB_BLOCK,
        DATA_FORMAT_ASTC_10x10_UNORM_BLOCK,
        DATA_FORMAT_ASTC_10x10_SRGB_BLOCK,
        DATA_FORMAT_ASTC_12x10_UNORM_BLOCK, // 180
        DATA_FORMAT_ASTC_12x10_SRGB_BLOCK,
        DATA_FORMAT_ASTC_12x12_UNORM_BLOCK,
        DATA_FORMAT_ASTC_12x12_SRGB_BLOCK,
        // Values 184 to 217 are the 4:2:2 and multi-planar formats. The PLANE entries keep their
        // channels in two or three separate planes rather than in one interleaved texel.
        DATA_FORMAT_G8B8G8R8_422_UNORM,
        DATA_FORMAT_B8G8R8G8_422_UNORM,
        DATA_FORMAT_G8_B8_R8_3PLANE_420_UNORM,
        DATA_FORMAT_G8_B8R8_2PLANE_420_UNORM,
        DATA_FORMAT_G8_B8_R8_3PLANE_422_UNORM,
        DATA_FORMAT_G8_B8R8_2PLANE_422_UNORM,
        DATA_FORMAT_G8_B8_R8_3PLANE_444_UNORM, // 190
        DATA_FORMAT_R10X6_UNORM_PACK16,
        DATA_FORMAT_R10X6G10X6_UNORM_2PACK16,
        DATA_FORMAT_R10X6G10X6B10X6A10X6_UNORM_4PACK16,
        DATA_FORMAT_G10X6B10X6G10X6R10X6_422_UNORM_4PACK16,
        DATA_FORMAT_B10X6G10X6R10X6G10X6_422_UNORM_4PACK16,
        DATA_FORMAT_G10X6_B10X6_R10X6_3PLANE_420_UNORM_3PACK16,
        DATA_FORMAT_G10X6_B10X6R10X6_2PLANE_420_UNORM_3PACK16,
        DATA_FORMAT_G10X6_B10X6_R10X6_3PLANE_422_UNORM_3PACK16,
        DATA_FORMAT_G10X6_B10X6R10X6_2PLANE_422_UNORM_3PACK16,
        DATA_FORMAT_G10X6_B10X6_R10X6_3PLANE_444_UNORM_3PACK16, // 200
        DATA_FORMAT_R12X4_UNORM_PACK16,
        DATA_FORMAT_R12X4G12X4_UNORM_2PACK16,
        DATA_FORMAT_R12X4G12X4B12X4A12X4_UNORM_4PACK16,
        DATA_FORMAT_G12X4B12X4G12X4R12X4_422_UNORM_4PACK16,
        DATA_FORMAT_B12X4G12X4R12X4G12X4_422_UNORM_4PACK16,
        DATA_FORMAT_G12X4_B12X4_R12X4_3PLANE_420_UNORM_3PACK16,
        DATA_FORMAT_G12X4_B12X4R12X4_2PLANE_420_UNORM_3PACK16,
        DATA_FORMAT_G12X4_B12X4_R12X4_3PLANE_422_UNORM_3PACK16,
        DATA_FORMAT_G12X4_B12X4R12X4_2PLANE_422_UNORM_3PACK16,
        DATA_FORMAT_G12X4_B12X4_R12X4_3PLANE_444_UNORM_3PACK16, // 210
        DATA_FORMAT_G16B16G16R16_422_UNORM,
        DATA_FORMAT_B16G16R16G16_422_UNORM,
        DATA_FORMAT_G16_B16_R16_3PLANE_420_UNORM,
        DATA_FORMAT_G16_B16R16_2PLANE_420_UNORM,
        DATA_FORMAT_G16_B16_R16_3PLANE_422_UNORM,
        DATA_FORMAT_G16_B16R16_2PLANE_422_UNORM,
        DATA_FORMAT_G16_B16_R16_3PLANE_444_UNORM,
        DATA_FORMAT_ASTC_4x4_SFLOAT_BLOCK,
        DATA_FORMAT_ASTC_5x4_SFLOAT_BLOCK,
        DATA_FORMAT_ASTC_5x5_SFLOAT_BLOCK, // 220
        DATA_FORMAT_ASTC_6x5_SFLOAT_BLOCK,
        DATA_FORMAT_ASTC_6x6_SFLOAT_BLOCK,
        DATA_FORMAT_ASTC_8x5_SFLOAT_BLOCK,
        DATA_FORMAT_ASTC_8x6_SFLOAT_BLOCK,
        DATA_FORMAT_ASTC_8x8_SFLOAT_BLOCK,
        DATA_FORMAT_ASTC_10x5_SFLOAT_BLOCK,
        DATA_FORMAT_ASTC_10x6_SFLOAT_BLOCK,
        DATA_FORMAT_ASTC_10x8_SFLOAT_BLOCK,
        DATA_FORMAT_ASTC_10x10_SFLOAT_BLOCK,
        DATA_FORMAT_ASTC_12x10_SFLOAT_BLOCK, // 230
        DATA_FORMAT_ASTC_12x12_SFLOAT_BLOCK,
        // DATA_FORMAT_MAX is 232, one past ASTC_12x12_SFLOAT at 231. It sizes FORMAT_NAMES and
        // stands for an unset format in record defaults, so it must stay last.
        DATA_FORMAT_MAX,
    };

    // The cube types hold six faces per cube in their layers, and the _ARRAY types add layers of
    // their base type.
    enum TextureType {
        TEXTURE_TYPE_1D,
        TEXTURE_TYPE_2D,
        TEXTURE_TYPE_3D,
        TEXTURE_TYPE_CUBE,
        TEXTURE_TYPE_1D_ARRAY,
        TEXTURE_TYPE_2D_ARRAY,
        TEXTURE_TYPE_CUBE_ARRAY,
        TEXTURE_TYPE_MAX,
    };

    // The base-2 logarithm of the sample count.
    enum TextureSamples {
        // The sample count is 1 shifted left by the value: TEXTURE_SAMPLES_8 is 3, which gives 1
        // << 3 = 8. TEXTURE_SAMPLES_MAX is 7 and is the unset default of the driver's Attachment
        // record.
        TEXTURE_SAMPLES_1,
        TEXTURE_SAMPLES_2,
        TEXTURE_SAMPLES_4,
        TEXTURE_SAMPLES_8,
        TEXTURE_SAMPLES_16,
        TEXTURE_SAMPLES_32,
        TEXTURE_SAMPLES_64,
        TEXTURE_SAMPLES_MAX,
    };

    // Each usage is a single bit, so usages combine with OR into the uint32_t
    // TextureFormat::usage_bits. For example, a texture that is sampled and can be updated is 1 |
    // 64 = 65. The highest bit used is 14, well inside 32 bits.
    enum TextureUsageBits {
        TEXTURE_USAGE_SAMPLING_BIT = (1 << 0),
        TEXTURE_USAGE_COLOR_ATTACHMENT_BIT = (1 << 1),
        TEXTURE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT = (1 << 2),
        TEXTURE_USAGE_STORAGE_BIT = (1 << 3),
        TEXTURE_USAGE_STORAGE_ATOMIC_BIT = (1 << 4),
        TEXTURE_USAGE_CPU_READ_BIT = (1 << 5),
        TEXTURE_USAGE_CAN_UPDATE_BIT = (1 << 6),
        TEXTURE_USAGE_CAN_COPY_FROM_BIT = (1 << 7),
        TEXTURE_USAGE_CAN_COPY_TO_BIT = (1 << 8),
        TEXTURE_USAGE_INPUT_ATTACHMENT_BIT = (1 << 9),
        TEXTURE_USAGE_VRS_ATTACHMENT_BIT = (1 << 10),
        // Internal: the contents never outlive a render pass.
        TEXTURE_USAGE_TRANSIENT_BIT = (1 << 11),
        TEXTURE_USAGE_DEPTH_RESOLVE_ATTACHMENT_BIT = (1 << 12),
        TEXTURE_USAGE_VRS_FRAGMENT_SHADING_RATE_BIT = (1 << 13),
        TEXTURE_USAGE_VRS_FRAGMENT_DENSITY_MAP_BIT = (1 << 14),
    };

    enum TextureSwizzle {
        // IDENTITY keeps a channel as it is, R to A pick a named channel, and ZERO and ONE give
        // constants. The driver's TextureView defaults each channel to its own letter instead of
        // IDENTITY, which selects the same channel.
        TEXTURE_SWIZZLE_IDENTITY,
        TEXTURE_SWIZZLE_ZERO,
        TEXTURE_SWIZZLE_ONE,
        TEXTURE_SWIZZLE_R,
        TEXTURE_SWIZZLE_G,
        TEXTURE_SWIZZLE_B,
        TEXTURE_SWIZZLE_A,
        TEXTURE_SWIZZLE_MAX,
    };

    enum TextureSliceType {
        // Tells texture_create_shared_from_slice which kind of view to build over the layers and
        // mipmaps it is given.
        TEXTURE_SLICE_2D,
        TEXTURE_SLICE_CUBEMAP,
        TEXTURE_SLICE_3D,
    };

    enum SamplerFilter {
        SAMPLER_FILTER_NEAREST,
        SAMPLER_FILTER_LINEAR,
    };

    enum SamplerRepeatMode {
        // Applied per axis through SamplerState::repeat_u, repeat_v and repeat_w. CLAMP_TO_BORDER
        // takes its colour from SamplerState::border_color, which the other modes ignore.
        SAMPLER_REPEAT_MODE_REPEAT,
        SAMPLER_REPEAT_MODE_MIRRORED_REPEAT,
        SAMPLER_REPEAT_MODE_CLAMP_TO_EDGE,
        SAMPLER_REPEAT_MODE_CLAMP_TO_BORDER,
        SAMPLER_REPEAT_MODE_MIRROR_CLAMP_TO_EDGE,
        SAMPLER_REPEAT_MODE_MAX,
    };

    enum SamplerBorderColor {
        // The FLOAT entries suit formats read as floating-point or normalised values, and the INT
        // entries suit integer formats. Each comes as transparent black, opaque black and opaque
        // white.
        SAMPLER_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK,
        SAMPLER_BORDER_COLOR_INT_TRANSPARENT_BLACK,
        SAMPLER_BORDER_COLOR_FLOAT_OPAQUE_BLACK,
        SAMPLER_BORDER_COLOR_INT_OPAQUE_BLACK,
        SAMPLER_BORDER_COLOR_FLOAT_OPAQUE_WHITE,
        SAMPLER_BORDER_COLOR_INT_OPAQUE_WHITE,
        SAMPLER_BORDER_COLOR_MAX,
    };

    enum VertexFrequency {
        // VERTEX advances a binding's data once per vertex, and INSTANCE advances it once per
        // instance drawn.
        VERTEX_FREQUENCY_VERTEX,
        VERTEX_FREQUENCY_INSTANCE,
    };

    enum IndexBufferFormat {
        // Each index takes 2 bytes with UINT16 and 4 bytes with UINT32, so 1000 indices need 2000
        // or 4000 bytes.
        INDEX_BUFFER_FORMAT_UINT16,
        INDEX_BUFFER_FORMAT_UINT32,
    };

    enum UniformType {
        // UNIFORM_TYPE_MAX is the unset default of ShaderUniform and of the driver's BoundUniform
        // and ImmutableSampler records. The two _DYNAMIC types are 10 and 11, so inserting a type
        // before them changes their values.
        UNIFORM_TYPE_SAMPLER,
        UNIFORM_TYPE_SAMPLER_WITH_TEXTURE,
        UNIFORM_TYPE_TEXTURE,
        UNIFORM_TYPE_IMAGE,
        UNIFORM_TYPE_TEXTURE_BUFFER,
        UNIFORM_TYPE_SAMPLER_WITH_TEXTURE_BUFFER,
        UNIFORM_TYPE_IMAGE_BUFFER,
        UNIFORM_TYPE_UNIFORM_BUFFER,
        UNIFORM_TYPE_STORAGE_BUFFER,
        UNIFORM_TYPE_INPUT_ATTACHMENT,
        UNIFORM_TYPE_UNIFORM_BUFFER_DYNAMIC,
        UNIFORM_TYPE_STORAGE_BUFFER_DYNAMIC,
        UNIFORM_TYPE_MAX,
    };

    enum RenderPrimitive {
        // TRIANGLE_STRIPS_WITH_RESTART_INDEX starts a new strip wherever a reserved index value
        // appears. TESSELATION_PATCH feeds the tessellation stages.
        RENDER_PRIMITIVE_POINTS,
        RENDER_PRIMITIVE_LINES,
        RENDER_PRIMITIVE_LINES_WITH_ADJACENCY,
        RENDER_PRIMITIVE_LINESTRIPS,
        RENDER_PRIMITIVE_LINESTRIPS_WITH_ADJACENCY,
        RENDER_PRIMITIVE_TRIANGLES,
        RENDER_PRIMITIVE_TRIANGLES_WITH_ADJACENCY,
        RENDER_PRIMITIVE_TRIANGLE_STRIPS,
        RENDER_PRIMITIVE_TRIANGLE_STRIPS_WITH_AJACENCY,
        RENDER_PRIMITIVE_TRIANGLE_STRIPS_WITH_RESTART_INDEX,
        RENDER_PRIMITIVE_TESSELATION_PATCH,
        RENDER_PRIMITIVE_MAX,
    };

    enum PolygonCullMode {
        // Culling discards primitives by their facing, and PolygonFrontFace sets which winding of
        // the projected vertices counts as the front.
        POLYGON_CULL_DISABLED,
        POLYGON_CULL_FRONT,
        POLYGON_CULL_BACK,
    };

    enum PolygonFrontFace {
        POLYGON_FRONT_FACE_CLOCKWISE,
        POLYGON_FRONT_FACE_COUNTER_CLOCKWISE,
    };

    enum StencilOperation {
        // The CLAMP operations stop at 0 and at the largest stencil value, while the WRAP
        // operations roll over. With an 8-bit stencil, decrement-and-wrap on 0 gives 255 and
        // increment-and-wrap on 255 gives 0. INVERT flips every bit.
        STENCIL_OP_KEEP,
        STENCIL_OP_ZERO,
        STENCIL_OP_REPLACE,
        STENCIL_OP_INCREMENT_AND_CLAMP,
        STENCIL_OP_DECREMENT_AND_CLAMP,
        STENCIL_OP_INVERT,
        STENCIL_OP_INCREMENT_AND_WRAP,
        STENCIL_OP_DECREMENT_AND_WRAP,
        STENCIL_OP_MAX,
    };

    enum CompareOperator {
        // The test compares the incoming value with the stored one. With COMPARE_OP_LESS, a
        // fragment at depth 0.3 passes over a stored 0.5 and fails over a stored 0.2.
        // COMPARE_OP_MAX is a count, not an operator.
        COMPARE_OP_NEVER,
        COMPARE_OP_LESS,
        COMPARE_OP_EQUAL,
        COMPARE_OP_LESS_OR_EQUAL,
        COMPARE_OP_GREATER,
        COMPARE_OP_NOT_EQUAL,
        COMPARE_OP_GREATER_OR_EQUAL,
        COMPARE_OP_ALWAYS,
        COMPARE_OP_MAX,
    };

    enum LogicOperation {
        // When PipelineColorBlendState::enable_logic_op is set, one of these is applied bitwise
        // between the fragment output (the source) and the stored value (the destination), in
        // place of blending. COPY writes the source unchanged, and NO_OP keeps the destination.
        LOGIC_OP_CLEAR,
        LOGIC_OP_AND,
        LOGIC_OP_AND_REVERSE,
        LOGIC_OP_COPY,
        LOGIC_OP_AND_INVERTED,
        LOGIC_OP_NO_OP,
        LOGIC_OP_XOR,
        LOGIC_OP_OR,
        LOGIC_OP_NOR,
        LOGIC_OP_EQUIVALENT,
        LOGIC_OP_INVERT,
        LOGIC_OP_OR_REVERSE,
        LOGIC_OP_COPY_INVERTED,
        LOGIC_OP_OR_INVERTED,
        LOGIC_OP_NAND,
        LOGIC_OP_SET,
        LOGIC_OP_MAX,
    };

    enum BlendFactor {
        // The SRC1 factors read the second colour a fragment shader writes to the same attachment
        // (dual-source blending). The CONSTANT factors read
        // PipelineColorBlendState::blend_constant.
        BLEND_FACTOR_ZERO,
        BLEND_FACTOR_ONE,
        BLEND_FACTOR_SRC_COLOR,
        BLEND_FACTOR_ONE_MINUS_SRC_COLOR,
        BLEND_FACTOR_DST_COLOR,
        BLEND_FACTOR_ONE_MINUS_DST_COLOR,
        BLEND_FACTOR_SRC_ALPHA,
        BLEND_FACTOR_ONE_MINUS_SRC_ALPHA,
        BLEND_FACTOR_DST_ALPHA,
        BLEND_FACTOR_ONE_MINUS_DST_ALPHA,
        BLEND_FACTOR_CONSTANT_COLOR,
        BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR,
        BLEND_FACTOR_CONSTANT_ALPHA,
        BLEND_FACTOR_ONE_MINUS_CONSTANT_ALPHA,
        BLEND_FACTOR_SRC_ALPHA_SATURATE,
        BLEND_FACTOR_SRC1_COLOR,
        BLEND_FACTOR_ONE_MINUS_SRC1_COLOR,
        BLEND_FACTOR_SRC1_ALPHA,
        BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA,
        BLEND_FACTOR_MAX,
    };

    enum BlendOperation {
        // BLEND_OP_MAX is the count of operations, 5, while the maximum operation is
        // BLEND_OP_MAXIMUM. MINIMUM and MAXIMUM compare source and destination directly and ignore
        // the blend factors.
        BLEND_OP_ADD,
        BLEND_OP_SUBTRACT,
        BLEND_OP_REVERSE_SUBTRACT,
        BLEND_OP_MINIMUM,
        BLEND_OP_MAXIMUM,
        BLEND_OP_MAX,
    };

    enum PipelineDynamicStateFlags {
        // Each flag marks state that is left out of the pipeline and set while recording instead,
        // for example with command_render_set_line_width or command_render_set_blend_constants.
        // The flags combine with OR into the p_dynamic_state of render_pipeline_create.
        DYNAMIC_STATE_LINE_WIDTH = (1 << 0),
        DYNAMIC_STATE_DEPTH_BIAS = (1 << 1),
        DYNAMIC_STATE_BLEND_CONSTANTS = (1 << 2),
        DYNAMIC_STATE_DEPTH_BOUNDS = (1 << 3),
        DYNAMIC_STATE_STENCIL_COMPARE_MASK = (1 << 4),
        DYNAMIC_STATE_STENCIL_WRITE_MASK = (1 << 5),
        DYNAMIC_STATE_STENCIL_REFERENCE = (1 << 6),
    };

    enum ShaderStage {
        // Stage indices and their bits share this enum. SHADER_STAGE_MAX, 5, counts the indices
        // and sits between the two groups. Each _BIT is 1 shifted by its index, so
        // SHADER_STAGE_COMPUTE, 4, has the bit 16, and vertex plus fragment make 3.
        SHADER_STAGE_VERTEX,
        SHADER_STAGE_FRAGMENT,
        SHADER_STAGE_TESSELATION_CONTROL,
        SHADER_STAGE_TESSELATION_EVALUATION,
        SHADER_STAGE_COMPUTE,
        SHADER_STAGE_MAX,
        SHADER_STAGE_VERTEX_BIT = (1 << SHADER_STAGE_VERTEX),
        SHADER_STAGE_FRAGMENT_BIT = (1 << SHADER_STAGE_FRAGMENT),
        SHADER_STAGE_TESSELATION_CONTROL_BIT = (1 << SHADER_STAGE_TESSELATION_CONTROL),
        SHADER_STAGE_TESSELATION_EVALUATION_BIT = (1 << SHADER_STAGE_TESSELATION_EVALUATION),
        SHADER_STAGE_COMPUTE_BIT = (1 << SHADER_STAGE_COMPUTE),
    };

    enum ShaderLanguage {
        SHADER_LANGUAGE_GLSL,
        SHADER_LANGUAGE_HLSL,
    };

    enum PipelineSpecializationConstantType {
        // Says which member of the value union in PipelineSpecializationConstant holds the value.
        PIPELINE_SPECIALIZATION_CONSTANT_TYPE_BOOL,
        PIPELINE_SPECIALIZATION_CONSTANT_TYPE_INT,
        PIPELINE_SPECIALIZATION_CONSTANT_TYPE_FLOAT,
    };

    enum Features {
        // Each value is asked about on its own through RenderingDeviceDriver::has_feature. Values
        // count from 0 in the order listed.
        SUPPORTS_MULTIVIEW,
        SUPPORTS_HALF_PRECISION_STORAGE,
        SUPPORTS_ATTACHMENT_VRS,
        SUPPORTS_METALFX_SPATIAL,
        SUPPORTS_METALFX_TEMPORAL,
        SUPPORTS_ATTACHMENTLESS_RENDERING,
        SUPPORTS_BUFFER_DEVICE_ADDRESS,
        SUPPORTS_IMAGE_ATOMIC_32_BIT,
        SUPPORTS_VULKAN_MEMORY_MODEL,
        SUPPORTS_FRAMEBUFFER_DEPTH_RESOLVE,
        SUPPORTS_UBERSHADER_VARIANTS,
    };

    enum Limit {
        // Each value names a number read through RenderingDeviceDriver::limit_get, which returns
        // it as uint64_t. Values 0 to 36 run from here to LIMIT_MAX_VIEWPORT_DIMENSIONS_Y.
        LIMIT_MAX_BOUND_UNIFORM_SETS,
        LIMIT_MAX_FRAMEBUFFER_COLOR_ATTACHMENTS,
        LIMIT_MAX_TEXTURES_PER_UNIFORM_SET,
        LIMIT_MAX_SAMPLERS_PER_UNIFORM_SET,
        LIMIT_MAX_STORAGE_BUFFERS_PER_UNIFORM_SET,
        LIMIT_MAX_STORAGE_IMAGES_PER_UNIFORM_SET,
        LIMIT_MAX_UNIFORM_BUFFERS_PER_UNIFORM_SET,
        LIMIT_MAX_DRAW_INDEXED_INDEX,
        LIMIT_MAX_FRAMEBUFFER_HEIGHT,
        LIMIT_MAX_FRAMEBUFFER_WIDTH,
        LIMIT_MAX_TEXTURE_ARRAY_LAYERS,
        LIMIT_MAX_TEXTURE_SIZE_1D,
        LIMIT_MAX_TEXTURE_SIZE_2D,
        LIMIT_MAX_TEXTURE_SIZE_3D,
        LIMIT_MAX_TEXTURE_SIZE_CUBE,
        LIMIT_MAX_TEXTURES_PER_SHADER_STAGE,
        LIMIT_MAX_SAMPLERS_PER_SHADER_STAGE,
        LIMIT_MAX_STORAGE_BUFFERS_PER_SHADER_STAGE,
        LIMIT_MAX_STORAGE_IMAGES_PER_SHADER_STAGE,
        LIMIT_MAX_UNIFORM_BUFFERS_PER_SHADER_STAGE,
        LIMIT_MAX_PUSH_CONSTANT_SIZE,
        LIMIT_MAX_UNIFORM_BUFFER_SIZE,
        LIMIT_MAX_VERTEX_INPUT_ATTRIBUTE_OFFSET,
        LIMIT_MAX_VERTEX_INPUT_ATTRIBUTES,
        LIMIT_MAX_VERTEX_INPUT_BINDINGS,
        LIMIT_MAX_VERTEX_INPUT_BINDING_STRIDE,
        LIMIT_MIN_UNIFORM_BUFFER_OFFSET_ALIGNMENT,
        LIMIT_MAX_COMPUTE_SHARED_MEMORY_SIZE,
        LIMIT_MAX_COMPUTE_WORKGROUP_COUNT_X,
        LIMIT_MAX_COMPUTE_WORKGROUP_COUNT_Y,
        LIMIT_MAX_COMPUTE_WORKGROUP_COUNT_Z,
        LIMIT_MAX_COMPUTE_WORKGROUP_INVOCATIONS,
        LIMIT_MAX_COMPUTE_WORKGROUP_SIZE_X,
        LIMIT_MAX_COMPUTE_WORKGROUP_SIZE_Y,
        LIMIT_MAX_COMPUTE_WORKGROUP_SIZE_Z,
        LIMIT_MAX_VIEWPORT_DIMENSIONS_X,
        LIMIT_MAX_VIEWPORT_DIMENSIONS_Y,
        // Values 37 to 45 have no script name.
        LIMIT_SUBGROUP_SIZE,
        LIMIT_SUBGROUP_MIN_SIZE,
        LIMIT_SUBGROUP_MAX_SIZE,
        LIMIT_SUBGROUP_IN_SHADERS,
        LIMIT_SUBGROUP_OPERATIONS,
        LIMIT_MAX_SHADER_VARYINGS,
        // The explicit 46 skips 43 to 45, because LIMIT_MAX_SHADER_VARYINGS above is 42. A new
        // entry after LIMIT_MAX_SHADER_VARYINGS takes 43, and a fourth entry added there would
        // reach 46 and share its value with this one.
        LIMIT_METALFX_TEMPORAL_SCALER_MIN_SCALE = 46,
        LIMIT_METALFX_TEMPORAL_SCALER_MAX_SCALE,
    };

    // The k-th marker is k shifted left by 16 bits; the low bits carry user data.
    enum BreadcrumbMarker {
        // A marker fills the high 16 bits and user data of up to 65535 fills the low 16 bits, so
        // the pair fits the uint32_t that command_insert_breadcrumb takes. For example, SKY_PASS
        // with data 5 is (2 << 16) | 5 = 131077, and shifting right by 16 gives back 2.
        NONE = 0,
        REFLECTION_PROBES = 1 << 16,
        SKY_PASS = 2 << 16,
        LIGHTMAPPER_PASS = 3 << 16,
        SHADOW_PASS_DIRECTIONAL = 4 << 16,
        SHADOW_PASS_CUBE = 5 << 16,
        OPAQUE_PASS = 6 << 16,
        ALPHA_PASS = 7 << 16,
        TRANSPARENT_PASS = 8 << 16,
        POST_PROCESSING_PASS = 9 << 16,
        BLIT_PASS = 10 << 16,
        UI_PASS = 11 << 16,
        DEBUG_PASS = 12 << 16,
    };

    enum {
        // Kept in an unnamed enum so that it is a compile-time integer that can size arrays and
        // appear in constant expressions.
        MAX_UNIFORM_SETS = 16,
    };

    // Display names of the formats, indexed by DataFormat (no range check).
    static const char *const FORMAT_NAMES[DATA_FORMAT_MAX];
    // Indexed by the stage index, from SHADER_STAGE_VERTEX to SHADER_STAGE_COMPUTE, and not by the
    // _BIT values: SHADER_STAGE_COMPUTE_BIT is 16, past the 5 entries.
    static const char *const SHADER_STAGE_NAMES[SHADER_STAGE_MAX];

    /* Records that cross the driver boundary */

    struct TextureFormat {
        // Describes a texture to create. The defaults give one 1x1x1 2D texture of R8_UNORM with
        // one layer, one mipmap and one sample.
        DataFormat format = DATA_FORMAT_R8_UNORM;
        uint32_t width = 1;
        uint32_t height = 1;
        uint32_t depth = 1;
        uint32_t array_layers = 1;
        uint32_t mipmaps = 1;
        TextureType texture_type = TEXTURE_TYPE_2D;
        TextureSamples samples = TEXTURE_SAMPLES_1;
        // An OR of TextureUsageBits values; 0 leaves every usage off.
        uint32_t usage_bits = 0;
        Vector<DataFormat> shareable_formats;
        bool is_resolve_buffer = false;
        bool is_discardable = false;
    };

    struct SamplerState {
        // The defaults give nearest filtering at every level, clamp to edge on all three axes, no
        // anisotropy and no depth compare. anisotropy_max pairs with use_anisotropy, and
        // compare_op pairs with enable_compare.
        SamplerFilter mag_filter = SAMPLER_FILTER_NEAREST;
        SamplerFilter min_filter = SAMPLER_FILTER_NEAREST;
        SamplerFilter mip_filter = SAMPLER_FILTER_NEAREST;
        SamplerRepeatMode repeat_u = SAMPLER_REPEAT_MODE_CLAMP_TO_EDGE;
        SamplerRepeatMode repeat_v = SAMPLER_REPEAT_MODE_CLAMP_TO_EDGE;
        SamplerRepeatMode repeat_w = SAMPLER_REPEAT_MODE_CLAMP_TO_EDGE;
        float lod_bias = 0.0f;
        bool use_anisotropy = false;
        float anisotropy_max = 1.0f;
        bool enable_compare = false;
        CompareOperator compare_op = COMPARE_OP_ALWAYS;
        float min_lod = 0.0f;
        // 1e20 is far above any mipmap index, so by default no level is cut off at the top, and
        // min_lod 0 starts at the base level.
        float max_lod = 1e20f;
        SamplerBorderColor border_color = SAMPLER_BORDER_COLOR_FLOAT_OPAQUE_BLACK;
        bool unnormalized_uvw = false;
    };

    struct VertexAttribute {
        uint32_t binding = UINT32_MAX; // Implicit: one binding per attribute.
        uint32_t location = 0;
        uint32_t offset = 0;
        // DATA_FORMAT_MAX marks the format as not yet given. The map of VertexAttributeBinding
        // that vertex_format_create takes carries stride and frequency as well, keyed by binding
        // number.
        DataFormat format = DATA_FORMAT_MAX;
        uint32_t stride = 0;
        VertexFrequency frequency = VERTEX_FREQUENCY_VERTEX;
    };

    struct VertexAttributeBinding {
        uint32_t stride = 0;
        VertexFrequency frequency = VERTEX_FREQUENCY_VERTEX;

        VertexAttributeBinding() = default;
        // Lets a binding be built in one expression, for example when filling the
        // HashMap<uint32_t, VertexAttributeBinding> passed to vertex_format_create.
        VertexAttributeBinding(uint32_t p_stride, VertexFrequency p_frequency)
            : stride(p_stride), frequency(p_frequency) {}
    };

    struct PipelineSpecializationConstant {
        PipelineSpecializationConstantType type = PIPELINE_SPECIALIZATION_CONSTANT_TYPE_BOOL;
        // 0xffffffff leaves the id unassigned. The three value members share storage, and type
        // says which one is meant. int_value = 0 zeroes the shared 32 bits, which also read as
        // 0.0f through float_value.
        uint32_t constant_id = 0xffffffff;
        union {
            uint32_t int_value = 0;
            float float_value;
            bool bool_value;
        };
    };

    struct PipelineRasterizationState {
        // The defaults give filled, unculled polygons with a clockwise front, no depth clamp and
        // no depth bias. The three depth_bias_* values pair with depth_bias_enabled.
        bool enable_depth_clamp = false;
        bool discard_primitives = false;
        bool wireframe = false;
        PolygonCullMode cull_mode = POLYGON_CULL_DISABLED;
        PolygonFrontFace front_face = POLYGON_FRONT_FACE_CLOCKWISE;
        bool depth_bias_enabled = false;
        float depth_bias_constant_factor = 0.0f;
        float depth_bias_clamp = 0.0f;
        float depth_bias_slope_factor = 0.0f;
        float line_width = 1.0f;
        uint32_t patch_control_points = 1;
    };

    struct PipelineMultisampleState {
        TextureSamples sample_count = TEXTURE_SAMPLES_1;
        bool enable_sample_shading = false;
        float min_sample_shading = 0.0f;
        Vector<uint32_t> sample_mask;
        bool enable_alpha_to_coverage = false;
        bool enable_alpha_to_one = false;
    };

    struct PipelineDepthStencilState {
        // Every test is off by default. depth_range_min and depth_range_max, both 0, pair with
        // enable_depth_range, and front_op and back_op pair with enable_stencil.
        bool enable_depth_test = false;
        bool enable_depth_write = false;
        CompareOperator depth_compare_operator = COMPARE_OP_ALWAYS;
        bool enable_depth_range = false;
        float depth_range_min = 0.0f;
        float depth_range_max = 0.0f;
        bool enable_stencil = false;

        struct StencilOperationState {
            // With these defaults, a compare_mask of 0 lets the comparison see no stencil bits,
            // and a write_mask of 0 writes no bit. A stencil test enabled with these values
            // therefore leaves the buffer unchanged, so the ops, reference and masks need setting
            // together.
            StencilOperation fail = STENCIL_OP_ZERO;
            StencilOperation pass = STENCIL_OP_ZERO;
            StencilOperation depth_fail = STENCIL_OP_ZERO;
            CompareOperator compare = COMPARE_OP_ALWAYS;
            uint32_t compare_mask = 0;
            uint32_t write_mask = 0;
            uint32_t reference = 0;
        };

        // front_op applies to front-facing primitives and back_op to back-facing ones, as decided
        // by PipelineRasterizationState::front_face.
        StencilOperationState front_op;
        StencilOperationState back_op;
    };

    struct PipelineColorBlendState {
        // enable_logic_op puts logic_op in place of blending. LOGIC_OP_CLEAR, the default, writes
        // zeros if logic ops are switched on without choosing another.
        bool enable_logic_op = false;
        LogicOperation logic_op = LOGIC_OP_CLEAR;

        struct Attachment {
            // By default blending is off and every channel is written. The factors default to
            // ZERO, so enabling blend without setting them writes 0 + 0 = 0 for colour and alpha
            // under BLEND_OP_ADD.
            bool enable_blend = false;
            BlendFactor src_color_blend_factor = BLEND_FACTOR_ZERO;
            BlendFactor dst_color_blend_factor = BLEND_FACTOR_ZERO;
            BlendOperation color_blend_op = BLEND_OP_ADD;
            BlendFactor src_alpha_blend_factor = BLEND_FACTOR_ZERO;
            BlendFactor dst_alpha_blend_factor = BLEND_FACTOR_ZERO;
            BlendOperation alpha_blend_op = BLEND_OP_ADD;
            bool write_r = true;
            bool write_g = true;
            bool write_b = true;
            bool write_a = true;
        };

        Vector<Attachment> attachments;
        // Read by the CONSTANT_COLOR and CONSTANT_ALPHA factors. With
        // DYNAMIC_STATE_BLEND_CONSTANTS, the value comes from command_render_set_blend_constants
        // instead.
        Color blend_constant;
    };

    /* Shaders */

    // One stage of SPIR-V handed to shader compilation. A dynamic buffer key is the set
    // number in the high 32 bits and the binding in the low 32 bits.
    struct ShaderStageSPIRVData {
        // SHADER_STAGE_MAX marks the stage as unset. For a dynamic buffer at set 2, binding 5, the
        // key is (2 << 32) | 5 = 8589934597.
        ShaderStage shader_stage = SHADER_STAGE_MAX;
        Vector<uint8_t> spirv;
        Vector<uint64_t> dynamic_buffers;
    };

    struct ShaderUniform {
        // stages is an OR of SHADER_STAGE_*_BIT values, for example 3 for a uniform used by the
        // vertex and fragment stages. UNIFORM_TYPE_MAX leaves the type unset.
        UniformType type = UNIFORM_TYPE_MAX;
        bool writable = false;
        uint32_t binding = 0;
        uint64_t stages = 0;
        uint32_t length = 0; // Array length, or the block size in bytes of a buffer.
    };

    // Adds to the base constant the stages that use it, as an OR of SHADER_STAGE_*_BIT values.
    struct ShaderSpecializationConstant : public PipelineSpecializationConstant {
        uint64_t stages = 0;
    };

    // What the device needs of a compiled shader to create it; stage sets hold the bit
    // (1 << stage) of each stage present.
    struct ShaderReflection {
        // stage_list and stages_bits hold the same stages in two forms: vertex plus fragment is
        // the list {0, 1} and the bits 3. push_constant_stages uses the bit form too.
        uint64_t vertex_input_mask = 0;
        uint32_t fragment_output_mask = 0;
        bool is_compute = false;
        bool has_multiview = false;
        bool has_dynamic_buffers = false;
        // Stays {0, 0, 0} unless a shader fills it.
        uint32_t compute_local_size[3] = {};
        uint32_t push_constant_size = 0;
        Vector<Vector<ShaderUniform>> uniform_sets;
        Vector<ShaderSpecializationConstant> specialization_constants;
        Vector<ShaderStage> stage_list;
        uint64_t stages_bits = 0;
        uint64_t push_constant_stages = 0;
    };

    /* Format size rules */

    static uint32_t get_image_format_pixel_size(DataFormat p_format);
    // Writes its two results to r_w and r_h instead of returning a value.
    static void get_compressed_image_format_block_dimensions(DataFormat p_format, uint32_t &r_w, uint32_t &r_h);
    // The only size query here that is not static; it needs an instance and does not change it.
    uint32_t get_compressed_image_format_block_byte_size(DataFormat p_format) const;
    static uint32_t get_compressed_image_format_pixel_rshift(DataFormat p_format);
    // The three trailing out-pointers default to nullptr, so a caller that wants only the byte
    // count passes none of them.
    static uint32_t get_image_format_required_size(DataFormat p_format, uint32_t p_width, uint32_t p_height,
                                                   uint32_t p_depth, uint32_t p_mipmaps, uint32_t *r_blockw = nullptr,
                                                   uint32_t *r_blockh = nullptr, uint32_t *r_depth = nullptr);
    // Takes only the extent and no format, so its result depends on the size alone.
    static uint32_t get_image_required_mipmaps(uint32_t p_width, uint32_t p_height, uint32_t p_depth);
    static bool format_has_depth(DataFormat p_format);
    static bool format_has_stencil(DataFormat p_format);
    static uint32_t get_format_vertex_size(DataFormat p_format);
};

// Of this class's enums, only DeviceType gets this cast.
VARIANT_ENUM_CAST(RenderingDeviceCommons::DeviceType);
