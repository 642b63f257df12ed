#include "core/os/thread_safe.h"

#include <mutex>
#include <new>

namespace thread_safe_impl {

// Never destroyed: errors reported from other static destructors at exit
// still take this lock, and static destruction order across files is unspecified.
std::recursive_mutex &global_mutex() {
    alignas(std::recursive_mutex) static unsigned char storage[sizeof(std::recursive_mutex)];
    static std::recursive_mutex *mutex = new (storage) std::recursive_mutex;
    return *mutex;
}

// Constructed during static initialisation, before main and before any thread.
const bool global_mutex_ready = (global_mutex(), true);

thread_local bool current_thread_safe_for_nodes = false;

} // namespace thread_safe_impl

void _global_lock() {
    thread_safe_impl::global_mutex().lock();
}

void _global_unlock() {
    thread_safe_impl::global_mutex().unlock();
}

bool is_current_thread_safe_for_nodes() {
    return thread_safe_impl::current_thread_safe_for_nodes;
}

void set_current_thread_safe_for_nodes(bool p_safe) {
    thread_safe_impl::current_thread_safe_for_nodes = p_safe;
}
