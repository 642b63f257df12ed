/*
 * Brings the core up and tears it down. register_core_types builds the object and name tables and
 * registers each core class with ClassDB, recording it in core_class_registrations. It also adds
 * the built-in resource formats in three batches and creates the start-up objects that this file
 * owns through its globals. Later calls publish those objects to scripts, declare settings and
 * initialise core-level extensions, and all of them read what register_core_types created.
 * Teardown reverses this: singletons are withdrawn only while they still point at the same
 * objects, formats and objects are released through helpers that null their globals, and the class
 * and name tables go last.
 */
#include "core/register_core_types.h"

#include "core/bind/class_db_bind.h"
#include "core/bind/engine_bind.h"
#include "core/bind/engine_debugger_bind.h"
#include "core/bind/geometry_2d_bind.h"
#include "core/bind/geometry_3d_bind.h"
#include "core/bind/logger_bind.h"
#include "core/bind/marshalls.h"
#include "core/bind/os_bind.h"
#include "core/bind/resource_loader_bind.h"
#include "core/bind/thread_bind.h"
#include "core/bind/time.h"
#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/core_string_names.h"
#include "core/crypto/aes_context.h"
#include "core/crypto/crypto.h"
#include "core/crypto/hashing_context.h"
#include "core/crypto/resource_format_crypto.h"
#include "core/debugger/engine_profiler.h"
#include "core/extension/zyextension.h"
#include "core/extension/zyextension_manager.h"
#include "core/extension/zyextension_resource_loader.h"
#include "core/extension/zyrel_instance.h"
#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/io/config_file.h"
#include "core/io/dir_access.h"
#include "core/io/dtls_server.h"
#include "core/io/file_access.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/http_client.h"
#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/io/ip.h"
#include "core/io/json.h"
#include "core/io/marshalls.h"
#include "core/io/missing_resource.h"
#include "core/io/net_socket.h"
#include "core/io/packed_data_container.h"
#include "core/io/packet_peer.h"
#include "core/io/packet_peer_dtls.h"
#include "core/io/packet_peer_udp.h"
#include "core/io/pck_packer.h"
#include "core/io/resource.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_format_json.h"
#include "core/io/resource_format_loader.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/io/stream_peer.h"
#include "core/io/stream_peer_gzip.h"
#include "core/io/stream_peer_tcp.h"
#include "core/io/stream_peer_tls.h"
#include "core/io/stream_peer_uds.h"
#include "core/io/tcp_server.h"
#include "core/io/translation_loader_po.h"
#include "core/io/udp_server.h"
#include "core/io/uds_server.h"
#include "core/io/xml_parser.h"
#include "core/math/a_star.h"
#include "core/math/a_star_grid_2d.h"
#include "core/math/expression.h"
#include "core/math/random_number_generator.h"
#include "core/math/triangle_mesh.h"
#include "core/object/class_db.h"
#include "core/object/main_loop.h"
#include "core/object/ref_counted.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_language.h"
#include "core/object/script_language_extension.h"
#include "core/object/undo_redo.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/string/optimized_translation.h"
#include "core/string/string_name.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

#include <type_traits>

namespace {

// The core's format loaders and savers, in the order they are added: that
// order decides which loader is asked first about a file.
Ref<TranslationLoaderPO> po_translation_loader;
Ref<ResourceFormatSaverBinary> binary_resource_saver;
Ref<ResourceFormatLoaderBinary> binary_resource_loader;
Ref<ResourceFormatImporter> import_resource_loader;
Ref<ResourceFormatImporterSaver> import_resource_saver;
Ref<ResourceFormatLoaderImage> image_resource_loader;
Ref<ResourceFormatSaverCrypto> crypto_resource_saver;
Ref<ResourceFormatLoaderCrypto> crypto_resource_loader;
Ref<ResourceFormatSaverJSON> json_resource_saver;
Ref<ResourceFormatLoaderJSON> json_resource_loader;
Ref<ZYExtensionResourceLoader> extension_resource_loader;

// The objects that exist before any setting is read; owned here from
// registration to teardown.
Time *core_time = nullptr;
ResourceUID *core_resource_uid = nullptr;
ZYExtensionManager *core_extension_manager = nullptr;
IP *core_ip = nullptr;
CoreBind::Geometry2D *core_bind_geometry_2d = nullptr;
CoreBind::Geometry3D *core_bind_geometry_3d = nullptr;
CoreBind::ResourceLoader *core_bind_resource_loader = nullptr;
CoreBind::ResourceSaver *core_bind_resource_saver = nullptr;
CoreBind::OS *core_bind_os = nullptr;
CoreBind::Engine *core_bind_engine = nullptr;
CoreBind::Special::ClassDB *core_bind_class_db = nullptr;
CoreBind::Marshalls *core_bind_marshalls = nullptr;
CoreBind::EngineDebugger *core_bind_engine_debugger = nullptr;
WorkerThreadPool *core_worker_thread_pool = nullptr;

// Set only once core-level extensions were initialised, so unregister_core_extensions
// deinitialises nothing if register_core_extensions never ran.
bool core_extensions_registered = false;

// Start-up measurements; bare tool and test programs run without an OS object.
void core_measure_begin(const char *p_what) {
    if (OS *os = OS::get_singleton()) {
        os->benchmark_begin_measure("Core", p_what);
    }
}

void core_measure_end(const char *p_what) {
    if (OS *os = OS::get_singleton()) {
        os->benchmark_end_measure("Core", p_what);
    }
}

// The core classes in the order they were registered, with their kinds.
LocalVector<CoreClassRegistration> core_class_registrations;

// Chooses the ClassDB call at compile time: CONCRETE and VIRTUAL both use register_class, with the
// flag true only for VIRTUAL, and ABSTRACT uses register_abstract_class. Any other kind, here
// always CUSTOM_INSTANCE, uses register_custom_instance_class. Each kind is then appended to the
// list, so the list follows the order of the calls below; for example, ScriptExtension with
// VIRTUAL reaches register_class<ScriptExtension>(true).
template <typename T, CoreClassKind KIND>
void register_core_class() {
    if constexpr (KIND == CoreClassKind::CONCRETE || KIND == CoreClassKind::VIRTUAL) {
        ClassDB::register_class<T>(KIND == CoreClassKind::VIRTUAL);
    } else if constexpr (KIND == CoreClassKind::ABSTRACT) {
        ClassDB::register_abstract_class<T>();
    } else {
        ClassDB::register_custom_instance_class<T>();
    }
    core_class_registrations.push_back({T::get_class_static(), KIND});
}

// Creates the format and gives it to ResourceSaver when T derives from ResourceFormatSaver,
// otherwise to ResourceLoader. The Ref kept in the global is what core_format_remove later passes
// back to remove that same instance.
template <typename T>
void core_format_add(Ref<T> &r_format) {
    r_format.instantiate();
    if constexpr (std::is_base_of_v<ResourceFormatSaver, T>) {
        ResourceSaver::add_resource_format_saver(r_format);
    } else {
        ResourceLoader::add_resource_format_loader(r_format);
    }
}

template <typename T>
void core_format_remove(Ref<T> &r_format) {
    // Already taken down (a test may drop the formats before the teardown).
    if (r_format.is_null()) {
        return;
    }
    if constexpr (std::is_base_of_v<ResourceFormatSaver, T>) {
        ResourceSaver::remove_resource_format_saver(r_format);
    } else {
        ResourceLoader::remove_resource_format_loader(r_format);
    }
    // Leaving the Ref null makes a second removal stop at the check above.
    r_format.unref();
}

// Cleared after deletion so that an early release and the teardown never free twice.
template <typename T>
void core_object_delete(T *&r_object) {
    if (r_object) {
        memdelete(r_object);
        r_object = nullptr;
    }
}

// Connects the resource loader and the translation server through function hooks in both
// directions; unregister_core_resource_formats resets all of them.
void register_core_resource_hooks() {
    // Locale and pseudolocalization changes reload the translation remaps.
    TranslationServer::reload_translation_remaps_func = &ResourceLoader::reload_translation_remaps;
    // Translation remaps pick the variant for the server's locale.
    ResourceLoader::locale_hooks.get_locale = []() {
        // The server may be absent when the loader asks, so an empty string is returned in its
        // place.
        const TranslationServer *server = TranslationServer::get_singleton();
        return server ? server->get_locale() : String();
    };
    ResourceLoader::locale_hooks.compare_locales = [](const String &p_locale_a, const String &p_locale_b) {
        const TranslationServer *server = TranslationServer::get_singleton();
        // Without a server, every pair of locales compares as 0.
        return server ? server->compare_locales(p_locale_a, p_locale_b) : 0;
    };
}

// Deletes the owned start-up objects in reverse creation order, the pool first, except that IP is
// moved to the end. core_time is left to the callers, which delete it after the formats are gone.
void delete_core_start_up_objects() {
    core_object_delete(core_worker_thread_pool);
    core_object_delete(core_bind_engine_debugger);
    core_object_delete(core_bind_marshalls);
    core_object_delete(core_bind_class_db);
    core_object_delete(core_bind_engine);
    core_object_delete(core_bind_os);
    core_object_delete(core_bind_resource_saver);
    core_object_delete(core_bind_resource_loader);
    core_object_delete(core_bind_geometry_3d);
    core_object_delete(core_bind_geometry_2d);
    core_object_delete(core_extension_manager);
    core_object_delete(core_resource_uid);
    // Stops and joins the resolver thread.
    core_object_delete(core_ip);
}

} // namespace

// Clears the hooks, then removes every format; on a repeat call each Ref is already null and
// nothing is removed. Both teardown paths below call it.
void unregister_core_resource_formats() {
    TranslationServer::reload_translation_remaps_func = nullptr;
    // A value-initialised LocaleHooks replaces both lambdas installed by
    // register_core_resource_hooks.
    ResourceLoader::locale_hooks = ResourceLoader::LocaleHooks{};
    core_format_remove(image_resource_loader);
    core_format_remove(binary_resource_saver);
    core_format_remove(binary_resource_loader);
    core_format_remove(import_resource_loader);
    core_format_remove(import_resource_saver);
    core_format_remove(crypto_resource_saver);
    core_format_remove(crypto_resource_loader);
    core_format_remove(po_translation_loader);
    core_format_remove(json_resource_saver);
    core_format_remove(json_resource_loader);
    core_format_remove(extension_resource_loader);
}

// Empty before register_core_types runs, and empty again after unregister_core_types clears it.
const LocalVector<CoreClassRegistration> &get_core_class_registrations() {
    return core_class_registrations;
}

// A partial teardown: it deletes the start-up objects, removes the formats and frees Time, but
// leaves ClassDB, the string names, the object table and the extension level in place.
void unregister_core_objects() {
    delete_core_start_up_objects();
    unregister_core_resource_formats();
    core_object_delete(core_time);
}

void register_core_types() {
    core_measure_begin("Register Types");

    // The object and string-name tables are set up before any class is registered;
    // unregister_core_types cleans both up near its end.
    ObjectDB::setup();
    StringName::setup();
    register_global_constants();

    CoreStringNames::singleton = memnew(CoreStringNames);

    register_core_class<Object, CoreClassKind::CONCRETE>();
    register_core_class<RefCounted, CoreClassKind::CONCRETE>();
    register_core_class<WeakRef, CoreClassKind::CONCRETE>();
    register_core_class<Resource, CoreClassKind::CONCRETE>();
    register_core_class<Time, CoreClassKind::CONCRETE>();

    // Time is registered as a class before its one object is created, and that object is freed
    // after every other owned object at teardown.
    core_time = memnew(Time);

    // The loader is initialised before the first format is added to it below.
    ResourceLoader::initialize();
    Variant::register_types();

    register_core_class<ResourceFormatLoader, CoreClassKind::CONCRETE>();
    register_core_class<ResourceFormatSaver, CoreClassKind::CONCRETE>();

    // First format batch. The crypto and JSON formats follow after the crypto classes are
    // registered, and the extension loader is added only once the extension manager exists.
    core_format_add(po_translation_loader);
    core_format_add(binary_resource_saver);
    core_format_add(binary_resource_loader);
    core_format_add(import_resource_loader);
    core_format_add(import_resource_saver);
    core_format_add(image_resource_loader);

    register_core_class<Script, CoreClassKind::ABSTRACT>();
    register_core_class<ScriptLanguage, CoreClassKind::ABSTRACT>();
    register_core_class<ScriptBacktrace, CoreClassKind::CONCRETE>();
    register_core_class<ScriptExtension, CoreClassKind::VIRTUAL>();
    register_core_class<ScriptLanguageExtension, CoreClassKind::VIRTUAL>();
    register_core_class<MissingResource, CoreClassKind::CONCRETE>();
    register_core_class<Image, CoreClassKind::CONCRETE>();
    register_core_class<Shortcut, CoreClassKind::CONCRETE>();
    register_core_class<InputEvent, CoreClassKind::ABSTRACT>();
    register_core_class<InputEventFromWindow, CoreClassKind::ABSTRACT>();
    register_core_class<InputEventWithModifiers, CoreClassKind::ABSTRACT>();
    register_core_class<InputEventKey, CoreClassKind::CONCRETE>();
    register_core_class<InputEventShortcut, CoreClassKind::CONCRETE>();
    register_core_class<InputEventMouse, CoreClassKind::ABSTRACT>();
    register_core_class<InputEventMouseButton, CoreClassKind::CONCRETE>();
    register_core_class<InputEventMouseMotion, CoreClassKind::CONCRETE>();
    register_core_class<InputEventJoypadButton, CoreClassKind::CONCRETE>();
    register_core_class<InputEventJoypadMotion, CoreClassKind::CONCRETE>();
    register_core_class<InputEventScreenDrag, CoreClassKind::CONCRETE>();
    register_core_class<InputEventScreenTouch, CoreClassKind::CONCRETE>();
    register_core_class<InputEventAction, CoreClassKind::CONCRETE>();
    register_core_class<InputEventGesture, CoreClassKind::ABSTRACT>();
    register_core_class<InputEventMagnifyGesture, CoreClassKind::CONCRETE>();
    register_core_class<InputEventPanGesture, CoreClassKind::CONCRETE>();
    register_core_class<InputEventMIDI, CoreClassKind::CONCRETE>();
    register_core_class<StreamPeer, CoreClassKind::ABSTRACT>();
    register_core_class<StreamPeerSocket, CoreClassKind::ABSTRACT>();
    register_core_class<SocketServer, CoreClassKind::ABSTRACT>();
    register_core_class<StreamPeerExtension, CoreClassKind::CONCRETE>();
    register_core_class<StreamPeerBuffer, CoreClassKind::CONCRETE>();
    register_core_class<StreamPeerGZIP, CoreClassKind::CONCRETE>();
    register_core_class<StreamPeerTCP, CoreClassKind::CONCRETE>();
    register_core_class<TCPServer, CoreClassKind::CONCRETE>();
    register_core_class<StreamPeerUDS, CoreClassKind::CONCRETE>();
    register_core_class<UDSServer, CoreClassKind::CONCRETE>();
    register_core_class<PacketPeer, CoreClassKind::ABSTRACT>();
    register_core_class<PacketPeerExtension, CoreClassKind::CONCRETE>();
    register_core_class<PacketPeerStream, CoreClassKind::CONCRETE>();
    register_core_class<PacketPeerUDP, CoreClassKind::CONCRETE>();
    register_core_class<UDPServer, CoreClassKind::CONCRETE>();
    // Registered as abstract, while this file creates its one object directly with memnew further
    // down.
    register_core_class<WorkerThreadPool, CoreClassKind::ABSTRACT>();
    register_core_class<HTTPClient, CoreClassKind::CUSTOM_INSTANCE>();
    register_core_class<HashingContext, CoreClassKind::CONCRETE>();
    register_core_class<AESContext, CoreClassKind::CONCRETE>();
    register_core_class<X509Certificate, CoreClassKind::CUSTOM_INSTANCE>();
    register_core_class<CryptoKey, CoreClassKind::CUSTOM_INSTANCE>();
    register_core_class<TLSOptions, CoreClassKind::ABSTRACT>();
    register_core_class<HMACContext, CoreClassKind::CUSTOM_INSTANCE>();
    register_core_class<Crypto, CoreClassKind::CUSTOM_INSTANCE>();
    register_core_class<StreamPeerTLS, CoreClassKind::CUSTOM_INSTANCE>();
    register_core_class<PacketPeerDTLS, CoreClassKind::CUSTOM_INSTANCE>();
    register_core_class<DTLSServer, CoreClassKind::CUSTOM_INSTANCE>();

    // Second batch. The JSON formats are added here, although the JSON class itself is registered
    // further down.
    core_format_add(crypto_resource_saver);
    core_format_add(crypto_resource_loader);
    core_format_add(json_resource_saver);
    core_format_add(json_resource_loader);

    register_core_class<MainLoop, CoreClassKind::CONCRETE>();
    register_core_class<Translation, CoreClassKind::CONCRETE>();
    register_core_class<TranslationDomain, CoreClassKind::CONCRETE>();
    register_core_class<OptimizedTranslation, CoreClassKind::CONCRETE>();
    register_core_class<UndoRedo, CoreClassKind::CONCRETE>();
    register_core_class<TriangleMesh, CoreClassKind::CONCRETE>();
    register_core_class<FileAccess, CoreClassKind::ABSTRACT>();
    register_core_class<DirAccess, CoreClassKind::ABSTRACT>();
    register_core_class<CoreBind::Thread, CoreClassKind::CONCRETE>();
    register_core_class<CoreBind::Mutex, CoreClassKind::CONCRETE>();
    register_core_class<CoreBind::Semaphore, CoreClassKind::CONCRETE>();
    // Scripts extend the logger to receive every message.
    register_core_class<CoreBind::Logger, CoreClassKind::VIRTUAL>();
    register_core_class<XMLParser, CoreClassKind::CONCRETE>();
    register_core_class<JSON, CoreClassKind::CONCRETE>();
    register_core_class<ConfigFile, CoreClassKind::CONCRETE>();
    register_core_class<PCKPacker, CoreClassKind::CONCRETE>();
    register_core_class<AStar3D, CoreClassKind::CONCRETE>();
    register_core_class<AStar2D, CoreClassKind::CONCRETE>();
    register_core_class<AStarGrid2D, CoreClassKind::CONCRETE>();
    register_core_class<EncodedObjectAsID, CoreClassKind::CONCRETE>();
    register_core_class<RandomNumberGenerator, CoreClassKind::CONCRETE>();
    register_core_class<PackedDataContainer, CoreClassKind::CONCRETE>();
    register_core_class<PackedDataContainerRef, CoreClassKind::ABSTRACT>();
    register_core_class<ImageFormatLoader, CoreClassKind::ABSTRACT>();
    register_core_class<ImageFormatLoaderExtension, CoreClassKind::CONCRETE>();
    register_core_class<ResourceImporter, CoreClassKind::ABSTRACT>();
    register_core_class<ZYExtension, CoreClassKind::CONCRETE>();
    register_core_class<ZyrelInstance, CoreClassKind::ABSTRACT>();
    register_core_class<ZYExtensionManager, CoreClassKind::ABSTRACT>();
    register_core_class<ResourceUID, CoreClassKind::ABSTRACT>();
    register_core_class<EngineProfiler, CoreClassKind::CONCRETE>();

    // Created right after their classes are registered; register_core_extensions later uses the
    // manager without a null check.
    core_resource_uid = memnew(ResourceUID);
    core_extension_manager = memnew(ZYExtensionManager);

    // Third batch: the extension loader comes after the manager and is the last format added, so
    // it is the last one asked.
    core_format_add(extension_resource_loader);

    // Abstract to scripts; its object comes from the installed back end below.
    register_core_class<IP, CoreClassKind::ABSTRACT>();
    register_core_class<CoreBind::Geometry2D, CoreClassKind::CONCRETE>();
    register_core_class<CoreBind::Geometry3D, CoreClassKind::CONCRETE>();
    register_core_class<CoreBind::ResourceLoader, CoreClassKind::CONCRETE>();
    register_core_class<CoreBind::ResourceSaver, CoreClassKind::CONCRETE>();
    register_core_class<CoreBind::OS, CoreClassKind::CONCRETE>();
    register_core_class<CoreBind::Engine, CoreClassKind::CONCRETE>();
    register_core_class<CoreBind::Special::ClassDB, CoreClassKind::CONCRETE>();
    register_core_class<CoreBind::Marshalls, CoreClassKind::CONCRETE>();
    register_core_class<CoreBind::EngineDebugger, CoreClassKind::CONCRETE>();
    register_core_class<TranslationServer, CoreClassKind::CONCRETE>();
    register_core_class<Input, CoreClassKind::ABSTRACT>();
    register_core_class<InputMap, CoreClassKind::CONCRETE>();
    register_core_class<Expression, CoreClassKind::CONCRETE>();
    // Abstract, unlike the other singletons: a second store cannot exist (its
    // constructor stops the process), so scripts must not be able to make one.
    register_core_class<ProjectSettings, CoreClassKind::ABSTRACT>();

    // The OS layer installs the resolver back end before this runs; bare tool
    // and test programs that start no OS have no network service.
    if (IP::_create) {
        // core_ip stays null when no back end is installed, and the teardown helper skips a null
        // pointer.
        core_ip = IP::create();
    }

    // Every wrapper's class is registered above. The ClassDB wrapper is published through this
    // global directly, and the others through their get_singleton accessors.
    core_bind_geometry_2d = memnew(CoreBind::Geometry2D);
    core_bind_geometry_3d = memnew(CoreBind::Geometry3D);
    core_bind_resource_loader = memnew(CoreBind::ResourceLoader);
    core_bind_resource_saver = memnew(CoreBind::ResourceSaver);
    core_bind_os = memnew(CoreBind::OS);
    core_bind_engine = memnew(CoreBind::Engine);
    core_bind_class_db = memnew(CoreBind::Special::ClassDB);
    core_bind_marshalls = memnew(CoreBind::Marshalls);
    core_bind_engine_debugger = memnew(CoreBind::EngineDebugger);

    // Describes a plain struct to extensions by name, member declarations and byte size;
    // AudioFrame takes 2 × sizeof(float), which is 8 bytes with the usual 4-byte float.
    ClassDB::register_native_struct("ObjectID", "uint64_t id = 0", sizeof(ObjectID));
    ClassDB::register_native_struct("AudioFrame", "float left;float right", 2 * sizeof(float));
    // Recorded with 40 bytes although its four members take 32: extensions
    // built against that size must keep working.
    ClassDB::register_native_struct("ScriptLanguageExtensionProfilingInfo",
                                    "StringName signature;uint64_t call_count;uint64_t total_time;uint64_t self_time",
                                    40);

    // Started by the main set-up once settings are known; until then tasks
    // run on the thread that posts them.
    core_worker_thread_pool = memnew(WorkerThreadPool(true));

    // Installed last, after the objects and formats above exist.
    register_core_resource_hooks();
    set_script_backtrace_provider(&ScriptServer::provide_error_backtraces);

    core_measure_end("Register Types");
}

// Declares the core project settings with their defaults. Each range hint string gives minimum,
// maximum and step, so both connect timeouts accept 1 to 1800 seconds and default to 30.
void register_core_settings() {
    _GLOBAL_DEF(
        PropertyInfo(Variant::INT, "network/limits/tcp/connect_timeout_seconds", PROPERTY_HINT_RANGE, "1,1800,1"), 30);
    _GLOBAL_DEF(
        PropertyInfo(Variant::INT, "network/limits/unix/connect_timeout_seconds", PROPERTY_HINT_RANGE, "1,1800,1"), 30);
    _GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/packet_peer_stream/max_buffer_po2", PROPERTY_HINT_RANGE,
                             "8,64,1,or_greater"),
                16, true);
    _GLOBAL_DEF(PropertyInfo(Variant::STRING, "network/tls/certificate_bundle_override", PROPERTY_HINT_FILE, "*.crt"),
                String());
    _GLOBAL_DEF("threading/worker_pool/max_threads", -1);
    _GLOBAL_DEF("threading/worker_pool/low_priority_thread_ratio", 0.3);
}

namespace {

// A name scripts reach a core object by, and where the object is read from at
// the moment it is published.
struct CoreSingletonEntry {
    const char *name;
    // Called when publishing and again when withdrawing, so both compare against the object
    // current at that moment rather than one captured earlier.
    Object *(*get)();
    // Presented under this class instead of the object's own (the platform's subclass).
    const char *class_name = nullptr;
};

// Published by register_early_core_singletons ahead of the rest, and withdrawn after them.
const CoreSingletonEntry early_core_singleton_entries[] = {
    {"Engine", []() -> Object * { return CoreBind::Engine::get_singleton(); }},
    {"ProjectSettings", []() -> Object * { return ProjectSettings::get_singleton(); }},
    {"OS", []() -> Object * { return CoreBind::OS::get_singleton(); }},
    {"Time", []() -> Object * { return Time::get_singleton(); }},
};

// The input objects and the extension manager come with their own issues'
// classes; the entries below follow the published order.
const CoreSingletonEntry core_singleton_entries[] = {
    {"IP", []() -> Object * { return IP::get_singleton(); }, "IP"},
    {"Geometry2D", []() -> Object * { return CoreBind::Geometry2D::get_singleton(); }},
    {"Geometry3D", []() -> Object * { return CoreBind::Geometry3D::get_singleton(); }},
    {"ResourceLoader", []() -> Object * { return CoreBind::ResourceLoader::get_singleton(); }},
    {"ResourceSaver", []() -> Object * { return CoreBind::ResourceSaver::get_singleton(); }},
    {"ClassDB", []() -> Object * { return core_bind_class_db; }},
    {"Marshalls", []() -> Object * { return CoreBind::Marshalls::get_singleton(); }},
    {"TranslationServer", []() -> Object * { return TranslationServer::get_singleton(); }},
    {"InputMap", []() -> Object * { return InputMap::get_singleton(); }},
    {"EngineDebugger", []() -> Object * { return CoreBind::EngineDebugger::get_singleton(); }},
    {"ZYExtensionManager", []() -> Object * { return ZYExtensionManager::get_singleton(); }},
    {"ResourceUID", []() -> Object * { return ResourceUID::get_singleton(); }},
    {"WorkerThreadPool", []() -> Object * { return core_worker_thread_pool; }},
};

// Fetches each object through its getter at call time and adds it to the engine under the entry's
// name. Entries that give no class name get an empty one, which is every entry but IP. Without an
// Engine, it reports the error and publishes nothing.
template <size_t N>
void publish_core_singletons(const CoreSingletonEntry (&p_entries)[N]) {
    Engine *engine = Engine::get_singleton();
    ERR_FAIL_NULL(engine);
    for (const CoreSingletonEntry &entry : p_entries) {
        // A null class_name pointer becomes an empty StringName rather than being converted.
        const StringName class_name = entry.class_name ? StringName(entry.class_name) : StringName();
        engine->add_singleton(Engine::Singleton(entry.name, entry.get(), class_name));
    }
}

// Removes a name only while it still maps to the object that the entry's getter returns now, so a
// singleton registered or replaced by other code under the same name stays.
template <size_t N>
void withdraw_core_singletons(Engine *p_engine, const CoreSingletonEntry (&p_entries)[N]) {
    for (const CoreSingletonEntry &entry : p_entries) {
        if (p_engine->has_singleton(entry.name) && p_engine->get_singleton_object(entry.name) == entry.get()) {
            p_engine->remove_singleton(entry.name);
        }
    }
}

} // namespace

void register_early_core_singletons() {
    publish_core_singletons(early_core_singleton_entries);
}

void register_core_singletons() {
    core_measure_begin("Register Singletons");
    publish_core_singletons(core_singleton_entries);
    core_measure_end("Register Singletons");
}

// Withdraws the later batch first, then the early one; with no Engine left, there is nothing to
// withdraw from.
void unregister_core_singletons() {
    Engine *engine = Engine::get_singleton();
    if (engine == nullptr) {
        return;
    }
    withdraw_core_singletons(engine, core_singleton_entries);
    withdraw_core_singletons(engine, early_core_singleton_entries);
}

// Needs register_core_types to have run, since core_extension_manager is used without a null
// check.
void register_core_extensions() {
    core_measure_begin("Register Extensions");
    // Native extensions add loading the listed libraries here.
    core_extension_manager->initialize_extensions(ZYExtension::INITIALIZATION_LEVEL_CORE);
    core_extensions_registered = true;
    core_measure_end("Register Extensions");
}

void unregister_core_extensions() {
    core_measure_begin("Unregister Extensions");
    // Skips deinitialisation if the core level was never initialised, or if the manager was
    // already deleted by a teardown helper.
    if (core_extensions_registered && core_extension_manager) {
        core_extension_manager->deinitialize_extensions(ZYExtension::INITIALIZATION_LEVEL_CORE);
    }
    core_measure_end("Unregister Extensions");
}

void unregister_core_types() {
    core_measure_begin("Unregister Types");

    // Finished loads whose tokens nobody holds any more go first.
    ResourceLoader::clear_thread_load_tasks();
    // Undoes the last registration step before any core object is deleted.
    set_script_backtrace_provider(nullptr);

    // The pool goes first: deleting it stops and joins its workers without
    // running what is still queued.
    delete_core_start_up_objects();
    // Formats are removed after the start-up objects, in the same order that
    // unregister_core_objects uses.
    unregister_core_resource_formats();
    // The image format loaders that scripts and modules added.
    ImageLoader::cleanup();
    // Finalised only once the formats above are removed.
    ResourceLoader::finalize();
    ClassDB::cleanup_defaults();
    // Time goes after the loader, matching unregister_core_objects, where it is also freed last.
    core_object_delete(core_time);

    // Reports the objects still alive.
    ObjectDB::cleanup();
    Variant::unregister_types();
    unregister_global_constants();
    ResourceCache::clear();
    ClassDB::cleanup();
    // Cleared right after ClassDB, so the list never names classes that ClassDB has dropped.
    core_class_registrations.clear();

    // Names are released while the table still exists.
    memdelete(CoreStringNames::singleton);
    // Nulled so that any later check of the pointer sees it as gone.
    CoreStringNames::singleton = nullptr;

    // Reports orphan names.
    StringName::cleanup();
    FileAccessEncrypted::deinitialize();

    core_measure_end("Unregister Types");
}
