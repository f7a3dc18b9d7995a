#!/usr/bin/env bash
# The long forms of the reliability checks, through the same test programs as `make test` runs:
#   20,000 kills of the store driver, 50,000 passes of the concurrent scan (800,000 records), the fault
#   injection (store and main window) and bad-input tables, then every fuzz target for 10 minutes.
# Override with RELIABILITY_KILLS, RELIABILITY_SCAN_PASSES and FUZZ_SECONDS.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target tst_crashconsistency tst_concurrentscan tst_faultinjection \
  tst_badinput tst_windowfaults CrashDriver
export QT_QPA_PLATFORM=offscreen
# Every check runs even when one before it fails; the exit status says whether any failed.
failed=0
run() { "$@" || failed=1; }
run env RELIABILITY_KILLS="${RELIABILITY_KILLS:-20000}" "$build/tests/reliability/tst_crashconsistency" survivesRandomKills
run env RELIABILITY_SCAN_PASSES="${RELIABILITY_SCAN_PASSES:-50000}" "$build/tests/reliability/tst_concurrentscan"
run "$build/tests/reliability/tst_faultinjection"
run "$build/tests/reliability/tst_windowfaults"
run "$build/tests/reliability/tst_badinput"
run env FUZZ_SECONDS="${FUZZ_SECONDS:-600}" bash fuzz/run.sh
exit $failed
