/*
 * Tests the byte form of a shader container. The writer lays out the header, reflection record,
 * name, uniform sets, specialization constants, stage list, per-stage code and footer, padding
 * parts to 4 bytes. The reader checks each part against the bytes left before copying it.
 * TestShaderContainer fixes the format id and version and stores each stage's SPIR-V as its code,
 * so the layout can be checked at absolute offsets. ExtraDataShaderContainer adds one word in each
 * extra-data hook it overrides, to show where each hook runs. Failure tests damage copies of a
 * 216-byte fixture and compare the exact error text that ErrorCapture records. Other tests cover
 * reflection conversion, the steps of set_code_from_spirv, and code compression.
 */
#include "../../core/error/error_capture.h"
#include "servers/rendering/rendering_shader_container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using RDC = RenderingDeviceCommons;
using RSC = RenderingShaderContainer;

// Written at offset 8 and compared on read; any other value makes from_bytes fail with "Incorrect
// format".
const uint32_t kTestFormat = 0x54534554; // "TEST"
// Written at offset 12; the reader accepts this value or lower (0 and 1 are tested) and rejects 4.
const uint32_t kTestFormatVersion = 3;

// A back end that stores each stage's SPIR-V as is and can stand in for the reflection library.
class TestShaderContainer : public RenderingShaderContainer {
public:
    // Optional hook run after the stages are copied into r_shader. The Error it returns decides
    // whether set_from_shader_reflection runs; when it is empty, OK is used.
    std::function<Error(const String &, Span<RDC::ShaderStageSPIRVData>, ReflectShader &)> reflect;
    // When set, reflection goes to the base class, which in these tests fails and adds its own
    // error report.
    bool reflect_via_base = false;
    // Returned by _set_code_from_spirv after the stages are stored, to make the back end report
    // failure.
    bool code_result = true;
    // Counts calls of the post hook, which runs inside set_from_shader_reflection. It stays 0 when
    // reflection fails.
    int post_calls = 0;

    using RenderingShaderContainer::from_bytes;

    // Stores the name, then appends one stage per input in input order, each holding its SPIR-V
    // and setting its bit in stages_bits. Only then does the optional hook run. Because the name
    // is stored before the hook, a failing reflection still leaves the new name in place.
    Error reflect_spirv(const String &p_name, Span<RDC::ShaderStageSPIRVData> p_spirv,
                        ReflectShader &r_shader) override {
        if (reflect_via_base) {
            return RenderingShaderContainer::reflect_spirv(p_name, p_spirv, r_shader);
        }
        shader_name = p_name.utf8();
        for (uint64_t i = 0; i < p_spirv.size(); i++) {
            ReflectShaderStage stage;
            stage.shader_stage = p_spirv[i].shader_stage;
            stage._spirv_data = p_spirv[i].spirv;
            r_shader.shader_stages.push_back(stage);
            r_shader.stages_bits |= 1ULL << p_spirv[i].shader_stage;
        }
        const Error err = reflect ? reflect(p_name, p_spirv, r_shader) : OK;
        if (err == OK) {
            // Only a successful reflection replaces the container's reflection data; after a
            // failure the earlier data and post_calls stay unchanged.
            set_from_shader_reflection(r_shader);
        }
        return err;
    }

protected:
    uint32_t _format() const override { return kTestFormat; }
    uint32_t _format_version() const override { return kTestFormatVersion; }
    void _set_from_shader_reflection_post(const ReflectShader &) override { post_calls++; }
    // Replaces shaders with one StageCode per reflected stage, in reflection order, with the raw
    // SPIR-V as code and the default compression fields. It returns code_result even after storing
    // the code, so a false result still leaves shaders filled.
    bool _set_code_from_spirv(const ReflectShader &p_reflection) override {
        shaders.clear();
        for (const ReflectShaderStage &stage : p_reflection.shader_stages) {
            StageCode code;
            code.shader_stage = stage.shader_stage;
            code.code_compressed_bytes = stage._spirv_data;
            shaders.push_back(code);
        }
        return code_result;
    }
};

// A back end that adds a word of its own at each place of the form, to pin where each hook runs.
class ExtraDataShaderContainer : public TestShaderContainer {
public:
    // Words in the order the reader called the hooks, checked against the order the writer used.
    Vector<uint32_t> read_words;
    // Makes the header hook report 0 bytes in the writing pass while it still reports 4 in the
    // size pass.
    bool misreport_header_size = false;

protected:
    // Called with null in the size pass and with a destination in the writing pass. It returns 4
    // both times so the two passes agree on the total.
    static uint32_t put(uint8_t *p_bytes, uint32_t p_word) {
        if (p_bytes) {
            memcpy(p_bytes, &p_word, 4);
        }
        return 4;
    }
    // Not const because it records each word it reads; it always consumes 4 bytes.
    uint32_t get(const uint8_t *p_bytes) {
        uint32_t word = 0;
        memcpy(&word, p_bytes, 4);
        read_words.push_back(word);
        return 4;
    }

    uint32_t _to_bytes_header_extra_data(uint8_t *p_bytes) const override {
        // When misreporting, the writing pass claims fewer bytes than the size pass did.
        const uint32_t written = put(p_bytes, 0xA0);
        return (misreport_header_size && p_bytes) ? 0 : written;
    }
    uint32_t _to_bytes_reflection_extra_data(uint8_t *p_bytes) const override { return put(p_bytes, 0xB0); }
    // The index goes into the low bits, so uniforms 0, 1 and 2 write 0xC0, 0xC1 and 0xC2.
    uint32_t _to_bytes_reflection_binding_uniform_extra_data(uint8_t *p_bytes, uint32_t p_index) const override {
        return put(p_bytes, 0xC0 + p_index);
    }
    uint32_t _to_bytes_reflection_specialization_extra_data(uint8_t *p_bytes, uint32_t p_index) const override {
        return put(p_bytes, 0xD0 + p_index);
    }
    uint32_t _to_bytes_shader_extra_data(uint8_t *p_bytes, uint32_t p_index) const override {
        return put(p_bytes, 0xE0 + p_index);
    }
    uint32_t _to_bytes_footer_extra_data(uint8_t *p_bytes) const override { return put(p_bytes, 0xF0); }

    uint32_t _from_bytes_header_extra_data(const uint8_t *p_bytes) override { return get(p_bytes); }
    uint32_t _from_bytes_reflection_extra_data(const uint8_t *p_bytes) override { return get(p_bytes); }
    uint32_t _from_bytes_reflection_binding_uniform_extra_data(const uint8_t *p_bytes, uint32_t) override {
        return get(p_bytes);
    }
    uint32_t _from_bytes_reflection_specialization_extra_data(const uint8_t *p_bytes, uint32_t) override {
        return get(p_bytes);
    }
    uint32_t _from_bytes_shader_extra_data(const uint8_t *p_bytes, uint32_t) override { return get(p_bytes); }
    uint32_t _from_bytes_footer_extra_data(const uint8_t *p_bytes) override { return get(p_bytes); }
};

// Reads a word in host byte order through memcpy, so the offset needs no alignment. There is no
// bounds check, so callers pass offsets inside the buffer.
uint32_t read_u32(const PackedByteArray &p_bytes, int p_offset) {
    uint32_t value = 0;
    memcpy(&value, p_bytes.ptr() + p_offset, 4);
    return value;
}

// ptrw gives a writable pointer, so only this copy of the array changes, never the fixture it was
// copied from.
void write_u32(PackedByteArray &p_bytes, int p_offset, uint32_t p_value) {
    memcpy(p_bytes.ptrw() + p_offset, &p_value, 4);
}

// Copies the text without its terminating zero: "vert" gives 4 bytes.
PackedByteArray bytes_of(const char *p_text) {
    PackedByteArray bytes;
    bytes.resize(int(strlen(p_text)));
    memcpy(bytes.ptrw(), p_text, bytes.size());
    return bytes;
}

RSC::ReflectUniform make_uniform(RDC::UniformType p_type, uint32_t p_binding, uint64_t p_stages, uint32_t p_length,
                                 bool p_writable) {
    RSC::ReflectUniform uniform;
    uniform.type = p_type;
    uniform.binding = p_binding;
    uniform.stages = p_stages;
    uniform.length = p_length;
    uniform.writable = p_writable;
    return uniform;
}

// One bit per stage, as used in stages_bits, uniform stages and push-constant stages.
const uint64_t kVertexBit = 1ULL << RDC::SHADER_STAGE_VERTEX;
const uint64_t kFragmentBit = 1ULL << RDC::SHADER_STAGE_FRAGMENT;

// Sets 0, 1 and 2 with 2, 0 and 1 uniforms, one float constant, fragment and vertex stages.
RSC::ReflectShader make_reflection() {
    RSC::ReflectShader shader;
    // Bits 0, 1 and 32 are set, so the field must keep more than 32 bits through a round trip.
    shader.vertex_input_mask = 0x100000003ULL;
    shader.fragment_output_mask = 0x5;
    shader.push_constant_size = 16;
    shader.push_constant_stages = kVertexBit;
    shader.has_multiview = true;
    shader.stages_bits = kFragmentBit | kVertexBit;
    // Three sets, with set 1 left empty, to show that an empty set keeps its place.
    shader.uniform_sets.resize(3);
    shader.uniform_sets[0].push_back(
        make_uniform(RDC::UNIFORM_TYPE_UNIFORM_BUFFER, 0, kVertexBit | kFragmentBit, 64, false));
    shader.uniform_sets[0].push_back(make_uniform(RDC::UNIFORM_TYPE_TEXTURE, 1, kFragmentBit, 1, false));
    shader.uniform_sets[2].push_back(make_uniform(RDC::UNIFORM_TYPE_STORAGE_BUFFER, 3, kFragmentBit, 256, true));
    RSC::ReflectSpecializationConstant constant;
    constant.type = RDC::PIPELINE_SPECIALIZATION_CONSTANT_TYPE_FLOAT;
    constant.constant_id = 7;
    constant.int_value = 0x3FC00000; // 1.5f
    constant.stages = kFragmentBit;
    shader.specialization_constants.push_back(constant);
    return shader;
}

// The bytes count up from p_first and wrap through the uint8_t cast. make_code(VERTEX, 10, 1)
// gives 1 to 10, which the layout test reads at offsets 204 and 213.
RSC::StageCode make_code(RDC::ShaderStage p_stage, int p_size, uint8_t p_first) {
    RSC::StageCode code;
    code.shader_stage = p_stage;
    code.code_compressed_bytes.resize(p_size);
    for (int i = 0; i < p_size; i++) {
        code.code_compressed_bytes.write[i] = uint8_t(p_first + i);
    }
    return code;
}

// The layout fixture: name "abcde", the reflection above and one stored stage of 10 bytes.
// Offsets: header 0, reflection 20, name 84 (+3 pad), set 0 at 92 (records 96, 116), set 1 at
// 136, set 2 at 140 (record 144), constant 164, stages 180, stage header 188, code 204 (+2 pad).
const int kFixtureSize = 216;

// The name is set before the reflection because set_from_shader_reflection records shader_name's
// length at the moment of the call; in the other order shader_name_len would be 0.
Ref<TestShaderContainer> make_fixture() {
    Ref<TestShaderContainer> container;
    container.instantiate();
    container->shader_name = String("abcde").utf8();
    container->set_from_shader_reflection(make_reflection());
    container->shaders.push_back(make_code(RDC::SHADER_STAGE_VERTEX, 10, 1));
    return container;
}

// A 20-byte header and a 64-byte reflection record with every count zero give 84 bytes. No name,
// set, constant, stage or code follows.
TEST(RenderingShaderContainer, EmptyContainerIsTheBareHeaderAndReflection) {
    Ref<TestShaderContainer> container;
    container.instantiate();
    const PackedByteArray bytes = container->to_bytes();
    ASSERT_EQ(bytes.size(), 84);
    EXPECT_EQ(memcmp(bytes.ptr(), "ZRSC", 4), 0);
    // Container version 2, the newest one the reader accepts.
    EXPECT_EQ(read_u32(bytes, 4), 2u);
    EXPECT_EQ(read_u32(bytes, 8), kTestFormat);
    EXPECT_EQ(read_u32(bytes, 12), kTestFormatVersion);
    // From the shader count on, every field is zero, including the masks and the reflection's
    // padding.
    for (int i = 16; i < 84; i++) {
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
    }

    Ref<TestShaderContainer> read;
    read.instantiate();
    EXPECT_TRUE(read->from_bytes(bytes));
    EXPECT_EQ(read->shader_name.length(), 0);
    EXPECT_TRUE(read->shaders.is_empty());
    EXPECT_TRUE(read->get_shader_reflection().uniform_sets.is_empty());
}

TEST(RenderingShaderContainer, WriterLaysOutSectionsWithPadding) {
    const PackedByteArray bytes = make_fixture()->to_bytes();
    ASSERT_EQ(bytes.size(), kFixtureSize);
    EXPECT_EQ(read_u32(bytes, 16), 1u); // shader_count
    // Reflection record: counts and masks, then four bytes of zero padding.
    EXPECT_EQ(read_u32(bytes, 20), 3u);
    EXPECT_EQ(read_u32(bytes, 24), 1u);
    EXPECT_EQ(read_u32(bytes, 20 + 12), 1u); // specialization_constants_count
    EXPECT_EQ(read_u32(bytes, 20 + 20), 1u); // has_multiview
    EXPECT_EQ(read_u32(bytes, 20 + 40), 3u); // set_count
    // push_constant_stages is written as a 32-bit word.
    EXPECT_EQ(read_u32(bytes, 20 + 48), kVertexBit);
    EXPECT_EQ(read_u32(bytes, 20 + 52), 2u); // stage_count
    EXPECT_EQ(read_u32(bytes, 20 + 56), 5u); // shader_name_len
    // Bytes 80 to 83 are the record's trailing padding, always zero.
    EXPECT_EQ(read_u32(bytes, 80), 0u);
    // Five name bytes plus three zero bytes bring the next part to 92.
    EXPECT_EQ(memcmp(bytes.ptr() + 84, "abcde\0\0\0", 8), 0);
    // Uniform counts 2, 0, 1: the records come in the order set 0, set 0, set 2.
    EXPECT_EQ(read_u32(bytes, 92), 2u);
    EXPECT_EQ(read_u32(bytes, 96), uint32_t(RDC::UNIFORM_TYPE_UNIFORM_BUFFER));
    EXPECT_EQ(read_u32(bytes, 116 + 4), 1u);
    // Set 1 has count 0 and no records, so set 2's count follows at 140.
    EXPECT_EQ(read_u32(bytes, 136), 0u);
    EXPECT_EQ(read_u32(bytes, 140), 1u);
    EXPECT_EQ(read_u32(bytes, 144), uint32_t(RDC::UNIFORM_TYPE_STORAGE_BUFFER));
    EXPECT_EQ(read_u32(bytes, 144 + 4), 3u);
    // writable is the fifth word of the record.
    EXPECT_EQ(read_u32(bytes, 144 + 16), 1u); // writable
    // The constant record starts at 164: type, then id at +4, then the value bits at +8.
    EXPECT_EQ(read_u32(bytes, 164 + 4), 7u);
    EXPECT_EQ(read_u32(bytes, 164 + 8), 0x3FC00000u);
    // Stage list in ascending order although fragment's bit is listed first above.
    EXPECT_EQ(read_u32(bytes, 180), uint32_t(RDC::SHADER_STAGE_VERTEX));
    EXPECT_EQ(read_u32(bytes, 184), uint32_t(RDC::SHADER_STAGE_FRAGMENT));
    // The stage header sits at 188, with the code size at +4; the code itself starts at 204.
    EXPECT_EQ(read_u32(bytes, 188 + 4), 10u);
    EXPECT_EQ(bytes[204], 1);
    EXPECT_EQ(bytes[213], 10);
    // The two bytes after the code, up to 216, are zero padding.
    EXPECT_EQ(bytes[214], 0);
    EXPECT_EQ(bytes[215], 0);

    // A recorded name of zero bytes reads as no name; the container still writes back
    // its recorded length of zeros instead of failing its size check (found by fuzzing).
    {
        PackedByteArray zero_name = make_fixture()->to_bytes();
        // Only the name bytes change; shader_name_len in the record stays 5.
        memset(zero_name.ptrw() + 84, 0, 5);
        Ref<TestShaderContainer> read;
        read.instantiate();
        ASSERT_TRUE(read->from_bytes(zero_name));
        EXPECT_EQ(read->shader_name.length(), 0);
        // The rewrite reproduces five zero bytes, not an empty name, so both size passes agree.
        EXPECT_EQ(read->to_bytes(), zero_name);
    }

    // A name of a multiple of 4 bytes takes no padding.
    Ref<TestShaderContainer> four;
    four.instantiate();
    four->shader_name = String("abcd").utf8();
    four->set_from_shader_reflection(RSC::ReflectShader());
    // 84 + 4 name bytes = 88, with no padding needed.
    EXPECT_EQ(four->to_bytes().size(), 88);
}

TEST(RenderingShaderContainer, RoundTripKeepsReflectionNameAndCode) {
    Ref<TestShaderContainer> container;
    container.instantiate();
    container->shader_name = String::utf8("Wasser\xC3\xA4hnlich").utf8(); // 13 characters, 14 bytes
    RSC::ReflectShader reflection = make_reflection();
    // Adding the compute bit makes the reflection read back as compute and gives a third stage.
    reflection.stages_bits |= 1ULL << RDC::SHADER_STAGE_COMPUTE;
    reflection.compute_local_size[0] = 8;
    reflection.compute_local_size[1] = 4;
    reflection.compute_local_size[2] = 2;
    reflection.has_dynamic_buffers = true;
    container->set_from_shader_reflection(reflection);
    // The length is counted in UTF-8 bytes, not characters, and is taken from shader_name at this
    // call.
    EXPECT_EQ(container->reflection_data.shader_name_len, 14u);
    EXPECT_EQ(container->post_calls, 1);
    container->shaders.push_back(make_code(RDC::SHADER_STAGE_VERTEX, 7, 10));
    // A stage with zero code bytes, to check that an empty code block with no padding reads back.
    container->shaders.push_back(make_code(RDC::SHADER_STAGE_FRAGMENT, 0, 0));
    RSC::StageCode compressed = make_code(RDC::SHADER_STAGE_COMPUTE, 9, 50);
    // The flags are stored as given, including the bit 0x10000 that no named flag covers. The
    // decompressed size is passed through unchanged, and nothing is decompressed on read.
    compressed.code_compression_flags = RSC::CODE_FLAG_ZSTD | 0x10000;
    compressed.code_decompressed_size = 1234;
    container->shaders.push_back(compressed);

    const PackedByteArray bytes = container->to_bytes();
    Ref<TestShaderContainer> read;
    read.instantiate();
    ASSERT_TRUE(read->from_bytes(bytes));
    // Rewriting what was read must give identical bytes, which checks every field and every pad
    // byte.
    EXPECT_EQ(read->to_bytes(), bytes);
    EXPECT_EQ(String::utf8(read->shader_name.get_data()), String::utf8("Wasser\xC3\xA4hnlich"));

    ASSERT_EQ(read->shaders.size(), 3);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read->shaders[i].shader_stage, container->shaders[i].shader_stage);
        EXPECT_EQ(read->shaders[i].code_compressed_bytes, container->shaders[i].code_compressed_bytes);
        EXPECT_EQ(read->shaders[i].code_compression_flags, container->shaders[i].code_compression_flags);
        EXPECT_EQ(read->shaders[i].code_decompressed_size, container->shaders[i].code_decompressed_size);
    }

    const RDC::ShaderReflection r = read->get_shader_reflection();
    EXPECT_EQ(r.vertex_input_mask, 0x100000003ULL);
    EXPECT_EQ(r.fragment_output_mask, 0x5u);
    // is_compute follows from the compute stage bit set above.
    EXPECT_TRUE(r.is_compute);
    EXPECT_TRUE(r.has_multiview);
    EXPECT_TRUE(r.has_dynamic_buffers);
    EXPECT_EQ(r.compute_local_size[0], 8u);
    EXPECT_EQ(r.compute_local_size[1], 4u);
    EXPECT_EQ(r.compute_local_size[2], 2u);
    EXPECT_EQ(r.push_constant_size, 16u);
    EXPECT_EQ(r.push_constant_stages, kVertexBit);
    ASSERT_EQ(r.uniform_sets.size(), 3);
    ASSERT_EQ(r.uniform_sets[0].size(), 2);
    EXPECT_TRUE(r.uniform_sets[1].is_empty());
    ASSERT_EQ(r.uniform_sets[2].size(), 1);
    EXPECT_EQ(r.uniform_sets[0][0].type, RDC::UNIFORM_TYPE_UNIFORM_BUFFER);
    EXPECT_EQ(r.uniform_sets[0][0].stages, kVertexBit | kFragmentBit);
    EXPECT_EQ(r.uniform_sets[0][0].length, 64u);
    EXPECT_EQ(r.uniform_sets[0][1].binding, 1u);
    EXPECT_FALSE(r.uniform_sets[0][1].writable);
    EXPECT_EQ(r.uniform_sets[2][0].binding, 3u);
    EXPECT_TRUE(r.uniform_sets[2][0].writable);
    EXPECT_EQ(r.uniform_sets[2][0].length, 256u);
    ASSERT_EQ(r.specialization_constants.size(), 1);
    EXPECT_EQ(r.specialization_constants[0].type, RDC::PIPELINE_SPECIALIZATION_CONSTANT_TYPE_FLOAT);
    EXPECT_EQ(r.specialization_constants[0].constant_id, 7u);
    // float_value reads the same bits that int_value stored in make_reflection.
    EXPECT_EQ(r.specialization_constants[0].float_value, 1.5f);
    EXPECT_EQ(r.specialization_constants[0].stages, kFragmentBit);
    // stage_list holds the stages in ascending order derived from stages_bits.
    ASSERT_EQ(r.stage_list.size(), 3);
    EXPECT_EQ(r.stage_list[0], RDC::SHADER_STAGE_VERTEX);
    EXPECT_EQ(r.stage_list[1], RDC::SHADER_STAGE_FRAGMENT);
    EXPECT_EQ(r.stage_list[2], RDC::SHADER_STAGE_COMPUTE);
    EXPECT_EQ(r.stages_bits, kVertexBit | kFragmentBit | (1ULL << RDC::SHADER_STAGE_COMPUTE));
}

TEST(RenderingShaderContainer, ExtraDataHooksRunAtTheirPlaces) {
    Ref<ExtraDataShaderContainer> container;
    container.instantiate();
    container->shader_name = String("abcde").utf8();
    container->set_from_shader_reflection(make_reflection());
    container->shaders.push_back(make_code(RDC::SHADER_STAGE_VERTEX, 10, 1));
    const PackedByteArray bytes = container->to_bytes();
    // The fixture plus a word each for header, reflection, 3 uniforms, 1 constant, 1 stage, footer.
    ASSERT_EQ(bytes.size(), kFixtureSize + 8 * 4);
    // The header's extra word comes straight after the 20-byte container header, moving the
    // reflection record to 24–88. The reflection's extra word then sits at 88, before the name.
    EXPECT_EQ(read_u32(bytes, 20), 0xA0u);
    EXPECT_EQ(read_u32(bytes, 88), 0xB0u);
    // The stage's extra word follows its code and padding, and the footer word comes last: 248 - 8
    // = 240.
    EXPECT_EQ(read_u32(bytes, bytes.size() - 8), 0xE0u);
    EXPECT_EQ(read_u32(bytes, bytes.size() - 4), 0xF0u);

    Ref<ExtraDataShaderContainer> read;
    read.instantiate();
    ASSERT_TRUE(read->from_bytes(bytes));
    // The reader must call the hooks in the same order as the writer, one word per header,
    // reflection, uniform, constant, stage and footer.
    const uint32_t expected[] = {0xA0, 0xB0, 0xC0, 0xC1, 0xC2, 0xD0, 0xE0, 0xF0};
    ASSERT_EQ(read->read_words.size(), 8);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(read->read_words[i], expected[i]) << i;
    }
    EXPECT_EQ(read->shader_name, container->shader_name);
    EXPECT_EQ(read->shaders[0].code_compressed_bytes, container->shaders[0].code_compressed_bytes);

    // A back end whose size pass disagrees with what it writes gets nothing.
    container->misreport_header_size = true;
    ErrorCapture capture;
    EXPECT_TRUE(container->to_bytes().is_empty());
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error,
              "Condition \"bytes_offset != total_size\" is true. Returning: PackedByteArray()");
    EXPECT_EQ(capture.reports[0].message,
              "Amount of bytes written does not match the amount of bytes reserved for the container.");
}

TEST(RenderingShaderContainer, ReaderAcceptsOlderVersions) {
    const PackedByteArray good = make_fixture()->to_bytes();
    // Pairs of container version and format version: older container versions with the current
    // format version, then the current container version with older format versions. Only these
    // header words change; the rest of the layout is the same.
    const uint32_t accepted[][2] = {{0, kTestFormatVersion}, {1, kTestFormatVersion}, {2, 0}, {2, 1}};
    for (const auto &versions : accepted) {
        PackedByteArray bytes = good;
        write_u32(bytes, 4, versions[0]);
        write_u32(bytes, 12, versions[1]);
        Ref<TestShaderContainer> read;
        read.instantiate();
        EXPECT_TRUE(read->from_bytes(bytes)) << versions[0] << " " << versions[1];
    }
}

// One damaged-input case. change edits a copy of the fixture, and condition and message are the
// exact text the reader is expected to report.
struct ReadFailureCase {
    const char *what;
    std::function<void(PackedByteArray &)> change;
    const char *condition;
    const char *message;
};

TEST(RenderingShaderContainer, ReaderRejectsDamagedInput) {
    // Each helper returns a change that cuts the fixture to p_size bytes or overwrites one word.
    const auto truncate = [](int p_size) { return [p_size](PackedByteArray &b) { b.resize(p_size); }; };
    const auto set_word = [](int p_offset, uint32_t p_value) {
        return [p_offset, p_value](PackedByteArray &b) { write_u32(b, p_offset, p_value); };
    };
    const char *header_cond = "int64_t(bytes_offset + sizeof(ContainerHeader)) > p_bytes.size()";
    const char *set_count_cond = "int64_t(bytes_offset + sizeof(uint32_t)) > p_bytes.size()";
    const char *uniform_cond = "int64_t(bytes_offset + sizeof(ReflectionBindingData)) > p_bytes.size()";
    const char *spec_cond = "int64_t(bytes_offset + sizeof(ReflectionSpecializationData)) > p_bytes.size()";
    const char *stages_cond = "int64_t(bytes_offset + stage_count * sizeof(RDC::ShaderStage)) > p_bytes.size()";
    const char *shader_header_cond = "int64_t(bytes_offset + sizeof(ShaderHeader)) > p_bytes.size()";
    const char *end_cond = "bytes_offset != (uint64_t)p_bytes.size()";
    const char *end_msg = "Amount of bytes in the container does not match the amount of bytes read.";

    // Cut points against the fixture layout: 19 < 20 for the header; 20 < 84 for the reflection
    // record; 88 < 89 for the name; 92 < 96 for the set count; 100 < 116 for a uniform; 170 < 180
    // for the constant; 184 < 188 for the stage list; 190 < 204 for the stage header; 213 < 214
    // for the code. At 215 the code fits, but reading ends at 216, which does not match the array
    // size.
    const ReadFailureCase cases[] = {
        {"19 bytes", truncate(19), header_cond, "Not enough bytes for a container header in shader container."},
        {"header only", truncate(20), "int64_t(bytes_offset + sizeof(ReflectionData)) > p_bytes.size()",
         "Not enough bytes for reflection data in shader container."},
        {"magic", [](PackedByteArray &b) { b.write[0] = 'X'; },
         "container_header.magic_number != CONTAINER_MAGIC_NUMBER", "Incorrect magic number in shader container."},
        {"version 3", set_word(4, 3), "container_header.version > CONTAINER_VERSION",
         "Unsupported version in shader container."},
        {"format", set_word(8, kTestFormat + 1), "container_header.format != _format()",
         "Incorrect format in shader container."},
        {"format version", set_word(12, kTestFormatVersion + 1), "container_header.format_version > _format_version()",
         "Unsupported format version in shader container."},
        {"name", truncate(88), "int64_t(bytes_offset + reflection_data.shader_name_len) > p_bytes.size()",
         "Not enough bytes for shader name in shader container."},
        {"set count", truncate(92), set_count_cond, "Not enough bytes for uniform set count in shader container."},
        {"uniform", truncate(100), uniform_cond, "Not enough bytes for uniform in shader container."},
        {"specialization", truncate(170), spec_cond, "Not enough bytes for specialization in shader container."},
        {"stages", truncate(184), stages_cond, "Not enough bytes for stages in shader container."},
        {"shader header", truncate(190), shader_header_cond, "Not enough bytes for shader header in shader container."},
        {"code short by one", truncate(213), "int64_t(bytes_offset + header.code_compressed_size) > p_bytes.size()",
         "Not enough bytes for a shader in shader container."},
        {"code padding missing", truncate(215), end_cond, end_msg},
        {"one byte more", [](PackedByteArray &b) { b.push_back(0); }, end_cond, end_msg},
        // Values read back as enumerations must be members of them (the fuzzer found stage 512).
        {"uniform type", set_word(96, RDC::UNIFORM_TYPE_MAX), "binding.type >= uint32_t(RDC::UNIFORM_TYPE_MAX)",
         "Invalid uniform type in shader container."},
        {"constant type", set_word(164, 3), "data.type > uint32_t(RDC::PIPELINE_SPECIALIZATION_CONSTANT_TYPE_FLOAT)",
         "Invalid specialization constant type in shader container."},
        {"listed stage", set_word(184, 512), "stage >= uint32_t(RDC::SHADER_STAGE_MAX)",
         "Invalid stage in shader container."},
        {"stored stage", set_word(188, RDC::SHADER_STAGE_MAX), "header.shader_stage >= uint32_t(RDC::SHADER_STAGE_MAX)",
         "Invalid stage in shader container."},
        {"huge code size", set_word(188 + 4, 0xFFFFFFFF),
         "int64_t(bytes_offset + header.code_compressed_size) > p_bytes.size()",
         "Not enough bytes for a shader in shader container."},
    };

    const PackedByteArray good = make_fixture()->to_bytes();
    ASSERT_EQ(good.size(), kFixtureSize);
    for (const ReadFailureCase &c : cases) {
        SCOPED_TRACE(c.what);
        PackedByteArray bytes = good;
        c.change(bytes);
        Ref<TestShaderContainer> read;
        read.instantiate();
        ErrorCapture capture;
        // Exactly one report is expected, so the reader must stop at its first failed check.
        EXPECT_FALSE(read->from_bytes(bytes));
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error, std::string("Condition \"") + c.condition + "\" is true. Returning: false");
        EXPECT_EQ(capture.reports[0].message, c.message);
    }
}

// Counts come from the file: a forged one must fail on the missing bytes, not size an array
// of billions of entries first.
TEST(RenderingShaderContainer, ForgedCountsFailOnMissingBytes) {
    struct Case {
        const char *what;
        int offset;
        const char *condition;
        const char *message;
    };
    const Case cases[] = {
        {"sets", 20 + 40, "int64_t(bytes_offset + sizeof(uint32_t)) > p_bytes.size()",
         "Not enough bytes for uniform set count in shader container."},
        {"constants", 20 + 12, "int64_t(bytes_offset + sizeof(ReflectionSpecializationData)) > p_bytes.size()",
         "Not enough bytes for specialization in shader container."},
        {"stages", 20 + 52, "int64_t(bytes_offset + stage_count * sizeof(RDC::ShaderStage)) > p_bytes.size()",
         "Not enough bytes for stages in shader container."},
        {"stored stages", 16, "int64_t(bytes_offset + sizeof(ShaderHeader)) > p_bytes.size()",
         "Not enough bytes for shader header in shader container."},
        // One set whose uniform count word is forged.
        {"uniforms", 84, "int64_t(bytes_offset + sizeof(ReflectionBindingData)) > p_bytes.size()",
         "Not enough bytes for uniform in shader container."},
    };
    // The 84-byte empty form has every count zero, so a forged count makes the first read past
    // offset 84 fail.
    Ref<TestShaderContainer> empty;
    empty.instantiate();
    const PackedByteArray base = empty->to_bytes();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PackedByteArray bytes = base;
        // For the uniform count, the set count is made 1 and 4 bytes are added for that set's
        // count word, which is then forged. The first record at 88 would need bytes up to 108.
        if (c.offset == 84) {
            write_u32(bytes, 20 + 40, 1);
            bytes.resize(88);
        }
        // 0xFFFFFFFF goes into the count at each case's offset.
        write_u32(bytes, c.offset, 0xFFFFFFFF);
        Ref<TestShaderContainer> read;
        read.instantiate();
        ErrorCapture capture;
        EXPECT_FALSE(read->from_bytes(bytes));
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error, std::string("Condition \"") + c.condition + "\" is true. Returning: false");
        EXPECT_EQ(capture.reports[0].message, c.message);
    }
}

TEST(RenderingShaderContainer, ReflectionConversionKeepsEmptySetsAndStageOrder) {
    Ref<TestShaderContainer> container;
    container.instantiate();
    RSC::ReflectShader reflection;
    reflection.stages_bits = kFragmentBit | kVertexBit;
    reflection.push_constant_stages = (1ULL << 40) | kFragmentBit; // Only the low 32 bits are kept.
    reflection.uniform_sets.resize(3);
    reflection.uniform_sets[0].push_back(make_uniform(RDC::UNIFORM_TYPE_SAMPLER, 0, kVertexBit, 1, false));
    reflection.uniform_sets[2].push_back(make_uniform(RDC::UNIFORM_TYPE_IMAGE, 5, kFragmentBit, 1, true));
    container->set_from_shader_reflection(reflection);
    // Without the compute bit the reflection is not compute. With no name set, the name length is
    // 0.
    EXPECT_EQ(container->reflection_data.is_compute, 0u);
    EXPECT_EQ(container->reflection_data.shader_name_len, 0u);
    ASSERT_EQ(container->set_uniform_counts.size(), 3);
    // The empty set keeps its place with a count of 0.
    EXPECT_EQ(container->set_uniform_counts[1], 0u);

    const RDC::ShaderReflection r = container->get_shader_reflection();
    ASSERT_EQ(r.uniform_sets.size(), 3);
    EXPECT_EQ(r.uniform_sets[0].size(), 1);
    EXPECT_TRUE(r.uniform_sets[1].is_empty());
    ASSERT_EQ(r.uniform_sets[2].size(), 1);
    EXPECT_EQ(r.uniform_sets[2][0].binding, 5u);
    // Bit 40 is dropped and only the fragment bit remains.
    EXPECT_EQ(r.push_constant_stages, kFragmentBit);
    ASSERT_EQ(r.stage_list.size(), 2);
    EXPECT_EQ(r.stage_list[0], RDC::SHADER_STAGE_VERTEX);
    EXPECT_EQ(r.stage_list[1], RDC::SHADER_STAGE_FRAGMENT);

    // A second reflection replaces the first one entirely.
    container->set_from_shader_reflection(RSC::ReflectShader());
    // Uniform records from the first reflection are cleared, not merged.
    EXPECT_TRUE(container->uniform_data.is_empty());
    EXPECT_TRUE(container->get_shader_reflection().stage_list.is_empty());
}

// set_code_from_spirv first runs reflect_spirv, which stores the name and stages. It then applies
// the reflection and finally calls the back end's _set_code_from_spirv. A failure at either step
// makes it return false.
TEST(RenderingShaderContainer, SetCodeFromSpirvRunsReflectionThenBackEnd) {
    RDC::ShaderStageSPIRVData stages[2];
    stages[0].shader_stage = RDC::SHADER_STAGE_FRAGMENT;
    stages[0].spirv = bytes_of("fragfrag");
    stages[1].shader_stage = RDC::SHADER_STAGE_VERTEX;
    stages[1].spirv = bytes_of("vert");

    Ref<TestShaderContainer> container;
    container.instantiate();
    ASSERT_TRUE(container->set_code_from_spirv("sky", Span<RDC::ShaderStageSPIRVData>(stages)));
    // 3 is the length of "sky", which shows the name was stored before the reflection was
    // converted.
    EXPECT_EQ(container->reflection_data.shader_name_len, 3u);
    ASSERT_EQ(container->shaders.size(), 2);
    // shaders keep the input order, so the fragment stage comes first, while stage_list is sorted
    // and puts vertex first.
    EXPECT_EQ(container->shaders[0].code_compressed_bytes, stages[0].spirv);
    ASSERT_EQ(container->stage_list.size(), 2);
    EXPECT_EQ(container->stage_list[0], RDC::SHADER_STAGE_VERTEX);

    // The back end's failure passes through without a report of its own.
    {
        Ref<TestShaderContainer> failing;
        failing.instantiate();
        // The back end stores code but returns false.
        failing->code_result = false;
        ErrorCapture capture;
        EXPECT_FALSE(failing->set_code_from_spirv("sky", Span<RDC::ShaderStageSPIRVData>(stages)));
        EXPECT_TRUE(capture.reports.empty());
    }

    // A reflection failure keeps the name, skips the back end and leaves the old reflection.
    {
        Ref<TestShaderContainer> failing;
        failing.instantiate();
        failing->reflect = [](const String &, Span<RDC::ShaderStageSPIRVData>, RSC::ReflectShader &) { return FAILED; };
        ErrorCapture capture;
        EXPECT_FALSE(failing->set_code_from_spirv("broken", Span<RDC::ShaderStageSPIRVData>(stages)));
        // This single report comes from set_code_from_spirv's own check, not from the hook.
        EXPECT_EQ(capture.single_error(),
                  "Condition \"reflect_spirv(p_shader_name, p_spirv, shader) != OK\" is true. Returning: false");
        EXPECT_EQ(failing->shader_name, String("broken").utf8());
        EXPECT_TRUE(failing->shaders.is_empty());
        EXPECT_EQ(failing->post_calls, 0);
    }

    // Without the reflection library the base refuses.
    {
        Ref<TestShaderContainer> base;
        base.instantiate();
        base->reflect_via_base = true;
        ErrorCapture capture;
        EXPECT_FALSE(base->set_code_from_spirv("sky", Span<RDC::ShaderStageSPIRVData>(stages)));
        // One report from the base reflect_spirv and one from set_code_from_spirv's failed check.
        EXPECT_EQ(capture.reports.size(), 2u);
    }
}

TEST(RenderingShaderContainer, CodeCompressionKeepsRawBytesUnlessSmaller) {
    Ref<TestShaderContainer> container;
    container.instantiate();

    const uint8_t noise[16] = {0x3a, 0x91, 0x07, 0xee, 0x52, 0xc4, 0x18, 0x6d,
                               0xb3, 0x2f, 0x80, 0x44, 0xf9, 0x61, 0x0c, 0xd7};
    uint8_t out[64] = {};
    uint32_t out_size = 0, flags = 0xFF;
    // These bytes do not shrink, so the raw bytes are copied. flags starts at 0xFF to show it is
    // overwritten with 0.
    ASSERT_TRUE(container->compress_code(noise, 16, out, &out_size, &flags));
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(out_size, 16u);
    EXPECT_EQ(memcmp(out, noise, 16), 0);

    Vector<uint8_t> run;
    run.resize(4096);
    memset(run.ptrw(), 0x2A, 4096);
    Vector<uint8_t> packed;
    packed.resize(4096);
    // 4096 identical bytes compress to fewer than 4096 and get the zstd flag. The output buffer is
    // made as large as the input.
    ASSERT_TRUE(container->compress_code(run.ptr(), 4096, packed.ptrw(), &out_size, &flags));
    EXPECT_EQ(flags, uint32_t(RSC::CODE_FLAG_ZSTD));
    EXPECT_LT(out_size, 4096u);
    Vector<uint8_t> unpacked;
    unpacked.resize(4096);
    // Decompressing with the stored flag and the original size gives back the same 4096 bytes.
    ASSERT_TRUE(container->decompress_code(packed.ptr(), out_size, flags, unpacked.ptrw(), 4096));
    EXPECT_EQ(unpacked, run);

    // Without the flag the smaller of the two sizes is copied.
    uint8_t small[4] = {9, 9, 9, 9};
    // With no flag, min(16, 3) = 3 bytes are copied, so small[3] keeps its 9.
    ASSERT_TRUE(container->decompress_code(noise, 16, 0, small, 3));
    EXPECT_EQ(small[2], noise[2]);
    EXPECT_EQ(small[3], 9);

    ErrorCapture capture;
    // Raw bytes marked as zstd are rejected as malformed, with one report.
    EXPECT_FALSE(container->decompress_code(noise, 16, RSC::CODE_FLAG_ZSTD, unpacked.ptrw(), 4096));
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message, "Malformed zstd input for decompressing shader code.");
}

} // namespace
