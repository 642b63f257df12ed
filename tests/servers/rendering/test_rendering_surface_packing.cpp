/*
 * Checks how surface arrays are packed into byte streams: the format-to-offset table and stride
 * queries, the exact bytes of uncompressed and compressed encodings, the position and per-bone
 * boxes, how flags and arrays combine into the format word, which array lists creation refuses,
 * and how level-of-detail dictionaries are filtered. Each test builds records on the fixture's
 * server through its create and array_list helpers. It reads packed values back at byte offsets
 * with read_at and u16s. Reports are counted through ErrorCapture objects opened just before the
 * calls they check.
 */
#include "surface_fixture.h"

#include <algorithm>
#include <cmath>

namespace {

using RS = RenderingServer;

// Every array a skinned, indexed 3D mesh can carry except colour, UV2 and the custom channels; the
// offset and query tests use it as their baseline layout.
constexpr uint64_t FULL_3D = RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_NORMAL | RS::ARRAY_FORMAT_TANGENT |
                             RS::ARRAY_FORMAT_TEX_UV | RS::ARRAY_FORMAT_BONES | RS::ARRAY_FORMAT_WEIGHTS |
                             RS::ARRAY_FORMAT_INDEX;

} // namespace

// Feeds each format through mesh_surface_make_offsets_from_format and checks the four element
// sizes and the listed offsets. In the worked example the positions block is 100 x 12 = 1200
// bytes, so the normal starts at 1200 and the tangent 4 bytes later. In the skin element the bones
// sit at 0 and the weights follow four 16-bit indices at 8. With compression the positions shrink
// to 8 bytes, moving the normal to 100 x 8 = 800.
TEST_F(SurfaceTest, OffsetsAndElementSizesOfFormats) {
    // One expectation: sizes holds the four strides in the order the out-parameters are passed,
    // and offsets lists only the array slots worth checking, as (array index, expected value)
    // pairs.
    struct Row {
        const char *name;
        uint64_t format;
        int vertex_count;
        int index_count;
        uint32_t sizes[4]; // vertex, normal/tangent, attribute, skin
        std::vector<std::pair<int, uint32_t>> offsets;
    };
    const uint64_t compress = RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES;
    // Custom channel 2's type sits in its own bit field of the format word. RGB float makes that
    // channel 3 floats, so the colour (4) + UV (8) + custom (12) attribute element of the fourth
    // row totals 24, and custom 2 begins at 4 + 8 = 12.
    const uint64_t custom2_rgb_float = uint64_t(RS::ARRAY_CUSTOM_RGB_FLOAT) << RS::ARRAY_FORMAT_CUSTOM2_SHIFT;
    // The index slot of offsets holds the index element size: 2 bytes at 65536 vertices and 4 at
    // 65537, as the last two rows pin down. The normals-only row shows that a lone normal takes 4
    // bytes of the normal/tangent element. The 8-weight row doubles the skin element to 32, with
    // the weights after 8 x 2 bytes of bone indices.
    const std::vector<Row> rows = {
        {"worked example",
         FULL_3D,
         100,
         300,
         {12, 8, 8, 16},
         {{RS::ARRAY_NORMAL, 1200},
          {RS::ARRAY_TANGENT, 1204},
          {RS::ARRAY_BONES, 0},
          {RS::ARRAY_WEIGHTS, 8},
          {RS::ARRAY_INDEX, 2}}},
        {"worked example compressed",
         FULL_3D | compress,
         100,
         300,
         {8, 4, 4, 16},
         {{RS::ARRAY_NORMAL, 800}, {RS::ARRAY_TANGENT, 804}}},
        {"normals without positions", RS::ARRAY_FORMAT_NORMAL, 10, 0, {0, 4, 0, 0}, {{RS::ARRAY_NORMAL, 0}}},
        {"custom channel after colour and UV",
         RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_COLOR | RS::ARRAY_FORMAT_TEX_UV | RS::ARRAY_FORMAT_CUSTOM2 |
             custom2_rgb_float,
         5,
         0,
         {12, 0, 24, 0},
         {{RS::ARRAY_CUSTOM2, 12}}},
        {"2D with compression keeps 8-byte positions",
         RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FLAG_USE_2D_VERTICES | compress,
         5,
         0,
         {8, 0, 0, 0},
         {}},
        {"8 bone weights",
         RS::ARRAY_FORMAT_BONES | RS::ARRAY_FORMAT_WEIGHTS | RS::ARRAY_FLAG_USE_8_BONE_WEIGHTS,
         5,
         0,
         {0, 0, 0, 32},
         {{RS::ARRAY_WEIGHTS, 16}}},
        {"65536 vertices use 2-byte indices", RS::ARRAY_FORMAT_INDEX, 65536, 3, {0, 0, 0, 0}, {{RS::ARRAY_INDEX, 2}}},
        {"65537 vertices use 4-byte indices", RS::ARRAY_FORMAT_INDEX, 65537, 3, {0, 0, 0, 0}, {{RS::ARRAY_INDEX, 4}}},
    };
    for (const Row &row : rows) {
        // Left uninitialized: only the slots a row lists are compared, so unlisted entries are
        // never read.
        uint32_t offsets[RS::ARRAY_MAX];
        uint32_t sizes[4];
        // The sizes come back through the four reference out-parameters in vertex, normal/tangent,
        // attribute, skin order.
        server->mesh_surface_make_offsets_from_format(row.format, row.vertex_count, row.index_count, offsets, sizes[0],
                                                      sizes[1], sizes[2], sizes[3]);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(sizes[i], row.sizes[i]) << row.name << " size " << i;
        }
        for (const auto &offset : row.offsets) {
            EXPECT_EQ(offsets[offset.first], offset.second) << row.name << " array " << offset.first;
        }
    }

    // The queries agree with the table and ignore the index count.
    EXPECT_EQ(server->mesh_surface_get_format_vertex_stride(FULL_3D, 100), 12u);
    EXPECT_EQ(server->mesh_surface_get_format_normal_tangent_stride(FULL_3D, 100), 8u);
    EXPECT_EQ(server->mesh_surface_get_format_attribute_stride(FULL_3D, 100), 8u);
    EXPECT_EQ(server->mesh_surface_get_format_skin_stride(FULL_3D, 100), 16u);
    EXPECT_EQ(server->mesh_surface_get_format_offset(FULL_3D | compress, 100, RS::ARRAY_TANGENT), 804u);
    // For the index slot the offset query reports 0, where the table gave 2 with 300 indices
    // passed.
    EXPECT_EQ(server->mesh_surface_get_format_offset(FULL_3D, 100, RS::ARRAY_INDEX), 0u);
    // A vertex count of 0 gives a 4-byte index stride, the same width as past 65536.
    EXPECT_EQ(server->mesh_surface_get_format_index_stride(FULL_3D, 0), 4u);
    EXPECT_EQ(server->mesh_surface_get_format_index_stride(FULL_3D, 65536), 2u);
    EXPECT_EQ(server->mesh_surface_get_format_index_stride(FULL_3D, 65537), 4u);
    // A format without the index bit has no index stride at all.
    EXPECT_EQ(server->mesh_surface_get_format_index_stride(RS::ARRAY_FORMAT_VERTEX, 10), 0u);
    // A script reaches the same numbers.
    EXPECT_EQ(int(call("mesh_surface_get_format_offset", {int64_t(FULL_3D), 100, int(RS::ARRAY_TANGENT)})), 1204);
}

// Bad arguments are reported but still produce a result. The offset query returns 0 for array
// index 13. Making offsets for an indexed format with index count 0 reports the missing index
// length, yet still fills the vertex (12) and attribute (8) sizes.
TEST_F(SurfaceTest, FormatQueriesReportBadArguments) {
    {
        ErrorCapture errors;
        EXPECT_EQ(server->mesh_surface_get_format_offset(FULL_3D, 10, RS::ARRAY_MAX), 0u);
        // ARRAY_MAX is 13, one past the last valid array index, so that value itself is rejected.
        EXPECT_EQ(errors.single_error(), "Index p_array_index = 13 is out of bounds (ARRAY_MAX = 13).");
    }
    {
        ErrorCapture errors;
        uint32_t offsets[RS::ARRAY_MAX];
        // Only v and a are checked after the error; n and s are not inspected.
        uint32_t v, n, a, s;
        server->mesh_surface_make_offsets_from_format(FULL_3D, 10, 0, offsets, v, n, a, s);
        EXPECT_EQ(errors.single_error(), "index_array_len==NO_INDEX_ARRAY");
        EXPECT_EQ(v, 12u);
        EXPECT_EQ(a, 8u);
    }
}

// Exact bytes of small fixtures, one encoding at a time.
TEST_F(SurfaceTest, UncompressedEncodingsStoreTheirExactBytes) {
    const PackedVector3Array positions = {Vector3(1, 2, 3), Vector3(-1, 0, 0.5f), Vector3(0, 4, 0)};
    const PackedVector3Array normals = {Vector3(0, 0, 1), Vector3(0, 0, -1), Vector3(1, 0, 0)};
    // Four floats per tangent, the fourth being the sign: +1 for the first vertex and -1 for the
    // second. That is why their second tangent codes land in opposite halves, 49151 and 16383.
    const PackedFloat32Array tangents = {1, 0, 0, 1, 1, 0, 0, -1, -0.0000001f, 0, -1, 1};
    const PackedColorArray colors = {Color(1, 0, 0.5f, 1), Color(0.2f, 0.4f, 0.6f, 0.8f), Color(2, -1, 0, 0)};
    const PackedVector2Array uvs = {Vector2(0.25f, 0.5f), Vector2(-1, 2), Vector2()};
    // Four bytes per vertex for custom 0, matching the 4-byte custom slot of the attribute element
    // below.
    const PackedByteArray custom = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // 70000 does not fit in 16 bits, so the skin stream keeps 70000 - 65536 = 4464.
    const PackedInt32Array bones = {0, 1, 2, 70000, 3, 0, 0, 0, 1, 1, 1, 1};
    // Weight 0 on bone 70000 and on vertex 1's trailing bone-0 entries means those vertices add
    // nothing to those bones' boxes.
    const PackedFloat32Array weights = {0.5f, 0.25f, 0.25f, 0, 1, 0, 0, 0, 0.1f, 0.2f, 0.3f, 0.4f};
    // 65535 is the largest value a 2-byte index can hold.
    const PackedInt32Array indices = {0, 1, 2, 65535};

    RS::SurfaceData sd;
    ASSERT_EQ(create(sd, array_list({{RS::ARRAY_VERTEX, positions},
                                     {RS::ARRAY_NORMAL, normals},
                                     {RS::ARRAY_TANGENT, tangents},
                                     {RS::ARRAY_COLOR, colors},
                                     {RS::ARRAY_TEX_UV, uvs},
                                     {RS::ARRAY_CUSTOM0, custom},
                                     {RS::ARRAY_BONES, bones},
                                     {RS::ARRAY_WEIGHTS, weights},
                                     {RS::ARRAY_INDEX, indices}})),
              OK);

    // Each array present sets its bit, and the version field is set to the current one.
    EXPECT_EQ(sd.format, RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_NORMAL | RS::ARRAY_FORMAT_TANGENT |
                             RS::ARRAY_FORMAT_COLOR | RS::ARRAY_FORMAT_TEX_UV | RS::ARRAY_FORMAT_CUSTOM0 |
                             RS::ARRAY_FORMAT_BONES | RS::ARRAY_FORMAT_WEIGHTS | RS::ARRAY_FORMAT_INDEX |
                             RS::ARRAY_FLAG_FORMAT_CURRENT_VERSION);
    EXPECT_EQ(sd.vertex_count, 3u);
    EXPECT_EQ(sd.index_count, 4u);
    // Positions block (3 x 12), then the normal/tangent block (3 x 8).
    ASSERT_EQ(sd.vertex_data.size(), 3 * 12 + 3 * 8);
    // Position 1 starts at byte 12, so its x is -1; position 2's y sits at 2 x 12 + 4 = 28.
    EXPECT_EQ(read_at<float>(sd.vertex_data, 12), -1.0f);
    EXPECT_EQ(read_at<float>(sd.vertex_data, 28), 4.0f);
    // The normal/tangent block starts at 3 x 12 = 36 with four 16-bit values per vertex, normal
    // pair first. Normal (0, 0, 1) encodes to the centre code 32767, 32767, and tangent (1, 0, 0)
    // with sign +1 encodes to 65535, 49151.
    EXPECT_EQ(u16s(sd.vertex_data, 36, 4), (std::vector<uint16_t>{32767, 32767, 65535, 49151}));
    // Normal (0, 0, -1) encodes to the corner 65535, 65535; the -1 sign moves the tangent's second
    // code into the lower half, 16383.
    EXPECT_EQ(u16s(sd.vertex_data, 44, 4), (std::vector<uint16_t>{65535, 65535, 65535, 16383}));
    // The tangent that encodes to (0, 65535) is stored as (65535, 65535).
    EXPECT_EQ(u16s(sd.vertex_data, 52, 4), (std::vector<uint16_t>{65535, 32767, 65535, 65535}));

    // Attribute element: colour, UV, custom 0.
    ASSERT_EQ(sd.attribute_data.size(), 3 * (4 + 8 + 4));
    // Each attribute element is 16 bytes: colour as RGBA8 at 0, UV as two floats at 4, custom 0 at
    // 12. A component of 0.5 becomes 127.
    EXPECT_EQ(sd.attribute_data.slice(0, 4), PackedByteArray({255, 0, 127, 255}));
    EXPECT_EQ(sd.attribute_data.slice(16, 20), PackedByteArray({51, 102, 153, 204}));
    // Colour (2, -1, 0, 0) is clamped into the byte range, giving 255, 0, 0, 0.
    EXPECT_EQ(sd.attribute_data.slice(32, 36), PackedByteArray({255, 0, 0, 0}));
    EXPECT_EQ(read_at<float>(sd.attribute_data, 16 + 4), -1.0f);
    // The second vertex's custom bytes are the second group of four from the input, 5 to 8.
    EXPECT_EQ(sd.attribute_data.slice(16 + 12, 16 + 16), PackedByteArray({5, 6, 7, 8}));

    // Skin element: four bone indices (low 16 bits), then four weights.
    ASSERT_EQ(sd.skin_data.size(), 3 * 16);
    // Weights are 16-bit fractions of 65535: 0.5 gives 32767 and 0.25 gives 16383.
    EXPECT_EQ(u16s(sd.skin_data, 0, 8), (std::vector<uint16_t>{0, 1, 2, 4464, 32767, 16383, 16383, 0}));
    // Bone 70000 has weight 0 and makes no box; the highest stored index (4464) sizes the list.
    ASSERT_EQ(sd.bone_aabbs.size(), 4465);
    // A box grown from one point keeps the minimum extent of 0.00001 per axis. Bone 0 covers only
    // vertex 0, since vertex 1's bone-0 entries carry weight 0.
    EXPECT_EQ(sd.bone_aabbs[0], AABB(Vector3(1, 2, 3), Vector3(0.00001f, 0.00001f, 0.00001f)));
    // Bone 1 is weighted at vertex 0 (1, 2, 3) and vertex 2 (0, 4, 0), so its box starts at their
    // per-axis minimum (0, 2, 0).
    EXPECT_EQ(sd.bone_aabbs[1].position, Vector3(0, 2, 0));
    EXPECT_EQ(sd.bone_aabbs[3], AABB(Vector3(-1, 0, 0.5f), Vector3(0.00001f, 0.00001f, 0.00001f)));
    // A bone with no weighted vertex keeps a size of (-1, -1, -1), marking it unused.
    EXPECT_EQ(sd.bone_aabbs[4464].size, Vector3(-1, -1, -1));

    // Three vertices: 2-byte indices, 65535 kept as its low 16 bits.
    EXPECT_EQ(u16s(sd.index_data, 0, 4), (std::vector<uint16_t>{0, 1, 2, 65535}));
    // The positions span (-1, 0, 0) to (1, 4, 3), hence size (2, 4, 3).
    EXPECT_EQ(sd.aabb, AABB(Vector3(-1, 0, 0), Vector3(2, 4, 3)));
    // Without compression the UV scale stays zero.
    EXPECT_EQ(sd.uv_scale, Vector4());
    EXPECT_EQ(sd.primitive, RS::PRIMITIVE_TRIANGLES);
}

// Compression replaces the separate normal and tangent codes with one axis/angle rotation. The
// angle goes into the fourth 16-bit word of each 8-byte position, and the axis into the 4-byte
// normal element. Positions become 16-bit fractions of the surface box, so (0, 0, 0) and (2, 4, 8)
// map to all zeros and all 65535.
TEST_F(SurfaceTest, CompressedEncodingsStoreTheTangentFrameAsOneRotation) {
    const PackedVector3Array positions = {Vector3(0, 0, 0), Vector3(2, 4, 8)};
    const PackedVector3Array normals = {Vector3(0, 0, 1), Vector3(0, 0, 2)};
    const PackedFloat32Array tangents = {1, 0, 0, 1, 1, 0, 0, -1};
    const PackedVector2Array uvs = {Vector2(-0.25f, 2), Vector2(0.25f, 0.5f)};

    RS::SurfaceData sd;
    ASSERT_EQ(create(sd,
                     array_list({{RS::ARRAY_VERTEX, positions},
                                 {RS::ARRAY_NORMAL, normals},
                                 {RS::ARRAY_TANGENT, tangents},
                                 {RS::ARRAY_TEX_UV, uvs}}),
                     RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES),
              OK);
    // Two 8-byte positions, then two 4-byte axis codes from byte 16.
    ASSERT_EQ(sd.vertex_data.size(), 2 * 8 + 2 * 4);
    // Identity frame: axis (0, 1, 0), angle 0; the sign picks the half of the angle code.
    EXPECT_EQ(u16s(sd.vertex_data, 0, 4), (std::vector<uint16_t>{0, 0, 0, 32768}));
    // Tangent sign -1 puts the second vertex's angle code just below 32768.
    EXPECT_EQ(u16s(sd.vertex_data, 8, 4), (std::vector<uint16_t>{65535, 65535, 65535, 32766}));
    // Both vertices get axis code 32767, 65535; the non-unit normal (0, 0, 2) yields the same
    // frame as (0, 0, 1).
    EXPECT_EQ(u16s(sd.vertex_data, 16, 4), (std::vector<uint16_t>{32767, 65535, 32767, 65535}));
    // UVs outside 0..1 set the scale and are stored around its centre.
    EXPECT_EQ(sd.uv_scale, Vector4(0.5f, 4, 0, 0));
    // Compressed UVs take 4 bytes: two 16-bit values per vertex.
    ASSERT_EQ(sd.attribute_data.size(), 2 * 4);
    // The first UV maps as u / scale + 0.5: -0.25 / 0.5 + 0.5 = 0 and 2 / 4 + 0.5 = 1, stored as 0
    // and 65535.
    EXPECT_EQ(u16s(sd.attribute_data, 0, 2), (std::vector<uint16_t>{0, 65535}));
    EXPECT_EQ(sd.aabb, AABB(Vector3(), Vector3(2, 4, 8)));

    // Generated tangents count as a positive sign; a fourth number of 0 is positive too.
    RS::SurfaceData generated;
    ASSERT_EQ(
        create(generated,
               array_list({{RS::ARRAY_VERTEX, positions},
                           {RS::ARRAY_NORMAL, PackedVector3Array({Vector3(0.3f, -0.8f, 0.2f), Vector3(1, 1, 1)})}}),
               RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES),
        OK);
    // Compression with normals but no tangents still sets the tangent bit, so tangents are
    // generated.
    EXPECT_TRUE(generated.format & RS::ARRAY_FORMAT_TANGENT);
    for (int i = 0; i < 2; i++) {
        // Bytes 6 to 7 of each 8-byte position hold the angle code; 32768 and up means a positive
        // sign.
        EXPECT_GE(read_at<uint16_t>(generated.vertex_data, i * 8 + 6), 32768) << i;
    }
    RS::SurfaceData zero_sign;
    ASSERT_EQ(create(zero_sign,
                     array_list({{RS::ARRAY_VERTEX, PackedVector3Array({Vector3()})},
                                 {RS::ARRAY_NORMAL, PackedVector3Array({Vector3(0, 1, 0)})},
                                 {RS::ARRAY_TANGENT, PackedFloat32Array({1, 0, 0, 0})}}),
                     RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES),
              OK);
    // A tangent w of 0 is treated like +1.
    EXPECT_GE(read_at<uint16_t>(zero_sign.vertex_data, 6), 32768);
}

// The surface box starts at the first position with a 0.00001 extent per axis and grows to cover
// the rest. Bone boxes are built the same way from the vertices that give that bone a nonzero
// weight. There is one box per index up to the highest bone used.
TEST_F(SurfaceTest, BoxesOfPositionsAndBones) {
    RS::SurfaceData single;
    ASSERT_EQ(create(single, array_list({{RS::ARRAY_VERTEX, PackedVector3Array({Vector3(1, 2, 3)})}})), OK);
    EXPECT_EQ(single.aabb, AABB(Vector3(1, 2, 3), Vector3(0.00001f, 0.00001f, 0.00001f)));
    // No bone arrays means no bone boxes at all.
    EXPECT_TRUE(single.bone_aabbs.is_empty());

    // 2D: the rectangle grows from the first position plus the minimum extent.
    RS::SurfaceData flat;
    // Vector2 positions set the 2D flag without it being passed.
    ASSERT_EQ(create(flat, array_list({{RS::ARRAY_VERTEX, PackedVector2Array({Vector2(1, 1), Vector2(0, 0)})}})), OK);
    EXPECT_TRUE(flat.format & RS::ARRAY_FLAG_USE_2D_VERTICES);
    EXPECT_EQ(flat.aabb.position, Vector3());
    // Starting at (1, 1) with extent 0.00001 and growing to (0, 0) gives 1 + 0.00001 per axis.
    EXPECT_FLOAT_EQ(flat.aabb.size.x, 1.00001f);
    EXPECT_FLOAT_EQ(flat.aabb.size.y, 1.00001f);
    // A 2D surface leaves z flat.
    EXPECT_EQ(flat.aabb.size.z, 0.0f);

    // Bones 0 and 3 only: four boxes, the middle two unused.
    RS::SurfaceData skinned;
    // Vertex 1 lists bone 0 with weight 0, so bone 0's box is only vertex 0's point.
    ASSERT_EQ(create(skinned, array_list({{RS::ARRAY_VERTEX, PackedVector3Array({Vector3(1, 0, 0), Vector3(0, 5, 0)})},
                                          {RS::ARRAY_BONES, PackedInt32Array({0, 3, 0, 0, 3, 0, 0, 0})},
                                          {RS::ARRAY_WEIGHTS, PackedFloat32Array({0.5f, 0.5f, 0, 0, 1, 0, 0, 0})}})),
              OK);
    // The highest bone index, 3, gives 3 + 1 = 4 boxes.
    ASSERT_EQ(skinned.bone_aabbs.size(), 4);
    EXPECT_EQ(skinned.bone_aabbs[0], AABB(Vector3(1, 0, 0), Vector3(0.00001f, 0.00001f, 0.00001f)));
    EXPECT_EQ(skinned.bone_aabbs[1].size, Vector3(-1, -1, -1));
    EXPECT_EQ(skinned.bone_aabbs[2].size, Vector3(-1, -1, -1));
    EXPECT_EQ(skinned.bone_aabbs[3].position, Vector3(0, 0, 0));
    // Bone 3 covers (1, 0, 0) and (0, 5, 0); the near checks allow for the minimum extent added at
    // the start.
    EXPECT_NEAR(skinned.bone_aabbs[3].size.x, 1.0f, 0.0001f);
    EXPECT_NEAR(skinned.bone_aabbs[3].size.y, 5.0f, 0.0001f);
}

// Shows which part of the format word comes from the flags and which from the arrays, and which
// odd inputs creation reports or settles on its own.
TEST_F(SurfaceTest, FlagsDecideTheFormatWord) {
    const PackedVector3Array three = {Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0)};
    // Array bits and the version field of the flags are ignored; meaningless bits are carried.
    const uint64_t flags = RS::ARRAY_FORMAT_COLOR | RS::ARRAY_FLAG_USE_DYNAMIC_UPDATE | (uint64_t(1) << 31) |
                           (uint64_t(5) << RS::ARRAY_FLAG_FORMAT_VERSION_SHIFT) | (uint64_t(1) << 50);
    RS::SurfaceData sd;
    // COLOR is in the flags but no colour array is given, so the result has no colour bit.
    ASSERT_EQ(create(sd, array_list({{RS::ARRAY_VERTEX, three}}), flags), OK);
    EXPECT_EQ(sd.format, RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FLAG_USE_DYNAMIC_UPDATE | (uint64_t(1) << 31) |
                             (uint64_t(1) << 50) | RS::ARRAY_FLAG_FORMAT_CURRENT_VERSION);

    // 40 vertices with 320 bone indices use 8 weights without the flag.
    PackedVector3Array forty;
    // 320 bone indices over 40 vertices is 8 per vertex, which selects the 8-weight layout; 8 x
    // 0.125 sums to 1.
    forty.resize(40);
    PackedInt32Array bones;
    bones.resize(320);
    bones.fill(0);
    PackedFloat32Array weights;
    weights.resize(320);
    weights.fill(0.125f);
    ASSERT_EQ(
        create(sd, array_list({{RS::ARRAY_VERTEX, forty}, {RS::ARRAY_BONES, bones}, {RS::ARRAY_WEIGHTS, weights}})),
        OK);
    EXPECT_TRUE(sd.format & RS::ARRAY_FLAG_USE_8_BONE_WEIGHTS);
    // Eight 16-bit bones plus eight 16-bit weights give 32 bytes per vertex.
    EXPECT_EQ(sd.skin_data.size(), 40 * 32);

    // Only an index array: reported once, marked as an empty vertex array, 4-byte indices.
    {
        ErrorCapture errors;
        RS::SurfaceData only_index;
        // A list without positions is reported but still accepted.
        ASSERT_EQ(create(only_index, array_list({{RS::ARRAY_INDEX, PackedInt32Array({0, 1, 2})}})), OK);
        EXPECT_EQ(errors.reports.size(), 1u);
        EXPECT_EQ(errors.reports[0].error.rfind("Mesh created without vertex array.", 0), 0u);
        EXPECT_EQ(only_index.vertex_count, 0u);
        // Zero vertices select 4-byte indices: 3 x 4 = 12 bytes.
        EXPECT_EQ(only_index.index_data.size(), 12);
        EXPECT_TRUE(only_index.format & RS::ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY);
    }
    {
        ErrorCapture errors;
        RS::SurfaceData declared;
        // Passing the empty-vertex flag up front accepts the same list without any report.
        ASSERT_EQ(create(declared, array_list({{RS::ARRAY_INDEX, PackedInt32Array({0, 1, 2})}}),
                         RS::ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY),
                  OK);
        EXPECT_TRUE(errors.reports.empty());
    }

    // 2D with compression and normals: the normal block has nothing of its own to hold, and is
    // left cleared rather than holding whatever the allocation gave.
    RS::SurfaceData flat;
    ASSERT_EQ(create(flat,
                     array_list({{RS::ARRAY_VERTEX, PackedVector2Array({Vector2(1, 2), Vector2(3, 4)})},
                                 {RS::ARRAY_NORMAL, PackedVector3Array({Vector3(0, 0, 1), Vector3(0, 1, 0)})}}),
                     RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES),
              OK);
    // Two 8-byte compressed 2D positions, then 2 x 4 bytes of normal block.
    ASSERT_EQ(flat.vertex_data.size(), 2 * 8 + 2 * 4);
    EXPECT_EQ(flat.vertex_data.slice(16), PackedByteArray({0, 0, 0, 0, 0, 0, 0, 0}));
}

// Each refusal names its condition, returns its code and leaves the destination as it was.
TEST_F(SurfaceTest, CreationRefusesBadArrayLists) {
    const PackedVector3Array three = {Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0)};
    const PackedVector3Array three_normals = {Vector3(0, 0, 1), Vector3(0, 0, 1), Vector3(0, 0, 1)};
    // Twelve entries, one short of ARRAY_MAX (13), trip the list-length check.
    Array short_list;
    short_list.resize(12);
    // One refusal: the inputs to create, the return code expected, and the exact message that must
    // appear among the captured reports.
    struct Row {
        const char *name;
        Array arrays;
        uint64_t flags;
        Array blend_shapes;
        RS::PrimitiveType primitive;
        Error expected;
        const char *error;
    };
    // Key 0 is the vertex slot in these rows. Several rows expect ERR_INVALID_DATA while the
    // message quotes ERR_INVALID_PARAMETER, so the return code and the text are checked
    // separately.
    const std::vector<Row> rows = {
        {"primitive", array_list({{0, three}}), 0, Array(), RS::PRIMITIVE_MAX, ERR_INVALID_PARAMETER,
         "Index p_primitive = 5 is out of bounds (RenderingServer::PRIMITIVE_MAX = 5)."},
        {"list length", short_list, 0, Array(), RS::PRIMITIVE_TRIANGLES, ERR_INVALID_PARAMETER,
         "Condition \"p_arrays.size() != RenderingServer::ARRAY_MAX\" is true. Returning: ERR_INVALID_PARAMETER"},
        {"3D positions with the 2D flag", array_list({{0, three}}), RS::ARRAY_FLAG_USE_2D_VERTICES, Array(),
         RS::PRIMITIVE_TRIANGLES, ERR_INVALID_PARAMETER,
         "Condition \"p_compress_format & ARRAY_FLAG_USE_2D_VERTICES\" is true. Returning: ERR_INVALID_PARAMETER"},
        {"positions of another type", array_list({{0, PackedFloat32Array({1, 2, 3})}}), 0, Array(),
         RS::PRIMITIVE_TRIANGLES, ERR_INVALID_DATA, "Method/function failed. Returning: ERR_INVALID_DATA"},
        {"empty positions", array_list({{0, PackedVector3Array()}}), 0, Array(), RS::PRIMITIVE_TRIANGLES,
         ERR_INVALID_DATA, "Condition \"array_len == 0\" is true. Returning: ERR_INVALID_DATA"},
        {"bones of another type", array_list({{0, three}, {RS::ARRAY_BONES, PackedFloat32Array({0})}}), 0, Array(),
         RS::PRIMITIVE_TRIANGLES, ERR_INVALID_DATA, "Method/function failed. Returning: ERR_INVALID_DATA"},
        {"blend shape with a colour", array_list({{0, three}}), 0,
         Array({array_list({{0, three}, {RS::ARRAY_COLOR, PackedColorArray({Color(), Color(), Color()})}})}),
         RS::PRIMITIVE_TRIANGLES, ERR_INVALID_PARAMETER,
         "Condition \"bsformat != (format & RenderingServer::ARRAY_FORMAT_BLEND_SHAPE_MASK)\" is true. Returning: "
         "ERR_INVALID_PARAMETER"},
        {"compression without positions", array_list({{RS::ARRAY_NORMAL, three_normals}}),
         RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES | RS::ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY, Array(), RS::PRIMITIVE_TRIANGLES,
         ERR_INVALID_PARAMETER,
         "Condition \"!(format & RenderingServer::ARRAY_FORMAT_VERTEX)\" is true. Returning: ERR_INVALID_PARAMETER"},
        {"compressed tangents without normals",
         array_list({{0, three}, {RS::ARRAY_TANGENT, PackedFloat32Array({1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1})}}),
         RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES, Array(), RS::PRIMITIVE_TRIANGLES, ERR_INVALID_PARAMETER,
         "Condition \"!(format & RenderingServer::ARRAY_FORMAT_NORMAL)\" is true. Returning: ERR_INVALID_PARAMETER"},
        {"normals too short", array_list({{0, three}, {RS::ARRAY_NORMAL, PackedVector3Array({Vector3(0, 0, 1)})}}), 0,
         Array(), RS::PRIMITIVE_TRIANGLES, ERR_INVALID_DATA,
         "Condition \"array.size() != p_vertex_array_len\" is true. Returning: ERR_INVALID_PARAMETER"},
        {"weight on bone -1",
         array_list({{0, three},
                     {RS::ARRAY_BONES, PackedInt32Array({-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
                     {RS::ARRAY_WEIGHTS, PackedFloat32Array({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})}}),
         0, Array(), RS::PRIMITIVE_TRIANGLES, ERR_INVALID_DATA,
         "Index idx = -1 is out of bounds (total_bones = 65536)."},
        {"empty index array", array_list({{0, three}, {RS::ARRAY_INDEX, PackedInt32Array()}}), 0, Array(),
         RS::PRIMITIVE_TRIANGLES, ERR_INVALID_DATA, "Parameter \"iw\" is null."},
        {"indices of another type", array_list({{0, three}, {RS::ARRAY_INDEX, PackedFloat32Array({0, 1, 2})}}), 0,
         Array(), RS::PRIMITIVE_TRIANGLES, ERR_INVALID_DATA,
         "Condition \"p_arrays[ai].get_type() != Variant::PACKED_INT32_ARRAY\" is true. Returning: "
         "ERR_INVALID_PARAMETER"},
        {"custom float channel of bytes",
         array_list({{0, three}, {RS::ARRAY_CUSTOM1, PackedByteArray({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})}}),
         uint64_t(RS::ARRAY_CUSTOM_R_FLOAT) << RS::ARRAY_FORMAT_CUSTOM1_SHIFT, Array(), RS::PRIMITIVE_TRIANGLES,
         ERR_INVALID_DATA,
         "Condition \"p_arrays[ai].get_type() != Variant::PACKED_FLOAT32_ARRAY\" is true. Returning: "
         "ERR_INVALID_PARAMETER"},
        {"blend shape too short", array_list({{0, three}}), 0,
         Array({array_list({{0, PackedVector3Array({Vector3()})}})}), RS::PRIMITIVE_TRIANGLES, ERR_INVALID_DATA,
         "Condition \"array.size() != p_vertex_array_len\" is true. Returning: ERR_INVALID_PARAMETER"},
    };
    for (const Row &row : rows) {
        ErrorCapture errors;
        // Starts from a record that already holds data, so any write made by a refused call shows
        // up as a changed vertex_count or vertex_data.
        RS::SurfaceData sd = sentinel_record();
        EXPECT_EQ(create(sd, row.arrays, row.flags, row.blend_shapes, Dictionary(), row.primitive), row.expected)
            << row.name;
        EXPECT_TRUE(errors.has_error(row.error)) << row.name;
        // 77 and {1, 2, 3} are the values the record held before the call.
        EXPECT_EQ(sd.vertex_count, 77u) << row.name;
        EXPECT_EQ(sd.vertex_data, Vector<uint8_t>({1, 2, 3})) << row.name;
    }

    // 323 bone indices on 40 vertices also set the 8-weights flag, then fail the length check.
    PackedVector3Array forty;
    forty.resize(40);
    PackedInt32Array bones;
    // 323 over 40 vertices is more than 8 per vertex, but 40 x 8 = 320 does not match 323, so the
    // length check refuses it.
    bones.resize(323);
    bones.fill(0);
    ErrorCapture errors;
    RS::SurfaceData sd = sentinel_record();
    EXPECT_EQ(create(sd, array_list({{0, forty}, {RS::ARRAY_BONES, bones}})), ERR_INVALID_DATA);
    EXPECT_TRUE(errors.has_error("Condition \"array.size() != (int32_t)(p_vertex_array_len * bone_count)\" is true. "
                                 "Returning: ERR_INVALID_PARAMETER"));
}

// Level-of-detail entries come from a dictionary keyed by edge length. Entries with a length of 0
// or less, an empty index list, or as many indices as the surface are dropped with one report
// each. The rest are sorted by length, ascending.
TEST_F(SurfaceTest, LevelsOfDetailAreSortedAndFiltered) {
    const PackedVector3Array four = {Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
    const PackedInt32Array indices = {0, 1, 2, 0, 2, 3};
    Dictionary lods;
    // Inserted with 20 before 5, so the result's order has to come from sorting.
    lods[20.0] = PackedInt32Array({0, 1, 2});
    lods[5.0] = PackedInt32Array({0, 2, 3});
    lods[0.0] = PackedInt32Array({0, 1, 3});
    lods[7.0] = indices; // as many indices as the surface
    lods[9.0] = PackedInt32Array();

    ErrorCapture errors;
    RS::SurfaceData sd;
    ASSERT_EQ(create(sd, array_list({{0, four}, {RS::ARRAY_INDEX, indices}}), 0, Array(), lods), OK);
    ASSERT_EQ(sd.lods.size(), 2);
    EXPECT_EQ(sd.lods[0].edge_length, 5.0f);
    EXPECT_EQ(sd.lods[1].edge_length, 20.0f);
    // Levels are packed with the surface's 2-byte index width.
    EXPECT_EQ(u16s(sd.lods[0].index_data, 0, 3), (std::vector<uint16_t>{0, 2, 3}));
    // One report for each dropped key: 0.0, 9.0 and 7.0.
    EXPECT_EQ(errors.reports.size(), 3u);
    EXPECT_TRUE(errors.has_error("Condition \"distance <= 0.0\" is true. Continuing."));
    EXPECT_TRUE(errors.has_error("Condition \"indices.is_empty()\" is true. Continuing."));
    EXPECT_TRUE(errors.has_error("Condition \"index_count >= (uint32_t)index_array_len\" is true. Continuing."));

    // Without indices the dictionary is ignored silently.
    ErrorCapture quiet;
    RS::SurfaceData no_index;
    ASSERT_EQ(create(no_index, array_list({{0, four}}), 0, Array(), lods), OK);
    EXPECT_TRUE(no_index.lods.is_empty());
    EXPECT_TRUE(quiet.reports.empty());

    // Keys that do not order (a number that is not one, a string) neither crash nor reorder the others.
    Dictionary odd;
    // NaN and a string key give no usable order; the check below only requires that the numeric
    // keys 1 and 3 survive.
    odd[std::nan("")] = PackedInt32Array({0, 1, 2});
    odd[3.0] = PackedInt32Array({0, 1, 2});
    odd["x"] = PackedInt32Array({0, 1, 2});
    odd[1.0] = PackedInt32Array({0, 1, 2});
    RS::SurfaceData sorted;
    ASSERT_EQ(create(sorted, array_list({{0, four}, {RS::ARRAY_INDEX, indices}}), 0, Array(), odd), OK);
    std::vector<float> lengths;
    for (const RS::SurfaceData::LOD &lod : sorted.lods) {
        // Any NaN entries that are kept are skipped before the search.
        if (!Math::is_nan(lod.edge_length)) {
            lengths.push_back(lod.edge_length);
        }
    }
    EXPECT_NE(std::find(lengths.begin(), lengths.end(), 1.0f), lengths.end());
    EXPECT_NE(std::find(lengths.begin(), lengths.end(), 3.0f), lengths.end());
}
