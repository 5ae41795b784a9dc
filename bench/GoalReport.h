#pragma once
// The benchmarks' display and their goal lines. The runs show in the format --benchmark_format
// asks for (console, json or csv), as the library's own display would show them, and each group
// of runs is also handed to the benchmark's collector, which keeps the figures of its goal lines.
// The goal lines follow the console table on stdout; beside JSON or CSV they go to stderr, so
// stdout stays one document a tool can read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace bench {

using Runs = std::vector<benchmark::BenchmarkReporter::Run>;
using Collector = std::function<void(const Runs&)>;

// Runs the benchmarks the command line selects (after benchmark::Initialize), handing every
// group of runs to `collect`; returns the stream the goal lines belong on.
inline std::FILE* RunBenchmarks(Collector collect = {}) {
    class Forward : public benchmark::BenchmarkReporter {
      public:
        Forward(benchmark::BenchmarkReporter& shown, Collector collect)
            : shown_(shown), collect_(std::move(collect)) {}
        bool ReportContext(const Context& context) override {
            return shown_.ReportContext(context);
        }
        void ReportRuns(const Runs& runs) override {
            if (collect_) collect_(runs);
            shown_.ReportRuns(runs);
        }
        void Finalize() override { shown_.Finalize(); }

      private:
        benchmark::BenchmarkReporter& shown_;
        Collector collect_;
    };
    // The library's display for --benchmark_format, kept for the life of the process.
    static benchmark::BenchmarkReporter* const shown = benchmark::CreateDefaultDisplayReporter();
    Forward forward(*shown, std::move(collect));
    benchmark::RunSpecifiedBenchmarks(&forward);
    std::fflush(stdout);
    return dynamic_cast<benchmark::ConsoleReporter*>(shown) ? stdout : stderr;
}

}  // namespace bench
