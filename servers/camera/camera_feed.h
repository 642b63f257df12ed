#pragma once

#include "core/io/image.h"
#include "core/math/transform_2d.h"
#include "core/object/zy_virtual.h"
#include "core/variant/dictionary.h"
#include "servers/camera_server.h"

#include <atomic>

// One camera: its identity and the one or two rendering-server textures into
// which the platform's capture code pushes each frame. The textures keep
// their RIDs for the feed's whole life, so readers may hold them.
class CameraFeed : public RefCounted {
    ZYCLASS(CameraFeed, RefCounted);

public:
    enum FeedDataType {
        FEED_NOIMAGE,
        FEED_RGB,
        FEED_YCBCR,
        FEED_YCBCR_SEP,
        FEED_EXTERNAL,
    };

    enum FeedPosition {
        FEED_UNSPECIFIED,
        FEED_FRONT,
        FEED_BACK,
    };

    // What the platform's feeds report about their current capture format.
    struct FeedFormat {
        int width = 0;
        int height = 0;
        String format;
        int frame_numerator = 0;
        int frame_denominator = 0;
        uint32_t pixel_format = 0;
    };

private:
    int id;
    String name = "???";
    FeedDataType datatype = FEED_RGB;
    FeedPosition position = FEED_UNSPECIFIED;
    Transform2D transform = Transform2D(1.0, 0.0, 0.0, -1.0, 0.0, 1.0);
    // Read by the capture thread while the main thread may switch them.
    std::atomic<int> base_width{0};
    std::atomic<int> base_height{0};
    std::atomic<bool> active{false};
    RID texture[CameraServer::FEED_IMAGES];

    StringName format_changed_signal_name;
    StringName frame_changed_signal_name;

    // Queued on the calling thread's deferred-call queue: frames arrive on
    // the capture thread.
    void _emit_deferred(const StringName &p_signal);
    // Size changes replace the texture's contents and keep its RID.
    void _replace_texture(CameraServer::FeedImage p_image, const Ref<Image> &p_from);

protected:
    static void _bind_methods();

    ZYVIRTUAL_R(OPTIONAL, bool, _activate_feed)
    ZYVIRTUAL(OPTIONAL, _deactivate_feed)

public:
    int get_id() const { return id; }
    bool is_active() const { return active; }
    void set_active(bool p_is_active);

    String get_name() const { return name; }
    void set_name(const String &p_name) { name = p_name; }

    int get_base_width() const { return base_width; }
    int get_base_height() const { return base_height; }

    FeedPosition get_position() const { return position; }
    void set_position(FeedPosition p_position) { position = p_position; }

    Transform2D get_transform() const { return transform; }
    void set_transform(const Transform2D &p_transform) { transform = p_transform; }

    RID get_texture(CameraServer::FeedImage p_which);
    uint64_t get_texture_tex_id(CameraServer::FeedImage p_which);

    FeedDataType get_datatype() const { return datatype; }

    void set_rgb_image(const Ref<Image> &p_rgb_img);
    void set_ycbcr_image(const Ref<Image> &p_ycbcr_img);
    void set_ycbcr_images(const Ref<Image> &p_y_img, const Ref<Image> &p_cbcr_img);
    void set_external(int p_width, int p_height);

    virtual bool set_format(int p_index, const Dictionary &p_parameters);
    virtual Array get_formats() const;
    virtual FeedFormat get_format() const;

    virtual bool activate_feed();
    virtual void deactivate_feed();

    CameraFeed();
    ~CameraFeed() override;
};

VARIANT_ENUM_CAST(CameraFeed::FeedDataType);
VARIANT_ENUM_CAST(CameraFeed::FeedPosition);
