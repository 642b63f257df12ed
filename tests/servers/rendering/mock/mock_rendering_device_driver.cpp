#include "mock_rendering_device_driver.h"

#include <cinttypes>
#include <cstdio>

namespace mock_rdd {

// Indexed by HandleKind, so the order must follow that enum and the size is HANDLE_MAX. Messages
// and leak lists turn kinds into words through it.
const char *const HANDLE_KIND_NAMES[MockRenderingDeviceDriver::HANDLE_MAX] = {
    "buffer",         "texture",     "sampler",   "vertex_format", "command_queue", "command_pool",
    "command_buffer", "fence",       "semaphore", "swap_chain",    "framebuffer",   "render_pass",
    "shader",         "uniform_set", "pipeline",  "query_pool",
};

// Formats a subresource range such as "[aspect 1 mip 0+1 layer 0+6]". snprintf truncates rather
// than overruns the 96-byte buffer.
std::string range_text(const RDD::TextureSubresourceRange &p_range) {
    char text[96];
    snprintf(text, sizeof(text), "[aspect %" PRIu64 " mip %u+%u layer %u+%u]", p_range.aspect, p_range.base_mipmap,
             p_range.mipmap_count, p_range.base_layer, p_range.layer_count);
    return text;
}

// Formats a rectangle as position then size, for example "[0 0 1280 720]".
std::string rect_text(const Rect2i &p_rect) {
    char text[64];
    snprintf(text, sizeof(text), "[%d %d %d %d]", p_rect.position.x, p_rect.position.y, p_rect.size.x, p_rect.size.y);
    return text;
}

} // namespace mock_rdd

// Reports itself as a Vulkan 1.3 device, so callers that branch on device family take the Vulkan
// path.
MockRenderingDeviceDriver::MockRenderingDeviceDriver() {
    capabilities.device_family = DEVICE_VULKAN;
    capabilities.version_major = 1;
    capabilities.version_minor = 3;
}

MockRenderingDeviceDriver::~MockRenderingDeviceDriver() {}

// Clears only the recorded call text and barrier records. Live handles, errors and call_count are
// kept, so leak and misuse checks span a whole test.
void MockRenderingDeviceDriver::clear_log() {
    calls.clear();
    barrier_calls.clear();
}

// Gives one "kind id" string per handle still live, for example "texture 7". Iteration over the
// unordered map leaves the order unspecified, so tests should compare contents rather than
// positions.
std::vector<std::string> MockRenderingDeviceDriver::leaked_handles() const {
    std::vector<std::string> leaks;
    for (const std::pair<const uint64_t, HandleInfo> &entry : live_handles) {
        leaks.push_back(std::string(mock_rdd::HANDLE_KIND_NAMES[entry.second.kind]) + " " +
                        std::to_string(entry.first));
    }
    return leaks;
}

// Counts live handles of one kind by scanning every entry.
size_t MockRenderingDeviceDriver::live_handle_count(HandleKind p_kind) const {
    size_t count = 0;
    for (const std::pair<const uint64_t, HandleInfo> &entry : live_handles) {
        count += entry.second.kind == p_kind ? 1 : 0;
    }
    return count;
}

// A handle counts as live only when its id is present and recorded with the same kind. A freed id,
// or a buffer id checked as a texture, both give false.
bool MockRenderingDeviceDriver::is_live(HandleKind p_kind, uint64_t p_id) const {
    std::unordered_map<uint64_t, HandleInfo>::const_iterator it = live_handles.find(p_id);
    return it != live_handles.end() && it->second.kind == p_kind;
}

// Returns the logged calls whose text begins with the prefix, in log order. compare(0, n, prefix)
// gives non-zero for calls shorter than the prefix, so those are skipped.
std::vector<std::string> MockRenderingDeviceDriver::calls_starting_with(const std::string &p_prefix) const {
    std::vector<std::string> found;
    for (const std::string &call : calls) {
        if (call.compare(0, p_prefix.size(), p_prefix) == 0) {
            found.push_back(call);
        }
    }
    return found;
}

// call_count rises even with logging off, so tests can still see that calls happened. Text longer
// than 511 characters is truncated by vsnprintf.
void MockRenderingDeviceDriver::_log(const char *p_format, ...) {
    call_count++;
    if (!logging) {
        return;
    }
    char text[512];
    va_list args;
    va_start(args, p_format);
    vsnprintf(text, sizeof(text), p_format, args);
    va_end(args);
    calls.emplace_back(text);
}

// fail_next_create is one-shot per kind. The next create of that kind returns id 0 and clears the
// flag without taking an id, so later ids stay consecutive. Ids come from next_id and are never
// reused, so a stale id cannot match a newer handle.
uint64_t MockRenderingDeviceDriver::_create(HandleKind p_kind, uint64_t p_owner, uint64_t p_size) {
    if (fail_next_create[p_kind]) {
        fail_next_create[p_kind] = false;
        return 0;
    }
    const uint64_t id = next_id++;
    HandleInfo info;
    info.kind = p_kind;
    info.owner = p_owner;
    info.size = p_size;
    live_handles[id] = info;
    return id;
}

// An unknown id is reported as a likely double free. A kind mismatch is reported and the handle is
// left live, so it still appears among the leaks.
void MockRenderingDeviceDriver::_free(HandleKind p_kind, uint64_t p_id, const char *p_operation) {
    std::unordered_map<uint64_t, HandleInfo>::iterator it = live_handles.find(p_id);
    if (it == live_handles.end()) {
        errors.push_back(std::string(p_operation) + ": " + std::to_string(p_id) + " is not live (double free?)");
        return;
    }
    if (it->second.kind != p_kind) {
        errors.push_back(std::string(p_operation) + ": " + std::to_string(p_id) + " is a " +
                         mock_rdd::HANDLE_KIND_NAMES[it->second.kind]);
        return;
    }
    live_handles.erase(it);
}

// Only records an error; the calling operation goes on as if the handle were valid.
void MockRenderingDeviceDriver::_check_live(HandleKind p_kind, uint64_t p_id, const char *p_operation) {
    if (!is_live(p_kind, p_id)) {
        errors.push_back(std::string(p_operation) + ": " + std::to_string(p_id) + " is not a live " +
                         mock_rdd::HANDLE_KIND_NAMES[p_kind]);
    }
}

/* Device */

Error MockRenderingDeviceDriver::initialize(uint32_t p_device_index, uint32_t p_frame_count) {
    // Succeeds for any device index and frame count.
    _log("initialize(%u, %u)", p_device_index, p_frame_count);
    return OK;
}

/* Buffers */

RDD::BufferID MockRenderingDeviceDriver::buffer_create(uint64_t p_size, BitField<BufferUsageBits> p_usage,
                                                       MemoryAllocationType p_allocation_type, uint64_t) {
    // The handle stores p_size so buffer_get_allocation_size and buffer_map can report it back.
    const uint64_t id = _create(HANDLE_BUFFER, 0, p_size);
    _log("buffer_create(%" PRIu64 ", 0x%" PRIx64 ", %d) -> %" PRIu64, p_size, uint64_t(int64_t(p_usage)),
         int(p_allocation_type), id);
    return BufferID(id);
}

bool MockRenderingDeviceDriver::buffer_set_texel_format(BufferID p_buffer, DataFormat p_format) {
    _check_live(HANDLE_BUFFER, p_buffer.id, "buffer_set_texel_format");
    _log("buffer_set_texel_format(%" PRIu64 ", %d)", p_buffer.id, int(p_format));
    return true;
}

void MockRenderingDeviceDriver::buffer_free(BufferID p_buffer) {
    _log("buffer_free(%" PRIu64 ")", p_buffer.id);
    // The call is logged before the free is checked, so a double free still appears in the call
    // log as well as in errors.
    _free(HANDLE_BUFFER, p_buffer.id, "buffer_free");
}

// Returns 0 for an id that is not live, so mapping such a buffer yields an empty region.
uint64_t MockRenderingDeviceDriver::buffer_get_allocation_size(BufferID p_buffer) {
    std::unordered_map<uint64_t, HandleInfo>::iterator it = live_handles.find(p_buffer.id);
    return it != live_handles.end() ? it->second.size : 0;
}

uint8_t *MockRenderingDeviceDriver::buffer_map(BufferID p_buffer) {
    _check_live(HANDLE_BUFFER, p_buffer.id, "buffer_map");
    _log("buffer_map(%" PRIu64 ")", p_buffer.id);
    // All mappings share one vector that is refilled with zeros at the buffer's size. A later map
    // or advance replaces its contents and may move it, so only the newest pointer should be used.
    mapped_memory.assign(size_t(buffer_get_allocation_size(p_buffer)), 0);
    return mapped_memory.data();
}

void MockRenderingDeviceDriver::buffer_unmap(BufferID p_buffer) {
    _log("buffer_unmap(%" PRIu64 ")", p_buffer.id);
}

uint8_t *MockRenderingDeviceDriver::buffer_persistent_map_advance(BufferID p_buffer, uint64_t p_frames_drawn) {
    _log("buffer_persistent_map_advance(%" PRIu64 ", %" PRIu64 ")", p_buffer.id, p_frames_drawn);
    // Returns a fresh zeroed region of the buffer's size on each call, like buffer_map but without
    // a liveness check.
    mapped_memory.assign(size_t(buffer_get_allocation_size(p_buffer)), 0);
    return mapped_memory.data();
}

uint64_t MockRenderingDeviceDriver::buffer_get_dynamic_offsets(Span<BufferID> p_buffers) {
    _log("buffer_get_dynamic_offsets(%" PRIu64 " buffers)", p_buffers.size());
    // Ignores the buffers passed in and returns whatever the test put in
    // vertex_buffer_dynamic_offsets.
    return vertex_buffer_dynamic_offsets;
}

void MockRenderingDeviceDriver::buffer_flush(BufferID p_buffer) {
    _log("buffer_flush(%" PRIu64 ")", p_buffer.id);
}

uint64_t MockRenderingDeviceDriver::buffer_get_device_address(BufferID p_buffer) {
    // Shifting the id left by 16 gives distinct, non-zero addresses for distinct ids, for example
    // id 3 becomes 0x30000.
    return p_buffer.id << 16;
}

/* Textures */

RDD::TextureID MockRenderingDeviceDriver::texture_create(const TextureFormat &p_format, const TextureView &) {
    // The size covers every mip level for one layer, with at least one mip, and is then multiplied
    // by the layer count (at least 1). A 4-layer texture therefore reports four times the
    // single-layer size.
    const uint64_t size = RenderingDeviceCommons::get_image_format_required_size(
        p_format.format, p_format.width, p_format.height, p_format.depth, MAX(1u, p_format.mipmaps));
    const uint64_t id = _create(HANDLE_TEXTURE, 0, size * MAX(1u, p_format.array_layers));
    _log("texture_create(%d, %ux%ux%u) -> %" PRIu64, int(p_format.format), p_format.width, p_format.height,
         p_format.depth, id);
    return TextureID(id);
}

RDD::TextureID MockRenderingDeviceDriver::texture_create_from_extension(uint64_t p_native_texture, TextureType,
                                                                        DataFormat p_format, uint32_t, bool, uint32_t) {
    // No owner or size is passed, so this handle carries whatever defaults _create uses.
    const uint64_t id = _create(HANDLE_TEXTURE);
    _log("texture_create_from_extension(%" PRIu64 ", %d) -> %" PRIu64, p_native_texture, int(p_format), id);
    return TextureID(id);
}

RDD::TextureID MockRenderingDeviceDriver::texture_create_shared(TextureID p_original_texture, const TextureView &) {
    // The view is a separate handle. Freeing the original does not free it, and each needs its own
    // texture_free.
    _check_live(HANDLE_TEXTURE, p_original_texture.id, "texture_create_shared");
    const uint64_t id = _create(HANDLE_TEXTURE);
    _log("texture_create_shared(%" PRIu64 ") -> %" PRIu64, p_original_texture.id, id);
    return TextureID(id);
}

RDD::TextureID MockRenderingDeviceDriver::texture_create_shared_from_slice(TextureID p_original_texture,
                                                                           const TextureView &, TextureSliceType,
                                                                           uint32_t p_layer, uint32_t p_layers,
                                                                           uint32_t p_mipmap, uint32_t p_mipmaps) {
    _check_live(HANDLE_TEXTURE, p_original_texture.id, "texture_create_shared_from_slice");
    const uint64_t id = _create(HANDLE_TEXTURE);
    _log("texture_create_shared_from_slice(%" PRIu64 ", layer %u+%u, mip %u+%u) -> %" PRIu64, p_original_texture.id,
         p_layer, p_layers, p_mipmap, p_mipmaps, id);
    return TextureID(id);
}

void MockRenderingDeviceDriver::texture_free(TextureID p_texture) {
    _log("texture_free(%" PRIu64 ")", p_texture.id);
    _free(HANDLE_TEXTURE, p_texture.id, "texture_free");
}

uint64_t MockRenderingDeviceDriver::texture_get_allocation_size(TextureID p_texture) {
    std::unordered_map<uint64_t, HandleInfo>::iterator it = live_handles.find(p_texture.id);
    return it != live_handles.end() ? it->second.size : 0;
}

void MockRenderingDeviceDriver::texture_get_copyable_layout(TextureID p_texture, const TextureSubresource &,
                                                            TextureCopyableLayout *r_layout) {
    // The layout is handed back value-initialized whatever the subresource.
    _check_live(HANDLE_TEXTURE, p_texture.id, "texture_get_copyable_layout");
    *r_layout = TextureCopyableLayout();
}

// Logged, but no texel data is returned.
Vector<uint8_t> MockRenderingDeviceDriver::texture_get_data(TextureID p_texture, uint32_t p_layer) {
    _log("texture_get_data(%" PRIu64 ", %u)", p_texture.id, p_layer);
    return Vector<uint8_t>();
}

// Claims every usage bit for any format, so format-support checks in callers always pass.
BitField<RDD::TextureUsageBits> MockRenderingDeviceDriver::texture_get_usages_supported_by_format(DataFormat, bool) {
    return BitField<TextureUsageBits>(INT64_MAX);
}

bool MockRenderingDeviceDriver::texture_can_make_shared_with_format(TextureID, DataFormat,
                                                                    bool &r_raw_reinterpretation) {
    // Every format is reported shareable without raw reinterpretation.
    r_raw_reinterpretation = false;
    return true;
}

/* Samplers and vertex formats */

RDD::SamplerID MockRenderingDeviceDriver::sampler_create(const SamplerState &) {
    const uint64_t id = _create(HANDLE_SAMPLER);
    _log("sampler_create() -> %" PRIu64, id);
    return SamplerID(id);
}

void MockRenderingDeviceDriver::sampler_free(SamplerID p_sampler) {
    _log("sampler_free(%" PRIu64 ")", p_sampler.id);
    _free(HANDLE_SAMPLER, p_sampler.id, "sampler_free");
}

bool MockRenderingDeviceDriver::sampler_is_format_supported_for_filter(DataFormat, SamplerFilter) {
    return true;
}

RDD::VertexFormatID MockRenderingDeviceDriver::vertex_format_create(Span<VertexAttribute> p_vertex_attribs,
                                                                    const HashMap<uint32_t, VertexAttributeBinding> &) {
    const uint64_t id = _create(HANDLE_VERTEX_FORMAT);
    _log("vertex_format_create(%" PRIu64 " attributes) -> %" PRIu64, p_vertex_attribs.size(), id);
    return VertexFormatID(id);
}

void MockRenderingDeviceDriver::vertex_format_free(VertexFormatID p_vertex_format) {
    _log("vertex_format_free(%" PRIu64 ")", p_vertex_format.id);
    _free(HANDLE_VERTEX_FORMAT, p_vertex_format.id, "vertex_format_free");
}

/* Barriers */

void MockRenderingDeviceDriver::command_pipeline_barrier(CommandBufferID p_cmd_buffer,
                                                         BitField<PipelineStageBits> p_src_stages,
                                                         BitField<PipelineStageBits> p_dst_stages,
                                                         VectorView<MemoryAccessBarrier> p_memory_barriers,
                                                         VectorView<BufferBarrier> p_buffer_barriers,
                                                         VectorView<TextureBarrier> p_texture_barriers) {
    // The text line is always counted. The structured copy below is kept only while logging is on,
    // so barrier_calls and calls stay in step.
    _log("command_pipeline_barrier(cb%" PRIu64 ", 0x%" PRIx64 ", 0x%" PRIx64 ", %u memory, %u buffer, %u texture)",
         p_cmd_buffer.id, uint64_t(int64_t(p_src_stages)), uint64_t(int64_t(p_dst_stages)), p_memory_barriers.size(),
         p_buffer_barriers.size(), p_texture_barriers.size());
    if (!logging) {
        return;
    }
    BarrierCall call;
    call.command_buffer = p_cmd_buffer.id;
    call.src_stages = uint64_t(int64_t(p_src_stages));
    call.dst_stages = uint64_t(int64_t(p_dst_stages));
    // The barrier lists are copied because the views refer to the caller's storage, which may be
    // gone when the test inspects them.
    call.memory_barriers.assign(p_memory_barriers.begin(), p_memory_barriers.end());
    call.buffer_barriers.assign(p_buffer_barriers.begin(), p_buffer_barriers.end());
    call.texture_barriers.assign(p_texture_barriers.begin(), p_texture_barriers.end());
    barrier_calls.push_back(call);
}

/* Fences and semaphores */

RDD::FenceID MockRenderingDeviceDriver::fence_create() {
    const uint64_t id = _create(HANDLE_FENCE);
    _log("fence_create() -> %" PRIu64, id);
    return FenceID(id);
}

Error MockRenderingDeviceDriver::fence_wait(FenceID p_fence) {
    _check_live(HANDLE_FENCE, p_fence.id, "fence_wait");
    _log("fence_wait(%" PRIu64 ")", p_fence.id);
    return OK;
}

void MockRenderingDeviceDriver::fence_free(FenceID p_fence) {
    _log("fence_free(%" PRIu64 ")", p_fence.id);
    _free(HANDLE_FENCE, p_fence.id, "fence_free");
}

RDD::SemaphoreID MockRenderingDeviceDriver::semaphore_create() {
    const uint64_t id = _create(HANDLE_SEMAPHORE);
    _log("semaphore_create() -> %" PRIu64, id);
    return SemaphoreID(id);
}

void MockRenderingDeviceDriver::semaphore_free(SemaphoreID p_semaphore) {
    _log("semaphore_free(%" PRIu64 ")", p_semaphore.id);
    _free(HANDLE_SEMAPHORE, p_semaphore.id, "semaphore_free");
}

/* Command queues */

RDD::CommandQueueFamilyID MockRenderingDeviceDriver::command_queue_family_get(BitField<CommandQueueFamilyBits> p_bits,
                                                                              uint64_t p_surface) {
    _log("command_queue_family_get(%" PRId64 ", %" PRIu64 ")", int64_t(p_bits), p_surface);
    return CommandQueueFamilyID(1); // One family that can do everything.
}

RDD::CommandQueueID MockRenderingDeviceDriver::command_queue_create(CommandQueueFamilyID p_cmd_queue_family,
                                                                    bool p_identify_as_main_queue) {
    const uint64_t id = _create(HANDLE_COMMAND_QUEUE);
    _log("command_queue_create(%" PRIu64 ", %d) -> %" PRIu64, p_cmd_queue_family.id, int(p_identify_as_main_queue), id);
    return CommandQueueID(id);
}

Error MockRenderingDeviceDriver::command_queue_execute_and_present(
    CommandQueueID p_cmd_queue, VectorView<SemaphoreID> p_wait_semaphores, VectorView<CommandBufferID> p_cmd_buffers,
    VectorView<SemaphoreID> p_cmd_semaphores, FenceID p_cmd_fence, VectorView<SwapChainID> p_swap_chains) {
    // The queue and each submitted command buffer must be live. A buffer freed with its pool but
    // still submitted shows up in errors.
    _check_live(HANDLE_COMMAND_QUEUE, p_cmd_queue.id, "command_queue_execute_and_present");
    for (const CommandBufferID &command_buffer : p_cmd_buffers) {
        _check_live(HANDLE_COMMAND_BUFFER, command_buffer.id, "command_queue_execute_and_present");
    }
    _log("command_queue_execute_and_present(%" PRIu64 ", %u waits, %u buffers, %u signals, %" PRIu64
         ", %u swap chains)",
         p_cmd_queue.id, p_wait_semaphores.size(), p_cmd_buffers.size(), p_cmd_semaphores.size(), p_cmd_fence.id,
         p_swap_chains.size());
    return OK;
}

void MockRenderingDeviceDriver::command_queue_free(CommandQueueID p_cmd_queue) {
    _log("command_queue_free(%" PRIu64 ")", p_cmd_queue.id);
    _free(HANDLE_COMMAND_QUEUE, p_cmd_queue.id, "command_queue_free");
}

/* Command pools and buffers */

RDD::CommandPoolID MockRenderingDeviceDriver::command_pool_create(CommandQueueFamilyID p_cmd_queue_family,
                                                                  CommandBufferType p_cmd_buffer_type) {
    const uint64_t id = _create(HANDLE_COMMAND_POOL);
    _log("command_pool_create(%" PRIu64 ", %d) -> %" PRIu64, p_cmd_queue_family.id, int(p_cmd_buffer_type), id);
    return CommandPoolID(id);
}

bool MockRenderingDeviceDriver::command_pool_reset(CommandPoolID p_cmd_pool) {
    _check_live(HANDLE_COMMAND_POOL, p_cmd_pool.id, "command_pool_reset");
    _log("command_pool_reset(%" PRIu64 ")", p_cmd_pool.id);
    return true;
}

void MockRenderingDeviceDriver::command_pool_free(CommandPoolID p_cmd_pool) {
    _log("command_pool_free(%" PRIu64 ")", p_cmd_pool.id);
    // The pool takes its command buffers with it.
    for (std::unordered_map<uint64_t, HandleInfo>::iterator it = live_handles.begin(); it != live_handles.end();) {
        // Buffers created from this pool carry it as owner, so they leave the live set with it.
        // erase returns the next iterator, which keeps the walk valid. Freeing a pool twice still
        // reports through _free below.
        if (it->second.kind == HANDLE_COMMAND_BUFFER && it->second.owner == p_cmd_pool.id) {
            it = live_handles.erase(it);
        } else {
            ++it;
        }
    }
    _free(HANDLE_COMMAND_POOL, p_cmd_pool.id, "command_pool_free");
}

RDD::CommandBufferID MockRenderingDeviceDriver::command_buffer_create(CommandPoolID p_cmd_pool) {
    _check_live(HANDLE_COMMAND_POOL, p_cmd_pool.id, "command_buffer_create");
    // The pool id is stored as owner so command_pool_free can find the buffers belonging to it.
    const uint64_t id = _create(HANDLE_COMMAND_BUFFER, p_cmd_pool.id);
    _log("command_buffer_create(%" PRIu64 ") -> cb%" PRIu64, p_cmd_pool.id, id);
    return CommandBufferID(id);
}

bool MockRenderingDeviceDriver::command_buffer_begin(CommandBufferID p_cmd_buffer) {
    // Beginning, ending and executing command buffers are only logged; they do not check liveness.
    _log("command_buffer_begin(cb%" PRIu64 ")", p_cmd_buffer.id);
    return true;
}

bool MockRenderingDeviceDriver::command_buffer_begin_secondary(CommandBufferID p_cmd_buffer, RenderPassID p_render_pass,
                                                               uint32_t p_subpass, FramebufferID p_framebuffer) {
    _log("command_buffer_begin_secondary(cb%" PRIu64 ", %" PRIu64 ", %u, %" PRIu64 ")", p_cmd_buffer.id,
         p_render_pass.id, p_subpass, p_framebuffer.id);
    return true;
}

void MockRenderingDeviceDriver::command_buffer_end(CommandBufferID p_cmd_buffer) {
    _log("command_buffer_end(cb%" PRIu64 ")", p_cmd_buffer.id);
}

void MockRenderingDeviceDriver::command_buffer_execute_secondary(CommandBufferID p_cmd_buffer,
                                                                 VectorView<CommandBufferID> p_secondary_cmd_buffers) {
    _log("command_buffer_execute_secondary(cb%" PRIu64 ", %u)", p_cmd_buffer.id, p_secondary_cmd_buffers.size());
}

/* Swap chains */

RDD::SwapChainID MockRenderingDeviceDriver::swap_chain_create(uint64_t p_surface) {
    const uint64_t id = _create(HANDLE_SWAP_CHAIN);
    _log("swap_chain_create(%" PRIu64 ") -> %" PRIu64, p_surface, id);
    return SwapChainID(id);
}

Error MockRenderingDeviceDriver::swap_chain_resize(CommandQueueID, SwapChainID p_swap_chain,
                                                   uint32_t p_desired_framebuffer_count) {
    _log("swap_chain_resize(%" PRIu64 ", %u)", p_swap_chain.id, p_desired_framebuffer_count);
    return OK;
}

RDD::FramebufferID MockRenderingDeviceDriver::swap_chain_acquire_framebuffer(CommandQueueID, SwapChainID p_swap_chain,
                                                                             bool &r_resize_required) {
    // A resize is never requested, and the framebuffer returned is a null id rather than a live
    // handle.
    r_resize_required = false;
    _log("swap_chain_acquire_framebuffer(%" PRIu64 ")", p_swap_chain.id);
    return FramebufferID();
}

RDD::RenderPassID MockRenderingDeviceDriver::swap_chain_get_render_pass(SwapChainID) {
    return RenderPassID();
}

int MockRenderingDeviceDriver::swap_chain_get_pre_rotation_degrees(SwapChainID) {
    return 0;
}

RDD::DataFormat MockRenderingDeviceDriver::swap_chain_get_format(SwapChainID) {
    // A fixed BGRA8 unorm format is reported for every swap chain.
    return DATA_FORMAT_B8G8R8A8_UNORM;
}

void MockRenderingDeviceDriver::swap_chain_set_max_fps(SwapChainID p_swap_chain, int p_max_fps) {
    _log("swap_chain_set_max_fps(%" PRIu64 ", %d)", p_swap_chain.id, p_max_fps);
}

void MockRenderingDeviceDriver::swap_chain_free(SwapChainID p_swap_chain) {
    _log("swap_chain_free(%" PRIu64 ")", p_swap_chain.id);
    _free(HANDLE_SWAP_CHAIN, p_swap_chain.id, "swap_chain_free");
}

/* Framebuffers */

RDD::FramebufferID MockRenderingDeviceDriver::framebuffer_create(RenderPassID p_render_pass,
                                                                 VectorView<TextureID> p_attachments, uint32_t p_width,
                                                                 uint32_t p_height) {
    // A framebuffer needs a live render pass. Its attachments are only counted, not checked.
    _check_live(HANDLE_RENDER_PASS, p_render_pass.id, "framebuffer_create");
    const uint64_t id = _create(HANDLE_FRAMEBUFFER);
    _log("framebuffer_create(%" PRIu64 ", %u attachments, %ux%u) -> %" PRIu64, p_render_pass.id, p_attachments.size(),
         p_width, p_height, id);
    return FramebufferID(id);
}

void MockRenderingDeviceDriver::framebuffer_free(FramebufferID p_framebuffer) {
    _log("framebuffer_free(%" PRIu64 ")", p_framebuffer.id);
    _free(HANDLE_FRAMEBUFFER, p_framebuffer.id, "framebuffer_free");
}

/* Shaders */

RDD::ShaderID MockRenderingDeviceDriver::shader_create_from_container(const Ref<RenderingShaderContainer> &,
                                                                      const Vector<ImmutableSampler> &) {
    const uint64_t id = _create(HANDLE_SHADER);
    _log("shader_create_from_container() -> %" PRIu64, id);
    return ShaderID(id);
}

void MockRenderingDeviceDriver::shader_free(ShaderID p_shader) {
    _log("shader_free(%" PRIu64 ")", p_shader.id);
    _free(HANDLE_SHADER, p_shader.id, "shader_free");
}

void MockRenderingDeviceDriver::shader_destroy_modules(ShaderID p_shader) {
    // Modules are not tracked, so the shader handle stays live until shader_free.
    _log("shader_destroy_modules(%" PRIu64 ")", p_shader.id);
}

/* Uniform sets */

RDD::UniformSetID MockRenderingDeviceDriver::uniform_set_create(VectorView<BoundUniform> p_uniforms, ShaderID p_shader,
                                                                uint32_t p_set_index, int p_linear_pool_index) {
    // The shader, set index and pool index are only logged; they are not checked against live
    // handles.
    const uint64_t id = _create(HANDLE_UNIFORM_SET);
    _log("uniform_set_create(%u uniforms, %" PRIu64 ", %u, %d) -> %" PRIu64, p_uniforms.size(), p_shader.id,
         p_set_index, p_linear_pool_index, id);
    return UniformSetID(id);
}

void MockRenderingDeviceDriver::linear_uniform_set_pools_reset(int p_linear_pool_index) {
    _log("linear_uniform_set_pools_reset(%d)", p_linear_pool_index);
}

void MockRenderingDeviceDriver::uniform_set_free(UniformSetID p_uniform_set) {
    _log("uniform_set_free(%" PRIu64 ")", p_uniform_set.id);
    _free(HANDLE_UNIFORM_SET, p_uniform_set.id, "uniform_set_free");
}

bool MockRenderingDeviceDriver::uniform_sets_have_linear_pools() const {
    // Linear pools are never reported, so callers take their non-linear uniform-set path.
    return false;
}

uint32_t MockRenderingDeviceDriver::uniform_sets_get_dynamic_offsets(VectorView<UniformSetID>, ShaderID, uint32_t,
                                                                     uint32_t) const {
    // Returns the test-set uniform_set_dynamic_offsets whatever the sets and shader.
    return uniform_set_dynamic_offsets;
}

void MockRenderingDeviceDriver::command_uniform_set_prepare_for_use(CommandBufferID p_cmd_buffer,
                                                                    UniformSetID p_uniform_set, ShaderID p_shader,
                                                                    uint32_t p_set_index) {
    _log("command_uniform_set_prepare_for_use(cb%" PRIu64 ", %" PRIu64 ", %" PRIu64 ", %u)", p_cmd_buffer.id,
         p_uniform_set.id, p_shader.id, p_set_index);
}

/* Transfer commands */

void MockRenderingDeviceDriver::command_clear_buffer(CommandBufferID p_cmd_buffer, BufferID p_buffer, uint64_t p_offset,
                                                     uint64_t p_size) {
    _log("command_clear_buffer(cb%" PRIu64 ", %" PRIu64 ", %" PRIu64 ", %" PRIu64 ")", p_cmd_buffer.id, p_buffer.id,
         p_offset, p_size);
}

void MockRenderingDeviceDriver::command_copy_buffer(CommandBufferID p_cmd_buffer, BufferID p_src_buffer,
                                                    BufferID p_dst_buffer, VectorView<BufferCopyRegion> p_regions) {
    std::string regions;
    for (const BufferCopyRegion &region : p_regions) {
        // Each region is written as "[src dst size]", for example "[0 256 64]", so a test can
        // match exact offsets.
        regions += "[" + std::to_string(region.src_offset) + " " + std::to_string(region.dst_offset) + " " +
                   std::to_string(region.size) + "]";
    }
    _log("command_copy_buffer(cb%" PRIu64 ", %" PRIu64 ", %" PRIu64 ", %s)", p_cmd_buffer.id, p_src_buffer.id,
         p_dst_buffer.id, regions.c_str());
}

void MockRenderingDeviceDriver::command_copy_texture(CommandBufferID p_cmd_buffer, TextureID p_src_texture,
                                                     TextureLayout p_src_texture_layout, TextureID p_dst_texture,
                                                     TextureLayout p_dst_texture_layout,
                                                     VectorView<TextureCopyRegion> p_regions) {
    _log("command_copy_texture(cb%" PRIu64 ", %" PRIu64 ", %d, %" PRIu64 ", %d, %u regions)", p_cmd_buffer.id,
         p_src_texture.id, int(p_src_texture_layout), p_dst_texture.id, int(p_dst_texture_layout), p_regions.size());
}

void MockRenderingDeviceDriver::command_resolve_texture(CommandBufferID p_cmd_buffer, TextureID p_src_texture,
                                                        TextureLayout p_src_texture_layout, uint32_t p_src_layer,
                                                        uint32_t p_src_mipmap, TextureID p_dst_texture,
                                                        TextureLayout p_dst_texture_layout, uint32_t p_dst_layer,
                                                        uint32_t p_dst_mipmap) {
    _log("command_resolve_texture(cb%" PRIu64 ", %" PRIu64 ", %d, %u, %u, %" PRIu64 ", %d, %u, %u)", p_cmd_buffer.id,
         p_src_texture.id, int(p_src_texture_layout), p_src_layer, p_src_mipmap, p_dst_texture.id,
         int(p_dst_texture_layout), p_dst_layer, p_dst_mipmap);
}

void MockRenderingDeviceDriver::command_clear_color_texture(CommandBufferID p_cmd_buffer, TextureID p_texture,
                                                            TextureLayout p_texture_layout, const Color &p_color,
                                                            const TextureSubresourceRange &p_subresources) {
    _log("command_clear_color_texture(cb%" PRIu64 ", %" PRIu64 ", %d, (%g %g %g %g), %s)", p_cmd_buffer.id,
         p_texture.id, int(p_texture_layout), p_color.r, p_color.g, p_color.b, p_color.a,
         mock_rdd::range_text(p_subresources).c_str());
}

void MockRenderingDeviceDriver::command_clear_depth_stencil_texture(CommandBufferID p_cmd_buffer, TextureID p_texture,
                                                                    TextureLayout p_texture_layout, float p_depth,
                                                                    uint8_t p_stencil,
                                                                    const TextureSubresourceRange &p_subresources) {
    _log("command_clear_depth_stencil_texture(cb%" PRIu64 ", %" PRIu64 ", %d, %g, %u, %s)", p_cmd_buffer.id,
         p_texture.id, int(p_texture_layout), p_depth, unsigned(p_stencil),
         mock_rdd::range_text(p_subresources).c_str());
}

void MockRenderingDeviceDriver::command_copy_buffer_to_texture(CommandBufferID p_cmd_buffer, BufferID p_src_buffer,
                                                               TextureID p_dst_texture,
                                                               TextureLayout p_dst_texture_layout,
                                                               VectorView<BufferTextureCopyRegion> p_regions) {
    _log("command_copy_buffer_to_texture(cb%" PRIu64 ", %" PRIu64 ", %" PRIu64 ", %d, %u regions)", p_cmd_buffer.id,
         p_src_buffer.id, p_dst_texture.id, int(p_dst_texture_layout), p_regions.size());
}

void MockRenderingDeviceDriver::command_copy_texture_to_buffer(CommandBufferID p_cmd_buffer, TextureID p_src_texture,
                                                               TextureLayout p_src_texture_layout,
                                                               BufferID p_dst_buffer,
                                                               VectorView<BufferTextureCopyRegion> p_regions) {
    _log("command_copy_texture_to_buffer(cb%" PRIu64 ", %" PRIu64 ", %d, %" PRIu64 ", %u regions)", p_cmd_buffer.id,
         p_src_texture.id, int(p_src_texture_layout), p_dst_buffer.id, p_regions.size());
}

/* Pipelines, push constants and the pipeline cache */

void MockRenderingDeviceDriver::pipeline_free(PipelineID p_pipeline) {
    _log("pipeline_free(%" PRIu64 ")", p_pipeline.id);
    // Graphics and compute pipelines share one handle kind, so either kind of pipeline is freed
    // here.
    _free(HANDLE_PIPELINE, p_pipeline.id, "pipeline_free");
}

void MockRenderingDeviceDriver::command_bind_push_constants(CommandBufferID p_cmd_buffer, ShaderID p_shader,
                                                            uint32_t p_first_index, VectorView<uint32_t> p_data) {
    std::string words;
    for (uint32_t word : p_data) {
        // The words are written space-separated inside brackets, for example "[1 2 3]", with "[]"
        // when there is no data.
        words += (words.empty() ? "" : " ") + std::to_string(word);
    }
    _log("command_bind_push_constants(cb%" PRIu64 ", %" PRIu64 ", %u, [%s])", p_cmd_buffer.id, p_shader.id,
         p_first_index, words.c_str());
}

bool MockRenderingDeviceDriver::pipeline_cache_create(const Vector<uint8_t> &p_data) {
    _log("pipeline_cache_create(%d bytes)", int(p_data.size()));
    // The bytes are kept so pipeline_cache_query_size and pipeline_cache_serialize return exactly
    // what was loaded.
    pipeline_cache.assign(p_data.ptr(), p_data.ptr() + p_data.size());
    return true;
}

void MockRenderingDeviceDriver::pipeline_cache_free() {
    _log("pipeline_cache_free()");
    pipeline_cache.clear();
}

size_t MockRenderingDeviceDriver::pipeline_cache_query_size() {
    return pipeline_cache.size();
}

Vector<uint8_t> MockRenderingDeviceDriver::pipeline_cache_serialize() {
    Vector<uint8_t> data;
    // The cache is copied back byte by byte, so serialize after create returns the input
    // unchanged.
    data.resize(int64_t(pipeline_cache.size()));
    for (size_t i = 0; i < pipeline_cache.size(); i++) {
        data.set(int64_t(i), pipeline_cache[i]);
    }
    return data;
}

/* Render passes and render commands */

RDD::RenderPassID MockRenderingDeviceDriver::render_pass_create(VectorView<Attachment> p_attachments,
                                                                VectorView<Subpass> p_subpasses,
                                                                VectorView<SubpassDependency>, uint32_t p_view_count,
                                                                AttachmentReference) {
    const uint64_t id = _create(HANDLE_RENDER_PASS);
    // The dependency list and fragment-density attachment are ignored. Only the counts of
    // attachments, subpasses and views are logged.
    _log("render_pass_create(%u attachments, %u subpasses, %u views) -> %" PRIu64, p_attachments.size(),
         p_subpasses.size(), p_view_count, id);
    return RenderPassID(id);
}

void MockRenderingDeviceDriver::render_pass_free(RenderPassID p_render_pass) {
    _log("render_pass_free(%" PRIu64 ")", p_render_pass.id);
    _free(HANDLE_RENDER_PASS, p_render_pass.id, "render_pass_free");
}

void MockRenderingDeviceDriver::command_begin_render_pass(CommandBufferID p_cmd_buffer, RenderPassID p_render_pass,
                                                          FramebufferID p_framebuffer,
                                                          CommandBufferType p_cmd_buffer_type, const Rect2i &p_rect,
                                                          VectorView<RenderPassClearValue> p_clear_values) {
    // The render area is written with rect_text, for example "[0 0 1280 720]", followed by the
    // count of clear values.
    _log("command_begin_render_pass(cb%" PRIu64 ", %" PRIu64 ", %" PRIu64 ", %d, %s, %u clear values)", p_cmd_buffer.id,
         p_render_pass.id, p_framebuffer.id, int(p_cmd_buffer_type), mock_rdd::rect_text(p_rect).c_str(),
         p_clear_values.size());
}

void MockRenderingDeviceDriver::command_end_render_pass(CommandBufferID p_cmd_buffer) {
    _log("command_end_render_pass(cb%" PRIu64 ")", p_cmd_buffer.id);
}

void MockRenderingDeviceDriver::command_next_render_subpass(CommandBufferID p_cmd_buffer,
                                                            CommandBufferType p_cmd_buffer_type) {
    _log("command_next_render_subpass(cb%" PRIu64 ", %d)", p_cmd_buffer.id, int(p_cmd_buffer_type));
}

void MockRenderingDeviceDriver::command_render_set_viewport(CommandBufferID p_cmd_buffer,
                                                            VectorView<Rect2i> p_viewports) {
    std::string rects;
    for (const Rect2i &rect : p_viewports) {
        rects += mock_rdd::rect_text(rect);
    }
    _log("command_render_set_viewport(cb%" PRIu64 ", %s)", p_cmd_buffer.id, rects.c_str());
}

void MockRenderingDeviceDriver::command_render_set_scissor(CommandBufferID p_cmd_buffer,
                                                           VectorView<Rect2i> p_scissors) {
    std::string rects;
    for (const Rect2i &rect : p_scissors) {
        rects += mock_rdd::rect_text(rect);
    }
    _log("command_render_set_scissor(cb%" PRIu64 ", %s)", p_cmd_buffer.id, rects.c_str());
}

void MockRenderingDeviceDriver::command_render_clear_attachments(CommandBufferID p_cmd_buffer,
                                                                 VectorView<AttachmentClear> p_attachment_clears,
                                                                 VectorView<Rect2i> p_rects) {
    _log("command_render_clear_attachments(cb%" PRIu64 ", %u clears, %u rects)", p_cmd_buffer.id,
         p_attachment_clears.size(), p_rects.size());
}

void MockRenderingDeviceDriver::command_bind_render_pipeline(CommandBufferID p_cmd_buffer, PipelineID p_pipeline) {
    _log("command_bind_render_pipeline(cb%" PRIu64 ", %" PRIu64 ")", p_cmd_buffer.id, p_pipeline.id);
}

void MockRenderingDeviceDriver::command_bind_render_uniform_sets(CommandBufferID p_cmd_buffer,
                                                                 VectorView<UniformSetID> p_uniform_sets,
                                                                 ShaderID p_shader, uint32_t p_first_set_index,
                                                                 uint32_t p_set_count, uint32_t p_dynamic_offsets) {
    std::string sets;
    for (const UniformSetID &set : p_uniform_sets) {
        sets += (sets.empty() ? "" : " ") + std::to_string(set.id);
    }
    // The sets are listed by id. The dynamic-offset mask is printed in hex, so set bits can be
    // read straight from the log.
    _log("command_bind_render_uniform_sets(cb%" PRIu64 ", [%s], %" PRIu64 ", %u, %u, 0x%x)", p_cmd_buffer.id,
         sets.c_str(), p_shader.id, p_first_set_index, p_set_count, p_dynamic_offsets);
}

void MockRenderingDeviceDriver::command_render_draw(CommandBufferID p_cmd_buffer, uint32_t p_vertex_count,
                                                    uint32_t p_instance_count, uint32_t p_base_vertex,
                                                    uint32_t p_first_instance) {
    _log("command_render_draw(cb%" PRIu64 ", %u, %u, %u, %u)", p_cmd_buffer.id, p_vertex_count, p_instance_count,
         p_base_vertex, p_first_instance);
}

void MockRenderingDeviceDriver::command_render_draw_indexed(CommandBufferID p_cmd_buffer, uint32_t p_index_count,
                                                            uint32_t p_instance_count, uint32_t p_first_index,
                                                            int32_t p_vertex_offset, uint32_t p_first_instance) {
    _log("command_render_draw_indexed(cb%" PRIu64 ", %u, %u, %u, %d, %u)", p_cmd_buffer.id, p_index_count,
         p_instance_count, p_first_index, p_vertex_offset, p_first_instance);
}

void MockRenderingDeviceDriver::command_render_draw_indexed_indirect(CommandBufferID p_cmd_buffer,
                                                                     BufferID p_indirect_buffer, uint64_t p_offset,
                                                                     uint32_t p_draw_count, uint32_t p_stride) {
    _log("command_render_draw_indexed_indirect(cb%" PRIu64 ", %" PRIu64 ", %" PRIu64 ", %u, %u)", p_cmd_buffer.id,
         p_indirect_buffer.id, p_offset, p_draw_count, p_stride);
}

void MockRenderingDeviceDriver::command_render_draw_indexed_indirect_count(
    CommandBufferID p_cmd_buffer, BufferID p_indirect_buffer, uint64_t p_offset, BufferID p_count_buffer,
    uint64_t p_count_buffer_offset, uint32_t p_max_draw_count, uint32_t p_stride) {
    _log("command_render_draw_indexed_indirect_count(cb%" PRIu64 ", %" PRIu64 ", %" PRIu64 ", %" PRIu64 ", %" PRIu64
         ", %u, %u)",
         p_cmd_buffer.id, p_indirect_buffer.id, p_offset, p_count_buffer.id, p_count_buffer_offset, p_max_draw_count,
         p_stride);
}

void MockRenderingDeviceDriver::command_render_draw_indirect(CommandBufferID p_cmd_buffer, BufferID p_indirect_buffer,
                                                             uint64_t p_offset, uint32_t p_draw_count,
                                                             uint32_t p_stride) {
    _log("command_render_draw_indirect(cb%" PRIu64 ", %" PRIu64 ", %" PRIu64 ", %u, %u)", p_cmd_buffer.id,
         p_indirect_buffer.id, p_offset, p_draw_count, p_stride);
}

void MockRenderingDeviceDriver::command_render_draw_indirect_count(CommandBufferID p_cmd_buffer,
                                                                   BufferID p_indirect_buffer, uint64_t p_offset,
                                                                   BufferID p_count_buffer,
                                                                   uint64_t p_count_buffer_offset,
                                                                   uint32_t p_max_draw_count, uint32_t p_stride) {
    _log("command_render_draw_indirect_count(cb%" PRIu64 ", %" PRIu64 ", %" PRIu64 ", %" PRIu64 ", %" PRIu64
         ", %u, %u)",
         p_cmd_buffer.id, p_indirect_buffer.id, p_offset, p_count_buffer.id, p_count_buffer_offset, p_max_draw_count,
         p_stride);
}

void MockRenderingDeviceDriver::command_render_bind_vertex_buffers(CommandBufferID p_cmd_buffer,
                                                                   uint32_t p_binding_count, const BufferID *p_buffers,
                                                                   const uint64_t *p_offsets,
                                                                   uint64_t p_dynamic_offsets) {
    std::string bindings;
    for (uint32_t i = 0; i < p_binding_count; i++) {
        // Each binding is written as "id@offset", for example "4@0 5@256". Both arrays must hold
        // at least p_binding_count entries.
        bindings +=
            (bindings.empty() ? "" : " ") + std::to_string(p_buffers[i].id) + "@" + std::to_string(p_offsets[i]);
    }
    _log("command_render_bind_vertex_buffers(cb%" PRIu64 ", %u, [%s], 0x%" PRIx64 ")", p_cmd_buffer.id, p_binding_count,
         bindings.c_str(), p_dynamic_offsets);
}

void MockRenderingDeviceDriver::command_render_bind_index_buffer(CommandBufferID p_cmd_buffer, BufferID p_buffer,
                                                                 IndexBufferFormat p_format, uint64_t p_offset) {
    _log("command_render_bind_index_buffer(cb%" PRIu64 ", %" PRIu64 ", %d, %" PRIu64 ")", p_cmd_buffer.id, p_buffer.id,
         int(p_format), p_offset);
}

void MockRenderingDeviceDriver::command_render_set_blend_constants(CommandBufferID p_cmd_buffer,
                                                                   const Color &p_constants) {
    _log("command_render_set_blend_constants(cb%" PRIu64 ", (%g %g %g %g))", p_cmd_buffer.id, p_constants.r,
         p_constants.g, p_constants.b, p_constants.a);
}

void MockRenderingDeviceDriver::command_render_set_line_width(CommandBufferID p_cmd_buffer, float p_width) {
    _log("command_render_set_line_width(cb%" PRIu64 ", %g)", p_cmd_buffer.id, p_width);
}

RDD::PipelineID MockRenderingDeviceDriver::render_pipeline_create(
    ShaderID p_shader, VertexFormatID, RenderPrimitive, PipelineRasterizationState, PipelineMultisampleState,
    PipelineDepthStencilState, PipelineColorBlendState, VectorView<int32_t>, BitField<PipelineDynamicStateFlags>,
    RenderPassID p_render_pass, uint32_t p_render_subpass, VectorView<PipelineSpecializationConstant>) {
    // Only the shader, render pass and subpass are logged; the remaining pipeline state is
    // ignored.
    const uint64_t id = _create(HANDLE_PIPELINE);
    _log("render_pipeline_create(%" PRIu64 ", %" PRIu64 ", %u) -> %" PRIu64, p_shader.id, p_render_pass.id,
         p_render_subpass, id);
    return PipelineID(id);
}

/* Compute */

void MockRenderingDeviceDriver::command_bind_compute_pipeline(CommandBufferID p_cmd_buffer, PipelineID p_pipeline) {
    _log("command_bind_compute_pipeline(cb%" PRIu64 ", %" PRIu64 ")", p_cmd_buffer.id, p_pipeline.id);
}

void MockRenderingDeviceDriver::command_bind_compute_uniform_sets(CommandBufferID p_cmd_buffer,
                                                                  VectorView<UniformSetID> p_uniform_sets,
                                                                  ShaderID p_shader, uint32_t p_first_set_index,
                                                                  uint32_t p_set_count, uint32_t p_dynamic_offsets) {
    std::string sets;
    for (const UniformSetID &set : p_uniform_sets) {
        sets += (sets.empty() ? "" : " ") + std::to_string(set.id);
    }
    _log("command_bind_compute_uniform_sets(cb%" PRIu64 ", [%s], %" PRIu64 ", %u, %u, 0x%x)", p_cmd_buffer.id,
         sets.c_str(), p_shader.id, p_first_set_index, p_set_count, p_dynamic_offsets);
}

void MockRenderingDeviceDriver::command_compute_dispatch(CommandBufferID p_cmd_buffer, uint32_t p_x_groups,
                                                         uint32_t p_y_groups, uint32_t p_z_groups) {
    _log("command_compute_dispatch(cb%" PRIu64 ", %u, %u, %u)", p_cmd_buffer.id, p_x_groups, p_y_groups, p_z_groups);
}

void MockRenderingDeviceDriver::command_compute_dispatch_indirect(CommandBufferID p_cmd_buffer,
                                                                  BufferID p_indirect_buffer, uint64_t p_offset) {
    _log("command_compute_dispatch_indirect(cb%" PRIu64 ", %" PRIu64 ", %" PRIu64 ")", p_cmd_buffer.id,
         p_indirect_buffer.id, p_offset);
}

RDD::PipelineID MockRenderingDeviceDriver::compute_pipeline_create(ShaderID p_shader,
                                                                   VectorView<PipelineSpecializationConstant>) {
    const uint64_t id = _create(HANDLE_PIPELINE);
    _log("compute_pipeline_create(%" PRIu64 ") -> %" PRIu64, p_shader.id, id);
    return PipelineID(id);
}

/* Queries, labels and debugging */

RDD::QueryPoolID MockRenderingDeviceDriver::timestamp_query_pool_create(uint32_t p_query_count) {
    const uint64_t id = _create(HANDLE_QUERY_POOL);
    _log("timestamp_query_pool_create(%u) -> %" PRIu64, p_query_count, id);
    return QueryPoolID(id);
}

void MockRenderingDeviceDriver::timestamp_query_pool_free(QueryPoolID p_pool_id) {
    _log("timestamp_query_pool_free(%" PRIu64 ")", p_pool_id.id);
    _free(HANDLE_QUERY_POOL, p_pool_id.id, "timestamp_query_pool_free");
}

void MockRenderingDeviceDriver::timestamp_query_pool_get_results(QueryPoolID, uint32_t p_query_count,
                                                                 uint64_t *r_results) {
    // Result i is set to i, so results rise strictly. With timestamp_query_result_to_time
    // returning its input, the time between queries a and b is b − a.
    for (uint32_t i = 0; i < p_query_count; i++) {
        r_results[i] = i;
    }
}

uint64_t MockRenderingDeviceDriver::timestamp_query_result_to_time(uint64_t p_result) {
    return p_result;
}

void MockRenderingDeviceDriver::command_timestamp_query_pool_reset(CommandBufferID p_cmd_buffer, QueryPoolID p_pool_id,
                                                                   uint32_t p_query_count) {
    _log("command_timestamp_query_pool_reset(cb%" PRIu64 ", %" PRIu64 ", %u)", p_cmd_buffer.id, p_pool_id.id,
         p_query_count);
}

void MockRenderingDeviceDriver::command_timestamp_write(CommandBufferID p_cmd_buffer, QueryPoolID p_pool_id,
                                                        uint32_t p_index) {
    _log("command_timestamp_write(cb%" PRIu64 ", %" PRIu64 ", %u)", p_cmd_buffer.id, p_pool_id.id, p_index);
}

void MockRenderingDeviceDriver::command_begin_label(CommandBufferID p_cmd_buffer, const char *p_label_name,
                                                    const Color &) {
    _log("command_begin_label(cb%" PRIu64 ", \"%s\")", p_cmd_buffer.id, p_label_name);
}

void MockRenderingDeviceDriver::command_end_label(CommandBufferID p_cmd_buffer) {
    _log("command_end_label(cb%" PRIu64 ")", p_cmd_buffer.id);
}

void MockRenderingDeviceDriver::command_insert_breadcrumb(CommandBufferID p_cmd_buffer, uint32_t p_data) {
    _log("command_insert_breadcrumb(cb%" PRIu64 ", %u)", p_cmd_buffer.id, p_data);
}

void MockRenderingDeviceDriver::begin_segment(uint32_t p_frame_index, uint32_t p_frames_drawn) {
    _log("begin_segment(%u, %u)", p_frame_index, p_frames_drawn);
}

void MockRenderingDeviceDriver::end_segment() {
    _log("end_segment()");
}

void MockRenderingDeviceDriver::set_object_name(ObjectType p_type, ID p_driver_id, const String &p_name) {
    // The name is written as UTF-8 inside quotes, with the object type as its integer value.
    _log("set_object_name(%d, %" PRIu64 ", \"%s\")", int(p_type), p_driver_id.id, p_name.utf8().get_data());
}

uint64_t MockRenderingDeviceDriver::get_resource_native_handle(DriverResource, ID p_driver_id) {
    // The native handle is the driver id itself, so tests can map it back to the handle that was
    // created.
    return p_driver_id.id;
}

/* Queries about the device */

uint64_t MockRenderingDeviceDriver::get_total_memory_used() {
    // Returns total_memory_used as set by the test; it does not sum the live handles' sizes.
    return total_memory_used;
}

uint64_t MockRenderingDeviceDriver::get_lazily_memory_used() {
    return 0;
}

uint64_t MockRenderingDeviceDriver::limit_get(Limit p_limit) {
    // A limit the test has not set reads as 0.
    std::map<uint32_t, uint64_t>::const_iterator it = limits.find(uint32_t(p_limit));
    return it != limits.end() ? it->second : 0;
}

uint64_t MockRenderingDeviceDriver::api_trait_get(ApiTrait p_trait) {
    std::map<uint32_t, uint64_t>::const_iterator it = traits.find(uint32_t(p_trait));
    // A trait the test has not set falls back to the base driver's answer.
    return it != traits.end() ? it->second : RenderingDeviceDriver::api_trait_get(p_trait);
}

bool MockRenderingDeviceDriver::has_feature(Features p_feature) {
    std::map<uint32_t, bool>::const_iterator it = features.find(uint32_t(p_feature));
    // A feature is present only when the test has set it to true; a missing entry means absent.
    return it != features.end() && it->second;
}

const RDD::MultiviewCapabilities &MockRenderingDeviceDriver::get_multiview_capabilities() {
    return multiview_capabilities;
}

const RDD::FragmentShadingRateCapabilities &MockRenderingDeviceDriver::get_fragment_shading_rate_capabilities() {
    return fragment_shading_rate_capabilities;
}

const RDD::FragmentDensityMapCapabilities &MockRenderingDeviceDriver::get_fragment_density_map_capabilities() {
    return fragment_density_map_capabilities;
}

String MockRenderingDeviceDriver::get_api_name() const {
    // The name, version and cache id are fixed strings, so anything keyed on them stays stable
    // between runs.
    return "Mock";
}

String MockRenderingDeviceDriver::get_api_version() const {
    return "1.3";
}

String MockRenderingDeviceDriver::get_pipeline_cache_uuid() const {
    return "mock";
}

const RDD::Capabilities &MockRenderingDeviceDriver::get_capabilities() const {
    return capabilities;
}

const RenderingShaderContainerFormat &MockRenderingDeviceDriver::get_shader_container_format() const {
    // No container format exists yet; nothing in the mock's users asks for one.
    CRASH_NOW_MSG("The mock driver has no shader container format.");
}

// Composite alpha is never reported as supported.
bool MockRenderingDeviceDriver::is_composite_alpha_supported(CommandQueueID) const {
    return false;
}
