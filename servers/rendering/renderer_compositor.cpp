/*
 * Starts with no factory, no renderer singleton and low_end false.
 */
#include "servers/rendering/renderer_compositor.h"

RendererCompositor *(*RendererCompositor::_create_func)() = nullptr;
bool RendererCompositor::low_end = false;
RendererCompositor *RendererCompositor::singleton = nullptr;
