/*
 * Gives objects a shared owner count and lets weak handles find them again by id. reference() and
 * unreference() move the count. When the count reaches two, or drops to one or none,
 * _notify_reference_change tells the script instance, the extension class and every instance
 * binding; on a drop, the script instance or any binding may refuse the death. init_ref() lets a
 * first owner take a new object without raising its count, and WeakRef looks its target up through
 * ObjectDB on every get_ref().
 */
#include "core/object/ref_counted.h"

#include "core/object/object_zyextension.h"
#include "core/object/script_instance.h"

RefCounted::RefCounted() : Object(true) {}

void RefCounted::_bind_methods() {
    ClassDB::bind_method("init_ref", &RefCounted::init_ref);
    ClassDB::bind_method("reference", &RefCounted::reference);
    ClassDB::bind_method("unreference", &RefCounted::unreference);
    ClassDB::bind_method("get_reference_count", &RefCounted::get_reference_count);
}

void RefCounted::_notify_reference_change(bool p_gained, bool *r_allow_death) {
    // The script instance hears first; it may keep the object from dying.
    if (ScriptInstance *instance = get_script_instance()) {
        if (p_gained) {
            instance->notify_reference_gained();
        } else if (!instance->notify_reference_dropped() && r_allow_death) {
            *r_allow_death = false;
        }
    }
    // The extension class's answer is not asked for.
    if (const ObjectZYExtension *extension = _get_extension()) {
        if (p_gained && extension->reference) {
            extension->reference(_get_extension_instance());
        } else if (!p_gained && extension->unreference) {
            extension->unreference(_get_extension_instance());
        }
    }
    if (_instance_bindings == nullptr) {
        return;
    }
    MutexLock lock(bindings_mutex);
    // Every binding with a callback is called, even after one has vetoed, so each one hears of the
    // change. The mutex keeps the binding array steady while it is walked.
    for (uint32_t i = 0; i < bindings_used; i++) {
        const InstanceBinding &binding = _instance_bindings[i];
        if (binding.reference_callback == nullptr) {
            continue;
        }
        const bool answer = binding.reference_callback(binding.token, binding.binding, p_gained);
        if (r_allow_death && !answer) {
            *r_allow_death = false;
        }
    }
}

bool RefCounted::reference() {
    const uint32_t count = ref_counter.refval();
    if (count == 0) {
        return false; // Dying: it cannot be revived.
    }
    // Only the step up to two owners is reported; later gains stay silent.
    if (count == 2) {
        _notify_reference_change(true, nullptr);
    }
    return true;
}

bool RefCounted::unreference() {
    // unref_in_flight counts the threads inside this method. The thread that decides on death can
    // then wait below until the others have left, before its caller destroys the object.
    unref_in_flight.fetch_add(1, std::memory_order_acq_rel);
    const uint32_t remaining = ref_counter.unrefval();
    bool die = remaining == 0;
    // Drops to 1 and to 0 are both reported, but only 0 can lead to death, and only if nothing
    // vetoes it.
    if (remaining <= 1) {
        bool allow_death = true;
        _notify_reference_change(false, &allow_death);
        die = die && allow_death;
    }
    unref_in_flight.fetch_sub(1, std::memory_order_acq_rel);

    if (die) {
        // Another thread may still be inside unreference() on this object.
        while (unref_in_flight.load(std::memory_order_acquire) != 0) {
        }
    }
    return die;
}

bool RefCounted::init_ref() {
    if (!reference()) {
        return false;
    }
    // The first owner adopts the initial count instead of adding to it.
    if (init_counter.load(std::memory_order_acquire) == 1 &&
        init_counter.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        unreference();
    }
    return true;
}

void WeakRef::_bind_methods() {
    ClassDB::bind_method("get_ref", &WeakRef::get_ref);
}

Variant WeakRef::get_ref() const {
    if (target_id.is_null()) {
        return Variant();
    }
    Object *object = ObjectDB::get_instance(target_id);
    if (object == nullptr) {
        return Variant();
    }
    RefCounted *ref_counted = Object::cast_to<RefCounted>(object);
    if (ref_counted == nullptr) {
        return Variant(object);
    }
    // Hold a temporary reference while the returned value takes its own.
    Ref<RefCounted> holder;
    holder.reference_ptr(ref_counted);
    // reference() refuses a dying object and leaves the holder empty, so a nil object is returned
    // instead of a pointer about to be freed.
    if (holder.is_null()) {
        return Variant(static_cast<Object *>(nullptr));
    }
    return Variant(static_cast<Object *>(ref_counted));
}

void WeakRef::set_obj(Object *p_object) {
    // Only the id is kept, so the target's count is untouched. A null pointer stores an empty id,
    // which get_ref answers with nil.
    target_id = p_object ? p_object->get_instance_id() : ObjectID();
}

void WeakRef::set_ref(const Ref<RefCounted> &p_ref) {
    target_id = p_ref.is_valid() ? p_ref->get_instance_id() : ObjectID();
}
