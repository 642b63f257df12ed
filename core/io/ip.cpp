/*
 * Resolves host names for IP in two ways, both built on the platform's _resolve_hostname.
 * resolve_hostname_addresses looks up on the calling thread. resolve_hostname_queue_item claims
 * one of RESOLVER_MAX_QUERIES slots in _IP_ResolverPrivate, and a background thread fills that
 * slot in after each semaphore post. Both ways share one cache keyed by type and hostname, and
 * only non-empty answers are stored in it. The mutex guards hostnames, addresses, generations and
 * the cache, while each slot's atomic status can be polled without it. Callers poll
 * get_resolve_item_status until DONE or ERROR, read the addresses, then call erase_resolve_item to
 * free the slot.
 */
#include "core/io/ip.h"

#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/templates/safe_refcount.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

IP *IP::singleton = nullptr;
IP *(*IP::_create)() = nullptr;

namespace {

// Type values are 0 to 3, so the key always starts with exactly one type digit and cannot collide
// across types; for example, TYPE_IPV4 with "2host" gives "12host", and TYPE_NONE with "12host"
// gives "012host".
String ip_cache_key(const String &p_hostname, IP::Type p_type) {
    return itos(p_type) + p_hostname;
}

} // namespace

struct _IP_ResolverPrivate {
    struct QueueItem {
        // Atomic so that find_empty_id, the thread's first check, get_resolve_item_status and
        // erase_resolve_item can read or set it without holding the mutex.
        SafeNumeric<int32_t> status;
        List<IPAddress> addresses;
        String hostname;
        IP::Type type = IP::TYPE_NONE;
        // Bumped on every new request so a finished lookup can tell whether
        // its slot was erased and reused meanwhile.
        uint64_t generation = 0;

        // Leaves generation untouched, so the counter keeps growing across reuses of the slot.
        void clear() {
            status.set(IP::RESOLVER_STATUS_NONE);
            addresses.clear();
            hostname = String();
            type = IP::TYPE_NONE;
        }

        QueueItem() { clear(); }
    };

    QueueItem queue[IP::RESOLVER_MAX_QUERIES];
    Mutex mutex;
    Semaphore sem;
    Thread thread;
    SafeFlag thread_abort;
    HashMap<String, List<IPAddress>> cache;

    // Returns the lowest free index, or RESOLVER_INVALID_ID when all 256 slots are in use; callers
    // hold the mutex so that two requests cannot claim the same slot.
    IP::ResolverID find_empty_id() const {
        for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
            if (queue[i].status.get() == IP::RESOLVER_STATUS_NONE) {
                return i;
            }
        }
        return IP::RESOLVER_INVALID_ID;
    }

    // Makes one pass over every slot and resolves those still WAITING; a single semaphore post
    // therefore serves all requests queued since the last pass.
    void resolve_queues(const IP *p_ip) {
        for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
            if (queue[i].status.get() != IP::RESOLVER_STATUS_WAITING) {
                continue;
            }
            mutex.lock();
            const String hostname = queue[i].hostname;
            const IP::Type type = queue[i].type;
            const uint64_t generation = queue[i].generation;
            mutex.unlock();

            // The lookup may take long: it runs without the lock.
            List<IPAddress> response;
            p_ip->_resolve_hostname(response, hostname, type);

            MutexLock lock(mutex);
            QueueItem &item = queue[i];
            // Drops the answer if the slot was erased (status NONE) or erased and claimed again
            // (generation changed) while the lookup ran unlocked.
            if (item.generation != generation || item.status.get() != IP::RESOLVER_STATUS_WAITING) {
                continue;
            }
            if (!response.is_empty()) {
                cache[ip_cache_key(hostname, type)] = response;
            }
            item.addresses = response;
            // An empty answer counts as failure, and it is not cached, so a later request tries
            // the lookup again.
            item.status.set(response.is_empty() ? IP::RESOLVER_STATUS_ERROR : IP::RESOLVER_STATUS_DONE);
        }
    }
};

void IP::_thread_function(void *p_self) {
    IP *ip = static_cast<IP *>(p_self);
    _IP_ResolverPrivate *state = ip->resolver;
    // Each wake runs one pass before abort is checked again; the destructor's final post therefore
    // causes one last pass and then ends the loop.
    while (!state->thread_abort.is_set()) {
        state->sem.wait();
        state->resolve_queues(ip);
    }
}

PackedStringArray IP::resolve_hostname_addresses(const String &p_hostname, Type p_type) {
    const String key = ip_cache_key(p_hostname, p_type);
    List<IPAddress> result;
    {
        MutexLock lock(resolver->mutex);
        const List<IPAddress> *cached = resolver->cache.getptr(key);
        if (cached) {
            result = *cached;
        }
    }
    // A cache miss looks the name up on this thread without holding the mutex, so other callers
    // are not blocked during a slow lookup.
    if (result.is_empty()) {
        _resolve_hostname(result, p_hostname, p_type);
        if (!result.is_empty()) {
            MutexLock lock(resolver->mutex);
            resolver->cache[key] = result;
        }
    }
    PackedStringArray texts;
    for (const IPAddress &address : result) {
        texts.push_back(String(address));
    }
    return texts;
}

// Returns the first entry of the text list, converted back; when nothing resolved, it returns a
// default IPAddress().
IPAddress IP::resolve_hostname(const String &p_hostname, Type p_type) {
    const PackedStringArray texts = resolve_hostname_addresses(p_hostname, p_type);
    if (texts.is_empty()) {
        return IPAddress();
    }
    return IPAddress(texts[0]);
}

IP::ResolverID IP::resolve_hostname_queue_item(const String &p_hostname, Type p_type) {
    MutexLock lock(resolver->mutex);
    const ResolverID id = resolver->find_empty_id();
    if (id == RESOLVER_INVALID_ID) {
        WARN_PRINT("Out of resolver queries");
        return id;
    }
    _IP_ResolverPrivate::QueueItem &item = resolver->queue[id];
    item.hostname = p_hostname;
    item.type = p_type;
    // Marks this request as new, so that a lookup still running for the slot's previous request
    // discards its answer.
    item.generation++;
    const List<IPAddress> *cached = resolver->cache.getptr(ip_cache_key(p_hostname, p_type));
    if (cached) {
        item.addresses = *cached;
        // A cache hit completes at once, without waking the thread.
        item.status.set(RESOLVER_STATUS_DONE);
        return id;
    }
    item.addresses.clear();
    item.status.set(RESOLVER_STATUS_WAITING);
    if (resolver->thread.is_started()) {
        resolver->sem.post();
    } else {
        // With no running thread, the lookup happens on the calling thread before the id is
        // returned.
        resolver->resolve_queues(this);
    }
    return id;
}

namespace {

String ip_too_many_queries(int p_id) {
    return vformat("Too many concurrent DNS resolver queries (%d, but should be %d at most). Try performing less "
                   "network requests at once.",
                   p_id, IP::RESOLVER_MAX_QUERIES);
}

} // namespace

// Rejects any id outside 0 to RESOLVER_MAX_QUERIES-1, including RESOLVER_INVALID_ID (-1), and
// returns m_retval.
#define IP_CHECK_RESOLVER_ID(m_retval)                                                                                 \
    ERR_FAIL_INDEX_V_MSG(p_id, IP::RESOLVER_MAX_QUERIES, m_retval, ip_too_many_queries(p_id))

IP::ResolverStatus IP::get_resolve_item_status(ResolverID p_id) const {
    IP_CHECK_RESOLVER_ID(RESOLVER_STATUS_NONE);
    const ResolverStatus status = ResolverStatus(resolver->queue[p_id].status.get());
    // NONE means the slot was never claimed or has been erased, so polling it is reported as an
    // error.
    if (status == RESOLVER_STATUS_NONE) {
        ERR_PRINT("Condition status == IP::RESOLVER_STATUS_NONE");
        return RESOLVER_STATUS_NONE;
    }
    return status;
}

IPAddress IP::get_resolve_item_address(ResolverID p_id) const {
    IP_CHECK_RESOLVER_ID(IPAddress());
    MutexLock lock(resolver->mutex);
    const _IP_ResolverPrivate::QueueItem &item = resolver->queue[p_id];
    // ERROR and WAITING both land here, so a failed lookup logs the same message as one still
    // pending.
    if (item.status.get() != RESOLVER_STATUS_DONE) {
        ERR_PRINT(vformat("Resolve of '%s' didn't complete yet.", item.hostname));
        return IPAddress();
    }
    for (const IPAddress &address : item.addresses) {
        // Returns the first valid entry and skips invalid ones; if none is valid, the result is a
        // default IPAddress().
        if (address.is_valid()) {
            return address;
        }
    }
    return IPAddress();
}

Array IP::get_resolve_item_addresses(ResolverID p_id) const {
    IP_CHECK_RESOLVER_ID(Array());
    MutexLock lock(resolver->mutex);
    const _IP_ResolverPrivate::QueueItem &item = resolver->queue[p_id];
    if (item.status.get() != RESOLVER_STATUS_DONE) {
        ERR_PRINT(vformat("Resolve of '%s' didn't complete yet.", item.hostname));
        return Array();
    }
    Array result;
    for (const IPAddress &address : item.addresses) {
        if (address.is_valid()) {
            result.push_back(String(address));
        }
    }
    return result;
}

void IP::erase_resolve_item(ResolverID p_id) {
    ERR_FAIL_INDEX_MSG(p_id, IP::RESOLVER_MAX_QUERIES, ip_too_many_queries(p_id));
    // Frees the slot without taking the lock; a lookup still running for it sees NONE afterwards
    // and discards its result.
    resolver->queue[p_id].status.set(RESOLVER_STATUS_NONE);
}

void IP::clear_cache(const String &p_hostname) {
    MutexLock lock(resolver->mutex);
    // An empty hostname empties the whole cache; otherwise the entries for all four types of that
    // name are erased.
    if (p_hostname.is_empty()) {
        resolver->cache.clear();
        return;
    }
    for (int type = TYPE_NONE; type <= TYPE_ANY; type++) {
        resolver->cache.erase(ip_cache_key(p_hostname, Type(type)));
    }
}

void IP::get_local_addresses(List<IPAddress> *r_addresses) const {
    HashMap<String, Interface_Info> interfaces;
    get_local_interfaces(&interfaces);
    for (const KeyValue<String, Interface_Info> &E : interfaces) {
        for (const IPAddress &address : E.value.addresses) {
            // Adds to whatever r_addresses already holds, and push_front stores the addresses in
            // reverse order of iteration.
            r_addresses->push_front(address);
        }
    }
}

PackedStringArray IP::_get_local_addresses() const {
    List<IPAddress> addresses;
    get_local_addresses(&addresses);
    PackedStringArray texts;
    for (const IPAddress &address : addresses) {
        texts.push_back(String(address));
    }
    return texts;
}

Array IP::_get_local_interfaces() const {
    HashMap<String, Interface_Info> interfaces;
    get_local_interfaces(&interfaces);
    Array result;
    // Typed as an array of Dictionary, one record per interface.
    result.set_typed(Variant::DICTIONARY, StringName(), Variant());
    for (const KeyValue<String, Interface_Info> &E : interfaces) {
        Dictionary record;
        record["name"] = E.value.name;
        record["friendly"] = E.value.friendly_name;
        record["index"] = E.value.index;
        Array addresses;
        for (const IPAddress &address : E.value.addresses) {
            addresses.push_front(String(address));
        }
        record["addresses"] = addresses;
        result.push_front(record);
    }
    return result;
}

void IP::_bind_methods() {
    // Script-facing resolve_hostname and get_resolve_item_address go through wrappers that return
    // String instead of IPAddress.
    ClassDB::bind_method("resolve_hostname", &IP::_resolve_hostname_text, DEFVAL(IP::TYPE_ANY));
    ClassDB::bind_method("resolve_hostname_addresses", &IP::resolve_hostname_addresses, DEFVAL(IP::TYPE_ANY));
    ClassDB::bind_method("resolve_hostname_queue_item", &IP::resolve_hostname_queue_item, DEFVAL(IP::TYPE_ANY));
    ClassDB::bind_method("get_resolve_item_status", &IP::get_resolve_item_status);
    ClassDB::bind_method("get_resolve_item_address", &IP::_get_resolve_item_address);
    ClassDB::bind_method("get_resolve_item_addresses", &IP::get_resolve_item_addresses);
    ClassDB::bind_method("erase_resolve_item", &IP::erase_resolve_item);
    ClassDB::bind_method("get_local_addresses", &IP::_get_local_addresses);
    ClassDB::bind_method("get_local_interfaces", &IP::_get_local_interfaces);
    ClassDB::bind_method("clear_cache", &IP::clear_cache, DEFVAL(""));

    BIND_ENUM_CONSTANT(RESOLVER_STATUS_NONE);
    BIND_ENUM_CONSTANT(RESOLVER_STATUS_WAITING);
    BIND_ENUM_CONSTANT(RESOLVER_STATUS_DONE);
    BIND_ENUM_CONSTANT(RESOLVER_STATUS_ERROR);

    BIND_CONSTANT(RESOLVER_MAX_QUERIES);
    BIND_CONSTANT(RESOLVER_INVALID_ID);

    BIND_ENUM_CONSTANT(TYPE_NONE);
    BIND_ENUM_CONSTANT(TYPE_IPV4);
    BIND_ENUM_CONSTANT(TYPE_IPV6);
    BIND_ENUM_CONSTANT(TYPE_ANY);
}

IP *IP::create() {
    // Fails if an instance already exists, or if no platform has set _create.
    ERR_FAIL_COND_V_MSG(singleton, nullptr, "IP singleton already exists.");
    ERR_FAIL_NULL_V(_create, nullptr);
    return _create();
}

IP::IP() {
    singleton = this;
    resolver = memnew(_IP_ResolverPrivate);
    // The resolver must exist before the thread starts, because the thread reads ip->resolver at
    // once.
    resolver->thread.start(&IP::_thread_function, this);
}

IP::~IP() {
    resolver->thread_abort.set();
    resolver->sem.post();
    // Joining before memdelete ensures that the thread never touches freed resolver state.
    resolver->thread.wait_to_finish();
    memdelete(resolver);
    if (singleton == this) {
        singleton = nullptr;
    }
}
