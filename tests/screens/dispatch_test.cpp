/*
 * Checks resolutionDispatch for both builds over a table of screen sizes. Given the running build
 * and the screen's width and height, it returns whether to show the wrong-screen notice and, in
 * startExecutable, the program to start instead, empty when this one goes on. Each DispatchCase
 * row becomes one run of the parameterized test.
 */
#include <gtest/gtest.h>

#include "app/resolution_dispatch.h"

namespace stepview {
namespace {

struct DispatchCase {
    int width;
    int height;
    Build build;
    bool wrongScreenNotice;
    const char* starts;  // "" when the start-up goes on
};

// The two executables a build may hand over to, compared as exact text.
const char* const kOne = "c:\\cvglim\\stepview1.exe";
const char* const kTwo = "c:\\cvglim\\stepview2.exe";

class DispatchTable : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTable, GivesTheOutcomeOfTheScreenSize) {
    const DispatchCase c = GetParam();
    const DispatchOutcome outcome = resolutionDispatch(c.build, c.width, c.height);
    EXPECT_EQ(outcome.showWrongScreenNotice, c.wrongScreenNotice);
    EXPECT_EQ(outcome.startExecutable.toStdString(), std::string(c.starts));
}

// Below 1024x768 both builds show the notice and start nothing. In these rows the 1280 build goes
// on only at 1280x1024 and otherwise starts kOne, while the 1024 build starts kTwo only at
// 1280x1024 and keeps running at 1280x960 and 1600x1200.
INSTANTIATE_TEST_SUITE_P(BothBuilds, DispatchTable,
                         ::testing::Values(DispatchCase{800, 600, Build::Screen1280, true, ""},
                                           DispatchCase{800, 600, Build::Screen1024, true, ""},
                                           DispatchCase{1024, 768, Build::Screen1280, false, kOne},
                                           DispatchCase{1024, 768, Build::Screen1024, false, ""},
                                           DispatchCase{1280, 1024, Build::Screen1280, false, ""},
                                           DispatchCase{1280, 1024, Build::Screen1024, false, kTwo},
                                           DispatchCase{1024, 600, Build::Screen1280, true, ""},
                                           DispatchCase{1024, 600, Build::Screen1024, true, ""},
                                           DispatchCase{640, 480, Build::Screen1280, true, ""},
                                           DispatchCase{640, 480, Build::Screen1024, true, ""},
                                           DispatchCase{1366, 768, Build::Screen1280, false, kOne},
                                           DispatchCase{1366, 768, Build::Screen1024, false, ""},
                                           DispatchCase{1280, 800, Build::Screen1280, false, kOne},
                                           DispatchCase{1280, 960, Build::Screen1024, false, ""},
                                           DispatchCase{1920, 1080, Build::Screen1280, false, kOne},
                                           DispatchCase{1600, 1200, Build::Screen1024, false, ""}));

}  // namespace
}  // namespace stepview
