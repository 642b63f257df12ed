#pragma once

#include "core/string/string_name.h"

#include <cstdint>

class ZYType;

// A cache slot's value once the extension class was asked and has no implementation.
inline void *const ZYVIRTUAL_NOT_PROVIDED = reinterpret_cast<void *>(~uintptr_t(0));

// Entry points a native extension class answers script-overridable virtuals with.
// Names travel as `const StringName *`, arguments as an array of pointers to
// their values, the result through a pointer to its storage.
typedef void (*ZYExtensionClassCallVirtual)(void *p_instance, const void *const *p_args, void *r_ret);
typedef void (*ZYExtensionClassCallVirtualWithData)(void *p_instance, const void *p_name, void *p_virtual_data,
                                                    const void *const *p_args, void *r_ret);
// Lookups: the implementation (a function or a datum for the call-with-data entry), or null.
typedef void *(*ZYExtensionClassGetVirtual)(void *p_class_data, const void *p_name);
typedef void *(*ZYExtensionClassGetVirtualHashed)(void *p_class_data, const void *p_name, uint32_t p_hash);

// The record of one class that a native extension library defines. The library
// side owns it and fills every field but `zytype`; class records and objects of
// the class point at it. The property, notification, reference and creation
// callbacks come with the extension interface itself.
class ObjectZYExtension {
public:
    ObjectZYExtension *parent = nullptr;
    StringName parent_class_name;
    StringName class_name;
    bool is_editor_class = false;
    bool reloadable = false;
    bool is_virtual = false;
    bool is_abstract = false;
    bool is_exposed = true;

    void *class_data = nullptr;
    ZYExtensionClassGetVirtual get_virtual = nullptr;
    ZYExtensionClassGetVirtual lookup_virtual_data = nullptr;
    ZYExtensionClassGetVirtualHashed get_virtual_hashed = nullptr;
    ZYExtensionClassGetVirtualHashed lookup_virtual_data_hashed = nullptr;
    ZYExtensionClassCallVirtualWithData call_virtual_by_data = nullptr;

    // Owned; made by create_zytype before the class is registered.
    ZYType *zytype = nullptr;

    void create_zytype();

    ObjectZYExtension() = default;
    ~ObjectZYExtension();
    ObjectZYExtension(const ObjectZYExtension &) = delete;
    ObjectZYExtension &operator=(const ObjectZYExtension &) = delete;
};
