/*
 * Fills the per-type constant and enumeration tables in _VariantCall and answers read-only queries
 * against them. register_builtin_constants must run before any lookup can find something: it
 * writes named colours, vector, transform, basis, plane, quaternion and projection values into
 * constant_data, and writes the Axis and Planes enumerations into enum_data. Each enumerator write
 * updates two maps together: enum name to its enumerators and values, and enumerator back to its
 * enum. Every lookup checks the type index first. Integer constants are looked up before Variant
 * constants.
 */
#include "core/error/error_macros.h"
#include "core/math/color.h"
#include "core/math/math_funcs.h"
#include "core/variant/variant_call.h"

#include <limits>

// The named constants and enumerations of the value types, and their lookups.

namespace {

// The name is assigned through the map's index operator, so registering a name a second time for
// the same type keeps the later value. Values registered here go only to variant_constants, never
// to integer_constants.
void register_builtin_constant(Variant::Type p_type, const StringName &p_name, const Variant &p_value) {
    _VariantCall::constant_data[p_type].variant_constants[p_name] = p_value;
}

// The reverse map is keyed by enumerator name per type, not per enum. If two enums of one type
// used the same enumerator name, both forward maps would hold it, but the reverse lookup would
// name only the enum written last.
void register_builtin_enum_value(Variant::Type p_type, const StringName &p_enum, const StringName &p_name,
                                 int32_t p_value) {
    BuiltinEnumTable &table = _VariantCall::enum_data[p_type];
    table.enumerations[p_enum][p_name] = p_value;
    table.enum_of_enumerator[p_name] = p_enum;
}

// Registers the first p_axes names as the Axis enum, with values counting up from 0. For example,
// p_axes 3 gives AXIS_X=0, AXIS_Y=1 and AXIS_Z=2. p_axes must be at most 4, the length of
// axis_names.
void register_axis_enum(Variant::Type p_type, int p_axes) {
    static const char *const axis_names[] = {"AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_W"};
    for (int i = 0; i < p_axes; i++) {
        register_builtin_enum_value(p_type, "Axis", axis_names[i], i);
    }
}

// One row of a constant table: a name and its value, written inline in the brace lists below.
struct NamedConstant {
    const char *name;
    Variant value;
};

// Rows are registered in list order, so a repeated name within one list keeps its last value.
void register_constant_rows(Variant::Type p_type, std::initializer_list<NamedConstant> p_rows) {
    for (const NamedConstant &row : p_rows) {
        register_builtin_constant(p_type, row.name, row.value);
    }
}

// The int32_t bounds, used for the MIN and MAX constants of the integer vector types.
constexpr int32_t int32_least = INT32_MIN;
constexpr int32_t int32_greatest = INT32_MAX;

// Each vector type gets an Axis enum sized to its component count, plus its named values. Float
// types get INF from float infinity; integer types get MIN and MAX from the int32 bounds instead.
// Each call writes only the tables of its own type, so the order of the types here does not change
// the result.
void register_vector_constants() {
    const float inf = std::numeric_limits<float>::infinity();
    register_axis_enum(Variant::VECTOR3, 3);
    // In 3D, FORWARD is -Z. The MODEL_ directions point the other way on X and Z: MODEL_LEFT is +X
    // while LEFT is -X, and MODEL_FRONT is +Z while FORWARD is -Z. Y agrees in both sets.
    register_constant_rows(Variant::VECTOR3, {
                                                 {"ZERO", Vector3(0, 0, 0)},
                                                 {"ONE", Vector3(1, 1, 1)},
                                                 {"INF", Vector3(inf, inf, inf)},
                                                 {"LEFT", Vector3(-1, 0, 0)},
                                                 {"RIGHT", Vector3(1, 0, 0)},
                                                 {"UP", Vector3(0, 1, 0)},
                                                 {"DOWN", Vector3(0, -1, 0)},
                                                 {"FORWARD", Vector3(0, 0, -1)},
                                                 {"BACK", Vector3(0, 0, 1)},
                                                 {"MODEL_LEFT", Vector3(1, 0, 0)},
                                                 {"MODEL_RIGHT", Vector3(-1, 0, 0)},
                                                 {"MODEL_TOP", Vector3(0, 1, 0)},
                                                 {"MODEL_BOTTOM", Vector3(0, -1, 0)},
                                                 {"MODEL_FRONT", Vector3(0, 0, 1)},
                                                 {"MODEL_REAR", Vector3(0, 0, -1)},
                                             });

    register_axis_enum(Variant::VECTOR4, 4);
    register_constant_rows(Variant::VECTOR4, {
                                                 {"ZERO", Vector4(0, 0, 0, 0)},
                                                 {"ONE", Vector4(1, 1, 1, 1)},
                                                 {"INF", Vector4(inf, inf, inf, inf)},
                                             });

    register_axis_enum(Variant::VECTOR3I, 3);

    register_axis_enum(Variant::VECTOR4I, 4);
    register_constant_rows(Variant::VECTOR4I,
                           {
                               {"ZERO", Vector4i(0, 0, 0, 0)},
                               {"ONE", Vector4i(1, 1, 1, 1)},
                               {"MIN", Vector4i(int32_least, int32_least, int32_least, int32_least)},
                               {"MAX", Vector4i(int32_greatest, int32_greatest, int32_greatest, int32_greatest)},
                           });

    register_constant_rows(Variant::VECTOR3I, {
                                                  {"ZERO", Vector3i(0, 0, 0)},
                                                  {"ONE", Vector3i(1, 1, 1)},
                                                  {"MIN", Vector3i(int32_least, int32_least, int32_least)},
                                                  {"MAX", Vector3i(int32_greatest, int32_greatest, int32_greatest)},
                                                  {"LEFT", Vector3i(-1, 0, 0)},
                                                  {"RIGHT", Vector3i(1, 0, 0)},
                                                  {"UP", Vector3i(0, 1, 0)},
                                                  {"DOWN", Vector3i(0, -1, 0)},
                                                  {"FORWARD", Vector3i(0, 0, -1)},
                                                  {"BACK", Vector3i(0, 0, 1)},
                                              });

    register_axis_enum(Variant::VECTOR2, 2);
    register_axis_enum(Variant::VECTOR2I, 2);

    // In 2D, UP is (0, -1) and DOWN is (0, 1), the opposite sign from the 3D UP of +Y.
    register_constant_rows(Variant::VECTOR2, {
                                                 {"ZERO", Vector2(0, 0)},
                                                 {"ONE", Vector2(1, 1)},
                                                 {"INF", Vector2(inf, inf)},
                                                 {"LEFT", Vector2(-1, 0)},
                                                 {"RIGHT", Vector2(1, 0)},
                                                 {"UP", Vector2(0, -1)},
                                                 {"DOWN", Vector2(0, 1)},
                                             });
    register_constant_rows(Variant::VECTOR2I, {
                                                  {"ZERO", Vector2i(0, 0)},
                                                  {"ONE", Vector2i(1, 1)},
                                                  {"MIN", Vector2i(int32_least, int32_least)},
                                                  {"MAX", Vector2i(int32_greatest, int32_greatest)},
                                                  {"LEFT", Vector2i(-1, 0)},
                                                  {"RIGHT", Vector2i(1, 0)},
                                                  {"UP", Vector2i(0, -1)},
                                                  {"DOWN", Vector2i(0, 1)},
                                              });
}

// The FLIP_ values negate one axis of the identity. The three flip bases are built once and shared
// by TRANSFORM3D (with a zero origin) and BASIS, so both types hold the same matrices.
void register_transform_constants() {
    // FLIP_X negates the first of the six numbers and FLIP_Y the fourth. The other diagonal entry
    // stays 1, and the last two numbers stay 0.
    register_constant_rows(Variant::TRANSFORM2D, {
                                                     {"IDENTITY", Transform2D()},
                                                     {"FLIP_X", Transform2D(-1, 0, 0, 1, 0, 0)},
                                                     {"FLIP_Y", Transform2D(1, 0, 0, -1, 0, 0)},
                                                 });

    const Basis flip_x(-1, 0, 0, 0, 1, 0, 0, 0, 1);
    const Basis flip_y(1, 0, 0, 0, -1, 0, 0, 0, 1);
    const Basis flip_z(1, 0, 0, 0, 1, 0, 0, 0, -1);
    register_constant_rows(Variant::TRANSFORM3D, {
                                                     {"IDENTITY", Transform3D()},
                                                     {"FLIP_X", Transform3D(flip_x, Vector3())},
                                                     {"FLIP_Y", Transform3D(flip_y, Vector3())},
                                                     {"FLIP_Z", Transform3D(flip_z, Vector3())},
                                                 });
    register_constant_rows(Variant::BASIS, {
                                               {"IDENTITY", Basis()},
                                               {"FLIP_X", flip_x},
                                               {"FLIP_Y", flip_y},
                                               {"FLIP_Z", flip_z},
                                           });
    // Each plane passes through the origin (distance 0) and has a unit normal along the axis its
    // name leaves out. For example, PLANE_YZ has normal (1, 0, 0).
    register_constant_rows(Variant::PLANE, {
                                               {"PLANE_YZ", Plane(Vector3(1, 0, 0), 0)},
                                               {"PLANE_XZ", Plane(Vector3(0, 1, 0), 0)},
                                               {"PLANE_XY", Plane(Vector3(0, 0, 1), 0)},
                                           });
    // The 1 is in the last position, the w component, giving the rotation that leaves vectors
    // unchanged.
    register_constant_rows(Variant::QUATERNION, {{"IDENTITY", Quaternion(0, 0, 0, 1)}});

    // The Planes values follow array order: PLANE_NEAR=0, PLANE_FAR=1, PLANE_LEFT=2, PLANE_TOP=3,
    // PLANE_RIGHT=4 and PLANE_BOTTOM=5. The loop bound 6 must match the array length.
    static const char *const plane_names[] = {"PLANE_NEAR", "PLANE_FAR",   "PLANE_LEFT",
                                              "PLANE_TOP",  "PLANE_RIGHT", "PLANE_BOTTOM"};
    for (int i = 0; i < 6; i++) {
        register_builtin_enum_value(Variant::PROJECTION, "Planes", plane_names[i], i);
    }
    // ZERO is built with set_zero because the default-constructed Projection is what IDENTITY
    // uses.
    Projection zero;
    zero.set_zero();
    register_constant_rows(Variant::PROJECTION, {
                                                    {"IDENTITY", Projection()},
                                                    {"ZERO", zero},
                                                });
}

} // namespace

// This must run before has_constant or get_constant_value can find anything. The colours, vectors
// and transforms fill different types, so the order of the groups does not change what is stored.
void register_builtin_constants() {
    // The colour table spells its names as constants already (ALICE_BLUE).
    for (int i = 0; i < Color::get_named_color_count(); i++) {
        // Index i gives both the name and the value of each named colour, so the count, the names
        // and the values must stay aligned.
        register_builtin_constant(Variant::COLOR, StringName(Color::get_named_color_name(i)),
                                  Color::get_named_color(i));
    }
    register_vector_constants();
    register_transform_constants();
}

// --- Lookups -------------------------------------------------------------------------

bool Variant::has_constant(Variant::Type p_type, const StringName &p_value) {
    // An out-of-range type reports an error and answers false. A name counts as present if it is
    // in either table of the type.
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
    const BuiltinConstantTable &table = _VariantCall::constant_data[p_type];
    return table.integer_constants.has(p_value) || table.variant_constants.has(p_value);
}

// When r_valid is given, it is set to false before anything else, so every failing return leaves
// it false.
Variant Variant::get_constant_value(Variant::Type p_type, const StringName &p_value, bool *r_valid) {
    if (r_valid) {
        *r_valid = false;
    }
    // An out-of-range type returns 0, not the -1 returned for an unknown name.
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
    const BuiltinConstantTable &table = _VariantCall::constant_data[p_type];
    // The integer table is checked first, so a name present in both tables returns its int64_t
    // value.
    if (const int64_t *number = table.integer_constants.getptr(p_value)) {
        if (r_valid) {
            *r_valid = true;
        }
        return *number;
    }
    if (const Variant *value = table.variant_constants.getptr(p_value)) {
        if (r_valid) {
            *r_valid = true;
        }
        return *value;
    }
    // -1 can also be a real constant value, so callers must read r_valid to tell a missing name
    // from a found one.
    return -1;
}

// Appends the enumerator names of p_enum_name to p_enumerations in the map's iteration order and
// keeps any entries already in the list. A bad type (which reports an error) or an unknown enum
// appends nothing. p_enumerations is dereferenced without a check.
void Variant::get_enumerations_for_enum(Variant::Type p_type, const StringName &p_enum_name,
                                        List<StringName> *p_enumerations) {
    ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
    const HashMap<StringName, int32_t> *values = _VariantCall::enum_data[p_type].enumerations.getptr(p_enum_name);
    if (values == nullptr) {
        return;
    }
    for (const KeyValue<StringName, int32_t> &entry : *values) {
        p_enumerations->push_back(entry.key);
    }
}

// Returns -1 with r_valid false when the type, the enum or the enumerator is unknown. For example,
// VECTOR3 with Axis and AXIS_Z returns 2 and sets r_valid to true.
int Variant::get_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_enumeration,
                            bool *r_valid) {
    if (r_valid) {
        *r_valid = false;
    }
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
    const HashMap<StringName, int32_t> *values = _VariantCall::enum_data[p_type].enumerations.getptr(p_enum_name);
    if (values == nullptr) {
        return -1;
    }
    const int32_t *value = values->getptr(p_enumeration);
    if (value == nullptr) {
        return -1;
    }
    if (r_valid) {
        *r_valid = true;
    }
    return *value;
}

// Only checks the forward map, so an enum counts as present once any enumerator has been
// registered under it.
bool Variant::has_enum(Variant::Type p_type, const StringName &p_enum_name) {
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
    return _VariantCall::enum_data[p_type].enumerations.has(p_enum_name);
}

// Looks the enumerator up in the reverse map. For example, AXIS_Y on VECTOR2 gives Axis. An
// unknown name or a bad type gives a default StringName.
StringName Variant::get_enum_for_enumeration(Variant::Type p_type, const StringName &p_enumeration) {
    ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, StringName());
    const StringName *name = _VariantCall::enum_data[p_type].enum_of_enumerator.getptr(p_enumeration);
    return name ? *name : StringName();
}
