#pragma once

// The display server lives in servers/display/; this path stays for the code that includes it here.
#include "servers/display/display_server.h"
