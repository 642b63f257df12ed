/*
 * Defines the storage for the shared utilities pointer, which starts as null.
 */
#include "servers/rendering/rendering_server_globals.h"

RendererUtilities *RenderingServerGlobals::utilities = nullptr;
