#!/usr/bin/env bash
# A short, bounded fuzzing run: the kept corpus first, then new inputs for a
# few seconds, written to a scratch folder that is removed afterwards. A
# crashing input is left in the working folder (crash-...) for the corpus.
#
#   run_fuzz.sh TARGET CORPUS [SECONDS [DICTIONARY]]
set -euo pipefail
target=$1 corpus=$2 seconds=${3:-10}
dictionary=()
if [[ -n ${4:-} ]]; then dictionary=(-dict="$4"); fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
"$target" -max_total_time="$seconds" -seed=1 -max_len=4096 -print_final_stats=1 \
  "${dictionary[@]}" -artifact_prefix="$PWD/" "$scratch" "$corpus" || status=$?
exit "$status"
