#pragma once

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/variant/typed_array.h"

class CameraFeed;

// The list of camera feeds the platform has found. A platform module sets
// create_func so that start-up creates its own server, which discovers devices
// while feeds are monitored; the feed list is readable only then.
class CameraServer : public Object {
    ZYCLASS(CameraServer, Object);

public:
    enum FeedImage {
        FEED_RGBA_IMAGE = 0,
        FEED_YCBCR_IMAGE = 0,
        FEED_Y_IMAGE = 0,
        FEED_CBCR_IMAGE = 1,
        FEED_IMAGES = 2,
    };

    typedef CameraServer *(*CreateFunc)();

    // Set by a platform module at the servers level; null for this base.
    static inline CreateFunc create_func = nullptr;

protected:
    bool monitoring_feeds = false;
    Vector<Ref<CameraFeed>> feeds;

    static inline CameraServer *singleton = nullptr;

    static void _bind_methods();

public:
    static inline const char *feeds_updated_signal_name = "camera_feeds_updated";

    static CameraServer *get_singleton() { return singleton; }

    // The platform's server when a module installed one, else this base.
    static CameraServer *create() { return create_func ? create_func() : memnew(CameraServer); }

    virtual void set_monitoring_feeds(bool p_monitoring_feeds);
    bool is_monitoring_feeds() const { return monitoring_feeds; }

    // The smallest id of 1 or more that no feed has.
    int get_free_id();
    int get_feed_index(int p_id);
    Ref<CameraFeed> get_feed_by_id(int p_id);

    void add_feed(const Ref<CameraFeed> &p_feed);
    void remove_feed(const Ref<CameraFeed> &p_feed);

    Ref<CameraFeed> get_feed(int p_index);
    int get_feed_count();
    TypedArray<CameraFeed> get_feeds();

    CameraServer();
    ~CameraServer() override;
};

VARIANT_ENUM_CAST(CameraServer::FeedImage);
