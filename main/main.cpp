#include "main/main.h"

#include "core/core_globals.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/register_core_types.h"
#include "modules/register_module_types.h"

namespace main_detail {

MessageQueue *message_queue = nullptr;

// Defaults of the worker pool settings until project settings exist.
constexpr int WORKER_POOL_MAX_THREADS = -1;
constexpr float WORKER_POOL_LOW_PRIORITY_THREAD_RATIO = 0.3f;

} // namespace main_detail

int Main::exit_code = 0;
bool Main::setup_done = false;

int Main::setup(int p_argc, char *p_argv[]) {
    register_core_types();
    register_core_singletons();
    initialize_modules(MODULE_INITIALIZATION_LEVEL_CORE);
    initialize_modules(MODULE_INITIALIZATION_LEVEL_SERVERS);
    initialize_modules(MODULE_INITIALIZATION_LEVEL_SCENE);
    main_detail::message_queue = memnew(MessageQueue);
    WorkerThreadPool::get_singleton()->init(main_detail::WORKER_POOL_MAX_THREADS,
                                            main_detail::WORKER_POOL_LOW_PRIORITY_THREAD_RATIO);
    // From here on, printed lines go through the OS object and the print handlers.
    CoreGlobals::print_ready = true;
    setup_done = true;
    return 0;
}

bool Main::start() {
    return setup_done;
}

bool Main::iteration() {
    // No main loop exists yet, so the first frame ends the run.
    return true;
}

void Main::cleanup() {
    if (!setup_done) {
        return;
    }
    WorkerThreadPool::get_singleton()->exit_languages_threads();
    // Deferred work still queued runs once more, then the queue goes.
    main_detail::message_queue->flush();
    memdelete(main_detail::message_queue);
    main_detail::message_queue = nullptr;
    uninitialize_modules(MODULE_INITIALIZATION_LEVEL_SCENE);
    uninitialize_modules(MODULE_INITIALIZATION_LEVEL_SERVERS);
    uninitialize_modules(MODULE_INITIALIZATION_LEVEL_CORE);
    CoreGlobals::print_ready = false;
    unregister_core_singletons();
    // Reports leaked objects and orphan names.
    unregister_core_types();
    setup_done = false;
}
