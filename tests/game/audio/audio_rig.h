// audio_rig.h: a headless app whose silent sink plays (--audio null) over a fresh resource
// folder of small fixture files, and tone streams by resource path for the bank and the
// voice director. Shared by the sound bank's and the voice director's tests.
#pragma once
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/audio_stream.h"
#include "engine/testing/harness.h"
#include "tests/support/test_support.h"

namespace audio_rig {

using Files = std::map<std::string, std::string>;  // resource path -> text

struct Rig {
    TempDir res;
    std::unique_ptr<Harness> h;

    explicit Rig(const Files& files, bool audio_null = true) {
        for (const auto& [path, text] : files) {
            const std::filesystem::path full = res.path() / path;
            std::filesystem::create_directories(full.parent_path());
            write_text_file(full, text);
        }
        HarnessOptions options;
        options.res_root = res.str();
        options.audio_null = audio_null;
        h = std::make_unique<Harness>(options);
    }
};

// A quiet sine of `seconds`, named after its path (so a test can tell variants apart).
inline std::shared_ptr<AudioStream> tone(const std::string& path, double seconds) {
    const size_t frames = static_cast<size_t>(std::lround(seconds * 48000.0));
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = 0.25f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / 48000.0));
    return AudioStream::from_samples(std::move(samples), 1, 48000, path);
}

// A stream source: a tone for each listed path, nothing for the rest; every asked path is
// written to `asked` when given.
inline auto tones(std::map<std::string, double> lengths, std::vector<std::string>* asked = nullptr) {
    return [lengths = std::move(lengths), asked](const std::string& path) -> std::shared_ptr<AudioStream> {
        if (asked) asked->push_back(path);
        auto it = lengths.find(path);
        return it == lengths.end() ? nullptr : tone(path, it->second);
    };
}

}  // namespace audio_rig
