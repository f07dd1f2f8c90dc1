#pragma once

// Screen tests run once per build: the build as a test parameter, printed by its name.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "program/layout_profile.h"

namespace stepview {
// Test parameters print as the build's name.
inline void PrintTo(Build build, std::ostream* os) {
    *os << (build == Build::Screen1024 ? "stepview1" : "stepview2");
}
}  // namespace stepview

namespace stepview::testing {

inline const LayoutProfile& profileOf(Build build) {
    return build == Build::Screen1024 ? profile1024() : profile1280();
}

inline std::string buildName(const ::testing::TestParamInfo<Build>& info) {
    return profileOf(info.param).name.toStdString();
}

}  // namespace stepview::testing
