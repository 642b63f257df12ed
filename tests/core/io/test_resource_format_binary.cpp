/*
 * Tests the binary resource format by saving resources through ResourceFormatSaverBinaryInstance
 * and loading them back with ResourceLoaderBinary. Loads read either files in a per-test temporary
 * directory or byte buffers served from memory. BinaryTestResource accepts any property name, so
 * one class can carry every value kind, while file_with_value and words assemble files by hand so
 * the reader can be fed exact or malformed payloads. Further tests check the header layout, the
 * tags and padding the writer chooses, and refusal of corrupt, truncated and deeply nested input.
 * They also cover sub-resource and external references, scene unique IDs, UID rewriting,
 * dependency renaming and dependency listings.
 */
#include "core/error/error_capture.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_compressed.h"
#include "core/io/resource_format_binary.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>

namespace {

// Stores any property set on it, in the order first set, so one class can
// carry every kind of value.
class BinaryTestResource : public Resource {
    ZYCLASS(BinaryTestResource, Resource);

    // Every property set through _set lands here, and _get and _get_property_list read it back, so
    // whatever the saver finds listed as stored is restored on load.
    HashMap<StringName, Variant> values;
    // Backing field of the bound numbers property; the constructor types it as an INT array.
    Array numbers;

protected:
    // Accepts any name and returns true, so no set on this class fails, including names that the
    // loader reads from a file.
    bool _set(const StringName &p_name, const Variant &p_value) {
        values[p_name] = p_value;
        return true;
    }
    // Returns false for names never set, leaving them to the class's bound properties.
    bool _get(const StringName &p_name, Variant &r_ret) const {
        const Variant *v = values.getptr(p_name);
        if (!v) {
            return false;
        }
        r_ret = *v;
        return true;
    }
    // Lists each stored value with its current type and STORAGE usage, which is what makes the
    // saver write it; NIL_IS_VARIANT keeps nil values listed as variants.
    void _get_property_list(List<PropertyInfo> *p_list) const {
        for (const KeyValue<StringName, Variant> &kv : values) {
            p_list->push_back(PropertyInfo(kv.value.get_type(), kv.key, PROPERTY_HINT_NONE, "",
                                           PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_NIL_IS_VARIANT));
        }
    }
    static void _bind_methods() {
        ClassDB::bind_method("set_numbers", &BinaryTestResource::set_numbers);
        ClassDB::bind_method("get_numbers", &BinaryTestResource::get_numbers);
        ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "numbers"), "set_numbers", "get_numbers");
    }

public:
    void set_numbers(const Array &p_numbers) { numbers = p_numbers; }
    Array get_numbers() const { return numbers; }
    BinaryTestResource() { numbers.set_typed(Variant::INT, StringName(), Variant()); }
};

// The static flag makes registration happen once per process, although every fixture SetUp and
// make_res call reaches it.
void register_binary_test_classes() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        ClassDB::register_class<BinaryTestResource>();
    }
}

Ref<BinaryTestResource> make_res() {
    register_binary_test_classes();
    Ref<BinaryTestResource> r;
    r.instantiate();
    return r;
}

class BinaryResourceTest : public testing::Test {
protected:
    String dir;

    // Installs Unix file and directory access for the filesystem and resources access kinds. It
    // then creates a directory named after the process id and the test name, so separate tests and
    // concurrent runs use separate files.
    void SetUp() override {
        register_binary_test_classes();
        FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
        FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_RESOURCES);
        DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
        DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
        const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
        dir = String("/tmp/zyrel_binary_test_") + itos(getpid()) + "_" + String(info->name());
        Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
        da->make_dir_recursive(dir);
    }
    // Empties the directory recursively when it can be opened, then removes the directory itself.
    void TearDown() override {
        Ref<DirAccess> da = DirAccess::open(dir);
        if (da.is_valid()) {
            da->erase_contents_recursive();
        }
        DirAccess::create(DirAccess::ACCESS_FILESYSTEM)->remove(dir);
    }

    // Paths for test files inside this test's own directory.
    String file(const String &p_name) const { return dir.path_join(p_name); }

    // Runs ResourceLoaderBinary directly on one file, with the same text as local and resource
    // path. A file that cannot be opened gives ERR_FILE_CANT_OPEN and a null reference; any other
    // load error also yields null, with the code in r_error.
    static Ref<Resource> load_path(const String &p_path, Error *r_error = nullptr,
                                   ResourceLoadHooks::CacheMode p_mode = ResourceLoadHooks::CACHE_MODE_IGNORE) {
        ResourceLoaderBinary loader;
        loader.local_path = p_path;
        loader.resource_path = p_path;
        loader.cache_mode = p_mode;
        Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
        if (f.is_null()) {
            if (r_error) {
                *r_error = ERR_FILE_CANT_OPEN;
            }
            return Ref<Resource>();
        }
        // open parses the header and tables from f; a failure there surfaces as the result of
        // load.
        loader.open(f);
        const Error err = loader.load();
        if (r_error) {
            *r_error = err;
        }
        return err == OK ? loader.resource : Ref<Resource>();
    }

    static Vector<uint8_t> bytes_of(const String &p_path) { return FileAccess::get_file_as_bytes(p_path); }
    // An ASSERT failure inside this void helper ends only the helper, not the calling test.
    static void write_bytes(const String &p_path, const Vector<uint8_t> &p_bytes) {
        Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::WRITE);
        ASSERT_TRUE(f.is_valid());
        f->store_buffer(p_bytes);
    }

    // Loads bytes from memory; never asserts, so that fuzz-like loops go on.
    static Error load_bytes(const Vector<uint8_t> &p_bytes, Ref<Resource> *r_res = nullptr) {
        ResourceLoaderBinary loader;
        loader.local_path = "memory.res";
        loader.resource_path = "memory.res";
        loader.cache_mode = ResourceLoadHooks::CACHE_MODE_IGNORE;
        Ref<FileAccess> f = open_memory(p_bytes);
        loader.open(f);
        const Error err = loader.load();
        // The resource is handed back even when load failed, so callers can break reference cycles
        // in a partially loaded graph.
        if (r_res) {
            *r_res = loader.resource;
        }
        return err;
    }

    // Declared here and defined after the memory file header is included, since it needs
    // OwnedMemoryFile.
    static Ref<FileAccess> open_memory(const Vector<uint8_t> &p_bytes);
};

} // namespace

#include "core/io/file_access_memory.h"

namespace {

// A memory file that owns its bytes.
class OwnedMemoryFile : public FileAccessMemory {
public:
    // Holds the copied bytes so that the pointer given to open_custom stays valid as long as the
    // file object lives.
    Vector<uint8_t> bytes;
};

// Copies the buffer into the file object and opens over that copy. For an empty buffer it passes
// the address of a static byte with size 0 instead of the empty vector's pointer.
Ref<FileAccess> BinaryResourceTest::open_memory(const Vector<uint8_t> &p_bytes) {
    Ref<OwnedMemoryFile> f;
    f.instantiate();
    f->bytes = p_bytes;
    static uint8_t empty = 0;
    f->open_custom(f->bytes.is_empty() ? &empty : f->bytes.ptrw(), f->bytes.size());
    return f;
}

// The values every kind of property is saved with; each must load back equal.
Array every_value() {
    // Edge cases chosen per type: an integer beyond 32 bits, 0.1, which a 32-bit float cannot hold
    // exactly, a non-ASCII and an empty string, absolute and relative node paths, a nested empty
    // array, and 1e300, beyond float range.
    Array values;
    values.push_back(Variant());
    values.push_back(true);
    values.push_back(int64_t(-7));
    values.push_back(int64_t(1) << 40);
    values.push_back(0.5);
    values.push_back(0.1);
    values.push_back(String::utf8("grüße"));
    values.push_back(String());
    values.push_back(Vector2(1.5, -2));
    values.push_back(Vector2i(3, -4));
    values.push_back(Rect2(1, 2, 3, 4));
    values.push_back(Rect2i(-1, -2, 3, 4));
    values.push_back(Vector3(1, 2, 3));
    values.push_back(Vector3i(1, -2, 3));
    values.push_back(Transform2D(0.5, Vector2(3, 4)));
    values.push_back(Vector4(1, 2, 3, 4));
    values.push_back(Vector4i(1, 2, 3, -4));
    values.push_back(Plane(Vector3(0, 1, 0), 5));
    values.push_back(Quaternion(0.1f, 0.2f, 0.3f, 0.9f));
    values.push_back(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)));
    values.push_back(Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)));
    values.push_back(Transform3D(Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)), Vector3(10, 11, 12)));
    Projection p;
    for (int i = 0; i < 4; i++) {
        // Gives each column distinct values; column 1, for example, becomes (1, 1.5, 2, -1).
        p.columns[i] = Vector4(i, i + 0.5f, i * 2, -i);
    }
    values.push_back(p);
    values.push_back(Color(0.1f, 0.2f, 0.3f, 0.4f));
    values.push_back(StringName("name"));
    values.push_back(NodePath("/root/a/b:c:d"));
    values.push_back(NodePath("rel/x"));
    Dictionary d;
    d["k"] = 1;
    d[2] = Vector2(1, 1);
    values.push_back(d);
    Array nested;
    nested.push_back(1);
    nested.push_back(Array());
    values.push_back(nested);
    values.push_back(PackedByteArray({1, 2, 3, 4, 5}));
    values.push_back(PackedInt32Array({1, -2, 3}));
    values.push_back(PackedInt64Array({int64_t(1) << 50, -1}));
    values.push_back(PackedFloat32Array({0.5f, -1.25f}));
    values.push_back(PackedFloat64Array({0.1, 1e300}));
    values.push_back(PackedStringArray({"a", "", String::utf8("ü")}));
    values.push_back(PackedVector2Array({Vector2(1, 2), Vector2(3, 4)}));
    values.push_back(PackedVector3Array({Vector3(1, 2, 3)}));
    values.push_back(PackedColorArray({Color(1, 0, 0, 1)}));
    values.push_back(PackedVector4Array({Vector4(1, 2, 3, 4)}));
    return values;
}

// Saves the same values in plain, compressed, big-endian and combined forms, and requires each one
// to load back with the same type and an equal value.
TEST_F(BinaryResourceTest, EveryValueTypeRoundTripsInEachFileForm) {
    const Array values = every_value();
    const struct {
        const char *name;
        uint32_t flags;
    } forms[] = {
        {"plain.res", 0},
        {"compressed.res", ResourceFormatSaverBinaryInstance::FLAG_COMPRESS},
        {"big.res", ResourceFormatSaverBinaryInstance::FLAG_SAVE_BIG_ENDIAN},
        {"both.res",
         ResourceFormatSaverBinaryInstance::FLAG_COMPRESS | ResourceFormatSaverBinaryInstance::FLAG_SAVE_BIG_ENDIAN},
    };
    for (const auto &form : forms) {
        SCOPED_TRACE(form.name);
        // A fresh resource per form, so nothing from an earlier save or load carries over.
        Ref<BinaryTestResource> res = make_res();
        for (int i = 0; i < values.size(); i++) {
            // Properties are named v0, v1 and so on after their index, so a failure message points
            // at the entry in every_value.
            res->set("v" + itos(i), values[i]);
        }
        ResourceFormatSaverBinaryInstance saver;
        ASSERT_EQ(saver.save(file(form.name), res, form.flags), OK);

        Error err = FAILED;
        Ref<Resource> loaded = load_path(file(form.name), &err);
        ASSERT_EQ(err, OK);
        ASSERT_TRUE(loaded.is_valid());
        EXPECT_EQ(loaded->get_class(), "BinaryTestResource");
        for (int i = 0; i < values.size(); i++) {
            const Variant got = loaded->get("v" + itos(i));
            EXPECT_EQ(got.get_type(), values[i].get_type()) << "value " << i;
            EXPECT_TRUE(bool(got == values[i])) << "value " << i << ": " << String(got).utf8().get_data();
        }
    }
}

TEST_F(BinaryResourceTest, HeaderLayout) {
    Ref<BinaryTestResource> res = make_res();
    res->set("a", 1);
    ResourceFormatSaverBinaryInstance saver;
    ASSERT_EQ(saver.save(file("h.res"), res, ResourceFormatSaverBinaryInstance::FLAG_SAVE_BIG_ENDIAN), OK);
    const Vector<uint8_t> b = bytes_of(file("h.res"));
    ASSERT_GT(b.size(), 32);
    // Bytes 4 to 7 read 1 in little-endian order and mark the big-endian form, and bytes 8 to 11
    // are zero. The three words after them, 4, 6 and 6, are written most significant byte first.
    // The file must also end with the RSRC marker.
    const uint8_t head[] = {'R', 'S', 'R', 'C', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 6, 0, 0, 0, 6};
    EXPECT_EQ(memcmp(b.ptr(), head, sizeof(head)), 0);
    EXPECT_EQ(memcmp(b.ptr() + b.size() - 4, "RSRC", 4), 0);

    // Little-endian: main type, import offset, flags 3, UID -1, reserved.
    ASSERT_EQ(saver.save(file("l.res"), res), OK);
    // In the little-endian form the type length word sits at 24, after the magic and five header
    // words, and holds 19: 18 characters plus the terminator.
    const Vector<uint8_t> l = bytes_of(file("l.res"));
    const uint8_t after_versions[] = {19, 0, 0, 0};
    EXPECT_EQ(memcmp(l.ptr() + 24, after_versions, 4), 0); // "BinaryTestResource" and its zero byte.
    EXPECT_EQ(memcmp(l.ptr() + 28, "BinaryTestResource", 19), 0);
    // 28 + 19 + 8 = 55: the type text ends at 47 and is followed by the 8-byte import offset. Then
    // come the flags word, an 8-byte UID of all 0xFF bytes and 44 zero bytes.
    const int flags_at = 28 + 19 + 8;
    EXPECT_EQ(l[flags_at], 3);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(l[flags_at + 4 + i], 0xFF);
    }
    for (int i = 0; i < 44; i++) {
        EXPECT_EQ(l[flags_at + 12 + i], 0) << i;
    }
}

// The bytes of one value as the saver writes them.
Vector<uint8_t> encoded(const Variant &p_value) {
    // Writes one value through write_variant into a scratch file, with empty resource maps and an
    // empty string table. It then reads back exactly the bytes written and removes the file; the
    // process id in the name keeps concurrent test processes apart.
    Ref<FileAccess> f = FileAccess::open("/tmp/zyrel_binary_value_" + itos(getpid()), FileAccess::WRITE_READ);
    ResourceFormatSaverBinaryInstance saver;
    HashMap<Ref<Resource>, int> internal;
    HashMap<Ref<Resource>, int> external;
    HashMap<StringName, int> strings;
    saver.write_variant(f, p_value, internal, external, strings);
    const uint64_t len = f->get_position();
    f->seek(0);
    Vector<uint8_t> out = f->get_buffer(len);
    DirAccess::create(DirAccess::ACCESS_FILESYSTEM)->remove("/tmp/zyrel_binary_value_" + itos(getpid()));
    return out;
}

// Assembles a little-endian 32-bit word from the four bytes starting at p_at; the caller must
// ensure that four bytes exist there.
uint32_t le32(const Vector<uint8_t> &p_b, int p_at) {
    return uint32_t(p_b[p_at]) | uint32_t(p_b[p_at + 1]) << 8 | uint32_t(p_b[p_at + 2]) << 16 |
           uint32_t(p_b[p_at + 3]) << 24;
}

TEST_F(BinaryResourceTest, WriterChoosesTagsAndPadding) {
    // Each case gives a value, the tag word the writer must emit first and the total size.
    // Integers inside the 32-bit range take tag 3 and a 4-byte payload, while one step past either
    // end takes tag 40 and 8 bytes. 0.5 and infinity fit in 4 bytes under tag 4; 0.1 and NaN take
    // tag 41 and 8 bytes.
    const struct {
        Variant value;
        uint32_t tag;
        int size;
    } cases[] = {
        {int64_t(2147483647), 3, 8},
        {int64_t(2147483648LL), 40, 12},
        {int64_t(-2147483648LL), 3, 8},
        {int64_t(-2147483649LL), 40, 12},
        {0.5, 4, 8},
        {0.1, 41, 12},
        {double(INFINITY), 4, 8},
        {double(NAN), 41, 12},
        {String(), 5, 9},
        {StringName("ab"), 44, 11},
        {PackedByteArray({1, 2, 3, 4, 5}), 31, 16},
        {PackedByteArray({1, 2, 3, 4, 5, 6, 7, 8}), 31, 16},
        {PackedByteArray(), 31, 8},
        {Callable(), 42, 4},
        {Variant(static_cast<const Object *>(nullptr)), 24, 8},
    };
    // Packed bytes are padded to a multiple of 4 and strings are not. The five packed bytes take 4
    // + 4 + 5 + 3 = 16, the same as eight bytes, while an empty String takes 4 + 4 + 1 = 9 and
    // StringName "ab" 4 + 4 + 3 = 11. A Callable is the tag word alone.
    for (const auto &c : cases) {
        SCOPED_TRACE(String(c.value).utf8().get_data());
        const Vector<uint8_t> b = encoded(c.value);
        ASSERT_GE(b.size(), 4);
        EXPECT_EQ(le32(b, 0), c.tag);
        EXPECT_EQ(b.size(), c.size);
    }
    // An absolute path with 2 names and 1 sub-name, all inline.
    const Vector<uint8_t> np = encoded(NodePath("/a/b:c"));
    // Bytes 4 and 5 hold the name count 2, bytes 6 and 7 the word 0x8001, and the first name's
    // word follows at offset 8.
    EXPECT_EQ(np[4] | np[5] << 8, 2);
    EXPECT_EQ(np[6] | np[7] << 8, 0x8001);
    EXPECT_EQ(le32(np, 8), 0x80000002u);
}

// A file holding one resource whose only property "p" is given as raw value
// bytes, so the reader can be fed any payload.
Vector<uint8_t> file_with_value(const Vector<uint8_t> &p_value, uint32_t p_format = 6, uint32_t p_flags = 3) {
    Vector<uint8_t> b;
    auto u32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; i++) {
            b.push_back(uint8_t(v >> (8 * i)));
        }
    };
    // Writes a length that counts the terminator, then the text and a zero byte, with no padding.
    auto str = [&](const char *s) {
        u32(uint32_t(strlen(s) + 1));
        for (const char *c = s; *c; c++) {
            b.push_back(uint8_t(*c));
        }
        b.push_back(0);
    };
    for (char c : {'R', 'S', 'R', 'C'}) {
        b.push_back(uint8_t(c));
    }
    u32(0);
    u32(0);
    u32(4);
    u32(6);
    u32(p_format);
    str("BinaryTestResource");
    u32(0);
    u32(0);
    u32(p_flags);
    u32(0xFFFFFFFF);
    u32(0xFFFFFFFF);
    for (int i = 0; i < 11; i++) {
        u32(0);
    }
    u32(1);
    str("p");
    u32(0); // externals
    u32(1); // internals
    str("res://x.res");
    const int offset_at = b.size();
    u32(0);
    u32(0);
    const uint32_t record = b.size();
    // Only the low two bytes of the offset are patched, which is enough because the record starts
    // a short way into the file, ahead of any payload however long.
    b.write[offset_at] = uint8_t(record);
    b.write[offset_at + 1] = uint8_t(record >> 8);
    str("BinaryTestResource");
    u32(1);
    u32(0);
    b.append_array(p_value);
    for (char c : {'R', 'S', 'R', 'C'}) {
        b.push_back(uint8_t(c));
    }
    return b;
}

Vector<uint8_t> words(std::initializer_list<uint32_t> p_words) {
    Vector<uint8_t> b;
    for (uint32_t v : p_words) {
        for (int i = 0; i < 4; i++) {
            b.push_back(uint8_t(v >> (8 * i)));
        }
    }
    return b;
}

TEST_F(BinaryResourceTest, ReaderDecodesHandWrittenPayloads) {
    // Tag 3 sign-extends its word, so 0xFFFFFFFF reads as -1, while tag 23 keeps 0xDEADBEEF
    // positive. A zero-length string reads as empty and tag 2 reads 7 as true. With 64-bit reals
    // each component takes two words, low half first: the words 0 and 0x3FF80000 form the double
    // 1.5.
    const struct {
        Vector<uint8_t> value;
        Variant expected;
        uint32_t flags;
    } cases[] = {
        {words({3, 0xFFFFFFFF}), int64_t(-1), 3},
        {words({23, 0xDEADBEEF}), int64_t(0xDEADBEEF), 3},
        {words({5, 0}), String(), 3},
        {words({2, 7}), true, 3},
        // 64-bit reals: a float payload of eight bytes narrowed on reading.
        {words({4, 0x00000000, 0x3FF80000}), 1.5, 3 | BINARY_FLAG_64BIT_REALS},
        {words({10, 0, 0x40000000, 0, 0xC0080000}), Vector2(2, -3), 3 | BINARY_FLAG_64BIT_REALS},
    };
    for (const auto &c : cases) {
        Ref<Resource> res;
        // Each payload is wrapped by file_with_value with format 6 and the case's flags, and
        // property p must equal the expected value.
        ASSERT_EQ(load_bytes(file_with_value(c.value, 6, c.flags), &res), OK);
        EXPECT_TRUE(bool(res->get("p") == c.expected)) << String(c.expected).utf8().get_data();
    }

    // A repeated dictionary key keeps the later element.
    Ref<Resource> res;
    // Tag 26 with count 2 carries key 1 twice, with values 10 and 20, each number preceded by tag
    // 3; the result has one entry holding 20.
    ASSERT_EQ(load_bytes(file_with_value(words({26, 2, 3, 1, 3, 10, 3, 1, 3, 20})), &res), OK);
    const Dictionary d = res->get("p");
    EXPECT_EQ(d.size(), 1);
    EXPECT_EQ(int(d[1]), 20);

    // Format version 2 stored one more sub-name than the count says.
    const Vector<uint8_t> np = words({22, 0x00000001, 0x80000004, 0x00000061, 0x80000004, 0x00000062});
    ASSERT_EQ(load_bytes(file_with_value(np, 2), &res), OK);
    EXPECT_EQ(NodePath(res->get("p")), NodePath("a:b"));
}

TEST_F(BinaryResourceTest, MalformedValuesAreRefused) {
    const struct {
        const char *what;
        Vector<uint8_t> value;
        Error expected;
        const char *error;
    } cases[] = {
        {"unassigned tag", words({25}), ERR_FILE_CORRUPT, "Method/function failed. Returning: ERR_FILE_CORRUPT"},
        {"tag above 53", words({54}), ERR_FILE_CORRUPT, "Method/function failed. Returning: ERR_FILE_CORRUPT"},
        {"object kind 4", words({24, 4}), ERR_FILE_CORRUPT, "Method/function failed. Returning: ERR_FILE_CORRUPT"},
        {"internal index", words({24, 2, 5}), ERR_PARSE_ERROR, nullptr},
        {"bad array element", words({30, 2, 1, 25}), ERR_FILE_CORRUPT, nullptr},
        {"huge array", words({30, 0x7FFFFFFF, 1}), ERR_FILE_CORRUPT, nullptr},
        {"huge dictionary", words({26, 0x40000000}), ERR_FILE_CORRUPT, nullptr},
        {"huge packed ints", words({32, 0x40000000, 1}), ERR_FILE_CORRUPT, nullptr},
        {"huge packed bytes", words({31, 0xFFFFFFFF}), ERR_FILE_CORRUPT, nullptr},
        {"huge packed strings", words({34, 0xFFFFFFFF}), ERR_FILE_CORRUPT, nullptr},
        {"huge vector2 array", words({37, 0x20000000}), ERR_FILE_CORRUPT, nullptr},
        {"string length bit 31", words({5, 0x80000005, 0x41414141}), ERR_FILE_CORRUPT, nullptr},
        {"string past the end", words({5, 0x1000}), ERR_FILE_CORRUPT, nullptr},
        {"string slot past table", words({22, 1, 77}), ERR_FILE_CORRUPT, nullptr},
        {"cut transform", words({17, 0, 0}), ERR_FILE_CORRUPT, nullptr},
    };
    // Each case must fail with its own code. Where a message is given it must appear among the
    // reports; the other cases check only the code.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ErrorCapture capture;
        EXPECT_EQ(load_bytes(file_with_value(c.value)), c.expected);
        if (c.error) {
            EXPECT_TRUE(capture.has_error(c.error));
        }
    }
    // An element that fails turns into the container's own refusal.
    {
        ErrorCapture capture;
        // This is the same out-of-range internal reference as the internal index case, which alone
        // gives ERR_PARSE_ERROR. Placed inside a one-element array, it comes out as
        // ERR_FILE_CORRUPT with the array's condition report.
        EXPECT_EQ(load_bytes(file_with_value(words({30, 1, 24, 2, 9}))), ERR_FILE_CORRUPT);
        EXPECT_TRUE(capture.has_error("Condition \"err\" is true. Returning: ERR_FILE_CORRUPT"));
    }
}

// Wraps a one-word value in single-element arrays, each written as tag 30 with count 1. At 5000
// levels the reader must refuse with ERR_FILE_CORRUPT, yet it must accept the same shape 1000
// levels deep, so the nesting limit lies between the two.
TEST_F(BinaryResourceTest, DeepNestingIsRefusedNotRecursedWithoutEnd) {
    Vector<uint8_t> nested;
    for (int i = 0; i < 5000; i++) {
        nested.append_array(words({30, 1}));
    }
    nested.append_array(words({1}));
    ErrorCapture capture;
    EXPECT_EQ(load_bytes(file_with_value(nested)), ERR_FILE_CORRUPT);

    Vector<uint8_t> allowed;
    for (int i = 0; i < 1000; i++) {
        allowed.append_array(words({30, 1}));
    }
    allowed.append_array(words({1}));
    EXPECT_EQ(load_bytes(file_with_value(allowed)), OK);
}

TEST_F(BinaryResourceTest, ReferencesToMissingOrLaterRecordsReadAsNil) {
    // Index 0 is the main (last and only) entry: not in the sub-resource cache.
    ErrorCapture capture;
    Ref<Resource> res;
    ASSERT_EQ(load_bytes(file_with_value(words({24, 2, 0})), &res), OK);
    EXPECT_EQ(res->get("p").get_type(), Variant::NIL);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Couldn't load resource (no cache): res://x.res.");
    EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);

    capture.reports.clear();
    // The reference asks for external entry 0xFFFFFFFF, but the file lists no externals, so one
    // report is raised and p is again nil.
    ASSERT_EQ(load_bytes(file_with_value(words({24, 3, 0xFFFFFFFF})), &res), OK);
    EXPECT_EQ(res->get("p").get_type(), Variant::NIL);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Broken external resource! (index out of size)");
}

TEST_F(BinaryResourceTest, TruncatedAndCorruptedFilesFailCleanly) {
    // Saves a graph holding a self-referencing sub-resource and every value kind, then breaks the
    // cycle in memory so the source objects can be freed; the saved bytes still contain it.
    Ref<BinaryTestResource> main = make_res();
    Ref<BinaryTestResource> sub = make_res();
    sub->set("self", sub);
    sub->set("text", "payload");
    main->set("sub", sub);
    main->set("all", every_value());
    ResourceFormatSaverBinaryInstance saver;
    ASSERT_EQ(saver.save(file("t.res"), main), OK);
    sub->set("self", Variant()); // Break the cycle of the saved graph.
    const Vector<uint8_t> good = bytes_of(file("t.res"));
    ASSERT_EQ(load_bytes(good), OK);

    ErrorCapture capture; // Silences the expected reports.
    // Every cut before the end marker fails: the main record is last.
    for (int len = 0; len < good.size() - 4; len++) {
        Vector<uint8_t> cut = good;
        cut.resize(len);
        Ref<Resource> res;
        EXPECT_NE(load_bytes(cut, &res), OK) << "cut at " << len;
        Dictionary none;
        if (res.is_valid()) {
            Ref<Resource> s = res->get("sub");
            if (s.is_valid()) {
                s->set("self", Variant());
            }
        }
    }
    // Flipped bytes: any outcome but a crash or a read past the buffer.
    uint32_t seed = 12345;
    for (int round = 0; round < 2000; round++) {
        Vector<uint8_t> bad = good;
        for (int k = 0; k < 3; k++) {
            seed = seed * 1664525u + 1013904223u;
            bad.write[(seed >> 8) % bad.size()] ^= uint8_t(1 + (seed >> 24) % 255);
        }
        Ref<Resource> res;
        load_bytes(bad, &res);
        if (res.is_valid()) {
            Ref<Resource> s = res->get("sub");
            if (s.is_valid()) {
                s->set("self", Variant());
            }
        }
    }
}

TEST_F(BinaryResourceTest, HeaderChecks) {
    ErrorCapture capture;
    Vector<uint8_t> b = file_with_value(words({1}));
    // Changing the first magic byte makes the file unrecognized.
    b.write[0] = 'X';
    EXPECT_EQ(load_bytes(b), ERR_FILE_UNRECOGNIZED);
    EXPECT_EQ(capture.reports.back().message, "Unrecognized binary resource file: 'memory.res'.");

    // Format 7 or major 5 is refused, the minor version plays no part; the
    // load then finds no tables.
    const struct {
        int at;
        uint8_t value;
        Error expected;
    } versions[] = {{20, 7, ERR_FILE_EOF}, {12, 5, ERR_FILE_EOF}, {16, 99, OK}};
    for (const auto &v : versions) {
        Vector<uint8_t> f = file_with_value(words({1}));
        f.write[v.at] = v.value;
        capture.reports.clear();
        EXPECT_EQ(load_bytes(f), v.expected);
    }
    // Format 7 once more, to check the exact wording of the refusal report.
    Vector<uint8_t> f = file_with_value(words({1}));
    f.write[20] = 7;
    capture.reports.clear();
    load_bytes(f);
    EXPECT_EQ(capture.reports.back().message,
              "File 'memory.res' can't be loaded, as it uses a format version (7) or engine version (4.6) which are "
              "not supported by your engine version (4.6).");

    // Records of types that are no resource class are refused before anything is created.
    const struct {
        const char *type;
        const char *message;
    } types[] = {
        {"NoSuchClass", "'memory.res': Resource of unrecognized type in file: 'NoSuchClass'."},
        {"RefCounted", "'memory.res': Resource type in resource field not a resource, type is: RefCounted."},
    };
    for (const auto &t : types) {
        Vector<uint8_t> v = file_with_value(words({1}));
        // Counting back from the end: 4 bytes of end marker, then 12 for the property count, the
        // name index and the one-word value, then 19 for the type text and its zero byte.
        const int name_at = v.size() - 4 - 12 - 19; // Record type text.
        Vector<uint8_t> patched;
        // The copy stops before the old length word, writes a new length and text, and resumes
        // after the old text. The record offset stays valid because the record still begins at the
        // same length word.
        for (int i = 0; i < name_at - 4; i++) {
            patched.push_back(v[i]);
        }
        patched.append_array(words({uint32_t(strlen(t.type) + 1)}));
        for (const char *c = t.type; *c; c++) {
            patched.push_back(uint8_t(*c));
        }
        patched.push_back(0);
        for (int i = name_at + 19; i < v.size(); i++) {
            patched.push_back(v[i]);
        }
        capture.reports.clear();
        EXPECT_EQ(load_bytes(patched), ERR_FILE_CORRUPT) << t.type;
        EXPECT_EQ(capture.reports.back().message, t.message);
    }

    // No internal entry: nothing to load.
    Vector<uint8_t> empty_table = words({});
    Ref<FileAccess> mem;
    Vector<uint8_t> head = file_with_value(words({1}));
    // The internal count sits at 125: magic 4, header words 20, type length and text 4 + 19,
    // import offset 8, flags 4, UID 8, reserved 44, string count 4, entry "p" as 4 + 2, and
    // external count 4.
    const int internal_count_at = 4 + 20 + 4 + 19 + 8 + 4 + 8 + 44 + 4 + 4 + 2 + 4;
    head.resize(internal_count_at);
    head.append_array(words({0}));
    EXPECT_EQ(load_bytes(head), ERR_FILE_EOF);
}

TEST_F(BinaryResourceTest, GraphWithSubResourcesAndExternalsLoadsBackEqual) {
    // An external resource: it has its own file path, so only a reference is stored.
    Ref<BinaryTestResource> ext = make_res();
    ext->set("name", "external");
    // Its path lies outside the saved file, so the saver writes a reference to ext rather than a
    // record of it.
    ext->set_path("res://binary_test_external.res");

    Ref<BinaryTestResource> main = make_res();
    Ref<BinaryTestResource> shared = make_res();
    Ref<BinaryTestResource> leaf = make_res();
    leaf->set("value", 42);
    shared->set("leaf", leaf);
    // shared refers to itself, a cycle the saver must write only once; leaf is reachable through
    // shared, through list and as a dictionary key.
    shared->set("self", shared);
    Array list;
    list.push_back(shared);
    list.push_back(leaf);
    list.push_back(ext);
    Dictionary by_key;
    by_key[leaf] = "leaf as key";
    main->set("shared", shared);
    main->set("list", list);
    main->set("by_key", by_key);
    main->set("external", ext);
    main->set("numbers", Array({1, 2, 3}));

    ResourceFormatSaverBinaryInstance saver;
    ASSERT_EQ(saver.save(file("graph.res"), main), OK);
    // Cleared after saving so the in-memory cycle does not keep shared alive; the file keeps the
    // self reference.
    shared->set("self", Variant());

    // Loading reuses the cached external resource through the load hooks.
    Error err = FAILED;
    Ref<Resource> loaded = load_path(file("graph.res"), &err);
    ASSERT_EQ(err, OK);
    Ref<Resource> l_shared = loaded->get("shared");
    ASSERT_TRUE(l_shared.is_valid());
    Ref<Resource> l_leaf = l_shared->get("leaf");
    ASSERT_TRUE(l_leaf.is_valid());
    EXPECT_EQ(int(l_leaf->get("value")), 42);
    EXPECT_EQ(Ref<Resource>(l_shared->get("self")), l_shared); // Itself, not a copy.
    const Array l_list = loaded->get("list");
    ASSERT_EQ(l_list.size(), 3);
    EXPECT_EQ(Ref<Resource>(l_list[0]), l_shared);
    EXPECT_EQ(Ref<Resource>(l_list[1]), l_leaf);
    EXPECT_EQ(Ref<Resource>(l_list[2]), Ref<Resource>(ext));
    EXPECT_EQ(Ref<Resource>(loaded->get("external")), Ref<Resource>(ext));
    const Dictionary l_by_key = loaded->get("by_key");
    EXPECT_EQ(String(l_by_key[l_leaf]), "leaf as key");
    // Sub-resources take the file path and their id.
    EXPECT_TRUE(l_leaf->get_path().begins_with(file("graph.res") + "::BinaryTestResource_"));
    EXPECT_FALSE(l_leaf->get_scene_unique_id().is_empty());
    // The typed property receives a typed array.
    const Array numbers = loaded->get("numbers");
    EXPECT_EQ(numbers.get_typed_builtin(), uint32_t(Variant::INT));
    EXPECT_EQ(numbers.size(), 3);
    // Breaks the loaded copy's cycle in the same way.
    l_shared->set("self", Variant());

    // Saving the same tree to the same path draws the same ids.
    Ref<BinaryTestResource> again = make_res();
    Ref<BinaryTestResource> child = make_res();
    again->set("child", child);
    Ref<BinaryTestResource> again2 = make_res();
    Ref<BinaryTestResource> child2 = make_res();
    again2->set("child", child2);
    ASSERT_EQ(ResourceFormatSaverBinaryInstance().save(file("ids.res"), again), OK);
    ASSERT_EQ(ResourceFormatSaverBinaryInstance().save(file("ids.res"), again2), OK);
    // child and child2 get their IDs during the save, and two saves of the same shape to ids.res
    // must produce equal ones.
    EXPECT_EQ(child->get_scene_unique_id(), child2->get_scene_unique_id());

    // A missing external dependency fails the load; met inside a container
    // it becomes the container's corruption.
    Ref<BinaryTestResource> direct = make_res();
    direct->set("external", ext);
    ASSERT_EQ(ResourceFormatSaverBinaryInstance().save(file("direct.res"), direct), OK);
    // Clearing ext's path takes it out of the cache, so the dependency cannot be found when
    // direct.res is loaded.
    ext->set_path("");
    ErrorCapture capture;
    EXPECT_EQ(load_path(file("direct.res"), &err), Ref<Resource>());
    EXPECT_EQ(err, ERR_FILE_MISSING_DEPENDENCIES);
    EXPECT_EQ(capture.reports.back().message, "Can't load dependency: 'res://binary_test_external.res'.");
    EXPECT_EQ(capture.reports.back().error, "Method/function failed. Returning: error");
    // graph.res holds the same external reference inside list, so the missing dependency there is
    // reported as corruption.
    EXPECT_EQ(load_path(file("graph.res"), &err), Ref<Resource>());
    EXPECT_EQ(err, ERR_FILE_CORRUPT);
}

TEST_F(BinaryResourceTest, SaverIdsCyclesAndSkippedResources) {
    Ref<BinaryTestResource> main = make_res();
    Ref<BinaryTestResource> a = make_res();
    Ref<BinaryTestResource> b = make_res();
    // a and b claim the same scene unique ID. The saver keeps a's and gives b a generated one with
    // the class-name prefix, so IDs stay unique within the file.
    a->set_scene_unique_id("same");
    b->set_scene_unique_id("same");
    Ref<BinaryTestResource> skipped = make_res();
    // The _skip_save_ meta leaves this resource out of the file, so its property loads as nil.
    skipped->set_meta("_skip_save_", true);
    main->set("a", a);
    main->set("b", b);
    main->set("skipped", skipped);
    ResourceFormatSaverBinaryInstance saver;
    ASSERT_EQ(saver.save(file("ids.res"), main), OK);
    EXPECT_EQ(a->get_scene_unique_id(), "same");
    EXPECT_TRUE(b->get_scene_unique_id().begins_with("BinaryTestResource_"));

    Ref<Resource> loaded = load_path(file("ids.res"));
    ASSERT_TRUE(loaded.is_valid());
    EXPECT_EQ(Ref<Resource>(loaded->get("a"))->get_scene_unique_id(), "same");
    EXPECT_EQ(loaded->get("skipped").get_type(), Variant::NIL);

    // A sub-resource that claims the path being saved becomes null.
    Ref<BinaryTestResource> cyc = make_res();
    Ref<BinaryTestResource> inner = make_res();
    // inner claims the very path that cyc is saved to. The save still returns OK but reports the
    // circular reference, and inner will load as null.
    inner->set_path(file("cyc.res"));
    cyc->set("inner", inner);
    ErrorCapture capture;
    ASSERT_EQ(ResourceFormatSaverBinaryInstance().save(file("cyc.res"), cyc), OK);
    ASSERT_FALSE(capture.reports.empty());
    EXPECT_EQ(capture.reports[0].error, "Circular reference to resource being saved found: '" +
                                            std::string(file("cyc.res").utf8().get_data()) +
                                            "' will be null next time it's loaded.");
}

TEST_F(BinaryResourceTest, SetUidRewritesOnlyTheUidField) {
    Ref<BinaryTestResource> res = make_res();
    res->set("x", 1);
    // Both the plain and the compressed file must reopen with the new UID and still load. In the
    // plain form exactly 8 bytes change, the UID field; the compressed form keeps its RSCC magic,
    // and no leftover .uidren file may remain.
    for (uint32_t flags : {0u, uint32_t(ResourceFormatSaverBinaryInstance::FLAG_COMPRESS)}) {
        SCOPED_TRACE(flags);
        ASSERT_EQ(ResourceFormatSaverBinaryInstance().save(file("u.res"), res, flags), OK);
        const Vector<uint8_t> before = bytes_of(file("u.res"));
        ASSERT_EQ(ResourceFormatSaverBinaryInstance().set_uid(file("u.res"), 0x0102030405060708LL), OK);
        const Vector<uint8_t> after = bytes_of(file("u.res"));
        EXPECT_EQ(memcmp(after.ptr(), flags ? "RSCC" : "RSRC", 4), 0);
        if (!flags) {
            ASSERT_EQ(after.size(), before.size());
            int changed = 0;
            for (int i = 0; i < before.size(); i++) {
                changed += before[i] != after[i];
            }
            EXPECT_EQ(changed, 8);
        }
        ResourceLoaderBinary loader;
        loader.open(FileAccess::open(file("u.res"), FileAccess::READ), true);
        EXPECT_EQ(loader.error, OK);
        EXPECT_EQ(loader.uid, 0x0102030405060708LL);
        EXPECT_FALSE(FileAccess::exists(file("u.res.uidren")));
        Ref<Resource> loaded = load_path(file("u.res"));
        ASSERT_TRUE(loaded.is_valid());
        EXPECT_EQ(int(loaded->get("x")), 1);
    }
    // Not a binary resource: refused without a message.
    write_bytes(file("bad.res"), words({1, 2, 3}));
    ErrorCapture capture;
    EXPECT_EQ(ResourceFormatSaverBinaryInstance().set_uid(file("bad.res"), 5), ERR_FILE_UNRECOGNIZED);
    EXPECT_TRUE(capture.reports.empty());
}

TEST_F(BinaryResourceTest, RenameDependenciesShiftsOffsetsAndKeepsRelativePaths) {
    Ref<BinaryTestResource> ext = make_res();
    ext->set_path(file("sub/a.res"));
    Ref<BinaryTestResource> other = make_res();
    other->set_path("res://binary_test_other.res");
    Ref<BinaryTestResource> main = make_res();
    Ref<BinaryTestResource> sub = make_res();
    sub->set("v", 7);
    main->set("ext", ext);
    main->set("other", other);
    main->set("sub", sub);
    for (uint32_t flags : {0u, uint32_t(ResourceFormatSaverBinaryInstance::FLAG_COMPRESS)}) {
        SCOPED_TRACE(flags);
        ASSERT_EQ(ResourceFormatSaverBinaryInstance().save(
                      file("m.res"), main, flags | ResourceFormatSaverBinaryInstance::FLAG_RELATIVE_PATHS),
                  OK);
        const int64_t before = FileAccess::get_size(file("m.res"));

        HashMap<String, String> map;
        map[file("sub/a.res")] = file("sub/much_longer_name.res");
        ASSERT_EQ(resource_binary_rename_dependencies(file("m.res"), map), OK);
        if (!flags) {
            // The dependency name grows from "a" to "much_longer_name", 16 - 1 = 15 bytes, and the
            // plain file grows by exactly that.
            EXPECT_EQ(FileAccess::get_size(file("m.res")), before + int64_t(strlen("much_longer_name") - 1));
        }
        List<String> deps;
        ResourceLoaderBinary loader;
        loader.local_path = file("m.res");
        loader.resource_path = loader.local_path;
        // With the third argument true the texts carry ::type; the renamed entry is the first one
        // listed.
        loader.get_dependencies(FileAccess::open(file("m.res"), FileAccess::READ), &deps, true);
        ASSERT_EQ(deps.size(), 2);
        // Stored relative to the file, as before the rename.
        EXPECT_EQ(deps.front()->get(), "sub/much_longer_name.res::BinaryTestResource");

        // The internal offsets moved with the tables: the sub-resource still loads.
        ext->set_path(file("sub/much_longer_name.res"));
        Ref<Resource> loaded = load_path(file("m.res"));
        ASSERT_TRUE(loaded.is_valid());
        EXPECT_EQ(int(Ref<Resource>(loaded->get("sub"))->get("v")), 7);
        ext->set_path(file("sub/a.res"));
    }
    ErrorCapture capture;
    write_bytes(file("bad.res"), words({1, 2, 3}));
    // Three words neither reach the header size nor start with the magic, so renaming is refused
    // and the file path is named in the report.
    EXPECT_EQ(resource_binary_rename_dependencies(file("bad.res"), HashMap<String, String>()), ERR_FILE_UNRECOGNIZED);
    EXPECT_EQ(capture.reports.back().message,
              "Unrecognized binary resource file '" + std::string(file("bad.res").utf8().get_data()) + "'.");
}

TEST_F(BinaryResourceTest, DependencyTextsCarryUidsAndTypes) {
    // uid_for_path_func is a static hook, cleared right after the save and before the ASSERT, so a
    // failing save cannot leave it set for later tests. Paths ending in u.res get UID 35, and
    // every other path gets -1.
    auto uid_for = [](const String &p_path, bool) -> int64_t { return p_path.ends_with("u.res") ? 35 : -1; };
    ResourceFormatSaverBinaryInstance::uid_for_path_func = uid_for;
    Ref<BinaryTestResource> u = make_res();
    u->set_path("res://u.res");
    Ref<BinaryTestResource> plain = make_res();
    plain->set_path("res://plain.res");
    Ref<BinaryTestResource> main = make_res();
    main->set("u", u);
    main->set("plain", plain);
    const Error saved = ResourceFormatSaverBinaryInstance().save(file("d.res"), main);
    ResourceFormatSaverBinaryInstance::uid_for_path_func = nullptr;
    ASSERT_EQ(saved, OK);

    for (bool types : {true, false}) {
        List<String> deps;
        ResourceLoaderBinary loader;
        loader.get_dependencies(FileAccess::open(file("d.res"), FileAccess::READ), &deps, types);
        ASSERT_EQ(deps.size(), 2);
        EXPECT_EQ(deps.front()->get(), types ? "uid://bb::BinaryTestResource::res://u.res" : "uid://bb::::res://u.res");
        EXPECT_EQ(deps.back()->get(), types ? "res://plain.res::BinaryTestResource" : "res://plain.res");
    }
    HashSet<StringName> classes;
    // get_classes_used collects the types the file uses, and recognize returns the main record's
    // type; both are read from the same file.
    ResourceLoaderBinary().get_classes_used(FileAccess::open(file("d.res"), FileAccess::READ), &classes);
    EXPECT_TRUE(classes.has("BinaryTestResource"));
    EXPECT_EQ(ResourceLoaderBinary().recognize(FileAccess::open(file("d.res"), FileAccess::READ)),
              "BinaryTestResource");
}

} // namespace
