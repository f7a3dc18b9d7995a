#!/bin/bash
# The libraries Vellumar loads at every start. The spreadsheet library is loaded when the first report
# is written: linked again, it and the cryptography library it brings along would be loaded and
# relocated before the main window could appear, at every start.
# Usage: startup_libraries.sh <Vellumar program file>
set -u
PROGRAM=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

LOADED=$(ldd "$PROGRAM") || { echo "FAIL: ldd $PROGRAM"; exit 1; }
# Without the toolkit in the list, the list itself is wrong, and its other checks would prove nothing.
grep -q 'libQt6Widgets\.so' <<<"$LOADED" && pass "the toolkit is among the libraries loaded at start" ||
    fail "no libQt6Widgets in: $LOADED"
grep -q 'libxlsxwriter\.so' <<<"$LOADED" && fail "the spreadsheet library is loaded at start: $(grep libxlsxwriter <<<"$LOADED")" ||
    pass "the spreadsheet library is not loaded at start"

[ $failures -eq 0 ] || exit 1
