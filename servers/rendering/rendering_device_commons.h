#pragma once

#include "core/object/type_info.h"

// What the rendering device and its drivers share. Only the adapter kinds exist so far: the
// rendering server reports one of them as the video adapter type.
class RenderingDeviceCommons {
public:
    enum DeviceType {
        DEVICE_TYPE_OTHER,
        DEVICE_TYPE_INTEGRATED_GPU,
        DEVICE_TYPE_DISCRETE_GPU,
        DEVICE_TYPE_VIRTUAL_GPU,
        DEVICE_TYPE_CPU,
        DEVICE_TYPE_MAX,
    };
};

VARIANT_ENUM_CAST(RenderingDeviceCommons::DeviceType);
