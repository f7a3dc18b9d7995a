#!/usr/bin/env bash
# Checks of the newcomer's set-up: what `make run` builds, what the install script does without root and
# sudo, that `make clean` never takes a contact book with it, and that the README names exactly the
# packages the script installs.
# Usage: setup_checks.sh <source folder>
set -euo pipefail
source_dir="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; }

# `make run` builds the two programs only, installs only what building them needs, and starts the copy
# outside the build tree.
dry="$(make -s -n -C "$source_dir" run BUILD_DIR="$work/b" RUN_DIR="$work/run" 2>&1)"
build_lines="$(grep -E 'cmake --build' <<<"$dry" || true)"
if [ -z "$build_lines" ] || grep -qvE -- '--target Vellumar Natalog$' <<<"$build_lines"; then
  fail "make run builds more than the two programs: $build_lines"
else
  pass "make run builds Vellumar and Natalog only"
fi
grep -qE 'install-deps.sh run$' <<<"$dry" || fail "make run does not install the build packages only"
grep -qF "$work/run/Vellumar" <<<"$dry" || fail "make run does not start the program from its own folder"
test_deps="$(make -s -n -C "$source_dir" test BUILD_DIR="$work/b" 2>&1 | grep -E 'install-deps.sh' || true)"
[ "$test_deps" = "bash scripts/install-deps.sh test" ] || fail "make test installs: $test_deps"
if sed -n '/^TEST=(/,/)/p;/^BUILD=(/,/^)/p' "$source_dir/scripts/install-deps.sh" | grep -q clang; then
  fail "make test installs the fuzz compiler"
fi

# Without root and without sudo: the missing packages and the command to install them, and a clear exit.
fakebin="$work/bin"
mkdir -p "$fakebin"
printf '#!/bin/sh\nexit 1\n' >"$fakebin/dpkg-query" # every package missing
chmod 755 "$fakebin/dpkg-query" "$work"
for tool in id grep; do ln -s "$(command -v "$tool")" "$fakebin/$tool"; done
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
status=0
output="$("${as_user[@]}" env -i PATH="$fakebin" /bin/bash "$source_dir/scripts/install-deps.sh" run 2>&1)" || status=$?
if [ "$status" -ne 1 ] || ! grep -q "apt-get install" <<<"$output" || ! grep -q "qt6-base-dev" <<<"$output" ||
  grep -q "command not found" <<<"$output"; then
  fail "without root and sudo the set-up said (status $status): $output"
else
  pass "without root and sudo the set-up names the packages and the command"
fi

# `make clean` removes the build folders but never one that holds a contact book.
mkdir -p "$work/b1/bin" "$work/b2/x"
echo contacts >"$work/b1/bin/Base.dat"
status=0
make -s -C "$source_dir" clean BUILD_DIR="$work/b1" ASAN_DIR="$work/b2" BENCH_DIR="$work/none" FUZZ_DIR="$work/none" \
  >/dev/null 2>&1 || status=$?
[ -f "$work/b1/bin/Base.dat" ] || fail "make clean deleted a Base.dat"
[ "$status" -ne 0 ] || fail "make clean kept a book without saying so"
[ -e "$work/b2" ] && fail "make clean left a build folder without a book"
pass "make clean keeps books"

# The README's table lists exactly what the script installs for each command.
code_words() { grep -oE '`[^`]+`' <<<"$1" | tr -d '`' | tr ' ' '\n' | grep -v '^$'; }
for kind in run test package bench fuzz; do
  script_packages="$(bash -c "source <(sed -n '/^BUILD=(/,/^packages=/p' '$source_dir/scripts/install-deps.sh');
    case $kind in run) ;; test) packages+=(\"\${TEST[@]}\");;
    package) packages+=(\"\${PACKAGE[@]}\");; bench) packages+=(\"\${BENCH[@]}\");;
    fuzz) packages+=(\"\${FUZZ[@]}\");; esac; printf '%s\n' \"\${packages[@]}\"" | sort)"
  row="$(grep -E "^\| \`make $kind\` \|" "$source_dir/README.md" || true)"
  readme_packages="$(code_words "$row" | grep -vxE "make|$kind" | sort -u || true)"
  if [ "$kind" != run ]; then
    first="$(code_words "$(grep -E '^\| `make run` \|' "$source_dir/README.md")" | grep -vxE 'make|run')"
    readme_packages="$(printf '%s\n%s\n' "$readme_packages" "$first" | grep -v '^$' | sort -u)"
  fi
  [ "$script_packages" = "$readme_packages" ] || fail "README and script differ for make $kind:
$(diff <(echo "$script_packages") <(echo "$readme_packages") || true)"
done
pass "README lists the packages of every command"

[ "$failures" -eq 0 ] || exit 1
echo "all set-up checks passed"
