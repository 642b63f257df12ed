#pragma once

// The root of a renderer. Only the factory and the singleton exist so far: the display server
// installs the factory before the rendering server asks it for a renderer, and the shader
// language reads whether shaders are compiled for XR.
class RendererCompositor {
public:
    static RendererCompositor *(*_create_func)();
    // True when the current renderer is a low-end one.
    static bool low_end;

    static RendererCompositor *create() { return _create_func ? _create_func() : nullptr; }
    static RendererCompositor *get_singleton() { return singleton; }

    bool is_xr_enabled() const { return xr_enabled; }

    virtual ~RendererCompositor() = default;

protected:
    static RendererCompositor *singleton;
    bool xr_enabled = false;
};
