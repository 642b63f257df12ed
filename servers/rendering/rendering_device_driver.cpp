#include "servers/rendering/rendering_device_driver.h"

uint32_t RenderingDeviceDriver::shader_get_layout_key(ShaderID) {
    return 0;
}

uint64_t RenderingDeviceDriver::api_trait_get(ApiTrait p_trait) {
    // Defaults of the base class, by trait number.
    static const uint64_t defaults[API_TRAIT_MAX] = {
        1, // Honors pipeline barriers.
        SET_INVALIDATION_ALL,
        1, // Texture transfer alignment.
        1, // Texture data row pitch step.
        1, // Unqueried.
        1, // Clear as copy.
        0, // General layout in copy queues.
        0, // Buffer usage transitions.
        0, // Texture outputs require clears.
    };
    if (uint32_t(p_trait) < API_TRAIT_MAX) {
        return defaults[p_trait];
    }
    ERR_FAIL_V(0);
}

RenderingDeviceDriver::~RenderingDeviceDriver() {}
