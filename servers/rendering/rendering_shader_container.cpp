/*
 * Holds a compiled shader's reflection (uniform sets, specialization constants, stages) together
 * with each stage's code, and converts both to and from one flat byte layout.
 * set_from_shader_reflection flattens a reflection into fixed-size records kept in member arrays,
 * and get_shader_reflection rebuilds the nested form from those arrays. to_bytes and from_bytes
 * write and read the same arrays in one fixed order: container header, reflection record, padded
 * name, each set's count followed by its uniforms, specialization records, stage list, then each
 * stage's header and padded code. Hook methods that return a byte count sit at each point of that
 * layout, and the ones defined here add nothing. compress_code and decompress_code store a stage's
 * code as zstd only when that makes it smaller.
 */
#include "servers/rendering/rendering_shader_container.h"

#include "core/io/compression.h"

#include <cstring>

// Both the reader and the writer copy these structs byte for byte, so their sizes fix the file
// layout, and a changed field fails the build instead of silently shifting every later section.
static_assert(sizeof(RenderingShaderContainer::ContainerHeader) == 20, "The container header is 20 bytes in files.");
static_assert(sizeof(RenderingShaderContainer::ReflectionData) == 64, "The reflection record is 64 bytes in files.");
static_assert(sizeof(RenderingShaderContainer::ReflectionBindingData) == 20, "A uniform record is 20 bytes in files.");
static_assert(sizeof(RenderingShaderContainer::ReflectionSpecializationData) == 16,
              "A specialization record is 16 bytes in files.");
static_assert(sizeof(RenderingShaderContainer::ShaderHeader) == 16, "A stage header is 16 bytes in files.");
// to_bytes and from_bytes copy stage_list directly as an array of 32-bit values, which only works
// at this size.
static_assert(sizeof(RenderingDeviceCommons::ShaderStage) == 4, "Stages are stored as 32-bit values.");

namespace rendering_shader_container_internal {

static inline uint64_t align_up_4(uint64_t p_value) {
    // Rounds up to the next multiple of 4, for example 5 to 8, 8 to 8 and 0 to 0.
    return (p_value + 3) & ~uint64_t(3);
}

} // namespace rendering_shader_container_internal

/* Extra-data hooks: the base container adds no bytes of its own. */

uint32_t RenderingShaderContainer::_from_bytes_header_extra_data(const uint8_t *) {
    // Each hook returns how many bytes it read or wrote at the given position, and its caller
    // advances the offset by that amount. to_bytes also calls the writing hooks with a null
    // pointer during its size pass, so an override must return the same count there as it does
    // when writing, or the final size check fails.
    return 0;
}

uint32_t RenderingShaderContainer::_from_bytes_reflection_extra_data(const uint8_t *) {
    return 0;
}

uint32_t RenderingShaderContainer::_from_bytes_reflection_binding_uniform_extra_data_start(const uint8_t *) {
    return 0;
}

uint32_t RenderingShaderContainer::_from_bytes_reflection_binding_uniform_extra_data(const uint8_t *, uint32_t) {
    return 0;
}

uint32_t RenderingShaderContainer::_from_bytes_reflection_specialization_extra_data_start(const uint8_t *) {
    return 0;
}

uint32_t RenderingShaderContainer::_from_bytes_reflection_specialization_extra_data(const uint8_t *, uint32_t) {
    return 0;
}

uint32_t RenderingShaderContainer::_from_bytes_shader_extra_data_start(const uint8_t *) {
    return 0;
}

uint32_t RenderingShaderContainer::_from_bytes_shader_extra_data(const uint8_t *, uint32_t) {
    return 0;
}

uint32_t RenderingShaderContainer::_from_bytes_footer_extra_data(const uint8_t *) {
    return 0;
}

uint32_t RenderingShaderContainer::_to_bytes_header_extra_data(uint8_t *) const {
    return 0;
}

uint32_t RenderingShaderContainer::_to_bytes_reflection_extra_data(uint8_t *) const {
    return 0;
}

uint32_t RenderingShaderContainer::_to_bytes_reflection_binding_uniform_extra_data(uint8_t *, uint32_t) const {
    return 0;
}

uint32_t RenderingShaderContainer::_to_bytes_reflection_specialization_extra_data(uint8_t *, uint32_t) const {
    return 0;
}

uint32_t RenderingShaderContainer::_to_bytes_shader_extra_data(uint8_t *, uint32_t) const {
    return 0;
}

uint32_t RenderingShaderContainer::_to_bytes_footer_extra_data(uint8_t *) const {
    return 0;
}

// Runs last in set_from_shader_reflection, after the base arrays are filled, so an override can
// read them.
void RenderingShaderContainer::_set_from_shader_reflection_post(const ReflectShader &) {}

/* Reflection */

Error RenderingShaderContainer::reflect_spirv(const String &p_shader_name, Span<RDC::ShaderStageSPIRVData>,
                                              ReflectShader &) {
    // The name is stored before the failure, and set_from_shader_reflection takes its name length
    // from this member, not from the reflection.
    shader_name = p_shader_name.utf8();
    ERR_FAIL_V_MSG(FAILED, "SPIR-V reflection is not available in this build.");
}

bool RenderingShaderContainer::set_code_from_spirv(const String &p_shader_name,
                                                   Span<RDC::ShaderStageSPIRVData> p_spirv) {
    ReflectShader shader;
    // With the reflect_spirv defined here, which always returns FAILED, this returns false and
    // _set_code_from_spirv never runs.
    ERR_FAIL_COND_V(reflect_spirv(p_shader_name, p_spirv, shader) != OK, false);
    return _set_code_from_spirv(shader);
}

void RenderingShaderContainer::set_from_shader_reflection(const ReflectShader &p_reflection) {
    // Clearing first lets a second call replace the earlier content instead of appending to it.
    set_uniform_counts.clear();
    uniform_data.clear();
    specialization_data.clear();
    stage_list.clear();

    reflection_data.vertex_input_mask = p_reflection.vertex_input_mask;
    reflection_data.fragment_output_mask = p_reflection.fragment_output_mask;
    reflection_data.specialization_constants_count = p_reflection.specialization_constants.size();
    // The compute stage counts only when its bit is set in the stage mask. For example, a mask
    // holding only that bit makes is_compute 1.
    reflection_data.is_compute = (p_reflection.stages_bits & (1ULL << RDC::SHADER_STAGE_COMPUTE)) ? 1 : 0;
    reflection_data.has_multiview = p_reflection.has_multiview ? 1 : 0;
    reflection_data.has_dynamic_buffers = p_reflection.has_dynamic_buffers ? 1 : 0;
    for (int i = 0; i < 3; i++) {
        reflection_data.compute_local_size[i] = p_reflection.compute_local_size[i];
    }
    reflection_data.set_count = p_reflection.uniform_sets.size();
    reflection_data.push_constant_size = p_reflection.push_constant_size;
    reflection_data.push_constant_stages_mask = uint32_t(p_reflection.push_constant_stages);
    // shader_name has to be set before this call, because this length decides how many name bytes
    // to_bytes writes.
    reflection_data.shader_name_len = uint32_t(shader_name.length());

    // Uniforms from all sets go into one flat array, and each set's size is recorded separately.
    // For example, sets of 2, 0 and 3 uniforms give five records and counts [2, 0, 3].
    for (const LocalVector<ReflectUniform> &set : p_reflection.uniform_sets) {
        for (const ReflectUniform &uniform : set) {
            ReflectionBindingData binding;
            binding.type = uint32_t(uniform.type);
            binding.binding = uniform.binding;
            binding.stages = uint32_t(uniform.stages);
            binding.length = uniform.length;
            binding.writable = uniform.writable ? 1 : 0;
            uniform_data.push_back(binding);
        }
        set_uniform_counts.push_back(set.size());
    }

    for (const ReflectSpecializationConstant &constant : p_reflection.specialization_constants) {
        ReflectionSpecializationData data;
        data.type = uint32_t(constant.type);
        data.constant_id = constant.constant_id;
        data.int_value = constant.int_value;
        data.stage_flags = uint32_t(constant.stages);
        specialization_data.push_back(data);
    }

    // Stages are listed in ascending bit order, whatever order produced the mask.
    for (uint32_t i = 0; i < RDC::SHADER_STAGE_MAX; i++) {
        if (p_reflection.stages_bits & (1ULL << i)) {
            stage_list.push_back(RDC::ShaderStage(i));
        }
    }
    reflection_data.stage_count = stage_list.size();

    _set_from_shader_reflection_post(p_reflection);
}

RenderingDeviceCommons::ShaderReflection RenderingShaderContainer::get_shader_reflection() const {
    RDC::ShaderReflection reflection;
    reflection.vertex_input_mask = reflection_data.vertex_input_mask;
    reflection.fragment_output_mask = reflection_data.fragment_output_mask;
    reflection.is_compute = reflection_data.is_compute != 0;
    reflection.has_multiview = reflection_data.has_multiview != 0;
    reflection.has_dynamic_buffers = reflection_data.has_dynamic_buffers != 0;
    for (int i = 0; i < 3; i++) {
        reflection.compute_local_size[i] = reflection_data.compute_local_size[i];
    }
    reflection.push_constant_size = reflection_data.push_constant_size;
    reflection.push_constant_stages = reflection_data.push_constant_stages_mask;

    // The counts in reflection_data must match the member arrays. This holds after
    // set_from_shader_reflection and after a successful from_bytes.
    reflection.uniform_sets.resize(reflection_data.set_count);
    uint32_t uniform_index = 0;
    for (uint32_t set = 0; set < reflection_data.set_count; set++) {
        Vector<RDC::ShaderUniform> &uniforms = reflection.uniform_sets.write[set];
        const uint32_t count = set_uniform_counts[set];
        uniforms.resize(count);
        for (uint32_t i = 0; i < count; i++) {
            // The running index walks the flat array in order. With counts [2, 0, 3], set 2 reads
            // records 2 to 4.
            const ReflectionBindingData &binding = uniform_data[uniform_index++];
            RDC::ShaderUniform &uniform = uniforms.write[i];
            uniform.type = RDC::UniformType(binding.type);
            uniform.writable = binding.writable != 0;
            uniform.binding = binding.binding;
            uniform.stages = binding.stages;
            uniform.length = binding.length;
        }
    }

    reflection.specialization_constants.resize(reflection_data.specialization_constants_count);
    for (uint32_t i = 0; i < reflection_data.specialization_constants_count; i++) {
        const ReflectionSpecializationData &data = specialization_data[i];
        RDC::ShaderSpecializationConstant &constant = reflection.specialization_constants.write[i];
        constant.type = RDC::PipelineSpecializationConstantType(data.type);
        constant.constant_id = data.constant_id;
        constant.int_value = data.int_value;
        constant.stages = data.stage_flags;
    }

    reflection.stage_list.resize(reflection_data.stage_count);
    for (uint32_t i = 0; i < reflection_data.stage_count; i++) {
        reflection.stage_list.write[i] = stage_list[i];
        // The stage mask is not stored, so it is rebuilt from the list here.
        reflection.stages_bits |= 1ULL << stage_list[i];
    }
    return reflection;
}

/* Binary form */

PackedByteArray RenderingShaderContainer::to_bytes() const {
    using rendering_shader_container_internal::align_up_4;

    // Size pass: the writer fills one zero-filled allocation of exactly this size.
    uint64_t total_size = sizeof(ContainerHeader) + _to_bytes_header_extra_data(nullptr);
    total_size += sizeof(ReflectionData) + _to_bytes_reflection_extra_data(nullptr);
    // The name section is padded to a multiple of 4, so a 5-byte name takes 8 bytes.
    total_size += align_up_4(reflection_data.shader_name_len);
    total_size += uint64_t(set_uniform_counts.size()) * sizeof(uint32_t);
    total_size += uint64_t(uniform_data.size()) * sizeof(ReflectionBindingData);
    total_size += uint64_t(specialization_data.size()) * sizeof(ReflectionSpecializationData);
    total_size += uint64_t(stage_list.size()) * sizeof(uint32_t);
    // Null pointers make the hooks report sizes only, one call for each record, in the same order
    // the writer uses.
    for (int i = 0; i < uniform_data.size(); i++) {
        total_size += _to_bytes_reflection_binding_uniform_extra_data(nullptr, i);
    }
    for (int i = 0; i < specialization_data.size(); i++) {
        total_size += _to_bytes_reflection_specialization_extra_data(nullptr, i);
    }
    for (int i = 0; i < shaders.size(); i++) {
        // Each stage's code is padded to 4 bytes, as in the writer. For example, a stage starting
        // at offset 100 with 10 code bytes ends at 100 + 16 + 10 = 126, which is padded to 128.
        total_size = align_up_4(total_size + sizeof(ShaderHeader) + shaders[i].code_compressed_bytes.size());
        total_size += _to_bytes_shader_extra_data(nullptr, i);
    }
    total_size += _to_bytes_footer_extra_data(nullptr);

    PackedByteArray bytes;
    bytes.resize(total_size);
    uint8_t *bytes_ptr = bytes.ptrw();
    // Zero-filling makes the padding and the unused bytes of each record predictable, so the same
    // content always gives the same bytes.
    memset(bytes_ptr, 0, total_size);

    uint64_t bytes_offset = 0;
    ContainerHeader container_header;
    // from_bytes checks these four values before it reads anything else from the header.
    container_header.magic_number = CONTAINER_MAGIC_NUMBER;
    container_header.version = CONTAINER_VERSION;
    container_header.format = _format();
    container_header.format_version = _format_version();
    container_header.shader_count = shaders.size();
    memcpy(bytes_ptr, &container_header, sizeof(ContainerHeader));
    bytes_offset += sizeof(ContainerHeader);
    bytes_offset += _to_bytes_header_extra_data(bytes_ptr + bytes_offset);

    // The record's trailing padding stays zero.
    memcpy(bytes_ptr + bytes_offset, &reflection_data, REFLECTION_DATA_USED_BYTES);
    // The offset moves past the whole 64-byte record even though only the used bytes were copied.
    bytes_offset += sizeof(ReflectionData);
    bytes_offset += _to_bytes_reflection_extra_data(bytes_ptr + bytes_offset);

    // The section follows the recorded length, as the size pass does, even when the name
    // itself is shorter (a read name stops at its first zero byte): the rest stays zero.
    if (reflection_data.shader_name_len > 0) {
        const uint32_t name_bytes = MIN(reflection_data.shader_name_len, uint32_t(shader_name.length()));
        if (name_bytes > 0) {
            memcpy(bytes_ptr + bytes_offset, shader_name.get_data(), name_bytes);
        }
        // Alignment is applied to the offset after the recorded length, which matches the reader's
        // step over the name.
        bytes_offset = align_up_4(bytes_offset + reflection_data.shader_name_len);
    }

    uint32_t uniform_index = 0;
    for (int set = 0; set < set_uniform_counts.size(); set++) {
        const uint32_t count = set_uniform_counts[set];
        // Each set's uniform count is written just before that set's records, so the reader can
        // size each set while it reads.
        memcpy(bytes_ptr + bytes_offset, &count, sizeof(uint32_t));
        bytes_offset += sizeof(uint32_t);
        for (uint32_t i = 0; i < count; i++) {
            memcpy(bytes_ptr + bytes_offset, &uniform_data[uniform_index], sizeof(ReflectionBindingData));
            bytes_offset += sizeof(ReflectionBindingData);
            bytes_offset += _to_bytes_reflection_binding_uniform_extra_data(bytes_ptr + bytes_offset, uniform_index);
            uniform_index++;
        }
    }

    for (int i = 0; i < specialization_data.size(); i++) {
        memcpy(bytes_ptr + bytes_offset, &specialization_data[i], sizeof(ReflectionSpecializationData));
        bytes_offset += sizeof(ReflectionSpecializationData);
        bytes_offset += _to_bytes_reflection_specialization_extra_data(bytes_ptr + bytes_offset, i);
    }

    if (!stage_list.is_empty()) {
        // Stages are written as raw 32-bit values, which from_bytes bounds-checks against
        // SHADER_STAGE_MAX.
        memcpy(bytes_ptr + bytes_offset, stage_list.ptr(), stage_list.size() * sizeof(uint32_t));
        bytes_offset += stage_list.size() * sizeof(uint32_t);
    }

    for (int i = 0; i < shaders.size(); i++) {
        const StageCode &shader = shaders[i];
        ShaderHeader header;
        header.shader_stage = uint32_t(shader.shader_stage);
        // The code size is stored as 32 bits, so it has to fit in uint32_t to be read back
        // correctly.
        header.code_compressed_size = uint32_t(shader.code_compressed_bytes.size());
        header.code_compression_flags = shader.code_compression_flags;
        header.code_decompressed_size = shader.code_decompressed_size;
        memcpy(bytes_ptr + bytes_offset, &header, sizeof(ShaderHeader));
        bytes_offset += sizeof(ShaderHeader);
        if (header.code_compressed_size > 0) {
            memcpy(bytes_ptr + bytes_offset, shader.code_compressed_bytes.ptr(), header.code_compressed_size);
        }
        bytes_offset = align_up_4(bytes_offset + header.code_compressed_size);
        bytes_offset += _to_bytes_shader_extra_data(bytes_ptr + bytes_offset, i);
    }

    bytes_offset += _to_bytes_footer_extra_data(bytes_ptr + bytes_offset);

    // The offset reached must equal the size pass total, which catches any hook whose null-pointer
    // size differs from what it wrote.
    ERR_FAIL_COND_V_MSG(bytes_offset != total_size, PackedByteArray(),
                        "Amount of bytes written does not match the amount of bytes reserved for the container.");
    return bytes;
}

bool RenderingShaderContainer::from_bytes(const PackedByteArray &p_bytes) {
    using rendering_shader_container_internal::align_up_4;

    const uint64_t max_size = p_bytes.size();
    const uint8_t *bytes_ptr = p_bytes.ptr();
    uint64_t bytes_offset = 0;

    // Every section is bounds-checked before it is copied, using signed sizes so the sums compare
    // without wrapping.
    ERR_FAIL_COND_V_MSG(int64_t(bytes_offset + sizeof(ContainerHeader)) > p_bytes.size(), false,
                        "Not enough bytes for a container header in shader container.");
    ContainerHeader container_header;
    memcpy(&container_header, bytes_ptr, sizeof(ContainerHeader));
    bytes_offset += sizeof(ContainerHeader);
    bytes_offset += _from_bytes_header_extra_data(bytes_ptr + bytes_offset);

    ERR_FAIL_COND_V_MSG(container_header.magic_number != CONTAINER_MAGIC_NUMBER, false,
                        "Incorrect magic number in shader container.");
    // Older container and format versions are accepted and newer ones are refused, but the format
    // itself has to match exactly.
    ERR_FAIL_COND_V_MSG(container_header.version > CONTAINER_VERSION, false,
                        "Unsupported version in shader container.");
    ERR_FAIL_COND_V_MSG(container_header.format != _format(), false, "Incorrect format in shader container.");
    ERR_FAIL_COND_V_MSG(container_header.format_version > _format_version(), false,
                        "Unsupported format version in shader container.");

    // Counts come from the file: every array below grows only as its records are read, so
    // a forged count cannot make us allocate more than the bytes that are really there.
    shaders.clear();

    ERR_FAIL_COND_V_MSG(int64_t(bytes_offset + sizeof(ReflectionData)) > p_bytes.size(), false,
                        "Not enough bytes for reflection data in shader container.");
    // Only the used bytes are read, matching what to_bytes wrote, and the offset still skips the
    // whole record.
    memcpy(static_cast<void *>(&reflection_data), bytes_ptr + bytes_offset, REFLECTION_DATA_USED_BYTES);
    bytes_offset += sizeof(ReflectionData);
    bytes_offset += _from_bytes_reflection_extra_data(bytes_ptr + bytes_offset);

    ERR_FAIL_COND_V_MSG(int64_t(bytes_offset + reflection_data.shader_name_len) > p_bytes.size(), false,
                        "Not enough bytes for shader name in shader container.");
    if (reflection_data.shader_name_len > 0) {
        // The name is decoded as UTF-8 over exactly the recorded length and then stored again as
        // UTF-8.
        const String name = String::utf8(reinterpret_cast<const char *>(bytes_ptr + bytes_offset),
                                         int(reflection_data.shader_name_len));
        shader_name = name.utf8();
        bytes_offset = align_up_4(bytes_offset + reflection_data.shader_name_len);
    } else {
        shader_name = CharString();
    }

    set_uniform_counts.clear();
    uniform_data.clear();
    // Each set needs at least 4 bytes for its count, so the reservation is capped by the bytes
    // left divided by 4. For example, a claimed million sets with 40 bytes left reserves 10. The
    // inner MIN keeps the subtraction from wrapping when name alignment has moved the offset up to
    // 3 bytes past the end.
    set_uniform_counts.reserve(MIN(uint64_t(reflection_data.set_count), (max_size - MIN(bytes_offset, max_size)) / 4));
    for (uint32_t set = 0; set < reflection_data.set_count; set++) {
        ERR_FAIL_COND_V_MSG(int64_t(bytes_offset + sizeof(uint32_t)) > p_bytes.size(), false,
                            "Not enough bytes for uniform set count in shader container.");
        uint32_t uniform_count = 0;
        memcpy(&uniform_count, bytes_ptr + bytes_offset, sizeof(uint32_t));
        set_uniform_counts.push_back(uniform_count);
        bytes_offset += sizeof(uint32_t);
        bytes_offset += _from_bytes_reflection_binding_uniform_extra_data_start(bytes_ptr + bytes_offset);

        for (uint32_t i = 0; i < uniform_count; i++) {
            ERR_FAIL_COND_V_MSG(int64_t(bytes_offset + sizeof(ReflectionBindingData)) > p_bytes.size(), false,
                                "Not enough bytes for uniform in shader container.");
            ReflectionBindingData binding;
            memcpy(&binding, bytes_ptr + bytes_offset, sizeof(ReflectionBindingData));
            // Types, kinds and stages are read back as enumerations: values outside them are refused here.
            ERR_FAIL_COND_V_MSG(binding.type >= uint32_t(RDC::UNIFORM_TYPE_MAX), false,
                                "Invalid uniform type in shader container.");
            // Uniforms are numbered across all sets, so the index given to the hook matches the
            // one to_bytes passed for the same record.
            const uint32_t uniform_index = uniform_data.size();
            uniform_data.push_back(binding);
            bytes_offset += sizeof(ReflectionBindingData);
            bytes_offset += _from_bytes_reflection_binding_uniform_extra_data(bytes_ptr + bytes_offset, uniform_index);
        }
    }

    specialization_data.clear();
    bytes_offset += _from_bytes_reflection_specialization_extra_data_start(bytes_ptr + bytes_offset);
    for (uint32_t i = 0; i < reflection_data.specialization_constants_count; i++) {
        ERR_FAIL_COND_V_MSG(int64_t(bytes_offset + sizeof(ReflectionSpecializationData)) > p_bytes.size(), false,
                            "Not enough bytes for specialization in shader container.");
        ReflectionSpecializationData data;
        memcpy(&data, bytes_ptr + bytes_offset, sizeof(ReflectionSpecializationData));
        // PIPELINE_SPECIALIZATION_CONSTANT_TYPE_FLOAT is the highest type accepted here.
        ERR_FAIL_COND_V_MSG(data.type > uint32_t(RDC::PIPELINE_SPECIALIZATION_CONSTANT_TYPE_FLOAT), false,
                            "Invalid specialization constant type in shader container.");
        specialization_data.push_back(data);
        bytes_offset += sizeof(ReflectionSpecializationData);
        bytes_offset += _from_bytes_reflection_specialization_extra_data(bytes_ptr + bytes_offset, i);
    }

    const uint32_t stage_count = reflection_data.stage_count;
    if (stage_count > 0) {
        bytes_offset += _from_bytes_shader_extra_data_start(bytes_ptr + bytes_offset);
        // A single check covers the whole stage list, which is why the loop below reads without
        // checking again.
        ERR_FAIL_COND_V_MSG(int64_t(bytes_offset + stage_count * sizeof(RDC::ShaderStage)) > p_bytes.size(), false,
                            "Not enough bytes for stages in shader container.");
    }
    stage_list.clear();
    stage_list.reserve(stage_count);
    for (uint32_t i = 0; i < stage_count; i++) {
        uint32_t stage = 0;
        memcpy(&stage, bytes_ptr + bytes_offset, sizeof(uint32_t));
        ERR_FAIL_COND_V_MSG(stage >= uint32_t(RDC::SHADER_STAGE_MAX), false, "Invalid stage in shader container.");
        stage_list.push_back(RDC::ShaderStage(stage));
        bytes_offset += sizeof(uint32_t);
    }

    // The number of code blocks comes from the container header and is separate from the
    // reflection's stage_count.
    for (uint32_t i = 0; i < container_header.shader_count; i++) {
        ERR_FAIL_COND_V_MSG(int64_t(bytes_offset + sizeof(ShaderHeader)) > p_bytes.size(), false,
                            "Not enough bytes for shader header in shader container.");
        ShaderHeader header;
        memcpy(&header, bytes_ptr + bytes_offset, sizeof(ShaderHeader));
        bytes_offset += sizeof(ShaderHeader);

        // The size is checked against the bytes left before resize, so a forged size cannot cause
        // an allocation larger than the input.
        ERR_FAIL_COND_V_MSG(int64_t(bytes_offset + header.code_compressed_size) > p_bytes.size(), false,
                            "Not enough bytes for a shader in shader container.");
        ERR_FAIL_COND_V_MSG(header.shader_stage >= uint32_t(RDC::SHADER_STAGE_MAX), false,
                            "Invalid stage in shader container.");
        StageCode shader;
        shader.shader_stage = RDC::ShaderStage(header.shader_stage);
        shader.code_compression_flags = header.code_compression_flags;
        shader.code_decompressed_size = header.code_decompressed_size;
        shader.code_compressed_bytes.resize(header.code_compressed_size);
        if (header.code_compressed_size > 0) {
            memcpy(shader.code_compressed_bytes.ptrw(), bytes_ptr + bytes_offset, header.code_compressed_size);
        }
        shaders.push_back(shader);
        bytes_offset = align_up_4(bytes_offset + header.code_compressed_size);
        bytes_offset += _from_bytes_shader_extra_data(bytes_ptr + bytes_offset, i);
    }

    bytes_offset += _from_bytes_footer_extra_data(bytes_ptr + bytes_offset);

    // The input has to be used up exactly, so trailing bytes make the read fail.
    ERR_FAIL_COND_V_MSG(bytes_offset != (uint64_t)p_bytes.size(), false,
                        "Amount of bytes in the container does not match the amount of bytes read.");
    return true;
}

/* Stage code compression */

bool RenderingShaderContainer::compress_code(const uint8_t *p_decompressed_bytes, uint32_t p_decompressed_size,
                                             uint8_t *p_compressed_bytes, uint32_t *r_compressed_size,
                                             uint32_t *r_compressed_flags) const {
    DEV_ASSERT(p_decompressed_bytes != nullptr);
    DEV_ASSERT(p_compressed_bytes != nullptr);
    DEV_ASSERT(r_compressed_size != nullptr);
    DEV_ASSERT(r_compressed_flags != nullptr);

    *r_compressed_flags = 0;

    // The buffer is sized for zstd's worst case, because the compressed output can be larger than
    // the input.
    PackedByteArray zstd_bytes;
    const int64_t zstd_max_bytes =
        Compression::get_max_compressed_buffer_size(p_decompressed_size, Compression::MODE_ZSTD);
    zstd_bytes.resize(zstd_max_bytes);
    const int64_t zstd_size =
        Compression::compress(zstd_bytes.ptrw(), p_decompressed_bytes, p_decompressed_size, Compression::MODE_ZSTD);
    // zstd is used only when it is strictly smaller. The fallback copies the input, so
    // p_compressed_bytes must hold at least p_decompressed_size bytes.
    if (zstd_size > 0 && uint32_t(zstd_size) < p_decompressed_size) {
        memcpy(p_compressed_bytes, zstd_bytes.ptr(), zstd_size);
        *r_compressed_size = uint32_t(zstd_size);
        *r_compressed_flags |= CODE_FLAG_ZSTD;
    } else {
        memcpy(p_compressed_bytes, p_decompressed_bytes, p_decompressed_size);
        *r_compressed_size = p_decompressed_size;
    }
    return true;
}

bool RenderingShaderContainer::decompress_code(const uint8_t *p_compressed_bytes, uint32_t p_compressed_size,
                                               uint32_t p_compressed_flags, uint8_t *p_decompressed_bytes,
                                               uint32_t p_decompressed_size) const {
    DEV_ASSERT(p_compressed_bytes != nullptr);
    DEV_ASSERT(p_decompressed_bytes != nullptr);

    // The flag written by compress_code picks the path, and without it the bytes are treated as
    // raw code.
    if (p_compressed_flags & CODE_FLAG_ZSTD) {
        const int64_t size = Compression::decompress(p_decompressed_bytes, p_decompressed_size, p_compressed_bytes,
                                                     p_compressed_size, Compression::MODE_ZSTD);
        // Zero or a negative size from the decompressor is treated as malformed input.
        if (size <= 0) {
            ERR_FAIL_V_MSG(false, "Malformed zstd input for decompressing shader code.");
        }
        return true;
    }
    // The raw copy never goes past either buffer. For example, 12 stored bytes with a declared
    // size of 8 copies 8.
    memcpy(p_decompressed_bytes, p_compressed_bytes, MIN(p_compressed_size, p_decompressed_size));
    return true;
}
