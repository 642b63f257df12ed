/*
 * Tests of the render graph's replay. Each test records commands through the RenderGraphTest
 * helpers or the graph's add_ calls, replays them into MockRenderingDeviceDriver, and checks the
 * driver calls, their levels as prefixed by with_levels, the barrier calls and the render pass
 * requests. The cases cover how read and write hazards assign levels, and the access masks, stages
 * and layouts that barriers carry. They also cover overlap of texture slices and attachment
 * regions, attachment load and store ops, label naming, command buffer splits, render pass and
 * framebuffer caching, and creating and freeing the graph. Most tests call init first and
 * next_frame before reusing the graph for another replay.
 */
#include "../../core/math/math_test_utils.h"
#include "render_graph_fixture.h"

#include <gtest/gtest.h>

namespace render_graph_test {

using Strings = std::vector<std::string>;

// Prints the tracker's buffer id when it has a buffer and its texture id otherwise, for matching
// ids inside the call strings the mock formats.
std::string id(Tracker *p_tracker) {
    return std::to_string(p_tracker->buffer ? p_tracker->buffer.id : p_tracker->texture.id);
}

// Passes the name's length without its terminating null, always with a red colour.
void label(RDG &r_graph, const char *p_name) {
    r_graph.begin_label(Span<char>(p_name, strlen(p_name)), Color(1, 0, 0, 1));
}

TEST_F(RenderGraphTest, ReadsShareALevelAndTheNextWriteWaitsForAllOfThem) {
    init();
    Tracker *a = buffer();
    Tracker *b = buffer();
    Tracker *c = buffer();
    Tracker *d = buffer();
    label(graph, "Frame");
    copy(a, b);                                  // writes b
    copy(b, c);                                  // reads b
    copy(b, d);                                  // reads b the same way: no order between the two reads
    graph.add_buffer_clear(b->buffer, b, 0, 16); // writes b after both reads
    // Both reads of b depend only on the copy that wrote it, so they share level 1; the clear must
    // follow both reads, which puts it at level 2.
    const Strings calls = replay();
    EXPECT_EQ(with_levels(calls), (Strings{"L0 command_copy_buffer", "L1 command_copy_buffer", "L1 command_copy_buffer",
                                           "L2 command_clear_buffer"}));
    const Strings copies = driver.calls_starting_with("command_copy_buffer");
    // copies[1] is the first copy of level 1, so the copy from b to c replays before the copy from
    // b to d, in recording order.
    EXPECT_EQ(copies[1], "command_copy_buffer(cb2, " + id(b) + ", " + id(c) + ", [0 0 16])");

    // Level 1 turns b from a copy destination into a copy source.
    ASSERT_GE(driver.barrier_calls.size(), 2u);
    // barrier_calls[0] precedes level 0, so index 1 is the barrier issued before level 1.
    const MockRenderingDeviceDriver::BarrierCall &level1 = driver.barrier_calls[1];
    // c and d are new copy destinations; b goes from copy destination to copy source once.
    ASSERT_EQ(level1.buffer_barriers.size(), 3u);
    const RDD::BufferBarrier &from_write = level1.buffer_barriers[1];
    EXPECT_EQ(from_write.buffer, b->buffer);
    EXPECT_EQ(from_write.src_access, uint64_t(RDD::BARRIER_ACCESS_COPY_WRITE_BIT));
    EXPECT_EQ(from_write.dst_access, uint64_t(RDD::BARRIER_ACCESS_COPY_READ_BIT));
    // The transition covers size UINT64_MAX rather than only the 16 bytes that were copied.
    EXPECT_EQ(from_write.size, UINT64_MAX);
    ASSERT_EQ(level1.memory_barriers.size(), 1u);
    // The single memory barrier's destination access joins the copy write and the copy read that
    // level 1 begins with.
    EXPECT_EQ(level1.memory_barriers[0].dst_access,
              uint64_t(RDD::BARRIER_ACCESS_COPY_WRITE_BIT | RDD::BARRIER_ACCESS_COPY_READ_BIT));
    // The source stages are the copy stage of level 0 together with top of pipe.
    EXPECT_EQ(level1.src_stages, uint64_t(RDD::PIPELINE_STAGE_TOP_OF_PIPE_BIT | RDD::PIPELINE_STAGE_COPY_BIT));
}

TEST_F(RenderGraphTest, ReadsInDifferentWaysOrderOnlyWhenBuffersNeedTransitions) {
    // Runs once without and once with the API_TRAIT_BUFFER_USAGE_TRANSITIONS trait, each time on a
    // driver and graph of its own, so the fixture's state is untouched.
    for (uint64_t transitions : {0, 1}) {
        SCOPED_TRACE(transitions);
        MockRenderingDeviceDriver local_driver;
        local_driver.traits[RDD::API_TRAIT_BUFFER_USAGE_TRANSITIONS] = transitions;
        RDG local_graph;
        local_graph.initialize(&local_driver, RenderingContextDriver::Device(), &create_render_pass_for_test, 1,
                               RDD::CommandQueueFamilyID(1), 0);
        local_graph.begin();
        Tracker *uniforms = RDG::resource_tracker_create();
        uniforms->buffer = RDD::BufferID(100);
        label(local_graph, "Frame");
        // Two compute lists read the same buffer, first as uniforms and then as storage. The
        // second follows at level 1 only when the driver needs buffer usage transitions; otherwise
        // both share level 0.
        for (RDG::ResourceUsage usage : {RDG::USAGE_UNIFORM_READ, RDG::USAGE_STORAGE_BUFFER_READ}) {
            local_graph.add_compute_list_begin();
            local_graph.add_compute_list_dispatch(1, 1, 1);
            local_graph.add_compute_list_usage(uniforms, usage);
            local_graph.add_compute_list_end();
        }
        RDG::CommandBufferPool local_pool;
        RDD::CommandBufferID cb(7);
        local_graph.end(true, false, cb, local_pool);
        EXPECT_EQ(with_levels(local_driver.calls),
                  (Strings{"L0 command_compute_dispatch",
                           transitions ? "L1 command_compute_dispatch" : "L0 command_compute_dispatch"}));
        // Either way the usage change gets its barrier, from uniform read to shader read.
        bool found = false;
        for (const MockRenderingDeviceDriver::BarrierCall &call : local_driver.barrier_calls) {
            for (const RDD::BufferBarrier &barrier : call.buffer_barriers) {
                found |= barrier.src_access == RDD::BARRIER_ACCESS_UNIFORM_READ_BIT &&
                         barrier.dst_access == RDD::BARRIER_ACCESS_SHADER_READ_BIT;
            }
        }
        EXPECT_TRUE(found);
        // The tracker is freed and the graph finalised inside the loop, before the driver of this
        // pass goes out of scope.
        RDG::resource_tracker_free(uniforms);
        local_graph.finalize();
    }
}

TEST_F(RenderGraphTest, FirstDeclarationOfATrackerInAListWins) {
    init();
    Tracker *data = buffer();
    label(graph, "Frame");
    // Read first, then write: both lists count as readers and need no order.
    for (int i = 0; i < 2; i++) {
        // Each list declares the read before the write, so each counts as a reader; had the write
        // counted, the second list would replay at level 1.
        compute_list({{data, RDG::USAGE_STORAGE_BUFFER_READ}, {data, RDG::USAGE_STORAGE_BUFFER_WRITE}});
    }
    EXPECT_EQ(with_levels(replay()), (Strings{"L0 command_compute_dispatch", "L0 command_compute_dispatch"}));
}

TEST_F(RenderGraphTest, TextureTransitionsCarryLayoutsAndAccess) {
    init();
    Tracker *image = texture();
    compute_list({{image, RDG::USAGE_SAMPLED}});
    compute_list({{image, RDG::USAGE_STORAGE_IMAGE_WRITE}});
    replay();
    // One barrier call per level: the sampled use starts level 0 and the storage write starts
    // level 1.
    ASSERT_EQ(driver.barrier_calls.size(), 2u);
    // Never accessed before: the first transition waits on any memory write.
    ASSERT_EQ(driver.barrier_calls[0].texture_barriers.size(), 1u);
    const RDD::TextureBarrier &first = driver.barrier_calls[0].texture_barriers[0];
    EXPECT_EQ(first.src_access, uint64_t(RDD::BARRIER_ACCESS_MEMORY_WRITE_BIT));
    EXPECT_EQ(first.prev_layout, RDD::TEXTURE_LAYOUT_UNDEFINED);
    EXPECT_EQ(first.next_layout, RDD::TEXTURE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    ASSERT_EQ(driver.barrier_calls[1].texture_barriers.size(), 1u);
    const RDD::TextureBarrier &second = driver.barrier_calls[1].texture_barriers[0];
    EXPECT_EQ(second.texture, image->texture);
    EXPECT_EQ(second.src_access, uint64_t(RDD::BARRIER_ACCESS_SHADER_READ_BIT));
    // Moving to a storage write keeps shader read in the destination access and adds shader write
    // to it.
    EXPECT_EQ(second.dst_access, uint64_t(RDD::BARRIER_ACCESS_SHADER_READ_BIT | RDD::BARRIER_ACCESS_SHADER_WRITE_BIT));
    EXPECT_EQ(second.prev_layout, RDD::TEXTURE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    EXPECT_EQ(second.next_layout, RDD::TEXTURE_LAYOUT_STORAGE_OPTIMAL);
    // The source stages name the compute shader stage of the sampled use at level 0, plus top of
    // pipe.
    EXPECT_EQ(driver.barrier_calls[1].src_stages,
              uint64_t(RDD::PIPELINE_STAGE_TOP_OF_PIPE_BIT | RDD::PIPELINE_STAGE_COMPUTE_SHADER_BIT));
}

TEST_F(RenderGraphTest, SlicesNormaliseBackToTheirTextureBeforeTransitions) {
    init();
    // A texture with four mipmaps and a slice of it, mip1.
    Tracker *image = texture(64, 64, 4, 1);
    Tracker *mip1 = slice(image, 1, 1, 0, 1);
    // First use through a slice of a never-used texture moves the whole texture.
    compute_list({{mip1, RDG::USAGE_SAMPLED}});
    // Then the slice alone is written: it becomes dirty.
    compute_list({{mip1, RDG::USAGE_STORAGE_IMAGE_WRITE}});
    // Using the whole texture brings the slice back first.
    compute_list({{image, RDG::USAGE_COPY_SOURCE}});
    replay();

    ASSERT_FALSE(driver.barrier_calls.empty());
    // The first barrier names the parent texture with all four mipmaps, not only the slice that
    // was used.
    const RDD::TextureBarrier &whole = driver.barrier_calls[0].texture_barriers[0];
    EXPECT_EQ(whole.texture, image->texture);
    EXPECT_EQ(whole.prev_layout, RDD::TEXTURE_LAYOUT_UNDEFINED);
    EXPECT_EQ(whole.next_layout, RDD::TEXTURE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    EXPECT_EQ(whole.subresources.mipmap_count, 4u);

    // The last level issues the normalisation and then, separately, the transition.
    ASSERT_GE(driver.barrier_calls.size(), 2u);
    // The last two barrier calls belong to the level of the whole-texture copy. First the slice
    // goes from its storage layout back to the shader-read layout the rest of the texture holds.
    // Then the whole texture goes to the copy source layout.
    const MockRenderingDeviceDriver::BarrierCall &normalise = driver.barrier_calls[driver.barrier_calls.size() - 2];
    const MockRenderingDeviceDriver::BarrierCall &transition = driver.barrier_calls.back();
    ASSERT_EQ(normalise.texture_barriers.size(), 1u);
    EXPECT_EQ(normalise.texture_barriers[0].texture, mip1->texture);
    EXPECT_EQ(normalise.texture_barriers[0].prev_layout, RDD::TEXTURE_LAYOUT_STORAGE_OPTIMAL);
    EXPECT_EQ(normalise.texture_barriers[0].next_layout, RDD::TEXTURE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    ASSERT_EQ(transition.texture_barriers.size(), 1u);
    EXPECT_EQ(transition.texture_barriers[0].texture, image->texture);
    EXPECT_EQ(transition.texture_barriers[0].prev_layout, RDD::TEXTURE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    EXPECT_EQ(transition.texture_barriers[0].next_layout, RDD::TEXTURE_LAYOUT_COPY_SRC_OPTIMAL);
    EXPECT_TRUE(transition.memory_barriers.empty());
}

TEST_F(RenderGraphTest, SliceWritesOrderOnlyWhereTheyOverlap) {
    init();
    Tracker *image = texture(64, 64, 1, 4);
    Tracker *layer0 = slice(image, 0, 1, 0, 1);
    Tracker *layer1 = slice(image, 0, 1, 1, 1);
    Tracker *layers01 = slice(image, 0, 1, 0, 2);
    label(graph, "Frame");
    // The whole-texture write is level 0. layer0 and layer1 are disjoint, so both follow it at
    // level 1. layers01 overlaps both and goes to level 2.
    compute_list({{image, RDG::USAGE_STORAGE_IMAGE_WRITE}});
    compute_list({{layer0, RDG::USAGE_STORAGE_IMAGE_WRITE}});
    compute_list({{layer1, RDG::USAGE_STORAGE_IMAGE_WRITE}});
    compute_list({{layers01, RDG::USAGE_STORAGE_IMAGE_WRITE}});
    EXPECT_EQ(with_levels(replay()), (Strings{"L0 command_compute_dispatch", "L1 command_compute_dispatch",
                                              "L1 command_compute_dispatch", "L2 command_compute_dispatch"}));
}

TEST_F(RenderGraphTest, OverlappingSlicesInOneCommandFail) {
    init();
    Tracker *image = texture(64, 64, 1, 4);
    compute_list({{image, RDG::USAGE_SAMPLED}});
    // The two slices overlap, so the next compute list makes the graph report once, from
    // _add_command_to_graph.
    Tracker *first = slice(image, 0, 1, 0, 2);
    Tracker *second = slice(image, 0, 1, 1, 2);
    math_test::ErrorCapture capture;
    compute_list({{first, RDG::USAGE_STORAGE_IMAGE_WRITE}, {second, RDG::USAGE_STORAGE_IMAGE_WRITE}});
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].function, "_add_command_to_graph");
    EXPECT_EQ(capture.reports[0].message, "Texture slices that overlap can't be used in the same command.");
    // The command stays recorded and replays.
    EXPECT_EQ(driver.calls_starting_with("command_compute_dispatch").size(), 0u);
    replay();
    // Recording alone issues no dispatch; replay issues two, one for the sampled list and one for
    // the reported list.
    EXPECT_EQ(driver.calls_starting_with("command_compute_dispatch").size(), 2u);
}

TEST_F(RenderGraphTest, PartialAttachmentWritesInDisjointRegionsRunSideBySide) {
    init();
    // A 64 by 64 colour attachment, drawn once in an earlier frame so that the four draws below
    // start from its attachment state.
    Tracker *color = texture(64, 64, 1, 1, RenderingDeviceCommons::TEXTURE_USAGE_COLOR_ATTACHMENT_BIT);
    RDG::FramebufferCache *cache = framebuffer_cache({color});
    // Already a colour attachment from the frame before.
    draw_list(cache);
    replay();
    next_frame();
    label(graph, "Frame");
    // The left and right halves share no pixel, so both stay at level 0. The full-size pass covers
    // both and waits at level 1, and the 8 by 8 pass follows it at level 2.
    draw_list(cache, Rect2i(0, 0, 32, 64));
    draw_list(cache, Rect2i(32, 0, 32, 64));
    draw_list(cache, Rect2i(0, 0, 64, 64));
    draw_list(cache, Rect2i(16, 16, 8, 8)); // Overlaps the full one only.
    EXPECT_EQ(with_levels(replay()),
              (Strings{"L0 command_begin_render_pass", "L0 command_render_draw", "L0 command_end_render_pass",
                       "L0 command_begin_render_pass", "L0 command_render_draw", "L0 command_end_render_pass",
                       "L1 command_begin_render_pass", "L1 command_render_draw", "L1 command_end_render_pass",
                       "L2 command_begin_render_pass", "L2 command_render_draw", "L2 command_end_render_pass"}));
}

TEST_F(RenderGraphTest, DiscardableAttachmentsStoreOnlyWhatIsReadLater) {
    // Each case draws to a discardable attachment and then samples it, clears it in a later draw,
    // or leaves it. Only sampling it later keeps the store op at STORE.
    struct Case {
        const char *name;
        bool read_by_compute;
        bool later_draw_clears;
        int expected_store_op;
    };
    const Case cases[] = {
        {"sampled later", true, false, RDD::ATTACHMENT_STORE_OP_STORE},
        {"only cleared later", false, true, RDD::ATTACHMENT_STORE_OP_DONT_CARE},
        {"never used again", false, false, RDD::ATTACHMENT_STORE_OP_DONT_CARE},
    };
    init();
    Tracker *scratch = texture(64, 64, 1, 1, RenderingDeviceCommons::TEXTURE_USAGE_COLOR_ATTACHMENT_BIT, true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A cache per case, so that every case asks for its own render pass.
        RDG::FramebufferCache *cache = framebuffer_cache({scratch});
        next_frame();
        // Cleared so that index 0 is the first render pass requested in this case.
        render_pass_requests().clear();
        draw_list(cache);
        if (c.read_by_compute) {
            compute_list({{scratch, RDG::USAGE_SAMPLED}});
        }
        if (c.later_draw_clears) {
            draw_list(cache, Rect2i(0, 0, 64, 64), {RDG::ATTACHMENT_OPERATION_CLEAR});
        }
        replay();
        // The first pass has nothing to load: nothing was written this frame.
        ASSERT_FALSE(render_pass_requests().empty());
        EXPECT_EQ(render_pass_requests()[0].load_ops, std::vector<int>{RDD::ATTACHMENT_LOAD_OP_DONT_CARE});
        EXPECT_EQ(render_pass_requests()[0].store_ops, std::vector<int>{c.expected_store_op});
    }
}

TEST_F(RenderGraphTest, LoadOpsFollowOperationsThenTheDiscardableRule) {
    init();
    Tracker *kept = texture(64, 64, 1, 1, RenderingDeviceCommons::TEXTURE_USAGE_COLOR_ATTACHMENT_BIT);
    Tracker *cleared = texture(64, 64, 1, 1, RenderingDeviceCommons::TEXTURE_USAGE_COLOR_ATTACHMENT_BIT);
    Tracker *ignored = texture(64, 64, 1, 1, RenderingDeviceCommons::TEXTURE_USAGE_COLOR_ATTACHMENT_BIT);
    Tracker *beyond = texture(64, 64, 1, 1, RenderingDeviceCommons::TEXTURE_USAGE_COLOR_ATTACHMENT_BIT, true);
    // Five slots: three with explicit operations, then a discardable texture and a null attachment
    // with none.
    RDG::FramebufferCache *cache = framebuffer_cache({kept, cleared, ignored, beyond, nullptr});
    draw_list(cache, Rect2i(0, 0, 64, 64),
              {RDG::ATTACHMENT_OPERATION_DEFAULT, RDG::ATTACHMENT_OPERATION_CLEAR, RDG::ATTACHMENT_OPERATION_IGNORE});
    replay();
    ASSERT_EQ(render_pass_requests().size(), 1u);
    // kept, cleared and ignored take the load op of their operation, and the two slots without an
    // operation take the same load op as ignored. In store op, only the discardable slot and the
    // null slot differ from the first three.
    EXPECT_EQ(render_pass_requests()[0].load_ops, (std::vector<int>{0, 1, 2, 2, 2}));
    EXPECT_EQ(render_pass_requests()[0].store_ops, (std::vector<int>{0, 0, 0, 1, 1}));
    EXPECT_EQ(driver.calls_starting_with("command_begin_render_pass")[0].find("3 clear values") != std::string::npos,
              true);
}

TEST_F(RenderGraphTest, TimestampsAndSynchronisationBoundTheWorkAroundThem) {
    init();
    Tracker *a = buffer();
    Tracker *b = buffer();
    Tracker *c = buffer();
    label(graph, "Frame");
    // Called before any command, this synchronisation has nothing to bound, so the two clears that
    // follow still share level 0.
    graph.add_synchronization(); // Nothing recorded yet: no effect.
    graph.add_buffer_clear(a->buffer, a, 0, 16);
    graph.add_buffer_clear(b->buffer, b, 0, 16);
    graph.add_capture_timestamp(RDD::QueryPoolID(90), 3);
    graph.add_buffer_clear(c->buffer, c, 0, 16);
    graph.add_synchronization();
    graph.add_buffer_clear(a->buffer, a, 16, 16); // Waits on everything so far.
    graph.add_buffer_clear(b->buffer, b, 16, 16); // Only on the synchronisation point, plus b's own history.
    // The timestamp waits on both clears at level 1 and the clear of c waits on it at level 2; the
    // two clears after the synchronisation come at levels 3 and 4.
    EXPECT_EQ(with_levels(replay()),
              (Strings{"L0 command_clear_buffer", "L0 command_clear_buffer", "L1 command_timestamp_write",
                       "L2 command_clear_buffer", "L3 command_clear_buffer", "L4 command_clear_buffer"}));
    // The query pool id 90 and the index 3 reach the driver as recorded.
    EXPECT_EQ(driver.calls_starting_with("command_timestamp_write")[0], "command_timestamp_write(cb2, 90, 3)");
}

TEST_F(RenderGraphTest, LabelsNameTheLevelAndTheFamiliesOfWork) {
    init();
    Tracker *chain = buffer();
    Tracker *other = buffer();
    Tracker *color = texture(64, 64, 1, 1, RenderingDeviceCommons::TEXTURE_USAGE_COLOR_ATTACHMENT_BIT);
    RDG::FramebufferCache *cache = framebuffer_cache({color});
    for (int i = 0; i < 3; i++) {
        // Each clear writes chain again, so the three clears take levels 0, 1 and 2 before any
        // label is open.
        graph.add_buffer_clear(chain->buffer, chain, 0, 16); // Levels 0, 1, 2.
    }
    label(graph, "Shadows");
    copy(chain, other);                                                            // Level 3.
    draw_list(cache, Rect2i(0, 0, 64, 64), {}, {{chain, RDG::USAGE_VERTEX_READ}}); // Level 3.
    graph.end_label();
    // Keeps only the begin and end label calls; rfind with position 0 tests for a prefix.
    const Strings labels = [&] {
        Strings found;
        for (const std::string &call : replay()) {
            if (call.rfind("command_begin_label", 0) == 0 || call.rfind("command_end_label", 0) == 0) {
                found.push_back(call);
            }
        }
        return found;
    }();
    // Levels without a user label are named Command Graph. Each name adds the level and the
    // families of work in it, so a level of clears is a Copy level and level 3 under Shadows holds
    // both Copy and Draw. A label for L-1 comes first.
    EXPECT_EQ(labels, (Strings{"command_begin_label(cb2, \"Command Graph (L-1)\")", "command_end_label(cb2)",
                               "command_begin_label(cb2, \"Command Graph (L0) (Copy)\")", "command_end_label(cb2)",
                               "command_begin_label(cb2, \"Command Graph (L1) (Copy)\")", "command_end_label(cb2)",
                               "command_begin_label(cb2, \"Command Graph (L2) (Copy)\")", "command_end_label(cb2)",
                               "command_begin_label(cb2, \"Shadows (L3) (Copy+Draw)\")", "command_end_label(cb2)"}));
}

TEST_F(RenderGraphTest, LabelsWithoutRecordedLabelsOrWorkStaySilent) {
    init();
    // No command: nothing at all.
    label(graph, "Empty");
    // A label with no command under it produces no driver call at all.
    EXPECT_TRUE(replay().empty());
    // Commands but no label: no label calls.
    next_frame();
    Tracker *a = buffer();
    graph.add_buffer_clear(a->buffer, a, 0, 4);
    const Strings calls = replay();
    for (const std::string &call : calls) {
        EXPECT_EQ(call.find("label"), std::string::npos) << call;
    }
    // Only timestamps: no family suffix.
    next_frame();
    label(graph, "Timing");
    graph.add_capture_timestamp(RDD::QueryPoolID(9), 0);
    replay();
    // Index 1 skips the label that comes before level 0, like the L-1 label in the previous test;
    // a level holding only a timestamp gets no family suffix.
    EXPECT_EQ(driver.calls_starting_with("command_begin_label")[1], "command_begin_label(cb2, \"Timing (L0)\")");
}

TEST_F(RenderGraphTest, LevelsReplayCopiesFirstAndBoostTheKindThatEndedThePreviousLevel) {
    init();
    Tracker *a = buffer();
    Tracker *b = buffer();
    Tracker *c = buffer();
    Tracker *e = buffer();
    Tracker *vertices = buffer();
    Tracker *color = texture(64, 64, 1, 1, RenderingDeviceCommons::TEXTURE_USAGE_COLOR_ATTACHMENT_BIT);
    RDG::FramebufferCache *cache = framebuffer_cache({color});
    label(graph, "Frame");
    // Level 0: a draw list recorded first, then three independent copies; copies replay first.
    draw_list(cache, Rect2i(0, 0, 64, 64), {}, {{vertices, RDG::USAGE_VERTEX_READ}});
    copy(a, b);
    graph.add_buffer_clear(c->buffer, c, 0, 16);
    RDG::RecordedBufferCopy staged;
    staged.source = RDD::BufferID(99);
    staged.region.size = 4;
    // A buffer update from a staging buffer replays as a buffer copy.
    graph.add_buffer_update(e->buffer, e, VectorView<RDG::RecordedBufferCopy>(staged));
    // Level 1: a copy and a draw list; level 0 ended with a draw list, so it goes first.
    copy(b, c);
    draw_list(cache);
    const Strings expected = {"L0 command_copy_buffer",       "L0 command_clear_buffer", "L0 command_copy_buffer",
                              "L0 command_begin_render_pass", "L0 command_render_draw",  "L0 command_end_render_pass",
                              "L1 command_begin_render_pass", "L1 command_render_draw",  "L1 command_end_render_pass",
                              "L1 command_copy_buffer"};
    EXPECT_EQ(with_levels(replay()), expected);
    // At most one barrier call per level.
    EXPECT_LE(driver.barrier_calls.size(), 2u);
}

TEST_F(RenderGraphTest, WithoutReorderingEveryCommandIsItsOwnLevelWithItsOwnBarrier) {
    init();
    Tracker *a = buffer();
    Tracker *b = buffer();
    label(graph, "Frame");
    graph.add_buffer_clear(b->buffer, b, 0, 16);
    graph.add_buffer_clear(a->buffer, a, 0, 16);
    // With replay(false, true), the two independent clears do not share a level: each gets a level
    // and a barrier of its own, in recording order.
    EXPECT_EQ(with_levels(replay(false, true)), (Strings{"L0 command_clear_buffer", "L1 command_clear_buffer"}));
    ASSERT_EQ(driver.barrier_calls.size(), 2u);
    for (const MockRenderingDeviceDriver::BarrierCall &call : driver.barrier_calls) {
        // Each of those barriers spans all commands in its stages and all memory reads and writes
        // in its access.
        EXPECT_EQ(call.src_stages, uint64_t(RDD::PIPELINE_STAGE_ALL_COMMANDS_BIT));
        EXPECT_EQ(call.dst_stages, uint64_t(RDD::PIPELINE_STAGE_ALL_COMMANDS_BIT));
        ASSERT_EQ(call.memory_barriers.size(), 1u);
        EXPECT_EQ(call.memory_barriers[0].src_access,
                  uint64_t(RDD::BARRIER_ACCESS_MEMORY_READ_BIT | RDD::BARRIER_ACCESS_MEMORY_WRITE_BIT));
    }
    // The clear of b, recorded first, replays first.
    EXPECT_EQ(driver.calls_starting_with("command_clear_buffer")[0], "command_clear_buffer(cb2, " + id(b) + ", 0, 16)");
}

TEST_F(RenderGraphTest, DriversThatIgnoreBarriersGetNone) {
    // With API_TRAIT_HONORS_PIPELINE_BARRIERS at 0, no barrier call is made, even though the
    // second list changes the texture's layout and the buffer's access.
    driver.traits[RDD::API_TRAIT_HONORS_PIPELINE_BARRIERS] = 0;
    init();
    Tracker *image = texture();
    Tracker *data = buffer();
    compute_list({{image, RDG::USAGE_SAMPLED}, {data, RDG::USAGE_STORAGE_BUFFER_WRITE}});
    compute_list({{image, RDG::USAGE_STORAGE_IMAGE_WRITE}, {data, RDG::USAGE_STORAGE_BUFFER_READ}});
    replay(true, true);
    EXPECT_TRUE(driver.barrier_calls.empty());
    EXPECT_EQ(driver.calls_starting_with("command_compute_dispatch").size(), 2u);
}

TEST_F(RenderGraphTest, ClearsWithoutTheCopyEngineUseTheLayoutTheyWereMovedInto) {
    driver.traits[RDD::API_TRAIT_CLEAR_AS_COPY] = 0;
    init();
    Tracker *target = texture(64, 64, 1, 1, RenderingDeviceCommons::TEXTURE_USAGE_COLOR_ATTACHMENT_BIT);
    Tracker *storage = texture(64, 64, 1, 1, RenderingDeviceCommons::TEXTURE_USAGE_STORAGE_BIT);
    Tracker *depth = texture(64, 64, 1, 1, RenderingDeviceCommons::TEXTURE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT);
    Tracker *data = buffer();
    RDD::TextureSubresourceRange range = target->subresources;
    graph.add_texture_clear_color(target->texture, target, Color(1, 0, 0, 1), range);
    graph.add_texture_clear_color(storage->texture, storage, Color(0, 1, 0, 1), range);
    graph.add_texture_clear_depth_stencil(depth->texture, depth, 1.0f, 0, range);
    graph.add_buffer_clear(data->buffer, data, 0, 64);
    replay();
    const Strings color_clears = driver.calls_starting_with("command_clear_color_texture");
    ASSERT_EQ(color_clears.size(), 2u);
    // The number after the texture id is the layout the clear runs in; the colour attachment, the
    // storage texture and the depth texture each show a different one.
    EXPECT_NE(color_clears[0].find(", 3, (1 0 0 1)"), std::string::npos) << color_clears[0];
    EXPECT_NE(color_clears[1].find(", 2, (0 1 0 1)"), std::string::npos) << color_clears[1];
    EXPECT_NE(driver.calls_starting_with("command_clear_depth_stencil_texture")[0].find(", 4, 1, 0, "),
              std::string::npos);
    // The stages of those clears reach the barrier that precedes them.
    ASSERT_EQ(driver.barrier_calls.size(), 1u);
    // One barrier call serves the whole level, and its destination stages join those of the clears
    // in it.
    EXPECT_EQ(driver.barrier_calls[0].dst_stages,
              uint64_t(RDD::PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT | RDD::PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                       RDD::PIPELINE_STAGE_CLEAR_STORAGE_BIT | RDD::PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT |
                       RDD::PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT));
}

TEST_F(RenderGraphTest, ComputeAfterDrawSplitsCommandBuffersOnAffectedDevices) {
    // init(true) selects the behaviour this test checks: a compute list that follows a draw list
    // starts a new command buffer.
    init(true);
    Tracker *color = texture(64, 64, 1, 1, RenderingDeviceCommons::TEXTURE_USAGE_COLOR_ATTACHMENT_BIT);
    Tracker *a = buffer();
    Tracker *b = buffer();
    Tracker *c = buffer();
    RDG::FramebufferCache *cache = framebuffer_cache({color});
    // A chain through one buffer keeps the recording order in the replay.
    compute_list({{a, RDG::USAGE_STORAGE_BUFFER_WRITE}}); // First in the frame: no split.
    // Every command writes a, so replay keeps recording order and each compute list that follows a
    // draw is visible as such.
    draw_list(cache, Rect2i(0, 0, 64, 64), {}, {{a, RDG::USAGE_STORAGE_BUFFER_WRITE}});
    compute_list({{a, RDG::USAGE_STORAGE_BUFFER_WRITE}}); // Split.
    compute_list({{a, RDG::USAGE_STORAGE_BUFFER_WRITE}}); // No split.
    draw_list(cache, Rect2i(0, 0, 64, 64), {}, {{a, RDG::USAGE_STORAGE_BUFFER_WRITE}});
    copy(b, a);
    compute_list({{a, RDG::USAGE_STORAGE_BUFFER_WRITE}, {c, RDG::USAGE_STORAGE_BUFFER_READ}}); // Split.
    replay();
    // The two splits take two buffers and two semaphores from the pool, and two command buffers
    // are ended.
    EXPECT_EQ(pool.buffers_used, 2u);
    EXPECT_EQ(pool.buffers.size(), 2u);
    EXPECT_EQ(pool.semaphores.size(), 2u);
    EXPECT_EQ(driver.calls_starting_with("command_buffer_end").size(), 2u);

    // A new frame reuses the pool's buffers once the device resets its count.
    next_frame();
    // With the count back at 0, the next split takes the pool's first buffer and semaphore instead
    // of creating new ones.
    pool.buffers_used = 0;
    draw_list(cache);
    // A compute list sampling the attachment after the draw splits once in this frame.
    compute_list({{color, RDG::USAGE_SAMPLED}});
    replay();
    EXPECT_TRUE(driver.calls_starting_with("command_buffer_create").empty());
    EXPECT_TRUE(driver.calls_starting_with("semaphore_create").empty());
    EXPECT_EQ(pool.buffers_used, 1u);
}

TEST_F(RenderGraphTest, SplitDrawListsAlwaysStartANewCommandBuffer) {
    init();
    Tracker *color = texture(64, 64, 1, 1, RenderingDeviceCommons::TEXTURE_USAGE_COLOR_ATTACHMENT_BIT);
    RDG::FramebufferCache *cache = framebuffer_cache({color});
    const RDD::CommandBufferID first = command_buffer;
    // The last argument asks for a split draw list.
    draw_list(cache, Rect2i(0, 0, 64, 64), {}, {}, true);
    replay();
    // Even as the first command of the frame.
    EXPECT_EQ(driver.calls_starting_with("command_buffer_end"), Strings{"command_buffer_end(cb2)"});
    // The fixture's command_buffer now names the buffer the split began, and the render pass is
    // recorded into it.
    EXPECT_NE(command_buffer, first);
    EXPECT_EQ(driver.calls_starting_with("command_buffer_begin"),
              Strings{"command_buffer_begin(cb" + std::to_string(command_buffer.id) + ")"});
    EXPECT_EQ(driver.calls_starting_with("command_begin_render_pass")[0].rfind(
                  "command_begin_render_pass(cb" + std::to_string(command_buffer.id) + ",", 0),
              0u);
}

TEST_F(RenderGraphTest, RenderPassesAreCachedPerAttachmentOperations) {
    init();
    Tracker *color = texture(64, 64, 1, 1, RenderingDeviceCommons::TEXTURE_USAGE_COLOR_ATTACHMENT_BIT);
    Tracker *scratch = texture(64, 64, 1, 1, RenderingDeviceCommons::TEXTURE_USAGE_COLOR_ATTACHMENT_BIT, true);
    RDG::FramebufferCache *cache = framebuffer_cache({color, scratch});
    for (int frame = 0; frame < 2; frame++) {
        next_frame();
        draw_list(cache);
        replay();
    }
    // Two frames with the same operations request one render pass and keep one live framebuffer,
    // both taken from the cache.
    EXPECT_EQ(render_pass_requests().size(), 1u);
    EXPECT_EQ(driver.live_handle_count(MockRenderingDeviceDriver::HANDLE_FRAMEBUFFER), 1u);

    // Reading the discardable attachment later changes its store op: a second pass.
    next_frame();
    draw_list(cache);
    compute_list({{scratch, RDG::USAGE_SAMPLED}});
    replay();
    // The changed store op of scratch asks for a second render pass, and both passes stay alive.
    EXPECT_EQ(render_pass_requests().size(), 2u);
    EXPECT_EQ(driver.live_handle_count(MockRenderingDeviceDriver::HANDLE_RENDER_PASS), 2u);

    // Explicit handles never consult a cache.
    next_frame();
    // Explicit render pass 77 and framebuffer 78 go straight to the driver, and no request is
    // recorded.
    graph.add_draw_list_begin(RDD::RenderPassID(77), RDD::FramebufferID(78), Rect2i(0, 0, 8, 8),
                              VectorView<RDG::AttachmentOperation>(), VectorView<RDD::RenderPassClearValue>(),
                              RDD::PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
    graph.add_draw_list_draw(6, 2);
    graph.add_draw_list_end();
    replay();
    EXPECT_EQ(render_pass_requests().size(), 2u);
    EXPECT_EQ(driver.calls_starting_with("command_begin_render_pass")[0],
              "command_begin_render_pass(cb2, 77, 78, 0, [0 0 8 8], 0 clear values)");
    EXPECT_EQ(driver.calls_starting_with("command_render_draw")[0], "command_render_draw(cb2, 6, 2, 0, 0)");
}

TEST_F(RenderGraphTest, FailedRenderPassOrFramebufferSkipsTheDrawListAndCachesNothing) {
    init();
    Tracker *color = texture(64, 64, 1, 1, RenderingDeviceCommons::TEXTURE_USAGE_COLOR_ATTACHMENT_BIT);
    RDG::FramebufferCache *cache = framebuffer_cache({color});
    math_test::ErrorCapture capture;

    // A failed render pass creation is reported, and the draw list is skipped at replay.
    fail_render_pass_creation() = true;
    draw_list(cache);
    replay();
    fail_render_pass_creation() = false;
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"!storage.render_pass\" is true.");
    EXPECT_TRUE(driver.calls_starting_with("command_begin_render_pass").empty());

    next_frame();
    // This time the framebuffer fails, and the render pass made for it is freed along with it.
    driver.fail_next_create[MockRenderingDeviceDriver::HANDLE_FRAMEBUFFER] = true;
    draw_list(cache);
    replay();
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[1].error, "Condition \"!storage.framebuffer\" is true.");
    // The render pass made for the failed framebuffer is not left behind.
    EXPECT_EQ(driver.live_handle_count(MockRenderingDeviceDriver::HANDLE_RENDER_PASS), 0u);

    next_frame();
    // The third frame begins exactly one render pass, so neither failure stayed in the cache.
    draw_list(cache);
    replay();
    EXPECT_EQ(driver.calls_starting_with("command_begin_render_pass").size(), 1u);
}

TEST_F(RenderGraphTest, FramebuffersBeyondTheKeyCapacityAreRefused) {
    init();
    std::vector<Tracker *> attachments;
    // 22 attachments, one more than the 21 a framebuffer cache key can hold.
    for (int i = 0; i < 22; i++) {
        attachments.push_back(texture(64, 64, 1, 1, RenderingDeviceCommons::TEXTURE_USAGE_COLOR_ATTACHMENT_BIT));
    }
    RDG::FramebufferCache *cache = framebuffer_cache(attachments);
    math_test::ErrorCapture capture;
    draw_list(cache);
    replay();
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message, "Framebuffers with more than 21 attachments can't be cached.");
    // The framebuffer is refused before any render pass is requested or begun.
    EXPECT_TRUE(render_pass_requests().empty());
    EXPECT_TRUE(driver.calls_starting_with("command_begin_render_pass").empty());
}

TEST_F(RenderGraphTest, InstructionStreamsReplayEveryKindInOrder) {
    init();
    // Dynamic offset masks of the driver, echoed back in the uniform set and vertex buffer bind
    // calls as 0x21 and 0x6.
    driver.uniform_set_dynamic_offsets = 0x21;
    driver.vertex_buffer_dynamic_offsets = 0x6;
    Tracker *color = texture(64, 64, 1, 1, RenderingDeviceCommons::TEXTURE_USAGE_COLOR_ATTACHMENT_BIT);
    RDG::FramebufferCache *cache = framebuffer_cache({color});
    const uint32_t words[4] = {1, 2, 3, 4};
    // A 6-byte push constant, not a multiple of 4.
    const uint8_t odd[6] = {1, 0, 0, 0, 9, 9};

    graph.add_compute_list_begin();
    graph.add_compute_list_bind_pipeline(RDD::PipelineID(40));
    const RDD::UniformSetID sets[2] = {RDD::UniformSetID(41), RDD::UniformSetID(42)};
    graph.add_compute_list_bind_uniform_sets(RDD::ShaderID(43), VectorView<RDD::UniformSetID>(sets, 2), 1, 2);
    graph.add_compute_list_set_push_constant(RDD::ShaderID(43), odd, 6); // Padded to the next 8 bytes.
    graph.add_compute_list_uniform_set_prepare_for_use(RDD::ShaderID(43), RDD::UniformSetID(41), 1);
    graph.add_compute_list_dispatch(4, 5, 6);
    graph.add_compute_list_dispatch_indirect(RDD::BufferID(44), 12);
    graph.add_compute_list_end();

    std::vector<RDG::AttachmentOperation> operations = {RDG::ATTACHMENT_OPERATION_CLEAR};
    std::vector<RDD::RenderPassClearValue> clears(1);
    graph.add_draw_list_begin(cache, Rect2i(0, 0, 64, 64), VectorView<RDG::AttachmentOperation>(operations.data(), 1),
                              VectorView<RDD::RenderPassClearValue>(clears.data(), 1),
                              RDD::PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
    graph.add_draw_list_bind_pipeline(RDD::PipelineID(50), RDD::PIPELINE_STAGE_VERTEX_SHADER_BIT);
    graph.add_draw_list_bind_uniform_set(RDD::ShaderID(51), RDD::UniformSetID(52), 0);
    const RDD::BufferID vertex_buffers[2] = {RDD::BufferID(53), RDD::BufferID(54)};
    const uint64_t offsets[2] = {0, 256};
    graph.add_draw_list_bind_vertex_buffers(Span<RDD::BufferID>(vertex_buffers, 2), Span<uint64_t>(offsets, 2));
    graph.add_draw_list_bind_index_buffer(RDD::BufferID(55), RDD::INDEX_BUFFER_FORMAT_UINT32, 8);
    graph.add_draw_list_set_viewport(Rect2i(0, 0, 64, 32));
    graph.add_draw_list_set_scissor(Rect2i(1, 2, 3, 4));
    graph.add_draw_list_set_blend_constants(Color(0.5, 0.25, 1, 1));
    graph.add_draw_list_set_push_constant(RDD::ShaderID(51), words, 16);
    graph.add_draw_list_uniform_set_prepare_for_use(RDD::ShaderID(51), RDD::UniformSetID(52), 0);
    graph.add_draw_list_draw(3, 1);
    graph.add_draw_list_draw_indexed(36, 2, 6);
    graph.add_draw_list_draw_indirect(RDD::BufferID(56), 16, 2, 20);
    graph.add_draw_list_draw_indexed_indirect(RDD::BufferID(57), 32, 3, 24);
    graph.add_draw_list_next_subpass(RDD::COMMAND_BUFFER_TYPE_PRIMARY);
    graph.add_draw_list_usage(color, RDG::USAGE_COLOR_ATTACHMENT);
    graph.add_draw_list_end();

    Strings work;
    for (const std::string &call : replay()) {
        // Barrier calls are dropped, so only the order of work is checked.
        if (call.rfind("command_pipeline_barrier", 0) != 0) {
            work.push_back(call);
        }
    }
    // The draw list comes first: within a level draw lists run before compute lists.
    ASSERT_EQ(work.size(), 24u);
    // The render pass and framebuffer are created at replay, right before the pass begins.
    EXPECT_EQ(work[0].rfind("render_pass_create(", 0), 0u) << work[0];
    EXPECT_EQ(work[1].rfind("framebuffer_create(", 0), 0u) << work[1];
    EXPECT_EQ(work[2].rfind("command_begin_render_pass(cb2, ", 0), 0u) << work[2];
    EXPECT_NE(work[2].find("1 clear values"), std::string::npos);
    const Strings expected = {
        "command_bind_render_pipeline(cb2, 50)",
        "command_bind_render_uniform_sets(cb2, [52], 51, 0, 1, 0x21)",
        "command_render_bind_vertex_buffers(cb2, 2, [53@0 54@256], 0x6)",
        "command_render_bind_index_buffer(cb2, 55, 1, 8)",
        "command_render_set_viewport(cb2, [0 0 64 32])",
        "command_render_set_scissor(cb2, [1 2 3 4])",
        "command_render_set_blend_constants(cb2, (0.5 0.25 1 1))",
        "command_bind_push_constants(cb2, 51, 0, [1 2 3 4])",
        "command_uniform_set_prepare_for_use(cb2, 52, 51, 0)",
        "command_render_draw(cb2, 3, 1, 0, 0)",
        "command_render_draw_indexed(cb2, 36, 2, 6, 0, 0)",
        "command_render_draw_indirect(cb2, 56, 16, 2, 20)",
        "command_render_draw_indexed_indirect(cb2, 57, 32, 3, 24)",
        "command_next_render_subpass(cb2, 0)",
        "command_end_render_pass(cb2)",
        "command_bind_compute_pipeline(cb2, 40)",
        "command_bind_compute_uniform_sets(cb2, [41 42], 43, 1, 2, 0x21)",
        "command_bind_push_constants(cb2, 43, 0, [1])",
        "command_uniform_set_prepare_for_use(cb2, 41, 43, 1)",
        "command_compute_dispatch(cb2, 4, 5, 6)",
        "command_compute_dispatch_indirect(cb2, 44, 12)",
    };
    // The first three entries were checked above; the rest follow recording order inside each
    // list.
    EXPECT_EQ(Strings(work.begin() + 3, work.end()), expected);
}

TEST_F(RenderGraphTest, CopiesAndUpdatesReplayWithTheirFixedLayouts) {
    init();
    Tracker *staging = buffer();
    Tracker *readback = buffer();
    Tracker *source = texture();
    Tracker *destination = texture();
    Tracker *msaa = texture();
    RDD::TextureCopyRegion texture_region;
    RDD::BufferTextureCopyRegion buffer_texture_region;
    RDG::RecordedBufferToTextureCopy upload;
    upload.from_buffer = staging->buffer;
    RDG::RecordedBufferToTextureCopy uploads[2] = {upload, upload};
    Tracker *upload_sources[1] = {staging};
    label(graph, "Frame");
    // Two upload regions from staging give two buffer-to-texture copies at level 0. The copy, the
    // resolve and the readback each depend on the texture command before them, at levels 1, 2 and
    // 3.
    graph.add_texture_update(source->texture, source, VectorView<RDG::RecordedBufferToTextureCopy>(uploads, 2),
                             VectorView<Tracker *>(upload_sources, 1));
    graph.add_texture_copy(source->texture, source, destination->texture, destination,
                           VectorView<RDD::TextureCopyRegion>(texture_region));
    graph.add_texture_resolve(msaa->texture, msaa, destination->texture, destination, 1, 2, 3, 4);
    graph.add_texture_get_data(destination->texture, destination, readback->buffer,
                               VectorView<RDD::BufferTextureCopyRegion>(buffer_texture_region), readback);
    RDD::BufferCopyRegion region;
    region.size = 8;
    // The copy is untracked because its tracker is null, yet it still replays, at level 0.
    graph.add_buffer_get_data(RDD::BufferID(99), nullptr, readback->buffer, region); // Untracked: still recorded.
    const Strings work = with_levels(replay());
    EXPECT_EQ(work, (Strings{"L0 command_copy_buffer", "L0 command_copy_buffer_to_texture",
                             "L0 command_copy_buffer_to_texture", "L1 command_copy_texture",
                             "L2 command_resolve_texture", "L3 command_copy_texture_to_buffer"}));
    const std::string src = id(source), dst = id(destination);
    // The numbers after the texture ids are the layouts each command passes for them, and the test
    // pins each one.
    EXPECT_EQ(driver.calls_starting_with("command_copy_texture(")[0],
              "command_copy_texture(cb2, " + src + ", 7, " + dst + ", 8, 1 regions)");
    EXPECT_EQ(driver.calls_starting_with("command_resolve_texture")[0],
              "command_resolve_texture(cb2, " + id(msaa) + ", 9, 1, 2, " + dst + ", 10, 3, 4)");
    EXPECT_EQ(driver.calls_starting_with("command_copy_buffer_to_texture")[0],
              "command_copy_buffer_to_texture(cb2, " + id(staging) + ", " + src + ", 8, 1 regions)");
    EXPECT_EQ(driver.calls_starting_with("command_copy_texture_to_buffer")[0],
              "command_copy_texture_to_buffer(cb2, " + dst + ", 7, " + id(readback) + ", 1 regions)");
}

TEST_F(RenderGraphTest, PreviousFrameStagesReachTheFirstUseOfTheNextFrame) {
    init();
    Tracker *data = buffer();
    compute_list({{data, RDG::USAGE_STORAGE_BUFFER_WRITE}});
    replay();
    next_frame();
    // The copy's source is data, last written by a compute list in the previous frame.
    copy(data, buffer());
    replay();
    ASSERT_EQ(driver.barrier_calls.size(), 1u);
    // That frame's compute shader stage reaches the first barrier of this frame as a source stage.
    EXPECT_EQ(driver.barrier_calls[0].src_stages,
              uint64_t(RDD::PIPELINE_STAGE_TOP_OF_PIPE_BIT | RDD::PIPELINE_STAGE_COMPUTE_SHADER_BIT));
}

TEST_F(RenderGraphTest, LifecycleCreatesAndFreesSecondaryPools) {
    MockRenderingDeviceDriver local_driver;
    RDG local_graph;
    // Before initialize, the graph reports a device named Unknown.
    EXPECT_EQ(String(local_graph.get_device().name), String("Unknown"));
    local_graph.initialize(&local_driver, RenderingContextDriver::Device(), &create_render_pass_for_test, 2,
                           RDD::CommandQueueFamilyID(1), 2);
    // With both count arguments at 2, initialize creates four command pools, each through a call
    // beginning command_pool_create(1, 1).
    EXPECT_EQ(local_driver.live_handle_count(MockRenderingDeviceDriver::HANDLE_COMMAND_POOL), 4u);
    EXPECT_EQ(local_driver.calls_starting_with("command_pool_create(1, 1)").size(), 4u);
    local_graph.finalize();
    // finalize frees every handle initialize made and reports no error.
    EXPECT_TRUE(local_driver.leaked_handles().empty());
    EXPECT_TRUE(local_driver.errors.empty());
}

} // namespace render_graph_test
