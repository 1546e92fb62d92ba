// The user folder holds the player's progress: a failed write must never eat the old file,
// a name from outside must never leave the folder, and a broken folder warns once, not per call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/platform/config_file.h"
#include "engine/platform/safe_path.h"
#include "engine/platform/user_files.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Every entry under `dir`, recursively, as relative paths.
std::vector<std::string> tree_of(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) out.push_back(fs::relative(entry.path(), dir).string());
    std::sort(out.begin(), out.end());
    return out;
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(UserFiles, FileOperationsRoundTrip) {
    TempDir tmp;
    UserFiles files(tmp.str() + "/user");  // made on the first write
    EXPECT_FALSE(files.read("profile.json"));
    EXPECT_FALSE(files.exists("profile.json"));

    ASSERT_TRUE(files.write("profile.json", "{\"format\": 10}"));
    EXPECT_EQ(files.read("profile.json").value_or(""), "{\"format\": 10}");
    ASSERT_TRUE(files.write("profile.json", "v2"));  // over an existing file
    EXPECT_EQ(files.read("profile.json").value_or(""), "v2");
    ASSERT_TRUE(files.write("captures/day1.json", std::string("a\0b", 3)));  // subfolder made, bytes kept
    EXPECT_EQ(files.read("captures/day1.json").value_or("").size(), 3u);

    EXPECT_TRUE(files.copy("profile.json", "backup.json"));
    EXPECT_TRUE(files.rename("backup.json", "old.json"));
    EXPECT_FALSE(files.exists("backup.json"));
    EXPECT_EQ(files.read("old.json").value_or(""), "v2");
    EXPECT_TRUE(files.rename("old.json", "profile.json"));  // rename over an existing file
    EXPECT_EQ(files.read("profile.json").value_or(""), "v2");

    write_text_file(tmp.path() / "user" / "stale.json.tmp", "leftover of an interrupted write");
    EXPECT_EQ(files.list(), (std::vector<std::string>{"profile.json"}));  // no folders, no *.tmp
    EXPECT_EQ(files.list("captures"), (std::vector<std::string>{"day1.json"}));

    EXPECT_TRUE(files.remove("profile.json"));
    EXPECT_FALSE(files.remove("profile.json"));
    EXPECT_FALSE(files.rename("missing.json", "x.json"));
    EXPECT_FALSE(files.copy("missing.json", "x.json"));
    EXPECT_FALSE(files.exists("x.json"));
}

TEST(UserFiles, NamesFromOutsideNeverLeaveTheFolder) {
    TempDir tmp;
    UserFiles files(tmp.str() + "/user");
    ASSERT_TRUE(files.write("keep.json", "1"));
    const char* refused[] = {"",       "/etc/passwd", "../escape", "a/../../escape", "a//b", "./a",  "a/.",
                             "a/",     "..",          "a\\b",      "c:escape",       "a\nb", "a\tb", "\x7f"};
    for (const char* name : refused) {
        LogCapture log;
        EXPECT_FALSE(is_safe_relative_path(name)) << name;
        EXPECT_FALSE(files.write(name, "x")) << name;
        EXPECT_FALSE(files.read(name)) << name;
        EXPECT_FALSE(files.exists(name)) << name;
        EXPECT_FALSE(files.rename("keep.json", name)) << name;
        EXPECT_FALSE(files.copy("keep.json", name)) << name;
        EXPECT_FALSE(files.remove(name)) << name;
        EXPECT_EQ(files.path_of(name), "") << name;
        EXPECT_GE(log.count_containing("UserFiles: refused the name"), 1) << name;
    }
    EXPECT_EQ(tree_of(tmp.path()), (std::vector<std::string>{"user", "user/keep.json"}));
    EXPECT_TRUE(is_safe_relative_path("saves/slot_1.json"));
    EXPECT_FALSE(is_safe_relative_path("saves/slot_1.json", /*allow_folders=*/false));
    EXPECT_TRUE(is_safe_relative_path("..hidden"));  // only whole ".." parts climb
}

TEST(UserFiles, FailedWriteKeepsTheOldFile) {
    using Step = UserFiles::WriteStep;
    for (Step step : {Step::Open, Step::Write, Step::Sync, Step::Rename}) {
        TempDir tmp;
        UserFiles files(tmp.str());
        ASSERT_TRUE(files.write("profile.json", "old progress"));
        files.fail_at_step_for_testing(step);
        {
            LogCapture log;
            EXPECT_FALSE(files.write("profile.json", "new progress that is long enough to be cut in half"));
            EXPECT_EQ(log.count_containing("UserFiles: cannot write"), 1);
        }
        EXPECT_EQ(files.last_write_failure(), step);
        EXPECT_EQ(read_text_file(tmp.path() / "profile.json"), "old progress") << int(step);
        EXPECT_FALSE(fs::exists(tmp.path() / "profile.json.tmp")) << int(step);
        files.fail_at_step_for_testing(Step::None);
        EXPECT_TRUE(files.write("profile.json", "new"));
        EXPECT_EQ(files.last_write_failure(), Step::None);
        EXPECT_EQ(files.read("profile.json").value_or(""), "new");
    }
}

TEST(UserFiles, BrokenFolderWarnsOnceAndNeverCrashes) {
    TempDir tmp;
    // The folder's path is taken by a plain file, and a second folder sits under such a file:
    // neither can be made, even for root, who ignores permission bits.
    write_text_file(tmp.path() / "taken", "not a folder");
    for (const std::string& root : {tmp.str() + "/taken", tmp.str() + "/taken/user"}) {
        UserFiles files(root);
        LogCapture log;
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(files.write("profile.json", "x"));
            EXPECT_FALSE(files.read("profile.json"));
            EXPECT_FALSE(files.copy("profile.json", "b.json"));
            EXPECT_FALSE(files.remove("profile.json"));
            EXPECT_TRUE(files.list().empty());
        }
        ConfigFile config;
        config.set_bool("privacy", "share_play_data", false);
        EXPECT_FALSE(config.save(files, "telemetry.cfg"));
        EXPECT_FALSE(config.load(files, "telemetry.cfg"));
        EXPECT_EQ(log.warnings().size(), 1u) << root;
        EXPECT_EQ(log.count_containing("UserFiles: "), 1) << root;
    }
    EXPECT_EQ(read_text_file(tmp.path() / "taken"), "not a folder");
}

TEST(UserFiles, PlatformFolderFollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/data/xdg", "/home/p", "/data/xdg/buryanoboy"},
        {"relative/xdg", "/home/p", "/home/p/.local/share/buryanoboy"},  // a relative XDG path is invalid
        {nullptr, "/home/p", "/home/p/.local/share/buryanoboy"},
        {"", "/home/p", "/home/p/.local/share/buryanoboy"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(UserFiles::platform_default_root(), c.expected);
    }

    TempDir tmp;
    UserFiles::set_default_root(tmp.str());
    EXPECT_EQ(UserFiles::get().get_root(), tmp.str());
    EXPECT_TRUE(UserFiles::get().write("a.txt", "1"));
    EXPECT_TRUE(fs::exists(tmp.path() / "a.txt"));
    EXPECT_TRUE(UserFiles::is_ready());
    EXPECT_FALSE(UserFiles::is_sync_pending());
    UserFiles::set_default_root("");
}
