#include "core/object/zy_virtual.h"

namespace zyvirtual_detail {

void report_missing(const Object *p_self, const StringName &p_name, const ZYVirtualSite &p_site,
                    std::atomic<bool> &r_warning_shown) {
    // Once per virtual and process, whichever object meets the absence first.
    // A plain load first keeps later calls free of a read-modify-write
    // (bench_script_virtual, a call that nothing answers: 10 ns before, 3 ns after).
    if (r_warning_shown.load(std::memory_order_relaxed) || r_warning_shown.exchange(true, std::memory_order_relaxed)) {
        return;
    }
    const String message = "Required virtual method " + String(p_self->get_class_name()) + "::" + String(p_name) +
                           " must be overridden before calling.";
    _err_print_error(p_site.call_name, p_site.file, p_site.line, message, false, ERR_HANDLER_ERROR);
}

void *lookup(const Object *p_self, std::atomic<void *> &r_cache, const StringName &p_name, const MethodInfo &p_info) {
    void *found = nullptr;
    p_self->_zyvirtual_init_method_ptr(p_info.get_compatibility_hash(), found, p_name, false);
    // Two threads on their first call may both get here; both store the same answer.
    r_cache.store(found, std::memory_order_relaxed);
    return found;
}

} // namespace zyvirtual_detail
