# Sourced by the collector's test scripts: fail WORDS counts a failed case
# and says which; finish ends the script with the summary ctest looks for
# ("all cases passed") or the number that failed.
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures cases failed"
    exit 1
  fi
  echo "all cases passed"
}
