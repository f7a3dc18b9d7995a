#!/usr/bin/env bash
# Removes the given build folders. A folder that holds a contact book (Base.dat, from a run of the
# programs inside the build tree) is not removed: the book is somebody's data.
# Usage: clean-builds.sh <folder>...
set -uo pipefail
status=0
for folder in "$@"; do
  [ -e "$folder" ] || continue
  books="$(find "$folder" -name Base.dat -print 2>/dev/null)"
  if [ -n "$books" ]; then
    echo "Not removing $folder: it holds a contact book. Move it elsewhere first:" >&2
    echo "$books" | sed 's/^/  /' >&2
    status=1
    continue
  fi
  rm -rf "$folder"
done
exit $status
