/*
 * Checks the core threading helpers: the recursive global lock, the per-thread node-safety flag,
 * initial global switches, reference counts, atomic arithmetic, and the mutex, semaphore,
 * condition variable, spin lock and read-write lock wrappers. Tests that need a second thread
 * start a std::thread, let it try an operation and join it, so each result is read only after
 * join. A sleep is used only where a thread must be given time to block on the global lock.
 */
#include "core/core_globals.h"
#include "core/os/condition_variable.h"
#include "core/os/mutex.h"
#include "core/os/rw_lock.h"
#include "core/os/semaphore.h"
#include "core/os/spin_lock.h"
#include "core/os/thread_safe.h"
#include "core/profiling/profiling.h"
#include "core/templates/safe_refcount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(GlobalLock, IsRecursive) {
    _global_lock();
    _global_lock();
    // Two locks and one unlock leave the lock held once by this thread.
    _global_unlock();
    // Still held once: another thread must wait.
    std::atomic<bool> entered{false};
    std::thread t([&entered] {
        _global_lock();
        entered = true;
        _global_unlock();
    });
    // Gives the thread time to reach _global_lock; entered stays false while it is blocked there.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered);
    // Releasing the last hold lets the thread in, so after join entered is true.
    _global_unlock();
    t.join();
    EXPECT_TRUE(entered);
}

TEST(NodeSafetyFlag, IsPerThreadAndStartsFalse) {
    set_current_thread_safe_for_nodes(true);
    EXPECT_TRUE(is_current_thread_safe_for_nodes());
    bool seen_in_thread = true;
    std::thread t([&seen_in_thread] {
        // The new thread sees its own flag, which starts false, and setting it there leaves this
        // thread's value alone.
        seen_in_thread = is_current_thread_safe_for_nodes();
        set_current_thread_safe_for_nodes(true);
    });
    t.join();
    EXPECT_FALSE(seen_in_thread);
    // Cleared so later tests on this thread start from false.
    set_current_thread_safe_for_nodes(false);
    EXPECT_FALSE(is_current_thread_safe_for_nodes());
}

TEST(CoreGlobals, InitialValues) {
    EXPECT_FALSE(CoreGlobals::print_ready);
    EXPECT_TRUE(CoreGlobals::print_line_enabled);
    EXPECT_TRUE(CoreGlobals::print_error_enabled);
    EXPECT_TRUE(CoreGlobals::leak_reporting_enabled);
    // Profiler setup and cleanup are called back to back.
    zyrel_init_profiler();
    zyrel_cleanup_profiler();
}

TEST(SafeRefCount, TakingARefRefusesZeroAndWrap) {
    SafeRefCountT<uint32_t> n(0);
    // refval takes a reference and returns the new count, or 0 when refused; at a count of 0 it is
    // refused.
    EXPECT_EQ(n.refval(), 0u);
    EXPECT_EQ(n.get(), 0u);
    // init(5) sets the count, so the next refval gives 6.
    n.init(5);
    EXPECT_EQ(n.refval(), 6u);
    // At UINT32_MAX another reference would wrap, so refval refuses and the count stays put.
    n.init(UINT32_MAX);
    EXPECT_EQ(n.refval(), 0u);
    EXPECT_EQ(n.get(), UINT32_MAX);
    // The 64-bit count of the copy-on-write buffers behaves the same.
    SafeRefCountT<uint64_t> wide(UINT64_MAX);
    EXPECT_FALSE(wide.ref());
    // unrefval returns the count after the decrement.
    EXPECT_EQ(wide.unrefval(), UINT64_MAX - 1);
}

TEST(SafeNumeric, Arithmetic) {
    SafeNumeric<int> m(3);
    // exchange_if_greater returns the stored value: 2 is not greater than 3 so 3 stays, then 9
    // replaces it.
    EXPECT_EQ(m.exchange_if_greater(2), 3);
    EXPECT_EQ(m.exchange_if_greater(9), 9);
    // Post operations return the old value, the others the new one. postincrement gives 9 and
    // stores 10, decrement gives 9, add(3) gives 12, and postsub(2) gives 12 and stores 10.
    EXPECT_EQ(m.postincrement(), 9);
    EXPECT_EQ(m.decrement(), 9);
    EXPECT_EQ(m.add(3), 12);
    EXPECT_EQ(m.postsub(2), 12);
    EXPECT_EQ(m.get(), 10);
}

TEST(SafeRefCount, LastUnrefAndNoRevival) {
    SafeRefCount rc;
    // init starts the count at 1.
    rc.init();
    EXPECT_TRUE(rc.ref());
    EXPECT_EQ(rc.get(), 2u);
    // unref returns true only when the count reaches 0: 2 to 1 gives false, 1 to 0 gives true.
    EXPECT_FALSE(rc.unref());
    EXPECT_TRUE(rc.unref());
    // At zero the holder is being destroyed: no new reference.
    EXPECT_FALSE(rc.ref());
    EXPECT_EQ(rc.refval(), 0u);
    EXPECT_EQ(rc.get(), 0u);
}

TEST(SafeRefCount, ConcurrentReferencesBalance) {
    SafeRefCount rc;
    rc.init();
    std::vector<std::thread> threads;
    // Every reference is taken on top of the one from init, so the count stays at least 1. No ref
    // is refused, no unref is the last, and the count ends at 1.
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&rc] {
            for (int i = 0; i < 10000; i++) {
                // A failing ASSERT inside the thread lambda only returns from the lambda, though
                // the test is still marked failed.
                ASSERT_TRUE(rc.ref());
                ASSERT_FALSE(rc.unref());
            }
        });
    }
    for (std::thread &t : threads) {
        t.join();
    }
    EXPECT_EQ(rc.get(), 1u);
}

TEST(SyncPrimitives, MutexIsRecursiveBinaryMutexIsNot) {
    Mutex mutex;
    mutex.lock();
    // Mutex lets the owning thread lock again, and each lock needs its own unlock.
    EXPECT_TRUE(mutex.try_lock());
    mutex.unlock();
    bool other_got_it = true;
    // Still held once, so another thread fails to take it.
    std::thread t([&] { other_got_it = mutex.try_lock(); });
    t.join();
    EXPECT_FALSE(other_got_it);
    mutex.unlock();

    BinaryMutex binary;
    {
        MutexLock lock(binary);
        std::thread t2([&] { other_got_it = binary.try_lock(); });
        t2.join();
        EXPECT_FALSE(other_got_it);
        // temp_unlock releases the lock while the guard lives, so this thread can take it;
        // temp_relock takes it back before the guard unlocks at scope end.
        lock.temp_unlock();
        EXPECT_TRUE(binary.try_lock());
        binary.unlock();
        lock.temp_relock();
    }
    // Free again once the guard's scope has ended.
    EXPECT_TRUE(binary.try_lock());
    binary.unlock();
}

TEST(SyncPrimitives, SemaphoreCountsPosts) {
    Semaphore sem;
    // The count starts at 0.
    EXPECT_FALSE(sem.try_wait());
    sem.post(3);
    EXPECT_EQ(sem.get(), 3u);
    // wait takes one of the three, leaving two for try_wait.
    sem.wait();
    EXPECT_TRUE(sem.try_wait());
    EXPECT_TRUE(sem.try_wait());
    EXPECT_FALSE(sem.try_wait());

    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; i++) {
        waiters.emplace_back([&] {
            sem.wait();
            passed++;
        });
    }
    // One post of 3 releases all three waiters, however many are already blocked.
    sem.post(3);
    for (std::thread &t : waiters) {
        t.join();
    }
    EXPECT_EQ(passed, 3);
}

TEST(SyncPrimitives, ConditionVariableWakesWaiter) {
    BinaryMutex mutex;
    ConditionVariable cond;
    bool ready = false;
    bool seen = false;
    std::thread waiter([&] {
        MutexLock lock(mutex);
        // The loop re-checks ready, so a waiter that starts after the notify, or wakes spuriously,
        // neither misses it nor proceeds early; wait releases the mutex while blocked.
        while (!ready) {
            cond.wait(lock);
        }
        seen = true;
    });
    {
        MutexLock lock(mutex);
        ready = true;
    }
    // Notified after the lock is released; the flag set under the lock is what the waiter checks.
    cond.notify_all();
    waiter.join();
    EXPECT_TRUE(seen);
}

TEST(SyncPrimitives, SpinLockAndRWLockExclude) {
    SpinLock spin;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        // Four threads each add 10000 under the spin lock; without mutual exclusion the total
        // could fall short of 40000.
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; i++) {
                SpinLockGuard guard(spin);
                counter++;
            }
        });
    }
    for (std::thread &t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, 40000);
    // Not recursive: a second try_lock by the holder fails.
    EXPECT_TRUE(spin.try_lock());
    EXPECT_FALSE(spin.try_lock());
    spin.unlock();

    RWLock rw;
    {
        RWLockRead r1(rw);
        EXPECT_TRUE(rw.read_try_lock()); // Readers share.
        rw.read_unlock();
        // A held read lock blocks writers.
        EXPECT_FALSE(rw.write_try_lock());
    }
    {
        RWLockWrite w(rw);
        bool reader_got_in = true;
        // A held write lock keeps out readers from another thread.
        std::thread t([&] { reader_got_in = rw.read_try_lock(); });
        t.join();
        EXPECT_FALSE(reader_got_in);
    }
}
