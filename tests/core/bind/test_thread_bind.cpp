/*
 * Tests the script-facing Thread, Semaphore and Mutex wrappers. A Thread runs a Callable on a new
 * thread, shows a nonzero id while started, and hands back the callable's value from
 * wait_to_finish, after which the same object can start again. Refusals cover bad priority,
 * invalid callables, double starts and waiting without a start. Main-thread detection and the
 * safety-check switch are compared on and off the main thread, then semaphore counting and
 * recursive mutex locking are checked.
 */
#include "core/bind/thread_bind.h"

#include "core/bind/time.h"
#include "core/error/error_capture.h"
#include "core/object/call_by_name.h"
#include "core/os/thread_safe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// Converts a String to std::string so ids compare as text.
std::string thread_bind_text(const String &p_text) {
    return std::string(p_text.utf8().get_data());
}

} // namespace

TEST(ScriptThread, RunsACallableAndHandsBackItsResult) {
    ::Thread::make_main_thread();
    Ref<CoreBind::Thread> thread = memnew(CoreBind::Thread);
    // An unstarted thread reports the id "0".
    EXPECT_EQ(thread_bind_text(thread->get_id()), "0");
    EXPECT_FALSE(thread->is_started());

    // A method with no arguments whose result is a number of seconds, so the returned value is
    // easy to check.
    const Callable clock(Time::get_singleton(), "get_unix_time_from_system");
    // Started through the bound method, as a script would call it.
    ASSERT_EQ(call_by_name(thread.ptr(), "start", {clock}), Variant(OK));
    EXPECT_TRUE(thread->is_started());
    const std::string id = thread_bind_text(thread->get_id());
    EXPECT_NE(id, "0");
    // A running thread has an id that is neither the unstarted "0" nor the main thread's "1".
    EXPECT_NE(id, "1");
    {
        ErrorCapture capture;
        // A second start while the first run is still owned is refused with ERR_ALREADY_IN_USE.
        EXPECT_EQ(thread->start(clock), ERR_ALREADY_IN_USE);
        EXPECT_EQ(capture.reports.at(0).message, "Thread already started.");
    }
    const Variant result = call_by_name(thread.ptr(), "wait_to_finish");
    // The returned unix time is in seconds, so any current value exceeds 1.7e9.
    EXPECT_GT(double(result), 1.7e9);
    EXPECT_FALSE(thread->is_alive());
    // After joining, the id goes back to "0".
    EXPECT_EQ(thread_bind_text(thread->get_id()), "0");

    // The same object starts again and returns the new run's value.
    const Callable date(Time::get_singleton(), "get_date_string_from_system");
    ASSERT_EQ(thread->start(date), OK);
    // The joined value equals the date string computed on this thread.
    EXPECT_EQ(thread->wait_to_finish(), Variant(Time::get_singleton()->get_date_string_from_system()));
}

TEST(ScriptThread, RefusalsAndFailedCalls) {
    ::Thread::make_main_thread();
    Ref<CoreBind::Thread> thread = memnew(CoreBind::Thread);
    const Callable clock(Time::get_singleton(), "get_unix_time_from_system");
    {
        ErrorCapture capture;
        // A priority value of 3 is refused with ERR_INVALID_PARAMETER, which is the first of the
        // three reports.
        EXPECT_EQ(thread->start(clock, CoreBind::Thread::Priority(3)), ERR_INVALID_PARAMETER);
        EXPECT_EQ(thread->start(Callable()), ERR_INVALID_PARAMETER);
        // Waiting on a thread never started returns Nil and adds the third report.
        EXPECT_EQ(thread->wait_to_finish(), Variant());
        ASSERT_EQ(capture.reports.size(), 3u);
        EXPECT_EQ(capture.reports[1].error,
                  "Condition \"!p_callable.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER");
        EXPECT_EQ(capture.reports[2].message, "Thread must have been started to wait for its completion.");
    }
    {
        // A call with the wrong argument count still ends the run.
        ErrorCapture capture;
        // This method needs an argument, and none is bound, so start succeeds but the call fails
        // inside the thread.
        const Callable offset(Time::get_singleton(), "get_offset_string_from_offset_minutes");
        ASSERT_EQ(thread->start(offset), OK);
        // The id is read before joining, because it resets to "0" afterwards and the error message
        // names it.
        const std::string id = thread_bind_text(thread->get_id());
        EXPECT_EQ(thread->wait_to_finish(), Variant());
        EXPECT_FALSE(thread->is_alive());
        ASSERT_EQ(capture.reports.size(), 1u);
        // Only the message prefix is compared, since the call error text that follows it is not
        // fixed here.
        EXPECT_EQ(capture.reports[0].message.rfind("Could not call function 'get_offset_string_from_offset_minutes' "
                                                   "to start thread " +
                                                       id + ": ",
                                                   0),
                  0u);
    }
}

TEST(ScriptThread, MainThreadAndSafetyChecks) {
    ::Thread::make_main_thread();
    EXPECT_TRUE(CoreBind::Thread::is_main_thread());
    // Saved so the test can show that the refused call on the main thread changes nothing.
    const bool before = is_current_thread_safe_for_nodes();
    {
        ErrorCapture capture;
        CoreBind::Thread::set_thread_safety_checks_enabled(false);
        // On the main thread the switch is refused with this message.
        EXPECT_EQ(capture.reports.at(0).message, "This call is forbidden on the main thread.");
    }
    EXPECT_EQ(is_current_thread_safe_for_nodes(), before);

    // Both flags start at the opposite of the expected result, so passing proves the worker wrote
    // them.
    bool main_elsewhere = true;
    bool safe_after = false;
    ::Thread other;
    struct Probe {
        bool *main_elsewhere;
        bool *safe_after;
    } probe{&main_elsewhere, &safe_after};
    // A core thread runs a plain function with the probe's address; the probe stays valid because
    // the test joins before leaving scope.
    other.start(
        [](void *p) {
            Probe *probe = static_cast<Probe *>(p);
            *probe->main_elsewhere = CoreBind::Thread::is_main_thread();
            // Off the main thread the switch is accepted and makes the thread count as safe for
            // nodes.
            CoreBind::Thread::set_thread_safety_checks_enabled(false);
            *probe->safe_after = is_current_thread_safe_for_nodes();
        },
        &probe);
    other.wait_to_finish();
    EXPECT_FALSE(main_elsewhere);
    EXPECT_TRUE(safe_after);
}

TEST(ScriptSync, SemaphoreCountsAndRefusesEmptyPosts) {
    Ref<CoreBind::Semaphore> semaphore = memnew(CoreBind::Semaphore);
    // A new semaphore has a count of zero, so try_wait fails without blocking.
    EXPECT_FALSE(semaphore->try_wait());
    {
        ErrorCapture capture;
        // Zero and negative counts each report the condition and add nothing, as the next try_wait
        // shows.
        semaphore->post(0);
        semaphore->post(-1);
        EXPECT_EQ(capture.reports.size(), 2u);
        EXPECT_EQ(capture.reports[0].error, "Condition \"p_count <= 0\" is true.");
    }
    EXPECT_FALSE(semaphore->try_wait());
    semaphore->post(3);
    for (int i = 0; i < 3; i++) {
        // Three posts allow exactly three waits without blocking, after which the count is zero
        // again.
        call_by_name(semaphore.ptr(), "wait");
    }
    EXPECT_FALSE(semaphore->try_wait());
    call_by_name(semaphore.ptr(), "post"); // One by default.
    EXPECT_EQ(call_by_name(semaphore.ptr(), "try_wait"), Variant(true));
}

TEST(ScriptSync, MutexIsRecursive) {
    Ref<CoreBind::Mutex> mutex = memnew(CoreBind::Mutex);
    call_by_name(mutex.ptr(), "lock");
    // The owning thread can lock again, so try_lock succeeds while already held.
    EXPECT_EQ(call_by_name(mutex.ptr(), "try_lock"), Variant(true));
    // Tries the lock from a separate thread and releases it at once if taken, returning whether it
    // was free.
    auto try_elsewhere = [&mutex]() {
        bool taken = false;
        std::thread([&]() {
            taken = mutex->try_lock();
            if (taken) {
                mutex->unlock();
            }
        }).join();
        return taken;
    };
    EXPECT_FALSE(try_elsewhere());
    mutex->unlock();
    // The lock was taken twice, so one unlock leaves it held; only the second frees it.
    EXPECT_FALSE(try_elsewhere());
    mutex->unlock();
    EXPECT_TRUE(try_elsewhere());
}
