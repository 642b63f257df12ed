#pragma once

// Process-wide switches read by printing, error reporting and the pools.
class CoreGlobals {
public:
    // Pools report items still in use when they are destroyed.
    static inline bool leak_reporting_enabled = true;
    // Ordinary and rich lines print at all.
    static inline bool print_line_enabled = true;
    // Error lines print at all.
    static inline bool print_error_enabled = true;
    // The OS output is usable; set by start-up, cleared at shutdown. While false,
    // prints and error reports go straight to the C standard streams.
    static inline bool print_ready = false;
};
