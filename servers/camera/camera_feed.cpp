/*
 * Exposes a camera feed to scripts and pushes its frames into rendering-server textures.
 * _bind_methods registers the accessors, the optional activate and deactivate hooks, the signals
 * and the enums. set_active runs those hooks. The image setters and set_external share base_width,
 * base_height and datatype: a new size builds a fresh texture swapped in under the same RID, while
 * the same size updates the texture in place. Any change of size or datatype queues
 * format_changed, and every frame queues frame_changed. Image frames are dropped while the feed is
 * inactive.
 */
#include "servers/camera/camera_feed.h"

#include "servers/rendering_server.h"

void CameraFeed::_bind_methods() {
    ClassDB::bind_method("get_id", &CameraFeed::get_id);

    ClassDB::bind_method("is_active", &CameraFeed::is_active);
    ClassDB::bind_method("set_active", &CameraFeed::set_active);

    ClassDB::bind_method("get_name", &CameraFeed::get_name);
    ClassDB::bind_method("set_name", &CameraFeed::set_name);

    ClassDB::bind_method("get_position", &CameraFeed::get_position);
    ClassDB::bind_method("set_position", &CameraFeed::set_position);

    ClassDB::bind_method("get_transform", &CameraFeed::get_transform);
    ClassDB::bind_method("set_transform", &CameraFeed::set_transform);

    ClassDB::bind_method("set_rgb_image", &CameraFeed::set_rgb_image);
    ClassDB::bind_method("set_ycbcr_image", &CameraFeed::set_ycbcr_image);
    ClassDB::bind_method("set_ycbcr_images", &CameraFeed::set_ycbcr_images);
    ClassDB::bind_method("set_external", &CameraFeed::set_external);
    ClassDB::bind_method("get_texture_tex_id", &CameraFeed::get_texture_tex_id);

    ClassDB::bind_method("get_datatype", &CameraFeed::get_datatype);

    ClassDB::bind_method("get_formats", &CameraFeed::get_formats);
    ClassDB::bind_method("set_format", &CameraFeed::set_format);

    // Both hooks are registered as optional, so a script feed may leave either one out.
    ClassDB::add_virtual_method(get_class_static(), _zyvirtual__activate_feed_type::describe(
                                                        _zyvirtual__activate_feed_get_sn(), ZYV_FLAGS_OPTIONAL));
    ClassDB::add_virtual_method(get_class_static(), _zyvirtual__deactivate_feed_type::describe(
                                                        _zyvirtual__deactivate_feed_get_sn(), ZYV_FLAGS_OPTIONAL));

    ADD_SIGNAL(MethodInfo("frame_changed"));
    ADD_SIGNAL(MethodInfo("format_changed"));

    ADD_GROUP("Feed", "feed_");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "feed_is_active"), "set_active", "is_active");
    ADD_PROPERTY(PropertyInfo(Variant::TRANSFORM2D, "feed_transform"), "set_transform", "get_transform");
    // No setter is named, so formats is read-only.
    ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "formats"), "", "get_formats");

    BIND_ENUM_CONSTANT(FEED_NOIMAGE);
    BIND_ENUM_CONSTANT(FEED_RGB);
    BIND_ENUM_CONSTANT(FEED_YCBCR);
    BIND_ENUM_CONSTANT(FEED_YCBCR_SEP);
    BIND_ENUM_CONSTANT(FEED_EXTERNAL);

    BIND_ENUM_CONSTANT(FEED_UNSPECIFIED);
    BIND_ENUM_CONSTANT(FEED_FRONT);
    BIND_ENUM_CONSTANT(FEED_BACK);
}

void CameraFeed::set_active(bool p_is_active) {
    // Asking for the current state does nothing, so repeated calls do not rerun the hooks.
    if (p_is_active == active) {
        return;
    }
    if (p_is_active) {
        // A platform that cannot start the capture leaves the feed off.
        if (activate_feed()) {
            active = true;
        }
    } else {
        // Switching off cannot fail here: the flag clears whatever the hook does.
        deactivate_feed();
        active = false;
    }
}

RID CameraFeed::get_texture(CameraServer::FeedImage p_which) {
    // An index outside the feed images reports an error and returns an empty RID.
    ERR_FAIL_INDEX_V(p_which, CameraServer::FEED_IMAGES, RID());
    return texture[p_which];
}

uint64_t CameraFeed::get_texture_tex_id(CameraServer::FeedImage p_which) {
    // Returns 0 for a bad index or when there is no rendering server.
    ERR_FAIL_INDEX_V(p_which, CameraServer::FEED_IMAGES, 0);
    RenderingServer *rs = RenderingServer::get_singleton();
    ERR_FAIL_NULL_V(rs, 0);
    return rs->texture_get_native_handle(texture[p_which], false);
}

void CameraFeed::_emit_deferred(const StringName &p_signal) {
    // The signal is queued rather than emitted inside the setter, so listeners run later.
    call_deferred("emit_signal", p_signal);
}

void CameraFeed::_replace_texture(CameraServer::FeedImage p_image, const Ref<Image> &p_from) {
    RenderingServer *rs = RenderingServer::get_singleton();
    // The RID stored in texture[], which get_texture hands out, stays the same while its contents
    // become the new image.
    const RID new_texture = rs->texture_2d_create(p_from);
    rs->texture_replace(texture[p_image], new_texture);
}

void CameraFeed::set_rgb_image(const Ref<Image> &p_rgb_img) {
    ERR_FAIL_COND(p_rgb_img.is_null());
    if (!active) {
        return;
    }
    ERR_FAIL_NULL(RenderingServer::get_singleton());
    const int new_width = p_rgb_img->get_width();
    const int new_height = p_rgb_img->get_height();
    // Going from 640x480 to 1280x720 counts as a size change and builds a new texture; a frame of
    // the same size reuses the texture and updates layer 0.
    const bool size_changed = base_width != new_width || base_height != new_height;

    // A frame of a different datatype announces a format change even at the same size.
    if (datatype != FEED_RGB || size_changed) {
        _emit_deferred(format_changed_signal_name);
    }
    if (size_changed) {
        base_width = new_width;
        base_height = new_height;
        _replace_texture(CameraServer::FEED_RGBA_IMAGE, p_rgb_img);
    } else {
        RenderingServer::get_singleton()->texture_2d_update(texture[CameraServer::FEED_RGBA_IMAGE], p_rgb_img, 0);
    }

    datatype = FEED_RGB;
    _emit_deferred(frame_changed_signal_name);
}

void CameraFeed::set_ycbcr_image(const Ref<Image> &p_ycbcr_img) {
    ERR_FAIL_COND(p_ycbcr_img.is_null());
    if (!active) {
        return;
    }
    ERR_FAIL_NULL(RenderingServer::get_singleton());
    const int new_width = p_ycbcr_img->get_width();
    const int new_height = p_ycbcr_img->get_height();
    const bool size_changed = base_width != new_width || base_height != new_height;

    if (datatype != FEED_YCBCR || size_changed) {
        _emit_deferred(format_changed_signal_name);
    }
    if (size_changed) {
        base_width = new_width;
        base_height = new_height;
        _replace_texture(CameraServer::FEED_YCBCR_IMAGE, p_ycbcr_img);
    } else {
        RenderingServer::get_singleton()->texture_2d_update(texture[CameraServer::FEED_YCBCR_IMAGE], p_ycbcr_img, 0);
    }

    datatype = FEED_YCBCR;
    _emit_deferred(frame_changed_signal_name);
}

void CameraFeed::set_ycbcr_images(const Ref<Image> &p_y_img, const Ref<Image> &p_cbcr_img) {
    ERR_FAIL_COND(p_y_img.is_null());
    ERR_FAIL_COND(p_cbcr_img.is_null());
    if (!active) {
        return;
    }
    ERR_FAIL_NULL(RenderingServer::get_singleton());
    // The CbCr plane's size follows from the Y plane's; only Y is compared.
    const int new_y_width = p_y_img->get_width();
    const int new_y_height = p_y_img->get_height();
    const bool size_changed = base_width != new_y_width || base_height != new_y_height;

    if (datatype != FEED_YCBCR_SEP || size_changed) {
        _emit_deferred(format_changed_signal_name);
    }
    // Both planes are rebuilt together when the Y size changes.
    if (size_changed) {
        base_width = new_y_width;
        base_height = new_y_height;
        _replace_texture(CameraServer::FEED_Y_IMAGE, p_y_img);
        _replace_texture(CameraServer::FEED_CBCR_IMAGE, p_cbcr_img);
    } else {
        RenderingServer::get_singleton()->texture_2d_update(texture[CameraServer::FEED_Y_IMAGE], p_y_img, 0);
        RenderingServer::get_singleton()->texture_2d_update(texture[CameraServer::FEED_CBCR_IMAGE], p_cbcr_img, 0);
    }

    datatype = FEED_YCBCR_SEP;
    _emit_deferred(frame_changed_signal_name);
}

void CameraFeed::set_external(int p_width, int p_height) {
    // External frames carry no pixels; only the size and datatype are tracked.
    const bool size_changed = base_width != p_width || base_height != p_height;
    if (datatype != FEED_EXTERNAL || size_changed) {
        _emit_deferred(format_changed_signal_name);
    }
    // An unchanged size leaves the external texture as it is, yet frame_changed is still queued
    // below.
    if (size_changed) {
        // The server is needed only when a texture is built, so only this path checks for it.
        ERR_FAIL_NULL(RenderingServer::get_singleton());
        base_width = p_width;
        base_height = p_height;
        RenderingServer *rs = RenderingServer::get_singleton();
        const RID new_texture = rs->texture_external_create(p_width, p_height, 0);
        rs->texture_replace(texture[CameraServer::FEED_RGBA_IMAGE], new_texture);
    }

    datatype = FEED_EXTERNAL;
    _emit_deferred(frame_changed_signal_name);
}

// The base feed offers no formats: selecting one fails and the list is empty.
bool CameraFeed::set_format(int p_index, const Dictionary &p_parameters) {
    return false;
}

Array CameraFeed::get_formats() const {
    return Array();
}

CameraFeed::FeedFormat CameraFeed::get_format() const {
    return FeedFormat();
}

bool CameraFeed::activate_feed() {
    // The value stays true unless a script hook sets it, so a missing hook counts as success.
    bool ret = true;
    _zyvirtual__activate_feed_call(ret);
    return ret;
}

void CameraFeed::deactivate_feed() {
    _zyvirtual__deactivate_feed_call();
}

CameraFeed::CameraFeed() {
    CameraServer *server = CameraServer::get_singleton();
    // Feeds are made by the camera server's platform code; without a server
    // there is nothing to number them against.
    id = server ? server->get_free_id() : 0;
    // Without a server the id is 0, the error is reported, and the signal names and textures are
    // left unset.
    ERR_FAIL_NULL(server);

    format_changed_signal_name = StringName("format_changed");
    frame_changed_signal_name = StringName("frame_changed");

    RenderingServer *rs = RenderingServer::get_singleton();
    if (rs) {
        // The placeholders give the RGBA and CbCr slots valid RIDs before any frame arrives, so
        // later replacement and the destructor have something to act on.
        texture[CameraServer::FEED_RGBA_IMAGE] = rs->texture_2d_placeholder_create();
        texture[CameraServer::FEED_CBCR_IMAGE] = rs->texture_2d_placeholder_create();
    }
}

CameraFeed::~CameraFeed() {
    ERR_FAIL_NULL(RenderingServer::get_singleton());
    // Frees the two textures that the constructor created.
    RenderingServer::get_singleton()->free(texture[CameraServer::FEED_RGBA_IMAGE]);
    RenderingServer::get_singleton()->free(texture[CameraServer::FEED_CBCR_IMAGE]);
}
