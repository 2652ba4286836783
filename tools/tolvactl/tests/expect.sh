# Sourced by the tolvactl end-to-end scripts: expect STATUS STDERR STDOUT INPUT
# -- ARGS... runs "$tolvactl" ARGS with INPUT on standard input and checks the
# exit status and that standard error and standard output match the extended
# regular expressions (an empty pattern: anything). Needs $tolvactl and $work;
# counts failures in $failures.
failures=0
expect() {
  local status=$1 err_pattern=$2 out_pattern=$3 input=$4
  shift 5
  local got=0
  printf '%s' "$input" | "$tolvactl" "$@" >"$work/out" 2>"$work/err" || got=$?
  if [ "$got" -ne "$status" ] ||
    { [ -n "$err_pattern" ] && ! grep -Eq -- "$err_pattern" "$work/err"; } ||
    { [ -n "$out_pattern" ] && ! grep -Eq -- "$out_pattern" "$work/out"; }; then
    echo "FAIL: tolvactl $* -> status $got (want $status)"
    sed 's/^/  stdout: /' "$work/out"
    sed 's/^/  stderr: /' "$work/err"
    failures=$((failures + 1))
  fi
}
