#!/usr/bin/env bash
# make run builds the program alone: it installs no test package, and the build it
# configures needs neither GoogleTest nor Google Benchmark and compiles nothing of tests/.
#   lean_run.sh SOURCE_DIR
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# What make run would do on a fresh clone, without doing it.
plan=$(make -n -C "$src" run BUILD="$work/planned" 2>/dev/null)
grep -qE '^@?scripts/install-deps.sh$' <<<"$plan" || { echo "make run installs more than the program needs:"; echo "$plan"; status=1; }
# Nothing the tests, the fuzzer or the benchmarks alone need.
program_packages=$("$src/scripts/install-deps.sh" --list)
for p in libgtest-dev libbenchmark-dev clang xvfb; do
  grep -qx "$p" <<<"$program_packages" && { echo "make run installs $p"; status=1; }
done
grep -qx qt6-base-dev <<<"$program_packages" || { echo "make run does not install Qt"; status=1; }
grep -q -- '-DLUMI_BUILD_TESTS=OFF' <<<"$plan" || { echo "make run configures the tests"; status=1; }
grep -q -- '--target lumiscribe' <<<"$plan" || { echo "make run builds more than the program"; status=1; }

# That configuration, with the test libraries out of reach.
if ! cmake -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DLUMI_BUILD_TESTS=OFF \
     -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/configure.log" 2>&1; then
  echo "the program's build needs a test library:"; cat "$work/configure.log"; exit 1
fi
units=$(grep -o '"file": "[^"]*"' "$work/build/compile_commands.json")
# Under the source folder's tests/ (the folder's own path may hold "/tests/" too).
if grep -qF "\"$src/tests/" <<<"$units"; then
  echo "the program's build compiles tests:"; grep -F "\"$src/tests/" <<<"$units"; status=1
fi
exit $status
