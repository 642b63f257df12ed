#pragma once

#include "core/os/mutex.h"
#include "core/templates/local_vector.h"
#include "servers/rendering_server.h"

#include <atomic>

// A rendering server that draws nothing: every pure operation answers with a default value (a null
// RID, an empty container, zero, false) and is counted by name, and, while the call log is on, logged in
// call order. It stands in wherever a rendering server must exist but no renderer runs. It is
// generated from the operation lists, so it overrides every pure operation by construction.
class RenderingServerDouble : public RenderingServer {
public:
#define ZY_RS_DOUBLE_OP_ID(m_ret, m_name, m_args, m_const) OP_##m_name,
#define ZY_RS_DOUBLE_SKIP(m_ret, m_name, m_args, m_const)
    enum Operation { ZY_RS_ALL_OPS(ZY_RS_DOUBLE_OP_ID, ZY_RS_DOUBLE_SKIP) OP_MAX };
#undef ZY_RS_DOUBLE_OP_ID

private:
    mutable std::atomic<uint32_t> counts[OP_MAX] = {};
    mutable Mutex log_mutex;
    mutable LocalVector<Operation> call_log;
    std::atomic<bool> log_enabled{true};

    void _record(Operation p_operation) const;

public:
    static const char *get_operation_name(Operation p_operation);
    // OP_MAX when no pure operation has that name.
    static Operation find_operation(const char *p_name);

    uint32_t get_call_count(Operation p_operation) const;
    // The operations called since the last clear, in order.
    LocalVector<Operation> get_call_log() const;
    void clear_calls();
    // The log grows with every call: a long-running stand-in turns it off and keeps the counts.
    void set_call_log_enabled(bool p_enabled) {
        log_enabled = p_enabled;
    }

#define ZY_RS_DOUBLE_OVERRIDE(m_ret, m_name, m_args, m_const)                                                          \
    m_ret m_name m_args m_const override {                                                                             \
        _record(OP_##m_name);                                                                                          \
        return m_ret();                                                                                                \
    }
    ZY_RS_ALL_OPS(ZY_RS_DOUBLE_OVERRIDE, ZY_RS_DOUBLE_SKIP)
#undef ZY_RS_DOUBLE_OVERRIDE
#undef ZY_RS_DOUBLE_SKIP
};
