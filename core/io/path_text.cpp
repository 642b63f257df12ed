#include "core/io/path_text.h"

#include "core/os/os.h"

#include <cstdio>

namespace PathText {

String local_datetime_text() {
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
