// The shared main of every benchmark binary: runs the registered Google Benchmarks and prints
// one JSON line per figure, {"bench": ..., "value": ..., "unit": ...}, plus each counter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// A counter's unit from its name's ending: "_us" microseconds, "_ms" milliseconds, "_pct"
// percent, "_mib" mebibytes, else a count.
const char* unit_of(const std::string& counter) {
    auto ends = [&counter](const char* tail) {
        const std::string t(tail);
        return counter.size() >= t.size() && counter.compare(counter.size() - t.size(), t.size(), t) == 0;
    };
    if (ends("_us")) return "us";
    if (ends("_ms")) return "ms";
    if (ends("_pct")) return "%";
    if (ends("_mib")) return "MiB";
    return "count";
}

class JsonLineReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.benchmark_name();
            std::printf("{\"bench\": \"%s\", \"value\": %.3f, \"unit\": \"ns\"}\n", name.c_str(),
                        run.GetAdjustedCPUTime());
            for (const auto& [counter, value] : run.counters)
                std::printf("{\"bench\": \"%s/%s\", \"value\": %.3f, \"unit\": \"%s\"}\n", name.c_str(),
                            counter.c_str(), static_cast<double>(value), unit_of(counter));
        }
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    JsonLineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
