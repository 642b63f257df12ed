#include "core/register_core_types.h"

#include "core/bind/class_db_bind.h"
#include "core/bind/engine_bind.h"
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
#include "core/core_string_names.h"
#include "core/crypto/aes_context.h"
#include "core/crypto/crypto.h"
#include "core/crypto/hashing_context.h"
#include "core/io/config_file.h"
#include "core/io/dir_access.h"
#include "core/io/dtls_server.h"
#include "core/io/file_access.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/http_client.h"
#include "core/io/image.h"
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
#include "core/string/optimized_translation.h"
#include "core/string/string_name.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"
#include "core/variant/variant.h"

#include <type_traits>

namespace {

IP *ip_singleton = nullptr;
Ref<TranslationLoaderPO> translation_loader_po;
Ref<ResourceFormatImporter> resource_format_importer;
Ref<ResourceFormatImporterSaver> resource_format_importer_saver;
Ref<ResourceFormatLoaderJSON> resource_loader_json;
Ref<ResourceFormatSaverJSON> resource_saver_json;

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
    if (r_format.is_null()) {
        return;
    }
    if constexpr (std::is_base_of_v<ResourceFormatSaver, T>) {
        ResourceSaver::remove_resource_format_saver(r_format);
    } else {
        ResourceLoader::remove_resource_format_loader(r_format);
    }
    r_format.unref();
}

} // namespace

// Registration order is the order formats are asked in.
void register_core_resource_formats() {
    // Locale and pseudolocalization changes reload the translation remaps.
    TranslationServer::reload_translation_remaps_func = &ResourceLoader::reload_translation_remaps;
    // Translation remaps pick the variant for the server's locale.
    ResourceLoader::locale_hooks.get_locale = []() {
        const TranslationServer *server = TranslationServer::get_singleton();
        return server ? server->get_locale() : String();
    };
    ResourceLoader::locale_hooks.compare_locales = [](const String &p_locale_a, const String &p_locale_b) {
        const TranslationServer *server = TranslationServer::get_singleton();
        return server ? server->compare_locales(p_locale_a, p_locale_b) : 0;
    };
    core_format_add(translation_loader_po);
    core_format_add(resource_format_importer);
    core_format_add(resource_loader_json);
    core_format_add(resource_format_importer_saver);
    core_format_add(resource_saver_json);
}

void unregister_core_resource_formats() {
    TranslationServer::reload_translation_remaps_func = nullptr;
    ResourceLoader::locale_hooks = ResourceLoader::LocaleHooks{};
    core_format_remove(translation_loader_po);
    core_format_remove(resource_saver_json);
    core_format_remove(resource_format_importer_saver);
    core_format_remove(resource_loader_json);
    core_format_remove(resource_format_importer);
}

void register_core_types() {
    ObjectDB::setup();
    StringName::setup();

    CoreStringNames::singleton = memnew(CoreStringNames);

    ClassDB::register_class<Object>();
    ClassDB::register_class<RefCounted>();
    ClassDB::register_class<WeakRef>();
    ClassDB::register_class<RandomNumberGenerator>();
    ClassDB::register_class<AStar3D>();
    ClassDB::register_class<AStar2D>();
    ClassDB::register_class<AStarGrid2D>();
    ClassDB::register_class<Expression>();
    ClassDB::register_class<TriangleMesh>();
    ClassDB::register_class<Resource>();
    // Files of this extension hold any resource; the binary loader answers for them.
    ClassDB::add_resource_base_extension("res", "Resource");
    ClassDB::register_class<ResourceFormatLoader>();
    ClassDB::register_class<ResourceFormatLoaderBinary>();
    ClassDB::register_class<TranslationLoaderPO>();
    ClassDB::register_class<EncodedObjectAsID>();
    ClassDB::register_class<MissingResource>();
    ClassDB::register_class<ResourceFormatSaver>();
    ClassDB::register_class<ResourceFormatSaverBinary>();
    ClassDB::register_abstract_class<ResourceImporter>();
    ClassDB::register_class<ResourceFormatImporterSaver>();
    ClassDB::register_class<JSON>();
    ClassDB::register_class<Image>();
    ClassDB::register_class<PackedDataContainer>();
    ClassDB::register_class<PackedDataContainerRef>();
    ClassDB::register_class<Translation>();
    ClassDB::register_class<OptimizedTranslation>();
    ClassDB::register_class<TranslationDomain>();
    ClassDB::register_class<TranslationServer>();
    ClassDB::register_abstract_class<Script>();
    ClassDB::register_abstract_class<ScriptLanguage>();
    ClassDB::register_class<ScriptExtension>(true);
    ClassDB::register_class<ScriptLanguageExtension>(true);
    ClassDB::register_class<ScriptBacktrace>();
    ClassDB::register_class<WorkerThreadPool>();
    ClassDB::register_class<UndoRedo>();
    ClassDB::register_abstract_class<FileAccess>();
    ClassDB::register_abstract_class<DirAccess>();
    ClassDB::register_class<PCKPacker>();
    ClassDB::register_class<XMLParser>();
    ClassDB::register_class<ConfigFile>();
    ClassDB::register_abstract_class<IP>();
    ClassDB::register_abstract_class<NetSocket>();
    ClassDB::register_abstract_class<StreamPeer>();
    ClassDB::register_class<StreamPeerExtension>();
    ClassDB::register_class<StreamPeerBuffer>();
    ClassDB::register_abstract_class<StreamPeerSocket>();
    ClassDB::register_class<StreamPeerTCP>();
    ClassDB::register_class<StreamPeerUDS>();
    ClassDB::register_abstract_class<SocketServer>();
    ClassDB::register_class<TCPServer>();
    ClassDB::register_class<UDSServer>();
    ClassDB::register_class<StreamPeerGZIP>();
    ClassDB::register_custom_instance_class<StreamPeerTLS>();
    ClassDB::register_abstract_class<PacketPeer>();
    ClassDB::register_class<PacketPeerExtension>();
    ClassDB::register_class<PacketPeerStream>();
    ClassDB::register_class<PacketPeerUDP>();
    ClassDB::register_class<UDPServer>();
    ClassDB::register_custom_instance_class<PacketPeerDTLS>();
    ClassDB::register_custom_instance_class<DTLSServer>();
    ClassDB::register_custom_instance_class<HTTPClient>();
    ClassDB::register_class<HashingContext>();
    ClassDB::register_class<AESContext>();
    ClassDB::register_custom_instance_class<Crypto>();
    ClassDB::register_custom_instance_class<HMACContext>();
    ClassDB::register_custom_instance_class<CryptoKey>();
    ClassDB::register_custom_instance_class<X509Certificate>();
    ClassDB::register_abstract_class<TLSOptions>();
    ClassDB::register_class<MainLoop>();
    ClassDB::register_class<Time>();
    ClassDB::register_class<CoreBind::Thread>();
    ClassDB::register_class<CoreBind::Mutex>();
    ClassDB::register_class<CoreBind::Semaphore>();
    ClassDB::register_class<CoreBind::Marshalls>();
    ClassDB::register_class<CoreBind::Geometry2D>();
    ClassDB::register_class<CoreBind::Geometry3D>();
    ClassDB::register_class<CoreBind::OS>();
    ClassDB::register_class<CoreBind::ResourceLoader>();
    ClassDB::register_class<CoreBind::ResourceSaver>();
    ClassDB::register_class<CoreBind::Logger>();
    ClassDB::register_class<CoreBind::Special::ClassDB>();
    ClassDB::register_class<CoreBind::Engine>();
    // One store exists per process; scripts reach it and cannot make another.
    ClassDB::register_abstract_class<ProjectSettings>();
    // One identifier registry per process, reached from scripts as a singleton.
    ClassDB::register_abstract_class<ResourceUID>();

    Variant::register_types();

    ResourceLoader::initialize();

    set_script_backtrace_provider(&ScriptServer::provide_error_backtraces);

    // Started by the main set-up once settings are known; until then tasks
    // run on the thread that posts them.
    memnew(WorkerThreadPool(true));

    memnew(ResourceUID);

    register_core_resource_formats();
    // The registries own the binary format's loader and saver.
    ResourceLoader::add_resource_format_loader(memnew(ResourceFormatLoaderBinary));
    ResourceSaver::add_resource_format_saver(memnew(ResourceFormatSaverBinary));

    // The OS layer installs the resolver before this runs; bare tool and test
    // programs that start no OS have no network service.
    if (IP::_create) {
        ip_singleton = IP::create();
    }
}

namespace {

// The singletons scripts reach by name, in publishing order.
struct CoreSingletonEntry {
    const char *name;
    Object *(*get)();
    // Presented under this class instead of the object's own (the platform's subclass).
    const char *class_name = nullptr;
};

const CoreSingletonEntry core_singleton_entries[] = {
    {"ProjectSettings", []() -> Object * { return ProjectSettings::get_singleton(); }},
    {"TranslationServer", []() -> Object * { return TranslationServer::get_singleton(); }},
    {"OS", []() -> Object * { return CoreBind::OS::get_singleton(); }},
    {"ResourceLoader", []() -> Object * { return CoreBind::ResourceLoader::get_singleton(); }},
    {"ResourceSaver", []() -> Object * { return CoreBind::ResourceSaver::get_singleton(); }},
    {"Time", []() -> Object * { return Time::get_singleton(); }},
    {"IP", []() -> Object * { return IP::get_singleton(); }, "IP"},
    {"ClassDB", []() -> Object * { return CoreBind::Special::ClassDB::get_singleton(); }},
    {"Marshalls", []() -> Object * { return CoreBind::Marshalls::get_singleton(); }},
    {"Geometry2D", []() -> Object * { return CoreBind::Geometry2D::get_singleton(); }},
    {"Geometry3D", []() -> Object * { return CoreBind::Geometry3D::get_singleton(); }},
    {"Engine", []() -> Object * { return CoreBind::Engine::get_singleton(); }},
    {"ResourceUID", []() -> Object * { return ResourceUID::get_singleton(); }},
};

} // namespace

void register_core_singletons() {
    memnew(Time);
    memnew(CoreBind::Marshalls);
    memnew(CoreBind::Geometry2D);
    memnew(CoreBind::Geometry3D);
    memnew(CoreBind::OS);
    memnew(CoreBind::ResourceLoader);
    memnew(CoreBind::ResourceSaver);
    memnew(CoreBind::Special::ClassDB);
    memnew(CoreBind::Engine);

    Engine *engine = Engine::get_singleton();
    if (!engine) {
        return;
    }
    for (const CoreSingletonEntry &entry : core_singleton_entries) {
        Object *object = entry.get();
        if (object) {
            const StringName class_name = entry.class_name ? StringName(entry.class_name) : object->get_class_name();
            engine->add_singleton(Engine::Singleton(entry.name, object, class_name));
        }
    }
}

void unregister_core_singletons() {
    if (Engine *engine = Engine::get_singleton()) {
        for (const CoreSingletonEntry &entry : core_singleton_entries) {
            if (engine->has_singleton(entry.name) && engine->get_singleton_object(entry.name) == entry.get()) {
                engine->remove_singleton(entry.name);
            }
        }
    }
    memdelete(CoreBind::Engine::get_singleton());
    memdelete(CoreBind::Special::ClassDB::get_singleton());
    memdelete(CoreBind::OS::get_singleton());
    memdelete(CoreBind::ResourceSaver::get_singleton());
    memdelete(CoreBind::ResourceLoader::get_singleton());
    memdelete(CoreBind::Geometry3D::get_singleton());
    memdelete(CoreBind::Geometry2D::get_singleton());
    memdelete(CoreBind::Marshalls::get_singleton());
    memdelete(Time::get_singleton());
}

void unregister_core_types() {
    // Finished loads whose tokens nobody holds any more go first.
    ResourceLoader::clear_thread_load_tasks();
    // Stops and joins the workers without running what is still queued.
    if (WorkerThreadPool::get_singleton()) {
        memdelete(WorkerThreadPool::get_singleton());
    }
    set_script_backtrace_provider(nullptr);
    if (ip_singleton) {
        memdelete(ip_singleton);
        ip_singleton = nullptr;
    }
    FileAccessEncrypted::deinitialize();
    unregister_core_resource_formats();
    // Through their singletons: a test may have dropped them already.
    if (ResourceFormatSaverBinary::singleton) {
        ResourceSaver::remove_resource_format_saver(ResourceFormatSaverBinary::singleton);
    }
    if (ResourceFormatLoaderBinary::singleton) {
        ResourceLoader::remove_resource_format_loader(ResourceFormatLoaderBinary::singleton);
    }
    ResourceLoader::finalize();
    if (ResourceUID::get_singleton()) {
        memdelete(ResourceUID::get_singleton());
    }
    ResourceCache::clear();
    ClassDB::cleanup_defaults();

    // Reports the objects still alive.
    ObjectDB::cleanup();

    Variant::unregister_types();

    ClassDB::cleanup();

    // Names are released while the table still exists.
    memdelete(CoreStringNames::singleton);
    CoreStringNames::singleton = nullptr;

    // Reports orphan names.
    StringName::cleanup();
}
