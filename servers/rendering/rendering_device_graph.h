/*
 * Declares the frame graph's data model: command records, per-resource trackers, framebuffer
 * caches and the open compute and draw lists, plus the recording and replay entry points. Each
 * recorded command is a RecordedCommand header followed by type-specific fields and trailing
 * arrays, packed into command_data and found by index through command_data_offsets. A
 * ResourceTracker carries a resource's state across frames; its per-frame history is reset lazily
 * by comparing its command_frame with tracking_frame. Compute and draw lists gather instruction
 * bytes and declared usages in an InstructionList before they become one command. For replay,
 * commands are ordered by RecordedCommandSort and their barriers are gathered into a BarrierGroup.
 */
#pragma once

#include "core/object/worker_thread_pool.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "servers/rendering/rendering_context_driver.h"
#include "servers/rendering/rendering_device_driver.h"

// The render graph: every GPU operation of a frame is recorded here as one command with
// the resources it uses, instead of going straight to the driver. From the declared
// usages the graph derives the order between commands and the barriers and layout
// transitions they need; at the end of the frame it sorts the commands into dependency
// levels, merges the barriers of each level and replays everything into the driver.
//
// Commands and list instructions live in contiguous byte buffers that keep their capacity
// between frames, so a steady frame allocates nothing. Render thread only; no locks.
class RenderingDeviceGraph {
public:
    // Declared per resource for each command or list. The static helpers below turn a usage into a
    // write flag, an image layout and access bits, so a new value needs a case in each of them.
    enum ResourceUsage {
        USAGE_NONE,
        USAGE_COPY_SOURCE,
        USAGE_COPY_DESTINATION,
        USAGE_RESOLVE_SOURCE,
        USAGE_RESOLVE_DESTINATION,
        USAGE_UNIFORM_READ,
        USAGE_INDIRECT_READ,
        USAGE_TEXEL_BUFFER_READ,
        USAGE_TEXEL_BUFFER_WRITE,
        USAGE_STORAGE_BUFFER_READ,
        USAGE_STORAGE_BUFFER_WRITE,
        USAGE_VERTEX_READ,
        USAGE_INDEX_READ,
        USAGE_SAMPLED,
        USAGE_STORAGE_IMAGE_READ,
        USAGE_STORAGE_IMAGE_WRITE,
        USAGE_COLOR_ATTACHMENT,
        USAGE_DEPTH_STENCIL_ATTACHMENT,
        USAGE_SHADING_RATE_ATTACHMENT,
        USAGE_DENSITY_MAP_ATTACHMENT,
        USAGE_GENERAL,
        USAGE_MAX,
    };

    // One entry per framebuffer attachment, held in DrawInstructionList::attachment_operations
    // while a draw list is open.
    enum AttachmentOperation {
        ATTACHMENT_OPERATION_DEFAULT,
        ATTACHMENT_OPERATION_CLEAR,
        ATTACHMENT_OPERATION_IGNORE,
    };

    // Common header of every compute list instruction; the type field is read first to decide how
    // to interpret the bytes that follow it in the list's data.
    struct ComputeListInstruction {
        enum Type : uint32_t {
            TYPE_NONE,
            TYPE_BIND_PIPELINE,
            TYPE_BIND_UNIFORM_SETS,
            TYPE_DISPATCH,
            TYPE_DISPATCH_INDIRECT,
            TYPE_SET_PUSH_CONSTANT,
            TYPE_UNIFORM_SET_PREPARE_FOR_USE,
        };

        Type type = TYPE_NONE;
    };

    // The numbering has gaps: 5, 10 and 13 are unused (TYPE_BIND_VERTEX_BUFFERS is 4 and TYPE_DRAW
    // is 6), so the values are not a dense range and explicit numbers must be kept if entries are
    // added.
    struct DrawListInstruction {
        enum Type : uint32_t {
            TYPE_NONE,
            TYPE_BIND_INDEX_BUFFER,
            TYPE_BIND_PIPELINE,
            TYPE_BIND_UNIFORM_SETS,
            TYPE_BIND_VERTEX_BUFFERS,
            TYPE_DRAW = 6,
            TYPE_DRAW_INDEXED,
            TYPE_DRAW_INDIRECT,
            TYPE_DRAW_INDEXED_INDIRECT,
            TYPE_NEXT_SUBPASS = 11,
            TYPE_SET_BLEND_CONSTANTS,
            TYPE_SET_PUSH_CONSTANT = 14,
            TYPE_SET_SCISSOR,
            TYPE_SET_VIEWPORT,
            TYPE_UNIFORM_SET_PREPARE_FOR_USE,
        };

        Type type = TYPE_NONE;
    };

    // Header shared by every recorded command type. The barrier fields are index and count pairs
    // into the graph's command barrier vectors rather than owned arrays, so a command stays a
    // fixed-size block in command_data.
    struct RecordedCommand {
        enum Type : uint32_t {
            TYPE_NONE,
            TYPE_BUFFER_CLEAR,
            TYPE_BUFFER_COPY,
            TYPE_BUFFER_GET_DATA,
            TYPE_BUFFER_UPDATE,
            TYPE_COMPUTE_LIST,
            TYPE_DRAW_LIST,
            TYPE_TEXTURE_CLEAR_COLOR,
            TYPE_TEXTURE_CLEAR_DEPTH_STENCIL,
            TYPE_TEXTURE_COPY,
            TYPE_TEXTURE_GET_DATA,
            TYPE_TEXTURE_RESOLVE,
            TYPE_TEXTURE_UPDATE,
            TYPE_CAPTURE_TIMESTAMP,
            TYPE_MAX,
        };

        Type type = TYPE_NONE;
        // Head of this command's adjacency list in command_list_nodes, extended through
        // _add_adjacent_command; -1 means the list is empty.
        int32_t adjacency_head = -1;
        RDD::MemoryAccessBarrier memory_barrier;
        // Start of this command's slice of command_normalization_barriers; -1 with a count of 0
        // means none. The transition and buffer pairs below index their own vectors the same way.
        int32_t normalization_barrier_index = -1;
        uint32_t normalization_barrier_count = 0;
        int32_t transition_barrier_index = -1;
        uint32_t transition_barrier_count = 0;
        int32_t buffer_barrier_index = -1;
        uint32_t buffer_barrier_count = 0;
        // Index of the label active when the command was recorded, into the command_label_*
        // vectors; -1 means unlabeled.
        int32_t label_index = -1;
        // Stage masks used when the barriers of a command are placed: the stages before it, after
        // it, and its own.
        BitField<RDD::PipelineStageBits> previous_stages;
        BitField<RDD::PipelineStageBits> next_stages;
        BitField<RDD::PipelineStageBits> self_stages;
    };

    // Created and freed through the static functions below, so a tracker outlives any single frame
    // of the graph; parent, dirty_slices and next_dirty_slice are raw pointers between trackers
    // and are not owned here.
    struct ResourceTracker {
        uint32_t reference_count = 0;
        // Starts at -1 while tracking_frame starts at 0, so the first reset_if_outdated call with
        // frame 0 already resets.
        int64_t command_frame = -1;
        BitField<RDD::PipelineStageBits> previous_frame_stages;
        BitField<RDD::PipelineStageBits> current_frame_stages;
        // Heads of this frame's read and write lists; -1 is empty, and reset_if_outdated sets them
        // back to -1 each new frame.
        int32_t read_full_list = -1;
        int32_t read_slice_list = -1;
        int32_t write_head = -1;
        // The draw list and compute list this tracker was last declared in during the current
        // frame, with the usage declared there; both indices reset to -1 each frame.
        int32_t draw_list_index = -1;
        ResourceUsage draw_list_usage = USAGE_NONE;
        int32_t compute_list_index = -1;
        ResourceUsage compute_list_usage = USAGE_NONE;
        // Current usage and access bits. Unlike the list fields, reset_if_outdated keeps these, so
        // a texture's last layout carries over into the next frame.
        ResourceUsage usage = USAGE_NONE;
        BitField<RDD::BarrierAccessBits> usage_access;
        RDD::BufferID buffer;
        RDD::TextureID texture;
        RDD::TextureSubresourceRange subresources;
        Vector2i texture_size;
        uint32_t texture_usage = 0;
        int32_t last_command = -1;
        // A slice tracker points to its parent; the parent chains its dirty slices through
        // dirty_slices and next_dirty_slice, and in_dirty_list marks a slice already linked so it
        // is not added twice.
        ResourceTracker *parent = nullptr;
        ResourceTracker *dirty_slices = nullptr;
        ResourceTracker *next_dirty_slice = nullptr;
        Rect2i slice_rect;
        bool in_dirty_list = false;
        bool write_list_enabled = false;
        // Set for resources whose prior contents may be dropped; checked by
        // _check_discardable_attachment_dependency.
        bool discardable = false;

        // The per-frame history is reset lazily, on the first touch of a new frame.
        _FORCE_INLINE_ void reset_if_outdated(int64_t p_new_command_frame) {
            // For example, a tracker last touched in frame 5 and used in frame 6 clears its lists
            // once; a second use in frame 6 sees matching frames and keeps what frame 6 recorded.
            // reference_count, usage and the texture fields survive the reset.
            if (p_new_command_frame != command_frame) {
                command_frame = p_new_command_frame;
                // This frame's stages become the previous frame's, so the first use in the new
                // frame can still wait on work from the last one.
                previous_frame_stages = current_frame_stages;
                current_frame_stages = 0;
                read_full_list = -1;
                read_slice_list = -1;
                write_head = -1;
                draw_list_index = -1;
                compute_list_index = -1;
                last_command = -1;
                write_list_enabled = false;
            }
        }
    };

    // Element type of the array that trails a RecordedBufferUpdateCommand.
    struct RecordedBufferCopy {
        RDD::BufferID source;
        RDD::BufferCopyRegion region;
    };

    // Element type of the array that trails a RecordedTextureUpdateCommand.
    struct RecordedBufferToTextureCopy {
        RDD::BufferID from_buffer;
        RDD::BufferTextureCopyRegion region;
    };

    // Stored as create_render_pass_function; receives one load op and one store op per attachment
    // and the cache's render_pass_creation_user_data.
    typedef RDD::RenderPassID (*RenderPassCreationFunction)(RenderingDeviceDriver *p_driver,
                                                            VectorView<RDD::AttachmentLoadOp> p_load_ops,
                                                            VectorView<RDD::AttachmentStoreOp> p_store_ops,
                                                            void *p_user_data);

    struct FramebufferStorage {
        RDD::FramebufferID framebuffer;
        RDD::RenderPassID render_pass;
    };

    // Describes a framebuffer by its size and textures; trackers lists the tracker of each
    // attachment, and storage_map holds the framebuffer and render pass pairs built for them under
    // 64-bit keys.
    struct FramebufferCache {
        uint32_t width = 0;
        uint32_t height = 0;
        LocalVector<RDD::TextureID> textures;
        LocalVector<ResourceTracker *> trackers;
        HashMap<uint64_t, FramebufferStorage> storage_map;
        void *render_pass_creation_user_data = nullptr;
    };

    // Owned by the rendering device, one per frame: the graph takes further primary
    // command buffers from it when the replay has to split the frame.
    struct CommandBufferPool {
        RDD::CommandPoolID pool;
        LocalVector<RDD::CommandBufferID> buffers;
        LocalVector<RDD::SemaphoreID> semaphores;
        // How many entries of buffers this frame has already handed out; _start_new_command_buffer
        // takes its command buffer by reference and can replace it with another one from this
        // pool.
        uint32_t buffers_used = 0;
    };

    // Total order for the replay: by dependency level, then priority, then recording index. For
    // example {level 1, priority 3, index 7} sorts before {level 2, priority 0, index 1} because
    // level decides first; equal level and priority fall back to index, keeping recording order
    // and making the result deterministic.
    struct RecordedCommandSort {
        uint32_t level = 0;
        uint32_t priority = 0;
        int32_t index = -1;

        RecordedCommandSort() = default;

        bool operator<(const RecordedCommandSort &p_other) const {
            if (level != p_other.level) {
                return level < p_other.level;
            }
            if (priority != p_other.priority) {
                return priority < p_other.priority;
            }
            return index < p_other.index;
        }
    };

    // Three bits per attachment (two for the load op, one for the store op) in a 64-bit key.
    static const uint32_t ATTACHMENT_OPERATION_KEY_MAX_ATTACHMENTS = 21;

private:
    // Singly linked node stored in command_list_nodes; next_list_index of -1 ends the list.
    // _add_to_command_list takes the current head index and returns an int32_t index.
    struct RecordedCommandListNode {
        int32_t command_index = -1;
        int32_t next_list_index = -1;
    };

    // Like RecordedCommandListNode but also records the rectangle of subresources the command
    // touched and whether it covered them only partly.
    struct RecordedSliceListNode {
        int32_t command_index = -1;
        int32_t next_list_index = -1;
        Rect2i subresources;
        bool partial_coverage = false;
    };

    // Each command struct below is allocated by _allocate_command with a size that must include
    // any trailing arrays its accessors read.
    struct RecordedBufferClearCommand : RecordedCommand {
        RDD::BufferID buffer;
        uint32_t offset = 0;
        uint32_t size = 0;
    };

    struct RecordedBufferCopyCommand : RecordedCommand {
        RDD::BufferID source;
        RDD::BufferID destination;
        RDD::BufferCopyRegion region;
    };

    struct RecordedBufferGetDataCommand : RecordedCommand {
        RDD::BufferID source;
        RDD::BufferID destination;
        RDD::BufferCopyRegion region;
    };

    struct RecordedBufferUpdateCommand : RecordedCommand {
        RDD::BufferID destination;
        uint32_t buffer_copies_count = 0;

        // Points just past the struct, so the command must be allocated with
        // sizeof(RecordedBufferUpdateCommand) plus buffer_copies_count *
        // sizeof(RecordedBufferCopy) bytes.
        _FORCE_INLINE_ RecordedBufferCopy *buffer_copies() {
            return reinterpret_cast<RecordedBufferCopy *>(reinterpret_cast<uint8_t *>(this) + sizeof(*this));
        }
    };

    struct RecordedComputeListCommand : RecordedCommand {
        // Number of instruction bytes that follow the struct, read by _run_compute_list_command.
        uint32_t instruction_data_size = 0;

        _FORCE_INLINE_ uint8_t *instruction_data() { return reinterpret_cast<uint8_t *>(this) + sizeof(*this); }
    };

    // Trailing data comes in a fixed order: clear values, tracker pointers, load ops, store ops,
    // then instruction bytes. Each accessor starts where the previous array ends, so both counts
    // must be set before any of it is written. With 2 clear values and 3 trackers, trackers start
    // 2 clear values past the struct, load_ops 3 pointers later, store_ops 3 load ops later, and
    // instruction_data 3 store ops after that.
    struct RecordedDrawListCommand : RecordedCommand {
        FramebufferCache *framebuffer_cache = nullptr;
        RDD::FramebufferID framebuffer;
        RDD::RenderPassID render_pass;
        uint32_t instruction_data_size = 0;
        RDD::CommandBufferType command_buffer_type = RDD::COMMAND_BUFFER_TYPE_PRIMARY;
        Rect2i region;
        uint32_t clear_values_count = 0;
        uint32_t trackers_count = 0;
        // Carries DrawInstructionList::split_cmd_buffer into the recorded command.
        bool split_command_buffer = false;

        _FORCE_INLINE_ RDD::RenderPassClearValue *clear_values() {
            return reinterpret_cast<RDD::RenderPassClearValue *>(reinterpret_cast<uint8_t *>(this) + sizeof(*this));
        }
        _FORCE_INLINE_ ResourceTracker **trackers() {
            return reinterpret_cast<ResourceTracker **>(&clear_values()[clear_values_count]);
        }
        _FORCE_INLINE_ RDD::AttachmentLoadOp *load_ops() {
            return reinterpret_cast<RDD::AttachmentLoadOp *>(&trackers()[trackers_count]);
        }
        _FORCE_INLINE_ RDD::AttachmentStoreOp *store_ops() {
            return reinterpret_cast<RDD::AttachmentStoreOp *>(&load_ops()[trackers_count]);
        }
        _FORCE_INLINE_ uint8_t *instruction_data() { return reinterpret_cast<uint8_t *>(&store_ops()[trackers_count]); }
    };

    struct RecordedTextureClearColorCommand : RecordedCommand {
        RDD::TextureID texture;
        RDD::TextureSubresourceRange range;
        Color color;
        // The layout the dependency step moved the texture into for this clear.
        RDD::TextureLayout layout = RDD::TEXTURE_LAYOUT_COPY_DST_OPTIMAL;
    };

    struct RecordedTextureClearDepthStencilCommand : RecordedCommand {
        RDD::TextureID texture;
        RDD::TextureSubresourceRange range;
        float depth = 0.0f;
        uint8_t stencil = 0;
        // As for the color clear: the layout chosen for the texture when the dependencies were
        // added, used when the clear is replayed.
        RDD::TextureLayout layout = RDD::TEXTURE_LAYOUT_COPY_DST_OPTIMAL;
    };

    struct RecordedTextureCopyCommand : RecordedCommand {
        RDD::TextureID from_texture;
        RDD::TextureID to_texture;
        uint32_t texture_copy_regions_count = 0;

        // Trailing array of texture_copy_regions_count regions placed directly after the struct.
        _FORCE_INLINE_ RDD::TextureCopyRegion *texture_copy_regions() {
            return reinterpret_cast<RDD::TextureCopyRegion *>(reinterpret_cast<uint8_t *>(this) + sizeof(*this));
        }
    };

    struct RecordedTextureGetDataCommand : RecordedCommand {
        RDD::TextureID from_texture;
        RDD::BufferID to_buffer;
        uint32_t buffer_texture_copy_regions_count = 0;

        // Trailing array of buffer_texture_copy_regions_count regions placed directly after the
        // struct.
        _FORCE_INLINE_ RDD::BufferTextureCopyRegion *buffer_texture_copy_regions() {
            return reinterpret_cast<RDD::BufferTextureCopyRegion *>(reinterpret_cast<uint8_t *>(this) + sizeof(*this));
        }
    };

    struct RecordedTextureResolveCommand : RecordedCommand {
        RDD::TextureID from_texture;
        RDD::TextureID to_texture;
        uint32_t src_layer = 0;
        uint32_t src_mipmap = 0;
        uint32_t dst_layer = 0;
        uint32_t dst_mipmap = 0;
    };

    struct RecordedTextureUpdateCommand : RecordedCommand {
        RDD::TextureID to_texture;
        uint32_t buffer_to_texture_copies_count = 0;

        // Trailing array of buffer_to_texture_copies_count entries placed directly after the
        // struct.
        _FORCE_INLINE_ RecordedBufferToTextureCopy *buffer_to_texture_copies() {
            return reinterpret_cast<RecordedBufferToTextureCopy *>(reinterpret_cast<uint8_t *>(this) + sizeof(*this));
        }
    };

    struct RecordedCaptureTimestampCommand : RecordedCommand {
        RDD::QueryPoolID pool;
        uint32_t index = 0;
    };

    // An open compute or draw list: its instruction bytes and declared usages.
    struct InstructionList {
        // Grows as instructions are added; _allocate_instruction_as places each one at the next
        // 8-byte boundary of this buffer.
        LocalVector<uint8_t> data;
        // Parallel to command_tracker_usages: entry i is a tracker and the usage declared for it,
        // filled through _add_usage_to_list.
        LocalVector<ResourceTracker *> command_trackers;
        LocalVector<ResourceUsage> command_tracker_usages;
        BitField<RDD::PipelineStageBits> stages;
        // Stamp of the current list, comparable with the list indices kept in ResourceTracker.
        int32_t index = 0;
    };

    struct ComputeInstructionList : InstructionList {};

    struct DrawInstructionList : InstructionList {
        FramebufferCache *framebuffer_cache = nullptr;
        RDD::RenderPassID render_pass;
        RDD::FramebufferID framebuffer;
        Rect2i region;
        LocalVector<AttachmentOperation> attachment_operations;
        LocalVector<RDD::RenderPassClearValue> attachment_clear_values;
        // Copied into RecordedDrawListCommand::split_command_buffer when the list is closed.
        bool split_cmd_buffer = false;
    };

    // A draw list recorded into its own command buffer. task is the worker pool job doing the
    // recording, INVALID_TASK_ID when none is pending; _wait_for_secondary_command_buffer_tasks
    // waits on them.
    struct SecondaryCommandBuffer {
        LocalVector<uint8_t> instruction_data;
        RDD::CommandBufferID command_buffer;
        RDD::CommandPoolID command_pool;
        WorkerThreadPool::TaskID task = WorkerThreadPool::INVALID_TASK_ID;
    };

    // One per frame in flight; secondary_command_buffers_used counts the entries in use, and the
    // rest stay allocated for reuse.
    struct Frame {
        LocalVector<SecondaryCommandBuffer> secondary_command_buffers;
        uint32_t secondary_command_buffers_used = 0;
    };

    // The group being issued: its stages, memory barrier and three barrier lists.
    struct BarrierGroup {
        BitField<RDD::PipelineStageBits> src_stages;
        BitField<RDD::PipelineStageBits> dst_stages;
        RDD::MemoryAccessBarrier memory_barrier;
        LocalVector<RDD::TextureBarrier> normalization_barriers;
        LocalVector<RDD::TextureBarrier> transition_barriers;
        LocalVector<RDD::BufferBarrier> buffer_barriers;

        // Resets the group before the next one is gathered; all three barrier lists are emptied
        // together so no barrier leaks into the next group.
        void clear() {
            src_stages = 0;
            dst_stages = 0;
            memory_barrier = RDD::MemoryAccessBarrier();
            normalization_barriers.clear();
            transition_barriers.clear();
            buffer_barriers.clear();
        }
    };

    RenderingDeviceDriver *driver = nullptr;
    RenderingContextDriver::Device device;
    RenderPassCreationFunction create_render_pass_function = nullptr;
    // Compared with ResourceTracker::command_frame to decide whether a tracker's history is stale.
    int64_t tracking_frame = 0;
    LocalVector<uint8_t> command_data;
    // Byte offset of each command in command_data, indexed by command index.
    LocalVector<uint32_t> command_data_offsets;
    LocalVector<RDD::TextureBarrier> command_normalization_barriers;
    LocalVector<RDD::TextureBarrier> command_transition_barriers;
    LocalVector<RDD::BufferBarrier> command_buffer_barriers;
    // Label text is packed into command_label_chars, with command_label_offsets marking each
    // label's start and command_label_colors its color.
    LocalVector<char> command_label_chars;
    LocalVector<Color> command_label_colors;
    LocalVector<uint32_t> command_label_offsets;
    // Label currently open for new commands, stamped into RecordedCommand::label_index; -1 when
    // none is open.
    int32_t command_label_index = -1;
    uint32_t command_label_count = 0;
    LocalVector<RecordedCommandListNode> command_list_nodes;
    LocalVector<RecordedSliceListNode> read_slice_list_nodes;
    LocalVector<RecordedSliceListNode> write_slice_list_nodes;
    int32_t command_timestamp_index = -1;
    // Together with command_synchronization_pending, tracks the synchronization point requested by
    // add_synchronization.
    int32_t command_synchronization_index = -1;
    bool command_synchronization_pending = false;
    uint32_t command_count = 0;
    // Reused scratch for the barrier group being gathered during replay.
    BarrierGroup barrier_group;
    bool honors_barriers = false;
    bool clears_by_copy = false;
    bool buffers_need_transitions = false;
    bool last_list_was_draw = false;
    // Indexed by frame_index; its size is set from initialize's frame count.
    LocalVector<Frame> frames;
    uint32_t frame_index = 0;
    // The compute and draw lists under construction; their contents become a command when the list
    // ends.
    ComputeInstructionList compute_instruction_list;
    DrawInstructionList draw_instruction_list;

    static bool _is_write_usage(ResourceUsage p_usage);
    static RDD::TextureLayout _usage_to_image_layout(ResourceUsage p_usage);
    static RDD::BarrierAccessBits _usage_to_access_bits(ResourceUsage p_usage);

    // The pointer refers into command_data, which may reallocate when it grows, so it must not be
    // kept across another _allocate_command.
    _FORCE_INLINE_ RecordedCommand *_command(int32_t p_index) {
        return reinterpret_cast<RecordedCommand *>(&command_data[command_data_offsets[p_index]]);
    }
    // Reserves p_command_size bytes in command_data, appends the offset and returns the new
    // command's index through r_command_index.
    RecordedCommand *_allocate_command(uint32_t p_command_size, int32_t &r_command_index);
    // Reserves p_instruction_size bytes in the list's data; like _command, the pointer is
    // invalidated by the next allocation in the same list.
    uint8_t *_allocate_instruction(InstructionList &r_list, uint32_t p_instruction_size);
    // The instruction of type T (with p_size - sizeof(T) bytes of trailing
    // data) at the list's next 8-byte boundary.
    template <typename T>
    T *_allocate_instruction_as(InstructionList &r_list, uint32_t p_size = sizeof(T)) {
        return reinterpret_cast<T *>(_allocate_instruction(r_list, p_size));
    }
    void _add_adjacent_command(int32_t p_previous_command_index, int32_t p_command_index, RecordedCommand *r_command);
    int32_t _add_to_command_list(int32_t p_command_index, int32_t p_list_index);
    // Adds a node to r_nodes and updates r_head, so the caller passes the tracker's head field by
    // reference.
    void _add_to_slice_list(LocalVector<RecordedSliceListNode> &r_nodes, int32_t p_command_index,
                            const Rect2i &p_subresources, bool p_partial_coverage, int32_t &r_head);
    // Appends a barrier to r_barrier_vector and sets the command's index and count pair for that
    // vector.
    void _add_texture_barrier_to_command(RDD::TextureID p_texture_id, BitField<RDD::BarrierAccessBits> p_src_access,
                                         BitField<RDD::BarrierAccessBits> p_dst_access, ResourceUsage p_prev_usage,
                                         ResourceUsage p_next_usage, const RDD::TextureSubresourceRange &p_subresources,
                                         LocalVector<RDD::TextureBarrier> &r_barrier_vector, int32_t &r_barrier_index,
                                         uint32_t &r_barrier_count);
    bool _check_command_intersection(ResourceTracker *p_resource_tracker, int32_t p_previous_command_index,
                                     int32_t p_command_index) const;
    bool _check_command_partial_coverage(ResourceTracker *p_resource_tracker, int32_t p_command_index) const;
    void _check_discardable_attachment_dependency(ResourceTracker *p_resource_tracker, int32_t p_previous_command_index,
                                                  int32_t p_command_index);
    // Links a command to the commands that used the same resources earlier; the two arrays hold
    // p_resource_count parallel entries.
    void _add_command_to_graph(ResourceTracker **p_resource_trackers, ResourceUsage *p_resource_usages,
                               uint32_t p_resource_count, int32_t p_command_index, RecordedCommand *r_command);
    void _add_usage_to_list(InstructionList &r_list, bool p_draw, ResourceTracker *p_tracker, ResourceUsage p_usage);
    // Shared by both add_draw_list_begin overloads: it takes a cache as well as an explicit render
    // pass and framebuffer.
    void _add_draw_list_begin(FramebufferCache *p_framebuffer_cache, RDD::RenderPassID p_render_pass,
                              RDD::FramebufferID p_framebuffer, Rect2i p_region,
                              VectorView<AttachmentOperation> p_attachment_operations,
                              VectorView<RDD::RenderPassClearValue> p_attachment_clear_values,
                              BitField<RDD::PipelineStageBits> p_stages, bool p_split_cmd_buffer);
    void _start_new_command_buffer(RDD::CommandBufferID &r_command_buffer, CommandBufferPool &r_command_buffer_pool);
    void _run_compute_list_command(RDD::CommandBufferID p_command_buffer, const uint8_t *p_instruction_data,
                                   uint32_t p_instruction_data_size);
    void _run_draw_list_command(RDD::CommandBufferID p_command_buffer, const uint8_t *p_instruction_data,
                                uint32_t p_instruction_data_size);
    void _get_draw_list_render_pass_and_framebuffer(RecordedDrawListCommand *p_draw_list_command,
                                                    RDD::RenderPassID &r_render_pass,
                                                    RDD::FramebufferID &r_framebuffer);
    // Replays the commands of one level; r_command_buffer is passed by reference because the
    // replay may switch to a new buffer from the pool.
    void _run_render_commands(int32_t p_level, const RecordedCommandSort *p_sorted_commands,
                              uint32_t p_sorted_commands_count, RDD::CommandBufferID &r_command_buffer,
                              CommandBufferPool &r_command_buffer_pool, int32_t &r_current_label_index,
                              int32_t &r_current_label_level);
    // Emits label end and begin calls when the label changes between commands, tracking the open
    // label and its level in the two references.
    void _run_label_command_change(RDD::CommandBufferID p_command_buffer, int32_t p_new_label_index,
                                   int32_t p_new_level, bool p_ignore_previous_value, bool p_use_label_for_empty,
                                   const RecordedCommandSort *p_sorted_commands, uint32_t p_sorted_commands_count,
                                   int32_t &r_current_label_index, int32_t &r_current_label_level);
    void _wait_for_secondary_command_buffer_tasks();
    // Issues one merged barrier for a set of sorted commands; p_full_memory_barrier requests a
    // full memory barrier for the whole set.
    void _group_barriers_for_render_commands(RDD::CommandBufferID p_command_buffer,
                                             const RecordedCommandSort *p_sorted_commands,
                                             uint32_t p_sorted_commands_count, bool p_full_memory_barrier);

public:
    RenderingDeviceGraph();
    ~RenderingDeviceGraph();

    // Sets up the per-frame state; p_secondary_command_buffers_per_frame sets how many secondary
    // command buffers each Frame can use, allocated from p_secondary_command_queue_family.
    void initialize(RenderingDeviceDriver *p_driver, RenderingContextDriver::Device p_device,
                    RenderPassCreationFunction p_render_pass_creation_function, uint32_t p_frame_count,
                    RDD::CommandQueueFamilyID p_secondary_command_queue_family,
                    uint32_t p_secondary_command_buffers_per_frame);
    void finalize();
    void begin();
    // With p_reorder_commands the commands are sorted by RecordedCommandSort before replay;
    // r_command_buffer may come back as a different buffer taken from r_command_buffer_pool.
    void end(bool p_reorder_commands, bool p_full_barriers, RDD::CommandBufferID &r_command_buffer,
             CommandBufferPool &r_command_buffer_pool);

    // Trackers are created and freed by the caller, independently of any graph instance.
    static ResourceTracker *resource_tracker_create();
    static void resource_tracker_free(ResourceTracker *p_tracker);
    static FramebufferCache *framebuffer_cache_create();
    // Takes the driver because the cache holds driver objects in storage_map.
    static void framebuffer_cache_free(RenderingDeviceDriver *p_driver, FramebufferCache *p_cache);

    void add_buffer_clear(RDD::BufferID p_dst, ResourceTracker *p_dst_tracker, uint32_t p_offset, uint32_t p_size);
    void add_buffer_copy(RDD::BufferID p_src, ResourceTracker *p_src_tracker, RDD::BufferID p_dst,
                         ResourceTracker *p_dst_tracker, RDD::BufferCopyRegion p_region);
    // The destination has no tracker parameter, so only the source takes part in dependency
    // tracking.
    void add_buffer_get_data(RDD::BufferID p_src, ResourceTracker *p_src_tracker, RDD::BufferID p_dst,
                             RDD::BufferCopyRegion p_region);
    void add_buffer_update(RDD::BufferID p_dst, ResourceTracker *p_dst_tracker,
                           VectorView<RecordedBufferCopy> p_buffer_copies);
    void add_compute_list_begin(RDD::BreadcrumbMarker p_phase = RDD::NONE, uint32_t p_breadcrumb_data = 0);
    void add_compute_list_bind_pipeline(RDD::PipelineID p_pipeline);
    void add_compute_list_bind_uniform_set(RDD::ShaderID p_shader, RDD::UniformSetID p_uniform_set,
                                           uint32_t p_set_index);
    void add_compute_list_bind_uniform_sets(RDD::ShaderID p_shader, VectorView<RDD::UniformSetID> p_uniform_sets,
                                            uint32_t p_first_set_index, uint32_t p_set_count);
    void add_compute_list_dispatch(uint32_t p_x_groups, uint32_t p_y_groups, uint32_t p_z_groups);
    void add_compute_list_dispatch_indirect(RDD::BufferID p_buffer, uint32_t p_offset);
    void add_compute_list_set_push_constant(RDD::ShaderID p_shader, const void *p_data, uint32_t p_data_size);
    void add_compute_list_uniform_set_prepare_for_use(RDD::ShaderID p_shader, RDD::UniformSetID p_uniform_set,
                                                      uint32_t p_set_index);
    void add_compute_list_usage(ResourceTracker *p_tracker, ResourceUsage p_usage);
    void add_compute_list_usages(VectorView<ResourceTracker *> p_trackers, VectorView<ResourceUsage> p_usages);
    void add_compute_list_end();
    // Overload that takes the render pass and framebuffer from a FramebufferCache; the other one
    // receives them directly.
    void add_draw_list_begin(FramebufferCache *p_framebuffer_cache, Rect2i p_region,
                             VectorView<AttachmentOperation> p_attachment_operations,
                             VectorView<RDD::RenderPassClearValue> p_attachment_clear_values,
                             BitField<RDD::PipelineStageBits> p_stages, uint32_t p_breadcrumb = 0,
                             bool p_split_cmd_buffer = false);
    void add_draw_list_begin(RDD::RenderPassID p_render_pass, RDD::FramebufferID p_framebuffer, Rect2i p_region,
                             VectorView<AttachmentOperation> p_attachment_operations,
                             VectorView<RDD::RenderPassClearValue> p_attachment_clear_values,
                             BitField<RDD::PipelineStageBits> p_stages, uint32_t p_breadcrumb = 0,
                             bool p_split_cmd_buffer = false);
    void add_draw_list_bind_index_buffer(RDD::BufferID p_buffer, RDD::IndexBufferFormat p_format, uint32_t p_offset);
    void add_draw_list_bind_pipeline(RDD::PipelineID p_pipeline,
                                     BitField<RDD::PipelineStageBits> p_pipeline_stage_bits);
    void add_draw_list_bind_uniform_set(RDD::ShaderID p_shader, RDD::UniformSetID p_uniform_set, uint32_t p_set_index);
    void add_draw_list_bind_uniform_sets(RDD::ShaderID p_shader, VectorView<RDD::UniformSetID> p_uniform_sets,
                                         uint32_t p_first_index, uint32_t p_set_count);
    // Two spans expected to be the same length, one offset per vertex buffer.
    void add_draw_list_bind_vertex_buffers(Span<RDD::BufferID> p_vertex_buffers,
                                           Span<uint64_t> p_vertex_buffer_offsets);
    void add_draw_list_draw(uint32_t p_vertex_count, uint32_t p_instance_count);
    void add_draw_list_draw_indexed(uint32_t p_index_count, uint32_t p_instance_count, uint32_t p_first_index);
    void add_draw_list_draw_indirect(RDD::BufferID p_buffer, uint32_t p_offset, uint32_t p_draw_count,
                                     uint32_t p_stride);
    void add_draw_list_draw_indexed_indirect(RDD::BufferID p_buffer, uint32_t p_offset, uint32_t p_draw_count,
                                             uint32_t p_stride);
    // The type decides whether the next subpass is recorded for primary or secondary command
    // buffers.
    void add_draw_list_next_subpass(RDD::CommandBufferType p_command_buffer_type);
    void add_draw_list_set_blend_constants(const Color &p_color);
    void add_draw_list_set_push_constant(RDD::ShaderID p_shader, const void *p_data, uint32_t p_data_size);
    void add_draw_list_set_scissor(Rect2i p_rect);
    void add_draw_list_set_viewport(Rect2i p_rect);
    void add_draw_list_uniform_set_prepare_for_use(RDD::ShaderID p_shader, RDD::UniformSetID p_uniform_set,
                                                   uint32_t p_set_index);
    void add_draw_list_usage(ResourceTracker *p_tracker, ResourceUsage p_usage);
    void add_draw_list_usages(VectorView<ResourceTracker *> p_trackers, VectorView<ResourceUsage> p_usages);
    void add_draw_list_end();
    void add_texture_clear_color(RDD::TextureID p_dst, ResourceTracker *p_dst_tracker, const Color &p_color,
                                 const RDD::TextureSubresourceRange &p_range);
    void add_texture_clear_depth_stencil(RDD::TextureID p_dst, ResourceTracker *p_dst_tracker, float p_depth,
                                         uint8_t p_stencil, const RDD::TextureSubresourceRange &p_range);
    void add_texture_copy(RDD::TextureID p_src, ResourceTracker *p_src_tracker, RDD::TextureID p_dst,
                          ResourceTracker *p_dst_tracker, VectorView<RDD::TextureCopyRegion> p_texture_copy_regions);
    // p_dst_tracker is optional; with the default nullptr the destination buffer is not tracked.
    void add_texture_get_data(RDD::TextureID p_src, ResourceTracker *p_src_tracker, RDD::BufferID p_dst,
                              VectorView<RDD::BufferTextureCopyRegion> p_buffer_texture_copy_regions,
                              ResourceTracker *p_dst_tracker = nullptr);
    void add_texture_resolve(RDD::TextureID p_src, ResourceTracker *p_src_tracker, RDD::TextureID p_dst,
                             ResourceTracker *p_dst_tracker, uint32_t p_src_layer, uint32_t p_src_mipmap,
                             uint32_t p_dst_layer, uint32_t p_dst_mipmap);
    // p_buffer_trackers defaults to empty, in which case the source buffers are not tracked.
    void add_texture_update(RDD::TextureID p_dst, ResourceTracker *p_dst_tracker,
                            VectorView<RecordedBufferToTextureCopy> p_buffer_copies,
                            VectorView<ResourceTracker *> p_buffer_trackers = VectorView<ResourceTracker *>());
    void add_capture_timestamp(RDD::QueryPoolID p_query_pool, uint32_t p_index);
    // Sets a synchronization point between commands recorded before and after it.
    void add_synchronization();
    // Labels nest: every begin_label needs a matching end_label before the frame ends.
    void begin_label(const Span<char> &p_label_name, const Color &p_color);
    void end_label();

    // Read-only views for tools and tests.
    uint32_t get_command_count() const { return command_count; }
    const RenderingContextDriver::Device &get_device() const { return device; }
};
