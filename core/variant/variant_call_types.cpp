/*
 * Registers the script-visible methods of ten built-in Variant types, each one pairing a name with
 * a C++ function through one of three helpers. bind_method wraps a member pointer, or a free
 * function that takes the receiver first; bind_static wraps a function that has no receiver;
 * bind_vararg wraps a body that takes the raw argument array and reports through a CallError. Each
 * register_*_methods function fills one or two types. register_other_builtin_methods is the only
 * function outside the anonymous namespace, and it runs all nine groups in a fixed order. Optional
 * defaults travel as a Vector<Variant> into the binding's make_info.
 */
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_call_binding.h"

#include <cmath>

// The methods of RID, NodePath, Callable, Signal, Transform2D, Basis, AABB,
// Transform3D, Projection and Dictionary. Most forward to the type's own member; the
// bodies below exist where the member has another shape (an overload, an
// enumeration parameter, an id result) or where the method computes itself.

namespace {

// Base picks the Variant type through VariantTypeOf. F is either a member pointer or a free
// function from this file, which takes the receiver as its first parameter: by const reference for
// read-only methods, by pointer when the binding must see a non-const receiver (callable_bindv,
// signal_connect).
template <typename Base, auto F>
void bind_method(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
    register_builtin_method(VariantTypeOf<Base>::value, StringName(p_name),
                            builtin_binding::BaseMethod<F, Base>::make_info(p_defaults));
}

// Registers under Base's Variant type, but wraps F as a StaticMethod, so no receiver is passed and
// F's own parameters make up the whole argument list.
template <typename Base, auto F>
void bind_static(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
    register_builtin_method(VariantTypeOf<Base>::value, StringName(p_name),
                            builtin_binding::StaticMethod<F>::make_info(p_defaults));
}

// For bodies of the VarargBody shape: the receiver as a Variant pointer, the argument array and
// count, a return slot and a CallError. R is the declared return type and CONST the constness
// flag. FIXED and FIXED_TYPE describe leading typed arguments: rpc_id passes 1 and INT for its
// peer_id ahead of the variadic tail.
template <typename Base, builtin_binding::VarargBody BODY, typename R, bool CONST, int FIXED = 0,
          Variant::Type FIXED_TYPE = Variant::NIL>
void bind_vararg(const char *p_name, const Vector<String> &p_argument_names = Vector<String>()) {
    BuiltinMethodInfo info = builtin_binding::VarargMethod<BODY, Base, R, CONST, FIXED, FIXED_TYPE>::make_info();
    // Assigned after make_info, so these names replace whatever it filled in; the default empty
    // vector leaves the list empty.
    info.argument_names = p_argument_names;
    register_builtin_method(VariantTypeOf<Base>::value, StringName(p_name), info);
}

// --- RID and NodePath ----------------------------------------------------------------

bool rid_is_valid(const ::RID &p_self) {
    return p_self.is_valid();
}
// The id comes back bit for bit, so a high bit reads as a negative int.
int64_t rid_get_id(const ::RID &p_self) {
    // For example, an id with only the top bit set returns INT64_MIN.
    return int64_t(p_self.get_id());
}

// RID goes through two wrappers so that get_id can return a signed 64-bit int; the NodePath
// entries all bind members directly.
void register_rid_and_node_path_methods() {
    bind_method<::RID, &rid_is_valid>("is_valid");
    bind_method<::RID, &rid_get_id>("get_id");

    bind_method<NodePath, &NodePath::is_absolute>("is_absolute");
    bind_method<NodePath, &NodePath::get_name_count>("get_name_count");
    bind_method<NodePath, &NodePath::get_name>("get_name");
    bind_method<NodePath, &NodePath::get_subname_count>("get_subname_count");
    bind_method<NodePath, &NodePath::hash>("hash");
    bind_method<NodePath, &NodePath::get_subname>("get_subname");
    bind_method<NodePath, &NodePath::get_concatenated_names>("get_concatenated_names");
    bind_method<NodePath, &NodePath::get_concatenated_subnames>("get_concatenated_subnames");
    // slice's single default is INT32_MAX, built from int64_t so that it is stored as a Variant
    // int.
    bind_method<NodePath, &NodePath::slice>("slice", make_variant_vector(int64_t(INT32_MAX)));
    bind_method<NodePath, &NodePath::get_as_property_path>("get_as_property_path");
    bind_method<NodePath, &NodePath::is_empty>("is_empty");
}

// --- Callable ------------------------------------------------------------------------

int64_t callable_get_object_id(const Callable &p_self) {
    // The ObjectID is widened through uint64_t, so all 64 bits survive and a set top bit reads as
    // negative, as in rid_get_id.
    return int64_t(uint64_t(p_self.get_object_id()));
}
int callable_get_argument_count(const Callable &p_self) {
    return p_self.get_argument_count();
}
// Not const to its callers, although it leaves the receiver alone.
Callable callable_bindv(Callable *p_self, const Array &p_arguments) {
    return p_self->bindv(p_arguments);
}

// Reads the Callable stored inside the receiver Variant without checking its type. Every vararg
// body that uses this helper is registered on Callable, so the receiver always holds one.
const Callable &callable_of(Variant *p_base) {
    return *VariantInternal::get<Callable>(p_base);
}

// The result and the error come straight from callp; this body checks nothing, so any argument
// errors are the ones the target reports.
void callable_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret,
                   Callable::CallError &r_error) {
    callable_of(p_base).callp(p_args, p_argcount, r_ret, r_error);
}

// Hands every argument to call_deferredp and leaves the return slot and the error untouched, which
// fits the void result it is registered with.
void callable_call_deferred(Variant *p_base, const Variant **p_args, int p_argcount, Variant &, Callable::CallError &) {
    callable_of(p_base).call_deferredp(p_args, p_argcount);
}

// Forwards all the arguments with a peer value of 0 and lets rpcp fill the error.
void callable_rpc(Variant *p_base, const Variant **p_args, int p_argcount, Variant &, Callable::CallError &r_error) {
    callable_of(p_base).rpcp(0, p_args, p_argcount, r_error);
}

// The peer id must be an int exactly: a float or numeric text is refused.
void callable_rpc_id(Variant *p_base, const Variant **p_args, int p_argcount, Variant &, Callable::CallError &r_error) {
    // With no arguments at all, the error records that one was expected, and nothing is sent.
    if (p_argcount == 0) {
        r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
        r_error.expected = 1;
        return;
    }
    // The type is checked before any conversion. In this branch expected holds a Variant type, not
    // a count, and argument 0 names the offending position.
    if (p_args[0]->get_type() != Variant::INT) {
        r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
        r_error.argument = 0;
        r_error.expected = Variant::INT;
        return;
    }
    const int peer_id = p_args[0]->operator int();
    // Argument 0 is used up as the peer id and the rest shift down by one, so rpc_id(5, a, b)
    // sends a and b to peer 5 with a count of 2.
    callable_of(p_base).rpcp(peer_id, p_args + 1, p_argcount - 1, r_error);
}

// The new Callable goes into the return slot; the error is never set here.
void callable_bind(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &) {
    r_ret = callable_of(p_base).bindp(p_args, p_argcount);
}

// Fixed-shape methods are registered first, then the five vararg ones, all of them with CONST set.
// create is bound static, so it needs no Callable receiver.
void register_callable_methods() {
    bind_static<Callable, &Callable::create>("create");
    bind_method<Callable, &Callable::callv>("callv");
    bind_method<Callable, &Callable::is_null>("is_null");
    bind_method<Callable, &Callable::is_custom>("is_custom");
    bind_method<Callable, &Callable::is_standard>("is_standard");
    bind_method<Callable, &Callable::is_valid>("is_valid");
    bind_method<Callable, &Callable::get_object>("get_object");
    bind_method<Callable, &callable_get_object_id>("get_object_id");
    bind_method<Callable, &Callable::get_method>("get_method");
    bind_method<Callable, &callable_get_argument_count>("get_argument_count");
    bind_method<Callable, &Callable::get_bound_arguments_count>("get_bound_arguments_count");
    bind_method<Callable, &Callable::get_bound_arguments>("get_bound_arguments");
    bind_method<Callable, &Callable::get_unbound_arguments_count>("get_unbound_arguments_count");
    bind_method<Callable, &Callable::hash>("hash");
    bind_method<Callable, &callable_bindv>("bindv");
    bind_method<Callable, &Callable::unbind>("unbind");

    bind_vararg<Callable, &callable_call, Variant, true>("call");
    bind_vararg<Callable, &callable_call_deferred, void, true>("call_deferred");
    bind_vararg<Callable, &callable_rpc, void, true>("rpc");
    // One fixed INT argument named peer_id is declared ahead of the tail, matching the type check
    // in callable_rpc_id.
    bind_vararg<Callable, &callable_rpc_id, void, true, 1, Variant::INT>("rpc_id", Vector<String>{"peer_id"});
    bind_vararg<Callable, &callable_bind, Callable, true>("bind");
}

// --- Signal --------------------------------------------------------------------------

bool signal_is_null(const Signal &p_self) {
    return p_self.is_null();
}
int64_t signal_get_object_id(const Signal &p_self) {
    return int64_t(uint64_t(p_self.get_object_id()));
}
StringName signal_get_name(const Signal &p_self) {
    return p_self.get_name();
}
// The result passes through uint32_t before widening, so it always lands in 0..2^32-1 and never
// reads as negative.
int64_t signal_connect(Signal *p_self, const Callable &p_callable, uint32_t p_flags) {
    return int64_t(uint32_t(p_self->connect(p_callable, p_flags)));
}

// Reads the Signal with no type check; this body is only registered on Signal. It emits with all
// the arguments and leaves the return slot and the error as they are.
void signal_emit(Variant *p_base, const Variant **p_args, int p_argcount, Variant &, Callable::CallError &) {
    VariantInternal::get<Signal>(p_base)->emit(p_args, p_argcount);
}

// connect's one default is the int 0, and signal_connect's last parameter is the uint32_t flags.
void register_signal_methods() {
    bind_method<Signal, &signal_is_null>("is_null");
    bind_method<Signal, &Signal::get_object>("get_object");
    bind_method<Signal, &signal_get_object_id>("get_object_id");
    bind_method<Signal, &signal_get_name>("get_name");
    bind_method<Signal, &signal_connect>("connect", make_variant_vector(int64_t(0)));
    bind_method<Signal, &Signal::disconnect>("disconnect");
    bind_method<Signal, &Signal::is_connected>("is_connected");
    bind_method<Signal, &Signal::get_connections>("get_connections");
    bind_method<Signal, &Signal::has_connections>("has_connections");
    bind_vararg<Signal, &signal_emit, void, true>("emit");
}

// --- Transform2D ---------------------------------------------------------------------

Vector2 transform2d_get_origin(const Transform2D &p_self) {
    // Column 2 is returned as the origin; the two helpers below use only columns 0 and 1.
    return p_self.columns[2];
}
// Multiplies by the 2x2 part alone, so the origin is ignored. With columns (2,0) and (0,3), the
// vector (1,1) maps to (2,3).
Vector2 transform2d_basis_xform(const Transform2D &p_self, const Vector2 &p_v) {
    return Vector2(p_self.columns[0].x * p_v.x + p_self.columns[1].x * p_v.y,
                   p_self.columns[0].y * p_v.x + p_self.columns[1].y * p_v.y);
}
// Dots with each column, which is a multiply by the transpose of the 2x2 part. This equals the
// inverse only when the columns are orthonormal: with columns (2,0) and (0,3), (2,3) becomes
// (4,9), not (1,1).
Vector2 transform2d_basis_xform_inv(const Transform2D &p_self, const Vector2 &p_v) {
    return Vector2(p_self.columns[0].dot(p_v), p_self.columns[1].dot(p_v));
}

void register_transform2d_methods() {
    bind_method<Transform2D, &Transform2D::inverse>("inverse");
    bind_method<Transform2D, &Transform2D::affine_inverse>("affine_inverse");
    bind_method<Transform2D, &Transform2D::get_rotation>("get_rotation");
    bind_method<Transform2D, &transform2d_get_origin>("get_origin");
    bind_method<Transform2D, &Transform2D::get_scale>("get_scale");
    bind_method<Transform2D, &Transform2D::get_skew>("get_skew");
    bind_method<Transform2D, &Transform2D::orthonormalized>("orthonormalized");
    bind_method<Transform2D, &Transform2D::rotated>("rotated");
    bind_method<Transform2D, &Transform2D::rotated_local>("rotated_local");
    bind_method<Transform2D, &Transform2D::scaled>("scaled");
    bind_method<Transform2D, &Transform2D::scaled_local>("scaled_local");
    bind_method<Transform2D, &Transform2D::translated>("translated");
    bind_method<Transform2D, &Transform2D::translated_local>("translated_local");
    bind_method<Transform2D, &Transform2D::determinant>("determinant");
    bind_method<Transform2D, &transform2d_basis_xform>("basis_xform");
    bind_method<Transform2D, &transform2d_basis_xform_inv>("basis_xform_inv");
    bind_method<Transform2D, &Transform2D::interpolate_with>("interpolate_with");
    bind_method<Transform2D, &Transform2D::is_conformal>("is_conformal");
    bind_method<Transform2D, &Transform2D::is_equal_approx>("is_equal_approx");
    bind_method<Transform2D, &Transform2D::is_finite>("is_finite");
    // looking_at's one default is a zero Vector2.
    bind_method<Transform2D, &Transform2D::looking_at>("looking_at", make_variant_vector(Vector2()));
}

// --- Basis ---------------------------------------------------------------------------

// Left to right, one single-precision operation at a time.
float basis_determinant(const Basis &p_self) {
    // Cofactor expansion down column 0 of rows: t0, t1 and t2 are the entries of rows 0, 1 and 2
    // times their minors, with signs +, -, +. For the identity, t0 = 1 and t1 = t2 = 0, which
    // gives 1.
    const Vector3 *b = p_self.rows;
    const float t0 = b[0][0] * (b[1][1] * b[2][2] - b[2][1] * b[1][2]);
    const float t1 = b[1][0] * (b[0][1] * b[2][2] - b[2][1] * b[0][2]);
    const float t2 = b[2][0] * (b[0][1] * b[1][2] - b[1][1] * b[0][2]);
    // The grouping (t0 - t1) + t2 fixes the rounding order, and regrouping can change the last
    // bit.
    return (t0 - t1) + t2;
}
// Takes the angle as a float for the bound signature and forwards everything to the member.
Basis basis_rotated(const Basis &p_self, const Vector3 &p_axis, float p_angle) {
    return p_self.rotated(p_axis, p_angle);
}
// An order arrives as a 64-bit int; its low 32 bits are the order, unchecked.
Vector3 basis_get_euler(const Basis &p_self, int64_t p_order) {
    return p_self.get_euler(EulerOrder(int32_t(p_order)));
}
// Dots column COLUMN with p_v by reading down rows 0..2, summed as (x + y) + z. For the identity,
// tdotx of (4,5,6) is 4.
template <int COLUMN>
float basis_tdot(const Basis &p_self, const Vector3 &p_v) {
    const Vector3 *b = p_self.rows;
    return (b[0][COLUMN] * p_v.x + b[1][COLUMN] * p_v.y) + b[2][COLUMN] * p_v.z;
}
// Starts from a default Basis and lets set_euler overwrite it; the order is narrowed to 32 bits
// the same way as in basis_get_euler.
Basis basis_from_euler(const Vector3 &p_euler, int64_t p_order) {
    Basis result;
    result.set_euler(p_euler, EulerOrder(int32_t(p_order)));
    return result;
}

// tdotx, tdoty and tdotz are the three instances of basis_tdot, for columns 0, 1 and 2. get_euler
// and from_euler both default the order to the int 2. looking_at is bound static here, with
// defaults (0, 1, 0) and false.
void register_basis_methods() {
    bind_method<Basis, &Basis::inverse>("inverse");
    bind_method<Basis, &Basis::transposed>("transposed");
    bind_method<Basis, &Basis::orthonormalized>("orthonormalized");
    bind_method<Basis, &basis_determinant>("determinant");
    bind_method<Basis, &basis_rotated>("rotated");
    bind_method<Basis, &Basis::scaled>("scaled");
    bind_method<Basis, &Basis::scaled_local>("scaled_local");
    bind_method<Basis, &Basis::get_scale>("get_scale");
    bind_method<Basis, &basis_get_euler>("get_euler", make_variant_vector(int64_t(2)));
    bind_method<Basis, &basis_tdot<0>>("tdotx");
    bind_method<Basis, &basis_tdot<1>>("tdoty");
    bind_method<Basis, &basis_tdot<2>>("tdotz");
    bind_method<Basis, &Basis::slerp>("slerp");
    bind_method<Basis, &Basis::is_conformal>("is_conformal");
    bind_method<Basis, &Basis::is_equal_approx>("is_equal_approx");
    bind_method<Basis, &Basis::is_finite>("is_finite");
    bind_method<Basis, &Basis::get_rotation_quaternion>("get_rotation_quaternion");
    bind_static<Basis, &Basis::looking_at>("looking_at", make_variant_vector(Vector3(0, 1, 0), false));
    bind_static<Basis, &Basis::from_scale>("from_scale");
    bind_static<Basis, &basis_from_euler>("from_euler", make_variant_vector(int64_t(2)));
}

// --- AABB ----------------------------------------------------------------------------

// Per axis: a negative size moves the position to the far side; a NaN size
// is not negative. The size loses its sign bit, so -0 becomes +0.
::AABB aabb_abs(const ::AABB &p_self) {
    ::AABB result;
    // For example, position 5 with size -2 on one axis gives position 3 and size 2, covering the
    // same span.
    for (int i = 0; i < 3; i++) {
        const float size = p_self.size[i];
        result.position[i] = size < 0.0f ? p_self.position[i] + size : p_self.position[i];
        result.size[i] = std::fabs(size);
    }
    return result;
}
// Position plus half the size. A negative size puts the center below the position: position 5 with
// size -2 gives 4.
Vector3 aabb_get_center(const ::AABB &p_self) {
    return p_self.position + p_self.size * 0.5f;
}
// All three sizes must be strictly greater than zero, so a flat box with one zero side has no
// volume; a NaN fails every comparison.
bool aabb_has_volume(const ::AABB &p_self) {
    return p_self.size.x > 0.0f && p_self.size.y > 0.0f && p_self.size.z > 0.0f;
}
// One positive size is enough, so a box with a length along x alone counts; zero, negative and NaN
// sizes never do.
bool aabb_has_surface(const ::AABB &p_self) {
    return p_self.size.x > 0.0f || p_self.size.y > 0.0f || p_self.size.z > 0.0f;
}
// Ties go to the lower axis.
float aabb_get_longest_axis_size(const ::AABB &p_self) {
    // Uses >, so a NaN in y or z is passed over, while a NaN in x is returned. A size of (1,3,3)
    // gives 3.
    const Vector3 &size = p_self.size;
    const float longest = size.y > size.x ? size.y : size.x;
    return size.z > longest ? size.z : longest;
}
// Mirrors the longest case with <. A size of (2,1,1) gives 1; a NaN is returned only when it sits
// in x.
float aabb_get_shortest_axis_size(const ::AABB &p_self) {
    const Vector3 &size = p_self.size;
    const float shortest = size.y < size.x ? size.y : size.x;
    return size.z < shortest ? size.z : shortest;
}

// intersects_segment and intersects_ray bind the _bind members under the plain names. The size
// getters go through the wrappers above, while the axis and index getters are members.
void register_aabb_methods() {
    bind_method<::AABB, &aabb_abs>("abs");
    bind_method<::AABB, &aabb_get_center>("get_center");
    bind_method<::AABB, &::AABB::get_volume>("get_volume");
    bind_method<::AABB, &aabb_has_volume>("has_volume");
    bind_method<::AABB, &aabb_has_surface>("has_surface");
    bind_method<::AABB, &::AABB::has_point>("has_point");
    bind_method<::AABB, &::AABB::is_equal_approx>("is_equal_approx");
    bind_method<::AABB, &::AABB::is_finite>("is_finite");
    bind_method<::AABB, &::AABB::intersects>("intersects");
    bind_method<::AABB, &::AABB::encloses>("encloses");
    bind_method<::AABB, &::AABB::intersects_plane>("intersects_plane");
    bind_method<::AABB, &::AABB::intersection>("intersection");
    bind_method<::AABB, &::AABB::merge>("merge");
    bind_method<::AABB, &::AABB::expand>("expand");
    bind_method<::AABB, &::AABB::grow>("grow");
    bind_method<::AABB, &::AABB::get_support>("get_support");
    bind_method<::AABB, &::AABB::get_longest_axis>("get_longest_axis");
    bind_method<::AABB, &::AABB::get_longest_axis_index>("get_longest_axis_index");
    bind_method<::AABB, &aabb_get_longest_axis_size>("get_longest_axis_size");
    bind_method<::AABB, &::AABB::get_shortest_axis>("get_shortest_axis");
    bind_method<::AABB, &::AABB::get_shortest_axis_index>("get_shortest_axis_index");
    bind_method<::AABB, &aabb_get_shortest_axis_size>("get_shortest_axis_size");
    bind_method<::AABB, &::AABB::get_endpoint>("get_endpoint");
    bind_method<::AABB, &::AABB::intersects_segment_bind>("intersects_segment");
    bind_method<::AABB, &::AABB::intersects_ray_bind>("intersects_ray");
}

// --- Transform3D ---------------------------------------------------------------------

void register_transform3d_methods() {
    // Every entry binds a Transform3D member directly. Unlike Basis, looking_at here is an
    // instance method, with the same defaults (0, 1, 0) and false.
    bind_method<Transform3D, &Transform3D::inverse>("inverse");
    bind_method<Transform3D, &Transform3D::affine_inverse>("affine_inverse");
    bind_method<Transform3D, &Transform3D::orthonormalized>("orthonormalized");
    bind_method<Transform3D, &Transform3D::rotated>("rotated");
    bind_method<Transform3D, &Transform3D::rotated_local>("rotated_local");
    bind_method<Transform3D, &Transform3D::scaled>("scaled");
    bind_method<Transform3D, &Transform3D::scaled_local>("scaled_local");
    bind_method<Transform3D, &Transform3D::translated>("translated");
    bind_method<Transform3D, &Transform3D::translated_local>("translated_local");
    bind_method<Transform3D, &Transform3D::looking_at>("looking_at", make_variant_vector(Vector3(0, 1, 0), false));
    bind_method<Transform3D, &Transform3D::interpolate_with>("interpolate_with");
    bind_method<Transform3D, &Transform3D::is_equal_approx>("is_equal_approx");
    bind_method<Transform3D, &Transform3D::is_finite>("is_finite");
}

// --- Projection ----------------------------------------------------------------------

// The plane arrives as a 64-bit int; its low 32 bits pick it.
Plane projection_get_projection_plane(const Projection &p_self, int64_t p_plane) {
    return p_self.get_projection_plane(Projection::Planes(int32_t(p_plane)));
}

// The create_* factories and get_fovy are static, and the rest need a Projection receiver.
// create_perspective, create_orthogonal_aspect and create_frustum_aspect each take one default,
// false.
void register_projection_methods() {
    bind_static<Projection, &Projection::create_depth_correction>("create_depth_correction");
    bind_static<Projection, &Projection::create_light_atlas_rect>("create_light_atlas_rect");
    bind_static<Projection, &Projection::create_perspective>("create_perspective", make_variant_vector(false));
    bind_static<Projection, &Projection::create_perspective_hmd>("create_perspective_hmd");
    bind_static<Projection, &Projection::create_for_hmd>("create_for_hmd");
    bind_static<Projection, &Projection::create_orthogonal>("create_orthogonal");
    bind_static<Projection, &Projection::create_orthogonal_aspect>("create_orthogonal_aspect",
                                                                   make_variant_vector(false));
    bind_static<Projection, &Projection::create_frustum>("create_frustum");
    bind_static<Projection, &Projection::create_frustum_aspect>("create_frustum_aspect", make_variant_vector(false));
    bind_static<Projection, &Projection::create_fit_aabb>("create_fit_aabb");
    bind_method<Projection, &Projection::determinant>("determinant");
    bind_method<Projection, &Projection::perspective_znear_adjusted>("perspective_znear_adjusted");
    // Goes through the wrapper so that the plane index reaches Projection as its Planes
    // enumeration.
    bind_method<Projection, &projection_get_projection_plane>("get_projection_plane");
    bind_method<Projection, &Projection::flipped_y>("flipped_y");
    bind_method<Projection, &Projection::jitter_offseted>("jitter_offseted");
    bind_static<Projection, &Projection::get_fovy>("get_fovy");
    bind_method<Projection, &Projection::get_z_far>("get_z_far");
    bind_method<Projection, &Projection::get_z_near>("get_z_near");
    bind_method<Projection, &Projection::get_aspect>("get_aspect");
    bind_method<Projection, &Projection::get_fov>("get_fov");
    bind_method<Projection, &Projection::is_orthogonal>("is_orthogonal");
    bind_method<Projection, &Projection::get_viewport_half_extents>("get_viewport_half_extents");
    bind_method<Projection, &Projection::get_far_plane_half_extents>("get_far_plane_half_extents");
    bind_method<Projection, &Projection::inverse>("inverse");
    bind_method<Projection, &Projection::get_pixels_per_meter>("get_pixels_per_meter");
    bind_method<Projection, &Projection::get_lod_multiplier>("get_lod_multiplier");
}

// --- Dictionary ----------------------------------------------------------------------

// The mode arrives as a 64-bit int; its low 32 bits reach the dictionary.
Dictionary dictionary_duplicate_deep(const Dictionary &p_self, int64_t p_mode) {
    return p_self.duplicate_deep(ResourceDeepDuplicateMode(int32_t(p_mode)));
}

void register_dictionary_methods() {
    // Each shared default vector is used twice: false for merge and merged, nil for get and
    // get_or_add.
    const Vector<Variant> no_overwrite = make_variant_vector(false);
    const Vector<Variant> nil_default = make_variant_vector(Variant());
    bind_method<Dictionary, &Dictionary::size>("size");
    bind_method<Dictionary, &Dictionary::is_empty>("is_empty");
    bind_method<Dictionary, &Dictionary::clear>("clear");
    bind_method<Dictionary, &Dictionary::assign>("assign");
    bind_method<Dictionary, &Dictionary::sort>("sort");
    bind_method<Dictionary, &Dictionary::merge>("merge", no_overwrite);
    bind_method<Dictionary, &Dictionary::merged>("merged", no_overwrite);
    bind_method<Dictionary, &Dictionary::has>("has");
    bind_method<Dictionary, &Dictionary::has_all>("has_all");
    bind_method<Dictionary, &Dictionary::find_key>("find_key");
    bind_method<Dictionary, &Dictionary::erase>("erase");
    bind_method<Dictionary, &Dictionary::hash>("hash");
    bind_method<Dictionary, &Dictionary::keys>("keys");
    bind_method<Dictionary, &Dictionary::values>("values");
    // duplicate's one default is false.
    bind_method<Dictionary, &Dictionary::duplicate>("duplicate", make_variant_vector(false));
    // The default is built from a uint32_t. The wrapper receives it as an int64_t and narrows it
    // back to 32 bits before the cast to ResourceDeepDuplicateMode.
    bind_method<Dictionary, &dictionary_duplicate_deep>(
        "duplicate_deep", make_variant_vector(uint32_t(RESOURCE_DEEP_DUPLICATE_INTERNAL)));
    bind_method<Dictionary, &Dictionary::get>("get", nil_default);
    bind_method<Dictionary, &Dictionary::get_or_add>("get_or_add", nil_default);
    bind_method<Dictionary, &Dictionary::set>("set");
    bind_method<Dictionary, &Dictionary::is_typed>("is_typed");
    bind_method<Dictionary, &Dictionary::is_typed_key>("is_typed_key");
    bind_method<Dictionary, &Dictionary::is_typed_value>("is_typed_value");
    bind_method<Dictionary, &Dictionary::is_same_typed>("is_same_typed");
    bind_method<Dictionary, &Dictionary::is_same_typed_key>("is_same_typed_key");
    bind_method<Dictionary, &Dictionary::is_same_typed_value>("is_same_typed_value");
    bind_method<Dictionary, &Dictionary::get_typed_key_builtin>("get_typed_key_builtin");
    bind_method<Dictionary, &Dictionary::get_typed_value_builtin>("get_typed_value_builtin");
    bind_method<Dictionary, &Dictionary::get_typed_key_class_name>("get_typed_key_class_name");
    bind_method<Dictionary, &Dictionary::get_typed_value_class_name>("get_typed_value_class_name");
    bind_method<Dictionary, &Dictionary::get_typed_key_script>("get_typed_key_script");
    bind_method<Dictionary, &Dictionary::get_typed_value_script>("get_typed_value_script");
    bind_method<Dictionary, &Dictionary::make_read_only>("make_read_only");
    bind_method<Dictionary, &Dictionary::is_read_only>("is_read_only");
    bind_method<Dictionary, &Dictionary::recursive_equal>("recursive_equal");
}

} // namespace

// Runs the nine registration groups once each, in the order listed.
void register_other_builtin_methods() {
    register_rid_and_node_path_methods();
    register_callable_methods();
    register_signal_methods();
    register_transform2d_methods();
    register_basis_methods();
    register_aabb_methods();
    register_transform3d_methods();
    register_projection_methods();
    register_dictionary_methods();
}
