#pragma once

// Process-wide pieces of the running renderer that the servers reach without going through the
// rendering server. Only what the shader language needs exists so far.
class RendererUtilities {
public:
    // The number of varying slots the GPU path supports for one shader.
    virtual int get_maximum_shader_varyings() const = 0;
    virtual ~RendererUtilities() = default;
};

class RenderingServerGlobals {
public:
    // Null while no renderer runs.
    static RendererUtilities *utilities;
};
