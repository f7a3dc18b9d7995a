#!/bin/bash
# End-to-end run of Natalog under an X server of its own (Xvfb) with `trayer` as the tray host.
# Usage: natalog_e2e.sh <Natalog program file> <folder for screenshots>
set -u
NATALOG_BUILT=$1
SHOTS=$2
HERE=$(cd "$(dirname "$0")" && pwd)
TITLE="Информация о днях рождения"

unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
# A marker folder of our own, so a tracker the user runs elsewhere cannot interfere.
export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
WORK=$(mktemp -d)
NATALOG="$WORK/Natalog"
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill -9 "$pid" 2>/dev/null; done
    rm -rf "$WORK" "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; import -window root "$SHOTS/natalog_e2e_failure.png" 2>/dev/null; exit 1; }
pass() { echo "ok: $*"; }

# Polls a command for up to $1 seconds.
wait_for() {
    local limit=$1; shift
    local end=$((SECONDS + limit))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.3
    done
}
# Every X client call is bounded, so a stuck call fails its check instead of hanging the whole run.
reminder_visible() { timeout 5 xdotool search --onlyvisible --name "^$TITLE\$"; }
panel() { timeout 5 xdotool search --classname '^panel$' | head -1; }
icon_docked() { timeout 5 xwininfo -tree -id "$(panel)" | grep -q '"Natalog"'; }
IMPORT_BIN=$(type -P import)
import() { timeout 15 "$IMPORT_BIN" "$@"; }
start_trayer() {
    trayer --edge top --align right --widthtype request --height 32 --transparent false &
    TRAYER=$!; PIDS+=("$TRAYER")
    wait_for 10 panel || fail "trayer did not start"
}
start_natalog() {
    (cd / && exec "$NATALOG") &   # another working folder: everything must come from the program folder
    NATALOG_PID=$!; PIDS+=("$NATALOG_PID")
    STARTED=$(date +%s.%N)
}
seconds_since_start() { awk -v a="$(date +%s.%N)" -v b="$STARTED" 'BEGIN { printf "%.1f", a - b }'; }
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
# A second start, as from the menu entry: it ends at once, silently, and leaves one tracker running.
start_second_copy() {
    local started output rc took
    started=$(date +%s.%N)
    output=$(cd /tmp && timeout 10 "$NATALOG" 2>&1)
    rc=$?
    took=$(awk -v a="$(date +%s.%N)" -v b="$started" 'BEGIN { printf "%.2f", a - b }')
    [ $rc -eq 0 ] || fail "second copy: exit code $rc"
    [ -z "$output" ] || fail "second copy wrote: $output"
    ! at_least "$took" 3 || fail "second copy took $took s"
    [ "$(pgrep -c -f "^$NATALOG\$")" = 1 ] || fail "more than one tracker runs"
    pass "second copy ended at once ($took s), silently"
}

# -displayfd lets the server pick a free display itself: no race with other X servers started at once.
# -noreset: the checks end every client at times (the tray host, the tracker); a server that resets then refuses the next start.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
PIDS+=("$!")
wait_for 20 test -s "$WORK/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$WORK/display")"

cp "$NATALOG_BUILT" "$NATALOG"
/usr/bin/python3 "$HERE/make_base.py" "$WORK/Base.dat" || fail "cannot write Base.dat"
mkdir -p "$SHOTS"

# --- Tray host first, a birthday today ---
start_trayer
start_natalog
sleep 2
kill -0 "$NATALOG_PID" || fail "Natalog ended at start"
[ -z "$(xdotool search --name "^$TITLE\$")" ] || fail "a window exists before the start delay"
icon_docked && fail "tray icon before the start delay"
pass "nothing shown in the first seconds"

start_second_copy

wait_for 25 reminder_visible || fail "no reminder window"
SHOWN_AFTER=$(seconds_since_start)
at_least "$SHOWN_AFTER" 9 || fail "window shown after only $SHOWN_AFTER s"
WINDOW=$(reminder_visible | head -1)
pass "reminder shown after $SHOWN_AFTER s"
wait_for 5 icon_docked || fail "no tray icon in trayer"
pass "tray icon docked"
xprop -id "$WINDOW" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "window not kept on top"
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
[ "$WIDTH"x"$HEIGHT" = 383x266 ] || fail "window is ${WIDTH}x${HEIGHT}"
[ "$X,$Y" = "320,251" ] || fail "window at $X,$Y, not centred"
import -window root "$SHOTS/natalog_reminder.png"
pass "stays on top, 383x266, centred; screenshot $SHOTS/natalog_reminder.png"

xdotool mousemove $((X + 280 + 48)) $((Y + 226 + 20)) click 1
wait_for 5 bash -c "! xdotool search --onlyvisible --name '^$TITLE\$'" || fail "Закрыть did not hide the window"
sleep 1
kill -0 "$NATALOG_PID" || fail "hiding the only window ended the tracker"
pass "Закрыть hides the window, the tracker keeps running"
start_second_copy
sleep 1
reminder_visible && fail "a second start showed the reminder though the icon is in the tray"
pass "with the icon in the tray a second start shows nothing"

# Right button on the icon, then a menu entry by key (Down: the first, Up wraps to the last);
# succeeds when `check` does. A menu slow to open on a loaded machine misses the keys: try again.
menu_pick() {
    local key=$1; shift
    local attempt icon
    for attempt in 1 2 3; do
        icon=$(xwininfo -tree -id "$(panel)" | grep '"Natalog"' | awk '{print $1}')
        eval "$(xdotool getwindowgeometry --shell "$icon")"
        xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
        sleep 1
        xdotool key "$key" Return
        wait_for 5 "$@" && return 0
    done
    return 1
}

printf '#!/bin/sh\ntouch "$(dirname "$0")/vellumar-started"\n' > "$WORK/Vellumar"
chmod +x "$WORK/Vellumar"
menu_pick Down test -e "$WORK/vellumar-started" || fail "Запустить Vellumar... did not start the program"
pass "Запустить Vellumar... started the program beside the tracker"

menu_pick Up xdotool search --onlyvisible --name '^Natalog v2.0$' || fail "no stop question"
import -window root "$SHOTS/natalog_stop_question.png"
timeout 5 xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Natalog v2.0$' | head -1)"
xdotool key Return
wait_for 10 bash -c "! kill -0 $NATALOG_PID" || fail "Yes did not end the tracker"
wait "$NATALOG_PID"; RC=$?
[ $RC -eq 0 ] || fail "tracker ended with $RC"
wait_for 5 bash -c "! xwininfo -tree -id $(panel) | grep -q '\"Natalog\"'" || fail "icon left behind"
pass "stop question answered Yes: ended with 0, icon removed"

start_natalog
sleep 1
kill -0 "$NATALOG_PID" || fail "no new start after a clean end"
kill -9 "$NATALOG_PID"; wait "$NATALOG_PID" 2>/dev/null
start_natalog
sleep 1
kill -0 "$NATALOG_PID" || fail "no new start after kill -9"
pass "starts again after a clean end and after kill -9"
kill -9 "$NATALOG_PID"; wait "$NATALOG_PID" 2>/dev/null

# --- No tray host yet: the icon docks once one appears ---
kill "$TRAYER"; wait "$TRAYER" 2>/dev/null
wait_for 5 bash -c "[ -z \"\$(xdotool search --classname '^panel\$')\" ]" || fail "trayer did not go"
start_natalog
wait_for 25 reminder_visible || fail "no reminder without a tray host"
pass "announcement shown without a tray host"
# No icon anywhere: the window is the one way back to the tracker, and a second start opens it.
WINDOW=$(reminder_visible | head -1)
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
xdotool mousemove $((X + 280 + 48)) $((Y + 226 + 20)) click 1
wait_for 5 bash -c "! xdotool search --onlyvisible --name '^$TITLE\$'" || fail "Закрыть did not hide the window"
pass "Закрыть hides the window without a tray host"
start_second_copy
wait_for 10 reminder_visible || fail "a second start did not bring the reminder back without a tray host"
import -window root "$SHOTS/natalog_brought_back.png"
pass "a second start brought the reminder back"
start_trayer
wait_for 15 icon_docked || fail "icon did not dock in the late tray host"
import -window root "$SHOTS/natalog_late_tray.png"
pass "icon docked in a tray host started later"
echo "all checks passed"
