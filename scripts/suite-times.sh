#!/usr/bin/env bash
# Where the time of scripts/test-all.sh goes: each build's configure, build
# and test phases (when each began and how long it took), the wall and
# processor time of the whole run, and the slowest tests of each build.
#
#   scripts/suite-times.sh                print it for the last run in this tree
#   scripts/suite-times.sh --run [CORES]  first run test-all.sh in a fresh clone
#                                         of HEAD, on CORES cores (default 2)
#                                         taskset picks, and print that run's
#   scripts/suite-times.sh --tree DIR     print it for the last run in DIR
set -euo pipefail
tree=$(cd "$(dirname "$0")/.." && pwd)
slowest=8

case "${1:-}" in
  --run)
    cores=${2:-2}
    total=$(nproc --all)
    [ "$cores" -le "$total" ] || { echo "only $total cores here" >&2; exit 2; }
    clone=$(mktemp -d /tmp/tolva-suite.XXXXXX)
    git -C "$tree" clone -q "$tree" "$clone"
    # The last cores, which a desktop's other work is least likely to use.
    list=$(seq -s, $((total - cores)) $((total - 1)))
    echo "running scripts/test-all.sh in $clone on cores $list" >&2
    taskset -c "$list" "$clone/scripts/test-all.sh" >"$clone/test-all.out" 2>&1 ||
      { tail -40 "$clone/test-all.out"; echo "the run failed: $clone/test-all.out" >&2; exit 1; }
    tree=$clone
    ;;
  --tree) tree=$(cd "$2" && pwd) ;;
  "") ;;
  *) sed -n '2,10s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
esac

times_file=$tree/build/test-all-times.txt
[ -s "$times_file" ] || { echo "no run recorded in $times_file" >&2; exit 1; }

echo "| Build | Phase | Began at (s) | Took (s) |"
echo "|---|---|---:|---:|"
awk '$1 != "all" { printf "| %s | %s | %s | %s |\n", $1, $2, $3, $4 }' "$times_file"
awk '$1 == "all" && $2 != "format" { printf "| all | %s | | %s |\n", $2, $4 }' "$times_file"

# The builds in the order they ran.
for preset in $(awk '$1 != "all" && !seen[$1]++ { print $1 }' "$times_file"); do
  cost=$tree/build/$preset/Testing/Temporary/CTestCostData.txt
  [ -f "$cost" ] || continue
  echo
  echo "Slowest tests of $preset (s):"
  # The file lists each test as NAME RUNS SECONDS, then a line of dashes.
  awk 'NF == 3 && $1 != "---" { printf "%8.2f  %s\n", $3, $1 }' "$cost" | sort -rn | head -"$slowest"
done
