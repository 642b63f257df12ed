/*
 * Registers the methods of Array in the Variant::ARRAY table, and the order of the calls here is
 * the order get_method_list reports. Each array_register call wraps a function as a BaseMethod
 * record, whose signature decides const-ness and argument types, and attaches optional defaults
 * for its trailing parameters. get, set and duplicate_deep go through local wrappers. The tables
 * must already be allocated, and running this a second time refuses each name with a report.
 */
#include "core/error/error_macros.h"
#include "core/object/object.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_call_binding.h"

// The methods of Array. All but get, set and duplicate_deep bind the Array
// operation of the same name; those three need another shape of argument.

namespace {

// Unlike operator[], an index never counts from the end here, and the whole
// 64-bit script integer is checked, so 2^32 is not element 0.
Variant func_Array_get(const Array *p_instance, int64_t p_index) {
    // Example with size 3: index 3 or -1 is reported and returns an empty Variant.
    ERR_FAIL_INDEX_V(p_index, p_instance->size(), Variant());
    // The narrowing to int is exact because the index was just checked against size().
    return p_instance->get(int(p_index));
}

void func_Array_set(Array *p_instance, int64_t p_index, const Variant &p_value) {
    // A bad index is reported and the array is left unchanged.
    ERR_FAIL_INDEX(p_index, p_instance->size());
    p_instance->set(int(p_index), p_value);
}

// The mode arrives as a full script integer and keeps its low 32 bits.
Array func_Array_duplicate_deep(const Array &p_instance, int64_t p_mode) {
    return p_instance.duplicate_deep(ResourceDeepDuplicateMode(int32_t(p_mode)));
}

// Defaults fill the function's last parameters in order, so with one default and two parameters, a
// one-argument call takes the default for the second.
template <auto F>
void array_register(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
    register_builtin_method(Variant::ARRAY, StringName(p_name),
                            builtin_binding::BaseMethod<F, Array>::make_info(p_defaults));
}

} // namespace

void register_array_methods() {
    array_register<&Array::size>("size");
    array_register<&Array::is_empty>("is_empty");
    array_register<&Array::clear>("clear");
    array_register<&Array::hash>("hash");
    array_register<&Array::assign>("assign");
    array_register<&func_Array_get>("get");
    array_register<&func_Array_set>("set");
    array_register<&Array::push_back>("push_back");
    array_register<&Array::push_front>("push_front");
    // append registers the same push_back function under a second name, so the two records share
    // all their entries.
    array_register<&Array::push_back>("append");
    array_register<&Array::append_array>("append_array");
    array_register<&Array::resize>("resize");
    array_register<&Array::insert>("insert");
    array_register<&Array::remove_at>("remove_at");
    array_register<&Array::fill>("fill");
    array_register<&Array::erase>("erase");
    array_register<&Array::front>("front");
    array_register<&Array::back>("back");
    array_register<&Array::pick_random>("pick_random");
    // A single default, so only the last parameter can be omitted.
    array_register<&Array::find>("find", make_variant_vector(0));
    array_register<&Array::find_custom>("find_custom", make_variant_vector(0));
    // The default here is -1 where find uses 0.
    array_register<&Array::rfind>("rfind", make_variant_vector(-1));
    array_register<&Array::rfind_custom>("rfind_custom", make_variant_vector(-1));
    array_register<&Array::count>("count");
    array_register<&Array::has>("has");
    array_register<&Array::pop_back>("pop_back");
    array_register<&Array::pop_front>("pop_front");
    array_register<&Array::pop_at>("pop_at");
    array_register<&Array::sort>("sort");
    array_register<&Array::sort_custom>("sort_custom");
    array_register<&Array::shuffle>("shuffle");
    array_register<&Array::bsearch>("bsearch", make_variant_vector(true));
    array_register<&Array::bsearch_custom>("bsearch_custom", make_variant_vector(true));
    array_register<&Array::reverse>("reverse");
    array_register<&Array::duplicate>("duplicate", make_variant_vector(false));
    // The enumerator is stored as a plain int Variant, which the wrapper's int64_t parameter then
    // accepts.
    array_register<&func_Array_duplicate_deep>("duplicate_deep",
                                               make_variant_vector(int(RESOURCE_DEEP_DUPLICATE_INTERNAL)));
    // The three defaults fill the last three parameters in the order they are listed.
    array_register<&Array::slice>("slice", make_variant_vector(INT32_MAX, 1, false));
    array_register<&Array::filter>("filter");
    array_register<&Array::map>("map");
    // An empty Variant still counts as a supplied default, so reduce can be called with one
    // argument fewer.
    array_register<&Array::reduce>("reduce", make_variant_vector(Variant()));
    array_register<&Array::any>("any");
    array_register<&Array::all>("all");
    array_register<&Array::max>("max");
    array_register<&Array::min>("min");
    array_register<&Array::is_typed>("is_typed");
    array_register<&Array::is_same_typed>("is_same_typed");
    array_register<&Array::get_typed_builtin>("get_typed_builtin");
    array_register<&Array::get_typed_class_name>("get_typed_class_name");
    array_register<&Array::get_typed_script>("get_typed_script");
    array_register<&Array::make_read_only>("make_read_only");
    array_register<&Array::is_read_only>("is_read_only");
}
