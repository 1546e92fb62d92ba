// The shared main of every benchmark binary: runs the registered Google Benchmarks and prints
// one JSON line per figure, {"bench": ..., "value": ..., "unit": ...}, plus each counter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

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
                std::printf("{\"bench\": \"%s/%s\", \"value\": %.3f, \"unit\": \"count\"}\n", name.c_str(),
                            counter.c_str(), static_cast<double>(value));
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
