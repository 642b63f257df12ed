#pragma once

#include "core/string/string_name.h"
#include "core/templates/list.h"

#include <cstdint>

class ZYType;

// A cache slot's value once the extension class was asked and has no implementation.
inline void *const ZYVIRTUAL_NOT_PROVIDED = reinterpret_cast<void *>(~uintptr_t(0));

class Object;
class ZYExtension;

// A property description as extension libraries read and write it: plain
// fields and pointers to engine names and text (48 bytes on 64-bit hosts).
struct ZYExtensionPropertyInfo {
    uint32_t type = 0;
    StringName *name = nullptr;
    StringName *class_name = nullptr;
    uint32_t hint = 0;
    String *hint_string = nullptr;
    uint32_t usage = 0;
};

// Entry points of a native extension class. "Instance" is the library's own
// data for one object; names travel as `const StringName *`, values as
// `Variant *`, and property descriptions in the extension interface's own
// layout, so these stay plain C signatures.
typedef bool (*ZYExtensionClassSet)(void *p_instance, const void *p_name, const void *p_value);
typedef bool (*ZYExtensionClassGet)(void *p_instance, const void *p_name, void *r_ret);
typedef const void *(*ZYExtensionClassGetPropertyList)(void *p_instance, uint32_t *r_count);
typedef void (*ZYExtensionClassReleasePropertyList)(void *p_instance, const void *p_list, uint32_t p_count);
typedef void (*ZYExtensionClassReleasePropertyListLegacy)(void *p_instance, const void *p_list);
typedef bool (*ZYExtensionClassPropertyCanRevert)(void *p_instance, const void *p_name);
typedef bool (*ZYExtensionClassPropertyGetRevert)(void *p_instance, const void *p_name, void *r_ret);
typedef bool (*ZYExtensionClassValidateProperty)(void *p_instance, void *p_property);
typedef void (*ZYExtensionClassNotification)(void *p_instance, int32_t p_what);
typedef void (*ZYExtensionClassNotificationWithOrder)(void *p_instance, int32_t p_what, uint8_t p_reversed);
typedef void (*ZYExtensionClassToString)(void *p_instance, uint8_t *r_is_valid, void *r_out);
typedef void (*ZYExtensionClassReference)(void *p_instance);
typedef void (*ZYExtensionClassUnreference)(void *p_instance);
typedef Object *(*ZYExtensionClassCreateInstance)(void *p_class_data);
typedef Object *(*ZYExtensionClassCreateInstanceEx)(void *p_class_data, uint8_t p_notify_postinitialize);
typedef void (*ZYExtensionClassFreeInstance)(void *p_class_data, void *p_instance);
// Script-overridable virtuals: arguments as an array of pointers to their
// values, the result through a pointer to its storage.
typedef void (*ZYExtensionClassCallVirtual)(void *p_instance, const void *const *p_args, void *r_ret);
typedef void (*ZYExtensionClassCallVirtualWithData)(void *p_instance, const void *p_name, void *p_virtual_data,
                                                    const void *const *p_args, void *r_ret);
// Lookups: the implementation (a function or a datum for the call-with-data entry), or null.
typedef void *(*ZYExtensionClassGetVirtual)(void *p_class_data, const void *p_name);
typedef void *(*ZYExtensionClassGetVirtualHashed)(void *p_class_data, const void *p_name, uint32_t p_hash);

// The record of one class that a native extension library defines. The library
// side owns it and fills every field but `zytype`; class records and objects of
// the class point at it, so it must outlive both. Every callback may be null.
class ObjectZYExtension {
public:
    ZYExtension *library = nullptr;
    // The parent's record when the parent is a class of the same library.
    ObjectZYExtension *parent = nullptr;
    // The same library's classes that derive from this one; not owned.
    List<ObjectZYExtension *> children;
    StringName parent_class_name;
    StringName class_name;
    bool is_editor_class = false;
    bool reloadable = false;
    bool is_virtual = false;
    bool is_abstract = false;
    bool is_exposed = true;
    // Created by name even when not exposed.
    bool runtime_class = false;

    ZYExtensionClassSet set = nullptr;
    ZYExtensionClassGet get = nullptr;
    ZYExtensionClassGetPropertyList get_property_list = nullptr;
    ZYExtensionClassReleasePropertyList release_property_list = nullptr;
    ZYExtensionClassPropertyCanRevert property_can_revert = nullptr;
    ZYExtensionClassPropertyGetRevert property_get_revert = nullptr;
    ZYExtensionClassValidateProperty validate_property = nullptr;
    // Used only when notification_with_order is null.
    ZYExtensionClassNotification notification = nullptr;
    ZYExtensionClassReleasePropertyListLegacy release_property_list_legacy = nullptr;
    ZYExtensionClassNotificationWithOrder notification_with_order = nullptr;
    ZYExtensionClassToString to_string = nullptr;
    ZYExtensionClassReference reference = nullptr;
    ZYExtensionClassUnreference unreference = nullptr;

    void *class_data = nullptr;
    // Used only when create_instance_ex is null.
    ZYExtensionClassCreateInstance create_instance = nullptr;
    ZYExtensionClassCreateInstanceEx create_instance_ex = nullptr;
    ZYExtensionClassFreeInstance free_instance = nullptr;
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
