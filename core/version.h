#pragma once

// The version this build of the engine reports to projects and scripts.
namespace ZyrelVersion {
inline constexpr int MAJOR = 4;
inline constexpr int MINOR = 6;
inline constexpr int PATCH = 3;
inline constexpr const char *STATUS = "stable";
inline constexpr const char *BUILD = "custom_build";
// The source revision and its time; empty and 0 when the build records none.
inline constexpr const char *HASH = "";
inline constexpr long long TIMESTAMP = 0;
} // namespace ZyrelVersion

// Where players are asked to report engine faults; quoted by the crash handler.
#define ZYREL_ISSUE_TRACKER_URL "https://zyrel.org/issues"
