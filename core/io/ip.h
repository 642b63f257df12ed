/*
 * Declares the IP singleton: a cross-platform resolver whose subclasses provide the actual
 * hostname lookup and interface listing, while the base class runs the cache, the query slots and
 * the worker thread.
 */
#pragma once

#include "core/io/ip_address.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

// Kept opaque so that the mutex, thread and queue types stay out of this header.
struct _IP_ResolverPrivate;

// Host-name resolution, at once or through a queue that a background thread
// works off, with a cache of successful answers. The platform supplies the
// lookup and the interface listing.
class IP : public Object {
    ZYCLASS(IP, Object);

public:
    enum ResolverStatus {
        RESOLVER_STATUS_NONE,
        RESOLVER_STATUS_WAITING,
        RESOLVER_STATUS_DONE,
        RESOLVER_STATUS_ERROR,
    };

    enum Type {
        TYPE_NONE = 0,
        TYPE_IPV4 = 1,
        TYPE_IPV6 = 2,
        TYPE_ANY = 3,
    };

    // Valid ids run from 0 to 255; -1 signals that no slot was free.
    enum { RESOLVER_MAX_QUERIES = 256, RESOLVER_INVALID_ID = -1 };

    typedef int ResolverID;

    struct Interface_Info {
        String name;
        String friendly_name;
        String index;
        List<IPAddress> addresses;
    };

private:
    // Owned by this object: it is allocated in the constructor and deleted in the destructor after
    // the thread has joined.
    _IP_ResolverPrivate *resolver = nullptr;

    PackedStringArray _get_local_addresses() const;
    Array _get_local_interfaces() const;
    // Converts to String for the script binding.
    String _resolve_hostname_text(const String &p_hostname, Type p_type) {
        return resolve_hostname(p_hostname, p_type);
    }
    String _get_resolve_item_address(ResolverID p_id) const { return get_resolve_item_address(p_id); }

    static IP *singleton;
    static void _thread_function(void *p_self);

protected:
    static void _bind_methods();

public:
    // Factory set by a platform; create() calls it and fails while it is null.
    static IP *(*_create)();

    virtual void get_local_addresses(List<IPAddress> *r_addresses) const;
    // Must append the answers to r_addresses; the caller treats an empty list as a failed lookup.
    virtual void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname,
                                   Type p_type = TYPE_ANY) const = 0;
    virtual void get_local_interfaces(HashMap<String, Interface_Info> *r_interfaces) const = 0;

    IPAddress resolve_hostname(const String &p_hostname, Type p_type = TYPE_ANY);
    PackedStringArray resolve_hostname_addresses(const String &p_hostname, Type p_type = TYPE_ANY);
    ResolverID resolve_hostname_queue_item(const String &p_hostname, Type p_type = TYPE_ANY);
    ResolverStatus get_resolve_item_status(ResolverID p_id) const;
    IPAddress get_resolve_item_address(ResolverID p_id) const;
    Array get_resolve_item_addresses(ResolverID p_id) const;
    void erase_resolve_item(ResolverID p_id);
    void clear_cache(const String &p_hostname = "");

    static IP *get_singleton() { return singleton; }
    static IP *create();

    IP();
    ~IP() override;
};

VARIANT_ENUM_CAST(IP::Type);
VARIANT_ENUM_CAST(IP::ResolverStatus);
