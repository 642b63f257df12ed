/*
 * Implements the RenderingServer members that need no renderer: the singleton pointer, boot image
 * and splash placement, driver queries forwarded to the OS singleton, a three-step instance
 * constructor, and the mapping from global shader parameter types to shader language types. The
 * splash helpers in the unnamed namespace turn an image size and a window size into a screen
 * rectangle for each stretch mode. set_boot_image feeds its choice of mode into
 * set_boot_image_with_stretch.
 */
#include "servers/rendering_server.h"

#include "core/os/os.h"

// Set by the constructor and cleared by the destructor; destroying any server sets it back to
// null.
RenderingServer *RenderingServer::singleton = nullptr;

RenderingServer::RenderingServer() {
    singleton = this;
}

RenderingServer::~RenderingServer() {
    singleton = nullptr;
}

// Only two stretch modes are reachable from here: p_scale true keeps the aspect (KEEP), and false
// draws at natural size (DISABLED).
void RenderingServer::set_boot_image(const Ref<Image> &p_image, const Color &p_color, bool p_scale, bool p_use_filter) {
    set_boot_image_with_stretch(p_image, p_color, p_scale ? SPLASH_STRETCH_MODE_KEEP : SPLASH_STRETCH_MODE_DISABLED,
                                p_use_filter);
}

RenderingDevice *RenderingServer::get_rendering_device() const {
    // No renderer runs on a rendering device yet.
    return nullptr;
}

RenderingDevice *RenderingServer::create_local_rendering_device() const {
    // Without a main rendering device there is nothing to create a local one from.
    return nullptr;
}

Object *RenderingServer::_get_rendering_device_bind() const {
    return nullptr;
}

Object *RenderingServer::_create_local_rendering_device_bind() const {
    return nullptr;
}

String RenderingServer::get_current_rendering_driver_name() const {
    return OS::get_singleton()->get_current_rendering_driver_name();
}

String RenderingServer::get_current_rendering_method() const {
    return OS::get_singleton()->get_current_rendering_method();
}

// Built from three virtual operations, so the concrete server's versions do the work; the base is
// attached before the scenario.
RID RenderingServer::instance_create2(RID p_base, RID p_scenario) {
    RID instance = instance_create();
    instance_set_base(instance, p_base);
    instance_set_scenario(instance, p_scenario);
    return instance;
}

namespace {

// The image scaled to the window's width, centred vertically. Products come before the quotient.
Rect2 splash_fit_width(const Vector2 &p_image, const Vector2 &p_window) {
    // For a 200x100 image in an 800x800 window: height is 100*800/200 = 400 and the top is
    // (800-400)/2 = 200, giving (0, 200, 800, 400).
    const float height = p_image.y * p_window.x / p_image.x;
    return Rect2(0.0f, (p_window.y - height) * 0.5f, p_window.x, height);
}

// The image scaled to the window's height, centred horizontally.
Rect2 splash_fit_height(const Vector2 &p_image, const Vector2 &p_window) {
    // For a 200x100 image in a 1000x400 window: width is 200*400/100 = 800 and the left edge is
    // (1000-800)/2 = 100.
    const float width = p_image.x * p_window.y / p_image.y;
    return Rect2((p_window.x - width) * 0.5f, 0.0f, width, p_window.y);
}

} // namespace

Rect2 RenderingServer::get_splash_stretched_screen_rect(const Vector2 &p_image_size, const Vector2 &p_window_size,
                                                        SplashStretchMode p_stretch_mode) {
    switch (p_stretch_mode) {
        case SPLASH_STRETCH_MODE_DISABLED:
            // Natural size, centred, with the origin floored to a whole pixel: a 200x100 image in
            // an 801x600 window starts at (300, 250), since 300.5 floors to 300.
            return Rect2(((p_window_size - p_image_size) * 0.5f).floor(), p_image_size);
        case SPLASH_STRETCH_MODE_KEEP:
            // The window's own sides are compared, not the aspects: a square window fits to width.
            return p_window_size.x > p_window_size.y ? splash_fit_height(p_image_size, p_window_size)
                                                     : splash_fit_width(p_image_size, p_window_size);
        case SPLASH_STRETCH_MODE_KEEP_WIDTH:
            return splash_fit_width(p_image_size, p_window_size);
        case SPLASH_STRETCH_MODE_KEEP_HEIGHT:
            return splash_fit_height(p_image_size, p_window_size);
        // Fits the side that makes the image overflow the other. A 1920x1080 window (aspect 1.78)
        // over a 100x100 image (aspect 1) fits width, so height is 1920 and top is -420. Equal
        // aspects fit height.
        case SPLASH_STRETCH_MODE_COVER: {
            const double window_aspect = double(p_window_size.x) / double(p_window_size.y);
            // The image quotient is rounded to float before widening, while the window quotient is
            // taken in double.
            const double image_aspect = double(float(p_image_size.x / p_image_size.y));
            return window_aspect > image_aspect ? splash_fit_width(p_image_size, p_window_size)
                                                : splash_fit_height(p_image_size, p_window_size);
        }
        case SPLASH_STRETCH_MODE_IGNORE:
            return Rect2(Vector2(), p_window_size);
    }
    // Reached only for a value outside the enum; the result is an empty rectangle at the origin.
    return Rect2();
}

ShaderLanguage::DataType
RenderingServer::global_shader_uniform_type_get_shader_datatype(GlobalShaderParameterType p_type) {
    // Indexed by GlobalShaderParameterType, giving the shader type each parameter is sent as:
    // RECT2I becomes IVEC4, COLOR and RECT2 become VEC4, TRANSFORM_2D becomes MAT3 and TRANSFORM
    // becomes MAT4.
    static const ShaderLanguage::DataType shader_types[] = {
        ShaderLanguage::TYPE_BOOL,       ShaderLanguage::TYPE_BVEC2,
        ShaderLanguage::TYPE_BVEC3,      ShaderLanguage::TYPE_BVEC4,
        ShaderLanguage::TYPE_INT,        ShaderLanguage::TYPE_IVEC2,
        ShaderLanguage::TYPE_IVEC3,      ShaderLanguage::TYPE_IVEC4,
        ShaderLanguage::TYPE_IVEC4,      ShaderLanguage::TYPE_UINT,
        ShaderLanguage::TYPE_UVEC2,      ShaderLanguage::TYPE_UVEC3,
        ShaderLanguage::TYPE_UVEC4,      ShaderLanguage::TYPE_FLOAT,
        ShaderLanguage::TYPE_VEC2,       ShaderLanguage::TYPE_VEC3,
        ShaderLanguage::TYPE_VEC4,       ShaderLanguage::TYPE_VEC4,
        ShaderLanguage::TYPE_VEC4,       ShaderLanguage::TYPE_MAT2,
        ShaderLanguage::TYPE_MAT3,       ShaderLanguage::TYPE_MAT4,
        ShaderLanguage::TYPE_MAT3,       ShaderLanguage::TYPE_MAT4,
        ShaderLanguage::TYPE_SAMPLER2D,  ShaderLanguage::TYPE_SAMPLER2DARRAY,
        ShaderLanguage::TYPE_SAMPLER3D,  ShaderLanguage::TYPE_SAMPLERCUBE,
        ShaderLanguage::TYPE_SAMPLEREXT,
    };
    // Catches a table whose length differs from the enum, but not entries listed in the wrong
    // order.
    static_assert(sizeof(shader_types) / sizeof(shader_types[0]) == GLOBAL_VAR_TYPE_MAX);
    // Negative and too-large values give TYPE_MAX instead of indexing the table.
    if (p_type < 0 || p_type >= GLOBAL_VAR_TYPE_MAX) {
        return ShaderLanguage::TYPE_MAX;
    }
    return shader_types[p_type];
}
