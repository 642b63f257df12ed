/*
 * A rendering server double that keeps what it is given: meshes with their surfaces and blend
 * shape counts, the images passed to texture creation and the material set on each surface. Data
 * written through the surface code can therefore be read back through it. Each override first
 * calls the RenderingServerDouble version and then updates its own state. SurfaceTest wraps this
 * server with helpers that build surfaces from arrays and read raw bytes back out.
 */
#pragma once

#include "rendering_server_fixture.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

// A recording server that keeps the meshes and surfaces it is given, so that what goes in through
// the surface code can be read back through it.
class SurfaceServer : public RenderingServerDouble {
public:
    struct Mesh {
        Vector<SurfaceData> surfaces;
        int blend_shape_count = 0;
    };
    std::map<uint64_t, Mesh> meshes;
    // Shared by both mesh creation paths and never reset, so mesh ids run 1, 2, 3 across one
    // server.
    uint64_t next_id = 1;

    // Mutable so that const methods could lock it; only texture_2d_create takes it, and it guards
    // only texture_images.
    mutable std::mutex texture_mutex;
    std::vector<Ref<Image>> texture_images;
    std::vector<std::pair<RID, RID>> surface_materials;

    RID mesh_create() override {
        RenderingServerDouble::mesh_create();
        const RID mesh = RID::from_uint64(next_id++);
        // operator[] inserts an empty Mesh, so the new id is known with zero surfaces and a blend
        // shape count of 0.
        meshes[mesh.get_id()];
        return mesh;
    }
    RID mesh_create_from_surfaces(const Vector<SurfaceData> &p_surfaces, int p_blend_shape_count) override {
        RenderingServerDouble::mesh_create_from_surfaces(p_surfaces, p_blend_shape_count);
        const RID mesh = RID::from_uint64(next_id++);
        meshes[mesh.get_id()] = {p_surfaces, p_blend_shape_count};
        return mesh;
    }
    void mesh_set_blend_shape_count(RID p_mesh, int p_count) override {
        RenderingServerDouble::mesh_set_blend_shape_count(p_mesh, p_count);
        meshes[p_mesh.get_id()].blend_shape_count = p_count;
    }
    int mesh_get_blend_shape_count(RID p_mesh) const override {
        // The base call's result is dropped; the count comes from the map, 0 for an id never seen.
        RenderingServerDouble::mesh_get_blend_shape_count(p_mesh);
        const auto it = meshes.find(p_mesh.get_id());
        return it == meshes.end() ? 0 : it->second.blend_shape_count;
    }
    void mesh_add_surface(RID p_mesh, const SurfaceData &p_surface) override {
        RenderingServerDouble::mesh_add_surface(p_mesh, p_surface);
        meshes[p_mesh.get_id()].surfaces.push_back(p_surface);
    }
    SurfaceData mesh_get_surface(RID p_mesh, int p_surface) const override {
        RenderingServerDouble::mesh_get_surface(p_mesh, p_surface);
        const auto it = meshes.find(p_mesh.get_id());
        // An unknown mesh or an index outside 0 to count-1 yields a default SurfaceData.
        if (it == meshes.end() || p_surface < 0 || p_surface >= it->second.surfaces.size()) {
            return SurfaceData();
        }
        return it->second.surfaces[p_surface];
    }
    void mesh_surface_set_material(RID p_mesh, int p_surface, RID p_material) override {
        RenderingServerDouble::mesh_surface_set_material(p_mesh, p_surface, p_material);
        surface_materials.emplace_back(p_mesh, p_material);
    }
    RID texture_2d_create(const Ref<Image> &p_image) override {
        RenderingServerDouble::texture_2d_create(p_image);
        std::lock_guard<std::mutex> lock(texture_mutex);
        texture_images.push_back(p_image);
        // The id is taken under the lock from the new size: the first image gets 1001, the second
        // 1002.
        return RID::from_uint64(1000 + texture_images.size());
    }

    // The only surface of a mesh, or an empty record.
    SurfaceData only_surface(RID p_mesh) const {
        const auto it = meshes.find(p_mesh.get_id());
        if (it == meshes.end() || it->second.surfaces.size() != 1) {
            return SurfaceData();
        }
        return it->second.surfaces[0];
    }
};

class SurfaceTest : public RenderingServerFixture<SurfaceServer> {
protected:
    // Sized to ARRAY_MAX, with every slot left as a null Variant unless listed; a repeated index
    // keeps the last value given.
    static Array array_list(std::initializer_list<std::pair<int, Variant>> p_entries) {
        Array arrays;
        arrays.resize(RenderingServer::ARRAY_MAX);
        for (const auto &entry : p_entries) {
            arrays[entry.first] = entry.second;
        }
        return arrays;
    }

    // A record that a failed call must leave alone.
    static RenderingServer::SurfaceData sentinel_record() {
        RenderingServer::SurfaceData sd;
        sd.vertex_count = 77;
        sd.vertex_data = Vector<uint8_t>({1, 2, 3});
        return sd;
    }

    // Forwards to mesh_create_surface_data_from_arrays, which takes the primitive first and the
    // flags last; the defaults are triangles, no flags, no blend shapes and no LODs.
    Error create(RenderingServer::SurfaceData &r_sd, const Array &p_arrays, uint64_t p_flags = 0,
                 const Array &p_blend_shapes = Array(), const Dictionary &p_lods = Dictionary(),
                 RenderingServer::PrimitiveType p_primitive = RenderingServer::PRIMITIVE_TRIANGLES) {
        return server->mesh_create_surface_data_from_arrays(&r_sd, p_primitive, p_arrays, p_blend_shapes, p_lods,
                                                            p_flags);
    }

    template <typename T>
    static T read_at(const Vector<uint8_t> &p_bytes, int64_t p_offset) {
        T value{};
        // Reading past the end records a test failure and returns the zero-initialised value: with
        // 8 bytes, a uint16_t at offset 6 is read but one at offset 7 is not.
        EXPECT_LE(p_offset + int64_t(sizeof(T)), p_bytes.size());
        if (p_offset + int64_t(sizeof(T)) <= p_bytes.size()) {
            memcpy(&value, p_bytes.ptr() + p_offset, sizeof(T));
        }
        return value;
    }

    static std::vector<uint16_t> u16s(const Vector<uint8_t> &p_bytes, int64_t p_offset, int p_count) {
        std::vector<uint16_t> values;
        for (int i = 0; i < p_count; i++) {
            values.push_back(read_at<uint16_t>(p_bytes, p_offset + i * 2));
        }
        return values;
    }

    // Copies the values in host byte order, so bytes_of<uint16_t>({1, 2}) gives 4 bytes that u16s
    // reads back as 1 and 2.
    template <typename T>
    static Vector<uint8_t> bytes_of(std::initializer_list<T> p_values) {
        Vector<uint8_t> bytes;
        bytes.resize(int64_t(p_values.size() * sizeof(T)));
        memcpy(bytes.ptrw(), p_values.begin(), p_values.size() * sizeof(T));
        return bytes;
    }
};
