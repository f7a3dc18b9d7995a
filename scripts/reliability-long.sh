#!/usr/bin/env bash
# The long forms of the reliability checks, through the same test programs as `make test` runs:
#   20,000 kills of the store driver, 50,000 passes of the concurrent scan (800,000 records), the fault
#   injection and bad-input tables, then every fuzz target for 10 minutes.
# Override with RELIABILITY_KILLS, RELIABILITY_SCAN_PASSES and FUZZ_SECONDS.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target tst_crashconsistency tst_concurrentscan tst_faultinjection \
  tst_badinput CrashDriver
export QT_QPA_PLATFORM=offscreen
RELIABILITY_KILLS=${RELIABILITY_KILLS:-20000} "$build/tests/reliability/tst_crashconsistency" survivesRandomKills
RELIABILITY_SCAN_PASSES=${RELIABILITY_SCAN_PASSES:-50000} "$build/tests/reliability/tst_concurrentscan"
"$build/tests/reliability/tst_faultinjection"
"$build/tests/reliability/tst_badinput"
FUZZ_SECONDS=${FUZZ_SECONDS:-600} bash fuzz/run.sh
