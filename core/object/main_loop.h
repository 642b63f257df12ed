#pragma once

#include "core/object/object.h"

// The object the frame loop drives: one physics_process per physics step, one
// process per frame. A true result asks the frame loop to quit.
class MainLoop : public Object {
    ZYCLASS(MainLoop, Object);

protected:
    static void _bind_methods();

public:
    enum {
        NOTIFICATION_OS_MEMORY_WARNING = 2009,
        NOTIFICATION_TRANSLATION_CHANGED = 2010,
        NOTIFICATION_WM_ABOUT = 2011,
        NOTIFICATION_CRASH = 2012,
        NOTIFICATION_OS_IME_UPDATE = 2013,
        NOTIFICATION_APPLICATION_RESUMED = 2014,
        NOTIFICATION_APPLICATION_PAUSED = 2015,
        NOTIFICATION_APPLICATION_FOCUS_IN = 2016,
        NOTIFICATION_APPLICATION_FOCUS_OUT = 2017,
        NOTIFICATION_TEXT_SERVER_CHANGED = 2018,
    };

    virtual void initialize();
    virtual void iteration_prepare() {}
    virtual bool physics_process(double p_time);
    virtual void iteration_end() {}
    virtual bool process(double p_time);
    virtual void finalize();

    MainLoop() {}
};
