// Builds a packed mesh surface from arbitrary bytes (the format word, the counts, the four streams,
// blend-shape data and levels of detail) as a mesh file or a script dictionary could hand it over,
// then runs the format upgrade, the unpacking and the dictionary conversion on it. Nothing may
// read past a stream: a record that does not hold what its format and counts say must be refused.
// Decoded arrays must have the lengths their format gives.
#include "core/core_globals.h"
#include "core/register_core_types.h"
#include "servers/register_server_types.h"
#include "servers/rendering/rendering_server_double.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct FuzzSurfaceReader {
    const uint8_t *data;
    size_t size;

    template <typename T>
    T take() {
        T value{};
        const size_t n = size < sizeof(T) ? size : sizeof(T);
        memcpy(&value, data, n);
        data += n;
        size -= n;
        return value;
    }

    Vector<uint8_t> bytes(size_t p_count) {
        const size_t n = p_count < size ? p_count : size;
        Vector<uint8_t> out;
        out.resize(int64_t(n));
        if (n) {
            memcpy(out.ptrw(), data, n);
        }
        data += n;
        size -= n;
        return out;
    }
};

// Keeps the one surface it is given, so that the readers that go through a mesh see it.
class FuzzSurfaceServer : public RenderingServerDouble {
public:
    SurfaceData surface;
    int blend_shape_count = 0;

    SurfaceData mesh_get_surface(RID, int) const override { return surface; }
    int mesh_get_blend_shape_count(RID) const override { return blend_shape_count; }
};

FuzzSurfaceServer *fuzz_server = nullptr;

// Each decoded entry holds as many values as its format gives per vertex.
void check_decoded(const Array &p_arrays, uint64_t p_format, int p_vertex_count) {
    if (p_arrays.is_empty()) {
        return;
    }
    if (p_arrays.size() != RenderingServer::ARRAY_MAX) {
        abort();
    }
    const int bones = (p_format & RenderingServer::ARRAY_FLAG_USE_8_BONE_WEIGHTS) ? 8 : 4;
    for (int i = 0; i < RenderingServer::ARRAY_INDEX; i++) {
        const Variant &entry = p_arrays[i];
        if (entry.get_type() == Variant::NIL) {
            continue;
        }
        int64_t expected = p_vertex_count;
        if (i == RenderingServer::ARRAY_TANGENT) {
            expected *= 4;
        } else if (i == RenderingServer::ARRAY_BONES || i == RenderingServer::ARRAY_WEIGHTS) {
            expected *= bones;
        } else if (i >= RenderingServer::ARRAY_CUSTOM0 && i <= RenderingServer::ARRAY_CUSTOM3) {
            const uint32_t custom = uint32_t(p_format >> (RenderingServer::ARRAY_FORMAT_CUSTOM_BASE +
                                                          3 * (i - RenderingServer::ARRAY_CUSTOM0))) &
                                    7;
            expected *= custom <= 2 ? 4 : (custom == 3 ? 8 : custom - 3);
        }
        int64_t size = -1;
        const Variant::Type type = entry.get_type();
        if (type == Variant::PACKED_VECTOR2_ARRAY) {
            size = PackedVector2Array(entry).size();
        } else if (type == Variant::PACKED_VECTOR3_ARRAY) {
            size = PackedVector3Array(entry).size();
        } else if (type == Variant::PACKED_FLOAT32_ARRAY) {
            size = PackedFloat32Array(entry).size();
        } else if (type == Variant::PACKED_INT32_ARRAY) {
            size = PackedInt32Array(entry).size();
        } else if (type == Variant::PACKED_BYTE_ARRAY) {
            size = PackedByteArray(entry).size();
        } else if (type == Variant::PACKED_COLOR_ARRAY) {
            size = PackedColorArray(entry).size();
        }
        if (size != expected) {
            abort();
        }
    }
}

Dictionary fuzz_surface_dictionary(const RenderingServer::SurfaceData &p_sd, uint8_t p_keys) {
    Dictionary d;
    if (!(p_keys & 1)) {
        d["primitive"] = int(p_sd.primitive);
    }
    d["format"] = p_sd.format;
    d["vertex_data"] = p_sd.vertex_data;
    d["attribute_data"] = p_sd.attribute_data;
    d["skin_data"] = p_sd.skin_data;
    if (!(p_keys & 2)) {
        d["vertex_count"] = p_sd.vertex_count;
    }
    if (!(p_keys & 4)) {
        d["index_data"] = p_sd.index_data;
    }
    if (!(p_keys & 8)) {
        d["index_count"] = p_sd.index_count;
    }
    d["aabb"] = p_sd.aabb;
    d["uv_scale"] = p_sd.uv_scale;
    d["blend_shape_data"] = p_sd.blend_shape_data;
    if (p_keys & 16) {
        Array lods;
        for (const RenderingServer::SurfaceData::LOD &lod : p_sd.lods) {
            Dictionary ld;
            ld["edge_length"] = lod.edge_length;
            if (!(p_keys & 32)) {
                ld["index_data"] = lod.index_data;
            }
            lods.push_back(ld);
        }
        d["lods"] = lods;
    }
    if (p_keys & 64) {
        d["bone_aabbs"] = Array({AABB(), Variant(3)});
    }
    return d;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    CoreGlobals::print_error_enabled = false;
    CoreGlobals::print_line_enabled = false;
    register_core_types();
    register_server_types();
    fuzz_server = memnew(FuzzSurfaceServer);
    fuzz_server->set_call_log_enabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    FuzzSurfaceReader in{p_data, p_size};
    RenderingServer::SurfaceData sd;

    // The format: mostly the bits that mean something, sometimes any 64 bits.
    const uint8_t mode = in.take<uint8_t>();
    uint64_t format = in.take<uint64_t>();
    if (!(mode & 1)) {
        format &= (uint64_t(1) << 30) - 1;
        format |= uint64_t((mode >> 1) & 3) << RenderingServer::ARRAY_FLAG_FORMAT_VERSION_SHIFT;
    }
    sd.format = format;
    sd.primitive = RenderingServer::PrimitiveType(in.take<uint8_t>() % 6);
    uint32_t vertex_count = in.take<uint32_t>();
    uint32_t index_count = in.take<uint32_t>();
    if (!(mode & 8)) {
        vertex_count %= 70;
        index_count %= 200;
    }
    sd.vertex_count = vertex_count;
    sd.index_count = index_count;
    const uint8_t keys = in.take<uint8_t>();
    const uint16_t lengths[5] = {in.take<uint16_t>(), in.take<uint16_t>(), in.take<uint16_t>(), in.take<uint16_t>(),
                                 in.take<uint16_t>()};
    sd.aabb = AABB(Vector3(in.take<float>(), 0, 0), Vector3(1, in.take<float>(), 1));
    sd.uv_scale = Vector4(in.take<float>(), in.take<float>(), 0, 0);
    sd.vertex_data = in.bytes(lengths[0]);
    sd.attribute_data = in.bytes(lengths[1]);
    sd.skin_data = in.bytes(lengths[2]);
    sd.index_data = in.bytes(lengths[3]);
    sd.blend_shape_data = in.bytes(lengths[4]);
    if (mode & 16) {
        RenderingServer::SurfaceData::LOD lod;
        lod.edge_length = 1.0f;
        lod.index_data = in.bytes(in.take<uint8_t>());
        sd.lods.push_back(lod);
    }
    fuzz_server->blend_shape_count = (mode >> 5) & 3;

    // Unpacking as stored, and after the upgrade.
    check_decoded(fuzz_server->mesh_create_arrays_from_surface_data(sd), sd.format, int(sd.vertex_count));
    RenderingServer::SurfaceData upgraded = sd;
    fuzz_server->fix_surface_compatibility(upgraded);
    const uint64_t version_field = uint64_t(255) << RenderingServer::ARRAY_FLAG_FORMAT_VERSION_SHIFT;
    if ((upgraded.format & version_field) == RenderingServer::ARRAY_FLAG_FORMAT_CURRENT_VERSION) {
        // An accepted upgrade keeps every length.
        if (upgraded.vertex_data.size() != sd.vertex_data.size() ||
            upgraded.blend_shape_data.size() != sd.blend_shape_data.size()) {
            abort();
        }
        check_decoded(fuzz_server->mesh_create_arrays_from_surface_data(upgraded), upgraded.format,
                      int(upgraded.vertex_count));
    } else if (upgraded.format != sd.format || upgraded.vertex_data != sd.vertex_data ||
               upgraded.blend_shape_data != sd.blend_shape_data) {
        abort(); // a refused record stays as it was
    }

    // Through the mesh: blend shapes and levels of detail.
    fuzz_server->surface = upgraded;
    const TypedArray<Array> shapes = fuzz_server->mesh_surface_get_blend_shape_arrays(RID(), 0);
    for (int i = 0; i < shapes.size(); i++) {
        check_decoded(shapes[i], upgraded.format & RenderingServer::ARRAY_FORMAT_BLEND_SHAPE_MASK,
                      int(upgraded.vertex_count));
    }
    fuzz_server->mesh_surface_get_lods(RID(), 0);

    // As a script dictionary: what is accepted decodes.
    const RenderingServer::SurfaceData from_dict = _dict_to_surf(fuzz_surface_dictionary(sd, keys));
    check_decoded(fuzz_server->mesh_create_arrays_from_surface_data(from_dict), from_dict.format,
                  int(from_dict.vertex_count));
    fuzz_server->surface = from_dict;
    fuzz_server->_mesh_get_surface(RID(), 0);
    return 0;
}
