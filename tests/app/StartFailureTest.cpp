// The program started where no window can be opened: one line that names the display, and
// status 1 (not Qt's abort).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "cli/CliHarness.h"

namespace vantrel::app {
namespace {

TEST(StartFailure, ADisplayThatCannotBeOpenedGivesOneLineNamingItAndStatus1) {
    // A display number nothing on this machine serves.
    const std::string display = ":9473";
    struct stat ignored {};
    ASSERT_NE(::stat("/tmp/.X11-unix/X9473", &ignored), 0) << "display " << display << " exists here";
    struct Case {
        std::vector<std::string> environment;
        std::string line;
    };
    const Case cases[] = {
        {{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"}, "vantrel: cannot open display " + display + "\n"},
        {{"DISPLAY=" + display}, "vantrel: cannot open display " + display + "\n"},
        {{"-u", "DISPLAY", "QT_QPA_PLATFORM=xcb"}, "vantrel: cannot open a display: DISPLAY is not set\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words{"-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM"};
        words.insert(words.end(), c.environment.begin(), c.environment.end());
        words.push_back(VANTREL_OUT_DIR "/vantrel");
        const clitest::RunResult run = clitest::runCli(words, clitest::StderrTo::File, "/usr/bin/env");
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.err, c.line);
    }
}

}  // namespace
}  // namespace vantrel::app
