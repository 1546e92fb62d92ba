/*
 * Gives tests scratch folders that exist as soon as they are constructed, and whole-file text
 * access that reports no errors: a file that can't be opened reads as an empty string.
 */
#include "tests/support/test_support.h"

#include <fstream>
#include <random>
#include <sstream>

TempDir::TempDir() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("bury_test_" + std::to_string(rd()));
        // False means the name is already taken, so another number is drawn; any other failure
        // throws out of the constructor.
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable before removing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    // Each folder is unlocked in the loop body, before the iterator steps down into it.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ec))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string test_res_dir() { return BURY_TEST_RES_DIR; }
std::string test_fixture_dir() { return BURY_TEST_FIXTURE_DIR; }
std::string test_source_dir() { return BURY_SOURCE_DIR; }

std::string read_text_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_text_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}
