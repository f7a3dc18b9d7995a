#!/usr/bin/env bash
# The long forms of the reliability checks, through the same test programs as `make test` runs:
#   20,000 kills of the store driver, 50,000 passes of the concurrent scan (800,000 records), the fault
#   injection (store and main window) and bad-input tables, then every fuzz target for 10 minutes.
# Override with RELIABILITY_KILLS, RELIABILITY_KILL_MS, RELIABILITY_SCAN_PASSES and FUZZ_SECONDS.
#
# Writes what the runs printed to docs/reliability-results.md (RELIABILITY_RESULTS for another page):
# the date, the commit, the figures the checks were run with and each check's own figures and verdict.
# The page is never edited by hand; only its section "Earlier measurements", figures that need older
# code or a check switched off to reproduce, is carried over as it stands from the page it replaces.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
results=${RELIABILITY_RESULTS:-docs/reliability-results.md}
kills=${RELIABILITY_KILLS:-20000}
kill_ms=${RELIABILITY_KILL_MS:-15}
scan_passes=${RELIABILITY_SCAN_PASSES:-50000}
fuzz_seconds=${FUZZ_SECONDS:-600}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target tst_crashconsistency tst_concurrentscan tst_faultinjection \
  tst_badinput tst_windowfaults CrashDriver
export QT_QPA_PLATFORM=offscreen
logs="$build/reliability-long"
mkdir -p "$logs"
tests="$build/tests/reliability"

# Every check runs even when one before it fails; the exit status says whether any failed.
# Each one's output goes to the terminal as it comes and to a log the page is written from.
failed=0
declare -A verdict
check() {
  local name=$1
  shift
  local status=0
  "$@" 2>&1 | tee "$logs/$name.log" || status=$?
  if [ "$status" -eq 0 ]; then
    verdict[$name]=pass
  else
    verdict[$name]="FAIL (exit $status)"
    failed=1
  fi
}
started=$(date -u '+%Y-%m-%d %H:%M UTC')
check crashconsistency env RELIABILITY_KILLS="$kills" RELIABILITY_KILL_MS="$kill_ms" \
  "$tests/tst_crashconsistency" survivesRandomKills
check concurrentscan env RELIABILITY_SCAN_PASSES="$scan_passes" "$tests/tst_concurrentscan"
check faultinjection "$tests/tst_faultinjection"
check windowfaults "$tests/tst_windowfaults"
check badinput "$tests/tst_badinput"
check fuzz env FUZZ_SECONDS="$fuzz_seconds" bash fuzz/run.sh
finished=$(date -u '+%Y-%m-%d %H:%M UTC')

# The text after Qt Test's "QINFO  : Class::function() " of the lines of `function` that hold `words`.
info() { grep -E "^QINFO +: [^ ]*::$2\(\) .*$3" "$logs/$1.log" | sed -E 's/^QINFO +: [^ ]+ //' || true; }
# Qt Test's count of test functions and rows: "N passed, N failed, N skipped".
totals() { grep -Eo '^Totals: [0-9]+ passed, [0-9]+ failed, [0-9]+ skipped' "$logs/$1.log" | sed 's/^Totals: //' || true; }
# A figure that is missing says so on the page instead of leaving a blank.
or_missing() { if [ -n "$1" ]; then printf '%s' "$1"; else printf 'not printed (see %s)' "$2"; fi; }
row() { printf '| %s | %s | %s |\n' "$1" "$2" "$3"; }
# A Qt Test program's own figures, then its count of test functions and rows.
figures() {
  local found
  found=$(or_missing "$(info "$1" "$2" "$3")" "$logs/$1.log")
  local counted
  counted=$(totals "$1")
  printf '%s; test functions and rows: %s' "$found" "${counted:-not printed}"
}

commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null | grep -vF " $results" || true)" ]; then
  commit="$commit, with changes not yet committed"
fi
filesystem=$(stat -f -c %T "${TMPDIR:-/tmp}" 2>/dev/null || echo unknown)
system=$( (. /etc/os-release && echo "${PRETTY_NAME:-}") 2>/dev/null || true)

earlier=""
if [ -f "$results" ]; then
  earlier=$(sed -n '/^## Earlier measurements$/,$p' "$results")
fi

page=$(mktemp)
{
  echo "# Reliability results"
  echo
  echo "Written by \`make reliability-long\` (\`scripts/reliability-long.sh\`) from what the checks printed;"
  echo "do not edit it by hand. What each check does and why the design holds is in [design.md](design.md)."
  echo
  echo "- Run: $started to $finished, commit $commit"
  echo "- Machine: $(nproc) cores, ${system:-unknown system}, temporary folder on $filesystem"
  echo "- Run with: RELIABILITY_KILLS=$kills, RELIABILITY_KILL_MS=$kill_ms, RELIABILITY_SCAN_PASSES=$scan_passes," \
    "FUZZ_SECONDS=$fuzz_seconds"
  echo
  echo "| Check | Figures | Verdict |"
  echo "|---|---|---|"
  row "Crash consistency (\`tst_crashconsistency\`), $kills kills" \
    "$(figures crashconsistency survivesRandomKills 'kills survived')" \
    "${verdict[crashconsistency]}"
  row "Concurrent use (\`tst_concurrentscan\`), $scan_passes passes, against the store's writer in another process" \
    "$(figures concurrentscan scanNeverSeesATornRecord 'records read')" \
    "${verdict[concurrentscan]}"
  row "Concurrent use, against a writer that leaves half records under its lock" \
    "$(or_missing "$(info concurrentscan scanWaitsForAWriteInProgress 'records read')" "$logs/concurrentscan.log")" \
    "${verdict[concurrentscan]}"
  row "Injected faults, store level (\`tst_faultinjection\`)" \
    "$(figures faultinjection cleanupTestCase 'all operations')" \
    "${verdict[faultinjection]}"
  row "Injected faults, main window (\`tst_windowfaults\`)" \
    "$(figures windowfaults cleanupTestCase 'main window')" \
    "${verdict[windowfaults]}"
  row "Bad input table (\`tst_badinput\`)" \
    "$(or_missing "$(totals badinput)" "$logs/badinput.log") (test functions and rows)" "${verdict[badinput]}"
  fuzz_lines=$(grep -E '^fuzz_[a-z]+: executions' "$logs/fuzz.log" || true)
  if [ -z "$fuzz_lines" ]; then
    row "Fuzzing (\`fuzz/run.sh\`), $fuzz_seconds s per target" "no target ran (see $logs/fuzz.log)" "${verdict[fuzz]}"
  fi
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    target=${line%%:*}
    figures=$(sed -E 's/^[^:]+: //; s/, exit ([0-9]+) \(log: .*\)$//' <<<"$line")
    status=$(sed -nE 's/.*, exit ([0-9]+) \(log: .*\)$/\1/p' <<<"$line")
    crashes=$(grep -Eo 'crashes [0-9]+' <<<"$line" | grep -Eo '[0-9]+' || true)
    if [ "$status" = 0 ] && [ "$crashes" = 0 ]; then target_verdict=pass; else target_verdict="FAIL (exit $status)"; fi
    row "\`$target\`, $fuzz_seconds s" "$figures" "$target_verdict"
  done <<<"$fuzz_lines"
  echo
  echo "The full output of each check is in \`$logs/\` of the machine it ran on."
  if [ -n "$earlier" ]; then
    echo
    echo "$earlier"
  fi
} >"$page"
mv "$page" "$results"
chmod 644 "$results"
echo "results written to $results"
exit $failed
