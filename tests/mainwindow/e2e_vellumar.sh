#!/usr/bin/env bash
# Starts the real Vellumar from a temporary program folder under Xvfb, first in an empty folder and then
# over a Base.dat made here, and checks its window and the files it makes.
# Usage: e2e_vellumar.sh <Vellumar binary> <folder for the screenshots>
set -euo pipefail

program="$1"
shots="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if [ -z "${E2E_INSIDE_X:-}" ]; then
    E2E_INSIDE_X=1 exec xvfb-run -a -s "-noreset -screen 0 1024x768x24" "$0" "$@"
fi

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# xvfb-run may go on before its server takes connections: wait until it answers.
for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || fail "the X server does not answer"

# Waits for the main window; prints its id.
find_window() {
    local id=""
    for _ in $(seq 1 100); do
        id="$(xdotool search --name "^Vellumar v4.0$" 2>/dev/null | head -n 1 || true)"
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || fail "no window titled Vellumar v4.0"
    echo "$id"
}

pixel() { # image x y
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# A second start for the same book ends at once (status 0) and leaves the first window the only one.
second_start() { # folder pid-of-the-first
    local status=0
    (cd / && exec timeout 10 "$1/Vellumar") || status=$?
    [ "$status" -eq 0 ] || fail "a second start ended with status $status"
    kill -0 "$2" 2>/dev/null || fail "the first copy ended when the second started"
    [ "$(xdotool search --name "^Vellumar v4.0$" 2>/dev/null | wc -l)" -eq 1 ] || fail "two windows after a second start"
}

run_program() { # folder screenshot-name
    local folder="$1" name="$2"
    cp "$program" "$folder/Vellumar"
    (cd / && exec "$folder/Vellumar") &
    local pid=$!
    local id
    id="$(find_window)"
    sleep 1 # let the first paint land before the picture is taken
    local geometry
    geometry="$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')"
    [ "$geometry" = "405x367" ] || fail "window is $geometry, not 405x367"
    import -window "$id" "$shots/$name.png"
    import -window root "$shots/$name-screen.png"
    second_start "$folder" "$pid"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

# First start in an empty folder: the three files appear, empty.
empty="$work/empty"
mkdir -p "$empty"
run_program "$empty" vellumar-empty
[ -f "$empty/Base.dat" ] && [ ! -s "$empty/Base.dat" ] || fail "Base.dat not created empty"
[ -f "$empty/Setting.dat" ] && [ ! -s "$empty/Setting.dat" ] || fail "Setting.dat not created empty"
[ -d "$empty/Photos" ] || fail "Photos not created"
# Empty list: the first row of the list is white, not the selection's sky blue (looked at right of any name).
[ "$(pixel "$shots/vellumar-empty.png" 250 86)" = "255,255,255" ] || fail "empty list shows a selection"

# A book of three contacts, one of them deleted: the first in order is selected, stripes below it.
filled="$work/filled"
mkdir -p "$filled"
/usr/bin/python3 - "$filled/Base.dat" <<'PY'
import struct, sys
def short(text, capacity):
    data = text.encode("cp1251")
    return bytes([len(data)]) + data + bytes(capacity - len(data))
def record(name, nomer, deleted=0):
    return (short(name, 150) + b"\0" + struct.pack("<d", 31213.0) + short("", 255) + short("", 50) * 6
            + bytes([deleted]) + b"\0" + struct.pack("<i", nomer))
with open(sys.argv[1], "wb") as out:
    out.write(record("Сидоров Пётр", 0) + record("", 0, 1) + record("Антонов Антон", 2) + record("Борисов Борис", 3))
PY
before="$(md5sum < "$filled/Base.dat")"
run_program "$filled" vellumar-filled
[ "$(md5sum < "$filled/Base.dat")" = "$before" ] || fail "Base.dat changed by a start"
[ -d "$filled/Photos" ] && [ -f "$filled/Setting.dat" ] || fail "missing files not created beside a Base.dat"
shot="$shots/vellumar-filled.png"
[ "$(pixel "$shot" 250 86)" = "166,202,240" ] || fail "first row not selected in sky blue: $(pixel "$shot" 250 86)"
echo "PASS: screenshots in $shots"
