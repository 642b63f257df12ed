/*
 * Keeps the registry of camera feeds: platform code appends and removes CameraFeed references, and
 * each change emits camera_feed_added or camera_feed_removed with the feed's id. The getters that
 * hand feeds out log an error and return a neutral value unless monitoring_feeds is set, while
 * get_free_id and get_feed_index read the list regardless. The constructor publishes the instance
 * as the singleton and the destructor drops the feed references before clearing it.
 */
#include "servers/camera_server.h"

#include "core/string/print_string.h"
#include "servers/camera/camera_feed.h"

#define CAMERA_SERVER_NOT_MONITORING_MSG                                                                               \
    "CameraServer is not actively monitoring feeds; call set_monitoring_feeds(true) first."

void CameraServer::_bind_methods() {
    ClassDB::bind_method("set_monitoring_feeds", &CameraServer::set_monitoring_feeds);
    ClassDB::bind_method("is_monitoring_feeds", &CameraServer::is_monitoring_feeds);
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "monitoring_feeds"), "set_monitoring_feeds", "is_monitoring_feeds");

    ClassDB::bind_method("get_feed", &CameraServer::get_feed);
    ClassDB::bind_method("get_feed_count", &CameraServer::get_feed_count);
    // Script code reaches get_feeds under the name feeds.
    ClassDB::bind_method("feeds", &CameraServer::get_feeds);

    ClassDB::bind_method("add_feed", &CameraServer::add_feed);
    ClassDB::bind_method("remove_feed", &CameraServer::remove_feed);

    ADD_SIGNAL(MethodInfo("camera_feed_added", PropertyInfo(Variant::INT, "id")));
    ADD_SIGNAL(MethodInfo("camera_feed_removed", PropertyInfo(Variant::INT, "id")));
    ADD_SIGNAL(MethodInfo(feeds_updated_signal_name));

    // FEED_RGBA_IMAGE, FEED_YCBCR_IMAGE and FEED_Y_IMAGE all have the value 0 and name the first
    // texture slot; FEED_CBCR_IMAGE names the second.
    BIND_ENUM_CONSTANT(FEED_RGBA_IMAGE);
    BIND_ENUM_CONSTANT(FEED_YCBCR_IMAGE);
    BIND_ENUM_CONSTANT(FEED_Y_IMAGE);
    BIND_ENUM_CONSTANT(FEED_CBCR_IMAGE);
}

void CameraServer::set_monitoring_feeds(bool p_monitoring_feeds) {
    // Only the flag is stored here; it gates get_feed, get_feed_count, get_feeds and
    // get_feed_by_id. The method is virtual, so a platform server may do more when the flag
    // changes.
    monitoring_feeds = p_monitoring_feeds;
}

int CameraServer::get_free_id() {
    int id = 1;
    bool taken = true;
    // Each collision bumps the candidate and restarts the scan, because the list is in no id
    // order. With ids 4, 1, 2: id 1 hits, then 2 hits, then 3 is checked against all three feeds
    // and returned.
    while (taken) {
        taken = false;
        for (const Ref<CameraFeed> &feed : feeds) {
            if (feed->get_id() == id) {
                id++;
                taken = true;
                break;
            }
        }
    }
    return id;
}

int CameraServer::get_feed_index(int p_id) {
    for (int i = 0; i < feeds.size(); i++) {
        if (feeds[i]->get_id() == p_id) {
            return i;
        }
    }
    // -1 when no feed has the id, which get_feed_by_id turns into a null reference.
    return -1;
}

Ref<CameraFeed> CameraServer::get_feed_by_id(int p_id) {
    ERR_FAIL_COND_V_MSG(!monitoring_feeds, nullptr, CAMERA_SERVER_NOT_MONITORING_MSG);
    const int index = get_feed_index(p_id);
    return index == -1 ? Ref<CameraFeed>() : feeds[index];
}

void CameraServer::add_feed(const Ref<CameraFeed> &p_feed) {
    ERR_FAIL_COND(p_feed.is_null());

    // The feed is appended as given; nothing here checks that its id is unused or that the same
    // feed is not already listed.
    feeds.push_back(p_feed);
    print_verbose("CameraServer: Registered camera " + p_feed->get_name() + " with ID " + itos(p_feed->get_id()) +
                  " and position " + itos(p_feed->get_position()) + " at index " + itos(feeds.size() - 1));
    emit_signal("camera_feed_added", p_feed->get_id());
}

void CameraServer::remove_feed(const Ref<CameraFeed> &p_feed) {
    for (int i = 0; i < feeds.size(); i++) {
        // Matches by reference identity, removes only the first match, and does nothing when the
        // feed is not listed.
        if (feeds[i] == p_feed) {
            // The id is read before remove_at so that the signal does not touch p_feed after the
            // list has changed.
            const int feed_id = p_feed->get_id();
            print_verbose("CameraServer: Removed camera " + p_feed->get_name() + " with ID " + itos(feed_id) +
                          " and position " + itos(p_feed->get_position()));
            feeds.remove_at(i);
            emit_signal("camera_feed_removed", feed_id);
            return;
        }
    }
}

Ref<CameraFeed> CameraServer::get_feed(int p_index) {
    ERR_FAIL_COND_V_MSG(!monitoring_feeds, nullptr, CAMERA_SERVER_NOT_MONITORING_MSG);
    // An index outside 0 to size-1 logs an error and returns a null reference.
    ERR_FAIL_INDEX_V(p_index, feeds.size(), nullptr);
    return feeds[p_index];
}

int CameraServer::get_feed_count() {
    ERR_FAIL_COND_V_MSG(!monitoring_feeds, 0, CAMERA_SERVER_NOT_MONITORING_MSG);
    return feeds.size();
}

TypedArray<CameraFeed> CameraServer::get_feeds() {
    ERR_FAIL_COND_V_MSG(!monitoring_feeds, {}, CAMERA_SERVER_NOT_MONITORING_MSG);
    TypedArray<CameraFeed> return_feeds;
    for (const Ref<CameraFeed> &feed : feeds) {
        return_feeds.push_back(feed);
    }
    return return_feeds;
}

CameraServer::CameraServer() {
    singleton = this;
}

CameraServer::~CameraServer() {
    feeds.clear();
    singleton = nullptr;
}
