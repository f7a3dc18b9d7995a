#!/bin/bash
# Vellumar's commands without a window: import, export, help, version, their exit codes and messages.
# No display is reachable here: a command that touched the window system would fail.
# Usage: commandline_checks.sh <Vellumar program file> <folder of the sample vCards>
set -u
BUILT=$1
SAMPLES=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

mkdir "$WORK/book"
PROGRAM="$WORK/book/Vellumar"
cp "$BUILT" "$PROGRAM"
# Runs the program from another working folder; sets RC, OUT and ERR.
run() {
    (cd / && "$PROGRAM" "$@" >"$WORK/out" 2>"$WORK/err")
    RC=$?
    OUT=$(cat "$WORK/out")
    ERR=$(cat "$WORK/err")
}

run --version
[ $RC -eq 0 ] && [ "$OUT" = "Vellumar 4.0" ] && pass "--version" || fail "--version: $RC '$OUT' '$ERR'"
run --help
[ $RC -eq 0 ] && grep -q -- "--import" <<<"$OUT" && grep -q -- "--export" <<<"$OUT" && pass "--help" ||
    fail "--help: $RC '$OUT'"
run --import
[ $RC -eq 2 ] && grep -q "укажите" <<<"$ERR" && pass "--import without files is a usage error" || fail "--import alone: $RC '$ERR'"
run --frobnicate
[ $RC -eq 2 ] && pass "an unknown option is a usage error" || fail "unknown option: $RC '$ERR'"
[ ! -e "$WORK/book/Base.dat" ] || fail "a usage error created the book"

# Files that import whole: exit 0, the count on standard error.
run --import "$SAMPLES/android-2.1.vcf" "$SAMPLES/outlook-2.1-cp1251.vcf"
[ $RC -eq 0 ] && grep -q "Добавлено контактов: 4" <<<"$ERR" && pass "import of whole cards: exit 0" ||
    fail "import: $RC '$ERR'"
[ "$(stat -c %s "$WORK/book/Base.dat")" = $((4 * 728)) ] || fail "Base.dat is not 4 records"
[ -s "$WORK/book/Photos/0.jpg" ] || fail "the photo was not stored"
# The same again: every contact is a duplicate, nothing is added, and that is not a failure.
run --import "$SAMPLES/android-2.1.vcf"
[ $RC -eq 0 ] && grep -q "Уже есть в книжке" <<<"$ERR" && pass "a second import adds no duplicates" ||
    fail "second import: $RC '$ERR'"
[ "$(stat -c %s "$WORK/book/Base.dat")" = $((4 * 728)) ] || fail "duplicates were added"
# A birthday without a year and a photo given as a web address: stored, named, exit 1.
run --import "$SAMPLES/rfc6350-4.0.vcf"
[ $RC -eq 1 ] && grep -q "без года" <<<"$ERR" && grep -q "Фотография" <<<"$ERR" && pass "partial import: exit 1, named" ||
    fail "partial import: $RC '$ERR'"
run --import "$WORK/no-such.vcf"
[ $RC -eq 1 ] && grep -q "no-such.vcf: файл не открывается" <<<"$ERR" && pass "a missing file: exit 1, named" ||
    fail "missing file: $RC '$ERR'"

run --export "$WORK/book.vcf"
[ $RC -eq 0 ] && grep -q "Экспортировано контактов: 6" <<<"$ERR" && pass "export to vCard" || fail "export: $RC '$ERR'"
[ "$(grep -c '^BEGIN:VCARD' "$WORK/book.vcf")" = 6 ] || fail "the export does not hold 6 cards"
run --export "$WORK/book4.vcf" --vcard4
[ $RC -eq 0 ] && grep -q '^VERSION:4.0' "$WORK/book4.vcf" && pass "export to vCard 4.0" || fail "4.0: $RC '$ERR'"
run --export "$WORK/book.csv"
[ $RC -eq 0 ] && [ "$(head -c 3 "$WORK/book.csv" | od -An -tx1 | tr -d ' ')" = efbbbf ] && pass "export to CSV" ||
    fail "csv: $RC '$ERR'"
run --export "$WORK/book.txt"
[ $RC -eq 2 ] && [ ! -e "$WORK/book.txt" ] && pass "an unknown kind of file is a usage error" || fail "txt: $RC '$ERR'"
run --export "$WORK/no/such/folder/book.vcf"
[ $RC -eq 1 ] && grep -q "не записан" <<<"$ERR" && pass "an export that cannot be written: exit 1" ||
    fail "unwritable export: $RC '$ERR'"

# What LibreOffice makes of the CSV: the same rows and Cyrillic.
if command -v soffice >/dev/null; then
    mkdir "$WORK/lo"
    if HOME="$WORK/lo" timeout 120 soffice --headless --convert-to "csv:Text - txt - csv (StarCalc):44,34,76,1" \
        --infilter="CSV:44,34,76,1" --outdir "$WORK/lo" "$WORK/book.csv" >/dev/null 2>&1; then
        grep -q "Константинопольский Владимир Александрович" "$WORK/lo/book.csv" && pass "LibreOffice reads the CSV" ||
            fail "LibreOffice's reading differs"
    else
        fail "LibreOffice could not read the CSV"
    fi
fi

[ $failures -eq 0 ] && echo "all command-line checks passed"
exit $((failures > 0))
