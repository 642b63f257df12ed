#pragma once

// How deep duplication treats resources met inside the duplicated value:
// none copied, those embedded in their owner's file, or all of them.
enum ResourceDeepDuplicateMode {
    RESOURCE_DEEP_DUPLICATE_NONE,
    RESOURCE_DEEP_DUPLICATE_INTERNAL,
    RESOURCE_DEEP_DUPLICATE_ALL,
    RESOURCE_DEEP_DUPLICATE_MAX
};
