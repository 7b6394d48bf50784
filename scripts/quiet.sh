# Sourced by ./run, ./test, bench/run.sh, fuzz/run.sh and the scripts: the
# one way to run a step quietly. Its output goes to a log file, shown whole
# only when the step fails, so a passing run reads short; while it runs, a
# terminal shows one live line (the log's last "[N/M]", "[ N%]" or ctest
# "N/M Test" line, or else its last line), and any other standard error
# gets such a line every 20 s, so that no step is silent for long.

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
# returns its status. The live line follows LOG, or the file QUIET_WATCH
# names (for a command that waits for work logged elsewhere).
quietly() {
  local log=$1 status=0 ticker
  shift
  mkdir -p "$(dirname "$log")"
  : >"$log"
  _quietTicker "${QUIET_WATCH:-$log}" "$BASHPID" &
  ticker=$!
  "$@" >"$log" 2>&1 || status=$?
  kill "$ticker" 2>/dev/null || true
  wait "$ticker" 2>/dev/null || true
  if ((status != 0)); then
    cat "$log" >&2
    echo "failed: $* (the output above is in ${log#"$_quietRoot/"})" >&2
  fi
  return "$status"
}

# compilerCache: sets cacheArgs to CMake's configure arguments for the
# compiler cache that every build configured by the scripts goes through
# when Debian's ccache is installed (and to none when it is not): one for
# the machine, in ${XDG_CACHE_HOME:-~/.cache}/brimfold/ccache, so that a
# build folder made anew, or a new clone in the same place, compiles only
# what changed. ccache hands back an object only for the same compiler, the
# same options and the same input after the preprocessor, which names every
# file with its full path (no base_dir), so a build in another folder
# still compiles for itself. It runs the preprocessor every time (no direct
# mode, which could miss a new header that hides another), and hashes
# CMakeLists.txt too: that is where -ffile-prefix-map is set, an option
# ccache leaves out of its hash. Settings of the environment or of
# /etc/ccache.conf that would loosen this are overridden.
compilerCache() {
  local ccache launcher IFS=';'
  if ccache=$(command -v ccache); then
    launcher=(env -u CCACHE_DIRECT -u CCACHE_DEPEND
      "CCACHE_DIR=${XDG_CACHE_HOME:-$HOME/.cache}/brimfold/ccache" CCACHE_BASEDIR= CCACHE_SLOPPINESS=
      CCACHE_NODIRECT=1 "CCACHE_EXTRAFILES=$_quietRoot/CMakeLists.txt" "$ccache")
    cacheArgs=("-DCMAKE_CXX_COMPILER_LAUNCHER=${launcher[*]}")
  else
    cacheArgs=(-DCMAKE_CXX_COMPILER_LAUNCHER=)
  fi
}

# cmakeBuild DIR [CONFIGURE-ARGS...] [-- BUILD-ARGS...]: configures the
# project into DIR, with the compiler cache, and builds it with two jobs,
# quietly, with the output in DIR/build.log.
cmakeBuild() {
  local dir=$1 configure=() build=()
  shift
  while (($# > 0)) && [[ $1 != -- ]]; do
    configure+=("$1")
    shift
  done
  (($# > 0)) && shift
  build=("$@")
  compilerCache
  _cmakeBuild() {
    cmake -S "$_quietRoot" -B "$1" "${cacheArgs[@]}" "${configure[@]}" &&
      cmake --build "$1" -j2 "${build[@]}"
  }
  quietly "$dir/build.log" _cmakeBuild "$dir"
}

# runTests LOG BUILD-DIR [CTEST-ARGS...]: ctest in BUILD-DIR, quietly, with
# its output in LOG; prints the summary and the tests that were skipped, or,
# when a test fails, the whole log with the failing tests' output.
runTests() {
  local log=$1 dir=$2
  shift 2
  _ctestIn() { (cd "$1" && shift && ctest --output-on-failure -j2 --timeout 600 "$@"); }
  quietly "$log" _ctestIn "$dir" "$@" || return
  sed -n '/tests passed/,$p' "$log"
}
