// LatePackages: the later package's index names the files to wait for; a broken index is one
// warning and waits for nothing; a path that could leave the root is dropped. Off the browser,
// nothing is fetched and everything counts as in.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/late_packages.h"
#include "tests/support/test_support.h"

TEST(LatePackages, ReadsTheIndexAndDropsUnsafePaths) {
    LogCapture log;
    const auto index = LatePackages::parse_index(
        R"({"data": "buryanoboy.later.data", "bytes": 30,
            "files": [["audio/vo/1985/a.ogg", 0, 10], ["../x.ogg", 10, 20], ["/etc/y", 20, 25], [3], "z",
                      ["art/evening/table.jpg", 25, 30]]})");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->data, "buryanoboy.later.data");
    EXPECT_EQ(index->bytes, 30);
    EXPECT_EQ(index->files, (std::vector<std::string>{"audio/vo/1985/a.ogg", "art/evening/table.jpg"}));
    EXPECT_TRUE(log.warnings().empty());

    for (const char* broken : {"", "[]", R"({"files": []})", R"({"data": "x.data", "files": {}})"}) {
        SCOPED_TRACE(broken);
        LogCapture each;
        EXPECT_FALSE(LatePackages::parse_index(broken));
        EXPECT_EQ(each.count_containing("LatePackages: "), 1);
    }
}

TEST(LatePackages, OffTheBrowserEverythingIsIn) {
    LatePackages::start_up();
    LatePackages::fetch();
    EXPECT_EQ(LatePackages::get_state(), LatePackages::State::In);
    EXPECT_EQ(LatePackages::get_received(), 0);
}
