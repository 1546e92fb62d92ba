// The game's command line: which words are flags it reads, values, or an unknown flag.
#include <gtest/gtest.h>

#include "game/main/command_line.h"

// Feeds argument lists to CommandLine and checks which dashed word, if any, unknown_flag reports.
// Plain words, a bare "--" and a negative number are not reported.
TEST(CommandLine, RefusesOnlyFlagsNobodyReads) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> unknown;
    };
    // Flags after a bare "--" are still checked, so "--frame" is reported there.
    const Case cases[] = {
        {{}, std::nullopt},
        {{"--", "--director-day", "2"}, std::nullopt},
        {{"--page-preview", "shed_shop"}, std::nullopt},
        {{"--street-preview", "--progress", "-0.5", "run.txt", "-s"}, std::nullopt},
        {{"--hitch", "--hitchh"}, "--hitchh"},
        {{"-x"}, "-x"},
        {{"--", "--frame", "3"}, "--frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(CommandLine::unknown_flag(c.args), c.unknown);
    }
    // Help needs the whole word: "--hitch" merely begins like "-h" with another dash.
    EXPECT_TRUE(CommandLine::wants_help({"--headless", "-h"}));
    EXPECT_FALSE(CommandLine::wants_help({"--hitch"}));
    const std::string usage = CommandLine::usage();
    for (const char* flag : {"--headless", "--grab", "--hitch", "--sound-preview"})
        EXPECT_NE(usage.find(flag), std::string::npos) << flag;
}
