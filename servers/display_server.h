#pragma once

// The display server. Only the vertical-sync modes exist so far; the rendering server forwards them.
class DisplayServer {
public:
    enum VSyncMode {
        VSYNC_DISABLED,
        VSYNC_ENABLED,
        VSYNC_ADAPTIVE,
        VSYNC_MAILBOX,
    };
};
