// Older signatures of RenderingServer operations, kept so that extensions built against them still find
// a method by name and signature hash.

#include "servers/rendering_server.h"

#include "core/object/class_db.h"

// Keeps the older five-argument form, which lacks the final bool, by forwarding to the current
// operation with that bool set to false.
void RenderingServer::_multimesh_allocate_data_bind_compat_99455(RID p_multimesh, int p_instances,
                                                                 MultimeshTransformFormat p_transform_format,
                                                                 bool p_use_colors, bool p_use_custom_data) {
    // The sixth argument is the trailing bool added in the current signature; passing false keeps
    // old callers on the old behavior.
    multimesh_allocate_data(p_multimesh, p_instances, p_transform_format, p_use_colors, p_use_custom_data, false);
}

// Keeps the older fog form, which has no fog mode parameter; old callers always get exponential
// fog.
void RenderingServer::_environment_set_fog_bind_compat_84792(RID p_env, bool p_enable, const Color &p_light_color,
                                                             float p_light_energy, float p_sun_scatter, float p_density,
                                                             float p_height, float p_height_density,
                                                             float p_aerial_perspective, float p_sky_affect) {
    environment_set_fog(p_env, p_enable, p_light_color, p_light_energy, p_sun_scatter, p_density, p_height,
                        p_height_density, p_aerial_perspective, p_sky_affect, ENV_FOG_MODE_EXPONENTIAL);
}

// This and the next two wrappers cover the older forms of the canvas drawing calls, which lack the
// trailing bool; each one passes false for it.
void RenderingServer::_canvas_item_add_multiline_bind_compat_84523(RID p_item, const Vector<Vector2> &p_points,
                                                                   const Vector<Color> &p_colors, float p_width) {
    canvas_item_add_multiline(p_item, p_points, p_colors, p_width, false);
}

void RenderingServer::_canvas_item_add_rect_bind_compat_84523(RID p_item, const Rect2 &p_rect, const Color &p_color) {
    canvas_item_add_rect(p_item, p_rect, p_color, false);
}

void RenderingServer::_canvas_item_add_circle_bind_compat_84523(RID p_item, const Vector2 &p_pos, float p_radius,
                                                                const Color &p_color) {
    canvas_item_add_circle(p_item, p_pos, p_radius, p_color, false);
}

// The two retired operations do nothing; each warns on its first call only.
void RenderingServer::_instance_set_interpolated_bind_compat_104269(RID, bool) {
    WARN_PRINT_ONCE("instance_set_interpolated() is deprecated.");
}

void RenderingServer::_instance_reset_physics_interpolation_bind_compat_104269(RID) {
    WARN_PRINT_ONCE("instance_reset_physics_interpolation() is deprecated.");
}

// Each call registers an old signature under the current method's name, so extensions that look a
// method up by name and signature hash still find a match. The DEFVAL arguments give defaults to
// the wrapper's last parameters, counted from the right.
void RenderingServer::_bind_compatibility_methods() {
    // The two defaults apply to p_use_colors and p_use_custom_data, so an old caller may leave out
    // both.
    ClassDB::bind_compatibility_method("multimesh_allocate_data",
                                       &RenderingServer::_multimesh_allocate_data_bind_compat_99455, DEFVAL(false),
                                       DEFVAL(false));
    // No defaults are given, so an old caller must pass all ten arguments.
    ClassDB::bind_compatibility_method("environment_set_fog", &RenderingServer::_environment_set_fog_bind_compat_84792);
    // A width of -1.0 is the default for p_width when an old caller leaves it out.
    ClassDB::bind_compatibility_method("canvas_item_add_multiline",
                                       &RenderingServer::_canvas_item_add_multiline_bind_compat_84523, DEFVAL(-1.0));
    ClassDB::bind_compatibility_method("canvas_item_add_rect",
                                       &RenderingServer::_canvas_item_add_rect_bind_compat_84523);
    ClassDB::bind_compatibility_method("canvas_item_add_circle",
                                       &RenderingServer::_canvas_item_add_circle_bind_compat_84523);
    // The two retired operations stay bound only so that old callers still resolve; they do
    // nothing except warn.
    ClassDB::bind_compatibility_method("instance_set_interpolated",
                                       &RenderingServer::_instance_set_interpolated_bind_compat_104269);
    ClassDB::bind_compatibility_method("instance_reset_physics_interpolation",
                                       &RenderingServer::_instance_reset_physics_interpolation_bind_compat_104269);
}
