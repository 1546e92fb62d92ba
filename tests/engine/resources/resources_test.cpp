// Resources: a missing asset warns once and falls back; a path never climbs out of the root;
// the cache remembers misses and keeps small files; loaders handed a file path use it too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/core/log.h"
#include "engine/audio/audio_stream.h"
#include "engine/render/glb_model.h"
#include "engine/resources/resources.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

struct Fixture {
    TempDir tmp;
    std::string root = tmp.str() + "/res";
    Fixture() {
        fs::create_directories(root + "/data");
        fs::create_directories(root + "/shaders");
        write_text_file(root + "/data/days_1985.json", "{\"days\": []}");
        write_text_file(root + "/shaders/street.glsl", "void main() {}");
        write_text_file(tmp.str() + "/secret.txt", "outside the root");
    }
};

}  // namespace

TEST(Resources, ReadsByResourcePath) {
    Fixture f;
    Resources res(f.root + "/");  // a trailing slash is fine
    LogCapture log;
    EXPECT_TRUE(res.exists("data/days_1985.json"));
    EXPECT_EQ(res.read_text("data/days_1985.json").value_or(""), "{\"days\": []}");
    const auto bytes = res.read_bytes("shaders/street.glsl");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "void main() {}");
    EXPECT_EQ(res.file_path("shaders/street.glsl"), f.root + "/shaders/street.glsl");
    EXPECT_FALSE(res.exists("data"));  // a folder is not a resource
    EXPECT_TRUE(log.warnings().empty());
}

TEST(Resources, MissingResourceWarnsOnceAndTheMissIsRemembered) {
    Fixture f;
    Resources res(f.root);
    LogCapture log;
    EXPECT_FALSE(res.exists("audio/sfx/cut_1.ogg"));  // a quiet test
    EXPECT_TRUE(log.warnings().empty());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(res.read_text("audio/sfx/cut_1.ogg"));
        EXPECT_FALSE(res.read_bytes("audio/sfx/cut_1.ogg"));
    }
    EXPECT_EQ(log.warnings().size(), 1u);
    EXPECT_EQ(log.count_containing("Resources: missing 'audio/sfx/cut_1.ogg'"), 1);
    EXPECT_EQ(res.file_path("audio/sfx/cut_1.ogg"), "");

    // The miss is remembered until the cache is cleared; small files stay cached too.
    fs::create_directories(f.root + "/audio/sfx");
    write_text_file(f.root + "/audio/sfx/cut_1.ogg", "OggS");
    write_text_file(f.root + "/data/days_1985.json", "changed on disk");
    EXPECT_FALSE(res.exists("audio/sfx/cut_1.ogg"));
    res.read_text("data/days_1985.json");
    res.clear_cache();
    EXPECT_EQ(res.read_text("audio/sfx/cut_1.ogg").value_or(""), "OggS");
    EXPECT_EQ(res.read_text("data/days_1985.json").value_or(""), "changed on disk");
    write_text_file(f.root + "/data/days_1985.json", "changed again");
    EXPECT_EQ(res.read_text("data/days_1985.json").value_or(""), "changed on disk");

    // Large files are read each time rather than kept.
    write_text_file(f.root + "/big.bin", std::string(Resources::cache_max_bytes + 1, 'a'));
    EXPECT_EQ(res.read_bytes("big.bin").value_or(std::vector<uint8_t>{}).size(), Resources::cache_max_bytes + 1);
    write_text_file(f.root + "/big.bin", "b");
    EXPECT_EQ(res.read_text("big.bin").value_or(""), "b");
}

// A file of a package still on its way is missing without a word, and found once it is in,
// while a real miss stays remembered and warned until then.
TEST(Resources, PendingFilesAreQuietlyMissingUntilTheirPackageIsIn) {
    Fixture f;
    Resources res(f.root);
    LogCapture log;
    res.set_pending({"audio/vo/1985/hi.ogg"});
    EXPECT_TRUE(res.is_pending("audio/vo/1985/hi.ogg"));
    EXPECT_FALSE(res.exists("audio/vo/1985/hi.ogg"));
    EXPECT_FALSE(res.read_bytes("audio/vo/1985/hi.ogg"));
    EXPECT_FALSE(res.read_text("art/evening/table.jpg"));  // not pending: a real miss
    EXPECT_EQ(log.warnings().size(), 1u);

    // Arriving before the package is settled is seen at once: nothing was remembered.
    fs::create_directories(f.root + "/audio/vo/1985");
    fs::create_directories(f.root + "/art/evening");
    write_text_file(f.root + "/audio/vo/1985/hi.ogg", "OggS");
    write_text_file(f.root + "/art/evening/table.jpg", "jpeg");
    EXPECT_EQ(res.read_text("audio/vo/1985/hi.ogg").value_or(""), "OggS");
    EXPECT_FALSE(res.exists("art/evening/table.jpg"));

    // Settled, a pending file that never came is an ordinary miss: one warning, then remembered.
    res.set_pending({"audio/vo/1985/gone.ogg"});
    EXPECT_FALSE(res.read_bytes("audio/vo/1985/gone.ogg"));
    res.settle_pending();
    EXPECT_FALSE(res.is_pending("audio/vo/1985/gone.ogg"));
    EXPECT_FALSE(res.read_bytes("audio/vo/1985/gone.ogg"));
    EXPECT_FALSE(res.read_bytes("audio/vo/1985/gone.ogg"));
    EXPECT_EQ(log.warnings().size(), 2u);
    EXPECT_EQ(log.count_containing("Resources: missing 'audio/vo/1985/gone.ogg'"), 1);
}

TEST(Resources, PathsNeverLeaveTheRoot) {
    Fixture f;
    Resources res(f.root);
    const char* refused[] = {"../secret.txt", "data/../../secret.txt", "/etc/passwd", "", "data//days_1985.json",
                             "./data/days_1985.json", "data\\days_1985.json"};
    for (const char* path : refused) {
        LogCapture log;
        EXPECT_FALSE(res.exists(path)) << path;
        EXPECT_FALSE(res.read_text(path)) << path;
        EXPECT_EQ(res.file_path(path), "") << path;
        EXPECT_EQ(log.count_containing("Resources: refused the path"), 1) << path;
    }
}

TEST(Resources, RootIsFoundFromFlagEnvironmentOrExeFolder) {
    Fixture f;
    const std::string other = f.tmp.str() + "/other";
    fs::create_directories(other);
    const char* old_env = std::getenv("BURY_RES_DIR");
    const std::string saved = old_env ? old_env : "";
    setenv("BURY_RES_DIR", other.c_str(), 1);
    {
        LogCapture log;
        EXPECT_EQ(Resources::find_root(f.root), f.root);  // the flag wins
        EXPECT_EQ(Resources::find_root(""), other);
        EXPECT_TRUE(log.warnings().empty());
        EXPECT_EQ(Resources::find_root(f.tmp.str() + "/nowhere"), other);
        EXPECT_EQ(log.count_containing("Resources: "), 1);
    }
    // Without a flag or the variable, the test binary's own folder holds the built res/.
    unsetenv("BURY_RES_DIR");
    const std::string found = Resources::find_root("");
    EXPECT_TRUE(fs::exists(found + "/fonts/game.ttf")) << found;

    Resources::set_default_root(f.root);
    EXPECT_EQ(Resources::get().get_root(), f.root);
    EXPECT_TRUE(Resources::get().exists("data/days_1985.json"));
    Resources::set_default_root("");
    if (old_env) setenv("BURY_RES_DIR", saved.c_str(), 1);

    Resources nowhere("");
    LogCapture log;
    EXPECT_FALSE(nowhere.read_text("data/days_1985.json"));
    EXPECT_EQ(log.warnings().size(), 1u);
}

// The tests' own files come from a second root: the first root wins where both hold a path, a
// miss in both warns once, and the test binaries' process-wide resources keep theirs (the
// fixtures) across a new default root while the game's tree holds none of them.
TEST(Resources, ASecondRootGivesWhatTheFirstLacks) {
    Fixture f;
    const std::string second = f.tmp.str() + "/fixtures";
    fs::create_directories(second + "/data");
    write_text_file(second + "/data/days_1985.json", "{\"days\": [1]}");
    write_text_file(second + "/data/selftest.json", "{");
    Resources res(f.root, second + "/");
    LogCapture log;
    EXPECT_EQ(res.read_text("data/days_1985.json").value_or(""), "{\"days\": []}");
    EXPECT_EQ(res.read_text("data/selftest.json").value_or(""), "{");
    EXPECT_EQ(res.file_path("data/selftest.json"), second + "/data/selftest.json");
    EXPECT_EQ(res.file_path("data/days_1985.json"), f.root + "/data/days_1985.json");
    EXPECT_FALSE(res.read_text("../fixtures/data/selftest.json"));
    EXPECT_FALSE(res.read_text("data/none.json"));
    EXPECT_FALSE(res.read_text("data/none.json"));
    EXPECT_EQ(log.count_containing("Resources: missing 'data/none.json' under '" + f.root + "'"), 1);
    EXPECT_EQ(log.warnings().size(), 2u);  // the refused path and the miss

    EXPECT_TRUE(Resources::get().exists("audio/test/tone_stereo.ogg"));
    EXPECT_FALSE(fs::exists(test_res_dir() + "/audio/test/tone_stereo.ogg"));
    Resources::set_default_root(f.root);
    EXPECT_TRUE(Resources::get().exists("data/selftest_broken.json"));
    EXPECT_EQ(Resources::get().read_text("data/days_1985.json").value_or(""), "{\"days\": []}");
    Resources::set_default_root("");
}

// The loaders handed a full file path read through the same reader as resources: a folder in
// the file's place or a missing file is a miss with the loader's own warning and fallback,
// and a real file next to it still loads.
TEST(Resources, LoadersGivenAFilePathShareTheResourceReader) {
    Fixture f;
    for (const char* name : {"a.png", "a.ttf", "a.ogg", "a.glb"}) fs::create_directories(f.root + "/folder/" + name);
    write_text_file(f.root + "/data/real.txt", "real");
    EXPECT_EQ(Resources::read_file_bytes(f.root + "/data/real.txt").value_or(std::vector<uint8_t>{}).size(), 4u);
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> loads;  // true when the loader got something
        const char* warning;
    };
    const Case cases[] = {
        {"a.png", [](const std::string& p) { return Image::load(p).has_value(); }, "Image: cannot read"},
        {"a.ttf", [](const std::string& p) { return Font::load(p) != nullptr; }, "Font: cannot read"},
        {"a.ogg", [](const std::string& p) { return AudioStream::load_file(p)->get_length() > 0.0; },
         "AudioStream: cannot read"},
        {"a.glb", [](const std::string& p) { return !load_glb_file(p).meshes.empty(); }, "GlbModel: cannot read"},
    };
    for (const Case& c : cases) {
        for (const std::string& path : {f.root + "/folder/" + c.name, f.root + "/missing/" + c.name}) {
            SCOPED_TRACE(path);
            LogCapture log;
            EXPECT_FALSE(Resources::read_file_bytes(path));
            EXPECT_FALSE(c.loads(path));
            EXPECT_EQ(log.count_containing(c.warning), 1);
            EXPECT_EQ(log.warnings().size(), 1u) << "one warning, the loader's";
        }
    }
}

// Shared bytes are read once while anyone holds them, and afresh once nobody does.
TEST(Resources, SharedFileBytesAreOneCopyWhileHeld) {
    Fixture f;
    const std::string path = f.root + "/data/days_1985.json";
    auto first = Resources::read_file_shared(path);
    ASSERT_TRUE(first);
    write_text_file(path, "changed on disk");
    auto second = Resources::read_file_shared(path);
    EXPECT_EQ(first.get(), second.get());
    first.reset();
    second.reset();
    auto third = Resources::read_file_shared(path);
    ASSERT_TRUE(third);
    EXPECT_EQ(std::string(third->begin(), third->end()), "changed on disk");
    EXPECT_FALSE(Resources::read_file_shared(f.root + "/data/missing.json"));
}
