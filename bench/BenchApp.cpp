/*
 * Starts Qt without a display and Google Benchmark, and runs the registered benchmarks only if
 * every argument was understood.
 */
#include "BenchApp.h"

#include <benchmark/benchmark.h>

namespace bench {

BenchApp::BenchApp(int& argc, char** argv) {
    // Set before the QApplication exists, since Qt reads it when the application is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application_ = std::make_unique<QApplication>(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        status_ = 1;
    }
}

BenchApp::~BenchApp() {
    benchmark::Shutdown();
}

int BenchApp::run() {
    if (status_ == 0) {
        benchmark::RunSpecifiedBenchmarks();
    }
    return status_;
}

} // namespace bench
