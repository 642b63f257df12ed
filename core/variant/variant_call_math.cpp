/*
 * Exposes methods of the vector, rectangle, plane, quaternion and colour value types to the
 * variant call system by name. Each register_*_methods function passes a method pointer either to
 * math_register, which binds a const method called on a value of the type, or to
 * math_register_static, which binds a function called without one. Both hand the resulting info to
 * register_builtin_method under the Variant type that VariantTypeOf gives for Base, together with
 * any default argument values. A few templates stand in where the return or argument type must
 * change. register_math_builtin_methods calls the groups one after another, and
 * _register_math_type_methods only forwards to it.
 */
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_call_binding.h"

// The methods of the vector, rectangle, plane, quaternion and colour types.
// Each one is an operation of the math type itself; the few adapters below
// only turn enumerations and unsigned 64-bit packings into script integers.

namespace {

// Axis enumerations reach scripts as plain integers.
template <typename T>
int64_t math_method_min_axis_index(const T &p_self) {
    // Because p_self is a const reference to the value type, ConstMethod can bind this free
    // function the way it binds a member. A single template serves all six vector types.
    return int64_t(p_self.min_axis_index());
}
template <typename T>
int64_t math_method_max_axis_index(const T &p_self) {
    // Same shape as the minimum adapter. Only the member it calls differs.
    return int64_t(p_self.max_axis_index());
}

// The order is the low 32 bits of the script integer, not range-checked here:
// the rotation reports an order it does not know.
Vector3 math_method_quaternion_get_euler(const Quaternion &p_self, int64_t p_order) {
    // For example, a script integer of 4294967297 (2^32 + 1) keeps its low 32 bits and reaches
    // get_euler as 1.
    return p_self.get_euler(EulerOrder(int32_t(p_order)));
}

// A 64-bit packing keeps its bits: a set top bit reads as a negative int.
template <uint64_t (Color::*PACK)() const>
int64_t math_method_color_packed64(const Color &p_self) {
    // PACK is a Color member returning uint64_t, fixed at compile time, so the three 64-bit
    // packings share this one body. For example, a packing with all 64 bits set returns -1.
    return int64_t((p_self.*PACK)());
}

// A const method of the value type Base.
template <auto F, typename Base>
void math_register(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
    // F must be callable on a const Base. The adapters above therefore take const references. The
    // name becomes a StringName once, here at registration.
    register_builtin_method(VariantTypeOf<Base>::value, StringName(p_name),
                            builtin_binding::ConstMethod<F, Base>::make_info(p_defaults));
}

// A method of the type that takes no value.
template <auto F, typename Base>
void math_register_static(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
    // Base only selects the Variant type the method is registered under. StaticMethod is built
    // from F alone, so F must not need a Base value.
    register_builtin_method(VariantTypeOf<Base>::value, StringName(p_name),
                            builtin_binding::StaticMethod<F>::make_info(p_defaults));
}

// Within a type, methods are registered in the order listed. That order is the order of the type's
// method list.
void register_vector2_methods() {
    math_register<&Vector2::angle, Vector2>("angle");
    math_register<&Vector2::angle_to, Vector2>("angle_to");
    math_register<&Vector2::angle_to_point, Vector2>("angle_to_point");
    math_register<&Vector2::direction_to, Vector2>("direction_to");
    math_register<&Vector2::distance_to, Vector2>("distance_to");
    math_register<&Vector2::distance_squared_to, Vector2>("distance_squared_to");
    math_register<&Vector2::length, Vector2>("length");
    math_register<&Vector2::length_squared, Vector2>("length_squared");
    // limit_length gets the single default value 1.0. The other Vector2 methods here pass an empty
    // defaults vector.
    math_register<&Vector2::limit_length, Vector2>("limit_length", make_variant_vector(1.0));
    math_register<&Vector2::normalized, Vector2>("normalized");
    math_register<&Vector2::is_normalized, Vector2>("is_normalized");
    math_register<&Vector2::is_equal_approx, Vector2>("is_equal_approx");
    math_register<&Vector2::is_zero_approx, Vector2>("is_zero_approx");
    math_register<&Vector2::is_finite, Vector2>("is_finite");
    math_register<&Vector2::posmod, Vector2>("posmod");
    math_register<&Vector2::posmodv, Vector2>("posmodv");
    math_register<&Vector2::project, Vector2>("project");
    math_register<&Vector2::lerp, Vector2>("lerp");
    math_register<&Vector2::slerp, Vector2>("slerp");
    math_register<&Vector2::cubic_interpolate, Vector2>("cubic_interpolate");
    math_register<&Vector2::cubic_interpolate_in_time, Vector2>("cubic_interpolate_in_time");
    math_register<&Vector2::bezier_interpolate, Vector2>("bezier_interpolate");
    math_register<&Vector2::bezier_derivative, Vector2>("bezier_derivative");
    // The axis index methods go through the adapter instantiations for Vector2, not the members,
    // so they return int64_t.
    math_register<&math_method_max_axis_index<Vector2>, Vector2>("max_axis_index");
    math_register<&math_method_min_axis_index<Vector2>, Vector2>("min_axis_index");
    math_register<&Vector2::move_toward, Vector2>("move_toward");
    math_register<&Vector2::rotated, Vector2>("rotated");
    math_register<&Vector2::orthogonal, Vector2>("orthogonal");
    math_register<&Vector2::floor, Vector2>("floor");
    math_register<&Vector2::ceil, Vector2>("ceil");
    math_register<&Vector2::round, Vector2>("round");
    math_register<&Vector2::aspect, Vector2>("aspect");
    math_register<&Vector2::dot, Vector2>("dot");
    math_register<&Vector2::slide, Vector2>("slide");
    math_register<&Vector2::bounce, Vector2>("bounce");
    math_register<&Vector2::reflect, Vector2>("reflect");
    math_register<&Vector2::cross, Vector2>("cross");
    math_register<&Vector2::abs, Vector2>("abs");
    math_register<&Vector2::sign, Vector2>("sign");
    math_register<&Vector2::clamp, Vector2>("clamp");
    math_register<&Vector2::clampf, Vector2>("clampf");
    math_register<&Vector2::snapped, Vector2>("snapped");
    math_register<&Vector2::snappedf, Vector2>("snappedf");
    math_register<&Vector2::min, Vector2>("min");
    math_register<&Vector2::minf, Vector2>("minf");
    math_register<&Vector2::max, Vector2>("max");
    math_register<&Vector2::maxf, Vector2>("maxf");
    // from_angle is registered as static, so it is called on the type without a Vector2 value.
    math_register_static<&Vector2::from_angle, Vector2>("from_angle");
}

// Vector2i has a smaller set than Vector2. It has clampi, snappedi, mini and maxi where the float
// vectors have clampf, snappedf, minf and maxf, and it has no interpolation, normalisation or
// approximate comparison methods.
void register_vector2i_methods() {
    math_register<&Vector2i::aspect, Vector2i>("aspect");
    math_register<&math_method_max_axis_index<Vector2i>, Vector2i>("max_axis_index");
    math_register<&math_method_min_axis_index<Vector2i>, Vector2i>("min_axis_index");
    math_register<&Vector2i::distance_to, Vector2i>("distance_to");
    math_register<&Vector2i::distance_squared_to, Vector2i>("distance_squared_to");
    math_register<&Vector2i::length, Vector2i>("length");
    math_register<&Vector2i::length_squared, Vector2i>("length_squared");
    math_register<&Vector2i::sign, Vector2i>("sign");
    math_register<&Vector2i::abs, Vector2i>("abs");
    math_register<&Vector2i::clamp, Vector2i>("clamp");
    math_register<&Vector2i::clampi, Vector2i>("clampi");
    math_register<&Vector2i::snapped, Vector2i>("snapped");
    math_register<&Vector2i::snappedi, Vector2i>("snappedi");
    math_register<&Vector2i::min, Vector2i>("min");
    math_register<&Vector2i::mini, Vector2i>("mini");
    math_register<&Vector2i::max, Vector2i>("max");
    math_register<&Vector2i::maxi, Vector2i>("maxi");
}

// Rect2 methods. The script names match the member names except grow_side, which is bound to
// grow_side_bind.
void register_rect2_methods() {
    math_register<&Rect2::get_center, Rect2>("get_center");
    math_register<&Rect2::get_area, Rect2>("get_area");
    math_register<&Rect2::has_area, Rect2>("has_area");
    math_register<&Rect2::has_point, Rect2>("has_point");
    math_register<&Rect2::is_equal_approx, Rect2>("is_equal_approx");
    math_register<&Rect2::is_finite, Rect2>("is_finite");
    // intersects gets one default value, false. The Rect2i intersects below registers with no
    // defaults.
    math_register<&Rect2::intersects, Rect2>("intersects", make_variant_vector(false));
    math_register<&Rect2::encloses, Rect2>("encloses");
    math_register<&Rect2::intersection, Rect2>("intersection");
    math_register<&Rect2::merge, Rect2>("merge");
    math_register<&Rect2::expand, Rect2>("expand");
    math_register<&Rect2::get_support, Rect2>("get_support");
    math_register<&Rect2::grow, Rect2>("grow");
    // The script name grow_side is served by the member grow_side_bind, so renaming either side
    // means updating this line.
    math_register<&Rect2::grow_side_bind, Rect2>("grow_side");
    math_register<&Rect2::grow_individual, Rect2>("grow_individual");
    math_register<&Rect2::abs, Rect2>("abs");
}

// Rect2i has no is_equal_approx, is_finite or get_support entry, unlike Rect2. Otherwise it lists
// the same names in the same order.
void register_rect2i_methods() {
    math_register<&Rect2i::get_center, Rect2i>("get_center");
    math_register<&Rect2i::get_area, Rect2i>("get_area");
    math_register<&Rect2i::has_area, Rect2i>("has_area");
    math_register<&Rect2i::has_point, Rect2i>("has_point");
    math_register<&Rect2i::intersects, Rect2i>("intersects");
    math_register<&Rect2i::encloses, Rect2i>("encloses");
    math_register<&Rect2i::intersection, Rect2i>("intersection");
    math_register<&Rect2i::merge, Rect2i>("merge");
    math_register<&Rect2i::expand, Rect2i>("expand");
    math_register<&Rect2i::grow, Rect2i>("grow");
    math_register<&Rect2i::grow_side_bind, Rect2i>("grow_side");
    math_register<&Rect2i::grow_individual, Rect2i>("grow_individual");
    math_register<&Rect2i::abs, Rect2i>("abs");
}

// Vector3 methods. The axis index pair comes first here, while Vector2 registers it after the
// interpolation methods, so the two method lists are not in matching order.
void register_vector3_methods() {
    math_register<&math_method_min_axis_index<Vector3>, Vector3>("min_axis_index");
    math_register<&math_method_max_axis_index<Vector3>, Vector3>("max_axis_index");
    math_register<&Vector3::angle_to, Vector3>("angle_to");
    math_register<&Vector3::signed_angle_to, Vector3>("signed_angle_to");
    math_register<&Vector3::direction_to, Vector3>("direction_to");
    math_register<&Vector3::distance_to, Vector3>("distance_to");
    math_register<&Vector3::distance_squared_to, Vector3>("distance_squared_to");
    math_register<&Vector3::length, Vector3>("length");
    math_register<&Vector3::length_squared, Vector3>("length_squared");
    // The same single default 1.0 as the Vector2 limit_length.
    math_register<&Vector3::limit_length, Vector3>("limit_length", make_variant_vector(1.0));
    math_register<&Vector3::normalized, Vector3>("normalized");
    math_register<&Vector3::is_normalized, Vector3>("is_normalized");
    math_register<&Vector3::is_equal_approx, Vector3>("is_equal_approx");
    math_register<&Vector3::is_zero_approx, Vector3>("is_zero_approx");
    math_register<&Vector3::is_finite, Vector3>("is_finite");
    math_register<&Vector3::inverse, Vector3>("inverse");
    math_register<&Vector3::clamp, Vector3>("clamp");
    math_register<&Vector3::clampf, Vector3>("clampf");
    math_register<&Vector3::snapped, Vector3>("snapped");
    math_register<&Vector3::snappedf, Vector3>("snappedf");
    math_register<&Vector3::rotated, Vector3>("rotated");
    math_register<&Vector3::lerp, Vector3>("lerp");
    math_register<&Vector3::slerp, Vector3>("slerp");
    math_register<&Vector3::cubic_interpolate, Vector3>("cubic_interpolate");
    math_register<&Vector3::cubic_interpolate_in_time, Vector3>("cubic_interpolate_in_time");
    math_register<&Vector3::bezier_interpolate, Vector3>("bezier_interpolate");
    math_register<&Vector3::bezier_derivative, Vector3>("bezier_derivative");
    math_register<&Vector3::move_toward, Vector3>("move_toward");
    math_register<&Vector3::dot, Vector3>("dot");
    math_register<&Vector3::cross, Vector3>("cross");
    math_register<&Vector3::outer, Vector3>("outer");
    math_register<&Vector3::abs, Vector3>("abs");
    math_register<&Vector3::floor, Vector3>("floor");
    math_register<&Vector3::ceil, Vector3>("ceil");
    math_register<&Vector3::round, Vector3>("round");
    math_register<&Vector3::posmod, Vector3>("posmod");
    math_register<&Vector3::posmodv, Vector3>("posmodv");
    math_register<&Vector3::project, Vector3>("project");
    math_register<&Vector3::slide, Vector3>("slide");
    math_register<&Vector3::bounce, Vector3>("bounce");
    math_register<&Vector3::reflect, Vector3>("reflect");
    math_register<&Vector3::sign, Vector3>("sign");
    // octahedron_encode is called on a Vector3 value, while octahedron_decode at the end of this
    // group is static and takes no Vector3.
    math_register<&Vector3::octahedron_encode, Vector3>("octahedron_encode");
    math_register<&Vector3::min, Vector3>("min");
    math_register<&Vector3::minf, Vector3>("minf");
    math_register<&Vector3::max, Vector3>("max");
    math_register<&Vector3::maxf, Vector3>("maxf");
    math_register_static<&Vector3::octahedron_decode, Vector3>("octahedron_decode");
}

// Vector3i mirrors Vector2i, with the axis index adapters first and the integer-suffixed clampi,
// snappedi, mini and maxi.
void register_vector3i_methods() {
    math_register<&math_method_min_axis_index<Vector3i>, Vector3i>("min_axis_index");
    math_register<&math_method_max_axis_index<Vector3i>, Vector3i>("max_axis_index");
    math_register<&Vector3i::distance_to, Vector3i>("distance_to");
    math_register<&Vector3i::distance_squared_to, Vector3i>("distance_squared_to");
    math_register<&Vector3i::length, Vector3i>("length");
    math_register<&Vector3i::length_squared, Vector3i>("length_squared");
    math_register<&Vector3i::sign, Vector3i>("sign");
    math_register<&Vector3i::abs, Vector3i>("abs");
    math_register<&Vector3i::clamp, Vector3i>("clamp");
    math_register<&Vector3i::clampi, Vector3i>("clampi");
    math_register<&Vector3i::snapped, Vector3i>("snapped");
    math_register<&Vector3i::snappedi, Vector3i>("snappedi");
    math_register<&Vector3i::min, Vector3i>("min");
    math_register<&Vector3i::mini, Vector3i>("mini");
    math_register<&Vector3i::max, Vector3i>("max");
    math_register<&Vector3i::maxi, Vector3i>("maxi");
}

// Vector4 has no angle, rotation, cross product, slerp or bezier entries. Its lerp and cubic
// interpolation methods are bound like those of the smaller vectors.
void register_vector4_methods() {
    math_register<&math_method_min_axis_index<Vector4>, Vector4>("min_axis_index");
    math_register<&math_method_max_axis_index<Vector4>, Vector4>("max_axis_index");
    math_register<&Vector4::length, Vector4>("length");
    math_register<&Vector4::length_squared, Vector4>("length_squared");
    math_register<&Vector4::abs, Vector4>("abs");
    math_register<&Vector4::sign, Vector4>("sign");
    math_register<&Vector4::floor, Vector4>("floor");
    math_register<&Vector4::ceil, Vector4>("ceil");
    math_register<&Vector4::round, Vector4>("round");
    math_register<&Vector4::lerp, Vector4>("lerp");
    math_register<&Vector4::cubic_interpolate, Vector4>("cubic_interpolate");
    math_register<&Vector4::cubic_interpolate_in_time, Vector4>("cubic_interpolate_in_time");
    math_register<&Vector4::posmod, Vector4>("posmod");
    math_register<&Vector4::posmodv, Vector4>("posmodv");
    math_register<&Vector4::snapped, Vector4>("snapped");
    math_register<&Vector4::snappedf, Vector4>("snappedf");
    math_register<&Vector4::clamp, Vector4>("clamp");
    math_register<&Vector4::clampf, Vector4>("clampf");
    math_register<&Vector4::normalized, Vector4>("normalized");
    math_register<&Vector4::is_normalized, Vector4>("is_normalized");
    math_register<&Vector4::direction_to, Vector4>("direction_to");
    math_register<&Vector4::distance_to, Vector4>("distance_to");
    math_register<&Vector4::distance_squared_to, Vector4>("distance_squared_to");
    math_register<&Vector4::dot, Vector4>("dot");
    math_register<&Vector4::inverse, Vector4>("inverse");
    math_register<&Vector4::is_equal_approx, Vector4>("is_equal_approx");
    math_register<&Vector4::is_zero_approx, Vector4>("is_zero_approx");
    math_register<&Vector4::is_finite, Vector4>("is_finite");
    math_register<&Vector4::min, Vector4>("min");
    math_register<&Vector4::minf, Vector4>("minf");
    math_register<&Vector4::max, Vector4>("max");
    math_register<&Vector4::maxf, Vector4>("maxf");
}

// Vector4i lists distance_to and distance_squared_to last, unlike Vector2i and Vector3i, where
// they follow the axis index methods.
void register_vector4i_methods() {
    math_register<&math_method_min_axis_index<Vector4i>, Vector4i>("min_axis_index");
    math_register<&math_method_max_axis_index<Vector4i>, Vector4i>("max_axis_index");
    math_register<&Vector4i::length, Vector4i>("length");
    math_register<&Vector4i::length_squared, Vector4i>("length_squared");
    math_register<&Vector4i::sign, Vector4i>("sign");
    math_register<&Vector4i::abs, Vector4i>("abs");
    math_register<&Vector4i::clamp, Vector4i>("clamp");
    math_register<&Vector4i::clampi, Vector4i>("clampi");
    math_register<&Vector4i::snapped, Vector4i>("snapped");
    math_register<&Vector4i::snappedi, Vector4i>("snappedi");
    math_register<&Vector4i::min, Vector4i>("min");
    math_register<&Vector4i::mini, Vector4i>("mini");
    math_register<&Vector4i::max, Vector4i>("max");
    math_register<&Vector4i::maxi, Vector4i>("maxi");
    math_register<&Vector4i::distance_to, Vector4i>("distance_to");
    math_register<&Vector4i::distance_squared_to, Vector4i>("distance_squared_to");
}

// Plane methods. intersect_3, intersects_ray and intersects_segment are served by members with a
// _bind suffix, so those script names differ from the member names.
void register_plane_methods() {
    math_register<&Plane::normalized, Plane>("normalized");
    math_register<&Plane::get_center, Plane>("get_center");
    math_register<&Plane::is_equal_approx, Plane>("is_equal_approx");
    math_register<&Plane::is_finite, Plane>("is_finite");
    math_register<&Plane::is_point_over, Plane>("is_point_over");
    math_register<&Plane::distance_to, Plane>("distance_to");
    // has_point gets one default value, CMP_EPSILON. It is the only Plane entry here with a
    // default.
    math_register<&Plane::has_point, Plane>("has_point", make_variant_vector(CMP_EPSILON));
    math_register<&Plane::project, Plane>("project");
    math_register<&Plane::intersect_3_bind, Plane>("intersect_3");
    math_register<&Plane::intersects_ray_bind, Plane>("intersects_ray");
    math_register<&Plane::intersects_segment_bind, Plane>("intersects_segment");
}

// Quaternion methods. All but from_euler are called on a Quaternion value.
void register_quaternion_methods() {
    math_register<&Quaternion::length, Quaternion>("length");
    math_register<&Quaternion::length_squared, Quaternion>("length_squared");
    math_register<&Quaternion::normalized, Quaternion>("normalized");
    math_register<&Quaternion::is_normalized, Quaternion>("is_normalized");
    math_register<&Quaternion::is_equal_approx, Quaternion>("is_equal_approx");
    math_register<&Quaternion::is_finite, Quaternion>("is_finite");
    math_register<&Quaternion::inverse, Quaternion>("inverse");
    math_register<&Quaternion::log, Quaternion>("log");
    math_register<&Quaternion::exp, Quaternion>("exp");
    math_register<&Quaternion::angle_to, Quaternion>("angle_to");
    math_register<&Quaternion::dot, Quaternion>("dot");
    math_register<&Quaternion::slerp, Quaternion>("slerp");
    math_register<&Quaternion::slerpni, Quaternion>("slerpni");
    math_register<&Quaternion::spherical_cubic_interpolate, Quaternion>("spherical_cubic_interpolate");
    math_register<&Quaternion::spherical_cubic_interpolate_in_time, Quaternion>("spherical_cubic_interpolate_in_time");
    // get_euler goes through the adapter so that the order can arrive as a script integer. Its
    // default is EulerOrder::YXZ stored as int64_t, which the adapter turns back into an
    // EulerOrder when the argument is omitted.
    math_register<&math_method_quaternion_get_euler, Quaternion>("get_euler",
                                                                 make_variant_vector(int64_t(EulerOrder::YXZ)));
    // from_euler is registered as static and is called without a Quaternion value.
    math_register_static<&Quaternion::from_euler, Quaternion>("from_euler");
    math_register<&Quaternion::get_axis, Quaternion>("get_axis");
    math_register<&Quaternion::get_angle, Quaternion>("get_angle");
}

// The 32-bit packings are bound to the Color members directly. The 64-bit ones go through
// math_method_color_packed64 so that they return int64_t.
void register_color_methods() {
    math_register<&Color::to_argb32, Color>("to_argb32");
    math_register<&Color::to_abgr32, Color>("to_abgr32");
    math_register<&Color::to_rgba32, Color>("to_rgba32");
    // Each 64-bit packing is its own instantiation of the adapter, chosen by the member pointer
    // passed as PACK.
    math_register<&math_method_color_packed64<&Color::to_argb64>, Color>("to_argb64");
    math_register<&math_method_color_packed64<&Color::to_abgr64>, Color>("to_abgr64");
    math_register<&math_method_color_packed64<&Color::to_rgba64>, Color>("to_rgba64");
    // to_html gets one default value, true.
    math_register<&Color::to_html, Color>("to_html", make_variant_vector(true));
    // clamp gets two defaults in order: Color(0, 0, 0, 0) for its first argument and Color(1, 1,
    // 1, 1) for its second.
    math_register<&Color::clamp, Color>("clamp", make_variant_vector(Color(0, 0, 0, 0), Color(1, 1, 1, 1)));
    math_register<&Color::inverted, Color>("inverted");
    math_register<&Color::lerp, Color>("lerp");
    math_register<&Color::lightened, Color>("lightened");
    math_register<&Color::darkened, Color>("darkened");
    math_register<&Color::blend, Color>("blend");
    math_register<&Color::get_luminance, Color>("get_luminance");
    math_register<&Color::srgb_to_linear, Color>("srgb_to_linear");
    math_register<&Color::linear_to_srgb, Color>("linear_to_srgb");
    math_register<&Color::is_equal_approx, Color>("is_equal_approx");
    // From here to the end of the group, every Color entry is static and is called on the type
    // without a Color value.
    math_register_static<&Color::hex, Color>("hex");
    math_register_static<&Color::hex64, Color>("hex64");
    math_register_static<&Color::html, Color>("html");
    math_register_static<&Color::html_is_valid, Color>("html_is_valid");
    math_register_static<&Color::from_string, Color>("from_string");
    // from_hsv and from_ok_hsl each get the default 1.0. from_rgba8 gets the integer default 255.
    math_register_static<&Color::from_hsv, Color>("from_hsv", make_variant_vector(1.0));
    math_register_static<&Color::from_ok_hsl, Color>("from_ok_hsl", make_variant_vector(1.0));
    math_register_static<&Color::from_rgbe9995, Color>("from_rgbe9995");
    math_register_static<&Color::from_rgba8, Color>("from_rgba8", make_variant_vector(255));
}

} // namespace

// Each group registers only under its own type, so the order of these calls affects only when each
// type is filled, not the order within any type's list.
void register_math_builtin_methods() {
    // The order is observable: it is the order of the method lists.
    register_vector2_methods();
    register_vector2i_methods();
    register_rect2_methods();
    register_rect2i_methods();
    register_vector3_methods();
    register_vector3i_methods();
    register_vector4_methods();
    register_vector4i_methods();
    register_plane_methods();
    register_quaternion_methods();
    register_color_methods();
}

// Forwards to register_math_builtin_methods with nothing else, so either entry point runs the same
// registration.
void _register_math_type_methods() {
    register_math_builtin_methods();
}
