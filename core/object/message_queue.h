#pragma once

#include "core/object/object_id.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

class Object;

// Calls, notifications and property assignments queued to run later, in
// arrival order, packed into fixed pages that are reused after each flush.
class CallQueue {
public:
    enum {
        PAGE_SIZE_BYTES = 4096,
    };

    struct Page {
        alignas(8) uint8_t data[PAGE_SIZE_BYTES];
    };

    using Allocator = PagedAllocator<Page, true>;

    // Owned pools hand out pages 16 at a time.
    static constexpr uint32_t OWNED_POOL_PAGES = 16;

private:
    enum MessageKind : uint16_t {
        MESSAGE_CALL = 0,
        MESSAGE_NOTIFICATION = 1,
        MESSAGE_SET = 2,
    };
    enum : uint16_t {
        MESSAGE_KIND_MASK = 0x1FFF,
        MESSAGE_FLAG_TARGETLESS_OK = 0x2000,
        MESSAGE_FLAG_SHOW_ERROR = 0x4000,
    };

    // Header of a queued message; its argument values follow it in the page.
    struct Message {
        Callable callable;
        uint16_t kind_flags = 0;
        int16_t arg_count = 0; // The notification number for notifications.

        Variant *arguments() { return reinterpret_cast<Variant *>(this + 1); }
        uint16_t kind() const { return kind_flags & MESSAGE_KIND_MASK; }
        uint32_t size() const;
    };
    static_assert(sizeof(Message) == 24, "A message header takes 24 bytes of page space.");
    static_assert(sizeof(Variant) == 24, "Each queued argument takes 24 bytes of page space.");

    Mutex queue_mutex;
    Allocator *page_source = nullptr;
    bool page_source_shared = false;
    LocalVector<Page *> page_list;
    LocalVector<uint32_t> page_fill;
    uint32_t page_limit = 0;
    uint32_t pages_in_use = 0;
    bool in_flush = false;
    String overflow_text;

    // Locks the queue unless it is the calling thread's own queue.
    class QueueLock {
        const CallQueue *queue;
        bool locked;

    public:
        explicit QueueLock(const CallQueue *p_queue);
        ~QueueLock() { unlock(); }
        void lock();
        void unlock();
    };

    void _add_page();
    // Room for p_room bytes at the end of the pages in use, or null when the
    // page limit is reached.
    Message *_reserve(uint32_t p_room);
    void _call_function(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error);
    void _destroy_message(Message *p_message);
    template <typename F>
    void _for_each_message(F p_visit);
    void _report_overflow(const String &p_line);

public:
    Error push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error = false);
    Error push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount,
                     bool p_show_error = false);
    Error push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount,
                     bool p_show_error = false);
    Error push_notification(ObjectID p_id, int p_notification);
    Error push_notification(Object *p_object, int p_notification);
    Error push_set(ObjectID p_id, const StringName &p_property, const Variant &p_value);
    Error push_set(Object *p_object, const StringName &p_property, const Variant &p_value);

    template <typename... VarArgs>
    Error push_call(ObjectID p_id, const StringName &p_method, VarArgs... p_args) {
        Variant args[sizeof...(p_args) + 1] = {p_args..., Variant()};
        const Variant *argptrs[sizeof...(p_args) + 1];
        for (uint32_t i = 0; i < sizeof...(p_args); i++) {
            argptrs[i] = &args[i];
        }
        return push_callp(p_id, p_method, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
    }

    Error flush();
    void clear();
    void statistics();

    bool has_messages() const;
    int get_max_buffer_usage() const { return int(page_list.size() * PAGE_SIZE_BYTES); }

    CallQueue(Allocator *p_custom_allocator = nullptr, uint32_t p_max_pages = 8192,
              const String &p_error_text = String());
    virtual ~CallQueue();

    CallQueue(const CallQueue &) = delete;
    CallQueue &operator=(const CallQueue &) = delete;
};

// The process-wide queue, or the calling thread's own queue when it has one.
class MessageQueue : public CallQueue {
    static CallQueue *main_singleton;
    static thread_local CallQueue *thread_singleton;

    friend class CallQueue;

public:
    static constexpr int DEFAULT_MAX_SIZE_MB = 32;

    _FORCE_INLINE_ static CallQueue *get_singleton() { return thread_singleton ? thread_singleton : main_singleton; }
    _FORCE_INLINE_ static CallQueue *get_main_singleton() { return main_singleton; }

    static void set_thread_singleton_override(CallQueue *p_thread_singleton) { thread_singleton = p_thread_singleton; }

    MessageQueue();
    ~MessageQueue() override;
};
