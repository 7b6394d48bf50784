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
declare -A _alongside=()
# alongside NAME WATCH COMMAND...: starts COMMAND, its output in
# build/NAME.log and its exit status in build/NAME.log.status. WATCH is the
# log that shows best how far it has come (a build's build.log), for the
# live line of the step that waits for it.
alongside() {
  local name=$1 watch=$2 log=$_quietRoot/build/$1.log
  shift 2
  mkdir -p "$_quietRoot/build"
  rm -f "$log.status"
  (
    _alongsideSelf=$name
    status=0
    # Its own progress lines go into its log: they must not count as lines
    # the console saw, or the step in front would stay silent for them.
    QUIET_STAMP=$log.stamp "$@" >"$log" 2>&1 </dev/null || status=$?
    echo "$status" >"$log.status"
  ) &
  _alongside[$name]="$! $watch"
}

# after NAME COMMAND...: waits for what alongside NAME started, the live
# line following its WATCH; when it failed, shows its log and fails.
# Otherwise runs COMMAND. A background job may wait for another: it cannot
# wait for a process that is not its own child, so it watches the status
# file, which is also how the shell that started it learns the status once
# bash has forgotten the job.
after() {
  local name=$1 pid watch log=$_quietRoot/build/$1.log
  # A build started alongside may wait too: each waiter its own log.
  local waitLog=$_quietRoot/build/$1.wait${_alongsideSelf:+-$_alongsideSelf}.log
  shift
  [[ -n ${_alongside[$name]:-} ]] || { echo "after: nothing started as $name" >&2; return 1; }
  read -r pid watch <<<"${_alongside[$name]}"
  echo "waiting for $name, started in the background (${watch#"$_quietRoot/"})"
  _alongsideDone() {
    wait "$1" 2>/dev/null || true
    while [[ ! -s $2.status ]] && kill -0 "$1" 2>/dev/null; do sleep 1; done
    [[ $(cat "$2.status" 2>/dev/null) == 0 ]]
  }
  QUIET_WATCH=$watch quietly "$waitLog" _alongsideDone "$pid" "$log" || { cat "$log" >&2; return 1; }
  "$@"
}
