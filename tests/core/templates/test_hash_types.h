#pragma once

#include "core/error/error_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

// Key and value types shared by the container tests.
namespace container_test {

// Hashes an unsigned key to itself, so a test picks home slots and collisions.
struct IdentityHasher {
    static uint32_t hash(uint32_t p_key) { return p_key; }
};

// Puts every key into one of a few home slots: long probe runs on purpose.
struct ClusteringHasher {
    static uint32_t hash(uint32_t p_key) { return p_key % 7; }
};

struct StdStringHasher {
    static uint32_t hash(const std::string &p_key) {
        uint32_t h = 5381;
        for (char c : p_key) {
            h = h * 33 + uint8_t(c);
        }
        return h;
    }
};

// A value that counts its live instances, to catch lost or doubled destructions.
// It holds a std::string, which cannot be moved by a raw byte copy.
class Tracked {
    std::string text;

public:
    static inline int live = 0;

    Tracked() { live++; }
    explicit Tracked(std::string p_text) : text(std::move(p_text)) { live++; }
    Tracked(const Tracked &p_other) : text(p_other.text) { live++; }
    Tracked(Tracked &&p_other) : text(std::move(p_other.text)) { live++; }
    Tracked &operator=(const Tracked &) = default;
    Tracked &operator=(Tracked &&) = default;
    ~Tracked() { live--; }

    const std::string &get() const { return text; }
    bool operator==(const Tracked &p_other) const { return text == p_other.text; }
};

// Fails a test that makes an error report it did not expect (and clear) itself.
class NoErrorsTest : public testing::Test {
protected:
    ErrorCapture errors;

    void TearDown() override {
        EXPECT_TRUE(errors.reports.empty()) << errors.reports.size() << " reports, the first: \""
                                            << (errors.reports.empty() ? "" : errors.reports[0].error) << '"';
    }
};

} // namespace container_test
