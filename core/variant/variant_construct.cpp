/*
 * Builds and serves the table of Variant constructors: one list of records per Variant type, where
 * a record's position in its list is the number by which that constructor is asked for. The three
 * register functions fill the lists through add_constructor, which copies a family's static
 * functions, argument count, argument-type query and argument names into a record.
 * Variant::construct scans a type's list and runs the checked form of the first record whose
 * argument count matches and whose declared types accept every argument under can_convert_strict.
 * The query methods return a record's validated or pointer form, argument count, types and names
 * by type and index. The out-of-line make overloads compute the math values (transforms, planes,
 * quaternions, bases and colours) that the families build.
 */
#include "core/variant/variant_construct.h"

#include "core/object/property_info.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_op_math.h"
#include "core/variant/vformat.h"

namespace variant_construct {

// ---------------------------------------------------------------------------
// Values the math types do not build themselves.

Transform2D make(Tag<Transform2D>, const double &p_rotation, const Vector2 &p_position) {
    // Rotation only, so both axes have unit length and there is no skew. Example: r = π/2 gives
    // the x axis (0, 1) and the y axis (-1, 0).
    const real_t r = real_t(p_rotation);
    const real_t c = std::cos(r);
    const real_t s = std::sin(r);
    return Transform2D(Vector2(c, s), Vector2(-s, c), p_position);
}

Transform2D make(Tag<Transform2D>, const double &p_rotation, const Vector2 &p_scale, const double &p_skew,
                 const Vector2 &p_position) {
    const real_t r = real_t(p_rotation);
    // The x axis turns by r and has length scale.x; the y axis turns by r + skew and has length
    // scale.y. With skew 0 and scale (1, 1) the result equals the two-argument overload.
    const real_t skewed = r + real_t(p_skew);
    return Transform2D(Vector2(std::cos(r) * p_scale.x, std::sin(r) * p_scale.x),
                       Vector2(-std::sin(skewed) * p_scale.y, std::cos(skewed) * p_scale.y), p_position);
}

namespace {

// Assigns normal and d after default construction, so the normal is stored exactly as passed and d
// is taken as given.
Plane plane_of(const Vector3 &p_normal, real_t p_d) {
    Plane plane;
    plane.normal = p_normal;
    plane.d = p_d;
    return plane;
}

} // namespace

Plane make(Tag<Plane>, const Vector3 &p_normal) {
    // A plane through the origin.
    return plane_of(p_normal, 0);
}

Plane make(Tag<Plane>, const Vector3 &p_normal, const double &p_d) {
    return plane_of(p_normal, real_t(p_d));
}

// The normal is taken as given, not normalised.
Plane make(Tag<Plane>, const Vector3 &p_normal, const Vector3 &p_point) {
    // d is normal·point, so the point satisfies the plane equation. Example: normal (0, 2, 0) and
    // point (5, 3, 1) give d = 6.
    return plane_of(p_normal, VariantOpMath::dot(p_normal, p_point));
}

// Collinear or equal points give the zero normal and d 0.
Plane make(Tag<Plane>, const Vector3 &p_point1, const Vector3 &p_point2, const Vector3 &p_point3) {
    // The normal is cross(p1 − p3, p1 − p2), normalised, and d is its dot with p1. Example:
    // (0,0,0), (1,0,0), (0,1,0) give cross((0,-1,0), (-1,0,0)) = (0,0,-1), so the normal is
    // (0,0,-1) and d is 0.
    const Vector3 normal =
        VariantOpMath::normalized_or_zero(VariantOpMath::cross(p_point1 - p_point3, p_point1 - p_point2));
    return plane_of(normal, VariantOpMath::dot(normal, p_point1));
}

Plane make(Tag<Plane>, const double &p_a, const double &p_b, const double &p_c, const double &p_d) {
    // The four numbers become the normal's x, y, z and d, with no normalisation.
    return plane_of(Vector3(real_t(p_a), real_t(p_b), real_t(p_c)), real_t(p_d));
}

// A zero axis gives the zero quaternion, not the identity.
Quaternion make(Tag<Quaternion>, const Vector3 &p_axis, const double &p_angle) {
    // The axis length is divided out of sin(half), so an axis of any nonzero length gives a unit
    // quaternion. Example: axis (0, 0, 2) and angle π give half = π/2, s = 1/2, and so (0, 0, 1,
    // cos(π/2)).
    const real_t length = std::sqrt(VariantOpMath::dot(p_axis, p_axis));
    if (length == 0) {
        return Quaternion(0, 0, 0, 0);
    }
    const real_t half = real_t(p_angle) * 0.5f;
    const real_t s = std::sin(half) / length;
    return Quaternion(p_axis.x * s, p_axis.y * s, p_axis.z * s, std::cos(half));
}

// The shortest arc from one direction to another.
Quaternion make(Tag<Quaternion>, const Vector3 &p_arc_from, const Vector3 &p_arc_to) {
    // Both directions are normalised first. A zero input becomes the zero vector, so d is 0 and
    // the general branch below yields the identity: the cross product is zero and w = √2/2
    // normalises to 1.
    const Vector3 from = VariantOpMath::normalized_or_zero(p_arc_from);
    const Vector3 to = VariantOpMath::normalized_or_zero(p_arc_to);
    const real_t d = VariantOpMath::dot(from, to);
    // A dot product within a tiny margin of ±1 counts as parallel, where the general formula below
    // would divide by a value near zero.
    if (std::abs(d) > 1.0f - 1.0f / 4194304.0f) {
        if (d >= 0) {
            // Same direction: no rotation.
            return Quaternion();
        }
        // Opposite directions: a half turn about any perpendicular axis.
        const Vector3 perpendicular =
            std::abs(from.x) > std::abs(from.z) ? Vector3(-from.y, from.x, 0) : Vector3(0, -from.z, from.y);
        // Example: from (1,0,0) to (-1,0,0) takes the first choice, (0,1,0), so the result is
        // (0,1,0,0), a half turn about y. If the chosen vector is zero, the identity is returned
        // and an error is logged.
        ERR_FAIL_COND_V_MSG(VariantOpMath::dot(perpendicular, perpendicular) == 0, Quaternion(),
                            "The Vector3 must not be zero.");
        const Vector3 axis = VariantOpMath::normalized_or_zero(perpendicular);
        return Quaternion(axis.x, axis.y, axis.z, 0);
    }
    // s = √(2(1 + d)), which is 2·cos(θ/2) for unit vectors, so cross/s is the axis times sin(θ/2)
    // and w = s/2 is cos(θ/2). Example: (1,0,0) to (0,1,0) gives d = 0, s = √2, and the quaternion
    // (0, 0, 0.707, 0.707), a quarter turn about z.
    const real_t s = std::sqrt((1.0f + d) * 2.0f);
    const Vector3 c = VariantOpMath::cross(from, to) / s;
    const Quaternion q(c.x, c.y, c.z, s * 0.5f);
    // Divided by the length, not scaled by its reciprocal: a unit w stays 1.
    const real_t length = std::sqrt(q.length_squared());
    return Quaternion(q.x / length, q.y / length, q.z / length, q.w / length);
}

// The rotation about the axis as given, neither normalised nor tested.
Basis make(Tag<Basis>, const Vector3 &p_axis, const double &p_angle) {
    // This is the axis-angle rotation matrix written out row by row; x² + (1 − x²)c equals the
    // usual x²t + c. Example: axis (0,0,1) and angle π/2 give rows (0,-1,0), (1,0,0) and (0,0,1).
    const real_t c = std::cos(real_t(p_angle));
    const real_t s = std::sin(real_t(p_angle));
    const real_t t = 1.0f - c;
    const real_t x = p_axis.x;
    const real_t y = p_axis.y;
    const real_t z = p_axis.z;
    return Basis(x * x + (1.0f - x * x) * c, x * y * t - z * s, x * z * t + y * s, //
                 x * y * t + z * s, y * y + (1.0f - y * y) * c, y * z * t - x * s, //
                 x * z * t - y * s, y * z * t + x * s, z * z + (1.0f - z * z) * c);
}

// The three vectors are the columns.
Basis make(Tag<Basis>, const Vector3 &p_x_axis, const Vector3 &p_y_axis, const Vector3 &p_z_axis) {
    Basis basis;
    // Replaces the default basis's columns.
    basis.set_columns(p_x_axis, p_y_axis, p_z_axis);
    return basis;
}

Color make(Tag<Color>, const Color &p_from, const double &p_alpha) {
    // Keeps red, green and blue and replaces alpha. The double alpha narrows to float.
    return Color(p_from.r, p_from.g, p_from.b, float(p_alpha));
}

// An html code when it is one, else a colour name.
Color make(Tag<Color>, const String &p_code) {
    return Color::html_is_valid(p_code) ? Color::html(p_code) : Color::named(p_code);
}

Color make(Tag<Color>, const String &p_code, const double &p_alpha) {
    // Reads the code through the one-argument overload, as html or as a name, and then replaces
    // its alpha, so any alpha written in the code is discarded.
    return make(Tag<Color>(), make(Tag<Color>(), p_code), p_alpha);
}

// The value model's reading of text as a number.
template <>
int64_t parse_number<int64_t>(const String &p_text) {
    // Used by all three forms of VariantConstructorFromString, so they read text the same way as a
    // Variant conversion does.
    return Variant(p_text).operator int64_t();
}
template <>
double parse_number<double>(const String &p_text) {
    return Variant(p_text).operator double();
}

// ---------------------------------------------------------------------------
// The registry.

struct ConstructorRecord {
    // The checked form, which Variant::construct runs after find_fitting has chosen this record.
    Variant::ConstructorFunction construct = nullptr;
    // Returned by get_validated_constructor for callers whose arguments already hold the declared
    // types.
    Variant::ValidatedConstructFn validated_construct = nullptr;
    // Returned by get_ptr_constructor. It writes into raw storage from bare argument pointers.
    Variant::PtrConstructFn ptr_construct = nullptr;
    // Gives the declared type for each argument index. find_fitting and the argument-type query
    // both call it.
    Variant::Type (*get_argument_type)(int p_arg) = nullptr;
    // find_fitting compares this first and reads no argument type unless it matches.
    int32_t argument_count = 0;
    // One name per argument. add_constructor refuses a record whose name count differs from its
    // argument count.
    Vector<String> arg_names;
};

// One list per type, in the order scripts and extensions address them by.
LocalVector<ConstructorRecord> construct_data[Variant::VARIANT_MAX];

// Appends one record to the list of the family's base type, so the order of calls is the
// constructor numbering. On a name-count mismatch it logs an error and adds nothing, which shifts
// every later index of that type down by one.
template <typename T>
void add_constructor(const Vector<String> &arg_names) {
    ERR_FAIL_COND_MSG(arg_names.size() != T::get_argument_count(),
                      vformat("Argument names size mismatch for '%s'.", Variant::get_type_name(T::get_base_type())));
    ConstructorRecord record;
    record.construct = T::construct;
    record.validated_construct = T::validated_construct;
    record.ptr_construct = T::ptr_construct;
    record.get_argument_type = T::get_argument_type;
    record.argument_count = T::get_argument_count();
    record.arg_names = arg_names;
    construct_data[T::get_base_type()].push_back(record);
}

// The no-argument constructor and the copy "from" the type itself, which
// every type has at indices 0 and 1.
template <typename T>
void add_empty_and_copy() {
    add_constructor<VariantConstructNoArgs<T>>({});
    add_constructor<VariantConstructor<T, T>>({"from"});
}

// Maps each index of a pack to S, so N indices expand to N copies of S. Example: index_sequence<0,
// 1> with double gives VariantConstructor<V, double, double>.
template <size_t, typename S>
using Repeated = S;

// A vector: empty, copy, from its twin, then one number per component.
template <typename V, typename W, typename S, size_t... I>
void add_vector(const Vector<String> &p_components, std::index_sequence<I...>) {
    // This gives four records per vector type: empty at 0, copy at 1, the twin type at 2, and one
    // component each at 3.
    add_empty_and_copy<V>();
    add_constructor<VariantConstructor<V, W>>({"from"});
    add_constructor<VariantConstructor<V, Repeated<I, S>...>>(p_components);
}

template <typename R, typename RI, typename V>
void add_rect() {
    using S = std::conditional_t<std::is_same_v<R, Rect2i>, int64_t, double>;
    // Indices: 0 empty, 1 copy, 2 the twin rect, 3 position and size, 4 the four numbers.
    add_empty_and_copy<R>();
    add_constructor<VariantConstructor<R, RI>>({"from"});
    add_constructor<VariantConstructor<R, V, V>>({"position", "size"});
    add_constructor<VariantConstructor<R, S, S, S, S>>({"x", "y", "width", "height"});
}

template <typename P>
void add_packed() {
    // Every packed type gets 0 empty, 1 copy and 2 built from an Array.
    add_empty_and_copy<P>();
    add_constructor<VariantConstructorFromArray<P>>({"from"});
}

// Within each type, the call order fixes each constructor's index and also which record
// find_fitting tries first. For example, bool from int is tried before bool from double.
void register_value_constructors() {
    // Nil has 0 with no arguments and 1 taking a nil.
    add_constructor<VariantConstructNoArgsNil>({});
    add_constructor<VariantConstructorNil>({"from"});

    add_empty_and_copy<bool>();
    add_constructor<VariantConstructor<bool, int64_t>>({"from"});
    add_constructor<VariantConstructor<bool, double>>({"from"});

    add_empty_and_copy<int64_t>();
    add_constructor<VariantConstructor<int64_t, double>>({"from"});
    add_constructor<VariantConstructor<int64_t, bool>>({"from"});
    // The parse from text comes last for int, after the numeric conversions.
    add_constructor<VariantConstructorFromString<int64_t>>({"from"});

    add_empty_and_copy<double>();
    add_constructor<VariantConstructor<double, int64_t>>({"from"});
    add_constructor<VariantConstructor<double, bool>>({"from"});
    add_constructor<VariantConstructorFromString<double>>({"from"});

    add_empty_and_copy<String>();
    add_constructor<VariantConstructor<String, StringName>>({"from"});
    add_constructor<VariantConstructor<String, NodePath>>({"from"});

    add_vector<Vector2, Vector2i, double>({"x", "y"}, std::make_index_sequence<2>());
    add_vector<Vector2i, Vector2, int64_t>({"x", "y"}, std::make_index_sequence<2>());
    add_rect<Rect2, Rect2i, Vector2>();
    add_rect<Rect2i, Rect2, Vector2i>();
    add_vector<Vector3, Vector3i, double>({"x", "y", "z"}, std::make_index_sequence<3>());
    add_vector<Vector3i, Vector3, int64_t>({"x", "y", "z"}, std::make_index_sequence<3>());
    add_vector<Vector4, Vector4i, double>({"x", "y", "z", "w"}, std::make_index_sequence<4>());
    add_vector<Vector4i, Vector4, int64_t>({"x", "y", "z", "w"}, std::make_index_sequence<4>());

    add_empty_and_copy<Transform2D>();
    add_constructor<VariantConstructor<Transform2D, double, Vector2>>({"rotation", "position"});
    add_constructor<VariantConstructor<Transform2D, double, Vector2, double, Vector2>>(
        {"rotation", "scale", "skew", "position"});
    // No make overload exists for three Vector2s, so Transform2D's own constructor takes the axes
    // and the origin.
    add_constructor<VariantConstructor<Transform2D, Vector2, Vector2, Vector2>>({"x_axis", "y_axis", "origin"});

    add_empty_and_copy<Plane>();
    add_constructor<VariantConstructor<Plane, Vector3>>({"normal"});
    // The two two-argument Plane records are tried in this order, and the type of the second
    // argument decides between them.
    add_constructor<VariantConstructor<Plane, Vector3, double>>({"normal", "d"});
    add_constructor<VariantConstructor<Plane, Vector3, Vector3>>({"normal", "point"});
    add_constructor<VariantConstructor<Plane, Vector3, Vector3, Vector3>>({"point1", "point2", "point3"});
    add_constructor<VariantConstructor<Plane, double, double, double, double>>({"a", "b", "c", "d"});

    add_empty_and_copy<Quaternion>();
    add_constructor<VariantConstructor<Quaternion, Basis>>({"from"});
    add_constructor<VariantConstructor<Quaternion, Vector3, double>>({"axis", "angle"});
    add_constructor<VariantConstructor<Quaternion, Vector3, Vector3>>({"arc_from", "arc_to"});
    add_constructor<VariantConstructor<Quaternion, double, double, double, double>>({"x", "y", "z", "w"});

    add_empty_and_copy<::AABB>();
    add_constructor<VariantConstructor<::AABB, Vector3, Vector3>>({"position", "size"});

    add_empty_and_copy<Basis>();
    add_constructor<VariantConstructor<Basis, Quaternion>>({"from"});
    add_constructor<VariantConstructor<Basis, Vector3, double>>({"axis", "angle"});
    add_constructor<VariantConstructor<Basis, Vector3, Vector3, Vector3>>({"x_axis", "y_axis", "z_axis"});

    add_empty_and_copy<Transform3D>();
    add_constructor<VariantConstructor<Transform3D, Basis, Vector3>>({"basis", "origin"});
    add_constructor<VariantConstructor<Transform3D, Vector3, Vector3, Vector3, Vector3>>(
        {"x_axis", "y_axis", "z_axis", "origin"});
    // Transform3D from a Projection goes through the generic make, that is, Transform3D's own
    // conversion.
    add_constructor<VariantConstructor<Transform3D, Projection>>({"from"});

    add_empty_and_copy<Projection>();
    add_constructor<VariantConstructor<Projection, Transform3D>>({"from"});
    add_constructor<VariantConstructor<Projection, Vector4, Vector4, Vector4, Vector4>>(
        {"x_axis", "y_axis", "z_axis", "w_axis"});

    add_empty_and_copy<Color>();
    add_constructor<VariantConstructor<Color, Color, double>>({"from", "alpha"});
    // Alpha is set to 1.
    add_constructor<VariantConstructor<Color, double, double, double>>({"r", "g", "b"});
    add_constructor<VariantConstructor<Color, double, double, double, double>>({"r", "g", "b", "a"});
    add_constructor<VariantConstructor<Color, String>>({"code"});
    add_constructor<VariantConstructor<Color, String, double>>({"code", "alpha"});

    add_empty_and_copy<StringName>();
    add_constructor<VariantConstructor<StringName, String>>({"from"});

    add_empty_and_copy<NodePath>();
    add_constructor<VariantConstructor<NodePath, String>>({"from"});

    // RID has only the empty and copy constructors.
    add_empty_and_copy<::RID>();
}

// Object has 0 for a null object, 1 from an object or nil, and 2 from a nil. Callable and Signal
// each add an object-and-name record at 2.
void register_object_constructors() {
    add_constructor<VariantConstructNoArgsObject>({});
    add_constructor<VariantConstructorObject>({"from"});
    add_constructor<VariantConstructorNilObject>({"from"});

    add_empty_and_copy<Callable>();
    add_constructor<VariantConstructorCallableArgs>({"object", "method"});

    add_empty_and_copy<Signal>();
    add_constructor<VariantConstructorSignalArgs>({"object", "signal"});
}

// Array has 0 empty, 1 copy, 2 typed, and 3 to 12 one from each packed type in the order listed.
// Each packed type then has 0, 1 and 2 from add_packed.
void register_container_constructors() {
    add_empty_and_copy<Dictionary>();
    add_constructor<VariantConstructorTypedDictionary>(
        {"base", "key_type", "key_class_name", "key_script", "value_type", "value_class_name", "value_script"});

    add_empty_and_copy<Array>();
    add_constructor<VariantConstructorTypedArray>({"base", "type", "class_name", "script"});
    add_constructor<VariantConstructorToArray<PackedByteArray>>({"from"});
    add_constructor<VariantConstructorToArray<PackedInt32Array>>({"from"});
    add_constructor<VariantConstructorToArray<PackedInt64Array>>({"from"});
    add_constructor<VariantConstructorToArray<PackedFloat32Array>>({"from"});
    add_constructor<VariantConstructorToArray<PackedFloat64Array>>({"from"});
    add_constructor<VariantConstructorToArray<PackedStringArray>>({"from"});
    add_constructor<VariantConstructorToArray<PackedVector2Array>>({"from"});
    add_constructor<VariantConstructorToArray<PackedVector3Array>>({"from"});
    add_constructor<VariantConstructorToArray<PackedColorArray>>({"from"});
    add_constructor<VariantConstructorToArray<PackedVector4Array>>({"from"});

    add_packed<PackedByteArray>();
    add_packed<PackedInt32Array>();
    add_packed<PackedInt64Array>();
    add_packed<PackedFloat32Array>();
    add_packed<PackedFloat64Array>();
    add_packed<PackedStringArray>();
    add_packed<PackedVector2Array>();
    add_packed<PackedVector3Array>();
    add_packed<PackedColorArray>();
    add_packed<PackedVector4Array>();
}

// A linear scan in list order that returns the first record whose count equals p_argcount and
// whose every argument type passes can_convert_strict. With zero arguments the inner loop does not
// run, so the first zero-argument record fits.
const ConstructorRecord *find_fitting(Variant::Type p_type, const Variant **p_args, int p_argcount) {
    for (const ConstructorRecord &record : construct_data[p_type]) {
        if (record.argument_count != p_argcount) {
            continue;
        }
        bool fits = true;
        // The loop stops at the first argument that does not convert.
        for (int i = 0; i < p_argcount && fits; i++) {
            fits = Variant::can_convert_strict(p_args[i]->get_type(), record.get_argument_type(i));
        }
        if (fits) {
            return &record;
        }
    }
    return nullptr;
}

} // namespace variant_construct

// Each of the three functions fills different types' lists, so their order changes no index.
// Running them twice would append every record again.
void Variant::_register_variant_constructors() {
    variant_construct::register_value_constructors();
    variant_construct::register_object_constructors();
    variant_construct::register_container_constructors();
}

// The first constructor, in list order, whose declared types accept the
// arguments; its checked form sets the call error itself.
void Variant::construct(Variant::Type p_type, Variant &r_base, const Variant **p_args, int p_argcount,
                        Callable::CallError &r_error) {
    // An out-of-range type logs an error and returns without touching r_base.
    ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
    const variant_construct::ConstructorRecord *record = variant_construct::find_fitting(p_type, p_args, p_argcount);
    if (record == nullptr) {
        // No record of that count accepts these types, so r_base is left as it was. Example: a
        // Vector2 with three arguments matches no record.
        r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
        return;
    }
    record->construct(r_base, p_args, r_error);
}

int Variant::get_constructor_count(Variant::Type p_type) {
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
    // This is -1 for an invalid type, otherwise the number of records registered for it.
    return int(variant_construct::construct_data[p_type].size());
}

Variant::ValidatedConstructFn Variant::get_validated_constructor(Variant::Type p_type, int p_constructor) {
    using variant_construct::construct_data;
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
    ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), nullptr);
    // The validated form reads argument payloads directly, so the caller must pass values already
    // of the declared types.
    return construct_data[p_type][p_constructor].validated_construct;
}

Variant::PtrConstructFn Variant::get_ptr_constructor(Variant::Type p_type, int p_constructor) {
    using variant_construct::construct_data;
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
    ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), nullptr);
    // The pointer form places a new value into raw storage of the base type and reads bare
    // argument pointers.
    return construct_data[p_type][p_constructor].ptr_construct;
}

int Variant::get_constructor_argument_count(Variant::Type p_type, int p_constructor) {
    using variant_construct::construct_data;
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
    ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), -1);
    // This is -1 for an invalid type or constructor index.
    return construct_data[p_type][p_constructor].argument_count;
}

// The argument index goes to the family unchecked: each answers its own
// default for indices past its arguments.
Variant::Type Variant::get_constructor_argument_type(Variant::Type p_type, int p_constructor, int p_argument) {
    using variant_construct::construct_data;
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
    ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), Variant::VARIANT_MAX);
    return construct_data[p_type][p_constructor].get_argument_type(p_argument);
}

String Variant::get_constructor_argument_name(Variant::Type p_type, int p_constructor, int p_argument) {
    using variant_construct::construct_data;
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, String());
    ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), String());
    // The names come from the lists passed to add_constructor, in argument order.
    return construct_data[p_type][p_constructor].arg_names[p_argument];
}

// One method description per constructor, named after the type and
// returning it, appended after what the list already holds.
void Variant::get_constructor_list(Variant::Type p_type, List<MethodInfo> *r_list) {
    ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
    // One description is reused. Its name, return type and flags are shared by every entry, and
    // only the argument list is rebuilt for each constructor.
    MethodInfo method;
    method.name = get_type_name(p_type);
    method.return_value.type = p_type;
    method.flags = METHOD_FLAGS_DEFAULT;
    const int count = get_constructor_count(p_type);
    for (int i = 0; i < count; i++) {
        method.arguments.clear();
        const int argument_count = get_constructor_argument_count(p_type, i);
        for (int j = 0; j < argument_count; j++) {
            PropertyInfo argument;
            argument.name = get_constructor_argument_name(p_type, i, j);
            argument.type = get_constructor_argument_type(p_type, i, j);
            method.arguments.push_back(argument);
        }
        // Appends the description as it stands for this constructor, after its arguments have been
        // rebuilt.
        r_list->push_back(method);
    }
}
