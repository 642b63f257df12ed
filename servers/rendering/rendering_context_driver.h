#pragma once

#include "core/string/ustring.h"
#include "servers/rendering/rendering_device_commons.h"

// The rendering context: instance, physical devices and window surfaces of one
// graphics API. Only the device record exists so far; the render graph keeps a copy
// of the chosen device's record.
class RenderingContextDriver {
public:
    struct Workarounds {
        // Some drivers misbehave when a compute dispatch follows a render pass in the
        // same command buffer: the graph starts a new one in between.
        bool split_compute_after_draw = false;
    };

    struct Device {
        String name = "Unknown";
        uint32_t vendor = 0;
        RenderingDeviceCommons::DeviceType type = RenderingDeviceCommons::DEVICE_TYPE_OTHER;
        Workarounds workarounds;
    };
};
