#!/bin/bash
# Both programs in a Wayland session and nothing else: a headless Weston of our own without Xwayland, a
# private session bus and accessibility bus. The windows are found and driven through AT-SPI, since a
# Wayland client cannot see another client's windows.
# Usage: wayland_e2e.sh <Vellumar program file> <Natalog program file> <folder for screenshots>
set -u
VELLUMAR_BUILT=$1
NATALOG_BUILT=$2
SHOTS=$3
HERE=$(cd "$(dirname "$0")" && pwd)
CHECK="/usr/bin/python3 $HERE/atspi_windows.py"

# Nothing may reach the user's session or fall back to X.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS QT_QPA_PLATFORMTHEME SESSION_MANAGER
WORK=$(mktemp -d)
export XDG_RUNTIME_DIR="$WORK/runtime" HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config"
export XDG_DATA_HOME="$WORK/home/.local/share" XDG_CACHE_HOME="$WORK/home/.cache"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" "$WORK/programs" "$SHOTS"
chmod 700 "$XDG_RUNTIME_DIR"
PIDS=()
cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    screenshot wayland_failure
    for log in "$WORK"/*.log; do echo "--- $log"; tail -n 20 "$log"; done
    exit 1
}
pass() { echo "ok: $*"; }

# How many pixels of the picture have exactly the colour "r,g,b".
colour_pixels() { # image colour
    convert "$1" -alpha off -fill white +opaque "rgb($2)" -fill black -opaque "rgb($2)" -negate \
        -format "%[fx:int(mean*w*h+0.5)]" info:
}

# Polls a command for up to $1 seconds.
wait_for() {
    local limit=$1
    shift
    local end=$((SECONDS + limit))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.2
    done
}

# Weston's screenshooter writes into the working folder; the debug protocol it needs is on for this
# compositor only.
screenshot() { # name
    local before
    before=$(ls "$WORK/shots" 2>/dev/null)
    mkdir -p "$WORK/shots"
    (cd "$WORK/shots" && timeout 10 weston-screenshooter) >/dev/null 2>&1 || return 1
    local made
    made=$(ls -t "$WORK/shots" | head -1)
    [ -n "$made" ] && [ "$made" != "$before" ] && mv "$WORK/shots/$made" "$SHOTS/$1.png"
}

# --- The session: compositor, session bus, accessibility bus ---
for tool in weston weston-screenshooter dbus-daemon dbus-send /usr/libexec/at-spi-bus-launcher convert; do
    command -v "$tool" >/dev/null || fail "$tool is missing: scripts/install-deps.sh installs it"
done
export WAYLAND_DISPLAY="vellumar-e2e-$$"
weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --socket="$WAYLAND_DISPLAY" \
    --idle-time=0 --no-config --debug --log="$WORK/weston.log" 2>/dev/null &
PIDS+=("$!")
wait_for 20 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "Weston did not start"
wait_for 20 grep -q "launching '.*weston-desktop-shell'" "$WORK/weston.log" || fail "Weston has no desktop shell"
pass "headless Weston on $WAYLAND_DISPLAY, no X server"

dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$WORK/bus" 2>"$WORK/dbus.log" &
PIDS+=("$!")
wait_for 20 test -s "$WORK/bus" || fail "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -1 "$WORK/bus")
export DBUS_SESSION_BUS_ADDRESS
# Started here rather than on demand, so that it ends with the check.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$WORK/at-spi.log" 2>&1 &
PIDS+=("$!")
a11y_bus() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q "boolean true"
}
wait_for 20 a11y_bus || fail "no accessibility bus"
# Qt registers its windows on the accessibility bus only while something asks for them, unless told so.
export QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
pass "private session bus and accessibility bus"

cp "$VELLUMAR_BUILT" "$WORK/programs/Vellumar"
cp "$NATALOG_BUILT" "$WORK/programs/Natalog"
/usr/bin/python3 "$HERE/../tracker/make_base.py" "$WORK/programs/Base.dat" || fail "cannot write Base.dat"

# --- Vellumar ---
(cd / && exec "$WORK/programs/Vellumar") 2>"$WORK/vellumar.log" &
VELLUMAR=$!
PIDS+=("$VELLUMAR")
$CHECK main || fail "Vellumar's main window"
screenshot vellumar_wayland || fail "no screenshot of the Wayland output"
# The selected first row, sky blue over 254 × 13 pixels, is on the compositor's output: the window was drawn.
SELECTED=$(colour_pixels "$SHOTS/vellumar_wayland.png" 166,202,240)
[ "$SELECTED" -ge 2500 ] || fail "the output shows $SELECTED pixels of the selected row"
pass "the main window is on the output; screenshot $SHOTS/vellumar_wayland.png"
$CHECK open-about || fail "Vellumar's О программе"
screenshot vellumar_about_wayland
$CHECK close-about || fail "closing О программе"
BOOK=$(md5sum <"$WORK/programs/Base.dat")
$CHECK ask-delete || fail "Vellumar's delete question"
screenshot vellumar_question_wayland
$CHECK answer-no || fail "answering the delete question"
[ "$(md5sum <"$WORK/programs/Base.dat")" = "$BOOK" ] || fail "Base.dat changed after 'Нет'"
kill -0 "$VELLUMAR" 2>/dev/null || fail "Vellumar ended"

# A second start hands over to the open window and ends; still one main window.
(cd / && exec timeout 10 "$WORK/programs/Vellumar") 2>"$WORK/second-start.log"
RC=$?
[ $RC -eq 0 ] || fail "a second start ended with $RC"
kill -0 "$VELLUMAR" 2>/dev/null || fail "the first copy ended when the second started"
[ "$($CHECK count Vellumar "Vellumar v4.0")" = 1 ] || fail "not one main window after a second start"
pass "a second start ends with 0 and leaves one main window"

kill "$VELLUMAR"
wait "$VELLUMAR" 2>/dev/null
[ -d "$WORK/programs/Photos" ] && [ -f "$WORK/programs/Setting.dat" ] || fail "the first start made no Photos, Setting.dat"
pass "Vellumar made its files beside itself"

# --- Natalog: no tray host on this session bus, the reminder shows anyway ---
(cd / && exec "$WORK/programs/Natalog") 2>"$WORK/natalog.log" &
NATALOG=$!
PIDS+=("$NATALOG")
STARTED=$SECONDS
sleep 2
[ "$($CHECK count Natalog "Информация о днях рождения")" = 0 ] || fail "the reminder came before the start delay"
$CHECK reminder || fail "Natalog's reminder"
[ $((SECONDS - STARTED)) -ge 9 ] || fail "the reminder came after only $((SECONDS - STARTED)) s"
screenshot natalog_reminder_wayland || fail "no screenshot of the reminder"
RED=$(colour_pixels "$SHOTS/natalog_reminder_wayland.png" 255,0,0)
[ "$RED" -ge 300 ] || fail "the output shows $RED pixels of today's red text"
pass "the reminder is on the output; screenshot $SHOTS/natalog_reminder_wayland.png"
$CHECK close-reminder || fail "closing the reminder"
sleep 1
kill -0 "$NATALOG" 2>/dev/null || fail "hiding the reminder ended the tracker"
pass "the tracker keeps running without its window and without a tray"
kill "$NATALOG"
wait "$NATALOG" 2>/dev/null

# A program that cannot place its windows must say so at most once per window, never in a stream.
for log in vellumar natalog; do
    lines=$(wc -l <"$WORK/$log.log")
    [ "$lines" -le 10 ] || fail "$log wrote $lines lines of warnings"
    grep -qiE "segmentation|abort|xcb|could not connect to display" "$WORK/$log.log" && fail "$log: $(cat "$WORK/$log.log")"
    [ -s "$WORK/$log.log" ] && sed "s/^/$log says: /" "$WORK/$log.log"
done
echo "all checks passed"
