/*
 * Records a frame's rendering commands as a dependency graph and, at the end, replays them through
 * the driver into command buffers. Each add_* call packs one command, with any trailing arrays or
 * instruction stream, into the 8-byte-aligned command_data buffer. _add_command_to_graph then
 * walks the resource trackers the command uses: it adds edges from earlier writers and readers and
 * queues texture, buffer and memory barriers, including the special case of texture slices whose
 * layout differs from their parent's. Compute and draw lists are built in an InstructionList
 * between their begin and end calls and become one command at the end call. end() can sort the
 * commands into dependency levels, issue one grouped barrier per level and replay each command
 * with debug labels. initialize() must run before the first begin(); each frame is then begin(),
 * add_* calls and markers, then end().
 */
#include "servers/rendering/rendering_device_graph.h"

#include "core/templates/sort_array.h"
#include "core/variant/vformat.h"

#include <cstring>

namespace rendering_device_graph_internal {

// Per-thread scratch lists of the hot operations: emptied on each use, capacity kept.
thread_local LocalVector<RenderingDeviceGraph::ResourceTracker *> texture_update_trackers;
thread_local LocalVector<RenderingDeviceGraph::ResourceUsage> texture_update_usages;
// end_in_degrees, end_stack and end_topological_order hold the dependency sort state of end();
// end_sorted_commands holds one sort entry per command and is resized to command_count on every
// end() call.
thread_local LocalVector<uint32_t> end_in_degrees;
thread_local LocalVector<int32_t> end_stack;
thread_local LocalVector<int32_t> end_topological_order;
thread_local LocalVector<RenderingDeviceGraph::RecordedCommandSort> end_sorted_commands;
// Builds the text of each debug label, including its level and work-kind suffixes, before it is
// handed to the driver as a NUL-terminated string.
thread_local LocalVector<char> label_text;

// Rounds up to the next multiple of 8 by adding 7 and clearing the low three bits: 13 gives 16, 16
// stays 16 and 0 stays 0. Command and instruction offsets both go through it, and the replay loops
// step with the same rounding, so records line up on both sides.
_FORCE_INLINE_ uint32_t align_up_8(uint32_t p_value) {
    return (p_value + 7u) & ~7u;
}

// Strict test on both axes, so rectangles that only share an edge do not overlap: (0,0,2,1) and
// (2,0,1,1) fail because 2 < 2 is false. The rectangles are mip/layer ranges from
// subresources_rect, so two slices overlap exactly when they share at least one mip of at least
// one layer.
_FORCE_INLINE_ bool rects_overlap(const Rect2i &p_a, const Rect2i &p_b) {
    return p_a.position.x < p_b.position.x + p_b.size.x && p_b.position.x < p_a.position.x + p_a.size.x &&
           p_a.position.y < p_b.position.y + p_b.size.y && p_b.position.y < p_a.position.y + p_a.size.y;
}

// Inclusive containment: a rectangle equal to the outer one counts as inside. Because of this, a
// slice write over exactly the same mip/layer range as an earlier one replaces the earlier entry
// in the history lists.
_FORCE_INLINE_ bool rect_inside(const Rect2i &p_inner, const Rect2i &p_outer) {
    return p_inner.position.x >= p_outer.position.x && p_inner.position.y >= p_outer.position.y &&
           p_inner.position.x + p_inner.size.x <= p_outer.position.x + p_outer.size.x &&
           p_inner.position.y + p_inner.size.y <= p_outer.position.y + p_outer.size.y;
}

// Returns the bounding box, not the exact union: (0,0,1,1) and (3,2,1,1) give (0,0,4,3), which
// also covers the gap between them. It is used for the parent's dirty-slice bound, so overlap
// tests against that bound are conservative and are then refined slice by slice.
_FORCE_INLINE_ Rect2i rect_union(const Rect2i &p_a, const Rect2i &p_b) {
    const int32_t x0 = MIN(p_a.position.x, p_b.position.x);
    const int32_t y0 = MIN(p_a.position.y, p_b.position.y);
    const int32_t x1 = MAX(p_a.position.x + p_a.size.x, p_b.position.x + p_b.size.x);
    const int32_t y1 = MAX(p_a.position.y + p_a.size.y, p_b.position.y + p_b.size.y);
    return Rect2i(x0, y0, x1 - x0, y1 - y0);
}

// Mipmaps along x, layers along y.
_FORCE_INLINE_ Rect2i subresources_rect(const RDD::TextureSubresourceRange &p_range) {
    // Example: base_mipmap 2, mipmap_count 1, base_layer 3 and layer_count 2 become Rect2i(2, 3,
    // 1, 2). Two ranges then intersect exactly when both their mip spans and their layer spans
    // intersect.
    return Rect2i(int32_t(p_range.base_mipmap), int32_t(p_range.base_layer), int32_t(p_range.mipmap_count),
                  int32_t(p_range.layer_count));
}

// Ranks command types for ordering inside one level of the sorted graph: buffer work 1, texture
// work and timestamps 2, draw lists 3, compute lists 4, and any other type 0. end() also rewrites
// matching priorities to 0 when it regroups levels, so 0 is both the default and the boosted
// value.
uint32_t command_priority(uint32_t p_type) {
    switch (p_type) {
        case RenderingDeviceGraph::RecordedCommand::TYPE_BUFFER_CLEAR:
        case RenderingDeviceGraph::RecordedCommand::TYPE_BUFFER_COPY:
        case RenderingDeviceGraph::RecordedCommand::TYPE_BUFFER_GET_DATA:
        case RenderingDeviceGraph::RecordedCommand::TYPE_BUFFER_UPDATE:
            return 1;
        case RenderingDeviceGraph::RecordedCommand::TYPE_TEXTURE_CLEAR_COLOR:
        case RenderingDeviceGraph::RecordedCommand::TYPE_TEXTURE_CLEAR_DEPTH_STENCIL:
        case RenderingDeviceGraph::RecordedCommand::TYPE_TEXTURE_COPY:
        case RenderingDeviceGraph::RecordedCommand::TYPE_TEXTURE_GET_DATA:
        case RenderingDeviceGraph::RecordedCommand::TYPE_TEXTURE_RESOLVE:
        case RenderingDeviceGraph::RecordedCommand::TYPE_TEXTURE_UPDATE:
        case RenderingDeviceGraph::RecordedCommand::TYPE_CAPTURE_TIMESTAMP:
            return 2;
        case RenderingDeviceGraph::RecordedCommand::TYPE_DRAW_LIST:
            return 3;
        case RenderingDeviceGraph::RecordedCommand::TYPE_COMPUTE_LIST:
            return 4;
        default:
            return 0;
    }
}

/* Instructions of the compute and draw streams */

struct ComputeListBindPipelineInstruction : RenderingDeviceGraph::ComputeListInstruction {
    // Replayed as command_bind_compute_pipeline. Recording it is what adds the compute-shader
    // stage to the list's stage mask.
    RDD::PipelineID pipeline;
};

// Variable-length record: set_count UniformSetIDs follow the struct directly. It is allocated with
// sizeof(struct) + set_count * sizeof(UniformSetID) bytes, so three sets add three IDs.
// _run_compute_list_command recomputes the same size to find the next record.
struct ComputeListBindUniformSetsInstruction : RenderingDeviceGraph::ComputeListInstruction {
    RDD::ShaderID shader;
    uint32_t first_set_index = 0;
    uint32_t set_count = 0;
    // Driver value for these sets, fetched once at record time and passed back unchanged to
    // command_bind_compute_uniform_sets during replay.
    uint32_t dynamic_offsets = 0;

    // The trailing array starts at this + sizeof(*this). It is only valid when the record was
    // allocated with room for set_count IDs.
    _FORCE_INLINE_ RDD::UniformSetID *uniform_set_ids() {
        return reinterpret_cast<RDD::UniformSetID *>(reinterpret_cast<uint8_t *>(this) + sizeof(*this));
    }
    _FORCE_INLINE_ const RDD::UniformSetID *uniform_set_ids() const {
        return reinterpret_cast<const RDD::UniformSetID *>(reinterpret_cast<const uint8_t *>(this) + sizeof(*this));
    }
};

// Group counts per axis, passed straight to command_compute_dispatch. The record has no trailing
// data.
struct ComputeListDispatchInstruction : RenderingDeviceGraph::ComputeListInstruction {
    uint32_t x_groups = 0;
    uint32_t y_groups = 0;
    uint32_t z_groups = 0;
};

// Dispatch arguments are read from buffer at offset. Recording it adds the draw-indirect stage to
// the list so that barriers cover the read of the argument buffer.
struct ComputeListDispatchIndirectInstruction : RenderingDeviceGraph::ComputeListInstruction {
    RDD::BufferID buffer;
    uint32_t offset = 0;
};

// size is the byte count of the payload that follows the struct. Replay passes size / 4 words, so
// 16 bytes replay as 4 words and any bytes beyond the last whole word are not passed.
struct ComputeListSetPushConstantInstruction : RenderingDeviceGraph::ComputeListInstruction {
    uint32_t size = 0;
    RDD::ShaderID shader;

    _FORCE_INLINE_ uint8_t *data() { return reinterpret_cast<uint8_t *>(this) + sizeof(*this); }
    _FORCE_INLINE_ const uint8_t *data() const { return reinterpret_cast<const uint8_t *>(this) + sizeof(*this); }
};

// Replayed as command_uniform_set_prepare_for_use at its place in the stream. It carries no
// trailing data.
struct ComputeListUniformSetPrepareForUseInstruction : RenderingDeviceGraph::ComputeListInstruction {
    RDD::UniformSetID uniform_set;
    RDD::ShaderID shader;
    uint32_t set_index = 0;
};

// format defaults to 16-bit indices. Binding an invalid buffer is still recorded, but it adds no
// vertex-input stage to the list.
struct DrawListBindIndexBufferInstruction : RenderingDeviceGraph::DrawListInstruction {
    RDD::BufferID buffer;
    RDD::IndexBufferFormat format = RDD::INDEX_BUFFER_FORMAT_UINT16;
    uint32_t offset = 0;
};

// The pipeline's stage bits are passed separately to add_draw_list_bind_pipeline and OR-ed into
// the list's stages. Only the pipeline ID is kept for replay.
struct DrawListBindPipelineInstruction : RenderingDeviceGraph::DrawListInstruction {
    RDD::PipelineID pipeline;
};

// Same layout as the compute variant: set_count UniformSetIDs trail the struct, and the replay
// computes the record size from set_count.
struct DrawListBindUniformSetsInstruction : RenderingDeviceGraph::DrawListInstruction {
    RDD::ShaderID shader;
    uint32_t first_set_index = 0;
    uint32_t set_count = 0;
    uint32_t dynamic_offsets = 0;

    _FORCE_INLINE_ RDD::UniformSetID *uniform_set_ids() {
        return reinterpret_cast<RDD::UniformSetID *>(reinterpret_cast<uint8_t *>(this) + sizeof(*this));
    }
    _FORCE_INLINE_ const RDD::UniformSetID *uniform_set_ids() const {
        return reinterpret_cast<const RDD::UniformSetID *>(reinterpret_cast<const uint8_t *>(this) + sizeof(*this));
    }
};

// Two trailing arrays: vertex_buffers_count BufferIDs, then the same number of 64-bit offsets
// right after them. That makes count * (sizeof(BufferID) + 8) bytes beyond the struct.
struct DrawListBindVertexBuffersInstruction : RenderingDeviceGraph::DrawListInstruction {
    uint32_t vertex_buffers_count = 0;
    // Bit mask fetched from the driver at record time for the bound buffers and passed unchanged
    // at replay.
    uint64_t dynamic_offsets_mask = 0;

    _FORCE_INLINE_ RDD::BufferID *vertex_buffers() {
        return reinterpret_cast<RDD::BufferID *>(reinterpret_cast<uint8_t *>(this) + sizeof(*this));
    }
    _FORCE_INLINE_ const RDD::BufferID *vertex_buffers() const {
        return reinterpret_cast<const RDD::BufferID *>(reinterpret_cast<const uint8_t *>(this) + sizeof(*this));
    }
    // Offsets start right after the last BufferID. vertex_buffers_count must therefore be set
    // before this is called, or the offsets would land on top of the buffer IDs.
    _FORCE_INLINE_ uint64_t *vertex_buffer_offsets() {
        return reinterpret_cast<uint64_t *>(&vertex_buffers()[vertex_buffers_count]);
    }
    _FORCE_INLINE_ const uint64_t *vertex_buffer_offsets() const {
        return reinterpret_cast<const uint64_t *>(&vertex_buffers()[vertex_buffers_count]);
    }
};

// Only counts are stored; replay passes 0 as first vertex and first instance.
struct DrawListDrawInstruction : RenderingDeviceGraph::DrawListInstruction {
    uint32_t vertex_count = 0;
    uint32_t instance_count = 0;
};

// Replay passes 0 as vertex offset and first instance.
struct DrawListDrawIndexedInstruction : RenderingDeviceGraph::DrawListInstruction {
    uint32_t index_count = 0;
    uint32_t instance_count = 0;
    uint32_t first_index = 0;
};

// Shared by indirect and indexed-indirect draws. The type field picks which driver call replay
// makes, and both kinds add the draw-indirect stage when recorded.
struct DrawListDrawIndirectInstruction : RenderingDeviceGraph::DrawListInstruction {
    RDD::BufferID buffer;
    uint32_t offset = 0;
    uint32_t draw_count = 0;
    uint32_t stride = 0;
};

// Tells the driver whether the next subpass's contents come from primary or secondary command
// buffers.
struct DrawListNextSubpassInstruction : RenderingDeviceGraph::DrawListInstruction {
    RDD::CommandBufferType command_buffer_type = RDD::COMMAND_BUFFER_TYPE_PRIMARY;
};

// Replayed as command_render_set_blend_constants with the stored color.
struct DrawListSetBlendConstantsInstruction : RenderingDeviceGraph::DrawListInstruction {
    Color color;
};

struct DrawListSetPushConstantInstruction : RenderingDeviceGraph::DrawListInstruction {
    uint32_t size = 0;
    RDD::ShaderID shader;

    _FORCE_INLINE_ uint8_t *data() { return reinterpret_cast<uint8_t *>(this) + sizeof(*this); }
    _FORCE_INLINE_ const uint8_t *data() const { return reinterpret_cast<const uint8_t *>(this) + sizeof(*this); }
};

// One record type serves scissor and viewport; the type field decides which driver call replay
// makes, each with a single rectangle.
struct DrawListSetRectInstruction : RenderingDeviceGraph::DrawListInstruction {
    Rect2i rect;
};

// Draw-list twin of the compute prepare record, replayed inside the render pass at its place in
// the stream.
struct DrawListUniformSetPrepareForUseInstruction : RenderingDeviceGraph::DrawListInstruction {
    RDD::UniformSetID uniform_set;
    RDD::ShaderID shader;
    uint32_t set_index = 0;
};

} // namespace rendering_device_graph_internal

namespace rdg_internal = rendering_device_graph_internal;

/* Usage table */

bool RenderingDeviceGraph::_is_write_usage(ResourceUsage p_usage) {
    // Classifies usages that may modify contents. Attachments and USAGE_GENERAL always count as
    // writes. _add_command_to_graph may also promote a read to a write, when a texture changes
    // layout or a slice normalisation forces it.
    switch (p_usage) {
        case USAGE_COPY_DESTINATION:
        case USAGE_RESOLVE_DESTINATION:
        case USAGE_TEXEL_BUFFER_WRITE:
        case USAGE_STORAGE_BUFFER_WRITE:
        case USAGE_STORAGE_IMAGE_WRITE:
        case USAGE_COLOR_ATTACHMENT:
        case USAGE_DEPTH_STENCIL_ATTACHMENT:
        case USAGE_GENERAL:
            return true;
        default:
            return false;
    }
}

// Gives the layout a texture must be in for a usage. Buffer-only usages and USAGE_NONE map to
// UNDEFINED, which is the previous layout of the first-use barrier in _add_command_to_graph.
// Storage-image reads and writes share one layout, so a barrier between them changes only access,
// not layout.
RDD::TextureLayout RenderingDeviceGraph::_usage_to_image_layout(ResourceUsage p_usage) {
    switch (p_usage) {
        case USAGE_COPY_SOURCE:
            return RDD::TEXTURE_LAYOUT_COPY_SRC_OPTIMAL;
        case USAGE_COPY_DESTINATION:
            return RDD::TEXTURE_LAYOUT_COPY_DST_OPTIMAL;
        case USAGE_RESOLVE_SOURCE:
            return RDD::TEXTURE_LAYOUT_RESOLVE_SRC_OPTIMAL;
        case USAGE_RESOLVE_DESTINATION:
            return RDD::TEXTURE_LAYOUT_RESOLVE_DST_OPTIMAL;
        case USAGE_SAMPLED:
            return RDD::TEXTURE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
        case USAGE_STORAGE_IMAGE_READ:
        case USAGE_STORAGE_IMAGE_WRITE:
            return RDD::TEXTURE_LAYOUT_STORAGE_OPTIMAL;
        case USAGE_COLOR_ATTACHMENT:
            return RDD::TEXTURE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        case USAGE_DEPTH_STENCIL_ATTACHMENT:
            return RDD::TEXTURE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
        case USAGE_SHADING_RATE_ATTACHMENT:
            return RDD::TEXTURE_LAYOUT_SHADING_RATE_ATTACHMENT_OPTIMAL;
        case USAGE_DENSITY_MAP_ATTACHMENT:
            return RDD::TEXTURE_LAYOUT_DENSITY_MAP_ATTACHMENT_OPTIMAL;
        case USAGE_GENERAL:
            return RDD::TEXTURE_LAYOUT_GENERAL;
        default:
            return RDD::TEXTURE_LAYOUT_UNDEFINED;
    }
}

// Storage and texel-buffer writes also report shader-read access, so one barrier after them covers
// both the write and later reads. USAGE_NONE and unlisted usages give no bits. A texture tracker
// whose stored access is zero gets MEMORY_WRITE as source access when its barrier is built.
RDD::BarrierAccessBits RenderingDeviceGraph::_usage_to_access_bits(ResourceUsage p_usage) {
    switch (p_usage) {
        case USAGE_COPY_SOURCE:
            return RDD::BARRIER_ACCESS_COPY_READ_BIT;
        case USAGE_COPY_DESTINATION:
            return RDD::BARRIER_ACCESS_COPY_WRITE_BIT;
        case USAGE_RESOLVE_SOURCE:
            return RDD::BARRIER_ACCESS_RESOLVE_READ_BIT;
        case USAGE_RESOLVE_DESTINATION:
            return RDD::BARRIER_ACCESS_RESOLVE_WRITE_BIT;
        case USAGE_UNIFORM_READ:
            return RDD::BARRIER_ACCESS_UNIFORM_READ_BIT;
        case USAGE_INDIRECT_READ:
            return RDD::BARRIER_ACCESS_INDIRECT_COMMAND_READ_BIT;
        case USAGE_TEXEL_BUFFER_READ:
        case USAGE_STORAGE_BUFFER_READ:
        case USAGE_SAMPLED:
        case USAGE_STORAGE_IMAGE_READ:
            return RDD::BARRIER_ACCESS_SHADER_READ_BIT;
        case USAGE_TEXEL_BUFFER_WRITE:
        case USAGE_STORAGE_BUFFER_WRITE:
        case USAGE_STORAGE_IMAGE_WRITE:
            return RDD::BarrierAccessBits(RDD::BARRIER_ACCESS_SHADER_READ_BIT | RDD::BARRIER_ACCESS_SHADER_WRITE_BIT);
        case USAGE_VERTEX_READ:
            return RDD::BARRIER_ACCESS_VERTEX_ATTRIBUTE_READ_BIT;
        case USAGE_INDEX_READ:
            return RDD::BARRIER_ACCESS_INDEX_READ_BIT;
        case USAGE_COLOR_ATTACHMENT:
            return RDD::BarrierAccessBits(RDD::BARRIER_ACCESS_COLOR_ATTACHMENT_READ_BIT |
                                          RDD::BARRIER_ACCESS_COLOR_ATTACHMENT_WRITE_BIT);
        case USAGE_DEPTH_STENCIL_ATTACHMENT:
            return RDD::BarrierAccessBits(RDD::BARRIER_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT |
                                          RDD::BARRIER_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT);
        case USAGE_SHADING_RATE_ATTACHMENT:
            return RDD::BARRIER_ACCESS_FRAGMENT_SHADING_RATE_ATTACHMENT_READ_BIT;
        case USAGE_DENSITY_MAP_ATTACHMENT:
            return RDD::BARRIER_ACCESS_FRAGMENT_DENSITY_MAP_ATTACHMENT_READ_BIT;
        case USAGE_GENERAL:
            return RDD::BarrierAccessBits(RDD::BARRIER_ACCESS_MEMORY_READ_BIT | RDD::BARRIER_ACCESS_MEMORY_WRITE_BIT);
        default:
            return RDD::BarrierAccessBits(0);
    }
}

/* Storage */

RenderingDeviceGraph::RecordedCommand *RenderingDeviceGraph::_allocate_command(uint32_t p_command_size,
                                                                               int32_t &r_command_index) {
    // Each command starts on an 8-byte boundary of command_data. If the buffer holds 20 bytes and
    // a 40-byte command is added, the command lands at offset 24 and the buffer grows to 64.
    // command_data_offsets grows in step, so the returned index addresses that offset.
    const uint32_t offset = rdg_internal::align_up_8(command_data.size());
    // Growing command_data may move its storage. Pointers from earlier allocations or from
    // _command() must not be held across another allocation, and each add_* call finishes filling
    // and linking its command before the next one is recorded.
    command_data.resize(offset + p_command_size);
    command_data_offsets.push_back(offset);
    r_command_index = int32_t(command_count++);
    // Only the base RecordedCommand fields are reset here. The caller fills the derived fields and
    // trailing arrays, and must set type and self_stages before _add_command_to_graph reads them.
    RecordedCommand *command = reinterpret_cast<RecordedCommand *>(&command_data[offset]);
    *command = RecordedCommand();
    return command;
}

// Same 8-byte alignment as commands, within one instruction list. The replay loops add the record
// size and round up with align_up_8 to reach the next record, so the recording and replay sides
// must agree on every record's size.
uint8_t *RenderingDeviceGraph::_allocate_instruction(InstructionList &r_list, uint32_t p_instruction_size) {
    const uint32_t offset = rdg_internal::align_up_8(r_list.data.size());
    r_list.data.resize(offset + p_instruction_size);
    return &r_list.data[offset];
}

// Adds the edge previous → current by prepending a node to the previous command's adjacency list
// in command_list_nodes. It also folds stage masks both ways: previous next_stages gains the new
// command's self_stages, and the new previous_stages gains the earlier command's self_stages.
// These masks become the stages of the barrier issued before a level. Duplicate edges are not
// filtered; end() counts each copy in the in-degree and releases each one, so duplicates only cost
// nodes.
void RenderingDeviceGraph::_add_adjacent_command(int32_t p_previous_command_index, int32_t p_command_index,
                                                 RecordedCommand *r_command) {
    // A command that reaches its own history (a slice read followed by a whole write in one
    // list, for example) must not wait on itself: the cycle would keep it out of the sort.
    if (p_previous_command_index == p_command_index) {
        return;
    }
    // Reads r_command->self_stages, so a command's stages must be set before its first edge is
    // added, as every add_* call does.
    RecordedCommand *previous = _command(p_previous_command_index);
    RecordedCommandListNode node;
    node.command_index = p_command_index;
    node.next_list_index = previous->adjacency_head;
    // The head is set to the current size before the push, so it points at the node appended on
    // the next line.
    previous->adjacency_head = int32_t(command_list_nodes.size());
    command_list_nodes.push_back(node);
    previous->next_stages = int64_t(previous->next_stages) | int64_t(r_command->self_stages);
    r_command->previous_stages = int64_t(r_command->previous_stages) | int64_t(previous->self_stages);
}

// Prepends a node and returns its index. The caller stores that index as the new head, giving
// newest-first lists such as read_full_list, where -1 ends the list.
int32_t RenderingDeviceGraph::_add_to_command_list(int32_t p_command_index, int32_t p_list_index) {
    RecordedCommandListNode node;
    node.command_index = p_command_index;
    node.next_list_index = p_list_index;
    command_list_nodes.push_back(node);
    return int32_t(command_list_nodes.size() - 1);
}

// Same newest-first prepend for history lists that carry a rectangle and a partial-coverage flag,
// updating r_head in place.
void RenderingDeviceGraph::_add_to_slice_list(LocalVector<RecordedSliceListNode> &r_nodes, int32_t p_command_index,
                                              const Rect2i &p_subresources, bool p_partial_coverage, int32_t &r_head) {
    RecordedSliceListNode node;
    node.command_index = p_command_index;
    node.next_list_index = r_head;
    node.subresources = p_subresources;
    node.partial_coverage = p_partial_coverage;
    r_nodes.push_back(node);
    r_head = int32_t(r_nodes.size() - 1);
}

// Appends one texture barrier and extends the command's contiguous run in r_barrier_vector: the
// first barrier sets r_barrier_index and each one increments r_barrier_count. The run stays
// contiguous because all of a command's barriers are appended during its own _add_command_to_graph
// call. Layouts come from the two usages. Nothing is recorded when the API does not honor
// barriers.
void RenderingDeviceGraph::_add_texture_barrier_to_command(RDD::TextureID p_texture_id,
                                                           BitField<RDD::BarrierAccessBits> p_src_access,
                                                           BitField<RDD::BarrierAccessBits> p_dst_access,
                                                           ResourceUsage p_prev_usage, ResourceUsage p_next_usage,
                                                           const RDD::TextureSubresourceRange &p_subresources,
                                                           LocalVector<RDD::TextureBarrier> &r_barrier_vector,
                                                           int32_t &r_barrier_index, uint32_t &r_barrier_count) {
    if (!honors_barriers) {
        return;
    }
    if (r_barrier_index < 0) {
        r_barrier_index = int32_t(r_barrier_vector.size());
    }
    RDD::TextureBarrier barrier;
    barrier.texture = p_texture_id;
    barrier.src_access = uint64_t(int64_t(p_src_access));
    barrier.dst_access = uint64_t(int64_t(p_dst_access));
    barrier.prev_layout = _usage_to_image_layout(p_prev_usage);
    barrier.next_layout = _usage_to_image_layout(p_next_usage);
    barrier.subresources = p_subresources;
    r_barrier_vector.push_back(barrier);
    r_barrier_count++;
}

// Decides whether an earlier write can affect the current command. Only when the tracker is used
// as a color or depth-stencil attachment and both commands are draw lists does it compare their
// regions; every other case answers true. It is only asked about history nodes marked
// partial_coverage, so draw lists writing (0,0,960,1080) and (960,0,960,1080) of one attachment
// get no edge, because 960 < 960 fails.
bool RenderingDeviceGraph::_check_command_intersection(ResourceTracker *p_resource_tracker,
                                                       int32_t p_previous_command_index,
                                                       int32_t p_command_index) const {
    if (p_resource_tracker->usage != USAGE_COLOR_ATTACHMENT &&
        p_resource_tracker->usage != USAGE_DEPTH_STENCIL_ATTACHMENT) {
        return true;
    }
    // _command() is reached through a non-const alias; nothing is written through it here.
    RenderingDeviceGraph *self = const_cast<RenderingDeviceGraph *>(this);
    const RecordedCommand *previous = self->_command(p_previous_command_index);
    const RecordedCommand *current = self->_command(p_command_index);
    if (previous->type != RecordedCommand::TYPE_DRAW_LIST || current->type != RecordedCommand::TYPE_DRAW_LIST) {
        return true;
    }
    const Rect2i &previous_region = static_cast<const RecordedDrawListCommand *>(previous)->region;
    const Rect2i &current_region = static_cast<const RecordedDrawListCommand *>(current)->region;
    return rdg_internal::rects_overlap(previous_region, current_region);
}

// An attachment use by a draw list covers only part of the texture when its region starts past 0
// or ends before texture_size on either axis. With a 1920x1080 texture, region (0,0,960,1080) is
// partial because 960 < 1920, while a region larger than the texture is not partial. Other usages
// and command types always report full coverage.
bool RenderingDeviceGraph::_check_command_partial_coverage(ResourceTracker *p_resource_tracker,
                                                           int32_t p_command_index) const {
    if (p_resource_tracker->usage != USAGE_COLOR_ATTACHMENT &&
        p_resource_tracker->usage != USAGE_DEPTH_STENCIL_ATTACHMENT) {
        return false;
    }
    RenderingDeviceGraph *self = const_cast<RenderingDeviceGraph *>(this);
    const RecordedCommand *command = self->_command(p_command_index);
    if (command->type != RecordedCommand::TYPE_DRAW_LIST) {
        return false;
    }
    const Rect2i &region = static_cast<const RecordedDrawListCommand *>(command)->region;
    const Vector2i &size = p_resource_tracker->texture_size;
    return region.position.x > 0 || region.position.y > 0 || region.position.x + region.size.x < size.x ||
           region.position.y + region.size.y < size.y;
}

// Discardable attachments start with a DONT_CARE store op in add_draw_list_end. When a later
// command depends on an earlier draw list's write and does not clear the attachment on load, that
// draw list's store op is raised to STORE. Changing it after recording still takes effect because
// render passes are only looked up from the final load and store ops at replay time.
void RenderingDeviceGraph::_check_discardable_attachment_dependency(ResourceTracker *p_resource_tracker,
                                                                    int32_t p_previous_command_index,
                                                                    int32_t p_command_index) {
    if (!p_resource_tracker->discardable) {
        return;
    }
    // A draw list that clears the attachment does not read what was there before.
    RecordedCommand *current = _command(p_command_index);
    if (current->type == RecordedCommand::TYPE_DRAW_LIST) {
        RecordedDrawListCommand *draw_list = static_cast<RecordedDrawListCommand *>(current);
        for (uint32_t i = 0; i < draw_list->trackers_count; i++) {
            if (draw_list->trackers()[i] == p_resource_tracker &&
                draw_list->load_ops()[i] == RDD::ATTACHMENT_LOAD_OP_CLEAR) {
                return;
            }
        }
    }
    // Otherwise the contents are read later, so the draw list that wrote them keeps them.
    RecordedCommand *previous = _command(p_previous_command_index);
    if (previous->type == RecordedCommand::TYPE_DRAW_LIST) {
        RecordedDrawListCommand *draw_list = static_cast<RecordedDrawListCommand *>(previous);
        // Every slot of the earlier draw list bound to this tracker is raised, in case the tracker
        // appears in more than one slot.
        for (uint32_t i = 0; i < draw_list->trackers_count; i++) {
            if (draw_list->trackers()[i] == p_resource_tracker) {
                draw_list->store_ops()[i] = RDD::ATTACHMENT_STORE_OP_STORE;
            }
        }
    }
}

/* Dependencies */

void RenderingDeviceGraph::_add_command_to_graph(ResourceTracker **p_resource_trackers,
                                                 ResourceUsage *p_resource_usages, uint32_t p_resource_count,
                                                 int32_t p_command_index, RecordedCommand *r_command) {
    // Links a freshly allocated command into the graph. The order matters: timestamp and
    // synchronization edges first, then, for each tracker, slice bookkeeping, the barrier
    // decision, stage propagation, edges from earlier writes, and last the write and read history
    // update. next_stages starts as the command's own stages so that the barrier before its level
    // also waits on them as destination.
    r_command->next_stages = r_command->self_stages;
    // Commands recorded between begin_label and end_label carry that label's index. Otherwise
    // label_index keeps the value RecordedCommand() gave it.
    if (command_label_index >= 0) {
        r_command->label_index = command_label_index;
    }

    // A timestamp measures everything recorded before it; nothing after it moves before it.
    if (r_command->type == RecordedCommand::TYPE_CAPTURE_TIMESTAMP) {
        // Every command since the previous timestamp, including that timestamp itself, must come
        // before this one. With commands 0..2 and a timestamp at 3, edges 0→3, 1→3 and 2→3 are
        // added; a later timestamp at 6 adds 3→6, 4→6 and 5→6.
        for (int32_t i = MAX(command_timestamp_index, 0); i < p_command_index; i++) {
            _add_adjacent_command(i, p_command_index, r_command);
        }
        command_timestamp_index = p_command_index;
    } else if (command_timestamp_index >= 0) {
        // Later commands each get a single edge from the latest timestamp. That keeps them after
        // it without listing every earlier command.
        _add_adjacent_command(command_timestamp_index, p_command_index, r_command);
    }

    // add_synchronization sets the flag. The next command then becomes a fence that waits on every
    // command since the previous fence, and all later commands get one edge from it, the same
    // pattern as timestamps.
    if (command_synchronization_pending) {
        for (int32_t i = MAX(command_synchronization_index, 0); i < p_command_index; i++) {
            _add_adjacent_command(i, p_command_index, r_command);
        }
        command_synchronization_index = p_command_index;
        command_synchronization_pending = false;
    } else if (command_synchronization_index >= 0) {
        _add_adjacent_command(command_synchronization_index, p_command_index, r_command);
    }

    for (uint32_t i = 0; i < p_resource_count; i++) {
        ResourceTracker *resource_tracker = p_resource_trackers[i];
        DEV_ASSERT(resource_tracker != nullptr);

        // Called with tracking_frame, which begin() increments, before any field of the tracker is
        // read for this command.
        resource_tracker->reset_if_outdated(tracking_frame);

        const ResourceUsage new_resource_usage = p_resource_usages[i];
        // write_usage starts from the usage table and may be forced true below, by slice
        // normalisation or by a usage change. write_forced records the forced case so that a
        // buffer read changing usage is not turned back into a plain read.
        bool write_usage = _is_write_usage(new_resource_usage);
        const BitField<RDD::BarrierAccessBits> new_usage_access = _usage_to_access_bits(new_resource_usage);
        // A tracker with a parent is a view onto part of the parent texture. Its dependency
        // history is kept on the parent and filtered by rectangles.
        const bool is_resource_a_slice = resource_tracker->parent != nullptr;
        bool usage_unchanged = false;
        bool write_forced = false;
        // The area of the parent's history this use must be ordered against, in mip/layer
        // coordinates. It widens when dirty slices are normalised or when a first use covers the
        // whole parent.
        Rect2i search_rect = rdg_internal::subresources_rect(resource_tracker->subresources);

        if (is_resource_a_slice) {
            ResourceTracker *parent = resource_tracker->parent;
            parent->reset_if_outdated(tracking_frame);
            // Stamped before the dirty-slice walk, so a later slice of this same command that
            // overlaps this one is detected there.
            resource_tracker->last_command = p_command_index;

            // The parent has no usage yet. One normalisation barrier moves the whole parent from
            // UNDEFINED to the new usage, and it is issued before the command's transitions.
            if (parent->usage == USAGE_NONE) {
                // First use of a never-used texture through a slice: the whole texture moves.
                if (parent->texture) {
                    _add_texture_barrier_to_command(
                        parent->texture, BitField<RDD::BarrierAccessBits>(0), new_usage_access, USAGE_NONE,
                        new_resource_usage, parent->subresources, command_normalization_barriers,
                        r_command->normalization_barrier_index, r_command->normalization_barrier_count);
                }
                // Slice and parent now agree, so usage_unchanged skips a second transition. The
                // forced write and the full-parent search_rect still order this command after any
                // history recorded on the texture.
                parent->usage = new_resource_usage;
                resource_tracker->usage = new_resource_usage;
                resource_tracker->usage_access = parent->usage_access;
                write_usage = true;
                write_forced = true;
                search_rect = rdg_internal::subresources_rect(parent->subresources);
                usage_unchanged = true;
            } else {
                // A dirty slice is one whose layout differs from its parent's.
                // parent->dirty_slices links the dirty slices through next_dirty_slice, and
                // parent->slice_rect bounds their slice_rects.
                if (resource_tracker->in_dirty_list) {
                    // Returning to the parent's usage: the slice leaves the list and the bound is
                    // rebuilt from the remaining slices. If none remain, the old bound stays but
                    // is unused, since every overlap test checks dirty_slices for null first. The
                    // slice still gets its own transition below, because its usage differs.
                    if (parent->usage == new_resource_usage) {
                        // Back in the parent's usage: leave the dirty list.
                        ResourceTracker *previous_slice = nullptr;
                        ResourceTracker *slice = parent->dirty_slices;
                        while (slice != nullptr) {
                            if (slice == resource_tracker) {
                                if (previous_slice) {
                                    previous_slice->next_dirty_slice = slice->next_dirty_slice;
                                } else {
                                    parent->dirty_slices = slice->next_dirty_slice;
                                }
                                break;
                            }
                            previous_slice = slice;
                            slice = slice->next_dirty_slice;
                        }
                        resource_tracker->next_dirty_slice = nullptr;
                        resource_tracker->in_dirty_list = false;
                        bool first = true;
                        for (slice = parent->dirty_slices; slice != nullptr; slice = slice->next_dirty_slice) {
                            parent->slice_rect = first
                                                     ? slice->slice_rect
                                                     : rdg_internal::rect_union(parent->slice_rect, slice->slice_rect);
                            first = false;
                        }
                    }
                } else {
                    // The slice is currently in the parent's layout. Any dirty slice that overlaps
                    // it is first moved back to the parent's usage, since the two would otherwise
                    // disagree on the layout of shared subresources. The bounding-box test skips
                    // the walk when nothing can overlap.
                    if (parent->dirty_slices != nullptr &&
                        rdg_internal::rects_overlap(parent->slice_rect, resource_tracker->slice_rect)) {
                        // Overlapping dirty slices go back to the parent's layout first.
                        ResourceTracker *previous_slice = nullptr;
                        ResourceTracker *slice = parent->dirty_slices;
                        while (slice != nullptr) {
                            ResourceTracker *next_slice = slice->next_dirty_slice;
                            slice->reset_if_outdated(tracking_frame);
                            if (rdg_internal::rects_overlap(slice->slice_rect, resource_tracker->slice_rect)) {
                                // Overlapping slices in one command cannot both get their layout.
                                // ERR_FAIL_MSG returns from _add_command_to_graph, so any later
                                // trackers of this command are not processed.
                                if (slice->last_command == p_command_index) {
                                    ERR_FAIL_MSG("Texture slices that overlap can't be used in the same command.");
                                }
                                if (slice->texture) {
                                    _add_texture_barrier_to_command(
                                        slice->texture, slice->usage_access, new_usage_access, slice->usage,
                                        parent->usage, slice->subresources, command_normalization_barriers,
                                        r_command->normalization_barrier_index, r_command->normalization_barrier_count);
                                    // The normalised slice's area joins search_rect and the use
                                    // counts as a write, so this command is also ordered after
                                    // earlier history on that area.
                                    search_rect = rdg_internal::rect_union(search_rect, slice->slice_rect);
                                    write_usage = true;
                                    write_forced = true;
                                }
                                slice->in_dirty_list = false;
                                slice->next_dirty_slice = nullptr;
                                if (previous_slice) {
                                    previous_slice->next_dirty_slice = next_slice;
                                } else {
                                    parent->dirty_slices = next_slice;
                                }
                            } else {
                                previous_slice = slice;
                            }
                            slice = next_slice;
                        }
                        // The bound is rebuilt from the slices still dirty. When the walk removed
                        // every slice, the loop does not run and the stale bound is ignored, as
                        // above.
                        bool first = true;
                        for (slice = parent->dirty_slices; slice != nullptr; slice = slice->next_dirty_slice) {
                            parent->slice_rect = first
                                                     ? slice->slice_rect
                                                     : rdg_internal::rect_union(parent->slice_rect, slice->slice_rect);
                            first = false;
                        }
                    }

                    // A clean slice shares its parent's layout and access, so it takes them over
                    // before deciding whether this use makes it dirty.
                    resource_tracker->usage = parent->usage;
                    resource_tracker->usage_access = parent->usage_access;
                    // If the new usage differs from the parent's, the slice becomes dirty and goes
                    // to the front of the list. The bound is set to its rectangle when it is the
                    // only member, and otherwise widened to include it.
                    if (parent->usage != new_resource_usage) {
                        resource_tracker->next_dirty_slice = parent->dirty_slices;
                        parent->dirty_slices = resource_tracker;
                        resource_tracker->in_dirty_list = true;
                        parent->slice_rect =
                            resource_tracker->next_dirty_slice
                                ? rdg_internal::rect_union(parent->slice_rect, resource_tracker->slice_rect)
                                : resource_tracker->slice_rect;
                    }
                }
                // Compares against the slice's own current usage: the parent's usage for a clean
                // slice, or its dirty usage for a dirty one.
                usage_unchanged = resource_tracker->usage == new_resource_usage;
            }
        } else {
            // Whole-resource use: every dirty slice gets a normalisation barrier back to the
            // parent's usage and the list is emptied. Then one transition below moves the whole
            // texture. The forced write orders this command after all earlier history on the
            // texture.
            if (resource_tracker->dirty_slices != nullptr) {
                // Using the whole texture puts every dirty slice back into its layout first.
                write_usage = true;
                write_forced = true;
                ResourceTracker *slice = resource_tracker->dirty_slices;
                while (slice != nullptr) {
                    ResourceTracker *next_slice = slice->next_dirty_slice;
                    slice->reset_if_outdated(tracking_frame);
                    if (slice->texture) {
                        _add_texture_barrier_to_command(
                            slice->texture, slice->usage_access, new_usage_access, slice->usage,
                            resource_tracker->usage, slice->subresources, command_normalization_barriers,
                            r_command->normalization_barrier_index, r_command->normalization_barrier_count);
                    }
                    slice->in_dirty_list = false;
                    slice->next_dirty_slice = nullptr;
                    slice = next_slice;
                }
                resource_tracker->dirty_slices = nullptr;
            }
            usage_unchanged = resource_tracker->usage == new_resource_usage;
        }

        // For slices, history lists, write_head and stage masks always live on the parent, so
        // slice uses and whole-texture uses of one texture share one history.
        ResourceTracker *search_tracker = is_resource_a_slice ? resource_tracker->parent : resource_tracker;

        // Barrier decision.
        if (!usage_unchanged || (write_usage && search_tracker->write_head >= 0)) {
            // Barrier needed because the usage changes, or because this is a write and the
            // resource already has a recorded write (write-after-write with an unchanged layout
            // still has to wait). Two sampled reads in a row need none.
            if (resource_tracker->texture) {
                // A tracker with no recorded access gets MEMORY_WRITE as the source access, so the
                // barrier still has one.
                if (int64_t(resource_tracker->usage_access) == 0) {
                    resource_tracker->usage_access = RDD::BARRIER_ACCESS_MEMORY_WRITE_BIT;
                }
                _add_texture_barrier_to_command(resource_tracker->texture, resource_tracker->usage_access,
                                                new_usage_access, resource_tracker->usage, new_resource_usage,
                                                resource_tracker->subresources, command_transition_barriers,
                                                r_command->transition_barrier_index,
                                                r_command->transition_barrier_count);
            } else {
                // Buffers get a whole-range barrier (offset 0, size UINT64_MAX) when the API
                // honors barriers. Their accesses are also folded into the command's global memory
                // barrier, which _group_barriers_for_render_commands merges per level.
                if (honors_barriers && resource_tracker->buffer) {
                    if (r_command->buffer_barrier_index < 0) {
                        r_command->buffer_barrier_index = int32_t(command_buffer_barriers.size());
                    }
                    RDD::BufferBarrier barrier;
                    barrier.buffer = resource_tracker->buffer;
                    barrier.src_access = uint64_t(int64_t(resource_tracker->usage_access));
                    barrier.dst_access = uint64_t(int64_t(new_usage_access));
                    barrier.offset = 0;
                    barrier.size = UINT64_MAX;
                    command_buffer_barriers.push_back(barrier);
                    r_command->buffer_barrier_count++;
                }
                // Trackers with neither a texture nor a buffer end up here too and add only to
                // this memory barrier.
                r_command->memory_barrier.src_access |= uint64_t(int64_t(resource_tracker->usage_access));
                r_command->memory_barrier.dst_access |= uint64_t(int64_t(new_usage_access));
            }
        }
        // From here on, the tracker's access describes this command's use and becomes the source
        // of the next barrier.
        resource_tracker->usage_access = new_usage_access;

        // Stages: the first command of a frame waits on the stages that used it last frame.
        search_tracker->current_frame_stages =
            int64_t(search_tracker->current_frame_stages) | int64_t(r_command->self_stages);
        // Clearing the mask after use means only the first command that touches the resource
        // carries it in previous_stages. Later users follow that command through graph edges or
        // through their own barriers.
        if (int64_t(search_tracker->previous_frame_stages) != 0) {
            r_command->previous_stages =
                int64_t(r_command->previous_stages) | int64_t(search_tracker->previous_frame_stages);
            search_tracker->previous_frame_stages = 0;
        }

        bool resource_has_partial_coverage = false;
        // Partial coverage is only checked when the usage is unchanged. A usage change always
        // takes the write path below, so it is recorded as a full use.
        if (usage_unchanged) {
            resource_has_partial_coverage = _check_command_partial_coverage(resource_tracker, p_command_index);
        } else {
            // Changing usage counts as a write for textures, where the layout transition must be
            // ordered against every other use, and for forced writes. Only a buffer moving between
            // read usages can stay a read, unless the driver says buffers need transitions.
            if (!_is_write_usage(new_resource_usage) && !write_forced && !resource_tracker->texture) {
                // Reads of a buffer in another way only order against each other when the API
                // needs transitions between read usages.
                write_usage = buffers_need_transitions;
            } else {
                write_usage = true;
            }
            // Stored only after the barrier above has used the old usage as its source.
            resource_tracker->usage = new_resource_usage;
        }

        // Dependencies on earlier writes.
        if (search_tracker->write_head >= 0) {
            // write_list_enabled means the history is a list of writes tagged with rectangles in
            // write_slice_list_nodes. Otherwise write_head is a single command index that wrote
            // the whole resource.
            if (search_tracker->write_list_enabled) {
                int32_t previous_write_index = -1;
                int32_t write_list_index = search_tracker->write_head;
                while (write_list_index >= 0) {
                    RecordedSliceListNode &node = write_slice_list_nodes[write_list_index];
                    const int32_t next_index = node.next_list_index;
                    bool skip = false;
                    // A slice only depends on writes whose rectangle overlaps search_rect. Its own
                    // command may already be in the list through another slice of the same
                    // texture, and that node is skipped.
                    if (is_resource_a_slice) {
                        skip = !rdg_internal::rects_overlap(node.subresources, search_rect) ||
                               node.command_index == p_command_index;
                    } else if (node.command_index == p_command_index) {
                        // A whole-resource use that finds its own command among the writes is
                        // rejected; ERR_FAIL_COND_MSG returns from this method.
                        const bool resource_has_parent = is_resource_a_slice;
                        ERR_FAIL_COND_MSG(!resource_has_parent, "Command can't have itself as a dependency.");
                    }
                    // Writes marked partial_coverage are skipped when their draw region misses the
                    // current command's region, as decided by _check_command_intersection.
                    if (!skip && node.partial_coverage &&
                        !_check_command_intersection(resource_tracker, node.command_index, p_command_index)) {
                        skip = true;
                    }
                    bool unlink = false;
                    if (!skip) {
                        _check_discardable_attachment_dependency(search_tracker, node.command_index, p_command_index);
                        _add_adjacent_command(node.command_index, p_command_index, r_command);
                        // A slice write that fully covers an earlier one replaces it.
                        unlink = is_resource_a_slice && write_usage &&
                                 rdg_internal::rect_inside(node.subresources, search_rect) &&
                                 !resource_has_partial_coverage;
                    }
                    // An unlinked node is spliced out by pointing the previous kept node, or the
                    // head, at its successor; previous_write_index only advances over nodes that
                    // stay. A slice write that exactly covers an earlier slice write drops that
                    // node: this command now depends on it, and later users need only this one.
                    if (unlink) {
                        if (previous_write_index >= 0) {
                            write_slice_list_nodes[previous_write_index].next_list_index = next_index;
                        } else {
                            search_tracker->write_head = next_index;
                        }
                    } else {
                        previous_write_index = write_list_index;
                    }
                    write_list_index = next_index;
                }
            } else {
                // The single previous writer cannot be this same command; otherwise exactly one
                // edge is needed.
                if (search_tracker->write_head == p_command_index) {
                    ERR_FAIL_MSG("Command can't have itself as a dependency.");
                }
                _check_discardable_attachment_dependency(search_tracker, search_tracker->write_head, p_command_index);
                _add_adjacent_command(search_tracker->write_head, p_command_index, r_command);
            }
        }

        // Recording this usage in the history.
        if (write_usage) {
            // A full, non-partial write of the whole resource supersedes all earlier writes, so
            // the history collapses back to a single write_head.
            if (!is_resource_a_slice && !resource_has_partial_coverage) {
                search_tracker->write_head = p_command_index;
                search_tracker->write_list_enabled = false;
            } else {
                // Switching to list mode: an existing single writer becomes the first node, tagged
                // with the whole resource's rectangle and full coverage, so later slice users
                // still find it. Example: a whole write by command 5 and then a slice write by
                // command 8 on mip 1, layer 0 give the list 8 (1,0,1,1) → 5 (full range).
                if (!search_tracker->write_list_enabled) {
                    int32_t head = -1;
                    if (search_tracker->write_head >= 0) {
                        _add_to_slice_list(write_slice_list_nodes, search_tracker->write_head,
                                           rdg_internal::subresources_rect(search_tracker->subresources), false, head);
                    }
                    search_tracker->write_head = head;
                }
                _add_to_slice_list(write_slice_list_nodes, p_command_index, search_rect, resource_has_partial_coverage,
                                   search_tracker->write_head);
                search_tracker->write_list_enabled = true;
            }

            // The readers since the last write must finish before this write.
            int32_t read_full_index = search_tracker->read_full_list;
            // Every reader of the whole resource since it was last fully written must finish
            // before this write. A slice write skips its own command if it appears here; a whole
            // write treats finding itself as an error.
            while (read_full_index >= 0) {
                const RecordedCommandListNode &node = command_list_nodes[read_full_index];
                if (node.command_index == p_command_index) {
                    if (!is_resource_a_slice) {
                        ERR_FAIL_MSG("Command can't have itself as a dependency.");
                    }
                } else {
                    _add_adjacent_command(node.command_index, p_command_index, r_command);
                }
                read_full_index = node.next_list_index;
            }
            // Only a full, non-partial write lets the reader list be dropped. After a slice or
            // partial write those readers still matter for the rest of the texture.
            if (!is_resource_a_slice && !resource_has_partial_coverage) {
                search_tracker->read_full_list = -1;
            }

            // Slice readers get an edge when this is a whole-resource use or when their rectangle
            // overlaps. They are dropped after a full write, or when their rectangle lies inside
            // search_rect, so a whole-resource partial write drops every slice reader inside the
            // parent's range.
            int32_t previous_read_index = -1;
            int32_t read_slice_index = search_tracker->read_slice_list;
            while (read_slice_index >= 0) {
                const RecordedSliceListNode &node = read_slice_list_nodes[read_slice_index];
                const int32_t next_index = node.next_list_index;
                const bool unlink = (!is_resource_a_slice && !resource_has_partial_coverage) ||
                                    rdg_internal::rect_inside(node.subresources, search_rect);
                if (!is_resource_a_slice || rdg_internal::rects_overlap(node.subresources, search_rect)) {
                    _add_adjacent_command(node.command_index, p_command_index, r_command);
                }
                if (unlink) {
                    if (previous_read_index >= 0) {
                        read_slice_list_nodes[previous_read_index].next_list_index = next_index;
                    } else {
                        search_tracker->read_slice_list = next_index;
                    }
                } else {
                    previous_read_index = read_slice_index;
                }
                read_slice_index = next_index;
            }
        } else if (is_resource_a_slice) {
            // Reads add no edges among themselves, so any number of readers can share a level;
            // they are only recorded so that the next write waits for them. Slice reads keep their
            // own rectangle rather than the widened search_rect.
            _add_to_slice_list(read_slice_list_nodes, p_command_index,
                               rdg_internal::subresources_rect(resource_tracker->subresources), false,
                               search_tracker->read_slice_list);
        } else {
            search_tracker->read_full_list = _add_to_command_list(p_command_index, search_tracker->read_full_list);
        }
    }
}

// Collects a tracker for the list being built. The tracker's draw_list_index or compute_list_index
// remembers the last list that took it, and a match means it is already listed, so any later usage
// for it in the same list is ignored. Each list begin increments the list index, which makes old
// marks stop matching.
void RenderingDeviceGraph::_add_usage_to_list(InstructionList &r_list, bool p_draw, ResourceTracker *p_tracker,
                                              ResourceUsage p_usage) {
    DEV_ASSERT(p_tracker != nullptr);
    p_tracker->reset_if_outdated(tracking_frame);
    // The first usage declared for a tracker in a list wins.
    int32_t &list_index = p_draw ? p_tracker->draw_list_index : p_tracker->compute_list_index;
    if (list_index == r_list.index) {
        return;
    }
    r_list.command_trackers.push_back(p_tracker);
    r_list.command_tracker_usages.push_back(p_usage);
    list_index = r_list.index;
    if (p_draw) {
        // The usage that won for this list is also kept on the tracker.
        p_tracker->draw_list_usage = p_usage;
    } else {
        p_tracker->compute_list_usage = p_usage;
    }
}

/* Lifecycle */

RenderingDeviceGraph::RenderingDeviceGraph() {}

RenderingDeviceGraph::~RenderingDeviceGraph() {}

// Must run before begin(). It sizes frames to p_frame_count and gives each frame
// p_secondary_command_buffers_per_frame secondary command buffers, each in its own pool from the
// secondary queue family, with no task pending. It also caches three driver traits that steer
// recording: whether barriers are recorded at all, whether clears run as copies, and whether
// buffers need barriers between read usages.
void RenderingDeviceGraph::initialize(RenderingDeviceDriver *p_driver, RenderingContextDriver::Device p_device,
                                      RenderPassCreationFunction p_render_pass_creation_function,
                                      uint32_t p_frame_count,
                                      RDD::CommandQueueFamilyID p_secondary_command_queue_family,
                                      uint32_t p_secondary_command_buffers_per_frame) {
    DEV_ASSERT(p_driver != nullptr);
    DEV_ASSERT(p_frame_count > 0);
    driver = p_driver;
    device = p_device;
    create_render_pass_function = p_render_pass_creation_function;

    frames.resize(p_frame_count);
    for (uint32_t i = 0; i < p_frame_count; i++) {
        frames[i].secondary_command_buffers.resize(p_secondary_command_buffers_per_frame);
        for (uint32_t j = 0; j < p_secondary_command_buffers_per_frame; j++) {
            SecondaryCommandBuffer &secondary = frames[i].secondary_command_buffers[j];
            secondary.command_pool =
                driver->command_pool_create(p_secondary_command_queue_family, RDD::COMMAND_BUFFER_TYPE_SECONDARY);
            secondary.command_buffer = driver->command_buffer_create(secondary.command_pool);
            secondary.task = WorkerThreadPool::INVALID_TASK_ID;
        }
    }

    honors_barriers = driver->api_trait_get(RDD::API_TRAIT_HONORS_PIPELINE_BARRIERS) != 0;
    clears_by_copy = driver->api_trait_get(RDD::API_TRAIT_CLEAR_AS_COPY) != 0;
    buffers_need_transitions = driver->api_trait_get(RDD::API_TRAIT_BUFFER_USAGE_TRANSITIONS) != 0;
}

// Waits only on the current frame's secondary tasks, then frees every frame's secondary pools and
// clears frames. On a graph that was never initialized frames is empty and nothing happens.
void RenderingDeviceGraph::finalize() {
    if (!frames.is_empty()) {
        _wait_for_secondary_command_buffer_tasks();
    }
    for (Frame &frame : frames) {
        for (SecondaryCommandBuffer &secondary : frame.secondary_command_buffers) {
            driver->command_pool_free(secondary.command_pool);
        }
        frame.secondary_command_buffers.clear();
    }
    frames.clear();
}

// Starts recording a frame: command storage, barrier arrays, label data and history-node arrays
// are emptied, and the timestamp, synchronization and label markers are reset to -1. Trackers are
// not walked here; instead tracking_frame is incremented, and each tracker passes through
// reset_if_outdated with it before use. frames[frame_index] must exist, so initialize() has to
// have run.
void RenderingDeviceGraph::begin() {
    command_data.clear();
    command_data_offsets.clear();
    command_normalization_barriers.clear();
    command_transition_barriers.clear();
    command_buffer_barriers.clear();
    command_label_chars.clear();
    command_label_colors.clear();
    command_label_offsets.clear();
    command_list_nodes.clear();
    read_slice_list_nodes.clear();
    write_slice_list_nodes.clear();
    command_count = 0;
    command_label_count = 0;
    command_timestamp_index = -1;
    command_synchronization_index = -1;
    command_synchronization_pending = false;
    command_label_index = -1;
    frames[frame_index].secondary_command_buffers_used = 0;
    // List indices restart at 0 and each list begin increments before use, so the first list of a
    // frame gets index 1.
    draw_instruction_list.index = 0;
    compute_instruction_list.index = 0;
    tracking_frame++;
}

RenderingDeviceGraph::ResourceTracker *RenderingDeviceGraph::resource_tracker_create() {
    return memnew(ResourceTracker);
}

// Unlinks a dirty slice from its parent's dirty list before deleting it, so the parent never walks
// a freed node. A null tracker is ignored.
void RenderingDeviceGraph::resource_tracker_free(ResourceTracker *p_tracker) {
    if (p_tracker == nullptr) {
        return;
    }
    // in_dirty_list implies a parent, because only slice trackers are ever added to a dirty list.
    if (p_tracker->in_dirty_list) {
        ResourceTracker *parent = p_tracker->parent;
        ResourceTracker *previous = nullptr;
        for (ResourceTracker *slice = parent->dirty_slices; slice != nullptr; slice = slice->next_dirty_slice) {
            if (slice == p_tracker) {
                if (previous) {
                    previous->next_dirty_slice = slice->next_dirty_slice;
                } else {
                    parent->dirty_slices = slice->next_dirty_slice;
                }
                break;
            }
            previous = slice;
        }
    }
    memdelete(p_tracker);
}

RenderingDeviceGraph::FramebufferCache *RenderingDeviceGraph::framebuffer_cache_create() {
    return memnew(FramebufferCache);
}

// Frees every cached framebuffer and its render pass through the given driver, then the cache
// itself. Null is ignored.
void RenderingDeviceGraph::framebuffer_cache_free(RenderingDeviceDriver *p_driver, FramebufferCache *p_cache) {
    if (p_cache == nullptr) {
        return;
    }
    for (KeyValue<uint64_t, FramebufferStorage> &entry : p_cache->storage_map) {
        p_driver->framebuffer_free(entry.value.framebuffer);
        p_driver->render_pass_free(entry.value.render_pass);
    }
    memdelete(p_cache);
}

/* Single commands */

void RenderingDeviceGraph::add_buffer_clear(RDD::BufferID p_dst, ResourceTracker *p_dst_tracker, uint32_t p_offset,
                                            uint32_t p_size) {
    // The destination tracker is required. With clears_by_copy the clear is ordered as a copy
    // write at the copy stage; otherwise it is a storage-buffer write at the clear stage. Either
    // way it is a write, so it waits on earlier readers and writers.
    DEV_ASSERT(p_dst_tracker != nullptr);
    int32_t command_index;
    RecordedBufferClearCommand *command =
        static_cast<RecordedBufferClearCommand *>(_allocate_command(sizeof(RecordedBufferClearCommand), command_index));
    command->type = RecordedCommand::TYPE_BUFFER_CLEAR;
    command->self_stages = clears_by_copy ? RDD::PIPELINE_STAGE_COPY_BIT : RDD::PIPELINE_STAGE_CLEAR_STORAGE_BIT;
    command->buffer = p_dst;
    command->offset = p_offset;
    command->size = p_size;

    ResourceUsage usage = clears_by_copy ? USAGE_COPY_DESTINATION : USAGE_STORAGE_BUFFER_WRITE;
    _add_command_to_graph(&p_dst_tracker, &usage, 1, command_index, command);
}

void RenderingDeviceGraph::add_buffer_copy(RDD::BufferID p_src, ResourceTracker *p_src_tracker, RDD::BufferID p_dst,
                                           ResourceTracker *p_dst_tracker, RDD::BufferCopyRegion p_region) {
    // The source may be an untracked staging buffer.
    DEV_ASSERT(p_dst_tracker != nullptr);
    int32_t command_index;
    RecordedBufferCopyCommand *command =
        static_cast<RecordedBufferCopyCommand *>(_allocate_command(sizeof(RecordedBufferCopyCommand), command_index));
    command->type = RecordedCommand::TYPE_BUFFER_COPY;
    command->self_stages = RDD::PIPELINE_STAGE_COPY_BIT;
    command->source = p_src;
    command->destination = p_dst;
    command->region = p_region;

    // The destination comes first, so a count of 1 drops only the untracked source.
    ResourceTracker *trackers[2] = {p_dst_tracker, p_src_tracker};
    ResourceUsage usages[2] = {USAGE_COPY_DESTINATION, USAGE_COPY_SOURCE};
    _add_command_to_graph(trackers, usages, p_src_tracker != nullptr ? 2 : 1, command_index, command);
}

// The destination buffer has no tracker, so only the source is ordered. With no source tracker
// either, the command still joins the graph but only picks up timestamp and synchronization edges.
void RenderingDeviceGraph::add_buffer_get_data(RDD::BufferID p_src, ResourceTracker *p_src_tracker, RDD::BufferID p_dst,
                                               RDD::BufferCopyRegion p_region) {
    int32_t command_index;
    RecordedBufferGetDataCommand *command = static_cast<RecordedBufferGetDataCommand *>(
        _allocate_command(sizeof(RecordedBufferGetDataCommand), command_index));
    command->type = RecordedCommand::TYPE_BUFFER_GET_DATA;
    command->self_stages = RDD::PIPELINE_STAGE_COPY_BIT;
    command->source = p_src;
    command->destination = p_dst;
    command->region = p_region;

    if (p_src_tracker != nullptr) {
        ResourceUsage usage = USAGE_COPY_SOURCE;
        _add_command_to_graph(&p_src_tracker, &usage, 1, command_index, command);
    } else {
        _add_command_to_graph(nullptr, nullptr, 0, command_index, command);
    }
}

// The copies are stored after the command; at replay each becomes one command_copy_buffer into the
// destination. The source buffers are not tracked, only the destination.
void RenderingDeviceGraph::add_buffer_update(RDD::BufferID p_dst, ResourceTracker *p_dst_tracker,
                                             VectorView<RecordedBufferCopy> p_buffer_copies) {
    DEV_ASSERT(p_dst_tracker != nullptr);
    const uint32_t copies_size = p_buffer_copies.size() * sizeof(RecordedBufferCopy);
    int32_t command_index;
    RecordedBufferUpdateCommand *command = static_cast<RecordedBufferUpdateCommand *>(
        _allocate_command(sizeof(RecordedBufferUpdateCommand) + copies_size, command_index));
    command->type = RecordedCommand::TYPE_BUFFER_UPDATE;
    command->self_stages = RDD::PIPELINE_STAGE_COPY_BIT;
    command->destination = p_dst;
    command->buffer_copies_count = p_buffer_copies.size();
    if (copies_size > 0) {
        memcpy(command->buffer_copies(), p_buffer_copies.ptr(), copies_size);
    }

    ResourceUsage usage = USAGE_COPY_DESTINATION;
    _add_command_to_graph(&p_dst_tracker, &usage, 1, command_index, command);
}

// The usage picks both the stage and the layout the clear runs in: copy destination when clears
// run as copies, color attachment when the texture allows color-attachment use, otherwise
// storage-image write.
void RenderingDeviceGraph::add_texture_clear_color(RDD::TextureID p_dst, ResourceTracker *p_dst_tracker,
                                                   const Color &p_color, const RDD::TextureSubresourceRange &p_range) {
    DEV_ASSERT(p_dst_tracker != nullptr);
    int32_t command_index;
    RecordedTextureClearColorCommand *command = static_cast<RecordedTextureClearColorCommand *>(
        _allocate_command(sizeof(RecordedTextureClearColorCommand), command_index));
    command->type = RecordedCommand::TYPE_TEXTURE_CLEAR_COLOR;
    command->texture = p_dst;
    command->range = p_range;
    command->color = p_color;

    ResourceUsage usage;
    // clears_by_copy is checked first, so it wins even for color-attachment textures.
    if (clears_by_copy) {
        usage = USAGE_COPY_DESTINATION;
        command->self_stages = RDD::PIPELINE_STAGE_COPY_BIT;
    } else if (p_dst_tracker->texture_usage & RenderingDeviceCommons::TEXTURE_USAGE_COLOR_ATTACHMENT_BIT) {
        usage = USAGE_COLOR_ATTACHMENT;
        command->self_stages = RDD::PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    } else {
        usage = USAGE_STORAGE_IMAGE_WRITE;
        command->self_stages = RDD::PIPELINE_STAGE_CLEAR_STORAGE_BIT;
    }
    // The clear runs in the layout the texture is moved into for it.
    command->layout = _usage_to_image_layout(usage);
    _add_command_to_graph(&p_dst_tracker, &usage, 1, command_index, command);
}

// Same scheme without a storage fallback: a copy destination, or a depth-stencil attachment with
// both fragment-test stages as self_stages.
void RenderingDeviceGraph::add_texture_clear_depth_stencil(RDD::TextureID p_dst, ResourceTracker *p_dst_tracker,
                                                           float p_depth, uint8_t p_stencil,
                                                           const RDD::TextureSubresourceRange &p_range) {
    DEV_ASSERT(p_dst_tracker != nullptr);
    int32_t command_index;
    RecordedTextureClearDepthStencilCommand *command = static_cast<RecordedTextureClearDepthStencilCommand *>(
        _allocate_command(sizeof(RecordedTextureClearDepthStencilCommand), command_index));
    command->type = RecordedCommand::TYPE_TEXTURE_CLEAR_DEPTH_STENCIL;
    command->texture = p_dst;
    command->range = p_range;
    command->depth = p_depth;
    command->stencil = p_stencil;

    ResourceUsage usage;
    if (clears_by_copy) {
        usage = USAGE_COPY_DESTINATION;
        command->self_stages = RDD::PIPELINE_STAGE_COPY_BIT;
    } else {
        usage = USAGE_DEPTH_STENCIL_ATTACHMENT;
        command->self_stages = int64_t(RDD::PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT) |
                               int64_t(RDD::PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT);
    }
    command->layout = _usage_to_image_layout(usage);
    _add_command_to_graph(&p_dst_tracker, &usage, 1, command_index, command);
}

// Both trackers are required. Destination first and source second go through one
// _add_command_to_graph call, so one command gets both sets of barriers and edges.
void RenderingDeviceGraph::add_texture_copy(RDD::TextureID p_src, ResourceTracker *p_src_tracker, RDD::TextureID p_dst,
                                            ResourceTracker *p_dst_tracker,
                                            VectorView<RDD::TextureCopyRegion> p_texture_copy_regions) {
    DEV_ASSERT(p_src_tracker != nullptr);
    DEV_ASSERT(p_dst_tracker != nullptr);
    const uint32_t regions_size = p_texture_copy_regions.size() * sizeof(RDD::TextureCopyRegion);
    int32_t command_index;
    RecordedTextureCopyCommand *command = static_cast<RecordedTextureCopyCommand *>(
        _allocate_command(sizeof(RecordedTextureCopyCommand) + regions_size, command_index));
    command->type = RecordedCommand::TYPE_TEXTURE_COPY;
    command->self_stages = RDD::PIPELINE_STAGE_COPY_BIT;
    command->from_texture = p_src;
    command->to_texture = p_dst;
    command->texture_copy_regions_count = p_texture_copy_regions.size();
    if (regions_size > 0) {
        memcpy(command->texture_copy_regions(), p_texture_copy_regions.ptr(), regions_size);
    }

    ResourceTracker *trackers[2] = {p_dst_tracker, p_src_tracker};
    ResourceUsage usages[2] = {USAGE_COPY_DESTINATION, USAGE_COPY_SOURCE};
    _add_command_to_graph(trackers, usages, 2, command_index, command);
}

// The buffer destination is optional. With a tracker, the copy is also ordered against earlier
// users of that buffer as a copy destination.
void RenderingDeviceGraph::add_texture_get_data(RDD::TextureID p_src, ResourceTracker *p_src_tracker,
                                                RDD::BufferID p_dst,
                                                VectorView<RDD::BufferTextureCopyRegion> p_buffer_texture_copy_regions,
                                                ResourceTracker *p_dst_tracker) {
    DEV_ASSERT(p_src_tracker != nullptr);
    const uint32_t regions_size = p_buffer_texture_copy_regions.size() * sizeof(RDD::BufferTextureCopyRegion);
    int32_t command_index;
    RecordedTextureGetDataCommand *command = static_cast<RecordedTextureGetDataCommand *>(
        _allocate_command(sizeof(RecordedTextureGetDataCommand) + regions_size, command_index));
    command->type = RecordedCommand::TYPE_TEXTURE_GET_DATA;
    command->self_stages = RDD::PIPELINE_STAGE_COPY_BIT;
    command->from_texture = p_src;
    command->to_buffer = p_dst;
    command->buffer_texture_copy_regions_count = p_buffer_texture_copy_regions.size();
    if (regions_size > 0) {
        memcpy(command->buffer_texture_copy_regions(), p_buffer_texture_copy_regions.ptr(), regions_size);
    }

    if (p_dst_tracker != nullptr) {
        ResourceTracker *trackers[2] = {p_dst_tracker, p_src_tracker};
        ResourceUsage usages[2] = {USAGE_COPY_DESTINATION, USAGE_COPY_SOURCE};
        _add_command_to_graph(trackers, usages, 2, command_index, command);
    } else {
        ResourceUsage usage = USAGE_COPY_SOURCE;
        _add_command_to_graph(&p_src_tracker, &usage, 1, command_index, command);
    }
}

// Both trackers are required; replay uses the resolve layouts that these two usages map to in
// _usage_to_image_layout.
void RenderingDeviceGraph::add_texture_resolve(RDD::TextureID p_src, ResourceTracker *p_src_tracker,
                                               RDD::TextureID p_dst, ResourceTracker *p_dst_tracker,
                                               uint32_t p_src_layer, uint32_t p_src_mipmap, uint32_t p_dst_layer,
                                               uint32_t p_dst_mipmap) {
    DEV_ASSERT(p_src_tracker != nullptr);
    DEV_ASSERT(p_dst_tracker != nullptr);
    int32_t command_index;
    RecordedTextureResolveCommand *command = static_cast<RecordedTextureResolveCommand *>(
        _allocate_command(sizeof(RecordedTextureResolveCommand), command_index));
    command->type = RecordedCommand::TYPE_TEXTURE_RESOLVE;
    command->self_stages = RDD::PIPELINE_STAGE_RESOLVE_BIT;
    command->from_texture = p_src;
    command->to_texture = p_dst;
    command->src_layer = p_src_layer;
    command->src_mipmap = p_src_mipmap;
    command->dst_layer = p_dst_layer;
    command->dst_mipmap = p_dst_mipmap;

    ResourceTracker *trackers[2] = {p_dst_tracker, p_src_tracker};
    ResourceUsage usages[2] = {USAGE_RESOLVE_DESTINATION, USAGE_RESOLVE_SOURCE};
    _add_command_to_graph(trackers, usages, 2, command_index, command);
}

// Tracked source buffers come first as copy sources and the texture last as copy destination. With
// no buffer trackers, only the texture is ordered.
void RenderingDeviceGraph::add_texture_update(RDD::TextureID p_dst, ResourceTracker *p_dst_tracker,
                                              VectorView<RecordedBufferToTextureCopy> p_buffer_copies,
                                              VectorView<ResourceTracker *> p_buffer_trackers) {
    DEV_ASSERT(p_dst_tracker != nullptr);
    const uint32_t copies_size = p_buffer_copies.size() * sizeof(RecordedBufferToTextureCopy);
    int32_t command_index;
    RecordedTextureUpdateCommand *command = static_cast<RecordedTextureUpdateCommand *>(
        _allocate_command(sizeof(RecordedTextureUpdateCommand) + copies_size, command_index));
    command->type = RecordedCommand::TYPE_TEXTURE_UPDATE;
    command->self_stages = RDD::PIPELINE_STAGE_COPY_BIT;
    command->to_texture = p_dst;
    command->buffer_to_texture_copies_count = p_buffer_copies.size();
    if (copies_size > 0) {
        memcpy(command->buffer_to_texture_copies(), p_buffer_copies.ptr(), copies_size);
    }

    if (p_buffer_trackers.is_empty()) {
        ResourceUsage usage = USAGE_COPY_DESTINATION;
        _add_command_to_graph(&p_dst_tracker, &usage, 1, command_index, command);
        return;
    }

    // The thread-local scratch arrays are emptied on every call, so their contents never carry
    // over between updates.
    rdg_internal::texture_update_trackers.clear();
    rdg_internal::texture_update_usages.clear();
    for (uint32_t i = 0; i < p_buffer_trackers.size(); i++) {
        rdg_internal::texture_update_trackers.push_back(p_buffer_trackers[i]);
        rdg_internal::texture_update_usages.push_back(USAGE_COPY_SOURCE);
    }
    rdg_internal::texture_update_trackers.push_back(p_dst_tracker);
    rdg_internal::texture_update_usages.push_back(USAGE_COPY_DESTINATION);
    _add_command_to_graph(rdg_internal::texture_update_trackers.ptr(), rdg_internal::texture_update_usages.ptr(),
                          rdg_internal::texture_update_trackers.size(), command_index, command);
}

// self_stages is 0 and no resource is used, so ordering comes entirely from the timestamp edges in
// _add_command_to_graph.
void RenderingDeviceGraph::add_capture_timestamp(RDD::QueryPoolID p_query_pool, uint32_t p_index) {
    int32_t command_index;
    RecordedCaptureTimestampCommand *command = static_cast<RecordedCaptureTimestampCommand *>(
        _allocate_command(sizeof(RecordedCaptureTimestampCommand), command_index));
    command->type = RecordedCommand::TYPE_CAPTURE_TIMESTAMP;
    command->self_stages = 0;
    command->pool = p_query_pool;
    command->index = p_index;
    _add_command_to_graph(nullptr, nullptr, 0, command_index, command);
}

void RenderingDeviceGraph::add_synchronization() {
    // Nothing to wait for before the first command of the frame.
    if (command_count > 0) {
        // The flag is consumed by the next recorded command, which then waits on everything
        // recorded since the previous synchronization point.
        command_synchronization_pending = true;
    }
}

// Appends the name and a terminating NUL to command_label_chars and records the offset and color.
// After labels "AB" and "C" the chars are A, B, NUL, C, NUL with offsets 0 and 3. Labels do not
// nest: another begin_label just switches the label given to later commands.
void RenderingDeviceGraph::begin_label(const Span<char> &p_label_name, const Color &p_color) {
    const uint32_t offset = command_label_chars.size();
    command_label_chars.resize(offset + uint32_t(p_label_name.size()) + 1);
    if (!p_label_name.is_empty()) {
        memcpy(&command_label_chars[offset], p_label_name.ptr(), p_label_name.size());
    }
    command_label_chars[offset + uint32_t(p_label_name.size())] = '\0';
    command_label_colors.push_back(p_color);
    command_label_offsets.push_back(offset);
    command_label_index = int32_t(command_label_count);
    command_label_count++;
}

// Only stops tagging new commands. Labels are opened and closed in the command buffer at replay by
// _run_label_command_change.
void RenderingDeviceGraph::end_label() {
    command_label_index = -1;
}

/* Compute lists */

void RenderingDeviceGraph::add_compute_list_begin(RDD::BreadcrumbMarker, uint32_t) {
    // Both parameters are ignored. The instruction stream, tracker list and stage mask start
    // empty, and incrementing index makes the per-tracker marks used by _add_usage_to_list stop
    // matching.
    compute_instruction_list.data.clear();
    compute_instruction_list.command_trackers.clear();
    compute_instruction_list.command_tracker_usages.clear();
    compute_instruction_list.stages = 0;
    compute_instruction_list.index++;
}

void RenderingDeviceGraph::add_compute_list_bind_pipeline(RDD::PipelineID p_pipeline) {
    rdg_internal::ComputeListBindPipelineInstruction *instruction =
        _allocate_instruction_as<rdg_internal::ComputeListBindPipelineInstruction>(compute_instruction_list);
    instruction->type = ComputeListInstruction::TYPE_BIND_PIPELINE;
    instruction->pipeline = p_pipeline;
    // Binding a pipeline is what gives the list the compute-shader stage. A list that never binds
    // one has only the stages that indirect dispatch added, possibly none.
    compute_instruction_list.stages = int64_t(compute_instruction_list.stages) | RDD::PIPELINE_STAGE_COMPUTE_SHADER_BIT;
}

void RenderingDeviceGraph::add_compute_list_bind_uniform_set(RDD::ShaderID p_shader, RDD::UniformSetID p_uniform_set,
                                                             uint32_t p_set_index) {
    add_compute_list_bind_uniform_sets(p_shader, VectorView<RDD::UniformSetID>(p_uniform_set), p_set_index, 1);
}

void RenderingDeviceGraph::add_compute_list_bind_uniform_sets(RDD::ShaderID p_shader,
                                                              VectorView<RDD::UniformSetID> p_uniform_sets,
                                                              uint32_t p_first_set_index, uint32_t p_set_count) {
    // p_uniform_sets may hold more than p_set_count entries; only the first p_set_count are
    // stored.
    DEV_ASSERT(p_uniform_sets.size() >= p_set_count);
    const uint32_t instruction_size =
        sizeof(rdg_internal::ComputeListBindUniformSetsInstruction) + sizeof(RDD::UniformSetID) * p_set_count;
    rdg_internal::ComputeListBindUniformSetsInstruction *instruction =
        _allocate_instruction_as<rdg_internal::ComputeListBindUniformSetsInstruction>(compute_instruction_list,
                                                                                      instruction_size);
    instruction->type = ComputeListInstruction::TYPE_BIND_UNIFORM_SETS;
    instruction->shader = p_shader;
    instruction->first_set_index = p_first_set_index;
    instruction->set_count = p_set_count;
    // Asked once here rather than at every replay.
    instruction->dynamic_offsets =
        driver->uniform_sets_get_dynamic_offsets(p_uniform_sets, p_shader, p_first_set_index, p_set_count);
    RDD::UniformSetID *ids = instruction->uniform_set_ids();
    for (uint32_t i = 0; i < p_set_count; i++) {
        ids[i] = p_uniform_sets[i];
    }
}

void RenderingDeviceGraph::add_compute_list_dispatch(uint32_t p_x_groups, uint32_t p_y_groups, uint32_t p_z_groups) {
    rdg_internal::ComputeListDispatchInstruction *instruction =
        _allocate_instruction_as<rdg_internal::ComputeListDispatchInstruction>(compute_instruction_list);
    instruction->type = ComputeListInstruction::TYPE_DISPATCH;
    instruction->x_groups = p_x_groups;
    instruction->y_groups = p_y_groups;
    instruction->z_groups = p_z_groups;
}

void RenderingDeviceGraph::add_compute_list_dispatch_indirect(RDD::BufferID p_buffer, uint32_t p_offset) {
    rdg_internal::ComputeListDispatchIndirectInstruction *instruction =
        _allocate_instruction_as<rdg_internal::ComputeListDispatchIndirectInstruction>(compute_instruction_list);
    instruction->type = ComputeListInstruction::TYPE_DISPATCH_INDIRECT;
    instruction->buffer = p_buffer;
    instruction->offset = p_offset;
    // The draw-indirect stage is added so barriers cover the read of the argument buffer.
    compute_instruction_list.stages = int64_t(compute_instruction_list.stages) | RDD::PIPELINE_STAGE_DRAW_INDIRECT_BIT;
}

void RenderingDeviceGraph::add_compute_list_set_push_constant(RDD::ShaderID p_shader, const void *p_data,
                                                              uint32_t p_data_size) {
    rdg_internal::ComputeListSetPushConstantInstruction *instruction =
        _allocate_instruction_as<rdg_internal::ComputeListSetPushConstantInstruction>(
            compute_instruction_list, sizeof(rdg_internal::ComputeListSetPushConstantInstruction) + p_data_size);
    instruction->type = ComputeListInstruction::TYPE_SET_PUSH_CONSTANT;
    instruction->size = p_data_size;
    instruction->shader = p_shader;
    // A zero-size push constant stores only the header.
    if (p_data_size > 0) {
        memcpy(instruction->data(), p_data, p_data_size);
    }
}

void RenderingDeviceGraph::add_compute_list_uniform_set_prepare_for_use(RDD::ShaderID p_shader,
                                                                        RDD::UniformSetID p_uniform_set,
                                                                        uint32_t p_set_index) {
    rdg_internal::ComputeListUniformSetPrepareForUseInstruction *instruction =
        _allocate_instruction_as<rdg_internal::ComputeListUniformSetPrepareForUseInstruction>(compute_instruction_list);
    instruction->type = ComputeListInstruction::TYPE_UNIFORM_SET_PREPARE_FOR_USE;
    instruction->uniform_set = p_uniform_set;
    instruction->shader = p_shader;
    instruction->set_index = p_set_index;
}

void RenderingDeviceGraph::add_compute_list_usage(ResourceTracker *p_tracker, ResourceUsage p_usage) {
    _add_usage_to_list(compute_instruction_list, false, p_tracker, p_usage);
}

void RenderingDeviceGraph::add_compute_list_usages(VectorView<ResourceTracker *> p_trackers,
                                                   VectorView<ResourceUsage> p_usages) {
    DEV_ASSERT(p_trackers.size() == p_usages.size());
    for (uint32_t i = 0; i < p_trackers.size(); i++) {
        _add_usage_to_list(compute_instruction_list, false, p_trackers[i], p_usages[i]);
    }
}

// Copies the whole instruction stream behind a new compute-list command, then links it using the
// trackers gathered by add_compute_list_usage(s). The list itself is cleared by the next
// add_compute_list_begin, not here.
void RenderingDeviceGraph::add_compute_list_end() {
    const uint32_t instruction_data_size = compute_instruction_list.data.size();
    int32_t command_index;
    RecordedComputeListCommand *command = static_cast<RecordedComputeListCommand *>(
        _allocate_command(sizeof(RecordedComputeListCommand) + instruction_data_size, command_index));
    command->type = RecordedCommand::TYPE_COMPUTE_LIST;
    command->self_stages = compute_instruction_list.stages;
    command->instruction_data_size = instruction_data_size;
    if (instruction_data_size > 0) {
        memcpy(command->instruction_data(), compute_instruction_list.data.ptr(), instruction_data_size);
    }
    _add_command_to_graph(compute_instruction_list.command_trackers.ptr(),
                          compute_instruction_list.command_tracker_usages.ptr(),
                          compute_instruction_list.command_trackers.size(), command_index, command);
}

/* Draw lists */

void RenderingDeviceGraph::_add_draw_list_begin(FramebufferCache *p_framebuffer_cache, RDD::RenderPassID p_render_pass,
                                                RDD::FramebufferID p_framebuffer, Rect2i p_region,
                                                VectorView<AttachmentOperation> p_attachment_operations,
                                                VectorView<RDD::RenderPassClearValue> p_attachment_clear_values,
                                                BitField<RDD::PipelineStageBits> p_stages, bool p_split_cmd_buffer) {
    // Resets the draw instruction list and copies the attachment operations and clear values;
    // add_draw_list_end turns them into per-attachment load and store ops. p_stages seeds the
    // stage mask that later binds add to.
    draw_instruction_list.data.clear();
    draw_instruction_list.command_trackers.clear();
    draw_instruction_list.command_tracker_usages.clear();
    draw_instruction_list.index++;
    draw_instruction_list.framebuffer_cache = p_framebuffer_cache;
    draw_instruction_list.render_pass = p_render_pass;
    draw_instruction_list.framebuffer = p_framebuffer;
    draw_instruction_list.region = p_region;
    draw_instruction_list.attachment_operations.resize(p_attachment_operations.size());
    for (uint32_t i = 0; i < p_attachment_operations.size(); i++) {
        draw_instruction_list.attachment_operations[i] = p_attachment_operations[i];
    }
    draw_instruction_list.attachment_clear_values.resize(p_attachment_clear_values.size());
    for (uint32_t i = 0; i < p_attachment_clear_values.size(); i++) {
        draw_instruction_list.attachment_clear_values[i] = p_attachment_clear_values[i];
    }
    draw_instruction_list.stages = p_stages;
    draw_instruction_list.split_cmd_buffer = p_split_cmd_buffer;
}

// Cache-backed form: render pass and framebuffer are left empty and chosen at replay from the
// final load and store ops. The unnamed uint32_t parameter is ignored.
void RenderingDeviceGraph::add_draw_list_begin(FramebufferCache *p_framebuffer_cache, Rect2i p_region,
                                               VectorView<AttachmentOperation> p_attachment_operations,
                                               VectorView<RDD::RenderPassClearValue> p_attachment_clear_values,
                                               BitField<RDD::PipelineStageBits> p_stages, uint32_t,
                                               bool p_split_cmd_buffer) {
    _add_draw_list_begin(p_framebuffer_cache, RDD::RenderPassID(), RDD::FramebufferID(), p_region,
                         p_attachment_operations, p_attachment_clear_values, p_stages, p_split_cmd_buffer);
}

// Explicit form: no framebuffer cache, so add_draw_list_end records no attachment trackers and
// replay uses these IDs as given. The unnamed uint32_t parameter is ignored.
void RenderingDeviceGraph::add_draw_list_begin(RDD::RenderPassID p_render_pass, RDD::FramebufferID p_framebuffer,
                                               Rect2i p_region, VectorView<AttachmentOperation> p_attachment_operations,
                                               VectorView<RDD::RenderPassClearValue> p_attachment_clear_values,
                                               BitField<RDD::PipelineStageBits> p_stages, uint32_t,
                                               bool p_split_cmd_buffer) {
    _add_draw_list_begin(nullptr, p_render_pass, p_framebuffer, p_region, p_attachment_operations,
                         p_attachment_clear_values, p_stages, p_split_cmd_buffer);
}

void RenderingDeviceGraph::add_draw_list_bind_index_buffer(RDD::BufferID p_buffer, RDD::IndexBufferFormat p_format,
                                                           uint32_t p_offset) {
    rdg_internal::DrawListBindIndexBufferInstruction *instruction =
        _allocate_instruction_as<rdg_internal::DrawListBindIndexBufferInstruction>(draw_instruction_list);
    instruction->type = DrawListInstruction::TYPE_BIND_INDEX_BUFFER;
    instruction->buffer = p_buffer;
    instruction->format = p_format;
    instruction->offset = p_offset;
    // An invalid buffer adds no vertex-input stage.
    if (p_buffer) {
        draw_instruction_list.stages = int64_t(draw_instruction_list.stages) | RDD::PIPELINE_STAGE_VERTEX_INPUT_BIT;
    }
}

void RenderingDeviceGraph::add_draw_list_bind_pipeline(RDD::PipelineID p_pipeline,
                                                       BitField<RDD::PipelineStageBits> p_pipeline_stage_bits) {
    rdg_internal::DrawListBindPipelineInstruction *instruction =
        _allocate_instruction_as<rdg_internal::DrawListBindPipelineInstruction>(draw_instruction_list);
    instruction->type = DrawListInstruction::TYPE_BIND_PIPELINE;
    instruction->pipeline = p_pipeline;
    // Stage bits from every bound pipeline accumulate, so the list's stages cover all pipelines it
    // uses.
    draw_instruction_list.stages = int64_t(draw_instruction_list.stages) | int64_t(p_pipeline_stage_bits);
}

void RenderingDeviceGraph::add_draw_list_bind_uniform_set(RDD::ShaderID p_shader, RDD::UniformSetID p_uniform_set,
                                                          uint32_t p_set_index) {
    add_draw_list_bind_uniform_sets(p_shader, VectorView<RDD::UniformSetID>(p_uniform_set), p_set_index, 1);
}

void RenderingDeviceGraph::add_draw_list_bind_uniform_sets(RDD::ShaderID p_shader,
                                                           VectorView<RDD::UniformSetID> p_uniform_sets,
                                                           uint32_t p_first_index, uint32_t p_set_count) {
    DEV_ASSERT(p_uniform_sets.size() >= p_set_count);
    const uint32_t instruction_size =
        sizeof(rdg_internal::DrawListBindUniformSetsInstruction) + sizeof(RDD::UniformSetID) * p_set_count;
    rdg_internal::DrawListBindUniformSetsInstruction *instruction =
        _allocate_instruction_as<rdg_internal::DrawListBindUniformSetsInstruction>(draw_instruction_list,
                                                                                   instruction_size);
    instruction->type = DrawListInstruction::TYPE_BIND_UNIFORM_SETS;
    instruction->shader = p_shader;
    instruction->first_set_index = p_first_index;
    instruction->set_count = p_set_count;
    instruction->dynamic_offsets =
        driver->uniform_sets_get_dynamic_offsets(p_uniform_sets, p_shader, p_first_index, p_set_count);
    RDD::UniformSetID *ids = instruction->uniform_set_ids();
    for (uint32_t i = 0; i < p_set_count; i++) {
        ids[i] = p_uniform_sets[i];
    }
}

void RenderingDeviceGraph::add_draw_list_bind_vertex_buffers(Span<RDD::BufferID> p_vertex_buffers,
                                                             Span<uint64_t> p_vertex_buffer_offsets) {
    DEV_ASSERT(p_vertex_buffers.size() == p_vertex_buffer_offsets.size());
    const uint32_t count = uint32_t(p_vertex_buffers.size());
    // Each buffer adds one BufferID and one 64-bit offset: two buffers add 2 * (sizeof(BufferID) +
    // 8) bytes.
    const uint32_t instruction_size =
        sizeof(rdg_internal::DrawListBindVertexBuffersInstruction) + (sizeof(RDD::BufferID) + sizeof(uint64_t)) * count;
    rdg_internal::DrawListBindVertexBuffersInstruction *instruction =
        _allocate_instruction_as<rdg_internal::DrawListBindVertexBuffersInstruction>(draw_instruction_list,
                                                                                     instruction_size);
    instruction->type = DrawListInstruction::TYPE_BIND_VERTEX_BUFFERS;
    instruction->vertex_buffers_count = count;
    instruction->dynamic_offsets_mask = driver->buffer_get_dynamic_offsets(p_vertex_buffers);
    for (uint32_t i = 0; i < count; i++) {
        instruction->vertex_buffers()[i] = p_vertex_buffers[i];
        instruction->vertex_buffer_offsets()[i] = p_vertex_buffer_offsets[i];
    }
    // An empty bind adds no stage.
    if (count > 0) {
        draw_instruction_list.stages = int64_t(draw_instruction_list.stages) | RDD::PIPELINE_STAGE_VERTEX_INPUT_BIT;
    }
}

void RenderingDeviceGraph::add_draw_list_draw(uint32_t p_vertex_count, uint32_t p_instance_count) {
    rdg_internal::DrawListDrawInstruction *instruction =
        _allocate_instruction_as<rdg_internal::DrawListDrawInstruction>(draw_instruction_list);
    instruction->type = DrawListInstruction::TYPE_DRAW;
    instruction->vertex_count = p_vertex_count;
    instruction->instance_count = p_instance_count;
}

void RenderingDeviceGraph::add_draw_list_draw_indexed(uint32_t p_index_count, uint32_t p_instance_count,
                                                      uint32_t p_first_index) {
    rdg_internal::DrawListDrawIndexedInstruction *instruction =
        _allocate_instruction_as<rdg_internal::DrawListDrawIndexedInstruction>(draw_instruction_list);
    instruction->type = DrawListInstruction::TYPE_DRAW_INDEXED;
    instruction->index_count = p_index_count;
    instruction->instance_count = p_instance_count;
    instruction->first_index = p_first_index;
}

void RenderingDeviceGraph::add_draw_list_draw_indirect(RDD::BufferID p_buffer, uint32_t p_offset, uint32_t p_draw_count,
                                                       uint32_t p_stride) {
    rdg_internal::DrawListDrawIndirectInstruction *instruction =
        _allocate_instruction_as<rdg_internal::DrawListDrawIndirectInstruction>(draw_instruction_list);
    instruction->type = DrawListInstruction::TYPE_DRAW_INDIRECT;
    instruction->buffer = p_buffer;
    instruction->offset = p_offset;
    instruction->draw_count = p_draw_count;
    instruction->stride = p_stride;
    draw_instruction_list.stages = int64_t(draw_instruction_list.stages) | RDD::PIPELINE_STAGE_DRAW_INDIRECT_BIT;
}

void RenderingDeviceGraph::add_draw_list_draw_indexed_indirect(RDD::BufferID p_buffer, uint32_t p_offset,
                                                               uint32_t p_draw_count, uint32_t p_stride) {
    rdg_internal::DrawListDrawIndirectInstruction *instruction =
        _allocate_instruction_as<rdg_internal::DrawListDrawIndirectInstruction>(draw_instruction_list);
    instruction->type = DrawListInstruction::TYPE_DRAW_INDEXED_INDIRECT;
    instruction->buffer = p_buffer;
    instruction->offset = p_offset;
    instruction->draw_count = p_draw_count;
    instruction->stride = p_stride;
    draw_instruction_list.stages = int64_t(draw_instruction_list.stages) | RDD::PIPELINE_STAGE_DRAW_INDIRECT_BIT;
}

// Recorded into the same stream; replay calls command_next_render_subpass inside the render pass
// opened for the list.
void RenderingDeviceGraph::add_draw_list_next_subpass(RDD::CommandBufferType p_command_buffer_type) {
    rdg_internal::DrawListNextSubpassInstruction *instruction =
        _allocate_instruction_as<rdg_internal::DrawListNextSubpassInstruction>(draw_instruction_list);
    instruction->type = DrawListInstruction::TYPE_NEXT_SUBPASS;
    instruction->command_buffer_type = p_command_buffer_type;
}

void RenderingDeviceGraph::add_draw_list_set_blend_constants(const Color &p_color) {
    rdg_internal::DrawListSetBlendConstantsInstruction *instruction =
        _allocate_instruction_as<rdg_internal::DrawListSetBlendConstantsInstruction>(draw_instruction_list);
    instruction->type = DrawListInstruction::TYPE_SET_BLEND_CONSTANTS;
    instruction->color = p_color;
}

void RenderingDeviceGraph::add_draw_list_set_push_constant(RDD::ShaderID p_shader, const void *p_data,
                                                           uint32_t p_data_size) {
    rdg_internal::DrawListSetPushConstantInstruction *instruction =
        _allocate_instruction_as<rdg_internal::DrawListSetPushConstantInstruction>(
            draw_instruction_list, sizeof(rdg_internal::DrawListSetPushConstantInstruction) + p_data_size);
    instruction->type = DrawListInstruction::TYPE_SET_PUSH_CONSTANT;
    instruction->size = p_data_size;
    instruction->shader = p_shader;
    if (p_data_size > 0) {
        memcpy(instruction->data(), p_data, p_data_size);
    }
}

void RenderingDeviceGraph::add_draw_list_set_scissor(Rect2i p_rect) {
    rdg_internal::DrawListSetRectInstruction *instruction =
        _allocate_instruction_as<rdg_internal::DrawListSetRectInstruction>(draw_instruction_list);
    instruction->type = DrawListInstruction::TYPE_SET_SCISSOR;
    instruction->rect = p_rect;
}

void RenderingDeviceGraph::add_draw_list_set_viewport(Rect2i p_rect) {
    rdg_internal::DrawListSetRectInstruction *instruction =
        _allocate_instruction_as<rdg_internal::DrawListSetRectInstruction>(draw_instruction_list);
    instruction->type = DrawListInstruction::TYPE_SET_VIEWPORT;
    instruction->rect = p_rect;
}

void RenderingDeviceGraph::add_draw_list_uniform_set_prepare_for_use(RDD::ShaderID p_shader,
                                                                     RDD::UniformSetID p_uniform_set,
                                                                     uint32_t p_set_index) {
    rdg_internal::DrawListUniformSetPrepareForUseInstruction *instruction =
        _allocate_instruction_as<rdg_internal::DrawListUniformSetPrepareForUseInstruction>(draw_instruction_list);
    instruction->type = DrawListInstruction::TYPE_UNIFORM_SET_PREPARE_FOR_USE;
    instruction->uniform_set = p_uniform_set;
    instruction->shader = p_shader;
    instruction->set_index = p_set_index;
}

void RenderingDeviceGraph::add_draw_list_usage(ResourceTracker *p_tracker, ResourceUsage p_usage) {
    _add_usage_to_list(draw_instruction_list, true, p_tracker, p_usage);
}

void RenderingDeviceGraph::add_draw_list_usages(VectorView<ResourceTracker *> p_trackers,
                                                VectorView<ResourceUsage> p_usages) {
    DEV_ASSERT(p_trackers.size() == p_usages.size());
    for (uint32_t i = 0; i < p_trackers.size(); i++) {
        _add_usage_to_list(draw_instruction_list, true, p_trackers[i], p_usages[i]);
    }
}

// Builds the draw-list command. Its allocation reserves room for the clear values, then for each
// attachment a tracker pointer, a load op and a store op, then the instruction stream. Attachment
// trackers come from the framebuffer cache, so an explicit-pass draw list stores none and skips
// the load/store logic.
void RenderingDeviceGraph::add_draw_list_end() {
    FramebufferCache *framebuffer_cache = draw_instruction_list.framebuffer_cache;
    const uint32_t clear_values_count = draw_instruction_list.attachment_clear_values.size();
    const uint32_t trackers_count = framebuffer_cache != nullptr ? framebuffer_cache->trackers.size() : 0;
    const uint32_t instruction_data_size = draw_instruction_list.data.size();
    const uint32_t command_size =
        sizeof(RecordedDrawListCommand) + clear_values_count * sizeof(RDD::RenderPassClearValue) +
        trackers_count * (sizeof(ResourceTracker *) + sizeof(RDD::AttachmentLoadOp) + sizeof(RDD::AttachmentStoreOp)) +
        instruction_data_size;
    int32_t command_index;
    RecordedDrawListCommand *command =
        static_cast<RecordedDrawListCommand *>(_allocate_command(command_size, command_index));
    command->type = RecordedCommand::TYPE_DRAW_LIST;
    command->self_stages = draw_instruction_list.stages;
    command->framebuffer_cache = framebuffer_cache;
    command->framebuffer = draw_instruction_list.framebuffer;
    command->render_pass = draw_instruction_list.render_pass;
    command->instruction_data_size = instruction_data_size;
    command->command_buffer_type = RDD::COMMAND_BUFFER_TYPE_PRIMARY;
    command->region = draw_instruction_list.region;
    command->clear_values_count = clear_values_count;
    command->trackers_count = trackers_count;
    command->split_command_buffer = draw_instruction_list.split_cmd_buffer;
    if (clear_values_count > 0) {
        memcpy(command->clear_values(), draw_instruction_list.attachment_clear_values.ptr(),
               clear_values_count * sizeof(RDD::RenderPassClearValue));
    }

    // Load op per attachment: CLEAR only when a CLEAR operation has a matching clear value,
    // DONT_CARE for IGNORE or for a discardable attachment with no recorded write, otherwise LOAD.
    // Attachment 1 marked CLEAR with only one clear value falls through to LOAD, or to DONT_CARE
    // if discardable and unwritten.
    const uint32_t operations_count = draw_instruction_list.attachment_operations.size();
    for (uint32_t i = 0; i < trackers_count; i++) {
        ResourceTracker *tracker = framebuffer_cache->trackers[i];
        command->trackers()[i] = tracker;
        // An empty attachment slot gets DONT_CARE for both load and store.
        if (tracker == nullptr) {
            command->load_ops()[i] = RDD::ATTACHMENT_LOAD_OP_DONT_CARE;
            command->store_ops()[i] = RDD::ATTACHMENT_STORE_OP_DONT_CARE;
            continue;
        }
        // For slices the write history lives on the parent, so the parent is what gets tested. The
        // test runs before this command is added to the graph, so it sees only earlier writes.
        ResourceTracker *resource = tracker->parent != nullptr ? tracker->parent : tracker;
        resource->reset_if_outdated(tracking_frame);
        const AttachmentOperation operation =
            i < operations_count ? draw_instruction_list.attachment_operations[i] : ATTACHMENT_OPERATION_DEFAULT;
        if (i < clear_values_count && i < operations_count && operation == ATTACHMENT_OPERATION_CLEAR) {
            command->load_ops()[i] = RDD::ATTACHMENT_LOAD_OP_CLEAR;
        } else if (i < operations_count && operation == ATTACHMENT_OPERATION_IGNORE) {
            command->load_ops()[i] = RDD::ATTACHMENT_LOAD_OP_DONT_CARE;
        } else if (tracker->discardable && resource->write_head < 0) {
            // Nothing written this frame: nothing worth loading.
            command->load_ops()[i] = RDD::ATTACHMENT_LOAD_OP_DONT_CARE;
        } else {
            command->load_ops()[i] = RDD::ATTACHMENT_LOAD_OP_LOAD;
        }
        // Discardable attachments start at DONT_CARE; _check_discardable_attachment_dependency
        // raises them to STORE if a later command depends on the contents.
        command->store_ops()[i] =
            tracker->discardable ? RDD::ATTACHMENT_STORE_OP_DONT_CARE : RDD::ATTACHMENT_STORE_OP_STORE;
    }

    if (instruction_data_size > 0) {
        memcpy(command->instruction_data(), draw_instruction_list.data.ptr(), instruction_data_size);
    }
    // Edges and barriers come only from trackers declared through add_draw_list_usage(s). The
    // attachment trackers stored above only drive load and store ops.
    _add_command_to_graph(draw_instruction_list.command_trackers.ptr(),
                          draw_instruction_list.command_tracker_usages.ptr(),
                          draw_instruction_list.command_trackers.size(), command_index, command);
}

/* Replay */

void RenderingDeviceGraph::_start_new_command_buffer(RDD::CommandBufferID &r_command_buffer,
                                                     CommandBufferPool &r_command_buffer_pool) {
    // Ends the current command buffer and begins the next one from the pool. When every existing
    // buffer is in use, a buffer and a semaphore are created together, so buffers and semaphores
    // keep matching indices. r_command_buffer is replaced, so the caller keeps recording into the
    // new buffer.
    driver->command_buffer_end(r_command_buffer);
    if (r_command_buffer_pool.buffers_used >= r_command_buffer_pool.buffers.size()) {
        RDD::CommandBufferID command_buffer = driver->command_buffer_create(r_command_buffer_pool.pool);
        RDD::SemaphoreID semaphore = driver->semaphore_create();
        r_command_buffer_pool.buffers.push_back(command_buffer);
        r_command_buffer_pool.semaphores.push_back(semaphore);
    }
    r_command_buffer = r_command_buffer_pool.buffers[r_command_buffer_pool.buffers_used];
    r_command_buffer_pool.buffers_used++;
    driver->command_buffer_begin(r_command_buffer);
}

void RenderingDeviceGraph::_run_compute_list_command(RDD::CommandBufferID p_command_buffer,
                                                     const uint8_t *p_instruction_data,
                                                     uint32_t p_instruction_data_size) {
    // Decodes the stream written by the add_compute_list_* calls. Each record's size is recomputed
    // from its type and trailing counts, and the offset moves to the next 8-byte boundary exactly
    // as _allocate_instruction placed the record.
    uint32_t offset = 0;
    while (offset < p_instruction_data_size) {
        const ComputeListInstruction *instruction =
            reinterpret_cast<const ComputeListInstruction *>(&p_instruction_data[offset]);
        uint32_t instruction_size = 0;
        switch (instruction->type) {
            case ComputeListInstruction::TYPE_BIND_PIPELINE: {
                const rdg_internal::ComputeListBindPipelineInstruction *bind =
                    static_cast<const rdg_internal::ComputeListBindPipelineInstruction *>(instruction);
                driver->command_bind_compute_pipeline(p_command_buffer, bind->pipeline);
                instruction_size = sizeof(rdg_internal::ComputeListBindPipelineInstruction);
            } break;
            case ComputeListInstruction::TYPE_BIND_UNIFORM_SETS: {
                const rdg_internal::ComputeListBindUniformSetsInstruction *bind =
                    static_cast<const rdg_internal::ComputeListBindUniformSetsInstruction *>(instruction);
                driver->command_bind_compute_uniform_sets(
                    p_command_buffer, VectorView<RDD::UniformSetID>(bind->uniform_set_ids(), bind->set_count),
                    bind->shader, bind->first_set_index, bind->set_count, bind->dynamic_offsets);
                // Three sets make this sizeof(struct) + 3 * sizeof(UniformSetID), matching what
                // add_compute_list_bind_uniform_sets allocated.
                instruction_size = sizeof(rdg_internal::ComputeListBindUniformSetsInstruction) +
                                   sizeof(RDD::UniformSetID) * bind->set_count;
            } break;
            case ComputeListInstruction::TYPE_DISPATCH: {
                const rdg_internal::ComputeListDispatchInstruction *dispatch =
                    static_cast<const rdg_internal::ComputeListDispatchInstruction *>(instruction);
                driver->command_compute_dispatch(p_command_buffer, dispatch->x_groups, dispatch->y_groups,
                                                 dispatch->z_groups);
                instruction_size = sizeof(rdg_internal::ComputeListDispatchInstruction);
            } break;
            case ComputeListInstruction::TYPE_DISPATCH_INDIRECT: {
                const rdg_internal::ComputeListDispatchIndirectInstruction *dispatch =
                    static_cast<const rdg_internal::ComputeListDispatchIndirectInstruction *>(instruction);
                driver->command_compute_dispatch_indirect(p_command_buffer, dispatch->buffer, dispatch->offset);
                instruction_size = sizeof(rdg_internal::ComputeListDispatchIndirectInstruction);
            } break;
            case ComputeListInstruction::TYPE_SET_PUSH_CONSTANT: {
                const rdg_internal::ComputeListSetPushConstantInstruction *push =
                    static_cast<const rdg_internal::ComputeListSetPushConstantInstruction *>(instruction);
                // The byte size is turned into a count of 32-bit words, with offset 0 within the
                // push-constant range.
                driver->command_bind_push_constants(
                    p_command_buffer, push->shader, 0,
                    VectorView<uint32_t>(reinterpret_cast<const uint32_t *>(push->data()),
                                         push->size / sizeof(uint32_t)));
                instruction_size = sizeof(rdg_internal::ComputeListSetPushConstantInstruction) + push->size;
            } break;
            case ComputeListInstruction::TYPE_UNIFORM_SET_PREPARE_FOR_USE: {
                const rdg_internal::ComputeListUniformSetPrepareForUseInstruction *prepare =
                    static_cast<const rdg_internal::ComputeListUniformSetPrepareForUseInstruction *>(instruction);
                driver->command_uniform_set_prepare_for_use(p_command_buffer, prepare->uniform_set, prepare->shader,
                                                            prepare->set_index);
                instruction_size = sizeof(rdg_internal::ComputeListUniformSetPrepareForUseInstruction);
            } break;
            default:
                // An unknown type ends the walk, since the size of that record, and so the
                // position of the next one, cannot be known.
                return;
        }
        offset = rdg_internal::align_up_8(offset + instruction_size);
    }
}

void RenderingDeviceGraph::_run_draw_list_command(RDD::CommandBufferID p_command_buffer,
                                                  const uint8_t *p_instruction_data, uint32_t p_instruction_data_size) {
    // Same decoding scheme for the draw stream. _run_render_commands replays it between
    // command_begin_render_pass and command_end_render_pass.
    uint32_t offset = 0;
    while (offset < p_instruction_data_size) {
        const DrawListInstruction *instruction =
            reinterpret_cast<const DrawListInstruction *>(&p_instruction_data[offset]);
        uint32_t instruction_size = 0;
        switch (instruction->type) {
            case DrawListInstruction::TYPE_BIND_INDEX_BUFFER: {
                const rdg_internal::DrawListBindIndexBufferInstruction *bind =
                    static_cast<const rdg_internal::DrawListBindIndexBufferInstruction *>(instruction);
                driver->command_render_bind_index_buffer(p_command_buffer, bind->buffer, bind->format, bind->offset);
                instruction_size = sizeof(rdg_internal::DrawListBindIndexBufferInstruction);
            } break;
            case DrawListInstruction::TYPE_BIND_PIPELINE: {
                const rdg_internal::DrawListBindPipelineInstruction *bind =
                    static_cast<const rdg_internal::DrawListBindPipelineInstruction *>(instruction);
                driver->command_bind_render_pipeline(p_command_buffer, bind->pipeline);
                instruction_size = sizeof(rdg_internal::DrawListBindPipelineInstruction);
            } break;
            case DrawListInstruction::TYPE_BIND_UNIFORM_SETS: {
                const rdg_internal::DrawListBindUniformSetsInstruction *bind =
                    static_cast<const rdg_internal::DrawListBindUniformSetsInstruction *>(instruction);
                driver->command_bind_render_uniform_sets(
                    p_command_buffer, VectorView<RDD::UniformSetID>(bind->uniform_set_ids(), bind->set_count),
                    bind->shader, bind->first_set_index, bind->set_count, bind->dynamic_offsets);
                instruction_size = sizeof(rdg_internal::DrawListBindUniformSetsInstruction) +
                                   sizeof(RDD::UniformSetID) * bind->set_count;
            } break;
            case DrawListInstruction::TYPE_BIND_VERTEX_BUFFERS: {
                const rdg_internal::DrawListBindVertexBuffersInstruction *bind =
                    static_cast<const rdg_internal::DrawListBindVertexBuffersInstruction *>(instruction);
                driver->command_render_bind_vertex_buffers(p_command_buffer, bind->vertex_buffers_count,
                                                           bind->vertex_buffers(), bind->vertex_buffer_offsets(),
                                                           bind->dynamic_offsets_mask);
                // The size must match add_draw_list_bind_vertex_buffers: two buffers add 2 *
                // (sizeof(BufferID) + 8) bytes after the struct.
                instruction_size = sizeof(rdg_internal::DrawListBindVertexBuffersInstruction) +
                                   (sizeof(RDD::BufferID) + sizeof(uint64_t)) * bind->vertex_buffers_count;
            } break;
            case DrawListInstruction::TYPE_DRAW: {
                const rdg_internal::DrawListDrawInstruction *draw =
                    static_cast<const rdg_internal::DrawListDrawInstruction *>(instruction);
                // First vertex and first instance are always 0.
                driver->command_render_draw(p_command_buffer, draw->vertex_count, draw->instance_count, 0, 0);
                instruction_size = sizeof(rdg_internal::DrawListDrawInstruction);
            } break;
            case DrawListInstruction::TYPE_DRAW_INDEXED: {
                const rdg_internal::DrawListDrawIndexedInstruction *draw =
                    static_cast<const rdg_internal::DrawListDrawIndexedInstruction *>(instruction);
                driver->command_render_draw_indexed(p_command_buffer, draw->index_count, draw->instance_count,
                                                    draw->first_index, 0, 0);
                instruction_size = sizeof(rdg_internal::DrawListDrawIndexedInstruction);
            } break;
            case DrawListInstruction::TYPE_DRAW_INDIRECT: {
                const rdg_internal::DrawListDrawIndirectInstruction *draw =
                    static_cast<const rdg_internal::DrawListDrawIndirectInstruction *>(instruction);
                driver->command_render_draw_indirect(p_command_buffer, draw->buffer, draw->offset, draw->draw_count,
                                                     draw->stride);
                instruction_size = sizeof(rdg_internal::DrawListDrawIndirectInstruction);
            } break;
            case DrawListInstruction::TYPE_DRAW_INDEXED_INDIRECT: {
                const rdg_internal::DrawListDrawIndirectInstruction *draw =
                    static_cast<const rdg_internal::DrawListDrawIndirectInstruction *>(instruction);
                driver->command_render_draw_indexed_indirect(p_command_buffer, draw->buffer, draw->offset,
                                                             draw->draw_count, draw->stride);
                instruction_size = sizeof(rdg_internal::DrawListDrawIndirectInstruction);
            } break;
            case DrawListInstruction::TYPE_NEXT_SUBPASS: {
                const rdg_internal::DrawListNextSubpassInstruction *next =
                    static_cast<const rdg_internal::DrawListNextSubpassInstruction *>(instruction);
                driver->command_next_render_subpass(p_command_buffer, next->command_buffer_type);
                instruction_size = sizeof(rdg_internal::DrawListNextSubpassInstruction);
            } break;
            case DrawListInstruction::TYPE_SET_BLEND_CONSTANTS: {
                const rdg_internal::DrawListSetBlendConstantsInstruction *blend =
                    static_cast<const rdg_internal::DrawListSetBlendConstantsInstruction *>(instruction);
                driver->command_render_set_blend_constants(p_command_buffer, blend->color);
                instruction_size = sizeof(rdg_internal::DrawListSetBlendConstantsInstruction);
            } break;
            case DrawListInstruction::TYPE_SET_PUSH_CONSTANT: {
                const rdg_internal::DrawListSetPushConstantInstruction *push =
                    static_cast<const rdg_internal::DrawListSetPushConstantInstruction *>(instruction);
                driver->command_bind_push_constants(
                    p_command_buffer, push->shader, 0,
                    VectorView<uint32_t>(reinterpret_cast<const uint32_t *>(push->data()),
                                         push->size / sizeof(uint32_t)));
                instruction_size = sizeof(rdg_internal::DrawListSetPushConstantInstruction) + push->size;
            } break;
            case DrawListInstruction::TYPE_SET_SCISSOR: {
                const rdg_internal::DrawListSetRectInstruction *scissor =
                    static_cast<const rdg_internal::DrawListSetRectInstruction *>(instruction);
                // A single scissor rectangle; the viewport case below does the same with one
                // viewport.
                driver->command_render_set_scissor(p_command_buffer, VectorView<Rect2i>(scissor->rect));
                instruction_size = sizeof(rdg_internal::DrawListSetRectInstruction);
            } break;
            case DrawListInstruction::TYPE_SET_VIEWPORT: {
                const rdg_internal::DrawListSetRectInstruction *viewport =
                    static_cast<const rdg_internal::DrawListSetRectInstruction *>(instruction);
                driver->command_render_set_viewport(p_command_buffer, VectorView<Rect2i>(viewport->rect));
                instruction_size = sizeof(rdg_internal::DrawListSetRectInstruction);
            } break;
            case DrawListInstruction::TYPE_UNIFORM_SET_PREPARE_FOR_USE: {
                const rdg_internal::DrawListUniformSetPrepareForUseInstruction *prepare =
                    static_cast<const rdg_internal::DrawListUniformSetPrepareForUseInstruction *>(instruction);
                driver->command_uniform_set_prepare_for_use(p_command_buffer, prepare->uniform_set, prepare->shader,
                                                            prepare->set_index);
                instruction_size = sizeof(rdg_internal::DrawListUniformSetPrepareForUseInstruction);
            } break;
            default:
                return;
        }
        offset = rdg_internal::align_up_8(offset + instruction_size);
    }
}

void RenderingDeviceGraph::_get_draw_list_render_pass_and_framebuffer(RecordedDrawListCommand *p_draw_list_command,
                                                                      RDD::RenderPassID &r_render_pass,
                                                                      RDD::FramebufferID &r_framebuffer) {
    // Only cache-backed draw lists reach here; explicit-pass lists use their stored IDs.
    DEV_ASSERT(p_draw_list_command->framebuffer_cache != nullptr);
    // The key has three bits per attachment; a larger framebuffer would alias keys of
    // other operation combinations and reuse the wrong render pass.
    ERR_FAIL_COND_MSG(p_draw_list_command->trackers_count > ATTACHMENT_OPERATION_KEY_MAX_ATTACHMENTS,
                      vformat("Framebuffers with more than %d attachments can't be cached.",
                              ATTACHMENT_OPERATION_KEY_MAX_ATTACHMENTS));

    // Each attachment contributes load + 4 * store in its own 3-bit field, so load values must fit
    // in two bits and store values in one. A load value 2 and store value 1 on attachment 1 add (2
    // + 4) << 3 = 48.
    uint64_t key = 0;
    const RDD::AttachmentLoadOp *load_ops = p_draw_list_command->load_ops();
    const RDD::AttachmentStoreOp *store_ops = p_draw_list_command->store_ops();
    for (uint32_t i = 0; i < p_draw_list_command->trackers_count; i++) {
        key |= (uint64_t(load_ops[i]) + 4ull * uint64_t(store_ops[i])) << (3 * i);
    }

    FramebufferCache *cache = p_draw_list_command->framebuffer_cache;
    FramebufferStorage *found = cache->storage_map.getptr(key);
    // On a hit the cached pair is returned; no driver object is created.
    if (found != nullptr) {
        r_render_pass = found->render_pass;
        r_framebuffer = found->framebuffer;
        return;
    }

    // On a miss a render pass is made through the callback given to initialize, with these ops and
    // the cache's user data, then a framebuffer over the cache's textures and size. Both are
    // stored under the key and freed by framebuffer_cache_free.
    FramebufferStorage storage;
    VectorView<RDD::AttachmentLoadOp> load_ops_view(load_ops, p_draw_list_command->trackers_count);
    VectorView<RDD::AttachmentStoreOp> store_ops_view(store_ops, p_draw_list_command->trackers_count);
    storage.render_pass =
        create_render_pass_function(driver, load_ops_view, store_ops_view, cache->render_pass_creation_user_data);
    // On failure the outputs are left as the caller set them. _run_render_commands passes them in
    // empty and then skips the draw list.
    ERR_FAIL_COND(!storage.render_pass);

    storage.framebuffer = driver->framebuffer_create(storage.render_pass, cache->textures, cache->width, cache->height);
    if (!storage.framebuffer) {
        // Nothing is cached: the render pass made for it would otherwise be lost.
        driver->render_pass_free(storage.render_pass);
    }
    ERR_FAIL_COND(!storage.framebuffer);

    cache->storage_map.insert(key, storage);
    r_render_pass = storage.render_pass;
    r_framebuffer = storage.framebuffer;
}

void RenderingDeviceGraph::_run_render_commands(int32_t p_level, const RecordedCommandSort *p_sorted_commands,
                                                uint32_t p_sorted_commands_count,
                                                RDD::CommandBufferID &r_command_buffer,
                                                CommandBufferPool &r_command_buffer_pool,
                                                int32_t &r_current_label_index, int32_t &r_current_label_level) {
    // Replays a run of sorted commands into r_command_buffer. Before each command the debug label
    // is switched if its label or level differs, and the commands still to come are passed so the
    // label can list the kinds of work under it. Texture commands use fixed layouts that match
    // _usage_to_image_layout for their usages, which the transitions recorded at add time put them
    // in.
    for (uint32_t i = 0; i < p_sorted_commands_count; i++) {
        const int32_t command_index = p_sorted_commands[i].index;
        RecordedCommand *command = _command(command_index);
        _run_label_command_change(r_command_buffer, command->label_index, p_level, false, true, &p_sorted_commands[i],
                                  p_sorted_commands_count - i, r_current_label_index, r_current_label_level);

        switch (command->type) {
            case RecordedCommand::TYPE_BUFFER_CLEAR: {
                const RecordedBufferClearCommand *clear = static_cast<const RecordedBufferClearCommand *>(command);
                driver->command_clear_buffer(r_command_buffer, clear->buffer, clear->offset, clear->size);
            } break;
            case RecordedCommand::TYPE_BUFFER_COPY: {
                const RecordedBufferCopyCommand *copy = static_cast<const RecordedBufferCopyCommand *>(command);
                driver->command_copy_buffer(r_command_buffer, copy->source, copy->destination, copy->region);
            } break;
            case RecordedCommand::TYPE_BUFFER_GET_DATA: {
                const RecordedBufferGetDataCommand *get = static_cast<const RecordedBufferGetDataCommand *>(command);
                driver->command_copy_buffer(r_command_buffer, get->source, get->destination, get->region);
            } break;
            case RecordedCommand::TYPE_BUFFER_UPDATE: {
                RecordedBufferUpdateCommand *update = static_cast<RecordedBufferUpdateCommand *>(command);
                const RecordedBufferCopy *copies = update->buffer_copies();
                for (uint32_t j = 0; j < update->buffer_copies_count; j++) {
                    driver->command_copy_buffer(r_command_buffer, copies[j].source, update->destination,
                                                copies[j].region);
                }
            } break;
            case RecordedCommand::TYPE_COMPUTE_LIST: {
                // With the split_compute_after_draw workaround, a compute list that follows a draw
                // list starts a new command buffer. The flag is reset at the start of each end()
                // call.
                if (device.workarounds.split_compute_after_draw && last_list_was_draw) {
                    last_list_was_draw = false;
                    _start_new_command_buffer(r_command_buffer, r_command_buffer_pool);
                }
                RecordedComputeListCommand *compute_list = static_cast<RecordedComputeListCommand *>(command);
                _run_compute_list_command(r_command_buffer, compute_list->instruction_data(),
                                          compute_list->instruction_data_size);
            } break;
            case RecordedCommand::TYPE_DRAW_LIST: {
                if (device.workarounds.split_compute_after_draw) {
                    last_list_was_draw = true;
                }
                RecordedDrawListCommand *draw_list = static_cast<RecordedDrawListCommand *>(command);
                // split_command_buffer starts a new command buffer before this render pass.
                if (draw_list->split_command_buffer) {
                    _start_new_command_buffer(r_command_buffer, r_command_buffer_pool);
                }
                RDD::RenderPassID render_pass = draw_list->render_pass;
                RDD::FramebufferID framebuffer = draw_list->framebuffer;
                // Cache-backed lists discard the stored IDs and look up a pass matching the final
                // load and store ops.
                if (draw_list->framebuffer_cache != nullptr) {
                    render_pass = RDD::RenderPassID();
                    framebuffer = RDD::FramebufferID();
                    _get_draw_list_render_pass_and_framebuffer(draw_list, render_pass, framebuffer);
                }
                // Without a valid pass and framebuffer, the whole draw list, instructions
                // included, is skipped.
                if (render_pass && framebuffer) {
                    driver->command_begin_render_pass(r_command_buffer, render_pass, framebuffer,
                                                      draw_list->command_buffer_type, draw_list->region,
                                                      VectorView<RDD::RenderPassClearValue>(
                                                          draw_list->clear_values(), draw_list->clear_values_count));
                    _run_draw_list_command(r_command_buffer, draw_list->instruction_data(),
                                           draw_list->instruction_data_size);
                    driver->command_end_render_pass(r_command_buffer);
                }
            } break;
            case RecordedCommand::TYPE_TEXTURE_CLEAR_COLOR: {
                const RecordedTextureClearColorCommand *clear =
                    static_cast<const RecordedTextureClearColorCommand *>(command);
                driver->command_clear_color_texture(r_command_buffer, clear->texture, clear->layout, clear->color,
                                                    clear->range);
            } break;
            case RecordedCommand::TYPE_TEXTURE_CLEAR_DEPTH_STENCIL: {
                const RecordedTextureClearDepthStencilCommand *clear =
                    static_cast<const RecordedTextureClearDepthStencilCommand *>(command);
                driver->command_clear_depth_stencil_texture(r_command_buffer, clear->texture, clear->layout,
                                                            clear->depth, clear->stencil, clear->range);
            } break;
            case RecordedCommand::TYPE_TEXTURE_COPY: {
                RecordedTextureCopyCommand *copy = static_cast<RecordedTextureCopyCommand *>(command);
                // The copy source and destination layouts are fixed; the transition barriers for
                // USAGE_COPY_SOURCE and USAGE_COPY_DESTINATION move the textures into them.
                driver->command_copy_texture(
                    r_command_buffer, copy->from_texture, RDD::TEXTURE_LAYOUT_COPY_SRC_OPTIMAL, copy->to_texture,
                    RDD::TEXTURE_LAYOUT_COPY_DST_OPTIMAL,
                    VectorView<RDD::TextureCopyRegion>(copy->texture_copy_regions(), copy->texture_copy_regions_count));
            } break;
            case RecordedCommand::TYPE_TEXTURE_GET_DATA: {
                RecordedTextureGetDataCommand *get = static_cast<RecordedTextureGetDataCommand *>(command);
                driver->command_copy_texture_to_buffer(
                    r_command_buffer, get->from_texture, RDD::TEXTURE_LAYOUT_COPY_SRC_OPTIMAL, get->to_buffer,
                    VectorView<RDD::BufferTextureCopyRegion>(get->buffer_texture_copy_regions(),
                                                             get->buffer_texture_copy_regions_count));
            } break;
            case RecordedCommand::TYPE_TEXTURE_RESOLVE: {
                const RecordedTextureResolveCommand *resolve =
                    static_cast<const RecordedTextureResolveCommand *>(command);
                driver->command_resolve_texture(
                    r_command_buffer, resolve->from_texture, RDD::TEXTURE_LAYOUT_RESOLVE_SRC_OPTIMAL,
                    resolve->src_layer, resolve->src_mipmap, resolve->to_texture,
                    RDD::TEXTURE_LAYOUT_RESOLVE_DST_OPTIMAL, resolve->dst_layer, resolve->dst_mipmap);
            } break;
            case RecordedCommand::TYPE_TEXTURE_UPDATE: {
                RecordedTextureUpdateCommand *update = static_cast<RecordedTextureUpdateCommand *>(command);
                const RecordedBufferToTextureCopy *copies = update->buffer_to_texture_copies();
                for (uint32_t j = 0; j < update->buffer_to_texture_copies_count; j++) {
                    driver->command_copy_buffer_to_texture(r_command_buffer, copies[j].from_buffer, update->to_texture,
                                                           RDD::TEXTURE_LAYOUT_COPY_DST_OPTIMAL, copies[j].region);
                }
            } break;
            case RecordedCommand::TYPE_CAPTURE_TIMESTAMP: {
                const RecordedCaptureTimestampCommand *timestamp =
                    static_cast<const RecordedCaptureTimestampCommand *>(command);
                driver->command_timestamp_write(r_command_buffer, timestamp->pool, timestamp->index);
            } break;
            default:
                // Commands are only ever created with the types above, so this branch asserts.
                DEV_ASSERT(false && "Unknown recorded command type.");
                break;
        }
    }
}

void RenderingDeviceGraph::_wait_for_secondary_command_buffer_tasks() {
    // Only the current frame's used secondary buffers are waited on. Each waited task id is reset,
    // so a second wait for the same task does nothing.
    Frame &frame = frames[frame_index];
    for (uint32_t i = 0; i < frame.secondary_command_buffers_used; i++) {
        WorkerThreadPool::TaskID &task = frame.secondary_command_buffers[i].task;
        if (task != WorkerThreadPool::INVALID_TASK_ID) {
            WorkerThreadPool::get_singleton()->wait_for_task_completion(task);
            task = WorkerThreadPool::INVALID_TASK_ID;
        }
    }
}

/* Compilation */

void RenderingDeviceGraph::_run_label_command_change(RDD::CommandBufferID p_command_buffer, int32_t p_new_label_index,
                                                     int32_t p_new_level, bool p_ignore_previous_value,
                                                     bool p_use_label_for_empty,
                                                     const RecordedCommandSort *p_sorted_commands,
                                                     uint32_t p_sorted_commands_count, int32_t &r_current_label_index,
                                                     int32_t &r_current_label_level) {
    // A frame with no begin_label call gets no labels at all.
    if (command_label_count == 0) {
        return;
    }
    // Unchanged label and level: the open label stays.
    if (!p_ignore_previous_value && p_new_label_index == r_current_label_index &&
        p_new_level == r_current_label_level) {
        return;
    }
    // end() opens a first label with p_ignore_previous_value and p_use_label_for_empty. Replay
    // always passes p_use_label_for_empty afterwards, so a label is open whenever this runs, and
    // closing it unconditionally keeps begin/end pairs balanced.
    if (!p_ignore_previous_value &&
        (r_current_label_index >= 0 || r_current_label_level >= 0 || p_use_label_for_empty)) {
        driver->command_end_label(p_command_buffer);
    }

    rdg_internal::label_text.clear();
    Color color;
    // A labeled command gets its recorded name and color; the name is read up to its NUL.
    if (p_new_label_index >= 0) {
        const char *name = &command_label_chars[command_label_offsets[p_new_label_index]];
        rdg_internal::label_text.resize(uint32_t(strlen(name)));
        if (!rdg_internal::label_text.is_empty()) {
            memcpy(rdg_internal::label_text.ptr(), name, rdg_internal::label_text.size());
        }
        color = command_label_colors[p_new_label_index];
    } else if (p_use_label_for_empty) {
        // Unlabeled runs get this fixed name, in white.
        static const char empty_name[] = "Command Graph";
        rdg_internal::label_text.resize(sizeof(empty_name) - 1);
        memcpy(rdg_internal::label_text.ptr(), empty_name, sizeof(empty_name) - 1);
        color = Color(1, 1, 1, 1);
    } else {
        return;
    }

    // Level suffix: level 3 adds " (L3)", and the opening call from end() uses level -1 and gets "
    // (L-1)".
    char level_text[32];
    const int level_length = snprintf(level_text, sizeof(level_text), " (L%d)", p_new_level);
    for (int i = 0; i < level_length; i++) {
        rdg_internal::label_text.push_back(level_text[i]);
    }

    // Scans forward only while commands keep the same label index, so the suffix describes the run
    // this label covers. A buffer copy and a draw list under label "Shadows" at level 2 read
    // "Shadows (L2) (Copy+Draw)". Timestamps set no flag.
    if (p_sorted_commands != nullptr && p_sorted_commands_count > 0) {
        bool has_copy = false;
        bool has_compute = false;
        bool has_draw = false;
        for (uint32_t i = 0; i < p_sorted_commands_count; i++) {
            const RecordedCommand *command = _command(p_sorted_commands[i].index);
            if (command->label_index != p_new_label_index) {
                break;
            }
            switch (command->type) {
                case RecordedCommand::TYPE_BUFFER_CLEAR:
                case RecordedCommand::TYPE_BUFFER_COPY:
                case RecordedCommand::TYPE_BUFFER_GET_DATA:
                case RecordedCommand::TYPE_BUFFER_UPDATE:
                case RecordedCommand::TYPE_TEXTURE_CLEAR_COLOR:
                case RecordedCommand::TYPE_TEXTURE_CLEAR_DEPTH_STENCIL:
                case RecordedCommand::TYPE_TEXTURE_COPY:
                case RecordedCommand::TYPE_TEXTURE_GET_DATA:
                case RecordedCommand::TYPE_TEXTURE_RESOLVE:
                case RecordedCommand::TYPE_TEXTURE_UPDATE:
                    has_copy = true;
                    break;
                case RecordedCommand::TYPE_COMPUTE_LIST:
                    has_compute = true;
                    break;
                case RecordedCommand::TYPE_DRAW_LIST:
                    has_draw = true;
                    break;
                default:
                    break;
            }
        }
        if (has_copy || has_compute || has_draw) {
            const char *families[3] = {has_copy ? "Copy" : nullptr, has_compute ? "Compute" : nullptr,
                                       has_draw ? "Draw" : nullptr};
            rdg_internal::label_text.push_back(' ');
            rdg_internal::label_text.push_back('(');
            bool first = true;
            for (const char *family : families) {
                if (family == nullptr) {
                    continue;
                }
                if (!first) {
                    rdg_internal::label_text.push_back('+');
                }
                for (const char *c = family; *c; c++) {
                    rdg_internal::label_text.push_back(*c);
                }
                first = false;
            }
            rdg_internal::label_text.push_back(')');
        }
    }
    // The driver receives a NUL-terminated string built in the thread-local buffer.
    rdg_internal::label_text.push_back('\0');

    driver->command_begin_label(p_command_buffer, rdg_internal::label_text.ptr(), color);
    r_current_label_index = p_new_label_index;
    r_current_label_level = p_new_level;
}

void RenderingDeviceGraph::_group_barriers_for_render_commands(RDD::CommandBufferID p_command_buffer,
                                                               const RecordedCommandSort *p_sorted_commands,
                                                               uint32_t p_sorted_commands_count,
                                                               bool p_full_memory_barrier) {
    // Without honored barriers nothing is issued, not even full barriers.
    if (!honors_barriers) {
        return;
    }

    // barrier_group is reused across calls. Starting at TOP_OF_PIPE and BOTTOM_OF_PIPE keeps both
    // stage masks non-empty even when the commands carry no stages, such as a lone timestamp.
    barrier_group.clear();
    barrier_group.src_stages = RDD::PIPELINE_STAGE_TOP_OF_PIPE_BIT;
    barrier_group.dst_stages = RDD::PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT;
    for (uint32_t i = 0; i < p_sorted_commands_count; i++) {
        const RecordedCommand *command = _command(p_sorted_commands[i].index);
        // Source stages are what the group's predecessors ran, and destination stages are the
        // group's own stages plus those of its successors. One barrier before the level thus
        // covers every edge that enters it.
        barrier_group.src_stages = int64_t(barrier_group.src_stages) | int64_t(command->previous_stages);
        barrier_group.dst_stages = int64_t(barrier_group.dst_stages) | int64_t(command->next_stages);
        barrier_group.memory_barrier.src_access |= command->memory_barrier.src_access;
        barrier_group.memory_barrier.dst_access |= command->memory_barrier.dst_access;
        // Each command's barriers are copied from their contiguous index/count runs in the
        // frame-wide arrays.
        for (uint32_t j = 0; j < command->normalization_barrier_count; j++) {
            barrier_group.normalization_barriers.push_back(
                command_normalization_barriers[command->normalization_barrier_index + j]);
        }
        for (uint32_t j = 0; j < command->transition_barrier_count; j++) {
            barrier_group.transition_barriers.push_back(
                command_transition_barriers[command->transition_barrier_index + j]);
        }
        for (uint32_t j = 0; j < command->buffer_barrier_count; j++) {
            barrier_group.buffer_barriers.push_back(command_buffer_barriers[command->buffer_barrier_index + j]);
        }
    }

    // Full barriers widen stages and memory access to everything, but keep the image and buffer
    // barriers, which still carry layout changes.
    if (p_full_memory_barrier) {
        barrier_group.src_stages = RDD::PIPELINE_STAGE_ALL_COMMANDS_BIT;
        barrier_group.dst_stages = RDD::PIPELINE_STAGE_ALL_COMMANDS_BIT;
        barrier_group.memory_barrier.src_access =
            RDD::BARRIER_ACCESS_MEMORY_READ_BIT | RDD::BARRIER_ACCESS_MEMORY_WRITE_BIT;
        barrier_group.memory_barrier.dst_access =
            RDD::BARRIER_ACCESS_MEMORY_READ_BIT | RDD::BARRIER_ACCESS_MEMORY_WRITE_BIT;
    }

    // A memory barrier with no access bits is passed as an empty view rather than as a barrier.
    const bool is_memory_barrier_empty =
        barrier_group.memory_barrier.src_access == 0 && barrier_group.memory_barrier.dst_access == 0;
    const VectorView<RDD::MemoryAccessBarrier> memory_barriers =
        is_memory_barrier_empty ? VectorView<RDD::MemoryAccessBarrier>()
                                : VectorView<RDD::MemoryAccessBarrier>(barrier_group.memory_barrier);

    // Normalisations first: the transitions of the group assume dirty slices are back in
    // their parent's layout.
    if (!barrier_group.normalization_barriers.is_empty()) {
        driver->command_pipeline_barrier(p_command_buffer, barrier_group.src_stages, barrier_group.dst_stages,
                                         memory_barriers, barrier_group.buffer_barriers,
                                         barrier_group.normalization_barriers);
        // The second call reuses the same stage masks but carries only the transitions; memory and
        // buffer barriers went into the first call.
        if (!barrier_group.transition_barriers.is_empty()) {
            driver->command_pipeline_barrier(p_command_buffer, barrier_group.src_stages, barrier_group.dst_stages,
                                             VectorView<RDD::MemoryAccessBarrier>(), VectorView<RDD::BufferBarrier>(),
                                             barrier_group.transition_barriers);
        }
    } else if (!is_memory_barrier_empty || !barrier_group.buffer_barriers.is_empty() ||
               !barrier_group.transition_barriers.is_empty()) {
        // With no normalisations everything goes into one call; a group with no barriers of any
        // kind issues none.
        driver->command_pipeline_barrier(p_command_buffer, barrier_group.src_stages, barrier_group.dst_stages,
                                         memory_barriers, barrier_group.buffer_barriers,
                                         barrier_group.transition_barriers);
    }
}

void RenderingDeviceGraph::end(bool p_reorder_commands, bool p_full_barriers, RDD::CommandBufferID &r_command_buffer,
                               CommandBufferPool &r_command_buffer_pool) {
    // An empty frame returns at once: there is no secondary task wait and no labels, and
    // frame_index does not advance.
    if (command_count == 0) {
        return;
    }

    // One sort entry per command, addressed by command index until sorting. Every entry is reset
    // to its default on each call.
    rdg_internal::end_sorted_commands.resize(command_count);
    for (uint32_t i = 0; i < command_count; i++) {
        rdg_internal::end_sorted_commands[i] = RecordedCommandSort();
    }

    if (p_reorder_commands) {
        // Dependency sort: count incoming edges, start from commands with none, and release a
        // target once its last predecessor has been emitted. Every edge goes from an earlier
        // command to the later one being added, so the graph has no cycles and every command is
        // emitted.
        rdg_internal::end_in_degrees.resize(command_count);
        for (uint32_t i = 0; i < command_count; i++) {
            rdg_internal::end_in_degrees[i] = 0;
        }
        for (uint32_t i = 0; i < command_count; i++) {
            for (int32_t node = _command(i)->adjacency_head; node >= 0;
                 node = command_list_nodes[node].next_list_index) {
                rdg_internal::end_in_degrees[command_list_nodes[node].command_index]++;
            }
        }

        rdg_internal::end_stack.clear();
        rdg_internal::end_topological_order.clear();
        for (uint32_t i = 0; i < command_count; i++) {
            if (rdg_internal::end_in_degrees[i] == 0) {
                rdg_internal::end_stack.push_back(int32_t(i));
            }
        }
        // The stack makes the order last-in first-out. The emitted order only drives level
        // propagation; the final order comes from the sort below.
        while (!rdg_internal::end_stack.is_empty()) {
            const int32_t command_index = rdg_internal::end_stack[rdg_internal::end_stack.size() - 1];
            rdg_internal::end_stack.resize(rdg_internal::end_stack.size() - 1);
            rdg_internal::end_topological_order.push_back(command_index);
            for (int32_t node = _command(command_index)->adjacency_head; node >= 0;
                 node = command_list_nodes[node].next_list_index) {
                const int32_t target = command_list_nodes[node].command_index;
                if (--rdg_internal::end_in_degrees[target] == 0) {
                    rdg_internal::end_stack.push_back(target);
                }
            }
        }

        // A command's level is the longest chain of edges leading to it.
        for (uint32_t i = 0; i < rdg_internal::end_topological_order.size(); i++) {
            // Topological order guarantees a command's level is final before it is read here. With
            // edges 0→2, 1→2 and 2→3, commands 0 and 1 keep their initial level L, 2 gets L + 1
            // and 3 gets L + 2.
            const int32_t command_index = rdg_internal::end_topological_order[i];
            const RecordedCommand *command = _command(command_index);
            const uint32_t level = rdg_internal::end_sorted_commands[command_index].level;
            for (int32_t node = command->adjacency_head; node >= 0; node = command_list_nodes[node].next_list_index) {
                RecordedCommandSort &target = rdg_internal::end_sorted_commands[command_list_nodes[node].command_index];
                target.level = MAX(target.level, level + 1);
            }
            rdg_internal::end_sorted_commands[command_index].index = command_index;
            // Priorities are only filled in when reordering; the unsorted path never reads them.
            rdg_internal::end_sorted_commands[command_index].priority = rdg_internal::command_priority(command->type);
        }
    } else {
        // Without reordering, commands keep recording order and each one forms its own barrier
        // group below.
        for (uint32_t i = 0; i < command_count; i++) {
            rdg_internal::end_sorted_commands[i].index = int32_t(i);
        }
    }

    // This frame's secondary tasks must finish before replay records into the command buffer.
    _wait_for_secondary_command_buffer_tasks();

    int32_t current_label_index = -1;
    int32_t current_label_level = -1;
    // Opens the first label of the replay, the one that later label changes close.
    _run_label_command_change(r_command_buffer, -1, -1, true, true, nullptr, 0, current_label_index,
                              current_label_level);

    if (device.workarounds.split_compute_after_draw) {
        last_list_was_draw = false;
    }

    if (p_reorder_commands) {
        SortArray<RecordedCommandSort> sorter;
        // The grouping loop below treats runs of equal level as one group, so the sort must leave
        // equal levels next to each other.
        sorter.sort(rdg_internal::end_sorted_commands.ptr(), rdg_internal::end_sorted_commands.size());

        uint32_t boosted_priority = 0;
        uint32_t group_start = 0;
        while (group_start < command_count) {
            // group_end advances past every entry with the same level as group_start.
            uint32_t group_end = group_start + 1;
            while (group_end < command_count && rdg_internal::end_sorted_commands[group_end].level ==
                                                    rdg_internal::end_sorted_commands[group_start].level) {
                group_end++;
            }
            RecordedCommandSort *group = &rdg_internal::end_sorted_commands[group_start];
            const uint32_t group_count = group_end - group_start;

            // Each level begins with the kind of work that ended the previous one, so
            // consecutive work of one kind stays together across the level change.
            if (boosted_priority != 0) {
                // If the previous level ended with a compute list (priority 4), this level's
                // compute lists drop to 0 and the group is sorted again.
                bool boosted = false;
                for (uint32_t i = 0; i < group_count; i++) {
                    if (group[i].priority == boosted_priority) {
                        group[i].priority = 0;
                        boosted = true;
                    }
                }
                if (boosted) {
                    sorter.sort(group, group_count);
                }
            }
            // boosted_priority only changes when the group's last entry has a nonzero priority. A
            // level whose last entry was boosted therefore passes the same kind on to the next
            // level.
            if (group[group_count - 1].priority != 0) {
                boosted_priority = group[group_count - 1].priority;
            }

            // One barrier call for the whole level, then its commands in sorted order, with the
            // level as the label level.
            _group_barriers_for_render_commands(r_command_buffer, group, group_count, p_full_barriers);
            _run_render_commands(int32_t(group->level), group, group_count, r_command_buffer, r_command_buffer_pool,
                                 current_label_index, current_label_level);
            group_start = group_end;
        }
    } else {
        // Unreordered replay issues a barrier per command and uses the command index as the label
        // level.
        for (uint32_t i = 0; i < command_count; i++) {
            _group_barriers_for_render_commands(r_command_buffer, &rdg_internal::end_sorted_commands[i], 1,
                                                p_full_barriers);
            _run_render_commands(int32_t(i), &rdg_internal::end_sorted_commands[i], 1, r_command_buffer,
                                 r_command_buffer_pool, current_label_index, current_label_level);
        }
    }

    // Closes the last label opened during replay, under the same condition
    // _run_label_command_change uses.
    if (command_label_count > 0 && (current_label_index >= 0 || current_label_level >= 0)) {
        driver->command_end_label(r_command_buffer);
    }

    // Moves to the next frame slot, wrapping at the frame count; the next begin() and end() use
    // that slot's secondary buffers.
    frame_index = (frame_index + 1) % frames.size();
}
