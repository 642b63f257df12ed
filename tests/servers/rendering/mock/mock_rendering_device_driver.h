/*
 * Declares a RenderingDeviceDriver that overrides the full driver interface with a test double. It
 * keeps a private table from a 64-bit id to a HandleInfo (kind, owning pool, size), with next_id
 * starting at 1, and the public leaked_handles, live_handle_count and is_live report on handles by
 * kind and id. Activity lands in public vectors: text lines in calls, barrier arguments in
 * barrier_calls held in owning vectors, and contract breaches in errors. Public maps, counters and
 * capability structs hold the values for its queries about itself, and fail_next_create holds one
 * flag per HandleKind.
 */
#pragma once

#include "servers/rendering/rendering_device_driver.h"

#include <cstdarg>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// A driver without a GPU for tests and benchmarks: hands out handles, checks that each
// is freed once and by its own kind, and logs every call in a readable form
// ("command_copy_buffer(cb1, 5, 6, [0 0 16])"). Traits, limits, features and
// capabilities are settable.
class MockRenderingDeviceDriver : public RenderingDeviceDriver {
public:
    // One tag per family of resource the mock hands out. HANDLE_MAX is not a family but the count
    // of the ones above it. It sizes fail_next_create and is the default kind of an unset
    // HandleInfo.
    enum HandleKind {
        HANDLE_BUFFER,
        HANDLE_TEXTURE,
        HANDLE_SAMPLER,
        HANDLE_VERTEX_FORMAT,
        HANDLE_COMMAND_QUEUE,
        HANDLE_COMMAND_POOL,
        HANDLE_COMMAND_BUFFER,
        HANDLE_FENCE,
        HANDLE_SEMAPHORE,
        HANDLE_SWAP_CHAIN,
        HANDLE_FRAMEBUFFER,
        HANDLE_RENDER_PASS,
        HANDLE_SHADER,
        HANDLE_UNIFORM_SET,
        HANDLE_PIPELINE,
        HANDLE_QUERY_POOL,
        // Must stay last. Its value, 16 here, is the number of kinds above it and the length of
        // fail_next_create, so a new kind goes above this line or it gets no failure flag.
        HANDLE_MAX,
    };

    // Holds one barrier call in std::vector members, which own their elements, unlike the
    // VectorView parameters of command_pipeline_barrier. What is stored here does not depend on
    // the caller's arrays staying alive.
    struct BarrierCall {
        // Raw id rather than a CommandBufferID, 0 until set, the same unset value HandleInfo uses.
        uint64_t command_buffer = 0;
        // Stage masks are held as plain 64-bit numbers rather than BitField<PipelineStageBits>, so
        // a test compares them against the raw bit values.
        uint64_t src_stages = 0;
        uint64_t dst_stages = 0;
        std::vector<MemoryAccessBarrier> memory_barriers;
        std::vector<BufferBarrier> buffer_barriers;
        std::vector<TextureBarrier> texture_barriers;
    };

    // Every call in order, when logging is on (the default).
    std::vector<std::string> calls;
    // Pipeline barriers, structured.
    std::vector<BarrierCall> barrier_calls;
    // Contract breaches: double frees, frees of the wrong kind, use of dead handles.
    std::vector<std::string> errors;
    // Plain 64-bit counter, zero at construction.
    uint64_t call_count = 0;

    // Answers.
    std::map<uint32_t, uint64_t> traits;
    // Keyed by a 32-bit number like traits; std::map keeps the entries ordered by that key, and
    // find on an absent key returns end() without inserting.
    std::map<uint32_t, uint64_t> limits;
    // Holds one bool per key, so a feature left out of the map is told apart from one set to false
    // only by looking the key up.
    std::map<uint32_t, bool> features;
    // The capability structs are public, so a test can set any member directly; they live exactly
    // as long as the driver, which bounds any reference to them that the const-reference getters
    // hand out.
    Capabilities capabilities;
    MultiviewCapabilities multiview_capabilities;
    FragmentShadingRateCapabilities fragment_shading_rate_capabilities;
    FragmentDensityMapCapabilities fragment_density_map_capabilities;
    // Typed to match uniform_sets_get_dynamic_offsets, which returns 32 bits, while
    // vertex_buffer_dynamic_offsets below is 64 bits to match buffer_get_dynamic_offsets and
    // command_render_bind_vertex_buffers.
    uint32_t uniform_set_dynamic_offsets = 0;
    uint64_t vertex_buffer_dynamic_offsets = 0;
    // Same 64-bit type as get_total_memory_used returns; zero until a test sets it.
    uint64_t total_memory_used = 0;
    // Failure injection: the next creation of this kind returns a null handle.
    bool fail_next_create[HANDLE_MAX] = {};

    MockRenderingDeviceDriver();
    // The base destructor is virtual, as override requires, so deleting the mock through a
    // RenderingDeviceDriver pointer runs this one.
    ~MockRenderingDeviceDriver() override;

    // Only flips the private flag. Entries already in calls stay, and turning logging back on does
    // not restore what was skipped.
    void set_logging(bool p_enabled) { logging = p_enabled; }
    void clear_log();
    // Handles created and not freed, as "kind id" texts.
    std::vector<std::string> leaked_handles() const;
    size_t live_handle_count(HandleKind p_kind) const;
    bool is_live(HandleKind p_kind, uint64_t p_id) const;
    // The calls whose text starts with p_prefix, in order.
    std::vector<std::string> calls_starting_with(const std::string &p_prefix) const;

    Error initialize(uint32_t p_device_index, uint32_t p_frame_count) override;

    // Overrides must match the base signatures exactly, so a change in RenderingDeviceDriver needs
    // the same change here or the override keyword stops the build.
    BufferID buffer_create(uint64_t p_size, BitField<BufferUsageBits> p_usage, MemoryAllocationType p_allocation_type,
                           uint64_t p_frames_drawn) override;
    bool buffer_set_texel_format(BufferID p_buffer, DataFormat p_format) override;
    void buffer_free(BufferID p_buffer) override;
    uint64_t buffer_get_allocation_size(BufferID p_buffer) override;
    // Hands out a raw byte pointer. It stays usable only while the storage behind it is neither
    // freed nor reallocated, so buffer_unmap or buffer_free should come before that storage
    // changes.
    uint8_t *buffer_map(BufferID p_buffer) override;
    void buffer_unmap(BufferID p_buffer) override;
    uint8_t *buffer_persistent_map_advance(BufferID p_buffer, uint64_t p_frames_drawn) override;
    uint64_t buffer_get_dynamic_offsets(Span<BufferID> p_buffers) override;
    void buffer_flush(BufferID p_buffer) override;
    uint64_t buffer_get_device_address(BufferID p_buffer) override;

    TextureID texture_create(const TextureFormat &p_format, const TextureView &p_view) override;
    TextureID texture_create_from_extension(uint64_t p_native_texture, TextureType p_type, DataFormat p_format,
                                            uint32_t p_array_layers, bool p_depth_stencil, uint32_t p_mipmaps) override;
    TextureID texture_create_shared(TextureID p_original_texture, const TextureView &p_view) override;
    TextureID texture_create_shared_from_slice(TextureID p_original_texture, const TextureView &p_view,
                                               TextureSliceType p_slice_type, uint32_t p_layer, uint32_t p_layers,
                                               uint32_t p_mipmap, uint32_t p_mipmaps) override;
    void texture_free(TextureID p_texture) override;
    uint64_t texture_get_allocation_size(TextureID p_texture) override;
    // Fills the caller's layout through r_layout instead of returning it, so the caller owns the
    // struct.
    void texture_get_copyable_layout(TextureID p_texture, const TextureSubresource &p_subresource,
                                     TextureCopyableLayout *r_layout) override;
    Vector<uint8_t> texture_get_data(TextureID p_texture, uint32_t p_layer) override;
    BitField<TextureUsageBits> texture_get_usages_supported_by_format(DataFormat p_format,
                                                                      bool p_cpu_readable) override;
    // Reports through r_raw_reinterpretation as well as the bool result, so a caller reads both.
    bool texture_can_make_shared_with_format(TextureID p_texture, DataFormat p_format,
                                             bool &r_raw_reinterpretation) override;

    SamplerID sampler_create(const SamplerState &p_state) override;
    void sampler_free(SamplerID p_sampler) override;
    bool sampler_is_format_supported_for_filter(DataFormat p_format, SamplerFilter p_filter) override;
    VertexFormatID vertex_format_create(Span<VertexAttribute> p_vertex_attribs,
                                        const HashMap<uint32_t, VertexAttributeBinding> &p_bindings) override;
    void vertex_format_free(VertexFormatID p_vertex_format) override;

    // Each VectorView parameter only views the caller's array. The matching vectors in BarrierCall
    // are what can outlive this call.
    void command_pipeline_barrier(CommandBufferID p_cmd_buffer, BitField<PipelineStageBits> p_src_stages,
                                  BitField<PipelineStageBits> p_dst_stages,
                                  VectorView<MemoryAccessBarrier> p_memory_barriers,
                                  VectorView<BufferBarrier> p_buffer_barriers,
                                  VectorView<TextureBarrier> p_texture_barriers) override;

    // Fences and semaphores are separate HandleKinds, so their ids cannot be swapped without the
    // kinds differing.
    FenceID fence_create() override;
    Error fence_wait(FenceID p_fence) override;
    void fence_free(FenceID p_fence) override;
    SemaphoreID semaphore_create() override;
    void semaphore_free(SemaphoreID p_semaphore) override;

    // Default arguments on a virtual function bind to the static type. A call through a
    // RenderingDeviceDriver pointer uses the base's default for p_surface, not this 0.
    CommandQueueFamilyID command_queue_family_get(BitField<CommandQueueFamilyBits> p_cmd_queue_family_bits,
                                                  uint64_t p_surface = 0) override;
    // Same static binding as above: through a base pointer, p_identify_as_main_queue takes the
    // base's default, not this false.
    CommandQueueID command_queue_create(CommandQueueFamilyID p_cmd_queue_family,
                                        bool p_identify_as_main_queue = false) override;
    // Takes wait semaphores, command buffers, signal semaphores, a fence and swap chains in one
    // call, all as views of the caller's arrays.
    Error command_queue_execute_and_present(CommandQueueID p_cmd_queue, VectorView<SemaphoreID> p_wait_semaphores,
                                            VectorView<CommandBufferID> p_cmd_buffers,
                                            VectorView<SemaphoreID> p_cmd_semaphores, FenceID p_cmd_fence,
                                            VectorView<SwapChainID> p_swap_chains) override;
    void command_queue_free(CommandQueueID p_cmd_queue) override;

    CommandPoolID command_pool_create(CommandQueueFamilyID p_cmd_queue_family,
                                      CommandBufferType p_cmd_buffer_type) override;
    bool command_pool_reset(CommandPoolID p_cmd_pool) override;
    void command_pool_free(CommandPoolID p_cmd_pool) override;
    // Created from a pool; HandleInfo::owner has a slot for the pool id of a command buffer.
    CommandBufferID command_buffer_create(CommandPoolID p_cmd_pool) override;
    bool command_buffer_begin(CommandBufferID p_cmd_buffer) override;
    bool command_buffer_begin_secondary(CommandBufferID p_cmd_buffer, RenderPassID p_render_pass, uint32_t p_subpass,
                                        FramebufferID p_framebuffer) override;
    void command_buffer_end(CommandBufferID p_cmd_buffer) override;
    void command_buffer_execute_secondary(CommandBufferID p_cmd_buffer,
                                          VectorView<CommandBufferID> p_secondary_cmd_buffers) override;

    SwapChainID swap_chain_create(uint64_t p_surface) override;
    Error swap_chain_resize(CommandQueueID p_cmd_queue, SwapChainID p_swap_chain,
                            uint32_t p_desired_framebuffer_count) override;
    // Reports a needed resize through r_resize_required by reference alongside the returned
    // framebuffer.
    FramebufferID swap_chain_acquire_framebuffer(CommandQueueID p_cmd_queue, SwapChainID p_swap_chain,
                                                 bool &r_resize_required) override;
    RenderPassID swap_chain_get_render_pass(SwapChainID p_swap_chain) override;
    int swap_chain_get_pre_rotation_degrees(SwapChainID p_swap_chain) override;
    DataFormat swap_chain_get_format(SwapChainID p_swap_chain) override;
    void swap_chain_set_max_fps(SwapChainID p_swap_chain, int p_max_fps) override;
    void swap_chain_free(SwapChainID p_swap_chain) override;

    FramebufferID framebuffer_create(RenderPassID p_render_pass, VectorView<TextureID> p_attachments, uint32_t p_width,
                                     uint32_t p_height) override;
    void framebuffer_free(FramebufferID p_framebuffer) override;

    // Takes the container by Ref and the immutable samplers by const reference, so neither is
    // owned by this call.
    ShaderID shader_create_from_container(const Ref<RenderingShaderContainer> &p_shader_container,
                                          const Vector<ImmutableSampler> &p_immutable_samplers) override;
    void shader_free(ShaderID p_shader) override;
    void shader_destroy_modules(ShaderID p_shader) override;

    UniformSetID uniform_set_create(VectorView<BoundUniform> p_uniforms, ShaderID p_shader, uint32_t p_set_index,
                                    int p_linear_pool_index) override;
    void linear_uniform_set_pools_reset(int p_linear_pool_index) override;
    void uniform_set_free(UniformSetID p_uniform_set) override;
    // A const member: inside it, _log, which is not const, cannot be called and calls cannot be
    // appended to without casting away const, since no shown member is mutable.
    bool uniform_sets_have_linear_pools() const override;
    // Also const, so the same limit holds: it can read uniform_set_dynamic_offsets but not log or
    // change state without casting away const.
    uint32_t uniform_sets_get_dynamic_offsets(VectorView<UniformSetID> p_uniform_sets, ShaderID p_shader,
                                              uint32_t p_first_set_index, uint32_t p_set_count) const override;
    void command_uniform_set_prepare_for_use(CommandBufferID p_cmd_buffer, UniformSetID p_uniform_set,
                                             ShaderID p_shader, uint32_t p_set_index) override;

    void command_clear_buffer(CommandBufferID p_cmd_buffer, BufferID p_buffer, uint64_t p_offset,
                              uint64_t p_size) override;
    void command_copy_buffer(CommandBufferID p_cmd_buffer, BufferID p_src_buffer, BufferID p_dst_buffer,
                             VectorView<BufferCopyRegion> p_regions) override;
    void command_copy_texture(CommandBufferID p_cmd_buffer, TextureID p_src_texture, TextureLayout p_src_texture_layout,
                              TextureID p_dst_texture, TextureLayout p_dst_texture_layout,
                              VectorView<TextureCopyRegion> p_regions) override;
    void command_resolve_texture(CommandBufferID p_cmd_buffer, TextureID p_src_texture,
                                 TextureLayout p_src_texture_layout, uint32_t p_src_layer, uint32_t p_src_mipmap,
                                 TextureID p_dst_texture, TextureLayout p_dst_texture_layout, uint32_t p_dst_layer,
                                 uint32_t p_dst_mipmap) override;
    void command_clear_color_texture(CommandBufferID p_cmd_buffer, TextureID p_texture, TextureLayout p_texture_layout,
                                     const Color &p_color, const TextureSubresourceRange &p_subresources) override;
    void command_clear_depth_stencil_texture(CommandBufferID p_cmd_buffer, TextureID p_texture,
                                             TextureLayout p_texture_layout, float p_depth, uint8_t p_stencil,
                                             const TextureSubresourceRange &p_subresources) override;
    void command_copy_buffer_to_texture(CommandBufferID p_cmd_buffer, BufferID p_src_buffer, TextureID p_dst_texture,
                                        TextureLayout p_dst_texture_layout,
                                        VectorView<BufferTextureCopyRegion> p_regions) override;
    void command_copy_texture_to_buffer(CommandBufferID p_cmd_buffer, TextureID p_src_texture,
                                        TextureLayout p_src_texture_layout, BufferID p_dst_buffer,
                                        VectorView<BufferTextureCopyRegion> p_regions) override;

    // Pipelines share one kind, HANDLE_PIPELINE, whether made by render_pipeline_create or
    // compute_pipeline_create, so pipeline_free serves both.
    void pipeline_free(PipelineID p_pipeline) override;
    void command_bind_push_constants(CommandBufferID p_cmd_buffer, ShaderID p_shader, uint32_t p_first_index,
                                     VectorView<uint32_t> p_data) override;
    // Takes the serialized data by const reference. The private pipeline_cache member is a
    // separate std::vector<uint8_t>.
    bool pipeline_cache_create(const Vector<uint8_t> &p_data) override;
    void pipeline_cache_free() override;
    size_t pipeline_cache_query_size() override;
    Vector<uint8_t> pipeline_cache_serialize() override;

    RenderPassID render_pass_create(VectorView<Attachment> p_attachments, VectorView<Subpass> p_subpasses,
                                    VectorView<SubpassDependency> p_subpass_dependencies, uint32_t p_view_count,
                                    AttachmentReference p_fragment_density_map_attachment) override;
    void render_pass_free(RenderPassID p_render_pass) override;
    void command_begin_render_pass(CommandBufferID p_cmd_buffer, RenderPassID p_render_pass,
                                   FramebufferID p_framebuffer, CommandBufferType p_cmd_buffer_type,
                                   const Rect2i &p_rect, VectorView<RenderPassClearValue> p_clear_values) override;
    void command_end_render_pass(CommandBufferID p_cmd_buffer) override;
    void command_next_render_subpass(CommandBufferID p_cmd_buffer, CommandBufferType p_cmd_buffer_type) override;
    void command_render_set_viewport(CommandBufferID p_cmd_buffer, VectorView<Rect2i> p_viewports) override;
    void command_render_set_scissor(CommandBufferID p_cmd_buffer, VectorView<Rect2i> p_scissors) override;
    void command_render_clear_attachments(CommandBufferID p_cmd_buffer, VectorView<AttachmentClear> p_attachment_clears,
                                          VectorView<Rect2i> p_rects) override;
    void command_bind_render_pipeline(CommandBufferID p_cmd_buffer, PipelineID p_pipeline) override;
    void command_bind_render_uniform_sets(CommandBufferID p_cmd_buffer, VectorView<UniformSetID> p_uniform_sets,
                                          ShaderID p_shader, uint32_t p_first_set_index, uint32_t p_set_count,
                                          uint32_t p_dynamic_offsets) override;
    void command_render_draw(CommandBufferID p_cmd_buffer, uint32_t p_vertex_count, uint32_t p_instance_count,
                             uint32_t p_base_vertex, uint32_t p_first_instance) override;
    void command_render_draw_indexed(CommandBufferID p_cmd_buffer, uint32_t p_index_count, uint32_t p_instance_count,
                                     uint32_t p_first_index, int32_t p_vertex_offset,
                                     uint32_t p_first_instance) override;
    void command_render_draw_indexed_indirect(CommandBufferID p_cmd_buffer, BufferID p_indirect_buffer,
                                              uint64_t p_offset, uint32_t p_draw_count, uint32_t p_stride) override;
    void command_render_draw_indexed_indirect_count(CommandBufferID p_cmd_buffer, BufferID p_indirect_buffer,
                                                    uint64_t p_offset, BufferID p_count_buffer,
                                                    uint64_t p_count_buffer_offset, uint32_t p_max_draw_count,
                                                    uint32_t p_stride) override;
    void command_render_draw_indirect(CommandBufferID p_cmd_buffer, BufferID p_indirect_buffer, uint64_t p_offset,
                                      uint32_t p_draw_count, uint32_t p_stride) override;
    void command_render_draw_indirect_count(CommandBufferID p_cmd_buffer, BufferID p_indirect_buffer, uint64_t p_offset,
                                            BufferID p_count_buffer, uint64_t p_count_buffer_offset,
                                            uint32_t p_max_draw_count, uint32_t p_stride) override;
    // Raw pointer arrays with a separate count, unlike the VectorView parameters elsewhere. The
    // caller must supply p_binding_count entries in both p_buffers and p_offsets.
    void command_render_bind_vertex_buffers(CommandBufferID p_cmd_buffer, uint32_t p_binding_count,
                                            const BufferID *p_buffers, const uint64_t *p_offsets,
                                            uint64_t p_dynamic_offsets) override;
    void command_render_bind_index_buffer(CommandBufferID p_cmd_buffer, BufferID p_buffer, IndexBufferFormat p_format,
                                          uint64_t p_offset) override;
    void command_render_set_blend_constants(CommandBufferID p_cmd_buffer, const Color &p_constants) override;
    void command_render_set_line_width(CommandBufferID p_cmd_buffer, float p_width) override;
    PipelineID render_pipeline_create(ShaderID p_shader, VertexFormatID p_vertex_format,
                                      RenderPrimitive p_render_primitive,
                                      PipelineRasterizationState p_rasterization_state,
                                      PipelineMultisampleState p_multisample_state,
                                      PipelineDepthStencilState p_depth_stencil_state,
                                      PipelineColorBlendState p_blend_state, VectorView<int32_t> p_color_attachments,
                                      BitField<PipelineDynamicStateFlags> p_dynamic_state, RenderPassID p_render_pass,
                                      uint32_t p_render_subpass,
                                      VectorView<PipelineSpecializationConstant> p_specialization_constants) override;

    void command_bind_compute_pipeline(CommandBufferID p_cmd_buffer, PipelineID p_pipeline) override;
    void command_bind_compute_uniform_sets(CommandBufferID p_cmd_buffer, VectorView<UniformSetID> p_uniform_sets,
                                           ShaderID p_shader, uint32_t p_first_set_index, uint32_t p_set_count,
                                           uint32_t p_dynamic_offsets) override;
    void command_compute_dispatch(CommandBufferID p_cmd_buffer, uint32_t p_x_groups, uint32_t p_y_groups,
                                  uint32_t p_z_groups) override;
    void command_compute_dispatch_indirect(CommandBufferID p_cmd_buffer, BufferID p_indirect_buffer,
                                           uint64_t p_offset) override;
    PipelineID compute_pipeline_create(ShaderID p_shader,
                                       VectorView<PipelineSpecializationConstant> p_specialization_constants) override;

    QueryPoolID timestamp_query_pool_create(uint32_t p_query_count) override;
    void timestamp_query_pool_free(QueryPoolID p_pool_id) override;
    // Writes through the raw r_results pointer, so the caller's array must have room for
    // p_query_count values.
    void timestamp_query_pool_get_results(QueryPoolID p_pool_id, uint32_t p_query_count, uint64_t *r_results) override;
    uint64_t timestamp_query_result_to_time(uint64_t p_result) override;
    void command_timestamp_query_pool_reset(CommandBufferID p_cmd_buffer, QueryPoolID p_pool_id,
                                            uint32_t p_query_count) override;
    void command_timestamp_write(CommandBufferID p_cmd_buffer, QueryPoolID p_pool_id, uint32_t p_index) override;
    // p_label_name is a raw C string that only lives as long as the caller keeps it.
    void command_begin_label(CommandBufferID p_cmd_buffer, const char *p_label_name, const Color &p_color) override;
    void command_end_label(CommandBufferID p_cmd_buffer) override;
    void command_insert_breadcrumb(CommandBufferID p_cmd_buffer, uint32_t p_data) override;
    void begin_segment(uint32_t p_frame_index, uint32_t p_frames_drawn) override;
    void end_segment() override;
    // Takes the generic ID with an ObjectType, not a typed handle.
    void set_object_name(ObjectType p_type, ID p_driver_id, const String &p_name) override;
    uint64_t get_resource_native_handle(DriverResource p_type, ID p_driver_id) override;

    uint64_t get_total_memory_used() override;
    uint64_t get_lazily_memory_used() override;
    uint64_t limit_get(Limit p_limit) override;
    uint64_t api_trait_get(ApiTrait p_trait) override;
    bool has_feature(Features p_feature) override;
    const MultiviewCapabilities &get_multiview_capabilities() override;
    const FragmentShadingRateCapabilities &get_fragment_shading_rate_capabilities() override;
    const FragmentDensityMapCapabilities &get_fragment_density_map_capabilities() override;
    // The getters from here down are const, so, as with uniform_sets_get_dynamic_offsets, none can
    // log or touch state without casting away const.
    String get_api_name() const override;
    String get_api_version() const override;
    String get_pipeline_cache_uuid() const override;
    // Returns a const reference; the public capabilities field has the same type, and a reference
    // to it stays valid for the driver's lifetime.
    const Capabilities &get_capabilities() const override;
    const RenderingShaderContainerFormat &get_shader_container_format() const override;
    bool is_composite_alpha_supported(CommandQueueID p_queue) const override;

private:
    // A default-built entry, such as std::unordered_map::operator[] inserts for an absent key,
    // carries kind HANDLE_MAX and so matches no real kind.
    struct HandleInfo {
        HandleKind kind = HANDLE_MAX;
        uint64_t owner = 0; // The pool of a command buffer.
        // Zero when not given, the same as _create's default for p_size.
        uint64_t size = 0;
    };

    // True by default, so calls fills from the first call unless set_logging(false) runs first.
    bool logging = true;
    // Starts at 1, leaving 0, the unset value of HandleInfo::owner and
    // BarrierCall::command_buffer, free.
    uint64_t next_id = 1;
    // The key is the id alone, so one id maps to exactly one HandleInfo and cannot be live under
    // two kinds at once.
    std::unordered_map<uint64_t, HandleInfo> live_handles;
    // std::vector storage: any pointer into it becomes invalid when it reallocates or is cleared.
    std::vector<uint8_t> mapped_memory;
    std::vector<uint8_t> pipeline_cache;

    // C-style variadic through <cstdarg>. The compiler does not check the arguments against
    // p_format here, so each must match its conversion, for example a uint64_t with a 64-bit
    // specifier.
    void _log(const char *p_format, ...);
    // Defaults of 0 for owner and size match HandleInfo's member defaults, so a kind with no pool
    // or size gets the same zeros as a fresh entry.
    uint64_t _create(HandleKind p_kind, uint64_t p_owner = 0, uint64_t p_size = 0);
    // Takes the expected kind and an operation name as a C string along with the id; the string
    // must outlive the call.
    void _free(HandleKind p_kind, uint64_t p_id, const char *p_operation);
    // Same parameters as _free, minus the freeing: kind, id and the name of the calling operation.
    void _check_live(HandleKind p_kind, uint64_t p_id, const char *p_operation);
};
