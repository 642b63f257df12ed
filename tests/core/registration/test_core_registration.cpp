/*
 * Checks what the core layer's registration leaves behind, against fixed expectations. Each TEST_F
 * starts from CoreRegistrationTest's SetUp (host OS, Engine, register_core_types) and inspects one
 * result: the ordered class list and kinds, which classes can be made by name, resource
 * extensions, loader and saver order, native struct sizes, start-up objects, setting defaults,
 * published singletons and extension levels. ProjectSettings, TranslationServer and InputMap are
 * not made by the fixture, so tests that need them create and delete them themselves. The last
 * test runs the whole start-up and teardown without the fixture and checks that every global table
 * ends empty, and ErrorCapture collects engine reports so tests can assert on them.
 */
#include "../error/error_capture.h"
#include "core/bind/class_db_bind.h"
#include "core/bind/engine_bind.h"
#include "core/bind/engine_debugger_bind.h"
#include "core/bind/os_bind.h"
#include "core/bind/time.h"
#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_string_names.h"
#include "core/extension/zyextension_manager.h"
#include "core/input/input_map.h"
#include "core/io/ip.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_format_json.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/io/translation_loader_po.h"
#include "core/object/class_db.h"
#include "core/object/worker_thread_pool.h"
#include "core/register_core_types.h"
#include "core/string/translation_server.h"
#include "platform/macos/os_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = CoreClassKind;

// One row of the expected registration table: the name as ClassDB knows it and the kind
// get_core_class_registrations must record for it.
struct ExpectedClass {
    const char *name;
    Kind kind;
};

// Every core class in registration order. ProjectSettings is abstract: a second
// store cannot exist, so it must not be creatable by name.
const ExpectedClass expected_classes[] = {
    {"Object", Kind::CONCRETE},
    {"RefCounted", Kind::CONCRETE},
    {"WeakRef", Kind::CONCRETE},
    {"Resource", Kind::CONCRETE},
    {"Time", Kind::CONCRETE},
    {"ResourceFormatLoader", Kind::CONCRETE},
    {"ResourceFormatSaver", Kind::CONCRETE},
    {"Script", Kind::ABSTRACT},
    {"ScriptLanguage", Kind::ABSTRACT},
    {"ScriptBacktrace", Kind::CONCRETE},
    {"ScriptExtension", Kind::VIRTUAL},
    {"ScriptLanguageExtension", Kind::VIRTUAL},
    {"MissingResource", Kind::CONCRETE},
    {"Image", Kind::CONCRETE},
    {"Shortcut", Kind::CONCRETE},
    {"InputEvent", Kind::ABSTRACT},
    {"InputEventFromWindow", Kind::ABSTRACT},
    {"InputEventWithModifiers", Kind::ABSTRACT},
    {"InputEventKey", Kind::CONCRETE},
    {"InputEventShortcut", Kind::CONCRETE},
    {"InputEventMouse", Kind::ABSTRACT},
    {"InputEventMouseButton", Kind::CONCRETE},
    {"InputEventMouseMotion", Kind::CONCRETE},
    {"InputEventJoypadButton", Kind::CONCRETE},
    {"InputEventJoypadMotion", Kind::CONCRETE},
    {"InputEventScreenDrag", Kind::CONCRETE},
    {"InputEventScreenTouch", Kind::CONCRETE},
    {"InputEventAction", Kind::CONCRETE},
    {"InputEventGesture", Kind::ABSTRACT},
    {"InputEventMagnifyGesture", Kind::CONCRETE},
    {"InputEventPanGesture", Kind::CONCRETE},
    {"InputEventMIDI", Kind::CONCRETE},
    {"StreamPeer", Kind::ABSTRACT},
    {"StreamPeerSocket", Kind::ABSTRACT},
    {"SocketServer", Kind::ABSTRACT},
    {"StreamPeerExtension", Kind::CONCRETE},
    {"StreamPeerBuffer", Kind::CONCRETE},
    {"StreamPeerGZIP", Kind::CONCRETE},
    {"StreamPeerTCP", Kind::CONCRETE},
    {"TCPServer", Kind::CONCRETE},
    {"StreamPeerUDS", Kind::CONCRETE},
    {"UDSServer", Kind::CONCRETE},
    {"PacketPeer", Kind::ABSTRACT},
    {"PacketPeerExtension", Kind::CONCRETE},
    {"PacketPeerStream", Kind::CONCRETE},
    {"PacketPeerUDP", Kind::CONCRETE},
    {"UDPServer", Kind::CONCRETE},
    {"WorkerThreadPool", Kind::ABSTRACT},
    {"HTTPClient", Kind::CUSTOM_INSTANCE},
    {"HashingContext", Kind::CONCRETE},
    {"AESContext", Kind::CONCRETE},
    {"X509Certificate", Kind::CUSTOM_INSTANCE},
    {"CryptoKey", Kind::CUSTOM_INSTANCE},
    {"TLSOptions", Kind::ABSTRACT},
    {"HMACContext", Kind::CUSTOM_INSTANCE},
    {"Crypto", Kind::CUSTOM_INSTANCE},
    {"StreamPeerTLS", Kind::CUSTOM_INSTANCE},
    {"PacketPeerDTLS", Kind::CUSTOM_INSTANCE},
    {"DTLSServer", Kind::CUSTOM_INSTANCE},
    {"MainLoop", Kind::CONCRETE},
    {"Translation", Kind::CONCRETE},
    {"TranslationDomain", Kind::CONCRETE},
    {"OptimizedTranslation", Kind::CONCRETE},
    {"UndoRedo", Kind::CONCRETE},
    {"TriangleMesh", Kind::CONCRETE},
    {"FileAccess", Kind::ABSTRACT},
    {"DirAccess", Kind::ABSTRACT},
    {"Thread", Kind::CONCRETE},
    {"Mutex", Kind::CONCRETE},
    {"Semaphore", Kind::CONCRETE},
    {"Logger", Kind::VIRTUAL},
    {"XMLParser", Kind::CONCRETE},
    {"JSON", Kind::CONCRETE},
    {"ConfigFile", Kind::CONCRETE},
    {"PCKPacker", Kind::CONCRETE},
    {"AStar3D", Kind::CONCRETE},
    {"AStar2D", Kind::CONCRETE},
    {"AStarGrid2D", Kind::CONCRETE},
    {"EncodedObjectAsID", Kind::CONCRETE},
    {"RandomNumberGenerator", Kind::CONCRETE},
    {"PackedDataContainer", Kind::CONCRETE},
    {"PackedDataContainerRef", Kind::ABSTRACT},
    {"ImageFormatLoader", Kind::ABSTRACT},
    {"ImageFormatLoaderExtension", Kind::CONCRETE},
    {"ResourceImporter", Kind::ABSTRACT},
    {"ZYExtension", Kind::CONCRETE},
    {"ZyrelInstance", Kind::ABSTRACT},
    {"ZYExtensionManager", Kind::ABSTRACT},
    {"ResourceUID", Kind::ABSTRACT},
    {"EngineProfiler", Kind::CONCRETE},
    {"IP", Kind::ABSTRACT},
    {"Geometry2D", Kind::CONCRETE},
    {"Geometry3D", Kind::CONCRETE},
    {"ResourceLoader", Kind::CONCRETE},
    {"ResourceSaver", Kind::CONCRETE},
    {"OS", Kind::CONCRETE},
    {"Engine", Kind::CONCRETE},
    {"ClassDB", Kind::CONCRETE},
    {"Marshalls", Kind::CONCRETE},
    {"EngineDebugger", Kind::CONCRETE},
    {"TranslationServer", Kind::CONCRETE},
    {"Input", Kind::ABSTRACT},
    {"InputMap", Kind::CONCRETE},
    {"Expression", Kind::CONCRETE},
    {"ProjectSettings", Kind::ABSTRACT},
};
// Pins the table length, so adding or removing a row breaks the build as well as the size
// assertion in the first test.
static_assert(std::size(expected_classes) == 105);

// A process as the start-up code leaves it after the core registration.
class CoreRegistrationTest : public testing::Test {
protected:
    // Both are created in SetUp and destroyed in TearDown; tests read published singletons through
    // engine.
    OS_Host *os = nullptr;
    Engine *engine = nullptr;

    // Host OS first, then Engine, then the core classes, as at start-up.
    void SetUp() override {
        os = new OS_Host;
        os->initialize();
        engine = memnew(Engine);
        register_core_types();
    }

    // The Engine is deleted before the types are unregistered, the same order the full-cycle test
    // uses; the OS is finalised and freed last.
    void TearDown() override {
        memdelete(engine);
        unregister_core_types();
        os->finalize_core();
        delete os;
    }
};

TEST_F(CoreRegistrationTest, ClassesAreRegisteredInOrderWithTheirKinds) {
    const std::vector<ExpectedClass> expected(std::begin(expected_classes), std::end(expected_classes));
    const LocalVector<CoreClassRegistration> &registered = get_core_class_registrations();
    // ASSERT, not EXPECT: the loop indexes expected by the registered index, so a length mismatch
    // would read past the table.
    ASSERT_EQ(registered.size(), expected.size());
    for (uint32_t i = 0; i < registered.size(); i++) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(registered[i].name, StringName(expected[i].name));
        // Compared as ints so gtest prints both kinds as numbers.
        EXPECT_EQ(int(registered[i].kind), int(expected[i].kind));

        // The class database holds what the kind promises.
        const Kind kind = expected[i].kind;
        EXPECT_TRUE(ClassDB::is_class_exposed(expected[i].name));
        EXPECT_EQ(ClassDB::get_api_type(expected[i].name), ClassDB::API_CORE);
        // Only ABSTRACT maps to is_abstract and only VIRTUAL to is_virtual; CONCRETE and
        // CUSTOM_INSTANCE rows, for example HTTPClient, must report false for both.
        EXPECT_EQ(ClassDB::is_abstract(expected[i].name), kind == Kind::ABSTRACT);
        EXPECT_EQ(ClassDB::is_virtual(expected[i].name), kind == Kind::VIRTUAL);
    }
}

TEST_F(CoreRegistrationTest, AbstractAndFactoryClassesAreNotMadeByName) {
    ErrorCapture capture;
    // All five are ABSTRACT rows in the table, so instantiate yields null; capture absorbs
    // whatever they report.
    for (const char *name : {"Script", "FileAccess", "IP", "ProjectSettings", "WorkerThreadPool"}) {
        EXPECT_EQ(ClassDB::instantiate(name), nullptr) << name;
    }
    // No crypto back end is installed in this process.
    capture.reports.clear();
    // The reports from the abstract names were just cleared, so the single report counted here
    // comes from Crypto alone.
    EXPECT_EQ(ClassDB::instantiate("Crypto"), nullptr);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message, "Crypto is not available when the mbedtls module is disabled.");
    capture.reports.clear();
    // StreamPeerTLS is also CUSTOM_INSTANCE, yet it yields null with no report at all, unlike
    // Crypto.
    EXPECT_EQ(ClassDB::instantiate("StreamPeerTLS"), nullptr);
    EXPECT_TRUE(capture.reports.empty());

    // A concrete class is made by name and initialised as its class.
    Object *logger = ClassDB::instantiate("Logger");
    // Logger is a VIRTUAL row, not ABSTRACT, so it still has a creator.
    ASSERT_NE(logger, nullptr);
    EXPECT_EQ(logger->get_class(), "Logger");
    // The Ref takes ownership, so the object is freed when the test body ends, before TearDown
    // runs.
    Ref<RefCounted> release(Object::cast_to<RefCounted>(logger));
}

TEST_F(CoreRegistrationTest, ResourceExtensionsNameTheirBaseClasses) {
    List<String> extensions;
    ClassDB::get_resource_base_extensions(&extensions);
    std::vector<std::string> found;
    for (const String &extension : extensions) {
        found.push_back(extension.utf8().get_data());
    }
    // Exactly two entries, res then translation, even though a JSON loader is registered; json is
    // confirmed not to be a base extension just below.
    EXPECT_EQ(found, (std::vector<std::string>{"res", "translation"}));
    EXPECT_TRUE(ClassDB::is_resource_extension("res"));
    EXPECT_TRUE(ClassDB::is_resource_extension("translation"));
    EXPECT_FALSE(ClassDB::is_resource_extension("json"));
}

TEST_F(CoreRegistrationTest, LoadersAndSaversAreAskedInRegistrationOrder) {
    // The index order of ResourceLoader is the order in which loaders are asked; is_class also
    // accepts subclasses, so each entry only has to be or derive from the named class.
    const char *const loaders[] = {"TranslationLoaderPO",        "ResourceFormatLoaderBinary",
                                   "ResourceFormatImporter",     "ResourceFormatLoaderImage",
                                   "ResourceFormatLoaderCrypto", "ResourceFormatLoaderJSON",
                                   "ZYExtensionResourceLoader"};
    ASSERT_EQ(ResourceLoader::get_resource_format_loader_count(), int(std::size(loaders)));
    for (int i = 0; i < int(std::size(loaders)); i++) {
        Ref<ResourceFormatLoader> loader = ResourceLoader::get_resource_format_loader(i);
        ASSERT_TRUE(loader.is_valid());
        EXPECT_TRUE(loader->is_class(loaders[i])) << i << ": " << loader->get_class().utf8().get_data();
    }
    // Only the count of savers is checked; the binary saver's position is checked through its
    // extensions below.
    EXPECT_EQ(ResourceSaver::get_saver_count(), 4);
    // The binary saver is asked first about any resource.
    Ref<Resource> resource;
    resource.instantiate();
    List<String> extensions;
    ResourceSaver::get_recognized_extensions(resource, &extensions);
    ASSERT_FALSE(extensions.is_empty());
    List<String> binary_extensions;
    ResourceFormatSaverBinary::singleton->get_recognized_extensions(resource, &binary_extensions);
    ASSERT_FALSE(binary_extensions.is_empty());
    // The combined list begins with the binary saver's first extension, which holds when the
    // binary saver is asked first.
    EXPECT_EQ(extensions.front()->get(), binary_extensions.front()->get());
}

TEST_F(CoreRegistrationTest, NativeStructuresKeepTheirRecordedSizes) {
    // These are the sizes ClassDB recorded for each struct name at registration.
    EXPECT_EQ(ClassDB::get_native_struct_size("ObjectID"), 8u);
    EXPECT_EQ(ClassDB::get_native_struct_size("AudioFrame"), 8u);
    EXPECT_EQ(ClassDB::get_native_struct_size("ScriptLanguageExtensionProfilingInfo"), 40u);
}

TEST_F(CoreRegistrationTest, StartUpObjectsExistAfterRegistration) {
    // Each of these exists right after register_core_types, before any settings or singleton
    // publication step.
    EXPECT_NE(Time::get_singleton(), nullptr);
    EXPECT_NE(ResourceUID::get_singleton(), nullptr);
    EXPECT_NE(ZYExtensionManager::get_singleton(), nullptr);
    EXPECT_NE(IP::get_singleton(), nullptr);
    EXPECT_NE(CoreBind::Engine::get_singleton(), nullptr);
    EXPECT_NE(CoreBind::OS::get_singleton(), nullptr);
    EXPECT_NE(CoreBind::EngineDebugger::get_singleton(), nullptr);
    ASSERT_NE(WorkerThreadPool::get_singleton(), nullptr);
    // ASSERT because the next line dereferences the result.
    ASSERT_NE(CoreStringNames::get_singleton(), nullptr);
    EXPECT_EQ(CoreStringNames::get_singleton()->property_list_changed, StringName("property_list_changed"));
}

TEST_F(CoreRegistrationTest, CoreSettingsHaveTheirDefaultsHintsAndFlags) {
    // The fixture makes no ProjectSettings, and register_core_settings writes its definitions into
    // this one.
    ProjectSettings *settings = memnew(ProjectSettings);
    // Stored before the definition exists, to show that the definition keeps a value already set.
    settings->set_setting("network/limits/tcp/connect_timeout_seconds", 90);
    register_core_settings();

    // A value stored before the definition stays; the default becomes its initial value.
    EXPECT_EQ(settings->get_setting("network/limits/tcp/connect_timeout_seconds"), Variant(90));
    EXPECT_TRUE(settings->property_can_revert("network/limits/tcp/connect_timeout_seconds"));
    // 30 is the registered default; since 90 was already stored, 30 survives only as the revert
    // value.
    EXPECT_EQ(settings->property_get_revert("network/limits/tcp/connect_timeout_seconds"), Variant(30));

    // One setting's expected default, its variant type, editor hint and hint string, and whether
    // changing it needs a restart.
    struct Expected {
        const char *name;
        Variant value;
        Variant::Type type;
        PropertyHint hint;
        const char *hint_string;
        bool restart;
    };
    const Expected cases[] = {
        {"network/limits/unix/connect_timeout_seconds", 30, Variant::INT, PROPERTY_HINT_RANGE, "1,1800,1", false},
        {"network/limits/packet_peer_stream/max_buffer_po2", 16, Variant::INT, PROPERTY_HINT_RANGE, "8,64,1,or_greater",
         true},
        {"network/tls/certificate_bundle_override", String(), Variant::STRING, PROPERTY_HINT_FILE, "*.crt", false},
        {"threading/worker_pool/max_threads", -1, Variant::INT, PROPERTY_HINT_NONE, "", false},
        {"threading/worker_pool/low_priority_thread_ratio", 0.3, Variant::FLOAT, PROPERTY_HINT_NONE, "", false},
    };
    List<PropertyInfo> listed;
    settings->get_property_list(&listed);
    for (const Expected &c : cases) {
        SCOPED_TRACE(c.name);
        const Variant value = settings->get_setting(c.name);
        EXPECT_EQ(value.get_type(), c.type);
        EXPECT_EQ(value, c.value);
        const PropertyInfo *info = nullptr;
        // Linear scan of the listed properties; a later match would overwrite an earlier one.
        for (const PropertyInfo &p : listed) {
            if (p.name == c.name) {
                info = &p;
            }
        }
        // ASSERT because info is dereferenced below.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->type, c.type);
        EXPECT_EQ(info->hint, c.hint);
        EXPECT_EQ(info->hint_string, c.hint_string);
        // Only the restart bit is compared: max_buffer_po2 must carry it, while the unix connect
        // timeout must not.
        EXPECT_EQ((info->usage & PROPERTY_USAGE_RESTART_IF_CHANGED) != 0, c.restart);
        // None of these settings may carry the basic-setting or internal usage bit.
        EXPECT_EQ(info->usage & (PROPERTY_USAGE_EDITOR_BASIC_SETTING | PROPERTY_USAGE_INTERNAL), 0u);
    }
    memdelete(settings);
}

// Names of the Engine's published singletons in get_singletons order, as std::string so gtest can
// print them in a failed comparison.
std::vector<std::string> singleton_names(Engine *p_engine) {
    List<Engine::Singleton> singletons;
    p_engine->get_singletons(&singletons);
    std::vector<std::string> names;
    for (const Engine::Singleton &singleton : singletons) {
        names.push_back(String(singleton.name).utf8().get_data());
    }
    return names;
}

TEST_F(CoreRegistrationTest, SingletonsArePublishedInTheirOrder) {
    // The fixture creates none of these three, and the register calls publish them, so they must
    // exist first.
    ProjectSettings *settings = memnew(ProjectSettings);
    TranslationServer *translation_server = memnew(TranslationServer);
    InputMap *input_map = memnew(InputMap);
    // Counts the entries already present, so the comparison below sees only what the two calls
    // add.
    const size_t before = singleton_names(engine).size();

    register_early_core_singletons();
    register_core_singletons();
    const std::vector<std::string> names = singleton_names(engine);
    // Drops the entries counted before the calls, keeping only the 17 names the two calls
    // published, in order.
    const std::vector<std::string> published(names.begin() + before, names.end());
    EXPECT_EQ(published, (std::vector<std::string>{"Engine", "ProjectSettings", "OS", "Time", "IP", "Geometry2D",
                                                   "Geometry3D", "ResourceLoader", "ResourceSaver", "ClassDB",
                                                   "Marshalls", "TranslationServer", "InputMap", "EngineDebugger",
                                                   "ZYExtensionManager", "ResourceUID", "WorkerThreadPool"}));

    // Scripts reach the wrappers, not the engine's own objects.
    EXPECT_EQ(engine->get_singleton_object("Engine"), CoreBind::Engine::get_singleton());
    // WorkerThreadPool is published as the pool object itself rather than through a wrapper.
    EXPECT_EQ(engine->get_singleton_object("WorkerThreadPool"), WorkerThreadPool::get_singleton());
    EXPECT_NE(engine->get_singleton_object("ClassDB"), nullptr);
    List<Engine::Singleton> singletons;
    engine->get_singletons(&singletons);
    for (const Engine::Singleton &singleton : singletons) {
        // Only the IP entry carries a class_name, and it is IP; every other entry's is empty.
        EXPECT_EQ(singleton.class_name, singleton.name == StringName("IP") ? StringName("IP") : StringName())
            << String(singleton.name).utf8().get_data();
    }

    // A second publication keeps the first entries and reports each name once.
    ErrorCapture capture;
    register_core_singletons();
    EXPECT_EQ(singleton_names(engine), names);
    // Every name the second call tries already exists, so the 13 reports match the number of names
    // register_core_singletons publishes on its own, and IP is the first it tries.
    EXPECT_EQ(capture.reports.size(), 13u);
    EXPECT_EQ(capture.reports[0].message, "Can't register singleton 'IP' because it already exists.");

    // Takes back every entry the two register calls added, restoring the count taken before them.
    unregister_core_singletons();
    EXPECT_EQ(singleton_names(engine).size(), before);
    // These are freed only after unregistering, so no published entry is left pointing at a
    // deleted object.
    memdelete(input_map);
    memdelete(translation_server);
    memdelete(settings);
}

TEST_F(CoreRegistrationTest, ExtensionsAreTakenDownOnlyWhenBroughtUp) {
    ZYExtensionManager *manager = ZYExtensionManager::get_singleton();
    ASSERT_NE(manager, nullptr);
    ErrorCapture capture;
    // Unregistering with nothing brought up does nothing: the level stays at -1 and nothing is
    // reported.
    unregister_core_extensions();
    EXPECT_EQ(manager->get_initialization_level(), -1);
    EXPECT_TRUE(capture.reports.empty());

    register_core_extensions();
    // register_core_extensions enters the core level only.
    EXPECT_EQ(manager->get_initialization_level(), int(ZYExtension::INITIALIZATION_LEVEL_CORE));
    unregister_core_extensions();
    EXPECT_EQ(manager->get_initialization_level(), -1);
    EXPECT_TRUE(capture.reports.empty());

    // A level is entered only above the current one.
    manager->initialize_extensions(ZYExtension::INITIALIZATION_LEVEL_SCENE);
    // The check requires p_level - 1 to equal the current level, so from -1 only level 0 is
    // accepted; SCENE fails it, and the level stays at -1.
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"int32_t(p_level) - 1 != level\" is true.");
    EXPECT_EQ(manager->get_initialization_level(), -1);
}

// The whole start-up and teardown sequence of the core layer, as the start-up
// code runs it; under AddressSanitizer this also proves it leaks nothing.
TEST(CoreRegistrationCycleTest, FullCycleLeavesNothingBehind) {
    // Stack-allocated with no fixture, so this test owns the whole start and stop order.
    OS_Host os;
    os.initialize();
    ErrorCapture capture;

    Engine *engine = memnew(Engine);
    register_core_types();
    ProjectSettings *settings = memnew(ProjectSettings);
    register_core_settings();
    TranslationServer *translation_server = memnew(TranslationServer);
    register_early_core_singletons();
    register_core_extensions();
    register_core_singletons();
    EXPECT_NE(IP::get_singleton(), nullptr);

    // Extensions come down first, then the objects made here in reverse order, with the Engine
    // deleted before unregister_core_types as in the fixture.
    unregister_core_extensions();
    memdelete(translation_server);
    memdelete(settings);
    memdelete(engine);
    unregister_core_types();

    // Any report raised during the whole cycle fails the test, with its function, error and
    // message.
    for (const ErrorCapture::Report &report : capture.reports) {
        ADD_FAILURE() << report.function << ": " << report.error << " " << report.message;
    }
    // Zero objects left shows that every object created during registration and publication was
    // freed.
    EXPECT_EQ(ObjectDB::get_object_count(), 0);
    EXPECT_EQ(CoreStringNames::get_singleton(), nullptr);
    // Deleting the resolver service stopped its thread.
    EXPECT_EQ(IP::get_singleton(), nullptr);
    // The loader, saver and registration lists are all emptied by the time unregister_core_types
    // returns.
    EXPECT_EQ(ResourceLoader::get_resource_format_loader_count(), 0);
    EXPECT_EQ(ResourceSaver::get_saver_count(), 0);
    EXPECT_TRUE(get_core_class_registrations().is_empty());
    os.finalize_core();
}

} // namespace
