/*
 * Checks the format tables and helper rules of RenderingDeviceCommons, and the default behaviour
 * of RenderingDeviceDriver, using a mock driver. Table-driven tests feed each case through the
 * size, block and vertex helpers, and SCOPED_TRACE tags failures with the format's name. Bad
 * arguments are checked through an error capture, which records each report's function, condition
 * text and message. The mock driver's tests check its own bookkeeping: freed handles, handles of
 * the wrong kind, leaks, and create calls made to fail on purpose.
 */
#include "../../core/math/math_test_utils.h"
#include "mock_rendering_device_driver.h"
#include "servers/rendering/rendering_device_commons.h"
#include "servers/rendering/rendering_device_driver.h"

#include <gtest/gtest.h>

namespace {

using RDC = RenderingDeviceCommons;

// One expected result of get_image_format_required_size: the total byte size over all mipmaps,
// plus the size of the last level, rounded up to whole blocks.
struct RequiredSizeCase {
    RDC::DataFormat format;
    uint32_t width, height, depth, mipmaps;
    uint32_t size;
    uint32_t last_width, last_height, last_depth;
};

// BC1 trace: with 8-byte 4x4 blocks, level 0 is 2x2 blocks (32 bytes). Levels 4x4, 2x2 and 1x1
// each round up to one block of 8. The last level is reported as 4x4x1.
TEST(RenderingDeviceCommons, RequiredSizeTable) {
    const RequiredSizeCase cases[] = {
        // 256 + 128 + ... + 1 squared, 4 bytes each; the chain ends at 1x1.
        {RDC::DATA_FORMAT_R8G8B8A8_UNORM, 256, 256, 1, 9, 349524, 1, 1, 1},
        // Levels never shrink below one block: 32 + 8 + 8 + 8.
        {RDC::DATA_FORMAT_BC1_RGBA_UNORM_BLOCK, 8, 8, 1, 4, 56, 4, 4, 1},
        {RDC::DATA_FORMAT_BC7_UNORM_BLOCK, 10, 6, 1, 1, 96, 12, 8, 1},
        {RDC::DATA_FORMAT_ASTC_8x8_SRGB_BLOCK, 16, 16, 1, 1, 64, 16, 16, 1},
        {RDC::DATA_FORMAT_ASTC_8x8_SFLOAT_BLOCK, 9, 9, 1, 1, 64, 16, 16, 1},
        // Other ASTC footprints are sized as 4x4 blocks.
        {RDC::DATA_FORMAT_ASTC_5x5_UNORM_BLOCK, 10, 10, 1, 1, 144, 12, 12, 1},
        // Depth halves with the mipmaps: 1024 + 128 + 16.
        {RDC::DATA_FORMAT_R32G32B32A32_SFLOAT, 4, 4, 4, 3, 1168, 1, 1, 1},
        {RDC::DATA_FORMAT_D32_SFLOAT_S8_UINT, 3, 5, 2, 1, 150, 3, 5, 2},
        {RDC::DATA_FORMAT_R16G16B16_SFLOAT, 7, 1, 1, 1, 42, 7, 1, 1},
        {RDC::DATA_FORMAT_G16B16G16R16_422_UNORM, 2, 2, 1, 1, 32, 2, 2, 1},
        {RDC::DATA_FORMAT_EAC_R11_UNORM_BLOCK, 4, 4, 1, 1, 8, 4, 4, 1},
    };
    // BC7 10x6 rounds up to 12x8, which is 3x2 blocks of 16 bytes, giving 96. D32_SFLOAT_S8_UINT
    // has a 5-byte pixel, so 3*5*2 pixels give 150.
    for (const RequiredSizeCase &c : cases) {
        SCOPED_TRACE(RDC::FORMAT_NAMES[c.format]);
        uint32_t w = 0, h = 0, d = 0;
        // The out-pointers receive the size of the last mipmap level computed, not the size of the
        // base level.
        EXPECT_EQ(RDC::get_image_format_required_size(c.format, c.width, c.height, c.depth, c.mipmaps, &w, &h, &d),
                  c.size);
        EXPECT_EQ(w, c.last_width);
        EXPECT_EQ(h, c.last_height);
        EXPECT_EQ(d, c.last_depth);
        // Every out-parameter is optional.
        EXPECT_EQ(RDC::get_image_format_required_size(c.format, c.width, c.height, c.depth, c.mipmaps), c.size);
    }
}

TEST(RenderingDeviceCommons, PerFormatRulesCoverEveryFamily) {
    struct Case {
        RDC::DataFormat format;
        uint32_t pixel_size, block_dim, block_bytes, rshift, vertex_size;
    };
    const Case cases[] = {
        {RDC::DATA_FORMAT_R4G4_UNORM_PACK8, 1, 1, 1, 0, 0},
        {RDC::DATA_FORMAT_A1R5G5B5_UNORM_PACK16, 2, 1, 1, 0, 0},
        {RDC::DATA_FORMAT_R8_UNORM, 1, 1, 1, 0, 4},
        {RDC::DATA_FORMAT_R8_USCALED, 1, 1, 1, 0, 0},
        {RDC::DATA_FORMAT_R8G8_SINT, 2, 1, 1, 0, 4},
        {RDC::DATA_FORMAT_R8G8B8_UNORM, 3, 1, 1, 0, 4},
        {RDC::DATA_FORMAT_B8G8R8_SRGB, 3, 1, 1, 0, 0},
        {RDC::DATA_FORMAT_R8G8B8A8_SRGB, 4, 1, 1, 0, 0},
        {RDC::DATA_FORMAT_B8G8R8A8_UINT, 4, 1, 1, 0, 4},
        {RDC::DATA_FORMAT_A8B8G8R8_UNORM_PACK32, 4, 1, 1, 0, 0},
        {RDC::DATA_FORMAT_A2B10G10R10_UNORM_PACK32, 4, 1, 1, 0, 4},
        {RDC::DATA_FORMAT_A2B10G10R10_SNORM_PACK32, 4, 1, 1, 0, 0},
        {RDC::DATA_FORMAT_R16_SFLOAT, 2, 1, 1, 0, 4},
        {RDC::DATA_FORMAT_R16G16_SSCALED, 4, 1, 1, 0, 0},
        {RDC::DATA_FORMAT_R16G16B16_SFLOAT, 6, 1, 1, 0, 8},
        {RDC::DATA_FORMAT_R16G16B16A16_UNORM, 8, 1, 1, 0, 8},
        {RDC::DATA_FORMAT_R32G32B32_SFLOAT, 12, 1, 1, 0, 12},
        {RDC::DATA_FORMAT_R64G64B64A64_SFLOAT, 32, 1, 1, 0, 32},
        {RDC::DATA_FORMAT_B10G11R11_UFLOAT_PACK32, 4, 1, 1, 0, 0},
        {RDC::DATA_FORMAT_D16_UNORM, 2, 1, 1, 0, 0},
        {RDC::DATA_FORMAT_S8_UINT, 1, 1, 1, 0, 0},
        {RDC::DATA_FORMAT_D32_SFLOAT_S8_UINT, 5, 1, 1, 0, 0},
        {RDC::DATA_FORMAT_BC1_RGB_UNORM_BLOCK, 1, 4, 8, 1, 0},
        {RDC::DATA_FORMAT_BC3_SRGB_BLOCK, 1, 4, 16, 0, 0},
        {RDC::DATA_FORMAT_BC4_SNORM_BLOCK, 1, 4, 8, 1, 0},
        {RDC::DATA_FORMAT_ETC2_R8G8B8A1_SRGB_BLOCK, 1, 4, 8, 1, 0},
        {RDC::DATA_FORMAT_ETC2_R8G8B8A8_UNORM_BLOCK, 1, 4, 16, 0, 0},
        {RDC::DATA_FORMAT_EAC_R11G11_SNORM_BLOCK, 1, 4, 16, 0, 0},
        {RDC::DATA_FORMAT_ASTC_12x12_SRGB_BLOCK, 1, 4, 16, 0, 0},
        {RDC::DATA_FORMAT_ASTC_8x8_UNORM_BLOCK, 1, 8, 16, 2, 0},
        {RDC::DATA_FORMAT_G8_B8_R8_3PLANE_444_UNORM, 4, 1, 1, 0, 0},
        {RDC::DATA_FORMAT_R10X6_UNORM_PACK16, 2, 1, 1, 0, 0},
        {RDC::DATA_FORMAT_G16_B16_R16_3PLANE_444_UNORM, 8, 1, 1, 0, 0},
        {RDC::DATA_FORMAT_ASTC_4x4_SFLOAT_BLOCK, 1, 4, 16, 0, 0},
    };
    // The block byte size is queried through an instance, so one is built here; the other rules
    // are called on the class.
    const RDC commons_probe_owner_free = RDC();
    for (const Case &c : cases) {
        SCOPED_TRACE(RDC::FORMAT_NAMES[c.format]);
        EXPECT_EQ(RDC::get_image_format_pixel_size(c.format), c.pixel_size);
        uint32_t bw = 0, bh = 0;
        // Uncompressed formats report 1x1 blocks. ASTC 8x8 is the only footprint here that reports
        // 8; ASTC 12x12 and 4x4 report 4.
        RDC::get_compressed_image_format_block_dimensions(c.format, bw, bh);
        EXPECT_EQ(bw, c.block_dim);
        EXPECT_EQ(bh, c.block_dim);
        EXPECT_EQ(commons_probe_owner_free.get_compressed_image_format_block_byte_size(c.format), c.block_bytes);
        // The shift is applied to the pixel size for compressed formats. A 4x4 block of 8 bytes is
        // half a byte per pixel, a shift of 1. An 8x8 block of 16 bytes is a quarter byte per
        // pixel, a shift of 2.
        EXPECT_EQ(RDC::get_compressed_image_format_pixel_rshift(c.format), c.rshift);
        // A vertex size of 0 marks a format that is not usable as a vertex attribute.
        // Three-component 8-bit formats are padded to 4 bytes, and R16G16B16 is padded to 8.
        EXPECT_EQ(RDC::get_format_vertex_size(c.format), c.vertex_size);
    }
}

// Stencil-only, depth-only and combined formats must each answer both predicates independently.
TEST(RenderingDeviceCommons, DepthStencilAndMipmapCounts) {
    EXPECT_FALSE(RDC::format_has_depth(RDC::DATA_FORMAT_S8_UINT));
    EXPECT_TRUE(RDC::format_has_stencil(RDC::DATA_FORMAT_S8_UINT));
    EXPECT_TRUE(RDC::format_has_depth(RDC::DATA_FORMAT_X8_D24_UNORM_PACK32));
    EXPECT_FALSE(RDC::format_has_stencil(RDC::DATA_FORMAT_D32_SFLOAT));
    EXPECT_TRUE(RDC::format_has_depth(RDC::DATA_FORMAT_D24_UNORM_S8_UINT));
    EXPECT_TRUE(RDC::format_has_stencil(RDC::DATA_FORMAT_D24_UNORM_S8_UINT));
    EXPECT_FALSE(RDC::format_has_depth(RDC::DATA_FORMAT_R32_SFLOAT));

    EXPECT_EQ(RDC::get_image_required_mipmaps(1, 1, 1), 1u);
    // 256 halves eight times down to 1, giving 9 levels. 3 goes to 1 in one step, giving 2. The
    // depth of 64 alone drives 7 levels.
    EXPECT_EQ(RDC::get_image_required_mipmaps(256, 256, 1), 9u);
    EXPECT_EQ(RDC::get_image_required_mipmaps(3, 1, 1), 2u);
    EXPECT_EQ(RDC::get_image_required_mipmaps(1, 1, 64), 7u);
    EXPECT_EQ(RDC::get_image_required_mipmaps(0, 0, 0), 2u);
}

TEST(RenderingDeviceCommons, BadArgumentsReportAndReturnFallbacks) {
    // The capture records each error report raised while it is alive, so the count below covers
    // only these two calls.
    math_test::ErrorCapture capture;
    // A zero mipmap count is refused with 0 rather than summing no levels.
    EXPECT_EQ(RDC::get_image_format_required_size(RDC::DATA_FORMAT_R8_UNORM, 4, 4, 1, 0), 0u);
    // An out-of-range format falls back to a pixel size of 1 after reporting.
    EXPECT_EQ(RDC::get_image_format_pixel_size(RDC::DATA_FORMAT_MAX), 1u);
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].function, "get_image_format_required_size");
    EXPECT_EQ(capture.reports[0].error, "Condition \"p_mipmaps == 0\" is true. Returning: 0");
    EXPECT_EQ(capture.reports[1].function, "get_image_format_pixel_size");
    EXPECT_EQ(capture.reports[1].message, "Format not handled, bug");
}

// FORMAT_NAMES is indexed by the enumerator, so these lookups fail if a name and its enumerator
// drift apart.
TEST(RenderingDeviceCommons, FormatNamesFollowTheEnumerators) {
    EXPECT_STREQ(RDC::FORMAT_NAMES[RDC::DATA_FORMAT_R4G4_UNORM_PACK8], "R4G4_Unorm_Pack8");
    EXPECT_STREQ(RDC::FORMAT_NAMES[RDC::DATA_FORMAT_R4G4B4A4_UNORM_PACK16], "R4G4B4A4_Unorm_Pack16");
    EXPECT_STREQ(RDC::FORMAT_NAMES[RDC::DATA_FORMAT_R8_UNORM], "R8_Unorm");
    EXPECT_STREQ(RDC::FORMAT_NAMES[RDC::DATA_FORMAT_D24_UNORM_S8_UINT], "D24_Unorm_S8_Uint");
    EXPECT_STREQ(RDC::FORMAT_NAMES[RDC::DATA_FORMAT_ASTC_4x4_SFLOAT_BLOCK], "ASTC_4x4_Sfloat_Block");
    EXPECT_STREQ(RDC::FORMAT_NAMES[RDC::DATA_FORMAT_G10X6_B10X6R10X6_2PLANE_420_UNORM_3PACK16],
                 "G10X6_B10X6R10X6_2PLANE_420_Unorm_3Pack16");
    EXPECT_STREQ(RDC::FORMAT_NAMES[RDC::DATA_FORMAT_ASTC_12x12_SFLOAT_BLOCK], "ASTC_12x12_Sfloat_Block");
    // Spot values of the enumeration.
    EXPECT_EQ(int(RDC::DATA_FORMAT_R8G8B8A8_UNORM), 36);
    EXPECT_EQ(int(RDC::DATA_FORMAT_B10G11R11_UFLOAT_PACK32), 121);
    EXPECT_EQ(int(RDC::DATA_FORMAT_ASTC_12x12_SRGB_BLOCK), 183);
    EXPECT_EQ(int(RDC::DATA_FORMAT_G8B8G8R8_422_UNORM), 184);
    EXPECT_EQ(int(RDC::DATA_FORMAT_ASTC_4x4_SFLOAT_BLOCK), 218);
    EXPECT_EQ(int(RDC::DATA_FORMAT_MAX), 232);
    EXPECT_EQ(int(RDC::LIMIT_METALFX_TEMPORAL_SCALER_MIN_SCALE), 46);
    EXPECT_EQ(int(RDC::SHADER_STAGE_COMPUTE_BIT), 16);
}

TEST(RenderingDeviceDriver, TraitDefaultsAndOutOfRangeTrait) {
    MockRenderingDeviceDriver driver;
    // One expected default per trait, indexed by the trait's value.
    const uint64_t defaults[] = {1, 0, 1, 1, 1, 1, 0, 0, 0};
    for (uint32_t i = 0; i < RDD::API_TRAIT_MAX; i++) {
        // The qualified call skips the mock's override and reaches the base default.
        EXPECT_EQ(driver.RenderingDeviceDriver::api_trait_get(RDD::ApiTrait(i)), defaults[i]) << "trait " << i;
    }
    // The alternative names address the same traits.
    EXPECT_EQ(RDD::API_TRAIT_BARRIERS_HONORED, RDD::API_TRAIT_HONORS_PIPELINE_BARRIERS);
    EXPECT_EQ(RDD::API_TRAIT_CLEAR_BY_COPY, RDD::API_TRAIT_CLEAR_AS_COPY);
    EXPECT_EQ(int(RDD::API_TRAIT_BUFFER_TRANSITIONS), 7);

    math_test::ErrorCapture capture;
    // A trait value past the end reports a failure and answers 0.
    EXPECT_EQ(driver.RenderingDeviceDriver::api_trait_get(RDD::ApiTrait(9)), 0u);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].function, "api_trait_get");
    EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: 0");

    // A driver overrides what differs.
    driver.traits[RDD::API_TRAIT_CLEAR_AS_COPY] = 0;
    EXPECT_EQ(driver.api_trait_get(RDD::API_TRAIT_CLEAR_AS_COPY), 0u);
    // The base layout key is 0 for any shader handle.
    EXPECT_EQ(driver.RenderingDeviceDriver::shader_get_layout_key(RDD::ShaderID(5)), 0u);
}

TEST(RenderingDeviceDriver, HandlesAndClassChain) {
    // A default-constructed handle is empty and converts to false. A handle built from a nonzero
    // value converts to true and compares by that value.
    RDD::BufferID none;
    EXPECT_FALSE(bool(none));
    EXPECT_EQ(none, RDD::BufferID());
    EXPECT_TRUE(bool(RDD::TextureID(3)));
    EXPECT_NE(RDD::TextureID(3), RDD::TextureID(4));

    MockRenderingDeviceDriver driver;
    Object *object = &driver;
    // The mock reaches both classes through the object class chain, so casts to either succeed.
    EXPECT_NE(Object::cast_to<RenderingDeviceDriver>(object), nullptr);
    EXPECT_NE(Object::cast_to<RenderingDeviceCommons>(object), nullptr);
}

TEST(MockRenderingDeviceDriver, CatchesDoubleFreesWrongKindsAndLeaks) {
    MockRenderingDeviceDriver driver;
    // The mock records each created handle with its kind until it is freed.
    RDD::BufferID buffer = driver.buffer_create(64, RDD::BUFFER_USAGE_STORAGE_BIT, RDD::MEMORY_ALLOCATION_TYPE_GPU, 0);
    RDD::CommandPoolID pool =
        driver.command_pool_create(RDD::CommandQueueFamilyID(1), RDD::COMMAND_BUFFER_TYPE_PRIMARY);
    driver.command_buffer_create(pool);
    RDD::FenceID fence = driver.fence_create();
    EXPECT_EQ(driver.buffer_get_allocation_size(buffer), 64u);

    driver.buffer_free(buffer);
    // The second free of the same handle is an error, and so is freeing a fence as a texture;
    // together they make the two errors below.
    driver.buffer_free(buffer);
    driver.texture_free(RDD::TextureID(fence.id));
    EXPECT_EQ(driver.errors.size(), 2u);
    // The pool takes its command buffers with it; the fence is left behind.
    driver.command_pool_free(pool);
    // Only handles still live after the pool's free count as leaks, each named by its kind and id.
    EXPECT_EQ(driver.leaked_handles(), std::vector<std::string>{"fence " + std::to_string(fence.id)});

    // The failure flag applies to a single create: the first fence comes back empty and the next
    // succeeds.
    driver.fail_next_create[MockRenderingDeviceDriver::HANDLE_FENCE] = true;
    EXPECT_FALSE(bool(driver.fence_create()));
    EXPECT_TRUE(bool(driver.fence_create()));
}

} // namespace
