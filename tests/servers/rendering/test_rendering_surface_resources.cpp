/*
 * Tests what the rendering server builds around surfaces: converting surface records to and from
 * dictionaries, and the checks a dictionary must pass to become a record. It also covers meshes
 * built from convex faces and planes, and the built-in test textures, cube and spheres.
 * full_record gives the dictionary tests a surface with every optional stream filled.
 * mesh_add_surface stores it, and _mesh_get_surface or a script call reads it back. only_surface
 * and mesh_create_arrays_from_surface_data turn stored surfaces back into arrays for checking.
 */
#include "surface_fixture.h"

#include <atomic>
#include <thread>

namespace {

using RS = RenderingServer;

// Builds an indexed, skinned, coloured surface of 4 vertices with one blend shape and one level of
// detail, so every optional dictionary key is present. The material is set afterwards, since the
// creation call takes no material argument.
RS::SurfaceData full_record(RS *p_server) {
    RS::SurfaceData sd;
    Array arrays;
    arrays.resize(RS::ARRAY_MAX);
    arrays[RS::ARRAY_VERTEX] = PackedVector3Array({Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)});
    arrays[RS::ARRAY_COLOR] = PackedColorArray({Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1), Color(1, 1, 1)});
    arrays[RS::ARRAY_BONES] = PackedInt32Array({0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    arrays[RS::ARRAY_WEIGHTS] = PackedFloat32Array({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    arrays[RS::ARRAY_INDEX] = PackedInt32Array({0, 1, 2, 0, 2, 3});
    // The blend shape keeps only slot 0, the positions, matching the blend-shape part of the
    // format; a colour in it would be refused.
    Array shape = arrays.duplicate();
    for (int i = 1; i < RS::ARRAY_MAX; i++) {
        shape[i] = Variant();
    }
    Dictionary lods;
    // Three indices, fewer than the surface's six, so the level is kept.
    lods[2.0] = PackedInt32Array({0, 1, 2});
    EXPECT_EQ(
        p_server->mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, arrays, Array({shape}), lods, 0),
        OK);
    sd.material = RID::from_uint64(4242);
    return sd;
}

} // namespace

// Round-trips a full record through the dictionary form, both directly and through script calls.
// Every field survives except mesh_to_skeleton_transform, which the dictionary does not carry and
// which comes back as identity.
TEST_F(SurfaceTest, SurfaceDictionariesRoundTrip) {
    RS::SurfaceData sd = full_record(server);
    sd.mesh_to_skeleton_transform = Transform3D(Basis(), Vector3(1, 2, 3));
    const RID mesh = server->mesh_create();
    server->mesh_add_surface(mesh, sd);

    const Dictionary d = call("mesh_get_surface", {mesh, 0});
    // The dictionary's key order is fixed; the loop compares the keys position by position.
    const char *keys[] = {"primitive",    "format",     "vertex_data",      "attribute_data", "skin_data",
                          "vertex_count", "index_data", "index_count",      "aabb",           "uv_scale",
                          "lods",         "bone_aabbs", "blend_shape_data", "material"};
    const LocalVector<Variant> key_list = d.get_key_list();
    ASSERT_EQ(key_list.size(), 14u);
    for (uint32_t i = 0; i < key_list.size(); i++) {
        EXPECT_EQ(String(key_list[i]), keys[i]) << i;
    }
    // The format travels as a Variant INT, which holds all 64 bits of the word.
    EXPECT_EQ(d["format"].get_type(), Variant::INT);
    EXPECT_EQ(uint64_t(d["format"]), sd.format);

    const RID copy = server->mesh_create();
    call("mesh_add_surface", {copy, d});
    const RS::SurfaceData back = server->only_surface(copy);
    EXPECT_EQ(back.primitive, sd.primitive);
    EXPECT_EQ(back.format, sd.format);
    EXPECT_EQ(back.vertex_data, sd.vertex_data);
    EXPECT_EQ(back.attribute_data, sd.attribute_data);
    EXPECT_EQ(back.skin_data, sd.skin_data);
    EXPECT_EQ(back.vertex_count, sd.vertex_count);
    EXPECT_EQ(back.index_data, sd.index_data);
    EXPECT_EQ(back.index_count, sd.index_count);
    EXPECT_EQ(back.aabb, sd.aabb);
    ASSERT_EQ(back.lods.size(), 1);
    EXPECT_EQ(back.lods[0].edge_length, 2.0f);
    EXPECT_EQ(back.lods[0].index_data, sd.lods[0].index_data);
    EXPECT_EQ(back.bone_aabbs, sd.bone_aabbs);
    EXPECT_EQ(back.blend_shape_data, sd.blend_shape_data);
    EXPECT_EQ(back.uv_scale, sd.uv_scale);
    EXPECT_EQ(back.material, sd.material);
    EXPECT_EQ(back.mesh_to_skeleton_transform, Transform3D());

    // From a script with only the list, the mesh gets no blend shapes.
    const Array surfaces = Array({d, d});
    // Passing only the surfaces list leaves blend_shape_count at 0, even though each surface
    // carries blend shape data.
    const RID made = call("mesh_create_from_surfaces", {surfaces});
    ASSERT_EQ(server->meshes[made.get_id()].surfaces.size(), 2);
    EXPECT_EQ(server->meshes[made.get_id()].blend_shape_count, 0);
    EXPECT_EQ(server->meshes[made.get_id()].surfaces[1].vertex_data, sd.vertex_data);
}

// Shows which keys of a surface dictionary are optional, and how reading one reacts to missing or
// partial keys.
TEST_F(SurfaceTest, SurfaceDictionariesOmitEmptyFieldsAndRefuseMissingKeys) {
    RS::SurfaceData plain;
    ASSERT_EQ(create(plain, array_list({{RS::ARRAY_VERTEX, PackedVector3Array({Vector3(), Vector3(1, 0, 0)})}})), OK);
    const RID mesh = server->mesh_create();
    server->mesh_add_surface(mesh, plain);
    // A positions-only surface writes none of the optional keys below.
    const Dictionary d = server->_mesh_get_surface(mesh, 0);
    for (const char *absent : {"attribute_data", "skin_data", "index_data", "index_count", "lods", "bone_aabbs",
                               "blend_shape_data", "material"}) {
        EXPECT_FALSE(d.has(absent)) << absent;
    }

    // An unknown surface gives the empty record's dictionary.
    const Dictionary empty = server->_mesh_get_surface(mesh, 5);
    // 5 equals PRIMITIVE_MAX, the empty record's primitive.
    EXPECT_EQ(int(empty["primitive"]), 5);
    EXPECT_EQ(uint64_t(empty["format"]), RS::ARRAY_FLAG_FORMAT_CURRENT_VERSION);
    EXPECT_EQ(int(empty["vertex_count"]), 0);

    // Removing any required key yields one report and a default record with no vertices.
    for (const char *required : {"primitive", "format", "vertex_data", "vertex_count", "aabb"}) {
        Dictionary missing = d.duplicate();
        missing.erase(required);
        ErrorCapture errors;
        const RS::SurfaceData sd = _dict_to_surf(missing);
        EXPECT_EQ(errors.single_error(), std::string("Condition \"!p_dictionary.has(\"") + required +
                                             "\")\" is true. Returning: RenderingServer::SurfaceData()");
        EXPECT_EQ(sd.vertex_count, 0u);
        EXPECT_TRUE(sd.vertex_data.is_empty());
    }

    // "index_count" without "index_data" is not read; "index_data" without "index_count" fails.
    Dictionary count_only = d.duplicate();
    count_only["index_count"] = 3;
    EXPECT_EQ(_dict_to_surf(count_only).index_count, 0u);
    Dictionary data_only = d.duplicate();
    data_only["index_data"] = PackedByteArray({0, 0, 1, 0});
    {
        ErrorCapture errors;
        EXPECT_EQ(_dict_to_surf(data_only).vertex_count, 0u);
        EXPECT_EQ(
            errors.single_error(),
            "Condition \"!p_dictionary.has(\"index_count\")\" is true. Returning: RenderingServer::SurfaceData()");
    }

    // A broken level is skipped; unknown keys are ignored.
    Dictionary with_lods = d.duplicate();
    Dictionary good_lod;
    good_lod["edge_length"] = 1.5;
    // Two bytes: one 16-bit index.
    good_lod["index_data"] = PackedByteArray({0, 0});
    Dictionary broken_lod;
    broken_lod["edge_length"] = 2.5;
    // The broken level sits between two good ones, so skipping it still leaves 2.
    with_lods["lods"] = Array({good_lod, broken_lod, good_lod});
    with_lods["mesh_to_skeleton_transform"] = Transform3D(Basis(), Vector3(5, 5, 5));
    {
        ErrorCapture errors;
        const RS::SurfaceData sd = _dict_to_surf(with_lods);
        EXPECT_EQ(sd.lods.size(), 2);
        EXPECT_EQ(errors.single_error(), "Condition \"!lod.has(\"index_data\")\" is true. Continuing.");
        // An extra mesh_to_skeleton_transform key is not read.
        EXPECT_EQ(sd.mesh_to_skeleton_transform, Transform3D());
    }
}

// A dictionary's streams must be as long as its format and counts say: the mesh storages read them
// as given.
TEST_F(SurfaceTest, SurfaceDictionariesRefuseShortStreams) {
    const RS::SurfaceData sd = full_record(server);
    const RID mesh = server->mesh_create();
    server->mesh_add_surface(mesh, sd);
    const Dictionary d = server->_mesh_get_surface(mesh, 0);
    // The untouched dictionary reads back with its 4 vertices, so each refusal below comes from
    // its one changed key.
    ASSERT_EQ(_dict_to_surf(d).vertex_count, 4u);

    struct Row {
        const char *key;
        Variant value;
    };
    // Each value leaves a stream shorter than the format and counts require. For example, 5
    // vertices need more position bytes than are stored, and adding UV2 to the format calls for
    // attribute bytes that were never written.
    const Row rows[] = {
        {"vertex_count", 5},
        {"vertex_data", PackedByteArray({1, 2, 3})},
        {"attribute_data", PackedByteArray()},
        {"skin_data", PackedByteArray({0})},
        {"index_count", 7},
        {"blend_shape_data", PackedByteArray({1})},
        {"format", int64_t(sd.format | RS::ARRAY_FORMAT_TEX_UV2)},
    };
    for (const Row &row : rows) {
        Dictionary bad = d.duplicate();
        bad[row.key] = row.value;
        ErrorCapture errors;
        const RS::SurfaceData refused = _dict_to_surf(bad);
        EXPECT_EQ(refused.vertex_count, 0u) << row.key;
        EXPECT_TRUE(refused.vertex_data.is_empty()) << row.key;
        // Exactly one report per bad key.
        EXPECT_EQ(errors.reports.size(), 1u) << row.key;
    }

    // The older layout is left to its upgrade.
    Dictionary old = d.duplicate();
    // With these bits cleared, the same mismatched count of 5 is accepted unchanged.
    old["format"] = int64_t(sd.format & ~(uint64_t(255) << 35));
    old["vertex_count"] = 5;
    EXPECT_EQ(_dict_to_surf(old).vertex_count, 5u);
}

// Faces are fanned from their first index into unindexed triangles, and each vertex takes its
// face's plane normal. A two-index face produces nothing. A face pointing past the vertex list is
// reported and skipped.
TEST_F(SurfaceTest, MeshesFromConvexGeometry) {
    Geometry3D::MeshData data;
    for (int i = 0; i < 6; i++) {
        data.vertices.push_back(Vector3(float(i), 0, 0));
    }
    Geometry3D::MeshData::Face quad;
    quad.plane = Plane(Vector3(0, 1, 0), 0);
    quad.indices = {0, 1, 2, 3};
    Geometry3D::MeshData::Face pentagon;
    pentagon.plane = Plane(Vector3(0, 0, 1), 0);
    pentagon.indices = {5, 4, 3, 2, 1};
    Geometry3D::MeshData::Face line;
    line.plane = Plane(Vector3(1, 0, 0), 0);
    line.indices = {0, 1};
    Geometry3D::MeshData::Face outside;
    outside.plane = Plane(Vector3(-1, 0, 0), 0);
    outside.indices = {0, 1, 6};
    data.faces = {quad, line, outside, pentagon};

    const RID mesh = server->mesh_create();
    ErrorCapture errors;
    server->mesh_add_surface_from_mesh_data(mesh, data);
    EXPECT_EQ(errors.reports.size(), 1u); // the face with an index past the vertex list
    const RS::SurfaceData sd = server->only_surface(mesh);
    EXPECT_EQ(sd.format & RS::ARRAY_FORMAT_INDEX, 0u);
    const Array arrays = server->mesh_create_arrays_from_surface_data(sd);
    const PackedVector3Array positions = arrays[RS::ARRAY_VERTEX];
    const PackedVector3Array normals = arrays[RS::ARRAY_NORMAL];
    // Quad 0,1,2,3 fans into (0,1,2) and (0,2,3); pentagon 5,4,3,2,1 fans into (5,4,3), (5,3,2)
    // and (5,2,1), for 6 + 9 = 15 vertices.
    const int expected_order[] = {0, 1, 2, 0, 2, 3, 5, 4, 3, 5, 3, 2, 5, 2, 1};
    ASSERT_EQ(positions.size(), 15);
    for (int i = 0; i < 15; i++) {
        EXPECT_EQ(positions[i], Vector3(float(expected_order[i]), 0, 0)) << i;
        // The first 6 vertices come from the quad, with plane normal (0, 1, 0); the rest come from
        // the pentagon.
        EXPECT_NEAR(normals[i].dot(i < 6 ? Vector3(0, 1, 0) : Vector3(0, 0, 1)), 1.0f, 0.0005f) << i;
    }

    // A box of six planes gives six quads: 36 vertices.
    const RID box = server->mesh_create();
    server->mesh_add_surface_from_planes(box, Geometry3D::build_box_planes(Vector3(1, 2, 3)));
    // 6 quads x 2 triangles x 3 vertices = 36.
    EXPECT_EQ(server->only_surface(box).vertex_count, 36u);

    // Nothing to draw: no surface.
    const RID nothing = server->mesh_create();
    ErrorCapture quiet;
    // Empty mesh data adds no surface to the mesh.
    server->mesh_add_surface_from_mesh_data(nothing, Geometry3D::MeshData());
    EXPECT_TRUE(server->meshes[nothing.get_id()].surfaces.is_empty());
}

// Each built-in texture is made on its first request and the same RID is returned afterwards. Each
// one adds one image to texture_images, in request order.
TEST_F(SurfaceTest, TestTexturesAreMadeOnce) {
    const RID texture = call("get_test_texture", {});
    EXPECT_EQ(server->get_test_texture(), texture);
    ASSERT_EQ(server->texture_images.size(), 1u);
    const Ref<Image> image = server->texture_images[0];
    EXPECT_EQ(image->get_width(), 256);
    EXPECT_EQ(image->get_height(), 256);
    EXPECT_EQ(image->get_format(), Image::FORMAT_RGB8);
    EXPECT_FALSE(image->has_mipmaps());
    const Vector<uint8_t> pixels = image->get_data();
    // 256 x 256 pixels x 3 bytes of RGB8 = 196608.
    ASSERT_EQ(pixels.size(), 196608);
    struct Pixel {
        int x, y;
        uint8_t rgb[3];
    };
    const Pixel expected[] = {
        {0, 0, {0, 255, 0}}, {2, 2, {253, 2, 2}}, {40, 33, {33, 219, 40}}, {255, 255, {0, 255, 255}}};
    for (const Pixel &p : expected) {
        // Row-major RGB8 offset; for example, (40, 33) gives (33 x 256 + 40) x 3 = 25464.
        const int at = (p.y * 256 + p.x) * 3;
        EXPECT_EQ(pixels.slice(at, at + 3), PackedByteArray({p.rgb[0], p.rgb[1], p.rgb[2]})) << p.x << "," << p.y;
    }

    const RID white = server->get_white_texture();
    EXPECT_EQ(server->get_white_texture(), white);
    EXPECT_NE(white, texture);
    ASSERT_EQ(server->texture_images.size(), 2u);
    const Ref<Image> white_image = server->texture_images[1];
    EXPECT_EQ(white_image->get_width(), 4);
    PackedByteArray all_white;
    all_white.resize(48);
    all_white.fill(255);
    // 48 bytes = 4 x 4 pixels x 3 channels, all 255.
    EXPECT_EQ(white_image->get_data(), all_white);
}

// Eight threads spin on go and then make their first requests together. Afterwards there must be
// only two images, with every even thread seeing the same test texture and every odd thread the
// same white texture.
TEST_F(SurfaceTest, TestTextureIsMadeOnceUnderConcurrentFirstCalls) {
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    std::vector<RID> seen(8);
    for (int i = 0; i < 8; i++) {
        threads.emplace_back([&, i]() {
            while (!go.load()) {
            }
            // Each thread writes only its own slot of seen, so no locking is needed; join makes
            // the writes visible to the checks.
            seen[i] = i % 2 ? server->get_white_texture() : server->get_test_texture();
        });
    }
    go.store(true);
    for (std::thread &t : threads) {
        t.join();
    }
    EXPECT_EQ(server->texture_images.size(), 2u);
    for (int i = 2; i < 8; i++) {
        EXPECT_EQ(seen[i], seen[i % 2]) << i;
    }
}

// The test cube is an indexed 36-vertex box from -1 to 1 whose index list is the identity. The
// spheres are unindexed, with six vertices per band and segment.
TEST_F(SurfaceTest, TestCubeAndSpheres) {
    const RID cube = server->_make_test_cube();
    const RS::SurfaceData sd = server->only_surface(cube);
    ASSERT_EQ(sd.vertex_count, 36u);
    EXPECT_EQ(sd.index_count, 36u);
    EXPECT_EQ(sd.format & (RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_NORMAL | RS::ARRAY_FORMAT_TANGENT |
                           RS::ARRAY_FORMAT_TEX_UV | RS::ARRAY_FORMAT_INDEX),
              uint64_t(RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_NORMAL | RS::ARRAY_FORMAT_TANGENT |
                       RS::ARRAY_FORMAT_TEX_UV | RS::ARRAY_FORMAT_INDEX));
    EXPECT_EQ(sd.aabb, AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2)));
    const Array arrays = server->mesh_create_arrays_from_surface_data(sd);
    const PackedVector3Array positions = arrays[RS::ARRAY_VERTEX];
    EXPECT_EQ(positions[0], Vector3(1, 1, 1));
    EXPECT_EQ(positions[1], Vector3(1, 1, -1));
    EXPECT_EQ(positions[2], Vector3(1, -1, -1));
    EXPECT_EQ(PackedVector2Array(arrays[RS::ARRAY_TEX_UV]).slice(0, 3),
              PackedVector2Array({Vector2(0, 0), Vector2(0, 1), Vector2(1, 1)}));
    PackedInt32Array identity;
    for (int i = 0; i < 36; i++) {
        identity.push_back(i);
    }
    EXPECT_EQ(PackedInt32Array(arrays[RS::ARRAY_INDEX]), identity);
    // Each triangle runs clockwise seen from outside: its winding normal points inward.
    const PackedVector3Array normals = arrays[RS::ARRAY_NORMAL];
    for (int t = 0; t < 12; t++) {
        const Vector3 a = positions[t * 3], b = positions[t * 3 + 1], c = positions[t * 3 + 2];
        EXPECT_LT((b - a).cross(c - a).dot(normals[t * 3]), 0.0f) << t;
    }
    // Making the cube records one material assignment: the cube with an empty material RID.
    ASSERT_EQ(server->surface_materials.size(), 1u);
    EXPECT_EQ(server->surface_materials[0].first, cube);
    EXPECT_EQ(server->surface_materials[0].second, RID());

    // One band and one segment collapse all six vertices onto the pole (0, -2, 0).
    const RID tiny = call("make_sphere_mesh", {1, 1, 2.0});
    const PackedVector3Array tiny_positions =
        server->mesh_create_arrays_from_surface_data(server->only_surface(tiny))[RS::ARRAY_VERTEX];
    ASSERT_EQ(tiny_positions.size(), 6);
    for (const Vector3 &p : tiny_positions) {
        EXPECT_NEAR(p.x, 0.0f, 1e-5f);
        EXPECT_NEAR(p.y, -2.0f, 1e-5f);
        EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    }
    const RID sphere = server->make_sphere_mesh(4, 8, 1.0f);
    const RS::SurfaceData sphere_sd = server->only_surface(sphere);
    // 4 bands x 8 segments x 6 = 192 vertices.
    EXPECT_EQ(sphere_sd.vertex_count, 192u);
    EXPECT_EQ(sphere_sd.format & RS::ARRAY_FORMAT_INDEX, 0u);
    const PackedVector3Array sphere_positions =
        server->mesh_create_arrays_from_surface_data(sphere_sd)[RS::ARRAY_VERTEX];
    for (const Vector3 &p : sphere_positions) {
        EXPECT_NEAR(p.length(), 1.0f, 1e-5f);
    }

    // No bands: the mesh exists without a surface.
    ErrorCapture errors;
    // Zero bands leave the mesh created but without a surface.
    const RID empty = server->make_sphere_mesh(0, 8, 1.0f);
    EXPECT_TRUE(server->meshes[empty.get_id()].surfaces.is_empty());
}
