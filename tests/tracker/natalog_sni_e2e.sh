#!/bin/bash
# End-to-end run of Natalog with a StatusNotifierItem tray (KDE Plasma, GNOME's AppIndicator extension):
# a private session bus, an X server of its own (Xvfb) and the test's own watcher and host (sni_host.py).
# No XEmbed host runs, so the icon can only be reached through the bus. Then, as on plain GNOME, the same
# bus without a watcher: no tray at all, and a second start is the way back to the reminder.
# Usage: natalog_sni_e2e.sh <Natalog program file> <folder for screenshots>
set -u
NATALOG_BUILT=$1
SHOTS=$2
HERE=$(cd "$(dirname "$0")" && pwd)
TITLE="Информация о днях рождения"
SNI=(/usr/bin/python3 "$HERE/sni_host.py")

# Nothing of the user's session: no bus, no desktop name that could make Qt pick another theme.
unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION \
      GNOME_DESKTOP_SESSION_ID QT_QPA_PLATFORMTHEME
export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
WORK=$(mktemp -d)
NATALOG="$WORK/Natalog"
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$WORK" "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -f "$WORK/natalog.log" ] && sed 's/^/  natalog: /' "$WORK/natalog.log" | tail -20
    import -window root "$SHOTS/natalog_sni_failure.png" 2>/dev/null
    exit 1
}
pass() { echo "ok: $*"; }

wait_for() {
    local limit=$1; shift
    local end=$((SECONDS + limit))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.3
    done
}
# Every bus and X client call is bounded, so a stuck call fails its check instead of hanging the run.
sni() { timeout 10 "${SNI[@]}" "$@"; }
reminder_visible() { timeout 5 xdotool search --onlyvisible --name "^$TITLE\$"; }
reminder_hidden() { ! reminder_visible; }
IMPORT_BIN=$(type -P import)
import() { timeout 15 "$IMPORT_BIN" "$@"; }
registered_items() {
    timeout 5 dbus-send --session --print-reply=literal --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems
}
item_gone() { ! registered_items | grep -qF "$ITEM$ITEM_PATH"; }
property() { grep "^$1	" "$WORK/properties" | cut -f2-; }

mkdir -p "$SHOTS"
# The bus of this run only, its socket in our own folder; killed with the rest at the end.
dbus-daemon --session --nofork --nopidfile --address="unix:path=$WORK/bus" >/dev/null 2>&1 &
PIDS+=("$!")
wait_for 10 test -S "$WORK/bus" || fail "dbus-daemon did not start"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/bus"

Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
PIDS+=("$!")
wait_for 20 test -s "$WORK/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$WORK/display")"

"${SNI[@]}" watch "$WORK/items" 2>"$WORK/watcher.log" &
WATCHER=$!; PIDS+=("$WATCHER")
wait_for 10 test -e "$WORK/items.ready" || fail "watcher did not start: $(cat "$WORK/watcher.log")"
pass "private bus, X server and StatusNotifierWatcher with its host"

cp "$NATALOG_BUILT" "$NATALOG"
/usr/bin/python3 "$HERE/make_base.py" "$WORK/Base.dat" || fail "cannot write Base.dat"
printf '#!/bin/sh\ntouch "$(dirname "$0")/vellumar-started"\n' > "$WORK/Vellumar"
chmod +x "$WORK/Vellumar"

# Qt's tray category says which way the icon goes: the bus, not XEmbed.
(cd / && QT_LOGGING_RULES="qt.qpa.tray.debug=true" exec "$NATALOG" 2>"$WORK/natalog.log") &
NATALOG_PID=$!; PIDS+=("$NATALOG_PID")

# The icon is shown after the ten-second start delay, with the first scan.
wait_for 25 test -s "$WORK/items" || fail "no item registered with the watcher"
read -r ITEM ITEM_PATH < "$WORK/items"
grep -q "D-Bus tray available: true" "$WORK/natalog.log" || fail "Qt did not take the StatusNotifierItem way"
registered_items | grep -qF "$ITEM$ITEM_PATH" || fail "watcher does not list $ITEM$ITEM_PATH"
pass "item registered as $ITEM $ITEM_PATH"

sni properties "$ITEM" "$ITEM_PATH" > "$WORK/properties" || fail "cannot read the item's properties"
sed 's/^/  /' "$WORK/properties"
[ "$(property Title)" = Natalog ] || fail "Title is '$(property Title)'"
[ "$(property Id)" = Natalog ] || fail "Id is '$(property Id)'"
[ "$(property Status)" = Active ] || fail "Status is '$(property Status)'"
[ "$(property ToolTip)" = "Vellumar v4.0|" ] || fail "ToolTip is '$(property ToolTip)'"
[ -n "$(property IconName)$(property IconPixmap)" ] || fail "neither IconName nor IconPixmap"
MENU=$(property Menu)
[ -n "$MENU" ] && [ "$MENU" != / ] || fail "no menu object: '$MENU'"
pass "Title, Id, Status Active, tool tip 'Vellumar v4.0', menu at $MENU"

read -r WIDTH HEIGHT OPAQUE COLOURS < <(sni pixmap "$ITEM" "$ITEM_PATH" "$SHOTS/natalog_sni_icon.png") ||
    fail "cannot read the icon pixmap"
[ "${WIDTH}x$HEIGHT" = 32x32 ] || fail "largest icon pixmap is ${WIDTH}x$HEIGHT"
# The cake covers about a third of the square in seven colours: a blank or one-colour square is no icon.
[ "$OPAQUE" -ge 200 ] && [ "$COLOURS" -ge 5 ] || fail "icon has $OPAQUE opaque pixels in $COLOURS colours"
pass "icon pixmap 32x32, $OPAQUE opaque pixels in $COLOURS colours: $SHOTS/natalog_sni_icon.png"

[ "$(sni menu "$ITEM" "$ITEM_PATH")" = "$(printf 'Запустить Vellumar...\nПрекратить наблюдение...')" ] ||
    fail "menu entries: $(sni menu "$ITEM" "$ITEM_PATH")"
pass "menu through com.canonical.dbusmenu: Запустить Vellumar..., Прекратить наблюдение..."

wait_for 10 reminder_visible || fail "no reminder window"
WINDOW=$(reminder_visible | head -1)
import -window root "$SHOTS/natalog_sni_reminder.png"
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
xdotool mousemove $((X + 280 + 48)) $((Y + 226 + 20)) click 1
wait_for 5 reminder_hidden || fail "Закрыть did not hide the window"
pass "reminder shown, hidden with Закрыть"

# A click on the icon: the tracker answers no button on the icon itself, only its menu acts. So the
# window stays hidden, nothing new appears and the tracker runs on.
WINDOWS_BEFORE=$(timeout 5 xdotool search --onlyvisible --pid "$NATALOG_PID" | wc -l)
sni activate "$ITEM" "$ITEM_PATH" 500 10 || fail "Activate failed"
sleep 1
# Qt's tray category logs the position of every Activate it receives.
grep -q "^qt.qpa.tray: 500 10" "$WORK/natalog.log" || fail "Activate(500, 10) did not reach the tray icon"
reminder_hidden || fail "Activate showed the reminder"
[ "$(timeout 5 xdotool search --onlyvisible --pid "$NATALOG_PID" | wc -l)" = "$WINDOWS_BEFORE" ] ||
    fail "Activate opened a window"
kill -0 "$NATALOG_PID" || fail "Activate ended the tracker"
pass "Activate(500, 10) reached the icon and, like a click, changed nothing"

# With the icon in a tray, a second start is silent and shows nothing: the icon is the way back.
OUTPUT=$(cd /tmp && timeout 10 "$NATALOG" 2>&1)
RC=$?
[ $RC -eq 0 ] || fail "second copy: exit code $RC"
[ -z "$OUTPUT" ] || fail "second copy wrote: $OUTPUT"
sleep 1
reminder_hidden || fail "a second start showed the reminder though the tray shows the icon"
pass "second start with the icon in the tray: exit 0, silent, no window"

sni click "$ITEM" "$ITEM_PATH" "Запустить Vellumar..." || fail "cannot pick Запустить Vellumar..."
wait_for 5 test -e "$WORK/vellumar-started" || fail "Запустить Vellumar... did not start the program"
pass "Запустить Vellumar... picked through the bus started the program"

sni click "$ITEM" "$ITEM_PATH" "Прекратить наблюдение..." || fail "cannot pick Прекратить наблюдение..."
wait_for 10 xdotool search --onlyvisible --name '^Natalog v2.0$' || fail "no stop question"
import -window root "$SHOTS/natalog_sni_stop_question.png"
timeout 5 xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Natalog v2.0$' | head -1)"
xdotool key Return
wait_for 10 bash -c "! kill -0 $NATALOG_PID" || fail "Yes did not end the tracker"
wait "$NATALOG_PID"; RC=$?
[ $RC -eq 0 ] || fail "tracker ended with $RC"
wait_for 5 item_gone || fail "item still registered after the end"
pass "stop question answered Yes: ended with 0, item gone from the watcher"

# --- Plain GNOME: a session bus, but no watcher and no XEmbed tray ---
kill "$WATCHER"; wait "$WATCHER" 2>/dev/null
(cd / && exec "$NATALOG") &
NATALOG_PID=$!; PIDS+=("$NATALOG_PID")
wait_for 25 reminder_visible || fail "no reminder without any tray"
WINDOW=$(reminder_visible | head -1)
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
xdotool mousemove $((X + 280 + 48)) $((Y + 226 + 20)) click 1
wait_for 5 reminder_hidden || fail "Закрыть did not hide the window"
OUTPUT=$(cd /tmp && timeout 10 "$NATALOG" 2>&1)
RC=$?
[ $RC -eq 0 ] && [ -z "$OUTPUT" ] || fail "second copy without a tray: exit code $RC, wrote '$OUTPUT'"
wait_for 10 reminder_visible || fail "a second start did not bring the reminder back without a tray"
import -window root "$SHOTS/natalog_sni_no_tray_brought_back.png"
pass "bus without a watcher: reminder shown, hidden with Закрыть, brought back by a silent second start"
echo "all checks passed"
