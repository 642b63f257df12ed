#pragma once

// Controller mappings known before any device connects, in the text format of
// the SDL game controller database. The list ends with a null pointer.
class DefaultControllerMappings {
public:
    static const char *mappings[];
};
