/*
 * Implements the script-facing Thread, Mutex and Semaphore. Thread::start records the callable,
 * marks the object running and starts a platform thread on _start_func, handing it a
 * heap-allocated reference. The worker names itself and calls the callable without holding the
 * Thread. Afterwards it stores the return value and clears running if the Thread still exists.
 * wait_to_finish joins the thread and hands that value back, while Mutex and Semaphore forward to
 * the core primitives.
 */
#include "core/bind/thread_bind.h"

#include "core/os/memory.h"
#include "core/os/thread_safe.h"
#include "core/variant/vformat.h"

namespace CoreBind {

// --- Thread ---------------------------------------------------------------------------------------------------

void Thread::_start_func(void *p_ud) {
    // ud is the heap Ref made by start. Copying it into t before deleting it keeps the Thread
    // referenced across the hand-off.
    Ref<Thread> *ud = static_cast<Ref<Thread> *>(p_ud);
    Ref<Thread> t = *ud;
    memdelete(ud);

    // The callable's object may have been freed between start and now. running is cleared first,
    // so is_alive turns false before the error is reported.
    if (!t->target_callable.is_valid()) {
        t->running.store(false);
        ERR_FAIL_MSG(vformat("Could not call function '%s' on previously freed instance to start thread %s.",
                             t->target_callable.get_method(), t->get_id()));
    }

    // Naming a custom callable may ask the node it is bound to; be node-safe only for that.
    set_current_thread_safe_for_nodes(true);
    const String func_name = t->target_callable.is_custom() ? t->target_callable.get_custom()->get_as_text()
                                                            : String(t->target_callable.get_method());
    set_current_thread_safe_for_nodes(false);
    ::Thread::set_name(func_name);

    // The running thread keeps no reference of its own: a script that holds the Thread
    // and is held by the callable's object forms no cycle during the call.
    const ObjectID th_instance_id = t->get_instance_id();
    const Callable target_callable = t->target_callable;
    const String id = t->get_id();
    t = Ref<Thread>();

    Callable::CallError ce;
    Variant ret;
    target_callable.callp(nullptr, 0, ret, ce);
    // Looks the Thread up again by instance id. If every script reference was dropped during the
    // call, the lookup yields nothing and the return value is discarded.
    t = Ref<Thread>(Object::cast_to<Thread>(ObjectDB::get_instance(th_instance_id)));
    if (t.is_valid()) {
        t->ret = ret;
        t->running.store(false);
    }
    // Reported after ret and running are updated. It uses func_name and id captured before the
    // call, because the Thread may be gone by now.
    if (ce.error != Callable::CallError::CALL_OK) {
        ERR_FAIL_MSG(vformat("Could not call function '%s' to start thread %s: %s.", func_name, id,
                             Variant::get_callable_error_text(target_callable, nullptr, 0, ce)));
    }
}

Error Thread::start(const Callable &p_callable, Priority p_priority) {
    // Checks run in order. An already started thread gives ERR_ALREADY_IN_USE. An invalid
    // callable, or a priority outside 0 to PRIORITY_MAX - 1, gives ERR_INVALID_PARAMETER. A failed
    // check changes no state.
    ERR_FAIL_COND_V_MSG(is_started(), ERR_ALREADY_IN_USE, "Thread already started.");
    ERR_FAIL_COND_V(!p_callable.is_valid(), ERR_INVALID_PARAMETER);
    ERR_FAIL_INDEX_V(p_priority, PRIORITY_MAX, ERR_INVALID_PARAMETER);

    ret = Variant();
    target_callable = p_callable;
    // Set before the platform thread starts. If it were set afterwards, it could overwrite the
    // false written by a worker that had already finished.
    running.store(true);

    // This reference keeps the Thread alive until _start_func takes it over, even if the caller
    // drops its own reference right after start returns.
    Ref<Thread> *ud = memnew(Ref<Thread>(this));
    ::Thread::Settings settings;
    settings.priority = ::Thread::Priority(p_priority);
    thread.start(_start_func, ud, settings);
    return OK;
}

String Thread::get_id() const {
    // The platform id as a decimal string, also used in the error messages of _start_func.
    return itos(int64_t(thread.get_id()));
}

bool Thread::is_started() const {
    return thread.is_started();
}

bool Thread::is_alive() const {
    // True from start until the callable returns, and false from then on, even before
    // wait_to_finish is called.
    return running.load();
}

Variant Thread::wait_to_finish() {
    ERR_FAIL_COND_V_MSG(!is_started(), Variant(), "Thread must have been started to wait for its completion.");
    thread.wait_to_finish();
    // The value is copied out before target_callable is cleared, which releases the references the
    // callable held.
    const Variant r = ret;
    target_callable = Callable();
    return r;
}

void Thread::set_thread_safety_checks_enabled(bool p_enabled) {
    ERR_FAIL_COND_MSG(::Thread::is_main_thread(), "This call is forbidden on the main thread.");
    // Inverted: enabling checks marks the current thread as not safe for nodes, and disabling them
    // marks it safe.
    set_current_thread_safe_for_nodes(!p_enabled);
}

bool Thread::is_main_thread() {
    return ::Thread::is_main_thread();
}

void Thread::_bind_methods() {
    // Priority defaults to normal for scripts. The two static helpers are bound on the class name,
    // so scripts call them without an instance.
    ClassDB::bind_method("start", &Thread::start, DEFVAL(PRIORITY_NORMAL));
    ClassDB::bind_method("get_id", &Thread::get_id);
    ClassDB::bind_method("is_started", &Thread::is_started);
    ClassDB::bind_method("is_alive", &Thread::is_alive);
    ClassDB::bind_method("wait_to_finish", &Thread::wait_to_finish);
    ClassDB::bind_static_method("Thread", "set_thread_safety_checks_enabled",
                                &Thread::set_thread_safety_checks_enabled);
    ClassDB::bind_static_method("Thread", "is_main_thread", &Thread::is_main_thread);

    BIND_ENUM_CONSTANT(PRIORITY_LOW);
    BIND_ENUM_CONSTANT(PRIORITY_NORMAL);
    BIND_ENUM_CONSTANT(PRIORITY_HIGH);
}

// --- Mutex ----------------------------------------------------------------------------------------------------

void Mutex::lock() {
    mutex.lock();
}

bool Mutex::try_lock() {
    return mutex.try_lock();
}

void Mutex::unlock() {
    mutex.unlock();
}

void Mutex::_bind_methods() {
    ClassDB::bind_method("lock", &Mutex::lock);
    ClassDB::bind_method("try_lock", &Mutex::try_lock);
    ClassDB::bind_method("unlock", &Mutex::unlock);
}

// --- Semaphore ------------------------------------------------------------------------------------------------

void Semaphore::wait() {
    semaphore.wait();
}

bool Semaphore::try_wait() {
    return semaphore.try_wait();
}

void Semaphore::post(int p_count) {
    // Zero or negative counts are rejected with an error and post nothing. Positive counts are
    // passed on as uint32_t.
    ERR_FAIL_COND(p_count <= 0);
    semaphore.post(uint32_t(p_count));
}

void Semaphore::_post_bind_compat_93605() {
    // Keeps the old no-argument form working by posting once.
    post(1);
}

void Semaphore::_bind_methods() {
    ClassDB::bind_method("wait", &Semaphore::wait);
    ClassDB::bind_method("try_wait", &Semaphore::try_wait);
    ClassDB::bind_method("post", &Semaphore::post, DEFVAL(1));
}

void Semaphore::_bind_compatibility_methods() {
    // Registers the no-argument form under the same name, alongside the current post.
    ClassDB::bind_compatibility_method("post", &Semaphore::_post_bind_compat_93605);
}

} // namespace CoreBind
