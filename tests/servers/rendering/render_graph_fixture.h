/*
 * Test fixture that runs the render graph on a mock driver and reads back what the graph asked the
 * driver to do. A render pass creation callback logs each request in shared static storage.
 * Helpers build trackers, framebuffer caches, draw lists, compute lists and buffer copies the way
 * the rendering device does. `replay` ends the frame and returns the mock's call log, which
 * `with_levels` can group by label. A test must call `init` before recording. `TearDown` frees
 * every resource, finalizes the graph, and expects the mock to report no errors and no leaked
 * handles.
 */
#pragma once

#include "mock_rendering_device_driver.h"
#include "servers/rendering/rendering_device_graph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace render_graph_test {

using RDG = RenderingDeviceGraph;
using Tracker = RenderingDeviceGraph::ResourceTracker;

// Load and store operations of every render pass the graph asked for, in order.
struct RenderPassRequest {
    std::vector<int> load_ops;
    std::vector<int> store_ops;
};

// A function-local static, so the plain callback, which has no fixture object, can reach it. It
// outlives each test, which is why `SetUp` clears it.
inline std::vector<RenderPassRequest> &render_pass_requests() {
    static std::vector<RenderPassRequest> requests;
    return requests;
}

// When set, the callback still logs the request but returns an empty ID, so tests can drive the
// graph's failure path.
inline bool &fail_render_pass_creation() {
    static bool fail = false;
    return fail;
}

// Matches the graph's render pass creation callback; the last argument is ignored. On success it
// creates a bare pass on the mock with no attachments or subpasses, so the mock has a real handle
// to account for.
inline RDD::RenderPassID create_render_pass_for_test(RenderingDeviceDriver *p_driver,
                                                     VectorView<RDD::AttachmentLoadOp> p_load_ops,
                                                     VectorView<RDD::AttachmentStoreOp> p_store_ops, void *) {
    RenderPassRequest request;
    for (RDD::AttachmentLoadOp op : p_load_ops) {
        request.load_ops.push_back(int(op));
    }
    for (RDD::AttachmentStoreOp op : p_store_ops) {
        request.store_ops.push_back(int(op));
    }
    render_pass_requests().push_back(request);
    // Checked only after the request is logged, so failed attempts still appear in
    // `render_pass_requests`.
    if (fail_render_pass_creation()) {
        return RDD::RenderPassID();
    }
    return p_driver->render_pass_create(VectorView<RDD::Attachment>(), VectorView<RDD::Subpass>(),
                                        VectorView<RDD::SubpassDependency>(), 1, RDD::AttachmentReference());
}

// A graph on the mock driver with helpers that make trackers the way the rendering
// device does, and that read the replay back from the mock's call log.
class RenderGraphTest : public ::testing::Test {
protected:
    MockRenderingDeviceDriver driver;
    RDG graph;
    RDG::CommandBufferPool pool;
    RDD::CommandBufferID command_buffer;
    // Every tracker made by the helpers, slices included; `TearDown` frees them all.
    std::vector<Tracker *> trackers;
    std::vector<RDG::FramebufferCache *> caches;
    // Lets `TearDown` skip all cleanup in tests that never called `init`.
    bool initialized = false;

    void SetUp() override {
        // The static log and failure flag would otherwise carry over from the previous test.
        render_pass_requests().clear();
        fail_render_pass_creation() = false;
    }

    // Queue family 1 serves both the graph and the command pool. The graph is left inside a begun
    // frame, ready for the helpers.
    void init(bool p_split_compute_after_draw = false, uint32_t p_frames = 1) {
        RenderingContextDriver::Device device;
        device.workarounds.split_compute_after_draw = p_split_compute_after_draw;
        graph.initialize(&driver, device, &create_render_pass_for_test, p_frames, RDD::CommandQueueFamilyID(1), 0);
        pool.pool = driver.command_pool_create(RDD::CommandQueueFamilyID(1), RDD::COMMAND_BUFFER_TYPE_PRIMARY);
        command_buffer = driver.command_buffer_create(pool.pool);
        initialized = true;
        graph.begin();
    }

    void TearDown() override {
        if (!initialized) {
            return;
        }
        for (RDG::FramebufferCache *cache : caches) {
            RDG::framebuffer_cache_free(&driver, cache);
        }
        // Slices first: freeing one unlinks it from its parent.
        for (Tracker *tracker : trackers) {
            // A slice owns its own shared texture view, which is freed along with it.
            if (tracker->parent != nullptr) {
                driver.texture_free(tracker->texture);
                RDG::resource_tracker_free(tracker);
            }
        }
        for (Tracker *tracker : trackers) {
            if (tracker->parent == nullptr) {
                // A root tracker made by `buffer` holds only a buffer, and one made by `texture`
                // holds only a texture, so each handle is checked before freeing.
                if (tracker->buffer) {
                    driver.buffer_free(tracker->buffer);
                }
                if (tracker->texture) {
                    driver.texture_free(tracker->texture);
                }
                RDG::resource_tracker_free(tracker);
            }
        }
        graph.finalize();
        // The fixture owns the pool, so any semaphores it holds after the replays are freed here,
        // before the pool itself.
        for (RDD::SemaphoreID semaphore : pool.semaphores) {
            driver.semaphore_free(semaphore);
        }
        driver.command_pool_free(pool.pool);
        // gtest streams the message only when the expectation fails, so `errors[0]` is read only
        // when the list is non-empty; the same holds for `leaked_handles()` below.
        EXPECT_TRUE(driver.errors.empty()) << driver.errors[0];
        EXPECT_TRUE(driver.leaked_handles().empty()) << driver.leaked_handles()[0];
    }

    Tracker *buffer() {
        Tracker *tracker = RDG::resource_tracker_create();
        // A 256-byte storage buffer in GPU memory, large enough for `copy`'s default 16-byte
        // region.
        tracker->buffer = driver.buffer_create(256, RDD::BUFFER_USAGE_STORAGE_BIT, RDD::MEMORY_ALLOCATION_TYPE_GPU, 0);
        trackers.push_back(tracker);
        return tracker;
    }

    // The tracker's subresources start at mip 0 and layer 0 and cover every mip and layer.
    // `texture_size` mirrors the width and height in the format.
    Tracker *texture(int p_width = 64, int p_height = 64, uint32_t p_mipmaps = 1, uint32_t p_layers = 1,
                     uint32_t p_usage = RenderingDeviceCommons::TEXTURE_USAGE_SAMPLING_BIT,
                     bool p_discardable = false) {
        Tracker *tracker = RDG::resource_tracker_create();
        RenderingDeviceCommons::TextureFormat format;
        format.format = RenderingDeviceCommons::DATA_FORMAT_R8G8B8A8_UNORM;
        format.width = uint32_t(p_width);
        format.height = uint32_t(p_height);
        format.mipmaps = p_mipmaps;
        format.array_layers = p_layers;
        tracker->texture = driver.texture_create(format, RDD::TextureView());
        tracker->texture_size = Vector2i(p_width, p_height);
        tracker->texture_usage = p_usage;
        tracker->subresources.aspect = RDD::TEXTURE_ASPECT_COLOR_BIT;
        tracker->subresources.mipmap_count = p_mipmaps;
        tracker->subresources.layer_count = p_layers;
        tracker->discardable = p_discardable;
        trackers.push_back(tracker);
        return tracker;
    }

    Tracker *slice(Tracker *p_parent, uint32_t p_base_mipmap, uint32_t p_mipmaps, uint32_t p_base_layer,
                   uint32_t p_layers) {
        Tracker *tracker = RDG::resource_tracker_create();
        // The slice is a 2D view sharing the parent's image. It inherits the parent's size, usage
        // and aspect, then narrows the mip and layer range.
        tracker->texture = driver.texture_create_shared_from_slice(p_parent->texture, RDD::TextureView(),
                                                                   RenderingDeviceCommons::TEXTURE_SLICE_2D,
                                                                   p_base_layer, p_layers, p_base_mipmap, p_mipmaps);
        tracker->parent = p_parent;
        tracker->texture_size = p_parent->texture_size;
        tracker->texture_usage = p_parent->texture_usage;
        tracker->subresources = p_parent->subresources;
        tracker->subresources.base_mipmap = p_base_mipmap;
        tracker->subresources.mipmap_count = p_mipmaps;
        tracker->subresources.base_layer = p_base_layer;
        tracker->subresources.layer_count = p_layers;
        // Mips go on the x axis and layers on the y axis. Mip 1 with 2 mips on layer 3 with 1
        // layer gives `Rect2i(1, 3, 2, 1)`.
        tracker->slice_rect = Rect2i(int(p_base_mipmap), int(p_base_layer), int(p_mipmaps), int(p_layers));
        trackers.push_back(tracker);
        return tracker;
    }

    RDG::FramebufferCache *framebuffer_cache(std::vector<Tracker *> p_attachments) {
        RDG::FramebufferCache *cache = RDG::framebuffer_cache_create();
        // Fixed at 64x64 to match `draw_list`'s default region and `texture`'s default size.
        cache->width = 64;
        cache->height = 64;
        for (Tracker *attachment : p_attachments) {
            // A null entry keeps its attachment slot with an empty texture ID, and `draw_list`
            // skips it when adding usages.
            cache->textures.push_back(attachment != nullptr ? attachment->texture : RDD::TextureID());
            cache->trackers.push_back(attachment);
        }
        caches.push_back(cache);
        return cache;
    }

    // A draw list on the cache that writes its attachments as colour attachments.
    void draw_list(RDG::FramebufferCache *p_cache, Rect2i p_region = Rect2i(0, 0, 64, 64),
                   std::vector<RDG::AttachmentOperation> p_operations = {},
                   std::vector<std::pair<Tracker *, RDG::ResourceUsage>> p_extra_usages = {}, bool p_split = false) {
        // One default clear value per attachment operation, so both views passed to the graph have
        // the same length.
        std::vector<RDD::RenderPassClearValue> clear_values(p_operations.size());
        graph.add_draw_list_begin(
            p_cache, p_region, VectorView<RDG::AttachmentOperation>(p_operations.data(), uint32_t(p_operations.size())),
            VectorView<RDD::RenderPassClearValue>(clear_values.data(), uint32_t(clear_values.size())),
            RDD::PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, 0, p_split);
        graph.add_draw_list_draw(3, 1);
        // Usages are added after the draw, once per non-null attachment, then any extra usages in
        // the order given.
        for (Tracker *attachment : p_cache->trackers) {
            if (attachment != nullptr) {
                graph.add_draw_list_usage(attachment, RDG::USAGE_COLOR_ATTACHMENT);
            }
        }
        for (const std::pair<Tracker *, RDG::ResourceUsage> &usage : p_extra_usages) {
            graph.add_draw_list_usage(usage.first, usage.second);
        }
        graph.add_draw_list_end();
    }

    void compute_list(std::vector<std::pair<Tracker *, RDG::ResourceUsage>> p_usages, uint32_t p_groups = 1) {
        graph.add_compute_list_begin();
        // A fixed pipeline ID is bound, since the graph only records it; the dispatch is
        // `p_groups` x 1 x 1.
        graph.add_compute_list_bind_pipeline(RDD::PipelineID(1000));
        graph.add_compute_list_dispatch(p_groups, 1, 1);
        for (const std::pair<Tracker *, RDG::ResourceUsage> &usage : p_usages) {
            graph.add_compute_list_usage(usage.first, usage.second);
        }
        graph.add_compute_list_end();
    }

    void copy(Tracker *p_from, Tracker *p_to, uint64_t p_size = 16) {
        RDD::BufferCopyRegion region;
        region.size = p_size;
        // Both trackers must come from `buffer`, since the copy uses their buffer handles along
        // with the trackers.
        graph.add_buffer_copy(p_from->buffer, p_from, p_to->buffer, p_to, region);
    }

    std::vector<std::string> replay(bool p_reorder = true, bool p_full_barriers = false) {
        // Clearing first means the returned log holds only the calls made while the graph replays
        // this frame.
        driver.clear_log();
        graph.end(p_reorder, p_full_barriers, command_buffer, pool);
        return driver.calls;
    }

    // Opens the next frame so more commands can be recorded after a `replay`.
    void next_frame() { graph.begin(); }

    // The recorded work of the replay, each command call named after the level of its
    // label ("L1 command_copy_buffer"); needs a label in the frame.
    static std::vector<std::string> with_levels(const std::vector<std::string> &p_calls) {
        std::vector<std::string> out;
        // Calls made before any label are tagged "L?".
        std::string level = "L?";
        for (const std::string &call : p_calls) {
            // `rfind(prefix, 0) == 0` is a starts-with test. For "command_begin_label(L2)", `at`
            // points at the "(", and the substring taken is "L2".
            if (call.rfind("command_begin_label", 0) == 0) {
                const size_t at = call.find("(L");
                level = call.substr(at + 1, call.find(')', at) - at - 1);
            } else if (call.rfind("command_", 0) == 0 && call.rfind("command_end_label", 0) != 0 &&
                       call.rfind("command_pipeline_barrier", 0) != 0 &&
                       call.rfind("command_bind_compute_pipeline", 0) != 0) {
                // Keeps the call name up to its "(", so argument values do not enter comparisons.
                out.push_back(level + " " + call.substr(0, call.find('(')));
            }
        }
        return out;
    }
};

} // namespace render_graph_test
