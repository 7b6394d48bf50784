# Sourced by ./test and the check scripts: steps that keep their output in a
# log file and show it only when they fail, so a passing run reads short.

# quietly LOG COMMAND...: runs COMMAND with its output in LOG.
quietly() {
  local log=$1
  shift
  mkdir -p "$(dirname "$log")"
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "failed: $* (the output above is in $log)" >&2
    return 1
  fi
}

# runTests BUILD-DIR [CTEST-ARGS...]: ctest in BUILD-DIR with its output in
# BUILD-DIR/ctest.log; prints the summary and the tests that were skipped,
# or, when a test fails, the whole log with the failing tests' output.
runTests() {
  local dir=$1
  shift
  if ! (cd "$dir" && ctest --output-on-failure -j2 --timeout 600 "$@") >"$dir/ctest.log" 2>&1; then
    cat "$dir/ctest.log" >&2
    echo "failed: tests in $dir (the output above is in $dir/ctest.log)" >&2
    return 1
  fi
  sed -n '/tests passed/,$p' "$dir/ctest.log"
}
