/*
 * Formats the local date and time. It prefers the Time singleton's text, otherwise builds the same
 * kind of text from the OS record, and returns an empty String when neither singleton exists.
 */
#include "core/io/path_text.h"

#include "core/bind/time.h"
#include "core/os/os.h"

#include <cstdio>

namespace PathText {

String local_datetime_text() {
    if (const Time *time = Time::get_singleton()) {
        return time->get_datetime_string_from_system(false, false);
    }
    const OS *os = OS::get_singleton();
    if (!os) {
        return String();
    }
    const OS::DateTimeRecord dt = os->get_datetime(false);
    char text[64];
    snprintf(text, sizeof(text), "%04lld-%02d-%02dT%02d:%02d:%02d", (long long)dt.year, int(dt.month), int(dt.day),
             int(dt.hour), int(dt.minute), int(dt.second));
    return String(text);
}

} // namespace PathText
