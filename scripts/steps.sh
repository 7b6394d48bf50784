# Sourced by ./test and bench/run.sh: how a list of steps runs.
#   cpuMillis VAR FILE          the CPU time this shell's children have used
#   minutes SECONDS             "1m05s"
#   step TITLE COMMAND...       runs one step and prints its times
#   alongside NAME WATCH COMMAND...  starts a build for a later step now
#   after NAME COMMAND...       waits for that build, then runs COMMAND
#   stepsEnd NAME STATUS        the closing line of the run
. "$(dirname "${BASH_SOURCE[0]}")/quiet.sh"

# cpuMillis VAR FILE: sets VAR to the CPU milliseconds (user and system) of
# the processes this shell has waited for. The builtin "times" must run in
# this shell: in $(...) it would count a subshell's children, which are
# none. It writes FILE, read back here.
cpuMillis() {
  local user system total=0 t
  times >"$2"
  { read -r _ _ && read -r user system; } <"$2"
  for t in "$user" "$system"; do
    # "1m2.345s"; the decimal mark is the locale's.
    [[ $t =~ ^([0-9]+)m([0-9]+)[.,]([0-9]+)s$ ]] || { echo "cpuMillis: times printed \"$t\"" >&2; return 1; }
    total=$((total + (10#${BASH_REMATCH[1]} * 60 + 10#${BASH_REMATCH[2]}) * 1000 + 10#${BASH_REMATCH[3]}))
  done
  printf -v "$1" %d "$total"
}

minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

_stepsTimes=$_quietRoot/build/.times.$BASHPID
stepCount=0
# step TITLE COMMAND...: runs one step of the list and prints its wall and
# CPU time. The CPU time of a build started alongside counts in the step
# during which it ends.
step() {
  local title=$1 start=$SECONDS cpuStart cpuEnd
  shift
  mkdir -p "$_quietRoot/build"
  cpuMillis cpuStart "$_stepsTimes"
  stepCount=$((stepCount + 1))
  echo "== $title"
  touch "$QUIET_STAMP"
  "$@"
  cpuMillis cpuEnd "$_stepsTimes"
  echo "-- $(minutes $((SECONDS - start))) (CPU $(((cpuEnd - cpuStart + 500) / 1000)) s): $title"
}

# stepsEnd NAME STATUS: for the EXIT trap of the command NAME. A failure
# says how long the run took and in which step; success gives the total.
stepsEnd() {
  local cpu
  if (($2 != 0)); then
    echo "$1 failed after $(minutes "$SECONDS") in step $stepCount" >&2
  else
    cpuMillis cpu "$_stepsTimes"
    echo "$1: all $stepCount steps passed in $(minutes "$SECONDS") (CPU $(((cpu + 500) / 1000)) s)"
  fi
  rm -f "$_stepsTimes"
}

# Some steps mostly wait (on Wine, on tests that sleep or talk to tmux): a
# later step's build runs in the background meanwhile.
declare -gA _alongside=() _alongsideStatus=()
# alongside NAME WATCH COMMAND...: starts COMMAND in the background, its
# output in build/NAME.log. WATCH is the log that shows best how far it has
# come (a build's build.log), for the live line of the step that waits for
# it. Until it ends it holds a lock on build/NAME.log.lock, which is how a
# job started alongside later waits for it (after).
alongside() {
  local name=$1 watch=$2 log=$_quietRoot/build/$1.log lock
  shift 2
  mkdir -p "$_quietRoot/build"
  # Taken before the job starts, so that no later job can miss it; the
  # job's commands do not hold it, so that a server one of them leaves
  # running (Wine's) cannot keep it.
  exec {lock}>"$log.lock"
  flock "$lock"
  (
    _alongsideSelf=$name
    status=0
    # Its own progress lines go into its log: they must not count as lines
    # the console saw, or the step in front would stay silent for them.
    QUIET_STAMP=$log.stamp "$@" >"$log" 2>&1 </dev/null {lock}>&- || status=$?
    exit "$status"
  ) &
  exec {lock}>&-
  _alongside[$name]="$! $watch"
}

# after NAME COMMAND...: waits for what alongside NAME started, the live
# line following its WATCH; when it failed, shows its log and fails.
# Otherwise runs COMMAND. A job started alongside cannot wait for another
# (it is not the other's parent): it waits for the other's lock, to start
# once the other has ended, whatever its result; the step that needs that
# result waits for it itself.
after() {
  local name=$1 pid watch log=$_quietRoot/build/$1.log
  shift
  [[ -n ${_alongside[$name]:-} ]] || { echo "after: nothing started as $name" >&2; return 1; }
  read -r pid watch <<<"${_alongside[$name]}"
  if [[ -n ${_alongsideSelf:-} ]]; then
    echo "waiting for $name, started in the background, to end"
    flock "$log.lock" true
    "$@"
    return
  fi
  echo "waiting for $name, started in the background (${watch#"$_quietRoot/"})"
  if [[ -z ${_alongsideStatus[$name]:-} ]]; then
    _alongsideWait() {
      _alongsideStatus[$1]=0
      wait "$2" || _alongsideStatus[$1]=$?
    }
    QUIET_WATCH=$watch quietly "$_quietRoot/build/$name.wait.log" _alongsideWait "$name" "$pid"
  fi
  ((_alongsideStatus[$name] == 0)) || { cat "$log" >&2; return 1; }
  "$@"
}
