#include "main/main.h"
#include "platform/macos/os_host.h"

int main(int argc, char *argv[]) {
    // The platform OS object lives for the whole process; everything printed goes through it.
    OS_Host os;
    os.initialize();
    if (Main::setup(argc, argv) != 0) {
        Main::cleanup();
        return 255;
    }
    if (Main::start()) {
        while (!Main::iteration()) {
        }
    }
    Main::cleanup();
    return Main::get_exit_code();
}
