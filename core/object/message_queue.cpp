/*
 * Queues deferred calls, notifications and property sets, then runs them in order. Each push takes
 * the queue lock, reserves room at the end of the last live page, and constructs a message header
 * and copies of its arguments in place; flush walks the pages from the front, dispatches each
 * message and destroys it. Pages come from a paged allocator that the queue either owns or shares.
 * A page never moves once allocated, and pages stay allocated after a flush so they can be reused.
 * page_fill holds the bytes used in each page and pages_in_use how many pages are live;
 * MessageQueue adds a process-wide singleton whose size comes from a project setting.
 */
#include "core/object/message_queue.h"

#include "core/config/project_settings.h"

#include "core/object/object.h"
#include "core/string/print_string.h"
#include "core/templates/hash_map.h"

// Set by the MessageQueue constructor; get_singleton falls back to it when the calling thread has
// no queue of its own.
CallQueue *MessageQueue::main_singleton = nullptr;
// Per-thread override. QueueLock also compares against it to skip the mutex on a thread's own
// queue.
thread_local CallQueue *MessageQueue::thread_singleton = nullptr;

namespace message_queue_detail {

// Both sizes match the static_asserts in the header, so a call with n arguments uses 24 + 24n
// bytes of page space.
constexpr uint32_t HEADER_ROOM = 24;
constexpr uint32_t ARGUMENT_ROOM = 24;

// For example, two arguments take 24 + 48 = 72 bytes, and 169 arguments take 4080, the most that
// fits in a 4096-byte page.
uint32_t call_room(int p_argcount) {
    return HEADER_ROOM + ARGUMENT_ROOM * uint32_t(p_argcount);
}

} // namespace message_queue_detail

// Notifications keep their number in arg_count and carry no arguments, so only their header
// counts; for other kinds arg_count is the real argument count.
uint32_t CallQueue::Message::size() const {
    return kind() == MESSAGE_NOTIFICATION ? message_queue_detail::HEADER_ROOM
                                          : message_queue_detail::call_room(arg_count);
}

// Locks at once, and the destructor unlocks, so each public method holds the lock for its whole
// scope unless it releases it explicitly, as flush does.
CallQueue::QueueLock::QueueLock(const CallQueue *p_queue) : queue(p_queue), locked(false) {
    lock();
}

// The locked flag makes repeated lock and unlock calls harmless, which flush relies on when it
// toggles the lock around each dispatch.
void CallQueue::QueueLock::lock() {
    // A thread's own queue is used by that thread alone.
    if (!locked && MessageQueue::thread_singleton != queue) {
        queue->queue_mutex.lock();
        locked = true;
    }
}

void CallQueue::QueueLock::unlock() {
    if (locked) {
        queue->queue_mutex.unlock();
        locked = false;
    }
}

// A shared allocator is only borrowed and is never deleted here; without one, the queue creates
// its own pool.
CallQueue::CallQueue(Allocator *p_custom_allocator, uint32_t p_max_pages, const String &p_error_text)
    : page_limit(p_max_pages), overflow_text(p_error_text) {
    if (p_custom_allocator) {
        page_source = p_custom_allocator;
        page_source_shared = true;
    } else {
        page_source = memnew(Allocator(OWNED_POOL_PAGES));
    }
}

// Messages must be destroyed before their pages go back to the allocator, because their Callables
// and Variants live inside those pages.
CallQueue::~CallQueue() {
    clear();
    for (Page *page : page_list) {
        page_source->free(page);
    }
    if (!page_source_shared) {
        memdelete(page_source);
    }
}

// Reuses a page kept from an earlier flush when one exists beyond pages_in_use, and allocates only
// when all held pages are live. Either way the new page starts empty.
void CallQueue::_add_page() {
    if (page_fill.size() == pages_in_use) {
        page_list.push_back(page_source->alloc());
        page_fill.push_back(0);
    }
    page_fill[pages_in_use] = 0;
    pages_in_use++;
}

// The first reservation allocates the first page lazily, so a queue that is never used holds no
// pages.
CallQueue::Message *CallQueue::_reserve(uint32_t p_room) {
    if (page_list.is_empty()) {
        page_list.push_back(page_source->alloc());
        page_fill.push_back(0);
        pages_in_use = 1;
    }
    // A message never straddles pages, nor goes back to an earlier one.
    if (page_fill[pages_in_use - 1] + p_room > PAGE_SIZE_BYTES) {
        // Returns null when the next page would go past page_limit; the callers treat that as out
        // of memory.
        if (pages_in_use == page_limit) {
            return nullptr;
        }
        _add_page();
    }
    const uint32_t page = pages_in_use - 1;
    // The pointer stays valid even if page_list grows later, because only the array of page
    // pointers is reallocated, not the pages.
    Message *message = reinterpret_cast<Message *>(page_list[page]->data + page_fill[page]);
    page_fill[page] += p_room;
    return message;
}

// Dumps the queue contents after the error line, to show what filled it.
void CallQueue::_report_overflow(const String &p_line) {
    print_error(p_line);
    statistics();
}

// Copies the callable and every argument into the page, so the caller's values may go away as soon
// as this returns.
Error CallQueue::push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error) {
    const uint32_t room_needed = message_queue_detail::call_room(p_argcount);
    // Rejects a message that could never fit in any page before taking the lock; otherwise
    // _reserve would keep adding pages for it.
    ERR_FAIL_COND_V_MSG(room_needed > uint32_t(PAGE_SIZE_BYTES), ERR_INVALID_PARAMETER,
                        "Message is too large to fit on a page (" + itos(PAGE_SIZE_BYTES) +
                            " bytes), consider passing less arguments.");

    QueueLock lock(this);
    Message *message = _reserve(room_needed);
    if (message == nullptr) {
        _report_overflow("Failed method: " + String(p_callable) + ". Message queue out of memory. " + overflow_text);
        return ERR_OUT_OF_MEMORY;
    }
    // The header was never constructed, so it is built with placement new rather than assigned.
    memnew_placement(&message->callable, Callable(p_callable));
    message->kind_flags = MESSAGE_CALL | (p_show_error ? MESSAGE_FLAG_SHOW_ERROR : 0);
    message->arg_count = int16_t(p_argcount);
    // Valid callables with no object ID are marked so that flush and statistics still run and
    // count them, even though get_object returns null for them.
    if (p_callable.get_object_id().is_null() && p_callable.is_valid()) {
        message->kind_flags |= MESSAGE_FLAG_TARGETLESS_OK;
    }
    Variant *arguments = message->arguments();
    for (int i = 0; i < p_argcount; i++) {
        memnew_placement(&arguments[i], Variant(*p_args[i]));
    }
    return OK;
}

Error CallQueue::push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount,
                            bool p_show_error) {
    return push_callablep(Callable(p_id, p_method), p_args, p_argcount, p_show_error);
}

Error CallQueue::push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount,
                            bool p_show_error) {
    return push_callp(p_object->get_instance_id(), p_method, p_args, p_argcount, p_show_error);
}

// The notification number is stored in the 16-bit arg_count field.
Error CallQueue::push_notification(ObjectID p_id, int p_notification) {
    ERR_FAIL_COND_V(p_notification < 0, ERR_INVALID_PARAMETER);

    QueueLock lock(this);
    Message *message = _reserve(message_queue_detail::HEADER_ROOM);
    if (message == nullptr) {
        _report_overflow("Failed notification: " + itos(p_notification) + " target ID: " +
                         itos(int64_t(uint64_t(p_id))) + ". Message queue out of memory. " + overflow_text);
        return ERR_OUT_OF_MEMORY;
    }
    // The callable only records the target ID; dispatch calls notification on the object directly
    // and does not call this method name.
    memnew_placement(&message->callable, Callable(p_id, StringName("notification")));
    message->kind_flags = MESSAGE_NOTIFICATION;
    message->arg_count = int16_t(p_notification);
    return OK;
}

Error CallQueue::push_notification(Object *p_object, int p_notification) {
    return push_notification(p_object->get_instance_id(), p_notification);
}

// Stored like a one-argument call: the property name goes in the callable's method and the value
// in the single argument slot.
Error CallQueue::push_set(ObjectID p_id, const StringName &p_property, const Variant &p_value) {
    QueueLock lock(this);
    Message *message = _reserve(message_queue_detail::call_room(1));
    if (message == nullptr) {
        // The target may already be deleted; the error line then shows an empty class name.
        const Object *target = ObjectDB::get_instance(p_id);
        const String class_name = target ? target->get_class() : String();
        _report_overflow("Failed set: " + class_name + ": " + String(p_property) + " target ID: " +
                         itos(int64_t(uint64_t(p_id))) + ". Message queue out of memory. " + overflow_text);
        return ERR_OUT_OF_MEMORY;
    }
    memnew_placement(&message->callable, Callable(p_id, p_property));
    message->kind_flags = MESSAGE_SET;
    message->arg_count = 1;
    memnew_placement(message->arguments(), Variant(p_value));
    return OK;
}

Error CallQueue::push_set(Object *p_object, const StringName &p_property, const Variant &p_value) {
    return push_set(p_object->get_instance_id(), p_property, p_value);
}

// The result of the call is discarded. Errors are printed only when the message asked for it.
void CallQueue::_call_function(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error) {
    Variant result;
    Callable::CallError error;
    p_callable.callp(p_args, p_argcount, result, error);
    if (p_show_error && error.error != Callable::CallError::CALL_OK) {
        ERR_PRINT("Error calling deferred method: " +
                  Variant::get_callable_error_text(p_callable, p_args, p_argcount, error) + ".");
    }
}

// Notifications hold no Variants, and arg_count holds their number, so the argument loop must skip
// them.
void CallQueue::_destroy_message(Message *p_message) {
    if (p_message->kind() != MESSAGE_NOTIFICATION) {
        Variant *arguments = p_message->arguments();
        for (int i = 0; i < p_message->arg_count; i++) {
            arguments[i].~Variant();
        }
    }
    p_message->callable.~Callable();
}

// Runs every message in arrival order, including those queued during the flush, then resets the
// queue to a single empty page.
Error CallQueue::flush() {
    QueueLock lock(this);
    if (page_list.is_empty()) {
        return OK;
    }
    // A flush started from inside a dispatched message returns here; the outer loop still runs
    // anything that message queued.
    if (in_flush) {
        return ERR_BUSY;
    }
    in_flush = true;

    // Position of the next message to dispatch: page index and byte offset in that page.
    uint32_t page = 0;
    uint32_t offset = 0;
    // Fills and the page count are re-read after every message, so messages
    // queued while flushing run in this flush, after the earlier ones.
    while (page < pages_in_use && offset < page_fill[page]) {
        Message *message = reinterpret_cast<Message *>(page_list[page]->data + offset);
        const uint32_t size = message->size();
        // The size and target are read while the lock is still held; a message whose object has
        // been deleted gets a null target and is skipped below.
        Object *target = message->callable.get_object();

        // Released during the dispatch so handlers, and other threads, can push new messages
        // without blocking on this queue.
        lock.unlock();
        switch (message->kind()) {
            case MESSAGE_CALL: {
                if (target || (message->kind_flags & MESSAGE_FLAG_TARGETLESS_OK)) {
                    const int count = message->arg_count;
                    // Holds one more slot than needed so the allocation is never zero bytes when
                    // there are no arguments.
                    const Variant **pointers = static_cast<const Variant **>(alloca(sizeof(Variant *) * (count + 1)));
                    for (int i = 0; i < count; i++) {
                        pointers[i] = &message->arguments()[i];
                    }
                    // A call whose target object is gone and that is not targetless is dropped
                    // silently.
                    _call_function(message->callable, count ? pointers : nullptr, count,
                                   message->kind_flags & MESSAGE_FLAG_SHOW_ERROR);
                }
            } break;
            case MESSAGE_NOTIFICATION: {
                if (target) {
                    target->notification(message->arg_count);
                }
            } break;
            case MESSAGE_SET: {
                if (target) {
                    target->set(message->callable.get_method(), message->arguments()[0]);
                }
            } break;
            default:
                break;
        }
        // Destroyed whether or not it ran, so its Callable and argument copies are always
        // released.
        _destroy_message(message);
        lock.lock();

        // A message ending exactly at the page's fill was the last on that page. For example, fill
        // 72 with a 72-byte message at offset 0 moves to page 1 at offset 0.
        if (offset + size == page_fill[page]) {
            page++;
            offset = 0;
        } else {
            offset += size;
        }
    }

    // Pages past the first stay in page_list; _add_page resets their fill when it reuses them.
    page_fill[0] = 0;
    pages_in_use = 1;
    in_flush = false;
    return OK;
}

// Visits every live message in page order. It takes no lock, so callers must hold it.
template <typename F>
void CallQueue::_for_each_message(F p_visit) {
    for (uint32_t page = 0; page < pages_in_use; page++) {
        uint32_t offset = 0;
        while (offset < page_fill[page]) {
            Message *message = reinterpret_cast<Message *>(page_list[page]->data + offset);
            // The offset advances before the visit, so a visitor that destroys the message does
            // not affect the walk.
            offset += message->size();
            p_visit(message);
        }
    }
}

// Destroys queued messages without running them. Pages are kept and the queue restarts on one
// empty page.
void CallQueue::clear() {
    QueueLock lock(this);
    if (page_list.is_empty()) {
        return;
    }
    // Each Callable and Variant is destroyed in place, because resetting the fills alone would not
    // release what they hold.
    _for_each_message([this](Message *p_message) { _destroy_message(p_message); });
    pages_in_use = 1;
    page_fill[0] = 0;
}

// Counts queued messages by property, notification number and callable, then prints the totals.
void CallQueue::statistics() {
    QueueLock lock(this);
    HashMap<StringName, int> set_count;
    HashMap<int, int> notify_count;
    HashMap<Callable, int> call_count;
    int null_count = 0;

    _for_each_message([&](Message *p_message) {
        const bool alive = p_message->callable.get_object() != nullptr;
        const uint16_t kind = p_message->kind();
        if (kind == MESSAGE_SET && alive) {
            set_count[p_message->callable.get_method()]++;
        } else if (kind == MESSAGE_NOTIFICATION && alive) {
            notify_count[p_message->arg_count]++;
        } else if (kind == MESSAGE_CALL && (alive || (p_message->kind_flags & MESSAGE_FLAG_TARGETLESS_OK))) {
            call_count[p_message->callable]++;
        } else {
            // Reached for sets and notifications whose target is gone, and for calls that have no
            // live target and are not targetless.
            print_line("Object was deleted while awaiting a callback.");
            null_count++;
        }
    });

    // Counts live pages only; pages kept from earlier flushes are not included.
    print_line("TOTAL PAGES: " + itos(pages_in_use) + " (" + itos(int64_t(pages_in_use) * PAGE_SIZE_BYTES) +
               " bytes).");
    print_line("NULL count: " + itos(null_count) + ".");
    for (const KeyValue<StringName, int> &E : set_count) {
        print_line("SET " + String(E.key) + ": " + itos(E.value) + ".");
    }
    for (const KeyValue<Callable, int> &E : call_count) {
        print_line("CALL " + String(E.key) + ": " + itos(E.value) + ".");
    }
    for (const KeyValue<int, int> &E : notify_count) {
        print_line("NOTIFY " + itos(E.key) + ": " + itos(E.value) + ".");
    }
}

// False before the first push, when pages_in_use is 0. A second live page implies the first holds
// something.
bool CallQueue::has_messages() const {
    return pages_in_use > 1 || (pages_in_use == 1 && page_fill[0] > 0);
}

namespace {

// The queue's page limit: the size setting in megabytes as 4096-byte pages.
uint32_t message_queue_max_pages() {
    // For example, the default of 32 MB gives 32 × 256 = 8192 pages, since 256 pages of 4096 bytes
    // make one megabyte.
    int max_size_mb = MessageQueue::DEFAULT_MAX_SIZE_MB;
    if (ProjectSettings::get_singleton()) {
        max_size_mb = _GLOBAL_DEF(PropertyInfo(Variant::INT, "memory/limits/message_queue/max_size_mb",
                                               PROPERTY_HINT_RANGE, "1,512,1,or_greater"),
                                  MessageQueue::DEFAULT_MAX_SIZE_MB, true);
    }
    // A hand-edited project may hold 0 or less; the queue needs one page.
    return uint32_t(MAX(max_size_mb, 1)) * 256;
}

} // namespace

// The page limit is computed before the base is constructed, so the project setting, when present,
// decides the queue size.
MessageQueue::MessageQueue()
    : CallQueue(nullptr, message_queue_max_pages(),
                "Message queue out of memory. Try increasing 'memory/limits/message_queue/max_size_mb' in project "
                "settings.") {
    // A second instance still constructs, but the first one stays the singleton.
    ERR_FAIL_COND_MSG(main_singleton != nullptr, "A MessageQueue singleton already exists.");
    main_singleton = this;
}

// Clears the singleton only when it points here, so destroying a rejected second instance leaves
// the first one registered.
MessageQueue::~MessageQueue() {
    if (main_singleton == this) {
        main_singleton = nullptr;
    }
}
