/*
 * Tests the rendering server's upgrade of older surface records, where each vertex interleaves
 * position, normal and tangent bytes. After the upgrade all positions sit in one block, followed
 * by a block of normals and tangents, and the format's version field is current. Inputs come from
 * tagged(), whose bytes identify their vertex and offset, so each expected slice can be cut
 * straight from a fresh copy of the old stream. Further tests check that malformed records are
 * refused with one reported error and left untouched, and that the surface unpacker and blend
 * shape reader reject streams inconsistent with their format and counts.
 */
#include "surface_fixture.h"

namespace {

using RS = RenderingServer;

// Version flag for the older layout. The first test sets it explicitly, and the upgrade must
// replace it with ARRAY_FLAG_FORMAT_CURRENT_VERSION.
constexpr uint64_t VERSION_1 = RS::ARRAY_FLAG_FORMAT_VERSION_1;
// Position, normal and tangent. With 3D positions the tests give these a 20-byte interleaved
// stride: 12 bytes of position, then 8 of normal and tangent together.
constexpr uint64_t VNT = RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_NORMAL | RS::ARRAY_FORMAT_TANGENT;

// Bytes 0..n-1 tagged by vertex: element i of an older stream holds the bytes p_tag(i, k).
Vector<uint8_t> tagged(int p_vertices, int p_stride, uint8_t p_base = 0) {
    Vector<uint8_t> bytes;
    bytes.resize(int64_t(p_vertices) * p_stride);
    for (int i = 0; i < p_vertices; i++) {
        for (int k = 0; k < p_stride; k++) {
            // Vertex i starts at p_base + 40*i and its bytes count up by one, wrapping modulo 256
            // through the uint8_t cast. For stride 20, vertex 1 holds 40..59, so for any stride up
            // to 40 each byte identifies both its vertex and its offset.
            bytes.set(int64_t(i) * p_stride + k, uint8_t(p_base + i * 40 + k));
        }
    }
    return bytes;
}

// Joins byte vectors in order, to build multi-block blend shape streams and their expected
// results.
Vector<uint8_t> cat(std::initializer_list<Vector<uint8_t>> p_parts) {
    Vector<uint8_t> all;
    for (const Vector<uint8_t> &part : p_parts) {
        all.append_array(part);
    }
    return all;
}

} // namespace

TEST_F(SurfaceTest, UpgradeMovesPositionsAheadOfNormalsAndTangents) {
    // Three vertices of position, normal and tangent (S = 20): P0 N0 T0 P1 N1 T1 P2 N2 T2.
    RS::SurfaceData sd;
    sd.format = VNT | RS::ARRAY_FORMAT_TEX_UV | VERSION_1;
    sd.vertex_count = 3;
    sd.vertex_data = tagged(3, 20);
    // TEX_UV data lives in the attribute stream, which the upgrade must pass through unchanged.
    sd.attribute_data = PackedByteArray({9, 9, 9});
    // Expected layout afterwards: the three 12-byte positions at bytes 0..35, then the three
    // 8-byte normal/tangent pairs at 36..59.
    server->fix_surface_compatibility(sd);

    const Vector<uint8_t> old = tagged(3, 20);
    ASSERT_EQ(sd.vertex_data.size(), 60);
    for (int i = 0; i < 3; i++) {
        // Vertex i's position moves from old offset 20i to 12i; for i = 1, new bytes 12..23 must
        // equal old bytes 20..31.
        EXPECT_EQ(sd.vertex_data.slice(i * 12, i * 12 + 12), old.slice(i * 20, i * 20 + 12)) << i;
        // Its normal and tangent move from old offset 20i + 12 to 36 + 8i; for i = 0, new bytes
        // 36..43 equal old bytes 12..19.
        EXPECT_EQ(sd.vertex_data.slice(36 + i * 8, 36 + i * 8 + 8), old.slice(i * 20 + 12, i * 20 + 20)) << i;
    }
    // Only the version field changes; every other format bit must survive the upgrade.
    EXPECT_EQ(sd.format, VNT | RS::ARRAY_FORMAT_TEX_UV | RS::ARRAY_FLAG_FORMAT_CURRENT_VERSION);
    EXPECT_EQ(sd.attribute_data, PackedByteArray({9, 9, 9}));

    // Upgrading again changes nothing: the version field is current now.
    const Vector<uint8_t> once = sd.vertex_data;
    server->fix_surface_compatibility(sd);
    EXPECT_EQ(sd.vertex_data, once);
}

// Table-driven layout check. position_size and normal_tangent_size split each old stride into a
// leading part and the rest, which must land in the position block and the normal/tangent block
// respectively.
TEST_F(SurfaceTest, UpgradeCases) {
    struct Row {
        const char *name;
        uint64_t format;
        int vertices;
        int stride;
        int position_size;
        int normal_tangent_size;
    };
    // 2D positions take 8 bytes, leaving 4 for normals in a 12-byte stride. A zero size on either
    // side makes that block empty, so the other block equals the whole old stream.
    const std::vector<Row> rows = {
        {"2D with normals", RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_NORMAL | RS::ARRAY_FLAG_USE_2D_VERTICES, 10, 12,
         8, 4},
        {"positions only", RS::ARRAY_FORMAT_VERTEX, 4, 12, 12, 0},
        {"normals and tangents without positions", RS::ARRAY_FORMAT_NORMAL | RS::ARRAY_FORMAT_TANGENT, 5, 8, 0, 8},
        // The compression flag is not consulted for the older layout.
        {"compression flag ignored", VNT | RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES, 2, 20, 12, 8},
    };
    for (const Row &row : rows) {
        RS::SurfaceData sd;
        sd.format = row.format;
        sd.vertex_count = row.vertices;
        sd.vertex_data = tagged(row.vertices, row.stride);
        server->fix_surface_compatibility(sd);
        const Vector<uint8_t> old = tagged(row.vertices, row.stride);
        ASSERT_EQ(sd.vertex_data.size(), old.size()) << row.name;
        for (int i = 0; i < row.vertices; i++) {
            EXPECT_EQ(sd.vertex_data.slice(i * row.position_size, (i + 1) * row.position_size),
                      old.slice(i * row.stride, i * row.stride + row.position_size))
                << row.name << " " << i;
            // Start of the normal/tangent block; for the 2D row, 10 vertices × 8 bytes = 80.
            const int block = row.vertices * row.position_size;
            EXPECT_EQ(
                sd.vertex_data.slice(block + i * row.normal_tangent_size, block + (i + 1) * row.normal_tangent_size),
                old.slice(i * row.stride + row.position_size,
                          i * row.stride + row.position_size + row.normal_tangent_size))
                << row.name << " " << i;
        }
        // The mask covers the eight bits from bit 35 up, the same field the refusal rows below
        // write versions into; only the version value is checked here.
        EXPECT_EQ(sd.format & (uint64_t(255) << 35), RS::ARRAY_FLAG_FORMAT_CURRENT_VERSION) << row.name;
    }

    // Blend shapes: each block converts on its own and keeps its place.
    RS::SurfaceData shaped;
    shaped.format = VNT;
    shaped.vertex_count = 2;
    // Blend shape blocks use the same 20-byte interleaved stride as the vertex stream, giving one
    // block of 2 × 20 = 40 bytes per shape.
    shaped.vertex_data = tagged(2, 20);
    shaped.blend_shape_data = cat({tagged(2, 20, 100), tagged(2, 20, 200)});
    server->fix_surface_compatibility(shaped);
    ASSERT_EQ(shaped.blend_shape_data.size(), 80);
    const Vector<uint8_t> first = tagged(2, 20, 100);
    const Vector<uint8_t> second = tagged(2, 20, 200);
    // First shape after conversion: P0 (old 0..11), then P1 (old 20..31), then the normal and
    // tangent of vertex 0 (old 12..19) and of vertex 1 (old 32..39).
    EXPECT_EQ(shaped.blend_shape_data.slice(0, 40),
              cat({first.slice(0, 12), first.slice(20, 32), first.slice(12, 20), first.slice(32, 40)}));
    EXPECT_EQ(shaped.blend_shape_data.slice(40, 80),
              cat({second.slice(0, 12), second.slice(20, 32), second.slice(12, 20), second.slice(32, 40)}));

    // No vertex data or no vertices: only the version field changes.
    for (uint32_t count : {0u, 3u}) {
        RS::SurfaceData empty;
        empty.format = VNT;
        empty.vertex_count = count;
        // Count 0 gets three stray bytes and count 3 gets none, so each case has only one of the
        // two conditions.
        empty.vertex_data = count ? Vector<uint8_t>() : PackedByteArray({1, 2, 3});
        const Vector<uint8_t> before = empty.vertex_data;
        server->fix_surface_compatibility(empty);
        EXPECT_EQ(empty.vertex_data, before);
        EXPECT_EQ(empty.format, VNT | RS::ARRAY_FLAG_FORMAT_CURRENT_VERSION);
    }
}

// Records the upgrade cannot convert are reported and stay exactly as they were.
TEST_F(SurfaceTest, UpgradeRefusesWhatItCannotConvert) {
    // Each row is one malformed record plus the exact condition text the upgrade must report; the
    // message is compared only when it is non-empty.
    struct Row {
        const char *name;
        uint64_t format;
        uint32_t vertex_count;
        Vector<uint8_t> vertex_data;
        Vector<uint8_t> blend_shape_data;
        const char *message; // empty: check the condition text only
        const char *condition;
    };
    // The stride rows are built from byte counts. 57 bytes over 3 vertices is 19 per vertex, below
    // the 20 that position, normal and tangent need. 41 blend shape bytes are not a whole number
    // of 40-byte blocks. 60 vertex bytes over 2 vertices is 30 per vertex, which differs from the
    // 20-byte blocks the blend shapes use.
    const std::vector<Row> rows = {
        {"version 2", VNT | (uint64_t(2) << 35), 3, tagged(3, 20), Vector<uint8_t>(),
         "Cannot convert surface with version provided (2) to current version (1)",
         "Condition \"surface_version > ARRAY_FLAG_FORMAT_CURRENT_VERSION\" is true."},
        {"version 255", VNT | (uint64_t(255) << 35), 3, tagged(3, 20), Vector<uint8_t>(),
         "Cannot convert surface with version provided (255) to current version (1)",
         "Condition \"surface_version > ARRAY_FLAG_FORMAT_CURRENT_VERSION\" is true."},
        {"stream shorter than its elements", VNT, 3, tagged(3, 19), Vector<uint8_t>(), "",
         "Condition \"old_stride < element_size\" is true."},
        {"blend shapes not whole blocks", VNT, 2, tagged(2, 20), tagged(1, 41), "",
         "Condition \"(p_surface.blend_shape_data.size() % divisor) != 0\" is true."},
        {"blend shapes without arrays to carry", RS::ARRAY_FORMAT_COLOR, 2, tagged(2, 4), tagged(2, 4), "",
         "Condition \"divisor == 0\" is true."},
        {"blend shapes read with a wider stride", VNT, 2, tagged(2, 30), tagged(2, 20), "",
         "Condition \"old_stride != element_size\" is true."},
    };
    for (const Row &row : rows) {
        RS::SurfaceData sd;
        sd.format = row.format;
        sd.vertex_count = row.vertex_count;
        sd.vertex_data = row.vertex_data;
        sd.blend_shape_data = row.blend_shape_data;
        ErrorCapture errors;
        // The capture is compared only on function, condition and message, not on the path passed
        // here.
        server->fix_surface_compatibility(sd, "res://mesh.tres");
        // Exactly one report is expected for each refused record.
        ASSERT_EQ(errors.reports.size(), 1u) << row.name;
        EXPECT_EQ(errors.reports[0].function, "fix_surface_compatibility") << row.name;
        EXPECT_EQ(errors.reports[0].error, row.condition) << row.name;
        if (row.message[0]) {
            EXPECT_EQ(errors.reports[0].message, row.message) << row.name;
        }
        // Refusal leaves the record byte for byte as it was given, version field included.
        EXPECT_EQ(sd.format, row.format) << row.name;
        EXPECT_EQ(sd.vertex_data, row.vertex_data) << row.name;
        EXPECT_EQ(sd.blend_shape_data, row.blend_shape_data) << row.name;
    }

    // The converter itself refuses input too short for the counts it is given.
    ErrorCapture errors;
    // 40 bytes are supplied, while a count of 3 at stride 20 would need 60, so the converter
    // returns an empty vector and reports once.
    EXPECT_TRUE(_convert_surface_version_1_to_surface_version_2(VNT, tagged(2, 20), 3, 20, 12, 4, 12, 8).is_empty());
    EXPECT_EQ(errors.reports.size(), 1u);
}

// Streams that a file or a script hands over are checked against their format and counts before a
// byte is decoded.
TEST_F(SurfaceTest, UnpackingRefusesShortStreams) {
    // Reference surface with three skinned vertices, normals, colors and indices, built with
    // compressed attributes; it decodes to the full ARRAY_MAX slot list.
    RS::SurfaceData good;
    ASSERT_EQ(
        create(
            good,
            array_list({{RS::ARRAY_VERTEX, PackedVector3Array({Vector3(), Vector3(1, 1, 1), Vector3(2, 0, 0)})},
                        {RS::ARRAY_NORMAL, PackedVector3Array({Vector3(0, 1, 0), Vector3(0, 1, 0), Vector3(0, 1, 0)})},
                        {RS::ARRAY_COLOR, PackedColorArray({Color(), Color(), Color()})},
                        {RS::ARRAY_BONES, PackedInt32Array({0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2})},
                        {RS::ARRAY_WEIGHTS, PackedFloat32Array({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})},
                        {RS::ARRAY_INDEX, PackedInt32Array({0, 1, 2})}}),
            RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES),
        OK);
    ASSERT_EQ(server->mesh_create_arrays_from_surface_data(good).size(), RS::ARRAY_MAX);

    struct Row {
        const char *name;
        RS::SurfaceData sd;
    };
    std::vector<Row> rows;
    // Each row starts from a copy of the good surface and applies one change, so any refusal can
    // come only from that change.
    auto with = [&](const char *p_name, auto p_change) {
        RS::SurfaceData sd = good;
        p_change(sd);
        rows.push_back({p_name, sd});
    };
    with("vertex stream one byte short", [](RS::SurfaceData &sd) { sd.vertex_data.resize(sd.vertex_data.size() - 1); });
    with("attribute stream empty", [](RS::SurfaceData &sd) { sd.attribute_data.clear(); });
    with("skin stream short", [](RS::SurfaceData &sd) { sd.skin_data.resize(8); });
    with("index buffer short", [](RS::SurfaceData &sd) { sd.index_data.resize(5); });
    with("vertex count too large", [](RS::SurfaceData &sd) { sd.vertex_count = 4; });
    // 0x80000001 does not fit a signed int, so a vertex count this large must be refused.
    with("vertex count past int", [](RS::SurfaceData &sd) { sd.vertex_count = 0x80000001u; });
    // Found by fuzzing: the index width of the lowest int vertex count overflowed.
    with("vertex count of 2^31", [](RS::SurfaceData &sd) { sd.vertex_count = 0x80000000u; });
    with("index count too large", [](RS::SurfaceData &sd) { sd.index_count = 1000000; });
    // The skin stream holds 4 bones and weights per vertex, so the 8-weight flag makes it too
    // short for the format.
    with("8 weights flag on a 4-weight skin",
         [](RS::SurfaceData &sd) { sd.format |= RS::ARRAY_FLAG_USE_8_BONE_WEIGHTS; });
    // Dropping the compression flag changes what the format expects of the streams built with it.
    with("compression flag dropped",
         [](RS::SurfaceData &sd) { sd.format &= ~uint64_t(RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES); });
    with("custom channel bit added", [](RS::SurfaceData &sd) { sd.format |= RS::ARRAY_FORMAT_CUSTOM3; });
    for (const Row &row : rows) {
        ErrorCapture errors;
        // Every variant must yield an empty Array with one reported error, never partial arrays.
        const Array out = server->mesh_create_arrays_from_surface_data(row.sd);
        EXPECT_TRUE(out.is_empty()) << row.name;
        EXPECT_EQ(errors.reports.size(), 1u) << row.name;
    }

    // Foreign version fields and meaningless bits do not change what is read.
    RS::SurfaceData odd = good;
    // Sets the version field to 7 and sets bits 33 and 60; the decoded arrays must still equal
    // those of the untouched surface.
    odd.format |= (uint64_t(7) << 35) | (uint64_t(1) << 33) | (uint64_t(1) << 60);
    EXPECT_EQ(server->mesh_create_arrays_from_surface_data(odd), server->mesh_create_arrays_from_surface_data(good));

    // Positions bit without any vertex data.
    ErrorCapture errors;
    RS::SurfaceData none = good;
    none.vertex_data.clear();
    EXPECT_TRUE(server->mesh_create_arrays_from_surface_data(none).is_empty());
    EXPECT_EQ(errors.single_error(), "Condition \"vertex_data.is_empty() && (p_data.format & "
                                     "RenderingServer::ARRAY_FORMAT_VERTEX)\" is true. Returning: Array()");
}

TEST_F(SurfaceTest, BlendShapeReaderRefusesInconsistentSurfaces) {
    // Each row builds a surface whose blend shape bytes or count disagree with the mesh, adds it
    // to a fresh mesh and reads its blend shapes back.
    struct Row {
        const char *name;
        uint64_t format;
        uint32_t vertex_count;
        int blend_shape_bytes;
        int blend_shape_count;
        const char *error;
    };
    // With positions only, one blend shape block is 2 × 12 = 24 bytes. 25 bytes is one byte past a
    // whole block, and 48 bytes hold two blocks while the mesh declares one shape.
    const std::vector<Row> rows = {
        {"no vertices", RS::ARRAY_FORMAT_VERTEX, 0, 12, 1,
         "Condition \"sd.vertex_count == 0\" is true. Returning: Array()"},
        {"one byte past whole blocks", RS::ARRAY_FORMAT_VERTEX, 2, 25, 1,
         "Condition \"(blend_shape_data.size() % divisor) != 0\" is true. Returning: Array()"},
        {"count differs from the mesh", RS::ARRAY_FORMAT_VERTEX, 2, 48, 1,
         "Condition \"blend_shape_count != (uint32_t)mesh_get_blend_shape_count(p_mesh)\" is true. Returning: "
         "Array()"},
        {"nothing a blend shape carries", RS::ARRAY_FORMAT_COLOR, 2, 8, 1,
         "Condition \"divisor == 0\" is true. Returning: Array()"},
    };
    for (const Row &row : rows) {
        RS::SurfaceData sd;
        sd.format = row.format;
        sd.vertex_count = row.vertex_count;
        // Streams are sized at 12 vertex bytes and 4 attribute bytes per vertex whatever the
        // format, so each row fails only on its blend shape condition.
        sd.vertex_data.resize(row.vertex_count * 12);
        sd.attribute_data.resize(row.vertex_count * 4);
        sd.blend_shape_data.resize(row.blend_shape_bytes);
        const RID mesh = server->mesh_create();
        server->mesh_set_blend_shape_count(mesh, row.blend_shape_count);
        server->mesh_add_surface(mesh, sd);
        ErrorCapture errors;
        const TypedArray<Array> out = server->mesh_surface_get_blend_shape_arrays(mesh, 0);
        EXPECT_TRUE(out.is_empty()) << row.name;
        // Even when refused, the result stays a typed array.
        EXPECT_TRUE(out.is_typed()) << row.name;
        EXPECT_EQ(errors.single_error(), row.error) << row.name;
    }

    // An unknown mesh gives an empty record: no arrays, and the readers refuse it.
    ErrorCapture errors;
    // RID 999 names no mesh created in this test.
    const Array none = server->mesh_surface_get_arrays(RID::from_uint64(999), 0);
    ASSERT_EQ(none.size(), RS::ARRAY_MAX);
    for (int i = 0; i < none.size(); i++) {
        EXPECT_EQ(none[i].get_type(), Variant::NIL) << i;
    }
    EXPECT_TRUE(server->mesh_surface_get_lods(RID::from_uint64(999), 0).is_empty());
    // The expected error is the Dictionary-returning one, from the LOD reader's vertex-count
    // check.
    EXPECT_EQ(errors.single_error(), "Condition \"sd.vertex_count == 0\" is true. Returning: Dictionary()");
}
