// telemetry_support.h: a clean Telemetry for each test: its state file in a fresh folder, the
// resources in a folder of the test's own (a telemetry_config.json written there when asked),
// simulated clocks from a fixed moment, and, when a collector port is given, a test config
// sending there with TELEMETRY_DEBUG=1 (headless runs are otherwise off). All undone on exit.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/dict.h"
#include "engine/platform/user_files.h"
#include "engine/resources/resources.h"
#include "game/analytics/telemetry.h"
#include "tests/support/test_support.h"

constexpr double TELEMETRY_TEST_START = 1750000000.0;

inline OrderedDict test_collect_config() {
    return OrderedDict{{"measurement_id", "G-TEST123"}, {"api_secret", "s3cr&t"}, {"host", "collect.example.org"}};
}

struct TelemetryRig {
    TempDir dir;
    TempDir res;
    UserFiles files{dir.str()};
    std::vector<Telemetry::Post> posts;  // what the poster was handed

    // port > 0: the test config sending to http://127.0.0.1:port; 0: the packaged file (none).
    explicit TelemetryRig(int port = 0, std::optional<std::string> config_file = std::nullopt) {
        clocks::use_simulated_time(TELEMETRY_TEST_START);
        std::filesystem::create_directories(res.path() / "data");
        if (config_file) write_text_file(res.path() / "data/telemetry_config.json", *config_file);
        Resources::set_default_root(res.str());
        Telemetry::reset_for_testing();
        Telemetry::set_files(&files);
        if (port > 0)
            Telemetry::use_test_config(Telemetry::TestConfig{test_collect_config(), port, {{"TELEMETRY_DEBUG", "1"}}});
    }
    ~TelemetryRig() {
        Telemetry::reset_for_testing();
        Telemetry::use_test_config(std::nullopt);
        Telemetry::set_files(nullptr);
        Resources::set_default_root(test_res_dir());
        clocks::use_real_time();
    }
    void boot() {
        Telemetry::boot();
        Telemetry::set_poster([this](const std::string& url, const std::string& body) { posts.push_back({url, body}); });
    }
    static void advance(double seconds) { clocks::advance_simulated(seconds); }
};
