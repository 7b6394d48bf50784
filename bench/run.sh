#!/usr/bin/env bash
# Whole-program speed of brimfold against a floor measured in the same run:
#   bench/run.sh            (RUNS=9 bench/run.sh for more runs per figure)
# Builds the release binary (build/bench) and the write floor
# (bench/write_floor.cpp: the same files, buffer and write calls through
# brimfold's own platform layer, from a buffer filled once) and prints a
# table of figures, goals and verdicts. Runs alternate between the programs
# compared, in turn-about order, with the target folder emptied before every
# run, brimfold's stdout on /dev/null and HOME (its log) in a temporary
# folder on the same tmpfs: the log is written to as often as the files
# are, and on a disk its writes would add the disk's own ups and downs to
# a ratio that is about brimfold's work per file. Each time is the median of RUNS whole-process runs (default 7).
# The goals are on wall time; the CPU-time ratio (user + system) next to it
# is less swayed by other work on a shared machine, so read the two together
# with the load averages printed above the table.
# Last, it draws the times of brimfold and the other tools relative to the
# floor, for large and for small files, as a bar chart (gnuplot) in
# build/bench/speed.png, or in the file CHART names: CHART=bench/speed.png
# updates the committed one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
. scripts/quiet.sh
ensureStepPackages bench

runs=${RUNS:-7}
((runs >= 5)) || { echo "RUNS must be 5 or more" >&2; exit 2; }
mib=$((1024 * 1024))
build=$root/build/bench
chart=$(realpath -m "${CHART:-$build/speed.png}")
loadStart=$(cut -d' ' -f1-3 /proc/loadavg)

echo "== building (Release, $build)" >&2
presetBuild bench
brim=$build/brimfold
floor=$build/write_floor
fillPath=$("$build/fill_path")

scratch=$(mktemp -d /dev/shm/brimfold_bench.XXXXXX)
fakeHome=$(mktemp -d /dev/shm/brimfold_home.XXXXXX)
diskScratch=""
cleanup() {
  rm -rf "$scratch" "$fakeHome"
  [[ -z $diskScratch ]] || rm -rf "$diskScratch"
}
trap cleanup EXIT
out=$scratch/out
mkdir -p "$out"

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

# "wall cpu": the seconds one run of the command took, and the CPU seconds
# (user and system) it used, after emptying the target folder. The command's
# stdout is dropped. The CPU time comes from the builtin "times", taken in
# this shell before and after (cpuMillis). Runs in a subshell of its own, so
# a failure is left as a mark for the caller to find.
timeRun() {
  rm -rf "$out" && mkdir "$out"
  local start end cpuStart cpuEnd
  cpuMillis cpuStart "$scratch/times"
  start=$EPOCHREALTIME
  if ! "$@" >/dev/null; then
    echo "failed: $*" >&2
    touch "$scratch/failed"
  fi
  end=$EPOCHREALTIME
  cpuMillis cpuEnd "$scratch/times"
  printf '%s %d.%03d\n' "$(echo "$end - $start" | bc -l)" \
    $(((cpuEnd - cpuStart) / 1000)) $(((cpuEnd - cpuStart) % 1000))
}

median() {
  printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ratio() { echo "scale=6; $1 / $2" | bc -l | awk '{printf "%.3f", $1}'; }

runBrimfold() { HOME=$fakeHome "$brim" -d "$out" -n "$1" -s "$2"; }
runFloor() { "$floor" "$out" "$1" "$2"; }
# The floor making brimfold's console and log calls too (stdout to /dev/null
# like brimfold's); only for reading where the remaining time goes.
runFloorTalking() { "$floor" "$out" "$1" "$2" "$fakeHome/floor.log"; }

# Sets med[name] to the median seconds and cpuMed[name] to the median CPU
# seconds of each named function, called with N and SIZE in alternating order.
declare -A med=() cpuMed=()
alternate() {
  local n=$1 s=$2
  shift 2
  local names=("$@") k i j name wall used
  local -A walls=() cpus=()
  for ((k = 0; k < runs; ++k)); do
    for ((i = 0; i < ${#names[@]}; ++i)); do
      # Round k starts with program k, so each one takes every place in turn.
      j=$(((i + k) % ${#names[@]}))
      read -r wall used < <(timeRun "${names[j]}" "$n" "$s")
      walls[${names[j]}]+="$wall "
      cpus[${names[j]}]+="$used "
    done
  done
  [[ ! -e $scratch/failed ]] || exit 1
  med=()
  cpuMed=()
  for name in "${names[@]}"; do
    # shellcheck disable=SC2086
    med[$name]=$(median ${walls[$name]})
    # shellcheck disable=SC2086
    cpuMed[$name]=$(median ${cpus[$name]})
  done
}

rows=()
addRow() { rows+=("| $1 | $2 | $3 | $4 | $5 | $6 |"); }
verdict() { awk -v v="$1" -v g="$2" -v dir="$3" 'BEGIN {
  ok = (dir == "le") ? v <= g : v > g; print ok ? "PASS" : "FAIL" }'; }
seconds() { awk -v v="$1" 'BEGIN {printf "%.3f s", v}'; }
# A row comparing the median times of functions a and b: wall ratio a / b
# against the goal ("le" or "gt" the limit), CPU-time ratio for information.
timedRow() {
  local work=$1 what=$2 a=$3 b=$4 dir=$5 limit=$6 goal=$7 r
  r=$(ratio "${med[$a]}" "${med[$b]}")
  addRow "$work" "$what: $(seconds "${med[$a]}") / $(seconds "${med[$b]}")" "$r" "$goal" \
    "$([[ $dir == info ]] && echo - || verdict "$r" "$limit" "$dir")" "$(ratio "${cpuMed[$a]}" "${cpuMed[$b]}")"
}

echo "== 1. 10 files of 100 MiB on tmpfs ($runs runs each)" >&2
alternate 10 $((100 * mib)) runBrimfold runFloor
timedRow "1. 10 x 100 MiB, tmpfs" "brimfold / write floor" runBrimfold runFloor le 1.15 "<= 1.15"

echo "== 2. 10,000 files of 4 KiB on tmpfs ($runs runs each)" >&2
alternate 10000 4096 runBrimfold runFloor runFloorTalking
timedRow "2. 10,000 x 4 KiB, tmpfs" "brimfold / write floor" runBrimfold runFloor le 1.30 "<= 1.30"
timedRow "2b. same" "brimfold / floor making the same console and log writes" \
  runBrimfold runFloorTalking info "" "(info)"

echo "== 3. one file of 2 GiB: peak resident memory" >&2
need=$((3 * 1024 * mib))  # the file plus room to spare
bigDir=""
if (($(df --output=avail -B1 /dev/shm | tail -1) > need)) &&
  (($(awk '/MemAvailable/ {printf "%.0f", $2 * 1024}' /proc/meminfo) > need)); then
  bigDir=$scratch/big
  where=tmpfs
else
  diskScratch=$(mktemp -d "$build/bench_big.XXXXXX")
  if (($(df --output=avail -B1 "$diskScratch" | tail -1) > need)); then
    bigDir=$diskScratch
    where=disk
  fi
fi
if [[ -n $bigDir ]]; then
  peak=0
  for ((k = 0; k < 3; ++k)); do
    rm -rf "$bigDir" && mkdir -p "$bigDir"
    HOME=$fakeHome /usr/bin/time -f %M -o "$scratch/rss" "$brim" -d "$bigDir" -n 1 -s $((2048 * mib)) >/dev/null
    kib=$(tail -1 "$scratch/rss")
    ((kib > peak)) && peak=$kib
  done
  rm -rf "$bigDir"
  r=$(awk -v k="$peak" 'BEGIN {printf "%.1f", k / 1024}')
  addRow "3. 1 x 2 GiB, $where" "peak resident memory of brimfold, MiB (largest of 3 runs)" "$r" "<= 24" "$(verdict "$r" 24 le)" "-"
else
  addRow "3. 1 x 2 GiB" "peak resident memory of brimfold, MiB" "-" "<= 24" "SKIP (no 3 GiB free)" "-"
fi

echo "== 4. 10 files of 100 MiB on tmpfs, other tools ($runs runs each)" >&2
runOpenssl() { for ((f = 1; f <= $1; ++f)); do openssl rand -out "$out/f$f" "$2"; done; }
runUrandom() { for ((f = 1; f <= $1; ++f)); do head -c "$2" /dev/urandom >"$out/f$f"; done; }
# Files written one after the other with writes of up to 10 MiB of freshly
# made random bytes, no preallocation: as close as fio comes to what
# brimfold does.
runFio() {
  local bs=$(($2 < 10 * mib ? $2 : 10 * mib))
  fio --name=w --directory="$out" --rw=write --bs="$bs" --size=$(($1 * $2)) --nrfiles="$1" \
    --numjobs=1 --refill_buffers --file_service_type=sequential --fallocate=none \
    --ioengine=psync --output=/dev/null
}
# The chart's rows: each program's median time over the floor's, for large
# and for small files.
chartTools=(runBrimfold runFloor runFio runOpenssl runUrandom)
declare -A chartLarge=() chartSmall=()
alternate 10 $((100 * mib)) runBrimfold runOpenssl runUrandom runFio runFloor
timedRow "4. 10 x 100 MiB, tmpfs" "openssl rand / brimfold" runOpenssl runBrimfold gt 1 "> 1"
timedRow "4. same" "head -c /dev/urandom / brimfold" runUrandom runBrimfold gt 1 "> 1"
timedRow "4. same" "fio --refill_buffers / brimfold" runFio runBrimfold gt 1 "> 1"
for name in "${chartTools[@]}"; do chartLarge[$name]=$(ratio "${med[$name]}" "${med[runFloor]}"); done

# openssl and head start a process per file, some milliseconds each: 10,000
# files would take minutes a run, so the other tools get a tenth of them.
echo "== 5. 1,000 files of 4 KiB on tmpfs, other tools ($runs runs each)" >&2
alternate 1000 4096 runBrimfold runOpenssl runUrandom runFio runFloor
timedRow "5. 1,000 x 4 KiB, tmpfs" "openssl rand / brimfold" runOpenssl runBrimfold gt 1 "> 1"
timedRow "5. same" "head -c /dev/urandom / brimfold" runUrandom runBrimfold gt 1 "> 1"
timedRow "5. same" "fio --refill_buffers / brimfold" runFio runBrimfold gt 1 "> 1"
for name in "${chartTools[@]}"; do chartSmall[$name]=$(ratio "${med[$name]}" "${med[runFloor]}"); done

loadEnd=$(cut -d' ' -f1-3 /proc/loadavg)
cpuModel=$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)
echo
echo "brimfold $(git -C "$root" describe --always --dirty 2>/dev/null || echo '?'), fill path $fillPath, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: $cpuModel, $(nproc) cores, Linux $(uname -r); load average at start $loadStart, at end $loadEnd"
echo "times: medians of $runs whole-process runs each, alternating; the goal is on the wall-time ratio"
echo
echo "| work | measure | value | goal | result | CPU-time ratio |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"

# Time over the write floor's, per program and work, on a log scale.
declare -A chartLabel=([runBrimfold]=brimfold [runFloor]="write floor" [runFio]=fio
  [runOpenssl]="openssl rand" [runUrandom]="/dev/urandom")
{
  echo "program \"10 x 100 MiB\" \"1,000 x 4 KiB\""
  for name in "${chartTools[@]}"; do
    echo "\"${chartLabel[$name]}\" ${chartLarge[$name]} ${chartSmall[$name]}"
  done
} >"$scratch/chart.dat"
gnuplot >"$build/gnuplot.log" 2>&1 <<EOF || { cat "$build/gnuplot.log" >&2; exit 1; }
set terminal pngcairo size 900,500 font "sans,11"
set output "$chart"
set title "Time to write the files, relative to the write floor (lower is faster)\n$cpuModel, $(date -u '+%Y-%m-%d'); medians of $runs runs"
set key autotitle columnhead
set style data histogram
set style histogram clustered gap 1
set style fill solid 0.85 border -1
set boxwidth 0.9
set logscale y
set yrange [0.5:*]
set ylabel "time / write floor's time (log scale)"
set grid ytics
set key top left
set xtics nomirror
label(v) = sprintf(v < 10 ? "%.2f" : "%.0f", v)
plot "$scratch/chart.dat" using 2:xtic(1) linecolor rgb "#3b6ea5", \
  "" using 3 linecolor rgb "#e08a2c", \
  "" using (\$0 - 0.15):2:(label(\$2)) with labels offset 0,0.7 notitle, \
  "" using (\$0 + 0.15):3:(label(\$3)) with labels offset 0,0.7 notitle
EOF
echo
echo "chart: ${chart#"$root/"}"

# The fill alone, each path the CPU has, beside memset of the same buffer.
echo
echo "fill rate (bench/fill_bench.cpp, Google Benchmark):"
"$build/fill_bench" --benchmark_min_time=0.2 2>/dev/null |
  awk '/^(fillRandom|memset)\// {for (i = 1; i <= NF; ++i) if ($i ~ /^bytes_per_second=/) {sub("bytes_per_second=", "", $i); printf "  %-28s %s (bytes per second)\n", $1, $i}}'
