#!/usr/bin/env bash
# Copies the two programs from the build's bin folder into the folder they run from, each under a
# temporary name first and then renamed over the old one, so a copy of Natalog that is running there
# keeps its program file and a half-copied program is never started.
# Usage: install-programs.sh <build bin folder> <program folder>
set -euo pipefail
from="$1"
to="$2"
mkdir -p "$to"
for program in Vellumar Natalog; do
  tmp="$(mktemp "$to/.$program.XXXXXX")"
  cp "$from/$program" "$tmp"
  chmod 755 "$tmp"
  mv -f "$tmp" "$to/$program"
done
echo "Vellumar and Natalog are in $to; the contacts are kept there too."
