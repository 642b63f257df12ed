/*
 * Declares the abstract driver as operations grouped by object kind, nearly all of them pure
 * virtual, so a concrete driver implements each one. Only shader_get_layout_key and api_trait_get
 * carry base defaults, and the destructor is defined in the base. Objects travel as typed handles
 * generated from one ID wrapper: handles of different kinds do not convert into each other, but
 * each converts to the plain ID. Resources follow create and free pairs. Commands are recorded
 * into a CommandBufferID between command_buffer_begin and command_buffer_end, and
 * command_queue_execute_and_present submits them with semaphores and a fence.
 */
#pragma once

#include "core/math/rect2i.h"
#include "core/math/vector3i.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/span.h"
#include "core/templates/vector_view.h"
#include "servers/rendering/rendering_device_commons.h"

// Only declared, because this header uses them through Ref<> and a reference, which need no full
// definition.
class RenderingShaderContainer;
class RenderingShaderContainerFormat;

// The boundary between the rendering device and one graphics API. The device owns
// validation, tracking, the render graph and frame pacing; a driver owns the API objects
// and hands out opaque 64-bit handles for them, 0 meaning none.
class RenderingDeviceDriver : public RenderingDeviceCommons {
    ZYSOFTCLASS(RenderingDeviceDriver, RenderingDeviceCommons);

public:
    // The shared handle: 0 is the null handle and tests false, and any other value tests true. The
    // constructor from uint64_t is implicit, so a raw number converts straight into any handle
    // type. operator< lets handles be kept in sorted containers.
    struct ID {
        uint64_t id = 0;

        ID() = default;
        ID(uint64_t p_id) : id(p_id) {}
        explicit operator bool() const { return id != 0; }
        bool operator==(const ID &p_other) const { return id == p_other.id; }
        bool operator!=(const ID &p_other) const { return id != p_other.id; }
        bool operator<(const ID &p_other) const { return id < p_other.id; }
        // Folds the high 32 bits into the low 32 by XOR, then multiplies in 32-bit arithmetic,
        // where overflow wraps. For example, id 0x100000002 folds to 2 ^ 1 = 3 before the
        // multiply.
        uint32_t hash() const { return uint32_t(id ^ (id >> 32)) * 2654435761u; }
    };

// Each use makes a distinct struct over ID that inherits ID's constructors, so a TextureID cannot
// be passed where a BufferID is wanted. Every kind still converts to ID, which BoundUniform::ids
// and set_object_name take.
#define DEFINE_RDD_ID(m_name)                                                                                          \
    struct m_name : public ID {                                                                                        \
        using ID::ID;                                                                                                  \
        m_name() = default;                                                                                            \
    };

    DEFINE_RDD_ID(BufferID);
    DEFINE_RDD_ID(TextureID);
    DEFINE_RDD_ID(SamplerID);
    DEFINE_RDD_ID(VertexFormatID);
    DEFINE_RDD_ID(CommandQueueFamilyID);
    DEFINE_RDD_ID(CommandQueueID);
    DEFINE_RDD_ID(CommandPoolID);
    DEFINE_RDD_ID(CommandBufferID);
    DEFINE_RDD_ID(FenceID);
    DEFINE_RDD_ID(SemaphoreID);
    DEFINE_RDD_ID(SwapChainID);
    DEFINE_RDD_ID(FramebufferID);
    DEFINE_RDD_ID(RenderPassID);
    DEFINE_RDD_ID(ShaderID);
    DEFINE_RDD_ID(UniformSetID);
    DEFINE_RDD_ID(PipelineID);
    DEFINE_RDD_ID(QueryPoolID);
#undef DEFINE_RDD_ID

    /* Enumerations (values are part of the contract) */

    enum MemoryAllocationType {
        MEMORY_ALLOCATION_TYPE_CPU, // Host-visible: staging, read-back, persistently mapped data.
        MEMORY_ALLOCATION_TYPE_GPU,
    };

    // Bits combine with OR into a BitField. The uint64_t base lets
    // BUFFER_USAGE_DYNAMIC_PERSISTENT_BIT sit at bit 31; it is written 1u << 31 because 1 << 31
    // would overflow a signed int. The _SRC, _DST and UNIFORM_TEXEL names are aliases of earlier
    // bits.
    enum BufferUsageBits : uint64_t {
        BUFFER_USAGE_TRANSFER_FROM_BIT = (1 << 0),
        BUFFER_USAGE_TRANSFER_TO_BIT = (1 << 1),
        BUFFER_USAGE_TEXEL_BIT = (1 << 2),
        BUFFER_USAGE_UNIFORM_BIT = (1 << 4),
        BUFFER_USAGE_STORAGE_BIT = (1 << 5),
        BUFFER_USAGE_INDEX_BIT = (1 << 6),
        BUFFER_USAGE_VERTEX_BIT = (1 << 7),
        BUFFER_USAGE_INDIRECT_BIT = (1 << 8),
        BUFFER_USAGE_DEVICE_ADDRESS_BIT = (1 << 17),
        // One persistently mapped copy per frame in flight.
        BUFFER_USAGE_DYNAMIC_PERSISTENT_BIT = (1u << 31),
        BUFFER_USAGE_TRANSFER_SRC_BIT = BUFFER_USAGE_TRANSFER_FROM_BIT,
        BUFFER_USAGE_TRANSFER_DST_BIT = BUFFER_USAGE_TRANSFER_TO_BIT,
        BUFFER_USAGE_UNIFORM_TEXEL_BIT = BUFFER_USAGE_TEXEL_BIT,
        // Fills bit 3, the gap between TEXEL at bit 2 and UNIFORM at bit 4. The aliases above it,
        // by contrast, reuse existing bits.
        BUFFER_USAGE_STORAGE_TEXEL_BIT = (1 << 3),
    };

    // Used by TextureBarrier's prev_layout and next_layout and by an Attachment's initial and
    // final layouts. UNDEFINED as a previous layout lets the contents be discarded in the
    // transition.
    enum TextureLayout {
        TEXTURE_LAYOUT_UNDEFINED,
        TEXTURE_LAYOUT_GENERAL,
        TEXTURE_LAYOUT_STORAGE_OPTIMAL,
        TEXTURE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
        TEXTURE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL,
        TEXTURE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL,
        TEXTURE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
        TEXTURE_LAYOUT_COPY_SRC_OPTIMAL,
        TEXTURE_LAYOUT_COPY_DST_OPTIMAL,
        TEXTURE_LAYOUT_RESOLVE_SRC_OPTIMAL,
        TEXTURE_LAYOUT_RESOLVE_DST_OPTIMAL,
        TEXTURE_LAYOUT_SHADING_RATE_ATTACHMENT_OPTIMAL,
        TEXTURE_LAYOUT_DENSITY_MAP_ATTACHMENT_OPTIMAL,
        TEXTURE_LAYOUT_MAX,
    };

    // TextureAspect picks one aspect by index, as TextureSubresource needs. TextureAspectBits
    // below gives 1 << index (COLOR 1, DEPTH 2, STENCIL 4) for the uint64_t aspect fields that may
    // name several aspects, such as depth plus stencil, 6.
    enum TextureAspect {
        TEXTURE_ASPECT_COLOR,
        TEXTURE_ASPECT_DEPTH,
        TEXTURE_ASPECT_STENCIL,
        TEXTURE_ASPECT_MAX,
    };

    enum TextureAspectBits {
        TEXTURE_ASPECT_COLOR_BIT = (1 << TEXTURE_ASPECT_COLOR),
        TEXTURE_ASPECT_DEPTH_BIT = (1 << TEXTURE_ASPECT_DEPTH),
        TEXTURE_ASPECT_STENCIL_BIT = (1 << TEXTURE_ASPECT_STENCIL),
    };

    // Stages combine as a BitField<PipelineStageBits>. Bits 18 to 21 are unused, and bits 22 and
    // 23 carry the shading-rate and density-map stages.
    enum PipelineStageBits {
        PIPELINE_STAGE_TOP_OF_PIPE_BIT = (1 << 0),
        PIPELINE_STAGE_DRAW_INDIRECT_BIT = (1 << 1),
        PIPELINE_STAGE_VERTEX_INPUT_BIT = (1 << 2),
        PIPELINE_STAGE_VERTEX_SHADER_BIT = (1 << 3),
        PIPELINE_STAGE_TESSELLATION_CONTROL_SHADER_BIT = (1 << 4),
        PIPELINE_STAGE_TESSELLATION_EVALUATION_SHADER_BIT = (1 << 5),
        PIPELINE_STAGE_GEOMETRY_SHADER_BIT = (1 << 6),
        PIPELINE_STAGE_FRAGMENT_SHADER_BIT = (1 << 7),
        PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT = (1 << 8),
        PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT = (1 << 9),
        PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT = (1 << 10),
        PIPELINE_STAGE_COMPUTE_SHADER_BIT = (1 << 11),
        PIPELINE_STAGE_COPY_BIT = (1 << 12),
        PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT = (1 << 13),
        PIPELINE_STAGE_RESOLVE_BIT = (1 << 14),
        PIPELINE_STAGE_ALL_GRAPHICS_BIT = (1 << 15),
        PIPELINE_STAGE_ALL_COMMANDS_BIT = (1 << 16),
        PIPELINE_STAGE_CLEAR_STORAGE_BIT = (1 << 17),
        PIPELINE_STAGE_SHADING_RATE_ATTACHMENT_BIT = (1 << 22),
        PIPELINE_STAGE_DENSITY_PROCESS_BIT = (1 << 23),
    };

    // Access kinds for the src_access and dst_access of each barrier: a barrier makes writes of
    // the src kinds visible to accesses of the dst kinds. The uint64_t base leaves room above bit
    // 31.
    enum BarrierAccessBits : uint64_t {
        BARRIER_ACCESS_INDIRECT_COMMAND_READ_BIT = (1 << 0),
        BARRIER_ACCESS_INDEX_READ_BIT = (1 << 1),
        BARRIER_ACCESS_VERTEX_ATTRIBUTE_READ_BIT = (1 << 2),
        BARRIER_ACCESS_UNIFORM_READ_BIT = (1 << 3),
        BARRIER_ACCESS_INPUT_ATTACHMENT_READ_BIT = (1 << 4),
        BARRIER_ACCESS_SHADER_READ_BIT = (1 << 5),
        BARRIER_ACCESS_SHADER_WRITE_BIT = (1 << 6),
        BARRIER_ACCESS_COLOR_ATTACHMENT_READ_BIT = (1 << 7),
        BARRIER_ACCESS_COLOR_ATTACHMENT_WRITE_BIT = (1 << 8),
        BARRIER_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT = (1 << 9),
        BARRIER_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT = (1 << 10),
        BARRIER_ACCESS_COPY_READ_BIT = (1 << 11),
        BARRIER_ACCESS_COPY_WRITE_BIT = (1 << 12),
        BARRIER_ACCESS_HOST_READ_BIT = (1 << 13),
        BARRIER_ACCESS_HOST_WRITE_BIT = (1 << 14),
        BARRIER_ACCESS_MEMORY_READ_BIT = (1 << 15),
        BARRIER_ACCESS_MEMORY_WRITE_BIT = (1 << 16),
        BARRIER_ACCESS_FRAGMENT_SHADING_RATE_ATTACHMENT_READ_BIT = (1 << 23),
        BARRIER_ACCESS_FRAGMENT_DENSITY_MAP_ATTACHMENT_READ_BIT = (1 << 24),
        BARRIER_ACCESS_RESOLVE_READ_BIT = (1 << 25),
        BARRIER_ACCESS_RESOLVE_WRITE_BIT = (1 << 26),
        BARRIER_ACCESS_STORAGE_CLEAR_BIT = (1 << 27),
    };

    enum CommandQueueFamilyBits {
        // command_queue_family_get takes an OR of these, so a family that does graphics and
        // compute is asked for with 1 | 2 = 3.
        COMMAND_QUEUE_FAMILY_GRAPHICS_BIT = 0x1,
        COMMAND_QUEUE_FAMILY_COMPUTE_BIT = 0x2,
        COMMAND_QUEUE_FAMILY_TRANSFER_BIT = 0x4,
    };

    enum CommandBufferType {
        // A primary buffer is submitted to a queue. A secondary buffer is begun with
        // command_buffer_begin_secondary against a render pass, subpass and framebuffer, and is
        // run from a primary through command_buffer_execute_secondary.
        COMMAND_BUFFER_TYPE_PRIMARY,
        COMMAND_BUFFER_TYPE_SECONDARY,
    };

    enum AttachmentLoadOp {
        // LOAD keeps the prior contents, CLEAR replaces them with the value passed to
        // command_begin_render_pass, and DONT_CARE leaves them undefined.
        ATTACHMENT_LOAD_OP_LOAD = 0,
        ATTACHMENT_LOAD_OP_CLEAR = 1,
        ATTACHMENT_LOAD_OP_DONT_CARE = 2,
    };

    enum AttachmentStoreOp {
        // STORE keeps what the pass wrote, and DONT_CARE lets it be discarded when the pass ends.
        ATTACHMENT_STORE_OP_STORE = 0,
        ATTACHMENT_STORE_OP_DONT_CARE = 1,
    };

    enum ObjectType {
        // Tells set_object_name which kind of object the ID it receives names.
        OBJECT_TYPE_TEXTURE,
        OBJECT_TYPE_SAMPLER,
        OBJECT_TYPE_BUFFER,
        OBJECT_TYPE_SHADER,
        OBJECT_TYPE_UNIFORM_SET,
        OBJECT_TYPE_PIPELINE,
    };

    enum ApiTrait {
        // Each value indexes the table of base answers in api_trait_get, which is sized
        // API_TRAIT_MAX. A new trait goes before API_TRAIT_MAX, with its default at the same
        // position in that table; an initializer left out of the table reads as 0. The aliases
        // come after API_TRAIT_MAX so that they do not change the count.
        API_TRAIT_HONORS_PIPELINE_BARRIERS,
        API_TRAIT_SET_INVALIDATION_MODE,
        API_TRAIT_TEXTURE_TRANSFER_ALIGNMENT,
        API_TRAIT_TEXTURE_DATA_ROW_PITCH_STEP,
        API_TRAIT_UNQUERIED,
        API_TRAIT_CLEAR_AS_COPY,
        API_TRAIT_USE_GENERAL_IN_COPY_QUEUES,
        API_TRAIT_BUFFER_USAGE_TRANSITIONS,
        API_TRAIT_TEXTURE_OUTPUTS_REQUIRE_CLEARS,
        API_TRAIT_MAX,
        // Other names the same traits go by.
        API_TRAIT_BARRIERS_HONORED = API_TRAIT_HONORS_PIPELINE_BARRIERS,
        API_TRAIT_SHADER_CHANGE_INVALIDATION = API_TRAIT_SET_INVALIDATION_MODE,
        API_TRAIT_CLEAR_BY_COPY = API_TRAIT_CLEAR_AS_COPY,
        API_TRAIT_BUFFER_TRANSITIONS = API_TRAIT_BUFFER_USAGE_TRANSITIONS,
    };

    // Answers of API_TRAIT_SET_INVALIDATION_MODE.
    enum ShaderChangeInvalidation {
        // The base answer for API_TRAIT_SET_INVALIDATION_MODE is SET_INVALIDATION_ALL, value 0.
        // The SET_INVALIDATION_* names alias the three values 0, 1 and 2.
        SHADER_CHANGE_INVALIDATION_ALL_BOUND_UNIFORM_SETS,
        SHADER_CHANGE_INVALIDATION_INCOMPATIBLE_SETS_PLUS_CASCADE,
        SHADER_CHANGE_INVALIDATION_ALL_OR_NONE_ACCORDING_TO_LAYOUT_HASH,
        SET_INVALIDATION_ALL = SHADER_CHANGE_INVALIDATION_ALL_BOUND_UNIFORM_SETS,
        SET_INVALIDATION_FROM_FIRST_MISMATCH = SHADER_CHANGE_INVALIDATION_INCOMPATIBLE_SETS_PLUS_CASCADE,
        SET_INVALIDATION_BY_LAYOUT_KEY = SHADER_CHANGE_INVALIDATION_ALL_OR_NONE_ACCORDING_TO_LAYOUT_HASH,
    };

    enum DeviceFamily {
        // Reported in Capabilities::device_family, where DEVICE_UNKNOWN is the default.
        DEVICE_UNKNOWN,
        DEVICE_OPENGL,
        DEVICE_VULKAN,
    };

    /* Records */

    struct TextureView {
        // DATA_FORMAT_MAX leaves the view format unset. The swizzles default to each channel's own
        // letter, so a default view reads the channels unchanged.
        DataFormat format = DATA_FORMAT_MAX;
        TextureSwizzle swizzle_r = TEXTURE_SWIZZLE_R;
        TextureSwizzle swizzle_g = TEXTURE_SWIZZLE_G;
        TextureSwizzle swizzle_b = TEXTURE_SWIZZLE_B;
        TextureSwizzle swizzle_a = TEXTURE_SWIZZLE_A;
    };

    struct TextureSubresource {
        // One aspect, one layer and one mipmap: the single subresource that
        // texture_get_copyable_layout and a buffer-texture copy address.
        TextureAspect aspect = TEXTURE_ASPECT_COLOR;
        uint32_t layer = 0;
        uint32_t mipmap = 0;
    };

    struct TextureSubresourceLayers {
        // aspect is an OR of TextureAspectBits. The record names one mipmap across layer_count
        // layers from base_layer, and a count of 0 covers no layers.
        uint64_t aspect = 0;
        uint32_t mipmap = 0;
        uint32_t base_layer = 0;
        uint32_t layer_count = 0;
    };

    struct TextureSubresourceRange {
        // Like TextureSubresourceLayers, but it spans mipmaps too: mipmap_count mipmaps from
        // base_mipmap and layer_count layers from base_layer. For example, base 2 with count 3
        // covers mipmaps 2, 3 and 4.
        uint64_t aspect = 0;
        uint32_t base_mipmap = 0;
        uint32_t mipmap_count = 0;
        uint32_t base_layer = 0;
        uint32_t layer_count = 0;
    };

    struct TextureCopyableLayout {
        // Filled by texture_get_copyable_layout: size is the byte count of the subresource, and
        // row_pitch is the number of bytes from one row to the next, which may exceed the width
        // times the pixel size.
        uint64_t size = 0;
        uint64_t row_pitch = 0;
    };

    struct MemoryAccessBarrier {
        // A barrier over all memory rather than one resource, with BarrierAccessBits in each
        // field.
        uint64_t src_access = 0;
        uint64_t dst_access = 0;
    };

    struct BufferBarrier {
        // Covers offset to offset + size within buffer, with src_access and dst_access given as
        // BarrierAccessBits.
        BufferID buffer;
        uint64_t src_access = 0;
        uint64_t dst_access = 0;
        uint64_t offset = 0;
        uint64_t size = 0; // All ones: the whole buffer.
    };

    struct TextureBarrier {
        // Combines the access change with a layout change from prev_layout to next_layout over the
        // subresources range.
        TextureID texture;
        uint64_t src_access = 0;
        uint64_t dst_access = 0;
        TextureLayout prev_layout = TEXTURE_LAYOUT_UNDEFINED;
        TextureLayout next_layout = TEXTURE_LAYOUT_UNDEFINED;
        TextureSubresourceRange subresources;
    };

    struct BufferCopyRegion {
        // Byte offsets and a byte size for command_copy_buffer, one region per entry of its
        // regions list.
        uint64_t src_offset = 0;
        uint64_t dst_offset = 0;
        uint64_t size = 0;
    };

    struct TextureCopyRegion {
        // size is in texels along x, y and z, and the subresource layers pick the aspect, mipmap
        // and layers on each side.
        TextureSubresourceLayers src_subresources;
        Vector3i src_offset;
        TextureSubresourceLayers dst_subresources;
        Vector3i dst_offset;
        Vector3i size;
    };

    struct BufferTextureCopyRegion {
        // buffer_offset and row_pitch are in bytes within the buffer, while texture_offset and
        // texture_region_size are in texels within the single subresource named.
        uint64_t buffer_offset = 0;
        uint64_t row_pitch = 0;
        TextureSubresource texture_subresource;
        Vector3i texture_offset;
        Vector3i texture_region_size;
    };

    // Laid out like the API's clear value: a colour, or a depth followed by a stencil.
    union RenderPassClearValue {
        // The anonymous struct overlays the start of color: depth shares the bytes of the first
        // colour float and stencil those of the second. Writing a depth clear therefore overwrites
        // those colour values, and the reverse.
        Color color = {};
        struct {
            float depth;
            uint32_t stencil;
        };

        // The constructor body is empty, so the zero colour from the member initializer is the
        // starting value.
        RenderPassClearValue() {}
    };

    struct AttachmentClear {
        // aspect is an OR of TextureAspectBits. 0xffffffff leaves color_attachment unassigned, and
        // value holds either a colour or a depth and stencil to match the aspect.
        uint64_t aspect = 0;
        uint32_t color_attachment = 0xffffffff;
        RenderPassClearValue value;
    };

    struct Attachment {
        // DATA_FORMAT_MAX and TEXTURE_SAMPLES_MAX leave the defaults unset. load_op and store_op
        // apply to colour or depth, while the stencil_ ops apply to the stencil part separately.
        DataFormat format = DATA_FORMAT_MAX;
        TextureSamples samples = TEXTURE_SAMPLES_MAX;
        AttachmentLoadOp load_op = ATTACHMENT_LOAD_OP_DONT_CARE;
        AttachmentStoreOp store_op = ATTACHMENT_STORE_OP_DONT_CARE;
        AttachmentLoadOp stencil_load_op = ATTACHMENT_LOAD_OP_DONT_CARE;
        AttachmentStoreOp stencil_store_op = ATTACHMENT_STORE_OP_DONT_CARE;
        TextureLayout initial_layout = TEXTURE_LAYOUT_UNDEFINED;
        TextureLayout final_layout = TEXTURE_LAYOUT_UNDEFINED;
    };

    struct AttachmentReference {
        // An index of UNUSED means no attachment. Every reference starts that way, so a Subpass
        // whose depth_stencil_reference is never set has no depth-stencil attachment.
        static const uint32_t UNUSED = 0xffffffff;
        uint32_t attachment = UNUSED;
        TextureLayout layout = TEXTURE_LAYOUT_UNDEFINED;
        uint64_t aspect = 0;
    };

    struct Subpass {
        // The attachment of each reference indexes the attachments list given to
        // render_pass_create, and preserve_attachments holds plain indices into that list.
        LocalVector<AttachmentReference> input_references;
        LocalVector<AttachmentReference> color_references;
        AttachmentReference depth_stencil_reference;
        AttachmentReference depth_stencil_resolve_reference;
        LocalVector<AttachmentReference> resolve_references;
        LocalVector<uint32_t> preserve_attachments;
        AttachmentReference fragment_shading_rate_reference;
        Vector2i fragment_shading_rate_texel_size;
    };

    struct SubpassDependency {
        // Both subpass indices default to 0xffffffff. The stage and access sets say which work in
        // src_subpass must finish and become visible before dst_subpass.
        uint32_t src_subpass = 0xffffffff;
        uint32_t dst_subpass = 0xffffffff;
        BitField<PipelineStageBits> src_stages;
        BitField<PipelineStageBits> dst_stages;
        BitField<BarrierAccessBits> src_access;
        BitField<BarrierAccessBits> dst_access;
    };

    struct BoundUniform {
        // ids is a list of plain IDs because one binding can mix kinds, such as a sampler and a
        // texture for UNIFORM_TYPE_SAMPLER_WITH_TEXTURE. A binding of 0xffffffff leaves it
        // unassigned.
        UniformType type = UNIFORM_TYPE_MAX;
        uint32_t binding = 0xffffffff;
        LocalVector<ID> ids;
        bool immutable_sampler = false;
    };

    struct ImmutableSampler {
        // Passed to shader_create_from_container, given per binding as in a BoundUniform.
        UniformType type = UNIFORM_TYPE_MAX;
        uint32_t binding = 0xffffffff;
        LocalVector<ID> ids;
    };

    struct Capabilities {
        // Defaults to version 1.0 of an unknown API family; get_capabilities returns it by const
        // reference.
        DeviceFamily device_family = DEVICE_UNKNOWN;
        uint32_t version_major = 1;
        uint32_t version_minor = 0;
    };

    struct MultiviewCapabilities {
        // All fields start false or 0.
        bool is_supported = false;
        bool geometry_shader_is_supported = false;
        bool tessellation_shader_is_supported = false;
        uint32_t max_view_count = 0;
        uint32_t max_instance_count = 0;
    };

    struct FragmentShadingRateCapabilities {
        Vector2i min_texel_size;
        Vector2i max_texel_size;
        Vector2i max_fragment_size;
        bool pipeline_supported = false;
        bool primitive_supported = false;
        bool attachment_supported = false;
    };

    struct FragmentDensityMapCapabilities {
        Vector2i min_texel_size;
        Vector2i max_texel_size;
        Vector2i offset_granularity;
        bool attachment_supported = false;
        bool dynamic_attachment_supported = false;
        bool non_subsampled_images_supported = false;
        bool invocations_supported = false;
        bool offset_supported = false;
    };

    /* Device */

    virtual Error initialize(uint32_t p_device_index, uint32_t p_frame_count) = 0;

    /* Buffers */

    virtual BufferID buffer_create(uint64_t p_size, BitField<BufferUsageBits> p_usage,
                                   MemoryAllocationType p_allocation_type, uint64_t p_frames_drawn) = 0;
    virtual bool buffer_set_texel_format(BufferID p_buffer, DataFormat p_format) = 0;
    virtual void buffer_free(BufferID p_buffer) = 0;
    virtual uint64_t buffer_get_allocation_size(BufferID p_buffer) = 0;
    virtual uint8_t *buffer_map(BufferID p_buffer) = 0;
    virtual void buffer_unmap(BufferID p_buffer) = 0;
    // For buffers with BUFFER_USAGE_DYNAMIC_PERSISTENT_BIT, moves to the copy for p_frames_drawn
    // and returns its pointer.
    virtual uint8_t *buffer_persistent_map_advance(BufferID p_buffer, uint64_t p_frames_drawn) = 0;
    // Its uint64_t result has the type that command_render_bind_vertex_buffers takes as
    // p_dynamic_offsets.
    virtual uint64_t buffer_get_dynamic_offsets(Span<BufferID> p_buffers) = 0;
    virtual void buffer_flush(BufferID p_buffer) = 0;
    virtual uint64_t buffer_get_device_address(BufferID p_buffer) = 0;

    /* Textures */

    virtual TextureID texture_create(const TextureFormat &p_format, const TextureView &p_view) = 0;
    // Wraps a texture made outside the driver, given as a native 64-bit handle, with the type,
    // format, layers and mipmaps it already has.
    virtual TextureID texture_create_from_extension(uint64_t p_native_texture, TextureType p_type, DataFormat p_format,
                                                    uint32_t p_array_layers, bool p_depth_stencil,
                                                    uint32_t p_mipmaps) = 0;
    // Makes a second TextureID over the storage of p_original_texture, read through p_view.
    // texture_can_make_shared_with_format reports beforehand whether a given format can be used.
    virtual TextureID texture_create_shared(TextureID p_original_texture, const TextureView &p_view) = 0;
    // Like texture_create_shared, but over p_layers layers from p_layer and p_mipmaps mipmaps from
    // p_mipmap, viewed as p_slice_type.
    virtual TextureID texture_create_shared_from_slice(TextureID p_original_texture, const TextureView &p_view,
                                                       TextureSliceType p_slice_type, uint32_t p_layer,
                                                       uint32_t p_layers, uint32_t p_mipmap, uint32_t p_mipmaps) = 0;
    virtual void texture_free(TextureID p_texture) = 0;
    virtual uint64_t texture_get_allocation_size(TextureID p_texture) = 0;
    // Writes the size and row pitch of one subresource to r_layout, for sizing the buffer side of
    // a copy.
    virtual void texture_get_copyable_layout(TextureID p_texture, const TextureSubresource &p_subresource,
                                             TextureCopyableLayout *r_layout) = 0;
    virtual Vector<uint8_t> texture_get_data(TextureID p_texture, uint32_t p_layer) = 0;
    // Returns the TextureUsageBits a format allows, checked with or without CPU readback as
    // p_cpu_readable says.
    virtual BitField<TextureUsageBits> texture_get_usages_supported_by_format(DataFormat p_format,
                                                                              bool p_cpu_readable) = 0;
    virtual bool texture_can_make_shared_with_format(TextureID p_texture, DataFormat p_format,
                                                     bool &r_raw_reinterpretation) = 0;

    /* Samplers and vertex formats */

    virtual SamplerID sampler_create(const SamplerState &p_state) = 0;
    virtual void sampler_free(SamplerID p_sampler) = 0;
    virtual bool sampler_is_format_supported_for_filter(DataFormat p_format, SamplerFilter p_filter) = 0;
    // Builds a vertex format from the attributes and the map of per-binding stride and frequency.
    // The returned VertexFormatID goes to render_pipeline_create.
    virtual VertexFormatID vertex_format_create(Span<VertexAttribute> p_vertex_attribs,
                                                const HashMap<uint32_t, VertexAttributeBinding> &p_bindings) = 0;
    virtual void vertex_format_free(VertexFormatID p_vertex_format) = 0;

    /* Barriers */

    virtual void command_pipeline_barrier(CommandBufferID p_cmd_buffer, BitField<PipelineStageBits> p_src_stages,
                                          BitField<PipelineStageBits> p_dst_stages,
                                          VectorView<MemoryAccessBarrier> p_memory_barriers,
                                          VectorView<BufferBarrier> p_buffer_barriers,
                                          VectorView<TextureBarrier> p_texture_barriers) = 0;

    /* Fences and semaphores */

    virtual FenceID fence_create() = 0;
    // Waits until the fence signals and reports failure through the Error result.
    virtual Error fence_wait(FenceID p_fence) = 0;
    virtual void fence_free(FenceID p_fence) = 0;
    virtual SemaphoreID semaphore_create() = 0;
    virtual void semaphore_free(SemaphoreID p_semaphore) = 0;

    /* Command queues */

    virtual CommandQueueFamilyID command_queue_family_get(BitField<CommandQueueFamilyBits> p_cmd_queue_family_bits,
                                                          uint64_t p_surface = 0) = 0;
    virtual CommandQueueID command_queue_create(CommandQueueFamilyID p_cmd_queue_family,
                                                bool p_identify_as_main_queue = false) = 0;
    // Submits p_cmd_buffers after p_wait_semaphores, signals p_cmd_semaphores and p_cmd_fence, and
    // presents p_swap_chains.
    virtual Error command_queue_execute_and_present(CommandQueueID p_cmd_queue,
                                                    VectorView<SemaphoreID> p_wait_semaphores,
                                                    VectorView<CommandBufferID> p_cmd_buffers,
                                                    VectorView<SemaphoreID> p_cmd_semaphores, FenceID p_cmd_fence,
                                                    VectorView<SwapChainID> p_swap_chains) = 0;
    virtual void command_queue_free(CommandQueueID p_cmd_queue) = 0;

    /* Command pools and buffers */

    virtual CommandPoolID command_pool_create(CommandQueueFamilyID p_cmd_queue_family,
                                              CommandBufferType p_cmd_buffer_type) = 0;
    // Resets the pool together with the buffers made from it; the bool reports success.
    virtual bool command_pool_reset(CommandPoolID p_cmd_pool) = 0;
    virtual void command_pool_free(CommandPoolID p_cmd_pool) = 0;
    virtual CommandBufferID command_buffer_create(CommandPoolID p_cmd_pool) = 0;
    // Recording calls made between command_buffer_begin and command_buffer_end go into the buffer;
    // the bool reports whether recording began.
    virtual bool command_buffer_begin(CommandBufferID p_cmd_buffer) = 0;
    virtual bool command_buffer_begin_secondary(CommandBufferID p_cmd_buffer, RenderPassID p_render_pass,
                                                uint32_t p_subpass, FramebufferID p_framebuffer) = 0;
    virtual void command_buffer_end(CommandBufferID p_cmd_buffer) = 0;
    virtual void command_buffer_execute_secondary(CommandBufferID p_cmd_buffer,
                                                  VectorView<CommandBufferID> p_secondary_cmd_buffers) = 0;

    /* Swap chains */

    virtual SwapChainID swap_chain_create(uint64_t p_surface) = 0;
    // p_desired_framebuffer_count is the number of framebuffers the chain should cycle through.
    virtual Error swap_chain_resize(CommandQueueID p_cmd_queue, SwapChainID p_swap_chain,
                                    uint32_t p_desired_framebuffer_count) = 0;
    // r_resize_required reports that swap_chain_resize is needed.
    virtual FramebufferID swap_chain_acquire_framebuffer(CommandQueueID p_cmd_queue, SwapChainID p_swap_chain,
                                                         bool &r_resize_required) = 0;
    virtual RenderPassID swap_chain_get_render_pass(SwapChainID p_swap_chain) = 0;
    virtual int swap_chain_get_pre_rotation_degrees(SwapChainID p_swap_chain) = 0;
    virtual DataFormat swap_chain_get_format(SwapChainID p_swap_chain) = 0;
    virtual void swap_chain_set_max_fps(SwapChainID p_swap_chain, int p_max_fps) = 0;
    virtual void swap_chain_free(SwapChainID p_swap_chain) = 0;

    /* Framebuffers */

    virtual FramebufferID framebuffer_create(RenderPassID p_render_pass, VectorView<TextureID> p_attachments,
                                             uint32_t p_width, uint32_t p_height) = 0;
    virtual void framebuffer_free(FramebufferID p_framebuffer) = 0;

    /* Shaders */

    virtual ShaderID shader_create_from_container(const Ref<RenderingShaderContainer> &p_shader_container,
                                                  const Vector<ImmutableSampler> &p_immutable_samplers) = 0;
    // A key that is equal for two shaders whose resource layouts are interchangeable.
    virtual uint32_t shader_get_layout_key(ShaderID p_shader);
    virtual void shader_free(ShaderID p_shader) = 0;
    virtual void shader_destroy_modules(ShaderID p_shader) = 0;

    /* Uniform sets */

    virtual UniformSetID uniform_set_create(VectorView<BoundUniform> p_uniforms, ShaderID p_shader,
                                            uint32_t p_set_index, int p_linear_pool_index) = 0;
    // p_linear_pool_index matches the index passed to uniform_set_create.
    // uniform_sets_have_linear_pools says whether the driver uses such pools.
    virtual void linear_uniform_set_pools_reset(int p_linear_pool_index) = 0;
    virtual void uniform_set_free(UniformSetID p_uniform_set) = 0;
    virtual bool uniform_sets_have_linear_pools() const = 0;
    // Its uint32_t result has the type of p_dynamic_offsets in the render and compute uniform set
    // binds.
    virtual uint32_t uniform_sets_get_dynamic_offsets(VectorView<UniformSetID> p_uniform_sets, ShaderID p_shader,
                                                      uint32_t p_first_set_index, uint32_t p_set_count) const = 0;
    virtual void command_uniform_set_prepare_for_use(CommandBufferID p_cmd_buffer, UniformSetID p_uniform_set,
                                                     ShaderID p_shader, uint32_t p_set_index) = 0;

    /* Transfer commands */

    virtual void command_clear_buffer(CommandBufferID p_cmd_buffer, BufferID p_buffer, uint64_t p_offset,
                                      uint64_t p_size) = 0;
    // Copies size bytes from src_offset to dst_offset for each region.
    virtual void command_copy_buffer(CommandBufferID p_cmd_buffer, BufferID p_src_buffer, BufferID p_dst_buffer,
                                     VectorView<BufferCopyRegion> p_regions) = 0;
    // Each layout is the one its texture is in when the copy runs.
    virtual void command_copy_texture(CommandBufferID p_cmd_buffer, TextureID p_src_texture,
                                      TextureLayout p_src_texture_layout, TextureID p_dst_texture,
                                      TextureLayout p_dst_texture_layout, VectorView<TextureCopyRegion> p_regions) = 0;
    virtual void command_resolve_texture(CommandBufferID p_cmd_buffer, TextureID p_src_texture,
                                         TextureLayout p_src_texture_layout, uint32_t p_src_layer,
                                         uint32_t p_src_mipmap, TextureID p_dst_texture,
                                         TextureLayout p_dst_texture_layout, uint32_t p_dst_layer,
                                         uint32_t p_dst_mipmap) = 0;
    virtual void command_clear_color_texture(CommandBufferID p_cmd_buffer, TextureID p_texture,
                                             TextureLayout p_texture_layout, const Color &p_color,
                                             const TextureSubresourceRange &p_subresources) = 0;
    // The stencil clear value, p_stencil, is 8 bits.
    virtual void command_clear_depth_stencil_texture(CommandBufferID p_cmd_buffer, TextureID p_texture,
                                                     TextureLayout p_texture_layout, float p_depth, uint8_t p_stencil,
                                                     const TextureSubresourceRange &p_subresources) = 0;
    // Each BufferTextureCopyRegion names one subresource, and the texture is in
    // p_dst_texture_layout.
    virtual void command_copy_buffer_to_texture(CommandBufferID p_cmd_buffer, BufferID p_src_buffer,
                                                TextureID p_dst_texture, TextureLayout p_dst_texture_layout,
                                                VectorView<BufferTextureCopyRegion> p_regions) = 0;
    virtual void command_copy_texture_to_buffer(CommandBufferID p_cmd_buffer, TextureID p_src_texture,
                                                TextureLayout p_src_texture_layout, BufferID p_dst_buffer,
                                                VectorView<BufferTextureCopyRegion> p_regions) = 0;

    /* Pipelines, push constants and the pipeline cache */

    virtual void pipeline_free(PipelineID p_pipeline) = 0;
    // p_data is a list of 32-bit words for p_shader's push constants, starting from p_first_index.
    virtual void command_bind_push_constants(CommandBufferID p_cmd_buffer, ShaderID p_shader, uint32_t p_first_index,
                                             VectorView<uint32_t> p_data) = 0;
    // Seeds the pipeline cache from serialized bytes. pipeline_cache_query_size and
    // pipeline_cache_serialize read the cache back out.
    virtual bool pipeline_cache_create(const Vector<uint8_t> &p_data) = 0;
    virtual void pipeline_cache_free() = 0;
    virtual size_t pipeline_cache_query_size() = 0;
    virtual Vector<uint8_t> pipeline_cache_serialize() = 0;

    /* Render passes and render commands */

    virtual RenderPassID render_pass_create(VectorView<Attachment> p_attachments, VectorView<Subpass> p_subpasses,
                                            VectorView<SubpassDependency> p_subpass_dependencies, uint32_t p_view_count,
                                            AttachmentReference p_fragment_density_map_attachment) = 0;
    virtual void render_pass_free(RenderPassID p_render_pass) = 0;
    // p_clear_values lines up with the attachments of p_render_pass, and p_rect limits the area
    // rendered.
    virtual void command_begin_render_pass(CommandBufferID p_cmd_buffer, RenderPassID p_render_pass,
                                           FramebufferID p_framebuffer, CommandBufferType p_cmd_buffer_type,
                                           const Rect2i &p_rect, VectorView<RenderPassClearValue> p_clear_values) = 0;
    virtual void command_end_render_pass(CommandBufferID p_cmd_buffer) = 0;
    // p_cmd_buffer_type says which kind of command buffer carries the commands of the next
    // subpass.
    virtual void command_next_render_subpass(CommandBufferID p_cmd_buffer, CommandBufferType p_cmd_buffer_type) = 0;
    virtual void command_render_set_viewport(CommandBufferID p_cmd_buffer, VectorView<Rect2i> p_viewports) = 0;
    virtual void command_render_set_scissor(CommandBufferID p_cmd_buffer, VectorView<Rect2i> p_scissors) = 0;
    // Clears the attachments named by each AttachmentClear inside the given rects of the current
    // pass.
    virtual void command_render_clear_attachments(CommandBufferID p_cmd_buffer,
                                                  VectorView<AttachmentClear> p_attachment_clears,
                                                  VectorView<Rect2i> p_rects) = 0;
    virtual void command_bind_render_pipeline(CommandBufferID p_cmd_buffer, PipelineID p_pipeline) = 0;
    // Binds p_set_count sets from p_uniform_sets at set indices starting at p_first_set_index,
    // with p_dynamic_offsets as returned by uniform_sets_get_dynamic_offsets.
    virtual void command_bind_render_uniform_sets(CommandBufferID p_cmd_buffer, VectorView<UniformSetID> p_uniform_sets,
                                                  ShaderID p_shader, uint32_t p_first_set_index, uint32_t p_set_count,
                                                  uint32_t p_dynamic_offsets) = 0;
    virtual void command_render_draw(CommandBufferID p_cmd_buffer, uint32_t p_vertex_count, uint32_t p_instance_count,
                                     uint32_t p_base_vertex, uint32_t p_first_instance) = 0;
    virtual void command_render_draw_indexed(CommandBufferID p_cmd_buffer, uint32_t p_index_count,
                                             uint32_t p_instance_count, uint32_t p_first_index, int32_t p_vertex_offset,
                                             uint32_t p_first_instance) = 0;
    // Reads p_draw_count draw records from p_indirect_buffer, starting at p_offset and p_stride
    // bytes apart.
    virtual void command_render_draw_indexed_indirect(CommandBufferID p_cmd_buffer, BufferID p_indirect_buffer,
                                                      uint64_t p_offset, uint32_t p_draw_count, uint32_t p_stride) = 0;
    // Like command_render_draw_indexed_indirect, but the draw count is read from p_count_buffer
    // and is at most p_max_draw_count.
    virtual void command_render_draw_indexed_indirect_count(CommandBufferID p_cmd_buffer, BufferID p_indirect_buffer,
                                                            uint64_t p_offset, BufferID p_count_buffer,
                                                            uint64_t p_count_buffer_offset, uint32_t p_max_draw_count,
                                                            uint32_t p_stride) = 0;
    virtual void command_render_draw_indirect(CommandBufferID p_cmd_buffer, BufferID p_indirect_buffer,
                                              uint64_t p_offset, uint32_t p_draw_count, uint32_t p_stride) = 0;
    virtual void command_render_draw_indirect_count(CommandBufferID p_cmd_buffer, BufferID p_indirect_buffer,
                                                    uint64_t p_offset, BufferID p_count_buffer,
                                                    uint64_t p_count_buffer_offset, uint32_t p_max_draw_count,
                                                    uint32_t p_stride) = 0;
    // p_buffers and p_offsets are raw arrays of p_binding_count entries each.
    virtual void command_render_bind_vertex_buffers(CommandBufferID p_cmd_buffer, uint32_t p_binding_count,
                                                    const BufferID *p_buffers, const uint64_t *p_offsets,
                                                    uint64_t p_dynamic_offsets) = 0;
    virtual void command_render_bind_index_buffer(CommandBufferID p_cmd_buffer, BufferID p_buffer,
                                                  IndexBufferFormat p_format, uint64_t p_offset) = 0;
    virtual void command_render_set_blend_constants(CommandBufferID p_cmd_buffer, const Color &p_constants) = 0;
    virtual void command_render_set_line_width(CommandBufferID p_cmd_buffer, float p_width) = 0;

    // Builds a render pipeline for p_render_subpass of p_render_pass. p_dynamic_state lists the
    // states that commands set later.
    virtual PipelineID
    render_pipeline_create(ShaderID p_shader, VertexFormatID p_vertex_format, RenderPrimitive p_render_primitive,
                           PipelineRasterizationState p_rasterization_state,
                           PipelineMultisampleState p_multisample_state,
                           PipelineDepthStencilState p_depth_stencil_state, PipelineColorBlendState p_blend_state,
                           VectorView<int32_t> p_color_attachments, BitField<PipelineDynamicStateFlags> p_dynamic_state,
                           RenderPassID p_render_pass, uint32_t p_render_subpass,
                           VectorView<PipelineSpecializationConstant> p_specialization_constants) = 0;

    /* Compute */

    virtual void command_bind_compute_pipeline(CommandBufferID p_cmd_buffer, PipelineID p_pipeline) = 0;
    virtual void command_bind_compute_uniform_sets(CommandBufferID p_cmd_buffer,
                                                   VectorView<UniformSetID> p_uniform_sets, ShaderID p_shader,
                                                   uint32_t p_first_set_index, uint32_t p_set_count,
                                                   uint32_t p_dynamic_offsets) = 0;
    // Group counts per axis, bounded by LIMIT_MAX_COMPUTE_WORKGROUP_COUNT_X, _Y and _Z.
    virtual void command_compute_dispatch(CommandBufferID p_cmd_buffer, uint32_t p_x_groups, uint32_t p_y_groups,
                                          uint32_t p_z_groups) = 0;
    // Reads the three group counts from p_indirect_buffer at p_offset.
    virtual void command_compute_dispatch_indirect(CommandBufferID p_cmd_buffer, BufferID p_indirect_buffer,
                                                   uint64_t p_offset) = 0;
    virtual PipelineID
    compute_pipeline_create(ShaderID p_shader,
                            VectorView<PipelineSpecializationConstant> p_specialization_constants) = 0;

    /* Queries, labels and debugging */

    virtual QueryPoolID timestamp_query_pool_create(uint32_t p_query_count) = 0;
    virtual void timestamp_query_pool_free(QueryPoolID p_pool_id) = 0;
    // Copies p_query_count raw values to r_results; timestamp_query_result_to_time turns one of
    // them into a time.
    virtual void timestamp_query_pool_get_results(QueryPoolID p_pool_id, uint32_t p_query_count,
                                                  uint64_t *r_results) = 0;
    virtual uint64_t timestamp_query_result_to_time(uint64_t p_result) = 0;
    // Resets p_query_count queries of the pool inside a command buffer so that
    // command_timestamp_write can reuse them.
    virtual void command_timestamp_query_pool_reset(CommandBufferID p_cmd_buffer, QueryPoolID p_pool_id,
                                                    uint32_t p_query_count) = 0;
    virtual void command_timestamp_write(CommandBufferID p_cmd_buffer, QueryPoolID p_pool_id, uint32_t p_index) = 0;
    // command_begin_label and command_end_label bracket a named span in the command stream.
    virtual void command_begin_label(CommandBufferID p_cmd_buffer, const char *p_label_name, const Color &p_color) = 0;
    virtual void command_end_label(CommandBufferID p_cmd_buffer) = 0;
    // p_data holds a BreadcrumbMarker in the high 16 bits and user data in the low 16 bits.
    virtual void command_insert_breadcrumb(CommandBufferID p_cmd_buffer, uint32_t p_data) = 0;
    // begin_segment and end_segment bracket a frame's work, given its frame index and the number
    // of frames drawn.
    virtual void begin_segment(uint32_t p_frame_index, uint32_t p_frames_drawn) = 0;
    virtual void end_segment() = 0;
    // Takes the plain ID, so any typed handle can be passed; p_type says which kind it is.
    virtual void set_object_name(ObjectType p_type, ID p_driver_id, const String &p_name) = 0;
    // Returns the API's own handle for the object, chosen by p_type, as a uint64_t.
    virtual uint64_t get_resource_native_handle(DriverResource p_type, ID p_driver_id) = 0;

    /* Queries about the device */

    virtual uint64_t get_total_memory_used() = 0;
    virtual uint64_t get_lazily_memory_used() = 0;
    // Returns the value of p_limit as a uint64_t.
    virtual uint64_t limit_get(Limit p_limit) = 0;
    // What differs between APIs in how the device drives them; a driver overrides the
    // traits it answers differently from the defaults.
    virtual uint64_t api_trait_get(ApiTrait p_trait);
    virtual bool has_feature(Features p_feature) = 0;
    virtual const MultiviewCapabilities &get_multiview_capabilities() = 0;
    virtual const FragmentShadingRateCapabilities &get_fragment_shading_rate_capabilities() = 0;
    virtual const FragmentDensityMapCapabilities &get_fragment_density_map_capabilities() = 0;
    virtual String get_api_name() const = 0;
    virtual String get_api_version() const = 0;
    virtual String get_pipeline_cache_uuid() const = 0;
    virtual const Capabilities &get_capabilities() const = 0;
    virtual const RenderingShaderContainerFormat &get_shader_container_format() const = 0;
    virtual bool is_composite_alpha_supported(CommandQueueID p_queue) const = 0;

    // Only the Object base is torn down here: a driver frees its own objects in its
    // own destructor.
    virtual ~RenderingDeviceDriver();
};

using RDD = RenderingDeviceDriver;
