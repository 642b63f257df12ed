#include "main/main.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_globals.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/io/file_access_pack.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/io/rotated_file_logger.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/register_core_types.h"
#include "core/string/translation_server.h"
#include "modules/register_module_types.h"

namespace main_detail {

Engine *engine = nullptr;
ProjectSettings *globals = nullptr;
PackedData *packed_data = nullptr;
MessageQueue *message_queue = nullptr;
TranslationServer *translation_server = nullptr;
InputMap *input_map = nullptr;
Input *input = nullptr;

// Defines the file logging settings and, once the project's values are read,
// adds a rotating file logger to the OS object when they ask for one.
void setup_file_logging() {
    GLOBAL_DEF("debug/file_logging/enable_file_logging", false);
    // Desktop platforms log to a file unless the project says otherwise.
    GLOBAL_DEF("debug/file_logging/enable_file_logging.pc", true);
    const String log_path = GLOBAL_DEF("debug/file_logging/log_path", "user://logs/zyrel.log");
    const int max_log_files = GLOBAL_DEF("debug/file_logging/max_log_files", 5);
    ProjectSettings::get_singleton()->set_custom_property_info(
        PropertyInfo(Variant::INT, "debug/file_logging/max_log_files", PROPERTY_HINT_RANGE, "0,20,1,or_greater"));

    if (!FileAccess::get_create_func(FileAccess::ACCESS_USERDATA)) {
        return;
    }
    if (bool(GLOBAL_GET("debug/file_logging/enable_file_logging"))) {
        OS::get_singleton()->add_logger(memnew(RotatedFileLogger(log_path, max_log_files)));
    }
}

// Creates the input singleton once the project's settings are known (it reads
// some itself) and applies the buffering and emulation settings.
void setup_input() {
    input = memnew(Input);
    Engine::get_singleton()->add_singleton(Engine::Singleton("Input", input));
    input->set_agile_input_event_flushing(GLOBAL_DEF("input_devices/buffering/agile_event_flushing", false));
    // No display server reports a touch screen yet, so the setting alone decides.
    input->set_emulate_touch_from_mouse(GLOBAL_DEF("input_devices/pointing/emulate_touch_from_mouse", false));
    input->set_emulate_mouse_from_touch(GLOBAL_DEF("input_devices/pointing/emulate_mouse_from_touch", true));
}

void cleanup_input() {
    if (!input) {
        return;
    }
    Engine::get_singleton()->remove_singleton("Input");
    memdelete(input);
    input = nullptr;
}

} // namespace main_detail

int Main::exit_code = 0;
bool Main::setup_done = false;

int Main::setup(int p_argc, char *p_argv[]) {
    using namespace main_detail;

    // Deferred calls, signal hand-overs and loads tell the main thread apart.
    Thread::make_main_thread();
    engine = memnew(Engine);
    register_core_types();
    // Before the settings store: it defines the built-in actions from the input map.
    input_map = memnew(InputMap);
    packed_data = memnew(PackedData);
    globals = memnew(ProjectSettings);
    register_core_settings();
    translation_server = memnew(TranslationServer);
    register_early_core_singletons();
    initialize_modules(MODULE_INITIALIZATION_LEVEL_CORE);
    register_core_extensions();
    initialize_modules(MODULE_INITIALIZATION_LEVEL_SERVERS);
    register_core_singletons();
    initialize_modules(MODULE_INITIALIZATION_LEVEL_SCENE);
    message_queue = memnew(MessageQueue);
    // From here on, printed lines go through the OS object and the print handlers.
    CoreGlobals::print_ready = true;
    setup_done = true;

    // A pack named after the executable, else the project in the working directory.
    const Error err = globals->setup(".", "", false, false);
    if (err != OK) {
        const String message = "Error: Couldn't load project data at path \"" + OS::get_singleton()->get_cwd() +
                               "\". Is the .pck file missing?";
        OS::get_singleton()->printerr("%s\n", message.utf8().get_data());
        exit_code = 255;
        return 255;
    }

    // A project without an identifier cache starts with an empty registry.
    ResourceUID::get_singleton()->set_reverse_lookup_enabled(true);
    ResourceUID::get_singleton()->load_from_cache(true);
    globals->fix_autoload_paths();
    input_map->load_from_project_settings();

    setup_file_logging();
    setup_input();
    WorkerThreadPool::get_singleton()->init(GLOBAL_GET("threading/worker_pool/max_threads"),
                                            GLOBAL_GET("threading/worker_pool/low_priority_thread_ratio"));
    ResourceLoader::add_custom_loaders();
    ResourceSaver::add_custom_savers();

    translation_server->setup();
    translation_server->load_project_translations(translation_server->get_main_domain());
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
    using namespace main_detail;

    if (!setup_done) {
        return;
    }
    ResourceLoader::clear_thread_load_tasks();
    ResourceLoader::remove_custom_loaders();
    ResourceSaver::remove_custom_savers();
    WorkerThreadPool::get_singleton()->exit_languages_threads();
    // Deferred work still queued runs once more, then the queue goes.
    message_queue->flush();
    memdelete(message_queue);
    message_queue = nullptr;
    uninitialize_modules(MODULE_INITIALIZATION_LEVEL_SCENE);
    uninitialize_modules(MODULE_INITIALIZATION_LEVEL_SERVERS);
    unregister_core_extensions();
    uninitialize_modules(MODULE_INITIALIZATION_LEVEL_CORE);
    CoreGlobals::print_ready = false;
    cleanup_input();
    unregister_core_singletons();
    memdelete(translation_server);
    translation_server = nullptr;
    memdelete(globals);
    globals = nullptr;
    memdelete(input_map);
    input_map = nullptr;
    memdelete(packed_data);
    packed_data = nullptr;
    // Reports leaked objects and orphan names.
    unregister_core_types();
    memdelete(engine);
    engine = nullptr;
    setup_done = false;
}
