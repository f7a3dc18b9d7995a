#pragma once

#include <QApplication>

#include <memory>

namespace bench {

// A Qt application without a display around Google Benchmark: the measured code runs as in the
// programs, but nothing is painted, so the figures are those of the work itself. Create it first,
// then the fixtures, register the benchmarks and run(); fixtures end before the application does.
class BenchApp {
public:
    BenchApp(int& argc, char** argv);
    ~BenchApp();
    BenchApp(const BenchApp&) = delete;
    BenchApp& operator=(const BenchApp&) = delete;

    int run();

private:
    std::unique_ptr<QApplication> application_;
    int status_ = 0;
};

} // namespace bench

#include <benchmark/benchmark.h>

#include <utility>

namespace bench {

// Every figure is wall-clock time in microseconds: several rows wait on the disk or on a child process,
// whose time the benchmark's own CPU clock would not see.
template <typename... Args> benchmark::internal::Benchmark* measure(const char* name, Args&&... args) {
    return benchmark::RegisterBenchmark(name, std::forward<Args>(args)...)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
}

} // namespace bench
