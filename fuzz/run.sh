#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) and runs each one for
# FUZZ_SECONDS seconds (60 by default; `FUZZ_SECONDS=3600 make fuzz` for a long run by hand).
# Each run starts by replaying fuzz/corpus/<target>/, which holds the seeds and every input that ever
# failed, so old failures are re-checked first. New corpus entries go to the build folder only.
# Prints executions, crashes and peak memory per target; exits non-zero when any target found a failure.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD_DIR:-build-fuzz}
targets=(${FUZZ_TARGETS:-fuzz_contactfile fuzz_settingfile fuzz_photofile fuzz_photoimport fuzz_vcard fuzz_export})

CC=clang-14 CXX=clang++-14 cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
cmake --build "$build" -j "${JOBS:-$(nproc)}" || exit 1

failed=0
# The targets write their input to a file per run; on a memory file system the syncs cost nothing.
# A private folder for this run, removed at the end.
base=/tmp
if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; fi
TMPDIR=$(mktemp -d "$base/vellumar-fuzz-run-XXXXXX") || exit 1
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
for target in "${targets[@]}"; do
  work="$build/corpus/$target"
  artifacts="$build/artifacts"
  mkdir -p "$work" "$artifacts"
  rm -f "$artifacts/$target-"* # the failures counted are this run's; keep any that matter in fuzz/corpus
  log="$build/$target.log"
  # ASan's own limit sits above the decoder's 1 GiB memory limit; libFuzzer reports any input that goes
  # beyond the RSS limit or runs longer than the timeout as a failure.
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 LSAN_OPTIONS=suppressions=fuzz/lsan.supp \
    "$build/$target" -max_total_time="$seconds" -rss_limit_mb=2560 -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" "$work" "fuzz/corpus/$target" >"$log" 2>&1
  status=$?
  runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || echo 0)
  peak=$(grep -Eo 'stat::peak_rss_mb: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || echo 0)
  crashes=$(ls "$artifacts" 2>/dev/null | grep -c "^$target-" || true)
  echo "$target: executions ${runs:-0}, crashes $crashes, peak RSS ${peak:-0} MB, exit $status (log: $log)"
  if [ "$status" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    failed=1
    grep -E 'SUMMARY|ERROR' "$log" | head -5
  fi
done
exit $failed
