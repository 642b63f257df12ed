/*
 * GraphBenchScene creates a fixed set of buffers and render targets in a mock driver, and
 * graph_bench_commands turns a seeded generator into the same command list on every call.
 * BM_RenderGraphFrame records that list between graph.begin and graph.end each iteration, passing
 * each resource's tracker with it. BM_RenderGraphDirectDriverCalls issues matching command_* calls
 * on one command buffer. Both benches report the driver's call count averaged per frame, so the
 * two counts can be compared side by side.
 */
#include "mock_rendering_device_driver.h"
#include "servers/rendering/rendering_device_graph.h"

#include <benchmark/benchmark.h>

#include <vector>

// One frame of 10^4 commands (buffer copies, compute lists and draw lists over a
// few hundred resources) recorded into the render graph, sorted and replayed into a
// driver that only counts calls; beside it, the same driver calls issued directly, which
// is what the frame costs without dependency tracking, reordering and barriers.

namespace {

constexpr int GRAPH_BENCH_COMMANDS = 10000;
constexpr int GRAPH_BENCH_BUFFERS = 256;
// Each target has its own framebuffer cache, and a draw picks target a % 8.
constexpr int GRAPH_BENCH_TARGETS = 8;

// Render-pass callback for graph.initialize, also called directly by the direct bench. It ignores
// the load and store ops and the user pointer, and asks the driver for a pass with no attachments,
// subpasses or dependencies.
RDD::RenderPassID graph_bench_render_pass(RenderingDeviceDriver *p_driver, VectorView<RDD::AttachmentLoadOp>,
                                          VectorView<RDD::AttachmentStoreOp>, void *) {
    return p_driver->render_pass_create(VectorView<RDD::Attachment>(), VectorView<RDD::Subpass>(),
                                        VectorView<RDD::SubpassDependency>(), 1, RDD::AttachmentReference());
}

// Owns the driver and every tracker and cache. The destructor frees the caches before the trackers
// they list, then frees each buffer and texture before its tracker.
struct GraphBenchScene {
    MockRenderingDeviceDriver driver;
    std::vector<RenderingDeviceGraph::ResourceTracker *> buffers;
    std::vector<RenderingDeviceGraph::ResourceTracker *> targets;
    std::vector<RenderingDeviceGraph::FramebufferCache *> caches;

    GraphBenchScene() {
        driver.set_logging(false);
        for (int i = 0; i < GRAPH_BENCH_BUFFERS; i++) {
            RenderingDeviceGraph::ResourceTracker *tracker = RenderingDeviceGraph::resource_tracker_create();
            // Each tracker carries the 1024-byte storage buffer it describes.
            tracker->buffer =
                driver.buffer_create(1024, RDD::BUFFER_USAGE_STORAGE_BIT, RDD::MEMORY_ALLOCATION_TYPE_GPU, 0);
            buffers.push_back(tracker);
        }
        for (int i = 0; i < GRAPH_BENCH_TARGETS; i++) {
            RenderingDeviceGraph::ResourceTracker *tracker = RenderingDeviceGraph::resource_tracker_create();
            RenderingDeviceCommons::TextureFormat format;
            format.width = 256;
            format.height = 256;
            tracker->texture = driver.texture_create(format, RDD::TextureView());
            // The tracker repeats the texture's 256×256 size and describes one mip level and one
            // layer of colour aspect.
            tracker->texture_size = Vector2i(256, 256);
            tracker->texture_usage = RenderingDeviceCommons::TEXTURE_USAGE_COLOR_ATTACHMENT_BIT;
            tracker->subresources.aspect = RDD::TEXTURE_ASPECT_COLOR_BIT;
            tracker->subresources.mipmap_count = 1;
            tracker->subresources.layer_count = 1;
            targets.push_back(tracker);
            RenderingDeviceGraph::FramebufferCache *cache = RenderingDeviceGraph::framebuffer_cache_create();
            cache->width = 256;
            cache->height = 256;
            // The cache pairs the texture with its tracker at the same index.
            cache->textures.push_back(tracker->texture);
            cache->trackers.push_back(tracker);
            caches.push_back(cache);
        }
    }

    ~GraphBenchScene() {
        for (RenderingDeviceGraph::FramebufferCache *cache : caches) {
            RenderingDeviceGraph::framebuffer_cache_free(&driver, cache);
        }
        for (RenderingDeviceGraph::ResourceTracker *tracker : buffers) {
            driver.buffer_free(tracker->buffer);
            RenderingDeviceGraph::resource_tracker_free(tracker);
        }
        for (RenderingDeviceGraph::ResourceTracker *tracker : targets) {
            driver.texture_free(tracker->texture);
            RenderingDeviceGraph::resource_tracker_free(tracker);
        }
    }
};

// Which command i of the frame is, and what it touches: a fixed pseudo-random pattern.
struct GraphBenchCommand {
    int kind; // 0 copy, 1 compute list, 2 draw list.
    // Indices into the buffers. A draw also uses a % 8 as its target and b as its vertex buffer.
    int a;
    int b;
};

std::vector<GraphBenchCommand> graph_bench_commands() {
    std::vector<GraphBenchCommand> commands;
    uint32_t state = 12345;
    for (int i = 0; i < GRAPH_BENCH_COMMANDS; i++) {
        state = state * 1664525u + 1013904223u;
        // (state >> 8) % 10 picks the kind: 0–3 is a copy, 4–6 a compute list and 7–9 a draw list,
        // about 40/30/30. For example, 5 gives a compute list.
        const int kind = int((state >> 8) % 10) < 4 ? 0 : (int((state >> 8) % 10) < 7 ? 1 : 2);
        state = state * 1664525u + 1013904223u;
        const int a = int((state >> 8) % GRAPH_BENCH_BUFFERS);
        state = state * 1664525u + 1013904223u;
        // a and b are drawn separately and can be equal, so a copy may read and write the same
        // buffer.
        const int b = int((state >> 8) % GRAPH_BENCH_BUFFERS);
        commands.push_back({kind, a, b});
    }
    return commands;
}

void BM_RenderGraphFrame(benchmark::State &state) {
    GraphBenchScene scene;
    const std::vector<GraphBenchCommand> commands = graph_bench_commands();
    RenderingDeviceGraph graph;
    graph.initialize(&scene.driver, RenderingContextDriver::Device(), &graph_bench_render_pass, 1,
                     RDD::CommandQueueFamilyID(1), 0);
    // The pool and command buffer are made once and reused by every frame.
    RenderingDeviceGraph::CommandBufferPool pool;
    pool.pool = scene.driver.command_pool_create(RDD::CommandQueueFamilyID(1), RDD::COMMAND_BUFFER_TYPE_PRIMARY);
    RDD::CommandBufferID command_buffer = scene.driver.command_buffer_create(pool.pool);
    // This id and the pipeline and shader ids below are plain numbers, never created through the
    // driver.
    const RDD::UniformSetID set(7);
    for (auto _ : state) {
        // begin starts each iteration from an empty graph, so recording, sorting and replay all
        // fall inside the timed loop.
        graph.begin();
        for (const GraphBenchCommand &command : commands) {
            switch (command.kind) {
                case 0: {
                    RDD::BufferCopyRegion region;
                    region.size = 64;
                    // Each buffer goes in with its tracker, which is how the graph sees which
                    // commands share a buffer.
                    graph.add_buffer_copy(scene.buffers[command.a]->buffer, scene.buffers[command.a],
                                          scene.buffers[command.b]->buffer, scene.buffers[command.b], region);
                } break;
                case 1: {
                    graph.add_compute_list_begin();
                    graph.add_compute_list_bind_pipeline(RDD::PipelineID(5));
                    graph.add_compute_list_bind_uniform_set(RDD::ShaderID(6), set, 0);
                    graph.add_compute_list_dispatch(8, 8, 1);
                    // Buffer a is declared as read and b as written.
                    graph.add_compute_list_usage(scene.buffers[command.a],
                                                 RenderingDeviceGraph::USAGE_STORAGE_BUFFER_READ);
                    graph.add_compute_list_usage(scene.buffers[command.b],
                                                 RenderingDeviceGraph::USAGE_STORAGE_BUFFER_WRITE);
                    graph.add_compute_list_end();
                } break;
                default: {
                    const int target = command.a % GRAPH_BENCH_TARGETS;
                    graph.add_draw_list_begin(scene.caches[target], Rect2i(0, 0, 256, 256),
                                              VectorView<RenderingDeviceGraph::AttachmentOperation>(),
                                              VectorView<RDD::RenderPassClearValue>(),
                                              RDD::PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
                    graph.add_draw_list_bind_pipeline(RDD::PipelineID(9), RDD::PIPELINE_STAGE_VERTEX_SHADER_BIT);
                    graph.add_draw_list_bind_uniform_set(RDD::ShaderID(10), set, 0);
                    // Four draws of 36 vertices, one instance each.
                    for (int d = 0; d < 4; d++) {
                        graph.add_draw_list_draw(36, 1);
                    }
                    // The target's texture is used as a colour attachment and buffer b as vertex
                    // input.
                    graph.add_draw_list_usage(scene.targets[target], RenderingDeviceGraph::USAGE_COLOR_ATTACHMENT);
                    graph.add_draw_list_usage(scene.buffers[command.b], RenderingDeviceGraph::USAGE_VERTEX_READ);
                    graph.add_draw_list_end();
                } break;
            }
        }
        graph.end(true, false, command_buffer, pool);
    }
    // call_count is not reset here, so dividing by iterations gives the average per frame.
    state.counters["driver_calls_per_frame"] = double(scene.driver.call_count) / double(state.iterations());
    // The graph is finalized while the scene's driver still exists. The scene, declared first, is
    // destroyed last.
    graph.finalize();
    scene.driver.command_pool_free(pool.pool);
}
BENCHMARK(BM_RenderGraphFrame)->Unit(benchmark::kMillisecond);

// Runs the same commands without trackers: compute lists skip usage declarations, and every draw
// uses one render pass and framebuffer instead of per-target caches.
void BM_RenderGraphDirectDriverCalls(benchmark::State &state) {
    GraphBenchScene scene;
    const std::vector<GraphBenchCommand> commands = graph_bench_commands();
    RDD::CommandPoolID pool =
        scene.driver.command_pool_create(RDD::CommandQueueFamilyID(1), RDD::COMMAND_BUFFER_TYPE_PRIMARY);
    RDD::CommandBufferID command_buffer = scene.driver.command_buffer_create(pool);
    RDD::RenderPassID render_pass = graph_bench_render_pass(&scene.driver, VectorView<RDD::AttachmentLoadOp>(),
                                                            VectorView<RDD::AttachmentStoreOp>(), nullptr);
    // An attachment-less 256×256 framebuffer, shared by all draws.
    RDD::FramebufferID framebuffer =
        scene.driver.framebuffer_create(render_pass, VectorView<RDD::TextureID>(), 256, 256);
    const RDD::UniformSetID set(7);
    for (auto _ : state) {
        for (const GraphBenchCommand &command : commands) {
            switch (command.kind) {
                case 0: {
                    RDD::BufferCopyRegion region;
                    region.size = 64;
                    scene.driver.command_copy_buffer(command_buffer, scene.buffers[command.a]->buffer,
                                                     scene.buffers[command.b]->buffer, region);
                } break;
                case 1: {
                    scene.driver.command_bind_compute_pipeline(command_buffer, RDD::PipelineID(5));
                    scene.driver.command_bind_compute_uniform_sets(command_buffer, set, RDD::ShaderID(6), 0, 1, 0);
                    scene.driver.command_compute_dispatch(command_buffer, 8, 8, 1);
                } break;
                default: {
                    scene.driver.command_begin_render_pass(command_buffer, render_pass, framebuffer,
                                                           RDD::COMMAND_BUFFER_TYPE_PRIMARY, Rect2i(0, 0, 256, 256),
                                                           VectorView<RDD::RenderPassClearValue>());
                    scene.driver.command_bind_render_pipeline(command_buffer, RDD::PipelineID(9));
                    scene.driver.command_bind_render_uniform_sets(command_buffer, set, RDD::ShaderID(10), 0, 1, 0);
                    for (int d = 0; d < 4; d++) {
                        scene.driver.command_render_draw(command_buffer, 36, 1, 0, 0);
                    }
                    scene.driver.command_end_render_pass(command_buffer);
                } break;
            }
        }
        // Forces pending memory writes to complete each iteration, so the mock's updates are not
        // folded across iterations.
        benchmark::ClobberMemory();
    }
    state.counters["driver_calls_per_frame"] = double(scene.driver.call_count) / double(state.iterations());
    // Freed in the reverse order of creation, with the pool last.
    scene.driver.framebuffer_free(framebuffer);
    scene.driver.render_pass_free(render_pass);
    scene.driver.command_pool_free(pool);
}
BENCHMARK(BM_RenderGraphDirectDriverCalls)->Unit(benchmark::kMillisecond);

} // namespace
