# Sourced by the tolvactl end-to-end scripts: expect STATUS STDERR STDOUT INPUT
# -- ARGS... runs "$tolvactl" ARGS with INPUT on standard input and checks the
# exit status and that standard error and standard output match the extended
# regular expressions (an empty pattern: anything). Needs $tolvactl and $work;
# counts failures in $failures.
#
# The Windows build's tolvactl.exe runs through $TOLVA_RUNNER (wine), and
# its line ends lose their carriage returns before the patterns see them.
failures=0
if [ -n "${TOLVA_RUNNER:-}" ]; then
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$TOLVA_RUNNER" "$tolvactl" >"$work/tolvactl"
  chmod +x "$work/tolvactl"
  tolvactl=$work/tolvactl
fi
windows() { [ -n "${TOLVA_RUNNER:-}" ]; }
without_cr() { sed -i 's/\r$//' "$@"; }
expect() {
  local status=$1 err_pattern=$2 out_pattern=$3 input=$4
  shift 5
  local got=0
  printf '%s' "$input" | "$tolvactl" "$@" >"$work/out" 2>"$work/err" || got=$?
  without_cr "$work/out" "$work/err"
  if [ "$got" -ne "$status" ] ||
    { [ -n "$err_pattern" ] && ! grep -Eq -- "$err_pattern" "$work/err"; } ||
    { [ -n "$out_pattern" ] && ! grep -Eq -- "$out_pattern" "$work/out"; }; then
    echo "FAIL: tolvactl $* -> status $got (want $status)"
    sed 's/^/  stdout: /' "$work/out"
    sed 's/^/  stderr: /' "$work/err"
    failures=$((failures + 1))
  fi
}
