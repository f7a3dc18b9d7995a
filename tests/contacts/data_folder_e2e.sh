#!/usr/bin/env bash
# Both real programs, copied into a temporary program folder, must find their data in the same folder:
# beside themselves when the folder is writable or holds a book, otherwise in the per-user data folder.
# Each program shows where it looked by the journal it makes at its first open of a book; Vellumar also by
# the name of its one-window-per-book lock, made from the data folder. Runs as an ordinary user: as root,
# the programs run as uid 65534, for whom a root-owned folder is read-only.
# Usage: data_folder_e2e.sh <Vellumar program file> <Natalog program file> <folder for screenshots>
set -uo pipefail
VELLUMAR_BUILT=$1
NATALOG_BUILT=$2
SHOTS=$3
HERE=$(cd "$(dirname "$0")" && pwd)
REMINDER="Информация о днях рождения"

unset DBUS_SESSION_BUS_ADDRESS XDG_DATA_HOME XDG_CONFIG_HOME
WORK=$(realpath "$(mktemp -d)")
chmod 755 "$WORK"
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill -9 "$pid" 2>/dev/null; done
    chmod -R u+w "$WORK" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -n "${DISPLAY:-}" ] && timeout 15 import -window root "$SHOTS/data_folder_failure.png" 2>/dev/null
    exit 1
}
pass() { echo "ok: $*"; }

RUNNER=()
if [ "$(id -u)" -eq 0 ]; then
    RUNNER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
# Hands a folder the programs are meant to write to the user they run as.
give() { [ "${#RUNNER[@]}" -eq 0 ] || chown -R 65534:65534 "$@"; }

wait_for() { # seconds command...
    local end=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.2
    done
}
stop() { # pid
    kill -9 "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}
mode_of() { stat -c %a "$1"; }
lock_name() { # data folder, ending with "/"
    printf 'Vellumar-%s.lock' "$(printf '%s' "$1" | sha256sum | cut -c1-16)"
}

mkdir -p "$SHOTS"
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
PIDS+=("$!")
disown # its end at the clean-up is no news
wait_for 20 test -s "$WORK/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$WORK/display")"
# Started without -auth, the server takes local clients of any user: the programs' user included.

# One case: a fresh program folder with both programs, a private home, runtime folder and environment.
# Sets CASE, PROGRAMS, HOME_DIR and the environment array ENV.
new_case() { # name program-folder-kind(writable|readonly|book) xdg(unset|set|empty|relative|blocked)
    CASE="$WORK/$1"
    PROGRAMS="$CASE/programs"
    HOME_DIR="$CASE/home"
    mkdir -p "$PROGRAMS" "$HOME_DIR" "$CASE/runtime"
    cp "$VELLUMAR_BUILT" "$PROGRAMS/Vellumar"
    cp "$NATALOG_BUILT" "$PROGRAMS/Natalog"
    give "$HOME_DIR" "$CASE/runtime"
    chmod 700 "$CASE/runtime"
    case $2 in
    writable) give "$PROGRAMS" ;;
    readonly) chmod 555 "$PROGRAMS" ;;
    book)
        # A book kept where the programs are, as a copy of the user's own made before: complete, and its
        # files the user's, only the folder closed.
        /usr/bin/python3 "$HERE/../tracker/make_base.py" "$PROGRAMS/Base.dat" || fail "cannot write Base.dat"
        mkdir "$PROGRAMS/Photos"
        : >"$PROGRAMS/Setting.dat"
        give "$PROGRAMS/Base.dat" "$PROGRAMS/Photos" "$PROGRAMS/Setting.dat"
        chmod 555 "$PROGRAMS"
        ;;
    esac
    ENV=(HOME="$HOME_DIR" XDG_RUNTIME_DIR="$CASE/runtime" XDG_CONFIG_HOME="$HOME_DIR/.config"
        LSAN_OPTIONS="${LSAN_OPTIONS:-}" ASAN_OPTIONS="${ASAN_OPTIONS:-}" PATH="$PATH")
    case $3 in
    set) ENV+=(XDG_DATA_HOME="$HOME_DIR/data/share") ;; # missing, with a missing parent
    empty) ENV+=(XDG_DATA_HOME=) ;;
    relative) ENV+=(XDG_DATA_HOME=data/share) ;;
    blocked)
        : >"$HOME_DIR/data"
        ENV+=(XDG_DATA_HOME="$HOME_DIR/data/share")
        ;;
    esac
}

# Starts a program of the case from another working folder; sets PID.
start() { # program platform
    (cd / && exec "${RUNNER[@]}" env -i "${ENV[@]}" QT_QPA_PLATFORM="$2" DISPLAY="$DISPLAY" "$PROGRAMS/$1") \
        >"$CASE/$1.log" 2>&1 &
    PID=$!
    PIDS+=("$PID")
}

# Vellumar makes the book and its journal in the data folder and keys its lock on it; Natalog, started
# on that book without a journal, makes the journal in the same folder after its start delay.
check_case() { # name program-folder-kind xdg expected-data-folder-relative-to-the-case
    new_case "$1" "$2" "$3"
    local data="$CASE/$4"
    start Vellumar offscreen
    wait_for 20 test -f "$data/Base.dat-journal" || fail "$1: Vellumar made no journal in $data"
    [ -f "$CASE/runtime/$(lock_name "$data/")" ] || fail "$1: Vellumar's lock is not keyed on $data/"
    stop "$PID"
    [ -f "$data/Base.dat" ] && [ -d "$data/Photos" ] && [ -f "$data/Setting.dat" ] ||
        fail "$1: the first start's files are not all in $data"
    rm "$data/Base.dat-journal"
    start Natalog offscreen
    wait_for 30 test -f "$data/Base.dat-journal" || fail "$1: Natalog made no journal in $data"
    stop "$PID"
    local made
    made=$(find "$CASE" -name Base.dat-journal)
    [ "$made" = "$data/Base.dat-journal" ] || fail "$1: journals made elsewhere: $made"
}

check_case "writable, XDG_DATA_HOME unset" writable unset programs
[ ! -e "$HOME_DIR/.local" ] || fail "a writable program folder still made a per-user folder"
check_case "writable, XDG_DATA_HOME set" writable set programs
[ ! -e "$HOME_DIR/data" ] || fail "a writable program folder still made \$XDG_DATA_HOME"
pass "a writable program folder keeps the data beside the programs"

for xdg in unset empty relative; do
    check_case "read-only, XDG_DATA_HOME $xdg" readonly $xdg home/.local/share/Vellumar
    for folder in .local .local/share .local/share/Vellumar; do
        [ "$(mode_of "$HOME_DIR/$folder")" = 700 ] || fail "$xdg: $folder made with mode $(mode_of "$HOME_DIR/$folder")"
    done
done
check_case "read-only, XDG_DATA_HOME set" readonly set home/data/share/Vellumar
for folder in data data/share data/share/Vellumar; do
    [ "$(mode_of "$HOME_DIR/$folder")" = 700 ] || fail "$folder made with mode $(mode_of "$HOME_DIR/$folder")"
done
[ ! -e "$HOME_DIR/.local" ] || fail "\$XDG_DATA_HOME set, yet ~/.local/share was made"
pass "a read-only program folder sends the data to the per-user folder, made owner-only"

# An existing per-user folder keeps the permissions its owner gave it.
new_case "existing per-user folder" readonly unset
mkdir -p "$HOME_DIR/.local/share/Vellumar"
chmod 750 "$HOME_DIR/.local/share/Vellumar"
give "$HOME_DIR"
start Vellumar offscreen
wait_for 20 test -f "$HOME_DIR/.local/share/Vellumar/Base.dat-journal" || fail "no book in the existing folder"
stop "$PID"
[ "$(mode_of "$HOME_DIR/.local/share/Vellumar")" = 750 ] || fail "an existing folder was re-permissioned"
pass "an existing per-user folder keeps its permissions"

# A read-only folder that holds a book keeps it there: nothing can be made in it, so Vellumar shows by its
# lock where it looked, and Natalog by announcing the birthday written into that book.
new_case "read-only with a book" book set
start Vellumar offscreen
wait_for 20 test -f "$CASE/runtime/$(lock_name "$PROGRAMS/")" || fail "Vellumar's lock is not keyed on the program folder"
sleep 2 # time enough to have made a per-user folder, had it looked there
stop "$PID"
start Natalog xcb
wait_for 30 xdotool search --onlyvisible --pid "$PID" --name "^$REMINDER\$" ||
    fail "Natalog announced no birthday from the book beside it"
timeout 15 import -window root "$SHOTS/data_folder_book_beside.png"
stop "$PID"
[ ! -e "$HOME_DIR/data" ] || fail "a program folder holding a book still made \$XDG_DATA_HOME"
pass "a read-only program folder holding a book keeps it"

# A per-user folder that cannot be made is told to the user, and Vellumar ends once the box is read.
new_case "per-user folder blocked" readonly blocked
start Vellumar xcb
wait_for 20 xdotool search --onlyvisible --pid "$PID" --name . || fail "no box about the folder"
BOX=$(xdotool search --onlyvisible --pid "$PID" --name . | head -1)
timeout 15 import -window root "$SHOTS/data_folder_blocked.png"
# The box carries the program's title too: the main window would be a second window.
[ "$(xdotool search --onlyvisible --pid "$PID" --name . | wc -l)" -eq 1 ] ||
    fail "the main window opened without a data folder"
xdotool windowfocus --sync "$BOX" key --clearmodifiers Return
wait_for 10 bash -c "! kill -0 $PID" || fail "Vellumar went on after the box"
wait "$PID"
STATUS=$?
[ "$STATUS" -eq 1 ] || fail "Vellumar ended with status $STATUS"
[ -z "$(find "$PROGRAMS" "$HOME_DIR" -name 'Base.dat*')" ] || fail "a book was made without its data folder"
pass "a per-user folder that cannot be made is reported and ends Vellumar"

echo "all data folder checks passed"
