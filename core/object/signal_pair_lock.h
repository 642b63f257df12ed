#pragma once

#include "core/os/mutex.h"

#include <utility>

// Locks the signal mutexes of two objects in increasing address order, each
// only once, skipping absent ones, so that two threads working on the two
// ends of one connection never deadlock.
class SignalPairLock {
    Mutex *first = nullptr;
    Mutex *second = nullptr;

public:
    SignalPairLock(Mutex *p_a, Mutex *p_b) {
        if (p_a == p_b) {
            p_b = nullptr;
        }
        if (p_a && p_b && p_b < p_a) {
            std::swap(p_a, p_b);
        }
        first = p_a ? p_a : p_b;
        second = p_a ? p_b : nullptr;
        if (first) {
            first->lock();
        }
        if (second) {
            second->lock();
        }
    }
    ~SignalPairLock() {
        if (second) {
            second->unlock();
        }
        if (first) {
            first->unlock();
        }
    }
    SignalPairLock(const SignalPairLock &) = delete;
    SignalPairLock &operator=(const SignalPairLock &) = delete;
};

// Holds one object's signal mutex, when it has one.
class SignalOwnLock {
    Mutex *mutex;

public:
    explicit SignalOwnLock(Mutex *p_mutex) : mutex(p_mutex) {
        if (mutex) {
            mutex->lock();
        }
    }
    void release() {
        if (mutex) {
            mutex->unlock();
            mutex = nullptr;
        }
    }
    ~SignalOwnLock() { release(); }
    SignalOwnLock(const SignalOwnLock &) = delete;
    SignalOwnLock &operator=(const SignalOwnLock &) = delete;
};
