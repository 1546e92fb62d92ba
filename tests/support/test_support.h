// test_support.h: small fixtures shared by the unit and scenario tests.
#pragma once
#include <filesystem>
#include <string>

// A fresh folder under the system temp dir, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// The built resource tree (res/ merged with the generated files), the tests' own resources
// (tests/res merged with the generated fixtures: the second resource root of every test
// binary, tests/support/fixture_root.cpp) and the source tree.
std::string test_res_dir();
std::string test_fixture_dir();
std::string test_source_dir();

std::string read_text_file(const std::filesystem::path& path);
void write_text_file(const std::filesystem::path& path, const std::string& text);
