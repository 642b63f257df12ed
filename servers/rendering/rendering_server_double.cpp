/*
 * Supplies the name lookup and the call bookkeeping for the recording double. An operation's name
 * table is built from the same macro list as the Operation enum, so index i names OP_i. Every
 * override calls _record, which bumps a lock-free counter and, while the log is enabled, appends
 * to a log guarded by a mutex.
 */
#include "servers/rendering/rendering_server_double.h"

#include <cstring>

namespace {

// Pure rows become name strings and own rows expand to nothing, which matches how the enum is
// built.
#define ZY_RS_DOUBLE_NAME(m_ret, m_name, m_args, m_const) #m_name,
#define ZY_RS_DOUBLE_NO_NAME(m_ret, m_name, m_args, m_const)
const char *const rs_double_operation_names[] = {ZY_RS_ALL_OPS(ZY_RS_DOUBLE_NAME, ZY_RS_DOUBLE_NO_NAME)};
#undef ZY_RS_DOUBLE_NAME
#undef ZY_RS_DOUBLE_NO_NAME

// This fails the build if the table and the enum ever differ in length.
static_assert(sizeof(rs_double_operation_names) / sizeof(rs_double_operation_names[0]) ==
              RenderingServerDouble::OP_MAX);

} // namespace

void RenderingServerDouble::_record(Operation p_operation) const {
    // Relaxed ordering is enough because the counters are only tallies and guard no other data.
    counts[p_operation].fetch_add(1, std::memory_order_relaxed);
    if (log_enabled.load(std::memory_order_relaxed)) {
        MutexLock lock(log_mutex);
        call_log.push_back(p_operation);
    }
}

const char *RenderingServerDouble::get_operation_name(Operation p_operation) {
    // An out-of-range value reports an error and yields an empty name.
    ERR_FAIL_INDEX_V(p_operation, OP_MAX, "");
    return rs_double_operation_names[p_operation];
}

// This is a linear strcmp scan over every name; an unknown name falls through to OP_MAX.
RenderingServerDouble::Operation RenderingServerDouble::find_operation(const char *p_name) {
    for (int i = 0; i < OP_MAX; i++) {
        if (strcmp(rs_double_operation_names[i], p_name) == 0) {
            return Operation(i);
        }
    }
    return OP_MAX;
}

uint32_t RenderingServerDouble::get_call_count(Operation p_operation) const {
    ERR_FAIL_INDEX_V(p_operation, OP_MAX, 0);
    return counts[p_operation].load(std::memory_order_relaxed);
}

LocalVector<RenderingServerDouble::Operation> RenderingServerDouble::get_call_log() const {
    MutexLock lock(log_mutex);
    return call_log;
}

void RenderingServerDouble::clear_calls() {
    MutexLock lock(log_mutex);
    call_log.clear();
    for (std::atomic<uint32_t> &count : counts) {
        count.store(0, std::memory_order_relaxed);
    }
}
