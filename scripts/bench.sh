#!/usr/bin/env bash
# Builds the benchmarks and runs them all (native build, Google Benchmark),
# each a few times, then prints the medians and the ratios they exist for.
# The machine may be shared: read ratios measured side by side, not single
# times. Usage: scripts/bench.sh [repetitions]   (default 5)
# TOLVA_BENCH_SHORT=1 runs the short forms CI uses.
set -euo pipefail
cd "$(dirname "$0")/.."

repetitions=${1:-5}
jobs=${TOLVA_JOBS:-4}
cmake --preset linux >/dev/null
cmake --build --preset linux --target bench -j "$jobs" >&2

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for name in tvlink_bench logs_read_bench memory_bench threads_bench enroll_bench events_capture_bench \
  xml_bench glyphlib_bench collector_bench; do
  echo "== $name" >&2
  # Resident bytes are counted once: a second run in the same process finds
  # the memory the first one gave back still mapped, and counts it as none.
  runs=$repetitions
  [ "$name" = memory_bench ] && runs=1
  # The collector's runs are long and hold their own database: once, beside
  # a PostgreSQL cluster of their own.
  beside=()
  if [ "$name" = collector_bench ]; then
    runs=1
    beside=(tests/collect/with_postgres.sh)
  fi
  "${beside[@]}" "build/linux/bin/$name" --benchmark_repetitions="$runs" \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/$name.json" --benchmark_out_format=json >&2
done
build/linux/bin/context_memory_bench 1000 >&2

python3 - "$out" <<'PY'
import json, pathlib, sys

rows = {}
for path in pathlib.Path(sys.argv[1]).glob("*.json"):
    for b in json.loads(path.read_text())["benchmarks"]:
        if b.get("aggregate_name", "median") == "median":
            rows[b["run_name"]] = b

def get(name, key):
    b = rows.get(name)
    return None if b is None else b.get(key)

def line(what, value, unit=""):
    text = "n/a" if value is None else f"{value:,.2f}{unit}"
    print(f"  {what:<62} {text}")

print("\nmedians")
line("8,000,000-byte block, TVLINK64 / raw socket",
     get("BM_Block8000000TvlinkVsRawSocket/manual_time", "ratio"), "x")
line("  ... keyed (sealed) link / raw socket",
     get("BM_Block8000000KeyedVsRawSocket/manual_time", "ratio"), "x")
line("block over a pty (serial link) / raw pty bytes",
     get("BM_BlockOverPtyVsRawPty/manual_time", "ratio"), "x")
line("600,000-record log read / raw transfer + memcpy",
     get("BM_ReadLogVsRawPlusMemcpy/manual_time", "ratio"), "x")
line("  ... read and every get / raw transfer + memcpy",
     get("BM_ReadLogAndGetEachVsRawPlusMemcpy/manual_time", "ratio"), "x")
line("  ... terminal replies (round trips) per read",
     get("BM_ReadLogVsRawPlusMemcpy/manual_time", "round_trips_per_read"))
line("one get", get("BM_GetOneRecord", "real_time"), " ns")
line("600,000 gets in a loop, per get",
     get("BM_GetEveryRecordInALoop/manual_time", "ns_per_get"), " ns")
idle = get("BM_IdleConnectedTerminals/iterations:1", "resident_bytes_per_terminal")
line("resident per idle connected terminal", None if idle is None else idle / 1024, " KiB")
after = get("BM_TerminalsAfterALargeRead/iterations:1",
            "resident_bytes_per_terminal_beyond_records")
line("resident per terminal after a 7.2 MB read, beyond its records",
     None if after is None else after / 1024, " KiB")
line("records stored into SQLite a second (the collector)",
     get("BM_StoreIntoSqlite/iterations:1/real_time", "records_per_s"))
line("  ... the same rows by libsqlite3 directly",
     get("BM_StoreIntoSqlite/iterations:1/real_time", "raw_per_s"))
line("records stored into PostgreSQL a second (the collector)",
     get("BM_StoreIntoPostgres/iterations:1/real_time", "records_per_s"))
line("  ... the same rows by libpq's COPY directly",
     get("BM_StoreIntoPostgres/iterations:1/real_time", "raw_per_s"))
line("a pass over 1,000 terminals of 1,000 records / the reads alone",
     get("BM_PassVsReads/iterations:1/real_time", "ratio"), "x")
for bench, what in (("BM_SmallLogReadWithGetsFrom", "small log reads with gets"),
                    ("BM_DeviceTimeFrom", "_GetDeviceTime")):
    one = get(f"{bench}/real_time/threads:1", "items_per_second")
    for threads in (2, 4, 8):
        many = get(f"{bench}/real_time/threads:{threads}", "items_per_second")
        ratio = None if not one or many is None else many / one
        line(f"{what}, {threads} threads / 1 thread", ratio, "x")
PY
