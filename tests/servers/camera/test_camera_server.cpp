/*
 * Tests the camera server and its feeds against a rendering server double that logs each call and
 * hands out increasing texture ids. Each test gets a new CameraServer whose added and removed
 * signals feed a CameraSignalLog. listen connects a feed's format and frame signals to the same
 * log, and flushed_signals flushes the message queue before reading it. The tests cover feed lists
 * that can only be read while monitoring, id allocation, and texture creation against update per
 * frame. They also cover inactive feeds, activation refused by the platform, texture freeing with
 * and without a renderer, and the class registration scripts see.
 */
#include "../rendering/rendering_server_fixture.h"
#include "core/object/callable_method_pointer.h"
#include "servers/camera/camera_feed.h"
#include "servers/camera_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the signals it hears, in order, as "name" or "name:id".
class CameraSignalLog : public Object {
public:
    // Kept in arrival order so tests can compare whole sequences; flushed_signals empties it after
    // each read.
    std::vector<std::string> heard;

    void on_added(int p_id) { heard.push_back("added:" + std::to_string(p_id)); }
    void on_removed(int p_id) { heard.push_back("removed:" + std::to_string(p_id)); }
    void on_format_changed() { heard.push_back("format_changed"); }
    void on_frame_changed() { heard.push_back("frame_changed"); }
};

// A platform feed whose device refuses to start.
class RefusingCameraFeed : public CameraFeed {
public:
    int deactivations = 0;
    // Reporting failure makes set_active(true) leave the feed inactive, which
    // ActivationFollowsThePlatformsAnswer relies on.
    bool activate_feed() override { return false; }
    void deactivate_feed() override { deactivations++; }
};

// Hands out distinct texture ids, so that replacements can be told apart.
class RecordingTextures : public RenderingServerDouble {
public:
    // Starts at 1 and rises on every create call, so two textures never share an id and a replaced
    // texture can be told from its predecessor.
    uint64_t next = 1;
    RID texture_2d_placeholder_create() override {
        // The base call is kept so the call name still lands in the log that logged_calls reads;
        // only the returned RID is replaced.
        RenderingServerDouble::texture_2d_placeholder_create();
        return RID::from_uint64(next++);
    }
    RID texture_2d_create(const Ref<Image> &p_image) override {
        RenderingServerDouble::texture_2d_create(p_image);
        return RID::from_uint64(next++);
    }
    RID texture_external_create(int p_width, int p_height, uint64_t p_buffer) override {
        RenderingServerDouble::texture_external_create(p_width, p_height, p_buffer);
        return RID::from_uint64(next++);
    }
};

class CameraServerTest : public RenderingServerFixture<RecordingTextures> {
protected:
    CameraServer *camera = nullptr;
    CameraSignalLog *log = nullptr;

    // Added and removed signals are checked straight from log->heard without a flush, so these two
    // connections must exist before any test adds a feed.
    void SetUp() override {
        RenderingServerFixture::SetUp();
        camera = CameraServer::create();
        log = memnew(CameraSignalLog);
        camera->connect("camera_feed_added", callable_mp(log, &CameraSignalLog::on_added));
        camera->connect("camera_feed_removed", callable_mp(log, &CameraSignalLog::on_removed));
    }

    // The camera server is deleted before the log whose methods its connections call.
    void TearDown() override {
        memdelete(camera);
        memdelete(log);
        RenderingServerFixture::TearDown();
    }

    // The feed takes its id at construction, not when it is added, as FreeIdFillsTheFirstGap
    // shows.
    Ref<CameraFeed> make_feed(const char *p_name) {
        Ref<CameraFeed> feed;
        feed.instantiate();
        feed->set_name(p_name);
        return feed;
    }

    void listen(const Ref<CameraFeed> &p_feed) {
        p_feed->connect("format_changed", callable_mp(log, &CameraSignalLog::on_format_changed));
        p_feed->connect("frame_changed", callable_mp(log, &CameraSignalLog::on_frame_changed));
    }

    // Copies and then clears the log, so each check sees only the signals raised since the
    // previous one.
    std::vector<std::string> flushed_signals() {
        queue->flush();
        std::vector<std::string> heard = log->heard;
        log->heard.clear();
        return heard;
    }
};

TEST_F(CameraServerTest, FeedListIsReadableOnlyWhileMonitoring) {
    const Ref<CameraFeed> feed = make_feed("front");
    camera->add_feed(feed);

    // Every one of the four refused reads carries this message; only the condition text and
    // returned value differ.
    const std::string message = "CameraServer is not actively monitoring feeds; call set_monitoring_feeds(true) first.";
    {
        ErrorCapture capture;
        // Each read returns its empty default: 0 for the count, null for both lookups and an empty
        // array for the list, matching the four reports in order.
        EXPECT_EQ(camera->get_feed_count(), 0);
        EXPECT_TRUE(camera->get_feed(0).is_null());
        EXPECT_TRUE(camera->get_feed_by_id(feed->get_id()).is_null());
        const TypedArray<CameraFeed> none = camera->get_feeds();
        EXPECT_TRUE(none.is_empty());
        // Even the refused, empty result keeps its CameraFeed element type.
        EXPECT_EQ(none.get_typed_class_name(), StringName("CameraFeed"));
        ASSERT_EQ(capture.reports.size(), 4u);
        EXPECT_EQ(capture.reports[0].error, "Condition \"!monitoring_feeds\" is true. Returning: 0");
        EXPECT_EQ(capture.reports[1].error, "Condition \"!monitoring_feeds\" is true. Returning: nullptr");
        EXPECT_EQ(capture.reports[2].error, "Condition \"!monitoring_feeds\" is true. Returning: nullptr");
        EXPECT_EQ(capture.reports[3].error, "Condition \"!monitoring_feeds\" is true. Returning: {}");
        for (const ErrorCapture::Report &report : capture.reports) {
            EXPECT_EQ(report.message, message);
        }
    }

    // Feeds added while monitoring was off are there once it is on.
    camera->set_monitoring_feeds(true);
    // The count of 2 includes the feed added while monitoring was off.
    const Ref<CameraFeed> back = make_feed("back");
    camera->add_feed(back);
    ErrorCapture capture;
    EXPECT_EQ(camera->get_feed_count(), 2);
    EXPECT_EQ(camera->get_feed(1), back);
    EXPECT_EQ(camera->get_feed_by_id(back->get_id()), back);
    // An unknown id gives null quietly: the report list is still checked empty below.
    EXPECT_TRUE(camera->get_feed_by_id(99).is_null());
    const TypedArray<CameraFeed> all = camera->get_feeds();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(Ref<CameraFeed>(all[0]), feed);
    EXPECT_EQ(Ref<CameraFeed>(all[1]), back);
    EXPECT_TRUE(capture.reports.empty());

    // With two feeds, index 2 is out of range and the error names the p_index parameter.
    EXPECT_TRUE(camera->get_feed(2).is_null());
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_NE(capture.reports[0].error.find("p_index"), std::string::npos);
}

TEST_F(CameraServerTest, AddingAndRemovingFeedsSignalsTheirIds) {
    const Ref<CameraFeed> first = make_feed("one");
    camera->add_feed(first);
    const Ref<CameraFeed> second = make_feed("two");
    camera->add_feed(second);
    // Ids start at 1 and follow the order of construction.
    ASSERT_EQ(first->get_id(), 1);
    ASSERT_EQ(second->get_id(), 2);

    camera->remove_feed(first);
    // Removing an already removed feed emits nothing more, so the log holds a single removed:1.
    camera->remove_feed(first);
    EXPECT_EQ(log->heard, (std::vector<std::string>{"added:1", "added:2", "removed:1"}));

    ErrorCapture capture;
    // A null feed is refused with an error, and no added signal follows; the log stays at three
    // entries.
    camera->add_feed(Ref<CameraFeed>());
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"p_feed.is_null()\" is true.");
    EXPECT_EQ(log->heard.size(), 3u);
}

TEST_F(CameraServerTest, FreeIdFillsTheFirstGap) {
    // With no feeds, the first free id is 1.
    EXPECT_EQ(camera->get_free_id(), 1);
    std::vector<Ref<CameraFeed>> feeds;
    for (const char *name : {"a", "b", "c", "d"}) {
        feeds.push_back(make_feed(name));
        camera->add_feed(feeds.back());
    }
    // Feeds a to d hold ids 1 to 4; removing c (id 3) opens the first gap at 3.
    camera->remove_feed(feeds[2]);
    EXPECT_EQ(camera->get_free_id(), 3);
    // The id is taken at construction: two feeds made before either is added share it.
    const Ref<CameraFeed> x = make_feed("x");
    const Ref<CameraFeed> y = make_feed("y");
    EXPECT_EQ(x->get_id(), 3);
    EXPECT_EQ(y->get_id(), 3);
}

TEST_F(CameraServerTest, NewFeedHasItsDefaults) {
    const Ref<CameraFeed> feed = make_feed("cam");
    EXPECT_EQ(Ref<CameraFeed>(memnew(CameraFeed))->get_name(), "???");
    EXPECT_EQ(feed->get_datatype(), CameraFeed::FEED_RGB);
    EXPECT_EQ(feed->get_position(), CameraFeed::FEED_UNSPECIFIED);
    EXPECT_FALSE(feed->is_active());
    // Flipped vertically: (x, y) maps to (x, 1 - y).
    EXPECT_EQ(feed->get_transform().xform(Vector2(0.25, 0.25)), Vector2(0.25, 0.75));
    // A new feed already owns two distinct textures, one for RGBA and one for CbCr, each with its
    // own id from RecordingTextures.
    EXPECT_NE(feed->get_texture(CameraServer::FEED_RGBA_IMAGE), feed->get_texture(CameraServer::FEED_CBCR_IMAGE));
    EXPECT_TRUE(feed->get_formats().is_empty());
    // A feed with no formats refuses to select format 0.
    EXPECT_FALSE(feed->set_format(0, Dictionary()));
}

class CameraFeedFramesTest : public CameraServerTest {};

TEST_F(CameraFeedFramesTest, FramesCreateTexturesOnlyWhenTheFormatChanges) {
    const Ref<CameraFeed> feed = make_feed("cam");
    listen(feed);
    feed->set_active(true);
    ASSERT_TRUE(feed->is_active());
    // Kept to show at the end that replacements swap new contents into this same RID.
    const RID texture = feed->get_texture(CameraServer::FEED_RGBA_IMAGE);
    server->clear_calls();

    const Ref<Image> frame = Image::create_empty(4, 2, false, Image::FORMAT_RGB8);
    // The first 4x2 RGB frame changes the format, so a new texture is created and swapped into the
    // existing RID, and format_changed precedes frame_changed.
    feed->set_rgb_image(frame);
    EXPECT_EQ(logged_calls(), (std::vector<std::string>{"texture_2d_create", "texture_replace"}));
    EXPECT_EQ(flushed_signals(), (std::vector<std::string>{"format_changed", "frame_changed"}));
    EXPECT_EQ(feed->get_base_width(), 4);
    EXPECT_EQ(feed->get_base_height(), 2);

    server->clear_calls();
    // The same image again leaves the format alone, so the texture is updated in place and only
    // frame_changed fires.
    feed->set_rgb_image(frame);
    EXPECT_EQ(logged_calls(), (std::vector<std::string>{"texture_2d_update"}));
    EXPECT_EQ(flushed_signals(), (std::vector<std::string>{"frame_changed"}));

    // Same size, other data type: the format changes, the texture is updated in place.
    server->clear_calls();
    feed->set_ycbcr_image(frame);
    EXPECT_EQ(logged_calls(), (std::vector<std::string>{"texture_2d_update"}));
    EXPECT_EQ(flushed_signals(), (std::vector<std::string>{"format_changed", "frame_changed"}));
    EXPECT_EQ(feed->get_datatype(), CameraFeed::FEED_YCBCR);

    server->clear_calls();
    // Separate 8x8 Y and 4x4 CbCr images change the size, so each of the two textures gets its own
    // create and replace pair.
    feed->set_ycbcr_images(Image::create_empty(8, 8, false, Image::FORMAT_R8),
                           Image::create_empty(4, 4, false, Image::FORMAT_RG8));
    EXPECT_EQ(logged_calls(), (std::vector<std::string>{"texture_2d_create", "texture_replace", "texture_2d_create",
                                                        "texture_replace"}));
    EXPECT_EQ(flushed_signals(), (std::vector<std::string>{"format_changed", "frame_changed"}));
    EXPECT_EQ(feed->get_datatype(), CameraFeed::FEED_YCBCR_SEP);
    // After every replacement the RGBA texture is still reachable through the RID taken before the
    // first frame.
    EXPECT_EQ(feed->get_texture(CameraServer::FEED_RGBA_IMAGE), texture);
}

TEST_F(CameraFeedFramesTest, InactiveFeedsDropFramesButTakeExternalTextures) {
    const Ref<CameraFeed> feed = make_feed("cam");
    listen(feed);
    server->clear_calls();
    const Ref<Image> frame = Image::create_empty(4, 2, false, Image::FORMAT_RGB8);
    // The feed was never activated, so all three image setters drop their frames: no renderer
    // calls, no signals and no datatype change.
    feed->set_rgb_image(frame);
    feed->set_ycbcr_image(frame);
    feed->set_ycbcr_images(frame, frame);
    EXPECT_TRUE(logged_calls().empty());
    EXPECT_TRUE(flushed_signals().empty());
    EXPECT_EQ(feed->get_datatype(), CameraFeed::FEED_RGB);

    // External textures are accepted even on an inactive feed; the first 16x9 call creates and
    // swaps in an external texture.
    feed->set_external(16, 9);
    EXPECT_EQ(logged_calls(), (std::vector<std::string>{"texture_external_create", "texture_replace"}));
    EXPECT_EQ(feed->get_datatype(), CameraFeed::FEED_EXTERNAL);
    EXPECT_EQ(flushed_signals(), (std::vector<std::string>{"format_changed", "frame_changed"}));
    server->clear_calls();
    // Repeating the same size needs no new texture, yet frame_changed still fires.
    feed->set_external(16, 9);
    EXPECT_TRUE(logged_calls().empty());
    EXPECT_EQ(flushed_signals(), (std::vector<std::string>{"frame_changed"}));
}

TEST_F(CameraFeedFramesTest, NullImagesAreRefusedWithoutSignals) {
    const Ref<CameraFeed> feed = make_feed("cam");
    listen(feed);
    feed->set_active(true);
    server->clear_calls();
    const Ref<Image> frame = Image::create_empty(2, 2, false, Image::FORMAT_R8);
    ErrorCapture capture;
    feed->set_rgb_image(Ref<Image>());
    feed->set_ycbcr_image(Ref<Image>());
    feed->set_ycbcr_images(Ref<Image>(), Ref<Image>());
    // A valid Y image with a null CbCr image is still refused, and the error names the CbCr
    // parameter.
    feed->set_ycbcr_images(frame, Ref<Image>());
    std::vector<std::string> errors;
    for (const ErrorCapture::Report &report : capture.reports) {
        errors.push_back(report.error);
    }
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "Condition \"p_rgb_img.is_null()\" is true.",
                          "Condition \"p_ycbcr_img.is_null()\" is true.",
                          "Condition \"p_y_img.is_null()\" is true.",
                          "Condition \"p_cbcr_img.is_null()\" is true.",
                      }));
    EXPECT_TRUE(logged_calls().empty());
    EXPECT_TRUE(flushed_signals().empty());
    // No frame got through, so the base size stays 0.
    EXPECT_EQ(feed->get_base_width(), 0);
}

TEST_F(CameraFeedFramesTest, ActivationFollowsThePlatformsAnswer) {
    Ref<RefusingCameraFeed> refusing;
    refusing.instantiate();
    refusing->set_active(true);
    EXPECT_FALSE(refusing->is_active());
    refusing->set_active(false);
    // Activation failed, so is_active is still false and set_active(false) is no change;
    // deactivate_feed is not called.
    EXPECT_EQ(refusing->deactivations, 0) << "no change, no call";

    const Ref<CameraFeed> plain = make_feed("cam");
    // A plain CameraFeed activates without a platform check.
    plain->set_active(true);
    EXPECT_TRUE(plain->is_active());
    plain->set_active(false);
    EXPECT_FALSE(plain->is_active());
}

TEST_F(CameraFeedFramesTest, FeedFreesItsTexturesOnlyWhileTheRendererExists) {
    Ref<CameraFeed> feed = make_feed("cam");
    server->clear_calls();
    feed.unref();
    // The two freed textures are the RGBA and CbCr pair every feed creates on construction.
    EXPECT_EQ(count_of("free"), 2u);

    feed = make_feed("late");
    // With the rendering server gone, releasing the feed reports the missing singleton once
    // instead of freeing.
    memdelete(server);
    server = nullptr;
    ErrorCapture capture;
    feed.unref();
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Parameter \"RenderingServer::get_singleton()\" is null.");
    // A new double is put back so the fixture still has a server for the rest of the test run.
    server = memnew(RecordingTextures);
}

TEST_F(CameraServerTest, ScriptInterface) {
    EXPECT_TRUE(ClassDB::class_exists("CameraServer"));
    EXPECT_TRUE(ClassDB::class_exists("CameraFeed"));
    for (const char *method : {"set_monitoring_feeds", "is_monitoring_feeds", "get_feed", "get_feed_count", "feeds",
                               "add_feed", "remove_feed"}) {
        EXPECT_TRUE(ClassDB::has_method("CameraServer", method)) << method;
    }
    for (const char *method :
         {"get_id", "is_active", "set_active", "get_name", "set_name", "get_position", "set_position", "get_transform",
          "set_transform", "set_rgb_image", "set_ycbcr_image", "set_ycbcr_images", "set_external", "get_texture_tex_id",
          "get_datatype", "get_formats", "set_format"}) {
        EXPECT_TRUE(ClassDB::has_method("CameraFeed", method)) << method;
    }
    for (const char *signal : {"camera_feed_added", "camera_feed_removed", "camera_feeds_updated"}) {
        EXPECT_TRUE(ClassDB::has_signal("CameraServer", signal)) << signal;
    }
    EXPECT_TRUE(ClassDB::has_signal("CameraFeed", "frame_changed"));
    // Numeric values checked so scripts relying on them keep working: CbCr image is 1, external
    // datatype 4, back position 2.
    EXPECT_EQ(ClassDB::get_integer_constant("CameraServer", "FEED_CBCR_IMAGE"), 1);
    EXPECT_EQ(ClassDB::get_integer_constant("CameraFeed", "FEED_EXTERNAL"), 4);
    EXPECT_EQ(ClassDB::get_integer_constant("CameraFeed", "FEED_BACK"), 2);

    // "feed_is_active" goes through set_active.
    const Ref<CameraFeed> feed = make_feed("cam");
    // Setting the property by name activates the feed just as set_active(true) would.
    feed->set("feed_is_active", true);
    EXPECT_TRUE(feed->is_active());
    camera->set("monitoring_feeds", true);
    EXPECT_TRUE(camera->is_monitoring_feeds());
}

} // namespace
