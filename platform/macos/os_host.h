#pragma once

#include "drivers/unix/os_unix.h"

class MainLoop;

// Stands in for the macOS OS class until start-up brings it: the POSIX services
// plus the main loop the platform keeps.
class OS_Host : public OS_Unix {
    MainLoop *main_loop = nullptr;

public:
    void initialize() override;
    void initialize_joypads() override {}
    void set_main_loop(MainLoop *p_main_loop) override { main_loop = p_main_loop; }
    MainLoop *get_main_loop() const override { return main_loop; }
    void delete_main_loop() override;
    void finalize() override {}
    bool _check_internal_feature_support(const String &p_feature) override { return false; }
    // The host runs from a plain folder, never from an application bundle.
    String get_bundle_resource_dir() const override { return String(); }

    ~OS_Host() override;
};
