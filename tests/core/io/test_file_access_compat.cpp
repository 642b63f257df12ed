/*
 * Checks that FileAccess still answers older signatures of some methods when asked by their older
 * hashes. Each case computes the hash an older caller would use: it builds a MethodBind from the
 * compatibility wrapper, sets default flags and the old default arguments, then reads its hash.
 * The test then looks the method up through ClassDB by name and hash, and calls it on a
 * FileAccessMemory over a vector the test can inspect. The store wrappers must write the same
 * bytes as the current methods but return nil. The older get_as_text takes a flag that drops
 * carriage returns.
 */
#include "core/io/file_access_memory.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The hash an older caller asks by: that of the older signature.
template <typename M>
uint32_t older_signature_hash(M p_method, std::initializer_list<Variant> p_defaults = {}) {
    // The bind is built only to read its hash, and it is deleted right after, so it never reaches
    // ClassDB.
    MethodBind *bind = create_method_bind(p_method);
    // Flags and default arguments are set before get_hash, since they feed into the hash.
    bind->set_bind_flags(METHOD_FLAGS_DEFAULT);
    Vector<Variant> defaults;
    for (const Variant &value : p_defaults) {
        defaults.push_back(value);
    }
    bind->set_default_arguments(defaults);
    const uint32_t hash = bind->get_hash();
    memdelete(bind);
    return hash;
}

// The file writes into r_bytes in place and cannot grow it, so the vector must outlive the file
// and be big enough for every write.
Ref<FileAccessMemory> memory_file(std::vector<uint8_t> &r_bytes) {
    Ref<FileAccessMemory> file;
    file.instantiate();
    file->open_custom(r_bytes.data(), r_bytes.size());
    return file;
}

TEST(FileAccessCompat, OlderStoreSignaturesWriteAndAnswerNothing) {
    struct Case {
        const char *name;
        uint32_t older_hash;
        std::vector<Variant> arguments;
        std::vector<uint8_t> written;
    };
    // Each case pairs a method with its older hash, the arguments to pass and the bytes expected
    // at the start of the file. store_32 writes 0x01020304 little-endian as 4,3,2,1, and
    // store_csv_line gets no delimiter, so the default "," is used.
    const Case cases[] = {
        {"store_32",
         older_signature_hash(&FileAccess::_store_bind_compat_78289<&FileAccess::store_32, uint32_t>),
         {0x01020304},
         {4, 3, 2, 1}},
        {"store_buffer",
         older_signature_hash(&FileAccess::_store_bind_compat_78289<
                              static_cast<bool (FileAccess::*)(const Vector<uint8_t> &)>(&FileAccess::store_buffer),
                              const Vector<uint8_t> &>),
         {PackedByteArray()},
         {}},
        {"store_csv_line",
         older_signature_hash(
             &FileAccess::_store_bind_compat_78289<&FileAccess::store_csv_line, const Vector<String> &, const String &>,
             {","}),
         {PackedStringArray({"a", "b"})},
         {'a', ',', 'b', '\n'}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MethodBind *current = ClassDB::get_method("FileAccess", c.name);
        ASSERT_NE(current, nullptr);
        // The older hash must differ from the current one; otherwise the compatibility lookup
        // would only find the current method.
        ASSERT_NE(current->get_hash(), c.older_hash);
        MethodBind *older = ClassDB::get_method_with_compatibility("FileAccess", c.name, c.older_hash);
        ASSERT_NE(older, nullptr);
        EXPECT_NE(older, current);
        // The older bind declares no return value, which matches the nil result checked below.
        EXPECT_FALSE(older->has_return());

        // Eight 0xEE bytes leave room for every case; bytes past the written length are not
        // compared.
        std::vector<uint8_t> bytes(8, 0xEE);
        Ref<FileAccessMemory> file = memory_file(bytes);
        std::vector<const Variant *> arguments;
        for (const Variant &argument : c.arguments) {
            arguments.push_back(&argument);
        }
        Callable::CallError error;
        const Variant result = older->call(file.ptr(), arguments.data(), int(arguments.size()), error);
        EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
        EXPECT_EQ(result.get_type(), Variant::NIL);
        // The position equals the byte count: 4 for store_32, 0 for the empty buffer, and 4 for
        // "a,b\n".
        EXPECT_EQ(file->get_position(), c.written.size());
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.written.size()), c.written);
    }
}

TEST(FileAccessCompat, OlderTextReadCanSkipCarriageReturns) {
    // The older signature takes one argument defaulting to false; called with true it drops the
    // \r.
    const uint32_t hash = older_signature_hash(&FileAccess::_get_as_text_bind_compat_110867, {false});
    MethodBind *older = ClassDB::get_method_with_compatibility("FileAccess", "get_as_text", hash);
    ASSERT_NE(older, nullptr);
    std::vector<uint8_t> bytes = {'a', '\r', '\n', 'b'};
    Ref<FileAccessMemory> file = memory_file(bytes);
    const Variant skip = true;
    const Variant *arguments[] = {&skip};
    Callable::CallError error;
    EXPECT_EQ(String(older->call(file.ptr(), arguments, 1, error)), "a\nb");
    // With no arguments the default false applies and \r\n is kept; both calls return the whole
    // text, whatever the position.
    EXPECT_EQ(String(older->call(file.ptr(), nullptr, 0, error)), "a\r\nb");
}

} // namespace
