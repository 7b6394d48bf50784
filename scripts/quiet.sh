# Sourced by ./run, bench/run.sh, fuzz/run.sh and the scripts: the one way
# to run a step quietly. Its output goes to a log file, shown whole only
# when the step fails, so a passing run reads short; while it runs, a
# terminal shows one live line (the log's last "[N/M]", "[ N%]" or ctest
# "N/M Test" line, or else its last line), and any other standard error
# gets such a line every 20 s, so that no step is silent for long. With
# QUIET_TICKER=off there is no such line: the jobs that ninja runs in the
# background (scripts/*.ninja) have it, as ninja holds their output until
# they end, when a line of progress is only in the way.

_quietRoot=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The line that says best how far the log's command has come.
_quietProgress() {
  local tail line
  tail=$(tail -c 8192 "$1" 2>/dev/null | tr '\r' '\n') || return 0
  line=$(grep -E '^\[ *[0-9]+(%|/[0-9]+)\]|^ *[0-9]+/[0-9]+ Test +#' <<<"$tail" | tail -1) || true
  [[ -n $line ]] || line=$(grep -v '^[[:space:]]*$' <<<"$tail" | tail -1) || true
  echo "${line:-started}"
}

# The time of the last line a ticker printed, shared by the steps that run
# one after the other, so that short steps in a row are not silent together;
# also by the scripts they start, from this checkout or from another (the
# package check builds a second clone), through the environment.
: "${QUIET_STAMP:=$_quietRoot/build/.quiet_stamp}"
export QUIET_STAMP
_quietStamp=$QUIET_STAMP
[[ -e $_quietStamp ]] || { mkdir -p "$(dirname "$_quietStamp")" && touch "$_quietStamp"; } 2>/dev/null || true

# Runs in the background while the step does: reports its progress until it
# is stopped, or until OWNER (the shell that started the step) is gone.
_quietTicker() {
  local log=$1 owner=$2 start=$SECONDS tty=0 cols=80 line elapsed sleeper="" last
  last=$(stat -c %Y "$_quietStamp" 2>/dev/null || echo 0)
  # A stamp from an earlier run, or none, counts from now.
  (($(date +%s) - last < 60)) || last=$(date +%s)
  if [[ -t 2 ]]; then
    tty=1
    cols=$(tput cols 2>/dev/null || echo 80)
  fi
  trap '[[ -z $sleeper ]] || kill "$sleeper" 2>/dev/null; ((tty)) && printf "\r\033[K" >&2; exit 0' TERM
  while kill -0 "$owner" 2>/dev/null; do
    sleep 1 &
    sleeper=$!
    wait "$sleeper" || true
    elapsed=$((SECONDS - start))
    if ((tty)); then
      line="  $((elapsed / 60))m$(printf %02d $((elapsed % 60)))s $(_quietProgress "$log")"
      printf '\r\033[K%s' "${line:0:cols-1}" >&2
    else
      last=$(stat -c %Y "$_quietStamp" 2>/dev/null || echo "$last")
      if (($(date +%s) - last >= 20)); then
        echo "  still at it after ${elapsed} s: $(_quietProgress "$log" | cut -c1-160)" >&2
        touch "$_quietStamp" 2>/dev/null || true
        last=$(date +%s)
      fi
    fi
  done
}

# quietly LOG COMMAND...: runs COMMAND (a program or a function) with its
# output in LOG, a new file each time. When it fails, prints the log and
# returns its status. The live line follows LOG.
quietly() {
  local log=$1 status=0 ticker
  shift
  mkdir -p "$(dirname "$log")"
  : >"$log"
  if [[ ${QUIET_TICKER:-} != off ]]; then
    _quietTicker "$log" "$BASHPID" &
    ticker=$!
  fi
  "$@" >"$log" 2>&1 || status=$?
  if [[ -n ${ticker:-} ]]; then
    kill "$ticker" 2>/dev/null || true
    wait "$ticker" 2>/dev/null || true
  fi
  if ((status != 0)); then
    cat "$log" >&2
    echo "failed: $* (the output above is in ${log#"$_quietRoot/"})" >&2
  fi
  return "$status"
}

# presetDir PRESET: the build folder of a configure preset of
# CMakePresets.json, as the preset's binaryDir names it.
presetDir() { cmake -DPRESET="$1" -P "$_quietRoot/cmake/preset_dir.cmake"; }

# presetBuild PRESET [BUILD-ARGS...]: configures and builds the preset of
# CMakePresets.json (cmake --preset, cmake --build --preset), quietly, with
# the output in its folder's build.log.
presetBuild() {
  _presetBuild() { (cd "$_quietRoot" && cmake --preset "$1" && cmake --build --preset "$@"); }
  quietly "$(presetDir "$1")/build.log" _presetBuild "$@"
}

# presetTests LOG PRESET: the tests of the preset (ctest --preset), quietly,
# with their output in LOG; prints the summary and the tests that were
# skipped, or, when a test fails, the whole log with the failing tests'
# output.
# Many end-to-end tests mostly wait (on tmux, a lock, a slow reader), so
# they run as many at a time as half the cores, two at the least.
presetTests() {
  local jobs=$(($(nproc) / 2))
  ((jobs >= 2)) || jobs=2
  _ctestPreset() { (cd "$_quietRoot" && ctest --preset "$1" -j "$2"); }
  quietly "$1" _ctestPreset "$2" "$jobs" || return
  sed -n '/tests passed/,$p' "$1"
}

