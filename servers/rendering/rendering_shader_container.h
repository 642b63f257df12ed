#pragma once

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/templates/span.h"
#include "core/templates/vector.h"
#include "servers/rendering/rendering_device_commons.h"

// One compiled shader in a form that does not depend on the graphics back end: the
// reflection the device needs to create it, its name and the code each stage stores.
// Back ends derive their own class, supply the stored code and may add bytes of their
// own at fixed places of the binary form through the extra-data hooks.
class RenderingShaderContainer : public RefCounted {
    ZYCLASS(RenderingShaderContainer, RefCounted);

public:
    using RDC = RenderingDeviceCommons;

    // "ZRSC" as a little-endian word.
    static const uint32_t CONTAINER_MAGIC_NUMBER = 0x4353525A;
    static const uint32_t CONTAINER_VERSION = 2;

    enum CodeFlags : uint32_t {
        CODE_FLAG_ZSTD = 0x1,
        // Bits 16 and up belong to the back ends.
    };

    // The working reflection of one set of stages, alive only during set_code_from_spirv.
    struct ReflectShaderStage {
        Vector<uint8_t> _spirv_data; // Shared with the caller's array, never copied.
        RDC::ShaderStage shader_stage = RDC::SHADER_STAGE_MAX;

        Span<uint32_t> spirv() const {
            if (_spirv_data.is_empty()) {
                return Span<uint32_t>();
            }
            return Span<uint32_t>(reinterpret_cast<const uint32_t *>(_spirv_data.ptr()), _spirv_data.size() / 4);
        }
    };

    struct ReflectUniform {
        uint64_t stages = 0;
        RDC::UniformType type = RDC::UNIFORM_TYPE_MAX;
        uint32_t binding = 0;
        RDC::DataFormat image_format = RDC::DATA_FORMAT_MAX;
        uint32_t length = 0;
        bool writable = false;
    };

    struct ReflectSpecializationConstant {
        uint64_t stages = 0;
        RDC::PipelineSpecializationConstantType type = RDC::PIPELINE_SPECIALIZATION_CONSTANT_TYPE_BOOL;
        uint32_t constant_id = 0;
        uint32_t int_value = 0; // The default's 32 bits: bool as 0/1, int as is, float as its bits.
    };

    struct ReflectShader {
        uint64_t vertex_input_mask = 0;
        uint32_t fragment_output_mask = 0;
        uint32_t compute_local_size[3] = {};
        uint32_t push_constant_size = 0;
        bool has_multiview = false;
        bool has_dynamic_buffers = false;
        LocalVector<ReflectShaderStage> shader_stages;
        LocalVector<LocalVector<ReflectUniform>> uniform_sets;               // Index = set number.
        LocalVector<ReflectSpecializationConstant> specialization_constants; // In constant_id order.
        uint64_t stages_bits = 0;
        uint64_t push_constant_stages = 0;
    };

    // The records below are also the byte layout of the binary form (little-endian).
    struct ContainerHeader {
        uint32_t magic_number = 0;
        uint32_t version = 0;
        uint32_t format = 0;
        uint32_t format_version = 0;
        uint32_t shader_count = 0;
    };

    struct ReflectionData {
        uint64_t vertex_input_mask = 0;
        uint32_t fragment_output_mask = 0;
        uint32_t specialization_constants_count = 0;
        uint32_t is_compute = 0;
        uint32_t has_multiview = 0;
        uint32_t has_dynamic_buffers = 0;
        uint32_t compute_local_size[3] = {};
        uint32_t set_count = 0;
        uint32_t push_constant_size = 0;
        uint32_t push_constant_stages_mask = 0;
        uint32_t stage_count = 0;
        uint32_t shader_name_len = 0;
        // Four bytes of padding follow in the file; they are written as zero and never read.
    };
    static constexpr uint32_t REFLECTION_DATA_USED_BYTES = 60;

    struct ReflectionBindingData {
        uint32_t type = 0;
        uint32_t binding = 0;
        uint32_t stages = 0;
        uint32_t length = 0;
        uint32_t writable = 0;
    };

    struct ReflectionSpecializationData {
        uint32_t type = 0;
        uint32_t constant_id = 0;
        uint32_t int_value = 0;
        uint32_t stage_flags = 0;
    };

    struct ShaderHeader {
        uint32_t shader_stage = 0;
        uint32_t code_compressed_size = 0;
        uint32_t code_compression_flags = 0;
        uint32_t code_decompressed_size = 0;
    };

    struct StageCode {
        RDC::ShaderStage shader_stage = RDC::SHADER_STAGE_MAX;
        PackedByteArray code_compressed_bytes;
        uint32_t code_compression_flags = 0;
        uint32_t code_decompressed_size = 0; // 0 when the bytes are the back end's code as is.
    };

    ReflectionData reflection_data;
    Vector<uint32_t> set_uniform_counts;        // One entry per set, empty sets included.
    Vector<ReflectionBindingData> uniform_data; // All sets concatenated in set order.
    Vector<ReflectionSpecializationData> specialization_data;
    Vector<RDC::ShaderStage> stage_list;
    CharString shader_name;
    Vector<StageCode> shaders;

protected:
    // The back end's format identifier and version, written to and checked in the header.
    virtual uint32_t _format() const = 0;
    virtual uint32_t _format_version() const = 0;

    // Extra-data hooks: each returns the number of bytes it read or wrote; the writing
    // hooks are given null when only the size is asked. Sizes must be whole 4-byte words.
    virtual uint32_t _from_bytes_header_extra_data(const uint8_t *p_bytes);
    virtual uint32_t _from_bytes_reflection_extra_data(const uint8_t *p_bytes);
    virtual uint32_t _from_bytes_reflection_binding_uniform_extra_data_start(const uint8_t *p_bytes);
    virtual uint32_t _from_bytes_reflection_binding_uniform_extra_data(const uint8_t *p_bytes, uint32_t p_index);
    virtual uint32_t _from_bytes_reflection_specialization_extra_data_start(const uint8_t *p_bytes);
    virtual uint32_t _from_bytes_reflection_specialization_extra_data(const uint8_t *p_bytes, uint32_t p_index);
    virtual uint32_t _from_bytes_shader_extra_data_start(const uint8_t *p_bytes);
    virtual uint32_t _from_bytes_shader_extra_data(const uint8_t *p_bytes, uint32_t p_index);
    virtual uint32_t _from_bytes_footer_extra_data(const uint8_t *p_bytes);
    virtual uint32_t _to_bytes_header_extra_data(uint8_t *p_bytes) const;
    virtual uint32_t _to_bytes_reflection_extra_data(uint8_t *p_bytes) const;
    virtual uint32_t _to_bytes_reflection_binding_uniform_extra_data(uint8_t *p_bytes, uint32_t p_index) const;
    virtual uint32_t _to_bytes_reflection_specialization_extra_data(uint8_t *p_bytes, uint32_t p_index) const;
    virtual uint32_t _to_bytes_shader_extra_data(uint8_t *p_bytes, uint32_t p_index) const;
    virtual uint32_t _to_bytes_footer_extra_data(uint8_t *p_bytes) const;
    virtual void _set_from_shader_reflection_post(const ReflectShader &p_reflection);
    // Turns each reflected stage's SPIR-V into the back end's stored code in `shaders`.
    virtual bool _set_code_from_spirv(const ReflectShader &p_reflection) = 0;

public:
    // Reads the stages' SPIR-V into p_shader and stores the result in the container. The
    // SPIR-V reflection library provides it; without it the base reports and fails.
    virtual Error reflect_spirv(const String &p_shader_name, Span<RDC::ShaderStageSPIRVData> p_spirv,
                                ReflectShader &r_shader);

    bool set_code_from_spirv(const String &p_shader_name, Span<RDC::ShaderStageSPIRVData> p_spirv);
    void set_from_shader_reflection(const ReflectShader &p_reflection);
    RDC::ShaderReflection get_shader_reflection() const;

    PackedByteArray to_bytes() const;
    bool from_bytes(const PackedByteArray &p_bytes);

    bool compress_code(const uint8_t *p_decompressed_bytes, uint32_t p_decompressed_size, uint8_t *p_compressed_bytes,
                       uint32_t *r_compressed_size, uint32_t *r_compressed_flags) const;
    bool decompress_code(const uint8_t *p_compressed_bytes, uint32_t p_compressed_size, uint32_t p_compressed_flags,
                         uint8_t *p_decompressed_bytes, uint32_t p_decompressed_size) const;

    RenderingShaderContainer() = default;
    virtual ~RenderingShaderContainer() = default;
};

// A back end's factory of shader containers.
class RenderingShaderContainerFormat {
public:
    virtual Ref<RenderingShaderContainer> create_container() const = 0;
    virtual ~RenderingShaderContainerFormat() = default;
};
