// Parses arbitrary text as an address and checks that the validity test, the
// parser and the printed form agree.
#include "core/core_globals.h"
#include "core/io/ip_address.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    CoreGlobals::print_error_enabled = false;
    const String text = String::latin1(Span<char>(reinterpret_cast<const char *>(p_data), p_size));
    const IPAddress ip(text);
    if (text != "*" && IPAddress::is_valid_ip_address(text) != ip.is_valid()) {
        abort();
    }
    if (ip.is_valid()) {
        const IPAddress again{String(ip)};
        if (!(again == ip)) {
            abort();
        }
    }
    return 0;
}
