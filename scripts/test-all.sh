#!/usr/bin/env bash
# Builds Tolva every way it ships and runs every test: the native build, the
# sanitizer builds, the fuzz build, and the Windows build under wine64
# against the native simulator. Also checks the formatting of our sources.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

echo "== format"
git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format --dry-run --Werror

jobs=$(nproc)
# linux-fuzz: the libFuzzer programs that need the whole library, each run
# for a few seconds from its kept corpus.
# Line tables only for debug information: backtraces and sanitizer reports
# keep their file and line, and the builds take far less time.
for preset in linux linux-asan linux-tsan linux-fuzz windows; do
  echo "== $preset"
  cmake --preset "$preset" -DTOLVA_LINE_DEBUG_INFO=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
echo "== all tests passed"
