// fixture_root.cpp: linked into every test binary, it makes the tests' own resources (the
// broken self-test file, the stream tests' tone) the second resource root before any test runs,
// so a test reads them by resource path while the game's tree ships none of them.
#include "engine/resources/resources.h"
#include "tests/support/test_support.h"

namespace {

[[maybe_unused]] const bool fixture_root_set = [] {
    Resources::set_second_root(test_fixture_dir());
    return true;
}();

}  // namespace
