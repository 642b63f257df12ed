#include "main/main.h"

int main(int argc, char *argv[]) {
    if (Main::setup(argc, argv) != 0) {
        return 255;
    }
    if (Main::start()) {
        while (!Main::iteration()) {
        }
    }
    Main::cleanup();
    return Main::get_exit_code();
}
