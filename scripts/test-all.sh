#!/usr/bin/env bash
# Builds Tolva every way it ships and runs every test: the native build, the
# Windows build under wine64 against the native simulator, the sanitizer
# builds and the fuzz build. Also checks the formatting of our sources.
#
# The builds run one after another with every core; each build's tests start
# as soon as it is built and run while the next one builds, at a lower
# priority, so that the tests, which mostly wait on time-outs and child
# processes, fill the cores the compiler leaves. Each build's test output goes
# to build/<preset>/test-all.log and is printed when its tests are done; the
# time of every phase to build/test-all-times.txt (scripts/suite-times.sh
# prints it as a table).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
# Most tests wait far more than they compute: two more than the cores keeps
# them busy.
test_jobs=$((jobs + 2))
mkdir -p build
times_file=build/test-all-times.txt
: >"$times_file"
start=$EPOCHREALTIME

# phase PRESET NAME COMMAND...: runs the command and records its wall time.
phase() {
  local preset=$1 name=$2 begin=$EPOCHREALTIME status=0
  shift 2
  "$@" || status=$?
  awk -v p="$preset" -v n="$name" -v s="$start" -v b="$begin" -v e="$EPOCHREALTIME" \
    'BEGIN { printf "%s %s %.1f %.1f\n", p, n, b - s, e - b }' >>"$times_file"
  return $status
}

echo "== format"
phase all format bash -c "git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format --dry-run --Werror"

declare -A tests_of
presets=(linux windows linux-asan linux-tsan linux-fuzz)
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT

for preset in "${presets[@]}"; do
  echo "== $preset: build"
  # Line tables only for debug information: backtraces and sanitizer reports
  # keep their file and line, and the builds take far less time.
  phase "$preset" configure cmake --preset "$preset" -DTOLVA_LINE_DEBUG_INFO=ON >/dev/null
  # Below the tests of the builds before it, which run meanwhile.
  phase "$preset" build nice -n 10 cmake --build --preset "$preset" -j "$jobs"
  log=build/$preset/test-all.log
  # A test that fails is run once more: one that passes then is named below
  # (a flake to look into) without failing the run; one that fails twice does.
  phase "$preset" test ctest --preset "$preset" -j "$test_jobs" --repeat until-pass:2 >"$log" 2>&1 &
  tests_of[$preset]=$!
  echo "== $preset: tests started (build/$preset/test-all.log)"
done

failed=()
for preset in "${presets[@]}"; do
  status=0
  wait "${tests_of[$preset]}" || status=$?
  log=build/$preset/test-all.log
  echo "== $preset: tests"
  if [ "$status" -eq 0 ]; then
    # The summary; scripts/suite-times.sh prints the slowest tests.
    sed -n '/tests passed/,$p' "$log"
    if grep -q '\*\*\*Failed' "$log"; then
      echo "== $preset: passed only when run again:"
      grep '\*\*\*Failed' "$log" | sed 's/^/  /'
    fi
  else
    cat "$log"
    failed+=("$preset")
  fi
done
trap - EXIT

# The wall time, and the processor time of everything it ran.
awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "all total 0 %.1f\n", e - s }' >>"$times_file"
# (times in a pipeline would run in a subshell and count only that one's.)
times >build/test-all-cpu.txt
tail -1 build/test-all-cpu.txt | sed 's/m/ /g; s/s//g' |
  awk '{ printf "all cpu-user 0 %.1f\nall cpu-system 0 %.1f\n", $1 * 60 + $2, $3 * 60 + $4 }' >>"$times_file"

if [ ${#failed[@]} -gt 0 ]; then
  echo "== tests failed in: ${failed[*]}"
  exit 1
fi
echo "== all tests passed"
