/*
 * Checks that mesh arrays packed into surface data by the rendering server come back through
 * mesh_create_arrays_from_surface_data, the blend shape and LOD getters and the script bindings
 * with the same values. Values come back exactly where nothing is quantised and within one 16-bit
 * step where compression applies. make_mesh turns a bit set of wanted attributes into a
 * deterministic ARRAY_MAX-slot array plus format flags, so each table row only names what goes in.
 * The packed SurfaceData is then decoded and compared slot by slot. near compares vectors axis by
 * axis so failures print both values.
 */
#include "surface_fixture.h"

#include <cmath>

namespace {

using RS = RenderingServer;

// Test-local bits choosing which arrays make_mesh fills, not server format flags. Paired bits pick
// a variant of one array: TANGENTS or TANGENTS_64 sets the element width of the same tangent
// values, UVS or UVS_UNIT sets the value range, BONES or BONES_8 gives 4 or 8 influences, and
// WEIGHTS_64 keeps weights as float64.
enum Attribute : uint32_t {
    NORMALS = 1 << 0,
    TANGENTS = 1 << 1, // 32-bit, alternating bitangent signs
    TANGENTS_64 = 1 << 2,
    COLORS = 1 << 3,
    UVS = 1 << 4,      // outside 0..1, so compressed ones are scaled
    UVS_UNIT = 1 << 5, // inside 0..1
    UV2S = 1 << 6,
    CUSTOMS = 1 << 7, // RGBA8, RG float, RGBA half, RGB float
    BONES = 1 << 8,
    BONES_8 = 1 << 9,
    WEIGHTS_64 = 1 << 10,
    INDICES = 1 << 11,
    POSITIONS_2D = 1 << 12,
};

// Holds what create needs: the arrays and the format flags. The flags start as the caller's and
// gain the custom channel formats when CUSTOMS is set.
struct Mesh {
    Array arrays;
    uint64_t flags = 0;
};

// Deterministic, non-collinear positions whose z grows by 0.25 per vertex; for example i = 0 gives
// (1, -3, 0), because sin 0 = 0 and cos 0 * 2 - 5 = -3.
Vector3 position_of(int i) {
    return Vector3(std::sin(i * 1.3f) * 3 + 1, std::cos(i * 0.7f) * 2 - 5, i * 0.25f);
}

// Unit normals that vary per vertex; for example i = 0 gives (0, 1, 0.5) normalised to about (0,
// 0.894, 0.447).
Vector3 normal_of(int i) {
    return Vector3(std::sin(float(i)), std::cos(i * 2.0f), 0.5f - (i % 3) * 0.4f).normalized();
}

// Builds p_count vertices. Slots whose bit is clear stay NIL, which the round-trip test relies on
// to expect NIL back.
Mesh make_mesh(uint32_t p_attributes, int p_count, uint64_t p_flags) {
    Mesh mesh;
    mesh.flags = p_flags;
    // Sizing to ARRAY_MAX up front gives every slot a NIL value, so any slot can be indexed and
    // type-checked later.
    mesh.arrays.resize(RS::ARRAY_MAX);
    if (p_attributes & POSITIONS_2D) {
        PackedVector2Array positions;
        for (int i = 0; i < p_count; i++) {
            // 2D positions reuse the x and y of the 3D formula.
            positions.push_back(Vector2(position_of(i).x, position_of(i).y));
        }
        mesh.arrays[RS::ARRAY_VERTEX] = positions;
    } else {
        PackedVector3Array positions;
        for (int i = 0; i < p_count; i++) {
            positions.push_back(position_of(i));
        }
        mesh.arrays[RS::ARRAY_VERTEX] = positions;
    }
    if (p_attributes & NORMALS) {
        PackedVector3Array normals;
        for (int i = 0; i < p_count; i++) {
            normals.push_back(normal_of(i));
        }
        mesh.arrays[RS::ARRAY_NORMAL] = normals;
    }
    if (p_attributes & (TANGENTS | TANGENTS_64)) {
        PackedFloat64Array tangents;
        for (int i = 0; i < p_count; i++) {
            // Crossing the normal with a fixed vector makes each tangent perpendicular to its
            // normal. The w sign alternates, +1 for even and -1 for odd vertices, so the sign
            // round-trip is exercised.
            const Vector3 t = normal_of(i).cross(Vector3(0.3f, 1, 0.2f)).normalized();
            tangents.append_array(PackedFloat64Array({t.x, t.y, t.z, i % 2 ? -1.0 : 1.0}));
        }
        if (p_attributes & TANGENTS_64) {
            mesh.arrays[RS::ARRAY_TANGENT] = tangents;
        } else {
            // The 32-bit variant is converted from the same float64 values through Variant, so
            // both widths carry the same data up to float rounding.
            mesh.arrays[RS::ARRAY_TANGENT] = PackedFloat32Array(Variant(tangents));
        }
    }
    if (p_attributes & COLORS) {
        PackedColorArray colors;
        for (int i = 0; i < p_count; i++) {
            // Red cycles through 0, 0.25 … 1 and blue through 1, 0.5, 0, all within 0..1.
            colors.push_back(Color((i % 5) / 4.0f, 0.25f, 1.0f - (i % 3) / 2.0f, 0.5f));
        }
        mesh.arrays[RS::ARRAY_COLOR] = colors;
    }
    if (p_attributes & (UVS | UVS_UNIT)) {
        PackedVector2Array uvs;
        for (int i = 0; i < p_count; i++) {
            // UVS ranges from (-0.3, 1.5) at i = 0 to (0.5, -0.1) at i = 8, outside 0..1, so
            // compression must use a uv_scale. UVS_UNIT stays inside [0, 1), so no scale is
            // needed.
            uvs.push_back((p_attributes & UVS) ? Vector2(i * 0.1f - 0.3f, 1.5f - i * 0.2f)
                                               : Vector2((i % 7) / 7.0f, (i % 11) / 11.0f));
        }
        mesh.arrays[RS::ARRAY_TEX_UV] = uvs;
    }
    if (p_attributes & UV2S) {
        PackedVector2Array uv2s;
        for (int i = 0; i < p_count; i++) {
            // UV2 x stays within 0.1..0.9 and y is fixed at 0.2, so this channel never needs
            // scaling.
            uv2s.push_back(Vector2(0.5f + std::sin(float(i)) * 0.4f, 0.2f));
        }
        mesh.arrays[RS::ARRAY_TEX_UV2] = uv2s;
    }
    if (p_attributes & CUSTOMS) {
        PackedByteArray rgba8, rgba_half;
        PackedFloat32Array rg, rgb;
        for (int i = 0; i < p_count; i++) {
            // Four bytes per vertex valued i * 4 + k; with the 9-vertex rows the largest is 35.
            for (int k = 0; k < 4; k++) {
                rgba8.push_back(uint8_t(i * 4 + k));
            }
            // Eight raw bytes per vertex, read as four half floats by the RGBA_HALF format
            // declared below.
            for (int k = 0; k < 8; k++) {
                rgba_half.push_back(uint8_t(255 - i - k));
            }
            rg.append_array(PackedFloat32Array({i * 0.5f, -float(i)}));
            // Three floats per vertex mixing 1e-20 scale and 1e6 scale, so any quantisation of
            // custom floats would break the exact comparison later.
            rgb.append_array(PackedFloat32Array({1e-20f * i, 3.5f, float(i) * 1e6f}));
        }
        mesh.arrays[RS::ARRAY_CUSTOM0] = rgba8;
        mesh.arrays[RS::ARRAY_CUSTOM1] = rg;
        mesh.arrays[RS::ARRAY_CUSTOM2] = rgba_half;
        mesh.arrays[RS::ARRAY_CUSTOM3] = rgb;
        // Each channel's element type is shifted into its own field of the flags. Without these
        // bits the packer cannot know that CUSTOM0..3 hold 4 bytes, 2 floats, 8 bytes and 3 floats
        // per vertex.
        mesh.flags |= (uint64_t(RS::ARRAY_CUSTOM_RGBA8_UNORM) << RS::ARRAY_FORMAT_CUSTOM0_SHIFT) |
                      (uint64_t(RS::ARRAY_CUSTOM_RG_FLOAT) << RS::ARRAY_FORMAT_CUSTOM1_SHIFT) |
                      (uint64_t(RS::ARRAY_CUSTOM_RGBA_HALF) << RS::ARRAY_FORMAT_CUSTOM2_SHIFT) |
                      (uint64_t(RS::ARRAY_CUSTOM_RGB_FLOAT) << RS::ARRAY_FORMAT_CUSTOM3_SHIFT);
    }
    if (p_attributes & (BONES | BONES_8)) {
        const int per_vertex = (p_attributes & BONES_8) ? 8 : 4;
        PackedInt32Array bones;
        PackedFloat64Array weights;
        for (int i = 0; i < p_count; i++) {
            for (int k = 0; k < per_vertex; k++) {
                // Index (i + 3k) % 9 puts every bone 0..8 in use across nine vertices (k = 0 alone
                // covers them), which the bone AABB count check expects.
                bones.push_back((i + k * 3) % 9);
                // The first weight is 0.5 and the rest share 0.5 plus a per-vertex offset. For 4
                // influences and i = 1 that is 0.5 then three of 0.5/3 + 0.001 ≈ 0.1677.
                weights.push_back(k == 0 ? 0.5 : 0.5 / (per_vertex - 1) + (i % 3) * 1e-3);
            }
        }
        mesh.arrays[RS::ARRAY_BONES] = bones;
        if (p_attributes & WEIGHTS_64) {
            mesh.arrays[RS::ARRAY_WEIGHTS] = weights;
        } else {
            mesh.arrays[RS::ARRAY_WEIGHTS] = PackedFloat32Array(Variant(weights));
        }
    }
    if (p_attributes & INDICES) {
        PackedInt32Array indices;
        for (int i = 0; i < p_count; i++) {
            // Indices run in reverse and then repeat the last vertex, giving p_count + 1 entries;
            // for p_count = 3 that is 2, 1, 0, 2.
            indices.push_back(p_count - 1 - i);
        }
        indices.push_back(p_count - 1);
        mesh.arrays[RS::ARRAY_INDEX] = indices;
    }
    return mesh;
}

::testing::AssertionResult near(const Vector3 &p_a, const Vector3 &p_b, float p_tolerance) {
    // Each axis is checked separately. The negated <= makes a NaN component fail instead of pass.
    for (int k = 0; k < 3; k++) {
        if (!(std::fabs(p_a[k] - p_b[k]) <= p_tolerance)) {
            return ::testing::AssertionFailure() << "(" << p_a.x << ", " << p_a.y << ", " << p_a.z << ") vs (" << p_b.x
                                                 << ", " << p_b.y << ", " << p_b.z << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// Whatever is packed comes back: exactly where nothing is quantised, within one step otherwise.
TEST_F(SurfaceTest, PackThenUnpackRoundTrips) {
    // Each row is packed with create, unpacked again and compared attribute by attribute against
    // what make_mesh produced.
    const uint64_t compress = RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES;
    struct Row {
        const char *name;
        uint32_t attributes;
        int count;
        uint64_t flags;
    };
    // The last two rows probe the index width boundary. 65537 vertices need an index of 65536 and
    // so 4-byte indices. 65536 vertices top out at 65535, which still fits 2 bytes.
    const std::vector<Row> rows = {
        {"3D uncompressed", NORMALS | TANGENTS | UVS | INDICES, 9, 0},
        {"3D every attribute", NORMALS | TANGENTS_64 | COLORS | UVS | UV2S | CUSTOMS | BONES | INDICES, 9, 0},
        {"3D compressed", NORMALS | TANGENTS | COLORS | UVS | UV2S | INDICES, 9, compress},
        {"compressed, generated tangents", NORMALS, 9, compress},
        {"compressed positions only", UVS, 9, compress},
        {"compressed unit UVs", UVS_UNIT, 9, compress},
        {"uncompressed, generated tangents", NORMALS | INDICES, 9, 0},
        {"2D", POSITIONS_2D | COLORS | UVS | INDICES, 9, 0},
        {"2D compressed", POSITIONS_2D | UVS, 9, compress},
        {"8 bone weights, 64-bit weights", BONES_8 | WEIGHTS_64 | CUSTOMS, 9, 0},
        {"4 bone weights, compressed", BONES | NORMALS | TANGENTS, 9, compress},
        {"32-bit indices", INDICES, 65537, 0},
        {"16-bit indices at the limit", INDICES | UVS_UNIT, 65536, compress},
    };

    for (const Row &row : rows) {
        // Labels failures with the row name, since all rows share one test body.
        SCOPED_TRACE(row.name);
        const Mesh mesh = make_mesh(row.attributes, row.count, row.flags);
        RS::SurfaceData sd;
        ASSERT_EQ(create(sd, mesh.arrays, mesh.flags), OK);
        // Expected index bytes are (count + 1) indices times the width. For example, 9 vertices
        // give 10 × 2 = 20 bytes and 65537 give 65538 × 4.
        EXPECT_EQ(int64_t(sd.index_data.size()),
                  (row.attributes & INDICES) ? int64_t(row.count + 1) * (row.count > 65536 ? 4 : 2) : 0);

        const Array out = server->mesh_create_arrays_from_surface_data(sd);
        ASSERT_EQ(out.size(), RS::ARRAY_MAX);
        const bool compressed = row.flags & compress;

        if (row.attributes & POSITIONS_2D) {
            ASSERT_EQ(out[RS::ARRAY_VERTEX].get_type(), Variant::PACKED_VECTOR2_ARRAY);
            // 2D positions must match exactly even in compressed rows, so compression does not
            // quantise 2D vertices.
            EXPECT_EQ(PackedVector2Array(out[RS::ARRAY_VERTEX]), PackedVector2Array(mesh.arrays[RS::ARRAY_VERTEX]));
        } else {
            const PackedVector3Array in = mesh.arrays[RS::ARRAY_VERTEX];
            const PackedVector3Array back = out[RS::ARRAY_VERTEX];
            ASSERT_EQ(back.size(), in.size());
            for (int i = 0; i < in.size(); i++) {
                if (compressed) {
                    // A compressed position is one of 65535 steps across the AABB on each axis.
                    // The tolerance sums the three steps plus 1e-5; a box of size (6, 4, 2) would
                    // allow about 1.8e-4.
                    const Vector3 step = sd.aabb.size / 65535.0f;
                    ASSERT_TRUE(near(back[i], in[i], step.x + step.y + step.z + 1e-5f)) << i;
                } else {
                    ASSERT_EQ(back[i], in[i]) << i;
                }
            }
        }

        if (row.attributes & NORMALS) {
            const PackedVector3Array in = mesh.arrays[RS::ARRAY_NORMAL];
            const PackedVector3Array back = out[RS::ARRAY_NORMAL];
            ASSERT_EQ(back.size(), in.size());
            // Whenever normals go in, tangents come back as four floats per vertex, whether they
            // were given or generated.
            const PackedFloat32Array tangents = out[RS::ARRAY_TANGENT];
            ASSERT_EQ(tangents.size(), in.size() * 4);
            const bool given = row.attributes & (TANGENTS | TANGENTS_64);
            // Given tangents of either width are read as float32 so both rows compare against the
            // same element type.
            const PackedFloat32Array tangents_in =
                given ? PackedFloat32Array(mesh.arrays[RS::ARRAY_TANGENT]) : PackedFloat32Array();
            for (int i = 0; i < in.size(); i++) {
                EXPECT_TRUE(near(back[i], in[i], compressed ? 0.002f : 0.0005f)) << i;
                const Vector3 t(tangents[i * 4], tangents[i * 4 + 1], tangents[i * 4 + 2]);
                if (given) {
                    const Vector3 t_in(tangents_in[i * 4], tangents_in[i * 4 + 1], tangents_in[i * 4 + 2]);
                    EXPECT_TRUE(near(t, t_in, compressed ? 0.002f : 0.0005f)) << i;
                    // The w sign is compared exactly; it must survive as exactly ±1 even under
                    // compression.
                    EXPECT_EQ(tangents[i * 4 + 3], tangents_in[i * 4 + 3]) << i;
                } else {
                    // A generated tangent is a unit vector across the normal with a positive sign.
                    EXPECT_NEAR(t.length(), 1.0f, 0.001f) << i;
                    EXPECT_NEAR(t.dot(in[i]), 0.0f, 0.002f) << i;
                    EXPECT_EQ(tangents[i * 4 + 3], 1.0f) << i;
                }
            }
        } else {
            // Without normals neither normals nor tangents may appear, even though the array slots
            // exist.
            EXPECT_EQ(out[RS::ARRAY_NORMAL].get_type(), Variant::NIL);
            EXPECT_EQ(out[RS::ARRAY_TANGENT].get_type(), Variant::NIL);
        }

        if (row.attributes & COLORS) {
            const PackedColorArray in = mesh.arrays[RS::ARRAY_COLOR];
            const PackedColorArray back = out[RS::ARRAY_COLOR];
            ASSERT_EQ(back.size(), in.size());
            for (int i = 0; i < in.size(); i++) {
                for (int k = 0; k < 4; k++) {
                    // Colours may move by one 8-bit step per channel.
                    EXPECT_NEAR(back[i][k], in[i][k], 1.0f / 255) << i;
                }
            }
        }

        for (int ai : {int(RS::ARRAY_TEX_UV), int(RS::ARRAY_TEX_UV2)}) {
            // A UV slot that was never set must come back NIL, not an empty array.
            if (mesh.arrays[ai].get_type() == Variant::NIL) {
                EXPECT_EQ(out[ai].get_type(), Variant::NIL);
                continue;
            }
            const PackedVector2Array in = mesh.arrays[ai];
            const PackedVector2Array back = out[ai];
            ASSERT_EQ(back.size(), in.size());
            // uv_scale packs both channels: x and y scale UV, z and w scale UV2.
            const Vector2 scale =
                ai == RS::ARRAY_TEX_UV ? Vector2(sd.uv_scale.x, sd.uv_scale.y) : Vector2(sd.uv_scale.z, sd.uv_scale.w);
            // The tolerance is one 16-bit step over the larger of the scale and 1, with 1% slack;
            // a scale of 2 allows about 3.1e-5. Uncompressed rows get zero, so they must match
            // exactly.
            const float step = compressed ? MAX(MAX(scale.x, scale.y), 1.0f) / 65535.0f * 1.01f : 0.0f;
            for (int i = 0; i < in.size(); i++) {
                EXPECT_NEAR(back[i].x, in[i].x, step) << i;
                EXPECT_NEAR(back[i].y, in[i].y, step) << i;
            }
        }
        // Unit-range UVs need no scale, so it must stay zero. Out-of-range UVs must set one.
        if (compressed && (row.attributes & UVS_UNIT)) {
            EXPECT_EQ(sd.uv_scale, Vector4());
        }
        if (compressed && (row.attributes & UVS)) {
            EXPECT_NE(sd.uv_scale, Vector4());
        }

        if (row.attributes & CUSTOMS) {
            for (int ai = RS::ARRAY_CUSTOM0; ai <= RS::ARRAY_CUSTOM3; ai++) {
                // Custom channels are compared both by value and by packed array type, so a float
                // channel cannot come back as bytes.
                EXPECT_EQ(out[ai], mesh.arrays[ai]) << ai;
                EXPECT_EQ(out[ai].get_type(), mesh.arrays[ai].get_type()) << ai;
            }
        }

        if (row.attributes & (BONES | BONES_8)) {
            EXPECT_EQ(PackedInt32Array(out[RS::ARRAY_BONES]), PackedInt32Array(mesh.arrays[RS::ARRAY_BONES]));
            const PackedFloat32Array in = mesh.arrays[RS::ARRAY_WEIGHTS];
            const PackedFloat32Array back = out[RS::ARRAY_WEIGHTS];
            ASSERT_EQ(back.size(), in.size());
            for (int i = 0; i < in.size(); i++) {
                // Weights may move by one 16-bit step.
                EXPECT_NEAR(back[i], in[i], 1.0f / 65535) << i;
            }
            // One AABB per bone index used, and make_mesh uses indices 0..8.
            EXPECT_EQ(sd.bone_aabbs.size(), 9);
        }

        if (row.attributes & INDICES) {
            // Indices come back as int32 whatever width they were stored with.
            EXPECT_EQ(PackedInt32Array(out[RS::ARRAY_INDEX]), PackedInt32Array(mesh.arrays[RS::ARRAY_INDEX]));
        } else {
            EXPECT_EQ(out[RS::ARRAY_INDEX].get_type(), Variant::NIL);
        }
    }
}

TEST_F(SurfaceTest, DecodingFollowsTheStoredValues) {
    // Compressed with normals: both entries come back even without the tangent bit.
    RS::SurfaceData sd;
    // Surface data is built by hand here, so decoding is tested on chosen codes without the
    // packer.
    sd.format = RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_NORMAL | RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES |
                RS::ARRAY_FLAG_FORMAT_CURRENT_VERSION;
    sd.vertex_count = 2;
    // With the box at 1 and size 2, a position code of 0 decodes to 1 and 65535 to 1 + 2 = 3.
    sd.aabb = AABB(Vector3(1, 1, 1), Vector3(2, 2, 2));
    // The first eight codes are two vertices of four position codes each. The last four codes are
    // the normal data of the two vertices.
    sd.vertex_data = bytes_of<uint16_t>({0, 0, 0, 32767, 65535, 65535, 65535, 32768, 0, 0, 12345, 54321});
    Array out = server->mesh_create_arrays_from_surface_data(sd);
    const PackedVector3Array positions = out[RS::ARRAY_VERTEX];
    ASSERT_EQ(positions.size(), 2);
    EXPECT_EQ(positions[0], Vector3(1, 1, 1));
    EXPECT_EQ(positions[1], Vector3(3, 3, 3));
    const PackedVector3Array normals = out[RS::ARRAY_NORMAL];
    const PackedFloat32Array tangents = out[RS::ARRAY_TANGENT];
    ASSERT_EQ(normals.size(), 2);
    ASSERT_EQ(tangents.size(), 8);
    // Codes next to one half mean an angle near 0 whatever the axis; they differ only in sign.
    for (int i = 0; i < 2; i++) {
        EXPECT_TRUE(near(normals[i], Vector3(0, 0, 1), 0.001f)) << i;
        EXPECT_TRUE(near(Vector3(tangents[i * 4], tangents[i * 4 + 1], tangents[i * 4 + 2]), Vector3(1, 0, 0), 0.001f))
            << i;
    }
    EXPECT_EQ(tangents[3], -1.0f);
    EXPECT_EQ(tangents[7], 1.0f);

    // Compressed without normals: no normals or tangents, even with the tangent bit.
    sd.format = RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_TANGENT | RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES;
    // Only the 16 bytes of position codes are kept, since this format has no normal data.
    sd.vertex_data = sd.vertex_data.slice(0, 16);
    out = server->mesh_create_arrays_from_surface_data(sd);
    EXPECT_EQ(out[RS::ARRAY_NORMAL].get_type(), Variant::NIL);
    EXPECT_EQ(out[RS::ARRAY_TANGENT].get_type(), Variant::NIL);

    // Uncompressed normal (0, 0) is straight down; a 2D surface with compression keeps float positions;
    // 16-bit indices are unsigned; scaled UVs come back around zero.
    RS::SurfaceData flat;
    // A 2D compressed surface with UVs and 2-byte indices for one vertex.
    flat.format = RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_TEX_UV | RS::ARRAY_FORMAT_INDEX |
                  RS::ARRAY_FLAG_USE_2D_VERTICES | RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES;
    flat.vertex_count = 1;
    // Positions stay as two floats each even with the compression flag.
    flat.vertex_data = bytes_of<float>({1.5f, -2.0f});
    // With scale (2, 4), code 0 gives -1 and code 65535 gives 2: the code range maps onto minus to
    // plus half the scale.
    flat.attribute_data = bytes_of<uint16_t>({0, 65535});
    flat.uv_scale = Vector4(2, 4, 0, 0);
    flat.index_count = 2;
    // Index 65535 must read back as 65535, which a signed read would turn negative.
    flat.index_data = bytes_of<uint16_t>({65535, 7});
    out = server->mesh_create_arrays_from_surface_data(flat);
    EXPECT_EQ(PackedVector2Array(out[RS::ARRAY_VERTEX]), PackedVector2Array({Vector2(1.5f, -2.0f)}));
    EXPECT_EQ(PackedVector2Array(out[RS::ARRAY_TEX_UV]), PackedVector2Array({Vector2(-1.0f, 2.0f)}));
    EXPECT_EQ(PackedInt32Array(out[RS::ARRAY_INDEX]), PackedInt32Array({65535, 7}));

    RS::SurfaceData down;
    // No vertex and no compression bits: only one uncompressed normal of two 16-bit codes per
    // vertex.
    down.format = RS::ARRAY_FORMAT_NORMAL;
    down.vertex_count = 1;
    down.vertex_data = bytes_of<uint16_t>({0, 0});
    out = server->mesh_create_arrays_from_surface_data(down);
    EXPECT_TRUE(near(PackedVector3Array(out[RS::ARRAY_NORMAL])[0], Vector3(0, 0, -1), 1e-6f));
}

// Blend shapes of a compressed surface are stored uncompressed and read back per shape; levels of
// detail come back per edge length.
TEST_F(SurfaceTest, BlendShapesAndLevelsOfDetailComeBackThroughTheMesh) {
    // Five compressed vertices with given tangents, so the blend data can be checked against a
    // compressed base.
    const Mesh base = make_mesh(NORMALS | TANGENTS | UVS | INDICES, 5, RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES);
    Array shapes;
    for (int s = 0; s < 2; s++) {
        PackedVector3Array moved = base.arrays[RS::ARRAY_VERTEX];
        for (int i = 0; i < moved.size(); i++) {
            // Shape s lifts every vertex by 10 × (s + 1) in y, so shape 1 sits 20 above the base.
            moved.set(i, moved[i] + Vector3(0, 10.0f * (s + 1), 0));
        }
        shapes.push_back(array_list({{RS::ARRAY_VERTEX, moved},
                                     {RS::ARRAY_NORMAL, base.arrays[RS::ARRAY_NORMAL]},
                                     {RS::ARRAY_TANGENT, s == 0 ? base.arrays[RS::ARRAY_TANGENT] : Variant()}}));
    }
    Dictionary lods;
    // 2.5 is inserted before 1.0 so the readback check can see that LODs come back in ascending
    // edge length.
    lods[2.5] = PackedInt32Array({0, 1, 2});
    lods[1.0] = PackedInt32Array({4, 3});

    for (RS::BlendShapeMode mode : {RS::BLEND_SHAPE_MODE_NORMALIZED, RS::BLEND_SHAPE_MODE_RELATIVE}) {
        const RID mesh = server->mesh_create();
        // The blend shape count is set before the surface is added, so the shapes passed with it
        // are accepted.
        server->mesh_set_blend_shape_count(mesh, 2);
        server->mesh_set_blend_shape_mode(mesh, mode);
        server->mesh_add_surface_from_arrays(mesh, RS::PRIMITIVE_TRIANGLES, base.arrays, shapes, lods,
                                             RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES);
        const RS::SurfaceData sd = server->only_surface(mesh);
        ASSERT_EQ(sd.vertex_count, 5u);
        // Two shapes × five vertices × 20 bytes each (12 + 4 + 4).
        EXPECT_EQ(sd.blend_shape_data.size(), 2 * 5 * (12 + 4 + 4));
        // The surface box holds the shapes too.
        EXPECT_GT(sd.aabb.get_end().y, position_of(0).y + 19.0f);

        const TypedArray<Array> back = server->mesh_surface_get_blend_shape_arrays(mesh, 0);
        ASSERT_EQ(back.size(), 2);
        EXPECT_TRUE(back.is_typed());
        for (int s = 0; s < 2; s++) {
            const Array shape = back[s];
            // Blend positions compare exactly because shape data is stored uncompressed.
            EXPECT_EQ(PackedVector3Array(shape[RS::ARRAY_VERTEX]), PackedVector3Array(Array(shapes[s])[0]));
            EXPECT_EQ(PackedVector3Array(shape[RS::ARRAY_NORMAL]).size(), 5);
            EXPECT_EQ(PackedFloat32Array(shape[RS::ARRAY_TANGENT]).size(), 20);
            // No shape carried UVs, so none come back.
            EXPECT_EQ(shape[RS::ARRAY_TEX_UV].get_type(), Variant::NIL);
        }

        const Dictionary back_lods = server->mesh_surface_get_lods(mesh, 0);
        ASSERT_EQ(back_lods.size(), 2);
        // The first key must be the shorter edge length.
        EXPECT_EQ(back_lods.get_key_list()[0], Variant(1.0));
        EXPECT_EQ(PackedInt32Array(back_lods[1.0]), PackedInt32Array({4, 3}));
        EXPECT_EQ(PackedInt32Array(back_lods[2.5]), PackedInt32Array({0, 1, 2}));

        // Reads through the script-facing binding, which must return the original indices despite
        // compression.
        const Array arrays = call("mesh_surface_get_arrays", {mesh, 0});
        EXPECT_EQ(PackedInt32Array(arrays[RS::ARRAY_INDEX]), PackedInt32Array(base.arrays[RS::ARRAY_INDEX]));
    }
}

// Levels with 4-byte indices from 70000 vertices; an odd 2-byte buffer drops its last byte; equal edge
// lengths keep the later level.
TEST_F(SurfaceTest, LevelsOfDetailReadBackByWidth) {
    // 70000 vertices exceed 65536, so every index buffer of this surface uses 4 bytes: 6 indices
    // make 24 bytes and the 3-index LOD 12.
    PackedVector3Array many;
    many.resize(70000);
    PackedInt32Array indices;
    for (int i = 0; i < 6; i++) {
        indices.push_back(69990 + i);
    }
    Dictionary lods;
    lods[3.0] = PackedInt32Array({69999, 0, 1});
    RS::SurfaceData sd;
    // Slot 0 is given the positions and the LOD is passed with the arrays.
    ASSERT_EQ(create(sd, array_list({{0, many}, {RS::ARRAY_INDEX, indices}}), 0, Array(), lods), OK);
    EXPECT_EQ(sd.index_data.size(), 24);
    ASSERT_EQ(sd.lods.size(), 1);
    EXPECT_EQ(sd.lods[0].index_data.size(), 12);

    RS::SurfaceData small;
    // Three vertices keep indices at 2 bytes each.
    small.vertex_count = 3;
    RS::SurfaceData::LOD odd;
    odd.edge_length = 1.0f;
    // Five bytes read as 16-bit little-endian indices give 1 and 2; the trailing 9 is dropped.
    odd.index_data = PackedByteArray({1, 0, 2, 0, 9});
    RS::SurfaceData::LOD later;
    later.edge_length = 1.0f;
    // Same edge length as the odd level, so the dictionary keeps only this later one.
    later.index_data = bytes_of<uint16_t>({65535});
    small.lods.push_back(odd);
    small.lods.push_back(later);

    const RID big_mesh = server->mesh_create();
    server->mesh_add_surface(big_mesh, sd);
    const RID small_mesh = server->mesh_create();
    server->mesh_add_surface(small_mesh, small);

    EXPECT_EQ(PackedInt32Array(server->mesh_surface_get_lods(big_mesh, 0)[3.0]), PackedInt32Array({69999, 0, 1}));
    const Dictionary back = server->mesh_surface_get_lods(small_mesh, 0);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(PackedInt32Array(back[1.0]), PackedInt32Array({65535}));
    // After the later level is removed and the stored surface is swapped in place, the odd level
    // is the one read back.
    small.lods.remove_at(1);
    server->meshes[small_mesh.get_id()].surfaces.set(0, small);
    EXPECT_EQ(PackedInt32Array(server->mesh_surface_get_lods(small_mesh, 0)[1.0]), PackedInt32Array({1, 2}));
}

// A script passes only the mesh, the primitive and the arrays; a refused list adds nothing.
TEST_F(SurfaceTest, ScriptsAddSurfacesFromArrays) {
    const RID mesh = server->mesh_create();
    const Mesh triangle = make_mesh(NORMALS | INDICES, 3, 0);
    // Only mesh, primitive and arrays are passed, so blend shapes, LODs and flags take defaults:
    // none and uncompressed.
    call("mesh_add_surface_from_arrays", {mesh, int(RS::PRIMITIVE_TRIANGLES), triangle.arrays});
    const RS::SurfaceData sd = server->only_surface(mesh);
    EXPECT_EQ(sd.vertex_count, 3u);
    EXPECT_TRUE(sd.blend_shape_data.is_empty());
    EXPECT_TRUE(sd.lods.is_empty());
    EXPECT_FALSE(sd.format & RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES);

    ErrorCapture errors;
    Array broken = triangle.arrays.duplicate();
    // One normal against three vertices makes the arrays inconsistent, so the add must be refused.
    broken[RS::ARRAY_NORMAL] = PackedVector3Array({Vector3(0, 0, 1)});
    call("mesh_add_surface_from_arrays", {mesh, int(RS::PRIMITIVE_TRIANGLES), broken});
    // The refused call leaves the mesh with just its first surface.
    EXPECT_EQ(server->meshes[mesh.get_id()].surfaces.size(), 1);
    EXPECT_TRUE(errors.has_error("Condition \"err != OK\" is true. Returning: ERR_INVALID_DATA"));
}
